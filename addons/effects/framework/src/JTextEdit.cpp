/*
 * Shows a control's value as text and lets the user change it by vertical dragging or by typing.
 * JTextEdit handles the drag itself and passes typing to a back end, imp, which is asked through
 * IsEdit whether its editor is open; while it is, mouse calls and drawing go there. TakeFocus
 * fills the back end with the current value as text, and LooseFocus reads it back, has the
 * analyzer check and convert it, and broadcasts the result. The two derived edits differ in how
 * they draw the text.
 */
#include "effectframework/JTextEdit.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "KvpMath.h"
#include "effectframework/JGuiEditor.h"

// The index is the note number, twelve to an octave: C-2 is 0, C3 is 60 and G8 is 127. The names
// are in upper case, so typed text has to be raised before it is compared. The last entry is a
// null end mark.
const char* const kKVP_TextAnalyzerMidi_IsNoteNum[129] = {
    "C-2",  "C#-2", "D-2",  "D#-2", "E-2", "F-2",  "F#-2", "G-2",  "G#-2", "A-2",  "A#-2", "B-2",  "C-1",
    "C#-1", "D-1",  "D#-1", "E-1",  "F-1", "F#-1", "G-1",  "G#-1", "A-1",  "A#-1", "B-1",  "C0",   "C#0",
    "D0",   "D#0",  "E0",   "F0",   "F#0", "G0",   "G#0",  "A0",   "A#0",  "B0",   "C1",   "C#1",  "D1",
    "D#1",  "E1",   "F1",   "F#1",  "G1",  "G#1",  "A1",   "A#1",  "B1",   "C2",   "C#2",  "D2",   "D#2",
    "E2",   "F2",   "F#2",  "G2",   "G#2", "A2",   "A#2",  "B2",   "C3",   "C#3",  "D3",   "D#3",  "E3",
    "F3",   "F#3",  "G3",   "G#3",  "A3",  "A#3",  "B3",   "C4",   "C#4",  "D4",   "D#4",  "E4",   "F4",
    "F#4",  "G4",   "G#4",  "A4",   "A#4", "B4",   "C5",   "C#5",  "D5",   "D#5",  "E5",   "F5",   "F#5",
    "G5",   "G#5",  "A5",   "A#5",  "B5",  "C6",   "C#6",  "D6",   "D#6",  "E6",   "F6",   "F#6",  "G6",
    "G#6",  "A6",   "A#6",  "B6",   "C7",  "C#7",  "D7",   "D#7",  "E7",   "F7",   "F#7",  "G7",   "G#7",
    "A7",   "A#7",  "B7",   "C8",   "C#8", "D8",   "D#8",  "E8",   "F8",   "F#8",  "G8",   nullptr};

namespace jtextedit_detail
{

// Length passed with the local 256-byte text buffers, one less than their size to leave room for
// the terminator.
constexpr long kTextLen = 255;

// The back end of a field whose wrapper has none: it keeps a text and never opens an editor.
class PlainTextEditImp : public JTextEditImp
{
public:
    void SetText(const char* t) override { KVP_CopyText(text, sizeof text, t); }
    void GetText(char* t, long len) override { KVP_CopyText(t, KVP_TextSize(len), text); }
    bool TakeFocus(JEvent*, const JPoint&, long, long, unsigned long) override { return false; }
    bool LooseFocus(bool) override { return false; }

private:
    char text[256] = {};
};

bool Differs(float v, float c)
{
    return v != c || std::isnan(v) || std::isnan(c);
}

// The factor of a unit letter; 1 for any other character.
double UnitFactor(char c)
{
    // Upper and lower case are different units here: M multiplies by a million, m divides by a
    // thousand.
    switch (c)
    {
    case 'M':
        return 1000000.0;
    case 'k':
        return 1000.0;
    case 'm':
        return 0.001;
    case 'n':
        return 0.000001;
    default:
        return 1.0;
    }
}

} // namespace jtextedit_detail

void JTextEditImp::SetTextEdit(JTextEdit* edit)
{
    textEdit = edit;
}

bool JTextEditImp::IsEdit()
{
    // The default back end never reports an open editor, so JTextEdit keeps drawing and dragging
    // by itself.
    return false;
}

void JTextEditImp::Draw(JCanvas*, unsigned long) {}

void JTextEditImp::DisableDraw(JCanvas*, unsigned long) {}

bool JTextEditImp::MouseDown(JEvent*, const JPoint&, long, long, unsigned long)
{
    return false;
}

bool JTextEditImp::MouseDragged(JEvent*, const JPoint&, long, long, unsigned long)
{
    return false;
}

