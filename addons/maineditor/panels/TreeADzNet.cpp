/*
 * Creates the tree's single effect page when the window allows it and keeps that page in step with
 * the tree's part, compare mode and chosen effect block. The constructor tries to create the page
 * and selected tries again, so the forwarding methods test the page pointer before using it. The
 * tree's own fields remember what a page made late must catch up on, which createADzNetEffect and
 * initializeEditor then apply.
 */
#include "panels/TreeADzNet.h"

#include "effects/ADzNetEffect.h"
#include "maineditor/Editor.h"
#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/Skins.h"

TreeADzNet::TreeADzNet(QWidget* parent, MainEditorIEditorExtensions* window)
    : CPageTree(parent, window), mainEditor(window)
{
    setupUi(this);
    // Missing art shows as a placeholder of its size.
    setBackgroundPixmap(
        NS_Widgets::skinPixmap(QStringLiteral(":/img/center/frul_bak_inf_ad_znet.png"), QSize(203, 419)));
    if (mainEditor)
    {
        // Queued, so the slide starts from the event loop after the press has been handled, not in
        // the middle of it.
        connect(selectADzNet, SIGNAL(pressed()), mainEditor, SLOT(screenSlide()), Qt::QueuedConnection);
        connect(selectADzNetEffect, SIGNAL(pressed()), mainEditor, SLOT(screenSlide()), Qt::QueuedConnection);
    }
    selectADzNet->installEventFilter(radioFilter());
    selectADzNetEffect->installEventFilter(radioFilter());
    createADzNetEffect();
    m_currentEditor = m_aDzNetEffect.data();
}

TreeADzNet::~TreeADzNet()
{
    // The page was constructed with the window, not this tree, so it is deleted explicitly. The
    // guarded pointer is null if the page is already gone, and deleting null does nothing.
    delete m_aDzNetEffect.data();
}

ADzNetEffect* TreeADzNet::aDzNetEffect() const
{
    return m_aDzNetEffect;
}

void TreeADzNet::createADzNetEffect()
{
    // Makes repeated calls harmless: an existing page is kept, and a refusal by the window leaves
    // the pointer null for a later try.
    if (m_aDzNetEffect || !mainEditor || !mainEditor->checkCreateEditor())
        return;
    auto* page = new ADzNetEffect(mainEditor);
    m_aDzNetEffect = page;
    initializeEditor(page);
    page->effectSelect(static_cast<EffectSelect>(m_effectSelect));
}

void TreeADzNet::initializeEditor(CPartEditor* page)
{
    NS_Utilities::adjustFont(page);
    mainEditor->eventFilterInstall(page, editFilter());
    // With no API held yet the page stays unbound, and initialize hands the API over later.
    if (m_memApi)
    {
        page->initialize(m_memApi);
        page->setPart(m_part);
    }
    updateEditFlag();
    // compareMode ignores an unchanged state, so a page created during a compare has to be told
    // here.
    if (isCompareMode())
        page->compareMode(true);
}

void TreeADzNet::initialize(R7QIMemAPI* memApi)
{
    CPageTree::initialize(memApi);
    if (!memApi)
        return;
    if (m_aDzNetEffect)
        m_aDzNetEffect->initialize(memApi);
    watchEditFlags(memApi);
    updateEditFlag();
}

void TreeADzNet::refresh()
{
    if (m_aDzNetEffect)
        m_aDzNetEffect->refresh();
}

void TreeADzNet::saveState(KeepState& state) const
{
    // The page knows the current choice; the stored value stands in only while there is no page.
    state.effectSelect =
        m_aDzNetEffect ? static_cast<int>(m_aDzNetEffect->currentSelection()) : m_effectSelect;
}

void TreeADzNet::loadState(const KeepState& state)
{
    if (state.effectSelect == m_effectSelect || state.effectSelect < kEffectSelectA ||
        state.effectSelect > kEffectSelectReverb)
        return;
    m_effectSelect = state.effectSelect;
    if (m_aDzNetEffect)
        m_aDzNetEffect->effectSelect(static_cast<EffectSelect>(m_effectSelect));
}

void TreeADzNet::setPart(int part)
{
    // The part starts at -1, so the first real part, 0 included, gets through to the page.
    if (part == m_part)
        return;
    m_part = part;
    if (m_aDzNetEffect)
        m_aDzNetEffect->setPart(part);
}

void TreeADzNet::compareMode(bool on)
{
    if (on == isCompareMode())
        return;
    CPageTree::compareMode(on);
    if (m_aDzNetEffect)
        m_aDzNetEffect->compareMode(on);
}

void TreeADzNet::voiceMode(bool on)
{
    CPageTree::voiceMode(on);
    updateEditFlag();
}

void TreeADzNet::selected(bool checked)
{
    if (checked)
    {
        CPageTree::selected(true);
        repaint();
        if (!mainEditor)
            return;
        createADzNetEffect();
        m_currentEditor = m_aDzNetEffect.data();
        mainEditor->edit(m_currentEditor);
        return;
    }
    // Records the block before the tree hides, so a page created later opens on it.
    if (m_aDzNetEffect)
        m_effectSelect = m_aDzNetEffect->currentSelection();
    CPageTree::selected(false);
}

void TreeADzNet::updateEditFlag()
{
    showEditFlags(m_currentEditor);
}
