// The plug-in set-up on the fixture bundle: refusals, what the host does and does not do with a plug-in, the
// window and its remembered position, files handed to the plug-in, and the order of the end.
#include <QApplication>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Application.h"
#include "StandaloneTestSupport.h"
#include "VSTMainWindow.h"
#include "platform/testsupport/Environment.h"
#include "testhost/Journal.h"
#include "utilities/AutoAdjustMessageBox.h"

namespace setup_test
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using StandaloneTest::HostHandle;
using StandaloneTest::joined;
using StandaloneTest::lineIndex;
using TestSupport::ScopedEnvironment;

// Each test body owns its HostHandle, so the host has ended before TearDown runs. The position is
// cleared on both sides because a host that quits stores where its window was: without that, the
// window of a later test would open where an earlier one left it.
class StandaloneSetup : public testing::Test
{
protected:
    void SetUp() override { StandaloneTest::clearPosition(); }
    void TearDown() override { StandaloneTest::clearPosition(); }

    TestHost::Journal journal;
};

TEST_F(StandaloneSetup, RefusesAPlugInItCannotRunAndEndsWhatItHadMade)
{
    // One way for the fixture to misbehave, chosen through the fault variable, and what the host
    // must make of it.
    struct Case
    {
        const char* fault;
        const char* cause; // a word of the cause
        // Whether the refusal comes after the controller was initialised. The first two faults
        // stop the set-up before that, the other three after it.
        bool madeController;
    };
    const Case cases[] = {
        {"old-version", "1.6.5", false},
        {"single", "single object", false},
        {"not-ready", "not ready for port connections", true},
        {"no-editor", "\"editor\" view", true},
        {"no-hostview", "host view", true},
    };
    for (const Case& c : cases)
    {
        // Declared before the host, so it is destroyed after it: the fault stays in force through
        // the host's set-up and its end.
        ScopedEnvironment fault(StandaloneTest::kFaultVariable, c.fault);
        // The journal is shared by all cases and lineIndex answers the first match. A "ModuleExit"
        // left from the case before would be taken for this one's, and every "released" line of
        // this case would then seem to come too late.
        journal.clear();
        HostHandle host(StandaloneTest::fixtureBundle());
        EXPECT_FALSE(host->searchVSTModule()) << c.fault;
        EXPECT_NE(host->error().find(c.cause), std::string::npos) << c.fault << ": " << host->error();
        EXPECT_EQ(host->mainWindow(), nullptr) << c.fault;
        // Ended by hand so that the journal holds the whole life of the host before it is read.
        // error() and mainWindow() have to be asked before this, as the handle's pointer is null
        // afterwards; the destructor's own end() then returns at once.
        host.end();
        const std::vector<std::string> lines = journal.lines();
        EXPECT_EQ(lineIndex(lines, "view attached"), -1) << c.fault << joined(lines);
        EXPECT_EQ(lineIndex(lines, "controller initialize") >= 0, c.madeController)
            << c.fault << joined(lines);
        // Whatever was initialised is terminated, and every object is released before the module's exit.
        EXPECT_EQ(lineIndex(lines, "processor initialize") >= 0, lineIndex(lines, "processor terminate") >= 0)
            << c.fault << joined(lines);
        // Comparing the two answers, not demanding both lines, lets one check serve every case:
        // with "single" neither line may be there, with "no-editor" both must be.
        EXPECT_EQ(lineIndex(lines, "controller initialize") >= 0,
                  lineIndex(lines, "controller terminate") >= 0)
            << c.fault << joined(lines);
        const int exit = lineIndex(lines, "ModuleExit");
        // Fatal, since with -1 for the exit every "released" line below would fail too and hide
        // the real cause.
        ASSERT_GE(exit, 0) << c.fault << joined(lines);
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            // Searched anywhere in the line, unlike lineIndex, because the object's name comes
            // first, as in "factory released".
            if (lines[i].find("released") != std::string::npos)
            {
                EXPECT_LT(static_cast<int>(i), exit) << c.fault << joined(lines);
            }
        }
    }
}

