/*
 * Runs what the effect pages share: the chorus and reverb columns, the connection diagram and the
 * sixteen part switches. The constructor wires the widgets, so that a selector press ends in the
 * page's own effectSelect and dial values reach the diagram. Once there is a memory API,
 * initialize adds one notifier per part, and their slots all end in updateConnectType. compareMode
 * moves the registered selectors between the page and the compare mask.
 */
#include "effects/EffectSuperClass.h"

#include <QLabel>
#include <QPixmap>

#include "effects/EffectConnection.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/Skins.h"
#include "widgets/ValuePopup.h"

namespace EffectSuperClassDetail
{

const char* const kPlainSwitchImage = ":/img/common/frul_nsw_1_l.png";
const char* const kVocoderSwitchImage = ":/img/common/frul_nsw_1_l_vco.png";
// A part's insertions in vocoder connection.
constexpr int kVocoderConnect = 3;

// Entry n must be the slot that passes index n: the slot names count from 1 and the indexes from
// 0, so entry 15 is updateConnectType16, which passes 15.
const char* const kConnectTypeSlots[16] = {
    SLOT(updateConnectType1()),  SLOT(updateConnectType2()),  SLOT(updateConnectType3()),
    SLOT(updateConnectType4()),  SLOT(updateConnectType5()),  SLOT(updateConnectType6()),
    SLOT(updateConnectType7()),  SLOT(updateConnectType8()),  SLOT(updateConnectType9()),
    SLOT(updateConnectType10()), SLOT(updateConnectType11()), SLOT(updateConnectType12()),
    SLOT(updateConnectType13()), SLOT(updateConnectType14()), SLOT(updateConnectType15()),
    SLOT(updateConnectType16())};

} // namespace EffectSuperClassDetail

EffectSuperClass::EffectSuperClass(MainEditorPageHost* mainEditor) : CPartEditor(mainEditor)
{
    setupUi(this);
    // click() also emits pressed, so keyboard focus entering a column selects its effect through
    // the pressed connections made below.
    connect(chorus, &CFocusFrame::hadFocus, selectChorus, &QAbstractButton::click);
    connect(chorus2, &CFocusFrame::hadFocus, selectChorus, &QAbstractButton::click);
    connect(reverb, &CFocusFrame::hadFocus, selectReverb, &QAbstractButton::click);

    appendEffectSelector(selectChorus);
    appendEffectSelector(selectReverb);

    // The page is the diagram's parent and deletes it.
    effectConnection = new EffectConnection(this);
    effectConnection->move(kEffectConnectionPoint);

    // Connected to pressed, not clicked, so the selection changes as the button goes down.
    connect(selectChorus, &QAbstractButton::pressed, this, &EffectSuperClass::effectSelectChorus);
    connect(selectReverb, &QAbstractButton::pressed, this, &EffectSuperClass::effectSelectReverb);

    // The diagram follows the chorus and reverb levels, pans and sends as the model delivers them.
    connect(dialChorusSend, &CDial::memoryAPIValueChange, effectConnection, &EffectConnection::setSendChorus);
    connect(dialChorusPan, &CDial::memoryAPIValueChange, effectConnection, &EffectConnection::setChorusPan);
    connect(dialChorusReturn, &CDial::memoryAPIValueChange, effectConnection,
            &EffectConnection::setChorusReturn);
    connect(dialChorusSendToReverb, &CDial::memoryAPIValueChange, effectConnection,
            &EffectConnection::setChorusToReverb);
    connect(dialReverbSend, &CDial::memoryAPIValueChange, effectConnection, &EffectConnection::setSendReverb);
    connect(dialReverbPan, &CDial::memoryAPIValueChange, effectConnection, &EffectConnection::setReverbPan);
    connect(dialReverbReturn, &CDial::memoryAPIValueChange, effectConnection,
            &EffectConnection::setReverbReturn);

    // A press on a category label opens its type list.
    connect(chorusCategory, SIGNAL(clicked()), chorusType, SLOT(openConfirm()));
    connect(reverbCategory, SIGNAL(clicked()), reverbType, SLOT(openConfirm()));

    COnOffButton* const partSwitches[16] = {
        insertionEffectSw1,  insertionEffectSw2,  insertionEffectSw3,  insertionEffectSw4,
        insertionEffectSw5,  insertionEffectSw6,  insertionEffectSw7,  insertionEffectSw8,
        insertionEffectSw9,  insertionEffectSw10, insertionEffectSw11, insertionEffectSw12,
        insertionEffectSw13, insertionEffectSw14, insertionEffectSw15, insertionEffectSw16};
    // Index i is part i + 1, the same index that connectTypeNotifier and vocoderConnect use.
    for (int i = 0; i < 16; ++i)
        connectTypeSw[i] = partSwitches[i];
}

