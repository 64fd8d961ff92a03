#pragma once

#include <QAbstractSlider>
#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

#include "memapi/MemProxy.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/widgets_export.h"

class CDial;
class QEnterEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;

namespace NS_Widgets
{
class TBlankCursor;
}

// The number tip of a dial: a small yellow label with the value's display text, placed under the dial's
// bottom-left corner in the dial's parent. Hidden until the pointer first enters the dial.
class WIDGETS_EXPORT CDialTip : public QLabel
{
    Q_OBJECT

public:
    explicit CDialTip(CDial* dial);
    ~CDialTip() override;

    // Shows the text and sizes the tip to it: its width + 2 by the font height + 2.
    void setTipText(const QString& text);
};

// The rotary knob of the editor's pages: a slider over one parameter whose look is one row of a strip of
// pre-rendered knob positions (rows: positions and an optional disabled picture; columns: categories).
//
// The range maps onto an arc of the knob, minimumDegree to maximumDegree clockwise from straight up (-150 to
// 150 by default); the rest of the circle is a dead zone, split equally between both ends. The mouse turns
// the knob in the knob mode of the user's preferences, read at each press: 0 the value jumps to the clicked
// angle and follows the pointer's angle, 1 it follows the change of the pointer's angle, 2 a linear drag
// (right and up raise the value) with the pointer hidden and held at the dial's centre. Shift held gives the
// fine mode (movements times magnification). Keys and the wheel step the value; the wheel then hands the
// focus to the editor window.
//
// A refresh from the memory API never writes; the dial writes a changed value on user input or a
// non-refresh operation, only when it differs from the model's, and shows the model's value when the model
// kept another. An empty range (maximum = minimum) shows the first position at angle 0; a strip without
// position rows shows row 0.
//
// GUI thread only; process re-posts itself from other threads.
class WIDGETS_EXPORT CDial : public NS_Widgets::TDoubleBuffered<QAbstractSlider>,
                             public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)
    Q_PROPERTY(int disabledImageIndex READ disabledImageIndex WRITE setDisabledImageIndex)
    Q_PROPERTY(bool inverted READ inverted WRITE setInverted)
    Q_PROPERTY(bool numberToolTip READ numberToolTip WRITE setNumberToolTip)
    Q_PROPERTY(double minimumDegree READ minimumDegree WRITE setMinimumDegree)
    Q_PROPERTY(double maximumDegree READ maximumDegree WRITE setMaximumDegree)
    Q_PROPERTY(int linearSpeed READ linearSpeed WRITE setLinearSpeed)
    Q_PROPERTY(bool highPrecision READ highPrecision WRITE setHighPrecision)
    Q_PROPERTY(double magnification READ magnification WRITE setMagnification)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QString undoNamedAddressList READ undoNamedAddressList WRITE setUndoNamedAddressList)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    explicit CDial(QWidget* parent = nullptr);
    ~CDial() override;

    // The steps of a drag, in widget coordinates.
    virtual void mousePress(const QPoint& pos);
    virtual void mouseMove(const QPoint& pos);
    virtual void mouseRelease();

    // The double buffer.
    // Draws the row of the current value (or the disabled picture) of the current column at (0, 0).
    virtual void repaintScreenPrimitive(QPainter& painter);
    // Rebuilds the buffer when it is out of date; without force not while the dial is hidden.
    // Marks the buffer out of date.

    QPixmap combinedImage() const { return m_combinedImage; }
    int nSubImages() const { return m_nSubImages; }
    int nImageCategories() const { return m_nImageCategories; }
    int disabledImageIndex() const { return m_disabledImageIndex; }
    bool inverted() const { return m_inverted; }
    bool numberToolTip() const;
    double minimumDegree() const { return m_minimumDegree; }
    double maximumDegree() const { return m_maximumDegree; }
    int linearSpeed() const { return m_linearSpeed; }
    bool highPrecision() const { return m_highPrecision; }
    double magnification() const { return m_magnification; }
    int tableId() const { return m_tableId; }
    QString undoNamedAddressList() const { return m_companions.text(); }
    int currentCategory() const { return m_category; }
    CDialTip* numberTip() const { return m_tip; }

    void setCombinedImage(const QPixmap& strip);
    void setnSubImages(int rows);
    void setnImageCategories(int columns);
    void setDisabledImageIndex(int row);
    void setInverted(bool inverted);
    // Creates the number tip (with the current display text when bound) or deletes it.
    void setNumberToolTip(bool on);
    // Stored normalised into -180 (included) .. 180 (excluded).
    void setMinimumDegree(double degree);
    void setMaximumDegree(double degree);
    void setLinearSpeed(int speed);
    void setHighPrecision(bool on);
    void setMagnification(double factor);
    void setTableId(int id);
    void setUndoNamedAddressList(const QString& text);

    // The strip row of the current value: position rows only; inverted mirrors them.
    int currentIndex() const;
    // Degrees from the start of the arc of a point: -half dead zone .. span + half dead zone.
    double degreeFromPosition(const QPoint& pos) const;
    // Degrees from the start of the arc of a value; 0 for an empty range. Values outside the range count as
    // its ends.
    double degreeFromValue(int value) const;
    // The value of an angle from the start of the arc (clamped to the arc), to the nearest value, a half
    // going up; the minimum for an empty range or arc.
    int valueFromDegree(double degree) const;
    // The angle wrapped into 0 (included) .. 360 (excluded); 0 for an angle that is no number.
    static double degreeModulate(double degree);
    // The arc's length in degrees: 0 .. 360 (excluded).
    double span() const;
    // Switches the fine mode as Shift does.
    void highPrecisionUpdate(bool on);
    bool isFine() const { return m_fine; }
    bool isDragging() const { return m_dragging; }
    bool isPointerHidden() const { return m_pointerHidden; }
    void setPointerHidden(bool hidden) { m_pointerHidden = hidden; }
    // The knob mode read at the last press (kept when there is no memory API).
    int knobMode() const { return m_knobMode; }

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& address) override { TMemProxy::setNamedAddress(address); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // Writes a changed value to the memory API (see the class comment), then redraws.
    virtual void valueChange(int value);
    // Marks the buffer out of date and updates.
    virtual void updateDial();
    // Selects a column of the strip; ids outside the columns are ignored.
    void setCurrentImage(int id);

signals:
    void memoryAPIValueChange(int value);
    void textualValueChange(const QString& text);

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
    void changeEvent(QEvent* event) override;
    // A new range redraws the dial (a new value does through valueChange).
    void sliderChange(SliderChange change) override;

    // Draws the dial's look (the row of value, or the disabled picture) into the painter at (0, 0).
    void drawDial(QPainter& painter);
    // The blank override cursors this dial put up (a popup dial's popup counts on its owner).
    NS_Widgets::TBlankCursor& blankCursor() { return *m_blankCursor; }
    // Follows the Shift key of a mouse event: switches the fine mode when it differs.
    void trackShift(Qt::KeyboardModifiers modifiers);
    void setDragging(bool dragging) { m_dragging = dragging; }
    // The first and last position rows of the strip.
    int firstFrameRow() const;
    int lastFrameRow() const;

private:
    void setFine(bool on);

    QPixmap m_combinedImage;
    int m_nSubImages = 1;
    int m_nImageCategories = 1;
    int m_category = 0;
    int m_disabledImageIndex = -1;
    bool m_inverted = false;
    double m_minimumDegree = -150;
    double m_maximumDegree = 150;
    int m_linearSpeed = 1;
    bool m_highPrecision = true;
    double m_magnification = 0.25;
    int m_tableId = 0;
    NS_Widgets::TUndoCompanions m_companions;
    int m_knobMode = 0;
    bool m_dragging = false;
    double m_relativeOffset = 0;
    double m_lastAngle = 0;
    QPoint m_lastPosition;
    double m_linearAccumulator = 0;
    int m_linearStart = 0;
    bool m_fine = false;
    bool m_fineChanged = false;
    double m_fineAngle = 0;
    bool m_pointerHidden = false;
    QPoint m_savedPointer;
    QPointer<CDialTip> m_tip;
    std::unique_ptr<NS_Widgets::TBlankCursor> m_blankCursor;
};