TEST_F(StandaloneSetup, ABundleThatIsMissingOrHasNoModuleClassIsRefused)
{
    for (const std::string& bundle : {::Platform::Paths::bundle("Tarnlow Nowhere"),
                                      ::Platform::Paths::bundle("Tarnlow Fixture No Factory")})
    {
        // A new host for each bundle, ended by its destructor at the end of the pass.
        HostHandle host(bundle);
        EXPECT_FALSE(host->searchVSTModule()) << bundle;
        EXPECT_FALSE(host->error().empty());
        EXPECT_EQ(host->provider(), nullptr);
    }
}

TEST_F(StandaloneSetup, ConnectsOnlyTheControllerSetsNoHandlerAndNeverProcesses)
{
    HostHandle host(StandaloneTest::fixtureBundle());
    ASSERT_TRUE(host->searchVSTModule()) << host->error();
    // A copy taken while the host still runs, so the absences checked below speak of the set-up
    // and not of the end.
    const std::vector<std::string> lines = journal.lines();
    const int processor = lineIndex(lines, "processor initialize");
    const int controller = lineIndex(lines, "controller initialize");
    const int connect = lineIndex(lines, "controller connect");
    const int ready = lineIndex(lines, "controller ski hostReady");
    const int attached = lineIndex(lines, "view attached TarnlowHostView");
    // Only the first index needs a check against -1: a missing later line gives -1, which cannot
    // be greater than the index before it, so the chain fails.
    EXPECT_TRUE(processor >= 0 && processor < controller && controller < connect && connect < ready &&
                ready < attached)
        << joined(lines);
    for (const char* never : {"processor connect", "controller setComponentHandler", "processor setActive",
                              "processor setProcessing", "processor process"})
        EXPECT_EQ(lineIndex(lines, never), -1) << never << joined(lines);
    ASSERT_NE(host->mainWindow(), nullptr);
    EXPECT_TRUE(host->mainWindow()->isVisible());
    EXPECT_EQ(host->mainWindow()->windowTitle(), QStringLiteral("Tarnlow A / Tarnlow B Editor"));
}

TEST_F(StandaloneSetup, AFixedViewGivesAFixedWindowWithoutMaximizeAndAResizableOneDoesNot)
{
    {
        // In a block of its own so that this host has ended before the fault variable is set for
        // the second one.
        HostHandle host(StandaloneTest::fixtureBundle());
        ASSERT_TRUE(host->searchVSTModule()) << host->error();
        QWidget* window = host->mainWindow();
        // A fixed window is one whose minimum and maximum both equal its size, here 1014 by 679.
        EXPECT_EQ(window->size(), QSize(1014, 679));
        EXPECT_EQ(window->minimumSize(), QSize(1014, 679));
        EXPECT_EQ(window->maximumSize(), QSize(1014, 679));
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    }
    ScopedEnvironment resizable(StandaloneTest::kFaultVariable, "resizable");
    HostHandle host(StandaloneTest::fixtureBundle());
    ASSERT_TRUE(host->searchVSTModule()) << host->error();
    QWidget* window = host->mainWindow();
    EXPECT_EQ(window->size(), QSize(1014, 679));
    // The resizable window opens at the same size; a maximum that differs from it is enough to
    // show that the window is not pinned.
    EXPECT_NE(window->maximumSize(), QSize(1014, 679));
}

