# The tests of the mixer panel: sources of maineditor_tests, relative to addons/maineditor/tests/.
set(MAINEDITOR_MIXER_TEST_SOURCES
  MixerFamilyTest.cpp
  MixerPartFamilyTest.cpp
  MixerPartSelectTest.cpp
  MixerPartSTest.cpp)
# The small audio-input mixer and the small voice mixer.
list(APPEND MAINEDITOR_MIXER_TEST_SOURCES
  MixerADzNetFamilyTest.cpp
  MixerADzNetSTest.cpp
  MixerVoiceFamilyTest.cpp
  MixerVoiceSTest.cpp)

# The mixer panel's benchmark: note lamps from a worker thread, and the making and binding of the mixers.
tarnlow_benchmark(maineditor_mixer_bench maineditor_mixer_bench.cpp LIBS maineditor)
if(TARGET maineditor_mixer_bench)
  target_include_directories(maineditor_mixer_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_options(maineditor_mixer_bench PRIVATE LINKER:--export-dynamic-symbol=__lsan_default_suppressions)
endif()
# The form conformance check the mixer tests share.
list(APPEND MAINEDITOR_MIXER_TEST_SOURCES
  MixerFormTable.cpp
  MixerFormTable.h
  MixerFormTableTest.cpp
  MixerTestSupport.h)
# The large audio-input mixer and the large voice mixer.
list(APPEND MAINEDITOR_MIXER_TEST_SOURCES
  MixerADzNetLTest.cpp
  MixerVoiceLTest.cpp)
# The large multi mixer and its part strip.
list(APPEND MAINEDITOR_MIXER_TEST_SOURCES
  MixerPartLTest.cpp)
