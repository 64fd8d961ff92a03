#pragma once
// Runs a reader of damaged input in a child process whose address space is capped a little above
// what the process already uses. A reader that allocates the size a damaged file claims fails there
// (the allocator answers null and the reader writes through it, or a sanitizer ends the child); one
// that checks the claim against the bytes it holds first does not notice the cap.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

namespace ContSrvTest
{

inline void capAddressSpace()
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t headroom = rlim_t{256} << 20;
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit cap{limit, limit};
    if (pages == 0 || setrlimit(RLIMIT_AS, &cap) != 0)
        std::_Exit(3);
}

// Passes when `refused` answers true in the capped child.
inline void expectRefusedInSmallAddressSpace(const std::function<bool()>& refused)
{
    EXPECT_EXIT(
        {
            capAddressSpace();
            std::_Exit(refused() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace ContSrvTest
