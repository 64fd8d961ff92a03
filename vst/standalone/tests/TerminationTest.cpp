// The end on a signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT): how a signal of the start is held until the handler
// takes it, how the editor's dialogs are answered meanwhile, where unsaved edits go, the close of the window
// through the plug-in's own path, refused or not, and the last resort while a save hangs; and, over the real
// plug-in and editor on the simulated instrument, a real signal with unsaved edits in the ways that stand in
// their way. (The staged program under real signals is the journey test's.)
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "StandaloneTestSupport.h"
#include "Termination.h"
#include "platform/midi/MidiLoopback.h"
#include "platform/testsupport/Environment.h"
#include "r7q/R7QQObject.h"
#include "savefile/AtomicFile.h"
#include "siminstrument/SimInstrument.h"
#include "testhost/Journal.h"
#include "testuser/OrdinaryUser.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/DocuSaveLoad.h"

namespace termination_test
{

using StandaloneTermination::ClosingSeam;
using StandaloneTermination::keepingAnswer;
using StandaloneTest::joined;
using StandaloneTest::lineIndex;

constexpr int kNoEnd = -100;

// Runs the application's event loop, as the program does, until the end exits it, at most limitMs; answers
// its exit code, or kNoEnd. (A nested QEventLoop would return at once once an end before it has called
// QCoreApplication::exit; the application's own loop starts afresh.)
int runTheApplication(int limitMs)
{
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(kNoEnd); });
    bound.start(limitMs);
    // The program ends on its own terms, not on Qt's when its window closes.
    const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const int code = QCoreApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    return code;
}

// The end a signal began, run to its exit of the application's loop as in the program. A wait that only
// turned the loop would let that exit come outside any loop, and Qt would then end every event loop a later
// test starts at once. True when the end exited the loop.
bool runsToItsExit(const StandaloneTermination::Termination& termination)
{
    return runTheApplication(10000) != kNoEnd && termination.ending();
}

TEST(StandaloneTermination, ABoxIsAnsweredAsAPersonKeepingTheirWorkWould)
{
    struct Case
    {
        const char* name;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        int answer;
    };
    const Case cases[] = {
        {"save changes", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel,
         QMessageBox::Yes},
        {"save or discard", QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
         QMessageBox::NoButton, QMessageBox::Save},
        {"a notice", QMessageBox::Ok, QMessageBox::NoButton, QMessageBox::Ok},
        {"retry or abort", QMessageBox::Retry | QMessageBox::Abort, QMessageBox::Abort, QMessageBox::Abort},
        {"no default", QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::NoButton, QMessageBox::Retry},
        {"no buttons", QMessageBox::NoButton, QMessageBox::NoButton, QMessageBox::NoButton},
    };
    for (const Case& c : cases)
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("title"), QStringLiteral("text"), c.buttons);
        if (c.defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(c.defaultButton);
        EXPECT_EQ(keepingAnswer(box), c.answer) << c.name;
    }
}

TEST(StandaloneTermination, TheFileToSaveUnderIsANewFileOfTheRecoveryFolder)
{
    const QString folder = StandaloneTermination::recoveryFolder();
    EXPECT_TRUE(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)))
        << folder.toStdString();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/TarnlowEditor/recovery"))) << folder.toStdString();
    QDir(folder).removeRecursively();

    ClosingSeam seam;
    QString filter;
    const QString offered = QStringLiteral("Tarnlow A / Tarnlow B Editor Files (*.T5E)");
    const QString first = seam.getSaveFileName(QStringLiteral("Choose"), QStringLiteral("/work/Untitled 3"),
                                               offered, &filter, {});
    EXPECT_EQ(filter, offered);
    EXPECT_EQ(seam.recoveryFile(), first);
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "the folder is made";
    EXPECT_TRUE(first.startsWith(folder + QStringLiteral("/Untitled 3 "))) << first.toStdString();
    EXPECT_TRUE(first.endsWith(QStringLiteral(".T5E"))) << first.toStdString();
    EXPECT_FALSE(first.mid(folder.size() + 1).contains(QLatin1Char(':'))) << first.toStdString();
    {
        QFile taken(first);
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    // Within the same second the next file gets a number.
    const QString second =
        seam.getSaveFileName(QString(), QStringLiteral("Untitled 3"), offered, nullptr, {});
    EXPECT_NE(second, first);
    EXPECT_FALSE(QFileInfo::exists(second));
    // An open dialog is cancelled.
    EXPECT_TRUE(seam.getOpenFileName(QString(), QString(), offered, nullptr, {}).isEmpty());
    QDir(folder).removeRecursively();
}

// The file system takes names of at most 255 bytes: a long document name is cut, a whole UTF-8 character at a
// time, so that "<name> <yyyy-MM-dd hh-mm-ss>.T5E" (24 bytes after the name) fits.
TEST(StandaloneTermination, ARecoveryNameFitsTheFileSystemCutAtACharacterBoundary)
{
    struct Case
    {
        const char* name;
        QString document;
        QString kept;
    };
    const QString e = QString::fromUtf8("\xC3\xA9");             // 2 bytes
    const QString ideograph = QString::fromUtf8("\xE9\x9F\xB3"); // 3 bytes
    const QString note = QString::fromUtf8("\xF0\x9D\x85\x9E");  // 4 bytes, a surrogate pair
    const Case cases[] = {
        {"short", QStringLiteral("/x/Song.T5E"), QStringLiteral("Song")},
        {"an extension in lower case", QStringLiteral("/x/Song.t5e"), QStringLiteral("Song")},
        {"a dot in the name", QStringLiteral("/x/song 0.5"), QStringLiteral("song 0.5")},
        {"another extension", QStringLiteral("/x/take.old"), QStringLiteral("take.old")},
        {"231 bytes fit", QStringLiteral("/x/") + QString(231, QLatin1Char('a')) + QStringLiteral(".T5E"),
         QString(231, QLatin1Char('a'))},
        {"240 bytes", QStringLiteral("/x/") + QString(240, QLatin1Char('a')) + QStringLiteral(".T5E"),
         QString(231, QLatin1Char('a'))},
        {"2-byte characters", QStringLiteral("/x/") + e.repeated(120), e.repeated(115)},
        {"3-byte characters", QStringLiteral("/x/") + ideograph.repeated(80), ideograph.repeated(77)},
        {"4-byte characters", QStringLiteral("/x/") + note.repeated(60), note.repeated(57)},
        {"a 2-byte character across the limit", QStringLiteral("/x/") + QString(230, QLatin1Char('b')) + e,
         QString(230, QLatin1Char('b'))},
    };
    const QString folder = StandaloneTermination::recoveryFolder() + QLatin1Char('/');
    for (const Case& c : cases)
    {
        const QString path = StandaloneTermination::recoveryPath(c.document);
        ASSERT_TRUE(path.startsWith(folder)) << c.name;
        const QString file = path.mid(folder.size());
        EXPECT_LE(QFile::encodeName(file).size(), 255) << c.name;
        EXPECT_TRUE(file.startsWith(c.kept + QLatin1Char(' '))) << c.name << ": " << file.toStdString();
        EXPECT_EQ(file.size() - c.kept.size(), 24) << c.name << ": " << file.toStdString();
        EXPECT_TRUE(file.endsWith(QStringLiteral(".T5E"))) << c.name;
        // Whole characters only: the name reads back as it was written.
        EXPECT_EQ(QFile::decodeName(QFile::encodeName(file)), file) << c.name;
    }
}

