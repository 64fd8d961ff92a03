/*
 * Builds the installation and user paths as plain strings, without testing whether they exist. The
 * installation paths grow from root(), which prefers TARNLOW_ROOT and otherwise asks
 * installedRoot(); the user's folders start from HOME or XDG_CONFIG_HOME instead. Folder strings
 * carry their closing slash, so names are appended without adding one. Two things outlast a call:
 * the tree found from the library's own location and the flag that a bad root was reported.
 */
#include "platform/paths/InstallPaths.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "jstd/JDebug.h"

#ifndef TARNLOW_INSTALL_PREFIX
#error "TARNLOW_INSTALL_PREFIX must name the install prefix"
#endif

namespace Platform::Paths
{

namespace install_paths
{

constexpr const char* kModelFolder = "Tarnlow AB";
constexpr const char* kAssistantName = "tarnlow_vst_assistant";

bool isAbsolute(const char* path)
{
    return path && path[0] == '/';
}

// The folder with exactly one "/" at its end.
std::string folder(std::string path)
{
    // The size limit keeps the top folder: "/tmp/r//" ends as "/tmp/r/", while "//" shrinks to "/"
    // and gets no second slash.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path != "/")
        path += '/';
    return path;
}

// The install tree this library's file really lies in (links resolved): ROOT/ for a library at
// ROOT/lib/korvel-vst/Tarnlow AB/; empty anywhere else (the build folder).
std::string libraryTreeRoot()
{
    // dladdr maps the address of this very function to the file it was loaded from.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&libraryTreeRoot), &info) == 0 || !info.dli_fname)
        return {};
    // With a null buffer realpath allocates its result, so it is copied into path and released
    // with free.
    char* resolved = realpath(info.dli_fname, nullptr);
    if (!resolved)
        return {};
    const std::string path = resolved;
    std::free(resolved);
    const std::string support = std::string("/lib/korvel-vst/") + kModelFolder + "/";
    // The index where the file name starts. For "/opt/lib/korvel-vst/Tarnlow AB/x.so" it is 31 and
    // support has 27 characters, so the comparison starts at 4 and the first 5 characters,
    // "/opt/", are returned.
    const std::string::size_type name = path.rfind('/') + 1;
    // The length is tested first because the unsigned subtraction would wrap for a short path.
    if (name < support.size() || path.compare(name - support.size(), support.size(), support) != 0)
        return {};
    return path.substr(0, name - support.size() + 1);
}

// The root without TARNLOW_ROOT: the install tree the libraries were loaded from, else the install prefix.
std::string installedRoot()
{
    // Where the library lies never changes while it is loaded.
    static const std::string tree = libraryTreeRoot();
    return tree.empty() ? folder(TARNLOW_INSTALL_PREFIX) : tree;
}

// The library inside the bundle "<folder><name>.vst3/".
std::string binaryIn(const std::string& place, const std::string& name)
{
    return place + name + ".vst3/Contents/x86_64-linux/" + name + ".so";
}

} // namespace install_paths
using install_paths::binaryIn;
using install_paths::folder;
using install_paths::installedRoot;
using install_paths::isAbsolute;
using install_paths::kAssistantName;
using install_paths::kModelFolder;

std::string root()
{
    const char* value = std::getenv("TARNLOW_ROOT");
    // An empty value counts as unset and is not reported.
    if (value && *value)
    {
        if (isAbsolute(value))
            return folder(value);
        static std::atomic<bool> reported{false};
        // exchange returns the old flag, so when several threads get here together just one of
        // them reports.
        if (!reported.exchange(true))
            JSTD::JDebug::dumpError("!!! TARNLOW_ROOT \"%s\" is not an absolute path; using %s\n", value,
                                    installedRoot().c_str());
    }
    return installedRoot();
}

std::string bundleFolder()
{
    return root() + "lib/vst3/Korvel/";
}

std::string bundle(const std::string& name)
{
    return bundleFolder() + name + ".vst3/";
}

std::string bundleBinary(const std::string& name)
{
    return binaryIn(bundleFolder(), name);
}

std::string pluginBundle()
{
    return bundle(kModelFolder);
}

std::string pluginBinary()
{
    return bundleBinary(kModelFolder);
}

std::string assistantBundle()
{
    return supportFolder() + kAssistantName + ".vst3/";
}

std::string assistantBinary()
{
    return binaryIn(supportFolder(), kAssistantName);
}

std::string supportRoot()
{
    return root() + "lib/korvel-vst/";
}

std::string supportFolder()
{
    return supportRoot() + kModelFolder + "/";
}

std::string addOnFolder()
{
    return supportFolder() + "Plugins/";
}

std::string libraryExtension()
{
    return ".so.1";
}

std::string serverLibrary()
{
    return supportFolder() + "libvst_tarnlow_vstserver" + libraryExtension();
}

std::string resourceFolder()
{
    return root() + "share/korvel-vst/" + kModelFolder + "/";
}

std::string standaloneProgram()
{
    return root() + "bin/tarnlow_standalone";
}

std::string desktopEntry()
{
    return root() + "share/applications/tarnlow_standalone.desktop";
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (isAbsolute(home))
        return folder(home);
    // sysconf gives -1 when the system names no limit; 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A zero return with found null means the user has no entry, so both are tested. pw_dir points
    // into buffer, and folder copies the text before buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        isAbsolute(found->pw_dir))
        return folder(found->pw_dir);
    // Still an absolute folder, so userPresetRoot() then gives "/.vst3/presets/".
    return "/";
}

std::string userPresetRoot()
{
    return homeFolder() + ".vst3/presets/";
}

std::string systemPresetRoot()
{
    return root() + "share/vst3/presets/";
}

std::string settingsFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative value is passed over without a report, unlike in root().
    if (isAbsolute(config))
        return folder(config);
    return homeFolder() + ".config/";
}

} // namespace Platform::Paths
