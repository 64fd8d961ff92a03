tarnlow_benchmark(cma_models_bench bench/cma_models_bench.cpp LIBS krvcma krvcontsrv krvsyssrv krvystd)
