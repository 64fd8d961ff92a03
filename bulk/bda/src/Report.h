#pragma once
// Reports of the bulk dump engine: a location line ("file:line [] ") and then the message, both through the
// service libraries' error output.

#include "jstd/JDebug.h"

namespace BDA::Detail
{

template <class... Args> void report(const char* file, int line, const char* format, Args... args)
{
    JSTD::JDebug::dumpError("%s:%d [%s] ", file, line, "");
    if constexpr (sizeof...(Args) == 0)
        JSTD::JDebug::dumpError("%s", format);
    else
        JSTD::JDebug::dumpError(format, args...);
}

} // namespace BDA::Detail