TEST_F(StandaloneSetup, RemembersTheWindowPositionOnlyWhenBothKeysAreStored)
{
    // Where the window goes with nothing stored, taken from a first run and not written down as a
    // number, since it depends on the desktop.
    QPoint defaultPosition;
    {
        HostHandle host(StandaloneTest::fixtureBundle());
        ASSERT_TRUE(host->searchVSTModule()) << host->error();
        defaultPosition = host->mainWindow()->pos();
    }
    // Removes whatever the first run stored; a WindowY left over would make a complete pair with
    // the 333 written next.
    StandaloneTest::clearPosition();
    {
        // A QSettings cannot be copied; this works because the object the function returns is
        // built directly in this variable.
        QSettings settings = StandaloneTest::positionSettings();
        settings.setValue(QStringLiteral("/Standalone/WindowX"), 333);
        // Written out before the next host reads the settings. With X at 333 and no Y, the window
        // must open at the default position, not at 333 with some default Y.
        settings.sync();
    }
    {
        HostHandle host(StandaloneTest::fixtureBundle());
        ASSERT_TRUE(host->searchVSTModule()) << host->error();
        EXPECT_EQ(host->mainWindow()->pos(), defaultPosition) << "only one key stored";
        // Moved and quit: both keys hold the position.
        host->mainWindow()->move(120, 90);
        // Fatal, because the stored values checked below mean nothing unless the move has taken
        // effect before the host ends.
        ASSERT_EQ(host->mainWindow()->pos(), QPoint(120, 90));
    }
    {
        // Read only after the block above has ended the host.
        QSettings settings = StandaloneTest::positionSettings();
        EXPECT_EQ(settings.value(QStringLiteral("/Standalone/WindowX")).toInt(), 120);
        EXPECT_EQ(settings.value(QStringLiteral("/Standalone/WindowY")).toInt(), 90);
    }
    HostHandle host(StandaloneTest::fixtureBundle());
    ASSERT_TRUE(host->searchVSTModule()) << host->error();
    EXPECT_EQ(host->mainWindow()->pos(), QPoint(120, 90));
}

TEST_F(StandaloneSetup, EndsInTheOrderViewConnectionComponentControllerAndUnloadsTheModuleLast)
{
    HostHandle host(StandaloneTest::fixtureBundle());
    ASSERT_TRUE(host->searchVSTModule()) << host->error();
    // Drops the lines of the set-up, so that what follows was written by the end alone.
    journal.clear();
    host.end();
    const std::vector<std::string> lines = journal.lines();
    const int removed = lineIndex(lines, "view removed");
    const int disconnect = lineIndex(lines, "controller disconnect");
    const int component = lineIndex(lines, "processor terminate");
    const int controller = lineIndex(lines, "controller terminate");
    const int exit = lineIndex(lines, "ModuleExit");
    EXPECT_TRUE(removed >= 0 && removed < disconnect && disconnect < component && component < controller &&
                controller < exit)
        << joined(lines);
    // Only the controller was connected at the set-up, so only it is disconnected.
    EXPECT_EQ(lineIndex(lines, "processor disconnect"), -1) << joined(lines);
    // The order of the releases among themselves is left open; each must only come before the
    // module's exit.
    for (const char* released :
         {"view released", "processor released", "controller released", "factory released"})
    {
        const int at = lineIndex(lines, released);
        EXPECT_TRUE(at >= 0 && at < exit) << released << joined(lines);
    }
    // Compared as a whole line, not as a prefix: nothing may be written after it, "ModuleExit"
    // included.
    EXPECT_EQ(lines.back(), "close") << joined(lines);
}

TEST_F(StandaloneSetup, AnOpenedFileReachesTheComponentAsUtf16WithItsZero)
{
    HostHandle host(StandaloneTest::fixtureBundle());
    ASSERT_TRUE(host->searchVSTModule()) << host->error();
    journal.clear();
    // 19 characters, one of them outside ASCII: 2 * 19 + 2 bytes.
    CApplication::fileOpen(QStringLiteral("/tmp/Grüße/Bank.T5E"));
    // The whole journal is compared, so handing over a file must cause this one call and no other.
    EXPECT_EQ(journal.lines(),
              std::vector<std::string>{"processor setState 40 terminated /tmp/Grüße/Bank.T5E"});
}

