// The staged program run as a child process: without a display, offscreen against the real plug-in and the
// simulated instrument, on the fixture with a refused set-up and with a file to open. Each child gets an
// environment of its own (a temporary home, no DISPLAY) and ends within its time limit, or is killed.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "StandaloneTestSupport.h"
#include "platform/testhost/Journal.h"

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
        const QProcessEnvironment mine = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "EVTSRV_STOP_THREAD",
              "EVTSRV_STOP_FIFO", "EVTSRV_STOP_SOCKET", "EVTSRV_STOP_CGCP"})
            if (mine.contains(QLatin1String(name)))
                m_environment.insert(QLatin1String(name), mine.value(QLatin1String(name)));
        m_environment.insert(QStringLiteral("HOME"), home);
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        m_environment.insert(QStringLiteral("TARNLOW_ROOT"),
                             QString::fromStdString(::Platform::Paths::root()));
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning)
        {
            m_process.kill();
            m_process.waitForFinished(kEndLimitMs);
        }
    }

    void set(const char* name, const QString& value) { m_environment.insert(QLatin1String(name), value); }
    void unset(const char* name) { m_environment.remove(QLatin1String(name)); }
    QString configFolder() const { return m_home.path() + QStringLiteral("/.config"); }

    bool start(const QStringList& arguments = {})
    {
        m_process.setProcessEnvironment(m_environment);
        m_process.setProgram(QString::fromStdString(::Platform::Paths::standaloneProgram()));
        m_process.setArguments(arguments);
        m_process.start();
        return m_process.waitForStarted(kEndLimitMs);
    }
    // Reads standard output until a line holds the text; false when the program ends or the time is up.
    bool waitForLine(const QString& text)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_out.contains(text))
        {
            if (m_process.state() == QProcess::NotRunning || timer.elapsed() > kStartLimitMs)
                return false;
            m_process.waitForReadyRead(200);
            m_out += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        }
        return true;
    }
    void signal(int number) { ::kill(static_cast<pid_t>(m_process.processId()), number); }
    // Waits for the end; false (and the child killed) when it does not come.
    bool finish()
    {
        if (!m_process.waitForFinished(kEndLimitMs))
        {
            m_process.kill();
            m_process.waitForFinished(kEndLimitMs);
            return false;
        }
        m_out += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        m_err += QString::fromLocal8Bit(m_process.readAllStandardError());
        return true;
    }
    bool exitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    int exitCode() const { return m_process.exitCode(); }
    const QString& out() const { return m_out; }
    const QString& err() const { return m_err; }
    std::string report() const { return ("\nstdout:\n" + m_out + "\nstderr:\n" + m_err).toStdString(); }

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QString m_out;
    QString m_err;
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

} // namespace program_test
