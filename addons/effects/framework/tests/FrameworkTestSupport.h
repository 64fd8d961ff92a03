#pragma once
// Test doubles of the effect framework: a recording canvas back end (global rectangles, points, blits),
// recording bitmaps, a recording event back end on an injectable clock (cursor calls), a recording wrapper
// that joins an effect and a GUI editor as the host's wrapper does, and small fixtures (a parameter table, an
// effect and a core that log their hooks, a bar meter, a panel of dials and a meter).

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "effectframework/JDial.h"
#include "effectframework/JEffect.h"
#include "effectframework/JEvent.h"
#include "effectframework/JGuiEditor.h"
#include "effectframework/JMidiEvent.h"
#include "effectframework/JParameterStorage.h"
#include "effectframework/JVuBuffer.h"

// Printers for GoogleTest, looked up by argument-dependent lookup in the global namespace.
void PrintTo(const JPoint& p, std::ostream* os);
void PrintTo(const JRect& r, std::ostream* os);
void PrintTo(const JColor& c, std::ostream* os);

namespace effect_framework_test_support
{

std::string Text(const JRect& r);
std::string Text(const JPoint& p);

// Every call that reached a recording surface, in order, as "<surface>.<operation> <arguments>".
struct DrawLog
{
    std::vector<std::string> calls;
    int nextSurface = 1;

    // The calls whose operation is one of ops (e.g. {"FillRect", "DrawBitmapCopy"}).
    std::vector<std::string> Only(const std::vector<std::string>& ops) const;
    void Clear() { calls.clear(); }
};

// A surface that records instead of drawing. Its off-screen surfaces share the log and are named off1, off2
// ...
class RecordingCanvasImp : public JCanvasImp
{
public:
    RecordingCanvasImp(std::shared_ptr<DrawLog> log, std::string name, long width, long height);
    ~RecordingCanvasImp() override;

    const std::string& Name() const { return name; }
    long Width() const { return width; }
    long Height() const { return height; }
    int Depth() const { return depth; }

    JCanvasImp* CreateOffscreenCanvasImp(const JRect& r) override;
    void BeginDrawing() override;
    void EndDrawing() override;
    void SetClipRect(const JRect& r) override;
    void ResetClip() override;
    void SetColor(const JColor& c) override;
    void SetPenWidth(long width) override;
    void SetPenStyle(long style) override;
    void MoveTo(const JPoint& p) override;
    void LineTo(const JPoint& p) override;
    void FrameRect(const JRect& r) override;
    void FillRect(const JRect& r) override;
    void FramePoly(const JPoint* points, long count) override;
    void FillPoly(const JPoint* points, long count) override;
    void SetFont(long font, long size) override;
    long GetFontHeight() override;
    long GetTextWidth(const char* text) override;
    void DrawText(const char* text, const JRect& r, long flags) override;
    void DrawCanvasCopy(JCanvasImp* source, const JRect& r, const JPoint& p) override;
    void DrawCanvasTransparent(JCanvasImp* source, const JRect& r, const JPoint& p, const JColor& c) override;
    void DrawCanvasAlphablend(JCanvasImp* source, const JRect& r, const JPoint& p,
                              unsigned char level) override;
    void DrawBitmapCopy(JBitmapImp* source, const JRect& r, const JPoint& p) override;
    void DrawBitmapTransparent(JBitmapImp* source, const JRect& r, const JPoint& p, const JColor& c) override;
    void DrawBitmapAlphablend(JBitmapImp* source, const JRect& r, const JPoint& p,
                              unsigned char level) override;

private:
    void Record(const std::string& call);

    std::shared_ptr<DrawLog> log;
    std::string name;
    long width;
    long height;
    int depth = 0;
};

// An image of a given size that answers the identifier it was made for; counts its destruction.
class RecordingBitmapImp : public JBitmapImp
{
public:
    RecordingBitmapImp(long id, long width, long height, int* destroyed = nullptr);
    ~RecordingBitmapImp() override;
    long GetResourceID() override { return id; }
    long GetWidth() override { return width; }
    long GetHeight() override { return height; }

private:
    long id;
    long width;
    long height;
    int* destroyed;
};

// The host's clock, moved by the test.
struct TestClock
{
    unsigned long now = 0;
};

// One toolkit event: location, buttons and modifiers as the test sets them, the time of the test clock, a
// double-click interval of 200 ms, and a pointer that SetCursorPos moves. Cursor calls are recorded.
class RecordingEventImp : public JEventImp
{
public:
    explicit RecordingEventImp(TestClock& clock);

