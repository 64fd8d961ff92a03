// The staged program run as a child process: without a display, offscreen against the real plug-in and the
// simulated instrument, on the fixture with a refused set-up and with a file to open. Each child gets an
// environment of its own (a temporary home, no DISPLAY) and ends within its time limit, or is killed. It is
// started with posix_spawn (TestSupport::ChildProcess), not QProcess's fork of this threaded program.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "StandaloneTestSupport.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/testsupport/ChildProcess.h"
#include "r7q/R7QIMemAPI.h"
#include "testhost/Journal.h"

namespace program_test
{

using StandaloneTest::joined;
using StandaloneTest::lineIndex;

constexpr int kStartLimitMs = 180000;
constexpr int kEndLimitMs = 60000;

class Child
{
public:
    Child()
    {
        const QString home = m_home.path();
        QDir(home).mkpath(QStringLiteral(".config"));
        QDir(home).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (const char* name :
             {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "EVTSRV_STOP_THREAD",
              "EVTSRV_STOP_FIFO", "EVTSRV_STOP_SOCKET", "EVTSRV_STOP_CGCP"})
            if (const char* value = std::getenv(name))
                m_environment[name] = value;
        m_environment["HOME"] = home.toStdString();
        m_environment["XDG_CONFIG_HOME"] = (home + QStringLiteral("/.config")).toStdString();
        m_environment["XDG_RUNTIME_DIR"] = (home + QStringLiteral("/runtime")).toStdString();
        m_environment["TARNLOW_ROOT"] = ::Platform::Paths::root();
        m_environment["QT_QPA_PLATFORM"] = "offscreen";
    }

    void set(const char* name, const QString& value) { m_environment[name] = value.toStdString(); }
    void unset(const char* name) { m_environment.erase(name); }
    QString configFolder() const { return m_home.path() + QStringLiteral("/.config"); }

