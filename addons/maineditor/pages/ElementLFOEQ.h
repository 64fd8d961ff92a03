#pragma once

#include <QSize>

#include <memory>

#include "maineditor/Editor.h"
#include "pages/ElementTargetSet.h"
#include "pages/HandleMarker.h"
// The value pop-up's header needs its list window's class complete before the form uses it.
#include "ui_ElementLFOEQ.h"
#include "widgets/ValuePopup.h"
#include "widgets/ValuePopupList.h"

class CExpress;
class CPopupDial;
class CTextSlider;
class QEvent;

// The page of one element's LFO and two-band EQ.
//
// The LFO: wave (three wave buttons and a wave pop-up on the same parameter), key-on sync, speed, key-on
// delay, fade-in and the pitch, filter and amplitude depths, over a graph of the wave with two handles
// (key-on delay and fade-in). The EQ: the type pop-up, the curve and the frequency, gain and resonance knobs
// of the bands.
//
// The page feeds the graph and the curve from their controls, shows the band controls the EQ type uses (both
// bands for "2 Band", band 1 with the resonance for "P.EQ", none for the boost, thru or any other type),
// hides the LFO for a drum voice, and lights the graph or curve handle of the control under the pointer or
// with an open value pop-up. The EQ's handles also show a small coloured marker above their knob column, and
// the curve's own handle under the pointer shows it too. GUI thread only.
class ElementLFOEQ : public CElementEditor, public Ui::ElementLFOEQ
{
    Q_OBJECT

public:
    // The EQ types whose layout differs; every other value shows no band control.
    enum EqType
    {
        kEq2Band = 0,
        kEqPeaking = 1
    };
    // The range of band 1's frequency on the curve for "2 Band" and for "P.EQ".
    static constexpr int k2BandFrequencyMin = 46;
    static constexpr int k2BandFrequencyMax = 182;
    static constexpr int kPeakingFrequencyMin = 83;
    static constexpr int kPeakingFrequencyMax = 251;

    explicit ElementLFOEQ(MainEditorPageHost* mainEditor);
    ~ElementLFOEQ() override;

    // Binds the page to the element of the part and re-lays it.
    void setPartElement(int part, int element) override;
    // Follows the pointer over the registered controls of both target groups; never swallows an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The LFO group (key-on delay handle 0, fade-in 1) and the EQ group (band 1 handle 0, band 2 handle 1).
    void appendHandleTargetLFO(CPopupDial* dial, int index);
    void appendHandleTargetLFO(CTextSlider* field, int index);
    void appendHandleTargetEQ(CPopupDial* dial, int index);
    void appendHandleTargetEQ(CTextSlider* field, int index);
    void updateTargetLFOHandle();
    void updateTargetEQHandle();

    const ElementTargetSet& lfoTargets() const { return lfoSet; }
    const ElementTargetSet& eqTargets() const { return eqSet; }
    // The marker's size.
    static const QSize HandleSize;

    // The EQ group's marker element (null once the page is being destroyed).
    CExpress* marker() const;
    // The marker records of the EQ's handles in state order: band 1 red, band 2 purple (built on first use).
    static HandleTable& handleInfoArray();

public slots:
    // Re-lays the page for the EQ type (the type pop-up's value) and the voice type.
    void widgetShowHide() override;
    void updateVoiceType() override;
    // Shows the marker of the EQ handle (0 or 1), or hides it for any other value; the spotlight is left
    // alone.
    void showStateHandle(int state);
    void targetLFOPopupOpened(CPopupDial* dial);
    void targetLFOPopupClosed(CPopupDial* dial);
    void targetEQPopupOpened(CPopupDial* dial);
    void targetEQPopupClosed(CPopupDial* dial);

private:
    void registerTargets();

    std::unique_ptr<HandleMarker> handleMarker;
    ElementTargetSet lfoSet;
    // The EQ group lights the curve; each change of its handle moves the marker too.
    ElementTargetSet eqSet;
};