bool JTextEditImp::MouseUp(JEvent*, const JPoint&, long, long, unsigned long)
{
    return false;
}

bool JTextEditImp::KeyDown(JEvent*, char, long, long, unsigned long)
{
    return false;
}

bool JTextEditImp::KeyRepeat(JEvent*, char, long, long, unsigned long)
{
    return false;
}

bool JTextEditImp::KeyUp(JEvent*, char, long, long, unsigned long)
{
    return false;
}

void JTextEditImp::Idle(JEvent*, const JPoint&, long, long, unsigned long) {}

// The base analyzer accepts whatever was typed; derived ones may refuse it and may rewrite the
// buffer.
bool JTextAnalyzer::Analysis(char*)
{
    return true;
}

float JTextAnalyzer::Convert(const char* text)
{
    // strtod reads the leading number and ignores what follows, so text without a number gives 0.
    return text != nullptr ? static_cast<float>(std::strtod(text, nullptr)) : 0.0f;
}

// Closes the gaps in place. The write position never gets ahead of the read position, so no second
// buffer is needed. Only the space character is removed, not tabs.
void JTextAnalyzer::RemoveSpace(char* text)
{
    if (text == nullptr)
        return;
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in)
        if (*in != ' ')
            *out++ = *in;
    *out = '\0';
}

void JTextAnalyzer::ToUpper(char* text)
{
    if (text == nullptr)
        return;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (char* c = text; *c != '\0'; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
}

// Strips spaces from the caller's buffer, then checks it character by character. This tests which
// characters occur, not whether they form a proper number; Convert reads as much as strtod
// understands.
bool JTextAnalyzerReal::Analysis(char* text)
{
    if (text == nullptr)
        return false;
    RemoveSpace(text);
    const std::size_t n = std::strlen(text);
    if (n == 0)
        return false;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (std::strchr(kKVP_TextAnalyzerReal_IsDigit, text[i]) != nullptr)
            continue;
        // A unit letter is allowed only at the very end and only after something else, so a lone
        // letter is refused.
        if (i == n - 1 && i != 0 && std::strchr(kKVP_TextAnalyzerReal_IsLabel, text[i]) != nullptr)
            continue;
        return false;
    }
    return true;
}

// Scales the number by its last character: "10k" gives 10 times 1000, which is 10000, while "10"
// ends in a digit and has a factor of 1.
float JTextAnalyzerReal::Convert(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return 0.0f;
    const double number = std::strtod(text, nullptr);
    return static_cast<float>(number * jtextedit_detail::UnitFactor(text[std::strlen(text) - 1]));
}

// Accepts a note name or, failing that, whatever the number analyzer accepts. The buffer is left
// without spaces and in upper case, the form in which Convert looks for note names.
bool JTextAnalyzerMidi::Analysis(char* text)
{
    if (text == nullptr)
        return false;
    RemoveSpace(text);
    ToUpper(text);
    for (long i = 0; i < 128; ++i)
        if (std::strcmp(text, kKVP_TextAnalyzerMidi_IsNoteNum[i]) == 0)
            return true;
    return JTextAnalyzerReal::Analysis(text);
}

// "C3" and "60" both give 60, the first by its place in the table and the second as a number. A
// lower-case name passed in directly would not match.
float JTextAnalyzerMidi::Convert(const char* text)
{
    if (text == nullptr)
        return 0.0f;
    for (long i = 0; i < 128; ++i)
        if (std::strcmp(text, kKVP_TextAnalyzerMidi_IsNoteNum[i]) == 0)
            return static_cast<float>(i);
    return JTextAnalyzerReal::Convert(text);
}

// Takes the back end from the editor's wrapper when there is one and it supplies one, and a plain
// substitute otherwise. Other methods use imp without a null test, so it must be set here.
JTextEdit::JTextEdit(JGuiEditor* editor, const JRect& frame, long tag) : JControl(editor, frame, tag)
{
    JEditorWrapper* wrapper = editor != nullptr ? editor->GetEditorWrapper() : nullptr;
    imp = wrapper != nullptr ? wrapper->KVP_CreateTextEditImp() : nullptr;
    if (imp == nullptr)
        imp = new jtextedit_detail::PlainTextEditImp;
    // The back end gets a pointer to this control, which stays usable because the destructor
    // deletes the back end.
    imp->SetTextEdit(this);
}

JTextEdit::~JTextEdit()
{
    delete imp;
    // Deletes the analyzer through its setter, as this control owns it.
    SetTextAnalyzer(nullptr);
    editConvProc = nullptr;
}

