#include "mixer/MixerPartS.h"

// --- Part strip ----------------------------------------------------------------------------------------

MixerPartSBar::MixerPartSBar(QWidget* parent, MainEditorIEditorExtensions* window, int x, int y)
    : MixerPartBarBase(parent, window, false)
{
    setupUi(this);
    StripForm form = stripOf(*this, {selectOP, selectS});
    form.repaintVoiceArea = true;
    bindStrip(form, x, y);
}

MixerPartSBar::~MixerPartSBar() = default;

void MixerPartSBar::initialize(R7QIMemAPI* memApi)
{
    if (!memApi)
        return;
    m_memAPI = memApi;
    bindVoiceDisplay(memApi);
}

// --- Mixer ---------------------------------------------------------------------------------------------

MixerPartS::MixerPartS(QWidget* parent, MainEditorIEditorExtensions* window)
    : MixerPartBase(parent, window, false)
{
    setupUi(this);
    PanelForm form = panelOf(*this, {backgroundOP, backgroundS}, {selectOP, selectS});
    form.hideStartingHighlight = true;
    form.repaintOnStretch = true;
    form.repaintMultiLibrary = true;
    buildPanel(form);
}

MixerPartBarBase* MixerPartS::makeStrip(int part, int x, int y)
{
    static_cast<void>(part);
    return new MixerPartSBar(mixerPartSelectGroup, m_window, x, y);
}
