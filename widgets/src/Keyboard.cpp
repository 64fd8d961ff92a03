/*
 * Draws a piano keyboard, plays it with the mouse and lights the notes that are received from
 * elsewhere. In drum mode the keys double as elements that can be switched and selected; their
 * values live behind the memory API, one notifier per key, or in local members while unbound.
 * Mouse handlers turn a point into a note and pass it to the element setters and to
 * setMouseNote(), which emits keyOn and keyOff. Received notes may come from another thread: they
 * mark m_lit under m_notesLock and reach the drawing through a throttled signal. polishKeys() has
 * to run before notes can light, since it sizes that list.
 */
#include "widgets/Keyboard.h"

#include <QDataStream>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "memapi/ParamInfo.h"
#include "platform/appserver/AppServer.h"
#include "utilities/Helpers.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/WidgetSeams.h"

namespace keyboard
{

// The null test comes first, so a QPointer whose notifier has been deleted simply counts as not
// ready.
bool ready(const CSimpleNotifier* notifier)
{
    return notifier && notifier->memAPIReady();
}

// Whether a throttled signal is due: not while one is pending and younger than the throttle.
bool signalDue(bool& pending, qint64& clock, qint64 now)
{
    // A pending signal older than the throttle no longer blocks, so one that is slow to be handled
    // cannot silence the later ones. A negative clock does not hold anything back. Both callers
    // hold m_notesLock here, because the flag and the clock are shared between threads.
    if (pending && clock >= 0 && now - clock <= CKeyboard::kThrottleMs)
        return false;
    pending = true;
    clock = now;
    return true;
}

// The installed part binder (GUI thread only, as its users).
NS_Widgets::IPartElementBinder*& binder()
{
    // Returned by reference, so that the getter and the setter work on the same pointer. It stays
    // null until a binder is set, and setPart() then binds nothing.
    static NS_Widgets::IPartElementBinder* installed = nullptr;
    return installed;
}

} // namespace keyboard

NS_Widgets::IPartElementBinder::~IPartElementBinder() = default;

NS_Widgets::IPartElementBinder* NS_Widgets::partElementBinder()
{
    return keyboard::binder();
}

void NS_Widgets::setPartElementBinder(IPartElementBinder* binder)
{
    // The binder is not owned: the one replaced is not deleted, and the caller must keep the new
    // one alive while it is installed.
    keyboard::binder() = binder;
}

CKeyboard::CKeyboard(QWidget* parent, const char* name) : TDoubleBuffered(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setFocusPolicy(Qt::ClickFocus);
    // Used while unbound: index 0 stands for m_drumKeyMin, and all elements start switched off.
    m_localStates = QList<bool>(kDrumKeys, false);
    m_selectTimer = NS_Widgets::timerSource().create(this);
    connect(m_selectTimer, &NS_Widgets::CWidgetTimer::timeout, this, &CKeyboard::slotSelectElement);
    // The keyboard listens to its own signals. Emitted from another thread, they are queued by
    // Qt's automatic connection, so the slots run in the thread the keyboard lives in and may
    // touch the widget.
    connect(this, &CKeyboard::emitRecieveNoteOn, this, &CKeyboard::slotRecieveNoteOn);
    connect(this, &CKeyboard::emitRecieveNoteOff, this, &CKeyboard::slotRecieveNoteOff);
}

CKeyboard::~CKeyboard()
{
    if (m_selectTimer)
        m_selectTimer->stop();
    disconnect(this, &CKeyboard::emitRecieveNoteOn, this, &CKeyboard::slotRecieveNoteOn);
    disconnect(this, &CKeyboard::emitRecieveNoteOff, this, &CKeyboard::slotRecieveNoteOff);
    // A QPointer reads as null once its notifier is gone, so nothing is deleted twice here.
    for (const QPointer<CSimpleNotifier>& notifier : m_keyNotifiers)
        delete notifier.data();
    delete m_selectNotifier.data();
}

// Binding
// ----------------------------------------------------------------------------------------------------

bool CKeyboard::bound() const
{
    return m_memAPI && isConnected();
}

