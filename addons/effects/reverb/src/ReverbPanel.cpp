/*
 * Builds the reverb editor's panel: name strip, envelope graph, nine sliders and an information
 * strip that shows the last changed parameter for a moment. ListenToValueChanged only records
 * which index changed; Idle later calls UpdatePrmText, which swaps the visible name and value.
 * Names and texts are created once, hidden, and then found by their position in nameList and
 * textList, so creation order has to follow the parameter index. The title sits behind the nine
 * names and returns when the display time runs out.
 */
#include "pvxreverb/ReverbEditor.h"

#include <cctype>

namespace pvx_reverb_panel
{

enum : long
{
    // The first six values are bitmap ids; the two last are control tags.
    kFont = 130,
    kNameStrip = 150,
    kDot = 160,
    kKnob = 170,
    kNames = 180,
    kBackground = 500,
    kGraphTag = 30003,
    kNameTag = 1000,
};

// The sliders in creation order: tag and top-left corner; each 64 x 14 with a 9 x 14 knob.
struct Placed
{
    long tag;
    long x;
    long y;
};

// The tags are the parameter indexes that the graph's SetValueByTag switches on. Down the left
// column they run 0, 2, 3, 4, 1, which puts diffusion last.
const Placed kSliders[] = {{0, 95, 83},  {2, 95, 97},   {3, 95, 111},  {4, 95, 125}, {1, 95, 139},
                           {5, 227, 97}, {6, 227, 111}, {7, 227, 125}, {8, 227, 139}};

// The row of each effect index's name in image 180 (rows of 9 pixels): 0 REVERB TIME, 1 INITIAL DELAY,
// 2 HPF, 3 LPF, 4 DIFFUSION, 5 ROOM SIZE, 6 HIGH RATIO, 7 LOW RATIO, 8 DECAY; 9 the hall's title, 10 the
// room's.
const long kNameRows[9] = {0, 4, 1, 2, 3, 5, 6, 7, 8};

// Encloses the name and text rectangles below, so that repainting it clears both.
constexpr JRect kInfoStrip{193, 71, 286, 90};
constexpr JRect kNameRect{193, 71, 286, 80};
constexpr JRect kTextRect{194, 83, 285, 90};
constexpr long kShowMs = 1500;

} // namespace pvx_reverb_panel

JPVX_ReverbEffect::JPVX_ReverbEffect(JEffectWrapper* wrapper) : JOldEffect(wrapper) {}

JPVX_ReverbEffect::~JPVX_ReverbEffect() = default;

// A value display that turns its text to upper case, because its font bitmap has no lower-case
// letters.
JPVX_ReverbTextEdit::JPVX_ReverbTextEdit(JGuiEditor* editor, const JRect& frame, long tag)
    : JFontTextEdit(editor, frame, tag)
{
}

JPVX_ReverbTextEdit::~JPVX_ReverbTextEdit() = default;

JPVX_ReverbTextEdit* JPVX_ReverbTextEdit::Create(JGuiEditor* editor, const JRect& frame, long tag,
                                                 JBitmap* fontBitmap, const char* characterMap,
                                                 long characterWidth, long characterHeight, long alignment,
                                                 const JPoint& offset, long editMode)
{
    auto* edit = new JPVX_ReverbTextEdit(editor, frame, tag);
    edit->SetEditMode(editMode);
    edit->SetFontBitmap(fontBitmap, characterMap, characterWidth, characterHeight, alignment, offset);
    return edit;
}

void JPVX_ReverbTextEdit::SetText(const char* t)
{
    JFontTextEdit::SetText(t);
    // Has to follow the base call, which sets the text; "ms" becomes "MS", which the character map
    // contains.
    ToUpper(text);
}

void JPVX_ReverbTextEdit::UpdateText()
{
    JFontTextEdit::UpdateText();
    ToUpper(text);
}

void JPVX_ReverbTextEdit::ToUpper(char* t)
{
    if (t == nullptr)
        return;
    // The cast matters: toupper is undefined for negative values, which a plain char may hold.
    for (; *t != 0; ++t)
        *t = static_cast<char>(std::toupper(static_cast<unsigned char>(*t)));
}

