// The paint road of a modelled-effect editor: one idle and one update pass of a 40-knob panel with a level
// meter, after one parameter changed in the effect and the meter got a new level, on a back end that draws
// nothing. The framework's own share of a host paint, reported against the MIDI wire time of the parameter
// change that caused it (a 10-byte SysEx parameter change, 4096 bytes per 100 ms) and against a 16 ms display
// frame.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <chrono>
#include <vector>

#include "effectframework/JDial.h"
#include "effectframework/JEffect.h"
#include "effectframework/JGuiEditor.h"
#include "effectframework/JVuBuffer.h"

namespace effect_framework_bench
{

constexpr long kKnobs = 40;
constexpr long kStripId = 12;
constexpr double kParameterChangeBytes = 10;
constexpr double kFrameSeconds = 0.016;

// Counts the calls that would reach the toolkit, so that nothing is optimised away.
class NullCanvasImp : public JCanvasImp
{
public:
    explicit NullCanvasImp(long& calls) : calls(calls) {}
    JCanvasImp* CreateOffscreenCanvasImp(const JRect&) override { return new NullCanvasImp(calls); }
    void BeginDrawing() override {}
    void EndDrawing() override {}
    void SetClipRect(const JRect&) override { ++calls; }
    void ResetClip() override {}
    void SetColor(const JColor&) override {}
    void SetPenWidth(long) override {}
    void SetPenStyle(long) override {}
    void MoveTo(const JPoint&) override {}
    void LineTo(const JPoint&) override {}
    void FrameRect(const JRect&) override {}
    void FillRect(const JRect&) override { ++calls; }
    void FramePoly(const JPoint*, long) override {}
    void FillPoly(const JPoint*, long) override {}
    void SetFont(long, long) override {}
    long GetFontHeight() override { return 0; }
    long GetTextWidth(const char*) override { return 0; }
    void DrawText(const char*, const JRect&, long) override { ++calls; }
    void DrawCanvasCopy(JCanvasImp*, const JRect&, const JPoint&) override { ++calls; }
    void DrawCanvasTransparent(JCanvasImp*, const JRect&, const JPoint&, const JColor&) override { ++calls; }
    void DrawCanvasAlphablend(JCanvasImp*, const JRect&, const JPoint&, unsigned char) override { ++calls; }
    void DrawBitmapCopy(JBitmapImp*, const JRect&, const JPoint&) override { ++calls; }
    void DrawBitmapTransparent(JBitmapImp*, const JRect&, const JPoint&, const JColor&) override { ++calls; }
    void DrawBitmapAlphablend(JBitmapImp*, const JRect&, const JPoint&, unsigned char) override { ++calls; }

private:
    long& calls;
};

class NullBitmapImp : public JBitmapImp
{
public:
    explicit NullBitmapImp(long id) : id(id) {}
    long GetResourceID() override { return id; }
    long GetWidth() override { return 22; }
    long GetHeight() override { return 22 * 31; }

private:
    long id;
};

class NullEventImp : public JEventImp
{
public:
    unsigned long now = 0;
    void GetMouseLocation(JPoint& p) override { p = JPoint{-1, -1}; }
    long GetMouseButtons() override { return 0; }
    long GetModifiers() override { return 0; }
    unsigned long GetTime() override { return now; }
    unsigned long GetDoubleClickTime() override { return 200; }
    void InitCursor() override {}
    void SetCursor(long) override {}
    void ShowCursor() override {}
    void HideCursor() override {}
    void SetCursorPos(const JPoint&) override {}
    void GetCursorPos(JPoint& p) override { p = JPoint{-1, -1}; }
};

// Joins effect and GUI editor as the host's wrapper does; a control's change goes straight to the effect.
class Wrapper : public JEffectWrapper, public JEditorWrapper
{
public:
    JEffect* effect = nullptr;
    JGuiEditor* editor = nullptr;

