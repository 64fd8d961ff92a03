// The automatic sync dialog against the simulated instrument: the editor component with its product memory
// API, the staged add-on, and the instrument on the loopback MIDI driver. The ports and the sync settings are
// chosen in the setup dialog as a user does; the instrument heard then opens the sync dialog, which runs the
// sync to its end, or shows the time-out when the instrument does not answer.
#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "EndToEndTestSupport.h"
#include "assistant/Assistant.h"
#include "cma/MultiModel.h"
#include "devicelink/AutoSyncManager.h"
#include "message/CoreModel.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

namespace sync_dialog_end_to_end_test
{

using SyncEndToEnd::kSyncInitClass;
using SyncEndToEnd::runUntil;

constexpr unsigned short kPartVolume = 11;
constexpr int kFinishedState = 4;
constexpr int kStoppedState = 3;

// What the sync dialog showed at each signal of the manager, read after the dialog had taken it.
struct Seen
{
    std::vector<int> percents;
    std::set<std::string> texts;
    std::vector<int> errors;
    int endPercent = -1;
    int endFrame = -1;
    std::string endText = "-";
    int endState = -1;
    int errorState = -1;
    bool errorStartOffered = false;
    QImage errorFront;
};

class SyncDialogEndToEnd : public SyncEndToEnd::Rig
{
protected:
    void SetUp() override
    {
        Rig::SetUp();
        if (HasFatalFailure())
            return;
        // As the sync dialog opens and starts, the test follows its bar.
        QObject::connect(
            api->editorObject(), &R7QQObject::syncDialogStart, &m_context, [this] { follow(); },
            Qt::QueuedConnection);
    }
    void TearDown() override
    {
        delete syncWindow();
        Rig::TearDown();
    }

    QWidget* syncWindow() const { return openedEntry(7); }
    // Connected after the dialog's own connections, so each reads what the dialog made of the signal.
    void follow()
    {
        ++followCalls;
        QWidget* window = syncWindow();
        CAutoSyncManager* manager = api->MAPI_getAutoSyncManager();
        if (!window || !manager || m_following)
            return;
        m_following = true;
        dialog = window;
        bar = window->findChild<QWidget*>(QStringLiteral("syncBar"));
        text = bar ? bar->findChild<QLabel*>(QStringLiteral("lblText")) : nullptr;
        if (!bar || !text)
            return;
        const auto look = [this]
        {
            seen.percents.push_back(bar->property("percent").toInt());
            if (!text->text().isEmpty())
                seen.texts.insert(text->text().toStdString());
        };
        QObject::connect(manager, &CSyncManager::syncNext, &m_context, look);
        QObject::connect(manager, &CSyncManager::syncProgress, &m_context, look);
        QObject::connect(manager, &CSyncManager::syncAbort, &m_context,
                         [this](int percent)
                         {
                             if (percent < 100 || !dialog)
                                 return;
                             seen.endPercent = bar->property("percent").toInt();
                             seen.endFrame = bar->property("frameIndex").toInt();
                             seen.endText = text->text().toStdString();
                             seen.endState = dialog->property("state").toInt();
                         });
        QObject::connect(manager, &CSyncManager::syncError, &m_context,
                         [this](Bulk::Error error)
                         {
                             seen.errors.push_back(static_cast<int>(error));
                             if (!dialog)
                                 return;
                             seen.errorState = dialog->property("state").toInt();
                             auto* start = dialog->findChild<QWidget*>(QStringLiteral("btnStart"));
                             seen.errorStartOffered = start && !start->isHidden();
                             seen.errorFront = bar->grab().toImage();
                         });
    }
    int editorPartVolume(int part) const
    {
        return api->MAPI_getIndParam(50, 12, static_cast<short>(part), false, nullptr);
    }
    int instrumentPartVolume(int part) const
    {
        int volume = -1;
        instrument->run(
            [part, &volume](CMA::Assistant& core, BDA::BulkDumpAssistant&)
            {
                unsigned char value = 0;
                (void)core.getCoreModel()
                    .multi()
                    ->part(static_cast<unsigned short>(part))
                    ->param8.get(value, kPartVolume, false);
                volume = value;
            });
        return volume;
    }

