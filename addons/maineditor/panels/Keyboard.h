#pragma once

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

#include "ui_Keyboard.h"
#include "widgets/BgFrame.h"

class CKeyboardEventFilter;
class CMixerOtherEventFilter;
class CSimpleNotifier;
class MainEditorIEditorExtensions;
class QLabel;
class R7QIMemAPI;

// The lower panel of the main window (1014 x 109 at (0, 546)): the on-screen keyboard, which plays notes on
// the instrument and lights the notes it hears while the MIDI monitor is on; five stacked knob groups of
// which the knob function shows one; the six controller-set indicators of the current part's voice (source
// name and a lamp lit while the set has a destination); three quick-setup buttons; the MIDI monitor switch
// and, in the standalone program only, the MIDI thru switch; two masks over the knobs during a compare.
//
// The form binds the knob-function and arpeggio buttons, the two assignable function switches and the twenty
// knobs; the panel follows the rest through notifiers. For a drum voice the keyboard selects and switches
// drum keys and offers the drum-key initialise menu. GUI thread only, except noteOnReceive and
// noteOffReceive, which only hand the note to the on-screen keyboard.
class Keyboard : public CBgFrame, public Ui::Keyboard
{
    Q_OBJECT

public:
    // The panel's saved state inside the window's private record: the monitor switch, then padding.
    struct KeepState
    {
        std::uint8_t monitor = 1;
        std::uint8_t padding[3] = {};
    };
    static_assert(sizeof(KeepState) == 4);

    // The source name of each controller-set source value (a value past the table shows the parameter's
    // own display text).
    static const char* const ctrlSetSourceNameTable[12];
    static const QString KeyboardInfo;
    static const QString QuickSetup;
    static const QString QuickSetupContext;
    static const QString MidiMonitor;
    static const QString MIDIThru;
    static const QString TwoHalfSpace;
    static const QString QuickSetupInfoParamSeparator;
    static const QString QuickSetupButtonTrimLabel;
    static const QColor QuickSetupButtonUpTextColor;
    static const QColor QuickSetupButtonDownTextColor;
    static const QRect CompareMaskRect1;
    static const QRect CompareMaskRect2;

    // The width a quick-setup name may take on its button (half the 96-pixel strip less 7).
    static constexpr int kQuickSetupTextWidth = 41;

    Keyboard(QWidget* parent, MainEditorIEditorExtensions* mainEditor);
    ~Keyboard() override;

    void initialize(R7QIMemAPI* api);
    void saveState(KeepState& state) const;
    void loadState(const KeepState& state);
    // Any thread: hand a received note to the on-screen keyboard.
    void noteOnReceive(int channel, int note, int velocity);
    void noteOffReceive(int channel, int note, int velocity);
    void allNoteOff();
    // May the drum-key menu open at this screen point; selects the key under it when it may.
    bool canDrumInitialize(const QPoint& global);
    void doDrumInitializekey();
    void doDrumInitializeKeyWithWav();
    void drumInitialize(bool withWave);
    void widgetShowHide();

    // The lamp picture: its upper half the unlit, its lower half the lit lamp. A null or too small picture
    // is drawn as a placeholder.
    void setLedPixmap(const QPixmap& pixmap);
    QPixmap ledHalf(bool lit) const;

    // What the panel shows, for the window and the tests.
    int currentPart() const { return part; }
    bool drumVoice() const { return isDrumVoice; }
    bool online() const { return isOnline; }
    bool noteSounding() const { return isNoteOn; }
    int soundingKey() const { return noteOnKey; }
    bool isLedLit(int set) const;
    int ctrlSetSource(int set) const;
    QLabel* compareMask(int which) const { return which == 0 ? compareMask1 : compareMask2; }
    bool isDrumKeyFilterInstalled() const { return keyFilterInstalled; }
    CKeyboardEventFilter* drumKeyFilter() const { return keyboardEventFilter; }
    // The info text and picture made for a quick-setup button (1 to 3) at the last rebuild.
    QString quickSetupInfo(int button) const;
    QPixmap quickSetupImage(int button) const;
    // The name drawn on a quick-setup button, shortened to its width; empty while it shows its number.
    QString quickSetupLabel(int button) const;
    // The text a controller-set label (0 to 5) shows for a source value.
    QString ctrlSetSourceName(int set, int source) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void setPart(int part);
    void compareMode(bool on);
    void voiceMode(bool on);
    void selectFunction(int function);
    void ctrlSetSourceChanged(int ctrlSetNum, int source);
    void ctrlSetDestinationChanged(int ctrlSetNum, int destination);
    void keyboardOn(int key, int velocity);
    void keyboardOff(int key, int velocity);
    void quickSetup(int setupType);
    void quickSetup1();
    void quickSetup2();
    void quickSetup3();
    void updateSelectQuickSetup(int selected);
    void onlineChanged(int state);
    void changeMidiMoniterSwitch(bool on);
    void changeMidiThruSwitch(bool on);
    void updateQuickSetupSetting();
    void updateVoiceChange(bool force);
    void updateVoiceChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The velocity sent: the fixed one when the preferences ask for it (held to 1-127), else the key's (1-127
    // for a note-on, 0-127 for a note-off).
    int sentVelocity(int velocity, bool noteOn) const;
    void sendNote(int status, int channel, int key, int velocity);
    void applyDrumVisibility();
    void dressMissingPictures();

    MainEditorIEditorExtensions* mainEditor;
    R7QIMemAPI* memApi = nullptr;
    int part = 0;
    bool isVoiceMode = false;
    bool isOnline = false;
    bool isDrumVoice = false;
    bool isSettingPart = false;
    bool isNoteOn = false;
    bool inCompare = false;
    bool keyFilterInstalled = false;
    int noteOnChannel = 0;
    int noteOnKey = 0;
    CMixerOtherEventFilter* otherEventFilter = nullptr;
    CKeyboardEventFilter* keyboardEventFilter = nullptr;
    QLabel* compareMask1 = nullptr;
    QLabel* compareMask2 = nullptr;
    QPixmap ledPixmap;
    // kNoSource until a set's first notification.
    std::vector<int> ctrlSetSources;
    std::vector<bool> ctrlSetDestinationOn;
    QPointer<CSimpleNotifier> knobFunctionNotifier;
    QList<CSimpleNotifier*> sourceNotifiers;
    QList<CSimpleNotifier*> destinationNotifiers;
    QPointer<CSimpleNotifier> voiceChangeNotifier;
    QString quickSetupInfos[3];
    QPixmap quickSetupImages[3];
    QString quickSetupLabels[3];
};
