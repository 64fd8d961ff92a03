/*
 * Turns button presses, mode changes and loaded records into one current page for the main window.
 * A press or click goes through globalSettingsSelected or multiCommonSelected, which set the
 * button pictures, then editorSelected and choosePage, which draw the link, make the page if
 * needed and pass it to the window's edit. The checked buttons hold the choice while the tree is
 * not selected; selected(true) reads them to find the page. Pages sit in QPointers and are made on
 * construction or on first use, so code that walks them must expect gaps.
 */
#include "panels/TreeMultiCommon.h"

#include <QKeyEvent>

#include "effects/EffectSuperClass.h"
#include "effects/MultiCommonEffect.h"
#include "effects/MultiCommonMasterFXEQ.h"
#include "maineditor/Editor.h"
#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "pages/MultiCommonControllerAssign.h"
#include "pages/MultiCommonMicroTuning.h"
#include "pages/MultiCommonMultiName.h"
#include "panels/TreeLink.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"
#include "widgets/Express.h"
#include "widgets/NameEditor.h"
#include "widgets/RadioButton.h"
#include "widgets/Skins.h"

namespace TreeMultiCommon_cpp
{

const QString kImageFolder = QStringLiteral(":/img/center/");
const QString kMultiBackground = QStringLiteral(":/img/center/frul_bak_inf_mul_global.png");
const QString kVoiceBackground = QStringLiteral(":/img/center/frul_bak_inf_voi_global.png");
constexpr QSize kTreeSize(203, 419);
// A page button's strip: off and on, one above the other.
constexpr QSize kPageButtonStrip(139, 34);
constexpr QSize kTabStrip(28, 26);
// Pages in each group (global settings, multi common).
constexpr int kPagesPerGroup = 3;

// The first widget of class T among the descendants of widget, each child's own descendants before the child
// itself, the widget last; null when there is none.
template <class T> T* searchObject(QObject* widget)
{
    if (!widget)
        return nullptr;
    for (QObject* child : widget->children())
        if (T* found = searchObject<T>(child))
            return found;
    return qobject_cast<T*>(widget);
}

} // namespace TreeMultiCommon_cpp

