/*
 * Checks the panel with the two mode radios and the online button, first alone and then bound to a
 * spy of the memory API. The bound tests write element 220, parameter 1 for the mode or parameter
 * 4 for the online state, and look at what the buttons show; clicks go the other way and are read
 * back from the spy. The visible row of the online strip is told by its colour, so the strip with
 * distinct rows must be set before shownRow() can answer.
 */
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "devicelink/AutoSyncManager.h"
#include "devicelink/IdentityRequest.h"
#include "maineditor/ModeSync.h"
#include "r7q/R7QQObject.h"
#include "widgets/BgFrame.h"
#include "widgets/OnOffButton.h"
#include "widgets/RadioButton.h"

namespace ModeSyncTest
{
using namespace PagesTestSupport;

// An online strip whose four 15-pixel rows have colours of their own.
const QColor kRowColours[4] = {QColor(10, 0, 0), QColor(0, 20, 0), QColor(0, 0, 30), QColor(40, 40, 0)};

// Row r fills the lines from r * 15 to r * 15 + 14, so row 2 covers y 30 to 44. The strip is
// narrower than the button, which gives its rows a size that differs from the skin's 76 x 15.
QPixmap distinctStrip()
{
    QImage strip(30, 60, QImage::Format_RGB32);
    for (int row = 0; row < 4; ++row)
        for (int y = row * 15; y < row * 15 + 15; ++y)
            for (int x = 0; x < 30; ++x)
                strip.setPixelColor(x, y, kRowColours[row]);
    return QPixmap::fromImage(strip);
}

// The row of the distinct strip that the button shows: the online frame's background must be one whole row
// (30 x 15 of one colour); -1 otherwise.
int shownRow(const ModeSync& panel)
{
    const QImage shown = panel.bgOnline->backgroundPixmap().toImage();
    if (shown.size() != QSize(30, 15))
        return -1;
    for (int row = 0; row < 4; ++row)
        if (shown.pixelColor(0, 0) == kRowColours[row] && shown.pixelColor(29, 14) == kRowColours[row])
            return row;
    return -1;
}

TEST(ModeSyncFormTest, TheStripHoldsTheModeRadiosAndTheOnlineButtonAtTheirPlaces)
{
    FakePageHost host;
    QWidget window;
    ModeSync panel(&window, &host);
    EXPECT_EQ(panel.size(), QSize(183, 15));
    EXPECT_EQ(panel.objectName(), QStringLiteral("ModeSync"));
    EXPECT_EQ(panel.focusPolicy(), Qt::ClickFocus);

    struct Placed
    {
        QWidget* widget;
        const char* name;
        QWidget* parent;
        QRect geometry;
    };
    // The radios are placed relative to bgMode and the online button relative to bgOnline, so
    // btnOnline stands at 0, 0 although its frame begins at x 107.
    const Placed placed[] = {{panel.bgMode, "bgMode", &panel, QRect(0, 0, 104, 15)},
                             {panel.btnVoice, "btnVoice", panel.bgMode, QRect(2, 0, 48, 15)},
                             {panel.btnMulti, "btnMulti", panel.bgMode, QRect(57, 0, 45, 15)},
                             {panel.bgOnline, "bgOnline", &panel, QRect(107, 0, 76, 15)},
                             {panel.btnOnline, "btnOnline", panel.bgOnline, QRect(0, 0, 76, 15)}};
    for (const Placed& p : placed)
    {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.widget->objectName(), QLatin1String(p.name));
        EXPECT_EQ(p.widget->parentWidget(), p.parent);
        EXPECT_EQ(p.widget->geometry(), p.geometry);
    }
    // These are the values the radios stand for in the model: 0 for voice and 5 for multi, the
    // same two that the bound test writes and reads back.
    EXPECT_EQ(panel.btnVoice->onValue(), 0);
    EXPECT_EQ(panel.btnMulti->onValue(), 5);
    EXPECT_EQ(panel.btnVoice->radioDrawWidgetRect(), QRect(1, 3, 47, 9));
    EXPECT_EQ(panel.btnMulti->radioDrawWidgetRect(), QRect(1, 3, 44, 9));
    EXPECT_EQ(panel.btnVoice->namedAddress(), QStringLiteral("00kEditorState/kMode"));
    EXPECT_EQ(panel.btnMulti->namedAddress(), QStringLiteral("00kEditorState/kMode"));
    EXPECT_FALSE(panel.bgMode->backgroundPixmap().isNull());
    // Offline until the first state arrives (the skin's strip is as wide as the button, four rows of 15: a
    // row is 76 x 15, room for the state in words); no mask outside a compare.
    EXPECT_EQ(panel.bgOnline->backgroundPixmap().size(), QSize(76, 15));
    // The skin's own row size is checked before this call, since afterwards the background is cut
    // from the 30-pixel test strip.
    panel.setOnlinePixmap(distinctStrip());
    EXPECT_EQ(shownRow(panel), 0);
    // isHidden() is asked rather than isVisible(), because the window is never shown and
    // isVisible() would be false in either case.
    EXPECT_TRUE(panel.compareMaskLabel()->isHidden());
    EXPECT_EQ(panel.compareMaskLabel()->geometry(), QRect(0, 0, 183, 15));
}

