# cmake -DPICTURE=<png> -DAREA=<x,y,w,h> -DWORDS=<word;word> -DWORK=<folder> [-DLINE=ON] -P ReadWords.cmake
# Reads the words of an area of a picture the build drew, as a person's eye would take them from the screen,
# with an OCR program (tesseract-ocr, installed by scripts/install-deps.sh), and fails naming every word it
# expected and did not read. The area is enlarged three times as an image viewer zooms (the pixels
# interpolated, nothing added to what the screen shows): the OCR program is made for print, whose letters are
# some 30 pixels high.
foreach(option PICTURE AREA WORDS WORK)
  if(NOT DEFINED ${option})
    message(FATAL_ERROR "ReadWords.cmake needs -D${option}=...")
  endif()
endforeach()
find_program(TESSERACT tesseract)
find_program(CONVERT convert)
if(NOT TESSERACT OR NOT CONVERT)
  message(FATAL_ERROR "tesseract and convert are needed to read the picture's words (scripts/install-deps.sh installs "
    "tesseract-ocr and imagemagick)")
endif()
if(NOT EXISTS "${PICTURE}")
  message(FATAL_ERROR "the build drew no ${PICTURE} (the test maineditor_snapshots runs first)")
endif()
string(REPLACE "," ";" area "${AREA}")
list(GET area 0 x)
list(GET area 1 y)
list(GET area 2 w)
list(GET area 3 h)
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(name "${PICTURE}" NAME_WE)
set(enlarged "${WORK}/${name}_${x}_${y}_${w}x${h}.png")
execute_process(COMMAND "${CONVERT}" "${PICTURE}" -crop "${w}x${h}+${x}+${y}" +repage -resize 300%
  "${enlarged}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "convert could not cut the area ${AREA} out of ${PICTURE}")
endif()
# Scattered words by default; LINE reads the area as one block of text (words on a lit face, which the search
# for scattered words passes over).
set(layout 11)
if(LINE)
  set(layout 6)
endif()
# One thread: the program's own threads only contend with the other tests for the cores.
execute_process(COMMAND ${CMAKE_COMMAND} -E env OMP_THREAD_LIMIT=1 "${TESSERACT}" "${enlarged}" stdout --psm ${layout}
  OUTPUT_VARIABLE read RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tesseract could not read ${enlarged}")
endif()
string(REGEX REPLACE "[ \t\r\n]+" " " read "${read}")
set(missing)
foreach(word IN LISTS WORDS)
  string(FIND " ${read} " " ${word} " at)
  if(at EQUAL -1)
    list(APPEND missing "${word}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "the words ${missing} of ${PICTURE} cannot be read: the OCR read \"${read}\"")
endif()
message(STATUS "read \"${read}\"")
