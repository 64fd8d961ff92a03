/*
 * Lays out the phaser panel for either kind from the placement tables below and greys the COLOR
 * group when STAGE and MODE leave it unused. Open makes the background, then the Create methods
 * add the controls, tagged with their parameter indexes, and note the three COLOR panes on the
 * way. SetParameter needs all three, so it greys nothing before Open or after Close. Knobs, lever
 * and texts take their backdrop from the background image at their own corner.
 */
#include "pvxphaser/PhaserEditor.h"

#include "effectframework/JDial.h"
#include "effectframework/JParameterStorage.h"
#include "effectframework/JRotarySwitch.h"
#include "effectframework/JSlider.h"
#include "effectframework/JTextEdit.h"

namespace phaser_editor
{

// Resource ids of the panel's images.
enum : long
{
    kKnobStrip = 150,
    kGreyKnobStrip = 151,
    kStageStrip = 160,
    kModeStrip = 170,
    kColorPlate = 180,
    kBackground = 500,
};

struct Placed
{
    long tag;
    JRect rect;
};

// Knobs and value texts in creation order; SPREAD (the stereo phaser's only) comes before COLOR, which is
// last in both.
const Placed kKnobs[] = {{0, {69, 33, 93, 57}},   {1, {119, 33, 143, 57}},  {2, {169, 33, 193, 57}},
                         {3, {219, 33, 243, 57}}, {7, {169, 89, 193, 113}}, {6, {219, 89, 243, 113}}};
const Placed kTexts[] = {{0, {57, 61, 106, 71}},  {1, {116, 61, 146, 71}},   {2, {166, 61, 196, 71}},
                         {3, {216, 61, 246, 71}}, {7, {166, 117, 196, 127}}, {6, {216, 117, 246, 127}}};

// The STAGE lever's click areas (the printed items), relative to the lever, in item order.
const JRect kStageClicks[] = {{2, 36, 11, 43}, {-6, 28, 2, 35}, {-8, 15, 0, 22},
                              {-8, 3, 1, 10},  {2, -6, 11, 1},  {14, -8, 23, -1}};

// The MODE switch of each phaser.
struct ModeSwitch
{
    JRect rect;
    JRect knob;
    // Also the number of entries used from clicks: the stereo switch has 2 and leaves its third
    // one empty.
    long frames;
    // Relative to the switch; it starts at y -8 to take in the click areas, which lie above the
    // switch.
    JRect mouse;
    JRect canvas;
    JRect clicks[3];
};

const ModeSwitch kStereoMode{{119, 99, 143, 109}, {0, 0, 12, 10}, 2,
                             {-3, -8, 27, 13},    {0, 0, 27, 13}, {{-1, -8, 4, -1}, {18, -8, 25, -1}, {}}};
const ModeSwitch kMonoMode{
    {115, 99, 147, 109}, {0, 0, 10, 10}, 3,
    {-3, -8, 35, 13},    {0, 0, 35, 13}, {{-1, -8, 4, -1}, {12, -8, 19, -1}, {25, -8, 34, -1}}};

// COLOR's greyed text.
constexpr JColor kGreyText{159, 96, 119};

// Clamps to 0 .. last: with last 3, 7 becomes 3 and -1 becomes 0.
long heldTo(long value, long last)
{
    return value < 0 ? 0 : (value > last ? last : value);
}

JPoint cornerOf(const JRect& r)
{
    return JPoint{r.left, r.top};
}

} // namespace phaser_editor

JPVX_PhaserEffect::JPVX_PhaserEffect(JEffectWrapper* wrapper) : JOldEffect(wrapper) {}

JPVX_PhaserEffect::~JPVX_PhaserEffect() = default;

JPVX_PhaserEditor::JPVX_PhaserEditor(JEditorWrapper* wrapper, PvxPhaser::Kind k)
    : JOldGuiEditor(wrapper), kind(k)
{
    SetSize(312, 166);
}

JPVX_PhaserEditor::~JPVX_PhaserEditor() = default;

// The plate is added first because the COLOR knob and text lie on top of it.
void JPVX_PhaserEditor::Open()
{
    MakeBackground(phaser_editor::kBackground);
    CreateColorBackground();
    CreateDial();
    CreateSliderSw();
    CreateTextDisp();
}

// Only drops the pointers and deletes nothing; the nulls make SetParameter stop after its base
// call until Open fills them again.
void JPVX_PhaserEditor::Close()
{
    colorDial = nullptr;
    colorText = nullptr;
    colorBackground = nullptr;
}

void JPVX_PhaserEditor::SetParameter(long index, float value)
{
    JGuiEditor::SetParameter(index, value);
    if (!colorDial || !colorText || !colorBackground)
        return;
    if (index != PvxPhaser::kStageIndex && index != PvxPhaser::kModeIndex)
        return;
    // Both settings are read from storage rather than from value, because a change to one must be
    // judged together with the other.
    JParameterStorageBase* storage = GetParameterStorage();
    if (!storage)
        return;
    // Values from the instrument can lie beyond the items: each is held to its list before the look-up.
    const bool stereo = kind == PvxPhaser::Kind::Stereo;
    // The item counts must match the table's dimensions: a stereo STAGE of 7 is held to 4 - 1 = 3,
    // the last row.
    const long stage = phaser_editor::heldTo(storage->GetItemizedValue(PvxPhaser::kStageIndex),
                                             PvxPhaser::StageCount(kind) - 1);
    const long mode = phaser_editor::heldTo(storage->GetItemizedValue(PvxPhaser::kModeIndex),
                                            PvxPhaser::ModeCount(kind) - 1);
    const bool enabled = (stereo ? PvxPhaser::kColor_EnableTableStereo[stage][mode]
                                 : PvxPhaser::kColor_EnableTableMono[stage][mode]) != 0;
    colorDial->SetCanvasEnabled(enabled);
    colorText->SetCanvasEnabled(enabled);
    colorBackground->SetCanvasEnabled(enabled);
}