    QPointer<QWidget> dialog;
    QWidget* bar = nullptr;
    QLabel* text = nullptr;
    Seen seen;
    int followCalls = 0;

private:
    QObject m_context;
    bool m_following = false;
};

TEST_F(SyncDialogEndToEnd, TheInstrumentHeardOpensTheDialogWhichSyncsToTheEndAndCloses)
{
    // Something only the sync can bring: the instrument's part 6 volume.
    instrument->run([](CMA::Assistant& core, BDA::BulkDumpAssistant&)
                    { (void)core.getCoreModel().multi()->part(5)->param8.set(33, kPartVolume, false); });
    ASSERT_NE(editorPartVolume(5), 33);
    ASSERT_NO_FATAL_FAILURE(chooseTheInstrument(true));

    ASSERT_TRUE(runUntil([this] { return !dialog.isNull(); }, 60000))
        << "the sync dialog opens and starts: window " << (syncWindow() != nullptr) << ", follow "
        << followCalls << ", online " << online();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(runUntil([this] { return seen.endPercent >= 0 || !seen.errors.empty(); }, 120000))
        << "the sync ends";
    EXPECT_EQ(seen.errors, std::vector<int>{});
    ASSERT_FALSE(seen.percents.empty());
    EXPECT_TRUE(std::is_sorted(seen.percents.begin(), seen.percents.end())) << "the bar never goes back";
    for (const char* item : {"Synchronizing Global", "Synchronizing Current Mix", "Synchronizing Voice"})
        EXPECT_EQ(seen.texts.count(item), 1u) << item;
    EXPECT_EQ(seen.endPercent, 100);
    EXPECT_EQ(seen.endFrame, 2) << "the Complete frame";
    EXPECT_EQ(seen.endText, "");
    EXPECT_EQ(seen.endState, kFinishedState);
    EXPECT_TRUE(runUntil([this] { return dialog.isNull(); }, 5000)) << "the window closes by itself";
    EXPECT_EQ(online(), 2);
    EXPECT_EQ(editorPartVolume(5), 33) << "the editor holds the instrument's data";
    EXPECT_EQ(api->MAPI_getAutoSyncManager()->state(), CAutoSyncManager::kStateTerminated);
}

// The identity request's watch shortened: the test shows what its time-out does, not how long it takes.
class SyncDialogWithoutIdentityEndToEnd : public SyncDialogEndToEnd
{
protected:
    SyncDialogWithoutIdentityEndToEnd() { identityWatchMs = 500; }
};

TEST_F(SyncDialogWithoutIdentityEndToEnd, AnInstrumentThatGivesNoIdentityShowsTheTimeOutAndFreesTheLink)
{
    instrument->setIdentityReply({});
    ASSERT_NO_FATAL_FAILURE(chooseTheInstrument(true));

    ASSERT_TRUE(runUntil([this] { return !dialog.isNull(); }, 60000)) << "the sync dialog opens and starts";
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(runUntil([this] { return !seen.errors.empty(); }, 60000)) << "the identity request times out";
    EXPECT_EQ(seen.errors.front(), 1);
    EXPECT_EQ(seen.errorState, kStoppedState);
    EXPECT_TRUE(seen.errorStartOffered) << "Start is offered again";
    // The bar shows the "Time Out Error" alert whole.
    const QImage alert =
        QImage(QStringLiteral(":/img/frul_bar_alert_bulk.png")).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(seen.errorFront.convertToFormat(QImage::Format_ARGB32), alert);
    EXPECT_NE(online(), 2);
    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag()) << "the link is free again";
    (void)api->MAPI_resetSyncReadyFlag();
}

// The data sync dialog with the data sync manager of the memory API: the instrument online in multi mode, the
// fresh dialog's choice (Transmit, Current) sends the current multi, the bar names it, the instrument takes
// every dump, and the dialog closes itself after the complete end.
TEST_F(SyncDialogEndToEnd, TheDataSyncDialogSendsTheCurrentMultiAndClosesAfterTheCompleteEnd)
{
    // Online without the automatic sync's window: every sync item off.
    ASSERT_NO_FATAL_FAILURE(chooseTheInstrument(false));
    ASSERT_TRUE(runUntil([this] { return online() == 2; }, 60000)) << "online state " << online();
    ASSERT_TRUE(runUntil(
        [this] { return api->MAPI_getAutoSyncManager()->state() == CAutoSyncManager::kStateTerminated; },
        60000));
    QWidget* window = nullptr;
    ASSERT_EQ(api->MAPI_cs()->CS_openEditor(kSyncInitClass, 6, &window, nullptr, true), 0);
    ASSERT_NE(window, nullptr);
    QPointer<QWidget> bulk = window;
    window->show();
    QWidget* bulkBar = window->findChild<QWidget*>(QStringLiteral("syncBar"));
    auto* bulkText = bulkBar ? bulkBar->findChild<QLabel*>(QStringLiteral("lblText")) : nullptr;
    ASSERT_NE(bulkText, nullptr);
    CDataSyncManager* manager = api->MAPI_getDataSyncManager();
    ASSERT_NE(manager, nullptr);
    std::set<std::string> texts;
    int ended = -1;
    QObject::connect(manager, &CSyncManager::syncProgress, bulkText,
                     [&](int) { texts.insert(bulkText->text().toStdString()); });
    QObject::connect(manager, &CSyncManager::syncAbort, bulkText, [&](int percent) { ended = percent; });
    // The instrument's part 6 volume changed where the editor cannot hear it (silenced, the instrument sends
    // nothing): only the transfer brings the editor's value back to it.
    const int editorVolume = editorPartVolume(5);
    const unsigned char strayVolume = editorVolume == 33 ? 34 : 33;
    instrument->silence(true);
    instrument->run(
        [strayVolume](CMA::Assistant& core, BDA::BulkDumpAssistant&)
        { (void)core.getCoreModel().multi()->part(5)->param8.set(strayVolume, kPartVolume, false); });
    instrument->silence(false);
    ASSERT_EQ(instrumentPartVolume(5), strayVolume);
    instrument->clearOutcomes();

    auto* start = window->findChild<QAbstractButton*>(QStringLiteral("btnStart"));
    ASSERT_NE(start, nullptr);
    ASSERT_FALSE(start->isHidden()) << "online in multi mode, Current on";
    start->click();
    EXPECT_TRUE(runUntil([&ended] { return ended >= 0; }, 60000)) << "the transfer ends";
    EXPECT_EQ(ended, 100);
    EXPECT_EQ(texts.count("Sending Current Mix"), 1u);
    EXPECT_TRUE(runUntil([&bulk] { return bulk.isNull(); }, 5000)) << "the window closes by itself";
    // The instrument took every dump of the transfer.
    EXPECT_FALSE(instrument->outcomes().empty());
    for (const SimInstrument::Outcome& outcome : instrument->outcomes())
        EXPECT_LT(outcome.code, 7) << "nothing refused";
    EXPECT_EQ(instrumentPartVolume(5), editorVolume) << "the instrument holds the editor's current multi";
    EXPECT_EQ(editorPartVolume(5), editorVolume);
}

} // namespace sync_dialog_end_to_end_test
