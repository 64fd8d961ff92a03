/*
 * Runs the effect page of one part by turning parameter changes into visibility, page choice and
 * the state of the connection diagram. Notifiers made in initialize call slots that store the
 * key's routing, the connect type or the selected key, or go straight to widgetShowHide. That
 * method works out what shows from the stored state and the notifiers' current values, and ends in
 * effectSelect, which picks the parameter page. setPart and drumKeyChanged re-target the same
 * notifiers instead of making new ones, then read the new values through followCurrentKey before
 * the rules run.
 */
#include "effects/PartCommonEffect.h"

#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>

#include "effects/EffectConnection.h"
#include "effects/EffectElementOut.h"
#include "effects/EffectParamPartInsertion.h"
#include "effects/EffectParamSystem.h"
#include "effects/EffectParamVocoder.h"
#include "effects/EffectPartInsertion.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/EditorAddresses.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/Skins.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace PartCommonEffectDetail
{

constexpr int kVocoderConnect = 3;
// The part output at which the selected key's own output decides about its sends; see
// widgetShowHide.
constexpr int kDrumOutput = 4;
constexpr int kLastDrumKey = 72;
// The selected drum key: "00kEditorState/kSelectElement".
constexpr short kEditorStateTable = EditorAddresses::kEditorState;
constexpr short kSelectElementParam = 11;
// The voice insertion table ("kVoiceInsertionParam16"): "kParameter" n is number n + 5.
constexpr short kVoiceInsertionTable = 64;

// These slots belong to the connection diagram, which initialize passes as the receiver. The ones
// in the next table belong to this page.
const char* const kElementOutSlots[8] = {SLOT(setElementOut1(int)), SLOT(setElementOut2(int)),
                                         SLOT(setElementOut3(int)), SLOT(setElementOut4(int)),
                                         SLOT(setElementOut5(int)), SLOT(setElementOut6(int)),
                                         SLOT(setElementOut7(int)), SLOT(setElementOut8(int))};
// A notifier hands over just a value, so the element is told by the choice of slot: entry 2 is
// elementSwChanged3, which calls elementSwChanged(2, value).
const char* const kElementSwSlots[8] = {SLOT(elementSwChanged1(int)), SLOT(elementSwChanged2(int)),
                                        SLOT(elementSwChanged3(int)), SLOT(elementSwChanged4(int)),
                                        SLOT(elementSwChanged5(int)), SLOT(elementSwChanged6(int)),
                                        SLOT(elementSwChanged7(int)), SLOT(elementSwChanged8(int))};

QString elementAddress(int element, const char* parameter)
{
    return QStringLiteral("FE%1kVoiceElementParam8/").arg(element, 2, 16, QLatin1Char('0')).toUpper() +
           QString::fromLatin1(parameter);
}

QPixmap picture(const char* path, QSize size)
{
    return NS_Widgets::skinPixmap(QString::fromLatin1(path), size);
}

// A notifier's value, or the given default while it does not exist yet.
int valueOr(const CSimpleNotifier* notifier, int fallback)
{
    return notifier ? notifier->getValue() : fallback;
}

} // namespace PartCommonEffectDetail

