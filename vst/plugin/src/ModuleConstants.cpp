#include "vstplugin/ModuleConstants.h"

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

std::string root()
{
    // A relative root would make what is loaded depend on the current folder.
    const char* value = std::getenv("TARNLOW_ROOT");
    if (value && value[0] == '/')
        return folder(value);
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
using namespace module_constants;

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
