#pragma once

#include <QAbstractSlider>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>

#include "memapi/MemProxy.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/widgets_export.h"

class QEnterEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;

namespace NS_Widgets
{
class CWidgetTimer;
}

// The small up/down button of the editor: a press on its increasing or decreasing half (upper and lower when
// vertical, right and left when horizontal) steps the bound parameter by one, holding the button repeats the
// step (after 300 ms, then every 100 ms), the wheel and the arrow and page keys step too, and with loop on a
// single step past one end continues at the other (held keys and the repeat stop at the ends). It announces
// the value text after every notification (valueChanged(QString)).
//
// The direction comes from the memory API's increment/decrement mode (2 and 3 invert it) while
// actionAccordingToMemAPI is set and a memory API is present, else from the slider's invertedControls.
// Mouse positions along the axis, and wheel positions, are taken 3 pixels up (left) and the wheel 1 pixel
// left before they are tested.
//
// Its look is one picture grid: 3 rows (idle, the increasing half lit, the decreasing half lit) and
// nImageCategories columns; the current image selects the column. A step lights its row until the click timer
// runs out 100 ms after the last step.
//
// GUI thread only; process re-posts itself from other threads. The timers are the widget's own (through the
// widget timer seam) and go with it.
class WIDGETS_EXPORT CSpinButton : public NS_Widgets::TDoubleBuffered<QAbstractSlider>,
                                   public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(bool autoRepeat READ autoRepeat WRITE setAutoRepeat)
    Q_PROPERTY(bool loop READ loop WRITE setLoop)
    Q_PROPERTY(int nImageCategories READ nImageCategories MEMBER m_nImageCategories)
    Q_PROPERTY(bool actionAccordingToMemAPI READ actionAccordingToMemAPI WRITE setActionAccordingToMemAPI)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    // The parts of the button: none, the increasing half, the decreasing half.
    enum Part
    {
        kNoPart = 0,
        kIncreasing = 1,
        kDecreasing = 2
    };
    // What the lit row shows: nothing, a step up, a step down, a page up, a page down.
    enum Lit
    {
        kLitNone = 0,
        kLitUp = 1,
        kLitDown = 2,
        kLitPageUp = 3,
        kLitPageDown = 4
    };

    explicit CSpinButton(QWidget* parent = nullptr);
    ~CSpinButton() override;

    // value + n; with loop on, a result past one end continues at the other (once); the slider keeps the
    // value inside the range.
    virtual void stepBy(int n);

    // The double buffer.
    // Draws the cell of the lit row and the current image at (0, 0).
    virtual void repaintScreenPrimitive(QPainter& painter);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // True when the direction is inverted: by the memory API's mode (2 or 3) while actionAccordingToMemAPI is
    // set and a memory API is present, otherwise by invertedControls.
    bool invertedControlsMemAPI() const;
    // The half under a position: kIncreasing, kDecreasing, or kNoPart for an orientation without halves.
    int partAt(const QPoint& pos) const;

    QPixmap combinedImage() const { return m_combinedImage; }
    void setCombinedImage(const QPixmap& grid);
    int tableId() const { return m_tableId; }
    void setTableId(int table) { m_tableId = table; }
    bool autoRepeat() const { return m_autoRepeat; }
    void setAutoRepeat(bool on) { m_autoRepeat = on; }
    bool loop() const { return m_loop; }
    void setLoop(bool on) { m_loop = on; }
    int nImageCategories() const { return m_nImageCategories; }
    int currentImage() const { return m_currentImage; }
    bool actionAccordingToMemAPI() const { return m_actionAccordingToMemAPI; }
    void setActionAccordingToMemAPI(bool on) { m_actionAccordingToMemAPI = on; }
    int pressedPart() const { return m_pressedPart; }
    int litState() const { return m_lit; }

    // Marks the buffer out of date.
    // Rebuilds the buffer when it is out of date; without force not while the button is hidden.

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& address) override { TMemProxy::setNamedAddress(address); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // Selects the image column.
    void setCurrentImage(int index);

signals:
    // At the end of every left press on a half, whether or not a step was possible.
    void clicked();
    // The value text of the value, after every notification.
    void valueChanged(const QString& text);
    // The release of Escape, Return or Enter.
    void editEnd();

protected slots:
    // Writes the value when it came from the user and differs from the model's.
    virtual void valueChange(int value);
    void clickOperation();
    void repeatOperation();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    void redraw();
    // Restarts the click timer (the lit row goes out 100 ms after the last step).
    void restartClickTimer();

private:
    // One step up or down as the wheel and a single key do: nothing at the end with loop off (or with a
    // repeated key), else a step and its lit row.
    void stepOnce(bool up, bool repeated);

    int m_pressedPart = kNoPart;
    int m_lit = kLitNone;
    int m_axisHitOffset = -3;
    int m_wheelXOffset = -1;
    QPointer<NS_Widgets::CWidgetTimer> m_clickTimer;
    QPointer<NS_Widgets::CWidgetTimer> m_repeatTimer;
    QPixmap m_combinedImage;
    bool m_autoRepeat = true;
    bool m_loop = false;
    int m_tableId = 0;
    int m_nImageCategories = 1;
    int m_currentImage = 0;
    bool m_actionAccordingToMemAPI = true;
};