    JPoint mouse;
    long buttons = 0;
    long modifiers = 0;
    unsigned long doubleClickTime = 200;
    JPoint cursor;
    std::vector<std::string> cursorCalls;

    void GetMouseLocation(JPoint& p) override { p = mouse; }
    long GetMouseButtons() override { return buttons; }
    long GetModifiers() override { return modifiers; }
    unsigned long GetTime() override { return clock.now; }
    unsigned long GetDoubleClickTime() override { return doubleClickTime; }
    void InitCursor() override;
    void SetCursor(long cursor) override;
    void ShowCursor() override;
    void HideCursor() override;
    void SetCursorPos(const JPoint& p) override;
    void GetCursorPos(JPoint& p) override;

private:
    TestClock& clock;
};

// One wrapper for both sides, as the host's is: the effect's editor properties go to the GUI editor, the
// editor's effect properties to the effect, and a control's change is recorded and given to the effect.
class RecordingWrapper : public JEffectWrapper, public JEditorWrapper
{
public:
    struct Parameter
    {
        long index;
        float value;
    };

    JEffect* effect = nullptr;
    JGuiEditor* editor = nullptr;
    // Images the wrapper can make: identifier to width and height.
    std::map<long, JPoint> images;
    int bitmapsDestroyed = 0;

    std::vector<long> editorProperties;
    std::vector<long> parameterInfoChanges;
    std::vector<Parameter> effectParameters;
    std::vector<long> bitmapRequests;
    std::vector<JPoint> sizes;
    int idleStuff = 0;

    bool KVP_SetEditorProperty(long id, const void* data) override;
    bool KVP_GetEditorProperty(long id, void* data) override;
    void KVP_ParameterInfoChanged(long index) override;
    void KVP_GetTimeInfo(KVP_TimeInfo& info) override;

    bool KVP_SetEffectProperty(long id, const void* data) override;
    bool KVP_GetEffectProperty(long id, void* out) override;
    void KVP_SetEffectParameter(long index, float value) override;
    void KVP_SetSize(long width, long height) override;
    void KVP_DoIdleStuff() override;
    JBitmapImp* KVP_CreateBitmapImp(long id) override;
    // The next back ends to hand out (null when none was set; then the control uses its own).
    JMatrixMenuImp* nextMatrixMenuImp = nullptr;
    JTextEditImp* nextTextEditImp = nullptr;
    JMatrixMenuImp* KVP_CreateMatrixMenuImp() override { return std::exchange(nextMatrixMenuImp, nullptr); }
    JTextEditImp* KVP_CreateTextEditImp() override { return std::exchange(nextTextEditImp, nullptr); }
};

// A listener that keeps every broadcast and, as the GUI editor does, hands each value back to the control
// (unless echo is off).
class Echo : public JListener
{
public:
    explicit Echo(JControl* control = nullptr) : control(control) {}
    JControl* control;
    bool echo = true;
    std::vector<float> got;
    void ListenToValueChanged(long, float value) override
    {
        got.push_back(value);
        if (control != nullptr && echo)
            control->SetValue(value);
    }
};

// A recording screen of 400 x 300 with its canvas.
struct Screen
{
    std::shared_ptr<DrawLog> log = std::make_shared<DrawLog>();
    RecordingCanvasImp imp{log, "screen", 400, 300};
    JOnscreenCanvas canvas{&imp};
    // The calls that drew bitmaps.
    std::vector<std::string> Blits() const { return log->Only({"DrawBitmapCopy"}); }
};

// A log of hook calls shared by the probes below.
using CallLog = std::vector<std::string>;

// An effect that logs its hooks.
class ProbeEffect : public JEffect
{
public:
    ProbeEffect(JEffectWrapper* wrapper, CallLog& log) : JEffect(wrapper), log(log) {}
    void ProgramChange() override { log.push_back("ProgramChange"); }
    void SetProgram(long program) override { log.push_back("hook SetProgram " + std::to_string(program)); }
    void Initialize() override { log.push_back("Initialize"); }
    void Dispose() override { log.push_back("Dispose"); }

private:
    CallLog& log;
};

// A core that logs what the effect tells it; its destruction is logged too.
class ProbeCore : public JPluginCore
{
public:
    ProbeCore(JEffect* effect, CallLog& log) : JPluginCore(effect), log(log) {}
    ~ProbeCore() override { log.push_back("core deleted"); }
    void SetVuBuffer(JVuBuffer* b) override;
    void SetMidiEvent(JMidiEvent* b) override;
    void SetParameter(long index, float jlibValue) override;
    void SetProgram(long program) override { log.push_back("core SetProgram " + std::to_string(program)); }
    void SetChannels(long in, long out) override;
    void SetSampleRate(double rate) override;
    void SetBlockSize(long size) override { log.push_back("core SetBlockSize " + std::to_string(size)); }
    void StartProcess() override { log.push_back("core StartProcess"); }
    void Resume() override { log.push_back("core Resume"); }
    void Suspend() override { log.push_back("core Suspend"); }
    void DoProcess(float**, float**, long frames) override;

