# The element pages of a voice (pages/, with their forms in pages/forms/): sources of the main editor's static
# library, relative to addons/maineditor/. Each page appends its header, source and form to the two lists
# below; the forms are compiled by uic into this folder's build directory (on every target's include path, see
# pages.cmake), and the files that include a form are left to that rule, not to AUTOUIC.
set(MAINEDITOR_EDITORPAGE_FORMS)
set(MAINEDITOR_EDITORPAGE_SOURCES
  pages/ElementTargetSet.cpp
  pages/ElementTargetSet.h)

# --- the pages (one block each) ---------------------------------------------------------------------------

# The filter type and filter envelope page, the amplitude level, pan and envelope page, and the amplitude key
# scaling page.
list(APPEND MAINEDITOR_EDITORPAGE_FORMS
  pages/forms/ElementFilterTypeFEG.ui
  pages/forms/ElementAmplitudeLevelPanAEG.ui
  pages/forms/ElementAmplitudeScale.ui)
list(APPEND MAINEDITOR_EDITORPAGE_SOURCES
  pages/ElementFilterTypeFEG.cpp
  pages/ElementFilterTypeFEG.h
  pages/ElementAmplitudeLevelPanAEG.cpp
  pages/ElementAmplitudeLevelPanAEG.h
  pages/ElementAmplitudeScale.cpp
  pages/ElementAmplitudeScale.h)
set_source_files_properties(
  pages/ElementFilterTypeFEG.cpp pages/ElementFilterTypeFEG.h
  pages/ElementAmplitudeLevelPanAEG.cpp pages/ElementAmplitudeLevelPanAEG.h
  pages/ElementAmplitudeScale.cpp pages/ElementAmplitudeScale.h
  PROPERTIES SKIP_AUTOUIC ON)

# --- end of the pages -------------------------------------------------------------------------------------

if(MAINEDITOR_EDITORPAGE_FORMS)
  qt_wrap_ui(maineditor_editorpage_ui ${MAINEDITOR_EDITORPAGE_FORMS})
  list(APPEND MAINEDITOR_EDITORPAGE_SOURCES ${maineditor_editorpage_ui} ${MAINEDITOR_EDITORPAGE_FORMS})
endif()
