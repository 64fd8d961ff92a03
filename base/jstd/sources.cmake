# Sources of this folder: appended to the library's lists by the folder above.
list(APPEND KRVYSTD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/JDebug.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/JThreadMutex/JThreadMutex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/TimerService/JTime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/TimerService/WallClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/TimerService/TimerInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/TimerService/TimerService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DoubleEndedByteVector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ByteStream.cpp)
list(APPEND KRVYSTD_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/JDebugTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/JThreadMutexTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/JTimeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TimerServiceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ByteStreamTest.cpp)
