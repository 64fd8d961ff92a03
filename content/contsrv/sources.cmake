# Content service (ContSrv): sources and tests of libvst_tarnlow_krvcontsrv.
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
  ${CMAKE_CURRENT_LIST_DIR}/tests/ProjectFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ResultCodesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/UtilityTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WaveformDataTest.cpp
)
