/*
 * Initializes the voice of the editor's selected part, either a normal voice by elements or a drum
 * voice by keys. initialize() reads the voice type, hides the background that does not apply and
 * sets up a notifier that calls buttonChanged() when the type changes. buttonChanged() decides
 * whether the start button is shown, and accept() relies on that before it sends the selection to
 * MAPI_voiceInitNormal() or MAPI_voiceInitDrum(). The drum keyboard also plays: keyboardOn() and
 * keyboardOff() send MIDI notes and keep at most one note sounding, and terminate() releases a
 * note that is still held.
 */
#include "syncaddon/InitPart.h"

#include <QApplication>
#include <QTimerEvent>
#include <QVariant>

#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "syncaddon/EnterHighlight.h"
#include "utilities/FontAdjust.h"
#include "utilities/Helpers.h"
#include "widgets/Captions.h"
#include "widgets/Express.h"

namespace InitPart_cpp
{
using EditorAddresses::kEditorState;
using EditorAddresses::kSelectPart;
// kReceiveChannel of kMultiPartParam8, per part.
constexpr short kMultiPart = 50;
constexpr short kReceiveChannel = 2;
constexpr int kVelocityFix = 530;
constexpr int kFixedVelocity = 531;
// MIDI note of the first drum key. Key index i is read from the keyboard as note 24 + i, so index
// 0 is note 24 and index 12 is note 36.
constexpr int kFirstDrumNote = 24;
} // namespace InitPart_cpp
using EditorAddresses::kMode;
using InitPart_cpp::kFirstDrumNote;
using InitPart_cpp::kFixedVelocity;
using InitPart_cpp::kMultiPart;
using InitPart_cpp::kReceiveChannel;
using InitPart_cpp::kVelocityFix;

InitPart::InitPart(QWidget* parent) : QFrame(parent)
{
    setupUi(this);
    NS_Widgets::CCaptionLayer::install(this);
    frameEnter = new CExpress(setupBackground);
    frameEnter->setObjectName(QStringLiteral("frameEnter"));
    frameEnter->setGeometry(QRect(449, 447, 45, 21));
    frameEnter->setBackgroundPixmap(QPixmap(QStringLiteral(":/img/frul_bak_enter.png")));
    NS_Utilities::adjustFont(this);

    // The first selection, before the connections so that it raises no buttonChanged().
    allOnOff(true);

    connect(btnClear, SIGNAL(clicked()), this, SLOT(clearClicked()));
    connect(btnAll, SIGNAL(clicked()), this, SLOT(allClicked()));
    connect(btnCommon, SIGNAL(toggled(bool)), this, SLOT(buttonChanged()));
    connect(btnWave, SIGNAL(toggled(bool)), this, SLOT(buttonChanged()));
    connect(btnsElement, SIGNAL(onOffChanged()), this, SLOT(buttonChanged()));
    connect(drumkeySelectKeyboard, SIGNAL(elementOnOffChanged()), this, SLOT(buttonChanged()));
    connect(drumkeySelectKeyboard, SIGNAL(keyOn(int, int)), this, SLOT(keyboardOn(int, int)));
    connect(drumkeySelectKeyboard, SIGNAL(keyOff(int, int)), this, SLOT(keyboardOff(int, int)));

    SyncDialogKeys::installDialogShortcuts(this);
    m_enter = std::make_unique<SyncEnterHighlight>(this, frameEnter);
}

// Kept in the source file because m_enter owns a SyncEnterHighlight, whose full type is known here
// through the include.
InitPart::~InitPart() = default;

void InitPart::allOnOff(bool on)
{
    btnWave->setChecked(on);
    btnCommon->setChecked(on);
    btnsElement->setAllButtonOn(on);
    drumkeySelectKeyboard->allOnOff(on);
}

void InitPart::allClicked()
{
    allOnOff(true);
}

void InitPart::clearClicked()
{
    allOnOff(false);
}

