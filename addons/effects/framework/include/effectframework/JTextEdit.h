#pragma once
// Value texts: JTextEdit shows the display text of its parameter and changes the value by vertical dragging
// (edit-mode bit 2) and, with a back end that opens an editor, by typing (bit 1); edit mode 0 is a read-out
// only. JDrawTextEdit draws the text with the canvas's font, JFontTextEdit from a bitmap font strip. The
// typing editor is a back end (JTextEditImp) that the editor wrapper makes; while it edits, drawing, mouse
// and keys belong to it, and it calls the field's LooseFocus (true) to commit a text, which the field checks
// and converts with its text analyzer (JTextAnalyzerReal by default, or JTextAnalyzerMidi for note names).
// A wrapper without such a back end leaves the field with one that never edits.
//
// Texts follow the framework's text convention: at most 255 characters, cut and terminated. Like every
// control a field broadcasts and shows what the GUI editor gives back. GUI thread only.

#include "effectframework/JControl.h"
#include "effectframework/JDrawMixins.h"

class JTextEdit;

// The typing editor of a text field; owned by the field.
class JTextEditImp
{
public:
    JTextEditImp() = default;
    virtual ~JTextEditImp() = default;
    JTextEditImp(const JTextEditImp&) = delete;
    JTextEditImp& operator=(const JTextEditImp&) = delete;

    virtual void SetTextEdit(JTextEdit* edit);
    virtual void SetText(const char* text) = 0;
    // At most len characters and a terminator at position len.
    virtual void GetText(char* text, long len) = 0;
    // Opens the editor for a double click; true when it took the focus.
    virtual bool TakeFocus(JEvent* event, const JPoint& point, long buttons, long modifiers,
                           unsigned long time) = 0;
    // Closes the editor; commit tells whether its text stands.
    virtual bool LooseFocus(bool commit) = 0;
    // Whether the editor is open; false in this base.
    virtual bool IsEdit();
    virtual void Draw(JCanvas* canvas, unsigned long time);
    virtual void DisableDraw(JCanvas* canvas, unsigned long time);
    virtual bool MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                           unsigned long time);
    virtual bool MouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                              unsigned long time);
    virtual bool MouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                         unsigned long time);
    virtual bool KeyDown(JEvent* event, char key, long modifiers, long keyCode, unsigned long time);
    virtual bool KeyRepeat(JEvent* event, char key, long modifiers, long keyCode, unsigned long time);
    virtual bool KeyUp(JEvent* event, char key, long modifiers, long keyCode, unsigned long time);
    virtual void Idle(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time);

protected:
    JTextEdit* textEdit = nullptr;
};

// Checks (Analysis, which may tidy the text in place) and converts (Convert) a typed value. The base accepts
// any text and converts its leading number.
class JTextAnalyzer
{
public:
    JTextAnalyzer() = default;
    virtual ~JTextAnalyzer() = default;
    virtual bool Analysis(char* text);
    virtual float Convert(const char* text);

    // Removes every space, in place.
    static void RemoveSpace(char* text);
    // Upper-cases every character, in place.
    static void ToUpper(char* text);
};

inline constexpr const char* kKVP_TextAnalyzerReal_IsDigit = "+-0123456789.";
inline constexpr const char* kKVP_TextAnalyzerReal_IsLabel = "nmkM";
// The 128 note names by note number, "C-2" (0) to "G8" (127), then null.
extern const char* const kKVP_TextAnalyzerMidi_IsNoteNum[129];

// A decimal number with an optional last unit letter: n (a millionth), m (a thousandth), k, M. Signs and
// points are not counted.
class JTextAnalyzerReal : public JTextAnalyzer
{
public:
    bool Analysis(char* text) override;
    float Convert(const char* text) override;
};

// A note name (sharps only, any case, spaces ignored) as its note number, or a number.
class JTextAnalyzerMidi : public JTextAnalyzerReal
{
public:
    bool Analysis(char* text) override;
    // Expects a text that went through Analysis.
    float Convert(const char* text) override;
};

inline constexpr long kKVP_TextEditTyping = 1;
inline constexpr long kKVP_TextEditDragging = 2;

