#pragma once
// MixerADzNetL: the large mixer of the audio-input part (805 x 522 wide, 493 wide narrow; it starts wide).
// The rows of every audio-input mixer (MixerADzNetRows.h): the multi-common row, here with the multi's system
// effects (insertion, chorus and reverb switches, chorus and reverb type, master effect and master EQ with
// its five gains) and the master level, and the audio-input strip (MixerADzNetLBar) with its insertion
// switch, chorus and reverb sends, pan, level and output select. The narrow layout keeps only a copy of the
// master effect and master EQ controls (the "M" widgets) on the common row; the wide one shows the whole
// effect section with the "L" copies. Selecting a row calls the main window; the window drives the mixer back
// through the slots.
//
// Made by the main editor window with itself as window, initialised once with the memory API, destroyed with
// the window. The window is never owned; the strip, the buttons, the mask and the notifier are Qt children.
// GUI thread only.

#include "mixer/MixerADzNetBarBase.h"
#include "mixer/MixerADzNetRows.h"
#include "mixer/MixerFamily.h"
#include "ui_MixerADzNetL.h"
#include "ui_MixerADzNetLBar.h"
#include "widgets/BgFrame.h"

class CMixerPartSelect;
class MainEditorIEditorExtensions;
class QLabel;
class R7QIMemAPI;

// The large audio-input strip (MixerADzNetBarBase.h). What it shows follows four inputs: the layout (the
// sends, pan, level and output select only wide), the voice mode and the part (the insertion switch only in
// multi mode for part 0) and the output select (the sends only for output 0).
class MixerADzNetLBar : public MixerADzNetBarBase, public Ui::MixerADzNetLBar
{
    Q_OBJECT

public:
    // Moved to (x, y) of the parent; part 0, multi mode, not selected, wide.
    MixerADzNetLBar(QWidget* parent, MainEditorIEditorExtensions* editor, int x, int y);

    bool isVoiceMode() const { return voiceModeOn; }

public slots:
    // Voice mode swaps the wide highlight and hides the insertion switch.
    void voiceMode(bool on);
    // The output select changed: the sends show for output 0 while wide.
    void outputSelectChanged(int output);

protected:
    // Only the sixteen parts: any other index would bind the strip's widgets nowhere.
    bool takesPart(int part) const override;
    // Binding, like a layout change, leaves shown what the width, output, part and voice mode allow.
    void partChanged() override { applyLayout(); }
    void layoutChanged() override { applyLayout(); }

private:
    void updateInsertion();
    // Shows what the width, the output select, the part and the voice mode leave visible.
    void applyLayout();

    bool voiceModeOn = false;
};

class MixerADzNetL : public CBgFrame, public Ui::MixerADzNetL, public MixerADzNetFamily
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

    // The strip, for the main window and the tests.
    MixerADzNetLBar* strip() const { return bar; }

public slots:
    // Swaps both backgrounds between the multi-mode and the voice-mode images and tells the strip.
    void voiceMode(bool on) override;
    // Narrow (false) or wide (true); the current value changes nothing.
    void stretch(bool stretched) override;
    // A select button was pressed or clicked.
    void partSelect() { rows.partSelect(); }
    void updateEditFlag() { rows.updateEditFlag(); }

private:
    // The narrow master effect and EQ copies shown (true) or hidden, and the wide effect section and master
    // level the other way round.
    void showLayoutGroups(bool narrow);

    MixerADzNetLBar* bar = nullptr;
};
