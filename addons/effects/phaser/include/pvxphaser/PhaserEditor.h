#pragma once
// The framework classes of the stereo and mono phaser editors: the effect, the pass-through DSP cores and
// the panel (SPEED, MANUAL, DEPTH and FEEDBACK knobs, COLOR, the stereo phaser's SPREAD, the STAGE lever,
// the MODE slide switch and the value texts). COLOR is in use only for some STAGE and MODE settings; the
// panel greys its knob and value text over a plate image for the others. The panel is told at construction
// which phaser it shows. GUI thread only; no lock.

#include "effectaddon/PvxPassThroughCore.h"
#include "effectframework/JOldEffect.h"
#include "effectframework/JOldGuiEditor.h"
#include "pvxphaser/PhaserTables.h"

class JAnimDial;
class JBitmapPicture;
class JDrawTextEdit;

class JPVX_PhaserEffect : public JOldEffect
{
public:
    explicit JPVX_PhaserEffect(JEffectWrapper* wrapper);
    ~JPVX_PhaserEffect() override;
};

// The stereo and the mono phaser's cores: the instrument makes the sound, the cores pass audio through.
class PVX_PhaserS : public PvxPassThroughCore
{
public:
    explicit PVX_PhaserS(JEffect* effect) : PvxPassThroughCore(effect) {}
};

class PVX_PhaserM : public PvxPassThroughCore
{
public:
    explicit PVX_PhaserM(JEffect* effect) : PvxPassThroughCore(effect) {}
};

class JPVX_PhaserEditor : public JOldGuiEditor
{
public:
    // Panel size 312 x 166; no COLOR panes yet.
    JPVX_PhaserEditor(JEditorWrapper* wrapper, PvxPhaser::Kind kind);
    ~JPVX_PhaserEditor() override;

    // The background (resource 500), then the COLOR plate, the knobs and the STAGE lever, the MODE switch
    // and the value texts.
    void Open() override;
    // Forgets the COLOR panes.
    void Close() override;
    // JGuiEditor's; then for STAGE and MODE, while the COLOR panes are known, COLOR's knob, text and plate
    // enabled exactly when the STAGE and MODE settings (each held to its items) use COLOR.
    void SetParameter(long index, float value) override;

    PvxPhaser::Kind GetKind() const { return kind; }
    JAnimDial* GetColorDial() const { return colorDial; }
    JDrawTextEdit* GetColorText() const { return colorText; }
    JBitmapPicture* GetColorBackground() const { return colorBackground; }

protected:
    virtual void CreateColorBackground();
    virtual void CreateDial();
    virtual void CreateSliderSw();
    virtual void CreateTextDisp();

private:
    PvxPhaser::Kind kind;
    JAnimDial* colorDial = nullptr;
    JDrawTextEdit* colorText = nullptr;
    JBitmapPicture* colorBackground = nullptr;
};
