#pragma once
// MixerADzNetL: the large mixer of the audio-input part (805 x 522 wide, 493 wide narrow; it starts wide).
// Two rows: the multi-common row with the multi's system effects (insertion, chorus and reverb switches,
// chorus and reverb type, master effect and master EQ with its five gains) and the master level, and the
// audio-input strip (MixerADzNetLBar) with its insertion switch, chorus and reverb sends, pan, level and
// output select. The narrow layout keeps only a copy of the master effect and master EQ controls (the "M"
// widgets) on the common row; the wide one shows the whole effect section with the "L" copies. Selecting a
// row calls the main window; the window drives the mixer back through the slots.
//
// Made by the main editor window with itself as window, initialised once with the memory API, destroyed with
// the window. The window is never owned; the strip, the buttons, the mask and the notifier are Qt children;
// the four context-menu filters are not and the destructor deletes them. GUI thread only.

#include <QFrame>

#include "mixer/MixerFamily.h"
#include "ui_MixerADzNetL.h"
#include "ui_MixerADzNetLBar.h"
#include "widgets/BgFrame.h"

class CADzNetBarEventFilter;
class CMixerPartSelect;
class CMixerRadioEventFilter;
class CMultiBarEventFilter;
class CSimpleNotifier;
class MainEditorIEditorExtensions;
class QLabel;
class R7QIMemAPI;

// The large audio-input strip: 801 x 27, its part index read by the strip's context-menu filter
// (partNumber). What it shows follows four inputs: the layout (the sends, pan, level and output select only
// wide), the voice mode and the part (the insertion switch only in multi mode for part 0) and the output
// select (the sends only for output 0).
class MixerADzNetLBar : public QFrame, public Ui::MixerADzNetLBar
{
    Q_OBJECT
    Q_PROPERTY(int partNumber READ part)

public:
    // Moved to (x, y) of the parent; part 0, multi mode, not selected, wide.
    MixerADzNetLBar(QWidget* parent, MainEditorIEditorExtensions* editor, int x, int y);

    // Keeps the memory API; setPart binds the strip's widgets.
    void initialize(R7QIMemAPI* memApi);

    int part() const { return partIndex; }
    bool isVoiceMode() const { return voiceModeOn; }
    bool isSelected() const { return selected; }
    bool isStretched() const { return stretched; }

public slots:
    // Keeps the part (0-15; others are ignored) and binds the strip's part addresses to it.
    void setPart(int part);
    // Voice mode swaps the wide highlight and hides the insertion switch.
    void voiceMode(bool on);
    // The strip's highlight of the current layout on (or both off); a repeated value changes nothing.
    void select(bool on = true);
    // The layout: a selected strip swaps its highlight; the sends, pan, level and output select show only
    // wide.
    void stretch(bool stretched);
    // The output select changed: the sends show for output 0 while wide.
    void outputSelectChanged(int output);

private:
    void updateInsertion();
    // Shows what the width, the output select, the part and the voice mode leave visible.
    void applyLayout();

    MainEditorIEditorExtensions* editor = nullptr;
    R7QIMemAPI* memAPI = nullptr;
    int partIndex = 0;
    bool voiceModeOn = false;
    bool selected = false;
    bool stretched = true;
};

class MixerADzNetL : public CBgFrame, public Ui::MixerADzNetL, public IMixerFamily
{
    Q_OBJECT

public:
    MixerADzNetL(QWidget* parent, MainEditorIEditorExtensions* editor);
    ~MixerADzNetL() override;

    QWidget* mixerWidget() override { return this; }
    // Binds the common row, leaves the narrow master section shown only while narrow, fills the three
    // effect-type pop-ups with their categories, binds the strip to part 0 and shows the edit mark of "G".
    // A null memory API binds nothing and makes no notifier.
    void initialize(R7QIMemAPI* memApi) override;

    // State for the main window and the tests.
    R7QIMemAPI* memapi() const { return memAPI; }
    MixerADzNetLBar* strip() const { return bar; }
    CMixerPartSelect* commonSelectButton() const { return commonSelect; }
    CMixerPartSelect* adSelectButton() const { return adSelect; }
    QLabel* compareMaskLabel() const { return compareMask; }
    bool isStretched() const override { return stretched; }
    bool isVoiceMode() const { return voiceModeOn; }

public slots:
    void setMultiCommon() override;
    // Only 0 (the one audio-input part) selects; any other index is ignored.
    void setPart(int part) override;
    // Swaps both backgrounds between the multi-mode and the voice-mode images and tells the strip.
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
    // The narrow master effect and EQ copies shown (true) or hidden, and the wide effect section and master
    // level the other way round.
    void showLayoutGroups(bool narrow);

    MainEditorIEditorExtensions* editor = nullptr;
    R7QIMemAPI* memAPI = nullptr;
    bool voiceModeOn = false;
    bool stretched = true;
    MixerADzNetLBar* bar = nullptr;
    CMixerPartSelect* commonSelect = nullptr;
    CMixerPartSelect* adSelect = nullptr;
    QLabel* compareMask = nullptr;
    CSimpleNotifier* editFlagNotifier = nullptr;
    CADzNetBarEventFilter* barFilter = nullptr;
    CMultiBarEventFilter* multiBarFilter = nullptr;
    CMixerRadioEventFilter* adRadioFilter = nullptr;
    CMixerRadioEventFilter* commonRadioFilter = nullptr;
};
