# Content service (ContSrv): sources and tests of libvst_tarnlow_krvcontsrv.
# The file classes build on the event service's payload buffer; they join the library once that
# is part of libvst_tarnlow_krvsyssrv.
set(_contsrv_files_ready FALSE)
if(_contsrv_files_ready)
list(APPEND KRVCONTSRV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/Data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DataFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/File.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/FileLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Utility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/WaveformData.cpp
)
endif()
