// The MIDI port setup panel: construction, the sync rows, the port status, and the order of loading and
// saving its preferences. The port popups' own loading and saving live in SetupUpperPorts.cpp.
#include "syncaddon/SetupUpper.h"

#include <QUuid>
#include <QVariant>

#include "devicelink/MidiPortNameManager.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "r7qutils/R7QUtils.h"
#include "utilities/FontAdjust.h"
#include "widgets/Captions.h"

namespace setup_upper
{

// The editor's online state: kEditorState / kOnline, and its offline value.
using EditorAddresses::kEditorState;
using EditorAddresses::kOnline;
constexpr int kOffline = 0;

// The merged popup's place on the backgrounds of the hosts that integrate external instruments.
constexpr int kVstMergedPortY = 76;

// Returns a reference to a function-local static, which is built on the first call and stays valid
// afterwards, so callers may hold on to it.
const QString& fromInstrumentText()
{
    static const QString text = QStringLiteral("Tarnlow A / Tarnlow B > PC");
    return text;
}

const QString& toInstrumentText()
{
    static const QString text = QStringLiteral("PC > Tarnlow A / Tarnlow B");
    return text;
}

// Text that is not a valid UUID, an empty one included, gives the null QUuid. Two such values
// compare equal, so savePrefsToMemAPI() does not take them for a port change.
QUuid storedIdentity(IPrefsQuery& prefs, int key)
{
    return QUuid(prefs.getProperty(key).toString());
}

} // namespace setup_upper

const QColor SetupUpper::kRed(255, 0, 0);
const QColor SetupUpper::kTextColor(204, 102, 0);
// Matches a text that starts with an exclamation mark and a space: "! Port 1" matches, "Port 1!"
// does not.
const QRegularExpression SetupUpper::kIncompletePortRE(QStringLiteral("^! .*"));

SetupUpper::SetupUpper(QWidget* parent, R7QIMemAPI* api)
    : QFrame(parent), memAPI(api), currentArrow(nullptr), voiceArrow(nullptr), masterArrow(nullptr),
      portNameManager(api->MAPI_getMidiPortNameManager())
{
    portEnable = true;
    setupUi(this);
    NS_Utilities::adjustFont(this);
    NS_Widgets::CCaptionLayer::install(this);

    // The order matters: the port information is updated first, then the name manager renews its
    // names, and only then are the ports set from the preferences.
    if (IClientServices* services = memAPI->MAPI_cs())
    {
        (void)services->CS_updatePortInformation();
        if (portNameManager)
            portNameManager->renew();
        (void)memAPI->MAPI_setPortsFromPreferences();
    }

    arrowRight = QPixmap(QStringLiteral(":/img/frul_nsw_set_icon_r.png"));
    arrowLeft = QPixmap(QStringLiteral(":/img/frul_nsw_set_icon_l.png"));
    // The arrow pointers refer to the two pixmap members above. They must be set before the
    // signals are connected, since each redraw of a row dereferences its pointer.
    currentArrow = &arrowRight;
    voiceArrow = &arrowRight;
    masterArrow = &arrowRight;

    connect(btnUsbDetail, &QAbstractButton::toggled, this, &SetupUpper::updatePortType);
    connect(btnMaster, &QAbstractButton::toggled, this, &SetupUpper::setMasterOnOff);
    connect(btnCurrent, &QAbstractButton::toggled, this, &SetupUpper::setCurrentOnOff);
    connect(btnVoice, &QAbstractButton::toggled, this, &SetupUpper::setVoiceOnOff);
    // Only the PC button of each pair is connected. Choosing the other button unchecks it, and
    // toggled(false) then reports the opposite direction.
    connect(btnMasterPC, &QAbstractButton::toggled, this, &SetupUpper::setMasterDirection);
    connect(btnCurrentPC, &QAbstractButton::toggled, this, &SetupUpper::setCurrentDirection);
    connect(btnVoicePC, &QAbstractButton::toggled, this, &SetupUpper::setVoiceDirection);
    connect(btnMasterToggle, &QAbstractButton::pressed, this, &SetupUpper::toggleMasterDirection);
    connect(btnCurrentToggle, &QAbstractButton::pressed, this, &SetupUpper::toggleCurrentDirection);
    connect(btnVoiceToggle, &QAbstractButton::pressed, this, &SetupUpper::toggleVoiceDirection);
    for (CVPopup* port : {lstUSBPort, lstInpPort4, lstOutPort1, lstOutPort4})
        connect(port, &QAbstractSlider::valueChanged, this, &SetupUpper::dataPortChanged);
    const VSTHostType::HostType host = memAPI->MAPI_getVSTHostType();
    // The first input is offered only to the standalone host. Elsewhere it is hidden, and
    // dataPortChanged() leaves it out by the same test.
    if (host == VSTHostType::kStandaloneHost)
        connect(lstInpPort1, &QAbstractSlider::valueChanged, this, &SetupUpper::dataPortChanged);
    else
        lstInpPort1->hide();
    if (host == VSTHostType::kDAWHost)
    {
        lstUSBPort->move(lstUSBPort->x(), setup_upper::kVstMergedPortY);
        setupUpperBackground->setBackgroundPixmap(
            QPixmap(QStringLiteral(":/img/frul_vst_bak_set_and_sync.png")));
        usbBackground->setBackgroundPixmap(QPixmap(QStringLiteral(":/img/frul_vst_bak_usb.png")));
        usbDetailBackground->setBackgroundPixmap(
            QPixmap(QStringLiteral(":/img/frul_vst_bak_usb_detail.png")));
    }

    btnUsbDetail->setChecked(false);
    // A click that changes the button runs the direction slot of its row, which sets the text and
    // draws the arrow for the first time.
    btnMasterPC->click();
    btnCurrentPC->click();
    btnVoicePC->click();
    lblMessage1->hide();
    lblMessage2->hide();
    // Called directly because setChecked(false) on a button that is already off emits no
    // toggled(), and the page and port status would stay unset.
    updatePortType();
}

