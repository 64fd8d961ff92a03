/*
 * Sets up the shared parameter panel for one insertion block of a part and re-targets it when the
 * part or block changes. The constructor names the parameter element and registers the effect
 * types that open an editor of their own; other types use the knobs. setPartBlock stores the
 * target, binds the panel through the memory API and has the base class refresh, which calls back
 * into assignAddOn for an embedded editor.
 */
#include "effects/EffectParamPartInsertion.h"

#include <QPixmap>

#include "effects/EffectAddOnIds.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/Express.h"
#include "widgets/Skins.h"

namespace EffectParamPartInsertionDetail
{

const char* const kTitleBlockA = ":/img/editor/frul_bar_efc_ins_a.png";
const char* const kTitleBlockB = ":/img/editor/frul_bar_efc_ins_b.png";

const QSize kPanelSize(503, 194);
const QSize kFrameSize(375, 180);
const QSize kTitleSize(498, 13);

// A picture of the program's resources; missing art shows the placeholder of its size.
QPixmap picture(const char* path, QSize size)
{
    return NS_Widgets::skinPixmap(QString::fromLatin1(path), size);
}

} // namespace EffectParamPartInsertionDetail

EffectParamPartInsertion::EffectParamPartInsertion(QWidget* parent) : EffectParamSuperClass(parent)
{
    using namespace EffectParamPartInsertionDetail;
    setBackgroundPixmap(picture(":/img/editor/frul_bak_efc_detail_par_com.png", kPanelSize));
    effectParamBackground->setBackgroundPixmap(
        picture(":/img/editor/frul_bak_efc_detail_par_knob.png", kFrameSize));
    effectTitleLabel->setBackgroundPixmap(picture(kTitleBlockA, kTitleSize));
    setElement(QStringLiteral("FCkVoiceInsertionBlockParam16"));
    const int entry = EffectAddOnIds::kPartInsertionEditor;
    // The first argument is matched against the type pop-up's value: 17 opens the flanger editor,
    // while a value without a row here, such as 18, gets the knobs.
    appendAddOn(17, EffectAddOnIds::flanger(), entry);
    appendAddOn(21, EffectAddOnIds::phaserMono(), entry);
    appendAddOn(22, EffectAddOnIds::phaserStereo(), entry);
    appendAddOn(32, EffectAddOnIds::comp376(), EffectAddOnIds::kCompPartInsertionEditor);
    appendAddOn(35, EffectAddOnIds::wahAuto(), entry);
    appendAddOn(36, EffectAddOnIds::wahTouch(), entry);
    appendAddOn(37, EffectAddOnIds::wahPedal(), entry);
    appendAddOn(48, EffectAddOnIds::eq501(), entry);
}

EffectParamPartInsertion::~EffectParamPartInsertion() = default;

void EffectParamPartInsertion::setPartBlock(int newPart, int newBlock)
{
    using namespace EffectParamPartInsertionDetail;
    if (newPart == part && newBlock == block)
        return;
    if (newBlock != block)
    {
        block = newBlock;
        if (block == 0 || block == 1)
            effectTitleLabel->setBackgroundPixmap(
                picture(block == 1 ? kTitleBlockB : kTitleBlockA, kTitleSize));
    }
    // Part and block must both be stored before the binding below, since a type change it causes
    // runs typeChange at once and assignAddOn then reads them.
    part = newPart;
    if (memAPI)
    {
        // Re-binding changes the type pop-up's value: such a type change acts at once, not after the pause.
        assigning = true;
        memAPI->MAPI_assignServerPartBlock(this, part, block);
        assigning = false;
    }
    // Needed even after the binding: if both blocks have the same type, the pop-up's value does
    // not change and no signal would refresh the names or the editor.
    typeChange();
}

void EffectParamPartInsertion::assignAddOn()
{
    if (memAPI && addOnEditor)
        memAPI->MAPI_assignServerPartBlock(addOnEditor.data(), part, block);
}
