/*
 * Builds and runs the effect page of the audio-input parts on top of the general effect page. The
 * constructor removes the inherited widgets these parts do not use and adds the output panel, the
 * insertion panel and the three parameter pages; initialize then connects them to the memory API.
 * Changes of part, mode, output select or insertion switch all lead to widgetShowHide, which sets
 * what is visible and which wiring picture is drawn. It finishes by passing the current selection
 * to effectSelect, so a selection whose selector has just been hidden moves to the chorus.
 */
#include "effects/ADzNetEffect.h"

#include <QLabel>
#include <QPixmap>

#include "effects/EffectADInsertion.h"
#include "effects/EffectConnection.h"
#include "effects/EffectParamSystem.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace ADzNetEffect_cpp
{

const char* const kMultiBackground = ":/img/editor/frul_bak_ad.png";
const char* const kVoiceBackground = ":/img/editor/frul_bak_voi_ad.png";
const char* const kMultiInsertionBackground = ":/img/editor/frul_bak_insoff_efc_ad_com.png";
const char* const kVoiceInsertionBackground = ":/img/editor/frul_bak_insoff_efc_mul_com.png";
// Used twice, as the address of the switch widget and as the one the notifier watches; both must
// name the same parameter, or the panel would not follow the switch.
const char* const kInsertionSwitch = "00kMultiAudioInputPartParam8/kInsertionSwitch";
constexpr int kPartAD = 0;
constexpr int kPartZNet = 1;
// The stack pages of the block panel, the chorus and the reverb.
constexpr int kInsertionPage = 0;
// These indexes depend on the order in which the constructor adds the panels to stackEffectParam.
constexpr int kChorusPage = 1;
constexpr int kReverbPage = 2;

} // namespace ADzNetEffect_cpp

EffectOutput::EffectOutput(QWidget* parent) : CBgFrame(parent)
{
    setupUi(this);
}

EffectOutput::~EffectOutput()
{
    // Open lists are closed while the panel is whole: closing one puts its spin part back into the panel.
    const QList<CVPopup*> popups = findChildren<CVPopup*>();
    // The list was taken before the loop, so a list that changes the widget tree while it closes
    // does not disturb the iteration.
    for (CVPopup* popup : popups)
        popup->popupClose();
}

ADzNetEffect::ADzNetEffect(MainEditorPageHost* mainEditor) : EffectSuperClass(mainEditor)
{
    using namespace ADzNetEffect_cpp;
    // No drum area and no voice insertion sends for the audio inputs.
    delete drumEffectBackground;
    // These widgets are inherited members, so each pointer is cleared as soon as its widget is
    // gone; otherwise code that tests it for null would use a dangling pointer.
    drumEffectBackground = nullptr;
    delete dialInsChorusSend;
    dialInsChorusSend = nullptr;
    delete textInsChorusSend;
    textInsChorusSend = nullptr;
    delete dialInsReverbSend;
    dialInsReverbSend = nullptr;
    delete textInsReverbSend;
    textInsReverbSend = nullptr;
    setBackgroundPixmap(QPixmap(QString::fromLatin1(kMultiBackground)));
    insertionEffectSwBackground->setBackgroundPixmap(QPixmap(QString::fromLatin1(kMultiInsertionBackground)));

    // Created without a parent because addWidget gives it to the stack, which then owns it.
    outputPanel = new EffectOutput(nullptr);
    stackElementOut->addWidget(outputPanel);

    insertionPanel = new EffectADInsertion(this);
    // The panel is a child of the page itself, not of the switch area it covers, so the position
    // is in page coordinates.
    insertionPanel->move(EffectADInsertionPoint);

    // The three addWidget calls below must stay in this order: insertion, chorus, reverb, as
    // effectSelect shows them by page index.
    insertionParamPanel = new EffectParamADInsertion(nullptr);
    chorusPanel = new EffectParamChorus(nullptr);
    reverbPanel = new EffectParamReverb(nullptr);
    stackEffectParam->addWidget(insertionParamPanel);
    stackEffectParam->addWidget(chorusPanel);
    stackEffectParam->addWidget(reverbPanel);

    // Dial and text field share one address, so both show and edit the same send.
    dialChorusSend->setNamedAddress(QStringLiteral("FEkMultiAudioInputPartParam8/kChorusSend"));
    textChorusSend->setNamedAddress(QStringLiteral("FEkMultiAudioInputPartParam8/kChorusSend"));
    dialReverbSend->setNamedAddress(QStringLiteral("FEkMultiAudioInputPartParam8/kReverbSend"));
    textReverbSend->setNamedAddress(QStringLiteral("FEkMultiAudioInputPartParam8/kReverbSend"));
    connect(outputPanel->outputSelect, SIGNAL(valueChanged(int)), this, SLOT(widgetShowHide()));
    insertionEffectSwCurrent->setNamedAddress(QString::fromLatin1(kInsertionSwitch));

    appendEffectSelector(insertionPanel->selectInsertionEffectA);
    appendEffectSelector(insertionPanel->selectInsertionEffectB);

    connect(insertionPanel->selectInsertionEffectA, SIGNAL(pressed()), this, SLOT(effectSelectA()));
    connect(insertionPanel->selectInsertionEffectB, SIGNAL(pressed()), this, SLOT(effectSelectB()));
    // The connection type goes straight to the wiring picture, where 1 draws A before B and 2
    // draws B before A.
    connect(insertionPanel->insertionEffectConnectType, SIGNAL(valueChanged(int)), effectConnection,
            SLOT(setEffectConnection(int)));
    connect(insertionPanel->insertionEffectACategory, SIGNAL(clicked()), insertionPanel->insertionEffectAType,
            SLOT(openConfirm()));
    connect(insertionPanel->insertionEffectBCategory, SIGNAL(clicked()), insertionPanel->insertionEffectBType,
            SLOT(openConfirm()));

    // The starting selection is written by hand together with its lights. They must agree, because
    // effectSelect returns early on an unchanged selection and would not correct a wrong light.
    currentSelect = kEffectSelectA;
    insertionPanel->selectInsertionEffectA->setCurrentImage(1);
    insertionPanel->selectInsertionEffectB->setCurrentImage(0);
    selectChorus->setCurrentImage(0);
    selectReverb->setCurrentImage(0);
}