JTextEdit* JTextEdit::Create(JGuiEditor* editor, const JRect& frame, long tag, long mode)
{
    auto* edit = new JTextEdit(editor, frame, tag);
    edit->SetEditMode(mode);
    return edit;
}

// Draws either the control or the open editor. The text is rebuilt from the value before a normal
// draw, so something stored with SetText lasts only until then.
void JTextEdit::DoDraw(JCanvas* canvas, unsigned long time)
{
    if (!imp->IsEdit())
    {
        UpdateText();
        JControl::DoDraw(canvas, time);
        return;
    }
    // This path doesn't go through JControl::DoDraw, so visibility, clipping, the enabled state
    // and the update flag are handled here.
    if (IsShow())
    {
        JCanvasStateSt state(canvas);
        JRect clip;
        GetCanvasEnableRect_SuperViewOrigin(clip);
        canvas->SetClipRect(clip);
        if (GetCanvasEnabled())
            imp->Draw(canvas, time);
        else
            imp->DisableDraw(canvas, time);
    }
    WantUpdate(false);
}

// An edit mode of 0 makes the field display-only for the mouse.
bool JTextEdit::GetMouseEnabled()
{
    return JControl::GetMouseEnabled() && editMode != 0;
}

void JTextEdit::SetEditMode(long mode)
{
    editMode = mode;
}

long JTextEdit::GetEditMode()
{
    return editMode;
}

void JTextEdit::SetText(const char* t)
{
    KVP_CopyText(text, sizeof text, t);
}

void JTextEdit::GetText(char* t, long len)
{
    KVP_CopyText(t, KVP_TextSize(len), text);
}

void JTextEdit::UpdateText()
{
    NormalizedToDisplay(GetValue(), text, jtextedit_detail::kTextLen);
}

// Takes ownership: the previous analyzer is deleted, so one passed in must come from new and must
// not be shared with another field.
void JTextEdit::SetTextAnalyzer(JTextAnalyzer* a)
{
    // Setting the same analyzer again must do nothing, or the one just kept would be deleted.
    if (a == analyzer)
        return;
    delete analyzer;
    analyzer = a;
}

void JTextEdit::SetTextConvProcByEdit(KVP_TextConvProc proc)
{
    editConvProc = proc;
}

void JTextEdit::SetLinearIncrementSpeed(float speed)
{
    linearIncrementSpeed = speed;
}

// Gives the steps per pixel of dragging from the size of the value range, so short ranges need
// more movement for a step. A range of 12 gives 0.25, which is four pixels a step.
float JTextEdit::GetLinearIncrementSpeed()
{
    const float range = GetJLibMaxValue() - GetJLibMinValue();
    if (range <= 8.0f)
        return 0.125f;
    if (range <= 16.0f)
        return 0.25f;
    if (range <= 32.0f)
        return 0.5f;
    return 1.0f;
}

float JTextEdit::PointToValue(JEvent*, const JPoint& point, long, long, unsigned long)
{
    // Screen coordinates grow downwards, so the subtraction makes upward movement positive.
    const long dy = lastPoint.y - point.y;
    if (dy == 0)
        return GetValue();
    accumulation += dy;
    // Steps are counted from the whole movement since referenceValue, so fractions aren't lost
    // between calls. At 0.25 steps a pixel, three pixels give 0 steps and a fourth gives 1.
    const long steps = kvp_math::Trunc(static_cast<float>(accumulation) * GetLinearIncrementSpeed() *
                                       (fine ? fineFactor : 1.0f));
    const float v = kvp_math::Clamp01(IncrementNormalizedValue(referenceValue, steps));
    // Movement beyond an end is dropped, so turning back changes the value without first undoing
    // the surplus.
    if ((v <= 0.0f && accumulation < 0) || (v >= 1.0f && accumulation > 0))
    {
        referenceValue = v;
        accumulation = 0;
    }
    return v;
}

// Without an analyzer of its own the field falls back to plain numbers with a unit letter.
// ConvertByTextAnalyzer makes the same choice, so checking and converting follow the same rules.
bool JTextEdit::AnalysisByTextAnalyzer(char* t)
{
    if (analyzer != nullptr)
        return analyzer->Analysis(t);
    return JTextAnalyzerReal().Analysis(t);
}

float JTextEdit::ConvertByTextAnalyzer(const char* t)
{
    if (analyzer != nullptr)
        return analyzer->Convert(t);
    return JTextAnalyzerReal().Convert(t);
}

