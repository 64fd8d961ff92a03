# Multi, voice, additional and system parameter models: appended to the library's lists by the folder above.
set(_cma_models ${CMAKE_CURRENT_LIST_DIR})
list(APPEND KRVCMA_SOURCES
  ${_cma_models}/src/ModelTexts.cpp
  ${_cma_models}/src/MultiModelTables.cpp
  ${_cma_models}/src/VoiceModelTables.cpp
  ${_cma_models}/src/AdditionalModelTables.cpp
  ${_cma_models}/src/SystemModelTables.cpp
  ${_cma_models}/src/MultiModel.cpp
  ${_cma_models}/src/VoiceModel.cpp
  ${_cma_models}/src/AdditionalModel.cpp
  ${_cma_models}/src/SystemModel.cpp
)
list(APPEND KRVCMA_TEST_SOURCES
  ${_cma_models}/tests/MultiModelTest.cpp
  ${_cma_models}/tests/VoiceModelTest.cpp
  ${_cma_models}/tests/AdditionalModelTest.cpp
  ${_cma_models}/tests/SystemModelTest.cpp
  ${_cma_models}/tests/ModelTablesTest.cpp
)