// Entries may be null. They are kept in the list so that a position still equals the element's
// index.
QList<CSimpleNotifier*> CKeyboard::keyNotifiers() const
{
    QList<CSimpleNotifier*> notifiers;
    for (const QPointer<CSimpleNotifier>& notifier : m_keyNotifiers)
        notifiers.append(notifier.data());
    return notifiers;
}

// Replaces the whole set of notifiers. An empty text leaves the keyboard with none and returns
// before the base class is told of it.
void CKeyboard::setNamedAddress(const QString& text)
{
    for (const QPointer<CSimpleNotifier>& notifier : m_keyNotifiers)
        delete notifier.data();
    m_keyNotifiers.clear();
    if (text.isEmpty())
        return;
    for (int i = 0; i < kDrumKeys; ++i)
    {
        // All notifiers start with the same address; setPart() later hands each one to the binder
        // together with its own index.
        auto* notifier = new CSimpleNotifier(this, nullptr);
        notifier->setNamedAddress(text);
        connect(notifier, SIGNAL(valueChanged(int)), this, SLOT(valueChange()));
        m_keyNotifiers.append(notifier);
    }
    TMemProxy::setNamedAddress(text);
}

void CKeyboard::setPart(int part)
{
    // Stored first, so the part is remembered even where nothing can be bound yet.
    m_part = part;
    NS_Widgets::IPartElementBinder* binder = NS_Widgets::partElementBinder();
    if (!binder || !bound())
        return;
    for (int i = 0; i < m_keyNotifiers.size() && i < kDrumKeys; ++i)
    {
        CSimpleNotifier* notifier = m_keyNotifiers.at(i).data();
        // A missing notifier is skipped, but the first refusal by the binder ends the loop and
        // leaves out the redraw.
        if (notifier && !binder->bindPartElement(m_memAPI, notifier, part, i))
            return; // not a memory API with parts' elements
    }
    reDraw();
}

void CKeyboard::setElementNamedAddress(const QString& text)
{
    // Unlike setNamedAddress(), an empty text changes nothing here: the present selection notifier
    // stays.
    if (text.isEmpty())
        return;
    delete m_selectNotifier.data();
    auto* notifier = new CSimpleNotifier(this, nullptr);
    notifier->setNamedAddress(text);
    connect(notifier, SIGNAL(valueChanged(int)), this, SLOT(elementSelectChange()));
    m_selectNotifier = notifier;
    m_elementNamedAddress = text;
}

// Registers the observer ids of the notifiers rather than one of the keyboard's own. Notifiers
// that are not ready are passed over, and the result is success even when nothing was registered.
int CKeyboard::connectMemAPI()
{
    if (!memAPIReady() || !bound())
        return IMemAPI::kSuccess;
    for (const QPointer<CSimpleNotifier>& notifier : m_keyNotifiers)
        if (keyboard::ready(notifier))
            m_memAPI->MAPI_registerObserver(this, notifier->observerId(), nullptr);
    if (keyboard::ready(m_selectNotifier))
        m_memAPI->MAPI_registerObserver(this, m_selectNotifier->observerId(), nullptr);
    return IMemAPI::kSuccess;
}

int CKeyboard::disconnectMemAPI()
{
    // bound() asks isConnected(), so the observers have to be unregistered before
    // setConnected(false) below; the other way round this block would be skipped.
    if (memAPIReady() && bound())
    {
        for (const QPointer<CSimpleNotifier>& notifier : m_keyNotifiers)
            if (keyboard::ready(notifier))
                m_memAPI->MAPI_unregisterObserver(this, notifier->observerId());
        if (keyboard::ready(m_selectNotifier))
            m_memAPI->MAPI_unregisterObserver(this, m_selectNotifier->observerId());
    }
    setConnected(false);
    return IMemAPI::kSuccess;
}

