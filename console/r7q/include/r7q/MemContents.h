#pragma once
// The embedded factory content: the preset folder (catalogues, voices, initial multi templates) and the user
// template folder (voice catalogue and voices), in the content service's formats. A build-time generator
// writes them from initialised models; the library carries them as constant data.

#include <cstddef>

#include "console/console_export.h"

namespace R7Q_MemContents
{

// One file: its path relative to the instance root ("Preset/contents/voice.cfg"), its bytes and size.
struct Entry
{
    const char* name;
    const char* bytes;
    std::size_t size;
};

struct Table
{
    const Entry* entries;
    std::size_t count;
};

// The tables, read once from the embedded data; empty tables when the data is damaged. Any thread may call.
CONSOLE_EXPORT Table presetContents();
CONSOLE_EXPORT Table userTemplateContents();

} // namespace R7Q_MemContents
