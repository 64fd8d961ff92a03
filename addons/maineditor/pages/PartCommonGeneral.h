#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "maineditor/Editor.h"
#include "pages/ElementTargetSet.h"
#include "pages/HandleMarker.h"
#include "ui_PartCommonGeneral.h"

class CExpress;
class CPopupDial;
class CSimpleNotifier;
class CTextSlider;
class MainEditorIEditorExtensions;
class QEvent;

// The general page of one part: voice name and categories, part mode, key assign, receive channel, the
// arpeggio switches, micro tuning scale and root, detune, note shift, pitch bend range, the three-band part
// EQ with its curve, velocity sensitivity and limits, portamento, the envelope offsets, the filter offsets,
// output select, element pan, volume, dry level and the two sends.
//
// The form binds every control; the page shows and hides them by the editor mode, the voice type, the output
// select and the micro tuning scale, labels the scale pop-up ("Pre1" ... for the presets, the user tables by
// their own name) and names the chosen scale beside it, swaps the background between the modes, and lights
// the EQ curve's handle of the knob or field under the pointer (or with its value pop-up open), with a
// coloured marker beside that band's knob column. GUI thread only.
class PartCommonGeneral : public CPartEditor, public Ui::PartCommonGeneral
{
    Q_OBJECT

public:
    // The marker table: band 0 red, 1 green, 2 purple, each 5 x 5 above its band's frequency knob.
    static HandleTable& handleInfoArray();
    static const QSize HandleSize;
    // The background of each mode.
    static const char* const MultiBackground;
    static const char* const VoiceBackground;

    explicit PartCommonGeneral(MainEditorIEditorExtensions* mainWindow);
    ~PartCommonGeneral() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void initialize(R7QIMemAPI* api) override;
    // Binds the page's widgets and notifiers to the part and re-applies the visibility rules.
    void setPart(int part) override;
    // The addresses a paste of data copied in the other mode leaves alone.
    QList<QString> excludeDiffModeCopyParameterList() const override;

    // The EQ knobs and fields and the curve handle (band) each of them edits.
    void appendHandleTarget(CPopupDial* dial, int handle);
    void appendHandleTarget(CTextSlider* field, int handle);
    void updateTargetHandle();

    const ElementTargetSet& eqTargets() const { return eqSet; }
    CExpress* markerElement() const { return marker->element(); }
    int shownHandle() const { return eqSet.spotlightIndex(); }
    CSimpleNotifier* scaleNotifier() const { return microTuningScaleNotifier; }
    CSimpleNotifier* nameNotifier() const { return microTuningNameNotifier; }

public slots:
    void widgetShowHide() override;
    void updateMode() override;
    void updateVoiceType() override;
    // Names the selected scale beside the pop-up (a user table by its own name) and re-applies the rules.
    void updateMicroTuningScale();
    // Shows the marker of the band (state), or hides it for a state outside the table.
    void showStateHandle(int state);
    void targetPopupOpened(CPopupDial* dial);
    void targetPopupClosed(CPopupDial* dial);

private:
    MainEditorIEditorExtensions* mainWindow;
    CSimpleNotifier* microTuningScaleNotifier = nullptr;
    CSimpleNotifier* microTuningNameNotifier = nullptr;
    std::unique_ptr<HandleMarker> marker;
    ElementTargetSet eqSet;
};