SetupUpper::~SetupUpper() = default;

bool SetupUpper::standalone() const
{
    return memAPI->MAPI_getVSTHostType() == VSTHostType::kStandaloneHost;
}

// The count value is listed so that the switch names it explicitly; it shares the final return
// with kOutput4, so each path yields a popup.
CVPopup* SetupUpper::popup(PortPopup which) const
{
    switch (which)
    {
    case kMerged:
        return lstUSBPort;
    case kInput1:
        return lstInpPort1;
    case kInput4:
        return lstInpPort4;
    case kOutput1:
        return lstOutPort1;
    case kOutput4:
    case kPortPopupCount:
        break;
    }
    return lstOutPort4;
}

bool SetupUpper::showsMissingPort(PortPopup which) const
{
    // A negative index means that no entry was appended for a missing port. With missing at 3, the
    // popup shows the missing port only while its value is 3.
    const int missing = m_choices[which].missing;
    return missing >= 0 && popup(which)->value() == missing;
}

// --- the sync rows ----------------------------------------------------------------------------------------

void SetupUpper::setRowOnOff(QWidget* row, CExpress* arrowElement, const QPixmap* arrow, bool isOn)
{
    // The pixmap holds two pictures: piece 1 of 2 is drawn for an active row, piece 0 for an
    // inactive one.
    arrowElement->setBackgroundPixmap(R7Q_Utils::extractPixmap(*arrow, isOn ? 1 : 0, 2));
    // The row's buttons lie over the arrow element, which paints into their frame.
    for (QObject* child : row->children())
        if (auto* button = qobject_cast<QAbstractButton*>(child))
            button->repaint();
}

void SetupUpper::setMasterOnOff(bool isOn)
{
    setRowOnOff(MasterBackground, labelMasterDirection, masterArrow, isOn);
}

void SetupUpper::setCurrentOnOff(bool isOn)
{
    setRowOnOff(currentBackground, labelCurrentDirection, currentArrow, isOn);
}

void SetupUpper::setVoiceOnOff(bool isOn)
{
    setRowOnOff(voiceBackground, labelVoiceDirection, voiceArrow, isOn);
}