ADzNetEffect::~ADzNetEffect()
{
    // Open lists are closed while the page is whole: closing one moves the focus back into its block, which
    // clicks the block's selector and selects the block through this page's effectSelect.
    const QList<CVPopup*> popups = findChildren<CVPopup*>();
    for (CVPopup* popup : popups)
        popup->popupClose();
}

void ADzNetEffect::initialize(R7QIMemAPI* api)
{
    using namespace ADzNetEffect_cpp;
    // The base comes first because memAPI is tested right after it. Without an API no notifier is
    // made, and widgetShowHide then stops before it reaches the insertion panel.
    EffectSuperClass::initialize(api);
    if (!memAPI)
        return;
    insertionSwitchNotifier = CSimpleNotifier::Create(*memAPI, this, QString::fromLatin1(kInsertionSwitch), 0,
                                                      SLOT(widgetShowHide()));
    memAPI->MAPI_assignServer(insertionEffectSwBackground, -1, -1, -1);
    memAPI->MAPI_assignServer(insertionPanel, -1, -1, -1);
    insertionParamPanel->initialize(memAPI);
    chorusPanel->initialize(memAPI);
    reverbPanel->initialize(memAPI);
    // The panel's own block starts at -1, so this first call is not taken for a repeat. It has to
    // follow the panel's initialize: earlier it would store the block without binding it, and a
    // later call with the same block would return at once.
    insertionParamPanel->setBlock(insertionBlock);
    MainEditorIEditorExtensions::setEffectCategoryTypeList(insertionPanel->insertionEffectAType, memAPI, 0);
    MainEditorIEditorExtensions::setEffectCategoryTypeList(insertionPanel->insertionEffectBType, memAPI, 0);
    widgetShowHide();
}

void ADzNetEffect::setPart(int newPart)
{
    LateUpdater late(this);
    // The part is stored first, since the bindings and widgetShowHide below read the member and
    // not the argument.
    setPartWithoutAssign(newPart);
    if (memAPI)
    {
        memAPI->MAPI_assignServerPart(outputPanel, part);
        memAPI->MAPI_assignServerPart(upperRightBackground, part);
    }
    widgetShowHide();
}