TreeMultiCommon::TreeMultiCommon(QWidget* parent, MainEditorIEditorExtensions* window)
    : CPageTree(parent, window), mainEditor(window)
{
    using namespace TreeMultiCommon_cpp;
    setupUi(this);
    // Missing art shows as a placeholder of its size.
    setBackgroundPixmap(NS_Widgets::skinPixmap(kMultiBackground, kTreeSize));
    selectGlobalSettings->setCombinedImage(
        NS_Widgets::skinPixmap(kImageFolder + QStringLiteral("frul_nsw_inf_tab_on_g.png"), kTabStrip));
    selectMultiCommon->setCombinedImage(
        NS_Widgets::skinPixmap(kImageFolder + QStringLiteral("frul_nsw_inf_tab_on_m.png"), kTabStrip));

    // The overlay covers the whole tree from (0, 0), so the tree coordinates of the link's ends
    // are also the overlay's coordinates.
    m_linkOverlay = new CExpress(this);
    m_linkOverlay->setGeometry(QRect(0, 0, width(), height()));

    // Both master effect buttons share one picture. The names recorded here must match the
    // pictures first shown, because buttonStateChange derives the next file name from the recorded
    // one and ignores a button that has no entry.
    const std::pair<CRadioButton*, const char*> images[] = {
        {selectGlobalSettingsMasterFXEQ, "frul_txt_inf_mst_fx_eq_off.png"},
        {selectMultiCommonMasterFXEQ, "frul_txt_inf_mst_fx_eq_off.png"},
        {selectGlobalSettingsControllerAssign, "frul_txt_inf_cont_assi_off.png"},
        {selectGlobalSettingsMicroTuning, "frul_txt_inf_microtun_off.png"},
        {selectMultiCommonEffect, "frul_txt_inf_effect_off.png"},
        {selectMultiCommonMultiName, "frul_txt_inf_mulname_off.png"}};
    for (const auto& [pageButton, name] : images)
    {
        m_imageNames.insert(pageButton, QLatin1String(name));
        pageButton->setCombinedImage(
            NS_Widgets::skinPixmap(kImageFolder + QLatin1String(name), kPageButtonStrip));
    }

    for (CRadioButton* global : {selectGlobalSettings, selectGlobalSettingsMasterFXEQ,
                                 selectGlobalSettingsControllerAssign, selectGlobalSettingsMicroTuning})
    {
        // pressed() carries no state, so the slot runs with its default argument, true.
        // clicked(bool) passes the checked state, and false is ignored. One mouse click can
        // therefore choose a page twice; choosePage copes with the repeat.
        connect(global, SIGNAL(pressed()), this, SLOT(globalSettingsClicked()));
        connect(global, SIGNAL(clicked(bool)), this, SLOT(globalSettingsClicked(bool)));
    }
    for (CRadioButton* multi : {selectMultiCommon, selectMultiCommonEffect, selectMultiCommonMasterFXEQ,
                                selectMultiCommonMultiName})
    {
        connect(multi, SIGNAL(pressed()), this, SLOT(multiCommonClicked()));
        connect(multi, SIGNAL(clicked(bool)), this, SLOT(multiCommonClicked(bool)));
    }
    const QList<QAbstractButton*> tabsAndPages = {selectGlobalSettings,
                                                  selectMultiCommon,
                                                  selectGlobalSettingsMasterFXEQ,
                                                  selectGlobalSettingsControllerAssign,
                                                  selectGlobalSettingsMicroTuning,
                                                  selectMultiCommonEffect,
                                                  selectMultiCommonMasterFXEQ,
                                                  selectMultiCommonMultiName};
    if (mainEditor)
    {
        // Queued, so the window's slot runs from the event loop, after the direct connections
        // above have finished choosing the page.
        for (QAbstractButton* any : tabsAndPages)
            connect(any, SIGNAL(pressed()), mainEditor, SLOT(screenSlide()), Qt::QueuedConnection);
        connect(selectVoiceMode, SIGNAL(pressed()), mainEditor, SLOT(screenSlide()), Qt::QueuedConnection);
    }
    for (QAbstractButton* any : tabsAndPages)
        any->installEventFilter(radioFilter());
    // Qt asks the filter installed last first, so this tree's eventFilter sees a key before
    // radioFilter() does, and a key it consumes never gets there. Keep the order of these two
    // loops.
    for (QAbstractButton* any : tabsAndPages)
        any->installEventFilter(this);
    selectVoiceMode->installEventFilter(this);

    // Each call does nothing when the window refuses new pages; createPage tries again when the
    // page is chosen.
    createMultiCommonEffect();
    createMultiCommonMasterFXEQ();
    createMultiCommonControllerAssign();
    createMultiCommonMicroTuning();
    createMultiCommonMultiName();

    // voiceMode sets the background and which widgets are visible, and globalSettingsSelected then
    // lights the global group. Both need the picture names and buttons set up above.
    voiceMode(false);
    globalSettingsSelected(true);
}

TreeMultiCommon::~TreeMultiCommon()
{
    // A QPointer reads null once its page has been deleted elsewhere, and deleting null does
    // nothing, so no page is deleted twice.
    delete m_multiCommonEffect.data();
    delete m_multiCommonMasterFXEQ.data();
    delete m_multiCommonControllerAssign.data();
    delete m_multiCommonMicroTuning.data();
    delete m_multiCommonMultiName.data();
}

