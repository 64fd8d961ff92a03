/*
 * Holds the two widgets of the A/D input's insertion: the panel with the selectors and types of
 * blocks A and B, and the parameter panel that follows one of these blocks. The parameter panel
 * registers its modelled editors when it is built, and setBlock later binds its knobs through the
 * memory API. assignAddOn binds an open modelled editor to that same block, so the block number
 * has to be stored before any binding is made.
 */
#include "effects/EffectADInsertion.h"

#include <QPixmap>

#include "effects/EffectAddOnIds.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/ValuePopup.h"

namespace EffectADInsertion_cpp
{

const char* const kTitleBlockA = ":/img/editor/frul_bar_efc_ins_a.png";
const char* const kTitleBlockB = ":/img/editor/frul_bar_efc_ins_b.png";

// The audio-input entries of the modelled editors: the flanger and the phasers have theirs third, the
// compressor, the wahs and the EQ second.
constexpr int kModulationEntry = 3;
constexpr int kDynamicsEntry = 2;

} // namespace EffectADInsertion_cpp

EffectADInsertion::EffectADInsertion(QWidget* parent) : CBgFrame(parent)
{
    setupUi(this);
}

EffectADInsertion::~EffectADInsertion()
{
    // Open lists are closed while the panel is whole: closing one puts its spin part back into the panel.
    const QList<CVPopup*> popups = findChildren<CVPopup*>();
    for (CVPopup* popup : popups)
        popup->popupClose();
}

void EffectADInsertion::setVisible(bool visible)
{
    // The selectors may have another parent than this panel, so hiding the panel alone would leave
    // them on the page.
    selectInsertionEffectA->setVisible(visible);
    selectInsertionEffectB->setVisible(visible);
    CBgFrame::setVisible(visible);
    if (visible)
    {
        // Showing the panel could leave it above its selectors where they are siblings, so they
        // are brought to the front afterwards.
        selectInsertionEffectA->raise();
        selectInsertionEffectB->raise();
    }
}

EffectParamADInsertion::EffectParamADInsertion(QWidget* parent) : EffectParamSuperClass(parent)
{
    using namespace EffectADInsertion_cpp;
    setBackgroundPixmap(QPixmap(QStringLiteral(":/img/editor/frul_bak_efc_detail_mul_com.png")));
    effectParamBackground->setBackgroundPixmap(
        QPixmap(QStringLiteral(":/img/editor/frul_bak_efc_detail_mul_knob.png")));
    // The title starts with A although no block is set yet; block is still -1, so a first
    // setBlock(0) does its full work.
    effectTitleLabel->setBackgroundPixmap(QPixmap(QString::fromLatin1(kTitleBlockA)));
    setElement(QStringLiteral("FDkMultiInsertionBlockParam16"));
    appendAddOn(17, EffectAddOnIds::flanger(), kModulationEntry);
    appendAddOn(21, EffectAddOnIds::phaserMono(), kModulationEntry);
    appendAddOn(22, EffectAddOnIds::phaserStereo(), kModulationEntry);
    appendAddOn(32, EffectAddOnIds::comp376(), kDynamicsEntry);
    appendAddOn(35, EffectAddOnIds::wahAuto(), kDynamicsEntry);
    appendAddOn(36, EffectAddOnIds::wahTouch(), kDynamicsEntry);
    appendAddOn(37, EffectAddOnIds::wahPedal(), kDynamicsEntry);
    appendAddOn(48, EffectAddOnIds::eq501(), kDynamicsEntry);
}

EffectParamADInsertion::~EffectParamADInsertion() = default;

void EffectParamADInsertion::setBlock(int newBlock)
{
    using namespace EffectADInsertion_cpp;
    if (newBlock == block)
        return;
    block = newBlock;
    // Another number leaves the title as it is, but it is still stored and bound below.
    if (block == 0 || block == 1)
        effectTitleLabel->setBackgroundPixmap(
            QPixmap(QString::fromLatin1(block == 1 ? kTitleBlockB : kTitleBlockA)));
    if (!memAPI)
        return;
    // The flag is up only during the binding, so that values arriving through it can be told from
    // a type change.
    assigning = true;
    memAPI->MAPI_assignServerBlock(this, block);
    assigning = false;
}

void EffectParamADInsertion::assignAddOn()
{
    // With no modelled editor open there is nothing to bind; the knobs are bound by setBlock.
    if (memAPI && addOnEditor)
        memAPI->MAPI_assignServerBlock(addOnEditor.data(), block);
}
