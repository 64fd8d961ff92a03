#include "widgets/BgFrame.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

#include "widgets/DoubleBuffer.h"

// CBgFrame -------------------------------------------------------------------------------------------------

CBgFrame::CBgFrame(QWidget* parent, const char* name) : TDoubleBuffered(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
}

CBgFrame::~CBgFrame() = default;

void CBgFrame::repaintScreenPrimitive(QPainter& painter)
{
    painter.drawPixmap(0, 0, m_background);
}

QSize CBgFrame::sizeHint() const
{
    return QSize(100, 100);
}

QSize CBgFrame::minimumSizeHint() const
{
    return QSize(0, 0);
}

void CBgFrame::setBackgroundPixmap(const QPixmap& pixmap)
{
    m_background = pixmap;
    updateErasePixmap();
    update();
}

// CFocusFrame ----------------------------------------------------------------------------------------------

CFocusFrame::CFocusFrame(QWidget* parent, const char* name) : QFrame(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(application, &QApplication::focusChanged, this, &CFocusFrame::focusChange);
}

CFocusFrame::~CFocusFrame()
{
    // The application reports focus changes until the QObject base goes, and the QWidget base of a frame that
    // holds the focus moves it on its way out: a frame past its own destructor hears of no change.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        disconnect(application, &QApplication::focusChanged, this, &CFocusFrame::focusChange);
}

QSize CFocusFrame::sizeHint() const
{
    return QSize(100, 100);
}

QSize CFocusFrame::minimumSizeHint() const
{
    return QSize(0, 0);
}

void CFocusFrame::focusChange(QWidget*, QWidget* now)
{
    for (QWidget* widget = now; widget; widget = widget->parentWidget())
    {
        if (widget == this)
        {
            emit hadFocus(true);
            return;
        }
    }
}