CRadioButton* TreeMultiCommon::button(Button which) const
{
    switch (which)
    {
    case ButtonGlobalMasterFXEQ:
        return selectGlobalSettingsMasterFXEQ;
    case ButtonControllerAssign:
        return selectGlobalSettingsControllerAssign;
    case ButtonMicroTuning:
        return selectGlobalSettingsMicroTuning;
    case ButtonMultiEffect:
        return selectMultiCommonEffect;
    case ButtonMultiMasterFXEQ:
        return selectMultiCommonMasterFXEQ;
    case ButtonMultiName:
        return selectMultiCommonMultiName;
    // ButtonCount and other values outside the table give null, which link turns into no line.
    default:
        return nullptr;
    }
}

CExpress* TreeMultiCommon::linkOverlay() const
{
    return m_linkOverlay;
}

// Pages not made yet or already deleted are left out, so callers can use each entry without a null
// test.
QList<CEditor*> TreeMultiCommon::pages() const
{
    QList<CEditor*> list;
    for (CEditor* page :
         {m_multiCommonEffect.data(), m_multiCommonMasterFXEQ.data(), m_multiCommonControllerAssign.data(),
          m_multiCommonMicroTuning.data(), m_multiCommonMultiName.data()})
        if (page)
            list.append(page);
    return list;
}

int TreeMultiCommon::pageEffectSelect() const
{
    // An existing effect page knows its own selection best, as the user may have changed it there.
    // m_effectSelect is the stand-by value for the time without a page.
    if (auto* effect = qobject_cast<EffectSuperClass*>(m_multiCommonEffect.data()))
        return effect->currentSelection();
    return m_effectSelect;
}

// --- pages ---------------------------------------------------------------------------------------------

void TreeMultiCommon::initializeEditor(CEditor* page)
{
    // Needs a window: the create methods test mainEditor before they call this.
    NS_Utilities::adjustFont(page);
    mainEditor->eventFilterInstall(page, editFilter());
    // A page made before the memory API is there gets it later, when initialize walks the pages.
    if (m_memApi)
        page->initialize(m_memApi);
    // This shows the flags of m_currentEditor, which during choosePage is still the page being
    // left; choosePage updates them again once the new page is current.
    updateEditFlag();
    // compareMode ignores a repeated call, so a page made while compare is running has to be told
    // here or it would miss it.
    if (isCompareMode())
        page->compareMode(true);
}

void TreeMultiCommon::prepareNameEditor(CEditor* page)
{
    // The name field keeps its own context menu.
    if (CNameEditor* name = TreeMultiCommon_cpp::searchObject<CNameEditor>(page))
        name->removeEventFilter(editFilter());
}

void TreeMultiCommon::createMultiCommonEffect()
{
    // An existing page is kept, so repeated calls are harmless. A page that was deleted reads as
    // null and is made again. The other create methods follow the same pattern.
    if (m_multiCommonEffect || !mainEditor || !mainEditor->checkCreateEditor())
        return;
    auto* page = new MultiCommonEffect(mainEditor);
    m_multiCommonEffect = page;
    initializeEditor(page);
    // A new page starts on the remembered effect block, which may have been loaded from a record
    // before the page existed.
    page->effectSelect(static_cast<EffectSelect>(m_effectSelect));
}

void TreeMultiCommon::createMultiCommonMasterFXEQ()
{
    if (m_multiCommonMasterFXEQ || !mainEditor || !mainEditor->checkCreateEditor())
        return;
    m_multiCommonMasterFXEQ = new MultiCommonMasterFXEQ(mainEditor);
    initializeEditor(m_multiCommonMasterFXEQ);
}

void TreeMultiCommon::createMultiCommonControllerAssign()
{
    if (m_multiCommonControllerAssign || !mainEditor || !mainEditor->checkCreateEditor())
        return;
    m_multiCommonControllerAssign = new MultiCommonControllerAssign(mainEditor);
    initializeEditor(m_multiCommonControllerAssign);
}

