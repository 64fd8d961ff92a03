#pragma once

#include "maineditor/Editor.h"
#include "pages/ElementTargetSet.h"
#include "ui_ElementFilterScale.h"

class MainEditorIEditorExtensions;
class QEvent;

// The filter key scaling page of one element or drum key: four break points (keys) with the cutoff offset at
// each, on a break-point graph and on a dial and a value field per value. It looks the same for normal and
// drum voices; besides its form it only highlights the graph's point while the pointer rests on the matching
// dial or field or that dial's value pop-up is open. Its widgets are bound by the base's setPartElement.
// GUI thread only.
class ElementFilterScale : public CElementEditor, public Ui::ElementFilterScale
{
    Q_OBJECT

public:
    explicit ElementFilterScale(MainEditorIEditorExtensions* mainWindow);
    ~ElementFilterScale() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The graph's targets: registration and the highlight (see ElementTargetSet).
    void appendHandleTarget(CPopupDial* dial, int index);
    void appendHandleTarget(CTextSlider* field, int index);
    void updateTargetHandle();
    const ElementTargetSet& scaleTargets() const { return targetSet; }

public slots:
    void targetPopupOpened(CPopupDial* dial);
    void targetPopupClosed(CPopupDial* dial);

private:
    ElementTargetSet targetSet;
};
