#include "Program.h"

#include <QByteArray>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

#include "Application.h"
#include "Termination.h"
#include "VSTHost.h"
#include "VSTMainWindow.h"
#include "platform/paths/InstallPaths.h"
#include "vst3lite/hosting/QtRunLoop.h"

namespace StandaloneProgram
{

namespace program
{

constexpr const char* kSimulatedOption = "--simulated-instrument";

// While the application object is made: Qt's notes of its start, held back. A start that fails ends with a
// fatal message, and the notes before it name the cause (a display Qt could not connect to, a platform
// plug-in it could not load); a start that succeeds drops them.
bool g_starting = false;
QList<QByteArray>& startNotes()
{
    static QList<QByteArray> notes;
    return notes;
}

// Release builds keep Qt's chatter off the terminal; its critical and fatal messages still reach it.
[[maybe_unused]] void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtCriticalMsg && type != QtFatalMsg)
    {
        if (g_starting)
            startNotes().append(qFormatLogMessage(type, context, message).toLocal8Bit());
        return;
    }
    const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
    for (const QByteArray& note : startNotes())
        std::fprintf(stderr, "%s\n", note.constData());
    startNotes().clear();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

// The handler the start's own hands its messages on to.
QtMessageHandler g_formerHandler = nullptr;

// While the application object is made: Qt ends a start it cannot make (no window system, no platform
// plug-in) with a fatal message and an abort. The program ends with exit code 1 instead, after the messages.
void startMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_formerHandler)
        g_formerHandler(type, context, message);
    if (type != QtFatalMsg)
        return;
    std::fprintf(stderr, "tarnlow_standalone: the window system did not start (the lines above say why)\n");
    std::fflush(stderr);
    std::_Exit(1);
}

