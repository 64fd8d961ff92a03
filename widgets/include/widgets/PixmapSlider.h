#pragma once

#include <QAbstractSlider>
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

class QEnterEvent;
class QFocusEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;

namespace NS_Widgets
{
class TBlankCursor;
}

// A small control bound to one parameter that shows its value as one frame of a picture strip
// (combinedImage: nSubImages frames stacked downwards, one per value from the minimum up). A vertical drag
// changes it with the pointer hidden and held at the control's centre (moving up raises the value; small
// ranges move slower, ranges of 1000 and more ten steps a pixel, one with Shift); the wheel steps it by one
// per turn. Bound, it takes its range and value from the memory API, writes every change the user makes and
// reports each value's display text (valueChanged(QString)).
//
// GUI thread only; process re-posts itself from other threads.
class WIDGETS_EXPORT CPixmapSlider : public NS_Widgets::TDoubleBuffered<QAbstractSlider>,
                                     public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    explicit CPixmapSlider(QWidget* parent = nullptr);
    ~CPixmapSlider() override;

    int connectMemAPI() override;
    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    // The double buffer.
    // Draws the value's frame at the top left.
    virtual void repaintScreenPrimitive(QPainter& painter);

    QPixmap combinedImage() const { return m_combinedImage; }
    void setCombinedImage(const QPixmap& strip);
    int nSubImages() const { return m_nSubImages; }
    void setnSubImages(int frames);
    int tableId() const { return m_tableId; }
    void setTableId(int id) { m_tableId = id; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    bool isPressed() const { return m_pressed; }

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& address) override { TMemProxy::setNamedAddress(address); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }

signals:
    // The display text of the value, after every process call.
    void valueChanged(const QString& text);

protected slots:
    // Writes a changed value (unless silenced) and redraws.
    virtual void valueChange(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void startDrag(const QPoint& position);
    // Moves the pointer to the centre unless it is there; the centre is the last pointer position.
    void holdPointerAtCentre(const QPoint& position);

    QPixmap m_combinedImage;
    int m_nSubImages = 0;
    int m_tableId = 0;
    bool m_pressed = false;
    bool m_pointerHidden = false;
    int m_startValue = 0;
    double m_dragOffset = 0;
    QPoint m_lastPointer{0, 0};
    QPoint m_savedGlobal{0, 0};
    std::unique_ptr<NS_Widgets::TBlankCursor> m_blankCursor;
};
