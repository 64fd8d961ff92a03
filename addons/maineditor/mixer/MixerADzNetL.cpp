/*
 * Assembles the large audio-input mixer from its form, the shared rows and one strip, and decides
 * which effect, master and strip controls are visible. Construction goes form, common row, strip,
 * strip row, since the later steps use widgets and positions from the earlier ones. initialize
 * binds memory when it is given and then reapplies visibility. Voice-mode and layout changes go
 * first to the shared rows and then to the strip, which works out its own controls from its
 * layout, output select, part and voice mode.
 */
#include "mixer/MixerADzNetL.h"

#include <QPixmap>

#include <initializer_list>

#include "maineditor/MainEditorIEditorExtensions.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/Captions.h"

namespace MixerADzNetLDetail
{

const MixerADzNetRows::Backgrounds kBackgrounds{
    ":/img/mixer/frul_bak_adznet_mix_l.png", ":/img/mixer/frul_bak_adznet_mix_m.png",
    ":/img/mixer/frul_bak_voi_adznet_mix_l.png", ":/img/mixer/frul_bak_voi_adznet_mix_m.png"};
const char* const kStripHighlightWide = ":/img/mixer/frul_bar_adznet_on_l.png";
const char* const kVoiceStripHighlightWide = ":/img/mixer/frul_bar_voi_par_ad_on_l.png";

} // namespace MixerADzNetLDetail

// --- The strip -----------------------------------------------------------------------------------------

MixerADzNetLBar::MixerADzNetLBar(QWidget* parent, MainEditorIEditorExtensions* window, int x, int y)
    : MixerADzNetBarBase(parent, window, true)
{
    setupUi(this);
    bindStrip({selectL, selectM}, x, y);
    connect(popupOutputSelect, SIGNAL(valueChanged(int)), this, SLOT(outputSelectChanged(int)));
}

bool MixerADzNetLBar::takesPart(int part) const
{
    // Indexes 0 to kParts - 1 pass; for a refused one setPart returns early, keeping the old part
    // and binding.
    return part >= 0 && part < MixerFamily::kParts;
}

void MixerADzNetLBar::voiceMode(bool on)
{
    voiceModeOn = on;
    // The pixmap is replaced even while the strip is unselected, so a later selection shows the
    // image of the current mode.
    selectL->setBackgroundPixmap(QPixmap(QString::fromLatin1(on ? MixerADzNetLDetail::kVoiceStripHighlightWide
                                                                : MixerADzNetLDetail::kStripHighlightWide)));
    updateInsertion();
}

void MixerADzNetLBar::updateInsertion()
{
    // The audio-input insertion belongs to multi mode's first part.
    buttonInsertion->setVisible(partIndex <= 0 && !voiceModeOn);
}

void MixerADzNetLBar::applyLayout()
{
    // The output value is read back here because the sends depend on it as well as on the width.
    // With output 1 on a wide strip, pan, level and output select show but both sends stay hidden;
    // a narrow strip hides all six.
    outputSelectChanged(popupOutputSelect->value());
    for (QWidget* widget :
         std::initializer_list<QWidget*>{dialPan, sliderLevel, textLevel, popupOutputSelect})
        widget->setVisible(stretched);
    updateInsertion();
}

void MixerADzNetLBar::outputSelectChanged(int output)
{
    // The sends feed the system effects, which only the main output reaches.
    const bool sends = stretched && output == 0;
    dialChorusSend->setVisible(sends);
    dialReverbSend->setVisible(sends);
}

// --- The mixer -----------------------------------------------------------------------------------------

MixerADzNetL::MixerADzNetL(QWidget* parent, MainEditorIEditorExtensions* window)
    : CBgFrame(parent), MixerADzNetFamily(this, window, true)
{
    setupUi(this);
    rows.buildCommonRow({frameMultiCommon, {backgroundL, backgroundM}, {selectL, selectM}});
    bar = new MixerADzNetLBar(this, window, MixerADzNetRows::kStripX, MixerADzNetRows::kStripY);
    rows.buildStripRow(bar);
    // Puts the wide highlight beneath its sibling widgets so that it does not cover them.
    bar->selectL->lower();
    NS_Widgets::CCaptionLayer::install(this);
}

MixerADzNetL::~MixerADzNetL() = default;

void MixerADzNetL::initialize(R7QIMemAPI* memApi)
{
    rows.memAPI = memApi;
    // Only the common row: the strip binds itself to its part.
    if (memApi)
        memApi->MAPI_assignServer(frameMultiCommon, -1, -1, -1);
    // Binding shows every bound widget: only the master copies of the layout stay, and a mixer made narrow
    // before it was bound keeps its wide section hidden.
    showLayoutGroups(!rows.stretched);
    // The reverb types keep their plain list.
    for (CVPopup* types : {chorusType, masterEffectTypeL, masterEffectTypeM})
        MainEditorIEditorExtensions::setEffectCategoryTypeList(types, memApi, 0);
    // Runs without a memory API too: setting part 0 still makes the strip work out which of its
    // controls show.
    rows.bindStrip(memApi);
}

void MixerADzNetL::voiceMode(bool on)
{
    rows.showVoiceMode(on, MixerADzNetLDetail::kBackgrounds);
    bar->voiceMode(on);
}

void MixerADzNetL::showLayoutGroups(bool narrow)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{buttonMasterEffectM, masterEffectTypeM,
                                                           buttonMasterEQM, dialEQGain1M, dialEQGain2M,
                                                           dialEQGain3M, dialEQGain4M, dialEQGain5M})
        widget->setVisible(narrow);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             buttonInsertionEffect, buttonChorus, chorusType, buttonReverb, reverbType, buttonMasterEffectL,
             masterEffectTypeL, buttonMasterEQL, dialEQGain1L, dialEQGain2L, dialEQGain3L, dialEQGain4L,
             dialEQGain5L, sliderLevel, textLevel})
        widget->setVisible(!narrow);
}

void MixerADzNetL::stretch(bool wide)
{
    // switchLayout stores the new layout; a repeated value stops here, before the groups and the
    // strip are touched.
    if (!rows.switchLayout(wide))
        return;
    showLayoutGroups(!wide);
    bar->stretch(wide);
    repaint();
}
