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
  mixer/MixerPartSelect.cpp
  mixer/MixerPartSelect.h
  mixer/MixerPartS.cpp
  mixer/MixerPartS.h
  mixer/MixerPartS.ui
  mixer/MixerPartSBar.ui)
