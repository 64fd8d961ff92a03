# The tests of the library panels: sources of maineditor_tests, relative to addons/maineditor/tests/. Included by
# tests/CMakeLists.txt after maineditor_tests is declared. The list widget's tests run on the widgets' test bench
# (fake timers and modifier keys).
set(MAINEDITOR_LIBRARY_TEST_SOURCES
  LibraryListCursorTest.cpp
  LibraryListInputTest.cpp
  LibraryListModelTest.cpp
  LibraryListTestKit.h)

# The panel bases' tests include the main window's header, which the widgets' test bench header cannot join in
# one unity batch: they are compiled on their own.
set_source_files_properties(LibraryPanelBaseTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The list widget's tests include the widgets' test bench header, which no page or window test may meet in a
# batch either (the batches shift as test files are added): they too are compiled on their own.
set_source_files_properties(LibraryListCursorTest.cpp LibraryListInputTest.cpp LibraryListModelTest.cpp PROPERTIES
  SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND MAINEDITOR_LIBRARY_TEST_SOURCES LibraryPanelBaseTest.cpp ArpeggioWaveLibraryTest.cpp MultiLibraryTest.cpp)

tarnlow_test_sources(maineditor_tests ${MAINEDITOR_LIBRARY_TEST_SOURCES})
if(TARNLOW_TESTS)
  target_link_libraries(maineditor_tests PRIVATE widgets_testbench)
endif()

# The list widget's benchmark: a rebuild of 4,096 entries, a search keystroke, the favourites filter and a page
# scroll, the voice record of a whole user bank written and read, and a drag picture, each against a 16 ms frame.
tarnlow_benchmark(maineditor_library_bench maineditor_library_bench.cpp LIBS maineditor)
if(TARGET maineditor_library_bench)
  target_link_options(maineditor_library_bench PRIVATE LINKER:--export-dynamic-symbol=__lsan_default_suppressions)
endif()
