# The element pages of a voice (pages/, with their forms in pages/forms/): sources of the main editor's static
# library, relative to addons/maineditor/. Each page appends its header, source and form to the two lists
# below; the forms are compiled by uic into this folder's build directory (on every target's include path, see
# pages.cmake), and the files that include a form are left to that rule, not to AUTOUIC.
set(MAINEDITOR_EDITORPAGE_FORMS)
set(MAINEDITOR_EDITORPAGE_SOURCES
  pages/ElementTargetSet.cpp
  pages/ElementTargetSet.h
  pages/HandleInfo.cpp
  pages/HandleInfo.h
  pages/HandleMarker.cpp
  pages/HandleMarker.h)

# --- the pages (one block each) ---------------------------------------------------------------------------

# Oscillator and pitch.
list(APPEND MAINEDITOR_EDITORPAGE_FORMS pages/forms/ElementOscillatorPitch.ui)
list(APPEND MAINEDITOR_EDITORPAGE_SOURCES pages/ElementOscillatorPitch.cpp pages/ElementOscillatorPitch.h)
# The all-elements page and its element rows.
list(APPEND MAINEDITOR_EDITORPAGE_FORMS pages/forms/ElementAll.ui pages/forms/ElementAllParam.ui)
list(APPEND MAINEDITOR_EDITORPAGE_SOURCES pages/ElementAll.cpp pages/ElementAll.h pages/ElementAllParam.cpp
  pages/ElementAllParam.h)
# The element LFO and EQ page.
list(APPEND MAINEDITOR_EDITORPAGE_FORMS pages/forms/ElementLFOEQ.ui)
list(APPEND MAINEDITOR_EDITORPAGE_SOURCES pages/ElementLFOEQ.cpp pages/ElementLFOEQ.h)
# Filter key scaling.
list(APPEND MAINEDITOR_EDITORPAGE_FORMS pages/forms/ElementFilterScale.ui)
list(APPEND MAINEDITOR_EDITORPAGE_SOURCES pages/ElementFilterScale.cpp pages/ElementFilterScale.h)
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

# The part common general page and the part common LFO page (with the handle markers of the general page).
list(APPEND MAINEDITOR_EDITORPAGE_FORMS pages/forms/PartCommonGeneral.ui pages/forms/PartCommonLFO.ui)
list(APPEND MAINEDITOR_EDITORPAGE_SOURCES
  pages/PartCommonGeneral.cpp
  pages/PartCommonGeneral.h
  pages/PartCommonLFO.cpp
  pages/PartCommonLFO.h)

# The part common control set page; the multi common controller assign and multi name pages.
list(APPEND MAINEDITOR_EDITORPAGE_FORMS
  pages/forms/PartCommonControlSet.ui
  pages/forms/MultiCommonControllerAssign.ui
  pages/forms/MultiCommonMultiName.ui)
list(APPEND MAINEDITOR_EDITORPAGE_SOURCES
  pages/PartCommonControlSet.cpp
  pages/PartCommonControlSet.h
  pages/MultiCommonControllerAssign.cpp
  pages/MultiCommonControllerAssign.h
  pages/MultiCommonMultiName.cpp
  pages/MultiCommonMultiName.h)
# The part common arpeggiator page and the micro tuning page.
list(APPEND MAINEDITOR_EDITORPAGE_FORMS pages/forms/PartCommonArpeggiator.ui pages/forms/MultiCommonMicroTuning.ui)
list(APPEND MAINEDITOR_EDITORPAGE_SOURCES
  pages/PartCommonArpeggiator.cpp
  pages/PartCommonArpeggiator.h
  pages/MultiCommonMicroTuning.cpp
  pages/MultiCommonMicroTuning.h)

# --- end of the pages -------------------------------------------------------------------------------------

if(MAINEDITOR_EDITORPAGE_FORMS)
  qt_wrap_ui(maineditor_editorpage_ui ${MAINEDITOR_EDITORPAGE_FORMS})
  list(APPEND MAINEDITOR_EDITORPAGE_SOURCES ${maineditor_editorpage_ui} ${MAINEDITOR_EDITORPAGE_FORMS})
  # Every page source and header includes its form through the rule above.
  foreach(source IN LISTS MAINEDITOR_EDITORPAGE_SOURCES)
    if(source MATCHES "^pages/.*\\.(h|cpp)$")
      set_source_files_properties(${source} PROPERTIES SKIP_AUTOUIC ON)
    endif()
  endforeach()
endif()

# The element pages' benchmark: each page built, initialised and bound, and re-bound to another element while
# shown, against a 60 Hz frame. Each page adds its lines to the table at the end of the source.
tarnlow_benchmark(maineditor_pages_bench maineditor_pages_bench.cpp LIBS maineditor)
if(TARGET maineditor_pages_bench)
  target_include_directories(maineditor_pages_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_options(maineditor_pages_bench PRIVATE LINKER:--export-dynamic-symbol=__lsan_default_suppressions)
endif()

# The part common pages' benchmark: the shown general and LFO pages re-bound to the next part, and a user
# wave template pressed and undone, against a 60 Hz frame.
tarnlow_benchmark(maineditor_pages2_bench maineditor_pages2_bench.cpp LIBS maineditor)
if(TARGET maineditor_pages2_bench)
  target_include_directories(maineditor_pages2_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_options(maineditor_pages2_bench PRIVATE LINKER:--export-dynamic-symbol=__lsan_default_suppressions)
endif()

# The third part common pages' benchmark: the shown control set page (and the arpeggiator page) re-bound to
# the next part, against a 60 Hz frame.
tarnlow_benchmark(maineditor_pages3_bench maineditor_pages3_bench.cpp LIBS maineditor)
if(TARGET maineditor_pages3_bench)
  target_include_directories(maineditor_pages3_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_options(maineditor_pages3_bench PRIVATE LINKER:--export-dynamic-symbol=__lsan_default_suppressions)
endif()
