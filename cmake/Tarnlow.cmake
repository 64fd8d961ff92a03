include(GenerateExportHeader)

# The static libraries are only linked inside the build (none is installed): thin archives, which name their
# object files instead of holding a second copy of them.
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qc --thin <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> q --thin <TARGET> <LINK_FLAGS> <OBJECTS>")

# The install layout below ROOT (the install prefix, or TARNLOW_ROOT at run time). Every build also stages its
# libraries, add-ons and bundles at these places under <build>/stage, which the tests use as TARNLOW_ROOT, so the
# real loading chain runs there.
set(TARNLOW_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
set(TARNLOW_SUPPORT_DIR "lib/korvel-vst/Tarnlow AB")
set(TARNLOW_ADDON_DIR "${TARNLOW_SUPPORT_DIR}/Plugins")

# tarnlow_stage(<target> <relative directory> [NO_INSTALL])
# Links the target's file after every build into <build>/stage/<directory> (a hard link, see StageFile.cmake) and
# installs it to the same place below the install prefix (not with NO_INSTALL, for what only the tests use). A
# shared library with a SOVERSION gets its soname link beside it.
function(tarnlow_stage target directory)
  cmake_parse_arguments(ARG "NO_INSTALL" "" "" ${ARGN})
  set(stage "${TARNLOW_STAGE_DIR}/${directory}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DFILE=$<TARGET_FILE:${target}>" "-DSTAGE=${stage}"
      -P ${PROJECT_SOURCE_DIR}/cmake/StageFile.cmake
    VERBATIM)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    # Read when the build is generated, after the library's folder has set its properties.
    set(versioned "$<BOOL:$<TARGET_PROPERTY:${target},SOVERSION>>")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E $<IF:${versioned},create_symlink,true> "$<TARGET_FILE_NAME:${target}>"
        "${stage}/$<TARGET_SONAME_FILE_NAME:${target}>"
      VERBATIM)
  endif()
  if(NOT ARG_NO_INSTALL)
    install(TARGETS ${target} LIBRARY DESTINATION "${directory}" RUNTIME DESTINATION "${directory}")
    tarnlow_install_folder("${directory}")
    set_property(GLOBAL APPEND PROPERTY TARNLOW_INSTALL_TARGETS ${target})
  endif()
endfunction()

# tarnlow_install_folder(<relative directory>): a folder below the prefix that the install puts files into, so
# that the install notes whether it made it (cmake/InstallSteps.cmake).
function(tarnlow_install_folder directory)
  set_property(GLOBAL APPEND PROPERTY TARNLOW_INSTALL_DIRS "${directory}")
endfunction()

# tarnlow_install_steps(): called once every folder is read. `cmake --install <build> [--prefix <prefix>]`
# runs the first step of cmake/InstallSteps.cmake before anything is installed (its rule comes first in the top
# folder) and the last one after everything; `cmake --build <build> --target uninstall` removes what the last
# install put. The target tarnlow_install_targets builds everything the install puts (and nothing else).
function(tarnlow_install_steps)
  get_property(folders GLOBAL PROPERTY TARNLOW_INSTALL_DIRS)
  list(REMOVE_DUPLICATES folders)
  get_property(bundles GLOBAL PROPERTY TARNLOW_INSTALL_BUNDLES)
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/TarnlowInstallBegin.cmake" CONTENT
"set(TARNLOW_INSTALL_DIRS \"${folders}\")
set(TARNLOW_INSTALL_BUNDLES \"${bundles}\")
set(TARNLOW_INSTALL_MANIFEST \"${CMAKE_BINARY_DIR}/install_manifest.txt\")
include(\"${PROJECT_SOURCE_DIR}/cmake/InstallSteps.cmake\")
tarnlow_install_begin()
")
  install(CODE "tarnlow_install_end()")
  get_property(targets GLOBAL PROPERTY TARNLOW_INSTALL_TARGETS)
  add_custom_target(tarnlow_install_targets)
  add_dependencies(tarnlow_install_targets ${targets})
  add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} "-DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt"
      -P "${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake"
    COMMENT "Removing what the last install of this build put" VERBATIM)
endfunction()

# tarnlow_library(<target> EXPORT_BASE <NAME> EXPORT_HEADER <relative path> [LIBS <...>] [TEST_ONLY])
# Creates the shared library libvst_tarnlow_<target>.so with hidden visibility and one generated export header.
# The folders that make up the library add their sources and include paths with target_sources and
# target_include_directories; a library made of several folders is created once, by its first folder. A TEST_ONLY
# library is staged for the tests but not installed.
function(tarnlow_library target)
  cmake_parse_arguments(ARG "TEST_ONLY" "EXPORT_BASE;EXPORT_HEADER" "LIBS" ${ARGN})
  add_library(${target} SHARED)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME vst_tarnlow_${target})
  generate_export_header(${target}
    BASE_NAME ${ARG_EXPORT_BASE}
    EXPORT_FILE_NAME ${CMAKE_BINARY_DIR}/include/${ARG_EXPORT_HEADER})
  target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/include)
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} Threads::Threads)
  # The libraries lie side by side in <build>/lib, in the stage and in the install tree: each finds the others
  # next to itself.
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
  if(ARG_TEST_ONLY)
    tarnlow_stage(${target} "${TARNLOW_SUPPORT_DIR}" NO_INSTALL)
  else()
    tarnlow_stage(${target} "${TARNLOW_SUPPORT_DIR}")
  endif()
