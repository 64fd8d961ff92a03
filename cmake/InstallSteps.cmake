# The first and the last step of `cmake --install <build> [--prefix <prefix>]`, included by the install script
# (cmake_install.cmake), where CMAKE_INSTALL_PREFIX is the prefix of this install and CMAKE_INSTALL_MANIFEST_FILES
# collects what it puts, which CMake writes to <build>/install_manifest.txt at the end and
# `cmake --build <build> --target uninstall` (cmake/Uninstall.cmake) removes.
#
# The plug-in bundle goes to PREFIX/lib/vst3/Korvel/ and the libraries to PREFIX/lib/korvel-vst/Tarnlow AB/, where
# each finds the other from its own real place. The assistant bundle, a service module that only a host which
# supports service modules loads (and no Linux host does), lies beside the libraries: hosts list every bundle in
# their folders as a plug-in or as an error, and it has no plug-in class. Linux hosts look for VST 3 bundles in
# ~/.vst3, /usr/local/lib/vst3 and /usr/lib/vst3 (and below): with the prefix /usr/local or /usr the plug-in is
# there already; with any other prefix (~/.local, /opt/...) the install also links it into the installing user's
# ~/.vst3. Nothing is linked into a staging tree (DESTDIR set), which a package installs where hosts look.
#
# A relative prefix is taken from the folder the install runs in, as CMake takes it for the files it installs:
# the first step makes CMAKE_INSTALL_PREFIX absolute for every later step, so that the links, the desktop entry
# and the folders noted for the uninstall name the place the files went to.
#
# A prefix, or the HOME whose ~/.vst3 the install links into, that holds a ";" or a line end is refused before
# anything is put: CMake joins the paths it installs into a list, which splits at ";", and writes the manifest one
# path a line, so that an uninstall would read the pieces of such a path, remove what they name (a file of the
# user's) and leave the install. So is one that holds a "\", which CMake's path handling turns into "/". A DESTDIR
# (a staging tree) that holds a "\" is refused too: CMake puts the files under the DESTDIR it makes of it, with
# "/" in place of the "\", another folder than the one named, where an uninstall with that DESTDIR finds none of
# them. The manifest names the files without the DESTDIR, so a ";" or a line end in it does no harm.
#
# An install again into the same place (the same prefix, HOME and DESTDIR) finds the folders it puts files into
# there already: those that the last install of this build made, as its manifest names them, stay noted, so that
# the uninstall still removes them. The DESTDIR of that install is kept beside the manifest
# (<build>/install_destdir.txt): a folder an install into a staging tree made says nothing of the same path outside.
#
# The install generated in the build folder sets, before including this file:
#   TARNLOW_INSTALL_DIRS      the folders below the prefix that the install puts files into
#   TARNLOW_INSTALL_BUNDLES   the names of the bundles hosts scan ("<name>.vst3" in lib/vst3/Korvel)
#   TARNLOW_INSTALL_MANIFEST  the manifest the install writes (<build>/install_manifest.txt)

# The lists of paths below hold them as tarnlow_path_item gives them (a prefix may hold brackets).
include("${CMAKE_CURRENT_LIST_DIR}/InstallPathList.cmake")

# The folder into which the bundles are linked, or empty.
function(tarnlow_install_link_folder variable)
  set(folder "")
  if("$ENV{DESTDIR}" STREQUAL "" AND NOT CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/?$"
     AND NOT "$ENV{HOME}" STREQUAL "")
    set(folder "$ENV{HOME}/.vst3")
  endif()
  set(${variable} "${folder}" PARENT_SCOPE)
endfunction()

# tarnlow_install_check_backslash(<what> <path> <remedy>): refuses a path that holds a "\", in words, before
# anything is put.
function(tarnlow_install_check_backslash what path remedy)
  if(path MATCHES "\\\\")
    message(FATAL_ERROR "Nothing was installed: ${what} \"${path}\" holds a \"\\\". CMake takes a \"\\\" in a "
      "path for a folder separator, so that the install would put its files into other folders than the ones "
      "named. ${remedy}")
  endif()
endfunction()

# tarnlow_install_check_path(<what> <path> <remedy>...): refuses a path the manifest cannot hold, in words, before
# anything is put; <what> names the path, the remedy's pieces say what the user may do instead.
function(tarnlow_install_check_path what path)
  string(CONCAT remedy ${ARGN})
  if(path MATCHES "[;\n]")
    if(CMAKE_MATCH_0 STREQUAL ";")
      set(character "a \";\"")
    else()
      set(character "a line end")
    endif()
    message(FATAL_ERROR "Nothing was installed: ${what} \"${path}\" holds ${character}. The install records the "
      "paths it puts in a list that splits at \";\" and at line ends, so that an uninstall would remove other "
      "files and leave the install. ${remedy}")
  endif()
  tarnlow_install_check_backslash("${what}" "${path}" "${remedy}")
