# Sources of this folder: appended to the library's lists by the folder above.
set(_cma ${CMAKE_CURRENT_LIST_DIR})
list(APPEND KRVCMA_SOURCES
  ${_cma}/src/DisplayStrings.cpp
  ${_cma}/src/EffectTables.cpp
  ${_cma}/src/CustomModelRoot.cpp
  ${_cma}/src/WaveParameterModel.cpp
  ${_cma}/src/EffectNode.cpp
  ${_cma}/src/ArpeggioParameterModel.cpp
  ${_cma}/src/MasterParameterModel.cpp
  ${_cma}/src/RemoteParameterModel.cpp
  ${_cma}/src/KernelEventModel.cpp
  ${_cma}/src/MessageModel.cpp
)
list(APPEND KRVCMA_TEST_SOURCES
  ${_cma}/tests/ParamTableTest.cpp
  ${_cma}/tests/EffectTablesTest.cpp
  ${_cma}/tests/ModelParamsTest.cpp
  ${_cma}/tests/EffectNodeTest.cpp
  ${_cma}/tests/SmallModelsTest.cpp
  ${_cma}/tests/DisplayStringsTest.cpp
)