int CKeyboard::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    // Refreshes arrive through the notifiers; only a copy is served here.
    if (operation != kProxyCopy || !rawData || !m_drumMode || !bound() || !memAPIReady() ||
        !NS_Utilities::mainThreadRunning())
        return IMemAPI::kSuccess;
    // For a copy, rawData is not a block of bytes but a disguised pointer to the caller's
    // QDataStream.
    auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData));
    for (const QPointer<CSimpleNotifier>& notifier : m_keyNotifiers)
    {
        // A notifier that is not ready adds no record, so the stream can hold fewer records than
        // there are keys.
        if (!keyboard::ready(notifier))
            continue;
        TParamInfoWriter(
            *notifier,
            m_memAPI->MAPI_getIndParam(notifier->element, notifier->param, notifier->channel, false, nullptr),
            stream, -1);
    }
    return IMemAPI::kSuccess;
}

// Reached from the key notifiers. It does for a bound keyboard what setElementOnOffStateValue()
// does itself for an unbound one.
void CKeyboard::valueChange()
{
    reDraw();
    emit elementOnOffChanged();
}

void CKeyboard::elementSelectChange()
{
    reDraw();
}

void CKeyboard::forceUpdateRecalc()
{
    reDraw();
}

// Drum elements
// ----------------------------------------------------------------------------------------------------

void CKeyboard::setDrumMode(bool on)
{
    m_drumMode = on;
    reDraw();
}

int CKeyboard::convertNoteToElement(int note) const
{
    return checkNoteRange(note) ? note - m_drumKeyMin : -1;
}

bool CKeyboard::checkNoteRange(int note) const
{
    return note >= m_noteNumMin && note <= m_noteNumMax;
}

bool CKeyboard::checkElementRange(int note) const
{
    return note >= m_drumKeyMin && note <= m_drumKeyMax;
}

int CKeyboard::limitElement(int note) const
{
    // std::clamp is undefined when its upper bound lies below the lower one, hence the inner max.
    // With a range of 13 to 84, note 5 becomes 13 and note 90 becomes 84.
    return std::clamp(note, m_drumKeyMin, std::max(m_drumKeyMin, m_drumKeyMax));
}

// Reads the local list even while bound; a note outside the list counts as off.
bool CKeyboard::localState(int note) const
{
    const int index = note - m_drumKeyMin;
    return index >= 0 && index < m_localStates.size() && m_localStates.at(index);
}

void CKeyboard::setElementOnOff(int index, bool on)
{
    // The index counts from the first drum key: with m_drumKeyMin at 13, index 2 switches note 15.
    setElementOnOffStateValue(m_drumKeyMin + index, on ? 1 : 0);
}

// Returns -1 where there is no value to read: a note outside the drum range, or a notifier that is
// missing or not ready. Callers rely on this being different from 0, which means off.
int CKeyboard::getElementOnOffStateValue(int note) const
{
    if (!checkElementRange(note))
        return -1;
    const int index = note - m_drumKeyMin;
    if (bound())
    {
        if (index >= m_keyNotifiers.size() || !keyboard::ready(m_keyNotifiers.at(index)))
            return -1;
        const CSimpleNotifier* notifier = m_keyNotifiers.at(index);
        return m_memAPI->MAPI_getIndParam(notifier->element, notifier->param, notifier->channel, false,
                                          nullptr);
    }
    if (index >= m_localStates.size())
        return -1;
    return m_localStates.at(index) ? 1 : 0;
}

void CKeyboard::setElementOnOffStateValue(int note, int value)
{
    if (!checkElementRange(note))
        return;
    const int index = note - m_drumKeyMin;
    if (bound())
    {
        if (index >= m_keyNotifiers.size() || !keyboard::ready(m_keyNotifiers.at(index)))
            return;
        const CSimpleNotifier* notifier = m_keyNotifiers.at(index);
        // The counter is raised just for the length of the write and must come down again before
        // the return. No redraw or signal follows here; those come through valueChange() when a
        // notifier reports.
        ++silenceCounter();
        NS_Widgets::writeValue(*m_memAPI, *notifier, value);
        --silenceCounter();
        return;
    }
    // An unchanged state ends here, so dragging over a key that already has the painted state
    // causes no redraw and no signal.
    if (index >= m_localStates.size() || m_localStates.at(index) == (value != 0))
        return;
    m_localStates[index] = value != 0;
    reDraw();
    emit elementOnOffChanged();
}

