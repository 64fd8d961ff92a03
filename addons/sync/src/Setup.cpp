// The editor setup dialog: its controls, its preferences and OK.
#include "syncaddon/Setup.h"

#include <QSettings>
#include <QTimerEvent>
#include <QVariant>

#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "syncaddon/EnterHighlight.h"
#include "syncaddon/SetupUpper.h"
#include "utilities/FontAdjust.h"
#include "utilities/Helpers.h"
#include "widgets/Captions.h"

namespace setup_dialog
{

// Lower limit and starting value of the velocity field, so a fixed velocity of 0 cannot be entered
// there.
constexpr int kFirstVelocity = 1;
constexpr int kLastVelocity = 127;
constexpr int kVoiceMode = 0;
// The startup mode is stored as 0 or 5, while the list in the dialog uses 0 and 1. Loading and
// saving convert between the two.
constexpr int kMultiMode = 5;
const QPoint kSetupUpperPosition(225, 81);

// Part of the place where QSettings keeps the preferences. With a different text, accept() would
// use another settings location.
const char* applicationName()
{
    return "TarnlowEditor";
}

} // namespace setup_dialog

Setup::Setup(QWidget* parent) : QFrame(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(this);
    NS_Utilities::adjustFont(this);
    NS_Widgets::CCaptionLayer::install(this);
    txtVelocity->setRange(setup_dialog::kFirstVelocity, setup_dialog::kLastVelocity);
    txtVelocity->setValue(setup_dialog::kFirstVelocity);
    // Escape and Return go to cancel() and enter() rather than straight to the buttons, because an
    // open edit of the velocity field takes precedence.
    SyncDialogKeys::installShortcut(this, QStringLiteral("Escape"), SLOT(cancel()));
    SyncDialogKeys::installShortcut(this, QStringLiteral("Return"), SLOT(enter()));
    SyncDialogKeys::installShortcut(this, QStringLiteral("Enter"), SLOT(enter()));
    // The frame around OK stays visible: only its picture pulses.
    m_enter = std::make_unique<SyncEnterHighlight>(this, frameEnter);
}

Setup::~Setup() = default;

void Setup::initialize()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // The panel is a child of this dialog, which therefore deletes it. It is created here and not
    // in the constructor, so accept() has to test setupUpper before using it.
    setupUpper = new SetupUpper(this, memapi());
    setupUpper->move(setup_dialog::kSetupUpperPosition);
    setupUpper->show();
    loadPrefsFromMemAPI();
    setupUpper->loadPrefsFromMemAPI();
}

void Setup::terminate() {}

void Setup::loadPrefsFromMemAPI()
{
    R7QIMemAPI* api = memapi();
    IPrefsQuery* prefs = api ? api->MAPI_prefs() : nullptr;
    if (!prefs)
        return;
    // A value converted by toInt() is 0 when the property is missing or not a number, so such a
    // preference loads as off or as the first choice.
    auto value = [prefs](int key) { return prefs->getProperty(key).toInt(); };
    btnKnobGuid->setChecked(value(kPrefKnobGuide) != 0);
    lstKnobMouseControl->setValue(value(kPrefKnobMouseControl));
    lstSliderMouseControl->setValue(value(kPrefSliderMouseControl));
    lstIncDecAction->setValue(value(kPrefIncDecAction));
    (value(kPrefVelocityFix) != 0 ? btnVelocityFix : btnVelocityFree)->click();
    txtVelocity->setValue(value(kPrefFixedVelocity));
    // Any stored mode other than 0 shows as entry 1: a stored 5 loads as 1, and
    // savePrefsToMemAPI() turns that 1 back into 5.
    lstStartupMode->setValue(value(kPrefStartupMode) != 0 ? 1 : 0);
}

void Setup::savePrefsToMemAPI()
{
    R7QIMemAPI* api = memapi();
    IPrefsQuery* prefs = api ? api->MAPI_prefs() : nullptr;
    if (!prefs)
        return;
    (void)prefs->setProperty(kPrefKnobGuide, btnKnobGuid->isChecked());
    (void)prefs->setProperty(kPrefKnobMouseControl, lstKnobMouseControl->value());
    (void)prefs->setProperty(kPrefSliderMouseControl, lstSliderMouseControl->value());
    (void)prefs->setProperty(kPrefIncDecAction, lstIncDecAction->value());
    (void)prefs->setProperty(kPrefVelocityFix, btnVelocityFix->isChecked());
    (void)prefs->setProperty(kPrefFixedVelocity, txtVelocity->value());
    (void)prefs->setProperty(kPrefStartupMode, lstStartupMode->value() != 0 ? setup_dialog::kMultiMode
                                                                            : setup_dialog::kVoiceMode);
}

void Setup::accept()
{
    // Both groups of preferences go into the store before setDefaultPreferences() is called, so
    // that the call finds the new values of the dialog and of the port panel.
    savePrefsToMemAPI();
    if (setupUpper)
        (void)setupUpper->savePrefsToMemAPI();
    R7QIMemAPI* api = memapi();
    if (api)
    {
        if (IPrefsQuery* prefs = api->MAPI_prefs())
        {
            QSettings settings(QSettings::UserScope, QString::fromUtf8(NS_Utilities::settingsOrganization()),
                               QString::fromUtf8(setup_dialog::applicationName()));
            (void)prefs->setDefaultPreferences(settings);
        }
        api->MAPI_changeLatencyTrigger();
    }
    // Comes last: with WA_DeleteOnClose set, closing also schedules the deletion of the dialog.
    close();
}

void Setup::enter()
{
    // While the velocity is being typed, the key only finishes that entry; a second press is
    // needed to click OK.
    if (txtVelocity->isEditing())
        txtVelocity->acceptEditing();
    else
        btnOK->click();
}

void Setup::cancel()
{
    // In the same way the first Escape drops a velocity being typed and leaves the dialog open.
    if (txtVelocity->isEditing())
        txtVelocity->abortEditing();
    else
        btnCancel->click();
}

void Setup::timerEvent(QTimerEvent* event)
{
    if (!m_enter || !m_enter->timerEvent(event))
        QFrame::timerEvent(event);
}