void flushPostedEvents()
{
    for (int round = 0; round < 8; ++round)
    {
        QCoreApplication::sendPostedEvents(nullptr, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void printLine(const std::string& line)
{
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

// Where nobody can see a window, a modal box would wait for ever.
bool canShowDialogs()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace program
namespace Hosting = Steinberg::Vst::Hosting;
using program::canShowDialogs;
using program::flushPostedEvents;
using program::g_formerHandler;
using program::g_starting;
using program::kSimulatedOption;
using program::printLine;
using program::quietMessages;
using program::startMessages;
using program::startNotes;
using Steinberg::IPtr;
using Steinberg::Vst::kWindowTitle;
using Steinberg::Vst::VSTHost;

Options parseOptions(const std::vector<std::string>& arguments)
{
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (i > 0 && argument.compare(0, std::strlen(kSimulatedOption), kSimulatedOption) == 0)
        {
            const std::string rest = argument.substr(std::strlen(kSimulatedOption));
            if (rest.empty())
                options.simulatedInstrument = 'A';
            else if (rest == "=A" || rest == "=B")
                options.simulatedInstrument = rest[1];
            else
                options.error = "tarnlow_standalone: " + argument + ": the simulated instrument is A or B";
            continue;
        }
        options.arguments.push_back(argument);
    }
    return options;
}

MidiChoice chooseMidi(const StartupChecks::Environment& environment, std::optional<char> forced,
                      const std::function<std::optional<std::string>()>& findInstrument)
{
    MidiChoice choice;
    if (forced)
    {
        const std::string model(1, *forced);
        choice.line = "MIDI: using the simulated instrument Tarnlow " + model + " (--simulated-instrument)";
        choice.environment = {{"TARNLOW_SIMULATED_INSTRUMENT", model}, {"TARNLOW_MIDI_DRIVER", "loopback"}};
        return choice;
    }
    const auto isSet = [&](const char* name)
    {
        const char* value = environment(name);
        return value && *value;
    };
    if (isSet("TARNLOW_MIDI_DRIVER") || isSet("TARNLOW_SIMULATED_INSTRUMENT"))
        return choice;
    if (const std::optional<std::string> client = findInstrument())
    {
        choice.line = "MIDI: " + *client + " found on ALSA";
        return choice;
    }
    choice.line = kFallbackLine;
    choice.environment = {{"TARNLOW_SIMULATED_INSTRUMENT", "A"}};
    return choice;
}

int run(int argc, char** argv)
{
    std::vector<std::string> given(argv, argv + argc);
    Options options = parseOptions(given);
    if (!options.error.empty())
    {
        std::fprintf(stderr, "%s\n", options.error.c_str());
        return 1;
    }
    // Qt ends the process without a word when the display it needs is missing: the check comes first.
    if (!StartupChecks::displayReachable(options.arguments, &StartupChecks::processEnvironment,
                                         &StartupChecks::socketAccepts))
    {
        std::fprintf(stderr, "%s\n", StartupChecks::kNoDisplayMessage);
        return 1;
    }
    // Before anything opens the MIDI layer, which reads these variables once.
    const MidiChoice midi = chooseMidi(&StartupChecks::processEnvironment, options.simulatedInstrument,
                                       &StartupChecks::findInstrumentOnAlsa);
    for (const auto& [name, value] : midi.environment)
        setenv(name.c_str(), value.c_str(), 1);
    if (!midi.line.empty())
        printLine(midi.line);

    std::vector<char*> qtArguments;
    for (std::string& argument : options.arguments)
        qtArguments.push_back(argument.data());
    int qtCount = static_cast<int>(qtArguments.size());
    qtArguments.push_back(nullptr);
    int exitCode = 0;
    {
#ifdef NDEBUG
        // From before the application is made: its own start has notes of its own (a missing runtime folder).
        qInstallMessageHandler(&quietMessages);
        g_starting = true;
#endif
        g_formerHandler = qInstallMessageHandler(&startMessages);
        CApplication application(qtCount, qtArguments.data());
        qInstallMessageHandler(g_formerHandler);
#ifdef NDEBUG
        g_starting = false;
        startNotes().clear();
#endif
        const QStringList arguments = QCoreApplication::arguments();
        // From here on the end signals (held since main began) end the program through its event loop,
        // whatever it shows; one that came during the start is taken here and handled once the editor is
        // built.
        StandaloneTermination::Termination termination(
            []
            {
                VSTHost* current = VSTHost::current();
                return current ? current->mainWindow() : nullptr;
            });
        (void)termination.install();
        auto runLoop = IPtr<Hosting::QtRunLoop>::adopt(new Hosting::QtRunLoop());
        auto* host = new VSTHost({arguments.isEmpty() ? std::string() : arguments.front().toStdString(),
                                  Platform::Paths::pluginBundle()},
                                 runLoop);
        VSTHost::setCurrent(host);

        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        const bool found = host->searchVSTModule();
        QGuiApplication::restoreOverrideCursor();

        // The editor posts work for the event loop while its window closes, its own end among it, and the
        // plug-in closes the editor's libraries when it terminates: the program keeps them loaded until that
        // work has run.
        void* editorLibraries =
            found ? dlopen(Platform::Paths::serverLibrary().c_str(), RTLD_LAZY | RTLD_NOLOAD) : nullptr;
        if (found)
        {
            if (arguments.size() > 1)
                CApplication::fileOpen(QFileInfo(arguments.at(1)).absoluteFilePath());
            QObject::connect(&application, &QGuiApplication::lastWindowClosed, &application,
                             &QCoreApplication::quit);
            // The window shows with its editor still empty: the plug-in builds the editor's pages in work it
            // posted while the window showed, which runs first in the event loop and holds the loop as long
            // as it takes (seconds in a sanitizer build); input and signals wait behind it. The line is
            // posted after that work, so it says the editor is open once it is and the loop is free for
            // whoever waits for it to use the program or to end it. "Editor ready." follows it once the
            // editor takes keys.
            const QPointer<VSTMainWindow> window = host->provider() ? host->provider()->window() : nullptr;
            QTimer::singleShot(0, &application,
                               [window, &application, &termination]
                               {
                                   termination.markStarted();
                                   printLine(kWindowOpenLine);
                                   if (!window)
                                       return;
                                   if (window->editorIsReady())
                                       printLine(kEditorReadyLine);
                                   else
                                       QObject::connect(window, &VSTMainWindow::editorReady, &application,
                                                        [] { printLine(kEditorReadyLine); });
                               });
            exitCode = application.exec() != 0 ? 1 : 0;
            flushPostedEvents();
        }
        else
        {
            std::fprintf(stderr, "Editor Open Error: %s\n", host->error().c_str());
            std::fflush(stderr);
            if (canShowDialogs())
                QMessageBox::critical(nullptr, QLatin1String(kWindowTitle), QLatin1String(kOpenErrorText),
                                      QMessageBox::Ok);
            exitCode = 1;
        }
        // The host's end: the provider (plug-in, window, position) before the module.
        host->end();
        flushPostedEvents();
        if (editorLibraries)
            dlclose(editorLibraries);
        VSTHost::setCurrent(nullptr);
        host->release();
        runLoop->clear();
        runLoop.reset();
        termination.uninstall();
        // An end on a signal that found edits no file could take fails, even where the loop ended cleanly.
        if (termination.savingFailed())
            exitCode = 1;
#ifdef NDEBUG
        qInstallMessageHandler(nullptr);
#endif
    }
    return exitCode;
}

} // namespace StandaloneProgram