PartCommonEffect::PartCommonEffect(MainEditorPageHost* mainEditor) : EffectSuperClass(mainEditor)
{
    // The page starts out as for a normal voice. updateVoiceType and widgetShowHide bring these
    // controls back for a drum voice.
    drumEffectBackground->hide();
    dialInsChorusSend->hide();
    textInsChorusSend->hide();
    dialInsReverbSend->hide();
    textInsReverbSend->hide();

    // Made without a parent because addWidget hands them to the stack, which then owns them. The
    // order counts: updateVoiceType picks index 0 for normal and 1 for drum.
    elementOutNormal = new EffectElementOutNormal(nullptr);
    elementOutDrum = new EffectElementOutDrum(nullptr);
    stackElementOut->addWidget(elementOutNormal);
    stackElementOut->addWidget(elementOutDrum);

    partInsertion = new EffectPartInsertion(this);
    partInsertion->move(EffectPartInsertionPoint);

    effectConnection->setType(EffectConnection::kTypeNormal);

    // The order of adding fixes the page numbers effectSelect uses: insertion 0, vocoder 1, chorus
    // 2, reverb 3. Insertion A and B share page 0.
    insertionParam = new EffectParamPartInsertion(nullptr);
    vocoderPanel = new EffectParamVocoder(nullptr);
    chorusPanel = new EffectParamChorus(nullptr);
    reverbPanel = new EffectParamReverb(nullptr);
    stackEffectParam->addWidget(insertionParam);
    stackEffectParam->addWidget(vocoderPanel);
    stackEffectParam->addWidget(chorusPanel);
    stackEffectParam->addWidget(reverbPanel);

    appendEffectSelector(partInsertion->selectInsertionEffectA);
    appendEffectSelector(partInsertion->selectInsertionEffectB);
    appendEffectSelector(partInsertion->selectVocoder);

    // The page's slot runs before the diagram's.
    connect(partInsertion->insertionEffectConnectType, SIGNAL(valueChanged(int)), this,
            SLOT(setEffectConnection(int)));
    connect(partInsertion->selectInsertionEffectA, &QAbstractButton::pressed, this,
            &EffectSuperClass::effectSelectA);
    connect(partInsertion->selectInsertionEffectB, &QAbstractButton::pressed, this,
            &EffectSuperClass::effectSelectB);
    connect(partInsertion->selectVocoder, &QAbstractButton::pressed, this,
            &EffectSuperClass::effectSelectVocoder);
    // Qt calls slots in the order of their connection, so this line has to stay below the page's
    // own connection to the same signal.
    connect(partInsertion->insertionEffectConnectType, SIGNAL(valueChanged(int)), effectConnection,
            SLOT(setEffectConnection(int)));
    connect(elementOutDrum->dialChorusSend, &CDial::memoryAPIValueChange, effectConnection,
            &EffectConnection::setDrumKeySendChorus);
    connect(elementOutDrum->dialReverbSend, &CDial::memoryAPIValueChange, effectConnection,
            &EffectConnection::setDrumKeySendReverb);
    connect(dialInsChorusSend, &CDial::memoryAPIValueChange, effectConnection,
            &EffectConnection::setInsEfSendChorus);
    connect(dialInsReverbSend, &CDial::memoryAPIValueChange, effectConnection,
            &EffectConnection::setInsEfSendReverb);
    connect(partInsertion->insertionEffectACategory, SIGNAL(clicked()), partInsertion->insertionEffectAType,
            SLOT(openConfirm()));
    connect(partInsertion->insertionEffectBCategory, SIGNAL(clicked()), partInsertion->insertionEffectBType,
            SLOT(openConfirm()));

    // These lines set one matching state by hand: A selected, block 0, A alone lit, page 0.
    // effectSelect returns at once for the effect already selected, so a later call with A would
    // not repair a mismatch left here.
    currentSelect = kEffectSelectA;
    insertionBlock = 0;
    partInsertion->selectInsertionEffectA->setCurrentImage(1);
    partInsertion->selectInsertionEffectB->setCurrentImage(0);
    partInsertion->selectVocoder->setCurrentImage(0);
    selectChorus->setCurrentImage(0);
    selectReverb->setCurrentImage(0);
    stackEffectParam->setCurrentIndex(0);
}

PartCommonEffect::~PartCommonEffect()
{
    // Open lists are closed while the page is whole: closing one moves the focus back into its block, which
    // clicks the block's selector and selects the block through this page's effectSelect.
    const QList<CVPopup*> popups = findChildren<CVPopup*>();
    for (CVPopup* popup : popups)
        popup->popupClose();
}

