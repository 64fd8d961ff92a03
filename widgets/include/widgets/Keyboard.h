#pragma once

#include <QColor>
#include <QList>
#include <QMutex>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "memapi/MemProxy.h"
#include "memapi/Notifiers.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/KeyGeometry.h"
#include "widgets/widgets_export.h"

class QKeyEvent;
class QMouseEvent;
class QPainter;

namespace NS_Widgets
{
class CWidgetTimer;

// Binds a notifier to an element of a part. Only the editor's own memory API knows parts and their elements
// (its MAPI_assignServerPartElement), and this library does not link it: the layer that has it installs a
// binder, the way the seams are installed (GUI thread). Without one, part binding does nothing.
class WIDGETS_EXPORT IPartElementBinder
{
public:
    virtual ~IPartElementBinder();
    // Binds the notifier to the element of the part; false when the memory API binds no parts' elements.
    virtual bool bindPartElement(IMemAPI* api, QObject* notifier, int part, int element) = 0;
};

// The installed binder (null: none), and its installation (null removes it).
WIDGETS_EXPORT IPartElementBinder* partElementBinder();
WIDGETS_EXPORT void setPartElementBinder(IPartElementBinder* binder);
} // namespace NS_Widgets

// The piano keyboard. It has no key pictures: whatever lies behind it shows through its transparent buffer,
// and it computes every key's rectangle from the key sizes (keyRectangles) and paints coloured overlays on
// the keys: sounding and lit keys, and in drum mode the keys whose element is on, the selected element and
// the keys outside the drum range.
//
// Playing: a click or drag emits keyOn and keyOff with a velocity taken from how far down the key the
// pointer is. Received notes (receiveNoteOn, receiveNoteOff, allNoteOff, callable from any thread) light
// their keys; the repaint signals are throttled to one per burst. Drum mode: each key from drumKeyMin to
// drumKeyMax stands for one element; one notifier per key follows that element's on/off parameter and one
// more the selected element. A click selects an element, a Shift-drag switches every key it passes to the
// opposite of the first key's state.
//
// Mouse positions are taken 1 pixel left and 3 up. Everything but the received-note slots runs on the GUI
// thread.
class WIDGETS_EXPORT CKeyboard : public NS_Widgets::TDoubleBuffered<QWidget>, public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QString elementNamedAddress READ elementNamedAddress WRITE setElementNamedAddress)
    Q_PROPERTY(int noteNumMin READ noteNumMin WRITE setNoteNumMin)
    Q_PROPERTY(int noteNumMax READ noteNumMax WRITE setNoteNumMax)
    Q_PROPERTY(int velocityMin READ velocityMin WRITE setVelocityMin)
    Q_PROPERTY(int velocityMax READ velocityMax WRITE setVelocityMax)
    Q_PROPERTY(int octaveWidth READ octaveWidth WRITE setOctaveWidth)
    Q_PROPERTY(QSize whiteKeySize READ whiteKeySize WRITE setWhiteKeySize)
    Q_PROPERTY(QSize blackKeySize READ blackKeySize WRITE setBlackKeySize)
    Q_PROPERTY(QColor pushKeyColor READ pushKeyColor WRITE setPushKeyColor)
    Q_PROPERTY(QColor elementSelectKeyColor READ elementSelectKeyColor WRITE setElementSelectKeyColor)
    Q_PROPERTY(QColor elementOnKeyColor READ elementOnKeyColor WRITE setElementOnKeyColor)
    Q_PROPERTY(int elementOnKeyColorAlpha READ elementOnKeyColorAlpha WRITE setElementOnKeyColorAlpha)
    Q_PROPERTY(QColor disableKeyColor READ disableKeyColor WRITE setDisableKeyColor)
    Q_PROPERTY(int disableKeyColorAlpha READ disableKeyColorAlpha WRITE setDisableKeyColorAlpha)
    Q_PROPERTY(int drumKeyMin READ drumKeyMin WRITE setDrumKeyMin)
    Q_PROPERTY(int drumKeyMax READ drumKeyMax WRITE setDrumKeyMax)

