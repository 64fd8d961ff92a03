# Content service (ContSrv): sources and tests of libvst_tarnlow_krvcontsrv.
# The file classes build on the event service's payload buffer; they join the library once that
# is part of libvst_tarnlow_krvsyssrv.
set(_contsrv_files_ready FALSE)
if(_contsrv_files_ready OR CONTSRV_FILES_LOCAL)
list(APPEND KRVCONTSRV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/Configuration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ContainerServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DataFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/File.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/FileLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/PayloadText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ProjectFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Utility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/WaveformData.cpp
)
list(APPEND KRVCONTSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ConfigurationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DataTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FileStoreTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ResultCodesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WaveformDataTest.cpp
)
endif()
if(CONTSRV_FILES_LOCAL)
  list(APPEND KRVCONTSRV_SOURCES
    ${CMAKE_SOURCE_DIR}/base/evtsrv/src/MemoryHolder.cpp
    ${CMAKE_SOURCE_DIR}/base/evtsrv/src/EvtResult.cpp)
endif()