endfunction()

# The folders the last install of this build made, as items (its manifest names them after its files), when it
# put its files into the same tree (the same DESTDIR); else none.
function(tarnlow_install_folders_made_before variable)
  set(items "")
  get_filename_component(build "${TARNLOW_INSTALL_MANIFEST}" DIRECTORY)
  if(EXISTS "${TARNLOW_INSTALL_MANIFEST}" AND EXISTS "${build}/install_destdir.txt")
    file(READ "${build}/install_destdir.txt" destdir)
    if(destdir STREQUAL "$ENV{DESTDIR}")
      file(READ "${TARNLOW_INSTALL_MANIFEST}" content)
      tarnlow_path_item(content "${content}")
      string(REPLACE "\n" ";" items "${content}")
    endif()
  endif()
  set(${variable} "${items}" PARENT_SCOPE)
endfunction()

# Whether this install makes the folder (named as the manifest names files, without DESTDIR): one that does not
# exist yet, or one that the last install into the same place made (_tarnlow_made_before).
function(tarnlow_install_makes variable folder)
  tarnlow_path_item(item "${folder}")
  # The install script runs without the project's policies: no IN_LIST.
  list(FIND _tarnlow_made_before "${item}" index)
  if(NOT EXISTS "$ENV{DESTDIR}${folder}" OR NOT index EQUAL -1)
    set(${variable} TRUE PARENT_SCOPE)
  else()
    set(${variable} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Notes a folder that this install makes, once, in the caller's _tarnlow_new_folders. A function, not a macro: a
# macro puts its argument's text into its body, where it is read again, so that a "\" or a "${...}" in the path
# (a prefix or HOME may hold them) would stand for something else.
function(tarnlow_install_note_new_folder folder)
  tarnlow_path_item(item "${folder}")
  list(FIND _tarnlow_new_folders "${item}" index)
  tarnlow_install_makes(makes "${folder}")
  if(makes AND index EQUAL -1)
    list(APPEND _tarnlow_new_folders "${item}")
    set(_tarnlow_new_folders "${_tarnlow_new_folders}" PARENT_SCOPE)
  endif()
endfunction()

# An install of an earlier build put the assistant bundle where hosts scan, and linked it into the link folder:
# a host lists it there as an error. Its library and its link go, and its folders once they are empty (rmdir
# leaves a folder that holds anything else).
function(tarnlow_install_remove_old_assistant links)
  set(bundle "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/vst3/Korvel/tarnlow_vst_assistant.vst3")
  set(library "${bundle}/Contents/x86_64-linux/tarnlow_vst_assistant.so")
  if(EXISTS "${library}" AND NOT IS_DIRECTORY "${library}")
    message(STATUS "Removing: ${library} (the assistant bundle lies beside the libraries now)")
    file(REMOVE "${library}")
    foreach(folder "${bundle}/Contents/x86_64-linux" "${bundle}/Contents" "${bundle}")
      execute_process(COMMAND rmdir -- "${folder}" OUTPUT_QUIET ERROR_QUIET)
    endforeach()
  endif()
  if(links AND IS_SYMLINK "${links}/tarnlow_vst_assistant.vst3")
    message(STATUS "Removing: ${links}/tarnlow_vst_assistant.vst3")
    file(REMOVE "${links}/tarnlow_vst_assistant.vst3")
  endif()
endfunction()

# Before anything is installed: makes the prefix absolute, refuses a prefix or HOME the manifest cannot hold and
# to replace a bundle the user put into the link folder by hand (a copy is not the install's to remove), removes the
# assistant of an earlier build from where hosts scan, and notes which folders this install makes (those that do
# not exist yet, and those the last install into the same place made), so that an uninstall removes the folders
# the install made and no other.
macro(tarnlow_install_begin)
  tarnlow_install_check_backslash("DESTDIR" "$ENV{DESTDIR}" "Choose a staging folder without it.")
  # Checked as given too: making it absolute turns a "\" into "/", and takes a relative one from the folder the
  # install runs in.
  tarnlow_install_check_path("the prefix" "${CMAKE_INSTALL_PREFIX}" "Choose a prefix without them.")
  if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_PREFIX}")
    tarnlow_install_check_path("the folder the install runs in" "$ENV{PWD}" "Install from another folder, or "
      "give an absolute prefix.")
  endif()
  get_filename_component(CMAKE_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  tarnlow_install_check_path("the prefix" "${CMAKE_INSTALL_PREFIX}" "Choose a prefix without them.")
  tarnlow_install_link_folder(_tarnlow_links)
  if(_tarnlow_links)
    tarnlow_install_check_path("HOME" "$ENV{HOME}" "The plug-in is linked into HOME's .vst3: install with HOME "
      "set to a folder without them, or into /usr/local, where hosts find the plug-in by themselves.")
  endif()
  tarnlow_install_folders_made_before(_tarnlow_made_before)
  set(_tarnlow_new_folders "")
  if(_tarnlow_links)
    foreach(_tarnlow_bundle IN LISTS TARNLOW_INSTALL_BUNDLES)
      set(_tarnlow_link "${_tarnlow_links}/${_tarnlow_bundle}.vst3")
      if(EXISTS "${_tarnlow_link}" AND NOT IS_SYMLINK "${_tarnlow_link}")
        message(FATAL_ERROR "${_tarnlow_link} is not a link this install made (a copy of the bundle put there by "
          "hand?): move it away and install again")
      endif()
    endforeach()
    tarnlow_install_note_new_folder("${_tarnlow_links}")
  endif()
  tarnlow_install_remove_old_assistant("${_tarnlow_links}")
  # The folders above the prefix that the install makes, from the top down (never the root: a staging tree that
  # does not exist yet is made whole).
  set(_tarnlow_path "${CMAKE_INSTALL_PREFIX}")
  set(_tarnlow_above "")
  tarnlow_install_makes(_tarnlow_makes "${_tarnlow_path}")
  while(_tarnlow_makes)
    get_filename_component(_tarnlow_parent "${_tarnlow_path}" DIRECTORY)
    if(_tarnlow_parent STREQUAL _tarnlow_path)
      break()
    endif()
    tarnlow_path_item(_tarnlow_item "${_tarnlow_path}")
    list(INSERT _tarnlow_above 0 "${_tarnlow_item}")
    set(_tarnlow_path "${_tarnlow_parent}")
    tarnlow_install_makes(_tarnlow_makes "${_tarnlow_path}")
  endwhile()
  foreach(_tarnlow_item IN LISTS _tarnlow_above)
    tarnlow_item_path(_tarnlow_path "${_tarnlow_item}")
    tarnlow_install_note_new_folder("${_tarnlow_path}")
  endforeach()
  foreach(_tarnlow_folder IN LISTS TARNLOW_INSTALL_DIRS)
    # Every folder on the way down from the prefix.
    set(_tarnlow_path "${CMAKE_INSTALL_PREFIX}")
    string(REPLACE "/" ";" _tarnlow_parts "${_tarnlow_folder}")
    foreach(_tarnlow_part IN LISTS _tarnlow_parts)
      set(_tarnlow_path "${_tarnlow_path}/${_tarnlow_part}")
      tarnlow_install_note_new_folder("${_tarnlow_path}")
    endforeach()
  endforeach()
endmacro()

# After everything is installed: the links into the host folder, and the folders the install made, are added to
# the manifest (folders after the files, so that an uninstall empties them first), and the DESTDIR is kept beside
# it for the next install.
macro(tarnlow_install_end)
  if(_tarnlow_links)
    file(MAKE_DIRECTORY "${_tarnlow_links}")
    foreach(_tarnlow_bundle IN LISTS TARNLOW_INSTALL_BUNDLES)
      set(_tarnlow_link "${_tarnlow_links}/${_tarnlow_bundle}.vst3")
      set(_tarnlow_target "${CMAKE_INSTALL_PREFIX}/lib/vst3/Korvel/${_tarnlow_bundle}.vst3")
      if(IS_SYMLINK "${_tarnlow_link}")
        file(REMOVE "${_tarnlow_link}")
      endif()
      message(STATUS "Linking: ${_tarnlow_link} -> ${_tarnlow_target}")
      file(CREATE_LINK "${_tarnlow_target}" "${_tarnlow_link}" SYMBOLIC)
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_tarnlow_link}")
    endforeach()
  endif()
  # CMake writes the manifest by joining the list's text with line ends: a bracket in an entry does no harm there.
  foreach(_tarnlow_item IN LISTS _tarnlow_new_folders)
    tarnlow_item_path(_tarnlow_folder "${_tarnlow_item}")
    if(IS_DIRECTORY "$ENV{DESTDIR}${_tarnlow_folder}")
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_tarnlow_folder}")
    endif()
  endforeach()
  get_filename_component(_tarnlow_build "${TARNLOW_INSTALL_MANIFEST}" DIRECTORY)
  file(WRITE "${_tarnlow_build}/install_destdir.txt" "$ENV{DESTDIR}")
endmacro()
