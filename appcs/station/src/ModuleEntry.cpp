/*
 * Exports the two C functions by which a host starts and stops the station server.
 * libkrvappcs_init reads options from arguments and environment, builds the server on the host's
 * event port manager, gives it a command runner and starts its save and load thread. The pointer
 * it returns is owned by the host, which ends it through libkrvappcs_fin.
 */
#include "station/ModuleEntry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "evtsrv/EventPortManager.h"
#include "station/CommandRunner.h"
#include "station/StationServer.h"

namespace ContSrv
{

namespace module_entry
{

constexpr const char* DefaultPresetDirectory = "/usr/share/korvel";
constexpr const char* ProductFolder = "/tarnlow-editor";

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else the home folder's
// ".local/share".
std::string dataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    std::string folder = home != nullptr && home[0] == '/' ? home : "";
    if (folder.empty())
    {
        // Reached when HOME is missing, empty or relative. getpwuid returns shared static storage,
        // so the folder is copied into a string at once.
        const passwd* entry = ::getpwuid(::getuid());
        folder = entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/tmp";
    }
    return folder + "/.local/share";
}

} // namespace module_entry
using module_entry::dataHome;
using module_entry::DefaultPresetDirectory;
using module_entry::ProductFolder;

ModuleOptions readModuleOptions(int argc, char** argv)
{
    ModuleOptions options;
    for (int i = 0; argv != nullptr && i < argc; ++i)
    {
        if (argv[i] == nullptr)
            continue;
        // Unknown arguments are ignored, and if both keyboard switches are given the last one
        // wins.
        if (std::strcmp(argv[i], "--start-local") == 0)
            options.startLocal = true;
        else if (std::strcmp(argv[i], "--pelk") == 0)
            options.keyboardType = 0;
        else if (std::strcmp(argv[i], "--dorn") == 0)
            options.keyboardType = 1;
    }
    const char* user = std::getenv("FERRULE_EDITOR_USER");
    const char* preset = std::getenv("FERRULE_EDITOR_PRESET");
    // A variable that is set wins even when it is empty.
    options.userDirectory = user != nullptr ? user : dataHome() + ProductFolder;
    options.presetDirectory = preset != nullptr ? preset : DefaultPresetDirectory;
    return options;
}

} // namespace ContSrv

extern "C" ContSrv::StationServer* libkrvappcs_init(int argc, char** argv, void** table)
{
    // The manager sits in the fifth slot, so a table passed in needs at least five. Without a
    // manager no server is made and the host gets null.
    auto* manager = table != nullptr ? static_cast<EvtSrv::EventPortManager*>(table[4]) : nullptr;
    if (manager == nullptr)
        return nullptr;
    const ContSrv::ModuleOptions options = ContSrv::readModuleOptions(argc, argv);
    ContSrv::ServerHandle<ContSrv::StationServer> server;
    {
        // Held for the construction only. The mutex is recursive, so code in the constructor may
        // lock it again on this thread.
        std::lock_guard<std::recursive_mutex> lock(manager->mutex);
        server.reset(new ContSrv::StationServer(
            manager, 128, 128, 512, 512, 32, 256, 0, 1, 256, 0, 0, 50, options.presetDirectory.c_str(),
            options.userDirectory.c_str(), options.startLocal, options.keyboardType));
    }
    // Only a module on the instrument runs the instrument's tools.
    server->setCommandRunner(std::make_unique<ContSrv::ProcessRunner>());
    // Started last, so that the thread finds the command runner already in place.
    server->startSaveLoadThread();
    return server.release();
}

extern "C" void libkrvappcs_fin(ContSrv::StationServer* server)
{
    // The handle's end stops the worker, then destroys the server.
    ContSrv::ServerDeleter{}(server);
}
