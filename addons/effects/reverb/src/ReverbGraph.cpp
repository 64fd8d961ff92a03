/*
 * Draws the reverb envelope as a grid of dots over a background bitmap. Parameter values arrive
 * through SetValueByTag, which converts them to whole words, passes them to the envelope model and
 * asks for a repaint. Draw then samples the model once per column, rounds each sample to a dot
 * level and composes the picture off screen. The model starts from a preset chosen by the reverb
 * kind, so the graph has a curve before the first value arrives.
 */
#include "effectframework/JCanvas.h"
#include "pvxreverb/ReverbEditor.h"

#include <algorithm>
#include <cmath>

namespace pvx_reverb_graph
{

// The starting values of the graph's model, the reverbs' "Init1" programs: type, reverb time, initial
// delay, diffusion, room size, decay, HPF, LPF, high ratio, low ratio, low frequency, last word.
constexpr SReverbParam kRoomStart{kSReverbRoom, 2, 0, 9, 19, 26, 8, 50, 7, 10, 32, 64};
constexpr SReverbParam kHallStart{kSReverbHall, 26, 0, 10, 30, 51, 0, 43, 8, 12, 32, 64};

// A value's JLib value cut to an integer; a value no integer holds counts as 0.
long wholeOf(float jlib)
{
    // Converting a NaN or a float outside the range of long is undefined, so the test has to come
    // before the cast.
    return std::isfinite(jlib) && std::fabs(jlib) < 1.0e9f ? static_cast<long>(jlib) : 0;
}

long levelOf(float value)
{
    // Rounds to the nearest of eight steps: a peak of 0.96 gives 8.18 and so level 8, while 0.3
    // gives 2.9 and so level 2.
    const auto level = static_cast<long>(8.0f * value + 0.5f);
    return level < 0 ? 0 : (level > JPVX_ReverbGraph::kLevels ? JPVX_ReverbGraph::kLevels : level);
}

} // namespace pvx_reverb_graph

// Any kind other than Room starts from the hall preset.
JPVX_ReverbGraph::JPVX_ReverbGraph(JGuiEditor* editor, const JRect& frame, long tag, PvxReverbKind kind)
    : JBitmapPicture(editor, frame, tag),
      startParam(kind == PvxReverbKind::Room ? pvx_reverb_graph::kRoomStart : pvx_reverb_graph::kHallStart)
{
    diffusion = startParam.diffusion;
    envelope.mSetSReverbParamAll(startParam);
}

JPVX_ReverbGraph::~JPVX_ReverbGraph() = default;

JPVX_ReverbGraph* JPVX_ReverbGraph::Create(JGuiEditor* editor, const JRect& frame, long tag,
                                           PvxReverbKind kind, JBitmap* graph1, JBitmap* graph2,
                                           JBitmap* graph3, const JPoint& backOffset, JBitmap* dot,
                                           const JRect& dotRect, long dotFrames)
{
    auto* graph = new JPVX_ReverbGraph(editor, frame, tag, kind);
    // The first graph bitmap also serves as the background, cut at backOffset.
    graph->SetBackBitmap(graph1, backOffset);
    graph->SetDotBitmap(dot);
    graph->SetDotSize(dotRect);
    graph->SetDotAnimNum(dotFrames);
    graph->SetGraphBitmap(0, graph1);
    graph->SetGraphBitmap(1, graph2);
    graph->SetGraphBitmap(2, graph3);
    return graph;
}

// Tags 0 to 8 are the effect's parameter indexes and must keep the order of this switch; other
// tags go to the base class.
void JPVX_ReverbGraph::SetValueByTag(long tag, float value)
{
    if (tag < 0 || tag > 8)
    {
        JBitmapPicture::SetValueByTag(tag, value);
        return;
    }
    // Without a parameter storage the value is taken as already being in parameter units.
    const float jlib = storage != nullptr ? storage->NormalizedToJLib(tag, value) : value;
    const long v = pvx_reverb_graph::wholeOf(jlib);
    switch (tag)
    {
    case 0:
        envelope.mSetReverbTimeParam(v);
        break;
    case 1:
        // Diffusion is kept unclamped, since it is not part of the envelope; GetLEDTone limits it
        // when choosing a frame.
        diffusion = v;
        break;
    case 2:
        envelope.mSetInitialDelayParam(v);
        // Read back from the model, so that it holds the clamped row and not the raw value.
        initialDelayRow = envelope.param.initialDelay;
        break;
    case 3:
        envelope.mSetHPFParam(v);
        break;
    case 4:
        envelope.mSetLPFParam(v);
        break;
    case 5:
        envelope.mSetRoomSizeParam(v);
        break;
    case 6:
        envelope.mSetHighRatioParam(v);
        break;
    case 7:
        envelope.mSetLowRatioParam(v);
        break;
    default:
        envelope.mSetDecayParam(v);
        break;
    }
    WantUpdate(true);
}

