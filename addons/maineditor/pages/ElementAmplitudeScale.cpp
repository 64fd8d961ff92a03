/*
 * Links the controls of four amplitude scaling break points to the points of one scale graph, so
 * that the graph can highlight the point being worked on. The constructor hands the graph to the
 * target set and then registers the controls. Afterwards the page only passes events and pop-up
 * signals to that set and keeps no other state of its own.
 */
#include "pages/ElementAmplitudeScale.h"

#include <QEvent>

#include "widgets/PopupDial.h"
#include "widgets/ScaleGraph.h"
#include "widgets/TextSlider.h"

ElementAmplitudeScale::ElementAmplitudeScale(MainEditorPageHost* mainEditor)
    : CElementEditor(mainEditor), targetSet(this)
{
    setupUi(this);
    targetSet.setGraph(ampScaleGraph);
    registerTargets();
}

ElementAmplitudeScale::~ElementAmplitudeScale() = default;

void ElementAmplitudeScale::registerTargets()
{
    // Break point n is the graph's point n - 1.
    const struct
    {
        CPopupDial* breakPoint;
        CPopupDial* level;
        CTextSlider* breakPointField;
        CTextSlider* levelField;
    } points[] = {
        {ampBreakPoint1, ampBreakPointLevel1, textAmpBreakPoint1, textAmpbreakPointLevel1},
        {ampBreakPoint2, ampBreakPointLevel2, textAmpBreakPoint2, textAmpbreakPointLevel2},
        {ampBreakPoint3, ampBreakPointLevel3, textAmpBreakPoint3, textAmpbreakPointLevel3},
        {ampBreakPoint4, ampBreakPointLevel4, textAmpBreakPoint4, textAmpbreakPointLevel4},
    };
    int index = 0;
    // The index comes from the order of the table, so moving a row would tie its controls to
    // another point. The four controls of break point 3, for example, get index 2.
    for (const auto& point : points)
    {
        appendHandleTarget(point.breakPoint, index);
        appendHandleTarget(point.level, index);
        appendHandleTarget(point.breakPointField, index);
        appendHandleTarget(point.levelField, index);
        ++index;
    }
}

bool ElementAmplitudeScale::eventFilter(QObject* watched, QEvent* event)
{
    return filterTargetEvent({&targetSet}, watched, event);
}

void ElementAmplitudeScale::appendHandleTarget(CPopupDial* dial, int index)
{
    // The slot texts must match the slots declared in the class; a mismatch shows only at run
    // time.
    targetSet.appendHandleTarget(dial, index, SLOT(targetPopupOpened(CPopupDial*)),
                                 SLOT(targetPopupClosed(CPopupDial*)));
}

void ElementAmplitudeScale::appendHandleTarget(CTextSlider* field, int index)
{
    targetSet.appendHandleTarget(field, index);
}

void ElementAmplitudeScale::updateTargetHandle()
{
    targetSet.updateTargetHandle();
}

void ElementAmplitudeScale::targetPopupOpened(CPopupDial* dial)
{
    targetSet.targetPopupOpened(dial);
}

void ElementAmplitudeScale::targetPopupClosed(CPopupDial* dial)
{
    targetSet.targetPopupClosed(dial);
}