    JVuBuffer* Vu() { return vuBuffer; }
    JMidiEvent* Midi() { return midiEvent; }

private:
    CallLog& log;
};

// JLib = min + normalized x (max - min), and back; a text of the JLib value rounded to a whole number.
float LinearToJLib(float normalized, float min, float max);
float LinearToNormalized(float jlib, float min, float max);
void WholeNumberText(float jlib, char* text);
extern const KVP_ConvProcTable kLinearProcs;

// A table of count continuous parameters "P0" ... with JLib range 0 .. 127 (resolution 0, so 0.01) and one
// program whose values are 10 x index.
struct ParameterTable
{
    explicit ParameterTable(long count);
    std::vector<std::string> names;
    std::vector<KVP_ParameterDefine> rows;
    std::vector<float> values;
    KVP_BankDefine bank{};
};

// A level meter that shows its value as a bar: one FillRect of the filled part of its frame.
class BarMeter : public JControl
{
public:
    BarMeter(JGuiEditor* editor, const JRect& frame, long channel) : JControl(editor, frame, channel) {}
    void Draw(JCanvas* canvas, unsigned long time) override;
};

// A GUI editor whose Open builds a panel of anim dials (bitmap 12, 31 frames of 22 pixels) in a row of
// 40-pixel cells, tagged 0 .. dials - 1, and one bar meter on channel 0 below them, at (0, 30, 100, 36).
class DialPanelEditor : public JGuiEditor
{
public:
    DialPanelEditor(JEditorWrapper* wrapper, long dials) : JGuiEditor(wrapper), dials(dials) {}
    void Open() override;
    void Close() override { ++closes; }
    // Logs every value offered to the controls.
    void SetParameter(long index, float value) override;

    std::vector<JAnimDial*> dialPanes;
    BarMeter* meter = nullptr;
    std::vector<std::pair<long, float>> offered;
    int closes = 0;

private:
    long dials;
};

// An effect with a storage of `parameters` parameters, a one-channel meter buffer, a MIDI buffer and a core,
// joined with a dial panel by one recording wrapper; the panel is open at (0, 0).
struct PanelRig
{
    explicit PanelRig(long parameters);
    ~PanelRig();

    CallLog calls;
    RecordingWrapper wrapper;
    ParameterTable table;
    ProbeEffect effect;
    DialPanelEditor editor;
    std::shared_ptr<DrawLog> log;
    RecordingCanvasImp screen;
    JOnscreenCanvas canvas;
    TestClock clock;
    RecordingEventImp eventImp;
    JEvent event;
};

} // namespace effect_framework_test_support
