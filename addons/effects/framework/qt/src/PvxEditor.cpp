/*
 * A Qt widget that hosts a framework panel and stands between its editor, its effect and the
 * memory API. Most input handlers record mouse and modifier state, build a JEvent on the stack,
 * fix the time with beginEvent, call the editor and let endEvent ask for a repaint. Edits leave
 * through parameterNotifier, and reported values come back through parameterChanged, which
 * rescales them for the effect. The undo slot and its deadline are shared by the handlers, so that
 * one drag, or one quick run of keys or wheel steps, saves a parameter for undo once. A timer
 * drives idle work, ends key gestures and keeps the parameter information current.
 */
#include "effectframeworkqt/PvxEditor.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "devicelink/MeterNotifier.h"
#include "effectframework/JCanvas.h"
#include "effectframework/JEvent.h"
#include "effectframework/JGuiEditor.h"
#include "effectframework/JVuBuffer.h"
#include "effectframeworkqt/JR7QBackEnds.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"

namespace pvx_editor_detail
{

struct KeyCode
{
    int qtKey;
    long code;
};

// The framework's key codes; 0 .. 9 and F1 .. F16 are ranges handled beside the table.
constexpr KeyCode kKeyCodes[] = {
    {Qt::Key_Backspace, 1}, {Qt::Key_Clear, 2},     {Qt::Key_Delete, 3},  {Qt::Key_End, 4},
    {Qt::Key_Enter, 5},     {Qt::Key_Escape, 6},    {Qt::Key_Help, 7},    {Qt::Key_Home, 8},
    {Qt::Key_Insert, 9},    {Qt::Key_PageDown, 10}, {Qt::Key_PageUp, 11}, {Qt::Key_Return, 12},
    {Qt::Key_Space, 13},    {Qt::Key_Tab, 14},      {Qt::Key_Left, 15},   {Qt::Key_Up, 16},
    {Qt::Key_Right, 17},    {Qt::Key_Down, 18},     {Qt::Key_Equal, 29},  {Qt::Key_Plus, 30},
    {Qt::Key_Minus, 31},    {Qt::Key_Asterisk, 32}, {Qt::Key_Slash, 33},  {Qt::Key_Period, 34},
    {Qt::Key_Comma, 35},
};

// Wheel deltas per step.
constexpr int kWheelStep = 120;
// The meter word: a 7-bit level per channel, the second one byte up.
constexpr int kMeterLevelMask = 127;
constexpr int kMeterSecondShift = 8;
// The editor property by which the panel takes a parameter's new range.
constexpr long kParameterInfoChanged = 12;

// The Qt modifiers of an event as the framework's bits.
long Modifiers(Qt::KeyboardModifiers modifiers)
{
    return JR7QEventImp::ModifiersFromQt(modifiers);
}

// The key's Latin-1 character, or 0 when it gives none.
char KeyCharacter(const QKeyEvent& event)
{
    // The text is empty for keys such as Shift alone. Only its first UTF-16 unit counts: U+00E9 is
    // 233 and fits, while the euro sign, U+20AC, gives 0.
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).unicode() <= 255 ? static_cast<char>(text.at(0).unicode()) : '\0';
}

} // namespace pvx_editor_detail

PvxEditor::PvxEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock)
    : QWidget(parent, flags), m_wrapper(this)
{
    if (name != nullptr)
        setObjectName(QString::fromLatin1(name));
    setupUi(this);
    // Only ever grows the widget, per dimension: 200 x 50 with a minimum hint of 120 x 80 becomes
    // 200 x 80. setupUi has to run first, as the hint depends on the layout it makes.
    resize(size().expandedTo(minimumSizeHint()));
    m_timeBase.start();
}

PvxEditor::~PvxEditor()
{
    // May still call the memory API with the notifier of the slot on show, so both must be alive
    // at this point or have been cleared before.
    hideInformation();
    kvpTerm();
}

// --- statics ----------------------------------------------------------------------------------------------

long PvxEditor::R7QKnobModeToKVPDialEditMode(int mode)
{
    switch (mode)
    {
    case 2:
        return 2;
    case 1:
        return 1;
    default:
        return 0;
    }
}

