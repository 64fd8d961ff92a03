include(GenerateExportHeader)

# tarnlow_library(<target> EXPORT_BASE <NAME> EXPORT_HEADER <relative path> [LIBS <...>])
# Creates the shared library libvst_tarnlow_<target>.so with hidden visibility and one generated export header.
# The folders that make up the library add their sources and include paths with target_sources and
# target_include_directories; a library made of several folders is created once, by its first folder.
function(tarnlow_library target)
  cmake_parse_arguments(ARG "" "EXPORT_BASE;EXPORT_HEADER" "LIBS" ${ARGN})
  add_library(${target} SHARED)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME vst_tarnlow_${target})
  generate_export_header(${target}
    BASE_NAME ${ARG_EXPORT_BASE}
    EXPORT_FILE_NAME ${CMAKE_BINARY_DIR}/include/${ARG_EXPORT_HEADER})
  target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/include)
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} Threads::Threads)
endfunction()

# tarnlow_test_program(<target> LIBS <...> [SHARDS <n>])
# Creates the one GoogleTest executable of a library; its folders add their test files with
# tarnlow_test_sources. The program is registered with CTest as <n> shards (gtest's own sharding), so a
# sanitizer process starts a few times per library instead of once per test case. Each shard writes its
# results as XML under <build>/test-results, where the CI script counts the cases that ran.
function(tarnlow_test_program target)
  cmake_parse_arguments(ARG "" "SHARDS" "LIBS" ${ARGN})
  if(NOT TARNLOW_TESTS)
    return()
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 4)
  endif()
  add_executable(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Every test file includes GoogleTest; compiling its headers once per program saves most of their cost.
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  # Test files are compiled a few at a time; a file that must stand alone sets SKIP_UNITY_BUILD_INCLUSION.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 4)

  set(results ${CMAKE_BINARY_DIR}/test-results)
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(name ${target}.${shard})
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1 --gtest_output=xml:${results}/${name}.xml)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard};${TARNLOW_TEST_ENVIRONMENT}")
  endforeach()
endfunction()

# tarnlow_test_sources(<target> <files...>): test files of one folder, added to its library's test program.
function(tarnlow_test_sources target)
  if(TARNLOW_TESTS)
    target_sources(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# tarnlow_benchmark(<name> <source> LIBS <...>): a Google Benchmark program; its source lives in bench/.
function(tarnlow_benchmark name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT TARNLOW_BENCH)
    return()
  endif()
  add_executable(${name} ${PROJECT_SOURCE_DIR}/bench/${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
