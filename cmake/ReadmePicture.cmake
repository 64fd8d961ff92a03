# The README's picture of the main window is the one the build draws: docs/main-window.png has the size of
# <build>/snapshots/maineditor_mix_edit.png, and its last commit is not older than the last commit of the
# code that draws it (the skins, their generator, the caption table and layer, the main editor's forms).
# scripts/readme-picture.sh refreshes it.
# cmake -DSOURCE=<source folder> -DBUILT=<the build's picture> -P ReadmePicture.cmake
function(png_size file out)
  file(READ ${file} header LIMIT 24 HEX)
  string(SUBSTRING ${header} 0 16 magic)
  if(NOT magic STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${file} is not a PNG picture")
  endif()
  string(SUBSTRING ${header} 32 8 w)
  string(SUBSTRING ${header} 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${out} "${w}x${h}" PARENT_SCOPE)
endfunction()

set(committed ${SOURCE}/docs/main-window.png)
if(NOT EXISTS ${committed})
  message(FATAL_ERROR "the README's picture ${committed} is missing (scripts/readme-picture.sh makes it)")
endif()
if(NOT EXISTS ${BUILT})
  message(FATAL_ERROR "the build drew no ${BUILT} (the test maineditor_snapshots runs first)")
endif()
png_size(${committed} committed_size)
png_size(${BUILT} built_size)
if(NOT committed_size STREQUAL built_size)
  message(FATAL_ERROR "the README's picture is ${committed_size}, the build draws ${built_size}: run scripts/readme-picture.sh")
endif()

find_program(GIT git)
if(NOT GIT OR NOT EXISTS ${SOURCE}/.git)
  # A source tree without its history (an exported archive) cannot tell ages; the size was checked.
  message(STATUS "no git history: the age of the README's picture is not checked")
  return()
endif()
set(drawing widgets/skins widgets/skingen widgets/src/Captions.cpp addons/maineditor/forms addons/maineditor/mixer
    addons/maineditor/panels/forms addons/maineditor/pages/forms)
execute_process(COMMAND ${GIT} log -1 --format=%ct -- docs/main-window.png WORKING_DIRECTORY ${SOURCE}
                OUTPUT_VARIABLE picture_time OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${GIT} log -1 --format=%ct -- ${drawing} WORKING_DIRECTORY ${SOURCE}
                OUTPUT_VARIABLE code_time OUTPUT_STRIP_TRAILING_WHITESPACE)
if(picture_time STREQUAL "")
  message(FATAL_ERROR "docs/main-window.png is not committed")
endif()
if(NOT code_time STREQUAL "" AND picture_time LESS code_time)
  message(FATAL_ERROR "the README's picture (committed at ${picture_time}) is older than the code that draws it (${code_time}): run scripts/readme-picture.sh and commit it")
endif()
message(STATUS "the README's picture is ${committed_size} and current")
