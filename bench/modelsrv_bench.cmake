tarnlow_benchmark(modelsrv_bench bench/modelsrv_bench.cpp LIBS krvsyssrv krvystd)
