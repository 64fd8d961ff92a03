#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/appserver/AppServer.h"
#include "platform/testsupport/Environment.h"

namespace app_server_test
{

namespace
{

using TestSupport::ScopedEnvironment;

TEST(AppServer, CountsUsesAndLeavesAnAdoptedApplicationAlive)
{
    QPointer<QCoreApplication> application = QCoreApplication::instance();
    ASSERT_TRUE(application) << "the Qt test main makes the application";

    CAppServer* first = CAppServer::Instance();
    CAppServer* second = CAppServer::Instance();
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->usageCount(), 2);

    first->release();
    EXPECT_EQ(first->usageCount(), 1);
    second->release();
    EXPECT_EQ(first->usageCount(), 0);
    EXPECT_TRUE(application);
    EXPECT_EQ(QCoreApplication::instance(), application.data());
}

TEST(AppServer, TheDispatcherLivesOnTheGuiThread)
{
    CAppServer* server = CAppServer::Instance();
    QObject* dispatcher = CAppServer::s_marshallDispatcher;
    ASSERT_NE(dispatcher, nullptr);
    EXPECT_EQ(dispatcher->thread(), qApp->thread());
    EXPECT_EQ(dispatcher->thread(), QThread::currentThread());
    server->release();
    EXPECT_EQ(CAppServer::s_marshallDispatcher.load(), dispatcher) << "it lives as long as the application";
}

// The environment of a child process that starts without an application and without a display.
struct WithoutApplication
{
    ScopedEnvironment noApplication{"TARNLOW_TEST_NO_APPLICATION", "1"};
    ScopedEnvironment platform{"QT_QPA_PLATFORM", std::nullopt};
    ScopedEnvironment display{"DISPLAY", std::nullopt};
    ScopedEnvironment wayland{"WAYLAND_DISPLAY", std::nullopt};
};

// Run in a process without an application and without a display.
[[noreturn]] void createAndDeleteTheApplication()
{
    if (QCoreApplication::instance())
        std::exit(2);
    CAppServer* server = CAppServer::Instance();
    QPointer<QCoreApplication> application = QCoreApplication::instance();
    if (!application || !qobject_cast<QApplication*>(application.data()))
        std::exit(3);
    if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
        std::exit(4);
    if (server->usageCount() != 1 || !CAppServer::s_marshallDispatcher.load())
        std::exit(5);
    // A call still queued when the application goes is freed without running.
    static bool ran = false;
    QCoreApplication::postEvent(CAppServer::s_marshallDispatcher,
                                new TMarshallEvent(nullptr, [](QObject*) { ran = true; }));
    server->release();
    if (application || QCoreApplication::instance() || CAppServer::s_marshallDispatcher.load() || ran)
        std::exit(6);
    std::exit(0);
}

TEST(AppServer, WithoutAnApplicationTheServerMakesAnOffscreenOneAndDeletesItAtTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WithoutApplication child;
    EXPECT_EXIT(createAndDeleteTheApplication(), testing::ExitedWithCode(0), "");
}

// Run in a process without an application: the last use ends in a static object's destructor as the process
// exits (a host that lets its plug-ins go from its own static objects), after fonts were added to the
// application and a text measured in them. By then Qt's global font cache is gone, which deleting the
// application reaches.
[[noreturn]] void releaseAtTheProcessExit()
{
    if (QCoreApplication::instance())
        std::exit(2);
    struct LastUse
    {
        CAppServer* server = nullptr;
        ~LastUse()
        {
            if (server)
                server->release();
        }
    };
    static LastUse lastUse;
    lastUse.server = CAppServer::Instance();
    const int font =
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (font < 0)
        std::exit(3);
    QFont measured(QFontDatabase::applicationFontFamilies(font).value(0));
    measured.setPixelSize(12);
    if (QFontMetrics(measured).horizontalAdvance(QStringLiteral("Tarnlow")) <= 0)
        std::exit(4);
    std::exit(0);
}

TEST(AppServer, TheLastUseEndingAsTheProcessExitsLeavesTheApplicationToTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WithoutApplication child;
    // What the application holds is the ending process's to free: the font matching library's patterns of the
    // added font are not the leak check's business there.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ScopedEnvironment noLeakCheck("ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0");
    EXPECT_EXIT(releaseAtTheProcessExit(), testing::ExitedWithCode(0), "");
}

// Run in a process without an application: a worker posts without pause while the application is made and
// goes away, several times over.
[[noreturn]] void postWhileTheApplicationGoesAway()
{
    if (QCoreApplication::instance())
        std::exit(2);
    std::atomic<bool> done{false};
    std::atomic<int> posted{0};
    std::atomic<int> refused{0};
    std::thread worker(
        [&]
        {
            while (!done.load())
            {
                if (CAppServer::postMarshallEvent(new TMarshallEvent(nullptr, [](QObject*) {})))
                    posted.fetch_add(1);
                else
                    refused.fetch_add(1);
            }
        });
    const auto waitFor = [](const std::atomic<int>& count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const int before = count.load();
        while (count.load() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return count.load() != before;
    };
    bool overlapped = true;
    for (int round = 0; round < 8; ++round)
    {
        CAppServer* server = CAppServer::Instance();
        overlapped = waitFor(posted) && overlapped;
        QCoreApplication::processEvents();
        // The application goes with its dispatcher and the calls still queued, while the worker posts.
        server->release();
        overlapped = waitFor(refused) && overlapped;
    }
    done = true;
    worker.join();
    if (!overlapped)
        std::exit(3);
    if (QCoreApplication::instance() || CAppServer::s_marshallDispatcher.load() || CAppServer::guiThread())
        std::exit(4);
    std::exit(0);
}

TEST(AppServer, PostingFromAWorkerWhileTheApplicationGoesAwayNeverReachesAFreedDispatcher)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WithoutApplication child;
    // Freed memory is overwritten, so that a post that reached a freed dispatcher inside Qt (which is not
    // instrumented) crashes instead of reading what was left there.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ScopedEnvironment scribble("ASAN_OPTIONS",
                               std::string(asan ? asan : "") + ":max_free_fill_size=4096:free_fill_byte=255");
    EXPECT_EXIT(postWhileTheApplicationGoesAway(), testing::ExitedWithCode(0), "");
}

