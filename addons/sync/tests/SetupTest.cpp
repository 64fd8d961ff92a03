// The editor setup dialog: its first look from fresh preferences, what OK stores and writes, what Cancel,
// the close button and Escape leave alone, and Return and Escape while the velocity is being typed.
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "SetupTestSupport.h"
#include "syncaddon/Setup.h"
#include "syncaddon/SetupUpper.h"
#include "syncaddon/SyncInitAddOn.h"
#include "utilities/Helpers.h"

namespace setup_test
{

using setup_test_support::Editor;

// The user's settings in a folder of the test's own.
class SettingsFolder
{
public:
    // setPath acts on the whole process and on QSettings objects made after the call, so a test
    // declares its folder before the Editor and the dialog.
    SettingsFolder() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path()); }
    ~SettingsFolder() = default;
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    // The keys the editor's settings hold.
    QStringList keys() const
    {
        // A new QSettings for each call, made after the redirection, reads what the dialog has
        // written under the same organisation and application name.
        QSettings settings(QSettings::UserScope, QString::fromUtf8(NS_Utilities::settingsOrganization()),
                           QStringLiteral("TarnlowEditor"));
        return settings.allKeys();
    }
    QVariant value(const QString& key) const
    {
        QSettings settings(QSettings::UserScope, QString::fromUtf8(NS_Utilities::settingsOrganization()),
                           QStringLiteral("TarnlowEditor"));
        return settings.value(key);
    }

private:
    // The folder is removed with this object, so every test, and every turn of a loop that makes
    // its own, starts without stored keys.
    QTemporaryDir m_dir;
};

// The dialog with the memory API that the binding template would hand it.
class TestSetup final : public Setup
{
public:
    explicit TestSetup(R7QIMemAPI* api) : Setup(nullptr), m_api(api) {}
    R7QIMemAPI* memapi() override { return m_api; }

private:
    R7QIMemAPI* m_api;
};

// A dialog made and initialised as the add-on does it; it deletes itself when it closes.
QPointer<TestSetup> open(Editor& editor)
{
    // Nothing owns the dialog while it is open. The returned QPointer becomes null when the dialog
    // is deleted, which is what gone() looks at.
    auto* dialog = new TestSetup(editor.api);
    dialog->initialize();
    return dialog;
}

// Runs the deferred deletions: a closed dialog is gone afterwards.
bool gone(const QPointer<TestSetup>& dialog)
{
    // No event loop runs in these tests, so a deleteLater() would stay pending. Sending just this
    // kind of event carries out the deletions and leaves other posted events waiting; a dialog
    // that was not closed survives it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return dialog.isNull();
}

// For tests that leave the dialog open: it has to go before the Editor gives up the API. Deleting
// a null pointer does nothing, so a dialog already gone does no harm.
void dispose(QPointer<TestSetup>& dialog)
{
    delete dialog.data();
}

// Opens the velocity's typing box and types a number into it.
void typeVelocity(Setup& dialog, const QString& number)
{
    // sendEvent delivers the double click at once, so the typing box can be looked for in the next
    // statement. The ASSERT macros return from the function they stand in, which is why this
    // helper returns nothing.
    const QPointF centre(dialog.txtVelocity->rect().center());
    QMouseEvent press(QEvent::MouseButtonDblClick, centre, dialog.txtVelocity->mapToGlobal(centre),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.txtVelocity, &press);
    ASSERT_TRUE(dialog.txtVelocity->isEditing());
    auto* box = dialog.txtVelocity->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    // This only fills the box. The velocity keeps its old value until enter() commits the text or
    // cancel() drops it.
    box->setText(number);
}

