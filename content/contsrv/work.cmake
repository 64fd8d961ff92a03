# Sources of the work client: appended to the library's lists by the folder above.
list(APPEND KRVCONTSRV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/Work.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/WorkContent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/WorkCopyRemove.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/WorkFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/WorkManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/MessageReceiver.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/WorkTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WorkContentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WorkFilesTest.cpp)
