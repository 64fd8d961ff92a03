/*
 * Builds the page of the multi's master effect and its five-band EQ, and keeps the highlighted
 * band, the coloured marker and the Q controls in step with what the user does. The constructor
 * registers the knobs and value fields with one target set under their band number, 0 to 4.
 * Pointer events reach that set through eventFilter, pop-up events through the two targetPopup
 * slots. The set reports a new focus through its callback to showStateHandle, which the curve's
 * own handle signal also calls. That slot needs the marker, so the constructor makes the marker
 * before it connects anything.
 */
#include "effects/MultiCommonMasterFXEQ.h"

#include <QBrush>
#include <QColor>
#include <QPalette>
#include <QPoint>

#include "effects/EffectParamSystem.h"
#include "widgets/EqCurveVariants.h"
#include "widgets/Express.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/Skins.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace MultiCommonMasterFXEQ_cpp
{

const char* const kEffectAreaImage = ":/img/editor/frul_bak_efc_detail_mul_com.png";
const QSize kEffectAreaSize(503, 194);
// Qt matches SLOT() text by name at run time, so renaming targetPopupOpened or targetPopupClosed
// still compiles here but breaks the link. Change the strings together with the slots.
const char* const kOpenedSlot = SLOT(targetPopupOpened(CPopupDial*));
const char* const kClosedSlot = SLOT(targetPopupClosed(CPopupDial*));

// The last argument of each entry is the band number, the same one that appendHandleTarget and
// showStateHandle use. The markers are 66 pixels apart: 189, 255, 321, 387, 453.
QList<HandleInfo> buildHandleInfoArray()
{
    const QColor Red(255, 0, 0, 255);
    const QColor Yellow(255, 255, 0, 255);
    const QColor Green(0, 255, 0, 255);
    const QColor Lightblue(0, 255, 255, 255);
    const QColor Purple(204, 0, 255, 255);
    const QPoint handleRedPoint(189, 381);
    const QPoint handleYellowPoint(255, 381);
    const QPoint handleGreenPoint(321, 381);
    const QPoint handleLightbluePoint(387, 381);
    const QPoint handlePurplePoint(453, 381);
    const QSize& size = MultiCommonMasterFXEQ::HandleSize;
    const HandleInfo RedHandle(handleRedPoint, size, Red, 0);
    const HandleInfo YellowHandle(handleYellowPoint, size, Yellow, 1);
    const HandleInfo GreenHandle(handleGreenPoint, size, Green, 2);
    const HandleInfo LightblueHandle(handleLightbluePoint, size, Lightblue, 3);
    const HandleInfo PurpleHandle(handlePurplePoint, size, Purple, 4);
    return {RedHandle, YellowHandle, GreenHandle, LightblueHandle, PurpleHandle};
}

} // namespace MultiCommonMasterFXEQ_cpp

const QSize MultiCommonMasterFXEQ::HandleSize(5, 5);

HandleTable& MultiCommonMasterFXEQ::handleInfoArray()
{
    // A function-local static, so the table is constructed at the first call and then shared by
    // all pages.
    static HandleTable table(&MultiCommonMasterFXEQ_cpp::buildHandleInfoArray);
    return table;
}