// Everything that widgetShowHide reads has to exist before the closing updateVoiceType call, which
// runs the rules for the first time with real values.
void PartCommonEffect::initialize(R7QIMemAPI* api)
{
    using namespace PartCommonEffectDetail;
    EffectSuperClass::initialize(api);
    // Without the memory API no notifier is made. The rules then work with the defaults given to
    // valueOr, and setPart and followCurrentKey skip what is missing.
    if (!memAPI)
        return;
    IMemAPI& mem = *memAPI;
    // The receiver is the diagram, so the routing of the eight elements passes this page by. The
    // page's own rules use the routing of the selected key alone.
    for (int e = 0; e < 8; ++e)
        elementOutNotifier[e] = CSimpleNotifier::Create(
            mem, effectConnection, elementAddress(e, "kInsertionEffectSwitch"), part, kElementOutSlots[e]);
    // The notifiers with an "FC" address follow the selected key. They are re-targeted by part and
    // element, those with an "FE" address by part.
    currentElementOutNotifier =
        CSimpleNotifier::Create(mem, this, QStringLiteral("FCkVoiceElementParam8/kInsertionEffectSwitch"),
                                part, SLOT(elementOutCurrentChanged(int)));
    for (int e = 0; e < 8; ++e)
        elementSwNotifier[e] =
            CSimpleNotifier::Create(mem, this, elementAddress(e, "kElementAssign"), part, kElementSwSlots[e]);
    currentElementSwNotifier =
        CSimpleNotifier::Create(mem, this, QStringLiteral("FCkVoiceElementParam8/kElementAssign"), part,
                                SLOT(elementSwCurrentChanged(int)));
    // The selected key does not depend on the part: this notifier is made with part 0, and setPart
    // leaves it alone.
    selectElementNotifier = CSimpleNotifier::Create(
        mem, this, QStringLiteral("00kEditorState/kSelectElement"), 0, SLOT(drumKeyChanged(int)));
    // The address is taken from the switch itself, so the notifier watches the very parameter that
    // the switch edits. The slot takes no value, here and for the three notifiers below, because
    // widgetShowHide reads the current values itself.
    insertionSwNotifier = CSimpleNotifier::Create(mem, this, insertionEffectSwCurrent->namedAddress(), part,
                                                  SLOT(widgetShowHide()));
    vocoderTypeNotifier = CSimpleNotifier::Create(
        mem, this, QStringLiteral("FEkVoiceInsertionParam16/kTypeIndex"), part, SLOT(widgetShowHide()));
    partOutputNotifier = CSimpleNotifier::Create(
        mem, this, QStringLiteral("FEkMultiPartParam8/kOutputSelect"), part, SLOT(widgetShowHide()));
    currentOutputNotifier = CSimpleNotifier::Create(
        mem, this, QStringLiteral("FCkVoiceElementParam8/kOutputSelect"), part, SLOT(widgetShowHide()));

    memAPI->MAPI_assignServer(insertionEffectSwBackground, -1, -1, -1);
    insertionParam->initialize(api);
    chorusPanel->initialize(api);
    reverbPanel->initialize(api);
    updateVoiceType();
}