EffectSuperClass::~EffectSuperClass()
{
    // Open lists, the panels' among them, are closed while the page is whole (closing one puts the pop-up's
    // spin part back, which needs the window it lies in).
    const QList<CVPopup*> popups = findChildren<CVPopup*>();
    for (CVPopup* popup : popups)
        popup->popupClose();
}

void EffectSuperClass::initialize(R7QIMemAPI* api)
{
    CPartEditor::initialize(api);
    // Without a memory API the notifiers stay null, and updateConnectType returns early for every
    // part.
    if (!memAPI)
        return;
    for (int n = 0; n < 16; ++n)
    {
        // The part is written as two upper-case hex digits: n = 10 gives "0A", so the address is
        // "0AkVoiceInsertionParam8/kConnectType".
        const QString address = QString::number(n, 16).toUpper().rightJustified(2, QLatin1Char('0')) +
                                QStringLiteral("kVoiceInsertionParam8/kConnectType");
        connectTypeNotifier[n] =
            CSimpleNotifier::Create(*memAPI, this, address, n, EffectSuperClassDetail::kConnectTypeSlots[n]);
    }
    // Reads each present value once, so the switches do not have to wait for a first change.
    for (int n = 0; n < 16; ++n)
        updateConnectType(n);
    memAPI->MAPI_assignServer(upperRightBackground, -1, -1, -1);
    MainEditorIEditorExtensions::setEffectCategoryTypeList(chorusType, memAPI, 0);
    MainEditorIEditorExtensions::setEffectCategoryTypeList(reverbType, memAPI, 0);
}

void EffectSuperClass::updateConnectType(int index)
{
    using namespace EffectSuperClassDetail;
    if (index < 0 || index >= 16 || !connectTypeNotifier[index])
        return;
    const bool vocoder = connectTypeNotifier[index]->getValue() == kVocoderConnect;
    // The image is replaced only when the vocoder state flips: connect type 1 to 2 changes
    // nothing, 2 to 3 loads the vocoder image. The flags start false, so a part that is not in
    // vocoder connection at first keeps the image its switch already has.
    if (vocoder == vocoderConnect[index])
        return;
    vocoderConnect[index] = vocoder;
    // Two states of 28 x 11 stacked; missing art shows the placeholder of that size.
    connectTypeSw[index]->setCombinedImage(NS_Widgets::skinPixmap(
        QString::fromLatin1(vocoder ? kVocoderSwitchImage : kPlainSwitchImage), QSize(28, 22)));
}

void EffectSuperClass::setPart(int newPart)
{
    // Lives to the end of the method, so it spans the re-binding, the selection and the diagram.
    LateUpdater guard(this);
    CPartEditor::setPart(newPart);
    // Passes the selection already in force, so a page that uses this setPart must not return
    // early on an unchanged selection.
    effectSelect(currentSelect);
    effectConnection->setPart(newPart);
}

void EffectSuperClass::restartUpdate()
{
    CPartEditor::restartUpdate();
    // A page's effectSelect may hide the stack while it switches panels; it comes back here, after
    // the base has resumed updates.
    stackEffectParam->show();
}

