#pragma once

#include <QList>

#include "maineditor/Editor.h"
#include "pages/ElementTargetSet.h"
#include "ui_PartCommonLFO.h"

class CPopupDial;
class CTextSlider;
class MainEditorIEditorExtensions;
class QEvent;

// The common LFO page of one part: free or tempo-synchronised speed, random speed depth, wave, key-on reset,
// play mode, delay, fade-in, hold and fade-out times, phase with each element's phase offset, three
// modulation boxes (destination, depth, and per element a switch and a depth ratio), and the 16-step user
// wave with its step count, slope and eight templates.
//
// The form binds every control; the page feeds the LFO graph from the value widgets, keeps the step slider
// bank and its value fields at the step count, shows a box's element row only for an element destination,
// swaps the speed knobs for the tempo pop-up under tempo sync, refreshes the destination texts when an
// insertion effect type changes, shows only its background for a drum voice, and lights the graph handle of
// the time knob or field under the pointer (or with its value pop-up open). GUI thread only.
class PartCommonLFO : public CPartEditor, public Ui::PartCommonLFO
{
    Q_OBJECT

public:
    // The destinations above this one are element destinations, which the element rows serve.
    static constexpr int kLastEffectDestination = 63;

    explicit PartCommonLFO(MainEditorIEditorExtensions* mainWindow);
    ~PartCommonLFO() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void initialize(R7QIMemAPI* api) override;
    // Binds the page to the part; graph and slider bank take the part's step values and count at once.
    void setPart(int part) override;

    // The time knobs and fields and the graph handle each of them edits.
    void appendHandleTarget(CPopupDial* dial, int handle);
    void appendHandleTarget(CTextSlider* field, int handle);
    void updateTargetHandle();

    const ElementTargetSet& timeTargets() const { return timeSet; }
    const QList<QWidget*>& stepValueFields() const { return stepFields; }

public slots:
    void widgetShowHide() override;
    void updateVoiceType() override;
    // Refreshes the three box destination pop-ups, whose texts name the current effects' parameters.
    void updateInsertionParam();
    void targetPopupOpened(CPopupDial* dial);
    void targetPopupClosed(CPopupDial* dial);

private:
    MainEditorIEditorExtensions* mainWindow;
    QList<QWidget*> stepFields;
    ElementTargetSet timeSet;
};
