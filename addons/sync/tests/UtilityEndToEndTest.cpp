// The hardware utility against the simulated instrument: the editor component with its product memory API,
// ports and preferences, the instrument on the loopback MIDI driver, the editor brought online through the
// setup dialog, and the utility opened as File > Hardware Utility... opens it. Store reaches the instrument
// as the global store; when the instrument falls silent and the link is lost, the open utility closes.
#include <QAbstractButton>
#include <QPointer>

#include <gtest/gtest.h>

#include "EndToEndTestSupport.h"
#include "r7q/R7QIMemAPI.h"

namespace utility_end_to_end_test
{

using SyncEndToEnd::kSyncInitClass;
using SyncEndToEnd::runUntil;

class UtilityEndToEnd : public SyncEndToEnd::Rig
{
protected:
    void TearDown() override
    {
        delete utility.data();
        Rig::TearDown();
    }
    // Online as the setup dialog brings it, every sync item off (no sync window).
    bool bringOnline()
    {
        chooseTheInstrument(false);
        return !HasFatalFailure() && runUntil([this] { return online() == 2; }, 60000);
    }

    QPointer<QWidget> utility;
};

// The heartbeat watch shortened from 3 s (the editor goes offline on its second round) to 1 s: the test shows
// what the lost link does, not how long the watch takes; 1 s still spans ten heartbeats of the instrument.
class UtilityLostLinkEndToEnd : public UtilityEndToEnd
{
protected:
    UtilityLostLinkEndToEnd() { heartbeatWatchMs = 1000; }
};

TEST_F(UtilityLostLinkEndToEnd, StoreReachesTheInstrumentAndALostLinkClosesTheDialog)
{
    ASSERT_TRUE(bringOnline()) << "online state " << online();
    utility = openEntry(4);
    ASSERT_NE(utility.data(), nullptr);
    EXPECT_EQ(utility->objectName(), "utility");
    EXPECT_TRUE(utility->isVisible());

    const SimInstrument::Bytes store = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x07, 0xF7};
    instrument->clearOutcomes();
    utility->findChild<QAbstractButton*>(QStringLiteral("btnStore"))->click();
    EXPECT_TRUE(runUntil([&] { return instrumentGot(store); }, 5000))
        << "the global store reached the instrument";
    EXPECT_TRUE(runUntil([this] { return utility.isNull(); }, 5000)) << "Store closes the dialog";

    // Open again; the instrument goes silent: once the link is lost the dialog closes by itself.
    utility = openEntry(4);
    ASSERT_NE(utility.data(), nullptr);
    ASSERT_TRUE(utility->isVisible());
    instrument->silence(true);
    EXPECT_TRUE(runUntil([this] { return online() != 2; }, 30000)) << "the link is lost";
    EXPECT_TRUE(runUntil([this] { return utility.isNull(); }, 5000)) << "online state " << online();
}

// Opened from the menu while the instrument is not online, the dialog closes at once and leaves the editor as
// it was: the menu bar unlocked and no window of the entry left.
TEST_F(UtilityEndToEnd, OpenedOfflineTheDialogClosesAndReleasesTheEditor)
{
    ASSERT_EQ(online(), 0);
    utility = openEntry(4);
    EXPECT_TRUE(runUntil([this] { return utility.isNull(); }, 5000));
    EXPECT_FALSE(api->MAPI_isLockMenuBar());
    QWidget* open = nullptr;
    (void)api->MAPI_cs()->CS_isEditorOpened(kSyncInitClass, 4, &open);
    EXPECT_EQ(open, nullptr);
}

} // namespace utility_end_to_end_test
