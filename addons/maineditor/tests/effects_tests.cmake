# The tests of the effect pages: sources of maineditor_tests, relative to addons/maineditor/tests/. Included by
# tests/CMakeLists.txt after maineditor_tests is declared. The modelled effect editors come from fixture add-ons
# (real class ids, a plain widget of a given size) that the component host finds as it finds any add-on; no
# effect add-on is linked. Each page or panel appends its test files to the list, one block each.
set(MAINEDITOR_EFFECT_TEST_SOURCES)

# --- the bases and the system effect panels -----------------------------------------------------------------

# The routing diagram.
list(APPEND MAINEDITOR_EFFECT_TEST_SOURCES EffectConnectionTest.cpp)
# The fixture effect add-ons and the offline memory API with chosen names; the parameter panels. The panel
# tests include the widgets' test bench header (fake timers), which no page or window test may meet in a
# unity batch: they are compiled on their own.
list(APPEND MAINEDITOR_EFFECT_TEST_SOURCES EffectTestKit.cpp EffectTestKit.h EffectParamPanelTest.cpp)
set_source_files_properties(EffectParamPanelTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The page base and the multi common effect page (with the connection diagram they draw on).
list(APPEND MAINEDITOR_EFFECT_TEST_SOURCES EffectFormsTest.cpp EffectPagesTest.cpp EffectPagesOnlineTest.cpp)
# The road to a modelled editor through the real component host, with a fixture add-on under the flanger's
# class id (with the component's headers, compiled on its own).
list(APPEND MAINEDITOR_EFFECT_TEST_SOURCES EffectHostRoadTest.cpp)
set_source_files_properties(EffectHostRoadTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# --- the pages (one block each) -----------------------------------------------------------------------------

# The master effect and EQ page; the audio-input panels and page.
list(APPEND MAINEDITOR_EFFECT_TEST_SOURCES MasterEffectEqPageTest.cpp AudioInputEffectTest.cpp
  AudioInputMasterOnlineTest.cpp)

# The part common effect page's panels.
list(APPEND MAINEDITOR_EFFECT_TEST_SOURCES PartEffectPanelsTest.cpp PartCommonEffectTest.cpp)

# --- end of the pages ---------------------------------------------------------------------------------------

if(MAINEDITOR_EFFECT_TEST_SOURCES)
  tarnlow_test_sources(maineditor_tests ${MAINEDITOR_EFFECT_TEST_SOURCES})
endif()
