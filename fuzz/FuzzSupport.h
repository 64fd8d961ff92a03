#pragma once
// Shared by the fuzz targets. Their seeds are written by the project's own writers: a target
// started with TARNLOW_FUZZ_SEEDS=<folder> writes its seed files there and exits (scripts/fuzz.sh
// does that before it fuzzes). Reports of the service libraries are switched off, so that a run
// prints only what the fuzzer finds.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace TarnlowFuzz
{

using Bytes = std::vector<unsigned char>;
using Seeds = std::vector<std::pair<std::string, Bytes>>;

inline void quietServices()
{
    setenv("JSTD_ERROR", "0", 1);
    setenv("JSTD_TRACE", "0", 1);
    setenv("EVTSRV_STOP_THREAD", "0", 1);
    setenv("EVTSRV_STOP_FIFO", "0", 1);
    setenv("EVTSRV_STOP_SOCKET", "0", 1);
    setenv("EVTSRV_STOP_CGCP", "0", 1);
    setenv("EVTSRV_CONNECT_RETRY_TIMES", "1", 1);
    setenv("EVTSRV_CONNECT_RETRY_SLEEP_TIME", "0", 1);
}

// In seed mode writes every seed into the folder and ends the process; otherwise does nothing.
template <class MakeSeeds> void writeSeedsIfAsked(MakeSeeds makeSeeds)
{
    const char* folder = std::getenv("TARNLOW_FUZZ_SEEDS");
    if (!folder)
        return;
    int status = 0;
    for (const auto& [name, bytes] : makeSeeds())
    {
        const std::string path = std::string(folder) + "/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
            status = 1;
        if (file)
            std::fclose(file);
    }
    std::exit(status);
}

} // namespace TarnlowFuzz