void TreeMultiCommon::createMultiCommonMicroTuning()
{
    if (m_multiCommonMicroTuning || !mainEditor || !mainEditor->checkCreateEditor())
        return;
    m_multiCommonMicroTuning = new MultiCommonMicroTuning(mainEditor);
    initializeEditor(m_multiCommonMicroTuning);
    // Must follow initializeEditor, which installs the edit filter; in the reverse order the name
    // field would end up with the filter still on it.
    prepareNameEditor(m_multiCommonMicroTuning);
}

void TreeMultiCommon::createMultiCommonMultiName()
{
    if (m_multiCommonMultiName || !mainEditor || !mainEditor->checkCreateEditor())
        return;
    m_multiCommonMultiName = new MultiCommonMultiName(mainEditor);
    initializeEditor(m_multiCommonMultiName);
    prepareNameEditor(m_multiCommonMultiName);
}

// --- groups and pages ------------------------------------------------------------------------------------

void TreeMultiCommon::globalSettingsSelected(bool checked)
{
    // Only the call that switched painting off switches it on again. The nested call for the other
    // group, and calls made from voiceMode, find it off already and leave it so, which avoids
    // painting half-changed buttons.
    const bool updating = updatesEnabled();
    if (updating)
        setUpdatesEnabled(false);
    if (checked)
    {
        // Darkens the other group. With false the partner method never calls back here, which ends
        // the mutual recursion.
        multiCommonSelected(false);
        selectGlobalSettings->setChecked(true);
        // Multi mode hides the global master effect button: controller assign stands in for it.
        if (!isVoiceMode() && selectGlobalSettingsMasterFXEQ->isChecked())
        {
            // voiceMode(false) takes the master effect button out of auto-exclusion, so checking
            // controller assign no longer clears it; the second line does that by hand.
            selectGlobalSettingsControllerAssign->setChecked(true);
            selectGlobalSettingsMasterFXEQ->setChecked(false);
        }
        // m_group still names the group being left, so the effect block can be saved before
        // choosePage moves on to another page.
        if (m_group == 1 && multiCommonEditor == MultiCommonEffectEditor && m_multiCommonEffect)
            m_effectSelect = pageEffectSelect();
    }
    buttonStateChange(selectGlobalSettingsMasterFXEQ, checked);
    buttonStateChange(selectGlobalSettingsControllerAssign, checked);
    buttonStateChange(selectGlobalSettingsMicroTuning, checked);
    if (updating)
        setUpdatesEnabled(true);
    if (!checked)
        return;
    // The checked button decides the page, not the button that was pressed. With none checked the
    // current page stays.
    if (selectGlobalSettingsMasterFXEQ->isChecked())
        editorSelected(GlobalSettingsMasterFXEQEditor);
    else if (selectGlobalSettingsControllerAssign->isChecked())
        editorSelected(GlobalSettingsControllerAssignEditor);
    else if (selectGlobalSettingsMicroTuning->isChecked())
        editorSelected(GlobalSettingsMicroTuningEditor);
}

void TreeMultiCommon::multiCommonSelected(bool checked)
{
    const bool updating = updatesEnabled();
    if (updating)
        setUpdatesEnabled(false);
    if (checked)
    {
        globalSettingsSelected(false);
        selectMultiCommon->setChecked(true);
        // Choosing another page inside this group passes here as well, so the block on show is
        // remembered before the effect page is left.
        if (m_group == 1 && multiCommonEditor == MultiCommonEffectEditor && m_multiCommonEffect)
            m_effectSelect = pageEffectSelect();
    }
    buttonStateChange(selectMultiCommonEffect, checked);
    buttonStateChange(selectMultiCommonMasterFXEQ, checked);
    buttonStateChange(selectMultiCommonMultiName, checked);
    if (updating)
        setUpdatesEnabled(true);
    if (!checked)
        return;
    if (selectMultiCommonEffect->isChecked())
        editorSelected(MultiCommonEffectEditor);
    else if (selectMultiCommonMasterFXEQ->isChecked())
        editorSelected(MultiCommonMasterFXEQEditor);
    else if (selectMultiCommonMultiName->isChecked())
        editorSelected(MultiCommonMultiNameEditor);
}

