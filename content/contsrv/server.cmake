# Sources of the content server: appended to the library's lists by the folder above.
list(APPEND KRVCONTSRV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/ContentTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/VoiceNumber.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ContentTypesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/VoiceNumberTest.cpp)
list(APPEND KRVCONTSRV_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/RequestQueue.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/RequestQueueTest.cpp)