// Takes the address of the row's arrow pointer because the pointer itself has to change. It is
// switched before the redraw, since the on/off method called at the end reads that member.
void SetupUpper::setRowDirection(const QPixmap** arrow, CLabelDisplay* text, COnOffButton* onOff, bool isPC)
{
    *arrow = isPC ? &arrowLeft : &arrowRight;
    text->setText(isPC ? setup_upper::fromInstrumentText() : setup_upper::toInstrumentText());
    // Redraws the arrow in the new direction.
    if (onOff == btnMaster)
        setMasterOnOff(onOff->isChecked());
    else if (onOff == btnCurrent)
        setCurrentOnOff(onOff->isChecked());
    else
        setVoiceOnOff(onOff->isChecked());
}

void SetupUpper::setMasterDirection(bool isPC)
{
    setRowDirection(&masterArrow, textMasterDirection, btnMaster, isPC);
}

void SetupUpper::setCurrentDirection(bool isPC)
{
    setRowDirection(&currentArrow, textCurrentDirection, btnCurrent, isPC);
}

void SetupUpper::setVoiceDirection(bool isPC)
{
    setRowDirection(&voiceArrow, textVoiceDirection, btnVoice, isPC);
}

// Clicks whichever button of the pair is not checked. The change then travels through toggled() to
// the direction slot, as if the user had chosen it.
void SetupUpper::toggleRow(CRadioButton* pc, CRadioButton* instrument)
{
    if (pc->isChecked())
        instrument->click();
    else
        pc->click();
}

void SetupUpper::toggleMasterDirection()
{
    toggleRow(btnMasterPC, btnMasterFerrule);
}

void SetupUpper::toggleCurrentDirection()
{
    toggleRow(btnCurrentPC, btnCurrentFerrule);
}

void SetupUpper::toggleVoiceDirection()
{
    toggleRow(btnVoicePC, btnVoiceFerrule);
}

// --- port mode and status ---------------------------------------------------------------------------------

void SetupUpper::updatePortType()
{
    stackPortTypeBackground->setCurrentIndex(btnUsbDetail->isChecked() ? 1 : 0);
    // dataPortChanged() repaints several popups one after another. With updates off those repaints
    // do nothing, and switching updates on again schedules a single one for the whole panel.
    setUpdatesEnabled(false);
    dataPortChanged();
    setUpdatesEnabled(true);
}

// The color follows the shown text: an exclamation mark anywhere in it gives red. This affects
// only the look; whether a port is missing is decided by showsMissingPort().
void SetupUpper::portChanged(CVPopup* pVPopup)
{
    pVPopup->setForegroundColor(pVPopup->shownText().contains(QLatin1Char('!')) ? kRed : kTextColor);
    pVPopup->updateErasePixmap();
    pVPopup->repaint();
}

// Recolors the popups of the active page and derives the port status from them. In detail mode
// only input 4 and output 4 count, and both must be above entry 0: input 2 with output 0 is
// neither missing nor usable, so the second message appears. With both above 0 and present, no
// message is shown.
void SetupUpper::dataPortChanged()
{
    bool missing = false;
    bool usable = false;
    if (btnUsbDetail->isChecked())
    {
        if (standalone())
            portChanged(lstInpPort1);
        portChanged(lstInpPort4);
        portChanged(lstOutPort1);
        portChanged(lstOutPort4);
        // Missing is the entry the panel appended for a stored port that is not present; a present port may
        // carry any characters in its name.
        missing = showsMissingPort(kInput4) || showsMissingPort(kOutput4);
        usable = !missing && lstInpPort4->value() > 0 && lstOutPort4->value() > 0;
    }
    else
    {
        portChanged(lstUSBPort);
        missing = showsMissingPort(kMerged);
        usable = !missing && lstUSBPort->value() > 0;
    }
    if (missing)
    {
        lblMessage1->show();
        lblMessage2->hide();
    }
    else
    {
        lblMessage1->hide();
        lblMessage2->setVisible(!usable);
    }
    // The signal goes out only when the status flips, so changing from one usable port to another
    // does not emit it. portEnable is updated first, so that receivers find the new value.
    if (usable != portEnable)
    {
        portEnable = usable;
        emit updatePortEnable();
    }
}

// --- loading and saving -----------------------------------------------------------------------------------