MultiCommonMasterFXEQ::MultiCommonMasterFXEQ(MainEditorPageHost* mainEditor)
    : CEditor(mainEditor), targets(this)
{
    using namespace MultiCommonMasterFXEQ_cpp;
    setupUi(this);

    QPalette palette = masterFXBackground->palette();
    // QPalette::All sets the picture for the active, inactive and disabled state alike, so it
    // stays when the window loses focus. A plain widget paints this brush only with
    // autoFillBackground on.
    palette.setBrush(QPalette::All, masterFXBackground->backgroundRole(),
                     QBrush(NS_Widgets::skinPixmap(QString::fromLatin1(kEffectAreaImage), kEffectAreaSize)));
    masterFXBackground->setPalette(palette);
    masterFXBackground->setAutoFillBackground(true);

    masterEffectParam = new EffectParamMaster(masterFXBackground);
    marker = std::make_unique<HandleMarker>(this, handleInfoArray(), HandleSize);

    // One change of shape toggles two buttons and so runs the slot twice. That does no harm,
    // because widgetShowHide works everything out again from the current state.
    for (CRadioButton* shape : {lowShape1, highShape1, lowShape2, highShape2})
        connect(shape, SIGNAL(toggled(bool)), this, SLOT(widgetShowHide()));
    connect(masterEq, SIGNAL(mouseOnHandle(int)), this, SLOT(showStateHandle(int)));

    targets.setEqCurve(masterEq);
    targets.setHandleChanged([this](int band) { showStateHandle(band); });
    struct Band
    {
        CPopupDial* freq;
        CTextSlider* textFreq;
        CPopupDial* gain;
        CTextSlider* textGain;
        CPopupDial* q;
        CTextSlider* textQ;
    };
    // The row number becomes the band number in the loop below, so the order of the rows must
    // match the marker table.
    const Band bands[] = {
        {lowFreq, textLowFreq, lowGain, textLowGain, lowQ, textLowQ},
        {lowMidFreq, textLowMidFreq, lowMidGain, textLowMidGain, lowMidQ, textLowMidQ},
        {midFreq, textMidFreq, midGain, textMidGain, midQ, textMidQ},
        {highMidFreq, textHighMidFreq, highMidGain, textHighMidGain, highMidQ, textHighMidQ},
        {highFreq, textHighFreq, highGain, textHighGain, highQ, textHighQ}};
    for (int band = 0; band < 5; ++band)
    {
        const Band& b = bands[band];
        appendHandleTarget(b.freq, band);
        appendHandleTarget(b.textFreq, band);
        appendHandleTarget(b.gain, band);
        appendHandleTarget(b.textGain, band);
        appendHandleTarget(b.q, band);
        appendHandleTarget(b.textQ, band);
    }
}

MultiCommonMasterFXEQ::~MultiCommonMasterFXEQ()
{
    // The callback captures this page, so it is detached before the pop-ups close and before the
    // members go. No late change of focus can then reach the marker.
    targets.setHandleChanged(nullptr);
    // Open lists (the master effect panel's) are closed while the page is whole: closing one puts its spin
    // part back, which needs the window it lies in.
    const QList<CVPopup*> popups = findChildren<CVPopup*>();
    for (CVPopup* popup : popups)
        popup->popupClose();
}

void MultiCommonMasterFXEQ::initialize(R7QIMemAPI* api)
{
    CEditor::initialize(api);
    masterEffectParam->initialize(memAPI);
    widgetShowHide();
}

bool MultiCommonMasterFXEQ::eventFilter(QObject* watched, QEvent* event)
{
    return filterTargetEvent({&targets}, watched, event);
}

void MultiCommonMasterFXEQ::appendHandleTarget(CPopupDial* dial, int band)
{
    targets.appendHandleTarget(dial, band, MultiCommonMasterFXEQ_cpp::kOpenedSlot,
                               MultiCommonMasterFXEQ_cpp::kClosedSlot);
}

void MultiCommonMasterFXEQ::appendHandleTarget(CTextSlider* field, int band)
{
    // Value fields are registered without pop-up slots, unlike the dials.
    targets.appendHandleTarget(field, band);
}

void MultiCommonMasterFXEQ::updateTargetHandle()
{
    targets.updateTargetHandle();
}

void MultiCommonMasterFXEQ::widgetShowHide()
{
    LateUpdater late(this);
    // The base rules run first, so the Q visibility set below has the last word. With lowShape2
    // checked, lowShape1 is off and both lowQ and textLowQ disappear, while the high band is
    // decided on its own.
    CEditor::widgetShowHide();
    const bool lowHasQ = lowShape1->isChecked();
    const bool highHasQ = highShape1->isChecked();
    lowQ->setVisible(lowHasQ);
    textLowQ->setVisible(lowHasQ);
    highQ->setVisible(highHasQ);
    textHighQ->setVisible(highHasQ);
}

void MultiCommonMasterFXEQ::showStateHandle(int state)
{
    marker->showStateHandle(state);
}

void MultiCommonMasterFXEQ::targetPopupOpened(CPopupDial* pDial)
{
    targets.targetPopupOpened(pDial);
}

void MultiCommonMasterFXEQ::targetPopupClosed(CPopupDial* pDial)
{
    targets.targetPopupClosed(pDial);
}
