#pragma once

#include <string>

#include "platform/platform_export.h"

// Loading libraries at run time by absolute path.
//
// Only absolute paths are opened: a bare or relative name would make the system search its library path or
// the current folder, so what runs would depend on the environment instead of on the install tree (Paths).
// Every failure answers null and is reported once, through the error channel, naming the path and, where one
// was asked for, the symbol. Libraries are opened with every symbol bound at once and kept local to
// themselves.
//
// Any thread may call. A handle stays valid until closeLibrary; a symbol's address until its library is
// closed.
namespace Platform
{

// Opens the library; null when the path is not absolute or the library cannot be loaded.
PLATFORM_EXPORT void* openLibrary(const std::string& path);
// The address of an exported symbol; null when the handle is null or the library does not export it. The path
// only names the library in the report.
PLATFORM_EXPORT void* librarySymbol(void* handle, const std::string& path, const char* symbol);
// Closes a handle from openLibrary; false for a null handle or when the system refuses.
PLATFORM_EXPORT bool closeLibrary(void* handle);

// Opens the library and finds the symbol in one step: the symbol's address and the library's handle in
// *handle, or null (and *handle null, the library closed again) when either step fails. A missing file and a
// missing symbol each give one report that names both path and symbol.
PLATFORM_EXPORT void* loadLibrarySymbol(const std::string& path, const char* symbol, void** handle);

} // namespace Platform