long PvxEditor::R7QSliderModeToKVPSliderEditMode(int mode)
{
    // Shifted by one against the incoming mode, so that 0 is left for values outside 0 .. 2. The
    // dial version above passes 1 and 2 through and turns the rest into 0.
    switch (mode)
    {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 0;
    }
}

unsigned long PvxEditor::UndoNextTime(unsigned long time)
{
    // Half a cursor blink period, in milliseconds: a flash time of 1000 at time 300 gives 801. The
    // added 1 keeps the result above 0 even at time 0 with a flash time of 0, which matters
    // because a deadline of 0 means that none is set.
    return time + static_cast<unsigned long>(QApplication::cursorFlashTime() / 2) + 1;
}

long PvxEditor::KVPKeyCode(int qtKey)
{
    // Digits take the codes 19 .. 28 and the function keys 36 .. 51, around the table's own
    // numbers: Key_7 gives 26 and F3 gives 38. A key found in neither range nor in the table gives
    // 0.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 19 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F16)
        return 36 + (qtKey - Qt::Key_F1);
    for (const pvx_editor_detail::KeyCode& entry : pvx_editor_detail::kKeyCodes)
        if (entry.qtKey == qtKey)
            return entry.code;
    return 0;
}

// --- binding ----------------------------------------------------------------------------------------------

CSimpleNotifier* PvxEditor::notifierAt(int slot) const
{
    return slot >= 0 && slot < kKVP_R7QSlots ? m_parameterNotifiers[slot] : nullptr;
}

bool PvxEditor::isSlotBound(int slot) const
{
    // Out-of-range slots, -1 included, count as unbound. Callers rely on this: after a true answer
    // they index m_parameterNotifiers and use m_memAPI without further tests.
    return m_memAPI != nullptr && notifierAt(slot) != nullptr;
}

void PvxEditor::kvpInit(int width, int height)
{
    // Frees the canvas of an earlier call, so the function can be called again with a new size.
    kvpTerm();
    m_canvasImp = new JR7QOnscreenCanvasImp(JRect{0, 0, width, height});
    resize(width, height);
    // A second call would otherwise leave two timers running, and timerEvent does not tell them
    // apart.
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = startTimer(kTimerMs);
    setFocusPolicy(Qt::ClickFocus);
}

void PvxEditor::kvpTerm()
{
    delete m_canvasImp;
    // Cleared because paintEvent tests this pointer, and because the destructor may call kvpTerm
    // after kvpInit or an earlier call already has.
    m_canvasImp = nullptr;
}

void PvxEditor::setMemAPI(IMemAPI* api)
{
    // The cast gives null for a null pointer or for another kind of memory API. All slots then
    // count as unbound, and parameterNotifier drops what it is given.
    m_memAPI = dynamic_cast<R7QIMemAPI*>(api);
    if (m_parameterStorage != nullptr)
        m_parameterStorage->SetMemAPI(m_memAPI);
}

void PvxEditor::setParameterNotifier(int slot, CSimpleNotifier* notifier)
{
    if (slot < 0 || slot >= kKVP_R7QSlots)
        return;
    // Stored even when there is no storage yet. A null notifier is accepted and unbinds the slot.
    m_parameterNotifiers[slot] = notifier;
    if (m_parameterStorage == nullptr)
        return;
    m_parameterStorage->SetMemProxy(slot, notifier);
    // Without new range information there is nothing to tell the panel and no reason to send the
    // value again.
    if (!m_parameterStorage->UpdateR7QParameterInfo(slot))
        return;
    const long index = m_parameterStorage->R7QIndexToKVPIndex(slot);
    if (m_guiEditor != nullptr)
        m_guiEditor->SetEditorProperty(pvx_editor_detail::kParameterInfoChanged, &index);
    // The memory API reported the value while the notifier was being made, before this range was known: the
    // effect takes it again on the new scale.
    if (isSlotBound(slot))
        parameterChanged(slot, notifier->getValue());
}

void PvxEditor::setMeterNotifier(CMeterNotifier* notifier)
{
    if (notifier == nullptr)
        return;
    // The signals come from setVisible, so a notifier attached while the panel is already showing
    // hears no start until the next setVisible(true).
    connect(this, SIGNAL(startMeter()), notifier, SLOT(start()));
    connect(this, SIGNAL(stopMeter()), notifier, SLOT(stop()));
}

