# The fuzz build: every library is instrumented for libFuzzer, ASan and UBSan;
# quorvel_add_fuzzer links one target with libFuzzer's driver.
if(QUORVEL_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUORVEL_BUILD_FUZZERS needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  if(NOT QUORVEL_SANITIZER STREQUAL "")
    message(FATAL_ERROR "QUORVEL_BUILD_FUZZERS brings its own sanitizers: leave QUORVEL_SANITIZER empty")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(quorvel_fuzzers)
endif()

# quorvel_add_fuzzer(NAME <name> SOURCES ... LIBS ...): <build>/fuzzers/<name>, part of the
# target quorvel_fuzzers. Its seed corpus is fuzz/corpus/<name>/.
function(quorvel_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  quorvel_warnings(${F_NAME})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} quorvel_test_support)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  add_dependencies(quorvel_fuzzers ${F_NAME})
endfunction()
