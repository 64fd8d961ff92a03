/*
 * Reads the system time through a replaceable function pointer and offers it as seconds with
 * nanoseconds or as a 32-bit millisecond count. Both readers call gWallClock, so one replacement
 * affects them alike.
 */
#include "jstd/WallClock.h"

#include <sys/time.h>

#include "jstd/JDebug.h"
#include "jstd/JTime.h"

namespace JSTD
{

namespace wall_clock
{

int systemWallClock(struct timeval* now)
{
    return gettimeofday(now, nullptr);
}

WallClockReader gWallClock = &systemWallClock;

} // namespace wall_clock
using wall_clock::gWallClock;
using wall_clock::systemWallClock;

WallClockReader setWallClockReader(WallClockReader reader)
{
    WallClockReader previous = gWallClock;
    // Null brings back the system clock, so the pointer can be called without a check.
    gWallClock = reader ? reader : &systemWallClock;
    return previous;
}

unsigned int getCurrentJTimeSpec(JTimeSpec& spec)
{
    struct timeval now
    {
    };
    if (gWallClock(&now) != 0)
    {
        JDebug::dumpError("%s:%d [%s] ", "src/TimerService/JTimeSpec.cpp", 94, "");
        JDebug::dumpError("[JTimeSpec] Unknown error - gettimeofday!\n");
        return JTimeSpec_ClockError;
    }
    spec.tv_sec = now.tv_sec;
    // At most 999999 * 1000 = 999999000, which fits into 32 bits.
    spec.tv_nsec = static_cast<std::int32_t>(now.tv_usec * 1000);
    return JTimeSpec_Success;
}

JTime getMSecCount()
{
    struct timeval now
    {
    };
    if (gWallClock(&now) != 0)
        now = timeval{};
    const auto milliseconds =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_usec / 1000);
    // The cast keeps the low 32 bits: 4294967 s and 300 ms make 4294967300, which becomes 4.
    // JTime::getElapse() copes with such a wrap.
    return JTime(static_cast<unsigned int>(milliseconds), JTIME_UNIT_MSEC);
}

} // namespace JSTD