    bool KVP_SetEditorProperty(long id, const void* data) override
    {
        return editor != nullptr && editor->SetEditorProperty(id, data);
    }
    bool KVP_GetEditorProperty(long id, void* data) override
    {
        return editor != nullptr && editor->GetEditorProperty(id, data);
    }
    void KVP_ParameterInfoChanged(long) override {}
    void KVP_GetTimeInfo(KVP_TimeInfo& info) override { info = KVP_TimeInfo{}; }
    bool KVP_SetEffectProperty(long id, const void* data) override
    {
        return effect->SetEffectProperty(id, data);
    }
    bool KVP_GetEffectProperty(long id, void* out) override { return effect->GetEffectProperty(id, out); }
    void KVP_SetEffectParameter(long index, float value) override { effect->DoSetParameter(index, value); }
    void KVP_SetSize(long, long) override {}
    void KVP_DoIdleStuff() override {}
    JBitmapImp* KVP_CreateBitmapImp(long id) override { return new NullBitmapImp(id); }
    JMatrixMenuImp* KVP_CreateMatrixMenuImp() override { return nullptr; }
    JTextEditImp* KVP_CreateTextEditImp() override { return nullptr; }
};

float LinearToJLib(float v, float min, float max)
{
    return min + v * (max - min);
}

float LinearToNormalized(float j, float min, float max)
{
    return (j - min) / (max - min);
}

const KVP_ConvProcTable kProcs{nullptr, LinearToJLib, LinearToNormalized};

// A bar meter: one fill of the part of its frame its level covers.
class Meter : public JControl
{
public:
    Meter(JGuiEditor* editor, const JRect& frame) : JControl(editor, frame, 0) {}
    void Draw(JCanvas* canvas, unsigned long) override
    {
        JRect r;
        GetCanvasEnableRect_SuperViewOrigin(r);
        canvas->FillRect(
            JRect{r.left, r.top, r.left + static_cast<long>(GetValue() * (r.right - r.left)), r.bottom});
    }
};

// Forty frame-strip knobs in five rows of eight, 40 pixels apart, and a meter beneath them.
class Panel : public JGuiEditor
{
public:
    using JGuiEditor::JGuiEditor;
    void Open() override
    {
        JBitmap* strip = GetBitmap(kStripId);
        for (long i = 0; i < kKnobs; ++i)
        {
            const JRect frame{40 * (i % 8), 40 * (i / 8), 40 * (i % 8) + 22, 40 * (i / 8) + 22};
            AddControl(JAnimDial::Create(this, frame, i, strip, 31, 22, kKVP_Point00, kKVP_DirectionClockwise,
                                         30, 330, 11, 11));
        }
        AddVuMeter(new Meter(this, JRect{0, 200, 312, 206}));
    }
};

void BM_IdleAndUpdatePass(benchmark::State& state)
{
    std::vector<KVP_ParameterDefine> rows(
        kKnobs, KVP_ParameterDefine{0, 0.0f, 127.0f, 0.0f, "Knob", "", &kProcs, nullptr, 0});
    std::vector<float> values(kKnobs, 64.0f);
    const KVP_BankDefine bank{"Init", values.data()};

    Wrapper wrapper;
    JEffect effect(&wrapper);
    Panel panel(&wrapper);
    wrapper.effect = &effect;
    wrapper.editor = &panel;
    effect.DoSetParameterStorage(new JParameterStorageBase, rows.data(), &bank, 1, kKnobs);
    effect.DoCreateVuBuffer(1);
    effect.DoCreateMidiEvent();
    effect.DoSetPluginCore(new JPluginCore(&effect));
    JVuBuffer* meter = nullptr;
    effect.GetEffectProperty(kKVP_PropertyVuBuffer, &meter);

    long calls = 0;
    NullCanvasImp screen(calls);
    NullEventImp eventImp;
    JEvent event(&eventImp);
    panel.DoOpen(kKVP_Point00);
    {
        JOnscreenCanvas canvas(&screen);
        panel.DoIdle(&event, JPoint{-1, -1}, 0, 0, 0);
        panel.DoUpdate(&canvas, 0, kKVP_Rect0000);
    }

    calls = 0;
    long pass = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        ++pass;
        eventImp.now += 30;
        // What the host widget does when the instrument reports a value and a meter word.
        effect.DoSetParameter(pass % kKnobs, static_cast<float>(pass % 128) / 127.0f);
        meter->SetValue(0, static_cast<float>(pass % 16) / 15.0f, 0);
        meter->Update();
        JOnscreenCanvas canvas(&screen);
        panel.DoIdle(&event, JPoint{-1, -1}, 0, 0, eventImp.now);
        panel.DoUpdate(&canvas, eventImp.now, kKVP_Rect0000);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(calls);
    if (state.iterations() > 0)
    {
        const double perPass = seconds / static_cast<double>(state.iterations());
        state.counters["share_of_wire_time"] = perPass / wireSeconds(kParameterChangeBytes);
        state.counters["share_of_frame"] = perPass / kFrameSeconds;
        state.counters["draw_calls_per_pass"] =
            static_cast<double>(calls) / static_cast<double>(state.iterations());
    }
    panel.DoClose();
    wrapper.editor = nullptr;
    effect.DoDispose();
}
BENCHMARK(BM_IdleAndUpdatePass)->Unit(benchmark::kMicrosecond);

} // namespace effect_framework_bench
