# The tests of the effect pages: sources of maineditor_tests, relative to addons/maineditor/tests/. Included by
# tests/CMakeLists.txt after maineditor_tests is declared. The modelled effect editors come from fixture add-ons
# (real class ids, a plain widget of a given size) that the component host finds as it finds any add-on; no
# effect add-on is linked. Each page or panel appends its test files to the list, one block each.
set(MAINEDITOR_EFFECT_TEST_SOURCES)

# --- the bases and the system effect panels -----------------------------------------------------------------

# The routing diagram.
list(APPEND MAINEDITOR_EFFECT_TEST_SOURCES EffectConnectionTest.cpp)

# --- the pages (one block each) -----------------------------------------------------------------------------

# --- end of the pages ---------------------------------------------------------------------------------------

if(MAINEDITOR_EFFECT_TEST_SOURCES)
  tarnlow_test_sources(maineditor_tests ${MAINEDITOR_EFFECT_TEST_SOURCES})
endif()
