#include "effects/EffectParamSystem.h"

#include <QPixmap>

#include "effects/EffectAddOnIds.h"
#include "widgets/Express.h"

namespace EffectParamSystemDetail
{

const char* const kMultiPanelImage = ":/img/editor/frul_bak_efc_detail_mul_com.png";
const char* const kMultiKnobImage = ":/img/editor/frul_bak_efc_detail_mul_knob.png";
const char* const kVoicePanelImage = ":/img/editor/frul_bak_efc_detail_par_com.png";
const char* const kVoiceKnobImage = ":/img/editor/frul_bak_efc_detail_par_knob.png";

void showMode(EffectParamSuperClass* panel, bool voice)
{
    panel->setBackgroundPixmap(QPixmap(QString::fromLatin1(voice ? kVoicePanelImage : kMultiPanelImage)));
    panel->effectParamBackground->setBackgroundPixmap(
        QPixmap(QString::fromLatin1(voice ? kVoiceKnobImage : kMultiKnobImage)));
}

} // namespace EffectParamSystemDetail

EffectParamChorus::EffectParamChorus(QWidget* parent) : EffectParamSuperClass(parent)
{
    EffectParamSystemDetail::showMode(this, false);
    effectTitleLabel->setBackgroundPixmap(QPixmap(QStringLiteral(":/img/editor/frul_bar_efc_cho.png")));
    setElement(QStringLiteral("00kMultiChorusParam16"));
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
    effectTitleLabel->setBackgroundPixmap(QPixmap(QStringLiteral(":/img/editor/frul_bar_efc_rev.png")));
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
    setBackgroundPixmap(QPixmap());
    effectParamBackground->setBackgroundPixmap(
        QPixmap(QString::fromLatin1(EffectParamSystemDetail::kMultiKnobImage)));
    effectAddOnBackground->setBackgroundPixmap(
        QPixmap(QStringLiteral(":/img/editor/frul_bak_efc_detail_mul_pvx.png")));
    setElement(QStringLiteral("00kMultiMasterEffectParam16"));
    appendAddOn(2, EffectAddOnIds::comp376(), EffectAddOnIds::kMasterEditor);
}
