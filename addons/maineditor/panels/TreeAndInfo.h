#pragma once

#include <cstdint>

#include "panels/Trees.h"
#include "ui_TreeAndInfo.h"
#include "widgets/BgFrame.h"

class CTreeOtherEventFilter;
class MainEditorIEditorExtensions;
class R7QIMemAPI;

// The centre panel of the main window (203 x 540 at (0, 0) of the edit frame): the edit-mode switch, one of
// the three page trees at a time (multi common, part, audio-input part; all three at (0, 31), the selected
// one shown) and the info area with its show/hide switch, kept as preference 519. It forwards the window's
// compare, voice-mode and library calls to the trees, routes copy and paste to the part tree, and keeps the
// trees' selections in one record. GUI thread only.
class TreeAndInfo : public CBgFrame, public Ui::TreeAndInfo
{
    Q_OBJECT

public:
    // The panel's saved state inside the window's private record: the selected tree (0 multi common, 1 part,
    // 2 audio input, 3 none), then the three trees' records.
    struct KeepState
    {
        std::int32_t selectedTree = 3;
        TreeMultiCommon::KeepState multiCommon;
        TreePart::KeepState part;
        TreeADzNet::KeepState adzNet;
    };
    static_assert(sizeof(KeepState) == 52);

    // The preference that shows the info area.
    static constexpr int InfoVisiblePreference = 519;

    TreeAndInfo(QWidget* parent, MainEditorIEditorExtensions* window);
    ~TreeAndInfo() override;

    void initialize(R7QIMemAPI* memApi);
    void refresh();
    void forceUpdatesEnabled();
    void saveState(KeepState& state) const;
    void loadState(const KeepState& state);
    bool canCopy() const;
    bool canPaste() const;
    void doCopy();
    void doPaste();

    int selectedTree() const { return m_selectedTree; }
    TreeMultiCommon* multiCommonTree() const { return treeMultiCommon; }
    TreePart* partTree() const { return treePart; }
    TreeADzNet* adzNetTree() const { return treeADzNet; }
    // The panel's own right-click filter, on the panel itself when it was given a window.
    CTreeOtherEventFilter* panelFilter() const { return treeOtherEventFilter; }

public slots:
    void setMultiCommon();
    void setPart(int part);
    void setADzNet(int part);
    void compareMode(bool on);
    void voiceMode(bool on);
    void arpeggioLibraryOpen(bool on);
    void waveLibraryOpen(bool on, int element);
    void waveLibraryOpen(bool on) { waveLibraryOpen(on, -1); }
    void infoVisible(bool on);

private:
    // Selects the tree (0, 1 or 2): it first, then the two others hidden.
    void selectTree(int tree);
    void switchTo(int tree);

    MainEditorIEditorExtensions* mainEditor = nullptr;
    R7QIMemAPI* memApi = nullptr;
    TreeMultiCommon* treeMultiCommon = nullptr;
    TreePart* treePart = nullptr;
    TreeADzNet* treeADzNet = nullptr;
    int m_selectedTree = 3;
    CTreeOtherEventFilter* treeOtherEventFilter = nullptr;
};
