#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "widgets/widgets_export.h"

class QEvent;
class QPainter;

// A windowless label: text and/or a picture on a coloured or transparent ground, painted into a host widget
// without a native widget of its own, so a page can scatter many of them over its background.
//
// The element is a child object of its host and filters the host's paint events. The first element whose
// filter sees a paint event that touches it paints every visible element it touches, in the host's child
// order (later children over earlier ones), after the host has painted itself, with one painter. Each element
// keeps its look in a picture of its own size; a change of a look property (or of the host's font it follows)
// only marks the picture out of date, and it is rebuilt once when the element is next painted.
//
// The host is held by a guarded pointer and owns the element; once the host is gone every operation only
// stores values. GUI thread only.
class WIDGETS_EXPORT CExpress : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor foregroundColor READ foregroundColor WRITE setForegroundColor)
    Q_PROPERTY(QPixmap backgroundPixmap READ backgroundPixmap WRITE setBackgroundPixmap)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(bool trim READ trim WRITE setTrim)
    Q_PROPERTY(QString trimLabel READ trimLabel WRITE setTrimLabel)

public:
    explicit CExpress(QWidget* host);
    ~CExpress() override;

    virtual QSize sizeHint() const;
    virtual QSize minimumSizeHint() const;
    virtual void setVisible(bool visible);
    // Paints the element's look in element coordinates (0, 0, width, height): the background colour when
    // valid, the background picture, then the text in the text colour when both are set (when trim is on, its
    // blanks at the end dropped and the rest shortened to the width with the trim label).
    virtual void draw(QPainter* painter);

    QColor backgroundColor() const { return m_backgroundColor; }
    QColor foregroundColor() const { return m_textColor; }
    QPixmap backgroundPixmap() const { return m_backgroundPixmap; }
    QString text() const { return m_text; }
    Qt::Alignment alignment() const { return m_alignment; }
    bool trim() const { return m_trim; }
    QString trimLabel() const { return m_trimLabel; }

    void setBackgroundColor(const QColor& color);
    void setForegroundColor(const QColor& color);
    void setBackgroundPixmap(const QPixmap& pixmap);
    void setText(const QString& text);
    void setAlignment(Qt::Alignment alignment);
    void setTrim(bool trim);
    void setTrimLabel(const QString& label);

    // Moves the element to another host (none: no host); the old host repaints where it was.
    void setParent(QWidget* host);
    QWidget* host() const { return m_host; }
    void setGeometry(const QRect& geometry);
    QRect geometry() const { return m_geometry; }
    void setFont(const QFont& font);
    // The own font after setFont, otherwise the host's (the own one without a host).
    QFont font() const;
    // The font the text is drawn in: font(), and a device font as every widget draws it
    // (NS_Utilities::deviceFont), whether the element's own or a host's that was never adjusted.
    QFont shownFont() const;
    bool isHidden() const { return !m_visible; }
    // A host that is visible itself, and the element's own visible flag.
    bool isVisible() const;
    // Rebuilds the look picture; without a host or while hidden it is only marked out of date.
    void updateDoubleBuffer();
    // The look picture, built first when a look property changed since the last build and the element can
    // be drawn (visible, with a host); otherwise as last built (null before the first build).
    QPixmap doubleBuffer();
    bool isBufferOutOfDate() const { return m_bufferOutOfDate; }

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void update();
    void repaint();
    void show();
    void hide();
    // Paints last, or first, among the host's elements; other children of the host keep their order.
    void raise();
    void lower();

private:
    void lookChanged();
    void paintElements(QEvent* event);
    void restack(bool toTop);

    QPointer<QWidget> m_host;
    bool m_painting = false;
    bool m_bufferOutOfDate = true;
    bool m_visible = true;
    QRect m_geometry;
    QFont m_font;
    bool m_fontSet = false;
    QPixmap m_buffer;
    QColor m_backgroundColor;
    QColor m_textColor;
    QPixmap m_backgroundPixmap;
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    bool m_trim = false;
    QString m_trimLabel;
};
