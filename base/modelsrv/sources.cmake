# Model framework: parts, nodes, roots, leaves, parameter blocks, node containers and updaters.
list(APPEND KRVSYSSRV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/Codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ModelPart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ModelNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ModelRoot.cpp)
list(APPEND KRVSYSSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ModelNodeTest.cpp)
list(APPEND KRVSYSSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ModelLeafTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ModelLeavesTest.cpp)
list(APPEND KRVSYSSRV_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ModelRootTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ModelProtocolTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ModelContainerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ModelUpdaterTest.cpp)