TEST(StandaloneTermination, TheSaveChangesQuestionIsAnsweredYesAndANoticeIsWrittenOut)
{
    ClosingSeam seam;
    QMessageBox question(QMessageBox::Question, QStringLiteral("t"),
                         QStringLiteral("Save changes to Untitled 1?"),
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QMessageBox notice(QMessageBox::Warning, QStringLiteral("t"),
                       QStringLiteral("'x.T5E' save\r\noperation failed."), QMessageBox::Ok);
    testing::internal::CaptureStderr();
    EXPECT_EQ(seam.execMessageBox(question), QMessageBox::Yes);
    EXPECT_EQ(seam.execMessageBox(notice), QMessageBox::Ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tarnlow_standalone: 'x.T5E' save operation failed.\n");
    EXPECT_TRUE(seam.answeredYes());
}

TEST(StandaloneTermination, OpenModalDialogsAndPopupsAreClosedSoThatTheirLoopsEnd)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("Load operation not complete."),
                    QMessageBox::Ok);
    QDialog dialog;
    bool dismissed = false;
    int boxAnswer = -1;
    int dialogAnswer = -1;
    QTimer::singleShot(0,
                       [&]
                       {
                           // A dialog opened from within the box's own loop, as a second box would be.
                           QTimer::singleShot(0, [&]
                                              { dismissed = StandaloneTermination::dismissModalDialogs(); });
                           dialogAnswer = dialog.exec();
                       });
    boxAnswer = box.exec();
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(dialogAnswer, QDialog::Rejected);
    EXPECT_EQ(boxAnswer, QMessageBox::Ok);
    EXPECT_FALSE(StandaloneTermination::dismissModalDialogs()) << "none is left";
}

// Whether the last resort's alarm is armed, and the whole seconds it has left (rounded up).
std::pair<bool, long> alarmLeft()
{
    itimerval left{};
    (void)getitimer(ITIMER_REAL, &left);
    const bool armed = left.it_value.tv_sec != 0 || left.it_value.tv_usec != 0;
    return {armed, left.it_value.tv_sec + (left.it_value.tv_usec > 0 ? 1 : 0)};
}

// The signal arms the last resort; the end, once done, leaves it armed for the process's exit, still counting
// from the signal (with the end signals ignored by then, it is what ends an exit that hangs). Without a
// signal the end has nothing armed.
TEST(StandaloneTermination, TheLastResortStaysArmedThroughTheExitAfterASignalAndOnlyThen)
{
    ASSERT_FALSE(alarmLeft().first);
    struct sigaction former
    {
    };
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &former), 0);
    {
        StandaloneTermination::Termination termination([] { return nullptr; });
        ASSERT_TRUE(termination.install());
        termination.uninstall();
        EXPECT_FALSE(alarmLeft().first) << "no signal, no last resort";
    }
    {
        StandaloneTermination::Termination termination([] { return nullptr; });
        ASSERT_TRUE(termination.install());
        termination.markStarted();
        ASSERT_EQ(raise(SIGTERM), 0);
        EXPECT_TRUE(alarmLeft().first) << "the signal arms the last resort";
        termination.uninstall();
        const auto [armed, seconds] = alarmLeft();
        EXPECT_TRUE(armed) << "the exit after the end is not bounded";
        EXPECT_LE(seconds, long(StandaloneTermination::kHardLimitSeconds));
    }
    // A failed check must not end the test program a few seconds later.
    (void)alarm(0);
    // The end leaves the end signals ignored for the process's exit; the next test starts as the program
    // would.
    ASSERT_EQ(sigaction(SIGTERM, &former, nullptr), 0);
    struct sigaction standard
    {
    };
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (const int number : {SIGINT, SIGHUP, SIGQUIT})
        ASSERT_EQ(sigaction(number, &standard, nullptr), 0);
}

// Once a signal has begun the end, a second one while the process exits (after the handlers are gone) does
// not kill it half way: the end signals are ignored from then on. Without an end, the former handling comes
// back.
TEST(StandaloneTermination, ASecondSignalWhileTheProgramExitsAfterTheFirstIsIgnored)
{
    const auto handling = [](int number)
    {
        struct sigaction now
        {
        };
        (void)sigaction(number, nullptr, &now);
        return now.sa_handler;
    };
    struct sigaction standard
    {
    };
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    struct sigaction formerTerm
    {
    };
    struct sigaction formerInt
    {
    };
    ASSERT_EQ(sigaction(SIGTERM, &standard, &formerTerm), 0);
    ASSERT_EQ(sigaction(SIGINT, &standard, &formerInt), 0);
    {
        StandaloneTermination::Termination termination([] { return nullptr; });
        ASSERT_TRUE(termination.install());
        termination.uninstall();
        EXPECT_EQ(handling(SIGTERM), SIG_DFL) << "without an end the former handling comes back";
    }
    {
        StandaloneTermination::Termination termination([] { return nullptr; });
        testing::internal::CaptureStderr();
        ASSERT_TRUE(termination.install());
        ASSERT_EQ(raise(SIGTERM), 0);
        const bool ended = runsToItsExit(termination);
        (void)testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ended);
        termination.uninstall();
        for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            EXPECT_EQ(handling(number), SIG_IGN) << number;
        // Unhandled, either would end the test program here.
        ASSERT_EQ(raise(SIGTERM), 0);
        ASSERT_EQ(raise(SIGINT), 0);
    }
    (void)alarm(0);
    ASSERT_EQ(sigaction(SIGTERM, &formerTerm, nullptr), 0);
    ASSERT_EQ(sigaction(SIGINT, &formerInt, nullptr), 0);
    ASSERT_EQ(sigaction(SIGHUP, &standard, nullptr), 0);
    ASSERT_EQ(sigaction(SIGQUIT, &standard, nullptr), 0);
}

