/*
 * Holds three trees in one panel and shows the one that m_state.selectedTree names. The calls that
 * select a part, the multi common or an audio-input part record themselves, store the selection,
 * switch the tree and then move the window's copy focus here. The other operations are recorded,
 * and some also keep a marker or a tint for reading back.
 */
#include "standins/TreeAndInfo.h"

#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "standins/Trees.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"

namespace TreeAndInfo_cpp
{

QString onOff(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace TreeAndInfo_cpp

using namespace TreeAndInfo_cpp;

TreeAndInfo::TreeAndInfo(QWidget* parent, MainEditorIEditorExtensions* window)
    : CStandInPanel(parent, window, QStringLiteral("TreeAndInfo"), QSize(203, 540))
{
    slideScreenButton = new COnOffButton(this, "slideScreenButton");
    slideScreenButton->setGeometry(21, 24, 60, 15);
    info = new CLabelDisplay(this, "info");
    info->setObjectName(QStringLiteral("info"));
    info->setGeometry(21, 453, 173, 77);
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_panelFilter = new CTreeOtherEventFilter(window, this);
    if (window)
        installEventFilter(m_panelFilter);
    m_multiCommonTree = new TreeMultiCommon(this, window);
    m_partTree = new TreePart(this, window);
    m_adzNetTree = new TreeADzNet(this, window);
    // The trees share one rectangle, so only one may be visible. The default state selects 0, so
    // the multi common tree shows first.
    showTree(m_state.selectedTree);
}

void TreeAndInfo::showTree(int tree)
{
    // A value outside 0 to 2, which loadState would let through, hides all three trees.
    m_multiCommonTree->setVisible(tree == 0);
    m_partTree->setVisible(tree == 1);
    m_adzNetTree->setVisible(tree == 2);
}

TreeAndInfo::~TreeAndInfo() = default;

void TreeAndInfo::setPart(int part)
{
    record(QStringLiteral("setPart(%1)").arg(part));
    // The part number is not kept: setPart(3) and setPart(5) differ only in the recorded text and
    // leave the same state.
    m_state.selectedTree = 1;
    showTree(1);
    if (mainWindow())
        mainWindow()->setCopyFocus(2);
}

void TreeAndInfo::setMultiCommon()
{
    record(QStringLiteral("setMultiCommon"));
    m_state.selectedTree = 0;
    showTree(0);
    if (mainWindow())
        mainWindow()->setCopyFocus(2);
}

void TreeAndInfo::setADzNet(int part)
{
    record(QStringLiteral("setADzNet(%1)").arg(part));
    m_state.selectedTree = 2;
    showTree(2);
    if (mainWindow())
        mainWindow()->setCopyFocus(2);
}

void TreeAndInfo::doCopy()
{
    record(QStringLiteral("doCopy"));
}

void TreeAndInfo::doPaste()
{
    record(QStringLiteral("doPaste"));
}

void TreeAndInfo::compareMode(bool on)
{
    record(QStringLiteral("compareMode(%1)").arg(TreeAndInfo_cpp::onOff(on)));
    // The colour depends on the window's compare kind at this moment, so the window has to set the
    // kind before it calls this with true. A later change of kind does not recolour the panel.
    setCompareTint(compareTintOf(mainWindow(), on));
}

void TreeAndInfo::voiceMode(bool on)
{
    record(QStringLiteral("voiceMode(%1)").arg(TreeAndInfo_cpp::onOff(on)));
}

void TreeAndInfo::refresh()
{
    record(QStringLiteral("refresh"));
}

void TreeAndInfo::forceUpdatesEnabled()
{
    record(QStringLiteral("forceUpdatesEnabled"));
}

void TreeAndInfo::arpeggioLibraryOpen(bool open)
{
    record(QStringLiteral("arpeggioLibraryOpen(%1)").arg(TreeAndInfo_cpp::onOff(open)));
    m_arpeggioMarker = open;
}

void TreeAndInfo::waveLibraryOpen(bool open, int element)
{
    record(QStringLiteral("waveLibraryOpen(%1,%2)").arg(TreeAndInfo_cpp::onOff(open)).arg(element));
    // There is one marker for all elements: opening for element 2 replaces an earlier one, and
    // closing resets it to -1 whatever element is passed.
    m_waveMarker = open ? element : -1;
}

void TreeAndInfo::saveState(KeepState& state) const
{
    // The whole structure is copied. The trees' own arrays are not filled in by this class, so
    // values brought in by loadState come out again unchanged.
    state = m_state;
}

void TreeAndInfo::loadState(const KeepState& state)
{
    record(QStringLiteral("loadState(%1)").arg(state.selectedTree));
    // Unlike the selecting calls, loading leaves the window's copy focus alone.
    m_state = state;
    showTree(m_state.selectedTree);
}
