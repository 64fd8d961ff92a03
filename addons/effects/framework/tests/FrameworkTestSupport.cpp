/*
 * Supplies the recording doubles and the small panel that the effect framework tests run on.
 * Drawing calls become text lines in a log shared by a canvas and its offscreen children, while
 * the wrapper, core and event doubles keep lists of what they were asked. The wrapper also
 * forwards between effect and editor when those pointers are set, so changes travel the same route
 * as in a host. The rig at the end joins all of these in a fixed order and takes them apart again,
 * editor first.
 */
#include "FrameworkTestSupport.h"

#include <cmath>
#include <cstdio>
#include <sstream>

// GoogleTest finds PrintTo through argument-dependent lookup, so these overloads stand outside the
// support namespace, beside the types they print.
void PrintTo(const JPoint& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

void PrintTo(const JRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// The int conversions make character-sized components print as numbers rather than as characters.
void PrintTo(const JColor& c, std::ostream* os)
{
    *os << "rgb(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

namespace effect_framework_test_support
{

std::string Text(const JRect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

std::string Text(const JPoint& p)
{
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

// "<operation> <count> <x y> ...".
std::string PolyText(const char* operation, const JPoint* points, long count)
{
    // Points (1, 2) and (3, 4) give "FramePoly 2 1 2 3 4"; a count of 0 ends after the number and
    // reads no point.
    std::string call = std::string(operation) + " " + std::to_string(count);
    for (long i = 0; i < count; ++i)
    {
        call += ' ';
        call += Text(points[i]);
    }
    return call;
}

// Keeps the calls whose operation is listed, in log order and whatever the surface. An operation
// listed twice keeps its calls twice.
std::vector<std::string> DrawLog::Only(const std::vector<std::string>& ops) const
{
    std::vector<std::string> kept;
    for (const std::string& call : calls)
    {
        // In "off0.FillRect 0 0 5 5" the dot is at 4 and the next space at 13, so the 8 characters
        // between are the operation. A call without arguments, such as "screen.Begin", has no
        // space and is taken to its end. Surface names must not contain a dot, because the first
        // one ends the name.
        const std::size_t dot = call.find('.');
        const std::size_t end = call.find(' ', dot);
        const std::string op =
            call.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
        for (const std::string& wanted : ops)
            if (op == wanted)
                kept.push_back(call);
    }
    return kept;
}

RecordingCanvasImp::RecordingCanvasImp(std::shared_ptr<DrawLog> log, std::string name, long width,
                                       long height)
    : log(std::move(log)), name(std::move(name)), width(width), height(height)
{
}

RecordingCanvasImp::~RecordingCanvasImp() = default;

// Every surface appends to the same log, so the order of calls across surfaces is kept as well.
void RecordingCanvasImp::Record(const std::string& call)
{
    log->calls.push_back(name + "." + call);
}

JCanvasImp* RecordingCanvasImp::CreateOffscreenCanvasImp(const JRect& r)
{
    // The counter lives in the shared log, not in the canvas, so nested offscreen surfaces also
    // get distinct names: off0, off1 and so on.
    const std::string child = std::string("off") + std::to_string(log->nextSurface++);
    Record("CreateOffscreen " + child + " " + Text(r));
    return new RecordingCanvasImp(log, child, r.right - r.left, r.bottom - r.top);
}

void RecordingCanvasImp::BeginDrawing()
{
    // The depth rises here and falls in EndDrawing, so balanced pairs bring it back to where it
    // was.
    ++depth;
    Record("Begin");
}

void RecordingCanvasImp::EndDrawing()
{
    --depth;
    Record("End");
}

void RecordingCanvasImp::SetClipRect(const JRect& r)
{
    Record("SetClipRect " + Text(r));
}

void RecordingCanvasImp::ResetClip()
{
    Record("ResetClip");
}

void RecordingCanvasImp::SetColor(const JColor& c)
{
    Record(std::string("SetColor ") + std::to_string(c.red) + " " + std::to_string(c.green) + " " +
           std::to_string(c.blue));
}

void RecordingCanvasImp::SetPenWidth(long w)
{
    Record(std::string("SetPenWidth ") + std::to_string(w));
}

void RecordingCanvasImp::SetPenStyle(long style)
{
    Record(std::string("SetPenStyle ") + std::to_string(style));
}

void RecordingCanvasImp::MoveTo(const JPoint& p)
{
    Record("MoveTo " + Text(p));
}

void RecordingCanvasImp::LineTo(const JPoint& p)
{
    Record("LineTo " + Text(p));
}

void RecordingCanvasImp::FrameRect(const JRect& r)
{
    Record("FrameRect " + Text(r));
}

void RecordingCanvasImp::FillRect(const JRect& r)
{
    Record("FillRect " + Text(r));
}

void RecordingCanvasImp::FramePoly(const JPoint* points, long count)
{
    Record(PolyText("FramePoly", points, count));
}

void RecordingCanvasImp::FillPoly(const JPoint* points, long count)
{
    Record(PolyText("FillPoly", points, count));
}

void RecordingCanvasImp::SetFont(long font, long size)
{
    Record(std::string("SetFont ") + std::to_string(font) + " " + std::to_string(size));
}

// Text measurements are fixed at 0 and not logged, so layout that asks for them adds nothing to
// the expected calls.
long RecordingCanvasImp::GetFontHeight()
{
    return 0;
}

long RecordingCanvasImp::GetTextWidth(const char*)
{
    return 0;
}

void RecordingCanvasImp::DrawText(const char* text, const JRect& r, long flags)
{
    // The text must not be null, since a std::string is built from it; the quotes make empty text
    // and outer spaces visible.
    Record("DrawText '" + std::string(text) + "' " + Text(r) + " flags " + std::to_string(flags));
}

void RecordingCanvasImp::DrawCanvasCopy(JCanvasImp* source, const JRect& r, const JPoint& p)
{
    // The cast is unchecked: sources must be recording canvases too, because the log identifies
    // them by surface name.
    Record("DrawCanvasCopy " + static_cast<RecordingCanvasImp*>(source)->Name() + " " + Text(r) + " from " +
           Text(p));
}

void RecordingCanvasImp::DrawCanvasTransparent(JCanvasImp* source, const JRect& r, const JPoint& p,
                                               const JColor& c)
{
    Record("DrawCanvasTransparent " + static_cast<RecordingCanvasImp*>(source)->Name() + " " + Text(r) +
           " from " + Text(p) + " key " + std::to_string(c.red) + " " + std::to_string(c.green) + " " +
           std::to_string(c.blue));
}

void RecordingCanvasImp::DrawCanvasAlphablend(JCanvasImp* source, const JRect& r, const JPoint& p,
                                              unsigned char level)
{
    Record("DrawCanvasAlphablend " + static_cast<RecordingCanvasImp*>(source)->Name() + " " + Text(r) +
           " from " + Text(p) + " level " + std::to_string(level));
}

void RecordingCanvasImp::DrawBitmapCopy(JBitmapImp* source, const JRect& r, const JPoint& p)
{
    // Bitmaps are identified by resource id through their own interface, so unlike canvases they
    // need no cast.
    Record(std::string("DrawBitmapCopy #") + std::to_string(source->GetResourceID()) + " " + Text(r) +
           " from " + Text(p));
}

void RecordingCanvasImp::DrawBitmapTransparent(JBitmapImp* source, const JRect& r, const JPoint& p,
                                               const JColor& c)
{
    Record(std::string("DrawBitmapTransparent #") + std::to_string(source->GetResourceID()) + " " + Text(r) +
           " from " + Text(p) + " key " + std::to_string(c.red) + " " + std::to_string(c.green) + " " +
           std::to_string(c.blue));
}

void RecordingCanvasImp::DrawBitmapAlphablend(JBitmapImp* source, const JRect& r, const JPoint& p,
                                              unsigned char level)
{
    Record(std::string("DrawBitmapAlphablend #") + std::to_string(source->GetResourceID()) + " " + Text(r) +
           " from " + Text(p) + " level " + std::to_string(level));
}

RecordingBitmapImp::RecordingBitmapImp(long id, long width, long height, int* destroyed)
    : id(id), width(width), height(height), destroyed(destroyed)
{
}

// The counter is optional, but one that is passed in must outlive the bitmap.
RecordingBitmapImp::~RecordingBitmapImp()
{
    if (destroyed != nullptr)
        ++*destroyed;
}

RecordingEventImp::RecordingEventImp(TestClock& clock) : clock(clock) {}

void RecordingEventImp::InitCursor()
{
    cursorCalls.push_back("InitCursor");
}

void RecordingEventImp::SetCursor(long shape)
{
    cursorCalls.push_back(std::string("SetCursor ") + std::to_string(shape));
}

void RecordingEventImp::ShowCursor()
{
    cursorCalls.push_back("ShowCursor");
}

void RecordingEventImp::HideCursor()
{
    cursorCalls.push_back("HideCursor");
}

void RecordingEventImp::SetCursorPos(const JPoint& p)
{
    cursorCalls.push_back("SetCursorPos " + Text(p));
    // Remembers the position so that GetCursorPos returns it; reading it back is not logged.
    cursor = p;
}

void RecordingEventImp::GetCursorPos(JPoint& p)
{
    p = cursor;
}

// The id is recorded before forwarding, so a notice is listed even with no editor attached or when
// the editor refuses it.
bool RecordingWrapper::KVP_SetEditorProperty(long id, const void* data)
{
    editorProperties.push_back(id);
    return editor != nullptr && editor->SetEditorProperty(id, data);
}

bool RecordingWrapper::KVP_GetEditorProperty(long id, void* data)
{
    return editor != nullptr && editor->GetEditorProperty(id, data);
}

void RecordingWrapper::KVP_ParameterInfoChanged(long index)
{
    parameterInfoChanges.push_back(index);
}

void RecordingWrapper::KVP_GetTimeInfo(KVP_TimeInfo& info)
{
    // Clears whatever the caller passed in, then sets one word to a non-zero value so that tests
    // can tell that the answer came from here.
    info = KVP_TimeInfo{};
    info.words[13] = 2;
}

bool RecordingWrapper::KVP_SetEffectProperty(long id, const void* data)
{
    return effect != nullptr && effect->SetEffectProperty(id, data);
}

bool RecordingWrapper::KVP_GetEffectProperty(long id, void* out)
{
    return effect != nullptr && effect->GetEffectProperty(id, out);
}

// Records the change first, then applies it to the effect as a host would; without an effect only
// the record remains.
void RecordingWrapper::KVP_SetEffectParameter(long index, float value)
{
    effectParameters.push_back(Parameter{index, value});
    if (effect != nullptr)
        effect->DoSetParameter(index, value);
}

void RecordingWrapper::KVP_SetSize(long width, long height)
{
    sizes.push_back(JPoint{width, height});
}

void RecordingWrapper::KVP_DoIdleStuff()
{
    ++idleStuff;
}

// Logs every request, including those for unknown ids, which get null. Known images get a new
// object of the registered size that counts its destruction in this wrapper, so the wrapper must
// outlive it.
JBitmapImp* RecordingWrapper::KVP_CreateBitmapImp(long id)
{
    bitmapRequests.push_back(id);
    const auto image = images.find(id);
    if (image == images.end())
        return nullptr;
    return new RecordingBitmapImp(id, image->second.x, image->second.y, &bitmapsDestroyed);
}

void ProbeCore::SetVuBuffer(JVuBuffer* b)
{
    // The base class gets the pointer first, so the core really holds it and the log only notes
    // whether it was null.
    JPluginCore::SetVuBuffer(b);
    log.push_back(b != nullptr ? "core SetVuBuffer" : "core SetVuBuffer null");
}

void ProbeCore::SetMidiEvent(JMidiEvent* b)
{
    JPluginCore::SetMidiEvent(b);
    log.push_back(b != nullptr ? "core SetMidiEvent" : "core SetMidiEvent null");
}

void ProbeCore::SetParameter(long index, float jlibValue)
{
    // A stream prints 63.5 and 10 in short form, where std::to_string would give 63.500000 and
    // 10.000000; the expected strings rely on this.
    std::ostringstream call;
    call << "core SetParameter " << index << " " << jlibValue;
    log.push_back(call.str());
}

void ProbeCore::SetChannels(long in, long out)
{
    log.push_back(std::string("core SetChannels ") + std::to_string(in) + " " + std::to_string(out));
}

void ProbeCore::SetSampleRate(double rate)
{
    std::ostringstream call;
    call << "core SetSampleRate " << rate;
    log.push_back(call.str());
}

// The audio buffers are never touched, so tests may pass null for both.
void ProbeCore::DoProcess(float**, float**, long frames)
{
    log.push_back(std::string("core DoProcess ") + std::to_string(frames));
}

// On a range of 0 to 127, normalized 0.5 gives 63.5. Inputs outside 0 to 1 are not clamped.
float LinearToJLib(float normalized, float min, float max)
{
    return min + normalized * (max - min);
}

// Inverse of LinearToJLib; min and max must differ, because their difference is the divisor.
float LinearToNormalized(float jlib, float min, float max)
{
    return (jlib - min) / (max - min);
}

void WholeNumberText(float jlib, char* text)
{
    // The text buffer must have room for 256 characters. Halves round away from zero, so 63.5 is
    // shown as 64.
    std::snprintf(text, 256, "%ld", std::lround(jlib));
}

const KVP_ConvProcTable kLinearProcs{WholeNumberText, LinearToJLib, LinearToNormalized};

// Rows and bank point into the names and values held by the same table, so those vectors must not
// grow once the pointers are taken, and a copied table would still point into the one it came
// from.
ParameterTable::ParameterTable(long count)
{
    // Reserving keeps the strings in place while they are added; short strings can hold their
    // characters inside the object, so a move would change c_str().
    names.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i)
    {
        names.push_back(std::string("P") + std::to_string(i));
        values.push_back(10.0f * static_cast<float>(i));
    }
    // Runs as a second pass, when all names are in their final place. A count of 3 gives P0, P1
    // and P2.
    for (long i = 0; i < count; ++i)
        rows.push_back(KVP_ParameterDefine{0, 0.0f, 127.0f, 0.0f, names[static_cast<std::size_t>(i)].c_str(),
                                           "", &kLinearProcs, nullptr, 0});
    // Taken after the last push_back, because values has no reserve and may have moved while
    // growing. For three parameters the program holds 0, 10 and 20.
    bank = KVP_BankDefine{"Init", values.data()};
}

void BarMeter::Draw(JCanvas* canvas, unsigned long)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    // The bar's share of the width, rounded to whole pixels: a value of 0.5 on a width of 100
    // fills 50, measured from the left edge.
    const long filled = std::lround(GetValue() * static_cast<float>(r.right - r.left));
    canvas->SetColor(JColor{0, 200, 0});
    canvas->FillRect(JRect{r.left, r.top, r.left + filled, r.bottom});
}

void DialPanelEditor::Open()
{
    JBitmap* strip = GetBitmap(12);
    for (long i = 0; i < dials; ++i)
    {
        // Dials are 22 wide and start 40 apart, so dial 2 covers 80 to 102.
        const JRect frame{40 * i, 0, 40 * i + 22, 22};
        JAnimDial* dial = JAnimDial::Create(this, frame, i, strip, 31, 22, kKVP_Point00,
                                            kKVP_DirectionClockwise, 30, 330, 11, 11);
        AddControl(dial);
        dialPanes.push_back(dial);
    }
    // The meter starts at 30, below the dials, which end at 22, so the two do not overlap.
    meter = new BarMeter(this, JRect{0, 30, 100, 36}, 0);
    AddVuMeter(meter);
}

void DialPanelEditor::SetParameter(long index, float value)
{
    // Noted before the base class sees it, so the list holds every value offered, whatever the
    // base class does with it.
    offered.emplace_back(index, value);
    JGuiEditor::SetParameter(index, value);
}

// Builds a connected effect and editor, with 40 pixels of screen width for each parameter to match
// the spacing of the dials.
PanelRig::PanelRig(long parameters)
    : table(parameters), effect(&wrapper, calls), editor(&wrapper, parameters),
      log(std::make_shared<DrawLog>()), screen(log, "screen", 40 * parameters, 40), canvas(&screen),
      eventImp(clock), event(&eventImp)
{
    // Both pointers are set before the effect is configured, so that notices from the steps below
    // already reach the editor.
    wrapper.effect = &effect;
    wrapper.editor = &editor;
    // Registered before the editor opens, because Open asks for bitmap 12. The size of 22 by 682
    // fits the 31 and 22 given to each dial.
    wrapper.images[12] = JPoint{22, 22 * 31};
    effect.DoSetParameterStorage(new JParameterStorageBase, table.rows.data(), &table.bank, 1, parameters);
    effect.DoCreateVuBuffer(1);
    effect.DoCreateMidiEvent();
    // The core comes after storage, meter buffer and MIDI event so that its installation can pass
    // all of them on.
    effect.DoSetPluginCore(new ProbeCore(&effect, calls));
    // Opened last, when the effect already has its storage, buffers and core.
    editor.DoOpen(kKVP_Point00);
}

PanelRig::~PanelRig()
{
    // The editor closes while the effect is still complete.
    editor.DoClose();
    // Disposing the effect sends further editor notices; with the pointer cleared they are still
    // recorded but no longer reach the closed editor.
    wrapper.editor = nullptr;
    effect.DoDispose();
}

} // namespace effect_framework_test_support
