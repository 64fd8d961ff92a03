/*
 * Lays out the flanger panel and lets the MIX control be switched off. Open creates the controls
 * from the position tables below, and the creation steps keep pointers to the MIX knob, text and
 * plate. SetMixEnabled works through those three pointers, so it has an effect only between Open
 * and Close.
 */
#include "pvxflanger/FlangerEditor.h"

#include "effectframework/JDial.h"
#include "effectframework/JRotarySwitch.h"
#include "effectframework/JSlider.h"
#include "effectframework/JTextEdit.h"

namespace flanger_editor
{

// Resource ids of the panel's images.
enum : long
{
    kKnobStrip = 150,
    kTypeStrip = 160,
    kMixPlate = 170,
    kBackground = 500,
};

// The tag is the parameter index. Tag 4 is absent from both lists because the TYPE lever is
// created separately.
struct Placed
{
    long tag;
    JRect rect;
};

// Knobs and value texts in creation order; MIX last.
const Placed kKnobs[] = {{0, {69, 33, 93, 57}},   {1, {119, 33, 143, 57}},  {2, {169, 33, 193, 57}},
                         {3, {219, 33, 243, 57}}, {5, {169, 89, 193, 113}}, {6, {219, 89, 243, 113}}};
const Placed kTexts[] = {{0, {57, 61, 106, 71}},  {1, {116, 61, 146, 71}},   {2, {166, 61, 196, 71}},
                         {3, {216, 61, 246, 71}}, {5, {166, 117, 196, 127}}, {6, {216, 117, 246, 127}}};

// The TYPE lever's click areas (the printed items "1", "2", "3"), relative to the lever.
const JRect kTypeClicks[] = {{-2, 0, 6, 7}, {15, -9, 23, -2}, {32, 0, 40, 7}};

// Used as the source position in the background image, so each control is backed by the part of
// the panel it covers.
JPoint cornerOf(const JRect& r)
{
    return JPoint{r.left, r.top};
}

} // namespace flanger_editor

JPVX_FlangerEffect::JPVX_FlangerEffect(JEffectWrapper* wrapper) : JOldEffect(wrapper) {}

JPVX_FlangerEffect::~JPVX_FlangerEffect() = default;

JPVX_FlangerEditor::JPVX_FlangerEditor(JEditorWrapper* wrapper) : JOldGuiEditor(wrapper)
{
    SetSize(312, 166);
}

JPVX_FlangerEditor::~JPVX_FlangerEditor() = default;

void JPVX_FlangerEditor::Open()
{
    MakeBackground(flanger_editor::kBackground);
    // The plate comes before the MIX knob and text, whose rectangles lie wholly inside its own.
    CreateMixBackground();
    CreateDial();
    CreateTextDisp();
}

void JPVX_FlangerEditor::Close()
{
    // The pointers are only dropped here, not deleted; SetMixEnabled then returns early.
    mixDial = nullptr;
    mixText = nullptr;
    mixBackground = nullptr;
}

void JPVX_FlangerEditor::SetMixEnabled(bool on)
{
    if (!mixDial || !mixText || !mixBackground)
        return;
    if (on)
    {
        mixDial->Show();
        mixText->Show();
    }
    else
    {
        mixDial->Hide();
        mixText->Hide();
    }
    // Enabled, the plate pane has the plain panel background as its picture; disabled, it has the
    // plate image set in CreateMixBackground.
    mixBackground->SetCanvasEnabled(on);
}

void JPVX_FlangerEditor::CreateMixBackground()
{
    using namespace flanger_editor;
    const JRect plate{216, 80, 248, 127};
    mixBackground = JBitmapPicture::Create(this, plate, -2, GetBitmap(kBackground), cornerOf(plate));
    mixBackground->SetDisableBackBitmap(GetBitmap(kMixPlate), kKVP_Point00);
    AddEditorControl(mixBackground);
}

void JPVX_FlangerEditor::CreateDial()
{
    using namespace flanger_editor;
    // All six knobs share this strip, so its transparent colour is set once, before the loop;
    // doing so also switches transparent mode on.
    JBitmap* strip = GetBitmap(kKnobStrip);
    if (strip)
        strip->SetTransparentColor(kKVP_TransparentColor);
    JBitmap* back = GetBitmap(kBackground);
    for (const Placed& p : kKnobs)
    {
        JAnimDial* knob =
            JAnimDial::Create(this, p.rect, p.tag, strip, 31, 24, kKVP_Point00, 4, 30, 330, 12, 12);
        // Relative to the knob: the 24 x 24 image reacts up to 3 pixels beyond its left, right and
        // bottom edges and 2 above.
        knob->SetMouseEnableRect(JRect{-3, -2, 27, 27});
        knob->SetBackBitmap(back, cornerOf(p.rect));
        if (p.tag == PvxFlanger::kMixIndex)
            mixDial = knob;
        AddEditorControl(knob);
    }

    const JRect typeRect{62, 99, 105, 139};
    JAnimRotarySwitch* type =
        JAnimRotarySwitch::Create(this, typeRect, PvxFlanger::kTypeIndex, GetBitmap(kTypeStrip), 3, 40,
                                  kKVP_Point00, 4, 120, 240, 18, 20, nullptr, 0);
    type->SetUseEditReverse(true);
    // Must take in all the click areas: the second starts 9 above the lever and the first 2 to its
    // left, hence a top of -9 and a left of -4.
    type->SetMouseEnableRect(JRect{-4, -9, 43, 40});
    type->SetBackBitmap(back, cornerOf(typeRect));
    type->AddClickRects(kTypeClicks, 3);
    AddEditorControl(type);
}

void JPVX_FlangerEditor::CreateTextDisp()
{
    using namespace flanger_editor;
    JBitmap* back = GetBitmap(kBackground);
    for (const Placed& p : kTexts)
    {
        JDrawTextEdit* text = JDrawTextEdit::Create(this, p.rect, p.tag, kKVP_WhiteColor, 18, 4, 0, 2);
        text->SetMouseEnabled(true);
        text->SetBackBitmap(back, cornerOf(p.rect));
        // Remembered for SetMixEnabled, as the MIX knob is in CreateDial.
        if (p.tag == PvxFlanger::kMixIndex)
            mixText = text;
        AddEditorControl(text);
    }
}
