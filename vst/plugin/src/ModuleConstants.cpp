#include "vstplugin/ModuleConstants.h"

#include <cstdlib>

#ifndef TARNLOW_INSTALL_PREFIX
#error "TARNLOW_INSTALL_PREFIX must name the install prefix"
#endif

namespace VstR7qModule
{

namespace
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

} // namespace

std::string dllInstallPath()
{
    return root() + "lib/korvel-vst/";
}

std::string serverLibraryPath()
{
    return dllInstallPath() + modelFolder + "/" + dllNameFront + productCode + dllNameBack + libraryExtension;
}

} // namespace VstR7qModule
