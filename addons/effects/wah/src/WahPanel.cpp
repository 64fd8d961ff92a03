/*
 * Lays out and runs the wah panel from one constant layout per kind, so the creation code is the
 * same for touch, auto and pedal wah. A control's tag is also its parameter index, which is how
 * the layout ties positions to parameters. Opening creates the controls and remembers the top
 * slider and the two floating texts; SetParameter later uses these pointers to move the texts and
 * to enable or disable the top part. Closing sets the pointers back to null, which SetParameter
 * checks for.
 */
#include <cmath>

#include "effectframework/JDial.h"
#include "effectframework/JParameterStorage.h"
#include "effectframework/JRotarySwitch.h"
#include "effectframework/JSlider.h"
#include "effectframework/JTextEdit.h"
#include "effectframework/JVuMeter.h"
#include "pvxwah/WahEditor.h"

namespace pvx_wah_panel
{

// Resource ids of the panel's images.
enum : long
{
    kKnobStrip = 150,
    kTypeSwitchStrip = 160,
    kSliderKnob = 170,
    kSliderKnobDisabled = 171,
    kTwoWaySwitchStrip = 180,
    kLedStrip = 200,
    kTopAreaDisabled = 210,
    kBackground = 500,
};

struct Placed
{
    long tag;
    long x;
    long y;
};

// The layout of one wah: knobs from left to right, then "Reso."; the two-way switch; the LED; the value texts
// of the top row (y 87) and of "Reso.".
struct Layout
{
    // Entries past knobCount are zero filled and would read as tag 0 at 0, 0, so loops must stop
    // at the count. The same holds for texts and textCount.
    Placed knobs[5];
    int knobCount;
    long typeTag;
    long bottomTag;
    long topTag;
    Placed twoWay;
    JRect twoWayMouse;
    JRect twoWayClicks[2];
    JPoint led;
    Placed texts[5];
    int textCount;
};

// In all three layouts the texts follow the knobs' order and tags, each 13 left of and 24 below
// its knob's corner: the knob at 35, 63 has its text at 22, 87. Move both together.
const Layout kTouch{{{0, 35, 63}, {8, 87, 63}, {6, 139, 63}, {7, 191, 63}, {3, 191, 112}},
                    5,
                    5,
                    1,
                    2,
                    {4, 41, 32},
                    {-15, -2, 56, 12},
                    {{-15, -2, -2, 12}, {29, -2, 56, 12}},
                    {60, 64},
                    {{0, 22, 87}, {8, 74, 87}, {6, 126, 87}, {7, 178, 87}, {3, 178, 136}},
                    5};

const Layout kAuto{{{0, 61, 63}, {6, 113, 63}, {7, 165, 63}, {3, 191, 112}, {}},
                   4,
                   5,
                   1,
                   2,
                   {4, 49, 32},
                   {-23, -2, 50, 12},
                   {{-23, -2, -2, 12}, {28, -2, 50, 12}},
                   {86, 64},
                   {{0, 48, 87}, {6, 100, 87}, {7, 152, 87}, {3, 178, 136}, {}},
                   4};

// The tags here are one lower than the touch wah's for the same controls, for example "Reso." 2
// instead of 3, because this wah's parameters start at slot 1.
const Layout kPedal{{{5, 139, 63}, {6, 191, 63}, {2, 191, 112}, {}, {}},
                    3,
                    4,
                    0,
                    1,
                    {3, 49, 77},
                    {-15, -2, 56, 12},
                    {{-15, -2, -2, 12}, {29, -2, 56, 12}},
                    {58, 48},
                    {{5, 126, 87}, {6, 178, 87}, {2, 178, 136}, {}, {}},
                    3};

// Touch leaves the switch and shares the final return, so a value outside the enumeration also
// gets a valid layout.
const Layout& layoutOf(PvxWahKind kind)
{
    switch (kind)
    {
    case PvxWahKind::Auto:
        return kAuto;
    case PvxWahKind::Pedal:
        return kPedal;
    case PvxWahKind::Touch:
        break;
    }
    return kTouch;
}

constexpr JColor kFloatingBack{102, 102, 102};
constexpr JColor kDisabledText{190, 190, 190};
constexpr JColor kDisabledBack{130, 130, 130};

// Where a floating text stands for a normalized value: along the slider, held to 78 .. 140.
long floatingX(float value)
{
    // The travel of 62 is the slider's width of 75 less its knob's 13. A value of 0 gives 78, 0.5
    // gives 109 (109.5 cut) and 1 gives 140; the limits below catch values outside 0 .. 1, such as
    // 1.02, which gives 141 first.
    long x = static_cast<long>(std::trunc(value * 62.0f + 78.0f + 0.5f));
    if (x < 78)
        x = 78;
    if (x > 140)
        x = 140;
    return x;
}

} // namespace pvx_wah_panel

