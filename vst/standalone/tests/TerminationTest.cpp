// The end on SIGINT or SIGTERM: how the editor's dialogs are answered meanwhile, where unsaved edits go, and
// the close of the window through the plug-in's own path, refused or not. (The whole program under real
// signals is the journey test's.)
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/time.h>

#include <memory>
#include <string>

#include "StandaloneTestSupport.h"
#include "Termination.h"
#include "platform/testsupport/Environment.h"
#include "testhost/Journal.h"

namespace termination_test
{

using StandaloneTermination::ClosingSeam;
using StandaloneTermination::keepingAnswer;
using StandaloneTest::joined;
using StandaloneTest::lineIndex;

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

// The signal arms the last resort (an exit after a few seconds); the end of the program disarms it, so that
// the process's own exit, however slow, is never cut off with exit code 1.
TEST(StandaloneTermination, TheLastResortIsDisarmedWhenTheEndIsDone)
{
    const auto armed = []
    {
        itimerval left{};
        (void)getitimer(ITIMER_REAL, &left);
        return left.it_value.tv_sec != 0 || left.it_value.tv_usec != 0;
    };
    ASSERT_FALSE(armed());
    {
        StandaloneTermination::Termination termination([] { return nullptr; });
        ASSERT_TRUE(termination.install());
        ASSERT_EQ(raise(SIGTERM), 0);
        EXPECT_TRUE(armed()) << "the signal arms the last resort";
        termination.uninstall();
        EXPECT_FALSE(armed());
    }
    // A failed check must not end the test program a few seconds later.
    (void)alarm(0);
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
        QEventLoop loop;
        bool timedOut = false;
        QTimer::singleShot(10000, &loop,
                           [&]
                           {
                               timedOut = true;
                               loop.quit();
                           });
        termination.begin(SIGTERM);
        loop.exec();
        return !timedOut;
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

} // namespace termination_test
