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

#include "panels/TreeLayout.h"

TreePart::TreePart(QWidget* parent, MainEditorIEditorExtensions* window)
    : CPageTree(parent, window, QStringLiteral("TreePart"),
                {QStringLiteral("General"), QStringLiteral("Arpeggiator"), QStringLiteral("Control Set"),
                 QStringLiteral("LFO"), QStringLiteral("Effect"), QStringLiteral("Element"),
                 QStringLiteral("Oscillator / Pitch"), QStringLiteral("Filter Type / FEG"),
                 QStringLiteral("Filter Scale"), QStringLiteral("Amplitude Level / Pan / AEG"),
                 QStringLiteral("Amplitude Scale"), QStringLiteral("LFO / EQ"),
                 QStringLiteral("All Elements")})
{
    using namespace PageTrees_cpp;
    auto* tabs = new QFrame(this);
    tabs->setObjectName(QStringLiteral("elementSwitchNormal"));
    tabs->setGeometry(kTabX, kElementTabsY, kElementTabWidth * 8, kButtonHeight);
    for (int element = 0; element < 8; ++element)
    {
        auto* tab = new QPushButton(QString::number(element + 1), tabs);
        tab->setObjectName(QStringLiteral("selectElement%1").arg(element + 1));
        tab->setCheckable(true);
        tab->setAutoExclusive(true);
        tab->setGeometry(element * kElementTabWidth, 0, kElementTabWidth - 2, kButtonHeight);
        connect(tab, &QPushButton::clicked, this, [this, element] { elementChosen(element); });
        m_elementTabs.append(tab);
    }
    m_elementTabs.first()->setChecked(true);
    connect(selectionButtons().first(), &QPushButton::clicked, this, [this] { tabChosen(); });
}

TreePart::~TreePart()
{
    for (QPointer<CEditor>& page : m_pages)
        delete page.data();
}

void TreePart::initialize(R7QIMemAPI* memApi)
{
    CPageTree::initialize(memApi);
    if (!memApi)
        return;
    for (CEditor* page : m_pages)
        if (page)
            page->initialize(memApi);
    const int part = std::max(m_part, 0);
    m_selectElementNotifier = CSimpleNotifier::Create(
        *memApi, this, QStringLiteral("00kEditorState/kSelectElement"), 0, SLOT(updateDrumKey()));
    m_voiceChangeNotifier = CSimpleNotifier::Create(
        *memApi, this, QStringLiteral("FEkEditorState/kVoiceChange"), part, SLOT(updateVoiceChange()));
    if (m_voiceChangeNotifier)
        m_voiceChangeNotifier->setAlwaysUpdate(true);
    updateVoiceChange(false);
}

void TreePart::refresh()
{
    for (CEditor* page : m_pages)
        if (page)
            page->refresh();
}

void TreePart::selected(bool on)
{
    CPageTree::selected(on);
    if (on)
        choosePage();
    if (on)
        m_copyScope = 5;
}

void TreePart::compareMode(bool on)
{
    if (on == isCompareMode())
        return;
    CPageTree::compareMode(on);
    for (CEditor* page : m_pages)
        if (page)
            page->compareMode(on);
}

void TreePart::setPart(int part)
{
    m_part = part;
    if (!m_memApi)
        return;
    if (m_voiceChangeNotifier)
        (void)m_memApi->MAPI_assignServerPart(m_voiceChangeNotifier, part);
    bindCurrent();
    updateVoiceChange(false);
}

void TreePart::tabChosen()
{
    m_copyScope = 0;
    m_state.group = GroupPartCommon;
    if (m_state.partCommonEditor == PartCommonNone)
        m_state.partCommonEditor = PartCommonGeneralEditor;
    if (m_drum && m_state.partCommonEditor == PartCommonLFOEditor)
        m_state.partCommonEditor = PartCommonGeneralEditor;
    choosePage();
}

void TreePart::elementChosen(int element)
{
    m_copyScope = 2;
    m_state.element = element;
    m_state.group = GroupElement;
    if (m_state.elementEditor == ElementNone)
        m_state.elementEditor = ElementOscillatorPitchEditor;
    choosePage();
}