void SetupUpper::loadPrefsFromMemAPI()
{
    if (IPrefsQuery* prefs = memAPI->MAPI_prefs())
    {
        // The standalone host keeps its port mode under its own key, apart from the other hosts.
        // savePrefsToMemAPI() has to choose the key in the same way.
        const int mode = prefs->getProperty(standalone() ? kPrefStandalonePortMode : kPrefPortMode).toInt();
        // A mode this panel does not offer: the panel stays as it is.
        if (mode != 0 && mode != 1)
            return;
        btnUsbDetail->setChecked(mode == 1);

        auto isSet = [prefs](int key) { return prefs->getProperty(key).toInt() != 0; };
        lstDeviceNumber->setValue(prefs->getProperty(kPrefDeviceNumber).toInt());
        // The on state is set before the direction. If the click then changes the direction, the
        // row is redrawn from the on state already loaded; if it changes nothing, the row is
        // already right.
        btnMaster->setChecked(isSet(kPrefMasterOn));
        (isSet(kPrefMasterFromInstrument) ? btnMasterPC : btnMasterFerrule)->click();
        btnCurrent->setChecked(isSet(kPrefCurrentOn));
        (isSet(kPrefCurrentFromInstrument) ? btnCurrentPC : btnCurrentFerrule)->click();
        btnVoice->setChecked(isSet(kPrefVoiceOn));
        (isSet(kPrefVoiceFromInstrument) ? btnVoicePC : btnVoiceFerrule)->click();
        btnAutoStart->setChecked(isSet(kPrefAutoStart));
    }
    loadPortPrefsFromMemAPI();
    // Needed even after the popups were loaded, because a popup whose value stays the same emits
    // no valueChanged() and the status would not be computed again.
    dataPortChanged();
}

bool SetupUpper::savePrefsToMemAPI()
{
    if (IPrefsQuery* prefs = memAPI->MAPI_prefs())
    {
        const bool host1 = standalone();
        const bool detail = btnUsbDetail->isChecked();
        const int input4Key = host1 ? kPrefStandaloneInput4 : kPrefInput4;
        const int output4Key = host1 ? kPrefStandaloneOutput4 : kPrefOutput4;
        // Read before anything is written, since the calls below replace the stored values and the
        // comparison at the end needs the old ones.
        const QUuid input4Before = setup_upper::storedIdentity(*prefs, input4Key);
        const QUuid output4Before = setup_upper::storedIdentity(*prefs, output4Key);

        (void)prefs->setProperty(host1 ? kPrefStandalonePortMode : kPrefPortMode, detail ? 1 : 0);
        (void)prefs->setProperty(kPrefDeviceNumber, lstDeviceNumber->value());
        (void)prefs->setProperty(kPrefCurrentOn, btnCurrent->isChecked());
        (void)prefs->setProperty(kPrefCurrentFromInstrument, btnCurrentPC->isChecked());
        (void)prefs->setProperty(kPrefVoiceOn, btnVoice->isChecked());
        (void)prefs->setProperty(kPrefVoiceFromInstrument, btnVoicePC->isChecked());
        (void)prefs->setProperty(kPrefAutoStart, btnAutoStart->isChecked());
        (void)prefs->setProperty(kPrefMasterOn, btnMaster->isChecked());
        (void)prefs->setProperty(kPrefMasterFromInstrument, btnMasterPC->isChecked());

        if (IPrefsQuery* again = memAPI->MAPI_prefs())
        {
            // Only the popups of the active page are saved, so the choice made on the other page
            // does not reach the preferences here.
            if (detail)
                saveUSBDetailPrefs(again);
            else
                saveUSBMergedPrefs(again);
        }

        // The editor port changed: the instrument behind it must be found again before anything is sent.
        if (setup_upper::storedIdentity(*prefs, input4Key) != input4Before ||
            setup_upper::storedIdentity(*prefs, output4Key) != output4Before)
            (void)memAPI->MAPI_setIndParam(setup_upper::kEditorState, setup_upper::kOnline, 0,
                                           setup_upper::kOffline, memAPI->MAPI_dirtyAllFlags(nullptr),
                                           IMemAPI::ePostUpdate);
    }
    // Has to follow the writes above, as it sets the ports from the stored preferences. The result
    // tells whether that worked: a negative return value gives false.
    return memAPI->MAPI_setPortsFromPreferences() >= 0;
}
