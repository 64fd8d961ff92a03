#pragma once
// The process-wide in-memory file store: owned files (the store's own copy of the bytes) and
// borrowed files (a pointer and a length into bytes that the registering caller keeps alive).
// Every access takes the store's mutex. Entries are shared with the File objects open on them, so
// an entry that is removed or replaced is never freed under an open object; the object notices
// that its path no longer maps to its entry and fails cleanly.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ContSrv::detail
{

struct OwnedEntry
{
    std::vector<unsigned char> bytes;
};

struct FixedEntry
{
    const unsigned char* bytes = nullptr;
    unsigned long long length = 0;
};

struct FileStore
{
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<OwnedEntry>, std::less<>> virtualFiles;
    std::map<std::string, std::shared_ptr<FixedEntry>, std::less<>> virtualFixedFiles;

    static FileStore& instance();

    // Callers hold the mutex.
    std::shared_ptr<OwnedEntry> owned(const std::string& path) const
    {
        auto it = virtualFiles.find(path);
        return it == virtualFiles.end() ? nullptr : it->second;
    }
    std::shared_ptr<FixedEntry> fixed(const std::string& path) const
    {
        auto it = virtualFixedFiles.find(path);
        return it == virtualFixedFiles.end() ? nullptr : it->second;
    }
    bool holds(const std::string& path) const
    {
        return virtualFiles.count(path) != 0 || virtualFixedFiles.count(path) != 0;
    }
};

} // namespace ContSrv::detail