void PvxEditor::setVisible(bool visible)
{
    // Qt's show() and hide() end up here, so the meter follows them as well.
    QWidget::setVisible(visible);
    if (visible)
        emit startMeter();
    else
        emit stopMeter();
}

// --- values -----------------------------------------------------------------------------------------------

void PvxEditor::parameterNotifier(int slot, int value)
{
    CSimpleNotifier* notifier = notifierAt(slot);
    if (notifier == nullptr || m_memAPI == nullptr)
        return;
    // Writing the value already held would cost an undo step for no change.
    if (notifier->getValue() == value)
        return;
    // The first write to a slot in a gesture saves the old value, so this has to come before
    // setValue. Dragging slot 5 from 10 over 11 to 12 saves once, while it still holds 10.
    // Changing to another slot within the gesture saves that one too.
    if (m_undoSlot != slot)
    {
        m_undoSlot = slot;
        m_memAPI->MAPI_save4undo(notifier);
    }
    notifier->setValue(value);
}

void PvxEditor::parameterChanged(int slot, int value)
{
    if (m_parameterStorage != nullptr)
    {
        const long index = m_parameterStorage->R7QIndexToKVPIndex(slot);
        // A negative index means the slot has no parameter in the panel; the value is then
        // ignored.
        if (index >= 0)
        {
            // The range is refreshed before the value is normalized, since the same device value
            // stands for another position once the range has changed.
            if (m_parameterStorage->UpdateR7QParameterInfo(slot) && m_guiEditor != nullptr)
                m_guiEditor->SetEditorProperty(pvx_editor_detail::kParameterInfoChanged, &index);
            // The result goes straight to the effect. Sent through the wrapper's
            // KVP_SetEffectParameter, a bound slot would be handed back to the memory API instead.
            const float normalized = m_parameterStorage->JLibToNormalized(index, static_cast<float>(value));
            if (m_effect != nullptr)
                m_effect->DoSetParameter(index, normalized);
        }
    }
    endEvent();
}

void PvxEditor::parameterInfoChanged(bool show)
{
    if (!show)
    {
        hideInformation();
        return;
    }
    JPane* pane = nullptr;
    if (m_guiEditor != nullptr)
    {
        // The dragged pane wins over the one under the pointer, so the information stays with the
        // parameter being changed when the pointer slides off its control.
        pane = m_guiEditor->GetPaneByMouseDragged();
        if (pane == nullptr)
            pane = m_guiEditor->GetPaneByMouseOver();
    }
    const int slot = pane != nullptr && m_parameterStorage != nullptr
                         ? m_parameterStorage->KVPIndexToR7QIndex(pane->GetTag())
                         : -1;
    // The timer comes through here on each tick; an unchanged slot must not call the memory API
    // again. With nothing shown and no pane found, both sides are -1.
    if (slot == m_informationSlot)
        return;
    if (isSlotBound(slot))
    {
        m_memAPI->MAPI_showInformation(m_parameterNotifiers[slot]);
        m_informationSlot = slot;
        return;
    }
    hideInformation();
}

void PvxEditor::hideInformation()
{
    // Hides only what is still bound, but forgets the slot in either case, so a second call does
    // nothing.
    if (isSlotBound(m_informationSlot))
        m_memAPI->MAPI_hideInformation(m_parameterNotifiers[m_informationSlot]);
    m_informationSlot = -1;
}

float PvxEditor::R7QMeterToKVPMeter(int level)
{
    // The mask keeps the result within 0 .. 1 for any int: 127 gives 1.0 and 64 about 0.504.
    return static_cast<float>(level & pvx_editor_detail::kMeterLevelMask) / 127.0f;
}

void PvxEditor::meterChanged(int word)
{
    JVuBuffer* buffer = nullptr;
    // The buffer is asked for with each meter word and not kept, so no pointer outlives an effect
    // that has been replaced.
    if (m_effect != nullptr && m_effect->GetEffectProperty(kKVP_PropertyVuBuffer, &buffer) &&
        buffer != nullptr)
    {
        // Example: 0x407F holds 127 in the low byte and 64 in the next, so channel 0 gets 1.0 and
        // channel 1 about 0.504. Both are written before Update.
        const float first = R7QMeterToKVPMeter(word & pvx_editor_detail::kMeterLevelMask);
        const float second = R7QMeterToKVPMeter((word >> pvx_editor_detail::kMeterSecondShift) &
                                                pvx_editor_detail::kMeterLevelMask);
        buffer->SetValue(0, first, 0);
        buffer->SetValue(1, second, 0);
        buffer->Update();
    }
    endEvent();
}

