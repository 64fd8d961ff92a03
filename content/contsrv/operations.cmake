# Sources of the content server's operations: appended to the library's lists by the folder above.
list(APPEND KRVCONTSRV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/FileSystemSync.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ServerContainer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ServerLoad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ServerLoadJob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ServerSave.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ServerRemove.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ServerUndo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ServerCatalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ServerCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ServerWave.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ServerLoadTest.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ServerSaveTest.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ServerCopyTest.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ServerUndoTest.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ServerCatalogueRequestTest.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ServerWaveTest.cpp)