void TreeMultiCommon::globalSettingsClicked(bool checked)
{
    if (checked)
        globalSettingsSelected(true);
}

void TreeMultiCommon::multiCommonClicked(bool checked)
{
    if (checked)
        multiCommonSelected(true);
}

void TreeMultiCommon::editorSelected(GlobalSettingsEditor index)
{
    // While the tree is not selected neither the group nor the page is recorded; the checked
    // buttons carry the choice until selected(true) reads them.
    if (!isSelected())
        return;
    // Compared before the assignment below, which would otherwise hide the change. Choosing
    // controller assign a second time in the global group gives false, whereas arriving from the
    // multi-common group gives true even for the same index.
    const bool changed = m_group != 0 || globalSettingsEditor != index;
    globalSettingsEditor = index;
    choosePage(0, index, changed);
}

void TreeMultiCommon::editorSelected(MultiCommonEditor index)
{
    if (!isSelected())
        return;
    const bool changed = m_group != 1 || multiCommonEditor != index;
    multiCommonEditor = index;
    choosePage(1, index, changed);
}

// A page's button is its group's first button plus the page's place in the group.
static_assert(int(TreeMultiCommon::GlobalSettingsNone) == TreeMultiCommon_cpp::kPagesPerGroup &&
              int(TreeMultiCommon::MultiCommonNone) == TreeMultiCommon_cpp::kPagesPerGroup);
// The global group starts at 0, so its button and page values are equal.
static_assert(int(TreeMultiCommon::ButtonGlobalMasterFXEQ) ==
                  int(TreeMultiCommon::GlobalSettingsMasterFXEQEditor) &&
              int(TreeMultiCommon::ButtonControllerAssign) ==
                  int(TreeMultiCommon::GlobalSettingsControllerAssignEditor) &&
              int(TreeMultiCommon::ButtonMicroTuning) ==
                  int(TreeMultiCommon::GlobalSettingsMicroTuningEditor));
// The second group starts at 3: the master effect page, 1 in its group, has button 3 + 1 = 4.
// Changing the order of either enum without the other stops the build here.
static_assert(int(TreeMultiCommon::ButtonMultiEffect) ==
                  TreeMultiCommon_cpp::kPagesPerGroup + int(TreeMultiCommon::MultiCommonEffectEditor) &&
              int(TreeMultiCommon::ButtonMultiMasterFXEQ) ==
                  TreeMultiCommon_cpp::kPagesPerGroup + int(TreeMultiCommon::MultiCommonMasterFXEQEditor) &&
              int(TreeMultiCommon::ButtonMultiName) ==
                  TreeMultiCommon_cpp::kPagesPerGroup + int(TreeMultiCommon::MultiCommonMultiNameEditor));

void TreeMultiCommon::choosePage(int group, int index, bool changed)
{
    // From here on the live members describe the tree, so saveState stops answering from the
    // loaded record.
    m_recordPending = false;
    // A null current page also gets through: it was deleted or could not be made last time, so an
    // unchanged choice tries again.
    if (!m_currentEditor || changed)
    {
        m_group = group;
        using TreeMultiCommon_cpp::kPagesPerGroup;
        if (index >= 0 && index < kPagesPerGroup)
        {
            // For example, group 1 and index 2 give 1 * 3 + 2 = 5, the multi name button.
            const auto which = static_cast<Button>(group * kPagesPerGroup + index);
            link(group == 0 ? selectGlobalSettings : selectMultiCommon, button(which));
            m_currentEditor = createPage(which);
        }
        else
        {
            // Index 3, the none value of both enums, ends here: the old line is wiped and the
            // window is given no page.
            link(nullptr, nullptr);
            m_currentEditor = nullptr;
        }
    }
    if (mainEditor)
    {
        updateEditFlag();
        // Runs for an unchanged choice too, so pressing the active button hands the page to the
        // window again. The pointer may be null.
        mainEditor->edit(m_currentEditor);
    }
}