void PvxEditor::languageChange()
{
    retranslateUi(this);
}

// --- events -----------------------------------------------------------------------------------------------

JPoint PvxEditor::cursorLocation() const
{
    // For handlers whose Qt event carries no position. The pointer may be outside the widget,
    // which gives negative or too large coordinates.
    const QPoint local = mapFromGlobal(QCursor::pos());
    return JPoint{local.x(), local.y()};
}

void PvxEditor::beginEvent(JEvent& event)
{
    // A clock set in m_clock overrides the event's own time. The undo deadline is compared with
    // m_eventTime, so this has to run before extendKeyGesture.
    m_eventTime = m_clock ? m_clock() : event.GetTime();
}

void PvxEditor::endEvent()
{
    // update() only schedules a paint, so several events before the next paint cost one repaint.
    if (m_guiEditor != nullptr && m_guiEditor->GetUpdateFlag())
        update();
}

void PvxEditor::endGesture()
{
    // With no slot remembered, the next change saves for undo again, even on the same parameter.
    m_undoSlot = -1;
    m_undoDeadline = 0;
}

void PvxEditor::extendKeyGesture()
{
    // Keys and wheel steps have no release that ends a gesture, so a pause does. With a flash time
    // of 1000, a key at 0 sets the deadline to 501 and one at 300 moves it to 801; one at 900
    // comes too late and starts a new undo step.
    if (m_undoDeadline < m_eventTime)
        m_undoSlot = -1;
    m_undoDeadline = UndoNextTime(m_eventTime);
}

void PvxEditor::mousePressEvent(QMouseEvent* qtEvent)
{
    const QPoint at = qtEvent->position().toPoint();
    m_mouseLocation = JPoint{at.x(), at.y()};
    m_buttons = JR7QEventImp::ButtonsFromQt(qtEvent->buttons());
    m_modifiers = pvx_editor_detail::Modifiers(qtEvent->modifiers());
    // The event holds a pointer to imp, so imp is declared first and thereby destroyed last.
    JR7QEventImp imp(this, m_timeBase, m_mouseLocation, m_buttons, m_modifiers);
    JEvent event(&imp);
    beginEvent(event);
    // A press starts a new undo step, even directly after a run of keys on the same control.
    endGesture();

    // Read at each press, so a changed preference takes effect with the next click. Without a
    // memory API the mode counts as 0, which gives dial mode 0 and slider mode 1.
    const long dialMode = R7QKnobModeToKVPDialEditMode(m_memAPI != nullptr ? m_memAPI->MAPI_knobMode() : 0);
    const long sliderMode =
        R7QSliderModeToKVPSliderEditMode(m_memAPI != nullptr ? m_memAPI->MAPI_sliderMode() : 0);
    if (m_guiEditor != nullptr)
    {
        if (dialMode != m_dialEditMode)
        {
            m_dialEditMode = dialMode;
            m_guiEditor->SetDialEditMode(dialMode);
        }
        if (sliderMode != m_sliderEditMode)
        {
            m_sliderEditMode = sliderMode;
            m_guiEditor->SetSliderEditMode(sliderMode);
        }
        JPane* pane = m_guiEditor->DoHitTest(&event, m_mouseLocation, m_buttons, m_modifiers, m_eventTime);
        const int slot = pane != nullptr && m_parameterStorage != nullptr
                             ? m_parameterStorage->KVPIndexToR7QIndex(pane->GetTag())
                             : -1;
        // Ctrl with the left button resets a bound parameter that has a default. The click then
        // replaces DoMouseDown, so the editor is told of no press.
        const bool resetToDefault = isSlotBound(slot) && qtEvent->button() == Qt::LeftButton &&
                                    (qtEvent->modifiers() & Qt::ControlModifier) &&
                                    m_parameterNotifiers[slot]->numDefaultKind() > 0;
        if (resetToDefault)
        {
            CSimpleNotifier* notifier = m_parameterNotifiers[slot];
            // The reset bypasses parameterNotifier and its undo handling, so the old value has to
            // be saved here first.
            m_memAPI->MAPI_save4undo(notifier);
            if (qtEvent->modifiers() & Qt::ShiftModifier)
                notifier->reset2AltDefaults(0);
            else
                notifier->reset2defaults(0);
        }
        else
        {
            m_guiEditor->DoMouseDown(&event, m_mouseLocation, m_buttons, m_modifiers, m_eventTime);
        }
    }
    endEvent();
    qtEvent->accept();
}

