#pragma once
// MixerADzNetS: the narrow mixer of the audio-input part (805 x 522, shown 290 wide at first). Two rows: the
// multi-common row with the master level and its "G" select button, and one strip (MixerADzNetSBar) for the
// audio-input part with pan, level and its "AD" select button. Selecting a row calls the main window; the
// window drives the mixer back through the slots (selection, layout, the mixing-compare mask, the voice-mode
// backgrounds).
//
// Made by the main editor window with itself as window, initialised once with the memory API, destroyed with
// the window. The window is never owned; the strip, the buttons, the mask and the notifier are Qt children;
// the four context-menu filters are not and the destructor deletes them. GUI thread only.

#include <QFrame>

#include "mixer/MixerFamily.h"
#include "ui_MixerADzNetS.h"
#include "ui_MixerADzNetSBar.h"

class CADzNetBarEventFilter;
class CMixerPartSelect;
class CMixerRadioEventFilter;
class CMultiBarEventFilter;
class CSimpleNotifier;
class MainEditorIEditorExtensions;
class QLabel;
class R7QIMemAPI;

// The audio-input strip: 801 x 27, its part index read by the strip's context-menu filter (partNumber).
class MixerADzNetSBar : public QFrame, public Ui::MixerADzNetSBar
{
    Q_OBJECT
    Q_PROPERTY(int partNumber READ part)

public:
    // Moved to (x, y) of the parent; part 0, not selected, narrow.
    MixerADzNetSBar(QWidget* parent, MainEditorIEditorExtensions* editor, int x, int y);

    // Keeps the memory API (which the mixer has bound the strip's widgets to already).
    void initialize(R7QIMemAPI* memApi);

    int part() const { return partIndex; }
    bool isSelected() const { return selected; }
    bool isStretched() const { return stretched; }

public slots:
    // Keeps the part and re-targets the strip's part addresses to it.
    void setPart(int part);
    // The strip's highlight of the current layout on (or both off); a repeated value changes nothing.
    void select(bool on = true);
    // The layout; a selected strip swaps its highlight.
    void stretch(bool stretched);

private:
    MainEditorIEditorExtensions* editor = nullptr;
    R7QIMemAPI* memAPI = nullptr;
    int partIndex = 0;
    bool selected = false;
    bool stretched = false;
};

class MixerADzNetS : public QFrame, public Ui::MixerADzNetS, public IMixerFamily
{
    Q_OBJECT

public:
    MixerADzNetS(QWidget* parent, MainEditorIEditorExtensions* editor);
    ~MixerADzNetS() override;

    QWidget* mixerWidget() override { return this; }
    // Binds the mixer's widgets (part 0), initialises the strip with part 0 and shows the edit mark of "G".
    // Nothing for a null memory API.
    void initialize(R7QIMemAPI* memApi) override;

    // State for the main window and the tests.
    R7QIMemAPI* memapi() const { return memAPI; }
    MixerADzNetSBar* strip() const { return bar; }
    CMixerPartSelect* commonSelectButton() const { return commonSelect; }
    CMixerPartSelect* adSelectButton() const { return adSelect; }
    QLabel* compareMaskLabel() const { return compareMask; }
    bool isStretched() const override { return stretched; }
    bool isVoiceMode() const { return voiceModeOn; }

public slots:
    void setMultiCommon() override;
    // Only 0 (the one audio-input part) selects; any other index is ignored.
    void setPart(int part) override;
    // Swaps both backgrounds between the multi-mode and the voice-mode images.
    void voiceMode(bool on) override;
    void multiCompareMode(bool on) override;
    // Narrow (false) or wide (true); the current value changes nothing.
    void stretch(bool stretched) override;
    // A select button was pressed or clicked.
    void partSelect();
    void updateEditFlag();
    void setFocusSelect() override;

private:
    void updateSelect();

    MainEditorIEditorExtensions* editor = nullptr;
    R7QIMemAPI* memAPI = nullptr;
    bool voiceModeOn = false;
    bool stretched = false;
    MixerADzNetSBar* bar = nullptr;
    CMixerPartSelect* commonSelect = nullptr;
    CMixerPartSelect* adSelect = nullptr;
    QLabel* compareMask = nullptr;
    CSimpleNotifier* editFlagNotifier = nullptr;
    CADzNetBarEventFilter* barFilter = nullptr;
    CMultiBarEventFilter* multiBarFilter = nullptr;
    CMixerRadioEventFilter* adRadioFilter = nullptr;
    CMixerRadioEventFilter* commonRadioFilter = nullptr;
};
