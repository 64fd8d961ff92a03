#include "pages/ElementLFOEQ.h"

#include <QEvent>

#include "widgets/CommonLFO.h"
#include "widgets/EqCurveVariants.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/TextSlider.h"

namespace ElementLFOEQ_cpp
{

// Above the band-1 and the band-2 knob columns. Pictures need the application: the records are made on the
// table's first use, not at load.
QList<HandleInfo> buildHandleInfoArray()
{
    const QColor Red(255, 0, 0, 255);
    const QColor Purple(204, 0, 255, 255);
    const QPoint handleRedPoint(304, 363);
    const QPoint handlePurplePoint(446, 363);
    const HandleInfo RedHandle(handleRedPoint, ElementLFOEQ::HandleSize, Red, 0);
    const HandleInfo PurpleHandle(handlePurplePoint, ElementLFOEQ::HandleSize, Purple, 1);
    return {RedHandle, PurpleHandle};
}

void showAll(std::initializer_list<QWidget*> widgets, bool visible)
{
    for (QWidget* w : widgets)
        w->setVisible(visible);
}

} // namespace ElementLFOEQ_cpp

const QSize ElementLFOEQ::HandleSize(5, 5);

HandleTable& ElementLFOEQ::handleInfoArray()
{
    static HandleTable table(&ElementLFOEQ_cpp::buildHandleInfoArray);
    return table;
}

ElementLFOEQ::ElementLFOEQ(MainEditorPageHost* mainEditor)
    : CElementEditor(mainEditor), lfoSet(this), eqSet(this)
{
    setupUi(this);
    handleMarker = std::make_unique<HandleMarker>(this, handleInfoArray(), HandleSize);

    lfoSet.setGraph(lfoGraph);
    eqSet.setEqCurve(c2BandEqCurve);
    eqSet.setHandleChanged([this](int handle) { showStateHandle(handle); });

    // The curve takes a new type before the page re-lays itself for it.
    connect(eqType, SIGNAL(valueChanged(int)), c2BandEqCurve, SLOT(setTypeParameter(int)));
    connect(lfoButton1, SIGNAL(valueChanged(int)), lfoGraph, SLOT(changeWave(int)));
    connect(lfoButton2, SIGNAL(valueChanged(int)), lfoGraph, SLOT(changeWave(int)));
    connect(lfoButton3, SIGNAL(valueChanged(int)), lfoGraph, SLOT(changeWave(int)));
    connect(lfoSpeed, SIGNAL(memoryAPIValueChange(int)), lfoGraph, SLOT(changeInterval(int)));
    connect(eqType, SIGNAL(valueChanged(int)), this, SLOT(widgetShowHide()));
    connect(c2BandEqCurve, SIGNAL(mouseOnHandle(int)), this, SLOT(showStateHandle(int)));

    registerTargets();
}

ElementLFOEQ::~ElementLFOEQ()
{
    // Nothing the widgets emit while they go may reach the half-destroyed page.
    eqType->disconnect(this);
    c2BandEqCurve->disconnect(this);
    eqSet.setHandleChanged(nullptr);
    handleMarker.reset();
}

CExpress* ElementLFOEQ::marker() const
{
    return handleMarker ? handleMarker->element() : nullptr;
}

void ElementLFOEQ::setPartElement(int newPart, int newElement)
{
    CElementEditor::setPartElement(newPart, newElement);
    widgetShowHide();
}

void ElementLFOEQ::updateVoiceType()
{
    CElementEditor::updateVoiceType();
    widgetShowHide();
}

void ElementLFOEQ::widgetShowHide()
{
    using ElementLFOEQ_cpp::showAll;
    LateUpdater late(this);
    CElementEditor::widgetShowHide();

    bool band1 = false;
    bool q = false;
    bool band2 = false;
    switch (eqType->value())
    {
    case kEq2Band:
        c2BandEqCurve->setCustomMinMax(true, k2BandFrequencyMin, k2BandFrequencyMax);
        band1 = true;
        band2 = true;
        break;
    case kEqPeaking:
        c2BandEqCurve->setCustomMinMax(true, kPeakingFrequencyMin, kPeakingFrequencyMax);
        band1 = true;
        q = true;
        break;
    default:
        // The boosts, thru and anything else: no band to edit; the curve keeps its last range.
        break;
    }

    LFOFrame->setVisible(!isDrumVoice());
    showAll({lowFreq, textLowFreq, lowGain, textLowGain}, band1);
    showAll({resonance, textResonance}, q);
    showAll({highFreq, textHighFreq, highGain, textHighGain}, band2);
}

// --- target groups and the marker -------------------------------------------------------------------------

void ElementLFOEQ::registerTargets()
{
    appendHandleTargetLFO(lfoDelay, 0);
    appendHandleTargetLFO(textLfoDelay, 0);
    appendHandleTargetLFO(lfoFadein, 1);
    appendHandleTargetLFO(textFadein, 1);

    appendHandleTargetEQ(lowFreq, 0);
    appendHandleTargetEQ(textLowFreq, 0);
    appendHandleTargetEQ(lowGain, 0);
    appendHandleTargetEQ(textLowGain, 0);
    appendHandleTargetEQ(resonance, 0);
    appendHandleTargetEQ(textResonance, 0);
    appendHandleTargetEQ(highFreq, 1);
    appendHandleTargetEQ(textHighFreq, 1);
    appendHandleTargetEQ(highGain, 1);
    appendHandleTargetEQ(textHighGain, 1);
}

bool ElementLFOEQ::eventFilter(QObject* watched, QEvent* event)
{
    return filterTargetEvent({&lfoSet, &eqSet}, watched, event);
}

void ElementLFOEQ::appendHandleTargetLFO(CPopupDial* dial, int index)
{
    lfoSet.appendHandleTarget(dial, index, SLOT(targetLFOPopupOpened(CPopupDial*)),
                              SLOT(targetLFOPopupClosed(CPopupDial*)));
}

void ElementLFOEQ::appendHandleTargetLFO(CTextSlider* field, int index)
{
    lfoSet.appendHandleTarget(field, index);
}

void ElementLFOEQ::appendHandleTargetEQ(CPopupDial* dial, int index)
{
    eqSet.appendHandleTarget(dial, index, SLOT(targetEQPopupOpened(CPopupDial*)),
                             SLOT(targetEQPopupClosed(CPopupDial*)));
}

void ElementLFOEQ::appendHandleTargetEQ(CTextSlider* field, int index)
{
    eqSet.appendHandleTarget(field, index);
}

void ElementLFOEQ::updateTargetLFOHandle()
{
    lfoSet.updateTargetHandle();
}

void ElementLFOEQ::updateTargetEQHandle()
{
    eqSet.updateTargetHandle();
}

void ElementLFOEQ::showStateHandle(int state)
{
    if (handleMarker)
        handleMarker->showStateHandle(state);
}

void ElementLFOEQ::targetLFOPopupOpened(CPopupDial* dial)
{
    lfoSet.targetPopupOpened(dial);
}

void ElementLFOEQ::targetLFOPopupClosed(CPopupDial* dial)
{
    lfoSet.targetPopupClosed(dial);
}

void ElementLFOEQ::targetEQPopupOpened(CPopupDial* dial)
{
    eqSet.targetPopupOpened(dial);
}

void ElementLFOEQ::targetEQPopupClosed(CPopupDial* dial)
{
    eqSet.targetPopupClosed(dial);
}
