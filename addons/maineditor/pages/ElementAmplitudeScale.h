#pragma once

#include "maineditor/Editor.h"
#include "pages/ElementTargetSet.h"
#include "ui_ElementAmplitudeScale.h"

class CPopupDial;
class CTextSlider;
class QEvent;

// The page of one element's amplitude key scaling: four break points (keys) with the level offset at each,
// on dials, value fields (break points take note names) and a scaling graph that can be dragged. The graph
// lights the point of the control under the pointer or with an open value pop-up (break point n: point
// n - 1). The same layout serves both modes; the part tree offers the page for normal voices only. The page
// writes no parameter itself. GUI thread only.
class ElementAmplitudeScale : public CElementEditor, public Ui::ElementAmplitudeScale
{
    Q_OBJECT

public:
    explicit ElementAmplitudeScale(MainEditorPageHost* mainEditor);
    ~ElementAmplitudeScale() override;

    // Follows the pointer over the registered controls; never swallows an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    void appendHandleTarget(CPopupDial* dial, int index);
    void appendHandleTarget(CTextSlider* field, int index);
    void updateTargetHandle();

    const ElementTargetSet& targets() const { return targetSet; }

public slots:
    void targetPopupOpened(CPopupDial* dial);
    void targetPopupClosed(CPopupDial* dial);

private:
    void registerTargets();

    ElementTargetSet targetSet;
};
