#pragma once
// MixerADzNetS: the narrow mixer of the audio-input part (805 x 522, shown 290 wide at first). The rows of
// every audio-input mixer (MixerADzNetRows.h): the multi-common row with the master level and its "G" select
// button, and one strip (MixerADzNetSBar) for the audio-input part with pan, level and its "AD" select
// button. Selecting a row calls the main window; the window drives the mixer back through the slots
// (selection, layout, the mixing-compare mask, the voice-mode backgrounds).
//
// Made by the main editor window with itself as window, initialised once with the memory API, destroyed with
// the window. The window is never owned; the strip, the buttons, the mask and the notifier are Qt children.
// GUI thread only.

#include <QFrame>

#include "mixer/MixerADzNetBarBase.h"
#include "mixer/MixerADzNetRows.h"
#include "mixer/MixerFamily.h"
#include "ui_MixerADzNetS.h"
#include "ui_MixerADzNetSBar.h"

class CMixerPartSelect;
class MainEditorIEditorExtensions;
class QLabel;
class R7QIMemAPI;

// The small audio-input strip (MixerADzNetBarBase.h): pan and level.
class MixerADzNetSBar : public MixerADzNetBarBase, public Ui::MixerADzNetSBar
{
    Q_OBJECT

public:
    // Moved to (x, y) of the parent; part 0, not selected, narrow.
    MixerADzNetSBar(QWidget* parent, MainEditorIEditorExtensions* editor, int x, int y);
};

class MixerADzNetS : public QFrame, public Ui::MixerADzNetS, public MixerADzNetFamily
{
    Q_OBJECT

public:
    MixerADzNetS(QWidget* parent, MainEditorIEditorExtensions* editor);
    ~MixerADzNetS() override;

    QWidget* mixerWidget() override { return this; }
    // Binds the mixer's widgets (part 0), initialises the strip with part 0 and shows the edit mark of "G".
    // Nothing for a null memory API.
    void initialize(R7QIMemAPI* memApi) override;

    // The strip, for the main window and the tests.
    MixerADzNetSBar* strip() const { return bar; }

public slots:
    // Swaps both backgrounds between the multi-mode and the voice-mode images.
    void voiceMode(bool on) override;
    // Narrow (false) or wide (true); the current value changes nothing.
    void stretch(bool stretched) override;
    // A select button was pressed or clicked.
    void partSelect() { rows.partSelect(); }
    void updateEditFlag() { rows.updateEditFlag(); }

private:
    MixerADzNetSBar* bar = nullptr;
};
