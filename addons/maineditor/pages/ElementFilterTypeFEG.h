#pragma once

#include "maineditor/Editor.h"
#include "pages/ElementTargetSet.h"
#include "ui_ElementFilterTypeFEG.h"
#include "widgets/ValuePopupList.h"

class CPopupDial;
class CTextSlider;
class QEvent;

// The page of one element's filter and filter envelope: filter type, cutoff, resonance (or width for the
// wide band pass), distance of the dual filters, gain, high-pass cutoff, their velocity sensitivities and key
// follows, and the filter envelope with its depth, velocity sensitivities and time key follow.
//
// The form binds every control; the page re-lays the filter section for the filter type and the voice type
// (a drum key has no filter envelope and draws its filter graph as type 0), stacks the amplitude, pitch and
// filter envelope graphs on one area with the filter envelope on top, feeds the key-follow graphs from their
// faders, and lights the graph handle of the control under the pointer or with an open value pop-up: the
// filter graph for the cutoff, resonance and distance controls, the filter envelope for its ten stage
// controls. GUI thread only.
class ElementFilterTypeFEG : public CElementEditor, public Ui::ElementFilterTypeFEG
{
    Q_OBJECT

public:
    // The caption over the resonance dial: "Resonance", or "Width" for the wide band pass (type 9).
    static const QString textResonance;
    static const QString textWidth;

    // The filter types whose layout differs (the rest are plain single filters).
    enum FilterType
    {
        kLpf12 = 4,
        kLpf6 = 5,
        kBpfWide = 9,
        kDualLpf = 13,
        kLpf12Bpf6 = 17,
        kThru = 18
    };

    explicit ElementFilterTypeFEG(MainEditorPageHost* mainEditor);
    ~ElementFilterTypeFEG() override;

    // Binds the page to the element (or drum key) of the part and re-lays it.
    void setPartElement(int part, int element) override;
    // Follows the pointer over the registered controls of both target sets; never swallows an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The two target sets: the filter graph's (cutoff and resonance handle 0, distance handle 1) and the
    // filter envelope's (hold, attack, decay 1, decay 2, release: handles 0 to 4).
    void appendHandleTargetType(CPopupDial* dial, int index);
    void appendHandleTargetType(CTextSlider* field, int index);
    void appendHandleTargetFEG(CPopupDial* dial, int index);
    void appendHandleTargetFEG(CTextSlider* field, int index);
    void updateTargetTypeHandle();
    void updateTargetFEGHandle();

    const ElementTargetSet& typeTargets() const { return typeSet; }
    const ElementTargetSet& fegTargets() const { return fegSet; }

public slots:
    // Re-lays the page for the voice type and the filter type (the type pop-up's value).
    void updateVoiceType() override;
    void widgetShowHide() override;
    void targetTypePopupOpened(CPopupDial* dial);
    void targetTypePopupClosed(CPopupDial* dial);
    void targetFEGPopupOpened(CPopupDial* dial);
    void targetFEGPopupClosed(CPopupDial* dial);

private:
    void registerTargets();

    ElementTargetSet typeSet;
    ElementTargetSet fegSet;
};
