# The lower panel of the main window (panels/, its form in panels/forms/): sources of the main editor's static
# library, relative to addons/maineditor/. The form is compiled by uic into this folder's build directory (on
# every target's include path, see pages.cmake); the files that include it are left to that rule, not to
# AUTOUIC.
qt_wrap_ui(maineditor_panel_ui panels/forms/Keyboard.ui panels/forms/TreeAndInfo.ui panels/forms/TreeMultiCommon.ui
           panels/forms/TreeADzNet.ui panels/forms/TreePart.ui)
set(MAINEDITOR_PANEL_SOURCES
  ${maineditor_panel_ui}
  panels/forms/Keyboard.ui
  panels/Keyboard.cpp
  panels/Keyboard.h
  # The centre panel and its page trees.
  panels/forms/TreeAndInfo.ui
  panels/forms/TreeADzNet.ui
  panels/forms/TreeMultiCommon.ui
  panels/forms/TreePart.ui
  panels/PageClipboard.cpp
  panels/PageClipboard.h
  panels/TreeAndInfo.cpp
  panels/TreeADzNet.cpp
  panels/TreeADzNet.h
  panels/TreeAndInfo.h
  panels/TreeLayout.h
  panels/TreeLink.cpp
  panels/TreeLink.h
  panels/TreeMultiCommon.cpp
  panels/TreeMultiCommon.h
  panels/TreePart.cpp
  panels/TreePartCopyPaste.cpp
  panels/Trees.cpp
  panels/Trees.h)
set_source_files_properties(panels/Keyboard.cpp panels/Keyboard.h PROPERTIES SKIP_AUTOUIC ON)
set_source_files_properties(panels/TreeAndInfo.cpp panels/TreeAndInfo.h PROPERTIES SKIP_AUTOUIC ON)
set_source_files_properties(panels/Trees.cpp panels/Trees.h panels/TreeMultiCommon.cpp panels/TreeMultiCommon.h
                            panels/TreeADzNet.cpp panels/TreeADzNet.h panels/TreePart.cpp panels/TreePartCopyPaste.cpp
                            PROPERTIES SKIP_AUTOUIC ON)

# The part tree's page copy and paste: a whole element copied and pasted (six pages, five of them made for the
# call), against a 16 ms frame.
tarnlow_benchmark(maineditor_copypaste_bench maineditor_copypaste_bench.cpp LIBS maineditor)
if(TARGET maineditor_copypaste_bench)
  target_include_directories(maineditor_copypaste_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_options(maineditor_copypaste_bench PRIVATE LINKER:--export-dynamic-symbol=__lsan_default_suppressions)
endif()