TEST(SetupDialog, FreshPreferencesOpenWithTheirDefaults)
{
    Editor editor;
    QPointer<TestSetup> dialog = open(editor);
    EXPECT_TRUE(dialog->btnKnobGuid->isChecked());
    EXPECT_EQ(dialog->lstKnobMouseControl->shownText(), "Circular");
    EXPECT_EQ(dialog->lstSliderMouseControl->shownText(), "Jump");
    EXPECT_EQ(dialog->lstIncDecAction->shownText(), "Inc / Dec");
    EXPECT_TRUE(dialog->btnVelocityFree->isChecked());
    EXPECT_FALSE(dialog->btnVelocityFix->isChecked());
    EXPECT_EQ(dialog->txtVelocity->value(), 100);
    EXPECT_EQ(dialog->lstStartupMode->shownText(), "Multi");
    ASSERT_NE(dialog->setupUpper, nullptr);
    // The panel is a child of the dialog, so this position is in the dialog's coordinates.
    EXPECT_EQ(dialog->setupUpper->pos(), QPoint(225, 81));
    EXPECT_EQ(dialog->setupUpper->parentWidget(), dialog.data());
    EXPECT_EQ(dialog->size(), QSize(1014, 655));
    EXPECT_EQ(dialog->contextMenuPolicy(), Qt::NoContextMenu);
    dispose(dialog);
}

TEST(SetupDialog, StoredValuesOpenAsTheirChoices)
{
    struct Case
    {
        int startup;
        const char* startupText;
        int fix;
        int velocity;
        int shownVelocity;
    };
    // The cases cover the edges: startup 3 and 5 both show Multi, any fix other than 0 counts as
    // fixed, and the velocity is held within its range, so 200 shows as 127 and 0 as 1.
    for (const Case& c :
         {Case{0, "Voice", 1, 64, 64}, Case{3, "Multi", 7, 200, 127}, Case{5, "Multi", 0, 0, 1}})
    {
        // A new Editor for each case, so no preference carries over from the one before.
        Editor editor;
        (void)editor.prefs->setProperty(567, c.startup);
        (void)editor.prefs->setProperty(530, c.fix);
        (void)editor.prefs->setProperty(531, c.velocity);
        (void)editor.prefs->setProperty(517, 2);
        (void)editor.prefs->setProperty(518, 3);
        (void)editor.prefs->setProperty(540, 0);
        (void)editor.prefs->setProperty(520, false);
        QPointer<TestSetup> dialog = open(editor);
        EXPECT_EQ(dialog->lstStartupMode->shownText(), c.startupText) << c.startup;
        EXPECT_EQ(dialog->btnVelocityFix->isChecked(), c.fix != 0) << c.fix;
        EXPECT_EQ(dialog->btnVelocityFree->isChecked(), c.fix == 0) << c.fix;
        EXPECT_EQ(dialog->txtVelocity->value(), c.shownVelocity) << c.velocity;
        // These four stored values differ from the defaults Circular, Jump, Inc / Dec and checked,
        // so the expected choices cannot appear unless the preferences were read.
        EXPECT_EQ(dialog->lstKnobMouseControl->shownText(), "Linear");
        EXPECT_EQ(dialog->lstSliderMouseControl->shownText(), "Relative");
        EXPECT_EQ(dialog->lstIncDecAction->shownText(), "Inc / Inc");
        EXPECT_FALSE(dialog->btnKnobGuid->isChecked());
        dispose(dialog);
    }
}

TEST(SetupDialog, OkStoresEveryChoiceWritesTheSettingsAndCloses)
{
    SettingsFolder settings;
    Editor editor;
    QPointer<TestSetup> dialog = open(editor);
    // Every control is moved away from its default, so a choice that OK forgets to store shows up
    // as a wrong value below.
    dialog->btnKnobGuid->setChecked(false);
    dialog->lstKnobMouseControl->setValue(1);
    dialog->lstSliderMouseControl->setValue(2);
    dialog->lstIncDecAction->setValue(3);
    dialog->btnVelocityFix->click();
    // Out of range on purpose: 300 has to arrive in the preferences as 127.
    dialog->txtVelocity->setValue(300);
    dialog->lstStartupMode->setValue(0);
    dialog->setupUpper->lstDeviceNumber->setValue(15);
    // Drops whatever opening the dialog logged, so the comparison below sees only the calls that
    // OK makes.
    editor.api->log.clear();
    dialog->btnOK->click();

    const auto& prefs = *editor.prefs;
    EXPECT_EQ(prefs.getProperty(520), QVariant(false));
    EXPECT_EQ(prefs.getProperty(517), QVariant(1));
    EXPECT_EQ(prefs.getProperty(518), QVariant(2));
    EXPECT_EQ(prefs.getProperty(540), QVariant(3));
    EXPECT_EQ(prefs.getProperty(530), QVariant(true));
    EXPECT_EQ(prefs.getProperty(531), QVariant(127)) << "the velocity stays within 1 .. 127";
    EXPECT_EQ(prefs.getProperty(567), QVariant(0));
    EXPECT_EQ(prefs.getProperty(0), QVariant(15)) << "the port panel is stored with the dialog";
    // In the settings a key is the property's number behind "/preferences/enum". The values are
    // compared through toInt() because a settings file may give them back as text.
    EXPECT_EQ(settings.value("/preferences/enum567").toInt(), 0);
    EXPECT_EQ(settings.value("/preferences/enum531").toInt(), 127);
    // The whole log is compared, so the order counts, and an extra or repeated call would fail as
    // well.
    EXPECT_EQ(editor.api->log, (std::vector<std::string>{"ports", "latency"}));
    // Comes last because closing only schedules the deletion; this call carries it out.
    EXPECT_TRUE(gone(dialog));
}

