#pragma once

#include <QFrame>
#include <QPixmap>
#include <QSize>
#include <QVariant>

#include "widgets/DoubleBuffer.h"
#include "widgets/widgets_export.h"

class QEvent;
class QPainter;

// A frame whose look is a background picture, painted through the double buffer: the picture is rendered
// into the buffer once per change and the buffer is drawn on every paint, with the frame drawn over it. The
// polish event is the frame's own (it marks the buffer out of date and runs polish()); Qt's base classes and
// the style never see it. The base of the editor's pages. GUI thread only.
class WIDGETS_EXPORT CBgFrame : public NS_Widgets::TDoubleBuffered<QFrame>
{
    Q_OBJECT
    Q_PROPERTY(QPixmap backgroundPixmap READ backgroundPixmap WRITE setBackgroundPixmap)

public:
    CBgFrame(QWidget* parent = nullptr, const char* name = nullptr);
    ~CBgFrame() override;

    // Draws the background picture at (0, 0).
    virtual void repaintScreenPrimitive(QPainter& painter);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QPixmap backgroundPixmap() const { return m_background; }
    // Marks the buffer out of date.
    // Rebuilds the buffer when it is out of date; without force not while the frame is hidden.

public slots:
    void setBackgroundPixmap(const QPixmap& pixmap);

protected:
private:
    QPixmap m_background;
};

// A frame that tells when keyboard focus enters it or moves between the widgets inside it: hadFocus(true)
// each time the application's focus lands on the frame or a widget below it. Leaving the frame is not
// reported.
class WIDGETS_EXPORT CFocusFrame : public QFrame
{
    Q_OBJECT

public:
    CFocusFrame(QWidget* parent = nullptr, const char* name = nullptr);
    ~CFocusFrame() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void hadFocus(bool focus = true);

public slots:
    void focusChange(QWidget* old, QWidget* now);
};