class JTextEdit : public JControl
{
public:
    // Takes its back end from the editor's wrapper; edit mode 3.
    JTextEdit(JGuiEditor* editor, const JRect& frame, long tag);
    ~JTextEdit() override;
    static JTextEdit* Create(JGuiEditor* editor, const JRect& frame, long tag, long editMode);

    // While the back end edits it draws; otherwise the text is refreshed from the value first.
    void DoDraw(JCanvas* canvas, unsigned long time) override;
    // Off for edit mode 0.
    bool GetMouseEnabled() override;
    bool MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                   unsigned long time) override;
    bool MouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                      unsigned long time) override;
    bool MouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                 unsigned long time) override;
    bool KeyDown(JEvent* event, char key, long modifiers, long keyCode, unsigned long time) override;
    bool KeyRepeat(JEvent* event, char key, long modifiers, long keyCode, unsigned long time) override;
    bool KeyUp(JEvent* event, char key, long modifiers, long keyCode, unsigned long time) override;
    bool TakeFocus(JEvent* event, const JPoint& point, long buttons, long modifiers,
                   unsigned long time) override;
    bool LooseFocus(bool commit) override;
    void Idle(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time) override;

    virtual void SetEditMode(long mode);
    virtual long GetEditMode();
    virtual void SetText(const char* text);
    virtual void GetText(char* text, long len);
    // The display text of the current value.
    virtual void UpdateText();
    // Owned; replaces (and deletes) the previous one.
    virtual void SetTextAnalyzer(JTextAnalyzer* analyzer);
    virtual void SetTextConvProcByEdit(KVP_TextConvProc proc);
    // Stored only: the drag's speed comes from the display range.
    virtual void SetLinearIncrementSpeed(float speed);
    // Steps per pixel: 0.125 for a display range up to 8, 0.25 up to 16, 0.5 up to 32, else 1.
    virtual float GetLinearIncrementSpeed();
    virtual float PointToValue(JEvent* event, const JPoint& point, long buttons, long modifiers,
                               unsigned long time);
    virtual bool AnalysisByTextAnalyzer(char* text);
    virtual float ConvertByTextAnalyzer(const char* text);
    virtual void NormalizedToDisplayByEdit(float v, char* text, long len);
    virtual void JLibToDisplayByEdit(float j, char* text, long len);

    JTextEditImp* GetTextEditImp() { return imp; }

protected:
    char text[256] = {};

private:
    JTextEditImp* imp;
    JTextAnalyzer* analyzer = nullptr;
    KVP_TextConvProc editConvProc = nullptr;
    long editMode = kKVP_TextEditTyping | kKVP_TextEditDragging;
    bool fine = false;
    float fineFactor = 0.25f;
    float referenceValue = 0.0f;
    JPoint lastPoint;
    long accumulation = 0;
    float linearIncrementSpeed = 1.0f;
    bool cursorShown = true;
    JPoint cursorHome;
};

class JDrawTextEdit : public JTextEdit, public JDrawBack, public JDrawText
{
public:
    JDrawTextEdit(JGuiEditor* editor, const JRect& frame, long tag);
    ~JDrawTextEdit() override;
    static JDrawTextEdit* Create(JGuiEditor* editor, const JRect& frame, long tag, const JColor& color,
                                 long alignment, long font, long size, long editMode);
    void Draw(JCanvas* canvas, unsigned long time) override;
    void DisableDraw(JCanvas* canvas, unsigned long time) override;
};

class JFontTextEdit : public JTextEdit, public JDrawBack, public JDrawFont
{
public:
    JFontTextEdit(JGuiEditor* editor, const JRect& frame, long tag);
    ~JFontTextEdit() override;
    static JFontTextEdit* Create(JGuiEditor* editor, const JRect& frame, long tag, JBitmap* fontBitmap,
                                 const char* characterMap, long characterWidth, long characterHeight,
                                 long alignment, const JPoint& offset, long editMode);
    void Draw(JCanvas* canvas, unsigned long time) override;
    void DisableDraw(JCanvas* canvas, unsigned long time) override;

    // The rectangle of the text, relative to the frame's top-left; all zero for the whole drawing rectangle.
    virtual void SetFontSize(const JRect& r);
    virtual void GetFontSize(JRect& r);

private:
    JRect TextRect();

    JRect textRect;
};
