// The editor setup dialog: its controls, its preferences and OK.
#include "sync/Setup.h"

#include <QAction>
#include <QKeySequence>
#include <QPainter>
#include <QSettings>
#include <QTimerEvent>
#include <QVariant>

#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "sync/SetupUpper.h"
#include "utilities/FontAdjust.h"
#include "utilities/Helpers.h"

namespace setup_dialog
{

constexpr int kFirstVelocity = 1;
constexpr int kLastVelocity = 127;
constexpr int kEnterTickMilliseconds = 100;
constexpr int kVoiceMode = 0;
constexpr int kMultiMode = 5;
const QPoint kSetupUpperPosition(225, 81);

const char* applicationName()
{
    return "TarnlowEditor";
}

// The Enter picture at an opacity of g / 255 (its own transparent parts stay transparent).
QPixmap fade(const QPixmap& picture, int g)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(image.rect(), QColor(0, 0, 0, g));
    painter.end();
    return QPixmap::fromImage(image);
}

void installShortcut(QWidget* dialog, const QString& key, const char* slot)
{
    auto* action = new QAction(dialog);
    action->setShortcut(QKeySequence(key));
    QObject::connect(action, SIGNAL(triggered()), dialog, slot);
    dialog->addAction(action);
}

} // namespace setup_dialog

Setup::Setup(QWidget* parent) : QFrame(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(this);
    NS_Utilities::adjustFont(this);
    txtVelocity->setRange(setup_dialog::kFirstVelocity, setup_dialog::kLastVelocity);
    txtVelocity->setValue(setup_dialog::kFirstVelocity);
    setup_dialog::installShortcut(this, QStringLiteral("Escape"), SLOT(cancel()));
    setup_dialog::installShortcut(this, QStringLiteral("Return"), SLOT(enter()));
    setup_dialog::installShortcut(this, QStringLiteral("Enter"), SLOT(enter()));

    enterPixmap = QPixmap(QStringLiteral(":/img/frul_bak_enter.png"));
    for (int k = 1; k <= 9; ++k)
        enterFades[static_cast<std::size_t>(k - 1)] = setup_dialog::fade(enterPixmap, 256 * k / 11);
    enterTimerId = startTimer(setup_dialog::kEnterTickMilliseconds);
}

Setup::~Setup() = default;

void Setup::initialize()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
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
    auto value = [prefs](int key) { return prefs->getProperty(key).toInt(); };
    btnKnobGuid->setChecked(value(kPrefKnobGuide) != 0);
    lstKnobMouseControl->setValue(value(kPrefKnobMouseControl));
    lstSliderMouseControl->setValue(value(kPrefSliderMouseControl));
    lstIncDecAction->setValue(value(kPrefIncDecAction));
    (value(kPrefVelocityFix) != 0 ? btnVelocityFix : btnVelocityFree)->click();
    txtVelocity->setValue(value(kPrefFixedVelocity));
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
    close();
}

void Setup::enter()
{
    if (txtVelocity->isEditing())
        txtVelocity->acceptEditing();
    else
        btnOK->click();
}

void Setup::cancel()
{
    if (txtVelocity->isEditing())
        txtVelocity->abortEditing();
    else
        btnCancel->click();
}

void Setup::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != enterTimerId)
    {
        QFrame::timerEvent(event);
        return;
    }
    enterStep = enterStep <= 18 ? enterStep + 1 : 0;
    if (enterStep == 0)
        frameEnter->setBackgroundPixmap(enterPixmap);
    else if (enterStep <= 9)
        frameEnter->setBackgroundPixmap(enterFades[static_cast<std::size_t>(9 - enterStep)]);
    else if (enterStep == 10)
        frameEnter->setBackgroundPixmap(QPixmap());
    else
        frameEnter->setBackgroundPixmap(enterFades[static_cast<std::size_t>(enterStep - 11)]);
}
