// The progress bar: its fill, its front (strip frame or alert) and its text for the percent, the item and the
// error it is given, read from the bar's own rendering.
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include "syncaddon/SyncBar.h"
#include "widgets/LabelDisplay.h"

namespace sync_bar_test
{

// Frame k of a three-frame caption strip of 571 x 105.
QImage stripFrame(const char* strip, int k)
{
    // Frames lie one below the other, so frame k starts at row 35 * k: k = 2 copies rows 70 to 104
    // of the 105.
    return QPixmap(QString::fromLatin1(strip)).copy(0, 35 * k, 571, 35).toImage();
}

// The null check makes a missing front image fail even when the expected resource is missing too,
// since two null images compare equal. QImage's == also takes the format into account, so both
// sides go to ARGB32 first.
bool sameImage(const QPixmap& shown, const QImage& expected)
{
    return !shown.isNull() && shown.toImage().convertToFormat(QImage::Format_ARGB32) ==
                                  expected.convertToFormat(QImage::Format_ARGB32);
}

// The colour the bar shows at a column, on a row above the text and below the outline.
QColor columnColour(SyncBar& bar, int x)
{
    // grab() paints the bar and its children off screen, so no test has to show the bar; the
    // colour read is what remains once fill, front and label lie over each other.
    return bar.grab().toImage().pixelColor(x, 5);
}

const QColor kSyncFill(128, 77, 0);
const QColor kBulkFill(102, 77, 102);
const QColor kBlack(0, 0, 0);

TEST(SyncBar, AtZeroPercentShowsTheEmptyOutlineAndNoText)
{
    SyncBar bar(nullptr, SyncBar::TypeSync);
    EXPECT_EQ(bar.size(), QSize(571, 35));
    bar.setPercent(0);
    EXPECT_TRUE(sameImage(bar.frontImage(), stripFrame(":/img/frul_bar_sync_rato.png", 0)));
    EXPECT_EQ(bar.lblText->text(), QString());
    EXPECT_EQ(columnColour(bar, 1), kBlack);
    EXPECT_EQ(columnColour(bar, 300), kBlack);
}

TEST(SyncBar, AtFiftyPercentFillsColumnsZeroTo285UnderTheMessageAndItsItem)
{
    SyncBar bar(nullptr, SyncBar::TypeSync);
    bar.setPercent(50);
    EXPECT_EQ(columnColour(bar, 1), kSyncFill);
    EXPECT_EQ(columnColour(bar, 285), kSyncFill);
    // 50 % of 571 is 285.5: column 285 still takes the fill and 286 is the first without it, which
    // pins the edge to one column.
    EXPECT_EQ(columnColour(bar, 286), kBlack);
    EXPECT_TRUE(sameImage(bar.frontImage(), stripFrame(":/img/frul_bar_sync_rato.png", 0)))
        << "the empty outline under the text";
    EXPECT_EQ(bar.lblText->text(), "Synchronizing");
    EXPECT_EQ(bar.lblText->foregroundColor(), QColor(255, 153, 0));

    // The text follows at once, with no new setPercent(); an empty item takes the separating space
    // away as well.
    bar.setAdditionalMessage(QStringLiteral("Global"));
    EXPECT_EQ(bar.lblText->text(), "Synchronizing Global");
    bar.setAdditionalMessage(QString());
    EXPECT_EQ(bar.lblText->text(), "Synchronizing");
}

TEST(SyncBar, AtOneHundredPercentFillsTheWholeWidthUnderTheCompleteFrameWithoutText)
{
    SyncBar bar(nullptr, SyncBar::TypeSync);
    // Given before any percent, the item has to be kept until the text appears; 99 is the last
    // whole percent that still has text.
    bar.setAdditionalMessage(QStringLiteral("Voice"));
    bar.setPercent(99);
    EXPECT_EQ(bar.lblText->text(), "Synchronizing Voice");
    bar.setPercent(100);
    EXPECT_EQ(columnColour(bar, 569), kSyncFill);
    EXPECT_TRUE(sameImage(bar.frontImage(), stripFrame(":/img/frul_bar_sync_rato.png", 2)));
    EXPECT_EQ(bar.lblText->text(), QString());
}

// One row of the table below: the error given and the resource path of the alert it must show. The
// path points at a string literal, so nothing has to free it.
struct AlertCase
{
    Bulk::Error error;
    const char* image;
};

class SyncBarAlert : public testing::TestWithParam<AlertCase>
{
};

// Each error shows its alert at once in place of fill and text; 0 afterwards brings the empty outline back.
TEST_P(SyncBarAlert, ReplacesFillAndTextAtOnceAndErrorZeroClearsIt)
{
    SyncBar bar(nullptr, SyncBar::TypeSync);
    bar.setAdditionalMessage(QStringLiteral("Global"));
    bar.setPercent(40);
    // 40 % of 571 is 228.4, so column 100 lies in the fill. Asserted first because the later check
    // that the fill is gone would otherwise prove nothing.
    ASSERT_EQ(columnColour(bar, 100), kSyncFill);
    bar.setError(GetParam().error);
    EXPECT_TRUE(sameImage(bar.frontImage(), QImage(QString::fromLatin1(GetParam().image))));
    EXPECT_EQ(bar.lblText->text(), QString());
    // The error also puts the percent back to 0, so clearing the error below has no old fill to
    // bring back.
    EXPECT_EQ(bar.percent(), 0);
    EXPECT_NE(columnColour(bar, 100), kSyncFill) << "the fill is cleared";

    bar.setError(Bulk::kNoError);
    EXPECT_TRUE(sameImage(bar.frontImage(), stripFrame(":/img/frul_bar_sync_rato.png", 0)));
    EXPECT_EQ(bar.lblText->text(), QString());
    EXPECT_EQ(columnColour(bar, 100), kBlack);
}

// kErrorBusy has no row: it answers with words over the empty outline, not with an alert image.
INSTANTIATE_TEST_SUITE_P(Errors, SyncBarAlert,
                         testing::Values(AlertCase{Bulk::kErrorTimeOut, ":/img/frul_bar_alert_bulk.png"},
                                         AlertCase{Bulk::kErrorBulkDump, ":/img/frul_bar_alert_sync.png"},
                                         AlertCase{Bulk::kErrorSync, ":/img/frul_bar_alert_sync.png"},
                                         AlertCase{Bulk::kErrorFirmware, ":/img/frul_bar_alert_firm.png"},
                                         AlertCase{Bulk::kErrorPort, ":/img/frul_bar_alert_port.png"},
                                         AlertCase{Bulk::kErrorHardware,
                                                   ":/img/frul_bar_alert_incorrect.png"}));

TEST(SyncBar, ErrorsTwoAndThreeShareOneImageAndTheAlertsAreOpaqueFullBars)
{
    const QImage sync(QStringLiteral(":/img/frul_bar_alert_sync.png"));
    EXPECT_EQ(sync.size(), QSize(571, 35));
    for (const char* path :
         {":/img/frul_bar_alert_bulk.png", ":/img/frul_bar_alert_sync.png", ":/img/frul_bar_alert_firm.png",
          ":/img/frul_bar_alert_port.png", ":/img/frul_bar_alert_incorrect.png"})
    {
        const QImage alert(QString::fromLatin1(path));
        EXPECT_EQ(alert.size(), QSize(571, 35)) << path;
        // An alert of the bar's own size that is opaque here hides the fill below it, unlike the
        // strip frames, which let it through.
        EXPECT_EQ(alert.pixelColor(300, 2).alpha(), 255) << path;
    }
}

TEST(SyncBar, AnUnknownErrorChangesNothingShown)
{
    SyncBar bar(nullptr, SyncBar::TypeSync);
    // An alert is put up first, so that an unknown code that cleared the bar would show as a
    // difference; on a fresh bar it could pass unnoticed.
    bar.setError(Bulk::kErrorPort);
    const QImage before = bar.frontImage().toImage();
    bar.setError(static_cast<Bulk::Error>(8));
    EXPECT_EQ(bar.frontImage().toImage(), before);
    EXPECT_EQ(bar.lblText->text(), QString());
}

// A transfer refused because another holds the link: the empty outline with the reason in words, no fill;
// error 0 takes the words away.
TEST(SyncBar, TheBusyErrorSaysInWordsWhyNothingStarted)
{
    for (const SyncBar::Type type : {SyncBar::TypeSync, SyncBar::TypeBulk})
    {
        SyncBar bar(nullptr, type);
        bar.setPercent(40);
        // With an alert up, the busy error has to replace an image as well as set a text: frame 0
        // must come back under the words.
        bar.setError(Bulk::kErrorPort);
        bar.setError(Bulk::kErrorBusy);
        EXPECT_EQ(bar.lblText->text(),
                  "Busy: another transfer with the instrument is running; try again when it ends");
        EXPECT_EQ(bar.frameIndex(), 0);
        EXPECT_EQ(columnColour(bar, 100), kBlack);
        bar.setError(Bulk::kNoError);
        EXPECT_EQ(bar.lblText->text(), QString());
    }
}

TEST(SyncBar, ABulkBarSendsOrReceivesInItsOwnColours)
{
    SyncBar bar(nullptr, SyncBar::TypeBulk);
    bar.setPercent(30);
    EXPECT_EQ(bar.lblText->text(), "Sending");
    EXPECT_EQ(bar.lblText->foregroundColor(), QColor(204, 153, 204));
    EXPECT_EQ(columnColour(bar, 100), kBulkFill);

    bar.setDirection(false);
    EXPECT_EQ(bar.message(), "Receiving");
    EXPECT_EQ(bar.lblText->text(), "Receiving");
    EXPECT_EQ(columnColour(bar, 100), kBulkFill) << "the colours stay";
    bar.setPercent(100);
    EXPECT_TRUE(sameImage(bar.frontImage(), stripFrame(":/img/frul_bar_receiving.png", 2)));
    // At 100 percent a change of direction swaps the strip but keeps frame 2.
    bar.setDirection(true);
    EXPECT_TRUE(sameImage(bar.frontImage(), stripFrame(":/img/frul_bar_sending.png", 2)));
}

TEST(SyncBar, TheCaptionStripsAreThreeFramesOf571By35)
{
    for (const char* path :
         {":/img/frul_bar_sending.png", ":/img/frul_bar_receiving.png", ":/img/frul_bar_sync_rato.png"})
    {
        const QImage strip(QString::fromLatin1(path));
        // Three frames of 35 rows make 105, the layout stripFrame() relies on when it cuts.
        EXPECT_EQ(strip.size(), QSize(571, 105)) << path;
        // Inside the outline every frame lets the fill through.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(strip.pixelColor(100, 35 * k + 5).alpha(), 0) << path << " frame " << k;
    }
}

} // namespace sync_bar_test
