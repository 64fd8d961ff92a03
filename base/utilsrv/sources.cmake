# Sources of this folder: appended to the library's lists by the folder above.
list(APPEND KRVSYSSRV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/Thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ThreadMutex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ThreadSynchronization.cpp)
list(APPEND KRVSYSSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ThreadTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ThreadSynchronizationTest.cpp)
