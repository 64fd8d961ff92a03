#pragma once

#include <QPointer>

#include "maineditor/Editor.h"
#include "pages/ElementTargetSet.h"
#include "ui_ElementAmplitudeLevelPanAEG.h"
#include "widgets/ValuePopupList.h"

class CPopupDial;
class CSimpleNotifier;
class CTextSlider;
class QEvent;

// The page of one element's (or drum key's) amplitude: level with its velocity sensitivity, curve and
// offset; pan, alternate, random and scaling pan; level key follow; the amplitude envelope with its
// half-damper sustain, time velocity sensitivity and segment, and its time key follow with centre key,
// sensitivity and release adjustment.
//
// The amplitude envelope is edited on a graph laid over the element's filter and pitch envelopes, which are
// shown as guides. A drum key has a three-point envelope of its own: the graph stands alone in its place,
// the controls it lacks are hidden and the stage controls it keeps light its points 0 to 2. In multi mode the
// pan controls show only while the part's voice-pan switch is on. The page writes no parameter itself.
// GUI thread only.
class ElementAmplitudeLevelPanAEG : public CElementEditor, public Ui::ElementAmplitudeLevelPanAEG
{
    Q_OBJECT

public:
    // The release-adjustment position at which both time key-follow lines coincide: half the graphs'
    // height, and where the page starts.
    static constexpr int kReleaseAdjustCentre = 38;

    explicit ElementAmplitudeLevelPanAEG(MainEditorPageHost* mainEditor);
    ~ElementAmplitudeLevelPanAEG() override;

    // Follows the mode (base) and the part's voice-pan switch.
    void initialize(R7QIMemAPI* api) override;
    // Binds the page to the element (or drum key) of the part and re-lays it.
    void setPartElement(int part, int element) override;
    // Follows the pointer over the registered controls; never swallows an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The target set of the amplitude graph (initial level 0, attack 1, decay 1 2, decay 2 3, release 4,
    // sustain 5; for a drum key attack 0, decay 1 1, decay 2 2).
    void appendHandleTarget(CPopupDial* dial, int index);
    void appendHandleTarget(CTextSlider* field, int index);
    // Gives a registered (or new) target another index, effective at the next update of the highlight.
    void changeTargetHandle(QWidget* target, int index);
    void updateTargetHandle();

    const ElementTargetSet& targets() const { return targetSet; }
    CSimpleNotifier* voicePanNotifier() const { return panNotifier; }
    int timeKeyFollowSensitivityPosition() const { return sensitivityPosition; }
    int timeKeyFollowReleaseAdjPosition() const { return releaseAdjustPosition; }

public slots:
    void widgetShowHide() override;
    void updateMode() override;
    void updateVoiceType() override;
    void targetPopupOpened(CPopupDial* dial);
    void targetPopupClosed(CPopupDial* dial);
    // The positions of the time key-follow sensitivity and release-adjustment faders: the red line shows
    // the sensitivity shifted by the release adjustment's distance from its centre.
    void timeKeyFollowSensitivityChanged(int position);
    void timeKeyFollowReleaseAdjChanged(int position);

private:
    void registerTargets();

    ElementTargetSet targetSet;
    QPointer<CSimpleNotifier> panNotifier;
    int sensitivityPosition = 0;
    int releaseAdjustPosition = kReleaseAdjustCentre;
};
