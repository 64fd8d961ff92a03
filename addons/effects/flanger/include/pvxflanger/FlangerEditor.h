#pragma once
// The framework classes of the flanger editor: the effect, the pass-through DSP core and the panel (SPEED,
// MANUAL, DEPTH, FEEDBACK, SPREAD and MIX knobs with their value texts and the TYPE lever). MIX is offered
// only where the flanger's output is mixed with the dry sound: on the chorus block the editor hides the MIX
// knob and text and shows a plate over their place. GUI thread only; no lock.

#include "effectaddon/PvxPassThroughCore.h"
#include "effectframework/JOldEffect.h"
#include "effectframework/JOldGuiEditor.h"
#include "pvxflanger/FlangerTables.h"

class JAnimDial;
class JBitmapPicture;
class JDrawTextEdit;

class JPVX_FlangerEffect : public JOldEffect
{
public:
    explicit JPVX_FlangerEffect(JEffectWrapper* wrapper);
    ~JPVX_FlangerEffect() override;
};

// The instrument makes the sound; the core passes audio through.
class PVX_Flanger : public PvxPassThroughCore
{
public:
    explicit PVX_Flanger(JEffect* effect) : PvxPassThroughCore(effect) {}
};

class JPVX_FlangerEditor : public JOldGuiEditor
{
public:
    // Panel size 312 x 166; no MIX panes yet.
    explicit JPVX_FlangerEditor(JEditorWrapper* wrapper);
    ~JPVX_FlangerEditor() override;

    // The background (resource 500), then the MIX plate, the knobs and the TYPE lever, and the value texts.
    void Open() override;
    // Forgets the MIX panes.
    void Close() override;

    // While the MIX panes are known: true shows the MIX knob and text over the panel, false hides them and
    // shows the plate (resource 170) in their place. Nothing before the panel is open or after it closed.
    virtual void SetMixEnabled(bool on);

    JAnimDial* GetMixDial() const { return mixDial; }
    JDrawTextEdit* GetMixText() const { return mixText; }
    JBitmapPicture* GetMixBackground() const { return mixBackground; }

protected:
    virtual void CreateMixBackground();
    virtual void CreateDial();
    virtual void CreateTextDisp();

private:
    JAnimDial* mixDial = nullptr;
    JDrawTextEdit* mixText = nullptr;
    JBitmapPicture* mixBackground = nullptr;
};
