# Sources of the sample files: appended to the library's lists by the folder above.
list(APPEND KRVCONTSRV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/GenericWaveFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/WavFile.cpp)
list(APPEND KRVCONTSRV_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/AifFile.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SampleFileTest.cpp)
list(APPEND KRVCONTSRV_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SampleWorkTest.cpp)
