tarnlow_benchmark(cma_effect_bench bench/cma_effect_bench.cpp LIBS krvcma krvcontsrv krvsyssrv krvystd)
