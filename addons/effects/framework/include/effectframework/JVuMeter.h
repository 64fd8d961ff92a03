#pragma once
// Level meters and the information area of the modelled-effect panels.
//
// A JVuMeter shows one channel of the effect's level buffer: its tag is the channel, its value the level
// (0 .. 1), handed to it by the GUI editor's meter list (AddVuMeter) at every idle tick; it takes no mouse
// input. JAnimVuMeter draws the frame trunc(level x frame count) of a strip (the last for a level of 1).
//
// JMultiTextView holds stacked read-outs (sub-panes, hidden and deaf to the mouse once added) and shows those
// whose tag is the tag of the control the user works with: the control being dragged, else the control under
// the mouse; when a drag ends the dragged control's read-outs stay for 500 ms before the view follows the
// mouse again. It decides at its idle tick, which it gets through the GUI editor's pane list. GUI thread
// only.

#include <vector>

#include "effectframework/JControl.h"
#include "effectframework/JDrawMixins.h"

class JVuMeter : public JControl
{
public:
    // Mouse input off.
    JVuMeter(JGuiEditor* editor, const JRect& frame, long channel);
    ~JVuMeter() override;
};

class JAnimVuMeter : public JVuMeter, public JDrawBack, public JDrawAnim
{
public:
    JAnimVuMeter(JGuiEditor* editor, const JRect& frame, long channel);
    ~JAnimVuMeter() override;
    static JAnimVuMeter* Create(JGuiEditor* editor, const JRect& frame, long channel, JBitmap* bitmap,
                                long frameCount, long frameHeight, const JPoint& offset);
    void Draw(JCanvas* canvas, unsigned long time) override;
    void DisableDraw(JCanvas* canvas, unsigned long time) override;
};

class JMultiTextView : public JView
{
public:
    JMultiTextView(JGuiEditor* editor, const JRect& frame);
    ~JMultiTextView() override;

    void Idle(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time) override;
    // Switches the pane's mouse input off and hides it before adding it.
    bool AddSubPane(JPane* pane) override;
    bool RemoveSubPane(JPane* pane) override;
    void RemoveAllSubPane() override;

    // The tag shown (-2: nothing).
    long GetShownTag() const { return shownTag; }

private:
    std::vector<JPane*> readOuts;
    long shownTag = -2;
    long source = 0;
    unsigned long holdStart = 0;
    long holdTime = 500;
};
