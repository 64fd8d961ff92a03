# The editor page bases, the info area and the mode and online panel: sources of the main editor's static
# library, relative to addons/maineditor/.
set(MAINEDITOR_PAGE_SOURCES)
