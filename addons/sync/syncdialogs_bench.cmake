# The automatic sync against the simulated instrument, with the sync dialog showing its progress and with the
# manager alone.
tarnlow_benchmark(sync_dialog_bench sync_dialog_bench.cpp
  LIBS syncaddon siminstrument console qtoptserver platform transport Qt6::Widgets)
if(TARNLOW_BENCH)
  target_include_directories(sync_dialog_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench
    ${PROJECT_SOURCE_DIR}/console/siminstrument/tests)
endif()