void PartCommonEffect::setPart(int newPart)
{
    LateUpdater guard(this);
    // Comes first because the bindings below use the member part, not newPart.
    setPartWithoutAssign(newPart);
    if (memAPI)
    {
        memAPI->MAPI_assignServerPart(elementOutNormal, part);
        // The drum panel shows a single key and needs the element as well as the part. The
        // selected key stays the same when the part changes.
        memAPI->MAPI_assignServerPartElement(elementOutDrum, part, currentElement);
        memAPI->MAPI_assignServerPart(insertionEffectSwCurrent, part);
        memAPI->MAPI_assignServerPart(partInsertion, part);
        memAPI->MAPI_assignServerPart(upperRightBackground, part);
    }
    effectConnection->setPart(part);
    // The block is kept, so a page that showed insertion B goes on showing B, now of the new part.
    insertionParam->setPartBlock(part, insertionBlock);
    if (memAPI)
    {
        memAPI->MAPI_assignServerPart(vocoderPanel, part);
        for (int e = 0; e < 8; ++e)
        {
            memAPI->MAPI_assignServerPart(elementOutNotifier[e], part);
            memAPI->MAPI_assignServerPart(elementSwNotifier[e], part);
        }
        memAPI->MAPI_assignServerPartElement(currentElementOutNotifier, part, currentElement);
        memAPI->MAPI_assignServerPartElement(currentElementSwNotifier, part, currentElement);
        memAPI->MAPI_assignServerPart(insertionSwNotifier, part);
        memAPI->MAPI_assignServerPart(vocoderTypeNotifier, part);
        memAPI->MAPI_assignServerPart(partOutputNotifier, part);
        memAPI->MAPI_assignServerPartElement(currentOutputNotifier, part, currentElement);
    }
    // Has to stand between the re-targeting and the rules: it reads the notifiers' new values and
    // sets currentElementOut, on which widgetShowHide depends.
    followCurrentKey();
    widgetShowHide();
    MainEditorIEditorExtensions::setEffectCategoryTypeList(partInsertion->insertionEffectAType, memAPI, part);
    MainEditorIEditorExtensions::setEffectCategoryTypeList(partInsertion->insertionEffectBType, memAPI, part);
}

void PartCommonEffect::effectSelect(EffectSelect select)
{
    COnOffButton* const selectorA = partInsertion->selectInsertionEffectA;
    COnOffButton* const selectorB = partInsertion->selectInsertionEffectB;
    COnOffButton* const selectorVocoder = partInsertion->selectVocoder;
    // isHidden asks for the selector's own state, so a selector still counts as available while
    // the page around it is off the screen. The move happens before the comparison with
    // currentSelect: if A is hidden and the vocoder is already selected, asking for A changes
    // nothing.
    if ((select == kEffectSelectA && selectorA->isHidden()) ||
        (select == kEffectSelectB && selectorB->isHidden()))
        select = selectorVocoder->isHidden() ? kEffectSelectChorus : kEffectSelectVocoder;
    else if (select == kEffectSelectVocoder && selectorVocoder->isHidden())
        select = selectorA->isHidden() ? kEffectSelectChorus : kEffectSelectA;
    // widgetShowHide calls this method on every run with the current selection. This exit makes
    // that call free unless the selection had to move on.
    if (select == currentSelect)
        return;
    currentSelect = select;
    LateUpdater guard(this);
    stackEffectParam->hide();

    // Both stay -1 for a value without a case. The lamps and the page number then keep their
    // state, although currentSelect has already taken the value.
    int lit = -1;
    int page = -1;
    switch (select)
    {
    case kEffectSelectA:
    case kEffectSelectB:
    {
        const int block = select == kEffectSelectA ? 0 : 1;
        // The panel is bound again just when the block differs. Going from B to the chorus and
        // back to B leaves insertionBlock at 1, so nothing is re-bound.
        if (insertionBlock != block)
        {
            insertionBlock = block;
            insertionParam->setPartBlock(part, insertionBlock);
        }
        lit = block;
        page = 0;
        break;
    }
    case kEffectSelectChorus:
        lit = 3;
        page = 2;
        break;
    case kEffectSelectReverb:
        lit = 4;
        page = 3;
        break;
    case kEffectSelectVocoder:
        lit = 2;
        page = 1;
        break;
    default:
        break;
    }
    if (page >= 0)
    {
        // The index here is the value of lit, which differs from the page number since A and B
        // have a lamp each but one page: the vocoder is lamp 2 and page 1, the reverb lamp 4 and
        // page 3.
        COnOffButton* const order[5] = {selectorA, selectorB, selectorVocoder, selectChorus, selectReverb};
        for (int i = 0; i < 5; ++i)
            order[i]->setCurrentImage(i == lit ? 1 : 0);
        stackEffectParam->setCurrentIndex(page);
    }
    if (compareMask && !compareMask->isHidden())
        compareMode(true);
}

