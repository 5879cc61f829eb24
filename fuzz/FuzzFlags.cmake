# Compiler settings of the fuzz build (BROVISTA_FUZZ), included before any source folder so that
# every library the fuzz targets link is built the same way: with the address and undefined-
# behaviour sanitizers, and with libFuzzer's coverage hooks, so that the decoders' branches steer
# the fuzzer. Undefined behaviour stops the run like a crash.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "BROVISTA_FUZZ needs clang (configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)")
endif()
add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer -g -O1)
add_link_options(-fsanitize=address,undefined)