void CKeyboard::allOnOff(bool on)
{
    // Goes through the setter for single notes, so a bound keyboard makes one write per ready key,
    // and an unbound one emits a signal per key that changes.
    for (int note = m_drumKeyMin; note <= m_drumKeyMax; ++note)
        setElementOnOffStateValue(note, on ? 1 : 0);
}

int CKeyboard::getSelectElementValue() const
{
    // The memory API holds the element's index while callers work with notes: index 4 with
    // m_drumKeyMin at 13 is note 17. setSelectElementValue() subtracts the same offset.
    if (bound() && keyboard::ready(m_selectNotifier))
        return m_memAPI->MAPI_getIndParam(m_selectNotifier->element, m_selectNotifier->param,
                                          m_selectNotifier->channel, false, nullptr) +
               m_drumKeyMin;
    return m_selected;
}

void CKeyboard::setSelectElementValue(int note)
{
    if (!checkElementRange(note))
        return;
    if (!bound() || !keyboard::ready(m_selectNotifier))
    {
        // Unbound, the keyboard keeps the selection itself so that a click still shows it.
        m_selected = note;
        return;
    }
    ++silenceCounter();
    NS_Widgets::writeValue(*m_memAPI, *m_selectNotifier, note - m_drumKeyMin);
    --silenceCounter();
}

void CKeyboard::setMouseElement(int note)
{
    // A click beside the drum keys keeps the present selection.
    if (!checkElementRange(note))
        return;
    setSelectElementValue(note);
    reDraw();
}

// Key geometry
// ----------------------------------------------------------------------------------------------------

bool CKeyboard::isBlackKey(int code)
{
    return NS_Widgets::isBlackKeyCode(code);
}

int CKeyboard::getWhiteKeyNumber(int code)
{
    return NS_Widgets::whiteKeyNumber(code);
}

int CKeyboard::getKeyCodeFromNote(int note) const
{
    return checkNoteRange(note) ? note % 12 : -1;
}

bool CKeyboard::getKeyRectangles(int note, QRect& upper, QRect& lower) const
{
    // Refusing notes outside the keyboard lets the hit tests try a full octave without checking
    // its ends themselves.
    if (!checkNoteRange(note))
        return false;
    return NS_Widgets::keyRectangles(keyLayout(), note, upper, lower);
}

NS_Widgets::KeyLayout CKeyboard::keyLayout() const
{
    // The values are given by position, so their order has to match the fields of KeyLayout.
    return NS_Widgets::KeyLayout{m_noteNumMin, m_noteNumMax, m_octaveWidth, m_whiteKeySize, m_blackKeySize};
}

int CKeyboard::getKeyFromPos(const QPoint& p) const
{
    const int w = m_whiteKeySize.width();
    if (w <= 0)
        return kNoKey;
    // Finds the C of the octave under the pointer, so that twelve notes are tried instead of all.
    // m_firstWhiteKey makes up for a keyboard that does not begin on C. With m_noteNumMin 21,
    // m_firstWhiteKey 5, white keys 10 wide and x at 50: (50 / 10 + 5) / 7 is 1, plus 21 / 12 is
    // 2, so the search covers notes 24 to 35.
    const int first = (m_noteNumMin / 12 + (p.x() / w + m_firstWhiteKey) / 7) * 12;
    for (int note = first; note < first + 12; ++note)
    {
        QRect upper;
        QRect lower;
        if (!getKeyRectangles(note, upper, lower))
            continue;
        // A black key answers in its upper rectangle alone, a white key in both of its rectangles.
        if (upper.contains(p) || (!isBlackKey(note % 12) && lower.contains(p)))
            return note;
    }
    return kNoKey;
}