// The program holds the end signals from its first step: one that comes before the handler is installed
// (during the start) waits, and is taken by the thread that installs it; the signals are then no longer
// blocked there, so that a child it starts gets them as the program was given them.
TEST(StandaloneTermination, ASignalHeldSinceTheFirstStepIsTakenOnceTheHandlerIsInstalled)
{
    const auto blocked = []
    {
        sigset_t mask;
        sigemptyset(&mask);
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        std::vector<int> numbers;
        for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            if (sigismember(&mask, number) == 1)
                numbers.push_back(number);
        return numbers;
    };
    ASSERT_EQ(blocked(), std::vector<int>{}) << "the test starts with none blocked";
    StandaloneTermination::holdSignals();
    EXPECT_EQ(blocked(), (std::vector<int>{SIGINT, SIGTERM, SIGHUP, SIGQUIT}));
    // To this thread only, where it waits: unhandled, its default would end the test program.
    ASSERT_EQ(raise(SIGHUP), 0);
    {
        StandaloneTermination::Termination termination([] { return nullptr; });
        testing::internal::CaptureStderr();
        ASSERT_TRUE(termination.install());
        const bool ended = runsToItsExit(termination);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ended) << "the held signal was lost";
        EXPECT_EQ(said, "tarnlow_standalone: SIGHUP: closing\n");
        EXPECT_EQ(blocked(), std::vector<int>{}) << "the installing thread takes the signals from now on";
        termination.uninstall();
    }
    (void)alarm(0);
    // The end leaves the end signals ignored for the process's exit; the next test starts as the program
    // would.
    struct sigaction standard
    {
    };
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        ASSERT_EQ(sigaction(number, &standard, nullptr), 0);
}

// A signal sent to the process is taken by whichever thread does not block it, a MIDI thread as well as the
// GUI thread: the handler there sees the start marked over by the GUI thread (the last resort counts the
// end's bound), and the end begins on the GUI thread. Nothing orders the mark before the signal but the
// handler's own reads (the thread waits on a relaxed flag), so the thread sanitizer sees any plain variable
// they share.
TEST(StandaloneTermination, ASignalTakenByAnotherThreadSeesTheStartMarkedOverByTheGuiThread)
{
    struct sigaction formerTerm
    {
    };
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &formerTerm), 0);
    {
        StandaloneTermination::Termination termination([] { return nullptr; });
        testing::internal::CaptureStderr();
        ASSERT_TRUE(termination.install());
        std::atomic<bool> marked{false};
        std::atomic<int> raised{-1};
        std::thread other(
            [&]
            {
                sigset_t only;
                sigemptyset(&only);
                sigaddset(&only, SIGTERM);
                pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
                while (!marked.load(std::memory_order_relaxed))
                    std::this_thread::yield();
                // raise() sends it to this thread.
                raised.store(raise(SIGTERM), std::memory_order_relaxed);
            });
        termination.markStarted();
        marked.store(true, std::memory_order_relaxed);
        other.join();
        ASSERT_EQ(raised.load(), 0);
        const auto [armed, seconds] = alarmLeft();
        const bool ended = runsToItsExit(termination);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(armed) << "the signal did not arm the last resort";
        EXPECT_LE(seconds, long(StandaloneTermination::kHardLimitSeconds))
            << "the handler took the start for not over";
        EXPECT_TRUE(ended) << "the signal taken by another thread was lost";
        EXPECT_EQ(said, "tarnlow_standalone: SIGTERM: closing\n");
        termination.uninstall();
    }
    (void)alarm(0);
    ASSERT_EQ(sigaction(SIGTERM, &formerTerm, nullptr), 0);
    struct sigaction standard
    {
    };
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (const int number : {SIGINT, SIGHUP, SIGQUIT})
        ASSERT_EQ(sigaction(number, &standard, nullptr), 0);
}

