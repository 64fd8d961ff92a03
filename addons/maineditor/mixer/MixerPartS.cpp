#include "mixer/MixerPartS.h"
#include "widgets/Captions.h"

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
    // The column headings over the common row and the first strip, once the strips are made.
    NS_Widgets::CCaptionLayer::install(this);
}

MixerPartBarBase* MixerPartS::makeStrip(int part, int x, int y)
{
    auto* strip = new MixerPartSBar(mixerPartSelectGroup, m_window, x, y);
    // Named by part number, as the large mixer's strips are: the column headings stand above the first.
    strip->setObjectName(QStringLiteral("MixerPartSBar%1").arg(part + 1));
    return strip;
}