JPVX_ReverbEditor::JPVX_ReverbEditor(JEditorWrapper* wrapper, PvxReverbKind reverb)
    : JOldGuiEditor(wrapper), kind(reverb)
{
    SetSize(312, 166);
}

JPVX_ReverbEditor::~JPVX_ReverbEditor() = default;

void JPVX_ReverbEditor::Open()
{
    MakeBackground(pvx_reverb_panel::kBackground);
    CreateRevName();
    CreateGraph();
    CreateAllSlider();
    CreateAllTextEdit();
}

// Forgets the control pointers. With graph null, ListenToValueChanged records no further changes
// until Open has built the panel again.
void JPVX_ReverbEditor::Close()
{
    nameList.RemoveAllObjects(false);
    textList.RemoveAllObjects(false);
    graph = nullptr;
    titleName = nullptr;
    infoBackdrop = nullptr;
}

void JPVX_ReverbEditor::Idle(JEvent*, const JPoint&, long, long, unsigned long time)
{
    UpdatePrmText(time);
}

// Only notes the change for the next Idle. Several changes before it overwrite each other, so the
// last one is shown.
void JPVX_ReverbEditor::ListenToValueChanged(long index, float value)
{
    JGuiEditor::ListenToValueChanged(index, value);
    JParameterStorageBase* storage = GetParameterStorage();
    const long count = storage != nullptr ? storage->GetNumParameters() : 0;
    if (index >= 0 && index <= count && graph != nullptr)
    {
        changed = true;
        changedIndex = index;
    }
}

// The reverb's name strip and the piece of background behind the information strip.
void JPVX_ReverbEditor::CreateRevName()
{
    using namespace pvx_reverb_panel;
    AddEditorControl(
        JBitmapPicture::Create(this, JRect{48, 68, 148, 80}, -2, GetBitmap(kNameStrip), kKVP_Point00));
    // Takes its picture from the same spot of the background, so it looks like the panel itself
    // and can wipe old text.
    infoBackdrop = JBitmapPicture::Create(this, kInfoStrip, -2, GetBitmap(kBackground),
                                          JPoint{kInfoStrip.left, kInfoStrip.top});
    AddEditorControl(infoBackdrop);
}

void JPVX_ReverbEditor::CreateGraph()
{
    using namespace pvx_reverb_panel;
    const JRect frame{24, 10, 296, 57};
    JBitmap* back = GetBitmap(kBackground);
    // The background doubles as all three graph bitmaps. The dot bitmap has 8 frames, so the
    // envelope is drawn with frame 7.
    graph =
        JPVX_ReverbGraph::Create(this, frame, kGraphTag, kind, back, back, back,
                                 JPoint{frame.left, frame.top}, GetBitmap(kDot), JRect{51, 45, 54, 48}, 8);
    AddEditorControl(graph);
}

void JPVX_ReverbEditor::CreateAllSlider()
{
    using namespace pvx_reverb_panel;
    // The background offset equals the slider's corner, so the track drawn on the panel shows
    // through unchanged.
    for (const Placed& p : kSliders)
        CreateSlider(p.tag, kBackground, kKnob, p.x, p.y, 64, 14, 9, 14, JPoint{p.x, p.y});
}

void JPVX_ReverbEditor::CreateSlider(long tag, long backId, long knobId, long x, long y, long width,
                                     long height, long knobWidth, long knobHeight, const JPoint& backOffset)
{
    JBitmap* back = GetBitmap(backId);
    JBitmap* knob = GetBitmap(knobId);
    if (knob)
        knob->SetTransparentColor(kKVP_MagentaColor);
    JKnobSlider* slider =
        JKnobSlider::Create(this, JRect{x, y, x + width, y + height}, JRect{0, 0, knobWidth, knobHeight}, tag,
                            back, backOffset, knob, kKVP_Point00, kKVP_SliderHorizontal | kKVP_SliderForward);
    slider->SetMouseEnableRect(JRect{-1, -1, 64, 13});
    AddEditorControl(slider);
}