CEditor* TreeMultiCommon::createPage(Button which)
{
    switch (which)
    {
    // Both master effect buttons lead to one shared page. Moving between them keeps the page but
    // counts as a change, because the group differs, so the link is drawn anew.
    case ButtonGlobalMasterFXEQ:
    case ButtonMultiMasterFXEQ:
        createMultiCommonMasterFXEQ();
        return m_multiCommonMasterFXEQ;
    case ButtonControllerAssign:
        createMultiCommonControllerAssign();
        return m_multiCommonControllerAssign;
    case ButtonMicroTuning:
        createMultiCommonMicroTuning();
        return m_multiCommonMicroTuning;
    case ButtonMultiEffect:
        createMultiCommonEffect();
        return m_multiCommonEffect;
    case ButtonMultiName:
        createMultiCommonMultiName();
        return m_multiCommonMultiName;
    default:
        return nullptr;
    }
}

void TreeMultiCommon::buttonStateChange(CRadioButton* pageButton, bool on)
{
    if (!pageButton || !m_imageNames.contains(pageButton))
        return;
    // The recorded file name is the button's lit state. Switching on turns
    // frul_txt_inf_effect_off.png into frul_txt_inf_effect_on.png; a second call finds no "_off",
    // leaves the name equal and returns without loading a picture. Every occurrence is replaced,
    // so a new picture's name should hold "_on" or "_off" only as its state.
    const QString current = m_imageNames.value(pageButton);
    QString next = current;
    if (on)
        next.replace(QStringLiteral("_off"), QStringLiteral("_on"));
    else
        next.replace(QStringLiteral("_on"), QStringLiteral("_off"));
    if (next == current)
        return;
    pageButton->setCombinedImage(NS_Widgets::skinPixmap(TreeMultiCommon_cpp::kImageFolder + next,
                                                        TreeMultiCommon_cpp::kPageButtonStrip));
    m_imageNames.insert(pageButton, next);
}

void TreeMultiCommon::link(CRadioButton* from, CRadioButton* to)
{
    const NS_TreeLink::Ends ends = NS_TreeLink::draw(this, m_linkOverlay, from, to);
    m_linkFrom = ends.from;
    m_linkTo = ends.to;
}

// --- selection, modes, state --------------------------------------------------------------------------

void TreeMultiCommon::selected(bool checked)
{
    if (checked)
    {
        // The base class goes first, because editorSelected does nothing until isSelected() is
        // true.
        CPageTree::selected(true);
        // Voice mode has only the global group, whichever tab is checked. Otherwise the checked
        // tab decides.
        if (isVoiceMode())
            globalSettingsSelected(true);
        else if (selectGlobalSettings->isChecked())
            globalSettingsSelected(true);
        else if (selectMultiCommon->isChecked())
            multiCommonSelected(true);
        return;
    }
    // Remembers the effect block before the tree is left.
    if (multiCommonEditor == MultiCommonEffectEditor && m_multiCommonEffect)
        m_effectSelect = pageEffectSelect();
    CPageTree::selected(false);
}

