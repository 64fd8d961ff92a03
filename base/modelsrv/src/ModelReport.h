#pragma once

#include "jstd/JDebug.h"

// Error reports of the model framework: the location prefix, then the message (which ends in "\n").
#define MODELSRV_REPORT(...)                                                                                 \
    do                                                                                                       \
    {                                                                                                        \
        JSTD::JDebug::dumpError("%s:%d [%s] ", MODELSRV_SOURCE_NAME, __LINE__, "");                          \
        JSTD::JDebug::dumpError(__VA_ARGS__);                                                                \
    } while (0)
