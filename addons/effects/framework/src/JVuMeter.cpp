/*
 * Provides level meters drawn from animation frames, and a view that shows the text pane matching
 * the control in use. The meters pass their channel on as the control's tag. The text view keeps
 * its own list of the panes added to it and picks among them by tag in Idle: a dragged control
 * comes first, then a short hold after the drag, then the control under the mouse.
 */
#include "effectframework/JVuMeter.h"

#include <algorithm>

#include "KvpMath.h"
#include "effectframework/JGuiEditor.h"

namespace jvumeter_detail
{

constexpr long kNoSource = 0;
constexpr long kDragged = 1;
constexpr long kMouseOver = 2;
constexpr long kNoTag = -2;

} // namespace jvumeter_detail

JVuMeter::JVuMeter(JGuiEditor* editor, const JRect& frame, long channel) : JControl(editor, frame, channel)
{
    SetMouseEnabled(false);
}

JVuMeter::~JVuMeter() = default;

JAnimVuMeter::JAnimVuMeter(JGuiEditor* editor, const JRect& frame, long channel)
    : JVuMeter(editor, frame, channel)
{
}

JAnimVuMeter::~JAnimVuMeter() = default;

JAnimVuMeter* JAnimVuMeter::Create(JGuiEditor* editor, const JRect& frame, long channel, JBitmap* bitmap,
                                   long frameCount, long frameHeight, const JPoint& offset)
{
    auto* meter = new JAnimVuMeter(editor, frame, channel);
    meter->SetAnimBitmap(bitmap, frameCount, frameHeight, offset);
    return meter;
}

void JAnimVuMeter::Draw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    Draw_DrawBack(canvas, time, r);
    // The level scales to a frame index: 0.5 with 60 frames gives frame 30.
    Draw_DrawAnim(canvas, time, r, kvp_math::Trunc(GetValue() * static_cast<float>(animInfo.frameCount)));
}

void JAnimVuMeter::DisableDraw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    DisableDraw_DrawBack(canvas, time, r);
    DisableDraw_DrawAnim(canvas, time, r,
                         kvp_math::Trunc(GetValue() * static_cast<float>(disableAnimInfo.frameCount)));
}

JMultiTextView::JMultiTextView(JGuiEditor* editor, const JRect& frame) : JView(editor, frame) {}

JMultiTextView::~JMultiTextView() = default;

bool JMultiTextView::AddSubPane(JPane* pane)
{
    if (pane == nullptr)
        return false;
    // Read-outs start hidden and take no mouse input; Idle alone decides which one shows. These
    // two settings stay in place even if the base class refuses the pane.
    pane->SetMouseEnabled(false);
    pane->Hide();
    if (!JView::AddSubPane(pane))
        return false;
    readOuts.push_back(pane);
    return true;
}

bool JMultiTextView::RemoveSubPane(JPane* pane)
{
    // The pointer leaves the list before the base class lets go of the pane, so Idle can't reach a
    // pane that is gone.
    readOuts.erase(std::remove(readOuts.begin(), readOuts.end(), pane), readOuts.end());
    return JView::RemoveSubPane(pane);
}

void JMultiTextView::RemoveAllSubPane()
{
    readOuts.clear();
    JView::RemoveAllSubPane();
}

void JMultiTextView::Idle(JEvent*, const JPoint&, long, long, unsigned long time)
{
    JGuiEditor* editor = GetGuiEditor();
    if (editor == nullptr)
        return;
    long newTag = jvumeter_detail::kNoTag;
    long newSource = jvumeter_detail::kNoSource;
    if (JPane* dragged = editor->GetPaneByMouseDragged())
    {
        newTag = dragged->GetTag();
        newSource = jvumeter_detail::kDragged;
    }
    else
    {
        JPane* over = editor->GetPaneByMouseOver();
        // During the hold the shown tag stays, whatever the mouse is over. With holdTime 500 and a
        // drag that ended at 1000, it stays up to and including 1500.
        if (time <= holdStart + static_cast<unsigned long>(holdTime))
            newTag = shownTag;
        else
            newTag = over != nullptr ? over->GetTag() : jvumeter_detail::kNoTag;
        newSource = over != nullptr ? jvumeter_detail::kMouseOver : jvumeter_detail::kNoSource;
    }
    const bool showing =
        std::any_of(readOuts.begin(), readOuts.end(), [this](JPane* p) { return p->GetTag() == shownTag; });
    // This is the first call after a drag has ended. The hold starts here, and newTag must be put
    // back because the branch above has worked with the old holdStart.
    if (showing && source == jvumeter_detail::kDragged && newSource != jvumeter_detail::kDragged)
    {
        holdStart = time;
        newTag = shownTag;
    }
    if (newTag != shownTag)
    {
        for (JPane* p : readOuts)
        {
            // The test for kNoTag keeps a pane whose own tag happens to be -2 hidden. If no pane
            // has the new tag, all of them end up hidden.
            if (newTag != jvumeter_detail::kNoTag && p->GetTag() == newTag)
                p->Show();
            else
                p->Hide();
        }
        WantUpdate(true);
        shownTag = newTag;
    }
    source = newSource;
}