// Hit test for painting: the height merely chooses between the upper and lower rectangles, and
// then x decides. A drag that strays above or below the keyboard therefore still finds a key,
// where getKeyFromPos() finds none.
int CKeyboard::getKeyFromPosCalcWidthArea(const QPoint& p) const
{
    const int w = m_whiteKeySize.width();
    const int hb = m_blackKeySize.height();
    if (w <= 0)
        return kNoKey;
    if (hb <= 0)
        return getKeyFromPos(p);
    const int first = (m_noteNumMin / 12 + (p.x() / w + m_firstWhiteKey) / 7) * 12;
    const bool belowBlack = p.y() > hb;
    for (int note = first; note < first + 12; ++note)
    {
        QRect upper;
        QRect lower;
        if (!getKeyRectangles(note, upper, lower))
            continue;
        const QRect& range = belowBlack ? lower : upper;
        // A null QRect has left 0 and right -1, so without this test it would match a pointer at x
        // 0 in the comparison below.
        if (range.isNull())
            continue;
        // One more column on the right closes gaps between neighbours. Where two ranges claim the
        // same column, the lower note wins because the loop runs upwards.
        if (p.x() >= range.left() && p.x() <= range.right() + 1)
            return note;
    }
    return kNoKey;
}

// The velocity grows from the top of the key down to the last row of the black keys. With a
// maximum of 127 and a black key height of 64, y 31 gives 31 * 127 / 63, cut to 62, and y 100 is
// held at 127. A pointer above the keyboard gives a negative value, which is raised to
// m_velocityMin.
int CKeyboard::calculationVelocity(const QPoint& p) const
{
    const int hb = m_blackKeySize.height();
    // Without a black key height the result is 0, and m_velocityMin is not applied.
    if (hb <= 0)
        return 0;
    int velocity = 0;
    if (hb == 1)
        velocity = p.y() > 0 ? m_velocityMax : 0; // no height to divide by: the top row or below it
    else
        velocity = static_cast<int>(p.y() * (static_cast<double>(m_velocityMax) / (hb - 1)));
    velocity = std::min(velocity, m_velocityMax);
    return std::max(velocity, m_velocityMin);
}

// Sounding and lit notes
// ----------------------------------------------------------------------------------------------------

bool CKeyboard::isLit(int note) const
{
    QMutexLocker locker(&m_notesLock);
    return note >= 0 && note < m_lit.size() && m_lit.at(note);
}

void CKeyboard::setLit(int note, bool lit)
{
    QMutexLocker locker(&m_notesLock);
    if (note >= 0 && note < m_lit.size())
        m_lit[note] = lit;
}

// Keeps at most one note sounding for the mouse: the old one is stopped before the new one starts.
// A note outside the range just stops the old one, which is how a release is done. With force, the
// same key is struck again.
void CKeyboard::setMouseNote(int note, const QPoint& p, bool force)
{
    if (note == m_mouseNote && !force)
        return;
    if (checkNoteRange(m_mouseNote))
    {
        const int stopped = m_mouseNote;
        setLit(stopped, false);
        // Cleared before keyOff is emitted, so a slot that calls back finds no sounding note; the
        // local copy still carries the number for the signal.
        m_mouseNote = kNoKey;
        reDraw();
        emit keyOff(stopped, calculationVelocity(p));
    }
    if (checkNoteRange(note))
    {
        setLit(note, true);
        m_mouseNote = note;
        reDraw();
        emit keyOn(note, calculationVelocity(p));
    }
}

void CKeyboard::receiveNoteOn(int, int note, int)
{
    {
        QMutexLocker locker(&m_notesLock);
        // A note before the first polish lies outside the list and is ignored.
        if (!checkNoteRange(note) || note < 0 || note >= m_lit.size() || m_lit.at(note))
            return;
        // Marked before the throttle is asked, so a note whose signal is held back still shows
        // with the next redraw.
        m_lit[note] = true;
        m_lastReceived = note;
        if (!keyboard::signalDue(m_noteOnPending, m_noteOnClock, NS_Widgets::timerSource().now()))
            return;
    }
    // Emitted after the lock is released. From the keyboard's own thread the slot runs at once and
    // takes m_notesLock itself, which would deadlock if it were still held here.
    emit emitRecieveNoteOn();
}

void CKeyboard::receiveNoteOff(int, int note, int)
{
    {
        QMutexLocker locker(&m_notesLock);
        if (!checkNoteRange(note) || note < 0 || note >= m_lit.size() || !m_lit.at(note))
            return;
        m_lit[note] = false;
        // Note off has its own flag and clock, so a recent note on does not delay it.
        if (!keyboard::signalDue(m_noteOffPending, m_noteOffClock, NS_Widgets::timerSource().now()))
            return;
    }
    emit emitRecieveNoteOff();
}

