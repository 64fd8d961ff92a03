#pragma once

#include "jstd/JDebug.h"

// Error reports of the event service: a location prefix, then the message (which ends in "\n").
#define EVTSRV_REPORT(...)                                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        JSTD::JDebug::dumpError("%s:%d [%s] ", EVTSRV_SOURCE_NAME, __LINE__, "");                            \
        JSTD::JDebug::dumpError(__VA_ARGS__);                                                                \
    } while (0)
