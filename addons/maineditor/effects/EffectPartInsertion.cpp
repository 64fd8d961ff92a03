/*
 * Keeps the effect selector buttons in step with the insertion panel and its current face. Both
 * setVisible and updateInsertionVocoder read the stack's index: 0 goes with the A and B selectors,
 * 1 with the vocoder's, and any other index leaves all three alone. This is done by hand because
 * selectors moved onto the owning page no longer hide with the panel.
 */
#include "effects/EffectPartInsertion.h"

#include <QPixmap>

#include "widgets/OnOffButton.h"
#include "widgets/Skins.h"

namespace EffectPartInsertionDetail
{

const QSize kFaceSize(139, 195);

} // namespace EffectPartInsertionDetail

EffectPartInsertion::EffectPartInsertion(QWidget* parent) : CBgFrame(parent)
{
    setupUi(this);
    // Direct, so the selectors have changed before the stack's signal returns.
    connect(stackInsertionVocoder, SIGNAL(currentChanged(int)), this, SLOT(updateInsertionVocoder()),
            Qt::DirectConnection);
}

EffectPartInsertion::~EffectPartInsertion() = default;

void EffectPartInsertion::setVisible(bool visible)
{
    // Comes first: it sets the hidden flag that updateInsertionVocoder reads later.
    CBgFrame::setVisible(visible);
    switch (stackInsertionVocoder->currentIndex())
    {
    case 1:
        selectInsertionEffectA->hide();
        selectInsertionEffectB->hide();
        selectVocoder->setVisible(visible);
        if (visible)
            selectVocoder->raise();
        break;
    case 0:
        selectInsertionEffectA->setVisible(visible);
        selectInsertionEffectB->setVisible(visible);
        if (visible)
        {
            selectInsertionEffectA->raise();
            selectInsertionEffectB->raise();
        }
        selectVocoder->hide();
        break;
    default:
        break;
    }
}

void EffectPartInsertion::updateInsertionVocoder()
{
    // The panel's own flag, not whether its window shows: a page not on screen yet still decides.
    const bool shown = !isHidden();
    // Same choice as in setVisible, but without raising, so the stacking order stays as it was.
    switch (stackInsertionVocoder->currentIndex())
    {
    case 1:
        selectInsertionEffectA->hide();
        selectInsertionEffectB->hide();
        selectVocoder->setVisible(shown);
        break;
    case 0:
        selectInsertionEffectA->setVisible(shown);
        selectInsertionEffectB->setVisible(shown);
        selectVocoder->hide();
        break;
    default:
        break;
    }
}

void EffectPartInsertion::voiceMode(bool voice)
{
    vocoderBackground->setBackgroundPixmap(
        NS_Widgets::skinPixmap(voice ? QStringLiteral(":/img/editor/frul_bak_ins_vcd_voi_com.png")
                                     : QStringLiteral(":/img/editor/frul_bak_ins_vcd_par_com.png"),
                               EffectPartInsertionDetail::kFaceSize));
}