public:
    static constexpr int kNoKey = -1;
    static constexpr int kDrumKeys = 73;
    // Received notes of one burst closer together than this share one repaint signal.
    static constexpr int kThrottleMs = 500;
    // A received drum note selects its element this long after the last note-on signal.
    static constexpr int kSelectDelayMs = 100;

    CKeyboard(QWidget* parent = nullptr, const char* name = nullptr);
    ~CKeyboard() override;

    // Binding.
    // Registers the keyboard under the key of every key notifier and of the element-select notifier.
    int connectMemAPI() override;
    int disconnectMemAPI() override;

    // The double buffer.
    virtual void polish();
    virtual void repaintScreenPrimitive(QPainter& painter);

    QString elementNamedAddress() const { return m_elementNamedAddress; }
    // A non-empty text makes a new element-select notifier bound to it.
    void setElementNamedAddress(const QString& text);
    int noteNumMin() const { return m_noteNumMin; }
    void setNoteNumMin(int note) { m_noteNumMin = note; }
    int noteNumMax() const { return m_noteNumMax; }
    void setNoteNumMax(int note) { m_noteNumMax = note; }
    int velocityMin() const { return m_velocityMin; }
    void setVelocityMin(int velocity) { m_velocityMin = velocity; }
    int velocityMax() const { return m_velocityMax; }
    void setVelocityMax(int velocity) { m_velocityMax = velocity; }
    int octaveWidth() const { return m_octaveWidth; }
    void setOctaveWidth(int width) { m_octaveWidth = width; }
    QSize whiteKeySize() const { return m_whiteKeySize; }
    void setWhiteKeySize(const QSize& size) { m_whiteKeySize = size; }
    QSize blackKeySize() const { return m_blackKeySize; }
    void setBlackKeySize(const QSize& size) { m_blackKeySize = size; }
    QColor pushKeyColor() const { return m_pushKeyColor; }
    void setPushKeyColor(const QColor& colour) { m_pushKeyColor = colour; }
    QColor elementSelectKeyColor() const { return m_elementSelectKeyColor; }
    void setElementSelectKeyColor(const QColor& colour) { m_elementSelectKeyColor = colour; }
    QColor elementOnKeyColor() const { return m_elementOnKeyColor; }
    void setElementOnKeyColor(const QColor& colour) { m_elementOnKeyColor = colour; }
    int elementOnKeyColorAlpha() const { return m_elementOnKeyColorAlpha; }
    void setElementOnKeyColorAlpha(int alpha) { m_elementOnKeyColorAlpha = alpha; }
    QColor disableKeyColor() const { return m_disableKeyColor; }
    void setDisableKeyColor(const QColor& colour) { m_disableKeyColor = colour; }
    int disableKeyColorAlpha() const { return m_disableKeyColorAlpha; }
    void setDisableKeyColorAlpha(int alpha) { m_disableKeyColorAlpha = alpha; }
    int drumKeyMin() const { return m_drumKeyMin; }
    void setDrumKeyMin(int note) { m_drumKeyMin = note; }
    int drumKeyMax() const { return m_drumKeyMax; }
    void setDrumKeyMax(int note) { m_drumKeyMax = note; }

    bool drumMode() const { return m_drumMode; }
    // Stores and repaints.
    void setDrumMode(bool on);
    // setElementOnOffStateValue for note drumKeyMin + index.
    void setElementOnOff(int index, bool on);
    // The selected element as a note (bound, with an element-select notifier), else the cached selection.
    int getSelectElementValue() const;
    // -1 outside the drum range; bound, the key notifier's parameter; unbound, the local state (0 or 1).
    int getElementOnOffStateValue(int note) const;
    // Inside the drum range only. Bound: writes the key notifier's parameter (silenced). Unbound: when the
    // local state changes, stores it, repaints and emits elementOnOffChanged.
    void setElementOnOffStateValue(int note, int value);
    // Writes note - drumKeyMin to the element-select parameter (silenced), without repainting.
    void setSelectElementValue(int note);
    // The same, then repaints. Unbound, the selection is kept by the keyboard itself.
    void setMouseElement(int note);
    int convertNoteToElement(int note) const;
    bool checkNoteRange(int note) const;
    bool checkElementRange(int note) const;
    int limitElement(int note) const;

    // The key under a point, or kNoKey.
    int getKeyFromPos(const QPoint& p) const;
    // The key under a point tested by x only (above or below the keyboard still finds a key).
    int getKeyFromPosCalcWidthArea(const QPoint& p) const;
    // A key's rectangles: a black key's in upper, lower null; a white key's upper part (cut beside the
    // black keys) and lower part. False for notes outside the note range.
    bool getKeyRectangles(int note, QRect& upper, QRect& lower) const;
    // The key sizes and range as the shared key geometry takes them.
    NS_Widgets::KeyLayout keyLayout() const;
    static bool isBlackKey(int code);
    static int getWhiteKeyNumber(int code);
    // note % 12 inside the note range, else -1.
    int getKeyCodeFromNote(int note) const;
    int calculationVelocity(const QPoint& p) const;
    void reDraw();

    // The lit flag of a note; false outside the list (before the first polish).
    bool isLit(int note) const;
    int mouseNote() const { return m_mouseNote; }
    QList<CSimpleNotifier*> keyNotifiers() const;
    // The part set last (-1: none).
    int part() const { return m_part; }
    CSimpleNotifier* elementSelectNotifier() const { return m_selectNotifier.data(); }

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // Any thread: light or unlight a note; the first change of a burst emits the repaint signal.
    void receiveNoteOn(int ch, int note, int velocity);
    void receiveNoteOff(int ch, int note, int velocity);
    void allNoteOff();
    void valueChange();
    void elementSelectChange();
    void allOnOff(bool on);
    void forceUpdateRecalc();
    // Re-targets the key notifiers to a part: key notifier i to element i of the part (bound keyboards with
    // an installed part binder only), then redraws from the new elements' values.
    void setPart(int part);
    void slotRecieveNoteOn();
    void slotRecieveNoteOff();