void ADzNetEffect::widgetShowHide()
{
    using namespace ADzNetEffect_cpp;
    LateUpdater late(this);
    EffectSuperClass::widgetShowHide();
    // Output select 0 is the direct route; with another value the dry level and both sends are
    // hidden.
    const bool direct = outputPanel->outputSelect->value() == 0;
    for (QWidget* w :
         std::initializer_list<QWidget*>{outputPanel->dialDryLevel, outputPanel->textDryLevel, dialChorusSend,
                                         textChorusSend, dialReverbSend, textReverbSend})
        w->setVisible(direct);

    if (part == kPartAD)
    {
        insertionEffectSwBackground->show();
        // setType starts a fresh picture without insertion wiring, so setInsertionEffectSw further
        // down must come after it to draw the wires.
        effectConnection->setType(EffectConnection::kTypeAD);
    }
    else if (part == kPartZNet)
    {
        insertionEffectSwBackground->hide();
        effectConnection->setType(EffectConnection::kTypeZNet);
    }

    // Until initialize has made the notifier there is no switch value to read, so the insertion
    // panel and the selection stay as they are.
    if (!insertionSwitchNotifier)
        return;
    // Voice mode ignores the switch. With a switch value of 0 the insertion counts as on in voice
    // mode and as off in multi mode.
    const bool on = isVoiceMode() || insertionSwitchNotifier->getValue() != 0;
    if (part > 0)
        insertionPanel->hide();
    else
    {
        insertionPanel->setVisible(on);
        effectConnection->setInsertionEffectSw(on);
    }
    // Usually returns at once. If A or B was selected and its selector is now hidden, the chorus
    // takes over, and it stays selected when the insertion is shown again.
    effectSelect(currentSelect);
}

void ADzNetEffect::updateMode()
{
    using namespace ADzNetEffect_cpp;
    EffectSuperClass::updateMode();
    const bool voice = isVoiceMode();
    setBackgroundPixmap(QPixmap(QString::fromLatin1(voice ? kVoiceBackground : kMultiBackground)));
    insertionEffectSwBackground->setBackgroundPixmap(
        QPixmap(QString::fromLatin1(voice ? kVoiceInsertionBackground : kMultiInsertionBackground)));
    // The switch has no effect in voice mode, so its frame is hidden there.
    insertionEffectSwFrame->setVisible(!voice);
    chorusPanel->voiceMode(voice);
    reverbPanel->voiceMode(voice);
    // Comes last because the insertion panel's visibility depends on the mode.
    widgetShowHide();
}

void ADzNetEffect::effectSelect(EffectSelect select)
{
    using namespace ADzNetEffect_cpp;
    // isHidden reports only an explicit hide. isVisible would also be false while the page itself
    // is not on screen, and A or B would then be lost without need.
    if (select == kEffectSelectA && insertionPanel->selectInsertionEffectA->isHidden())
        select = kEffectSelectChorus;
    else if (select == kEffectSelectB && insertionPanel->selectInsertionEffectB->isHidden())
        select = kEffectSelectChorus;
    // The test follows the fallback, so asking for a hidden A while the chorus is selected changes
    // nothing.
    if (select == currentSelect)
        return;
    currentSelect = select;
    LateUpdater late(this);
    stackEffectParam->hide();

    // The order gives the index for light: 0 for A, 1 for B, 2 for the chorus, 3 for the reverb.
    // light(2) sets the images to 0, 0, 1, 0.
    COnOffButton* const selectors[4] = {insertionPanel->selectInsertionEffectA,
                                        insertionPanel->selectInsertionEffectB, selectChorus, selectReverb};
    auto light = [&selectors](int lit)
    {
        for (int i = 0; i < 4; ++i)
            selectors[i]->setCurrentImage(i == lit ? 1 : 0);
    };
    switch (select)
    {
    case kEffectSelectA:
    case kEffectSelectB:
    {
        const int block = select == kEffectSelectA ? 0 : 1;
        // Going from A to the chorus and back to A finds block 0 still bound and skips the new
        // binding.
        if (insertionBlock != block)
        {
            insertionBlock = block;
            insertionParamPanel->setBlock(block);
        }
        light(block);
        stackEffectParam->setCurrentIndex(kInsertionPage);
        break;
    }
    case kEffectSelectChorus:
        light(2);
        stackEffectParam->setCurrentIndex(kChorusPage);
        break;
    case kEffectSelectReverb:
        light(3);
        stackEffectParam->setCurrentIndex(kReverbPage);
        break;
    default:
        break;
    }
    // While the compare mask is shown, compare mode is applied again because the selection beneath
    // it has changed.
    if (compareMask && !compareMask->isHidden())
        compareMode(true);
}