TEST(AppServer, ABusyActionShowsTheWaitCursorUntilTheNextTurnOfTheLoop)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    CAppServer::PrepareForBusyAction();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

Qt::CursorShape g_seenCursor = Qt::ArrowCursor;

TEST(AppServer, ABusyActionAnnouncedElsewhereIsCarriedToTheGuiThread)
{
    CAppServer* server = CAppServer::Instance();
    std::thread worker([] { CAppServer::PrepareForBusyAction(); });
    worker.join();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "nothing happens on the worker";

    // Posted after the worker's call, this one runs right after it, before the next turn of the loop.
    g_seenCursor = Qt::ArrowCursor;
    CAppServer::postMarshallEvent(new TMarshallEvent(nullptr,
                                                     [](QObject*)
                                                     {
                                                         if (QGuiApplication::overrideCursor())
                                                             g_seenCursor =
                                                                 QGuiApplication::overrideCursor()->shape();
                                                     }));
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(g_seenCursor, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    server->release();
}

// Run in a process without the test's QApplication: a host's QCoreApplication is adopted without a word; only
// the question whether widgets can be made reports that they cannot, once.
[[noreturn]] void adoptACoreApplication()
{
    if (QCoreApplication::instance())
        std::exit(2);
    int argc = 1;
    char name[] = "host";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    testing::internal::CaptureStderr();
    CAppServer* server = CAppServer::Instance();
    const std::string adopted = testing::internal::GetCapturedStderr();
    if (!adopted.empty())
        std::exit(3);
    testing::internal::CaptureStderr();
    const bool first = CAppServer::widgetsPossible();
    const bool second = CAppServer::widgetsPossible();
    const std::string asked = testing::internal::GetCapturedStderr();
    server->release();
    if (first || second)
        std::exit(4);
    const std::string said = "!!! the Qt application is no QApplication: the editor cannot make widgets";
    const std::size_t at = asked.find(said);
    if (at == std::string::npos || asked.find(said, at + 1) != std::string::npos)
    {
        std::exit(5);
    }
    std::exit(0);
}

TEST(AppServer, ACoreApplicationIsAdoptedSilentlyAndOnlyTheQuestionForWidgetsSaysTheyCannotBeMade)
{
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ScopedEnvironment noApplication{"TARNLOW_TEST_NO_APPLICATION", "1"};
        EXPECT_EXIT(adoptACoreApplication(), testing::ExitedWithCode(0), "");
    }
    // The test's own QApplication makes widgets.
    EXPECT_TRUE(CAppServer::widgetsPossible());
}

} // namespace

} // namespace app_server_test
