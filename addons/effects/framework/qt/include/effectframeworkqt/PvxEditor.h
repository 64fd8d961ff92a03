#pragma once
// The Qt widget that shows one modelled-effect panel and binds it to the instrument.
//
// The panel is a GUI editor of the effect framework that draws into an off-screen image and understands only
// the framework's events. PvxEditor owns that image and paints it, turns Qt's mouse, wheel, key, focus, enter
// and leave events into the GUI editor's calls, and runs a 30 ms timer that animates the panel and keeps
// drags going. Towards the instrument it holds the notifiers of the sixteen parameters of the bound effect
// block (made by a binding, PvxEditorIEditorExtensions.h) and follows the block's level meter: a value set on
// the panel goes to the instrument with one undo step per parameter and gesture, a value from the instrument
// goes into the effect, the hovered parameter shows in the main window's information display, and meter words
// feed the meters.
//
// Every effect editor widget derives from PvxEditor; its constructor builds the effect, the storage and the
// GUI editor, hands them to the wrapper and to the three pointers, opens the GUI editor and calls kvpInit,
// and its destructor calls kvpTerm. The wrapper owns the effect and the GUI editor; the notifiers are Qt
// children of the widget; the memory API is not owned. Until the widget is bound (no memory API, or no
// notifier for a slot) the panel acts alone: its values go straight into the effect and nothing is sent,
// saved for undo or shown in the information display. GUI thread only; nothing is locked.

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

#include "effectframework/JTypes.h"
#include "effectframeworkqt/JR7QParameterStorage.h"
#include "effectframeworkqt/JR7QWrapper.h"
#include "ui_PvxEditor.h"

class CMeterNotifier;
class CSimpleNotifier;
class IMemAPI;
class JEvent;
class JGuiEditor;
class JR7QOnscreenCanvasImp;
class R7QIMemAPI;

class PvxEditor : public QWidget, public Ui::PvxEditor
{
    Q_OBJECT

public:
    // The effect block an editor is made for; the binding decides which block the widget talks to.
    enum EAssignBlock
    {
        kVoiceInsertion = 0,
        kChorus = 1,
        kReverb = 2,
        kADInsertion = 3,
        kMasterEffect = 4
    };

    // The period of the widget's timer.
    static constexpr int kTimerMs = 30;

    PvxEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block);
    // Hides the information display when it shows a slot of this widget, then destroys the wrapper (GUI
    // editor first, then effect and storage).
    ~PvxEditor() override;

    // QWidget's, then startMeter() when shown and stopMeter() when hidden.
    void setVisible(bool visible) override;

    // The knob preference (0 circular, 1 relative circular, 2 linear) as the dials' edit mode: 2 -> 2, 1 ->
    // 1, else 0.
    static long R7QKnobModeToKVPDialEditMode(int mode);
    // The slider preference (0 jump, 1 touch, 2 ramp, 3 relative) as the sliders' edit mode: 0 -> 1, 1 -> 2,
    // 2 -> 3, else 0.
    static long R7QSliderModeToKVPSliderEditMode(int mode);
    // The end of a key or wheel gesture begun at time: time + half the cursor flash time + 1 ms.
    static unsigned long UndoNextTime(unsigned long time);
    // The framework's key code of a Qt key (Qt::Key_...); 0 for a key the framework does not name.
    static long KVPKeyCode(int qtKey);

    R7QIMemAPI* memAPI() const { return m_memAPI; }
    CSimpleNotifier* notifierAt(int slot) const;
    // True when the slot (0 .. 15) has a notifier and the widget a memory API: values of that slot go to the
    // instrument.
    bool isSlotBound(int slot) const;
    JR7QWrapper& wrapper() { return m_wrapper; }
    JEffect* effect() const { return m_effect; }
    JR7QParameterStorage* parameterStorage() const { return m_parameterStorage; }
    JGuiEditor* guiEditor() const { return m_guiEditor; }
    JR7QOnscreenCanvasImp* canvasImp() const { return m_canvasImp; }
    int informationSlot() const { return m_informationSlot; }
    int undoSlot() const { return m_undoSlot; }
    unsigned long undoDeadline() const { return m_undoDeadline; }
    long dialEditMode() const { return m_dialEditMode; }
    long sliderEditMode() const { return m_sliderEditMode; }
    unsigned long eventTime() const { return m_eventTime; }
    // Event times from now on come from the clock instead of the widget's time base (tests and benchmarks);
    // an empty function gives the time base back.
    void setClock(std::function<unsigned long()> clock) { m_clock = std::move(clock); }

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

protected slots:
    virtual void languageChange();

public:
    // The image the panel draws into, of width x height; the widget takes that size, starts its timer and
    // takes the keyboard focus when clicked.
    virtual void kvpInit(int width, int height);
    virtual void kvpTerm();
    // Keeps the memory API when it is the product's (else null) and gives it to the storage.
    virtual void setMemAPI(IMemAPI* api);
    // Slots 0 .. 15: keeps the notifier, gives its proxy to the storage and, when the storage takes a new
    // range from it, tells the panel.
    virtual void setParameterNotifier(int slot, CSimpleNotifier* notifier);
    // startMeter() and stopMeter() start and stop the meter notifier.
    virtual void setMeterNotifier(CMeterNotifier* notifier);
    // A value set on the panel, on its way to the instrument: one undo step per parameter and gesture.
    virtual void parameterNotifier(int slot, int value);
    // A value from the instrument, into the effect; the controls follow at the next idle tick.
    virtual void parameterChanged(int slot, int value);
    // Keeps the information display on the parameter under the mouse (or being dragged), or hides it.
    virtual void parameterInfoChanged(bool show);
    // A meter level (0 .. 127) as a meter value: level / 127.
    virtual float R7QMeterToKVPMeter(int level);

protected slots:
    // The first channel's level in bits 0 to 6, the second's in bits 8 to 14.
    virtual void meterChanged(int word);

signals:
    void startMeter();
    void stopMeter();

private:
    // The common start of every handler: location, buttons and modifiers stored, the event time taken.
    void beginEvent(JEvent& event);
    // Asks for a repaint when the panel wants one.
    void endEvent();
    // A key or wheel gesture: the undo slot is forgotten once the deadline has passed; the deadline moves on.
    void extendKeyGesture();
    void endGesture();
    // The location of the cursor in widget coordinates.
    JPoint cursorLocation() const;
    void hideInformation();

    JR7QOnscreenCanvasImp* m_canvasImp = nullptr;
    bool m_mouseInside = false;
    QElapsedTimer m_timeBase;
    JPoint m_mouseLocation;
    long m_buttons = 0;
    long m_modifiers = 0;
    unsigned long m_eventTime = 0;
    long m_dialEditMode = -1;
    long m_sliderEditMode = -1;
    R7QIMemAPI* m_memAPI = nullptr;
    CSimpleNotifier* m_parameterNotifiers[kKVP_R7QSlots] = {};
    int m_informationSlot = -1;
    int m_undoSlot = -1;
    unsigned long m_undoDeadline = 0;
    std::function<unsigned long()> m_clock;
    // The repeating timer, one however often kvpInit runs.
    int m_timerId = 0;

protected:
    JR7QWrapper m_wrapper;
    JEffect* m_effect = nullptr;
    JR7QParameterStorage* m_parameterStorage = nullptr;
    JGuiEditor* m_guiEditor = nullptr;
};
