/*
 * Writes a printf-style message to standard error as one prefixed line, in a single write call;
 * JSTD_ERROR set to anything but "1" silences it.
 */
#include "vstplugin/PluginTrace.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace VstR7qModule
{

void trace(const char* format, ...)
{
    const char* mode = std::getenv("JSTD_ERROR");
    if (mode && std::strcmp(mode, "1") != 0)
        return;
    char line[512];
    const int prefix = std::snprintf(line, sizeof line, "!!! Tarnlow AB: ");
    va_list arguments;
    va_start(arguments, format);
    const int length =
        std::vsnprintf(line + prefix, sizeof line - std::size_t(prefix) - 1, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    // A long message is cut: prefix and text keep at most 510 bytes, which leaves room for the
    // newline.
    std::size_t size = std::min(std::size_t(prefix) + std::size_t(length), sizeof line - 2);
    line[size++] = '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, size);
}

} // namespace VstR7qModule
