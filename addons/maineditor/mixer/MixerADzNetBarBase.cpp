/*
 * Holds a strip's part, selection and layout, and leaves size-specific work to the takesPart,
 * partChanged and layoutChanged hooks. bindStrip must come first, because selecting and stretching
 * drive the highlight widgets it stores. A part set before initialize is kept but not bound to
 * memory.
 */
#include "mixer/MixerADzNetBarBase.h"

#include "r7q/R7QIMemAPI.h"
#include "widgets/Express.h"

MixerADzNetBarBase::MixerADzNetBarBase(QWidget* parent, MainEditorIEditorExtensions* window, bool wide)
    : QFrame(parent), editor(window), stretched(wide)
{
}

void MixerADzNetBarBase::bindStrip(const MixerFamily::LayoutPair& highlights, int x, int y)
{
    highlightPair = highlights;
    highlightPair.narrow->hide();
    highlightPair.wide->hide();
    move(x, y);
}

void MixerADzNetBarBase::initialize(R7QIMemAPI* memApi)
{
    memAPI = memApi;
}

void MixerADzNetBarBase::setPart(int part)
{
    if (!takesPart(part))
        return;
    partIndex = part;
    if (memAPI)
        memAPI->MAPI_assignServerPart(this, part);
    // Follows the binding, which can show widgets that the current layout or mode wants hidden.
    partChanged();
}

void MixerADzNetBarBase::select(bool on)
{
    if (on == selected)
        return;
    selected = on;
    if (on)
    {
        if (!highlightPair.anyShown())
            highlightPair.current(stretched)->show();
    }
    else if (highlightPair.anyShown())
    {
        highlightPair.hideBoth();
    }
    repaint();
}

void MixerADzNetBarBase::stretch(bool wide)
{
    stretched = wide;
    if (selected)
        highlightPair.showFor(stretched);
    layoutChanged();
}