TEST(SetupDialog, MultiStoresFiveAndOkWritesTheSettingsEvenUnchanged)
{
    SettingsFolder settings;
    Editor editor;
    QPointer<TestSetup> dialog = open(editor);
    dialog->accept();
    EXPECT_EQ(editor.prefs->getProperty(567), QVariant(5));
    // The value alone could be a default that getProperty returns; isSet shows that it was really
    // stored.
    EXPECT_TRUE(editor.isSet(567));
    EXPECT_EQ(settings.value("/preferences/enum567").toInt(), 5);
    // Neither 520 nor 540 was touched; they are written with their opening values, checked and Inc
    // / Dec.
    EXPECT_EQ(settings.value("/preferences/enum520").toInt(), 1);
    EXPECT_EQ(settings.value("/preferences/enum540").toInt(), 1);
    EXPECT_TRUE(gone(dialog));
}

TEST(SetupDialog, CancelTheCloseButtonAndEscapeLeaveEveryPreferenceAlone)
{
    enum Way
    {
        kCancel,
        kClose,
        kEscape
    };
    // Each way gets its own settings folder, Editor and dialog, so a leak through one of them
    // cannot hide behind another.
    for (Way way : {kCancel, kClose, kEscape})
    {
        SettingsFolder settings;
        Editor editor;
        QPointer<TestSetup> dialog = open(editor);
        // There has to be something to lose: controls of the dialog and of the port panel are
        // changed before it closes.
        dialog->btnKnobGuid->setChecked(false);
        dialog->lstStartupMode->setValue(0);
        dialog->btnVelocityFix->click();
        dialog->setupUpper->lstDeviceNumber->setValue(9);
        dialog->setupUpper->btnAutoStart->setChecked(false);
        editor.api->log.clear();
        if (way == kCancel)
            dialog->btnCancel->click();
        else if (way == kClose)
            dialog->btnClose->click();
        else
            dialog->cancel();
        // The deletion runs before the checks, so anything stored while the dialog is being
        // destroyed would be caught too.
        EXPECT_TRUE(gone(dialog)) << way;
        // isSet is asked rather than the value, because writing back an unchanged default would
        // also break the rule.
        for (int key : {0, 517, 518, 520, 530, 531, 540, 566, 567})
            EXPECT_FALSE(editor.isSet(key)) << way << " key " << key;
        EXPECT_TRUE(settings.keys().isEmpty()) << way;
        EXPECT_TRUE(editor.api->log.empty()) << way;
    }
}

TEST(SetupDialog, ReturnWhileTypingCommitsTheVelocityAndASecondReturnStoresAndCloses)
{
    SettingsFolder settings;
    Editor editor;
    QPointer<TestSetup> dialog = open(editor);
    typeVelocity(*dialog, "64");
    dialog->enter();
    // gone() has run the pending deletions, so a false answer means that the first Return did not
    // even schedule a close.
    EXPECT_FALSE(gone(dialog)) << "the first Return only ends the typing";
    EXPECT_FALSE(dialog->txtVelocity->isEditing());
    EXPECT_EQ(dialog->txtVelocity->value(), 64);
    // The typed 64 is in the control but not yet in the preferences; only the second Return stores
    // it.
    EXPECT_FALSE(editor.isSet(531));
    dialog->enter();
    EXPECT_TRUE(gone(dialog));
    EXPECT_EQ(editor.prefs->getProperty(531), QVariant(64));
}

