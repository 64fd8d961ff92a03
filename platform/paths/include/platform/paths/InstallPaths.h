#pragma once

#include <string>

#include "platform/platform_export.h"

// Where the editor's parts are installed and where it keeps the user's files.
//
// ROOT is the value of the environment variable "TARNLOW_ROOT" when it is an absolute path; else the install
// tree the libraries were loaded from (this library's real place is ROOT/lib/korvel-vst/Tarnlow AB/), so that
// a tree installed into any prefix, or moved whole, finds itself; else (libraries loaded from the build
// folder) the install prefix the libraries were built for. A TARNLOW_ROOT that is not absolute is ignored
// (and reported once): a relative root would make what gets loaded depend on the current folder. The tests
// point TARNLOW_ROOT at the staged tree in the build folder.
//
// Every function reads the environment when called, so a change of TARNLOW_ROOT or HOME takes effect at once.
// Folders end in "/"; nothing is created. Any thread may call.
namespace Platform::Paths
{

PLATFORM_EXPORT std::string root();

// ROOT/lib/vst3/Korvel/: the folder of the plug-in bundles.
PLATFORM_EXPORT std::string bundleFolder();
// A bundle in that folder, as "<folder><name>.vst3/", and the library inside it,
// "<folder><name>.vst3/Contents/x86_64-linux/<name>.so".
PLATFORM_EXPORT std::string bundle(const std::string& name);
PLATFORM_EXPORT std::string bundleBinary(const std::string& name);
// The plug-in bundle "Tarnlow AB" in that folder.
PLATFORM_EXPORT std::string pluginBundle();
PLATFORM_EXPORT std::string pluginBinary();
// The assistant bundle "tarnlow_vst_assistant", beside the libraries (supportFolder()), out of the folders
// hosts scan for plug-ins: it has no plug-in class, and only a host that supports service modules loads it.
PLATFORM_EXPORT std::string assistantBundle();
PLATFORM_EXPORT std::string assistantBinary();

// ROOT/lib/korvel-vst/: the support root, which holds one folder per model.
PLATFORM_EXPORT std::string supportRoot();
// ROOT/lib/korvel-vst/Tarnlow AB/: the editor's libraries (the module location of every editor library).
PLATFORM_EXPORT std::string supportFolder();
// supportFolder() + "Plugins/": the add-ons.
PLATFORM_EXPORT std::string addOnFolder();
// The file name ending of a library loaded by name at run time: ".so.1".
PLATFORM_EXPORT std::string libraryExtension();
// supportFolder() + "libvst_tarnlow_vstserver.so.1": the editor server.
PLATFORM_EXPORT std::string serverLibrary();

// ROOT/share/korvel-vst/Tarnlow AB/: resources installed with the editor, one folder per language name
// ("English/", "Japanese/", ...) for localized documents such as the manual.
PLATFORM_EXPORT std::string resourceFolder();

// ROOT/bin/tarnlow_standalone and its desktop entry ROOT/share/applications/tarnlow_standalone.desktop.
PLATFORM_EXPORT std::string standaloneProgram();
PLATFORM_EXPORT std::string desktopEntry();

// The user's home folder: HOME, or the password database's entry when HOME is unset or not absolute.
PLATFORM_EXPORT std::string homeFolder();
// The roots of the plug-in preset folders; presets go to <root><vendor>/<product>/. The user's:
// HOME/.vst3/presets/; the machine's: ROOT/share/vst3/presets/.
PLATFORM_EXPORT std::string userPresetRoot();
PLATFORM_EXPORT std::string systemPresetRoot();
// The folder of the user's settings: XDG_CONFIG_HOME when absolute, else HOME/.config/.
PLATFORM_EXPORT std::string settingsFolder();

} // namespace Platform::Paths