endfunction()

# tarnlow_addon(<target> [LIBS <...>] [TEST_ONLY])
# An add-on: a module libvst_tarnlow_<target>.so loaded at run time from the "Plugins" folder beside the
# libraries. It is built into <build>/lib/Plugins and finds the libraries one folder up. A TEST_ONLY add-on is
# staged for the tests but not installed.
function(tarnlow_addon target)
  cmake_parse_arguments(ARG "TEST_ONLY" "" "LIBS" ${ARGN})
  add_library(${target} MODULE)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME vst_tarnlow_${target}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/Plugins
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN/..")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} Threads::Threads)
  if(ARG_TEST_ONLY)
    tarnlow_stage(${target} "${TARNLOW_ADDON_DIR}" NO_INSTALL)
  else()
    tarnlow_stage(${target} "${TARNLOW_ADDON_DIR}")
  endif()
endfunction()

# The GoogleTest headers every test program precompiles.
set(TARNLOW_GTEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# The large standard headers, which the libraries precompile (tarnlow_library_settings). Precompiling changes no
# declaration a file sees: each file still includes what it uses. Qt's headers stay out: their keyword macros
# (`slots`, `signals`, `emit`) would reach files that never include Qt, and the unity batches already share their
# parsing (a precompiled set of them saved about a second a batch).
set(TARNLOW_STD_HEADERS <algorithm> <atomic> <chrono> <cstdint> <cstring> <functional> <map> <memory> <mutex>
  <sstream> <string> <thread> <vector>)

# tarnlow_test_compile_options(<target>): the compile options of the test programs.
# In a sanitizer build the test programs dominate the compile time. They compile unoptimised, and without the
# undefined-behaviour checks in the address build (the libraries under test keep every check; the test code
# keeps AddressSanitizer, whose stack redzones catch a library writing past a test's buffer): about half
# the time of the libraries' flags. In every build, a test file in a unity batch counts as a header to g++,
# which then warns of every type in a named namespace that uses a type of the file's anonymous one.
function(tarnlow_test_compile_options target)
  # GoogleTest's assertions expand to an if-else statement: one written under an unbraced if draws g++'s
  # ambiguous-else warning though the assertion's else cannot pair with anything of the test's.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-dangling-else)
  endif()
  if(NOT TARNLOW_SANITIZE)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    # The test files themselves are compiled at -O1 in an optimising build: the libraries, add-ons and programs
    # they drive keep the build type's flags, which is where a fault of the optimised build lies, and the test
    # files cost about a third less CPU to compile than at -O3 (what -O0 costs, with the code still optimised).
    if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
      target_compile_options(${target} PRIVATE -O1)
    endif()
    # At -O2 g++ 12 follows a short constant range into std::vector's insert and copy and warns of bounds it cannot
    # reach (a 4-byte tag appended, a string prefixed). The sanitizer build runs the same test code with real
    # bounds checks.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
    endif()
  else()
    target_compile_options(${target} PRIVATE -O0 -Wno-subobject-linkage)
    if(NOT TARNLOW_SANITIZE STREQUAL "thread")
      target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
    endif()
  endif()
endfunction()

# tarnlow_tsan_support(<target> [KEEP_GLIB]): in the thread sanitizer build, the program carries the
# suppressions of cmake/tsan-suppressions.txt (compiled in, for a run by hand; CTest also gives them through
# TSAN_OPTIONS), leaves Qt's global thread pool unchecked while an application exists (platform/tsan/src/TsanQtPool.cpp),
# leaves the threads of Qt that run only Qt's code unchecked (platform/tsan/src/TsanQtOwnThreads.cpp),
# and runs Qt's own event dispatcher in place of the GLib one (platform/tsan/src/TsanWithoutGlib.cpp). A program that
# KEEP_GLIB (the staged program, which the tests run as a person starts it) keeps GLib's.
function(tarnlow_tsan_support target)
  cmake_parse_arguments(ARG "KEEP_GLIB" "" "" ${ARGN})
  if(NOT TARNLOW_SANITIZE STREQUAL "thread")
    return()
  endif()
  if(NOT TARGET tarnlow_tsan_suppressions)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TARNLOW_TSAN_SUPPRESSIONS})
    file(READ ${TARNLOW_TSAN_SUPPRESSIONS} TARNLOW_TSAN_SUPPRESSION_LIST)
    set(source ${CMAKE_BINARY_DIR}/tarnlow_tsan_suppressions.cpp)
    configure_file(${PROJECT_SOURCE_DIR}/platform/tsan/src/TsanSuppressions.cpp.in ${source} @ONLY)
    add_library(tarnlow_tsan_suppressions OBJECT ${source})
    add_library(tarnlow_tsan_without_glib OBJECT ${PROJECT_SOURCE_DIR}/platform/tsan/src/TsanWithoutGlib.cpp)
    add_library(tarnlow_tsan_qt_pool OBJECT ${PROJECT_SOURCE_DIR}/platform/tsan/src/TsanQtPool.cpp)
    target_link_libraries(tarnlow_tsan_qt_pool PUBLIC Qt6::Core)
    add_library(tarnlow_tsan_qt_own_threads OBJECT ${PROJECT_SOURCE_DIR}/platform/tsan/src/TsanQtOwnThreads.cpp)
  endif()
  target_link_libraries(${target} PRIVATE tarnlow_tsan_suppressions tarnlow_tsan_qt_pool
    tarnlow_tsan_qt_own_threads)
  if(NOT ARG_KEEP_GLIB)
    target_link_libraries(${target} PRIVATE tarnlow_tsan_without_glib)
  endif()
  # The shared sanitizer runtime finds the program's suppressions only among its dynamic symbols.
  target_link_options(${target} PRIVATE LINKER:--export-dynamic-symbol=__tsan_default_suppressions)
  # Qt Core's calls to prctl come to the program's own (platform/tsan/src/TsanQtOwnThreads.cpp).
  target_link_options(${target} PRIVATE LINKER:--export-dynamic-symbol=prctl)
