# The effect pages (effects/, with their forms in effects/forms/): sources of the main editor's static library,
# relative to addons/maineditor/. The page base, the connection diagram and the parameter panel base come
# first; each page or panel then appends its header, source and form to the two lists below, one block each.
# The forms are compiled by uic into this folder's build directory (on every target's include path, see
# pages.cmake), and the files that include a form are left to that rule, not to AUTOUIC.
set(MAINEDITOR_EFFECT_FORMS)
set(MAINEDITOR_EFFECT_SOURCES)

# --- the bases and the system effect panels -----------------------------------------------------------------

# The routing diagram every effect page shows.
list(APPEND MAINEDITOR_EFFECT_FORMS effects/forms/EffectConnection.ui)
list(APPEND MAINEDITOR_EFFECT_SOURCES effects/EffectConnection.cpp effects/EffectConnection.h)
# The class ids of the effect add-ons; the parameter panel base (sixteen knobs or an embedded add-on editor)
# and the chorus, reverb and master-effect panels.
list(APPEND MAINEDITOR_EFFECT_FORMS effects/forms/EffectParamSuperClass.ui)
list(APPEND MAINEDITOR_EFFECT_SOURCES
  effects/EffectAddOnIds.h
  effects/EffectParamSuperClass.cpp
  effects/EffectParamSuperClass.h
  effects/EffectParamSystem.cpp
  effects/EffectParamSystem.h)

# The effect page base (form, selectors under the compare mask, the part switches' vocoder marking) and the
# multi common effect page.
list(APPEND MAINEDITOR_EFFECT_FORMS effects/forms/EffectSuperClass.ui)
list(APPEND MAINEDITOR_EFFECT_SOURCES
  effects/EffectSuperClass.cpp
  effects/EffectSuperClass.h
  effects/MultiCommonEffect.cpp
  effects/MultiCommonEffect.h)

# --- the pages (one block each) -----------------------------------------------------------------------------

# The master effect and EQ page with its handle markers.
list(APPEND MAINEDITOR_EFFECT_FORMS effects/forms/MultiCommonMasterFXEQ.ui)
list(APPEND MAINEDITOR_EFFECT_SOURCES effects/MultiCommonMasterFXEQ.cpp effects/MultiCommonMasterFXEQ.h)

# The audio-input insertion panels.
list(APPEND MAINEDITOR_EFFECT_FORMS effects/forms/EffectADInsertion.ui)
list(APPEND MAINEDITOR_EFFECT_SOURCES effects/EffectADInsertion.cpp effects/EffectADInsertion.h)

# The audio-input effect page and its output panel.
list(APPEND MAINEDITOR_EFFECT_FORMS effects/forms/EffectOutput.ui)
list(APPEND MAINEDITOR_EFFECT_SOURCES effects/ADzNetEffect.cpp effects/ADzNetEffect.h)

# The part common effect page's panels: the part insertion parameter panel.
list(APPEND MAINEDITOR_EFFECT_SOURCES effects/EffectParamPartInsertion.cpp effects/EffectParamPartInsertion.h)
# The part insertion panel (insertion and vocoder faces) and the vocoder's parameter panel.
list(APPEND MAINEDITOR_EFFECT_FORMS effects/forms/EffectPartInsertion.ui effects/forms/EffectParamVocoder.ui)
list(APPEND MAINEDITOR_EFFECT_SOURCES
  effects/EffectPartInsertion.cpp
  effects/EffectPartInsertion.h
  effects/EffectParamVocoder.cpp
  effects/EffectParamVocoder.h)
# The element output panels (normal voice, drum key).
list(APPEND MAINEDITOR_EFFECT_FORMS effects/forms/EffectElementOutNormal.ui effects/forms/EffectElementOutDrum.ui)
list(APPEND MAINEDITOR_EFFECT_SOURCES effects/EffectElementOut.cpp effects/EffectElementOut.h)
# The part common effect page.
list(APPEND MAINEDITOR_EFFECT_SOURCES effects/PartCommonEffect.cpp effects/PartCommonEffect.h)

# --- end of the pages ---------------------------------------------------------------------------------------

if(MAINEDITOR_EFFECT_FORMS)
  qt_wrap_ui(maineditor_effect_ui ${MAINEDITOR_EFFECT_FORMS})
  list(APPEND MAINEDITOR_EFFECT_SOURCES ${maineditor_effect_ui} ${MAINEDITOR_EFFECT_FORMS})
endif()
# Every effect source and header includes its form through the rule above.
foreach(source IN LISTS MAINEDITOR_EFFECT_SOURCES)
  if(source MATCHES "^effects/.*\\.(h|cpp)$")
    set_source_files_properties(${source} PROPERTIES SKIP_AUTOUIC ON)
  endif()
endforeach()

# The parameter panel's benchmark: a type change to an embedded editor and back to the knobs, from the end of
# the 10 ms coalescing, against a 60 Hz frame.
tarnlow_benchmark(maineditor_effects_bench maineditor_effects_bench.cpp LIBS maineditor)
if(TARGET maineditor_effects_bench)
  target_include_directories(maineditor_effects_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_options(maineditor_effects_bench PRIVATE LINKER:--export-dynamic-symbol=__lsan_default_suppressions)
endif()

# The part common effect page's benchmark: setPart and a drum-key change against a 60 Hz frame.
tarnlow_benchmark(maineditor_part_effect_bench maineditor_part_effect_bench.cpp LIBS maineditor)
if(TARGET maineditor_part_effect_bench)
  target_include_directories(maineditor_part_effect_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_options(maineditor_part_effect_bench PRIVATE LINKER:--export-dynamic-symbol=__lsan_default_suppressions)
endif()
