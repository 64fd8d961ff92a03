/*
 * Builds the compressor panel and the core behind its two meters. Open lays the background and
 * then adds the controls, whose tags are parameter numbers. DoProcess copies the audio through
 * unchanged, feeds the MIDI event's control values to both meters and passes their levels to the
 * effect's two level channels; suspend clears both sides again. The core reaches the MIDI event
 * and the channels through oldEffect, which is tested for null first.
 */
#include "pvxcomp376/Comp376Editor.h"

#include "effectframework/JDial.h"
#include "effectframework/JRotarySwitch.h"
#include "effectframework/JTextEdit.h"
#include "effectframework/JToggleSwitch.h"
#include "effectframework/JVuMeter.h"
#include "pvxcomp376/Comp376Tables.h"

namespace pvx_comp376_panel
{

// These resource numbers must match the ids in PvxComp376Editor::kBitmapInfoList, where each is
// given its image.
enum : long
{
    kKnobStrip = 140,
    kRatioStrip = 150,
    kMeterSwitchStrip = 160,
    kMeterStrip = 170,
    kBackground = 500,
};

struct Placed
{
    long tag;
    long x;
    long y;
};

// "Input", "Output", "Attack time", "Release time": knobs and, below each, its value text.
const Placed kKnobs[] = {{0, 42, 52}, {1, 42, 108}, {3, 144, 52}, {4, 144, 108}};
// Each text starts 16 pixels left of its knob and 26 below its top: the knob at 42, 52 has its
// text at 26, 78. This centres a text 55 wide under a knob 23 wide.
const Placed kTexts[] = {{0, 26, 78}, {1, 26, 134}, {3, 128, 78}, {4, 128, 134}};

} // namespace pvx_comp376_panel

JPVX_Comp376Effect::JPVX_Comp376Effect(JEffectWrapper* wrapper) : JOldEffect(wrapper) {}

JPVX_Comp376Effect::~JPVX_Comp376Effect() = default;

// The core owns both meters until its destructor deletes them.
PVX_Comp376::PVX_Comp376(JEffect* effect)
    : JOldPluginCore(effect), meters{new MyVuMater(44100.0), new MyVuMater(44100.0)}
{
}

PVX_Comp376::~PVX_Comp376()
{
    delete meters[0];
    delete meters[1];
}

void PVX_Comp376::setParameter(long index, float jlibValue)
{
    if (index != kPvxComp376MidiIndex || !oldEffect)
        return;
    // The fraction is dropped, so 11.7 selects controller 11.
    if (JOldMidiEvent* event = oldEffect->GetMIDIEvent())
        event->SetControlChangeNumber(static_cast<short>(static_cast<long>(jlibValue)));
}

void PVX_Comp376::setSampleRate(double rate)
{
    sampleRate = rate;
}

void PVX_Comp376::suspend()
{
    // A meter and its level channel share one number and are cleared together, so neither keeps a
    // level from before the stop.
    for (long channel = 0; channel < 2; ++channel)
    {
        meters[channel]->clearVu();
        if (oldEffect)
            oldEffect->resetVuValue(channel, 0.0f);
    }
}

void PVX_Comp376::resume() {}

void PVX_Comp376::DoProcess(float** inputs, float** outputs, long frames)
{
    JOldMidiEvent* event = oldEffect ? oldEffect->GetMIDIEvent() : nullptr;
    meters[0]->setSampleframes(frames);
    meters[1]->setSampleframes(frames);
    for (long i = 0; i < frames; ++i)
    {
        // A control value of 127 feeds 1.0 to the meters and 64 about 0.504. Without an event they
        // are fed 0, and the audio is still copied.
        const signed char c = event ? event->GetControlValue(i) : 0;
        meters[0]->setValue(static_cast<double>(c) / 127.0);
        meters[1]->setValue(static_cast<double>(c) / 127.0);
        // Both arrays need two channels of at least frames samples.
        outputs[0][i] = inputs[0][i];
        outputs[1][i] = inputs[1][i];
    }
    if (oldEffect)
    {
        // The levels are handed over once per block, after its last sample.
        oldEffect->setVuValue(0, static_cast<float>(meters[0]->getLevel()));
        oldEffect->setVuValue(1, static_cast<float>(meters[1]->getLevel()));
    }
}

