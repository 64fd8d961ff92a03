#pragma once

#include <QCommonStyle>
#include <QPixmap>
#include <QRect>
#include <QScrollBar>

#include "widgets/widgets_export.h"

// The look of the skinned vertical scroll bar: two arrow pictures (each two frames stacked: released above,
// held below) at the ends, and a handle built from an upper end, a lower end and a centre picture with a gap
// picture stretched between them; the groove shows what lies below. A range of 0 draws nothing. The handle
// is never shorter than its three end pictures. Horizontal scroll bars keep the common look.
class WIDGETS_EXPORT CScrollBarStyle : public QCommonStyle
{
    Q_OBJECT

public:
    CScrollBarStyle();
    ~CScrollBarStyle() override;

    void setPictures(const QPixmap& up, const QPixmap& down, const QPixmap& handleUpper,
                     const QPixmap& handleLower, const QPixmap& handleCenter, const QPixmap& handleGap);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& position, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    // The parts of a vertical scroll bar for its option and height; all null for an empty range.
    struct Parts
    {
        QRect upArrow;
        QRect downArrow;
        QRect groove;
        QRect handle;
        QRect pageAbove;
        QRect pageBelow;
    };
    // Whether the option is a vertical scroll bar of a widget, the case this style draws itself.
    static bool ownCase(ComplexControl control, const QStyleOptionComplex* option, const QWidget* widget);
    Parts updateRect(const QStyleOptionComplex* option, const QWidget* widget) const;

    QPixmap m_up;
    QPixmap m_down;
    QPixmap m_handleUpper;
    QPixmap m_handleLower;
    QPixmap m_handleCenter;
    QPixmap m_handleGap;
};

// The skinned vertical scroll bar of the editor's lists and panels: a QScrollBar drawn by its own
// CScrollBarStyle from six pictures, with the parent showing through where nothing is drawn. The pictures
// reach the style when the scroll bar is polished (pictures set later, at the next polish).
class WIDGETS_EXPORT CScrollBar : public QScrollBar
{
    Q_OBJECT
    Q_PROPERTY(QPixmap scrollUpImage READ scrollUpImage WRITE setScrollUpImage)
    Q_PROPERTY(QPixmap scrollDownImage READ scrollDownImage WRITE setScrollDownImage)
    Q_PROPERTY(QPixmap handleUpperImage READ handleUpperImage WRITE setHandleUpperImage)
    Q_PROPERTY(QPixmap handleLowerImage READ handleLowerImage WRITE setHandleLowerImage)
    Q_PROPERTY(QPixmap handleCenterImage READ handleCenterImage WRITE setHandleCenterImage)
    Q_PROPERTY(QPixmap handleGapImage READ handleGapImage WRITE setHandleGapImage)

public:
    explicit CScrollBar(QWidget* parent = nullptr);
    ~CScrollBar() override;

    QPixmap scrollUpImage() const { return m_scrollUp; }
    void setScrollUpImage(const QPixmap& picture) { m_scrollUp = picture; }
    QPixmap scrollDownImage() const { return m_scrollDown; }
    void setScrollDownImage(const QPixmap& picture) { m_scrollDown = picture; }
    QPixmap handleUpperImage() const { return m_handleUpper; }
    void setHandleUpperImage(const QPixmap& picture) { m_handleUpper = picture; }
    QPixmap handleLowerImage() const { return m_handleLower; }
    void setHandleLowerImage(const QPixmap& picture) { m_handleLower = picture; }
    QPixmap handleCenterImage() const { return m_handleCenter; }
    void setHandleCenterImage(const QPixmap& picture) { m_handleCenter = picture; }
    QPixmap handleGapImage() const { return m_handleGap; }
    void setHandleGapImage(const QPixmap& picture) { m_handleGap = picture; }

    CScrollBarStyle* scrollStyle() const { return m_style; }

protected:
    bool event(QEvent* event) override;

private:
    QPixmap m_scrollUp;
    QPixmap m_scrollDown;
    QPixmap m_handleUpper;
    QPixmap m_handleLower;
    QPixmap m_handleCenter;
    QPixmap m_handleGap;
    CScrollBarStyle* m_style;
};