void JPVX_ReverbGraph::Draw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    JOffscreenCanvas offscreen(canvas, r);
    {
        // The inner scope ends the saved canvas state before the finished picture is copied to the
        // real canvas.
        JCanvasStateSt state(&offscreen);
        Draw_DrawBack(&offscreen, time, r);
        DrawGraphEnv(&offscreen);
    }
    canvas->DrawCanvas(&offscreen, r, JPoint{r.left, r.top});
}

void JPVX_ReverbGraph::SetDotBitmap(JBitmap* bitmap)
{
    dotBitmap = bitmap;
}

void JPVX_ReverbGraph::SetDotSize(const JRect& r)
{
    dotRect = r;
}

void JPVX_ReverbGraph::SetGraphBitmap(long index, JBitmap* bitmap)
{
    if (index >= 0 && index < 3)
        graphBitmaps[index] = bitmap;
}

void JPVX_ReverbGraph::SetDotAnimNum(long count)
{
    dotFrames = count;
}

long JPVX_ReverbGraph::GetGraphType()
{
    return graphType;
}

// Level 0 is the bottom row, and higher levels move up. With the rectangle 51, 45, 54, 48 the
// pitch is 4, so column 2 at level 3 lands at 59, 33, 62, 36.
void JPVX_ReverbGraph::DrawDot(JCanvas* canvas, long column, long level, long frame)
{
    if (dotBitmap == nullptr)
        return;
    const long pitch = dotRect.right + 1 - dotRect.left;
    const JRect at{dotRect.left + column * pitch, dotRect.top - level * pitch, dotRect.right + column * pitch,
                   dotRect.bottom - level * pitch};
    // Frames are stacked vertically in the bitmap: with dots 3 high, frame 7 starts at y = 21.
    canvas->DrawBitmap(dotBitmap, at, JPoint{0, frame * (dotRect.bottom - dotRect.top)});
}

void JPVX_ReverbGraph::GetEnvelopeLevels(long* levels) const
{
    float values[kColumns];
    envelope.mGetTimeEnvelope(values, kStepMs, kColumns);
    for (long j = 0; j < kColumns; ++j)
        levels[j] = pvx_reverb_graph::levelOf(values[j]);
}

// Each column's dot at its level, the brightest frame; a step of two levels or more is joined by a vertical
// run of dots in the column before it.
void JPVX_ReverbGraph::DrawGraphEnv(JCanvas* canvas)
{
    long levels[kColumns];
    GetEnvelopeLevels(levels);
    const long frame = dotFrames > 0 ? dotFrames - 1 : 0;
    for (long j = 0; j < kColumns; ++j)
    {
        const long level = levels[j];
        // Column 0 is compared with itself, so no joining run is drawn in column -1.
        const long previous = j == 0 ? levels[0] : levels[j - 1];
        if (level - previous >= 2)
            for (long n = previous + 1; n <= level - 1; ++n)
                DrawDot(canvas, j - 1, n, frame);
        else if (previous - level >= 2)
            for (long n = previous - 1; n >= level + 1; --n)
                DrawDot(canvas, j - 1, n, frame);
        DrawDot(canvas, j, level, frame);
    }
}

// Nine bands, one row each at the band's level, from the column of the initial delay to the column of the
// band's reverb time, in the frame of the diffusion.
void JPVX_ReverbGraph::DrawGraphTime(JCanvas* canvas)
{
    float curve[9];
    const float delay = envelope.mGetReverbTimeCurve(curve, 9);
    const long frame = GetLEDTone();
    // The full width stands for 4000 ms.
    const long first = std::min(kColumns - 1, static_cast<long>(delay / 4000.0f * kColumns + 0.5f));
    for (long band = 0; band < 9 && band <= kLevels; ++band)
    {
        const float end = curve[band] / 4000.0f * kColumns + 0.5f;
        // Compared as a float before the cast, so a very long reverb time stops at the last
        // column.
        const long last = end >= static_cast<float>(kColumns - 1) ? kColumns - 1 : static_cast<long>(end);
        for (long c = first; c <= last; ++c)
            DrawDot(canvas, c, band, frame);
    }
}

void JPVX_ReverbGraph::DrawGraphFreq(JCanvas* canvas)
{
    float curve[kColumns];
    envelope.mGetFilterCurve(curve, kColumns);
    const long frame = dotFrames > 0 ? dotFrames - 1 : 0;
    for (long j = 0; j < kColumns; ++j)
        DrawDot(canvas, j, pvx_reverb_graph::levelOf(curve[j]), frame);
}

// Maps diffusion to dot frames 2 to 7: 1 and 2 give 3, 3 and 4 give 4, 9 gives 7. The bitmap
// therefore needs at least eight frames.
long JPVX_ReverbGraph::GetLEDTone()
{
    if (diffusion <= 0)
        return 2;
    if (diffusion >= 10)
        return 7;
    return 2 + (diffusion + 1) / 2;
}