// Can be called at any time and any number of times, since it sets each control from the current
// values and not from what showed before. New rules should keep to that, because most slots of
// this page end here.
void PartCommonEffect::widgetShowHide()
{
    using namespace PartCommonEffectDetail;
    LateUpdater guard(this);
    EffectSuperClass::widgetShowHide();
    const bool voice = isVoiceMode();
    insertionEffectSwFrame->setVisible(!voice);

    const bool drumVoice = isDrumVoice();
    // A missing notifier counts as insertion on, whereas the vocoder type and both outputs fall
    // back to 0.
    const bool insertionOn = valueOr(insertionSwNotifier, 1) != 0;
    const bool vocoderType = valueOr(vocoderTypeNotifier, 0) != 0;
    const int partOutput = valueOr(partOutputNotifier, 0);
    const int keyOutput = valueOr(currentOutputNotifier, 0);
    const bool keyIntoInsertion = currentElementOut != 0;
    // In voice mode the voice type decides and exactly one of the two is true. In multi mode the
    // part's output decides: 0 gives mainOut, 4 gives drumOut, and with a value such as 2 both are
    // false, which hides the part's sends further down.
    const bool mainOut = voice ? !drumVoice : partOutput == 0;
    const bool drumOut = voice ? drumVoice : partOutput == kDrumOutput;
    const bool keyThroughInsertion = insertionOn && keyIntoInsertion;

    // The key's own sends show while it bypasses the insertion. Take multi mode with part output 4
    // and key output 0: routed to insertion A (1) with the switch on, the sends are hidden; with
    // the switch off, or with the key on thru (0), they show.
    elementOutDrum->setEffectSendVisible(!keyThroughInsertion && (mainOut || (drumOut && keyOutput == 0)));
    const bool insertionSends = drumVoice && keyIntoInsertion;
    dialInsChorusSend->setVisible(insertionSends);
    textInsChorusSend->setVisible(insertionSends);
    dialInsReverbSend->setVisible(insertionSends);
    textInsReverbSend->setVisible(insertionSends);
    vocoderPanel->vocoderParam->setVisible(vocoderType);

    // vocoderTitleParam1 takes number 6 and vocoderTitleParam10 number 15. Number 14 is left out,
    // hence 13 entries. The names are fetched on each run because a change of vocoder type arrives
    // here and can change them.
    const std::pair<CExpress*, short> titles[13] = {
        {vocoderPanel->vocoderTitleParam1, 6},   {vocoderPanel->vocoderTitleParam2, 7},
        {vocoderPanel->vocoderTitleParam3, 8},   {vocoderPanel->vocoderTitleParam4, 9},
        {vocoderPanel->vocoderTitleParam5, 10},  {vocoderPanel->vocoderTitleParam6, 11},
        {vocoderPanel->vocoderTitleParam7, 12},  {vocoderPanel->vocoderTitleParam8, 13},
        {vocoderPanel->vocoderTitleParam10, 15}, {vocoderPanel->vocoderTitleParam11, 16},
        {vocoderPanel->vocoderTitleParam12, 17}, {vocoderPanel->vocoderTitleParam13, 18},
        {vocoderPanel->vocoderTitleParam14, 19}};
    for (const auto& [title, param] : titles)
        setVocoderParamName(title, param);

    const bool partSends = mainOut || drumOut;
    dialChorusSend->setVisible(partSends);
    textChorusSend->setVisible(partSends);
    dialReverbSend->setVisible(partSends);
    textReverbSend->setVisible(partSends);
    // In voice mode the insertion panel stays visible whatever the switch says; otherwise it goes
    // when the part's insertion is off.
    partInsertion->setVisible(voice || insertionOn);
    effectConnection->setInsertionEffectSw(insertionOn);

    // Checks the selection again at the end, so that it moves on if its selector has been hidden
    // in the meantime.
    effectSelect(currentSelect);
}

