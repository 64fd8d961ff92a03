#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLine>
#include <QProxyStyle>
#include <QRect>
#include <QString>

#include "utilities/utilities_export.h"

class QStyleOptionMenuItem;

// The background of the menu bar and of its items: red 21, green 0, blue 0.
UTILITIES_EXPORT extern const QColor MenuItemColor;

// How one popup-menu item is drawn, worked out from its style option before any painting. Rectangles are in
// the option's coordinates, already mirrored for right-to-left layouts.
struct UTILITIES_EXPORT MenuItemLook
{
    bool separator = false;

    // A separator: its text (empty for none) at the left, the line through the middle row beside it.
    QString separatorText;
    QRect separatorTextRect;
    QLine separatorLine;

    // Any other item. highlight is invalid when the item is neither selected nor pressed.
    QColor highlight;
    QRect highlightRect;
    int checkColumnWidth = 0;
    bool hasCheckMark = false;
    bool checkedImage = false;
    QRect checkRect;
    QRect iconColumn;
    QColor pen;
    int textFlags = 0;
    QRect textRect;
    QString label;
    bool bold = false;
    QString shortcut; // empty when the item has none
    QRect shortcutRect;
    bool hasArrow = false;
    bool arrowPointsLeft = false;
    QRect arrowRect;
};

// How one menu-bar item is drawn.
struct UTILITIES_EXPORT MenuBarItemLook
{
    QColor background;
    QColor text;
    QString label;
    int textFlags = 0;
    // Pixels added after each letter of the label, which its square widens by as well.
    int letterSpacing = 0;
};

// The widget style of the editor's popup menus and menu bar, in the instrument's dark scheme: dark grey
// items, dark red under the mouse, orange while pressed, light grey text, 9 x 9 check marks of its own, a
// white one-pixel frame around each popup and a very dark red menu bar. Everything else is drawn by the
// "Fusion" style underneath.
//
// Constructed without arguments; its owner deletes it. Widgets do not own the styles set on them. GUI thread
// only.
class UTILITIES_EXPORT CMenuStyle : public QProxyStyle
{
    Q_OBJECT

public:
    CMenuStyle();
    ~CMenuStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    // A popup's frame is one pixel wide (the style underneath draws none).
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

    // The look of a popup-menu item; showMnemonics tells whether shortcut letters are underlined.
    static MenuItemLook menuItemLook(const QStyleOptionMenuItem& option, bool showMnemonics);
    static MenuBarItemLook menuBarItemLook(const QStyleOptionMenuItem& option, bool showMnemonics);
    // The 9 x 9 check marks: the checked one, or the one of an unchecked item.
    static QImage checkImage(bool checked);
};

namespace NS_Utilities
{

// The menu font of the user-interface language: "Osaka" at 10 pixels for Japanese, else "Ferrule font 8" at
// 8 pixels; normal weight, upright, preferring quality.
UTILITIES_EXPORT QFont menuFont();

// Puts the style and the menu font on a menu or a menu bar; nothing when either is null.
template <class Menu> void setMenuStyle(QStyle* style, Menu* menu)
{
    if (!style || !menu)
        return;
    menu->setStyle(style);
    menu->setFont(menuFont());
}

} // namespace NS_Utilities
