# Runs skingen twice into two fresh folders and fails unless every file of the two runs is byte-identical.
# cmake -DSKINGEN=<skingen> -DMANIFEST=<manifest.json> [-DSTRIKES=<strike.bdf;...>] -DWORK=<scratch folder>
#   -P Reproducible.cmake
file(REMOVE_RECURSE ${WORK})
foreach(run first second)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
                          ${SKINGEN} ${MANIFEST} ${WORK}/${run} ${STRIKES}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "skingen failed (${status}) on the ${run} run")
  endif()
endforeach()
file(GLOB_RECURSE files RELATIVE ${WORK}/first ${WORK}/first/*)
list(LENGTH files count)
if(count LESS 2)
  message(FATAL_ERROR "skingen wrote no files")
endif()
# One comparison of the two trees (a file missing on either side counts as a difference too).
execute_process(COMMAND diff -r -q ${WORK}/first ${WORK}/second RESULT_VARIABLE differs OUTPUT_VARIABLE report)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "the two runs differ:\n${report}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "${count} files identical over two runs")