void EffectSuperClass::appendEffectSelector(COnOffButton* button)
{
    if (!button)
        return;
    QWidget* parent = button->parentWidget();
    if (parent && parent != this)
    {
        // Tests the button's own flag instead of isVisible(), so a button on a page not yet on
        // screen still counts as shown.
        const bool visible = !button->isHidden();
        QPoint position = button->pos();
        QWidget* ancestor = parent;
        while (ancestor && ancestor != this)
        {
            // Adds up the offsets of the frames in between: a button at (10, 5) in a frame at
            // (100, 50) on the page ends at (110, 55).
            position += ancestor->pos();
            ancestor = ancestor->parentWidget();
        }
        // If the walk ran out of parents, the button lies outside this page and is not moved, but
        // it still joins the list below.
        if (ancestor == this)
        {
            button->setParent(this);
            button->move(position);
            // setParent hides a widget, so one that was shown must be shown again.
            if (visible)
                button->show();
        }
    }
    effectSelectors.append(button);
}

// Copies the local position unchanged, which keeps the place on screen only if both parents share
// an origin. A null argument or an unchanged parent does nothing, so repeated calls are harmless.
void EffectSuperClass::selectButtonParentChange(COnOffButton* button, QWidget* parent)
{
    if (!button || !parent || !button->parentWidget() || button->parentWidget() == parent)
        return;
    const bool visible = !button->isHidden();
    const QPoint position = button->pos();
    button->setParent(parent);
    button->move(position);
    if (visible)
        button->show();
}

void EffectSuperClass::compareMode(bool on)
{
    if (on)
    {
        // The mask covers the page from (0, 0): a selector keeps its place on screen on the mask.
        CPartEditor::compareMode(true);
        // The base has run first, so the mask is up before the selectors move onto it.
        for (COnOffButton* selector : effectSelectors)
        {
            selectButtonParentChange(selector, compareMask);
            selector->raise();
        }
    }
    else
    {
        // Reverse order: the selectors leave the mask before the base takes it away, or they would
        // vanish with it as its children.
        for (COnOffButton* selector : effectSelectors)
            selectButtonParentChange(selector, this);
        CPartEditor::compareMode(false);
    }
    if (mainEditor)
    {
        // Repeated in both directions, once the selectors have their final parent.
        for (COnOffButton* selector : effectSelectors)
            mainEditor->disableKeyEvent(selector, false, QRect());
    }
}

// This slot and the next four take no argument, so a plain button signal can drive them; each
// passes its fixed value to the page's effectSelect.
void EffectSuperClass::effectSelectA()
{
    effectSelect(kEffectSelectA);
}

void EffectSuperClass::effectSelectB()
{
    effectSelect(kEffectSelectB);
}

void EffectSuperClass::effectSelectChorus()
{
    effectSelect(kEffectSelectChorus);
}

void EffectSuperClass::effectSelectReverb()
{
    effectSelect(kEffectSelectReverb);
}

void EffectSuperClass::effectSelectVocoder()
{
    effectSelect(kEffectSelectVocoder);
}

// clang-format off
void EffectSuperClass::updateConnectType1() { updateConnectType(0); }
void EffectSuperClass::updateConnectType2() { updateConnectType(1); }
void EffectSuperClass::updateConnectType3() { updateConnectType(2); }
void EffectSuperClass::updateConnectType4() { updateConnectType(3); }
void EffectSuperClass::updateConnectType5() { updateConnectType(4); }
void EffectSuperClass::updateConnectType6() { updateConnectType(5); }
void EffectSuperClass::updateConnectType7() { updateConnectType(6); }
void EffectSuperClass::updateConnectType8() { updateConnectType(7); }
void EffectSuperClass::updateConnectType9() { updateConnectType(8); }
void EffectSuperClass::updateConnectType10() { updateConnectType(9); }
void EffectSuperClass::updateConnectType11() { updateConnectType(10); }
void EffectSuperClass::updateConnectType12() { updateConnectType(11); }
void EffectSuperClass::updateConnectType13() { updateConnectType(12); }
void EffectSuperClass::updateConnectType14() { updateConnectType(13); }
void EffectSuperClass::updateConnectType15() { updateConnectType(14); }
void EffectSuperClass::updateConnectType16() { updateConnectType(15); }
// clang-format on
