# The editor page bases, the info area and the mode and online panel: sources of the main editor's static
# library, relative to addons/maineditor/.
#
# The mode panel's form is compiled by uic into this folder's build directory, which every target of the folder
# (the library, the add-on and the test program) has on its include path: ModeSync.h, which the window and the
# tests include, derives from the form's class. The two files that include the form are left to this rule, not
# to AUTOUIC, which looks for forms only beside the including file.
qt_wrap_ui(maineditor_page_forms forms/ModeSync.ui)
include_directories(${CMAKE_CURRENT_BINARY_DIR})
set_source_files_properties(include/maineditor/ModeSync.h src/ModeSync.cpp PROPERTIES SKIP_AUTOUIC ON)
set(MAINEDITOR_PAGE_SOURCES
  ${maineditor_page_forms}
  forms/ModeSync.ui
  include/maineditor/CompareColors.h
  include/maineditor/Editor.h
  include/maineditor/InfoArea.h
  include/maineditor/MainEditorHosts.h
  include/maineditor/ModeSync.h
  src/Editor.cpp
  src/InfoArea.cpp
  src/ModeSync.cpp)
