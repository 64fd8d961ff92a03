# cmake -DMANIFEST=<build>/install_manifest.txt -P Uninstall.cmake (the target `uninstall`)
# Removes what the last `cmake --install` of the build put, as its manifest lists it: the files and links first,
# then the folders that install made, deepest first, each only when it is empty (a folder that holds something
# the install did not put stays, and is named). A folder is removed by rmdir, which refuses one that is not empty;
# no path is ever read as a pattern, so a prefix with "[", "]", "*" or spaces in its name is the folder it names.
# An entry that is not an absolute path (an install of an older build recorded some) is left alone: taken from
# the build folder, it could name something else. An install into a staging tree is removed with the same DESTDIR
# set, as the manifest names its files without it. The record of that install's DESTDIR beside the manifest
# (cmake/InstallSteps.cmake) goes with the manifest. A DESTDIR that holds a "\" is refused before anything is
# removed, as the install refuses it: CMake would look for the files in another folder and find none.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} does not exist: nothing was installed from this build")
endif()
if("$ENV{DESTDIR}" MATCHES "\\\\")
  message(FATAL_ERROR "Nothing was removed: DESTDIR \"$ENV{DESTDIR}\" holds a \"\\\". CMake takes a \"\\\" in a path "
    "for a folder separator, so that the uninstall would look for the files in other folders than the ones named. "
    "Give the DESTDIR the install was given.")
endif()

# The manifest's lines become a list of items, each of which gives its path back (a prefix may hold brackets).
include("${CMAKE_CURRENT_LIST_DIR}/InstallPathList.cmake")
file(READ "${MANIFEST}" content)
tarnlow_path_item(content "${content}")
string(REPLACE "\n" ";" items "${content}")
set(folders "")
foreach(item IN LISTS items)
  tarnlow_item_path(path "${item}")
  if(path STREQUAL "")
    continue()
  endif()
  if(NOT IS_ABSOLUTE "${path}")
    message(STATUS "Leaving: ${path} (not an absolute path)")
    continue()
  endif()
  set(entry "$ENV{DESTDIR}${path}")
  if(IS_SYMLINK "${entry}" OR (EXISTS "${entry}" AND NOT IS_DIRECTORY "${entry}"))
    message(STATUS "Removing: ${entry}")
    file(REMOVE "${entry}")
  elseif(IS_DIRECTORY "${entry}")
    list(APPEND folders "${item}")
  endif()
endforeach()

# A folder sorts after every folder above it: in reverse order the deepest come first.
list(SORT folders)
list(REVERSE folders)
# rmdir's reasons in words this script reads.
set(ENV{LC_ALL} C)
foreach(item IN LISTS folders)
  tarnlow_item_path(path "${item}")
  set(folder "$ENV{DESTDIR}${path}")
  execute_process(COMMAND rmdir -- "${folder}"
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE)
  if(result EQUAL 0)
    message(STATUS "Removing: ${folder}")
  elseif(why MATCHES "not empty")
    message(STATUS "Keeping: ${folder} (it holds files this install did not put)")
  else()
    message(STATUS "Keeping: ${folder} (${why})")
  endif()
endforeach()
get_filename_component(build "${MANIFEST}" DIRECTORY)
file(REMOVE "${MANIFEST}" "${build}/install_destdir.txt")