TEST(SetupDialog, EscapeWhileTypingDropsTheTextAndASecondEscapeClosesWithoutStoring)
{
    SettingsFolder settings;
    Editor editor;
    QPointer<TestSetup> dialog = open(editor);
    typeVelocity(*dialog, "64");
    dialog->cancel();
    EXPECT_FALSE(gone(dialog));
    EXPECT_FALSE(dialog->txtVelocity->isEditing());
    // Back to 100, the value from before the typing, and not the 64 left in the box.
    EXPECT_EQ(dialog->txtVelocity->value(), 100);
    dialog->cancel();
    EXPECT_TRUE(gone(dialog));
    EXPECT_FALSE(editor.isSet(531));
    EXPECT_TRUE(settings.keys().isEmpty());
}

TEST(SetupDialog, WithoutPreferencesOkStoresNothingButStillTellsTheHostAndCloses)
{
    SettingsFolder settings;
    Editor editor;
    // Taken away before the dialog opens, so neither loading nor storing finds any preferences.
    editor.api->prefs = nullptr;
    QPointer<TestSetup> dialog = open(editor);
    EXPECT_EQ(dialog->txtVelocity->value(), 1) << "the form's first value";
    editor.api->log.clear();
    dialog->accept();
    // The fake logs "ports" before it looks for preferences, so the call is seen here although it
    // returns an error.
    EXPECT_EQ(editor.api->log, (std::vector<std::string>{"ports", "latency"}));
    EXPECT_TRUE(settings.keys().isEmpty());
    EXPECT_TRUE(gone(dialog));
}

TEST(SetupDialog, TheEscapeReturnAndEnterKeysAreTheDialogsActions)
{
    Editor editor;
    QPointer<TestSetup> dialog = open(editor);
    QStringList keys;
    for (QAction* action : dialog->actions())
        keys.append(action->shortcut().toString());
    // actions() lists them in the order they were added, so the order is checked too. Return is
    // the main key and Enter the one on the number pad; Qt treats them as two keys.
    EXPECT_EQ(keys, (QStringList{"Esc", "Return", "Enter"}));
    dispose(dialog);
}

// The setup dialog keeps nothing with the add-on: destroyed, it leaves the kept choices alone, and one that
// outlives the add-on's last Release still stores and closes (the address sanitizer reports any use of the
// freed add-on).
TEST(SetupDialog, TheAddOnsSetupDialogKeepsNoStateAndMayOutliveTheAddOn)
{
    SettingsFolder settings;
    Editor editor;
    // On the heap, because the last Release frees the add-on itself.
    auto* addOn = new SyncInitAddOn;
    ASSERT_EQ(addOn->GP_initialize(editor.api, &editor.services), 0);
    // This first dialog is deleted before it was ever initialised; after that the add-on must
    // still report none of its three kept states.
    delete addOn->GP_create(3, nullptr);
    EXPECT_FALSE(addOn->hasMixingState());
    EXPECT_FALSE(addOn->hasPartState());
    EXPECT_FALSE(addOn->hasBulkState());

    QPointer<QWidget> dialog = addOn->GP_create(3, nullptr);
    auto* setup = dynamic_cast<::Setup*>(dialog.data());
    ASSERT_NE(setup, nullptr);
    IEditorExtensions* face = addOn->GP_extension(dialog, nullptr);
    ASSERT_NE(face, nullptr);
    // The port panel is made in this step, as the check of setupUpper after it shows.
    ASSERT_EQ(face->EX_postInitialize(editor.api), 0);
    ASSERT_NE(setup->setupUpper, nullptr);
    dialog->show();
    // A result of 0 means that this was the last reference, so everything below runs with the
    // add-on gone and the dialog still open.
    EXPECT_EQ(addOn->Release(), 0u);
    setup->lstStartupMode->setValue(0);
    setup->btnOK->click();
    // gone() takes a QPointer to TestSetup, and this dialog was made by the add-on, so the
    // deletions are run directly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(editor.prefs->getProperty(567), QVariant(0));
}

} // namespace setup_test
