#pragma once
// The content module's entry points: a process that loads this library as a module starts and stops
// a station server of its own through them. The editor builds its server directly and calls neither.
//
// libkrvappcs_init(argc, argv, table) reads the options "--start-local" (the content model starts as
// a local server instead of a published one), "--pelk" (keyboard type 0) and "--dorn" (keyboard type
// 1; the default), each compared whole, a later one overriding an earlier one; the directories come
// from "FERRULE_EDITOR_PRESET" (else "/usr/share/korvel") and "FERRULE_EDITOR_USER" (else
// $XDG_DATA_HOME, or $HOME/.local/share, followed by "/tarnlow-editor"). The event port manager is the
// fifth pointer of the table. The server gets the module's sizes (50 user remotes), the process runner
// for the instrument's tools, and a running save and load thread; it is built under the manager's
// mutex. Answers the new server, owned by the caller until libkrvappcs_fin; null without a manager.
//
// libkrvappcs_fin(server) stops the server's thread and destroys it; null does nothing.
#include <string>

#include "appcs/krvappcs_export.h"

namespace ContSrv
{

class StationServer;

// What the entry reads from its arguments and the environment.
struct ModuleOptions
{
    bool startLocal = false;
    unsigned char keyboardType = 1;
    std::string presetDirectory;
    std::string userDirectory;
};

KRVAPPCS_EXPORT ModuleOptions readModuleOptions(int argc, char** argv);

} // namespace ContSrv

extern "C"
{
    KRVAPPCS_EXPORT ContSrv::StationServer* libkrvappcs_init(int argc, char** argv, void** table);
    KRVAPPCS_EXPORT void libkrvappcs_fin(ContSrv::StationServer* server);
}
