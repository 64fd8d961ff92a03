/*
 * Stacks three page trees in one place and shows the one that belongs to the area being edited,
 * next to an info text that can be switched on and off. setMultiCommon, setPart and setADzNet all
 * end in switchTo, which shows one tree, hides the others and remembers the index. Compare mode,
 * voice mode, refresh and state go to all three trees, whichever is visible, while copy and paste
 * reach only the part tree. The info switch is mirrored in the preferences.
 */
#include "panels/TreeAndInfo.h"

#include <QSettings>

#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/Helpers.h"
#include "widgets/Captions.h"
#include "widgets/Skins.h"

namespace TreeAndInfoPanel_cpp
{

// All three trees share this position, since only one is meant to be visible at a time.
constexpr int kTreeX = 0;
constexpr int kTreeY = 31;

// A strip of sub-pictures in the colour of missing art, for a switch whose picture is missing.
QPixmap stripPlaceholder(const QSize& cell, int rows, int columns)
{
    // At least one row and column, because a count of 0 would give an empty picture. A 20 x 10
    // cell with 2 rows and 3 columns gives 60 x 20.
    QPixmap picture(cell.width() * std::max(columns, 1), cell.height() * std::max(rows, 1));
    picture.fill(NS_Widgets::missingSkinColour());
    return picture;
}

} // namespace TreeAndInfoPanel_cpp

TreeAndInfo::TreeAndInfo(QWidget* parent, MainEditorIEditorExtensions* window)
    : CBgFrame(parent), mainEditor(window)
{
    using namespace TreeAndInfoPanel_cpp;
    setupUi(this);
    setBackgroundPixmap(
        NS_Widgets::skinPixmap(QStringLiteral(":/img/center/frul_bak_inf.png"), QSize(203, 540)));
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Fills in only a button that has neither kind of picture, so art that did load is kept.
    for (COnOffButton* button : {slideScreenButton, infoButton})
        if (button->combinedImage().isNull() && button->staticPixmap().isNull())
            button->setCombinedImage(
                stripPlaceholder(button->size(), button->nSubImages(), button->nImageCategories()));

    treeMultiCommon = new TreeMultiCommon(this, window);
    treeMultiCommon->move(kTreeX, kTreeY);
    treePart = new TreePart(this, window);
    treePart->move(kTreeX, kTreeY);
    treeADzNet = new TreeADzNet(this, window);
    treeADzNet->move(kTreeX, kTreeY);
    // No tree is shown until the window selects an area.
    treeMultiCommon->hide();
    treePart->hide();
    treeADzNet->hide();

    // Connected before initialize restores the switch, so the restored state reaches the info text
    // through the same slot as a click.
    connect(infoButton, &QAbstractButton::toggled, this, &TreeAndInfo::infoVisible);
    // The names of the edit-mode switch and the info switch, over the trees made above.
    NS_Widgets::CCaptionLayer::install(this);

    treeOtherEventFilter = new CTreeOtherEventFilter(window, this);
    if (window)
        installEventFilter(treeOtherEventFilter);
}

TreeAndInfo::~TreeAndInfo()
{
    // Without a window the filter was never installed; Qt ignores the removal in that case.
    removeEventFilter(treeOtherEventFilter);
    delete treeOtherEventFilter;
    treeOtherEventFilter = nullptr;
}

void TreeAndInfo::initialize(R7QIMemAPI* api)
{
    // Stored before the switch is restored below, because infoVisible reads it.
    memApi = api;
    if (!memApi)
        return;
    (void)memApi->MAPI_assignServer(slideScreenButton, -1, -1, -1);
    treeMultiCommon->initialize(memApi);
    treePart->initialize(memApi);
    treeADzNet->initialize(memApi);
    // If this changes the switch, infoVisible runs, finds the preference already equal and stops
    // before writing anything back.
    if (IPrefsQuery* prefs = memApi->MAPI_prefs())
        infoButton->setChecked(prefs->getProperty(InfoVisiblePreference).toInt() != 0);
}

void TreeAndInfo::refresh()
{
    treeMultiCommon->refresh();
    treePart->refresh();
    treeADzNet->refresh();
}

void TreeAndInfo::forceUpdatesEnabled()
{
    treeMultiCommon->setUpdatesEnabled(true);
    treePart->setUpdatesEnabled(true);
    treeADzNet->setUpdatesEnabled(true);
}

