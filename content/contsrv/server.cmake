# Sources of the content server: appended to the library's lists by the folder above.
list(APPEND KRVCONTSRV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/ContentTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/VoiceNumber.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ContentTypesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/VoiceNumberTest.cpp)
list(APPEND KRVCONTSRV_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/RequestQueue.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/RequestQueueTest.cpp)
list(APPEND KRVCONTSRV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/ContentModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Interface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Server.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ServerConstructionTest.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ContentModelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/InterfaceTest.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ServerProtocolTest.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ServerCatalogueTest.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ServerWorkerTest.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ContentSizeTest.cpp)