void TreePart::pageChosen(int page)
{
    CPageTree::pageChosen(page);
    m_copyScope = page <= ButtonEffect ? 1 : page == ButtonElement ? 2 : page == ButtonElementAll ? 4 : 3;
    if (page <= ButtonEffect)
    {
        m_state.group = GroupPartCommon;
        m_state.partCommonEditor = page;
    }
    else if (page == ButtonElement)
    {
        m_state.group = GroupElement;
        if (m_state.elementEditor == ElementNone)
            m_state.elementEditor = ElementOscillatorPitchEditor;
    }
    else if (page == ButtonElementAll)
    {
        m_state.group = GroupElementAll;
    }
    else
    {
        struct Choice
        {
            int elementEditor;
            int filterEditor;
            int amplitudeEditor;
        };
        // From the oscillator button to the LFO / EQ button.
        static constexpr Choice choices[] = {{ElementOscillatorPitchEditor, -1, -1},
                                             {ElementFilterEditor, FilterTypeFEGEditor, -1},
                                             {ElementFilterEditor, FilterScaleEditor, -1},
                                             {ElementAmplitudeEditor, -1, AmplitudeLevelPanAEGEditor},
                                             {ElementAmplitudeEditor, -1, AmplitudeScaleEditor},
                                             {ElementLFOEQEditor, -1, -1}};
        const Choice& choice = choices[page - ButtonOscillatorPitch];
        m_state.group = GroupElement;
        m_state.elementEditor = choice.elementEditor;
        if (choice.filterEditor >= 0)
            m_state.filterEditor = choice.filterEditor;
        if (choice.amplitudeEditor >= 0)
            m_state.amplitudeEditor = choice.amplitudeEditor;
    }
    choosePage();
}

void TreePart::choosePage()
{
    // Nothing chosen yet: the window keeps whatever page it shows.
    if (!isSelected() || m_state.group == GroupNone)
        return;
    int which = -1;
    switch (m_state.group)
    {
    case GroupPartCommon:
        if (m_state.partCommonEditor < PartCommonNone)
            which = PageGeneral + m_state.partCommonEditor;
        break;
    case GroupElement:
        switch (m_state.elementEditor)
        {
        case ElementOscillatorPitchEditor:
            which = PageOscillatorPitch;
            break;
        case ElementFilterEditor:
            // A drum key has the type and FEG page only.
            if (m_state.filterEditor == FilterScaleEditor && !m_drum)
                which = PageFilterScale;
            else if (m_state.filterEditor != FilterNone)
                which = PageFilterTypeFEG;
            break;
        case ElementAmplitudeEditor:
            if (m_state.amplitudeEditor == AmplitudeScaleEditor && !m_drum)
                which = PageAmplitudeScale;
            else if (m_state.amplitudeEditor != AmplitudeNone)
                which = PageAmplitudeLevelPanAEG;
            break;
        case ElementLFOEQEditor:
            which = PageLFOEQ;
            break;
        default:
            break;
        }
        break;
    case GroupElementAll:
        which = PageElementAll;
        break;
    default:
        break;
    }
    m_current = which >= 0 ? createPage(static_cast<Page>(which)) : nullptr;
    bindCurrent();
    if (!m_window)
        return;
    if (auto* partPage = qobject_cast<CPartEditor*>(m_current.data()))
        partPage->setVoiceType(m_drum);
    m_window->edit(m_current);
}

CEditor* TreePart::createPage(Page which)
{
    if (m_pages[which])
        return m_pages[which];
    if (!m_window || !m_window->checkCreateEditor())
        return nullptr;
    CEditor* page = nullptr;
    switch (which)
    {
    case PageGeneral:
        page = new PartCommonGeneral(m_window);
        break;
    case PageArpeggiator:
        page = new PartCommonArpeggiator(m_window);
        break;
    case PageEffect:
        page = new PartCommonEffect(m_window);
        break;
    case PageControlSet:
        page = new PartCommonControlSet(m_window);
        break;
    case PageLFO:
        page = new PartCommonLFO(m_window);
        break;
    case PageOscillatorPitch:
        page = new ElementOscillatorPitch(m_window);
        break;
    case PageFilterTypeFEG:
        page = new ElementFilterTypeFEG(m_window);
        break;
    case PageFilterScale:
        page = new ElementFilterScale(m_window);
        break;
    case PageAmplitudeLevelPanAEG:
        page = new ElementAmplitudeLevelPanAEG(m_window);
        break;
    case PageAmplitudeScale:
        page = new ElementAmplitudeScale(m_window);
        break;
    case PageLFOEQ:
        page = new ElementLFOEQ(m_window);
        break;
    case PageElementAll:
        page = new ElementAll(m_window);
        break;
    default:
        return nullptr;
    }
    m_pages[which] = page;
    NS_Utilities::adjustFont(page);
    m_window->eventFilterInstall(page, editFilter());
    connect(page, &QObject::destroyed, this,
            [this](QObject* gone)
            {
                m_assignedPart.remove(gone);
                m_assignedElement.remove(gone);
            });
    if (m_memApi)
        page->initialize(m_memApi);
    if (isCompareMode())
        page->compareMode(true);
    return page;
}

