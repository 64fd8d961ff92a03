# The library list widget CLibraryList: the owner-drawn list of every library panel. It needs only the widgets
# and utilities libraries and Qt Widgets, so the import and store add-on compiles the same sources into its own
# target (absolute paths; the target needs AUTOMOC and this folder's parent on its include path).
set(MAINEDITOR_LIBRARY_LIST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/LibraryList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibraryList.h)