void JPVX_ReverbEditor::CreateAllTextEdit()
{
    using namespace pvx_reverb_panel;
    for (long index = 0; index < 9; ++index)
    {
        // Names are added by parameter index, not by image row: position 1 holds row 4, DIFFUSION.
        // UpdatePrmText depends on this.
        CreateParamName(kNameTag + kNameRows[index]);
        CreateParamText(index);
    }
    // The title must be added after the nine names, both to keep their positions and because the
    // next line fetches it as the last object.
    CreateParamName(kind == PvxReverbKind::Room ? kNameTag + 10 : kNameTag + 9);
    titleName = static_cast<JBitmapPicture*>(nameList.GetObjectByIndex(nameList.GetNumObjects() - 1));
    if (titleName)
        titleName->Show();
}

void JPVX_ReverbEditor::CreateParamText(long index)
{
    using namespace pvx_reverb_panel;
    // The font bitmap holds just these 17 characters, each 7 by 7 pixels. The control's tag is the
    // parameter index.
    JPVX_ReverbTextEdit* text = JPVX_ReverbTextEdit::Create(this, kTextRect, index, GetBitmap(kFont),
                                                            "0123456789 .HKMSZ", 7, 7, 20, kKVP_Point00, 0);
    text->SetBackBitmap(GetBitmap(kBackground), JPoint{kTextRect.left, kTextRect.top});
    AddEditorControl(text);
    textList.AddObject(text);
    text->Hide();
}

// The id is 1000 plus the image row, and rows are 9 pixels high: id 1004 is cut from y = 36, the
// room's title 1010 from y = 90.
void JPVX_ReverbEditor::CreateParamName(long id)
{
    using namespace pvx_reverb_panel;
    JBitmapPicture* name =
        JBitmapPicture::Create(this, kNameRect, id, GetBitmap(kNames), JPoint{0, 9 * (id - kNameTag)});
    AddEditorControl(name);
    nameList.AddObject(name);
    name->Hide();
}

// Has two phases: a recorded change shows its name and value and restarts the clock; without one,
// an expired display goes back to the title.
void JPVX_ReverbEditor::UpdatePrmText(unsigned long time)
{
    JParameterStorageBase* storage = GetParameterStorage();
    const long count = storage != nullptr ? storage->GetNumParameters() : 0;
    if (changed)
    {
        // Moving the same slider again skips the swap, since its name and text are already
        // visible; only the clock is restarted.
        if (changedIndex >= 0 && changedIndex < count && changedIndex != kPvxReverbGraphSelectIndex &&
            changedIndex != shownIndex)
        {
            if (infoBackdrop)
                infoBackdrop->WantUpdate(true);
            if (titleName)
                titleName->Hide();
            for (long i = 0; i < nameList.GetNumObjects(); ++i)
            {
                JPane* name = nameList.GetObjectByIndex(i);
                if (i == changedIndex)
                {
                    name->Show();
                    name->WantUpdate(true);
                }
                else
                    name->Hide();
            }
            for (long i = 0; i < textList.GetNumObjects(); ++i)
            {
                JPane* text = textList.GetObjectByIndex(i);
                if (i == changedIndex)
                {
                    text->Show();
                    text->WantUpdate(true);
                }
                else
                    text->Hide();
            }
        }
        changed = false;
        shownIndex = changedIndex;
        shownSince = time;
        return;
    }
    // A start time of 0 means nothing is on display. A change shown at time 10000 stays until the
    // first Idle after 11500.
    if (shownSince != 0 && shownSince + pvx_reverb_panel::kShowMs < time)
    {
        if (infoBackdrop)
            infoBackdrop->WantUpdate(true);
        // This also hides the title, which is in the same list, so it has to be shown again
        // afterwards.
        for (long i = 0; i < nameList.GetNumObjects(); ++i)
            nameList.GetObjectByIndex(i)->Hide();
        for (long i = 0; i < textList.GetNumObjects(); ++i)
            textList.GetObjectByIndex(i)->Hide();
        if (titleName)
        {
            titleName->Show();
            titleName->WantUpdate(true);
        }
        // -2 matches no parameter, so the next change of the same slider counts as new and brings
        // its name back.
        changedIndex = -2;
        shownIndex = -2;
        shownSince = 0;
    }
}