// Under nohup the program is started with SIGHUP ignored, to outlive its terminal: SIGHUP stays ignored. A
// job a shell starts in the background gets SIGINT ignored: SIGINT still ends the program.
TEST(StandaloneTermination, SighupIgnoredWhenTheProgramStartsStaysIgnoredAndSigintDoesNot)
{
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction formerHup
    {
    };
    struct sigaction formerInt
    {
    };
    ASSERT_EQ(sigaction(SIGHUP, &ignore, &formerHup), 0);
    ASSERT_EQ(sigaction(SIGINT, &ignore, &formerInt), 0);
    {
        StandaloneTermination::Termination termination([] { return nullptr; });
        testing::internal::CaptureStderr();
        ASSERT_TRUE(termination.install());
        ASSERT_EQ(raise(SIGHUP), 0);
        // Whatever the handler wrote is in the pipe by now: the notifier sees it at the first look.
        for (int round = 0; round < 4; ++round)
            QCoreApplication::processEvents();
        EXPECT_FALSE(termination.ending()) << "SIGHUP began the end";
        ASSERT_EQ(raise(SIGINT), 0);
        EXPECT_TRUE(runsToItsExit(termination));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "tarnlow_standalone: SIGINT: closing\n");
        termination.uninstall();
        struct sigaction after
        {
        };
        ASSERT_EQ(sigaction(SIGHUP, nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, SIG_IGN) << "the end puts the former handling back";
        ASSERT_EQ(sigaction(SIGINT, nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, SIG_IGN) << "the end puts the former handling back";
    }
    (void)alarm(0);
    ASSERT_EQ(sigaction(SIGHUP, &formerHup, nullptr), 0);
    ASSERT_EQ(sigaction(SIGINT, &formerInt, nullptr), 0);
}

// A document as the editor's is, to the document save and load of the utilities: its write stops while it
// hangs (the file system stopped answering), with the temporary file beside its target open.
class HangingDocument final : public NS_Utilities::TDocuSaveLoad
{
public:
    explicit HangingDocument(std::function<void()> hang) : m_hang(std::move(hang))
    {
        DSL_registerExtension(QStringLiteral(".T5E"), QStringLiteral("Tarnlow A / Tarnlow B Editor Files"));
    }
    // The save writes through this disk.
    void writeThrough(SaveFile::Disk& disk) { saveDisk = &disk; }
    void ownFile(const QString& path)
    {
        documentName = path;
        saved = true;
        dirty = true;
    }
    QString DSL_moduleName() const override { return QStringLiteral("Tarnlow A / Tarnlow B Editor"); }
    int DSL_newSession() override { return 0; }
    int DSL_saveViaStream(QDataStream& stream, int) override
    {
        stream.writeRawData("new", 3);
        m_hang();
        return 0;
    }
    int DSL_loadViaStream(QDataStream&, int) override { return 0; }
    void DSL_eraseCurrentDocument(int) override {}
    void DSL_updateDocumentStatus(QString& path) override { documentName = path; }
    const char* DSL_hostAppName() const override { return "Tarnlow Editor"; }

private:
    std::function<void()> m_hang;
};

// A disk whose folder flush, after the rename, lasts until the last resort's alarm goes off.
class FolderFlushOutlastingTheEnd final : public SaveFile::Disk
{
public:
    int syncFolder(const char* folder) override
    {
        (void)raise(SIGALRM);
        return Disk::syncFolder(folder);
    }
};

// The names in a folder, "." and ".." left out.
std::vector<std::string> folderNames(const QString& path)
{
    std::vector<std::string> names;
    if (DIR* folder = opendir(QFile::encodeName(path).constData()))
    {
        while (const dirent* entry = readdir(folder))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A folder shared by a death test and its child, which runs the test again from its start: the parent makes
// it and names it in the environment variable; the child finds it there.
class FolderSharedWithTheChild
{
public:
    explicit FolderSharedWithTheChild(const char* variable)
        : m_path(QString::fromLocal8Bit(qgetenv(variable)))
    {
        if (!m_path.isEmpty())
            return;
        m_made = std::make_unique<QTemporaryDir>();
        if (!m_made->isValid())
            return;
        m_path = m_made->path();
        m_shared = std::make_unique<TestSupport::ScopedEnvironment>(variable, m_path.toStdString());
    }
    // Empty when the parent could not make it.
    const QString& path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_made;
    std::unique_ptr<TestSupport::ScopedEnvironment> m_shared;
};

// The last resort while a save hangs, with its temporary file made: the save the end makes of an untitled
// document (to a recovery file), and the user's own save of a document with a file of its own, which hung
// before the signal came. The program ends with exit code 1 and says that the edits being saved were not;
// the save's target is as it was (absent, or with its old contents) and no temporary file is left beside it.
// (The alarm's expiry is the one thing the test brings about itself: the arming is the test above.)
TEST(StandaloneTermination, TheLastResortRemovesTheTemporaryFileOfAHungSaveAndSaysTheEditsWereNotSaved)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FolderSharedWithTheChild shared("TARNLOW_TEST_LAST_RESORT_FOLDER");
    const QString& folder = shared.path();
    ASSERT_FALSE(folder.isEmpty());
    const QString data = folder + QStringLiteral("/data");
    const QString recovery = data + QStringLiteral("/TarnlowEditor/recovery");
    const QString own = folder + QStringLiteral("/own/Song.T5E");
    TestSupport::ScopedEnvironment dataHome("XDG_DATA_HOME", data.toStdString());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(own).path()));
    {
        QFile old(own);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_EQ(old.write("old", 3), 3);
    }
    // The hang: the signal comes meanwhile (for the user's own save), then the last resort's alarm goes off.
    const auto hang = [](bool signal)
    {
        return [signal]
        {
            if (signal)
                (void)raise(SIGTERM);
            (void)raise(SIGALRM);
        };
    };

    // The end's own save of an untitled document.
    EXPECT_EXIT(
        {
            StandaloneTermination::Termination termination([] { return nullptr; });
            (void)termination.install();
            termination.begin(SIGTERM);
            HangingDocument document(hang(false));
            (void)document.DSL_save(nullptr, 0);
            std::_Exit(0);
        },
        testing::ExitedWithCode(1),
        "tarnlow_standalone: SIGTERM: closing\n"
        "tarnlow_standalone: still running [0-9]+ s after the signal; ended without closing the editor: the "
        "edits "
        "being saved to [^\n]*/TarnlowEditor/recovery/Untitled 1 [^\n]*\\.T5E were not saved \\(that file "
        "was "
        "left as it was\\)\n$");
    EXPECT_EQ(folderNames(recovery), std::vector<std::string>{}) << "nothing is left in the recovery folder";

    // The user's own save, hung before the signal.
    EXPECT_EXIT(
        {
            StandaloneTermination::Termination termination([] { return nullptr; });
            (void)termination.install();
            HangingDocument document(hang(true));
            document.ownFile(own);
            (void)document.DSL_save(nullptr, 0);
            std::_Exit(0);
        },
        testing::ExitedWithCode(1),
        "tarnlow_standalone: still running [0-9]+ s after the signal; ended without closing the editor: the "
        "edits being saved to [^\n]*/own/Song\\.T5E were not saved \\(that file was left as it was\\)\n$");
    EXPECT_EQ(folderNames(QFileInfo(own).path()), std::vector<std::string>{"Song.T5E"});
    QFile kept(own);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
}

