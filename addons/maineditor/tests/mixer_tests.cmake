# The tests of the mixer panel: sources of maineditor_tests, relative to addons/maineditor/tests/.
set(MAINEDITOR_MIXER_TEST_SOURCES
  MixerPartSelectTest.cpp)
# The small audio-input mixer and the small voice mixer.
list(APPEND MAINEDITOR_MIXER_TEST_SOURCES
  MixerADzNetSTest.cpp
  MixerVoiceSTest.cpp)
