# Helpers shared by the CMake files of the source folders.

# One static library per source folder; its sources are the folder's .cpp files.
function(brovista_library name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# Compiles a resource folder (resources/<module> for the program's modules) into the given
# target, a program or shared library: the module that owns the resources.
# GENERATED <folder> <files...> adds a second folder that the build writes (the files are its
# contents, made by a custom command). DATA_ONLY puts only the resource section into the module,
# without registering it (modules such as filter plug-ins that do not link the platform layer).
function(brovista_add_resources target dir)
  cmake_parse_arguments(PARSE_ARGV 2 res "DATA_ONLY" "GENERATED" "")
  set(flags)
  if(res_DATA_ONLY)
    set(flags --data-only)
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${dir}/*)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/rescomp.py ${flags} --out ${out} ${dir} ${res_GENERATED}
    DEPENDS ${inputs} ${res_UNPARSED_ARGUMENTS} ${CMAKE_SOURCE_DIR}/scripts/rescomp.py
    COMMENT "Compiling resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# One test program per tested folder: tests/<folder>/*.cpp, run through CTest one test at a time.
function(brovista_test name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} testsupport)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
