#pragma once
// MixerVoiceL: the large mixer of voice mode (805 x 522 wide, 493 wide narrow; it starts wide). Voice mode
// works on part 0 alone, so the mixer has no strips: a multi-common row with the multi's system effects
// (insertion, chorus and reverb switches, chorus and reverb type, master effect and master EQ with its five
// gains) and the master level, and the voice-part row with the voice display (category, bank, program
// number, voice name), the part's three EQ gains, chorus and reverb sends, pan, level and arpeggio switch.
// The narrow layout keeps the voice display and the part EQ, and on the common row only a copy of the master
// effect and master EQ controls (the "M" widgets); the wide one shows everything else with the "L" copies.
// It keeps the voice-library info text, draws the two compare masks and lights the "V" button's note lamp.
//
// Made by the main editor window with itself as window, initialised once with the memory API, destroyed with
// the window. The window is never owned; buttons, mask and notifiers are Qt children; the four context-menu
// filters are not and the destructor deletes them. GUI thread only, except updateNoteOn and noteStatusClear,
// which only read the memory API pointer set by initialize and hand the note to the "V" button (which may be
// driven from any thread).

#include <QFrame>
#include <QString>

#include "mixer/MixerFamily.h"
#include "ui_MixerVoiceL.h"

class CMixerPartSelect;
class CMixerRadioEventFilter;
class CMultiBarEventFilter;
class CSimpleNotifier;
class CVoiceBarEventFilter;
class MainEditorIEditorExtensions;
class QLabel;
class R7QIMemAPI;

class MixerVoiceL : public QFrame, public Ui::MixerVoiceL, public IMixerFamily
{
    Q_OBJECT

public:
    MixerVoiceL(QWidget* parent, MainEditorIEditorExtensions* editor);
    ~MixerVoiceL() override;

    QWidget* mixerWidget() override { return this; }
    // Binds the mixer's widgets to part 0, leaves the narrow master section shown only while narrow, fills
    // the three effect-type pop-ups with their categories, makes the seven notifiers and fills the edit marks
    // and the voice display. A null memory API binds nothing and makes no notifier.
    void initialize(R7QIMemAPI* memApi) override;
    // Reads category, bank, program number and voice name again.
    void refresh() override;

    // State for the main window and the tests.
    R7QIMemAPI* memapi() const { return memAPI; }
    CMixerPartSelect* commonSelectButton() const { return commonSelect; }
    CMixerPartSelect* voiceSelectButton() const { return voiceSelect; }
    QLabel* compareMaskLabel() const { return compareMask; }
    bool isStretched() const override { return stretched; }
    // The voice-library info text as last registered (empty before the first voice display update).
    QString voiceLibraryInfo() const { return voiceInfoText; }

    // The voice mixer has no part strips: the part forms of the family operations do nothing.
    using IMixerFamily::noteStatusClear;
    using IMixerFamily::updateNoteOn;
    using IMixerFamily::voiceLibraryOpen;

public slots:
    void setMultiCommon() override;
    void setVoicePart() override;
    void multiCompareMode(bool on) override;
    void voiceCompareMode(bool on) override;
    void voiceLibraryOpen(bool open) override;
    // Narrow (false) or wide (true); the current value changes nothing.
    void stretch(bool stretched) override;
    // A select button was pressed or clicked.
    void partSelect();
    void updateEditFlag();
    void updateVoiceEditFlag();
    void updateNoteOn(bool on) override;
    void updateCategory();
    void updateBank();
    void updateProgramNumber();
    void updateVoiceName();
    void setFocusSelect() override;
    void noteStatusClear() override;

public:
    void updateSelect();
    void updateVoiceLibraryInfo();

private:
    // The narrow master effect and EQ copies shown (true) or hidden, and every control of the wide layout
    // the other way round.
    void showLayoutGroups(bool narrow);

    MainEditorIEditorExtensions* editor = nullptr;
    R7QIMemAPI* memAPI = nullptr;
    bool stretched = true;
    QString categoryName;
    QString bankName;
    CMixerPartSelect* commonSelect = nullptr;
    CMixerPartSelect* voiceSelect = nullptr;
    QLabel* compareMask = nullptr;
    CSimpleNotifier* editFlagNotifier = nullptr;
    CSimpleNotifier* voiceEditFlagNotifier = nullptr;
    CSimpleNotifier* categoryNotifier = nullptr;
    CSimpleNotifier* bankMsbNotifier = nullptr;
    CSimpleNotifier* bankLsbNotifier = nullptr;
    CSimpleNotifier* programNotifier = nullptr;
    CSimpleNotifier* voiceNameNotifier = nullptr;
    CVoiceBarEventFilter* voiceBarFilter = nullptr;
    CMultiBarEventFilter* commonBarFilter = nullptr;
    CMixerRadioEventFilter* voiceRadioFilter = nullptr;
    CMixerRadioEventFilter* commonRadioFilter = nullptr;
    QString voiceInfoText;
};
