/*
 * Wraps dlopen, dlsym and dlclose so that a failed load or lookup yields null and one logged line.
 * open and find do the work silently under one shared mutex, and the public functions above them
 * write the reports. loadLibrarySymbol therefore calls open and find directly, so that a failure
 * of either step gives a single report with both path and symbol.
 */
#include "platform/paths/DynamicLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "jstd/JDebug.h"

namespace Platform
{

namespace dynamic_library
{

// dlerror keeps one message per thread; the lock keeps a message with the call that caused it when two
// threads load at once.
std::mutex& loaderMutex()
{
    static std::mutex mutex;
    return mutex;
}

void* open(const std::string& path, std::string& why)
{
    // The empty test comes first because front() on an empty string is undefined.
    if (path.empty() || path.front() != '/')
    {
        why = "not an absolute path";
        return nullptr;
    }
    std::lock_guard lock(loaderMutex());
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        // dlerror hands out a message once and may give null, so it is read a single time into a
        // variable.
        const char* error = dlerror();
        why = error ? error : "cannot be loaded";
    }
    return handle;
}

void* find(void* handle, const char* symbol)
{
    if (!handle || !symbol)
        return nullptr;
    std::lock_guard lock(loaderMutex());
    dlerror();
    return dlsym(handle, symbol);
}

} // namespace dynamic_library
using dynamic_library::find;
using dynamic_library::loaderMutex;
using dynamic_library::open;

void* openLibrary(const std::string& path)
{
    std::string why;
    void* handle = open(path, why);
    if (!handle)
        JSTD::JDebug::dumpError("!!! cannot open library \"%s\": %s\n", path.c_str(), why.c_str());
    return handle;
}

void* librarySymbol(void* handle, const std::string& path, const char* symbol)
{
    void* address = find(handle, symbol);
    if (!address)
        JSTD::JDebug::dumpError("!!! library \"%s\" has no symbol \"%s\"\n", path.c_str(),
                                symbol ? symbol : "");
    return address;
}

bool closeLibrary(void* handle)
{
    if (!handle)
        return false;
    std::lock_guard lock(loaderMutex());
    return dlclose(handle) == 0;
}

void* loadLibrarySymbol(const std::string& path, const char* symbol, void** handle)
{
    if (handle)
        *handle = nullptr;
    // Only the reports use name, since %s needs a real string; find takes symbol as given and
    // answers null when it is null.
    const char* name = symbol ? symbol : "";
    std::string why;
    void* library = open(path, why);
    if (!library)
    {
        JSTD::JDebug::dumpError("!!! cannot open library \"%s\" for symbol \"%s\": %s\n", path.c_str(), name,
                                why.c_str());
        return nullptr;
    }
    void* address = find(library, symbol);
    if (!address)
    {
        JSTD::JDebug::dumpError("!!! library \"%s\" has no symbol \"%s\"\n", path.c_str(), name);
        // find has released the mutex by now. closeLibrary locks it again, and one thread must not
        // lock a std::mutex twice.
        closeLibrary(library);
        return nullptr;
    }
    if (handle)
        *handle = library;
    return address;
}

} // namespace Platform
