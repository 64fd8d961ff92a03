/*
 * Builds the parameter panels of the chorus, reverb and master effect blocks. Each constructor
 * sets its pictures, binds the inherited form to its block through setElement, then adds one
 * add-on row per effect type that has a modelled editor. The base reads those rows later, when it
 * chooses between knobs and an embedded editor. Chorus and reverb share two picture sets and swap
 * them through voiceMode.
 */
#include "effects/EffectParamSystem.h"

#include <QPixmap>

#include "effects/EffectAddOnIds.h"
#include "widgets/Express.h"
#include "widgets/Skins.h"

namespace EffectParamSystemDetail
{

const char* const kMultiPanelImage = ":/img/editor/frul_bak_efc_detail_mul_com.png";
const char* const kMultiKnobImage = ":/img/editor/frul_bak_efc_detail_mul_knob.png";
const char* const kVoicePanelImage = ":/img/editor/frul_bak_efc_detail_par_com.png";
const char* const kVoiceKnobImage = ":/img/editor/frul_bak_efc_detail_par_knob.png";

const QSize kPanelSize(503, 194);
const QSize kFrameSize(375, 180);
const QSize kTitleSize(498, 13);

// A picture of the program's resources; missing art shows the placeholder of its size.
QPixmap picture(const char* path, QSize size)
{
    return NS_Widgets::skinPixmap(QString::fromLatin1(path), size);
}

// Sets the panel's background and its knob frame together, so the two pictures come from the same
// set.
void showMode(EffectParamSuperClass* panel, bool voice)
{
    panel->setBackgroundPixmap(picture(voice ? kVoicePanelImage : kMultiPanelImage, kPanelSize));
    panel->effectParamBackground->setBackgroundPixmap(
        picture(voice ? kVoiceKnobImage : kMultiKnobImage, kFrameSize));
}

} // namespace EffectParamSystemDetail

EffectParamChorus::EffectParamChorus(QWidget* parent) : EffectParamSuperClass(parent)
{
    // Starts with the multi pictures; voiceMode(true) swaps them later.
    EffectParamSystemDetail::showMode(this, false);
    effectTitleLabel->setBackgroundPixmap(EffectParamSystemDetail::picture(
        ":/img/editor/frul_bar_efc_cho.png", EffectParamSystemDetail::kTitleSize));
    setElement(QStringLiteral("00kMultiChorusParam16"));
    // The key is the block's effect type: type 16 finds the flanger's class id with kChorusEditor,
    // while type 17 gets no row here.
    appendAddOn(16, EffectAddOnIds::flanger(), EffectAddOnIds::kChorusEditor);
    appendAddOn(19, EffectAddOnIds::phaserMono(), EffectAddOnIds::kChorusEditor);
    appendAddOn(20, EffectAddOnIds::phaserStereo(), EffectAddOnIds::kChorusEditor);
}

void EffectParamChorus::voiceMode(bool voice)
{
    EffectParamSystemDetail::showMode(this, voice);
}

EffectParamReverb::EffectParamReverb(QWidget* parent) : EffectParamSuperClass(parent)
{
    EffectParamSystemDetail::showMode(this, false);
    effectTitleLabel->setBackgroundPixmap(EffectParamSystemDetail::picture(
        ":/img/editor/frul_bar_efc_rev.png", EffectParamSystemDetail::kTitleSize));
    setElement(QStringLiteral("00kMultiReverbParam16"));
    appendAddOn(1, EffectAddOnIds::reverbHall(), EffectAddOnIds::kReverbEditor);
    appendAddOn(4, EffectAddOnIds::reverbRoom(), EffectAddOnIds::kReverbEditor);
}

void EffectParamReverb::voiceMode(bool voice)
{
    EffectParamSystemDetail::showMode(this, voice);
}

EffectParamMaster::EffectParamMaster(QWidget* parent) : EffectParamSuperClass(parent)
{
    using namespace EffectParamSystemDetail;
    // No picture of its own: the parent frame shows through.
    setBackgroundPixmap(QPixmap());
    // Sets the knob frame directly, because showMode would also give the panel a background.
    effectParamBackground->setBackgroundPixmap(picture(kMultiKnobImage, kFrameSize));
    effectAddOnBackground->setBackgroundPixmap(
        picture(":/img/editor/frul_bak_efc_detail_mul_pvx.png", kFrameSize));
    setElement(QStringLiteral("00kMultiMasterEffectParam16"));
    // A single row: of the master types, only type 2 is mapped here.
    appendAddOn(2, EffectAddOnIds::comp376(), EffectAddOnIds::kMasterEditor);
}
