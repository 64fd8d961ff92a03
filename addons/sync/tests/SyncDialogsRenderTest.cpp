// Pictures of the transfer dialogs, left in the gallery for review: the automatic sync dialog in the middle
// of a sync and after a time-out, the data sync dialog receiving. The bar's fill is read from the rendered
// window at the place the forms give. The start's automatic sync dialog, running and stopped, and the data
// sync dialog sending: the words a person reads on each picture are read back from it (the captions the
// words check finds, each with glyphs drawn where it says).
#include <QAction>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QStringList>

#include <cstdlib>

#include <gtest/gtest.h>

#include "SyncDialogsTestSupport.h"
#include "SyncTestSupport.h"
#include "syncaddon/BulkDialog.h"
#include "syncaddon/SetupUpper.h"
#include "syncaddon/SyncBar.h"
#include "syncaddon/SyncDialog.h"
#include "syncaddon/SyncInitIEditorExtensions.h"
#include "widgets/OnOffButton.h"
#include "widgets/RadioButton.h"
#include "widgets/ValuePopup.h"
#include "widgets/WordCheck.h"

namespace sync_dialogs_render_test
{

using namespace sync_dialogs_test_support;

// Runs what the dialog posted for itself (the captions' layout follows the widgets shown and hidden).
void settle()
{
    for (int i = 0; i < 3; ++i)
        SyncTestSupport::flushEvents();
}

QString galleryFile(const char* name)
{
    const QString gallery = QStringLiteral(SYNC_GALLERY_DIR);
    (void)QDir().mkpath(gallery);
    return gallery + QLatin1Char('/') + QString::fromLatin1(name);
}

// The words of the automatic sync dialog and of the data sync dialog, as a person reads them on screen.
const QStringList kAutoSyncWords = {"AUTO SYNC", "GLOBAL",     "CURRENT",    "VOICE", "DETAIL",
                                    "PORT",      "DEVICE NO.", "AUTO START", "PC",    "SYNTH"};
const QStringList kDataSyncWords = {"DATA SYNC", "TRANSMIT",           "RECEIVE",   "CURRENT",
                                    "GLOBAL",    "PRESET (FAVORITES)", "DRUM USER", "NORMAL USER 1 - 4"};

// Whether the picture shows glyphs in the box: a dozen pixels or more that stand out from the box's ground
// (its most frequent colour). A word laid under something opaque, or not drawn, shows none.
bool inkedIn(const QImage& picture, const QRect& box)
{
    const QRect inside = box & picture.rect();
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[picture.pixel(x, y)];
    QRgb ground = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
        {
            most = it.value();
            ground = it.key();
        }
    int inked = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
        {
            const QRgb pixel = picture.pixel(x, y);
            if (std::abs(qRed(pixel) - qRed(ground)) + std::abs(qGreen(pixel) - qGreen(ground)) +
                    std::abs(qBlue(pixel) - qBlue(ground)) >
                60)
                ++inked;
        }
    return inked >= 12;
}

// The dialog's picture saved under the name; the words of `expected` a person cannot read on it (not among
// the captions the words check finds on the dialog, or not drawn where they stand), and what else the words
// check finds wrong there.
QStringList unreadWords(QWidget* dialog, const char* file, const QStringList& expected)
{
    // A grab first hands the hidden widgets the moves they have not had yet, which the captions follow.
    (void)dialog->grab();
    sync_dialogs_render_test::settle();
    const QImage picture = dialog->grab().toImage();
    EXPECT_TRUE(picture.save(galleryFile(file))) << file;
    QStringList read;
    for (const NS_Widgets::ShownText& text : NS_Widgets::shownTexts(dialog))
        if (text.caption && inkedIn(picture, text.ink))
            read << text.text;
    QStringList unread;
    for (const QString& word : expected)
        if (!read.contains(word))
            unread << word;
    QStringList problems = NS_Widgets::wordProblems(dialog, QString::fromLatin1(file), {});
    // Every word large enough and standing out from its ground, running or not, but for the two colours the
    // dialogs give on purpose: a port list's dark orange (204, 102, 0) on its dark ground, and the bulk bar's
    // lilac text (204, 153, 204) over its fill (102, 77, 102).
    for (const QString& problem : NS_Widgets::legibilityProblems(dialog))
        if (!(problem.contains(QLatin1String("lstUSBPort")) &&
              problem.contains(QLatin1String("glyphs #cc6600"))) &&
            !(problem.contains(QLatin1String("syncBar")) &&
              problem.contains(QLatin1String("glyphs #cc99cc"))))
            problems << problem;
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    return unread;
}

TEST(SyncDialogsRender, TheSyncDialogHalfwayFillsItsBarAtTheFormsPlaceAndShowsTheAlertAfterATimeOut)
{
    Editor editor;
    QPointer<SyncInitIEditorExtensions<SyncDialog>> dialog =
        new SyncInitIEditorExtensions<SyncDialog>(nullptr, nullptr);
    (void)dialog->EX_postInitialize(editor.api);
    dialog->setupPanel()->lstUSBPort->setValue(1);
    dialog->btnStart->click();
    ASSERT_EQ(dialog->state(), SyncDialog::kRunning);
    emit editor.autoSync->syncProgress(50);
    emit editor.autoSync->syncNext(CSyncManager::kFeatureGlobalBulk, R7QEditorMidi::kSyncFromInstrument);
    const QImage halfway = dialog->grab().toImage();
    EXPECT_TRUE(halfway.save(galleryFile("sync_dialog_running.png")));
    // The bar at (220, 426): filled up to its column 285, black after it.
    EXPECT_EQ(halfway.pixelColor(220 + 285, 426 + 5), QColor(128, 77, 0));
    EXPECT_EQ(halfway.pixelColor(220 + 286, 426 + 5), QColor(0, 0, 0));

    emit editor.autoSync->syncError(Bulk::kErrorTimeOut);
    EXPECT_TRUE(dialog->grab().save(galleryFile("sync_dialog_time_out.png")));
    delete dialog.data();
    SyncTestSupport::flushEvents();
}

TEST(SyncDialogsRender, TheBulkDialogReceivingShowsItsBarInTheBulkColour)
{
    Editor editor;
    QPointer<SyncInitIEditorExtensions<BulkDialog>> dialog =
        new SyncInitIEditorExtensions<BulkDialog>(nullptr, nullptr, nullptr);
    (void)dialog->EX_postInitialize(editor.api);
    EXPECT_TRUE(dialog->grab().save(galleryFile("bulk_dialog_fresh.png")));
    dialog->btnReceive->click();
    dialog->btnAll->click();
    dialog->btnStart->click();
    ASSERT_EQ(dialog->state(), BulkDialog::kRunning);
    emit editor.dataSync->syncNext(CSyncManager::kFeatureUserNormal2, R7QEditorMidi::kSyncFromInstrument);
    emit editor.dataSync->syncProgress(30);
    const QImage receiving = dialog->grab().toImage();
    EXPECT_TRUE(receiving.save(galleryFile("bulk_dialog_receiving.png")));
    // The bar at (220, 366), 30 % filled: columns 0 to 171.
    EXPECT_EQ(receiving.pixelColor(220 + 171, 366 + 5), QColor(102, 77, 102));
    EXPECT_EQ(receiving.pixelColor(220 + 172, 366 + 5), QColor(0, 0, 0));
    delete dialog.data();
    SyncTestSupport::flushEvents();
}

// The start without a file runs the sync as soon as the dialog is up, before anything it posted for itself
// ran; with a file the dialog shows first, while the file loads, and the sync starts afterwards. Either way
// the dialog's title and every label of its setup panel stay readable, dimmed under the guard while the sync
// runs, and after Escape has stopped it, when the dialog waits for START.
struct StartCase
{
    const char* name;
    bool laidOutBeforeTheStart;
    const char* running;
    const char* stopped;
};

class SyncDialogsStartRender : public testing::TestWithParam<StartCase>
{
};

TEST_P(SyncDialogsStartRender, TheAutoSyncDialogShowsItsTitleAndLabelsRunningAndStopped)
{
    Editor editor;
    QPointer<SyncInitIEditorExtensions<SyncDialog>> dialog =
        new SyncInitIEditorExtensions<SyncDialog>(nullptr, nullptr);
    (void)dialog->EX_postInitialize(editor.api);
    dialog->setupPanel()->lstUSBPort->setValue(1);
    dialog->show();
    if (GetParam().laidOutBeforeTheStart)
        settle();
    emit editor.api->editor->syncDialogStart();
    ASSERT_EQ(dialog->state(), SyncDialog::kRunning);
    emit editor.autoSync->syncNext(CSyncManager::kFeatureGlobalBulk, R7QEditorMidi::kSyncToInstrument);
    emit editor.autoSync->syncProgress(30);
    EXPECT_EQ(unreadWords(dialog, GetParam().running, kAutoSyncWords), QStringList());

    QAction* escape = SyncTestSupport::shortcutAction(dialog, QStringLiteral("Escape"));
    ASSERT_NE(escape, nullptr);
    escape->trigger();
    ASSERT_EQ(dialog->state(), SyncDialog::kStopped);
    EXPECT_TRUE(dialog->isVisible()) << "the stopped dialog waits for START";
    EXPECT_FALSE(dialog->btnStart->isHidden());
    EXPECT_EQ(unreadWords(dialog, GetParam().stopped, kAutoSyncWords), QStringList());
    delete dialog.data();
    SyncTestSupport::flushEvents();
}

INSTANTIATE_TEST_SUITE_P(AtTheStart, SyncDialogsStartRender,
                         testing::Values(StartCase{"WithoutAFile", false, "sync_dialog_start_running.png",
                                                   "sync_dialog_start_stopped.png"},
                                         StartCase{"WithAFile", true, "sync_dialog_start_file_running.png",
                                                   "sync_dialog_start_file_stopped.png"}),
                         [](const testing::TestParamInfo<StartCase>& info)
                         { return std::string(info.param.name); });

// Bulk > Data Sync, ALL, START: while it sends, the title and every label stay, dimmed under the guard; the
// bar above the guard shows the block it sends.
TEST(SyncDialogsRender, TheDataSyncDialogSendingShowsItsTitleAndLabels)
{
    Editor editor;
    QPointer<SyncInitIEditorExtensions<BulkDialog>> dialog =
        new SyncInitIEditorExtensions<BulkDialog>(nullptr, nullptr, nullptr);
    (void)dialog->EX_postInitialize(editor.api);
    dialog->show();
    settle();
    EXPECT_EQ(unreadWords(dialog, "bulk_dialog_before_start.png", kDataSyncWords), QStringList());
    dialog->btnAll->click();
    dialog->btnStart->click();
    ASSERT_EQ(dialog->state(), BulkDialog::kRunning);
    emit editor.dataSync->syncNext(CSyncManager::kFeatureUserDrum, R7QEditorMidi::kSyncToInstrument);
    emit editor.dataSync->syncProgress(70);
    EXPECT_EQ(unreadWords(dialog, "bulk_dialog_sending.png", kDataSyncWords), QStringList());
    // The bar lies over the guard: its fill shows at full strength.
    const QImage sending = dialog->grab().toImage();
    EXPECT_EQ(sending.pixelColor(220 + 5, 366 + 5), QColor(102, 77, 102));
    delete dialog.data();
    SyncTestSupport::flushEvents();
}

} // namespace sync_dialogs_render_test