// Sets just the pictures and the mode of the three panels. What is visible is left to
// widgetShowHide at the end, which asks for the mode itself.
void PartCommonEffect::updateMode()
{
    using namespace PartCommonEffectDetail;
    EffectSuperClass::updateMode();
    const bool voice = isVoiceMode();
    setBackgroundPixmap(
        picture(voice ? ":/img/editor/frul_bak_voi_efc.png" : ":/img/editor/frul_bak_par_com_efc.png",
                QSize(515, 540)));
    drumEffectBackground->setBackgroundPixmap(
        picture(voice ? ":/img/editor/frul_bak_sys_efct_voi.png" : ":/img/editor/frul_bak_sys_efct_mul.png",
                QSize(285, 195)));
    insertionEffectSwBackground->setBackgroundPixmap(
        picture(voice ? ":/img/editor/frul_bak_insoff_efc_voi_com.png"
                      : ":/img/editor/frul_bak_insoff_efc_par_com.png",
                QSize(139, 221)));
    partInsertion->voiceMode(voice);
    chorusPanel->voiceMode(voice);
    reverbPanel->voiceMode(voice);
    widgetShowHide();
}

void PartCommonEffect::updateVoiceType()
{
    LateUpdater guard(this);
    EffectSuperClass::updateVoiceType();
    const bool drumVoice = isDrumVoice();
    effectConnection->setType(drumVoice ? EffectConnection::kTypeDrum : EffectConnection::kTypeNormal);
    // The index follows the order in which the constructor filled the stack.
    stackElementOut->setCurrentIndex(drumVoice ? 1 : 0);
    drumEffectBackground->setVisible(drumVoice);
    widgetShowHide();
}

void PartCommonEffect::setEffectConnection(int connection)
{
    using namespace PartCommonEffectDetail;
    // Only the four connect types exist; anything else leaves the page as it is.
    if (connection == connectType || connection < 0 || connection > kVocoderConnect)
        return;
    // repaint() draws at once instead of waiting for the event loop, so the insertion panel is
    // drawn before the face of the page changes.
    partInsertion->repaint();
    LateUpdater guard(this);
    // Types 0 to 2 share one face, so going from 0 to 2 only stores the number.
    if (connectType != kVocoderConnect && connection != kVocoderConnect)
    {
        connectType = connection;
        return;
    }
    // Leaving the vocoder. The selectors are shown before effectSelect is called, because it would
    // turn away a selection whose selector is hidden.
    if (connection != kVocoderConnect)
    {
        insertionEffectSwCurrent->setCombinedImage(picture(":/img/common/frul_nsw_1_l.png", QSize(28, 22)));
        partInsertion->stackInsertionVocoder->setCurrentIndex(0);
        partInsertion->selectInsertionEffectA->show();
        partInsertion->selectInsertionEffectB->show();
        if (currentSelect == kEffectSelectVocoder)
            effectSelect(kEffectSelectA);
        connectType = connection;
        return;
    }
    // Entering the vocoder, in the same order. A selected chorus or reverb stays selected. The
    // former choice between A and B is not remembered: B becomes the vocoder here, and leaving the
    // vocoder later selects A.
    insertionEffectSwCurrent->setCombinedImage(picture(":/img/common/frul_nsw_1_l_vco.png", QSize(28, 22)));
    partInsertion->stackInsertionVocoder->setCurrentIndex(1);
    partInsertion->selectVocoder->show();
    if (currentSelect == kEffectSelectA || currentSelect == kEffectSelectB)
        effectSelect(kEffectSelectVocoder);
    connectType = kVocoderConnect;
}

