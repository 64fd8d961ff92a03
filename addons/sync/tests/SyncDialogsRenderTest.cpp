// Pictures of the transfer dialogs, left in the gallery for review: the automatic sync dialog in the middle
// of a sync and after a time-out, the data sync dialog receiving. The bar's fill is read from the rendered
// window at the place the forms give.
#include <QDir>
#include <QImage>
#include <QPointer>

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

namespace sync_dialogs_render_test
{

using namespace sync_dialogs_test_support;

QString galleryFile(const char* name)
{
    const QString gallery = QStringLiteral(SYNC_GALLERY_DIR);
    (void)QDir().mkpath(gallery);
    return gallery + QLatin1Char('/') + QString::fromLatin1(name);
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

} // namespace sync_dialogs_render_test
