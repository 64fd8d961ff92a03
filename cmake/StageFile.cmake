# cmake -DFILE=<built file> -DSTAGE=<folder> -P StageFile.cmake
# Puts the built file into the stage folder as a hard link: no second copy on disk, and the loader sees an
# ordinary file at the stage, so $ORIGIN and the program's own path name the stage. Where the two folders lie on
# different file systems it is copied instead. A file staged before is replaced.
get_filename_component(name "${FILE}" NAME)
file(MAKE_DIRECTORY "${STAGE}")
file(CREATE_LINK "${FILE}" "${STAGE}/${name}" RESULT result COPY_ON_ERROR)
if(result)
  message(FATAL_ERROR "cannot stage ${FILE} in ${STAGE}: ${result}")
endif()