void PvxEditor::mouseReleaseEvent(QMouseEvent* qtEvent)
{
    const QPoint at = qtEvent->position().toPoint();
    m_mouseLocation = JPoint{at.x(), at.y()};
    // Letting go of one button ends the drag, even if Qt reports others still held.
    m_buttons = 0;
    m_modifiers = pvx_editor_detail::Modifiers(qtEvent->modifiers());
    JR7QEventImp imp(this, m_timeBase, m_mouseLocation, m_buttons, m_modifiers);
    JEvent event(&imp);
    beginEvent(event);
    if (m_guiEditor != nullptr)
        m_guiEditor->DoMouseUp(&event, m_mouseLocation, 0, m_modifiers, m_eventTime);
    // Comes after DoMouseUp, so that a value written on release still belongs to the undo step of
    // the drag.
    endGesture();
    endEvent();
    qtEvent->accept();
}

void PvxEditor::mouseMoveEvent(QMouseEvent* qtEvent)
{
    const QPoint at = qtEvent->position().toPoint();
    m_mouseLocation = JPoint{at.x(), at.y()};
    m_buttons = JR7QEventImp::ButtonsFromQt(qtEvent->buttons());
    m_modifiers = pvx_editor_detail::Modifiers(qtEvent->modifiers());
    JR7QEventImp imp(this, m_timeBase, m_mouseLocation, m_buttons, m_modifiers);
    JEvent event(&imp);
    beginEvent(event);
    // Without mouse tracking Qt delivers moves only while a button is down, hence a drag. The undo
    // slot is left alone, so the whole drag stays one step.
    if (m_guiEditor != nullptr)
        m_guiEditor->DoMouseDragged(&event, m_mouseLocation, m_buttons, m_modifiers, m_eventTime);
    endEvent();
    qtEvent->accept();
}

void PvxEditor::wheelEvent(QWheelEvent* qtEvent)
{
    const QPoint at = qtEvent->position().toPoint();
    m_mouseLocation = JPoint{at.x(), at.y()};
    m_modifiers = pvx_editor_detail::Modifiers(qtEvent->modifiers());
    JR7QEventImp imp(this, m_timeBase, m_mouseLocation, m_buttons, m_modifiers);
    JEvent event(&imp);
    beginEvent(event);
    extendKeyGesture();
    // One notch is 120: a delta of 240 gives 2 steps, -120 gives -1.
    const long steps = qtEvent->angleDelta().y() / pvx_editor_detail::kWheelStep;
    if (m_guiEditor != nullptr)
        m_guiEditor->DoMouseWheel(&event, m_mouseLocation, steps, m_eventTime);
    endEvent();
    // The ClickFocus policy does not cover the wheel, so focus is taken here for the keys that may
    // follow.
    setFocus(Qt::OtherFocusReason);
    qtEvent->accept();
}

void PvxEditor::keyPressEvent(QKeyEvent* qtEvent)
{
    m_mouseLocation = cursorLocation();
    m_modifiers = pvx_editor_detail::Modifiers(qtEvent->modifiers());
    JR7QEventImp imp(this, m_timeBase, m_mouseLocation, m_buttons, m_modifiers);
    JEvent event(&imp);
    beginEvent(event);
    const char character = pvx_editor_detail::KeyCharacter(*qtEvent);
    const long keyCode = KVPKeyCode(qtEvent->key());
    extendKeyGesture();
    const bool used = m_guiEditor != nullptr &&
                      m_guiEditor->DoKeyDown(&event, character, m_modifiers, keyCode, m_eventTime);
    endEvent();
    // An ignored key event is passed on by Qt to the parent widget, so keys the panel has no use
    // for still work there.
    if (used)
        qtEvent->accept();
    else
        qtEvent->ignore();
}