void InitPart::saveState(KeepState& state) const
{
    state.common = btnCommon->isChecked();
    state.wave = btnWave->isChecked();
    const QList<bool> elements = btnsElement->states();
    // The bounds test comes first, so an element for which the button row reports no state is
    // saved as off instead of being read past the end of the list.
    for (int i = 0; i < kElementCount; ++i)
        state.element[i] = i < elements.size() && elements.at(i);
    for (int i = 0; i < kDrumKeyCount; ++i)
        state.key[i] = drumkeySelectKeyboard->getElementOnOffStateValue(kFirstDrumNote + i) == 1;
}

void InitPart::loadState(const KeepState& state)
{
    btnCommon->setChecked(state.common);
    btnWave->setChecked(state.wave);
    for (int i = 0; i < kElementCount; ++i)
        btnsElement->setOn(state.element[i], i);
    for (int i = 0; i < kDrumKeyCount; ++i)
        drumkeySelectKeyboard->setElementOnOff(i, state.key[i]);
}

void InitPart::initialize()
{
    R7QIMemAPI* api = memapi();
    if (!api)
        return;
    // Mode 0 gets the voice background, any other mode the multi background.
    const int mode = api->MAPI_getIndParam(InitPart_cpp::kEditorState, kMode, 0, false, nullptr);
    setupBackground->setBackgroundPixmap(QPixmap(mode == 0
                                                     ? QStringLiteral(":/img/frul_bak_voi_voi_init.png")
                                                     : QStringLiteral(":/img/frul_bak_voi_mul_init.png")));
    const int part =
        api->MAPI_getIndParam(InitPart_cpp::kEditorState, InitPart_cpp::kSelectPart, 0, false, nullptr);
    // The notifier is bound to the part selected at this moment; a later change of the selection
    // does not move it to another part.
    m_voiceTypeNotifier = CSimpleNotifier::Create(*api, this, QStringLiteral("FEkVoiceCommon/kType"), part,
                                                  SLOT(buttonChanged()));
    // The type seen at opening is remembered. It fixes which selection is on screen, and
    // buttonChanged() compares the live value with it. Without a notifier the type counts as 0, a
    // normal voice.
    m_voiceType = m_voiceTypeNotifier ? m_voiceTypeNotifier->getValue() : 0;
    if (m_voiceType != 0)
        elementBackground->hide();
    else
        drumkeyBackground->hide();
    // Called directly because the constructor made its selection before the connections existed,
    // so the start button has not been matched to it yet.
    buttonChanged();
}

// Without this a key still pressed when the dialog ends would leave its note sounding on the
// instrument.
void InitPart::terminate()
{
    if (m_keyOnActive)
        keyboardOff(m_keyOnNote, 0);
}

bool InitPart::anyKeyMarked() const
{
    for (int i = 0; i < kDrumKeyCount; ++i)
        if (drumkeySelectKeyboard->getElementOnOffStateValue(kFirstDrumNote + i) == 1)
            return true;
    return false;
}

bool InitPart::anyElementOn() const
{
    for (bool on : btnsElement->states())
        if (on)
            return true;
    return false;
}

// Shows the start button for a selection that fits the voice. Common alone is enough; wave is
// offered only together with a marked key or an element.
void InitPart::buttonChanged()
{
    bool any = false;
    // If the voice type changes while the dialog is open, say from 0 to 1, the visible element
    // buttons no longer fit the voice. The start button then disappears, and accept() refuses as
    // well.
    if (m_voiceTypeNotifier && m_voiceTypeNotifier->getValue() == m_voiceType)
    {
        const bool selected = m_voiceType != 0 ? anyKeyMarked() : anyElementOn();
        any = btnCommon->isChecked() || selected;
        btnWave->setVisible(selected);
    }
    btnStart->setVisible(any);
    frameEnter->setVisible(any);
}