JPVX_Comp376Editor::JPVX_Comp376Editor(JEditorWrapper* wrapper) : JOldGuiEditor(wrapper)
{
    SetSize(312, 166);
}

JPVX_Comp376Editor::~JPVX_Comp376Editor() = default;

void JPVX_Comp376Editor::Open()
{
    MakeBackground(pvx_comp376_panel::kBackground);
    CreateDial();
    CreateVuSw();
    CreateAnimVu();
    CreateTextDisp();
}

void JPVX_Comp376Editor::CreateDial()
{
    using namespace pvx_comp376_panel;
    JBitmap* strip = GetBitmap(kKnobStrip);
    if (strip)
        strip->SetTransparentColor(kKVP_TransparentColor);
    JBitmap* back = GetBitmap(kBackground);
    for (const Placed& p : kKnobs)
    {
        JAnimDial* knob = JAnimDial::Create(this, JRect{p.x, p.y, p.x + 23, p.y + 23}, p.tag, strip, 31, 23,
                                            kKVP_Point00, 4, 30, 330, 11, 11);
        // Relative to the knob's corner. The area reaches 5 pixels beyond the left, top and right
        // edges but ends 25 below the top, just short of the value text at 26.
        knob->SetMouseEnableRect(JRect{-5, -5, 28, 25});
        // The offset is the knob's own place on the panel, so the background seen through the
        // keyed colour lines up with its surroundings.
        knob->SetBackBitmap(back, JPoint{p.x, p.y});
        AddEditorControl(knob);
    }
}

void JPVX_Comp376Editor::CreateVuSw()
{
    using namespace pvx_comp376_panel;
    // One click area per ratio, relative to the switch and running clockwise from lower left, in
    // the order of the item table: the third, above the switch, stands for "8".
    static const JRect kRatioClicks[5] = {
        {-6, 15, 0, 23}, {-6, 0, 0, 8}, {9, -8, 15, 0}, {22, 0, 31, 8}, {22, 15, 33, 23}};
    JAnimRotarySwitch* ratio =
        JAnimRotarySwitch::Create(this, JRect{93, 80, 116, 103}, 2, GetBitmap(kRatioStrip), 5, 23,
                                  kKVP_Point00, 4, 60, 300, 11, 11, kRatioClicks, 5);
    // Encloses all five click areas, which lie outside the 23 x 23 switch itself.
    ratio->SetMouseEnableRect(JRect{-7, -9, 34, 28});
    AddEditorControl(ratio);

    JAnimToggleSwitch* meter =
        JAnimToggleSwitch::Create(this, JRect{211, 21, 271, 39}, kPvxComp376MeterIndex,
                                  GetBitmap(kMeterSwitchStrip), 2, 18, kKVP_Point00, 0, 5, 28, 32);
    meter->SetMouseEnableRect(JRect{0, 0, 63, 21});
    AddEditorControl(meter);
}

void JPVX_Comp376Editor::CreateAnimVu()
{
    using namespace pvx_comp376_panel;
    // Both meters share this strip; their numbers 0 and 1 are the level channels that DoProcess
    // writes.
    JBitmap* strip = GetBitmap(kMeterStrip);
    AddVuMeter(JAnimVuMeter::Create(this, JRect{200, 49, 282, 83}, 0, strip, 31, 34, kKVP_Point00), 0);
    AddVuMeter(JAnimVuMeter::Create(this, JRect{200, 102, 282, 136}, 1, strip, 31, 34, kKVP_Point00), 1);
}

void JPVX_Comp376Editor::CreateTextDisp()
{
    using namespace pvx_comp376_panel;
    JBitmap* back = GetBitmap(kBackground);
    for (const Placed& p : kTexts)
    {
        JDrawTextEdit* text = JDrawTextEdit::Create(this, JRect{p.x, p.y, p.x + 55, p.y + 10}, p.tag,
                                                    kKVP_WhiteColor, 18, 4, 0, 2);
        text->SetMouseEnabled(true);
        text->SetBackBitmap(back, JPoint{p.x, p.y});
        AddEditorControl(text);
    }
}
