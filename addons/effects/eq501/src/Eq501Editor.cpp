/*
 * Lays out the equaliser panel from position tables and supplies a core that passes two channels
 * of audio through unchanged. Open makes the background, then CreateDial walks the knob groups and
 * CreateTextDisp the value texts. A knob and its text are tied together here only by their shared
 * tag, the parameter number, so a knob that is moved or renumbered needs the same change in
 * kTexts.
 */
#include "pvxeq501/Eq501Editor.h"

#include "effectframework/JDial.h"
#include "effectframework/JTextEdit.h"

namespace pvx_eq501_panel
{

enum : long
{
    kQStrip = 150,
    kFreqStrip = 160,
    kGainStrip = 170,
    kLevelStrip = 200,
    kBackground = 500,
};

struct Placed
{
    long tag;
    long x;
    long y;
};

// The knobs by group, in creation order: the bands stand in columns at x = 42, 94, 146, 198 and 250.
struct KnobGroup
{
    long strip;
    const Placed* knobs;
    // Must equal the length of the array behind knobs, as the pointer does not carry it.
    int count;
    long width;
    // Passed twice, as the last two arguments of JAnimDial::Create.
    long origin;
    bool backed; // the panel background under the knob
};

// Tags run band by band, in the order Q, frequency, gain: band 2, the column at x = 94, has tags
// 2, 3 and 4. Bands 1 and 5 have no Q and use 0, 1 and 11, 12.
const Placed kQKnobs[] = {{2, 94, 30}, {5, 146, 30}, {8, 198, 30}};
const Placed kFreqKnobs[] = {{0, 42, 74}, {3, 94, 74}, {6, 146, 74}, {9, 198, 74}, {11, 250, 74}};
const Placed kGainKnobs[] = {{1, 42, 118}, {4, 94, 118}, {7, 146, 118}, {10, 198, 118}, {12, 250, 118}};
const Placed kLevelKnob[] = {{13, 254, 25}};

const KnobGroup kGroups[] = {
    {kQStrip, kQKnobs, 3, 26, 11, true},
    {kFreqStrip, kFreqKnobs, 5, 26, 11, true},
    {kGainStrip, kGainKnobs, 5, 26, 11, true},
    {kLevelStrip, kLevelKnob, 1, 24, 12, false},
};

// The value texts, 49 x 10, 13 pixels left of their knob columns (the output level's 12).
const Placed kTexts[] = {{2, 81, 55},   {5, 133, 55},   {8, 185, 55},   {0, 29, 99},  {3, 81, 99},
                         {6, 133, 99},  {9, 185, 99},   {11, 237, 99},  {1, 29, 143}, {4, 81, 143},
                         {7, 133, 143}, {10, 185, 143}, {12, 237, 143}, {13, 242, 50}};

} // namespace pvx_eq501_panel

JPVX_EQ501Effect::JPVX_EQ501Effect(JEffectWrapper* wrapper) : JOldEffect(wrapper) {}

JPVX_EQ501Effect::~JPVX_EQ501Effect() = default;

PVX_EQ501::PVX_EQ501(JEffect* effect) : JOldPluginCore(effect) {}

PVX_EQ501::~PVX_EQ501() = default;

void PVX_EQ501::setParameter(long, float) {}

void PVX_EQ501::setSampleRate(double rate)
{
    sampleRate = rate;
}

void PVX_EQ501::suspend() {}

void PVX_EQ501::resume() {}

void PVX_EQ501::DoProcess(float** inputs, float** outputs, long frames)
{
    // Each sample is read and written at the same index, so a channel may use one buffer for input
    // and output. Zero frames copy nothing.
    for (long i = 0; i < frames; ++i)
    {
        outputs[0][i] = inputs[0][i];
        outputs[1][i] = inputs[1][i];
    }
}

JPVX_EQ501Editor::JPVX_EQ501Editor(JEditorWrapper* wrapper) : JOldGuiEditor(wrapper)
{
    SetSize(312, 166);
}

JPVX_EQ501Editor::~JPVX_EQ501Editor() = default;

void JPVX_EQ501Editor::Open()
{
    MakeBackground(pvx_eq501_panel::kBackground);
    CreateDial();
    CreateTextDisp();
}

// Fourteen knobs of 31 frames 24 high, direction 4, 30 to 330 degrees; the Q, frequency and gain strips key
// magenta and draw over the panel background, the output level's strip draws its frames as they are.
void JPVX_EQ501Editor::CreateDial()
{
    using namespace pvx_eq501_panel;
    JBitmap* back = GetBitmap(kBackground);
    for (const KnobGroup& group : kGroups)
    {
        JBitmap* strip = GetBitmap(group.strip);
        // The colour key belongs to the strip, so it is set once per group, before the knobs that
        // share it. Only backed groups get it, because only they have a background to show
        // through.
        if (strip && group.backed)
            strip->SetTransparentColor(kKVP_TransparentColor);
        for (int i = 0; i < group.count; ++i)
        {
            const Placed& p = group.knobs[i];
            JAnimDial* knob =
                JAnimDial::Create(this, JRect{p.x, p.y, p.x + group.width, p.y + 24}, p.tag, strip, 31, 24,
                                  kKVP_Point00, 4, 30, 330, group.origin, group.origin);
            // Relative to the knob's corner: 3 pixels beyond the left and top edges, but no
            // further down than the knob's 24 rows, as its value text begins at row 25.
            knob->SetMouseEnableRect(JRect{-3, -3, 27, 24});
            if (group.backed)
                knob->SetBackBitmap(back, JPoint{p.x, p.y});
            AddEditorControl(knob);
        }
    }
}

void JPVX_EQ501Editor::CreateTextDisp()
{
    using namespace pvx_eq501_panel;
    JBitmap* back = GetBitmap(kBackground);
    for (const Placed& p : kTexts)
    {
        // Columns are 52 pixels apart, so a width of 49 leaves a gap of 3: the text of tag 3
        // covers x = 81 to 130 and its right neighbour starts at 133.
        JDrawTextEdit* text = JDrawTextEdit::Create(this, JRect{p.x, p.y, p.x + 49, p.y + 10}, p.tag,
                                                    kKVP_WhiteColor, 18, 4, 0, 2);
        text->SetMouseEnabled(true);
        text->SetBackBitmap(back, JPoint{p.x, p.y});
        AddEditorControl(text);
    }
}
