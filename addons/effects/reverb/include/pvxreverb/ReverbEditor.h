#pragma once
// The framework classes of the room and hall reverb editors: the effect, the pass-through DSP cores, the
// value text that shows its text in the bitmap font's capitals, the envelope graph and the panel (nine
// sliders, the graph and an information strip that names the parameter being moved and shows its value for
// 1.5 s, the reverb's title otherwise). Room and hall share the classes and differ in data only; panel and
// graph are told which reverb they show. The cores never process audio in the editor. GUI thread only; no
// lock.

#include "effectframework/JCollections.h"
#include "effectframework/JOldEffect.h"
#include "effectframework/JOldGuiEditor.h"
#include "effectframework/JSlider.h"
#include "effectframework/JTextEdit.h"
#include "pvxreverb/ReverbEnvelope.h"
#include "pvxreverb/ReverbTables.h"

class JPVX_ReverbEffect : public JOldEffect
{
public:
    explicit JPVX_ReverbEffect(JEffectWrapper* wrapper);
    ~JPVX_ReverbEffect() override;
};

// The cores of the room and the hall, identical: a sample rate (44100 at construction) and input channels 0
// and 1 copied to output channels 0 and 1.
template <int Type> class PVX_RevCore : public JOldPluginCore
{
public:
    explicit PVX_RevCore(JEffect* effect) : JOldPluginCore(effect) {}
    ~PVX_RevCore() override = default;

    void setParameter(long, float) override {}
    void setSampleRate(double rate) override { sampleRate = rate; }
    void suspend() override {}
    void resume() override {}
    void DoProcess(float** inputs, float** outputs, long frames) override
    {
        for (long i = 0; i < frames; ++i)
        {
            outputs[0][i] = inputs[0][i];
            outputs[1][i] = inputs[1][i];
        }
    }

    double GetCoreSampleRate() const { return sampleRate; }

private:
    double sampleRate = 44100.0;
};

using PVX_RevRoom = PVX_RevCore<kSReverbRoom>;
using PVX_RevHall = PVX_RevCore<kSReverbHall>;

// A bitmap-font value text whose text is upper-cased after every change, so that "kHz", "ms" and "s" come out
// in the font's capitals.
class JPVX_ReverbTextEdit : public JFontTextEdit
{
public:
    JPVX_ReverbTextEdit(JGuiEditor* editor, const JRect& frame, long tag);
    ~JPVX_ReverbTextEdit() override;
    static JPVX_ReverbTextEdit* Create(JGuiEditor* editor, const JRect& frame, long tag, JBitmap* fontBitmap,
                                       const char* characterMap, long characterWidth, long characterHeight,
                                       long alignment, const JPoint& offset, long editMode);

    void SetText(const char* text) override;
    void UpdateText() override;
    // Upper-cases a NUL-terminated text in place; nothing for null.
    static void ToUpper(char* text);
};

// The graph of the reverb's energy over the first four seconds after a sound: 60 columns of dots, 9 levels
// high. It keeps the envelope model of its reverb, built with the reverb's starting values, and follows the
// parameters offered to the controls (tags 0 .. 8, the effect indices). It always draws the envelope view.
class JPVX_ReverbGraph : public JBitmapPicture
{
public:
    JPVX_ReverbGraph(JGuiEditor* editor, const JRect& frame, long tag, PvxReverbKind kind);
    ~JPVX_ReverbGraph() override;
    static JPVX_ReverbGraph* Create(JGuiEditor* editor, const JRect& frame, long tag, PvxReverbKind kind,
                                    JBitmap* graph1, JBitmap* graph2, JBitmap* graph3,
                                    const JPoint& backOffset, JBitmap* dot, const JRect& dotRect,
                                    long dotFrames);

    // The back bitmap, then the envelope view, through an off-screen canvas of the control's rectangle.
    void Draw(JCanvas* canvas, unsigned long time) override;
    // Tags 0 .. 8: the value's JLib value, cut to an integer, into the model (1, the diffusion, into the
    // graph only), then a repaint; any other tag as any control.
    void SetValueByTag(long tag, float value) override;