void CKeyboard::allNoteOff()
{
    {
        QMutexLocker locker(&m_notesLock);
        for (int note = std::max(m_noteNumMin, 0); note <= m_noteNumMax && note < m_lit.size(); ++note)
            m_lit[note] = false;
        // With the flags cleared, the next received note signals at once instead of waiting for
        // the throttle.
        m_noteOnPending = false;
        m_noteOffPending = false;
    }
    // A call from another thread has the GUI thread draw.
    CAppServer::runOrPostCall(this, [this] { reDraw(); });
}

void CKeyboard::slotRecieveNoteOn()
{
    {
        QMutexLocker locker(&m_notesLock);
        m_noteOnPending = false;
    }
    // The selection follows the received note after a delay, through slotSelectElement(), while
    // the redraw below happens right away.
    if (m_drumMode)
        m_selectTimer->start(kSelectDelayMs);
    reDraw();
}

void CKeyboard::slotRecieveNoteOff()
{
    {
        QMutexLocker locker(&m_notesLock);
        m_noteOffPending = false;
    }
    reDraw();
}

// Runs when the delay is over and selects the note received last at that time. Unbound, it leaves
// the selection alone, so received notes do not move what a click has chosen.
void CKeyboard::slotSelectElement()
{
    int last = kNoKey;
    {
        QMutexLocker locker(&m_notesLock);
        last = m_lastReceived;
    }
    if (!bound() || !keyboard::ready(m_selectNotifier) || !checkElementRange(last))
        return;
    setSelectElementValue(last);
}

// Double buffer and drawing
// ----------------------------------------------------------------------------------------------------

void CKeyboard::polishKeys()
{
    {
        QMutexLocker locker(&m_notesLock);
        // The list is indexed by note number, so a highest note of 108 needs 109 entries. It grows
        // but does not shrink, and notes already lit stay lit.
        if (m_lit.size() < m_noteNumMax + 1)
            m_lit.resize(std::max(m_noteNumMax + 1, 0), false);
    }
    // The second modulo keeps the key code within 0 to 11 for a negative note too: -3 % 12 is -3,
    // plus 12 is 9.
    m_firstWhiteKey = getWhiteKeyNumber(((m_noteNumMin % 12) + 12) % 12);
    m_elementOnKeyColor.setAlpha(std::clamp(m_elementOnKeyColorAlpha, 0, 255));
    m_disableKeyColor.setAlpha(std::clamp(m_disableKeyColorAlpha, 0, 255));
}

void CKeyboard::polish()
{
    polishKeys();
}

// Marks the buffer as outdated and then asks for a paint. Qt merges repeated update() calls, so
// calling this per note costs little, but it must run in the GUI thread.
void CKeyboard::reDraw()
{
    setDoubleBufferUpdate(true);
    update();
}

// Fills a key one pixel inside its edges, so that the outline of the panel beneath stays visible.
void CKeyboard::drawKey(QPainter& painter, int note, const QColor& colour) const
{
    QRect upper;
    QRect lower;
    if (!getKeyRectangles(note, upper, lower))
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    if (isBlackKey(note % 12))
    {
        painter.drawRect(upper.adjusted(1, 1, -1, -1));
        return;
    }
    // The upper part runs down to its last row without an inset, so that it joins the lower part
    // with no seam.
    painter.drawRect(
        QRect(QPoint(upper.left() + 1, upper.top() + 1), QPoint(upper.right() - 1, upper.bottom())));
    painter.drawRect(QRect(QPoint(lower.left() + 1, lower.top()), QPoint(lower.right() - 1, lower.bottom())));
    // One more row, inset by two pixels, rounds off the bottom: with lower reaching from 20 to 29,
    // the part above fills 21 to 28 and this row 22 to 27.
    painter.drawRect(
        QRect(QPoint(lower.left() + 2, lower.bottom() + 1), QPoint(lower.right() - 2, lower.bottom() + 1)));
}

