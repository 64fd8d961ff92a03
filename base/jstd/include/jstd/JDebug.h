#pragma once

#include <cstdarg>

#include "jstd/jstd_export.h"

namespace JSTD
{

// JDebug: the one diagnostic channel of the service libraries.
//
// Two streams, trace and error. Each is switched on or off once per process: at its first dump or query the
// variable "JSTD_TRACE" (trace) or "JSTD_ERROR" (error) is read; the stream is on when the variable is unset
// or is exactly "1", and off for any other value. setTraceMode/setErrorMode settle a stream by call instead,
// and then the environment is never read for it. Trace goes to standard output and errors to standard error,
// or both to the system log after useSyslog.
//
// No instances: every operation is static. Any thread may call any operation; one recursive lock serialises
// the settling, destination changes and every single write, so the text of one call never interleaves with
// another's. Nothing is reported back and nothing throws; write failures are ignored.
//
// Reporting convention of the service libraries: a location prefix dumpError("%s:%d [%s] ", file, line, "")
// followed by the message ending in "\n", or one call whose text begins with "!!! ".
class JSTD_EXPORT JDebug
{
public:
    JDebug() = delete;

    // Destination becomes the standard streams.
    static void useStdout();
    // Destination becomes the system log, opened under the identity (at most 255 characters are kept).
    static void useSyslog(const char* identity);
    // Same as useSyslog; always returns true.
    static bool setOutputDestination(const char* identity);

    static bool setTraceMode(bool on);
    static bool setErrorMode(bool on);
    static bool getTraceMode();
    static bool getErrorMode();

    // Copies the stored identity into buffer when its length is less than size; otherwise leaves buffer
    // untouched and returns false.
    static bool getOutputDestination(char* buffer, int size);
    static int getOutputDestinationLength();

    static void dumpTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void dumpTraceTime();
    static void dumpTraceError(int errorNumber);

    // The system log as useSyslog and the writes reach it: openlog and vsyslog unless replaced.
    struct SystemLog
    {
        void (*open)(const char* identity, int option, int facility);
        void (*write)(int priority, const char* format, va_list args);
    };
    // Replaces the system log (a null member restores the system's own) and answers the previous one.
    // Lets the log destination be exercised without writing to the machine's log; not meant to be
    // switched while other threads report.
    static SystemLog setSystemLog(SystemLog log);

    static void dumpError(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void dumpErrorTime();
    static void dumpErrorError(int errorNumber);
};

} // namespace JSTD