endfunction()

set(TARNLOW_TSAN_SHARD_FACTOR 3 CACHE STRING "Shards of each test program in the thread sanitizer build, per shard of the others")

# tarnlow_test_program(<target> LIBS <...> [SHARDS <n>] [OWN_MAIN] [SERIAL <gtest patterns...>])
# Creates the one GoogleTest executable of a library; its folders add their test files with
# tarnlow_test_sources. The program is registered with CTest as <n> shards (gtest's own sharding), so a
# sanitizer process starts a few times per library instead of once per test case. Each shard writes its
# results as XML under <build>/test-results, where the CI script counts the cases that ran. Each shard runs with
# TARNLOW_TEST_ENVIRONMENT and in a fresh home folder (cmake/run-test.sh). OWN_MAIN leaves GoogleTest's main out,
# for a program that links a main of its own (the Qt test main of platform/testsupport).
# Tests matching a SERIAL pattern (tests that need a fixed machine-wide resource, such as a given
# network port) leave the shards and run in one more entry, <target>.serial, while no other test runs.
function(tarnlow_test_program target)
  cmake_parse_arguments(ARG "OWN_MAIN" "SHARDS" "LIBS;SERIAL" ${ARGN})
  if(NOT TARNLOW_TESTS)
    return()
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 4)
  endif()
  # The shard counts suit the address sanitizer's pace. The thread sanitizer runs the same cases several times
  # slower, which took the largest programs' shards past the test command's time limit: there each program is
  # cut into TARNLOW_TSAN_SHARD_FACTOR times as many shards (every case still runs once, in one of them).
  if(TARNLOW_SANITIZE STREQUAL "thread")
    math(EXPR ARG_SHARDS "${ARG_SHARDS} * ${TARNLOW_TSAN_SHARD_FACTOR}")
  endif()
  add_executable(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  # Every test file includes GoogleTest; compiling its headers once per program saves most of their cost (and
  # tarnlow_test_settings lets programs with the same flags share one copy).
  target_precompile_headers(${target} PRIVATE ${TARNLOW_GTEST_HEADERS})
  # Test files are compiled a few at a time; a file that must stand alone sets SKIP_UNITY_BUILD_INCLUSION.
  # Most of a batch's time goes to the headers its files share (the libraries' and Qt's): a batch of 8 costs
  # about three quarters of two batches of 4.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TARNLOW_TEST_BATCH_SIZE})
  tarnlow_test_compile_options(${target})
  tarnlow_tsan_support(${target})
  set_property(GLOBAL APPEND PROPERTY TARNLOW_TEST_PROGRAMS ${target})

  set(results ${CMAKE_BINARY_DIR}/test-results)
  set(shard_filter "")
  if(ARG_SERIAL)
    list(JOIN ARG_SERIAL ":" serial_patterns)
    set(shard_filter "--gtest_filter=-${serial_patterns}")
    set(name ${target}.serial)
    add_test(NAME ${name} COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/run-test.sh $<TARGET_FILE:${target}>
      --gtest_brief=1 --gtest_filter=${serial_patterns} --gtest_output=xml:${results}/${name}.xml)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE ENVIRONMENT "${TARNLOW_TEST_ENVIRONMENT}")
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(name ${target}.${shard})
    add_test(NAME ${name} COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/run-test.sh $<TARGET_FILE:${target}>
      --gtest_brief=1 ${shard_filter} --gtest_output=xml:${results}/${name}.xml)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard};${TARNLOW_TEST_ENVIRONMENT}")
  endforeach()
