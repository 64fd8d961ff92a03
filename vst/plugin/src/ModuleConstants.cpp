#include "vstplugin/ModuleConstants.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#ifndef TARNLOW_INSTALL_PREFIX
#error "TARNLOW_INSTALL_PREFIX must name the install prefix"
#endif

namespace VstR7qModule
{

namespace module_constants
{

// The folder with exactly one "/" at its end.
std::string folder(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path != "/")
        path += '/';
    return path;
}

bool endsWith(const std::string& text, const std::string& ending)
{
    return text.size() > ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The install tree this code's file lies in, read from the file's real path (links resolved, so a bundle
// reached through a link in a host's folder names the tree it was installed to): ROOT/ for a bundle at
// ROOT/lib/vst3/<vendor>/<name>.vst3/Contents/x86_64-linux/<name>.so (the plug-in, where hosts scan) or at
// ROOT/lib/korvel-vst/<model folder>/<name>.vst3/Contents/x86_64-linux/<name>.so (the assistant, beside the
// libraries); empty for a bundle that lies anywhere else (copied alone into a host's folder) and for a
// program that links this code.
std::string bundleTreeRoot()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&bundleTreeRoot), &info) == 0 || !info.dli_fname)
        return {};
    char* resolved = realpath(info.dli_fname, nullptr);
    if (!resolved)
        return {};
    const std::string path = resolved;
    std::free(resolved);
    // From the file up: "<name>.so", "x86_64-linux", "Contents", "<name>.vst3", the vendor or the model
    // folder, "vst3" or "korvel-vst", "lib".
    std::string::size_type end = path.size();
    std::string parts[7];
    for (std::string& part : parts)
    {
        const std::string::size_type slash = path.rfind('/', end - 1);
        if (slash == std::string::npos || slash == 0)
            return {};
        part = path.substr(slash + 1, end - slash - 1);
        end = slash;
    }
    const bool hostFolder = !parts[4].empty() && parts[5] == "vst3";
    const bool supportFolder = parts[4] == modelFolder && parts[5] == "korvel-vst";
    if (!endsWith(parts[0], ".so") || parts[1] != "x86_64-linux" || parts[2] != "Contents" ||
        !endsWith(parts[3], ".vst3") || !(hostFolder || supportFolder) || parts[6] != "lib")
        return {};
    return path.substr(0, end + 1);
}

std::string root()
{
    // A relative root would make what is loaded depend on the current folder.
    const char* value = std::getenv("TARNLOW_ROOT");
    if (value && value[0] == '/')
        return folder(value);
    // Where the bundle lies never changes while it is loaded.
    static const std::string tree = bundleTreeRoot();
    if (!tree.empty())
        return tree;
    return folder(TARNLOW_INSTALL_PREFIX);
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return folder(home);
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return folder(found->pw_dir);
    return "/";
}

} // namespace module_constants
using module_constants::homeFolder;
using module_constants::root;

std::string userPresetRoot()
{
    return homeFolder() + ".vst3/presets/";
}

std::string systemPresetRoot()
{
    return root() + "share/vst3/presets/";
}

std::string dllInstallPath()
{
    return root() + "lib/korvel-vst/";
}

std::string serverLibraryPath()
{
    return dllInstallPath() + modelFolder + "/" + dllNameFront + productCode + dllNameBack + libraryExtension;
}

} // namespace VstR7qModule