TEST(ModeSyncFormTest, TheCompareMaskTintsThePanelInTheRunningComparesColour)
{
    struct Case
    {
        int kind;
        QColor tint;
    };
    const Case cases[] = {{MainEditorPageHost::kMixingCompare, QColor(255, 255, 255, 128)},
                          {MainEditorPageHost::kVoiceCompare, QColor(125, 170, 255, 128)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        FakePageHost host;
        // The kind is set before the panel is built, so it is in place whenever the panel asks its
        // host for it.
        host.compareKind = c.kind;
        ModeSync panel(nullptr, &host);
        panel.compareMode(true);
        QLabel* mask = panel.compareMaskLabel();
        EXPECT_FALSE(mask->isHidden());
        // Pixel 182, 14 is the last one of the 183 x 15 panel, so the tint must reach the far
        // corner.
        EXPECT_PRED2(nearColour, mask->pixmap().toImage().pixelColor(182, 14), c.tint);
        panel.compareMode(false);
        EXPECT_TRUE(mask->isHidden());
    }
}

TEST(ModeSyncFormTest, BeforeItIsBoundTheOnlineButtonDoesNothing)
{
    FakePageHost host;
    ModeSync panel(nullptr, &host);
    panel.setOnlinePixmap(distinctStrip());
    // No initialize() has run here, so the click has no API behind it and must leave the offline
    // row alone.
    panel.btnOnline->click();
    EXPECT_EQ(shownRow(panel), 0);
    EXPECT_FALSE(panel.isSyncing());
}

// The order of the members matters. The api reference needs the holder first, and the panel takes
// the addresses of window and host, so it is declared last. It is then destroyed first and leaves
// its parent before the window goes; otherwise the window would delete a child that is a member of
// the fixture.
class ModeSyncTest : public ::testing::Test
{
protected:
    ModeSyncTest() : panel(&window, &host)
    {
        panel.setOnlinePixmap(distinctStrip());
        panel.initialize(&api);
    }
    SpyHolder holder;
    SpyMemAPI& api = *holder.api;
    FakePageHost host;
    QWidget window;
    ModeSync panel;
};

TEST_F(ModeSyncTest, TheRadiosFollowTheModeAndAClickWritesIt)
{
    // The arguments are element, parameter, channel and value. The radios are checked straight
    // after such a write, while the result of a click is read only after settle().
    api.write(220, 1, 0, 5);
    EXPECT_TRUE(panel.btnMulti->isChecked());
    EXPECT_FALSE(panel.btnVoice->isChecked());
    api.write(220, 1, 0, 0);
    EXPECT_TRUE(panel.btnVoice->isChecked());
    EXPECT_FALSE(panel.btnMulti->isChecked());

    panel.btnMulti->click();
    settle();
    EXPECT_EQ(api.read(220, 1, 0), 5);
    panel.btnVoice->click();
    settle();
    EXPECT_EQ(api.read(220, 1, 0), 0);
}

TEST_F(ModeSyncTest, AClickWhileOnlineGoesOffline)
{
    api.write(220, 4, 0, 2);
    EXPECT_EQ(panel.currentOnlineState(), 2);
    EXPECT_EQ(shownRow(panel), 2);
    // From state 2 the click asks the API to go offline once. The state drops to 1, not 0, and the
    // button follows to row 1; no synchronisation dialog may open on this path.
    panel.btnOnline->click();
    settle();
    EXPECT_EQ(api.offlineCalls, 1);
    EXPECT_EQ(api.read(220, 4, 0), 1);
    EXPECT_EQ(shownRow(panel), 1);
    EXPECT_TRUE(api.syncDialogs.empty());
}

// The state in words on the button and in its tooltip; no port names an instrument here.
TEST_F(ModeSyncTest, TheButtonAndItsTooltipSayTheStateInWords)
{
    struct Case
    {
        int state;
        const char* words;
        const char* tip;
    };
    const Case cases[] = {{0, "OFFLINE", "Offline: no instrument is connected"},
                          {1, "CONNECT", "Offline: the instrument is connected, not online"},
                          {2, "ONLINE", "Online with the instrument"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.words);
        api.write(220, 4, 0, c.state);
        EXPECT_EQ(panel.onlineButtonText(), QLatin1String(c.words));
        EXPECT_EQ(panel.btnOnline->toolTip(), QLatin1String(c.tip));
    }

    FakePrefs prefs;
    prefs.values.insert(566, 1);
    api.prefs = &prefs;
    api.syncStarts = true;
    // The loop above left the state at 2, where a click would go offline instead of starting a
    // synchronisation.
    api.write(220, 4, 0, 0);
    (void)api.MAPI_resetSyncReadyFlag();
    panel.btnOnline->click();
    ASSERT_TRUE(panel.isSyncing());
    // The model still holds state 0 here, so a running synchronisation takes precedence over the
    // word for the state until the next state arrives.
    EXPECT_EQ(panel.onlineButtonText(), QStringLiteral("SYNC..."));
    EXPECT_EQ(panel.btnOnline->toolTip(), QStringLiteral("Synchronising with the instrument"));
    api.write(220, 4, 0, 2);
    EXPECT_EQ(panel.onlineButtonText(), QStringLiteral("ONLINE"));
    // The preferences live only as long as this test body, so the API must let go of them before
    // it ends.
    api.prefs = nullptr;
}

TEST_F(ModeSyncTest, AClickWhileOfflineWithoutPreferencesDoesNothing)
{
    // The API is given no preferences in this test, so the click ends before any dialog,
    // prevention or offline call.
    api.write(220, 4, 0, 0);
    panel.btnOnline->click();
    EXPECT_TRUE(api.syncDialogs.empty());
    EXPECT_TRUE(api.preventions.empty());
    EXPECT_EQ(api.offlineCalls, 0);
}

TEST_F(ModeSyncTest, AClickWhileOfflineOpensTheSynchronisationAsThePreferenceSays)
{
    // Preference 566 chooses whether the synchronisation runs automatically.
    for (const int automatic : {1, 0})
    {
        SCOPED_TRACE(automatic);
        FakePrefs prefs;
        prefs.values.insert(566, automatic);
        api.prefs = &prefs;
        // Both passes share one API, so the records are emptied to let the count of one dialog
        // hold for each pass.
        api.syncDialogs.clear();
        api.preventions.clear();
        api.write(220, 4, 0, 0);
        panel.btnOnline->click();
        ASSERT_EQ(api.syncDialogs.size(), 1u);
        // Only the first flag follows the preference: 1 gives true, false, false and 0 gives
        // false, false, false.
        EXPECT_EQ(api.syncDialogs[0], std::make_tuple(automatic != 0, false, false));
        ASSERT_FALSE(api.preventions.empty());
        // Only the last entry counts: whatever was recorded during the click, it must end with the
        // prevention off.
        EXPECT_FALSE(api.preventions.back());
        // The synchronisation did not start: the button keeps its row.
        EXPECT_FALSE(panel.isSyncing());
        EXPECT_EQ(shownRow(panel), 0);
        api.prefs = nullptr;
    }
}

TEST_F(ModeSyncTest, AStartedSynchronisationShowsItsRowUntilTheStateOrItsEndComes)
{
    FakePrefs prefs;
    prefs.values.insert(566, 1);
    api.prefs = &prefs;
    api.syncStarts = true;
    CAutoSyncManager* autoSync = api.MAPI_getAutoSyncManager();
    CIdentityRequest* identity = api.MAPI_getIdentityRequest();
    // The endings below emit signals through these two pointers, so a null one has to stop the
    // test here.
    ASSERT_NE(autoSync, nullptr);
    ASSERT_NE(identity, nullptr);

    struct Ending
    {
        const char* name;
        std::function<void()> end;
    };
    const Ending endings[] = {
        {"state 1", [&] { api.write(220, 4, 0, 1); }},
        {"state 2", [&] { api.write(220, 4, 0, 2); }},
        {"abort", [&] { emit autoSync->syncAbort(40); }},
        {"time-out", [&] { emit identity->emitTimeOutErr(Bulk::Error(1)); }},
    };
    for (const Ending& ending : endings)
    {
        SCOPED_TRACE(ending.name);
        // Each pass starts from state 0 again, because the first two endings leave the state at 1
        // and 2, and a click at 2 would go offline.
        api.write(220, 4, 0, 0);
        (void)api.MAPI_resetSyncReadyFlag();
        panel.btnOnline->click();
        ASSERT_TRUE(panel.isSyncing());
        EXPECT_EQ(shownRow(panel), 3);
        ending.end();
        settle();
        EXPECT_FALSE(panel.isSyncing());
        // The row afterwards depends on the ending, for instance row 2 after state 2, so the
        // shared check only asks that the synchronising row is gone.
        EXPECT_NE(shownRow(panel), 3);
    }
    // Once ended, a later abort finds nothing connected to it: the button stays as the state says.
    api.write(220, 4, 0, 0);
    emit autoSync->syncAbort(100);
    EXPECT_EQ(shownRow(panel), 0);
    api.prefs = nullptr;
}

} // namespace ModeSyncTest
