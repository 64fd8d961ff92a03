#pragma once
// Stand-in of the lower keyboard panel (1014 x 109 at (0, 546) of the window) with its monitor switch and the
// on-screen keyboard. Its right-click menus are the window's: the panel's own kind on the panel and all its
// controls, the drum-key menu on the on-screen keyboard while the selected part plays a drum voice.

#include <QPoint>

#include <cstdint>

#include "standins/StandInPanel.h"

class CKeyboard;
class CKeyboardEventFilter;
class CMixerOtherEventFilter;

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
    // A drum voice on the selected part puts the drum-key menu on the on-screen keyboard, a normal voice
    // takes it off again.
    void updateVoiceChange();
    bool canDrumInitialize(const QPoint& global);
    void saveState(KeepState& state) const;
    void loadState(const KeepState& state);

    // The monitor switch: it turns the window's note monitor on and off (once the panel is initialised).
    bool monitor() const { return m_monitor; }
    void setMonitor(bool on);
    void initialize(R7QIMemAPI* memApi) override;

    CKeyboard* onScreenKeyboard() const { return m_keys; }
    CKeyboardEventFilter* drumKeyFilter() const { return m_keyFilter; }
    bool isDrumKeyFilterInstalled() const { return m_keyFilterInstalled; }

protected:
    // The frame, then the keys behind the on-screen keyboard, which draws only its overlays.
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_monitor = false;
    CKeyboard* m_keys = nullptr;
    CMixerOtherEventFilter* m_otherFilter = nullptr;
    CKeyboardEventFilter* m_keyFilter = nullptr;
    bool m_keyFilterInstalled = false;
};
