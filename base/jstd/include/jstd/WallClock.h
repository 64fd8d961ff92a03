#pragma once

#include <cstdint>

#include "jstd/jstd_export.h"

struct timeval;

namespace JSTD
{

struct JTimeSpec
{
    std::int64_t tv_sec;
    std::int32_t tv_nsec;
};

enum : unsigned int
{
    JTimeSpec_Success = 0,
    JTimeSpec_ClockError = 0x80000004 // the system clock cannot be read
};

// Reads the wall clock into spec (seconds, and microseconds as nanoseconds). When the clock cannot be read
// the error is reported, spec is left untouched and the answer is JTimeSpec_ClockError.
JSTD_EXPORT unsigned int getCurrentJTimeSpec(JTimeSpec& spec);

// The function through which the runtime library reads the wall clock; gettimeofday by default.
// setWallClockReader replaces it (null restores gettimeofday) and returns the previous one. It exists so that
// time prefixes and clock failures can be produced on purpose; it is not meant to be switched while other
// threads read the clock.
using WallClockReader = int (*)(struct timeval* now);
JSTD_EXPORT WallClockReader setWallClockReader(WallClockReader reader);

} // namespace JSTD