void PvxEditor::keyReleaseEvent(QKeyEvent* qtEvent)
{
    m_mouseLocation = cursorLocation();
    m_modifiers = pvx_editor_detail::Modifiers(qtEvent->modifiers());
    JR7QEventImp imp(this, m_timeBase, m_mouseLocation, m_buttons, m_modifiers);
    JEvent event(&imp);
    beginEvent(event);
    const char character = pvx_editor_detail::KeyCharacter(*qtEvent);
    // The undo gesture is not extended here: only presses and wheel steps count for the pause that
    // ends it.
    const bool used = m_guiEditor != nullptr && m_guiEditor->DoKeyUp(&event, character, m_modifiers,
                                                                     KVPKeyCode(qtEvent->key()), m_eventTime);
    endEvent();
    if (used)
        qtEvent->accept();
    else
        qtEvent->ignore();
}

// Replaces QWidget's own handler, which would schedule a repaint.
void PvxEditor::focusInEvent(QFocusEvent*) {}

void PvxEditor::focusOutEvent(QFocusEvent*)
{
    m_mouseLocation = cursorLocation();
    JR7QEventImp imp(this, m_timeBase, m_mouseLocation, m_buttons, m_modifiers);
    JEvent event(&imp);
    beginEvent(event);
    // When focus goes away during a drag, the release may never arrive here. A mouse-up is made up
    // in its place, so that no pane stays in its dragged state.
    if (m_guiEditor != nullptr && m_guiEditor->GetPaneByMouseDragged() != nullptr)
    {
        m_buttons = 0;
        m_guiEditor->DoMouseUp(&event, m_mouseLocation, 0, m_modifiers, m_eventTime);
    }
    endGesture();
    endEvent();
}

void PvxEditor::enterEvent(QEnterEvent*)
{
    // Kept for timerEvent, which passes it to parameterInfoChanged on each tick.
    m_mouseInside = true;
    parameterInfoChanged(true);
}

void PvxEditor::leaveEvent(QEvent*)
{
    m_mouseInside = false;
    parameterInfoChanged(false);
}

void PvxEditor::timerEvent(QTimerEvent*)
{
    m_mouseLocation = cursorLocation();
    JR7QEventImp imp(this, m_timeBase, m_mouseLocation, m_buttons, m_modifiers);
    JEvent event(&imp);
    beginEvent(event);
    // Ends a key or wheel gesture after its pause. A press has set the deadline to 0, so a mouse
    // drag is never cut in two here, however long it lasts.
    if (m_undoDeadline != 0 && m_undoDeadline < m_eventTime)
        endGesture();
    if (m_guiEditor != nullptr)
    {
        // Repeats the drag at the current position, so a pane held with the pointer still goes on
        // being called.
        if (m_guiEditor->GetPaneByMouseDragged() != nullptr)
            m_guiEditor->DoMouseDragged(&event, m_mouseLocation, m_buttons, m_modifiers, m_eventTime);
        m_guiEditor->DoIdle(&event, m_mouseLocation, m_buttons, m_modifiers, m_eventTime);
    }
    // Qt reports entering the widget, not the panes inside it, so the pane under the pointer is
    // looked up again on each tick.
    parameterInfoChanged(m_mouseInside);
    endEvent();
}

void PvxEditor::paintEvent(QPaintEvent*)
{
    m_mouseLocation = cursorLocation();
    JR7QEventImp imp(this, m_timeBase, m_mouseLocation, m_buttons, m_modifiers);
    JEvent event(&imp);
    beginEvent(event);
    // Before kvpInit and after kvpTerm there is no surface, and nothing is painted.
    if (m_canvasImp == nullptr)
        return;
    if (m_guiEditor != nullptr)
    {
        // Wraps m_canvasImp for this block only and is gone before the pixmap is copied to the
        // widget below.
        JOnscreenCanvas canvas(m_canvasImp);
        m_guiEditor->DoIdle(&event, m_mouseLocation, m_buttons, m_modifiers, m_eventTime);
        m_guiEditor->DoUpdate(&canvas, m_eventTime, kKVP_Rect0000);
    }
    QPainter painter(this);
    const QRect area(0, 0, width(), height());
    // Source and target are the same rectangle, so nothing is scaled. endEvent is left out on
    // purpose of the paint path: it would schedule another paint whenever the update flag was
    // still set.
    painter.drawPixmap(area, m_canvasImp->Pixmap(), area);
}
