# The README's picture of the main window is the one the build draws: docs/main-window.png is the same
# picture as <build>/snapshots/maineditor_mix_edit.png. scripts/readme-picture.sh refreshes it.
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

# The same picture: the build draws the same pixels from the same skins, captions and forms every time, and
# Qt writes them to the same bytes, so any change to what the main window shows changes the file.
file(SHA256 ${committed} committed_hash)
file(SHA256 ${BUILT} built_hash)
if(NOT committed_hash STREQUAL built_hash)
  message(FATAL_ERROR "the README's picture differs from the main window the build draws (${BUILT}): run scripts/readme-picture.sh and commit docs/main-window.png")
endif()
message(STATUS "the README's picture is ${committed_size} and current")
