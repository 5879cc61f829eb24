# Compiler settings of the fuzz build (BROVISTA_FUZZ), included before any source folder so that
# every library the fuzz targets link is built the same way: with the address and undefined-
# behaviour sanitizers, and with libFuzzer's coverage hooks, so that the decoders' branches steer
# the fuzzer. Undefined behaviour stops the run like a crash.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "BROVISTA_FUZZ needs clang (configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)")
endif()
add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer -g -O1)
# The picture library's pixel code permutes vector lanes with GCC's __builtin_shuffle, which clang
# lacks: a stand-in is forced into every source (it is empty for C), so that the readers above the picture model
# (skins, clipboard blocks, effect settings) are fuzzed in the real libraries. Vectors passed by
# value draw ABI notes that say nothing here.
add_compile_options("SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/GccShuffle.h" -Wno-psabi)
add_link_options(-fsanitize=address,undefined)
