tarnlow_benchmark(evtsrv_bench bench/evtsrv_bench.cpp LIBS krvsyssrv krvystd)