// A file the plug-in does not take (its editor busy) is not dropped without a word: standard error and a box
// over the window name it and say why.
TEST_F(StandaloneSetup, AFileThePlugInDoesNotTakeIsRefusedInWords)
{
    // Stands in for the user: a real box would wait for a click and hang the test. Title and text
    // are kept in one string, parted by "|", so that a single comparison covers both.
    struct Boxes : NS_Utilities::DialogSeam
    {
        int execMessageBox(QMessageBox& box) override
        {
            texts.push_back(box.windowTitle() + QLatin1Char('|') + box.text());
            return QMessageBox::Ok;
        }
        std::vector<QString> texts;
    } boxes;
    NS_Utilities::DialogSeam* former = NS_Utilities::setDialogSeam(&boxes);
    HostHandle host(StandaloneTest::fixtureBundle());
    ASSERT_TRUE(host->searchVSTModule()) << host->error();
    // Set only after the set-up has succeeded, so the refusal concerns the file alone.
    TestSupport::ScopedEnvironment refuse(StandaloneTest::kFaultVariable, "refuse-state");
    // Started after the set-up, so the exact comparison below sees only what fileOpen writes.
    testing::internal::CaptureStderr();
    CApplication::fileOpen(QStringLiteral("/tmp/Busy.t5e"));
    const std::string said = testing::internal::GetCapturedStderr();
    // The seam is a pointer to a local object, so the former one has to be back before this test
    // returns.
    NS_Utilities::setDialogSeam(former);
    const QString sentence =
        QStringLiteral("\"/tmp/Busy.t5e\" was not opened: the editor was not ready to take a "
                       "file (a dialog open, or a transfer running).");
    // The same sentence goes to both places: after "!!! " on standard error, and as the box's text
    // under the window's title.
    EXPECT_EQ(said, "!!! " + sentence.toStdString() + "\n");
    EXPECT_EQ(boxes.texts, std::vector<QString>{QStringLiteral("Tarnlow A / Tarnlow B Editor|") + sentence});
}

TEST_F(StandaloneSetup, AFileOpenEventWhileMinimisedRestoresTheWindowBeforeTheFileIsOpened)
{
    HostHandle host(StandaloneTest::fixtureBundle());
    ASSERT_TRUE(host->searchVSTModule()) << host->error();
    QWidget* window = host->mainWindow();
    window->showMinimized();
    // The window system may minimise the window only after the call has returned, so the test
    // waits up to 2 seconds. Fatal, since with a window that was never minimised the check for its
    // restoring would pass without proving anything.
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return window->isMinimized(); }, 2000));
    journal.clear();

    const QFileOpenEvent event(QStringLiteral("/tmp/Mix.T5E"));
    // The handler is called directly, without posting the event, so its answer can be checked.
    EXPECT_TRUE(CApplication::handleFileOpenEvent(&event));
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    // The path has 12 characters: 2 * 12 + 2 = 26 bytes.
    EXPECT_EQ(journal.lines(), std::vector<std::string>{"processor setState 26 terminated /tmp/Mix.T5E"});
}

TEST_F(StandaloneSetup, AFileAskedForBeforeTheWindowExistsWaitsForTheEventLoop)
{
    HostHandle host(StandaloneTest::fixtureBundle());
    // The host is current already but has neither plug-in nor window, so the file can only be kept
    // for later.
    CApplication::fileOpen(QStringLiteral("/tmp/Early.T5E"));
    ASSERT_TRUE(host->searchVSTModule()) << host->error();
    // The set-up alone does not hand the file over; the turn of the event loop that follows does.
    EXPECT_EQ(lineIndex(journal.lines(), "processor setState"), -1);
    QCoreApplication::processEvents();
    // "/tmp/Early.T5E" has 14 characters: 2 * 14 + 2 = 30 bytes.
    EXPECT_NE(lineIndex(journal.lines(), "processor setState 30 terminated /tmp/Early.T5E"), -1)
        << joined(journal.lines());
    // Without a plug-in nothing takes a file.
    HostHandle empty(StandaloneTest::fixtureBundle());
    // Its searchVSTModule was never called, and the host is asked directly, so the refusal shows
    // in the return value.
    EXPECT_FALSE(empty->applicationFileOpen(u"/tmp/Late.T5E"));
}

} // namespace setup_test
