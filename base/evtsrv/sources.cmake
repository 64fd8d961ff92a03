# Sources of this folder: appended to the library's lists by the folder above.
list(APPEND KRVSYSSRV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/EvtResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/MemoryHolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Carrier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DirectCarrier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/EventPort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/EventPortManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/MemoryAdapter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/MemoryPool.cpp)
list(APPEND KRVSYSSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/MemoryHolderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/EventPortTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MemoryPoolTest.cpp)
