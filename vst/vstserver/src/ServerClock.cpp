/*
 * Hands out steady-clock milliseconds through a replaceable process-wide clock; a null s_installed
 * stands for the static s_system.
 */
#include "ServerClock.h"

#include <atomic>
#include <chrono>

namespace VstServer
{

Clock::~Clock() = default;

namespace server_clock
{

class SystemClock final : public Clock
{
public:
    std::int64_t nowMs() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

SystemClock s_system;
std::atomic<Clock*> s_installed{nullptr};

} // namespace server_clock

Clock& clock()
{
    // Loaded once, so the null test and the dereference use the same pointer.
    Clock* installed = server_clock::s_installed.load();
    return installed ? *installed : server_clock::s_system;
}

void installClock(Clock* clock)
{
    server_clock::s_installed = clock;
}

} // namespace VstServer
