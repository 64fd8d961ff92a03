#include "pages/ElementFilterScale.h"

#include "maineditor/MainEditorIEditorExtensions.h"

ElementFilterScale::ElementFilterScale(MainEditorIEditorExtensions* mainWindow)
    : CElementEditor(mainWindow), targetSet(this)
{
    setupUi(this);
    targetSet.setGraph(scaleGraph);
    keepOnReplace = true;

    struct Point
    {
        CPopupDial* breakPointDial;
        CTextSlider* breakPointField;
        CPopupDial* offsetDial;
        CTextSlider* offsetField;
    };
    const Point points[4] = {{breakPoint1, textBreakPoint1, breakPointLevel1, textbreakPointLevel1},
                             {breakPoint2, textBreakPoint2, breakPointLevel2, textbreakPointLevel2},
                             {breakPoint3, textBreakPoint3, breakPointLevel3, textbreakPointLevel3},
                             {breakPoint4, textBreakPoint4, breakPointLevel4, textbreakPointLevel4}};
    for (int index = 0; index < 4; ++index)
    {
        appendHandleTarget(points[index].breakPointDial, index);
        appendHandleTarget(points[index].breakPointField, index);
        appendHandleTarget(points[index].offsetDial, index);
        appendHandleTarget(points[index].offsetField, index);
    }
}

ElementFilterScale::~ElementFilterScale() = default;

bool ElementFilterScale::eventFilter(QObject* watched, QEvent* event)
{
    return filterTargetEvent({&targetSet}, watched, event);
}

void ElementFilterScale::appendHandleTarget(CPopupDial* dial, int index)
{
    targetSet.appendHandleTarget(dial, index, SLOT(targetPopupOpened(CPopupDial*)),
                                 SLOT(targetPopupClosed(CPopupDial*)));
}

void ElementFilterScale::appendHandleTarget(CTextSlider* field, int index)
{
    targetSet.appendHandleTarget(field, index);
}

void ElementFilterScale::updateTargetHandle()
{
    targetSet.updateTargetHandle();
}

void ElementFilterScale::targetPopupOpened(CPopupDial* dial)
{
    targetSet.targetPopupOpened(dial);
}

void ElementFilterScale::targetPopupClosed(CPopupDial* dial)
{
    targetSet.targetPopupClosed(dial);
}
