#pragma once
// Stand-in of the centre panel: the tree strip (203 x 540, at (0, 0) of the page frame) with the edit-mode
// switch and the "info" label, where the info area writes.

#include <QPointer>

#include <cstdint>

#include "standins/StandInPanel.h"

class CLabelDisplay;
class COnOffButton;
class CTreeOtherEventFilter;
class CTreeStandIn;
class TreeADzNet;
class TreeMultiCommon;
class TreePart;

class TreeAndInfo : public CStandInPanel
{
    Q_OBJECT

public:
    // The panel's saved state: the selected tree and the three trees' own states.
    struct KeepState
    {
        std::int32_t selectedTree = 0;
        std::int32_t multiCommon[4] = {};
        std::int32_t part[7] = {};
        std::int32_t adzNet[1] = {};
    };
    static_assert(sizeof(KeepState) == 52);

    TreeAndInfo(QWidget* parent, MainEditorIEditorExtensions* window);
    ~TreeAndInfo() override;

    void setPart(int part);
    void setMultiCommon();
    void setADzNet(int part);
    bool canCopy() const { return false; }
    bool canPaste() const { return false; }
    void doCopy();
    void doPaste();
    void compareMode(bool on);
    void voiceMode(bool on);
    void refresh();
    void forceUpdatesEnabled();
    void arpeggioLibraryOpen(bool open);
    void waveLibraryOpen(bool open, int element);
    void saveState(KeepState& state) const;
    void loadState(const KeepState& state);

    bool arpeggioLibraryMarker() const { return m_arpeggioMarker; }
    int waveLibraryMarker() const { return m_waveMarker; }
    const KeepState& state() const { return m_state; }

    TreeMultiCommon* multiCommonTree() const { return m_multiCommonTree; }
    TreePart* partTree() const { return m_partTree; }
    TreeADzNet* adzNetTree() const { return m_adzNetTree; }
    // The panel's own right-click filter, on the panel itself when it was given a window.
    CTreeOtherEventFilter* panelFilter() const { return m_panelFilter; }

    // The edit-mode switch; its toggled(bool) drives the window's screenSlide.
    COnOffButton* slideScreenButton = nullptr;
    // The info area's label.
    CLabelDisplay* info = nullptr;

private:
    // Shows the tree of the selection (0 multi common, 1 part, 2 audio-input part), hides the others.
    void showTree(int tree);

    KeepState m_state;
    CTreeOtherEventFilter* m_panelFilter = nullptr;
    TreeMultiCommon* m_multiCommonTree = nullptr;
    TreePart* m_partTree = nullptr;
    TreeADzNet* m_adzNetTree = nullptr;
    bool m_arpeggioMarker = false;
    // The element whose wave library marker is shown, -1 none.
    int m_waveMarker = -1;
};