// The end's save has renamed its file into place and is still flushing the folder when the last resort goes
// off: the program ends with exit code 1 and says where the edits are, which is true (they are in the file).
TEST(StandaloneTermination, TheLastResortDuringTheFolderFlushAfterTheRenameSaysTheEditsWereSaved)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FolderSharedWithTheChild shared("TARNLOW_TEST_FOLDER_FLUSH_FOLDER");
    const QString& folder = shared.path();
    ASSERT_FALSE(folder.isEmpty());
    const QString recovery = folder + QStringLiteral("/data/TarnlowEditor/recovery");
    TestSupport::ScopedEnvironment dataHome("XDG_DATA_HOME",
                                            (folder + QStringLiteral("/data")).toStdString());
    EXPECT_EXIT(
        {
            StandaloneTermination::Termination termination([] { return nullptr; });
            (void)termination.install();
            termination.begin(SIGTERM);
            FolderFlushOutlastingTheEnd disk;
            HangingDocument document([] {});
            document.writeThrough(disk);
            (void)document.DSL_save(nullptr, 0);
            std::_Exit(0);
        },
        testing::ExitedWithCode(1),
        "tarnlow_standalone: SIGTERM: closing\n"
        "tarnlow_standalone: still running [0-9]+ s after the signal; ended without closing the editor: the "
        "unsaved edits were saved to [^\n]*/TarnlowEditor/recovery/Untitled 1 [^\n]*\\.T5E\n$");
    const std::vector<std::string> names = folderNames(recovery);
    ASSERT_EQ(names.size(), 1u) << "one file, no temporary beside it";
    QFile saved(recovery + QLatin1Char('/') + QString::fromStdString(names.front()));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("new"));
}

// The end is done (the edits saved, the host ended, the handlers gone) and the process's exit hangs (a
// library's teardown that waits for ever); a second SIGTERM meanwhile is ignored. The program is still ended
// within the bound from the first signal, with exit code 1, saying that its exit was cut short and where the
// edits went. (The child checks the alarm it is left with, then brings about its expiry itself rather than
// wait the bound out.)
TEST(StandaloneTermination, AnExitThatHangsAfterASecondSignalIsStillEndedByTheLastResort)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FolderSharedWithTheChild shared("TARNLOW_TEST_HUNG_EXIT_FOLDER");
    const QString& folder = shared.path();
    ASSERT_FALSE(folder.isEmpty());
    const QString own = folder + QStringLiteral("/Song.T5E");
    EXPECT_EXIT(
        {
            StandaloneTermination::Termination termination([] { return nullptr; });
            (void)termination.install();
            termination.markStarted();
            (void)raise(SIGTERM);
            (void)StandaloneTest::waitFor([&] { return termination.ending(); }, 10000);
            // The end's save, as "Save changes?" answered Yes makes it.
            HangingDocument document([] {});
            document.ownFile(own);
            (void)document.DSL_save(nullptr, 0);
            termination.uninstall();
            (void)raise(SIGTERM);
            const auto left = alarmLeft();
            if (!left.first || left.second > long(StandaloneTermination::kHardLimitSeconds))
            {
                std::fprintf(stderr, "no last resort for the exit (armed %d, %ld s left)\n",
                             left.first ? 1 : 0, left.second);
                std::_Exit(3);
            }
            (void)raise(SIGALRM);
            std::_Exit(0);
        },
        testing::ExitedWithCode(1),
        "tarnlow_standalone: SIGTERM: closing\n"
        "tarnlow_standalone: unsaved edits saved to [^\n]*/Song\\.T5E\n"
        "tarnlow_standalone: still running [0-9]+ s after the signal; its exit was cut short: the unsaved "
        "edits were saved to [^\n]*/Song\\.T5E\n$");
    QFile saved(own);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("new"));
}