void InitPart::accept()
{
    // The visibility set by buttonChanged() doubles as the permission to run, which matters when
    // accept() is reached through a shortcut.
    if (btnStart->isHidden())
        return;
    if (!NS_Utilities::mainThreadRunning())
    {
        // Off the GUI thread the dialog only closes, and a widget closes on its own thread.
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
        return;
    }
    R7QIMemAPI* api = memapi();
    if (!api)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int part =
        api->MAPI_getIndParam(InitPart_cpp::kEditorState, InitPart_cpp::kSelectPart, 0, false, nullptr);
    // Must test the same m_voiceType that initialize() used to choose the background, so that the
    // array sent comes from the controls the user could see.
    if (m_voiceType != 0)
    {
        bool keys[kDrumKeyCount] = {};
        for (int i = 0; i < kDrumKeyCount; ++i)
            keys[i] = drumkeySelectKeyboard->getElementOnOffStateValue(kFirstDrumNote + i) == 1;
        (void)api->MAPI_voiceInitDrum(part, false, btnWave->isChecked(), btnCommon->isChecked(), keys);
    }
    else
    {
        bool elements[kElementCount] = {};
        const QList<bool> states = btnsElement->states();
        for (int i = 0; i < kElementCount; ++i)
            elements[i] = i < states.size() && states.at(i);
        (void)api->MAPI_voiceInitNormal(part, false, btnWave->isChecked(), btnCommon->isChecked(), elements);
    }
    QApplication::restoreOverrideCursor();
    close();
}

// Gives the velocity to send: the fixed one from the preferences when fixing is on, otherwise the
// given one. The result is limited to 0 to 127, so 200 becomes 127.
int InitPart::velocityFor(int velocity)
{
    R7QIMemAPI* api = memapi();
    IPrefsQuery* prefs = api ? api->MAPI_prefs() : nullptr;
    if (prefs && prefs->getProperty(kVelocityFix).toInt() != 0)
        velocity = prefs->getProperty(kFixedVelocity).toInt();
    // A data byte above 127 would read as a status byte on the wire.
    return qBound(0, velocity, 127);
}

void InitPart::keyboardOn(int note, int velocity)
{
    // Only one note is tracked, so the previous one is released before its number and channel are
    // overwritten below; otherwise it could no longer be switched off.
    if (m_keyOnActive)
        keyboardOff(m_keyOnNote, velocity);
    R7QIMemAPI* api = memapi();
    if (!api)
        return;
    velocity = velocityFor(velocity);
    const int part =
        api->MAPI_getIndParam(InitPart_cpp::kEditorState, InitPart_cpp::kSelectPart, 0, false, nullptr);
    const int channel =
        api->MAPI_getIndParam(kMultiPart, kReceiveChannel, static_cast<short>(part), false, nullptr);
    // Note-on status: 0x90 with the channel in the low four bits, counted from 0. Channel 9 gives
    // 0x99.
    const unsigned char message[3] = {static_cast<unsigned char>(0x90 | (channel & 0x0F)),
                                      static_cast<unsigned char>(note), static_cast<unsigned char>(velocity)};
    (void)api->MAPI_writeMIDI(message, 3);
    m_keyOnActive = true;
    // The channel is remembered because the receive channel or the selected part may change before
    // the key is released, and the note-off has to reach the channel that got the note-on.
    m_keyOnChannel = channel;
    m_keyOnNote = note;
}

void InitPart::keyboardOff(int note, int velocity)
{
    // Releasing a different note than the tracked one first releases the tracked one. The inner
    // call passes m_keyOnNote itself, so this condition is false there and the recursion ends
    // after one level.
    if (m_keyOnActive && note != m_keyOnNote)
        keyboardOff(m_keyOnNote, 0);
    R7QIMemAPI* api = memapi();
    if (!api)
        return;
    velocity = velocityFor(velocity);
    const unsigned char message[3] = {static_cast<unsigned char>(0x80 | (m_keyOnChannel & 0x0F)),
                                      static_cast<unsigned char>(note), static_cast<unsigned char>(velocity)};
    (void)api->MAPI_writeMIDI(message, 3);
    m_keyOnActive = false;
}

void InitPart::timerEvent(QTimerEvent* event)
{
    if (!m_enter || !m_enter->timerEvent(event))
        QFrame::timerEvent(event);
}
