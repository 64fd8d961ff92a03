# Every include runs downward: no file of a lower layer includes a header of a higher one.
#
# And no file reaches into another folder's private headers: a relative include that lands in the src/ of a
# folder holds only for the files of that folder (its sources and its tests).
#
# And no library file leaves a using-directive at namespace scope: library sources are compiled a few at a time
# (unity batches), where such a directive reaches every file after it in the batch, and whether a name it brings
# in clashes with a name of a later file is then up to the compiler (one accepts what another calls ambiguous).
# A using-declaration of each name, or a directive inside a function, stays where it is written. (With the
# repository's formatting a namespace's contents are not indented, so a directive at namespace scope starts its
# line.) Test files, benchmarks and fuzz targets are no library files.
#
# Usage: cmake -DROOT=<source folder> -P cmake/LayerCheck.cmake
# (CTest runs it as layers_check; cmake/tests/LayerCheckTest.cmake shows that it catches an upward include and an
# include into another folder's src/.)
#
# The layers, from the ground up. The folders of one line form one layer: they may include each other and
# everything below them, never what stands above. A folder's files are its sources, headers and tests alike,
# and a folder below a listed one belongs to it unless it is listed itself.
set(TARNLOW_LAYERS
  "base"
  "platform"
  "utilities"
  "content/contsrv"
  "core/cma"
  "core/message"
  "core/jobs"
  "core/assistant"
  "bulk memapi transport"
  "appcs"
  "console/r7q widgets"
  "console/devicelink"
  "console/siminstrument"
  "genericeditor"
  "vst"
  "addons"
  "bench fuzz")

# Top folders that hold no layered code, and why.
set(TARNLOW_LAYER_UNCHECKED
  ".git"   # the repository
  ".ci"    # the CI entry
  "build"  # build folders
  "cmake"  # build scripts and this check's own test
  "docs"   # pictures
  "scripts") # shell scripts

# A header is found the way the build finds it: by a path below an `include` folder of a listed folder
# ("cma/Model.h" is <folder>/include/cma/Model.h), or, as a relative path, next to the including file. Other
# includes (the system's, Qt's, generated export headers) belong to no layer.

cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P LayerCheck.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(source_patterns *.h *.hpp *.cpp *.cc *.c *.inl)

# The layer of a path below ROOT: the number of the line of its longest listed folder, or "" when none lists it.
set(listed_folders)
set(index 0)
foreach(line IN LISTS TARNLOW_LAYERS)
  string(REPLACE " " ";" folders "${line}")
  foreach(folder IN LISTS folders)
    set(layer_of_${folder} ${index})
    list(APPEND listed_folders ${folder})
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()
# In reverse order, so that a listed folder inside another listed one (say "core/cma" in "core") is found
# before it.
list(SORT listed_folders)
list(REVERSE listed_folders)

function(layer_of path out_layer out_folder)
  foreach(folder IN LISTS listed_folders)
    if(path STREQUAL folder OR path MATCHES "^${folder}/")
      set(${out_layer} ${layer_of_${folder}} PARENT_SCOPE)
      set(${out_folder} ${folder} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out_layer} "" PARENT_SCOPE)
  set(${out_folder} "" PARENT_SCOPE)
endfunction()

# The number of the line of `file` on which `line` first stands, for the messages.
function(line_of file line out_number)
  file(READ "${ROOT}/${file}" content)
  string(FIND "${content}" "${line}" offset)
  set(before "")
  if(offset GREATER 0)
    string(SUBSTRING "${content}" 0 ${offset} before)
  endif()
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines number)
  math(EXPR number "${number} + 1")
  set(${out_number} ${number} PARENT_SCOPE)
endfunction()

set(problems)

