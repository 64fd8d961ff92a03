// What the benchmarks of the staged plug-in and its real editor server share: the editor's process as a
// host's GUI thread runs it, a GUI application (offscreen unless a platform is set) on the staged tree.
#pragma once

#include <QApplication>

#include <cstring>

#include "BenchSupport.h"
#include "platform/testsupport/Environment.h"

// The application of the benchmark program named, made by the first benchmark that asks and kept to the
// process's end, with the event server set as the editor runs it.
inline void ensureStagedApplication(const char* program)
{
    static int argc = 1;
    static char* argv[] = {strdup(program), nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    editorEnvironment();
    static auto* application = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)application;
    // The test support library points TARNLOW_ROOT at the staged tree when it is unset.
    (void)TestSupport::stagedRoot();
}