void JPVX_PhaserEditor::CreateColorBackground()
{
    using namespace phaser_editor;
    // Encloses COLOR's knob and text. While enabled, the pane shows the background cut at its own
    // corner and so blends in; while disabled, it shows the plate image from its top left. Tag -2
    // matches no parameter index.
    const JRect plate{214, 80, 248, 127};
    colorBackground = JBitmapPicture::Create(this, plate, -2, GetBitmap(kBackground), cornerOf(plate));
    colorBackground->SetDisableBackBitmap(GetBitmap(kColorPlate), kKVP_Point00);
    AddEditorControl(colorBackground);
}

void JPVX_PhaserEditor::CreateDial()
{
    using namespace phaser_editor;
    const bool stereo = kind == PvxPhaser::Kind::Stereo;
    JBitmap* strip = GetBitmap(kKnobStrip);
    if (strip)
        strip->SetTransparentColor(kKVP_TransparentColor);
    JBitmap* back = GetBitmap(kBackground);
    for (const Placed& p : kKnobs)
    {
        if (p.tag == PvxPhaser::kSpreadIndex && !stereo)
            continue;
        JBitmap* grey = nullptr;
        if (p.tag == PvxPhaser::kColorIndex)
        {
            grey = GetBitmap(kGreyKnobStrip);
            if (grey)
                grey->SetTransparentColor(kKVP_TransparentColor);
        }
        JAnimDial* knob =
            JAnimDial::Create(this, p.rect, p.tag, strip, 31, 24, kKVP_Point00, 4, 30, 330, 12, 12);
        knob->SetMouseEnableRect(JRect{-3, -2, 27, 27});
        knob->SetBackBitmap(back, cornerOf(p.rect));
        if (p.tag == PvxPhaser::kColorIndex)
        {
            knob->SetDisableAnimBitmap(grey, 31, 24, kKVP_Point00);
            // The knob's offset within the plate, (219 - 214, 89 - 80), so that the plate image
            // lines up behind it.
            knob->SetDisableBackBitmap(GetBitmap(kColorPlate), JPoint{5, 9});
            colorDial = knob;
        }
        AddEditorControl(knob);
    }

    const JRect stageRect{62, 99, 105, 139};
    const long positions = PvxPhaser::StageCount(kind);
    // The count of positions also limits the click areas, so stereo uses the first four of
    // kStageClicks and mono all six. The end value keeps the steps 30 apart in both: (120 - 30) /
    // 3 and (180 - 30) / 5.
    JAnimRotarySwitch* stage =
        JAnimRotarySwitch::Create(this, stageRect, PvxPhaser::kStageIndex, GetBitmap(kStageStrip), positions,
                                  40, kKVP_Point00, 4, 30, stereo ? 120 : 180, 18, 20, nullptr, 0);
    stage->SetUseEditReverse(true);
    // Reaches 8 beyond the lever to the left and above, since some of the areas in kStageClicks
    // lie there.
    stage->SetMouseEnableRect(JRect{-8, -8, 43, 43});
    stage->SetBackBitmap(back, cornerOf(stageRect));
    stage->AddClickRects(kStageClicks, positions);
    AddEditorControl(stage);
}

void JPVX_PhaserEditor::CreateSliderSw()
{
    using namespace phaser_editor;
    const ModeSwitch& m = kind == PvxPhaser::Kind::Stereo ? kStereoMode : kMonoMode;
    JAnimSlideSwitch* mode = JAnimSlideSwitch::Create(this, m.rect, m.knob, PvxPhaser::kModeIndex,
                                                      GetBitmap(kModeStrip), m.frames, 13, kKVP_Point00, 5);
    mode->SetMouseEnableRect(m.mouse);
    // Both kinds get an area 3 wider and 3 taller than the switch itself.
    mode->SetCanvasEnableRect(m.canvas);
    mode->AddClickRects(m.clicks, m.frames);
    AddEditorControl(mode);
}

void JPVX_PhaserEditor::CreateTextDisp()
{
    using namespace phaser_editor;
    const bool stereo = kind == PvxPhaser::Kind::Stereo;
    JBitmap* back = GetBitmap(kBackground);
    for (const Placed& p : kTexts)
    {
        if (p.tag == PvxPhaser::kSpreadIndex && !stereo)
            continue;
        JDrawTextEdit* text = JDrawTextEdit::Create(this, p.rect, p.tag, kKVP_WhiteColor, 18, 4, 0, 2);
        text->SetMouseEnabled(true);
        text->SetBackBitmap(back, cornerOf(p.rect));
        if (p.tag == PvxPhaser::kColorIndex)
        {
            text->SetDisableTextInfo(kGreyText, 18, 4, 0);
            // As for the knob: the text at (216, 117) starts (2, 37) into the plate at (214, 80).
            text->SetDisableBackBitmap(GetBitmap(kColorPlate), JPoint{2, 37});
            colorText = text;
        }
        AddEditorControl(text);
    }
}
