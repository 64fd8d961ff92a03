// The editor QObject: its document types and watchdogs, the notifiers its initialisation binds, the heartbeat
// watch and the bulk reports on the GUI thread.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ConsoleTestSupport.h"
#include "assistant/Assistant.h"
#include "r7q/R7QQObject.h"

namespace EditorObjectTest
{

class EditorObject : public ConsoleTest::MemApiTest
{
protected:
    void SetUp() override
    {
        MemApiTest::SetUp();
        api = make();
        ASSERT_NE(api, nullptr);
        editor = api->editorObject();
        ASSERT_NE(editor, nullptr);
        heartBeat = dynamic_cast<ConsoleTest::FakeWatchdog*>(editor->heartBeatWatchdog());
        bulk = dynamic_cast<ConsoleTest::FakeWatchdog*>(editor->bulkWatchdog());
        ASSERT_NE(heartBeat, nullptr);
        ASSERT_NE(bulk, nullptr);
    }
    int online() const { return api->MAPI_getIndParam(220, 4, 0, false, nullptr); }
    void setOnline(int value)
    {
        ASSERT_EQ(api->MAPI_setIndParam(220, 4, 0, value, 0xFFFFFFFFu, IMemAPI::ePostUpdate), 0);
    }

    R7QIMemAPI* api = nullptr;
    R7QQObject* editor = nullptr;
    ConsoleTest::FakeWatchdog* heartBeat = nullptr;
    ConsoleTest::FakeWatchdog* bulk = nullptr;
};

TEST_F(EditorObject, RegistersTheThreeDocumentTypesAndMakesBothWatchdogs)
{
    EXPECT_EQ(editor->DSL_prompt(), QStringLiteral("Tarnlow A / Tarnlow B Editor Files (*.T5E);;"
                                                   "Wendle Multi Part Editor Files (*.D7E);;"
                                                   "Tarnlow A / Tarnlow B All Files (*.T5A)"));
    EXPECT_EQ(heartBeat->interval, 3000);
    EXPECT_EQ(bulk->interval, 10000);
    EXPECT_TRUE(heartBeat->isFinished() || heartBeat->isRunning());
    // Armed when made and again by the initialisation; the bulk watchdog waits for a bulk.
    EXPECT_EQ(heartBeat->armed.load(), 2);
    EXPECT_EQ(bulk->armed.load(), 0);
    EXPECT_TRUE(editor->freshDocument());
    EXPECT_NE(editor->undoTimer(), nullptr);
}

// Two heartbeat periods without a heartbeat take an online editor offline; one heartbeat in between keeps it.
TEST_F(EditorObject, TwoSilentHeartbeatPeriodsTakeTheEditorOffline)
{
    setOnline(2);
    int selfJobs = 0;
    bool lastSelfJob = true;
    QObject::connect(editor, &R7QQObject::selfJob,
                     [&](bool on)
                     {
                         ++selfJobs;
                         lastSelfJob = on;
                     });
    const int armed = heartBeat->armed;

    std::thread([&] { heartBeat->fire(); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(online(), 2);
    EXPECT_EQ(heartBeat->armed.load(), armed + 1);
    EXPECT_TRUE(editor->heartBeatTimedOut());

    editor->startHeartBeatTimer();
    EXPECT_FALSE(editor->heartBeatTimedOut());
    std::thread([&] { heartBeat->fire(); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(online(), 2);
    EXPECT_EQ(selfJobs, 0);

    std::thread([&] { heartBeat->fire(); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(online(), 0);
    EXPECT_EQ(selfJobs, 1);
    EXPECT_FALSE(lastSelfJob);
    EXPECT_EQ(heartBeat->armed.load(), armed + 3);

    // Offline already: a further silent period reports nothing.
    heartBeat->fire();
    heartBeat->fire();
    EXPECT_EQ(selfJobs, 1);
}

// A heartbeat that comes in after the watchdog fired, before the GUI thread has handled the time-out, cancels
// it: the next silent period is the first, and one silent period keeps the editor online.
TEST_F(EditorObject, AHeartbeatThatOvertakesATimeOutCancelsIt)
{
    setOnline(2);
    std::thread([&] { heartBeat->fire(); }).join();
    std::thread([&] { editor->startHeartBeatTimer(); }).join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->heartBeatTimedOut());

    std::thread([&] { heartBeat->fire(); }).join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->heartBeatTimedOut());
    EXPECT_EQ(online(), 2);
}

TEST_F(EditorObject, TheModeAndEditFlagNotifiersReachTheEditor)
{
    CMA::Assistant* core = api->MAPI_getR7QAssistant()->coreAssistant();
    ASSERT_TRUE(core->isStateMulti());
    ASSERT_EQ(api->MAPI_setIndParam(220, 1, 0, 0, 0xFFFFFFFFu, IMemAPI::ePostUpdate), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(core->isStateVoice());
    ASSERT_EQ(api->MAPI_setIndParam(220, 1, 0, 5, 0xFFFFFFFFu, IMemAPI::ePostUpdate), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(core->isStateMulti());

    EXPECT_FALSE(editor->dirty);
    ASSERT_EQ(api->MAPI_setIndParam(219, 1, 0, 1, 0xFFFFFFFFu, IMemAPI::ePostUpdate), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->dirty);
    ASSERT_EQ(api->MAPI_setIndParam(219, 1, 0, 0, 0xFFFFFFFFu, IMemAPI::ePostUpdate), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->dirty);
}

// A stalled bulk: the time-out arrives on the watchdog's thread; the error and the failed end are emitted
// on the GUI thread.
TEST_F(EditorObject, ABulkTimeOutReportsErrorOneAndAFailedEndOnTheGuiThread)
{
    std::vector<std::string> events;
    QObject::connect(editor, &R7QQObject::bulkError,
                     [&](Bulk::Error error)
                     {
                         events.push_back("error " + std::to_string(static_cast<int>(error)) +
                                          (NS_Utilities::mainThreadRunning() ? " on GUI" : " elsewhere"));
                     });
    QObject::connect(editor, &R7QQObject::bulkEnd,
                     [&](bool complete) { events.push_back(complete ? "end complete" : "end failed"); });

    std::thread([&] { bulk->fire(); }).join();
    EXPECT_TRUE(events.empty());
    QCoreApplication::processEvents();
    const std::vector<std::string> expected = {"error 1 on GUI", "end failed"};
    EXPECT_EQ(events, expected);
}

TEST_F(EditorObject, BulkProgressIsReportedOncePerValueAndAHundredEndsTheBulk)
{
    std::vector<int> progress;
    std::vector<bool> ends;
    QObject::connect(editor, &R7QQObject::bulkProgress, [&](int percent) { progress.push_back(percent); });
    QObject::connect(editor, &R7QQObject::bulkEnd, [&](bool complete) { ends.push_back(complete); });
    for (int percent : {37, 37, 37, 64, 100})
        editor->emitBulkProgress(percent);
    const std::vector<int> expected = {37, 64, 100};
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(ends, std::vector<bool>{true});
}

// A transfer's steps are reported on the receive thread while the GUI thread goes on posting and handling its
// own events (a widget's repaint request waits at low priority; what is posted later goes before it): each
// step reaches the receivers on the GUI thread, in order, and the end after the last. The receive thread
// never touches the GUI thread's Qt queue, which the thread sanitizer build would report as a race.
TEST_F(EditorObject, TheStepsOfATransferOnTheReceiveThreadReachTheGuiThreadInOrderBeforeItsEnd)
{
    std::vector<std::string> events;
    QObject receiver;
    const auto where = []
    { return QThread::currentThread() == QCoreApplication::instance()->thread() ? " on GUI" : " off GUI"; };
    QObject::connect(editor, &R7QQObject::bulkProgress, &receiver,
                     [&](int percent) { events.push_back(std::to_string(percent) + where()); });
    QObject::connect(editor, &R7QQObject::bulkEnd, &receiver,
                     [&](bool complete)
                     { events.push_back(std::string(complete ? "end complete" : "end failed") + where()); });

    std::atomic<bool> reported{false};
    std::thread receiveThread(
        [&]
        {
            for (int percent = 1; percent <= 100; ++percent)
                editor->emitBulkProgress(percent);
            reported = true;
        });
    QObject gui;
    for (int i = 0; !reported.load(); ++i)
    {
        QCoreApplication::postEvent(&gui, new QEvent(QEvent::User),
                                    i % 2 ? Qt::LowEventPriority : Qt::NormalEventPriority);
        if (i % 64 == 0)
            QCoreApplication::processEvents();
    }
    receiveThread.join();
    const QDeadlineTimer deadline(10'000);
    while (events.size() < 101 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    std::vector<std::string> expected;
    for (int percent = 1; percent <= 100; ++percent)
        expected.push_back(std::to_string(percent) + " on GUI");
    expected.push_back("end complete on GUI");
    EXPECT_EQ(events, expected);
}

TEST_F(EditorObject, TheUndoSignalCarriesACopyOfTheAddresses)
{
    QList<IMemAPI::TSingleBaseAddress> received;
    bool redo = false;
    QObject::connect(editor, &R7QQObject::performedUndoRedo,
                     [&](bool doUndo, QList<IMemAPI::TSingleBaseAddress> list)
                     {
                         redo = doUndo;
                         received = list;
                     });
    QList<IMemAPI::TSingleBaseAddress> addresses;
    IMemAPI::TSingleBaseAddress address;
    address.element = 50;
    address.param = 12;
    address.channel = 3;
    addresses.append(address);
    editor->emitPerformedUndoRedo(true, addresses);
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(redo);
    EXPECT_EQ(received[0].element, 50);
    EXPECT_EQ(received[0].channel, 3);
}

} // namespace EditorObjectTest