int TreePart::boundElement() const
{
    if (m_drum && m_selectElementNotifier)
        return m_selectElementNotifier->getValue();
    return m_state.element;
}

void TreePart::bindCurrent()
{
    if (!m_memApi || !m_current)
        return;
    const int part = std::max(m_part, 0);
    CEditor::LateUpdater quiet(m_current);
    if (auto* elementPage = qobject_cast<CElementEditor*>(m_current.data()))
    {
        const int element = boundElement();
        if (m_assignedPart.value(elementPage, -1) == part &&
            m_assignedElement.value(elementPage, -1) == element)
            return;
        elementPage->setPartElement(part, element);
        m_assignedPart.insert(elementPage, part);
        m_assignedElement.insert(elementPage, element);
    }
    else if (auto* partPage = qobject_cast<CPartEditor*>(m_current.data()))
    {
        if (m_assignedPart.value(partPage, -1) == part)
            return;
        partPage->setPart(part);
        m_assignedPart.insert(partPage, part);
    }
}

void TreePart::updateDrumKey()
{
    if (m_drum && qobject_cast<CElementEditor*>(m_current.data()))
        bindCurrent();
}

void TreePart::updateVoiceChange(bool force)
{
    using namespace PageTrees_cpp;
    if (!m_voiceChangeNotifier)
        return;
    if (m_voiceChangeNotifier->getValue() != 0)
    {
        // A voice change of the part is under way: the tree and its page wait for its end.
        if (!m_frozen)
        {
            m_frozen = true;
            setUpdatesEnabled(false);
            if (m_current)
                m_current->incUpdatesEnabled();
        }
        return;
    }
    const short channel = static_cast<short>(std::max(m_part, 0));
    const bool drum =
        m_memApi && m_memApi->MAPI_getIndParam(kVoiceCommon, kVoiceType, channel, false, nullptr) != 0;
    if (force || drum != m_drum)
    {
        m_drum = drum;
        if (m_drum && m_state.group == GroupElementAll)
            m_state.group = GroupElement;
        if (m_drum && m_state.group == GroupPartCommon && m_state.partCommonEditor == PartCommonLFOEditor)
            m_state.partCommonEditor = PartCommonGeneralEditor;
        layOut();
        if (isSelected() && m_window)
        {
            // Showing the page again must not close an open library panel.
            const bool keeping = m_window->getKeepLibraryOnSelect();
            m_window->setKeepLibraryOnSelect(true);
            choosePage();
            m_window->setKeepLibraryOnSelect(keeping);
        }
    }
    if (m_frozen)
    {
        m_frozen = false;
        setUpdatesEnabled(true);
        if (m_current)
            m_current->decUpdatesEnabled();
    }
}

void TreePart::layOut()
{
    button(ButtonLFO)->setVisible(!m_drum);
    button(ButtonElementAll)->setVisible(!m_drum);
    button(ButtonFilterScale)->setVisible(!m_drum);
    button(ButtonAmplitudeScale)->setVisible(!m_drum);
    for (QPushButton* tab : m_elementTabs)
        tab->setVisible(!m_drum);
    button(ButtonElement)->setText(m_drum ? QStringLiteral("Drum Key") : QStringLiteral("Element"));
}

void TreePart::loadState(const KeepState& state)
{
    using PageTrees_cpp::inRange;
    if (inRange(state.group, GroupNone) && !(m_drum && state.group == GroupElementAll))
        m_state.group = state.group;
    if (inRange(state.partCommonEditor, PartCommonNone))
        m_state.partCommonEditor = state.partCommonEditor;
    if (inRange(state.elementEditor, ElementNone))
        m_state.elementEditor = state.elementEditor;
    if (inRange(state.filterEditor, FilterNone))
        m_state.filterEditor = state.filterEditor;
    if (inRange(state.amplitudeEditor, AmplitudeNone))
        m_state.amplitudeEditor = state.amplitudeEditor;
    if (inRange(state.element, 7))
    {
        m_state.element = state.element;
        m_elementTabs.at(state.element)->setChecked(true);
    }
    if (inRange(state.effectSelect, 4))
        m_state.effectSelect = state.effectSelect;
    choosePage();
}
