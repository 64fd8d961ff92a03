/*
 * Builds the narrow audio-input mixer from a frame with a common row and one strip, and passes
 * nearly all behaviour on to the shared rows object. The constructor creates the widgets and joins
 * them to rows; initialize binds them to the memory API afterwards. Later calls change backgrounds
 * or layout, and the strip follows a layout call only when rows accepts it.
 */
#include "mixer/MixerADzNetS.h"

#include "r7q/R7QIMemAPI.h"
#include "widgets/Captions.h"
#include "widgets/Express.h"

namespace MixerADzNetSDetail
{

const MixerADzNetRows::Backgrounds kBackgrounds{
    ":/img/mixer/frul_bak_adznet_mix_op.png", ":/img/mixer/frul_bak_adznet_mix_s.png",
    ":/img/mixer/frul_bak_voi_adznet_mix_op.png", ":/img/mixer/frul_bak_voi_adznet_mix_s.png"};

} // namespace MixerADzNetSDetail

// --- The strip -----------------------------------------------------------------------------------------

MixerADzNetSBar::MixerADzNetSBar(QWidget* parent, MainEditorIEditorExtensions* window, int x, int y)
    : MixerADzNetBarBase(parent, window, false)
{
    // The form must exist first: bindStrip takes the select buttons that setupUi creates.
    setupUi(this);
    bindStrip({selectOP, selectS}, x, y);
}

// --- The mixer -----------------------------------------------------------------------------------------

MixerADzNetS::MixerADzNetS(QWidget* parent, MainEditorIEditorExtensions* window)
    : QFrame(parent), MixerADzNetFamily(this, window, false)
{
    setupUi(this);
    rows.buildCommonRow({frameMultiCommon, {backgroundOP, backgroundS}, {selectOP, selectS}});
    bar = new MixerADzNetSBar(this, window, MixerADzNetRows::kStripX, MixerADzNetRows::kStripY);
    rows.buildStripRow(bar);
    bar->selectOP->lower();
    bar->selectS->lower();
    NS_Widgets::CCaptionLayer::install(this);
}

MixerADzNetS::~MixerADzNetS() = default;

void MixerADzNetS::initialize(R7QIMemAPI* memApi)
{
    if (!memApi)
        return;
    rows.memAPI = memApi;
    memApi->MAPI_assignServer(this, 0, -1, -1);
    rows.bindStrip(memApi);
}

void MixerADzNetS::voiceMode(bool on)
{
    rows.showVoiceMode(on, MixerADzNetSDetail::kBackgrounds);
}

void MixerADzNetS::stretch(bool wide)
{
    // A false result ends the call, so the strip is neither laid out nor repainted again.
    if (!rows.switchLayout(wide))
        return;
    bar->stretch(wide);
    repaint();
}
