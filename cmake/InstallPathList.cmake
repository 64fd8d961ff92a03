# Paths in CMake lists, for the install's first and last steps (InstallSteps.cmake) and the uninstall
# (Uninstall.cmake). A CMake list does not split inside square brackets, and a prefix may hold them
# ("Apps [beta"): a list of paths holds each path with its brackets stood in for by control characters, which no
# installed path holds, and gives it back with them.
string(ASCII 1 _tarnlow_open_bracket)
string(ASCII 2 _tarnlow_close_bracket)

# tarnlow_path_item(<variable> <text>): the text of one path (or of several, one a line) fit for a list.
function(tarnlow_path_item variable text)
  string(REPLACE "[" "${_tarnlow_open_bracket}" text "${text}")
  string(REPLACE "]" "${_tarnlow_close_bracket}" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# tarnlow_item_path(<variable> <item>): the path a list item holds.
function(tarnlow_item_path variable item)
  string(REPLACE "${_tarnlow_open_bracket}" "[" item "${item}")
  string(REPLACE "${_tarnlow_close_bracket}" "]" item "${item}")
  set(${variable} "${item}" PARENT_SCOPE)
endfunction()
