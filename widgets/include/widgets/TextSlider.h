#pragma once

#include <QAbstractSlider>
#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>

#include "memapi/MemProxy.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/widgets_export.h"

class CTextSliderPrivate;
class QEnterEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;

// One parameter's value as a line of text, changed by a vertical drag (the cursor disappears and stays
// where the drag began; moving up raises the value), the wheel, the keyboard, and, when editable, by a
// double click and typing a number (editNumber) or a text matched against the value texts (editString).
// Bound to a named address, it takes its range and value from the memory API and writes every change back
// with undo; unbound, it is a plain slider whose text comes from formatLabel.
//
// Value texts come from, in this order: the lookup function, the match label (at matchValue), the memory
// API's display text, the value printed with formatLabel ("%.0f" when null); then replaceBefore (a regular
// expression) is replaced by replaceAfter.
//
// GUI thread only; process re-posts itself from other threads.
class WIDGETS_EXPORT CTextSlider : public NS_Widgets::TDoubleBuffered<QAbstractSlider>,
                                   public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(TEditType editType READ editType WRITE setEditType)
    Q_PROPERTY(bool editable READ editable WRITE setEditable)
    Q_PROPERTY(bool useTableId READ useTableId WRITE setUseTableId)
    Q_PROPERTY(bool enableFocusRect READ enableFocusRect WRITE setEnableFocusRect)
    Q_PROPERTY(bool convertK READ convertK WRITE setConvertK)
    Q_PROPERTY(bool trim READ trim WRITE setTrim)
    Q_PROPERTY(QString trimLabel READ trimLabel WRITE setTrimLabel)
    Q_PROPERTY(QString formatLabel READ formatLabel WRITE setFormatLabel)
    Q_PROPERTY(QString matchLabel READ matchLabel WRITE setMatchLabel)
    Q_PROPERTY(int matchValue READ matchValue WRITE setMatchValue)
    Q_PROPERTY(int rangeDiv READ rangeDiv WRITE setRangeDiv)
    Q_PROPERTY(int rangeOffset READ rangeOffset WRITE setRangeOffset)
    Q_PROPERTY(QColor foregroundColor READ foregroundColor WRITE setForegroundColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QPixmap backgroundPixmap READ backgroundPixmap WRITE setBackgroundPixmap)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(QString replaceBefore READ replaceBefore WRITE setReplaceBefore)
    Q_PROPERTY(QString replaceAfter READ replaceAfter WRITE setReplaceAfter)
    Q_PROPERTY(QString editStrRule READ editStrRule WRITE setEditStrRule)
    Q_PROPERTY(QString evaluateRemove READ evaluateRemove WRITE setEvaluateRemove)
    Q_PROPERTY(Qt::CaseSensitivity caseSensitivity READ caseSensitivity WRITE setCaseSensitivity)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QString undoNamedAddressList READ undoNamedAddressList WRITE setUndoNamedAddressList)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    enum TEditType
    {
        editNumber = 0,
        editString = 1
    };
    Q_ENUM(TEditType)

    // A function that writes the value text of a value in place of every other source; its answer is not
    // looked at.
    using LookupFunc = bool (*)(QString& text, int value);

    CTextSlider(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~CTextSlider() override;

    // The double buffer.
    virtual void polish();
    // Draws the ground, the display text and, with the focus and enableFocusRect, the focus rectangle.
    virtual void repaintScreenPrimitive(QPainter& painter);
    // Marks the buffer out of date.

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    TEditType editType() const;
    bool editable() const;
    bool useTableId() const;
    bool enableFocusRect() const;
    bool convertK() const;
    bool trim() const;
    QString trimLabel() const;
    QString formatLabel() const;
    QString matchLabel() const;
    int matchValue() const;
    int rangeDiv() const;
    int rangeOffset() const;
    QColor foregroundColor() const;
    QColor backgroundColor() const;
    QPixmap backgroundPixmap() const;
    Qt::Alignment alignment() const;
    QString replaceBefore() const;
    QString replaceAfter() const;
    QString editStrRule() const;
    QString evaluateRemove() const;
    Qt::CaseSensitivity caseSensitivity() const;
    int tableId() const;
    QString undoNamedAddressList() const;
    void setEditType(TEditType type);
    void setEditable(bool editable);
    void setUseTableId(bool use);
    void setEnableFocusRect(bool enable);
    void setConvertK(bool convert);
    void setTrim(bool trim);
    void setTrimLabel(const QString& label);
    void setFormatLabel(const QString& format);
    void setMatchLabel(const QString& label);
    void setMatchValue(int value);
    void setRangeDiv(int divisor);
    void setRangeOffset(int offset);
    void setForegroundColor(const QColor& colour);
    void setBackgroundColor(const QColor& colour);
    void setBackgroundPixmap(const QPixmap& picture);
    void setAlignment(Qt::Alignment alignment);
    void setReplaceBefore(const QString& pattern);
    void setReplaceAfter(const QString& text);
    void setEditStrRule(const QString& pattern);
    void setEvaluateRemove(const QString& pattern);
    void setCaseSensitivity(Qt::CaseSensitivity sensitivity);
    void setTableId(int id);
    void setUndoNamedAddressList(const QString& text);

    // Kept for valueLabel() only.
    void setValueLabel(const QString& label);
    QString valueLabel() const;
    // Null removes the function.
    void setLookupFunc(LookupFunc function);

    bool isEditing() const;
    // While an editor is open: it accepts (as Return in it would) or aborts its input. Nothing otherwise.
    void acceptEditing();
    void abortEditing();

    // The value text of a value (see the class comment).
    void stringForValue(int value, QString& text) const;
    // The number in a value's text: every character but minus signs, digits and points removed; 0 when that
    // is no number; with convertK a text beginning with a number and K or k counts a thousand times.
    double editValue(int value) const;
    // The text drawn now.
    QString displayText() const;

    // The steps of the vertical drag, in widget coordinates.
    void mousePress(const QPoint& pos);
    void mouseMove(const QPoint& pos);
    void mouseRelease();
    bool isPressed() const;
    bool isDragging() const;

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& address) override { TMemProxy::setNamedAddress(address); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // A typed number: the nearest value text's number (useTableId), else number * rangeDiv - rangeOffset.
    void acceptNum(double value);
    // A typed text: the first value whose text equals it (after evaluateRemove and the case rule).
    void acceptStr(const QString& text);
    void abortEdit();

protected slots:
    // Writes a changed value (not during a refresh) and rebuilds the display text.
    void updateValue();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Sets the value chosen by a typed entry: focus, one undo step when it changes a bound value, the value.
    void takeTypedValue(int target);
    void rebuildDisplayText(int value);
    // The pointer, at a position of the widget, is moved to the centre unless it is there; the centre is the
    // last cursor position of the drag.
    void holdPointerAtCentre(const QPoint& pointer);

    std::unique_ptr<CTextSliderPrivate> d;
};
