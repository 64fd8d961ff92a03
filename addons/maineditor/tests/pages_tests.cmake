# The tests of the editor page bases, the info area and the mode and online panel: sources of maineditor_tests,
# relative to addons/maineditor/tests/.
set(MAINEDITOR_PAGE_TEST_SOURCES
  EditorPagesTest.cpp
  InfoAreaTest.cpp
  ModeSyncTest.cpp
  PagesTestSupport.cpp
  PagesTestSupport.h)

# The info area's half of the main editor's benchmark (the info recompose of a control over 16 addresses). The
# window's half lands in the same program; whichever folder file declares it first makes it.
if(NOT TARGET maineditor_bench)
  tarnlow_benchmark(maineditor_bench maineditor_bench.cpp LIBS maineditor)
  if(TARGET maineditor_bench)
    target_include_directories(maineditor_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
    target_link_options(maineditor_bench PRIVATE LINKER:--export-dynamic-symbol=__lsan_default_suppressions)
  endif()
endif()
