/*
 * Paints menus and the menu bar in the skin's dark colours on top of Qt's Fusion style. The two
 * look functions turn a style option into a description of colours, rectangles, texts and flags
 * without painting, and drawControl then carries that description out. sizeFromContents asks for
 * the same menu bar look, so the room it reserves for letter spacing matches what is drawn later.
 * Elements, sizes and metrics not treated here go on to Fusion. The menu font and the bar's letter
 * spacing both depend on the language flag at the time of the call.
 */
#include "utilities/MenuStyle.h"

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <algorithm>

#include "utilities/Helpers.h"

const QColor MenuItemColor(21, 0, 0);

namespace menu_style
{

const QColor kItemBackground(51, 51, 51);
const QColor kPressed(255, 102, 0);
const QColor kSelected(113, 36, 36);
const QColor kDisabledHighlight(102, 102, 102);
// Enabled items read bright, disabled ones dim: the two must differ at a glance, and a disabled item still
// reads (black on the dark grey did not, and the grey of enabled items looked disabled).
const QColor kText(230, 230, 230);
const QColor kHighlightedText(255, 255, 255);
const QColor kDisabledText(110, 110, 110);
const QColor kSeparator(153, 153, 153);
// A disabled item under the mouse lies on the grey highlight: its text is black there.
const QColor kDisabledHighlightedText(0, 0, 0);
// A disabled menu bar (while a dialog holds the window) still shows that its menus are there: its titles are
// grey where they are white while enabled, 6:1 on the bar's dark red (the thin strokes of the smoothed
// 8-pixel titles reach some 4:1).
const QColor kMenuBarDisabledText(140, 140, 140);
// The menu bar's 8-pixel titles in the smoothed outlines of the product font's stand-in draw narrow letters
// as grey stems two pixels wide, which run into their neighbours ("il" of "File" as one block): two pixels
// after each letter keep a column of the bar between every two. The Japanese titles, at 10 pixels, keep
// their spacing.
constexpr int kMenuBarLetterSpacing = 2;

// The check marks, one character a pixel.
struct CheckImageRows
{
    // Each row must hold at least nine characters, since imageFromRows reads nine without looking
    // for the end.
    const char* rows[9];
};

constexpr CheckImageRows kUncheckedRows = {{
    "*********",
    "*.......*",
    "*.......*",
    "*..XXX..*",
    "*..XXX..*",
    "*..XXX..*",
    "*.......*",
    "*.......*",
    "*********",
}};

constexpr CheckImageRows kCheckedRows = {{
    "*********",
    "*.......*",
    "*.*****.*",
    "*.*****.*",
    "*.*****.*",
    "*.*****.*",
    "*.*****.*",
    "*.......*",
    "*********",
}};

QImage imageFromRows(const CheckImageRows& rows, QRgb star, QRgb cross)
{
    QImage image(9, 9, QImage::Format_RGB32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
        {
            const char c = rows.rows[y][x];
            // A star and an X take the given colours; any other character, here the dot, becomes
            // opaque black.
            image.setPixel(x, y, c == '*' ? star : c == 'X' ? cross : 0xFF000000u);
        }
    return image;
}

QString withoutAmpersands(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Both flags make drawText take an ampersand as a mark instead of printing it; they differ only in
// whether the underline is drawn.
int mnemonicFlag(bool showMnemonics)
{
    return showMnemonics ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
}

} // namespace menu_style
using menu_style::imageFromRows;
using menu_style::kCheckedRows;
using menu_style::kDisabledHighlight;
using menu_style::kDisabledHighlightedText;
using menu_style::kDisabledText;
using menu_style::kHighlightedText;
using menu_style::kItemBackground;
using menu_style::kMenuBarDisabledText;
using menu_style::kMenuBarLetterSpacing;
using menu_style::kPressed;
using menu_style::kSelected;
using menu_style::kSeparator;
using menu_style::kText;
using menu_style::kUncheckedRows;
using menu_style::mnemonicFlag;
using menu_style::withoutAmpersands;

// The proxy style takes ownership of the Fusion style passed to it.
CMenuStyle::CMenuStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

CMenuStyle::~CMenuStyle() = default;

QImage CMenuStyle::checkImage(bool checked)
{
    // Both images are built on the first call and shared from then on. The checked rows contain no
    // X, so the last colour passed for them has no effect.
    static const QImage unchecked = imageFromRows(kUncheckedRows, 0xFF727373u, 0xFF323232u);
    static const QImage checkedImage = imageFromRows(kCheckedRows, 0xFFFF6666u, 0xFF000000u);
    return checked ? checkedImage : unchecked;
}

MenuItemLook CMenuStyle::menuItemLook(const QStyleOptionMenuItem& option, bool showMnemonics)
{
    MenuItemLook look;
    const QRect& r = option.rect;
    const Qt::LayoutDirection direction = option.direction;
    // The rectangles below are worked out for left-to-right menus and mirrored inside the item for
    // right-to-left ones. In an item 201 pixels wide starting at 0, the check mark at x 9 moves to
    // x 183, again 9 pixels from the edge.
    const auto visual = [&](const QRect& logical) { return QStyle::visualRect(direction, r, logical); };
    const bool enabled = option.state & State_Enabled;
    const bool selected = option.state & State_Selected;
    const bool pressed = option.state & State_Sunken;
    // bottom() is the last row inside the rectangle: an item of height 20 at top 0 gives (0 + 19)
    // / 2 = 9.
    const int middle = (r.top() + r.bottom()) / 2;

    // A separator needs only its line and title, so it returns before the highlight, check mark
    // and label are worked out.
    if (option.menuItemType == QStyleOptionMenuItem::Separator)
    {
        look.separator = true;
        int textWidth = 0;
        if (!option.text.isEmpty())
        {
            look.separatorText = option.text;
            look.separatorTextRect = r.adjusted(5, 0, -5, 0);
            textWidth = option.fontMetrics.horizontalAdvance(option.text) + 5;
        }
        int from = r.left() + 5;
        int to = r.right() - 5;
        // The line gives way to the title on the side where reading starts. With a title 40 pixels
        // wide in an item from 0 to 199, it runs from 50 to 194 left to right, and from 5 to 149
        // right to left.
        if (direction == Qt::RightToLeft)
            to -= textWidth;
        else
            from += textWidth;
        look.separatorLine = QLine(from, middle, to, middle);
        return look;
    }

    // Both corner points belong to the rectangle, so the item's background stays visible for one
    // pixel at the left, top and bottom and for two at the right.
    look.highlightRect = QRect(QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 2, r.bottom() - 1));
    // Disabled is tested first, so a disabled item does not take the pressed or selected colour.
    // When no case applies the colour stays invalid, which drawControl takes as no highlight.
    if ((selected || pressed) && !enabled)
        look.highlight = kDisabledHighlight;
    else if (pressed)
        look.highlight = kPressed;
    else if (selected)
        look.highlight = kSelected;

    // The width is at least 20 even in a menu without icons, which leaves room for the check mark
    // in columns 9 to 17 and keeps the labels aligned.
    look.checkColumnWidth = std::max(option.maxIconWidth, 20);
    const bool checkable = option.checkType != QStyleOptionMenuItem::NotCheckable;
    // An icon takes the place of the check mark; drawControl then shows the checked state by
    // shifting the icon.
    if (checkable && option.icon.isNull())
    {
        look.hasCheckMark = true;
        // An enabled item already shows its mark as checked while it is held down, before the
        // action runs.
        look.checkedImage = option.checked || (enabled && pressed);
        // Four rows above the middle and four below it make up the nine of the image: a middle of
        // 9 gives rows 5 to 13.
        look.checkRect = visual(QRect(r.left() + 9, middle - 4, 9, 9));
    }
    look.iconColumn = visual(QRect(r.left(), r.top(), look.checkColumnWidth, r.height()));

    // The pen follows the highlight chosen above and must change with it, or text and ground may
    // come too close in brightness.
    look.pen = enabled ? (selected || pressed ? kHighlightedText : kText)
                       : (selected || pressed ? kDisabledHighlightedText : kDisabledText);
    // In an item from 0 to 199 with a check column of 20 and 50 pixels reserved for shortcuts, the
    // text runs from 25 to 135. The 14 pixels at the right leave room for the submenu arrow.
    const QRect text(QPoint(r.left() + look.checkColumnWidth + 5, r.top() + 2),
                     QPoint(r.right() - 14 - option.reservedShortcutWidth, r.bottom() - 2));
    look.textRect = visual(text);
    look.textFlags = int(QStyle::visualAlignment(direction, Qt::AlignLeft)) | Qt::AlignVCenter |
                     Qt::TextSingleLine | Qt::TextDontClip | mnemonicFlag(showMnemonics);

    QString label = option.text;
    // Qt passes label and shortcut as one text with a tab between them, as in "Save", tab,
    // "Ctrl+S".
    const qsizetype tab = label.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
    {
        QString shortcut = label.mid(tab + 1);
        if (shortcut.contains(QLatin1String("Backspace")))
        {
            // Removing the name and appending the new one works because the key stands last in a
            // shortcut: "Ctrl+Backspace" becomes "Ctrl+Del (BS)".
            shortcut.remove(QLatin1String("Backspace"));
            shortcut += QLatin1String("Del (BS)");
        }
        look.shortcut = shortcut;
        look.shortcutRect = visual(QRect(QPoint(text.right(), text.top()), QPoint(r.right(), r.bottom())));
        // Cut only after the shortcut has been taken out, so that the label does not repeat it.
        label.truncate(tab);
    }
    look.label = withoutAmpersands(label);
    look.bold = option.menuItemType == QStyleOptionMenuItem::DefaultItem;

    if (option.menuItemType == QStyleOptionMenuItem::SubMenu)
    {
        const int height = r.height();
        // An item of height 20 gives an arrow of 8 by 8 pixels. Its top is 10 - 4 = 6, which
        // centres it, and with the right edge at 199 it starts at x 184.
        const int dim = (height - 4) / 2;
        look.hasArrow = true;
        look.arrowPointsLeft = direction == Qt::RightToLeft;
        look.arrowRect =
            visual(QRect(r.right() - 7 - dim, r.top() + height / 2 - (height - 4) / 4, dim, dim));
    }
    return look;
}

MenuBarItemLook CMenuStyle::menuBarItemLook(const QStyleOptionMenuItem& option, bool showMnemonics)
{
    const bool enabled = option.state & State_Enabled;
    MenuBarItemLook look;
    // Only an enabled title turns black when selected; a disabled one keeps the bar's own colour.
    look.background = (option.state & State_Selected) && enabled ? QColor(Qt::black) : MenuItemColor;
    look.text = enabled ? QColor(Qt::white) : kMenuBarDisabledText;
    look.label = withoutAmpersands(option.text);
    look.textFlags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip | mnemonicFlag(showMnemonics);
    look.letterSpacing = NS_Utilities::isLanguageJp() ? 0 : kMenuBarLetterSpacing;
    return look;
}

void CMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    switch (element)
    {
    case PE_PanelMenuBar:
        painter->fillRect(option->rect, MenuItemColor);
        return;
    case PE_FrameMenu:
    {
        // Pen and brush are the only painter state changed here, so they are put back by hand
        // instead of with save and restore.
        const QPen pen = painter->pen();
        const QBrush brush = painter->brush();
        painter->setPen(Qt::white);
        painter->setBrush(Qt::NoBrush);
        // drawRect with a one-pixel pen reaches one pixel further right and down than the
        // rectangle's size, so it is shrunk to stay inside.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->setBrush(brush);
        painter->setPen(pen);
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void CMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    if (element != CE_MenuItem && element != CE_MenuBarItem)
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // The cast gives null when the option is of another type; nothing is drawn then, because the
    // look functions need the menu item fields.
    if (!item)
        return;
    // Asked through proxy() so that a style laid over this one can change the answer.
    const bool showMnemonics = proxy()->styleHint(SH_UnderlineShortcut, item, widget) != 0;
    const bool enabled = item->state & State_Enabled;
    const int iconSize = proxy()->pixelMetric(PM_SmallIconSize, item, widget);

    // Each way out below calls restore itself. A new early return needs it too, or the pen, font
    // and hints carry over to whatever is painted next.
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing, false);

    if (element == CE_MenuBarItem)
    {
        const MenuBarItemLook look = menuBarItemLook(*item, showMnemonics);
        painter->fillRect(item->rect, look.background);
        const QPixmap pixmap =
            item->icon.pixmap(iconSize, enabled ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
        // A bar item with an icon shows the icon alone; the label is drawn only without one.
        if (pixmap.isNull())
        {
            QFont font = painter->font();
            font.setLetterSpacing(QFont::AbsoluteSpacing, look.letterSpacing);
            painter->setFont(font);
            painter->setPen(look.text);
            painter->drawText(item->rect, look.textFlags, look.label);
        }
        else
        {
            proxy()->drawItemPixmap(painter, item->rect, look.textFlags, pixmap);
        }
        painter->restore();
        return;
    }

    const MenuItemLook look = menuItemLook(*item, showMnemonics);
    // The whole item is filled first, since highlight, check mark, icon and text are laid over it
    // in that order.
    painter->fillRect(item->rect, kItemBackground);
    if (look.separator)
    {
        if (!look.separatorText.isEmpty())
            proxy()->drawItemText(painter, look.separatorTextRect, Qt::AlignLeft | Qt::AlignVCenter,
                                  item->palette, enabled, look.separatorText, QPalette::Text);
        painter->setPen(kSeparator);
        painter->drawLine(look.separatorLine);
        painter->restore();
        return;
    }

    // Invalid means that menuItemLook found the item neither selected nor pressed.
    if (look.highlight.isValid())
        painter->fillRect(look.highlightRect, look.highlight);
    if (look.hasCheckMark)
        painter->drawImage(look.checkRect.topLeft(), checkImage(look.checkedImage));
    if (!item->icon.isNull())
    {
        const QIcon::Mode mode = !enabled                         ? QIcon::Disabled
                                 : (item->state & State_Selected) ? QIcon::Active
                                                                  : QIcon::Normal;
        const QPixmap pixmap = item->icon.pixmap(iconSize, mode, item->checked ? QIcon::On : QIcon::Off);
        // The size is taken in logical pixels, or the icon would be off centre on a dense screen:
        // a pixmap of 32 pixels at a ratio of 2 counts as 16.
        const QSize size = pixmap.deviceIndependentSize().toSize();
        QRect target(QPoint(0, 0), size);
        target.moveCenter(look.iconColumn.center());
        // The shift by one pixel makes a checked icon look pushed in, as there is no check mark
        // beside it.
        if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked)
            target.translate(1, 1);
        painter->drawPixmap(target.topLeft(), pixmap);
    }

    painter->setPen(look.pen);
    // Drawn before the item's font is set, so the shortcut keeps the painter's font and does not
    // turn bold with a default item.
    if (!look.shortcut.isEmpty())
        painter->drawText(look.shortcutRect, look.textFlags, look.shortcut);
    QFont font = item->font;
    if (look.bold)
        font.setWeight(QFont::Bold);
    painter->setFont(font);
    painter->drawText(look.textRect, look.textFlags, look.label);

    if (look.hasArrow)
    {
        // The option is copied because rectangle, state and palette change for the arrow only. The
        // state is cut down to enabled or nothing, so Fusion does not see the item as selected or
        // pressed.
        QStyleOptionMenuItem arrow = *item;
        arrow.rect = look.arrowRect;
        arrow.state = enabled ? State_Enabled : State_None;
        if (item->state & State_Selected)
            arrow.palette.setColor(QPalette::ButtonText, Qt::white);
        proxy()->drawPrimitive(look.arrowPointsLeft ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight, &arrow,
                               painter, widget);
    }
    painter->restore();
}

QSize CMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const
{
    if (type == CT_MenuBarItem)
    {
        int spacing = 0;
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            item && item->icon.isNull())
        {
            // The letters are counted without ampersands, as they are drawn: "&File" has 4 letters
            // and gets 4 * 2 = 8 more pixels. Mnemonics are passed as false because they affect
            // neither the label nor the spacing.
            const MenuBarItemLook look = menuBarItemLook(*item, false);
            spacing = look.letterSpacing * static_cast<int>(look.label.size());
        }
        return QProxyStyle::sizeFromContents(
            type, option, QSize(size.width() + spacing, std::max(size.height(), 14)), widget);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int CMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // The one pixel leaves room for the white frame that PE_FrameMenu draws.
    if (metric == PM_MenuPanelWidth)
        return 1;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

namespace NS_Utilities
{

// The size is set in pixels, so it does not follow the screen's resolution. A font made before
// setIsLanguageJp changes the flag keeps its former family and size.
QFont menuFont()
{
    const bool japanese = isLanguageJp();
    QFont font(japanese ? QStringLiteral("Osaka") : QStringLiteral("Ferrule font 8"));
    font.setPixelSize(japanese ? 10 : 8);
    font.setStyleStrategy(QFont::PreferQuality);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

} // namespace NS_Utilities