    // `extraFd`, when given, becomes the program's descriptor 3.
    bool start(const QStringList& arguments = {}, int extraFd = -1)
    {
        std::vector<std::string> command{::Platform::Paths::standaloneProgram()};
        for (const QString& argument : arguments)
            command.push_back(argument.toStdString());
        std::vector<std::string> environment;
        for (const auto& [name, value] : m_environment)
            environment.push_back(name + "=" + value);
        return m_process.start(command, environment, extraFd);
    }
    // Reads standard output until a line holds the text; false when the program ends or the time is up.
    bool waitForLine(const QString& text)
    {
        return m_process.waitForOutput(text.toStdString(), kStartLimitMs);
    }
    void signal(int number) { m_process.signal(number); }
    // Waits for the end; false (and the child killed) when it does not come.
    bool finish()
    {
        if (!m_process.waitForEnd(kEndLimitMs))
        {
            (void)m_process.kill(kEndLimitMs);
            return false;
        }
        return true;
    }
    bool waitForLine(const QString& text, int milliseconds)
    {
        return m_process.waitForOutput(text.toStdString(), milliseconds);
    }
    bool exitedNormally() const { return m_process.exitedNormally(); }
    int exitCode() const { return m_process.exitCode(); }
    QString out() const { return QString::fromStdString(m_process.out()); }
    QString err() const { return QString::fromStdString(m_process.err()); }
    std::string report() const
    {
        return m_process.how() + "\nstdout:\n" + m_process.out() + "\nstderr:\n" + m_process.err();
    }

private:
    QTemporaryDir m_home;
    std::map<std::string, std::string> m_environment;
    TestSupport::ChildProcess m_process;
};

// An install tree whose plug-in bundle is the fixture.
class FixtureRoot
{
public:
    FixtureRoot()
    {
        const QString folder =
            m_root.path() + QStringLiteral("/lib/vst3/Korvel/Tarnlow AB.vst3/Contents/x86_64-linux");
        QDir().mkpath(folder);
        const QString fixture =
            QString::fromStdString(::Platform::Paths::bundleBinary(StandaloneTest::kFixtureBundleName));
        m_valid = QFile::link(fixture, folder + QStringLiteral("/Tarnlow AB.so"));
    }
    bool valid() const { return m_valid; }
    QString path() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    bool m_valid = false;
};

TEST(StandaloneProgram, IsStagedWithADesktopEntryThatStartsItWithAFile)
{
    QFile entry(QString::fromStdString(::Platform::Paths::desktopEntry()));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName().toStdString();
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    const QString program = QString::fromStdString(::Platform::Paths::standaloneProgram());
    QString root = QString::fromStdString(::Platform::Paths::root());
    if (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    EXPECT_TRUE(
        text.contains(QStringLiteral("\nExec=env \"TARNLOW_ROOT=%1\" \"%2\" %f\n").arg(root, program)))
        << text.toStdString();
    EXPECT_TRUE(QFileInfo(program).isExecutable());
}

TEST(StandaloneProgram, WithoutADisplayItSaysSoAndEndsWithOne)
{
    Child child;
    child.set("QT_QPA_PLATFORM", QStringLiteral("xcb"));
    child.unset("DISPLAY");
    child.unset("WAYLAND_DISPLAY");
    ASSERT_TRUE(child.start());
    ASSERT_TRUE(child.finish()) << child.report();
    EXPECT_TRUE(child.exitedNormally()) << "no crash, no core file" << child.report();
    EXPECT_EQ(child.exitCode(), 1) << child.report();
    EXPECT_TRUE(
        child.err().contains(QStringLiteral("tarnlow_standalone: no graphical display; start it in a desktop "
                                            "session (DISPLAY or WAYLAND_DISPLAY), "
                                            "or with QT_QPA_PLATFORM=offscreen to run without a window")))
        << child.report();
    EXPECT_FALSE(child.out().contains(QStringLiteral("Editor window open.")));
}

// A display that the program's own check cannot rule out (on another machine) but that nobody answers: the
// start fails in Qt, and says why, in every build type, and ends with exit code 1.
TEST(StandaloneProgram, AWindowSystemThatDoesNotAnswerIsNamedAndTheStartEndsWithOne)
{
    Child child;
    child.set("QT_QPA_PLATFORM", QStringLiteral("xcb"));
    child.set("DISPLAY", QStringLiteral("127.0.0.1:5999"));
    child.unset("WAYLAND_DISPLAY");
    ASSERT_TRUE(child.start());
    ASSERT_TRUE(child.finish()) << child.report();
    EXPECT_TRUE(child.exitedNormally()) << "no abort, no core file" << child.report();
    EXPECT_EQ(child.exitCode(), 1) << child.report();
    EXPECT_TRUE(child.err().contains(QStringLiteral("could not connect to display 127.0.0.1:5999")))
        << child.report();
    EXPECT_TRUE(child.err().contains(
        QStringLiteral("tarnlow_standalone: the window system did not start (the lines above say why)")))
        << child.report();
    EXPECT_FALSE(child.out().contains(QStringLiteral("Editor window open.")));
}

TEST(StandaloneProgram, OffscreenWithoutAnInstrumentItRunsTheSimulatedOneAndEndsCleanlyOnSigterm)
{
    Child child;
    child.unset("TARNLOW_MIDI_DRIVER");
    child.unset("TARNLOW_SIMULATED_INSTRUMENT");
    ASSERT_TRUE(child.start());
    ASSERT_TRUE(child.waitForLine(QStringLiteral("Editor window open."))) << child.report();
    const QString fallback = QStringLiteral("MIDI: no Tarnlow A or B found, using the simulated instrument "
                                            "(TARNLOW_MIDI_DRIVER=alsa waits for one)\n");
    EXPECT_TRUE(child.out().startsWith(fallback)) << child.report();
    child.signal(SIGTERM);
    ASSERT_TRUE(child.finish()) << child.report();
    EXPECT_TRUE(child.exitedNormally()) << child.report();
    EXPECT_EQ(child.exitCode(), 0) << child.report();
    QSettings settings(child.configFolder() + QStringLiteral("/Korvel/TarnlowEditor.conf"),
                       QSettings::IniFormat);
    EXPECT_TRUE(settings.contains(QStringLiteral("Standalone/WindowX"))) << child.report();
    EXPECT_TRUE(settings.contains(QStringLiteral("Standalone/WindowY"))) << child.report();
}

// Ended right after the start's Data Sync with the simulated instrument (it is online then), the program has
// no thread but its own left as it exits: its test mode lists the others at the exit, after main.
TEST(StandaloneProgram, EndedRightAfterADataSyncItExitsWithNoOtherThreadLeft)
{
    QTemporaryDir folder;
    const QString list = folder.path() + QStringLiteral("/threads-at-exit.txt");
    Child child;
    child.unset("TARNLOW_MIDI_DRIVER");
    child.unset("TARNLOW_SIMULATED_INSTRUMENT");
    child.set("TARNLOW_TEST_THREADS_AT_EXIT", list);
    ASSERT_TRUE(child.start());
    ASSERT_TRUE(child.waitForLine(QStringLiteral("Online with "))) << child.report();
    child.signal(SIGTERM);
    ASSERT_TRUE(child.finish()) << child.report();
    EXPECT_TRUE(child.exitedNormally()) << child.report();
    EXPECT_EQ(child.exitCode(), 0) << child.report();
    QFile threads(list);
    ASSERT_TRUE(threads.open(QIODevice::ReadOnly)) << "the program wrote no list at its exit\n"
                                                   << child.report();
    EXPECT_EQ(QString::fromUtf8(threads.readAll()).toStdString(), "")
        << "threads left as the program exits (id, name)";
}

TEST(StandaloneProgram, ARefusedSetUpSaysEditorOpenErrorAndEndsWithOne)
{
    FixtureRoot root;
    ASSERT_TRUE(root.valid());
    Child child;
    child.set("TARNLOW_ROOT", root.path());
    child.set("TARNLOW_MIDI_DRIVER", QStringLiteral("loopback"));
    child.set("TARNLOW_STANDALONE_FIXTURE", QStringLiteral("old-version"));
    ASSERT_TRUE(child.start());
    ASSERT_TRUE(child.finish()) << child.report();
    EXPECT_TRUE(child.exitedNormally()) << child.report();
    EXPECT_EQ(child.exitCode(), 1) << child.report();
    EXPECT_TRUE(child.err().contains(QStringLiteral("Editor Open Error: "))) << child.report();
    EXPECT_TRUE(child.err().contains(QStringLiteral("1.6.5"))) << child.report();
    EXPECT_FALSE(child.out().contains(QStringLiteral("Editor window open."))) << child.report();
}

TEST(StandaloneProgram, AFileOnTheCommandLineReachesThePlugInAfterTheWindowShows)
{
    FixtureRoot root;
    ASSERT_TRUE(root.valid());
    TestHost::Journal journal;
    Child child;
    child.set("TARNLOW_ROOT", root.path());
    child.set("TARNLOW_MIDI_DRIVER", QStringLiteral("loopback"));
    child.set("TARNLOW_FIXTURE_JOURNAL", QString::fromStdString(journal.path()));
    ASSERT_TRUE(child.start({QStringLiteral("/tmp/Song 1.T5E")}));
    ASSERT_TRUE(child.waitForLine(QStringLiteral("Editor window open."))) << child.report();
    EXPECT_TRUE(StandaloneTest::waitFor([&] { return lineIndex(journal.lines(), "processor setState") >= 0; },
                                        10000));
    child.signal(SIGINT);
    ASSERT_TRUE(child.finish()) << child.report();
    EXPECT_EQ(child.exitCode(), 0) << child.report();
    const std::vector<std::string> lines = journal.lines();
    const int attached = lineIndex(lines, "view attached");
    const int opened = lineIndex(lines, "processor setState 32 terminated /tmp/Song 1.T5E");
    EXPECT_TRUE(attached >= 0 && attached < opened) << joined(lines);
    EXPECT_LT(opened, lineIndex(lines, "view removed")) << joined(lines);
    EXPECT_EQ(lines.back(), "close") << joined(lines);
}

// A machine under load: one thread per core spinning until the object ends (the test that makes it bounds
// its life).
class BusyCores
{
public:
    BusyCores()
    {
        const unsigned count = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i)
            m_threads.emplace_back(
                [this]
                {
                    volatile unsigned long long spin = 0;
                    while (!m_stop.load(std::memory_order_relaxed))
                        spin = spin + 1;
                });
    }
    ~BusyCores()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// Part volume (multi part parameters, element 50, parameter 12, channel = part).
constexpr short kPartElement = 50;
constexpr short kVolume = 12;

// An editor file of the editor's own, written by its product memory API; the parts given (channel, volume)
// at those volumes, the rest at the editor's defaults.
bool writeEditorFile(const QString& path, const std::vector<std::pair<int, int>>& partVolumes = {})
{
    CAppServer* server = CAppServer::Instance();
    R7QFactory* factory = MemAPI_Factory();
    void* out = nullptr;
    const HRESULT made = factory ? factory->QueryInterface(IID_IMemAPI, &out) : E_FAIL;
    if (factory)
        factory->Release();
    auto* api = made == S_OK ? dynamic_cast<R7QIMemAPI*>(static_cast<IMemAPI*>(out)) : nullptr;
    bool set = api != nullptr;
    for (const auto& [part, volume] : partVolumes)
        set = set &&
              api->MAPI_setIndParam(kPartElement, kVolume, part, volume, 0xFFFFFFFFu, IMemAPI::ePostUpdate) ==
                  0 &&
              api->MAPI_getIndParam(kPartElement, kVolume, part, false, nullptr) == volume;
    QByteArray bytes;
    const bool got = set && api->getR7QEditorFileData(bytes);
    if (api)
        api->Release();
    QCoreApplication::processEvents();
    if (server)
        server->release();
    QFile file(path);
    return got && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A copy of the stage made of links to it, whose simulated instrument's library is the probe
// (tests/fixture/InstrumentProbe.cpp): the staged program, plug-in and editor, with an instrument the test
// can ask what it holds.
class ProbedRoot
{
public:
    ProbedRoot()
    {
        QString stage = QString::fromStdString(::Platform::Paths::root());
        if (stage.endsWith(QLatin1Char('/')))
            stage.chop(1);
        const QString support = QString::fromStdString(::Platform::Paths::supportFolder());
        const QString library = QStringLiteral("libvst_tarnlow_siminstrument") +
                                QString::fromStdString(::Platform::Paths::libraryExtension());
        if (!m_root.isValid() || !support.startsWith(stage + QLatin1Char('/')))
            return;
        // Down the support folder's path, each folder a real one holding links to the stage's entries but the
        // next folder of the path; in the support folder, the probe in the library's place.
        const QStringList steps = support.mid(stage.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString from = stage;
        QString to = m_root.path();
        for (int depth = 0; depth <= steps.size(); ++depth)
        {
            const QString kept = depth < steps.size() ? steps.at(depth) : QString();
            const QStringList entries =
                QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
            for (const QString& entry : entries)
            {
                if (entry == kept)
                    continue;
                const QString target = depth == steps.size() && entry == library
                                           ? QStringLiteral(STANDALONE_INSTRUMENT_PROBE)
                                           : from + QLatin1Char('/') + entry;
                if (!QFile::link(target, to + QLatin1Char('/') + entry))
                    return;
            }
            if (depth < steps.size())
            {
                from += QLatin1Char('/') + kept;
                to += QLatin1Char('/') + kept;
                if (!QDir().mkdir(to))
                    return;
            }
        }
        m_valid =
            QFileInfo(m_root.path() + QLatin1Char('/') + support.mid(stage.size() + 1) + library)
                .symLinkTarget() == QFileInfo(QStringLiteral(STANDALONE_INSTRUMENT_PROBE)).absoluteFilePath();
    }
    bool valid() const { return m_valid; }
    QString path() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    bool m_valid = false;
};

// The mixing of the file given on the command line goes to the instrument at the start: once the program says
// it is online with the simulated instrument, the instrument holds the file's part volumes (none of them its
// default).
TEST(StandaloneProgram, OnlineWithTheSimulatedInstrumentItHoldsTheMixingOfTheFileGiven)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Mixing.T5E"));
    // Parts 1, 9 and 16.
    ASSERT_TRUE(writeEditorFile(file, {{0, 33}, {8, 77}, {15, 5}}));
    ProbedRoot root;
    ASSERT_TRUE(root.valid()) << root.path().toStdString();
    int requests[2];
    ASSERT_EQ(pipe2(requests, O_CLOEXEC), 0);
    Child child;
    child.set("TARNLOW_ROOT", root.path());
    child.set("TARNLOW_INSTRUMENT_PROBE_FD", QStringLiteral("3"));
    const bool started = child.start({QStringLiteral("--simulated-instrument"), file}, requests[0]);
    close(requests[0]);
    ASSERT_TRUE(started);
    const bool online = child.waitForLine(QStringLiteral("Online with Tarnlow A."));
    const QString asked = QStringLiteral("instrument: part volumes ");
    const bool answered = online && write(requests[1], "mixing\n", 7) == 7 && child.waitForLine(asked);
    close(requests[1]);
    ASSERT_TRUE(answered) << child.report();
    const QString out = child.out();
    const qsizetype at = out.indexOf(asked) + asked.size();
    const QStringList volumes = out.mid(at, out.indexOf(QLatin1Char('\n'), at) - at).split(QLatin1Char(' '));
    ASSERT_EQ(volumes.size(), 16) << child.report();
    EXPECT_EQ(volumes.at(0), QStringLiteral("33")) << child.report();
    EXPECT_EQ(volumes.at(8), QStringLiteral("77")) << child.report();
    EXPECT_EQ(volumes.at(15), QStringLiteral("5")) << child.report();
    EXPECT_FALSE(child.err().contains(QStringLiteral("was not opened"))) << child.report();
    child.signal(SIGTERM);
    ASSERT_TRUE(child.finish()) << child.report();
    EXPECT_EQ(child.exitCode(), 0) << child.report();
}

// The start on the simulated instrument, twenty times, with and without a file, four programs at a time
// beside a busy thread on every core: each start takes the same steps to the same end: the window, the
// editor online with the simulated Tarnlow A (the start's synchronisation ran by itself, its dialog closed
// after it, nothing asked), ready for keys, and a clean end on SIGTERM. What each printed is the same.
TEST(StandaloneProgram, StartsTheSameWayEveryTimeWithAndWithoutAFileOnALoadedMachine)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Start.T5E"));
    ASSERT_TRUE(writeEditorFile(file));
    const QString fallback = QStringLiteral("MIDI: no Tarnlow A or B found, using the simulated instrument "
                                            "(TARNLOW_MIDI_DRIVER=alsa waits for one)");
    const std::set<QString> expected{fallback, QStringLiteral("Editor window open."),
                                     QStringLiteral("Online with Tarnlow A."),
                                     QStringLiteral("Editor ready.")};
    constexpr int kStarts = 20;
    constexpr int kAtOnce = 4;
    BusyCores load;
    for (int first = 0; first < kStarts; first += kAtOnce)
    {
        std::vector<std::unique_ptr<Child>> children;
        for (int i = first; i < first + kAtOnce; ++i)
        {
            auto child = std::make_unique<Child>();
            child->unset("TARNLOW_MIDI_DRIVER");
            child->unset("TARNLOW_SIMULATED_INSTRUMENT");
            ASSERT_TRUE(i % 2 == 0 ? child->start() : child->start({file}));
            children.push_back(std::move(child));
        }
        for (std::size_t k = 0; k < children.size(); ++k)
        {
            Child& child = *children[k];
            const std::string which = "start " + std::to_string(first + static_cast<int>(k)) +
                                      ((first + k) % 2 == 0 ? " without a file" : " with a file");
            EXPECT_TRUE(child.waitForLine(QStringLiteral("Online with Tarnlow A.")))
                << which << child.report();
            EXPECT_TRUE(child.waitForLine(QStringLiteral("Editor ready."))) << which << child.report();
        }
        for (std::unique_ptr<Child>& child : children)
            child->signal(SIGTERM);
        for (std::size_t k = 0; k < children.size(); ++k)
        {
            Child& child = *children[k];
            const std::string which = "start " + std::to_string(first + static_cast<int>(k));
            ASSERT_TRUE(child.finish()) << which << child.report();
            EXPECT_EQ(child.exitCode(), 0) << which << child.report();
            std::set<QString> lines;
            for (const QString& line : child.out().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                lines.insert(line);
            EXPECT_EQ(lines, expected) << which << child.report();
            EXPECT_FALSE(child.err().contains(QStringLiteral("was not opened"))) << which << child.report();
        }
    }
}

} // namespace program_test