endfunction()

# tarnlow_large_batches(<targets...>): the library or test program compiles TARNLOW_LARGE_BATCH_SIZE files to a
# unity batch instead of the default (applied with the other settings once all folders are read; a test program
# that is not built is passed over). For large targets whose files share most of their headers, where it was
# measured to pay: there a batch of 16 costs 60 to 90 % of the CPU time of two batches of 8, and its compiler
# stays under 1.4 GB. It does not pay everywhere (the main editor's library took longer in batches of 16, the
# widgets' tests no less), so measure before adding a target. Set TARNLOW_LARGE_BATCH_SIZE to the default to
# build them as every other target.
set(TARNLOW_LARGE_BATCH_SIZE 16 CACHE STRING "Files compiled together in one unity batch of the largest targets")
function(tarnlow_large_batches)
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      set_property(TARGET ${target} PROPERTY TARNLOW_BATCH_SIZE ${TARNLOW_LARGE_BATCH_SIZE})
    endif()
  endforeach()
endfunction()

# tarnlow_batch_size(<target> <default> <variable>): the target's unity batch size (tarnlow_large_batches), or
# <default>.
function(tarnlow_batch_size target default variable)
  get_target_property(size ${target} TARNLOW_BATCH_SIZE)
  if(NOT size)
    set(size ${default})
  endif()
  set(${variable} ${size} PARENT_SCOPE)
endfunction()

