// The setup dialog against the simulated instrument: the editor component with its product memory API, its
// port objects and preferences, the instrument on the loopback MIDI driver, and the dialog bound as the host
// binds it. Choosing the instrument's merged entry and OK reopens the ports; the instrument's heartbeat and
// the sync that runs without a window (every sync switch off) then bring the editor online.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

#include "EndToEndTestSupport.h"
#include "devicelink/AutoSyncManager.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "syncaddon/Setup.h"
#include "syncaddon/SetupUpper.h"
#include "syncaddon/SyncInitIEditorExtensions.h"

namespace setup_end_to_end_test
{

using SetupWindow = SyncInitIEditorExtensions<Setup>;

using SyncEndToEnd::kSyncInitClass;
using SyncEndToEnd::runUntil;

QAbstractSlider* sliderOf(QWidget* dialog, const char* name)
{
    return dialog->findChild<QAbstractSlider*>(QString::fromLatin1(name));
}

QAbstractButton* buttonOf(QWidget* dialog, const char* name)
{
    return dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

QStringList labelsOf(QAbstractSlider* popup)
{
    return popup->property("labels").toString().split(QLatin1Char(';'));
}

class SetupEndToEnd : public SyncEndToEnd::Rig
{
protected:
    void TearDown() override
    {
        delete window.data();
        delete fromMenu.data();
        Rig::TearDown();
    }

    // Opens the dialog as File > Setup... does: the component has the staged add-on create entry 3, binds it
    // with the memory API and shows it. The dialog's classes are the add-on library's own, so the test
    // reaches its widgets as Qt's (by name, properties and the Qt classes they derive from).
    QWidget* openFromMenu()
    {
        fromMenu = openEntry(3);
        return fromMenu.data();
    }
    // The dialog made and bound in the test, whose panel the test reads directly.
    SetupWindow* openDialog()
    {
        window = new SetupWindow(nullptr, api->MAPI_cs());
        (void)window->EX_postInitialize(api);
        window->show();
        return window.data();
    }

    QPointer<SetupWindow> window;
    QPointer<QWidget> fromMenu;
};

TEST_F(SetupEndToEnd, ChoosingTheInstrumentsMergedEntryAndOkBringsTheEditorOnline)
{
    QWidget* dialog = openFromMenu();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "setup");
    QAbstractSlider* merged = sliderOf(dialog, "lstUSBPort");
    ASSERT_NE(merged, nullptr);
    const QStringList entries = labelsOf(merged);
    EXPECT_EQ(entries.first(), "Not Assigned");
    const qsizetype entry = entries.indexOf(QStringLiteral("Tarnlow A"));
    ASSERT_GT(entry, 0) << "the instrument's merged entry is offered: " << entries.join(" | ").toStdString();
    EXPECT_EQ(online(), 0) << "no port is chosen yet";

    for (const char* item : {"btnMaster", "btnCurrent", "btnVoice"})
        buttonOf(dialog, item)->setChecked(false);
    merged->setValue(static_cast<int>(entry));
    // As once the editor's main window stands, with a document the user has worked on: when the instrument is
    // heard, the sync runs, and without a window.
    ASSERT_EQ(api->MAPI_preventOpenSyncDialog(false), 0);
    api->editorObject()->setFreshDocument(false);
    buttonOf(dialog, "btnOK")->click();

    IPrefsQuery* prefs = api->MAPI_prefs();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->getProperty(578).toString(), "Tarnlow A");
    EXPECT_FALSE(QUuid(prefs->getProperty(574).toString()).isNull());
    EXPECT_FALSE(QUuid(prefs->getProperty(575).toString()).isNull());
    EXPECT_EQ(connection.latencyTriggers, 1);
    EXPECT_EQ(prefs->getProperty(560).toInt(), 0);
    EXPECT_TRUE(runUntil([this] { return online() == 2; }, 60000))
        << "online state " << online() << " after the heartbeat and the sync";
    ASSERT_NE(api->MAPI_getAutoSyncManager(), nullptr);
    EXPECT_EQ(api->MAPI_getAutoSyncManager()->state(), CAutoSyncManager::kStateTerminated);
    // The sync ran without its window.
    QWidget* syncWindow = nullptr;
    (void)api->MAPI_cs()->CS_isEditorOpened(kSyncInitClass, 7, &syncWindow);
    EXPECT_EQ(syncWindow, nullptr);
    EXPECT_GT(instrument->heartbeats(), 0u);
    EXPECT_TRUE(runUntil([this] { return fromMenu.isNull(); }, 5000)) << "OK closes the dialog";
}

// With a document nobody has touched yet, the instrument heard on the chosen ports opens the sync dialog of
// this add-on (entry 7, by the add-on's class id) instead of syncing without a window.
TEST_F(SetupEndToEnd, WithAFreshDocumentTheInstrumentHeardOpensTheAddOnsSyncDialog)
{
    QWidget* dialog = openFromMenu();
    ASSERT_NE(dialog, nullptr);
    QAbstractSlider* merged = sliderOf(dialog, "lstUSBPort");
    ASSERT_NE(merged, nullptr);
    const qsizetype entry = labelsOf(merged).indexOf(QStringLiteral("Tarnlow A"));
    ASSERT_GT(entry, 0);
    merged->setValue(static_cast<int>(entry));
    ASSERT_EQ(api->MAPI_preventOpenSyncDialog(false), 0);
    ASSERT_TRUE(api->editorObject()->freshDocument());
    buttonOf(dialog, "btnOK")->click();
    QWidget* syncWindow = nullptr;
    EXPECT_TRUE(runUntil(
        [&]
        {
            (void)api->MAPI_cs()->CS_isEditorOpened(kSyncInitClass, 7, &syncWindow);
            return syncWindow != nullptr;
        },
        60000))
        << "online state " << online();
    delete syncWindow;
}

TEST_F(SetupEndToEnd, NotAssignedShowsThatThePortsAreNotSetAndTheFlagIsFalse)
{
    SetupWindow* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    SetupUpper* panel = dialog->setupUpper;
    ASSERT_NE(panel, nullptr);
    const qsizetype entry = panel->lstUSBPort->labelList().indexOf(QStringLiteral("Tarnlow A"));
    ASSERT_GT(entry, 0);
    panel->lstUSBPort->setValue(static_cast<int>(entry));
    ASSERT_TRUE(panel->portEnable);
    panel->lstUSBPort->setValue(0);
    EXPECT_EQ(panel->lstUSBPort->shownText(), "Not Assigned");
    EXPECT_FALSE(panel->portEnable);
    EXPECT_TRUE(panel->lblMessage1->isHidden());
    EXPECT_FALSE(panel->lblMessage2->isHidden());
    // The alert shown is the picture that reads "Ports have not been properly set.".
    EXPECT_EQ(panel->lblMessage2->backgroundPixmap().toImage(),
              QImage(QStringLiteral(":/img/frul_txt_alert_2_setup.png"))
                  .convertToFormat(panel->lblMessage2->backgroundPixmap().toImage().format()));
}

} // namespace setup_end_to_end_test
