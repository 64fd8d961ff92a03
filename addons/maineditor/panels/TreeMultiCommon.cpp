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

TreeMultiCommon::TreeMultiCommon(QWidget* parent, MainEditorIEditorExtensions* window)
    : CPageTree(parent, window, QStringLiteral("TreeMultiCommon"),
                {QStringLiteral("Master Effect / EQ"), QStringLiteral("Controller Assign"),
                 QStringLiteral("Micro Tuning"), QStringLiteral("Effect"),
                 QStringLiteral("Master Effect / EQ"), QStringLiteral("Multi Name")})
{
    voiceMode(false);
}

TreeMultiCommon::~TreeMultiCommon()
{
    delete m_controllerAssign.data();
    delete m_multiName.data();
    delete m_microTuning.data();
    delete m_multiEffect.data();
    delete m_masterFXEQ.data();
}

void TreeMultiCommon::initialize(R7QIMemAPI* memApi)
{
    CPageTree::initialize(memApi);
    if (!memApi)
        return;
    for (CEditor* page : {m_controllerAssign.data(), m_multiName.data()})
        if (page)
            page->initialize(memApi);
}

void TreeMultiCommon::refresh()
{
    for (CEditor* page : {m_controllerAssign.data(), m_multiName.data()})
        if (page)
            page->refresh();
}

void TreeMultiCommon::selected(bool on)
{
    CPageTree::selected(on);
    if (!on)
        return;
    if (isVoiceMode() || m_state.group == 2)
        m_state.group = 0;
    choosePage();
}

void TreeMultiCommon::compareMode(bool on)
{
    CPageTree::compareMode(on);
    for (CEditor* page : {m_controllerAssign.data(), m_multiName.data()})
        if (page)
            page->compareMode(on);
}

void TreeMultiCommon::voiceMode(bool on)
{
    CPageTree::voiceMode(on);
    // Voice mode has the global group only, with its master effect page; multi mode hides that button.
    button(ButtonGlobalMasterFXEQ)->setVisible(on);
    for (Button multi : {ButtonMultiEffect, ButtonMultiMasterFXEQ, ButtonMultiName})
        button(multi)->setVisible(!on);
    m_state.group = 2;
    if (isSelected() && m_window)
    {
        const bool keeping = m_window->getKeepLibraryOnSelect();
        m_window->setKeepLibraryOnSelect(true);
        selected(true);
        m_window->setKeepLibraryOnSelect(keeping);
    }
}

void TreeMultiCommon::pageChosen(int page)
{
    CPageTree::pageChosen(page);
    if (page <= ButtonMicroTuning)
    {
        m_state.group = 0;
        m_state.globalSettingsEditor = page;
    }
    else
    {
        m_state.group = 1;
        m_state.multiCommonEditor = page - ButtonMultiEffect;
    }
    choosePage();
}

void TreeMultiCommon::choosePage()
{
    if (!isSelected() || m_state.group == 2)
        return;
    if (m_state.group == 0)
    {
        if (m_state.globalSettingsEditor == 3)
            m_state.globalSettingsEditor = 0;
        if (!isVoiceMode() && m_state.globalSettingsEditor == 0)
            m_state.globalSettingsEditor = 1;
        m_current = createPage(m_state.globalSettingsEditor);
    }
    else
    {
        if (m_state.multiCommonEditor == 3)
            m_state.multiCommonEditor = 0;
        m_current = createPage(ButtonMultiEffect + m_state.multiCommonEditor);
    }
    if (m_window)
        m_window->edit(m_current);
}

CEditor* TreeMultiCommon::createPage(int which)
{
    QPointer<CEditor>* slot = nullptr;
    switch (which)
    {
    case ButtonControllerAssign:
        slot = &m_controllerAssign;
        break;
    case ButtonMultiName:
        slot = &m_multiName;
        break;
    case ButtonMicroTuning:
        slot = &m_microTuning;
        break;
    case ButtonMultiEffect:
        slot = &m_multiEffect;
        break;
    case ButtonGlobalMasterFXEQ:
    case ButtonMultiMasterFXEQ:
        slot = &m_masterFXEQ;
        break;
    default:
        return nullptr;
    }
    if (*slot)
        return *slot;
    if (!m_window || !m_window->checkCreateEditor())
        return nullptr;
    CEditor* page = nullptr;
    switch (which)
    {
    case ButtonControllerAssign:
        page = new MultiCommonControllerAssign(m_window);
        break;
    case ButtonMultiName:
        page = new MultiCommonMultiName(m_window);
        break;
    case ButtonMicroTuning:
        page = new MultiCommonMicroTuning(m_window);
        break;
    case ButtonMultiEffect:
        page = new MultiCommonEffect(m_window);
        break;
    default:
        page = new MultiCommonMasterFXEQ(m_window);
        break;
    }
    *slot = page;
    NS_Utilities::adjustFont(page);
    m_window->eventFilterInstall(page, editFilter());
    if (m_memApi)
        page->initialize(m_memApi);
    if (isCompareMode())
        page->compareMode(true);
    return page;
}

void TreeMultiCommon::loadState(const KeepState& state)
{
    using PageTrees_cpp::inRange;
    if (inRange(state.group, 2))
        m_state.group = state.group;
    if (inRange(state.globalSettingsEditor, 3))
        m_state.globalSettingsEditor = state.globalSettingsEditor;
    if (!isVoiceMode() && m_state.globalSettingsEditor == 0)
        m_state.globalSettingsEditor = 1;
    if (inRange(state.multiCommonEditor, 3))
        m_state.multiCommonEditor = state.multiCommonEditor;
    if (inRange(state.effectSelect, 4))
        m_state.effectSelect = state.effectSelect;
    choosePage();
}