void TreeMultiCommon::voiceMode(bool on)
{
    using namespace TreeMultiCommon_cpp;
    CPageTree::voiceMode(on);
    setUpdatesEnabled(false);
    // With no group active, the next editorSelected always counts as a change, so the page and
    // link are set up again even if the same page is chosen.
    m_group = 2;
    if (on)
    {
        setBackgroundPixmap(NS_Widgets::skinPixmap(kVoiceBackground, kTreeSize));
        selectVoiceMode->show();
        selectGlobalSettingsMultiCommon->hide();
        treeMultiCommonSelect->hide();
        selectGlobalSettingsMasterFXEQ->show();
        // In voice mode the visible master effect button joins its siblings, so checking one
        // clears the others.
        selectGlobalSettingsMasterFXEQ->setAutoExclusive(true);
        multiCommonSelected(true);
    }
    else
    {
        setBackgroundPixmap(NS_Widgets::skinPixmap(kMultiBackground, kTreeSize));
        selectGlobalSettingsMultiCommon->show();
        selectVoiceMode->hide();
        treeMultiCommonSelect->show();
        selectGlobalSettingsMasterFXEQ->hide();
        selectGlobalSettingsMasterFXEQ->setAutoExclusive(false);
    }
    setUpdatesEnabled(true);
    if (isSelected())
    {
        repaint();
        // The window's flag is raised only while the page is chosen again and then gets its
        // earlier value back, so a caller that had already set it keeps it.
        const bool keeping = mainEditor && mainEditor->getKeepLibraryOnSelect();
        if (mainEditor)
            mainEditor->setKeepLibraryOnSelect(true);
        selected(true);
        if (mainEditor)
            mainEditor->setKeepLibraryOnSelect(keeping);
    }
    updateEditFlag();
}

void TreeMultiCommon::compareMode(bool on)
{
    // A repeated call leaves the pages' masks as they are.
    if (on == isCompareMode())
        return;
    CPageTree::compareMode(on);
    // Only existing pages are reached; later ones learn the mode in initializeEditor.
    for (CEditor* page : pages())
        page->compareMode(on);
}

void TreeMultiCommon::refresh()
{
    for (CEditor* page : pages())
        page->refresh();
}

void TreeMultiCommon::initialize(R7QIMemAPI* memApi)
{
    CPageTree::initialize(memApi);
    if (!memApi)
        return;
    // Covers the pages made in the constructor, before the API was known.
    for (CEditor* page : pages())
        page->initialize(memApi);
    watchEditFlags(memApi);
    updateEditFlag();
}

void TreeMultiCommon::updateEditFlag()
{
    showEditFlags(m_currentEditor);
}

void TreeMultiCommon::saveState(KeepState& state) const
{
    // The group and pages come from the loaded record while it is pending. The effect block is
    // always the live one, since loadState takes it over at once.
    state.group = m_recordPending ? m_pendingRecord.group : m_group;
    state.globalSettingsEditor =
        m_recordPending ? m_pendingRecord.globalSettingsEditor : globalSettingsEditor;
    state.multiCommonEditor = m_recordPending ? m_pendingRecord.multiCommonEditor : multiCommonEditor;
    state.effectSelect = pageEffectSelect();
}