// Every file of a folder with its bytes.
std::map<QString, QByteArray> folderContents(const QString& folder)
{
    std::map<QString, QByteArray> contents;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
    {
        QFile file(folder + QLatin1Char('/') + name);
        contents[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return contents;
}

// The end's save of a document with a file of its own ("Save changes?" answered Yes in the person's place):
// whatever the case of the file's extension, or a name without one, or with a dot, that very file holds the
// edits, no other file in its folder changes (a song beside it whose name differs only in case included),
// and standard error names it.
TEST(StandaloneTermination, TheEndSavesTheDocumentToItsOwnFileWhateverItsNameAndNamesIt)
{
    struct Case
    {
        const char* own;
        std::vector<const char*> beside;
    };
    const Case cases[] = {{"X.t5e", {}}, {"X.T5E", {}},        {"X.T5e", {}},
                          {"X", {}},     {"X.t5e", {"X.T5E"}}, {"song 0.5", {"song 0.5.T5E"}}};
    for (const Case& c : cases)
    {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString own = folder.filePath(QString::fromUtf8(c.own));
        for (const char* name : c.beside)
        {
            QFile other(folder.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            ASSERT_EQ(other.write(QByteArray("another song: ") + name), qint64(std::strlen(name) + 14));
        }
        {
            QFile old(own);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            ASSERT_EQ(old.write("old", 3), 3);
        }
        std::map<QString, QByteArray> expected = folderContents(folder.path());
        expected[QString::fromUtf8(c.own)] = QByteArray("new");

        testing::internal::CaptureStderr();
        {
            StandaloneTermination::Termination termination([] { return nullptr; });
            termination.begin(SIGTERM);
            HangingDocument document([] {});
            document.ownFile(own);
            EXPECT_EQ(document.DSL_discardCurrentDocument(nullptr, 0), 0) << c.own;
            termination.uninstall();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "tarnlow_standalone: SIGTERM: closing\n"
                        "tarnlow_standalone: unsaved edits saved to " +
                            own.toStdString() + "\n")
            << c.own;
        EXPECT_EQ(folderContents(folder.path()), expected) << c.own;
    }
}

class StandaloneTerminationOfTheHost : public testing::Test
{
protected:
    void SetUp() override
    {
        StandaloneTest::clearPosition();
        host = std::make_unique<StandaloneTest::HostHandle>(StandaloneTest::fixtureBundle());
        ASSERT_TRUE((*host)->searchVSTModule()) << (*host)->error();
        window = (*host)->mainWindow();
        journal.clear();
    }
    void TearDown() override
    {
        host.reset();
        StandaloneTest::clearPosition();
    }
    // Runs the end for SIGTERM; true when it ended the event loop.
    bool endOnSigterm(StandaloneTermination::Termination& termination)
    {
        termination.begin(SIGTERM);
        return runTheApplication(10000) != kNoEnd;
    }

    TestHost::Journal journal;
    std::unique_ptr<StandaloneTest::HostHandle> host;
    QWidget* window = nullptr;
};

TEST_F(StandaloneTerminationOfTheHost, TheWindowClosesThroughThePlugInAndTheLoopEnds)
{
    NS_Utilities::DialogSeam* before = &NS_Utilities::dialogSeam();
    StandaloneTermination::Termination termination([&] { return window; });
    testing::internal::CaptureStderr();
    ASSERT_TRUE(endOnSigterm(termination));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tarnlow_standalone: SIGTERM: closing\n");
    EXPECT_TRUE(termination.ending());
    EXPECT_FALSE(window->isVisible());
    const std::vector<std::string> lines = journal.lines();
    EXPECT_NE(lineIndex(lines, "view removed"), -1) << joined(lines);
    // Until the host has ended the program answers the editor's dialogs; then the former seam is back.
    EXPECT_NE(&NS_Utilities::dialogSeam(), before);
    termination.uninstall();
    EXPECT_EQ(&NS_Utilities::dialogSeam(), before);
}

TEST_F(StandaloneTerminationOfTheHost, ARefusedCloseStillEndsTheLoop)
{
    TestSupport::ScopedEnvironment refuse(StandaloneTest::kFaultVariable, "refuse-remove");
    StandaloneTermination::Termination termination([&] { return window; });
    testing::internal::CaptureStderr();
    const bool ended = endOnSigterm(termination);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ended);
    // The window stayed, the plug-in is still set up: the host's end takes it down.
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE((*host)->provider()->component(), nullptr);
    termination.uninstall();
}

// Part 1's volume (multi part parameters, element 50, parameter 12, channel = part), a value the editor file
// keeps.
constexpr short kPartElement = 50;
constexpr short kVolume = 12;
// The document's edit mark for the host (kEditFlag/kVST).
constexpr short kEditFlag = 219;
constexpr short kEditFlagVst = 5;
constexpr const char* kSavedLine = "tarnlow_standalone: unsaved edits saved to ";
constexpr const char* kLostLine =
    "tarnlow_standalone: the unsaved edits could not be saved: no file holds them";

// The editor's dialogs before the end: a save dialog answers the path set, a box is recorded.
class EditorSeam : public NS_Utilities::DialogSeam
{
public:
    int execMessageBox(QMessageBox& box) override
    {
        texts.push_back(box.text().toStdString());
        return QMessageBox::Ok;
    }
    // The file named once; asked again (a name refused), the dialog is cancelled.
    QString getSaveFileName(const QString&, const QString&, const QString&, QString*,
                            QFileDialog::Options) override
    {
        return std::exchange(saveAs, QString());
    }
    std::vector<std::string> texts;
    QString saveAs;
};

struct EndCase
{
    const char* name;
    // The document's own file (in a folder of its own), without its extension; empty: untitled.
    QString ownName;
    bool removeOwnFolder = false;
    bool transferHoldsTheLink = false;
    // The user's data folder lies under a plain file, so the recovery folder cannot be made.
    bool recoveryFolderFails = false;
    // The value the edit gives part 1's volume, which the file must hold.
    int volume;
    // What holds the edits: the own file, a recovery file whose name begins with recoveryNameStart, or none.
    enum Leaves
    {
        kOwnFile,
        kRecoveryFile,
        kNothing
    } leaves;
    QString recoveryNameStart{};
    // The own file is made read-only before the end, which runs as an ordinary user.
    bool ownFileReadOnly = false;
    // The signal that ends the program (a type of its own: no other field's value can slip into it).
    enum class Signal
    {
        kTerm = SIGTERM,
        kHup = SIGHUP
    } signal = Signal::kTerm;
    // The own file's extension, and whether another song lies beside it under the same name with the
    // extension in upper case (another file here), which the end must leave byte for byte.
    QString ownExtension = QStringLiteral(".T5E");
    bool anotherSongBeside = false;
};

void PrintTo(const EndCase& c, std::ostream* out)
{
    *out << c.name;
}

class StandaloneTerminationOfTheEditor : public testing::TestWithParam<EndCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::MidiLoopback::active());
        ASSERT_TRUE(folder.isValid());
        StandaloneTest::clearPosition();
        // Before the plug-in starts: no thread of it reads the environment while it changes.
        QString data = folder.path() + QStringLiteral("/data");
        if (GetParam().recoveryFolderFails)
        {
            QFile plain(folder.path() + QStringLiteral("/plain"));
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
            data = plain.fileName() + QStringLiteral("/data");
        }
        dataHome = std::make_unique<TestSupport::ScopedEnvironment>("XDG_DATA_HOME", data.toStdString());
        former = NS_Utilities::setDialogSeam(&seam);
        SimInstrument::Settings settings;
        settings.model = 'A';
        instrument = std::make_unique<SimInstrument::Instrument>(settings);
        // A case of an ordinary user builds the editor in its child only.
        if (!GetParam().ownFileReadOnly)
            ASSERT_NO_FATAL_FAILURE(startHost());
    }
    void TearDown() override
    {
        StandaloneTest::endHost(host);
        NS_Utilities::setDialogSeam(former);
        instrument.reset();
        dataHome.reset();
        StandaloneTest::clearPosition();
    }
    void startHost()
    {
        host = std::make_unique<StandaloneTest::HostHandle>(::Platform::Paths::pluginBundle());
        testing::internal::CaptureStderr();
        const bool found = (*host)->searchVSTModule();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(found) << (*host)->error();
        ASSERT_TRUE(StandaloneTest::waitFor([&] { return memoryApi() != nullptr; })) << "no editor shown";
        // The start's synchronisation ends first: the edits and the files come after the start.
        ASSERT_TRUE(StandaloneTest::waitFor(
            [&] { return StandaloneTest::startSynchronisationEnded((*host)->mainWindow()); }, 60000))
            << "the start's synchronisation did not end: online "
            << (StandaloneTest::onlineNotifier((*host)->mainWindow())
                    ? StandaloneTest::onlineNotifier((*host)->mainWindow())->getValue()
                    : -1);
    }
    R7QIMemAPI* memoryApi() const { return StandaloneTest::productMemoryApi((*host)->mainWindow()); }
    int volume() const
    {
        R7QIMemAPI* api = memoryApi();
        return api ? api->MAPI_getIndParam(kPartElement, kVolume, 0, false, nullptr) : -1;
    }

    static void flushPostedEvents()
    {
        for (int round = 0; round < 8; ++round)
        {
            QCoreApplication::sendPostedEvents(nullptr, 0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // The end on a real signal as the program runs it: its event loop ends, then the host's end (the
    // editor's libraries kept loaded until the work they posted has run), then the handlers go. Answers the
    // loop's exit code (kNoEnd when it did not end within 20 s, well before the last resort of the sanitizer
    // build) and what the end wrote on standard error.
    std::pair<int, std::string> endOnSigterm(bool& savingFailed, int signal = SIGTERM)
    {
        // As a program started from a terminal has it (a test run under nohup would ignore SIGHUP).
        struct sigaction standard
        {
        };
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        struct sigaction former
        {
        };
        EXPECT_EQ(sigaction(signal, &standard, &former), 0);
        StandaloneTermination::Termination termination([this] { return (*host)->mainWindow(); });
        EXPECT_TRUE(termination.install());
        void* editorLibraries = dlopen(::Platform::Paths::serverLibrary().c_str(), RTLD_LAZY | RTLD_NOLOAD);
        testing::internal::CaptureStderr();
        EXPECT_EQ(raise(signal), 0);
        const int code = runTheApplication(20000);
        flushPostedEvents();
        host.reset();
        flushPostedEvents();
        if (editorLibraries)
            dlclose(editorLibraries);
        termination.uninstall();
        // The program's exit would follow, bounded by the last resort: the test program goes on instead.
        (void)alarm(0);
        (void)sigaction(signal, &former, nullptr);
        savingFailed = termination.savingFailed();
        return {code, testing::internal::GetCapturedStderr()};
    }

    // In a death test's child (the test program started afresh, so none of the editor's threads is lost): the
    // editor built, the document saved to its own file and edited, the file made read-only, then the end as
    // an ordinary user (in CI the tests run as root, where a mode refuses nothing). What it did goes to
    // standard error between two marks, the folders written as "<folder>" and "<recovery>" and the date and
    // time of a recovery file's name as "<date and time>"; then the child removes its folder and ends.
    [[noreturn]] void endAsAnOrdinaryUser(const EndCase& c)
    {
        const auto contents = [](const QString& path)
        {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QString own = folder.path() + QStringLiteral("/own/") + c.ownName + QStringLiteral(".T5E");
        seam.saveAs = own;
        startHost();
        R7QIMemAPI* api = host ? memoryApi() : nullptr;
        QStringList lines;
        std::string why;
        if (!api || !QDir().mkpath(QFileInfo(own).path()) || api->editorObject()->DSL_saveAs(nullptr, 0) != 0)
            lines << QStringLiteral("the document was not saved to its own file");
        else if (api->MAPI_setIndParam(kPartElement, kVolume, 0, c.volume, 0xFFFFFFFFu,
                                       IMemAPI::ePostUpdate) != 0)
            lines << QStringLiteral("the document was not edited");
        else if (why = TestSupport::becomeAnOrdinaryUser(folder.path().toStdString()); !why.empty())
            lines << QStringLiteral("not an ordinary user: ") + QString::fromStdString(why);
        else if (!QFile::setPermissions(own, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther))
            lines << QStringLiteral("the file was not made read-only");
        else
        {
            const QByteArray before = contents(own);
            bool savingFailed = false;
            const auto [code, said] = endOnSigterm(savingFailed);
            lines << QStringLiteral("exit code: %1").arg(code);
            QString saved;
            for (const QString& line : QString::fromLocal8Bit(said).split(QLatin1Char('\n')))
            {
                if (line.contains(QLatin1String("Could not open")) ||
                    line.startsWith(QLatin1String(kSavedLine)))
                    lines << line;
                if (line.startsWith(QLatin1String(kSavedLine)))
                    saved = line.mid(qsizetype(std::strlen(kSavedLine)));
            }
            if (!saved.isEmpty())
                lines << QStringLiteral("that file: %1")
                             .arg(contents(saved).isEmpty() ? "empty" : "holds bytes");
            lines << QStringLiteral("own file: %1 %2")
                         .arg(contents(own) == before ? "unchanged" : "changed",
                              QFileInfo(own).isWritable() ? "writable" : "read-only");
        }
        QString report = lines.join(QLatin1Char('\n'));
        report.replace(StandaloneTermination::recoveryFolder(), QStringLiteral("<recovery>"))
            .replace(folder.path(), QStringLiteral("<folder>"))
            .replace(QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d")),
                     QStringLiteral("<date and time>"));
        std::fprintf(stderr, "report:\n%s\nend of report\n", report.toLocal8Bit().constData());
        std::fflush(stderr);
        QDir(folder.path()).removeRecursively();
        std::_Exit(0);
    }

    QTemporaryDir folder;
    std::unique_ptr<TestSupport::ScopedEnvironment> dataHome;
    std::unique_ptr<SimInstrument::Instrument> instrument;
    EditorSeam seam;
    NS_Utilities::DialogSeam* former = nullptr;
    std::unique_ptr<StandaloneTest::HostHandle> host;
};

// Unsaved edits, then SIGTERM: whatever stands in the way (a transfer that holds the link, a document whose
// own folder is gone, a name too long for a recovery file), a file holds the edits, standard error names
// it, and the file opens with them; where no file can be written, standard error says so and the exit code
// is 1.
TEST_P(StandaloneTerminationOfTheEditor, SigtermLeavesAFileThatOpensWithTheEditsAndNamesIt)
{
    const EndCase& c = GetParam();
    if (c.ownFileReadOnly)
    {
        // The save refuses the file and changes nothing; the end saves the edits to a recovery file instead.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(endAsAnOrdinaryUser(c), testing::ExitedWithCode(0),
                    testing::HasSubstr("report:\n"
                                       "exit code: 0\n"
                                       "tarnlow_standalone: Could not open '<folder>/own/ReadOnly.T5E' for "
                                       "writing: Existing file <folder>/own/ReadOnly.T5E is not writable.\n"
                                       "tarnlow_standalone: unsaved edits saved to <recovery>/ReadOnly <date "
                                       "and time>.T5E\n"
                                       "that file: holds bytes\n"
                                       "own file: unchanged read-only\n"
                                       "end of report\n"));
        return;
    }
    R7QIMemAPI* api = memoryApi();
    ASSERT_NE(api, nullptr);
    const QString ownFolder = folder.path() + QStringLiteral("/own");
    const QString own = ownFolder + QLatin1Char('/') + c.ownName + c.ownExtension;
    const QString beside = ownFolder + QLatin1Char('/') + c.ownName + QStringLiteral(".T5E");
    const QByteArray anotherSong("another song, kept as it is");
    if (!c.ownName.isEmpty())
    {
        ASSERT_TRUE(QDir().mkpath(ownFolder));
        if (c.anotherSongBeside)
        {
            QFile other(beside);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            ASSERT_EQ(other.write(anotherSong), anotherSong.size());
        }
        seam.saveAs = own;
        ASSERT_EQ(api->editorObject()->DSL_saveAs(nullptr, 0), 0) << testing::PrintToString(seam.texts);
        ASSERT_TRUE(QFileInfo::exists(own));
    }
    ASSERT_NE(volume(), c.volume);
    ASSERT_EQ(api->MAPI_setIndParam(kPartElement, kVolume, 0, c.volume, 0xFFFFFFFFu, IMemAPI::ePostUpdate),
              0);
    ASSERT_NE(api->MAPI_getIndParam(kEditFlag, kEditFlagVst, 0, false, nullptr), 0) << "the edit is unsaved";
    if (c.removeOwnFolder)
        ASSERT_TRUE(QDir(ownFolder).removeRecursively());
    // A transfer (a data sync, a bulk, a voice store) holds the sync token while it runs; this one never
    // gives it back, as a stuck one would not.
    if (c.transferHoldsTheLink)
        ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    const QString recovery = StandaloneTermination::recoveryFolder();
    seam.texts.clear();

    bool savingFailed = false;
    const auto [code, said] = endOnSigterm(savingFailed, static_cast<int>(c.signal));
    ASSERT_FALSE(host) << "the host has ended";
    if (c.leaves == EndCase::kNothing)
    {
        // Nothing could take the edits.
        EXPECT_EQ(code, 1) << said;
        EXPECT_TRUE(savingFailed);
        EXPECT_NE(said.find(kLostLine), std::string::npos) << said;
        EXPECT_EQ(said.find(kSavedLine), std::string::npos) << said;
        return;
    }
    EXPECT_EQ(code, 0) << said;
    EXPECT_FALSE(savingFailed);
    const std::size_t at = said.find(kSavedLine);
    ASSERT_NE(at, std::string::npos) << said;
    const std::string rest = said.substr(at + std::strlen(kSavedLine));
    const QString path = QString::fromLocal8Bit(rest.substr(0, rest.find('\n')));
    if (c.leaves == EndCase::kRecoveryFile)
    {
        EXPECT_EQ(QFileInfo(path).absolutePath(), recovery) << path.toStdString();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(c.recoveryNameStart)) << path.toStdString();
        EXPECT_LE(QFile::encodeName(QFileInfo(path).fileName()).size(), 255) << path.toStdString();
    }
    else
        EXPECT_EQ(path, own);
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    if (c.anotherSongBeside)
    {
        QFile other(beside);
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        EXPECT_EQ(other.readAll(), anotherSong) << "the song beside was changed";
        EXPECT_EQ(QDir(ownFolder).entryList(QDir::Files, QDir::Name),
                  QStringList({QFileInfo(beside).fileName(), QFileInfo(own).fileName()}));
    }

    // The file opens, in a fresh editor, with the edit.
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_NE(volume(), c.volume) << "the fresh editor has the value already";
    ASSERT_TRUE((*host)->applicationFileOpen(path.toStdU16String()));
    EXPECT_TRUE(StandaloneTest::waitFor([&] { return volume() == c.volume; }))
        << "volume " << volume() << "; boxes: " << testing::PrintToString(seam.texts);
}

// A recovery name keeps 231 bytes of the name: with " <yyyy-MM-dd hh-mm-ss>.T5E" it takes 255.
const QString kLongName(240, QLatin1Char('n'));
const QString kLongNameKept = QString(231, QLatin1Char('n')) + QLatin1Char(' ');

// The document's own file is read-only, and the end runs as an ordinary user.
const EndCase kReadOnlyOwnFile{"TheOwnFileIsReadOnly", QStringLiteral("ReadOnly"),  false, false, false, 66,
                               EndCase::kRecoveryFile, QStringLiteral("ReadOnly "), true};

INSTANTIATE_TEST_SUITE_P(Ends, StandaloneTerminationOfTheEditor,
                         testing::Values(EndCase{"ATransferHoldsTheLink", QString(), false, true, false, 11,
                                                 EndCase::kRecoveryFile, QStringLiteral("Untitled ")},
                                         EndCase{"TheOwnFolderIsRemoved", QStringLiteral("Song"), true, false,
                                                 false, 22, EndCase::kRecoveryFile, QStringLiteral("Song ")},
                                         EndCase{"ANameOf240BytesWhoseFolderIsRemoved", kLongName, true,
                                                 false, false, 33, EndCase::kRecoveryFile, kLongNameKept},
                                         EndCase{"ATransferHoldsTheLinkOfADocumentWithItsOwnFile",
                                                 QStringLiteral("Kept"), false, true, false, 44,
                                                 EndCase::kOwnFile, QString()},
                                         EndCase{"NoFileCanBeWritten", QString(), false, false, true, 55,
                                                 EndCase::kNothing, QString()},
                                         kReadOnlyOwnFile,
                                         // The terminal the program was started from closed.
                                         // Saved as "Beside.t5e" beside another "Beside.T5E".
                                         EndCase{.name = "TheOwnFileInLowerCaseBesideAnotherInUpperCase",
                                                 .ownName = QStringLiteral("Beside"),
                                                 .volume = 88,
                                                 .leaves = EndCase::kOwnFile,
                                                 .ownExtension = QStringLiteral(".t5e"),
                                                 .anotherSongBeside = true},
                                         EndCase{.name = "SighupKeepsTheEditsInTheDocumentsOwnFile",
                                                 .ownName = QStringLiteral("Hung up"),
                                                 .volume = 77,
                                                 .leaves = EndCase::kOwnFile,
                                                 .signal = EndCase::Signal::kHup}),
                         [](const testing::TestParamInfo<EndCase>& info)
                         { return std::string(info.param.name); });

} // namespace termination_test
