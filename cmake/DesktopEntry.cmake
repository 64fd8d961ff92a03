# tarnlow_desktop_exec(<variable> <argument>...): the part of a desktop entry's Exec value that gives these
# arguments (the program's path first, or what follows a program named plainly, such as env), whatever characters
# they hold; field codes such as %f go after it, as they are. A reader of the entry first undoes the escapes of a
# string value ("\\" for "\", "\t", "\r", "\n"), then splits the arguments, where an argument in double quotes has
# "\"", "\`", "\$" and "\\" for those characters, and takes "%%" for "%". So each argument is quoted with those
# four escaped and "%" doubled, and then the whole value escaped as a string: a "$" in a path becomes "\\$", a "\"
# becomes "\\\\".
function(tarnlow_desktop_exec variable)
  set(value "")
  foreach(argument IN LISTS ARGN)
    string(REPLACE "\\" "\\\\" argument "${argument}")
    string(REPLACE "\"" "\\\"" argument "${argument}")
    string(REPLACE "`" "\\`" argument "${argument}")
    string(REPLACE "$" "\\$" argument "${argument}")
    string(REPLACE "%" "%%" argument "${argument}")
    if(NOT value STREQUAL "")
      string(APPEND value " ")
    endif()
    string(APPEND value "\"${argument}\"")
  endforeach()
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()