JPVX_WahEditor::JPVX_WahEditor(JEditorWrapper* wrapper, PvxWahKind k) : JOldHoverGuiEditor(wrapper), kind(k)
{
    SetSize(312, 166);
}

JPVX_WahEditor::~JPVX_WahEditor() = default;

long JPVX_WahEditor::GetBottomIndex() const
{
    return pvx_wah_panel::layoutOf(kind).bottomTag;
}

long JPVX_WahEditor::GetTopIndex() const
{
    return pvx_wah_panel::layoutOf(kind).topTag;
}

void JPVX_WahEditor::Open()
{
    MakeBackground(pvx_wah_panel::kBackground);
    CreateDial();
    CreateSlider();
    CreateAnimVu();
    CreateTextDisp();
}

void JPVX_WahEditor::Close()
{
    // Only the pointers are dropped; nothing is deleted here. A later SetParameter then skips the
    // slider and the texts.
    topSlider = nullptr;
    topText = nullptr;
    bottomText = nullptr;
}

void JPVX_WahEditor::CreateDial()
{
    using namespace pvx_wah_panel;
    const Layout& layout = layoutOf(kind);
    // All knobs share this one strip, so its transparent colour is set once, before the loop.
    JBitmap* strip = GetBitmap(kKnobStrip);
    if (strip)
        strip->SetTransparentColor(kKVP_TransparentColor);
    JBitmap* back = GetBitmap(kBackground);
    for (int i = 0; i < layout.knobCount; ++i)
    {
        const Placed& p = layout.knobs[i];
        JAnimDial* knob = JAnimDial::Create(this, JRect{p.x, p.y, p.x + 22, p.y + 22}, p.tag, strip, 31, 22,
                                            kKVP_Point00, 4, 30, 330, 11, 11);
        knob->SetMouseEnableRect(JRect{-4, -2, 26, 23});
        // The offset equals the knob's own corner, so the background piece behind it lines up with
        // the panel picture.
        knob->SetBackBitmap(back, JPoint{p.x, p.y});
        AddEditorControl(knob);
    }
    // Four rows of 10, one per switch position, that together span -4 .. 36, the same height as
    // the mouse area set below. Being static, the array outlives this call.
    static const JRect kTypeClicks[4] = {
        {40, -4, 65, 6}, {40, 6, 65, 16}, {40, 16, 65, 26}, {40, 26, 65, 36}};
    JAnimRotarySwitch* type =
        JAnimRotarySwitch::Create(this, JRect{27, 113, 69, 150}, layout.typeTag, GetBitmap(kTypeSwitchStrip),
                                  4, 37, kKVP_Point00, 4, 225, 315, 18, 15, kTypeClicks, 4);
    type->SetUseEditReverse(true);
    type->SetMouseEnableRect(JRect{0, -4, 65, 36});
    type->SetBackBitmap(back, JPoint{27, 113});
    AddEditorControl(type);
}

void JPVX_WahEditor::CreateSlider()
{
    using namespace pvx_wah_panel;
    const Layout& layout = layoutOf(kind);
    JBitmap* back = GetBitmap(kBackground);
    const Placed& w = layout.twoWay;
    JAnimSlideSwitch* twoWay =
        JAnimSlideSwitch::Create(this, JRect{w.x, w.y, w.x + 26, w.y + 10}, JRect{0, 0, 13, 10}, w.tag,
                                 GetBitmap(kTwoWaySwitchStrip), 2, 12, kKVP_Point00, 5);
    twoWay->SetBackBitmap(back, JPoint{w.x, w.y});
    twoWay->SetCanvasEnableRect(JRect{0, 0, 28, 12});
    twoWay->SetMouseEnableRect(layout.twoWayMouse);
    twoWay->AddClickRects(layout.twoWayClicks, 2);
    AddEditorControl(twoWay);

    JBitmap* knob = GetBitmap(kSliderKnob);
    // The background offset 97, 102 is the slider's corner 99, 117 moved by the canvas area's -2,
    // -15. Change the two together. The enlarged canvas takes in the row where the floating "Top"
    // text stands.
    topSlider = JKnobSlider::Create(this, JRect{99, 117, 174, 127}, JRect{0, 0, 13, 10}, layout.topTag, back,
                                    JPoint{97, 102}, knob, kKVP_Point00, 5);
    topSlider->SetCanvasEnableRect(JRect{-2, -15, 75, 9});
    topSlider->SetMouseEnableRect(JRect{-3, -2, 73, 9});
    topSlider->SetDisableBackBitmap(GetBitmap(kTopAreaDisabled), kKVP_Point00);
    topSlider->SetDisableKnobBitmap(GetBitmap(kSliderKnobDisabled), kKVP_Point00);
    AddEditorControl(topSlider);

    // No pointer is kept and no disabled pictures are set, since SetParameter enables and disables
    // only the top slider.
    JKnobSlider* bottom = JKnobSlider::Create(this, JRect{99, 127, 174, 137}, JRect{0, 0, 13, 10},
                                              layout.bottomTag, back, JPoint{99, 127}, knob, kKVP_Point00, 5);
    bottom->SetMouseEnableRect(JRect{-3, -2, 73, 9});
    AddEditorControl(bottom);
}