void PartCommonEffect::drumKeyChanged(int value)
{
    using namespace PartCommonEffectDetail;
    if (value < 0 || value > kLastDrumKey)
        return;
    LateUpdater guard(this);
    currentElement = value;
    QString name;
    if (memAPI)
    {
        QPixmap image;
        memAPI->MAPI_getDisplayStringForValue(0, 0, &name, &image, value, 0, kEditorStateTable,
                                              kSelectElementParam);
        // Spaces are taken out for the diagram, so "C 1" would become "C1". Without the memory API
        // the name stays empty.
        name.remove(QLatin1Char(' '));
    }
    effectConnection->setDrumKeyName(name);
    if (memAPI)
    {
        // Just the key's own panel and watchers are re-targeted. The notifiers of the eight
        // elements depend on the part alone.
        memAPI->MAPI_assignServerPartElement(elementOutDrum, part, currentElement);
        memAPI->MAPI_assignServerPartElement(currentElementOutNotifier, part, currentElement);
        memAPI->MAPI_assignServerPartElement(currentElementSwNotifier, part, currentElement);
        memAPI->MAPI_assignServerPartElement(currentOutputNotifier, part, currentElement);
    }
    followCurrentKey();
    widgetShowHide();
}

void PartCommonEffect::followCurrentKey()
{
    // A watcher re-targeted to another key reports nothing by itself when that key's values are other
    // values: take them now, so that the rules and the diagram follow the key at once.
    if (currentElementOutNotifier)
    {
        const int out = currentElementOutNotifier->getValue();
        // Stored directly and not through elementOutCurrentChanged, which would run the rules
        // itself; both callers run widgetShowHide right afterwards. A value outside 0 to 2 leaves
        // the previous routing in place.
        if (out >= 0 && out <= 2)
        {
            currentElementOut = out;
            effectConnection->setDrumKeyOut(out);
        }
    }
    if (currentElementSwNotifier)
    {
        // Not the watcher's marker for a value not read yet.
        const int on = currentElementSwNotifier->getValue();
        if (on >= 0 && on <= 127)
            elementSwCurrentChanged(on);
    }
}

void PartCommonEffect::elementOutCurrentChanged(int value)
{
    // Thru, insertion A or B; anything else is not a routing.
    if (value < 0 || value > 2)
        return;
    // The rules run only for a real change, but the diagram is told every time.
    if (value != currentElementOut)
    {
        currentElementOut = value;
        widgetShowHide();
    }
    effectConnection->setDrumKeyOut(value);
}

void PartCommonEffect::elementSwCurrentChanged(int value)
{
    // Any value other than 0 counts as on. The drum panel and the diagram are set together so that
    // they agree.
    elementOutDrum->setElementSw(value != 0);
    effectConnection->setDrumKeySw(value != 0);
}

void PartCommonEffect::elementSwChanged(int element, int value)
{
    if (element < 0 || element >= 8)
        return;
    elementOutNormal->setElementSw(element, value != 0);
    effectConnection->setElementSw(element, value != 0);
}

void PartCommonEffect::setVocoderParamName(CExpress* title, short param)
{
    if (!title || !memAPI)
        return;
    QString name;
    // Stays false unless the call sets it. The title is then cleared, so no name of the previous
    // vocoder type is left standing.
    bool found = false;
    memAPI->MAPI_getParamName(PartCommonEffectDetail::kVoiceInsertionTable, param, static_cast<short>(part),
                              name, &found);
    title->setText(found ? name : QString());
}

// clang-format off
void PartCommonEffect::elementSwChanged1(int value) { elementSwChanged(0, value); }
// The slot names count from 1 and the panels from 0, so slot n passes n - 1. Slot 8 passes 7, the
// highest element that elementSwChanged accepts.
void PartCommonEffect::elementSwChanged2(int value) { elementSwChanged(1, value); }
void PartCommonEffect::elementSwChanged3(int value) { elementSwChanged(2, value); }
void PartCommonEffect::elementSwChanged4(int value) { elementSwChanged(3, value); }
void PartCommonEffect::elementSwChanged5(int value) { elementSwChanged(4, value); }
void PartCommonEffect::elementSwChanged6(int value) { elementSwChanged(5, value); }
void PartCommonEffect::elementSwChanged7(int value) { elementSwChanged(6, value); }
void PartCommonEffect::elementSwChanged8(int value) { elementSwChanged(7, value); }
// clang-format on
