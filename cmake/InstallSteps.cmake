# The first and the last step of `cmake --install <build> [--prefix <prefix>]`, included by the install script
# (cmake_install.cmake), where CMAKE_INSTALL_PREFIX is the prefix of this install and CMAKE_INSTALL_MANIFEST_FILES
# collects what it puts, which CMake writes to <build>/install_manifest.txt at the end and
# `cmake --build <build> --target uninstall` (cmake/Uninstall.cmake) removes.
#
# The bundles go to PREFIX/lib/vst3/Korvel/ and the libraries to PREFIX/lib/korvel-vst/Tarnlow AB/, where each
# finds the other from its own real place. Linux hosts look for VST 3 bundles in ~/.vst3, /usr/local/lib/vst3
# and /usr/lib/vst3 (and below): with the prefix /usr/local or /usr the bundles are there already; with any
# other prefix (~/.local, /opt/...) the install also links each bundle into the installing user's ~/.vst3.
# Nothing is linked into a staging tree (DESTDIR set), which a package installs where hosts look.
#
# The install generated in the build folder sets, before including this file:
#   TARNLOW_INSTALL_DIRS     the folders below the prefix that the install puts files into
#   TARNLOW_INSTALL_BUNDLES  the names of the bundles ("<name>.vst3" in lib/vst3/Korvel)

# The folder into which the bundles are linked, or empty.
function(tarnlow_install_link_folder variable)
  set(folder "")
  get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  if("$ENV{DESTDIR}" STREQUAL "" AND NOT prefix MATCHES "^/usr(/local)?/?$" AND NOT "$ENV{HOME}" STREQUAL "")
    set(folder "$ENV{HOME}/.vst3")
  endif()
  set(${variable} "${folder}" PARENT_SCOPE)
endfunction()

# Before anything is installed: refuses to replace a bundle the user put into the link folder by hand (a copy
# is not the install's to remove), and notes which folders do not exist yet, so that an uninstall removes the
# folders this install made and no other.
macro(tarnlow_install_begin)
  tarnlow_install_link_folder(_tarnlow_links)
  set(_tarnlow_new_folders "")
  if(_tarnlow_links)
    foreach(_tarnlow_bundle IN LISTS TARNLOW_INSTALL_BUNDLES)
      set(_tarnlow_link "${_tarnlow_links}/${_tarnlow_bundle}.vst3")
      if(EXISTS "${_tarnlow_link}" AND NOT IS_SYMLINK "${_tarnlow_link}")
        message(FATAL_ERROR "${_tarnlow_link} is not a link this install made (a copy of the bundle put there by "
          "hand?): move it away and install again")
      endif()
    endforeach()
    if(NOT EXISTS "${_tarnlow_links}")
      list(APPEND _tarnlow_new_folders "${_tarnlow_links}")
    endif()
  endif()
  foreach(_tarnlow_folder IN LISTS TARNLOW_INSTALL_DIRS)
    # Every folder on the way down from the prefix; noted as the manifest names files, without DESTDIR.
    set(_tarnlow_path "${CMAKE_INSTALL_PREFIX}")
    string(REPLACE "/" ";" _tarnlow_parts "${_tarnlow_folder}")
    foreach(_tarnlow_part IN ITEMS "" ${_tarnlow_parts})
      if(_tarnlow_part)
        set(_tarnlow_path "${_tarnlow_path}/${_tarnlow_part}")
      endif()
      # The install script runs without the project's policies: no IN_LIST.
      list(FIND _tarnlow_new_folders "${_tarnlow_path}" _tarnlow_index)
      if(NOT EXISTS "$ENV{DESTDIR}${_tarnlow_path}" AND _tarnlow_index EQUAL -1)
        list(APPEND _tarnlow_new_folders "${_tarnlow_path}")
      endif()
    endforeach()
  endforeach()
endmacro()

# After everything is installed: the links into the host folder, and the folders the install made, are added to
# the manifest (folders after the files, so that an uninstall empties them first).
macro(tarnlow_install_end)
  if(_tarnlow_links)
    file(MAKE_DIRECTORY "${_tarnlow_links}")
    foreach(_tarnlow_bundle IN LISTS TARNLOW_INSTALL_BUNDLES)
      set(_tarnlow_link "${_tarnlow_links}/${_tarnlow_bundle}.vst3")
      if(IS_SYMLINK "${_tarnlow_link}")
        file(REMOVE "${_tarnlow_link}")
      endif()
      message(STATUS "Linking: ${_tarnlow_link} -> ${CMAKE_INSTALL_PREFIX}/lib/vst3/Korvel/${_tarnlow_bundle}.vst3")
      file(CREATE_LINK "${CMAKE_INSTALL_PREFIX}/lib/vst3/Korvel/${_tarnlow_bundle}.vst3" "${_tarnlow_link}" SYMBOLIC)
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_tarnlow_link}")
    endforeach()
  endif()
  foreach(_tarnlow_folder IN LISTS _tarnlow_new_folders)
    if(IS_DIRECTORY "$ENV{DESTDIR}${_tarnlow_folder}")
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_tarnlow_folder}")
    endif()
  endforeach()
endmacro()
