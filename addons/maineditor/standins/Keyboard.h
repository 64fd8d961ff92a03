#pragma once
// Stand-in of the lower keyboard panel (1014 x 109 at (0, 546) of the window) with its monitor switch.

#include <QPoint>

#include <cstdint>

#include "standins/StandInPanel.h"

class Keyboard : public CStandInPanel
{
    Q_OBJECT

public:
    // The panel's saved state: the monitor switch, then padding.
    struct KeepState
    {
        std::uint8_t monitor = 0;
        std::uint8_t padding[3] = {};
    };
    static_assert(sizeof(KeepState) == 4);

    Keyboard(QWidget* parent, MainEditorIEditorExtensions* window);
    ~Keyboard() override;

    void setPart(int part);
    void compareMode(bool on);
    void voiceMode(bool on);
    void allNoteOff();
    void noteOnReceive(int channel, int key, int velocity);
    void noteOffReceive(int channel, int key, int velocity);
    void doDrumInitializekey();
    void doDrumInitializeKeyWithWav();
    void updateVoiceChange();
    bool canDrumInitialize(const QPoint& global);
    void saveState(KeepState& state) const;
    void loadState(const KeepState& state);

    bool monitor() const { return m_monitor; }
    void setMonitor(bool on) { m_monitor = on; }

private:
    bool m_monitor = false;
};