// Produces the text offered for typing, which can differ from the one drawn: this path uses
// editConvProc when it is set, while UpdateText does not.
void JTextEdit::NormalizedToDisplayByEdit(float v, char* t, long len)
{
    JLibToDisplayByEdit(NormalizedToJLib(v), t, len);
}

void JTextEdit::JLibToDisplayByEdit(float j, char* t, long len)
{
    if (editConvProc == nullptr)
    {
        JLibToDisplay(j, t, len);
        return;
    }
    // The conversion function is given no length, so it has to stay within these 256 bytes. The
    // terminator is set afterwards in case it filled them, and the copy then respects the caller's
    // length.
    char work[256] = {};
    editConvProc(j, work);
    work[sizeof work - 1] = '\0';
    KVP_CopyText(t, KVP_TextSize(len), work);
}

// Starts a drag, unless the editor is open or the mode doesn't allow dragging. A press without the
// primary button still passes through MouseDragged to MouseUp, which shows the cursor again.
bool JTextEdit::MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                          unsigned long time)
{
    if (imp->IsEdit())
        return imp->MouseDown(event, point, buttons, modifiers, time);
    if ((editMode & kKVP_TextEditDragging) == 0)
        return false;
    // In a field that allows typing, a double click is left for TakeFocus; starting a drag would
    // hide the cursor.
    if ((editMode & kKVP_TextEditTyping) != 0 && (buttons & kKVP_ButtonDoubleClick) != 0)
        return false;
    fine = IsFineMode(modifiers);
    referenceValue = GetValue();
    lastPoint = cursorHome = point;
    accumulation = 0;
    event->HideCursor();
    cursorShown = false;
    return MouseDragged(event, point, buttons, modifiers, time);
}

bool JTextEdit::MouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                             unsigned long time)
{
    if (imp->IsEdit())
        return imp->MouseDragged(event, point, buttons, modifiers, time);
    if ((buttons & kKVP_ButtonPrimary) == 0)
        return MouseUp(event, point, buttons, modifiers, time);
    const bool nowFine = IsFineMode(modifiers);
    if (nowFine != fine)
    {
        fine = nowFine;
        // When fine mode changes, counting restarts from the present value; otherwise the movement
        // already made would be rescaled and the value would jump.
        referenceValue = GetValue();
        accumulation = 0;
    }
    const float current = GetValue();
    const float v = PointToValue(event, point, buttons, modifiers, time);
    if (jtextedit_detail::Differs(v, current))
        BroadcastValueChanged(GetTag(), v);
    if (cursorShown)
    {
        lastPoint = point;
    }
    else
    {
        // The hidden cursor returns to the place of the press, which leaves the drag unlimited
        // room, and its position is read back as the start of the next movement.
        event->SetCursorPos(cursorHome);
        event->GetCursorPos(lastPoint);
    }
    return true;
}

bool JTextEdit::MouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (imp->IsEdit())
        return imp->MouseUp(event, point, buttons, modifiers, time);
    if (!cursorShown)
    {
        event->SetCursorPos(cursorHome);
        event->ShowCursor();
        cursorShown = true;
    }
    return false;
}

bool JTextEdit::KeyDown(JEvent* event, char key, long modifiers, long keyCode, unsigned long time)
{
    // The choice depends on the typing mode, not on whether the editor is open; the back end
    // decides what to do with the key.
    if ((editMode & kKVP_TextEditTyping) != 0)
        return imp->KeyDown(event, key, modifiers, keyCode, time);
    return JControl::KeyDown(event, key, modifiers, keyCode, time);
}

bool JTextEdit::KeyRepeat(JEvent* event, char key, long modifiers, long keyCode, unsigned long time)
{
    if ((editMode & kKVP_TextEditTyping) != 0)
        return imp->KeyRepeat(event, key, modifiers, keyCode, time);
    return JControl::KeyRepeat(event, key, modifiers, keyCode, time);
}

bool JTextEdit::KeyUp(JEvent* event, char key, long modifiers, long keyCode, unsigned long time)
{
    if ((editMode & kKVP_TextEditTyping) != 0)
        return imp->KeyUp(event, key, modifiers, keyCode, time);
    return JControl::KeyUp(event, key, modifiers, keyCode, time);
}

// Opens the editor only on a double click in a field that allows typing, the same condition on
// which MouseDown declines to drag.
bool JTextEdit::TakeFocus(JEvent* event, const JPoint& point, long buttons, long modifiers,
                          unsigned long time)
{
    if ((editMode & kKVP_TextEditTyping) == 0 || (buttons & kKVP_ButtonDoubleClick) == 0)
        return false;
    char offered[256] = {};
    NormalizedToDisplayByEdit(GetValue(), offered, jtextedit_detail::kTextLen);
    // The text must be in place before the back end takes the focus, so that editing begins with
    // the current value.
    imp->SetText(offered);
    const bool taken = imp->TakeFocus(event, point, buttons, modifiers, time);
    // Asks for a redraw whether or not the focus was taken, as drawing may now have to switch to
    // the editor.
    WantUpdate(true);
    return taken;
}