void JPVX_WahEditor::CreateAnimVu()
{
    using namespace pvx_wah_panel;
    const JPoint& at = layoutOf(kind).led;
    JAnimVuMeter* led = JAnimVuMeter::Create(this, JRect{at.x, at.y, at.x + 9, at.y + 9}, 0,
                                             GetBitmap(kLedStrip), 8, 9, kKVP_Point00);
    // The LED redraws the panel under it first, so that the soft edge of a lit frame does not pile up on the
    // frame before.
    led->SetBackBitmap(GetBitmap(kBackground), at);
    AddVuMeter(led, 0);
}

void JPVX_WahEditor::CreateTextDisp()
{
    using namespace pvx_wah_panel;
    const Layout& layout = layoutOf(kind);
    JBitmap* back = GetBitmap(kBackground);
    // The view is as large as the panel, so the floating texts inside it can move along the
    // sliders without resizing it.
    auto* floating = new JMultiTextView(this, JRect{0, 0, 312, 166});
    AddHoverView(floating);
    for (int i = 0; i < layout.textCount; ++i)
    {
        const Placed& p = layout.texts[i];
        JDrawTextEdit* text = JDrawTextEdit::Create(this, JRect{p.x, p.y, p.x + 49, p.y + 10}, p.tag,
                                                    kKVP_WhiteColor, 18, 4, 0, 2);
        text->SetMouseEnabled(true);
        text->SetBackBitmap(back, JPoint{p.x, p.y});
        AddEditorControl(text);
    }
    // The starting x of 144 lies outside the 78 .. 140 that floatingX returns; the first
    // SetParameter for the parameter moves the text to its place. The size, 27 x 10, must agree
    // with the rectangles there.
    topText =
        JDrawTextEdit::Create(this, JRect{144, 104, 171, 114}, layout.topTag, kKVP_WhiteColor, 18, 4, 0, 0);
    topText->SetMouseEnabled(false);
    topText->SetBackColor(kFloatingBack);
    // Only the "Top" text needs a disabled look, as it alone is switched together with its slider.
    topText->SetDisableTextInfo(kDisabledText, 18, 4, 0);
    topText->SetDisableBackColor(kDisabledBack);
    AddControl(floating, topText);
    bottomText = JDrawTextEdit::Create(this, JRect{144, 138, 171, 148}, layout.bottomTag, kKVP_WhiteColor, 18,
                                       4, 0, 0);
    bottomText->SetMouseEnabled(false);
    bottomText->SetBackColor(kFloatingBack);
    AddControl(floating, bottomText);
}

void JPVX_WahEditor::SetParameter(long index, float value)
{
    // The base handles the new value first, so the comparison below reads the storage after that.
    JGuiEditor::SetParameter(index, value);
    const long bottomIndex = GetBottomIndex();
    const long topIndex = GetTopIndex();
    if (index != bottomIndex && index != topIndex)
        return;
    if (JParameterStorageBase* storage = GetParameterStorage())
    {
        // Either parameter can change the order, so both are read afresh whichever one moved.
        // Equal values count as ordered: Top 20 with Bottom 20 stays enabled, Top 19 disables it.
        const bool ordered = storage->GetJLibValue(topIndex) >= storage->GetJLibValue(bottomIndex);
        if (topSlider)
            topSlider->SetCanvasEnabled(ordered);
        if (topText)
            topText->SetCanvasEnabled(ordered);
    }
    // The position comes from the normalized value passed in, unlike the comparison, which uses
    // the JLib values. Just the moved parameter's text shifts, and only in x; the rows stay at y
    // 104 and 138.
    const long x = pvx_wah_panel::floatingX(value);
    if (index == bottomIndex && bottomText)
        bottomText->SetSize(JRect{x, 138, x + 27, 148});
    if (index == topIndex && topText)
        topText->SetSize(JRect{x, 104, x + 27, 114});
}
