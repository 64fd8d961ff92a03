# cmake/LayerCheck.cmake on a small tree of its own: the tree passes as written, and each file planted below,
# alone, makes the check fail with the message shown.
#
# Usage: cmake -DWORK=<empty folder to use> -P cmake/tests/LayerCheckTest.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT WORK)
  message(FATAL_ERROR "usage: cmake -DWORK=<folder> -P LayerCheckTest.cmake")
endif()
set(check "${CMAKE_CURRENT_LIST_DIR}/../LayerCheck.cmake")
set(tree "${WORK}/tree")
file(REMOVE_RECURSE "${tree}")

# The tree: includes that run downward, through include folders and relative paths, within a layer, to the
# system and to generated headers, and a build folder and a script folder, which hold no layered code.
file(WRITE "${tree}/base/jstd/include/jstd/Trace.h" "#pragma once\n")
file(WRITE "${tree}/content/contsrv/include/contsrv/Store.h" "#pragma once\n#include \"jstd/Trace.h\"\n")
file(WRITE "${tree}/core/cma/include/cma/Model.h" "#pragma once\n#include <jstd/Trace.h>\n#include \"contsrv/Store.h\"\n")
file(WRITE "${tree}/core/cma/src/Tables.h" "#pragma once\n")
file(WRITE "${tree}/core/cma/src/Model.cpp" "#include \"cma/Model.h\"\n\n#include <vector>\n#include \"Tables.h\"\n")
# Inside core/, each folder a layer of its own; a folder's sources and tests reach its own src/.
file(WRITE "${tree}/core/message/include/message/Sender.h" "#pragma once\n#include \"cma/Model.h\"\n")
file(WRITE "${tree}/core/jobs/src/NodeRecord.h" "#pragma once\n#include \"message/Sender.h\"\n")
file(WRITE "${tree}/core/jobs/src/Jobs.cpp" "#include \"NodeRecord.h\"\n")
file(WRITE "${tree}/core/jobs/tests/JobsTest.cpp" "#include \"../src/NodeRecord.h\"\n")
file(WRITE "${tree}/core/assistant/include/assistant/Assistant.h" "#pragma once\n#include \"message/Sender.h\"\n")
file(WRITE "${tree}/memapi/memapi/include/memapi/IMemAPI.h" "#pragma once\n#include \"cma/Model.h\"\n")
file(WRITE "${tree}/bulk/bda/src/Bulk.cpp" "#include \"memapi/IMemAPI.h\"\n#include \"bda/bda_export.h\"\n")
file(WRITE "${tree}/vst/plugin/include/vstplugin/Plugin.h" "#pragma once\n#include <memapi/IMemAPI.h>\n#include <QtCore/QString>\n")
file(WRITE "${tree}/vst/plugin/tests/PluginTest.cpp" "#include \"../../../core/cma/include/cma/Model.h\"\n#include \"vstplugin/Plugin.h\"\n")
file(WRITE "${tree}/build/include/memapi/memapi_export.h" "#include \"vstplugin/Plugin.h\"\n")
file(WRITE "${tree}/scripts/probe.cpp" "#include \"vstplugin/Plugin.h\"\n")
# Names of another namespace: declared one by one, or a directive inside a function; a test file may use one.
file(WRITE "${tree}/core/cma/src/Names.cpp"
  "#include \"cma/Model.h\"\nnamespace Names_cpp\n{\nint twice(int value) { return 2 * value; }\n} // namespace Names_cpp\nusing Names_cpp::twice;\n\nint four()\n{\n    using namespace Names_cpp;\n    return twice(2);\n}\n")
file(WRITE "${tree}/core/cma/tests/NamesTest.cpp" "#include \"cma/Model.h\"\nusing namespace testing;\n")

function(run_check out_result out_output)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DROOT=${tree}" -P "${check}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

set(failures)
run_check(result output)
if(NOT result EQUAL 0)
  list(APPEND failures "the tree as written fails:\n${output}")
endif()

# case | planted file | its text | what the check must say
set(cases
  "an upward include through an include folder|base/jstd/src/Up.cpp|// Lines before it count.\n#include <vector>\n\n#include \"cma/Model.h\"\n|base/jstd/src/Up.cpp:4: includes \"cma/Model.h\" of core/"
  "an upward include by a relative path|core/cma/src/Reach.cpp|#include \"../../../vst/plugin/include/vstplugin/Plugin.h\"\n|core/cma/src/Reach.cpp:1: includes \"[./]*vst/plugin/include/vstplugin/Plugin.h\" of vst/"
  "a test file that includes upward|memapi/memapi/tests/ApiTest.cpp|#include <vstplugin/Plugin.h>\n|memapi/memapi/tests/ApiTest.cpp:1: includes \"vstplugin/Plugin.h\" of vst/"
  "a folder the table does not place|tools/src/Tool.cpp|#include \"jstd/Trace.h\"\n|the folder tools/ has no place"
  "a folder beside a listed one|content/extra/src/Extra.cpp|#include \"jstd/Trace.h\"\n|the folder content/extra/ has no place"
  "an upward include between the folders of core|core/message/src/Up.cpp|#include \"assistant/Assistant.h\"\n|core/message/src/Up.cpp:1: includes \"assistant/Assistant.h\" of core/assistant \\(layer [0-9]+: core/assistant\\) from layer [0-9]+ \\(core/message\\)"
  "an include of a folder above from core's lowest folder|core/cma/src/Sends.cpp|#include \"message/Sender.h\"\n|core/cma/src/Sends.cpp:1: includes \"message/Sender.h\" of core/message"
  "a relative include into another folder's src/|core/assistant/src/Reach.cpp|#include \"../../jobs/src/NodeRecord.h\"\n|core/assistant/src/Reach.cpp:1: includes \"../../jobs/src/NodeRecord.h\", a private header of core/jobs/"
  "a test that reaches into another folder's src/|bulk/bda/tests/BulkTest.cpp|#include \"../../../core/jobs/src/NodeRecord.h\"\n|bulk/bda/tests/BulkTest.cpp:1: includes \"[./]*core/jobs/src/NodeRecord.h\", a private header of core/jobs/"
  "a using-directive after a file's own namespace|core/message/src/Helpers.cpp|namespace Helpers_cpp\n{\nconstexpr int kOne = 1\n} // namespace Helpers_cpp\nusing namespace Helpers_cpp\n|core/message/src/Helpers.cpp:5: a using-directive for Helpers_cpp at namespace scope"
  "a using-directive inside a library namespace|bulk/bda/src/Blocks.cpp|namespace BDA\n{\n\nusing namespace CMA::tables\n\n} // namespace BDA\n|bulk/bda/src/Blocks.cpp:4: a using-directive for CMA::tables at namespace scope"
  "a using-directive in a library header|memapi/memapi/include/memapi/Names.h|#pragma once\nusing namespace std\n|memapi/memapi/include/memapi/Names.h:2: a using-directive for std at namespace scope")
foreach(row IN LISTS cases)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 text)
  list(GET fields 3 expected)
  string(REPLACE "\\n" "\n" text "${text}")
  file(WRITE "${tree}/${file}" "${text}")
  run_check(result output)
  file(REMOVE "${tree}/${file}")
  if(result EQUAL 0)
    list(APPEND failures "${name}: the check passes")
  elseif(NOT output MATCHES "${expected}")
    list(APPEND failures "${name}: the check does not say \"${expected}\":\n${output}")
  endif()
endforeach()

file(REMOVE_RECURSE "${tree}")
if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH cases count)
message(STATUS "the layer check passes the tree and catches each of ${count} planted faults")