    virtual void SetDotBitmap(JBitmap* bitmap);
    virtual void SetDotSize(const JRect& r);
    virtual void SetGraphBitmap(long index, JBitmap* bitmap);
    virtual void SetDotAnimNum(long count);
    virtual long GetGraphType();
    virtual void DrawGraphEnv(JCanvas* canvas);
    virtual void DrawGraphTime(JCanvas* canvas);
    virtual void DrawGraphFreq(JCanvas* canvas);
    // The dot frame of the diffusion: 0 .. 10 -> 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7; above 10 -> 7.
    virtual long GetLEDTone();

    // The 60 levels (0 .. 8) of the envelope view.
    void GetEnvelopeLevels(long* levels) const;
    const cSRevEnvelope& GetEnvelope() const { return envelope; }
    long GetDiffusion() const { return diffusion; }
    long GetInitialDelayRow() const { return initialDelayRow; }

    static constexpr long kColumns = 60;
    static constexpr long kLevels = 8;
    static constexpr float kStepMs = 66.666664f;

private:
    // A dot of the frame at column c and level n.
    void DrawDot(JCanvas* canvas, long column, long level, long frame);

    JBitmap* dotBitmap = nullptr;
    JRect dotRect;
    long dotFrames = 0;
    JBitmap* graphBitmaps[3] = {};
    std::int16_t graphType = 0;
    long diffusion = 0;
    long initialDelayRow = 0;
    cSRevEnvelope envelope;
    SReverbParam startParam{};
};

class JPVX_ReverbEditor : public JOldGuiEditor
{
public:
    // Panel size 312 x 166, nothing shown in the information strip.
    JPVX_ReverbEditor(JEditorWrapper* wrapper, PvxReverbKind kind);
    ~JPVX_ReverbEditor() override;

    // The background (resource 500), the name strip and information backdrop, the graph, the sliders, then
    // the parameter names and value texts with the title.
    void Open() override;
    // Forgets the panes it keeps (the pane tree deletes them).
    void Close() override;
    // The information strip at the idle pass's time.
    void Idle(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time) override;
    // JGuiEditor's; then a change of a parameter while the panel is open is marked for the information
    // strip.
    void ListenToValueChanged(long index, float value) override;

    virtual void CreateRevName();
    virtual void CreateGraph();
    virtual void CreateAllSlider();
    virtual void CreateSlider(long tag, long backId, long knobId, long x, long y, long width, long height,
                              long knobWidth, long knobHeight, const JPoint& backOffset);
    virtual void CreateAllTextEdit();
    virtual void CreateParamText(long index);
    virtual void CreateParamName(long id);
    // Shows the name and value of a parameter changed on the panel; the title again more than 1500 ms after
    // the last change.
    virtual void UpdatePrmText(unsigned long time);

    PvxReverbKind GetKind() const { return kind; }
    JPVX_ReverbGraph* GetGraph() const { return graph; }
    JBitmapPicture* GetTitleName() const { return titleName; }
    JBitmapPicture* GetInfoBackdrop() const { return infoBackdrop; }
    JTemplatePaneCollection<JPane>& GetNameList() { return nameList; }
    JTemplatePaneCollection<JPane>& GetTextList() { return textList; }
    long GetShownIndex() const { return shownIndex; }
    unsigned long GetShownSince() const { return shownSince; }

private:
    PvxReverbKind kind;
    JTemplatePaneCollection<JPane> nameList;
    JTemplatePaneCollection<JPane> textList;
    JBitmapPicture* infoBackdrop = nullptr;
    JBitmapPicture* titleName = nullptr;
    bool changed = false;
    long changedIndex = -2;
    long shownIndex = -2;
    unsigned long shownSince = 0;
    JPVX_ReverbGraph* graph = nullptr;
};