# tarnlow_test_sources(<target> <files...>): test files of one folder, added to its library's test program.
function(tarnlow_test_sources target)
  if(TARNLOW_TESTS)
    target_sources(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# tarnlow_benchmark(<name> <source> LIBS <...>): a Google Benchmark program; its source lives in bench/.
# With the tests, every benchmark also runs once as the CTest entry <name>.smoke: each benchmark for one short
# round (its figures are not read there), in the tests' environment with TARNLOW_BENCH_SMOKE set, which makes a
# benchmark with a fixed count of long rounds run one (bench/BenchSupport.h). A crash, a sanitizer report or a
# benchmark that reports an error fails it. DEFAULT_TIME: the entry runs each benchmark for Google Benchmark's
# own time instead, for a program whose fault shows only after as many rounds as that time gives.
function(tarnlow_benchmark name source)
  cmake_parse_arguments(ARG "DEFAULT_TIME" "" "LIBS" ${ARGN})
  if(NOT TARNLOW_BENCH)
    return()
  endif()
  add_executable(${name} ${PROJECT_SOURCE_DIR}/bench/${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  if(NOT TARNLOW_TESTS)
    return()
  endif()
  tarnlow_tsan_support(${name})
  # In a sanitizer build the benchmarks only show that they still run: compiled as the test programs are.
  if(TARNLOW_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
    if(NOT TARNLOW_SANITIZE STREQUAL "thread")
      target_compile_options(${name} PRIVATE -fno-sanitize=undefined)
    endif()
  endif()
  set(round --benchmark_min_time=0)
  if(ARG_DEFAULT_TIME)
    set(round)
  endif()
  add_test(NAME ${name}.smoke COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/run-test.sh $<TARGET_FILE:${name}> ${round})
  set_tests_properties(${name}.smoke PROPERTIES
    ENVIRONMENT "TARNLOW_BENCH_SMOKE=1;${TARNLOW_TEST_ENVIRONMENT}" FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
endfunction()

# tarnlow_fuzzer(<name> <source> LIBS <...> [SOURCES <...>] [INCLUDES <...>]): a fuzz target whose source lives in
# fuzz/ (SOURCES: library sources compiled into it instead of a library; INCLUDES: their header folders). With TARNLOW_FUZZ (clang)
# it links libFuzzer's engine; scripts/fuzz.sh builds and runs those. Otherwise, with the tests, the same source is
# built with fuzz/ReplayMain.cpp as <name>_replay, and CTest's <name>.replay runs it over the seeds the target writes
# and over fuzz/seeds/<name>/ (cmake/fuzz-replay.sh): every target is compiled by the main build and its seeds run
# under that build's sanitizers, so no target rots between fuzzing runs.
function(tarnlow_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES;INCLUDES" ${ARGN})
  if(TARNLOW_FUZZ)
    add_executable(${name} ${PROJECT_SOURCE_DIR}/fuzz/${source} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz ${ARG_INCLUDES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    return()
  endif()
  if(NOT TARNLOW_TESTS)
    return()
  endif()
  add_executable(${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/${source} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp
    ${ARG_SOURCES})
  target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR}/fuzz ${ARG_INCLUDES})
  target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS})
  tarnlow_tsan_support(${name}_replay)
  add_test(NAME ${name}.replay COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/run-test.sh sh
    ${PROJECT_SOURCE_DIR}/cmake/fuzz-replay.sh $<TARGET_FILE:${name}_replay> ${PROJECT_SOURCE_DIR}/fuzz/seeds/${name})
  set_tests_properties(${name}.replay PROPERTIES ENVIRONMENT "${TARNLOW_TEST_ENVIRONMENT}")
endfunction()

# tarnlow_library_targets(<variable>): every library and add-on target (shared, static or module) defined in the
# source tree so far.
function(tarnlow_library_targets variable)
  set(found "")
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(SHARED|STATIC|MODULE)_LIBRARY$")
        list(APPEND found ${target})
      endif()
    endforeach()
    get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${below})
  endwhile()
  set(${variable} ${found} PARENT_SCOPE)
endfunction()

# tarnlow_library_settings(): what every library's own sources share, applied once all folders are read, so a
# library made by a folder's own add_library gets it too:
#  - with TARNLOW_UNITY its sources are compiled a few at a time (unity batches), as the test files always are
#    (off by default, so that an incremental build recompiles only the file that changed). Each source keeps its
#    file-local helpers in a namespace named after the file (no anonymous namespace) with a using-declaration
#    for each name it takes from it after it (no using-directive outside a function: cmake/LayerCheck.cmake),
#    writes `<namespace>::name` where another file of the batch has the same name, and undefines the macros it
#    defines for itself. A file that must stand alone sets SKIP_UNITY_BUILD_INCLUSION
#    (tarnlow_standalone_sources);
#  - a library of at least two unity batches' worth of C++ sources precompiles the large standard headers
#    (tarnlow_library_precompile);
#  - with TARNLOW_WERROR (CI) a warning fails the build.
function(tarnlow_library_settings)
  tarnlow_library_targets(libraries)
  foreach(target IN LISTS libraries)
    get_target_property(unity ${target} UNITY_BUILD)
    if(TARNLOW_UNITY AND NOT unity)
      tarnlow_batch_size(${target} ${TARNLOW_UNITY_BATCH_SIZE} size)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
    endif()
    tarnlow_library_precompile(${target})
    if(TARNLOW_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endforeach()
endfunction()

# tarnlow_library_precompile(<target>): a library with at least two unity batches' worth of C++ sources compiles
# the large standard headers once (below that, making the precompiled
# header costs about what it saves). A library that precompiles a list of its own keeps it; one that must not
# precompile sets the target property TARNLOW_NO_PRECOMPILE.
function(tarnlow_library_precompile target)
  get_target_property(opt_out ${target} TARNLOW_NO_PRECOMPILE)
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(opt_out OR own OR reused)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
  list(LENGTH sources count)
  tarnlow_batch_size(${target} ${TARNLOW_UNITY_BATCH_SIZE} size)
  math(EXPR enough "2 * ${size}")
  if(count LESS enough)
    return()
  endif()
  # C++ only: a C source of the library compiles as before.
  foreach(header IN LISTS TARNLOW_STD_HEADERS)
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
endfunction()

# tarnlow_standalone_sources(<target> <files...>): sources of the target (paths as the folder names them) that
# are compiled on their own, outside the unity batches.
function(tarnlow_standalone_sources target)
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# tarnlow_usage_has_pic(<target> <variable>): whether the usage requirements that reach <target> through its
# links carry -fPIC (Qt's do), which g++ must see alike where a precompiled header is made and where it is used.
function(tarnlow_usage_has_pic target variable)
  set(${variable} FALSE PARENT_SCOPE)
  set(seen "")
  get_target_property(queue ${target} LINK_LIBRARIES)
  while(queue)
    list(POP_FRONT queue item)
    # A link-only dependency passes no compile options on.
    if(item MATCHES "^\\$<LINK_ONLY:" OR NOT TARGET "${item}" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(options ${item} INTERFACE_COMPILE_OPTIONS)
    if("-fPIC" IN_LIST options)
      set(${variable} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
endfunction()

# tarnlow_test_settings(): applied once all folders are read. Each test program takes its unity batch size
# (tarnlow_large_batches). With g++, the test programs that precompile only the GoogleTest headers share one
# precompiled copy per set of flags (one for programs without Qt, one for those with Qt, which adds -fPIC), made
# by a small program of its own: the headers and their flags are the same, so every file reads the same
# declarations as with a copy of its own. A program that precompiles more keeps its own.
function(tarnlow_test_settings)
  get_property(programs GLOBAL PROPERTY TARNLOW_TEST_PROGRAMS)
  foreach(target IN LISTS programs)
    tarnlow_batch_size(${target} ${TARNLOW_TEST_BATCH_SIZE} size)
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${size})
  endforeach()
  if(NOT programs OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/tarnlow_gtest_headers.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main()\n{\n    return 0;\n}\n")
  foreach(kind plain qt)
    set(maker tarnlow_gtest_headers_${kind})
    add_executable(${maker} ${source})
    target_link_libraries(${maker} PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(${maker} PRIVATE ${TARNLOW_GTEST_HEADERS})
    if(kind STREQUAL "qt")
      target_link_libraries(${maker} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets)
    endif()
    tarnlow_test_compile_options(${maker})
  endforeach()
  foreach(target IN LISTS programs)
    get_target_property(headers ${target} PRECOMPILE_HEADERS)
    if(NOT headers STREQUAL "${TARNLOW_GTEST_HEADERS}")
      continue()
    endif()
    tarnlow_usage_has_pic(${target} pic)
    if(pic)
      set(maker tarnlow_gtest_headers_qt)
    else()
      set(maker tarnlow_gtest_headers_plain)
    endif()
    set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${maker})
  endforeach()
endfunction()
