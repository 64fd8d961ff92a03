# The tests of the element pages and the page kit they are tested and seen with (tests/support/: the simulated
# instrument with the memory API online, the main window, input, the edit road, renders into
# <build>/snapshots/). Included by tests/CMakeLists.txt after maineditor_tests is declared; paths relative to
# addons/maineditor/tests/. Each page appends its test file to the list.
set(MAINEDITOR_EDITORPAGE_TEST_SOURCES
  ElementFilterScaleTest.cpp
  ElementFormsTest.cpp
  ElementOscillatorPitchTest.cpp
  ElementTargetsTest.cpp
  PageKitTest.cpp
  support/PageHarness.cpp
  support/PageHarness.h
  # The filter type and filter envelope page, the amplitude level, pan and envelope page, the amplitude key
  # scaling page: their forms, layouts, target sets and the edit road.
  ElementAmplitudeFormsTest.cpp
  ElementAmplitudePagesTest.cpp
  ElementFilterTypeFEGFormTest.cpp
  ElementFilterTypeFEGTest.cpp
  # The element pages' curve pictures against the values beside them.
  ElementCurvePicturesTest.cpp
  PageFormRows.cpp
  PageFormRows.h
  # The all-elements page and its rows; the element LFO and EQ page.
  ElementAllTest.cpp
  ElementLFOEQTest.cpp
  # The part common general and LFO pages with their handle markers.
  PartCommonFormsTest.cpp
  PartCommonPagesOnlineTest.cpp
  PartCommonPagesTest.cpp
  # The part common control set page; the controller assign and multi name pages.
  PartCommonControlSetTest.cpp
  MultiCommonPagesTest.cpp
  ControlSetPagesOnlineTest.cpp
  # The part common arpeggiator page and the micro tuning page.
  PartCommonArpeggiatorTest.cpp
  PartCommonArpeggiatorOnlineTest.cpp
  # The keyboard panel, alone and in the main window, offline and on the simulated instrument.
  KeyboardPanelFormTest.cpp
  KeyboardPanelOnlineTest.cpp
  KeyboardPanelTest.cpp
  # The centre panel and its page trees.
  CentrePanelTest.cpp
  PartTreeTest.cpp
  MultiCommonTreeTest.cpp
  PartTreeFormTest.cpp
  PartTreeRoadTest.cpp
  PageClipboardTest.cpp)

tarnlow_test_sources(maineditor_tests ${MAINEDITOR_EDITORPAGE_TEST_SOURCES})
if(TARNLOW_TESTS)
  # skinrecipes: the numbers the skin's curve pictures carry.
  target_link_libraries(maineditor_tests PRIVATE siminstrument skinrecipes)
  target_include_directories(maineditor_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/support
    ${PROJECT_SOURCE_DIR}/console/siminstrument/tests)
  target_compile_definitions(maineditor_tests PRIVATE MAINEDITOR_SNAPSHOT_DIR="${CMAKE_BINARY_DIR}/snapshots")
endif()