// Turns the chosen tree on first, then the rest off: for 1, the part tree comes on, then 0 and 2
// go off. Any index besides 0 and 1 lands on the audio-input tree, so callers pass only 0 to 2.
void TreeAndInfo::selectTree(int tree)
{
    auto select = [this](int which, bool on)
    {
        if (which == 0)
            treeMultiCommon->selected(on);
        else if (which == 1)
            treePart->selected(on);
        else
            treeADzNet->selected(on);
    };
    select(tree, true);
    for (int other = 0; other < 3; ++other)
        if (other != tree)
            select(other, false);
}

void TreeAndInfo::switchTo(int tree)
{
    // Choosing the tree already selected changes nothing, so the copy area keeps its place.
    if (m_selectedTree == tree)
        return;
    selectTree(tree);
    // Set before the menu update, because canCopy and canPaste answer from this index.
    m_selectedTree = tree;
    if (mainEditor)
    {
        mainEditor->setCopyFocus(2);
        mainEditor->updateMenuEnable(false);
    }
}

void TreeAndInfo::setMultiCommon()
{
    switchTo(0);
}

void TreeAndInfo::setPart(int part)
{
    // Bound before the switch, so the tree already has its part when it appears. It also has to
    // stand outside switchTo, which returns at once when the part tree is already selected and
    // only the part changes.
    treePart->setPart(part);
    switchTo(1);
}

void TreeAndInfo::setADzNet(int part)
{
    treeADzNet->setPart(part);
    switchTo(2);
}

void TreeAndInfo::compareMode(bool on)
{
    treeMultiCommon->compareMode(on);
    treePart->compareMode(on);
    treeADzNet->compareMode(on);
}

void TreeAndInfo::voiceMode(bool on)
{
    treeMultiCommon->voiceMode(on);
    treePart->voiceMode(on);
    treeADzNet->voiceMode(on);
}

void TreeAndInfo::arpeggioLibraryOpen(bool on)
{
    treePart->arpeggioLibraryOpen(on);
}

void TreeAndInfo::waveLibraryOpen(bool on, int element)
{
    treePart->waveLibraryOpen(on, element);
}

void TreeAndInfo::infoVisible(bool on)
{
    // The text follows the switch even without an API or preferences; only the saving below is
    // dropped then.
    info->setVisible(on);
    if (!memApi)
        return;
    IPrefsQuery* prefs = memApi->MAPI_prefs();
    if (!prefs)
        return;
    // Compares as on or off, so a stored 1 with the switch on causes no write.
    if ((prefs->getProperty(InfoVisiblePreference).toInt() != 0) == on)
        return;
    (void)prefs->setProperty(InfoVisiblePreference, QVariant(on ? 1 : 0));
    QSettings settings(QSettings::UserScope, QLatin1String(NS_Utilities::settingsOrganization()),
                       QStringLiteral("TarnlowEditor"));
    (void)prefs->setDefaultPreferences(settings);
}

void TreeAndInfo::saveState(KeepState& state) const
{
    state.selectedTree = m_selectedTree;
    treeMultiCommon->saveState(state.multiCommon);
    treePart->saveState(state.part);
    treeADzNet->saveState(state.adzNet);
}

void TreeAndInfo::loadState(const KeepState& state)
{
    // The trees take their records before one of them is shown, so it appears with its restored
    // settings.
    treeMultiCommon->loadState(state.multiCommon);
    treePart->loadState(state.part);
    treeADzNet->loadState(state.adzNet);
    m_selectedTree = state.selectedTree;
    // Showing a tree moves the copy area to it; a restored record leaves that to the window.
    const int copyFocus = mainEditor ? mainEditor->getCopyFocus() : 0;
    // An index outside 0 to 2 is kept but shows no tree, and the next switchTo with a real index
    // then goes ahead.
    if (m_selectedTree >= 0 && m_selectedTree <= 2)
        selectTree(m_selectedTree);
    if (mainEditor)
        mainEditor->setCopyFocus(copyFocus);
}

bool TreeAndInfo::canCopy() const
{
    // The other two trees have no copy or paste, so both queries answer false for them and doCopy
    // and doPaste do nothing.
    return m_selectedTree == 1 && treePart->canCopy();
}

bool TreeAndInfo::canPaste() const
{
    return m_selectedTree == 1 && treePart->canPaste();
}

void TreeAndInfo::doCopy()
{
    if (m_selectedTree == 1)
        treePart->doCopy();
}

void TreeAndInfo::doPaste()
{
    if (m_selectedTree == 1)
        treePart->doPaste();
}
