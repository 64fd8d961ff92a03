#pragma once

#include <QSize>

#include <memory>

#include "maineditor/Editor.h"
#include "pages/ElementTargetSet.h"
#include "pages/HandleMarker.h"
#include "ui_MultiCommonMasterFXEQ.h"

class CExpress;
class CPopupDial;
class CTextSlider;
class EffectParamMaster;
class QEvent;

// The page of the multi's master effect and five-band master EQ. The upper frame holds the master effect's
// parameter panel with the effect's on/off switch over its edge; below lie the EQ curve, three rows of five
// knobs with value fields (frequency, gain and Q of bands 1 to 5) and the shape switches of band 1 and
// band 5. Every control is bound by its own address ("00...": the page has no part).
//
// While the pointer rests on a knob or value field of a band, or while a band knob's pop-up is open, the
// curve highlights that band and a coloured marker stands above the band's knob column (an open pop-up wins
// over the pointer; the latest of each wins among several). With no band highlighted, a handle of the curve
// under the pointer shows its band's marker. The Q controls of band 1 and band 5 show only while their band's
// shape is the one with a Q (shape value 1).
//
// Calling order: construct; initialize once. GUI thread only.
class MultiCommonMasterFXEQ : public CEditor, public Ui::MultiCommonMasterFXEQ
{
    Q_OBJECT

public:
    // The marker table: band 0 red, 1 yellow, 2 green, 3 light blue, 4 purple, each 5 x 5, 10 pixels above
    // and right of its band's frequency knob. Built on first use.
    static HandleTable& handleInfoArray();
    static const QSize HandleSize;

    explicit MultiCommonMasterFXEQ(MainEditorPageHost* mainEditor);
    ~MultiCommonMasterFXEQ() override;

    // Binds the page and the master effect's panel, then applies the shapes of band 1 and band 5.
    void initialize(R7QIMemAPI* api) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Registers a band's knob or value field as a handle target.
    void appendHandleTarget(CPopupDial* dial, int band);
    void appendHandleTarget(CTextSlider* field, int band);
    // The focus rule: the band of the latest open pop-up, else of the latest target under the pointer, else
    // none; the curve and the marker are told only when it changes.
    void updateTargetHandle();

    EffectParamMaster* masterEffectPanel() const { return masterEffectParam; }
    CExpress* stateHandleElement() const { return marker->element(); }
    // The band in focus, 0 to 4; -1 none.
    int currentHandle() const { return targets.spotlightIndex(); }
    const ElementTargetSet& handleTargets() const { return targets; }

public slots:
    void widgetShowHide() override;
    // Shows the marker of the band (state), or hides it for a state outside 0 to 4.
    void showStateHandle(int state);
    void targetPopupOpened(CPopupDial* pDial);
    void targetPopupClosed(CPopupDial* pDial);

private:
    EffectParamMaster* masterEffectParam = nullptr;
    std::unique_ptr<HandleMarker> marker;
    ElementTargetSet targets;
};