void CKeyboard::drawLitKeys(QPainter& painter) const
{
    QList<bool> lit;
    {
        // The list is copied under the lock and drawn without it, so a thread that delivers notes
        // does not wait for the painting.
        QMutexLocker locker(&m_notesLock);
        lit = m_lit;
    }
    for (int note = 0; note < lit.size(); ++note)
        if (lit.at(note))
            drawKey(painter, note, m_pushKeyColor);
}

// Later layers cover earlier ones: switched-on elements, keys outside the drum range, the selected
// key, and lit notes on top.
void CKeyboard::repaintScreenPrimitive(QPainter& painter)
{
    if (m_drumMode)
    {
        for (int note = m_drumKeyMin; note <= m_drumKeyMax; ++note)
            if (getElementOnOffStateValue(note) > 0)
                drawKey(painter, note, m_elementOnKeyColor);
        for (int note = m_noteNumMin; note < m_drumKeyMin; ++note)
            drawKey(painter, note, m_disableKeyColor);
        for (int note = m_drumKeyMax + 1; note <= m_noteNumMax; ++note)
            drawKey(painter, note, m_disableKeyColor);
        const int selected = getSelectElementValue();
        if (selected != kNoKey)
            drawKey(painter, selected,
                    getElementOnOffStateValue(selected) == 1 ? QColor(Qt::black) : m_elementSelectKeyColor);
    }
    drawLitKeys(painter);
}

void CKeyboard::paintEvent(QPaintEvent*) {}

// Mouse and keys
// ----------------------------------------------------------------------------------------------------

QPoint CKeyboard::correctedPosition(const QMouseEvent& event)
{
    // Also remembers the point for keyPressEvent(), which has no pointer position of its own. An
    // event at (40, 20) gives (39, 17).
    m_lastPointer = event.position().toPoint() - QPoint(1, 3);
    return m_lastPointer;
}

void CKeyboard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = correctedPosition(*event);
    const int note = getKeyFromPos(p);
    // Decided anew with each left press: Shift in drum mode paints states without sounding a note.
    m_paintMode = m_drumMode && (NS_Widgets::modifierSource().modifiers() & Qt::ShiftModifier);
    if (m_paintMode)
    {
        m_paintStart = p;
        // The first key sets the state for the whole stroke: off gives 1, while on or unknown (-1)
        // gives 0. Beside the drum keys the nearest end key is consulted, though the write below
        // then ignores the note.
        m_paintState = getElementOnOffStateValue(limitElement(note)) == 0 ? 1 : 0;
        setElementOnOffStateValue(note, m_paintState);
        return;
    }
    if (m_drumMode)
        setMouseElement(note);
    setMouseNote(note, p, true);
}

void CKeyboard::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint p = correctedPosition(*event);
    int note = getKeyFromPosCalcWidthArea(p);
    if (m_drumMode && (NS_Widgets::modifierSource().modifiers() & Qt::ShiftModifier))
        m_paintMode = true;
    if (m_paintMode && m_drumMode)
    {
        // A sounding note means that the drag began as playing. It is stopped, and the stroke
        // starts afresh here with the opposite of the state under the pointer.
        if (checkNoteRange(m_mouseNote))
        {
            setMouseNote(kNoKey, p, false);
            m_paintStart = p;
            m_paintState = getElementOnOffStateValue(limitElement(note)) == 0 ? 1 : 0;
        }
        // Mouse events can skip keys in a fast drag, so the line since the last point is filled
        // in. The start may move on only after that.
        interpolation(m_paintStart, p);
        m_paintStart = p;
        if (checkNoteRange(note))
            setElementOnOffStateValue(note, m_paintState);
        return;
    }
    // Playing uses the exact test, so the note stops when the pointer leaves the keys.
    note = getKeyFromPos(p);
    if (!checkNoteRange(note))
        note = kNoKey;
    if (m_drumMode)
        setMouseElement(note);
    setMouseNote(note, p, false);
}

void CKeyboard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = correctedPosition(*event);
    if (m_paintMode && m_drumMode)
        m_paintStart = QPoint(0, 0);
    else
        setMouseNote(kNoKey, p, false);
}