void TreeMultiCommon::loadState(const KeepState& state)
{
    // What the checked buttons stand for until the tree shows a page.
    KeepState pending;
    // Starts from what would be saved now, so a field that the record fills with an unusable value
    // keeps its present one.
    saveState(pending);
    if (!isVoiceMode() && (state.group == 0 || state.group == 1))
        pending.group = state.group;
    // In multi mode the hidden master effect page is replaced by controller assign. A record with
    // group 1, global page 0 and multi page 2 becomes pending as 1, 1, 2.
    if (state.globalSettingsEditor >= GlobalSettingsMasterFXEQEditor &&
        state.globalSettingsEditor <= GlobalSettingsMicroTuningEditor)
        pending.globalSettingsEditor =
            !isVoiceMode() && state.globalSettingsEditor == GlobalSettingsMasterFXEQEditor
                ? GlobalSettingsControllerAssignEditor
                : state.globalSettingsEditor;
    if (state.multiCommonEditor >= MultiCommonEffectEditor &&
        state.multiCommonEditor <= MultiCommonMultiNameEditor)
        pending.multiCommonEditor = state.multiCommonEditor;
    m_pendingRecord = pending;
    // Must be set before selected(true) below: choosing a page clears it, and set afterwards it
    // would make saveState report the record instead of the page on show.
    m_recordPending = true;

    // setChecked emits neither pressed nor clicked, so checking buttons here chooses no page;
    // selected(true) does that below if the tree is on show.
    if (state.group != m_group && !isVoiceMode())
    {
        if (state.group == 1)
            selectMultiCommon->setChecked(true);
        else if (state.group == 0)
            selectGlobalSettings->setChecked(true);
    }
    if (state.globalSettingsEditor != globalSettingsEditor)
    {
        if (state.globalSettingsEditor == GlobalSettingsMicroTuningEditor)
            selectGlobalSettingsMicroTuning->setChecked(true);
        else if (state.globalSettingsEditor == GlobalSettingsControllerAssignEditor)
            selectGlobalSettingsControllerAssign->setChecked(true);
        else if (state.globalSettingsEditor == GlobalSettingsMasterFXEQEditor)
            (isVoiceMode() ? selectGlobalSettingsMasterFXEQ : selectGlobalSettingsControllerAssign)
                ->setChecked(true);
    }
    if (state.multiCommonEditor != multiCommonEditor)
    {
        if (state.multiCommonEditor == MultiCommonMultiNameEditor)
            selectMultiCommonMultiName->setChecked(true);
        else if (state.multiCommonEditor == MultiCommonMasterFXEQEditor)
            selectMultiCommonMasterFXEQ->setChecked(true);
        else if (state.multiCommonEditor == MultiCommonEffectEditor)
            selectMultiCommonEffect->setChecked(true);
    }
    if (isSelected())
        selected(true);
    // Effect blocks outside the page's selection are skipped.
    if (state.effectSelect != m_effectSelect && state.effectSelect >= kEffectSelectA &&
        state.effectSelect <= kEffectSelectVocoder)
    {
        // Comes after selected(true), which may overwrite m_effectSelect with the block the effect
        // page still shows. Without a page the value waits for createMultiCommonEffect.
        m_effectSelect = state.effectSelect;
        if (auto* effect = qobject_cast<EffectSuperClass*>(m_multiCommonEffect.data()))
            effect->effectSelect(static_cast<EffectSelect>(m_effectSelect));
    }
}

// --- arrow keys -----------------------------------------------------------------------------------------

bool TreeMultiCommon::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return CPageTree::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    QAbstractButton* target = nullptr;
    auto firstChecked = [](std::initializer_list<QAbstractButton*> group) -> QAbstractButton*
    {
        for (QAbstractButton* candidate : group)
            if (candidate->isChecked())
                return candidate;
        return nullptr;
    };
    if (key == Qt::Key_Right)
    {
        // Right goes to the checked button of the tab's group, which is the one the link line
        // points to. The voice mode button acts as the global tab.
        if (watched == selectGlobalSettings || watched == selectVoiceMode)
            target = firstChecked({selectGlobalSettingsMasterFXEQ, selectGlobalSettingsControllerAssign,
                                   selectGlobalSettingsMicroTuning});
        else if (watched == selectMultiCommon)
            target = firstChecked(
                {selectMultiCommonEffect, selectMultiCommonMasterFXEQ, selectMultiCommonMultiName});
    }
    else if (key == Qt::Key_Left && !isVoiceMode())
    {
        if (watched == selectGlobalSettingsMasterFXEQ || watched == selectGlobalSettingsControllerAssign ||
            watched == selectGlobalSettingsMicroTuning)
            target = selectGlobalSettings;
        else if (watched == selectMultiCommonEffect || watched == selectMultiCommonMasterFXEQ ||
                 watched == selectMultiCommonMultiName)
            target = selectMultiCommon;
    }
    if (!target)
        return CPageTree::eventFilter(watched, event);
    // Moves only the focus; no button is checked and no page chosen. Returning true keeps the key
    // from the button, whose own arrow handling could move the choice within its group.
    target->setFocus(Qt::OtherFocusReason);
    return true;
}
