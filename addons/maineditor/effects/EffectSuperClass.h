#pragma once

#include <QList>
#include <QPoint>

#include "maineditor/Editor.h"
#include "ui_EffectSuperClass.h"

class COnOffButton;
class CSimpleNotifier;
class EffectConnection;

// The effect an effect page shows. kEffectSelectNone is only the page's starting value, so that the first
// selection always takes effect.
enum EffectSelect
{
    kEffectSelectA = 0,
    kEffectSelectB = 1,
    kEffectSelectChorus = 2,
    kEffectSelectReverb = 3,
    kEffectSelectVocoder = 4,
    kEffectSelectNone = 5
};

// The base of the three effect pages (multi common, part common, audio input). It builds what they share:
// the insertion switches of the current part, of parts 1 to 16 and of the audio input (the sixteen part
// switches marked while their part's insertions run in vocoder connection), the chorus and reverb columns
// with their selectors, the connection diagram fed by the chorus and reverb dials, and two empty stacks the
// pages fill (output panels, parameter panels). A page decides in effectSelect what a selection shows.
//
// The effect selectors stay usable under the compare mask: compareMode lifts them onto the mask and
// exempts them from the main window's input filter.
//
// Calling order: construct (the page's constructor fills the stacks); initialize once; setPart for every
// part shown; compareMode when a compare starts or ends. GUI thread only.
class EffectSuperClass : public CPartEditor, public Ui::EffectSuperClass
{
    Q_OBJECT

public:
    // Where the connection diagram lies on the page.
    static constexpr QPoint kEffectConnectionPoint{7, 240};

    explicit EffectSuperClass(MainEditorPageHost* mainEditor);
    ~EffectSuperClass() override;

    // Binds the chorus and reverb columns (no part), follows the sixteen parts' connect types and fills the
    // two type lists.
    void initialize(R7QIMemAPI* api) override;
    // Re-binds the page to the part, re-applies the current selection and tells the diagram.
    void setPart(int part) override;
    // Lays the compare mask over the page with the selectors raised above it and still usable (on), or
    // takes it away and puts the selectors back (off).
    void compareMode(bool on) override;

    // Makes the button an effect selector: moved onto the page at the same place on screen when it lies
    // inside it, and kept usable under the compare mask.
    void appendEffectSelector(COnOffButton* button);
    // Moves a selector to another parent at the same local position, keeping it hidden or shown.
    void selectButtonParentChange(COnOffButton* button, QWidget* parent);

    EffectSelect currentSelection() const { return currentSelect; }
    EffectConnection* connectionDiagram() const { return effectConnection; }
    const QList<COnOffButton*>& selectors() const { return effectSelectors; }
    // Whether part index's switch shows the vocoder image.
    bool vocoderMarked(int index) const { return index >= 0 && index < 16 && vocoderConnect[index]; }

public slots:
    // Shows the selected effect's controls and panel; records the selection.
    virtual void effectSelect(EffectSelect select) = 0;
    // Updates on again, and the parameter stack shown again.
    void restartUpdate() override;
    void effectSelectA();
    void effectSelectB();
    void effectSelectChorus();
    void effectSelectReverb();
    void effectSelectVocoder();
    // Gives part index's switch the vocoder image while its connect type is 3, the plain one otherwise;
    // indexes outside 0-15 are ignored.
    void updateConnectType(int part);
    void updateConnectType1();
    void updateConnectType2();
    void updateConnectType3();
    void updateConnectType4();
    void updateConnectType5();
    void updateConnectType6();
    void updateConnectType7();
    void updateConnectType8();
    void updateConnectType9();
    void updateConnectType10();
    void updateConnectType11();
    void updateConnectType12();
    void updateConnectType13();
    void updateConnectType14();
    void updateConnectType15();
    void updateConnectType16();

protected:
    EffectSelect currentSelect = kEffectSelectNone;
    int insertionBlock = 0;
    EffectConnection* effectConnection = nullptr;
    CSimpleNotifier* connectTypeNotifier[16] = {};
    COnOffButton* connectTypeSw[16] = {};
    bool vocoderConnect[16] = {};
    QList<COnOffButton*> effectSelectors;
};
