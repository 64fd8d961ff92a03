#pragma once

#include <QPixmap>
#include <QString>

#include "maineditor/Editor.h"
#include "pages/ElementTargetSet.h"
// The value pop-up's header needs its list window's class complete before the form uses it.
#include "ui_ElementOscillatorPitch.h"
#include "widgets/ValuePopup.h"
#include "widgets/ValuePopupList.h"

class MainEditorIEditorExtensions;
class QEvent;

// The oscillator and pitch page of one element, or of one drum key of a drum voice: the wave with its
// library, key and velocity ranges, key-on delay, tuning and pitch sensitivities, the pitch envelope with its
// key follow, and for a drum key its assign mode, note-off reception, alternate group, insertion routing,
// sends and output. The form's widgets edit their parameters on their own once the page is bound; the page
// adds the wave display with its info text, the normal and drum layouts and the routing rules, the routing
// arrows, the stacking of the three envelope graphs (the filter and amplitude envelopes drawn as reference
// curves under the pitch envelope) and the highlight of the pitch envelope's handles.
//
// Made by the part tree with the main window (which may be null: then no info text is registered and the wave
// library is not opened), initialised once, then bound with setPartElement; the voice type comes through
// setVoiceType. The page registers the wave display's info text with the main window and takes it off again
// when it is destroyed, so it must go before the window does. GUI thread only.
class ElementOscillatorPitch : public CElementEditor, public Ui::ElementOscillatorPitch
{
    Q_OBJECT

public:
    // The note names of the drum keys, and the category text of a wave without a category.
    static const char* const ElementKeyName[12];
    static const char* const NoCategory;

    explicit ElementOscillatorPitch(MainEditorIEditorExtensions* mainWindow);
    ~ElementOscillatorPitch() override;

    // The pitch envelope's target set follows the pointer over its dials and fields.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Makes the page's notifiers (wave, routing, outputs) around the base's initialisation.
    void initialize(R7QIMemAPI* api) override;
    void refresh() override;
    void setPartElement(int part, int element) override;
    // The element's own output select, which a paste across voice and multi mode leaves alone.
    QList<QString> excludeDiffModeCopyParameterList() const override;

    // The pitch envelope's targets: registration and the highlight (see ElementTargetSet).
    void appendHandleTarget(CPopupDial* dial, int index);
    void appendHandleTarget(CTextSlider* field, int index);
    void updateTargetHandle();
    const ElementTargetSet& pitchTargets() const { return pitchTargetSet; }

    // The info text last registered for the wave display.
    const QString& waveInfoText() const { return waveInfo; }
    int partOutputSelect() const { return partOutput; }
    int elementOutput() const { return elementOut; }
    bool routingLit() const { return elementSw; }

public slots:
    // The wave labels and the wave display's info text from the current wave bank and number.
    void updateWave();
    // Opens the wave library for the current element.
    void showWaveLibrary();
    void partOutputSelectChanged(int value);
    void elementOutChanged(int value);
    void elementSwChanged(int value);
    void targetPopupOpened(CPopupDial* dial);
    void targetPopupClosed(CPopupDial* dial);

protected slots:
    // The normal or drum layout and the routing rules, in one update suspension.
    void widgetShowHide() override;
    void updateMode() override;
    void updateVoiceType() override;

private:
    MainEditorIEditorExtensions* mainWindow;
    CSimpleNotifier* waveSelectNotifier = nullptr;
    CSimpleNotifier* waveNumberNotifier = nullptr;
    CSimpleNotifier* partOutputNotifier = nullptr;
    CSimpleNotifier* elementOutNotifier = nullptr;
    CSimpleNotifier* elementAssignNotifier = nullptr;
    CSimpleNotifier* partInsertionNotifier = nullptr;
    int partOutput = 0;
    // 0 thru, 1 insertion A, 2 insertion B.
    int elementOut = 0;
    bool elementSw = false;
    // Green, blue and orange arrows, unlit then lit.
    QPixmap routingArrowImages[6];
    // The page's backgrounds for a normal and a drum voice.
    QPixmap normalBackground;
    QPixmap drumBackground;
    ElementTargetSet pitchTargetSet;
    QString waveInfo;
};
