# The library panel bases: LibrarySuperClass with its form and LibraryProgram (views, KeepState), and the
# arpeggio, wave and multi libraries on them. Sources of
# the main editor's static library, relative to addons/maineditor/.
#
# The form is compiled by uic into this folder's build directory (on every target's include path, see
# pages.cmake); the files that include it are left to that rule, not to AUTOUIC.
qt_wrap_ui(maineditor_library_panel_forms library/LibrarySuperClass.ui)
set_source_files_properties(library/LibrarySuperClass.h library/LibrarySuperClass.cpp library/LibraryProgram.h
  library/LibraryProgram.cpp library/LibraryArpeggio.h library/LibraryArpeggio.cpp
  library/LibraryWave.h library/LibraryWave.cpp library/LibraryMulti.h library/LibraryMulti.cpp PROPERTIES
  SKIP_AUTOUIC ON)
set(MAINEDITOR_LIBRARYPANEL_SOURCES
  ${maineditor_library_panel_forms}
  library/LibrarySuperClass.ui
  library/LibrarySuperClass.cpp
  library/LibrarySuperClass.h
  library/LibraryProgram.cpp
  library/LibraryProgram.h
  library/CatalogueEntry.h
  library/LibraryArpeggio.cpp
  library/LibraryArpeggio.h
  library/LibraryMulti.cpp
  library/LibraryMulti.h
  library/LibraryWave.cpp
  library/LibraryWave.h)
