# The mixer panel: the family contract, the select button, and the mixers with their strips. Sources of the
# main editor's static library, relative to addons/maineditor/.
#
# The forms are compiled by uic into this folder's build directory (on every target's include path, see
# pages.cmake); the files that include a form are left to that rule, not to AUTOUIC.
qt_wrap_ui(maineditor_mixer_part_s_forms mixer/MixerPartS.ui mixer/MixerPartSBar.ui)
set_source_files_properties(mixer/MixerPartS.h mixer/MixerPartS.cpp PROPERTIES SKIP_AUTOUIC ON)
set(MAINEDITOR_MIXER_SOURCES
  ${maineditor_mixer_part_s_forms}
  mixer/MixerFamily.cpp
  mixer/MixerFamily.h
  mixer/MixerPartBarBase.cpp
  mixer/MixerPartBarBase.h
  mixer/MixerPartBase.cpp
  mixer/MixerPartBase.h
  mixer/MixerPartSelect.cpp
  mixer/MixerPartSelect.h
  mixer/MixerPartS.cpp
  mixer/MixerPartS.h
  mixer/MixerPartS.ui
  mixer/MixerPartSBar.ui)

# The small audio-input mixer with its strip, and the small voice mixer.
qt_wrap_ui(maineditor_mixer_small_forms mixer/forms/MixerADzNetS.ui mixer/forms/MixerADzNetSBar.ui
  mixer/forms/MixerVoiceS.ui)
set_source_files_properties(mixer/MixerADzNetS.h mixer/MixerADzNetS.cpp mixer/MixerVoiceS.h mixer/MixerVoiceS.cpp
  PROPERTIES SKIP_AUTOUIC ON)
list(APPEND MAINEDITOR_MIXER_SOURCES
  ${maineditor_mixer_small_forms}
  mixer/forms/MixerADzNetS.ui
  mixer/forms/MixerADzNetSBar.ui
  mixer/forms/MixerVoiceS.ui
  mixer/MixerADzNetBarBase.cpp
  mixer/MixerADzNetBarBase.h
  mixer/MixerADzNetRows.cpp
  mixer/MixerADzNetRows.h
  mixer/MixerVoiceBase.cpp
  mixer/MixerVoiceBase.h
  mixer/MixerADzNetS.cpp
  mixer/MixerADzNetS.h
  mixer/MixerVoiceS.cpp
  mixer/MixerVoiceS.h)

# The large audio-input mixer with its strip, and the large voice mixer.
qt_wrap_ui(maineditor_mixer_large_forms mixer/forms/MixerADzNetL.ui mixer/forms/MixerADzNetLBar.ui
  mixer/forms/MixerVoiceL.ui)
set_source_files_properties(mixer/MixerADzNetL.h mixer/MixerADzNetL.cpp mixer/MixerVoiceL.h mixer/MixerVoiceL.cpp
  PROPERTIES SKIP_AUTOUIC ON)
list(APPEND MAINEDITOR_MIXER_SOURCES
  ${maineditor_mixer_large_forms}
  mixer/forms/MixerADzNetL.ui
  mixer/forms/MixerADzNetLBar.ui
  mixer/forms/MixerVoiceL.ui
  mixer/MixerADzNetL.cpp
  mixer/MixerADzNetL.h
  mixer/MixerVoiceL.cpp
  mixer/MixerVoiceL.h)
# The large multi mixer with its part strip.
qt_wrap_ui(maineditor_mixer_part_l_forms mixer/forms/MixerPartL.ui mixer/forms/MixerPartLBar.ui)
set_source_files_properties(mixer/MixerPartL.h mixer/MixerPartL.cpp mixer/MixerPartLBar.h mixer/MixerPartLBar.cpp
  PROPERTIES SKIP_AUTOUIC ON)
list(APPEND MAINEDITOR_MIXER_SOURCES
  ${maineditor_mixer_part_l_forms}
  mixer/forms/MixerPartL.ui
  mixer/forms/MixerPartLBar.ui
  mixer/MixerPartL.cpp
  mixer/MixerPartL.h
  mixer/MixerPartLBar.cpp
  mixer/MixerPartLBar.h)
