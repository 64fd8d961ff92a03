# Sources of this folder: appended to the library's lists by the folder above.
set(_cma ${CMAKE_CURRENT_LIST_DIR})
list(APPEND KRVCMA_SOURCES
  ${_cma}/src/DisplayStrings.cpp
  ${_cma}/src/EffectTables.cpp
  ${_cma}/src/CustomModelRoot.cpp
  ${_cma}/src/WaveParameterModel.cpp
  ${_cma}/src/EffectNode.cpp
)
list(APPEND KRVCMA_TEST_SOURCES
)