# Every file of the top folders; a file that no listed folder holds is a problem of its own. The headers below
# an `include` folder give the names they are included by.
file(GLOB top_entries LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/*")
set(globs)
foreach(entry IN LISTS top_entries)
  if(IS_DIRECTORY "${ROOT}/${entry}" AND NOT entry IN_LIST TARNLOW_LAYER_UNCHECKED
     AND NOT EXISTS "${ROOT}/${entry}/CMakeCache.txt")
    foreach(pattern IN LISTS source_patterns)
      list(APPEND globs "${ROOT}/${entry}/${pattern}")
    endforeach()
  endif()
endforeach()
file(GLOB_RECURSE found RELATIVE "${ROOT}" ${globs})
set(files)
set(unplaced_folders)
foreach(file IN LISTS found)
  layer_of("${file}" layer folder)
  if(NOT layer STREQUAL "")
    list(APPEND files "${file}")
    continue()
  endif()
  # The shortest folder of its path that neither is listed nor holds a listed folder.
  string(REPLACE "/" ";" parts "${file}")
  set(folder "")
  foreach(part IN LISTS parts)
    string(APPEND folder "${part}")
    set(holds_listed FALSE)
    foreach(listed IN LISTS listed_folders)
      if(listed MATCHES "^${folder}/")
        set(holds_listed TRUE)
      endif()
    endforeach()
    if(NOT holds_listed)
      break()
    endif()
    string(APPEND folder "/")
  endforeach()
  if(NOT folder IN_LIST unplaced_folders)
    list(APPEND unplaced_folders "${folder}")
    list(APPEND problems "${file}: the folder ${folder}/ has no place in the layer table of cmake/LayerCheck.cmake")
  endif()
endforeach()
foreach(file IN LISTS files)
  if(file MATCHES "^(.*)/include/(.*)$")
    set(owner_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
  endif()
endforeach()

foreach(file IN LISTS files)
  layer_of("${file}" from_layer from_folder)
  get_filename_component(dir "${ROOT}/${file}" DIRECTORY)
  file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS includes)
    # (A line that holds a semicolon comes as two entries; its second part is no include.)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(target "")
    if(NOT IS_DIRECTORY "${dir}/${name}" AND EXISTS "${dir}/${name}")
      get_filename_component(path "${dir}/${name}" ABSOLUTE)
      file(RELATIVE_PATH path "${ROOT}" "${path}")
      if(NOT path MATCHES "^\\.\\./")
        set(target "${path}")
        # Into the src/ of a folder the including file is not part of.
        string(FIND "${path}" "/src/" private)
        if(private GREATER 0)
          string(SUBSTRING "${path}" 0 ${private} owner)
          if(NOT file MATCHES "^${owner}/")
            line_of("${file}" "${line}" number)
            list(APPEND problems
              "${file}:${number}: includes \"${name}\", a private header of ${owner}/: include what the folder publishes under include/")
          endif()
        endif()
      endif()
    elseif(DEFINED "owner_${name}")
      set(target "${owner_${name}}")
    endif()
    if(target STREQUAL "")
      continue()
    endif()
    layer_of("${target}" to_layer to_folder)
    if(to_layer STREQUAL "" OR NOT to_layer GREATER from_layer)
      continue()
    endif()
    line_of("${file}" "${line}" number)
    list(GET TARNLOW_LAYERS ${from_layer} from_line)
    list(GET TARNLOW_LAYERS ${to_layer} to_line)
    list(APPEND problems
      "${file}:${number}: includes \"${name}\" of ${target} (layer ${to_layer}: ${to_line}) from layer ${from_layer} (${from_line})")
  endforeach()
endforeach()

foreach(file IN LISTS files)
  if(file MATCHES "(^|/)tests/" OR file MATCHES "^(bench|fuzz)/")
    continue()
  endif()
  file(STRINGS "${ROOT}/${file}" directives REGEX "^using[ \t]+namespace[ \t]")
  foreach(line IN LISTS directives)
    if(NOT line MATCHES "^using[ \t]+namespace[ \t]+([^ \t;]+)")
      continue()
    endif()
    line_of("${file}" "${line}" number)
    list(APPEND problems
      "${file}:${number}: a using-directive for ${CMAKE_MATCH_1} at namespace scope, which reaches the files after it in a unity batch: declare each name it takes (`using ${CMAKE_MATCH_1}::<name>`) or move the directive into the function that needs it")
  endforeach()
endforeach()

list(LENGTH files checked)
if(problems)
  list(LENGTH problems count)
  string(REPLACE ";" "\n  " text "${problems}")
  message("${count} problem(s) with the layers:\n  ${text}")
  message(FATAL_ERROR "The layers, from the ground up, are listed in cmake/LayerCheck.cmake: an include runs only "
    "downward or within its layer, and into another folder only through its include folder. Move the header down, "
    "or the including file up. A library file takes the names of another namespace one by one.")
endif()
message(STATUS "layers: ${checked} files, every include runs downward and none into another folder's src/, "
  "and no library file has a using-directive at namespace scope")
