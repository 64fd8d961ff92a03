include(GenerateExportHeader)

# tarnlow_library(<target> EXPORT_BASE <NAME> EXPORT_HEADER <relative path>
#                 SOURCES <...> INCLUDE_DIRS <...> LIBS <...>)
# A shared library libvst_tarnlow_<target>.so with hidden visibility and one generated export header.
function(tarnlow_library target)
  cmake_parse_arguments(ARG "" "EXPORT_BASE;EXPORT_HEADER" "SOURCES;INCLUDE_DIRS;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A library whose first sources have not landed yet still gets its export header and include path.
    set(ARG_SOURCES ${CMAKE_BINARY_DIR}/empty_${target}.cpp)
    file(WRITE ${ARG_SOURCES} "// placeholder translation unit\n")
  endif()
  add_library(${target} SHARED ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME vst_tarnlow_${target})
  generate_export_header(${target}
    BASE_NAME ${ARG_EXPORT_BASE}
    EXPORT_FILE_NAME ${CMAKE_BINARY_DIR}/include/${ARG_EXPORT_HEADER})
  target_include_directories(${target} PUBLIC ${ARG_INCLUDE_DIRS} ${CMAKE_BINARY_DIR}/include)
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} Threads::Threads)
endfunction()

# tarnlow_tests(<target> SOURCES <...> LIBS <...>): one GoogleTest executable, discovered by CTest.
function(tarnlow_tests target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INCLUDE_DIRS" ${ARGN})
  if(NOT TARNLOW_TESTS OR NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${ARG_INCLUDE_DIRS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# tarnlow_benchmark(<name> <source> LIBS <...>): a Google Benchmark program under bench/.
function(tarnlow_benchmark name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${CMAKE_SOURCE_DIR}/${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