// Closes the editing and, if commit is set, turns the text into a value. Text the analyzer refuses
// is dropped without a broadcast, and the answer comes from the back end either way.
bool JTextEdit::LooseFocus(bool commit)
{
    if ((editMode & kKVP_TextEditTyping) == 0)
        return false;
    const bool answer = imp->LooseFocus(commit);
    if (commit)
    {
        char typed[256] = {};
        imp->GetText(typed, jtextedit_detail::kTextLen);
        // Analysis may rewrite the buffer and Convert depends on that: with the note analyzer, "c
        // 3" becomes "C3" and then 60. The result is in the control's own range, so it is
        // normalized before the broadcast.
        if (AnalysisByTextAnalyzer(typed))
            BroadcastValueChanged(GetTag(), JLibToNormalized(ConvertByTextAnalyzer(typed)));
    }
    // Redraws the whole editor rather than just this field; the pointer may be null, hence the
    // test.
    if (JGuiEditor* editor = GetGuiEditor())
        editor->WantUpdate(true);
    return answer;
}

void JTextEdit::Idle(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time)
{
    // The back end gets its idle time whether or not its editor is open, ahead of the base class.
    imp->Idle(event, point, buttons, modifiers, time);
    JControl::Idle(event, point, buttons, modifiers, time);
}

JDrawTextEdit::JDrawTextEdit(JGuiEditor* editor, const JRect& frame, long tag) : JTextEdit(editor, frame, tag)
{
}

JDrawTextEdit::~JDrawTextEdit() = default;

JDrawTextEdit* JDrawTextEdit::Create(JGuiEditor* editor, const JRect& frame, long tag, const JColor& color,
                                     long alignment, long font, long size, long mode)
{
    auto* edit = new JDrawTextEdit(editor, frame, tag);
    edit->SetEditMode(mode);
    edit->SetTextInfo(color, alignment, font, size);
    return edit;
}

void JDrawTextEdit::Draw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    Draw_DrawBack(canvas, time, r);
    // Uses the text as DoDraw refreshed it from the value; this method does no conversion.
    Draw_DrawText(canvas, time, r, text);
}

void JDrawTextEdit::DisableDraw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    DisableDraw_DrawBack(canvas, time, r);
    DisableDraw_DrawText(canvas, time, r, text);
}

JFontTextEdit::JFontTextEdit(JGuiEditor* editor, const JRect& frame, long tag) : JTextEdit(editor, frame, tag)
{
}

JFontTextEdit::~JFontTextEdit() = default;

JFontTextEdit* JFontTextEdit::Create(JGuiEditor* editor, const JRect& frame, long tag, JBitmap* fontBitmap,
                                     const char* characterMap, long characterWidth, long characterHeight,
                                     long alignment, const JPoint& offset, long mode)
{
    auto* edit = new JFontTextEdit(editor, frame, tag);
    edit->SetEditMode(mode);
    edit->SetFontBitmap(fontBitmap, characterMap, characterWidth, characterHeight, alignment, offset);
    return edit;
}

// Sets the area in which the text is placed, relative to the frame, not the size of a character;
// that is given to SetFontBitmap.
void JFontTextEdit::SetFontSize(const JRect& r)
{
    textRect = r;
}

void JFontTextEdit::GetFontSize(JRect& r)
{
    r = textRect;
}

// An all-zero textRect means that no area was set, and the text then uses the full drawing
// rectangle. Otherwise the area is shifted by the frame's corner: 2, 2, 50, 12 in a frame at 100,
// 40 becomes 102, 42, 150, 52.
JRect JFontTextEdit::TextRect()
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    if (textRect.IsZero())
        return r;
    JRect f;
    GetSize(f);
    return JRect{textRect.left + f.left, textRect.top + f.top, textRect.right + f.left,
                 textRect.bottom + f.top};
}

void JFontTextEdit::Draw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    Draw_DrawBack(canvas, time, r);
    // The background fills the full rectangle, while the text keeps to its own area.
    Draw_DrawFont(canvas, time, TextRect(), text);
}

void JFontTextEdit::DisableDraw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    DisableDraw_DrawBack(canvas, time, r);
    DisableDraw_DrawFont(canvas, time, TextRect(), text);
}
