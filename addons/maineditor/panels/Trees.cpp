/*
 * Shared base of the page trees: it lays out a tab with page buttons, holds the selected, compare
 * and voice flags, and reacts to a page choice. A click on a page button runs pageChosen, which
 * records the page and then directs the window. Edit flags take two steps: watchEditFlags creates
 * the notifiers, and showEditFlags reads their values whenever it is called for a page.
 */
#include "panels/Trees.h"

#include <QPushButton>

#include <algorithm>

#include "effects/MultiCommonEffect.h"
#include "effects/MultiCommonMasterFXEQ.h"
#include "effects/PartCommonEffect.h"
#include "maineditor/Editor.h"
#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "pages/ElementAll.h"
#include "pages/ElementAmplitudeLevelPanAEG.h"
#include "pages/ElementAmplitudeScale.h"
#include "pages/ElementFilterScale.h"
#include "pages/ElementFilterTypeFEG.h"
#include "pages/ElementLFOEQ.h"
#include "pages/ElementOscillatorPitch.h"
#include "pages/MultiCommonControllerAssign.h"
#include "pages/MultiCommonMicroTuning.h"
#include "pages/MultiCommonMultiName.h"
#include "pages/PartCommonArpeggiator.h"
#include "pages/PartCommonControlSet.h"
#include "pages/PartCommonGeneral.h"
#include "pages/PartCommonLFO.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"
#include "widgets/Express.h"

#include "panels/TreeLayout.h"

CPageTree::CPageTree(QWidget* parent, MainEditorIEditorExtensions* window, const QString& name,
                     const QStringList& pages)
    : CBgFrame(parent), m_window(window)
{
    using namespace PageTrees_cpp;
    setObjectName(name);
    resize(kTreeWidth, kTreeHeight);
    m_editFilter = new CEditEventFilter(window, this);
    m_otherFilter = new CTreeOtherEventFilter(window, this);
    m_radioFilter = new CTreeRadioEventFilter(window, this);
    installEventFilter(m_otherFilter);
    auto* tab = new QPushButton(name, this);
    tab->setObjectName(QStringLiteral("tab"));
    // The width is measured back from the page buttons' right edge, so the tab ends flush with
    // them even though it starts at its own x.
    tab->setGeometry(kTabX, kTabY, kButtonX + kButtonWidth - kTabX, kButtonHeight);
    m_buttons.append(tab);
    for (int page = 0; page < pages.size(); ++page)
    {
        auto* button = new QPushButton(pages[page], this);
        button->setObjectName(QStringLiteral("page%1").arg(page));
        button->setCheckable(true);
        // Exclusive among the buttons of this parent, so checking one page unchecks the one
        // before; the tab is not checkable and stays out of this.
        button->setAutoExclusive(true);
        // Row 0 belongs to the tab, so page 0 sits one button height below it and page 2 three.
        // The list has the same shift: page n is m_buttons[n + 1].
        button->setGeometry(kButtonX, kTabY + (page + 1) * kButtonHeight, kButtonWidth, kButtonHeight);
        // clicked also fires for the page already checked, so choosing it again repeats the whole
        // choice; setChecked from code does not get here.
        connect(button, &QPushButton::clicked, this, [this, page] { pageChosen(page); });
        m_buttons.append(button);
    }
    for (QPushButton* button : m_buttons)
        button->installEventFilter(m_radioFilter);
}

// Leaves m_buttons empty and the size and object name unset.
CPageTree::CPageTree(QWidget* parent, MainEditorIEditorExtensions* window)
    : CBgFrame(parent), m_window(window)
{
    m_editFilter = new CEditEventFilter(window, this);
    m_otherFilter = new CTreeOtherEventFilter(window, this);
    m_radioFilter = new CTreeRadioEventFilter(window, this);
    installEventFilter(m_otherFilter);
}

CPageTree::~CPageTree() = default;

void CPageTree::selected(bool on)
{
    m_selected = on;
    setVisible(on);
}

void CPageTree::compareMode(bool on)
{
    m_compare = on;
}

// Only stores the mode; a multi flag already on show changes at the next showEditFlags.
void CPageTree::voiceMode(bool on)
{
    m_voiceMode = on;
}

void CPageTree::watchEditFlags(R7QIMemAPI* memApi)
{
    m_editFlagAll = CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkEditFlag/kAll"), 0,
                                            SLOT(updateEditFlag()), m_editFlagAll);
    m_editFlagGlobal = CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkEditFlag/kGlobal"), 0,
                                               SLOT(updateEditFlag()), m_editFlagGlobal);
    m_editFlagMulti = CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkEditFlag/kMulti"), 0,
                                              SLOT(updateEditFlag()), m_editFlagMulti);
}

void CPageTree::showEditFlags(CEditor* page) const
{
    if (!page || !m_editFlagAll || !m_editFlagGlobal || !m_editFlagMulti)
        return;
    page->fileEditFlag()->setVisible(m_editFlagAll->getValue() != 0);
    page->globalEditFlag()->setVisible(m_editFlagGlobal->getValue() != 0);
    page->multiEditFlag()->setVisible(m_editFlagMulti->getValue() != 0 && !isVoiceMode());
}

void CPageTree::pageChosen(int page)
{
    // Recorded before the window check, so selectedPage() is right even for a tree without a
    // window.
    m_page = page;
    if (!m_window)
        return;
    m_window->setCopyFocus(2);
    m_window->screenSlide(true, MainEditorIEditorExtensions::AreaEdit);
}
