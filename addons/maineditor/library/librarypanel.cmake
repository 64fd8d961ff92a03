# The library panel bases: LibrarySuperClass with its form and LibraryProgram (views, KeepState). Sources of
# the main editor's static library, relative to addons/maineditor/.
#
# The form is compiled by uic into this folder's build directory (on every target's include path, see
# pages.cmake); the files that include it are left to that rule, not to AUTOUIC.
qt_wrap_ui(maineditor_library_panel_forms library/LibrarySuperClass.ui)
set_source_files_properties(library/LibrarySuperClass.h library/LibrarySuperClass.cpp library/LibraryProgram.h
  library/LibraryProgram.cpp standins/Libraries.h standins/Libraries.cpp PROPERTIES SKIP_AUTOUIC ON)
set(MAINEDITOR_LIBRARYPANEL_SOURCES
  ${maineditor_library_panel_forms}
  library/LibrarySuperClass.ui
  library/LibrarySuperClass.cpp
  library/LibrarySuperClass.h
  library/LibraryProgram.cpp
  library/LibraryProgram.h)