// Sets m_paintState on the keys along the line between two points. The far end is left out, and
// the callers paint the key under the pointer themselves.
void CKeyboard::interpolation(const QPoint& from, const QPoint& to)
{
    int last = kNoKey;
    auto paint = [this, &last](const QPoint& point)
    {
        const int note = getKeyFromPosCalcWidthArea(point);
        // Many points fall on the same key; skipping repeats keeps it to one write per key
        // crossed.
        if (note == kNoKey || note == last)
            return;
        setElementOnOffStateValue(note, m_paintState);
        last = note;
    };
    // A vertical line would divide by zero below. It still needs walking, since the key can change
    // at the lower edge of the black keys.
    if (from.x() == to.x())
    {
        for (int y = std::min(from.y(), to.y()); y < std::max(from.y(), to.y()); ++y)
            paint(QPoint(from.x(), y));
        return;
    }
    // Ordered by x so that one loop serves both directions. From (10, 0) to (14, 8) the slope is
    // 2, and the points tried are (10, 0), (11, 2), (12, 4) and (13, 6).
    const QPoint& left = from.x() < to.x() ? from : to;
    const QPoint& right = from.x() < to.x() ? to : from;
    const double slope = static_cast<double>(right.y() - left.y()) / (right.x() - left.x());
    for (int x = left.x(); x < right.x(); ++x)
        paint(QPoint(x, left.y() + static_cast<int>(slope * (x - left.x()))));
}

void CKeyboard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift && m_drumMode)
    {
        // The stroke starts at the last known pointer position, as a key event brings none.
        m_paintStart = m_lastPointer;
        m_paintMode = true;
        return;
    }
    QWidget::keyPressEvent(event);
}

void CKeyboard::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift && m_drumMode)
    {
        m_paintMode = false;
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void CKeyboard::enterEvent(QEnterEvent* event)
{
    if (m_drumMode)
        showInformation();
    QWidget::enterEvent(event);
}

void CKeyboard::leaveEvent(QEvent* event)
{
    if (m_drumMode)
        hideInformation();
    QWidget::leaveEvent(event);
}

// The drum keyboard
// ----------------------------------------------------------------------------------------------------

CDrumKeyboard::CDrumKeyboard(QWidget* parent, const char* name) : CKeyboard(parent, name)
{
    setDrumMode(true);
}

// Draws switched-on elements from the local states and the lit notes above them; the disabled
// ranges and the selected key of the base class are left out.
void CDrumKeyboard::repaintScreenPrimitive(QPainter& painter)
{
    for (int note = drumKeyMin(); note <= drumKeyMax(); ++note)
        if (localState(note))
            drawKey(painter, note, elementOnKeyColor());
    drawLitKeys(painter);
}

// Here a plain press both toggles the element and sounds the note, without Shift and without
// moving the selection.
void CDrumKeyboard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = correctedPosition(*event);
    const int note = getKeyFromPosCalcWidthArea(p);
    m_paintStart = p;
    m_paintState = localState(limitElement(note)) ? 0 : 1;
    setElementOnOffStateValue(note, m_paintState);
    setMouseNote(note, p, true);
}

void CDrumKeyboard::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint p = correctedPosition(*event);
    const int note = getKeyFromPosCalcWidthArea(p);
    interpolation(m_paintStart, p);
    m_paintStart = p;
    if (checkNoteRange(note))
        setElementOnOffStateValue(note, m_paintState);
    // Painting goes by the width test and sounding by the exact one, so leaving the keys
    // vertically stops the note while the stroke goes on.
    int sounding = getKeyFromPos(p);
    if (!checkNoteRange(sounding))
        sounding = kNoKey;
    setMouseNote(sounding, p, false);
}

void CDrumKeyboard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = correctedPosition(*event);
    m_paintStart = QPoint(0, 0);
    setMouseNote(kNoKey, p, false);
}

// The key panel
// ----------------------------------------------------------------------------------------------------

void NS_Widgets::paintKeyboardPanel(QPainter& painter, const CKeyboard& keyboard, const QColor& white,
                                    const QColor& black, const QColor& seam)
{
    NS_Widgets::paintKeyPanel(painter, keyboard.keyLayout(), white, black, seam);
}
