#pragma once
// What the two voice-mode mixers (MixerVoiceS, MixerVoiceL) share: voice mode works on part 0 alone, so a
// voice mixer has no strips but two rows, the multi-common row with its "G" select button and the voice-part
// row with its "V" select button, the voice display (category, voice name, and the program number and bank
// that the info text names) and the voice library marker. It keeps the voice-library info text, draws the two
// compare masks and lights the "V" button's note lamp. Each size brings its form and says what else its
// layout switches (the large one's effect section) and shows (the large one's bank and program number).
//
// Made by the main editor window with itself as window, initialised once with the memory API, destroyed with
// the window. The window is never owned; buttons, mask and notifiers are Qt children; the four context-menu
// filters are not and the destructor deletes them. GUI thread only, except updateNoteOn and noteStatusClear,
// which only read the memory API pointer set by initialize and hand the note to the "V" button (which may be
// driven from any thread).

#include <QFrame>
#include <QString>

#include "mixer/MixerFamily.h"

class CLabelDisplay;
class CMixerPartSelect;
class CMixerRadioEventFilter;
class CMultiBarEventFilter;
class CSimpleNotifier;
class CVoiceBarEventFilter;
class MainEditorIEditorExtensions;
class QLabel;
class R7QIMemAPI;

class MixerVoiceBase : public QFrame, public IMixerFamily
{
    Q_OBJECT

public:
    ~MixerVoiceBase() override;

    QWidget* mixerWidget() override { return this; }
    // Binds the mixer's widgets to part 0, lets the layout settle what binding showed, makes the seven
    // notifiers and fills the edit marks and the voice display. A null memory API binds nothing and makes no
    // notifier.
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

protected:
    // The widgets of a size's form that the shared behaviour drives.
    struct Rows
    {
        QFrame* frameMultiCommon = nullptr;
        QFrame* frameVoicePart = nullptr;
        MixerFamily::LayoutPair background;
        MixerFamily::LayoutPair selectMulti;
        MixerFamily::LayoutPair selectVoice;
        CLabelDisplay* labelVoiceLibrary = nullptr;
        CExpress* openVoiceLibrary = nullptr;
        CExpress* labelCategory = nullptr;
        CExpress* labelVoiceName = nullptr;
    };

    // The rows of a size's form: the widgets both forms name alike, and the size's pairs of bars.
    template <typename Form>
    static Rows rowsOf(Form& form, MixerFamily::LayoutPair background, MixerFamily::LayoutPair selectMulti,
                       MixerFamily::LayoutPair selectVoice)
    {
        return {form.frameMultiCommon, form.frameVoicePart, background,
                selectMulti,           selectVoice,         form.labelVoiceLibrary,
                form.openVoiceLibrary, form.labelCategory,  form.labelVoiceName};
    }

    // Starts wide (true) or narrow; makes the compare mask, below the form the size sets up next.
    MixerVoiceBase(QWidget* parent, MainEditorIEditorExtensions* editor, bool wide);
    // After the size's setupUi: hides the backgrounds and highlights nothing shows yet, makes the two select
    // buttons, the display's click and the context-menu filters, and hides the library marker.
    void buildRows(const Rows& formRows);

    // What else the layout switches: called by initialize (after binding) and by a layout change.
    virtual void showLayoutGroups(bool narrow) { static_cast<void>(narrow); }
    // Fills the effect-type pop-ups of the size's form (initialize, with a memory API).
    virtual void bindEffectTypes() {}
    // The bank and program number as the size's form shows them (the info text has its own copy).
    virtual void showBank() {}
    virtual void showProgramNumber(const QString& text) { static_cast<void>(text); }

    MainEditorIEditorExtensions* editor = nullptr;
    R7QIMemAPI* memAPI = nullptr;
    bool stretched = true;
    CSimpleNotifier* bankMsbNotifier = nullptr;
    CSimpleNotifier* bankLsbNotifier = nullptr;

private:
    Rows rows;
    QString categoryName;
    QString bankName;
    QString programText;
    CMixerPartSelect* commonSelect = nullptr;
    CMixerPartSelect* voiceSelect = nullptr;
    QLabel* compareMask = nullptr;
    CSimpleNotifier* editFlagNotifier = nullptr;
    CSimpleNotifier* voiceEditFlagNotifier = nullptr;
    CSimpleNotifier* categoryNotifier = nullptr;
    CSimpleNotifier* programNotifier = nullptr;
    CSimpleNotifier* voiceNameNotifier = nullptr;
    CVoiceBarEventFilter* voiceBarFilter = nullptr;
    CMultiBarEventFilter* commonBarFilter = nullptr;
    CMixerRadioEventFilter* voiceRadioFilter = nullptr;
    CMixerRadioEventFilter* commonRadioFilter = nullptr;
    QString voiceInfoText;
};