signals:
    void keyOn(int key, int velocity);
    void keyOff(int key, int velocity);
    void elementOnOffChanged();
    void emitRecieveNoteOn();
    void emitRecieveNoteOff();

protected slots:
    void slotSelectElement();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    bool bound() const;
    // The steps the drum keyboard shares.
    void polishKeys();
    void drawKey(QPainter& painter, int note, const QColor& colour) const;
    void drawLitKeys(QPainter& painter) const;
    void setMouseNote(int note, const QPoint& p, bool force);
    // Gives every key between two points (by x only) the paint state.
    void interpolation(const QPoint& from, const QPoint& to);
    QPoint correctedPosition(const QMouseEvent& event);
    bool localState(int note) const;

    QPoint m_paintStart;
    int m_paintState = 0;
    bool m_paintMode = false;
    QPoint m_lastPointer;

private:
    void setLit(int note, bool lit);

    int m_selected = kNoKey;
    int m_noteNumMin = 0;
    int m_noteNumMax = 127;
    int m_velocityMin = 0;
    int m_velocityMax = 127;
    int m_octaveWidth = 0;
    int m_firstWhiteKey = 0;
    int m_mouseNote = kNoKey;
    QSize m_whiteKeySize{0, 0};
    QSize m_blackKeySize{0, 0};
    QColor m_pushKeyColor{Qt::black};
    bool m_drumMode = false;
    QColor m_elementSelectKeyColor{Qt::black};
    QColor m_elementOnKeyColor{Qt::black};
    QColor m_disableKeyColor{Qt::black};
    QList<QPointer<CSimpleNotifier>> m_keyNotifiers;
    int m_part = -1;
    QString m_elementNamedAddress;
    QPointer<CSimpleNotifier> m_selectNotifier;
    int m_disableKeyColorAlpha = 255;
    int m_elementOnKeyColorAlpha = 255;
    QList<bool> m_localStates;
    int m_drumKeyMin = 24;
    int m_drumKeyMax = 96;
    NS_Widgets::CWidgetTimer* m_selectTimer = nullptr;

    // Guards the lit notes, the last received note, both pending flags and both clocks: the received-note
    // slots may run on any thread. Never held while a signal is emitted.
    mutable QMutex m_notesLock;
    QList<bool> m_lit;
    int m_lastReceived = kNoKey;
    bool m_noteOnPending = false;
    bool m_noteOffPending = false;
    qint64 m_noteOnClock = -1;
    qint64 m_noteOffClock = -1;
};

// A drum-mode keyboard without parameters, used as a key selector: a click or a drag toggles keys in the
// local on/off list, and the key under the pointer sounds.
class WIDGETS_EXPORT CDrumKeyboard : public CKeyboard
{
    Q_OBJECT

public:
    CDrumKeyboard(QWidget* parent = nullptr, const char* name = nullptr);

    void repaintScreenPrimitive(QPainter& painter) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

namespace NS_Widgets
{

// The picture of a keyboard's keys as it lies behind the keyboard on a page, drawn with the keyboard's own
// key geometry (so its overlays fit the keys exactly): the whole keyboard in the seam colour, each white key
// in white less its right column and its bottom row, then each black key in black.
WIDGETS_EXPORT void paintKeyboardPanel(QPainter& painter, const CKeyboard& keyboard, const QColor& white,
                                       const QColor& black, const QColor& seam);

} // namespace NS_Widgets
