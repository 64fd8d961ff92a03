#pragma once

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "memapi/MemProxy.h"
#include "memapi/Notifiers.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/widgets_export.h"

class QMouseEvent;
class QPainter;

// A row or a column of image toggles, one per on/off parameter, drawn from one strip (subImages cells stacked
// vertically: off in cell 0, on in the last cell of an odd strip or the middle one of an even strip). A click
// toggles a button; a press and drag "paints" every button the pointer crosses with the state of the first
// one, also those it jumped over. Every user change writes the state of every button (1 or 0).
//
// Each button's parameter is followed by a notifier child (namedAddress: one address per button, joined by
// ";"); the widget's own proxy is bound to the first address, which decides whether the row is shown, and
// serves only copying. Buttons and addresses are paired by index; a list longer than the other is cut to the
// shorter one. Unbound, clicks and drags change the states on screen only.
//
// The layout is built once, by setButtonInterval: set the image, buttonCount, subImages, startButtonPoint and
// vertical before it. Mouse positions are taken 1 pixel left and 3 up. GUI thread only.
class WIDGETS_EXPORT CPluralButtons : public NS_Widgets::TDoubleBuffered<QWidget>,
                                      public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddressList WRITE setNamedAddress)
    Q_PROPERTY(QString undoNamedAddressList READ undoNamedAddressList WRITE setUndoNamedAddressList)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap buttonImage READ buttonImage WRITE setButtonImage)
    Q_PROPERTY(int buttonCount READ buttonCount WRITE setButtonCount)
    Q_PROPERTY(int subImages READ subImages WRITE setSubImages)
    Q_PROPERTY(QPoint startButtonPoint READ startButtonPoint WRITE setStartButtonPoint)
    Q_PROPERTY(int buttonInterval READ buttonInterval WRITE setButtonInterval)
    Q_PROPERTY(bool vertical READ vertical WRITE setVertical)

public:
    CPluralButtons(QWidget* parent = nullptr, const char* name = nullptr);
    ~CPluralButtons() override;

    // Binding: the own proxy answers the first address; namedAddressList the whole list.
    // Registers the own proxy under the key of every bound button notifier.
    int connectMemAPI() override;
    int disconnectMemAPI() override;

    // The double buffer.
    virtual void polish();
    // Draws each button's cell at its rectangle.
    virtual void repaintScreenPrimitive(QPainter& painter);

    // While dragging, the address of the last button touched; otherwise that of the button under the
    // information point.
    QList<IMemAPI::TSingleAddress*> getAddressList() override;

    QString namedAddressList() const { return m_addressList; }
    QString undoNamedAddressList() const { return m_companions.text(); }
    void setUndoNamedAddressList(const QString& list);
    QPixmap buttonImage() const { return m_image; }
    void setButtonImage(const QPixmap& image) { m_image = image; }
    int buttonCount() const { return m_buttonCount; }
    void setButtonCount(int count) { m_buttonCount = count; }
    int subImages() const { return m_subImages; }
    void setSubImages(int cells) { m_subImages = cells; }
    QPoint startButtonPoint() const { return m_start; }
    void setStartButtonPoint(const QPoint& point) { m_start = point; }
    int buttonInterval() const { return m_interval; }
    // Stores the interval and appends one rectangle and one off state per button.
    void setButtonInterval(int interval);
    bool vertical() const { return m_vertical; }
    void setVertical(bool vertical) { m_vertical = vertical; }

    QList<QRect> buttonRects() const { return m_rects; }
    QList<bool> states() const { return m_states; }
    QList<CSimpleNotifier*> buttonNotifiers() const;
    int onCell() const { return m_onCell; }
    int offCell() const { return m_offCell; }
    // The cell a button shows; -1 without an image or cells.
    int imageIndex(int button) const;
    // Sets a button's state (valueChange when it changed and the widget is unbound).
    void setBoolArrayValue(int button, bool on);
    // setBoolArrayValue, then writes every state when bound or redraws when not.
    void setOn(bool on, int button);
    void setAllButtonOn(bool on);
    // Gives a button the drag value, and every button between it and the last one the drag reached.
    void setOnOffFlag(int button);
    // Writes every button's state (1 or 0) when bound.
    void setValue();
    // Shows the information display over a button, hides it elsewhere.
    void infoState(const QPoint& pos);
    bool isDragging() const { return m_dragging; }

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // Reads every button's state from its parameter (when bound and not silenced); emits onOffChanged.
    void valueChange();

signals:
    void onOffChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool bound() const;
    // Buttons that have a notifier: the shorter of the two lists.
    int pairedCount() const;
    int buttonAt(const QPoint& pos) const;
    void redraw();

    QString m_addressList;
    QPixmap m_image;
    int m_buttonCount = 0;
    int m_subImages = 0;
    QPoint m_start;
    int m_interval = 0;
    bool m_vertical = true;
    QList<QRect> m_rects;
    QList<bool> m_states;
    QList<QPointer<CSimpleNotifier>> m_notifiers;
    NS_Widgets::TUndoCompanions m_companions;
    int m_onCell = 0;
    int m_offCell = 0;
    QPoint m_pressPoint{-1, -1};
    bool m_dragValue = false;
    int m_lastReached = 0;
    bool m_dragging = false;
    QPoint m_infoPoint{-1, -1};
    int m_lastTouched = -1;
};
