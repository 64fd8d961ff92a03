/*
 * Checks the menu style in two ways. The static functions turn a style option into plain data such
 * as rectangles, colours and texts, which the MenuItemLook tests compare with exact numbers for an
 * item of 200 by 22 pixels. The MenuStyle tests paint into images, or grab real menus and menu
 * bars, and read pixels back. A widget does not own the style set on it, so the style is declared
 * first and outlives it; a painter must end before its image is read. The language flag and font
 * substitutions belong to the process and are put back after use.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "utilities/Helpers.h"
#include "utilities/MenuStyle.h"

namespace menu_style_test
{

namespace
{

// Builds an entry that is enabled, not checkable and left to right unless a test changes it. The
// expected rectangles below depend on this rect and on the shortcut width of 30. A tab in the text
// parts the label from the shortcut.
QStyleOptionMenuItem item(const char* text, QStyle::State state = QStyle::State_Enabled,
                          QStyleOptionMenuItem::MenuItemType type = QStyleOptionMenuItem::Normal)
{
    QStyleOptionMenuItem option;
    option.rect = QRect(0, 0, 200, 22);
    option.text = QString::fromUtf8(text);
    option.state = state;
    option.menuItemType = type;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.maxIconWidth = 0;
    option.reservedShortcutWidth = 30;
    option.direction = Qt::LeftToRight;
    return option;
}

struct TextCase
{
    const char* text;
    const char* label;
    const char* shortcut;
};

// The shortcut is what follows the tab, and is empty without one. Backspace is replaced inside a
// longer shortcut too, so Ctrl+Backspace becomes Ctrl+Del (BS). The ampersand that marks a
// mnemonic is not part of the label.
TEST(MenuItemLook, SplitsLabelAndShortcutAndNamesBackspaceAsDelete)
{
    const TextCase cases[] = {
        {"Delete Word\tCtrl+Backspace", "Delete Word", "Ctrl+Del (BS)"},
        {"Undo\tBackspace", "Undo", "Del (BS)"},
        {"&Copy", "Copy", ""},
        {"&Save\tCtrl+S", "Save", "Ctrl+S"},
        {"A && B", "A  B", ""},
    };
    for (const TextCase& c : cases)
    {
        const MenuItemLook look = CMenuStyle::menuItemLook(item(c.text), true);
        EXPECT_EQ(look.label, QString::fromUtf8(c.label)) << c.text;
        EXPECT_EQ(look.shortcut, QString::fromUtf8(c.shortcut)) << c.text;
    }
}

TEST(MenuItemLook, PlacesTextCheckMarkAndArrowInTheItem)
{
    QStyleOptionMenuItem option = item("Sub\tCtrl+1", QStyle::State_Enabled, QStyleOptionMenuItem::SubMenu);
    option.checkType = QStyleOptionMenuItem::NonExclusive;
    const MenuItemLook look = CMenuStyle::menuItemLook(option, true);
    EXPECT_EQ(look.checkColumnWidth, 20);
    // Both corner points are inclusive: (1, 1) to (197, 20) is 197 wide and 20 high. That leaves
    // two free columns on the right, 198 and 199, and one pixel on the other sides.
    EXPECT_EQ(look.highlightRect, QRect(QPoint(1, 1), QPoint(197, 20)));
    // The text starts 5 pixels behind the check column: 20 + 5 = 25.
    EXPECT_EQ(look.textRect, QRect(QPoint(25, 2), QPoint(155, 19)));
    EXPECT_EQ(look.shortcutRect, QRect(QPoint(155, 2), QPoint(199, 21)));
    EXPECT_TRUE(look.hasCheckMark);
    // The 9-pixel image is centred in 22 rows with whole numbers: (22 - 9) / 2 = 6.
    EXPECT_EQ(look.checkRect, QRect(9, 6, 9, 9));
    EXPECT_TRUE(look.hasArrow);
    EXPECT_FALSE(look.arrowPointsLeft);
    EXPECT_EQ(look.arrowRect, QRect(183, 7, 9, 9));
    EXPECT_TRUE(look.textFlags & Qt::AlignLeft);
    EXPECT_TRUE(look.textFlags & Qt::TextShowMnemonic);
    EXPECT_TRUE(CMenuStyle::menuItemLook(option, false).textFlags & Qt::TextHideMnemonic);

    // The column is at least 20 wide and grows with the icons: a maxIconWidth of 0 gave 20, and 26
    // gives 26.
    option.maxIconWidth = 26;
    EXPECT_EQ(CMenuStyle::menuItemLook(option, true).checkColumnWidth, 26);
}

// Mirroring keeps sizes and moves a left edge x to 200 - x - width. The check mark goes to 200 - 9
// - 9 = 182 and the arrow to 200 - 183 - 9 = 8. The text's edges 25 and 155 become 199 - 25 = 174
// and 199 - 155 = 44.
TEST(MenuItemLook, MirrorsEverythingForRightToLeft)
{
    QStyleOptionMenuItem option = item("Sub", QStyle::State_Enabled, QStyleOptionMenuItem::SubMenu);
    option.checkType = QStyleOptionMenuItem::NonExclusive;
    option.direction = Qt::RightToLeft;
    const MenuItemLook look = CMenuStyle::menuItemLook(option, true);
    EXPECT_EQ(look.checkRect, QRect(182, 6, 9, 9));
    EXPECT_TRUE(look.arrowPointsLeft);
    EXPECT_EQ(look.arrowRect, QRect(8, 7, 9, 9));
    EXPECT_EQ(look.textRect, QRect(QPoint(44, 2), QPoint(174, 19)));
    EXPECT_EQ(look.iconColumn, QRect(180, 0, 20, 22));
}

struct ColourCase
{
    const char* name;
    QStyle::State state;
    QColor highlight; // invalid: none
    QColor pen;
};

// Pressed wins over selected: an enabled item with both flags is orange, not dark red. Without
// State_Enabled a selected item gets a grey highlight with black text, and an unselected one gets
// no highlight.
TEST(MenuItemLook, ColoursFollowSelectionPressAndEnabledState)
{
    const ColourCase cases[] = {
        {"Plain", QStyle::State_Enabled, QColor(), QColor(230, 230, 230)},
        {"Selected", QStyle::State_Enabled | QStyle::State_Selected, QColor(113, 36, 36),
         QColor(255, 255, 255)},
        {"Pressed", QStyle::State_Enabled | QStyle::State_Sunken | QStyle::State_Selected,
         QColor(255, 102, 0), QColor(255, 255, 255)},
        {"DisabledSelected", QStyle::State_Selected, QColor(102, 102, 102), QColor(0, 0, 0)},
        {"Disabled", QStyle::State_None, QColor(), QColor(110, 110, 110)},
    };
    for (const ColourCase& c : cases)
    {
        const MenuItemLook look = CMenuStyle::menuItemLook(item("Entry", c.state), true);
        EXPECT_EQ(look.highlight, c.highlight) << c.name;
        EXPECT_EQ(look.pen, c.pen) << c.name;
    }
}

TEST(MenuItemLook, ChoosesTheCheckedImageForCheckedOrPressedItems)
{
    QStyleOptionMenuItem option = item("Entry");
    option.checkType = QStyleOptionMenuItem::Exclusive;
    EXPECT_FALSE(CMenuStyle::menuItemLook(option, true).checkedImage);
    option.checked = true;
    EXPECT_TRUE(CMenuStyle::menuItemLook(option, true).checkedImage);
    option.checked = false;
    // A press counts only while the item is enabled: both flags choose the checked image,
    // State_Sunken alone does not.
    option.state = QStyle::State_Enabled | QStyle::State_Sunken;
    EXPECT_TRUE(CMenuStyle::menuItemLook(option, true).checkedImage);
    option.state = QStyle::State_Sunken;
    EXPECT_FALSE(CMenuStyle::menuItemLook(option, true).checkedImage);

    // An icon takes the place of the check mark, although the item is still checkable.
    option.icon = QIcon(QPixmap(16, 16));
    EXPECT_FALSE(CMenuStyle::menuItemLook(option, true).hasCheckMark);
    EXPECT_TRUE(CMenuStyle::menuItemLook(
                    item("Default", QStyle::State_Enabled, QStyleOptionMenuItem::DefaultItem), true)
                    .bold);
}

// The line lies in the middle of rows 0 to 21, in whole numbers 21 / 2 = 10. From 5 to 194 it
// leaves 5 pixels free at either end.
TEST(MenuItemLook, ASeparatorsTextStandsLeftOfItsLine)
{
    const QStyleOptionMenuItem plain = item("", QStyle::State_Enabled, QStyleOptionMenuItem::Separator);
    MenuItemLook look = CMenuStyle::menuItemLook(plain, true);
    EXPECT_TRUE(look.separator);
    EXPECT_EQ(look.separatorLine, QLine(5, 10, 194, 10));

    QStyleOptionMenuItem titled = item("Tools", QStyle::State_Enabled, QStyleOptionMenuItem::Separator);
    // Measured with the option's own metrics, so the test holds for whatever font is present. The
    // added 5 is the gap before the line. With a text 30 wide, w is 35 and the line runs from 40
    // to 194, or from 5 to 159 when mirrored.
    const int w = titled.fontMetrics.horizontalAdvance(QStringLiteral("Tools")) + 5;
    look = CMenuStyle::menuItemLook(titled, true);
    EXPECT_EQ(look.separatorText, QStringLiteral("Tools"));
    EXPECT_EQ(look.separatorTextRect, QRect(5, 0, 190, 22));
    EXPECT_EQ(look.separatorLine, QLine(5 + w, 10, 194, 10));
    titled.direction = Qt::RightToLeft;
    EXPECT_EQ(CMenuStyle::menuItemLook(titled, true).separatorLine, QLine(5, 10, 194 - w, 10));
}

TEST(MenuStyle, PaintsASelectedItemDarkRedInsideItsHighlight)
{
    CMenuStyle style;
    QImage image(200, 22, QImage::Format_RGB32);
    // Green matches none of the expected colours, so a pixel the style left unpainted would show.
    image.fill(Qt::green);
    {
        QPainter painter(&image);
        const QStyleOptionMenuItem option = item("Copy", QStyle::State_Enabled | QStyle::State_Selected);
        style.drawControl(QStyle::CE_MenuItem, &option, &painter);
    }
    EXPECT_EQ(image.pixel(190, 3), qRgb(113, 36, 36));
    EXPECT_EQ(image.pixel(1, 1), qRgb(113, 36, 36));
    EXPECT_EQ(image.pixel(199, 10), qRgb(51, 51, 51)); // right of the highlight
    EXPECT_EQ(image.pixel(5, 0), qRgb(51, 51, 51));    // above it
}

TEST(MenuStyle, DrawsARealMenuWithAFrameAndDarkItems)
{
    CMenuStyle style;
    QMenu menu;
    NS_Utilities::setMenuStyle(&style, &menu);
    // The entries differ in kind (checkable, titled separator, default, disabled, submenu, with
    // icon), so that one grab passes through many ways of drawing an item.
    QAction* checkable = menu.addAction(QStringLiteral("&Check"));
    checkable->setCheckable(true);
    checkable->setChecked(true);
    menu.addSection(QStringLiteral("Tools"));
    menu.setDefaultAction(menu.addAction(QStringLiteral("Default\tCtrl+Backspace")));
    menu.addAction(QStringLiteral("Disabled"))->setEnabled(false);
    menu.addMenu(QStringLiteral("Sub"))->addAction(QStringLiteral("Inner"));
    menu.addAction(QIcon(QPixmap(16, 16)), QStringLiteral("With icon"));
    menu.adjustSize();

    const QImage image = menu.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // Setting the alpha bits on the pixel leaves only its colour to compare, whatever alpha the
    // grabbed image carries.
    EXPECT_EQ(image.pixel(0, 0) | 0xFF000000u, qRgb(255, 255, 255));
    const QRect first = menu.actionGeometry(checkable);
    // In the middle row next to the right edge there is no label, so the plain item background
    // must show.
    EXPECT_EQ(image.pixel(first.right() - 1, first.center().y()) | 0xFF000000u, qRgb(51, 51, 51));
}

TEST(MenuStyle, PaintsTheCheckMarkImage)
{
    CMenuStyle style;
    QImage image(200, 22, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        QStyleOptionMenuItem option = item("Entry");
        option.checkType = QStyleOptionMenuItem::NonExclusive;
        option.checked = true;
        style.drawControl(QStyle::CE_MenuItem, &option, &painter);
    }
    // The check image starts at (9, 6). This pixel is its border, (10, 7) the black ring inside
    // the border, and (11, 8) the first pixel of the inner square that marks a checked item.
    EXPECT_EQ(image.pixel(9, 6), qRgb(0xFF, 0x66, 0x66));
    EXPECT_EQ(image.pixel(10, 7), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(11, 8), qRgb(0xFF, 0x66, 0x66));
}

// An image of 9 by 9 pixels written as text: '*' stands for the star colour, 'X' for the cross
// colour and any other character for black. The checked image has no 'X', so its cross value of 0
// is not used.
struct ImageRows
{
    bool checked;
    const char* rows[9];
    QRgb star;
    QRgb cross;
};

TEST(MenuStyle, CheckImagesMatchTheirRows)
{
    const ImageRows images[] = {
        {false,
         {"*********", "*.......*", "*.......*", "*..XXX..*", "*..XXX..*", "*..XXX..*", "*.......*",
          "*.......*", "*********"},
         0xFF727373u,
         0xFF323232u},
        {true,
         {"*********", "*.......*", "*.*****.*", "*.*****.*", "*.*****.*", "*.*****.*", "*.*****.*",
          "*.......*", "*********"},
         0xFFFF6666u,
         0},
    };
    for (const ImageRows& expected : images)
    {
        const QImage image = CMenuStyle::checkImage(expected.checked);
        ASSERT_EQ(image.size(), QSize(9, 9));
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
            {
                const char c = expected.rows[y][x];
                const QRgb colour = c == '*' ? expected.star : c == 'X' ? expected.cross : 0xFF000000u;
                EXPECT_EQ(image.pixel(x, y) | 0xFF000000u, colour)
                    << expected.checked << " " << x << "," << y;
            }
    }
}

TEST(MenuStyle, MenuBarItemsAndPanel)
{
    // An enabled title turns black when selected. A disabled one gets MenuItemColor instead, the
    // same colour the bar's panel is filled with further down, so its square does not stand out.
    QStyleOptionMenuItem option = item("&File", QStyle::State_Enabled | QStyle::State_Selected);
    MenuBarItemLook look = CMenuStyle::menuBarItemLook(option, true);
    EXPECT_EQ(look.background, QColor(0, 0, 0));
    EXPECT_EQ(look.text, QColor(255, 255, 255));
    EXPECT_EQ(look.label, QStringLiteral("File"));
    option.state = QStyle::State_Selected;
    look = CMenuStyle::menuBarItemLook(option, true);
    EXPECT_EQ(look.background, QColor(21, 0, 0));
    EXPECT_EQ(look.text, QColor(140, 140, 140)) << "a disabled title is grey";
    EXPECT_EQ(MenuItemColor, QColor(21, 0, 0));

    CMenuStyle style;
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    {
        QPainter painter(&image);
        QStyleOption panel;
        panel.rect = QRect(0, 0, 20, 10);
        style.drawPrimitive(QStyle::PE_PanelMenuBar, &panel, &painter);
    }
    EXPECT_EQ(image.pixel(10, 5), qRgb(21, 0, 0));

    image.fill(Qt::black);
    {
        QPainter painter(&image);
        QStyleOption frame;
        // A rect of 20 by 10 has its last pixel at (19, 9). The frame must lie on that pixel, not
        // beyond it, and (18, 8) already belongs to the untouched inside.
        frame.rect = QRect(0, 0, 20, 10);
        style.drawPrimitive(QStyle::PE_FrameMenu, &frame, &painter);
    }
    // A one-pixel frame on the rectangle's own edge pixels.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(19, 9), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(19, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(18, 8), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(10, 5), qRgb(0, 0, 0));
}

// The contrast ratio of two colours as the Web Content Accessibility Guidelines define it: the relative
// luminances of the lighter and the darker, each plus 0.05, divided.
double contrastRatio(const QColor& a, const QColor& b)
{
    // Black and white have the luminances 0 and 1, which gives 1.05 / 0.05 = 21, the highest
    // ratio. Equal colours give 1, the lowest. The order of the arguments does not matter.
    const auto luminance = [](const QColor& c)
    {
        const auto channel = [](int value)
        {
            const double v = value / 255.0;
            // Turns an sRGB channel into linear light: a straight line near black and a power
            // curve above it.
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// While a dialog holds the window the menu bar is disabled, yet a person still sees that its menus are
// there: in the drawn bar the ink of every title stands out from its square by at least 3:1 (it was 1.05:1).
TEST(MenuStyle, ADisabledMenuBarsTitlesStandOutFromTheirSquaresByAtLeastThreeToOne)
{
    CMenuStyle style;
    QMenuBar bar;
    NS_Utilities::setMenuStyle(&style, &bar);
    for (const char* title : {"&File", "&Edit", "&Bulk", "&Help"})
        bar.addMenu(QString::fromLatin1(title));
    bar.resize(300, 24);
    // The grey (140, 140, 140) on (21, 0, 0), as expected for a disabled title above, comes to
    // about 6:1 in solid ink. That leaves room for strokes that smoothing makes paler.
    bar.setEnabled(false);
    const QImage image = bar.grab().toImage();
    for (QAction* action : bar.actions())
    {
        const QRect square = bar.actionGeometry(action);
        ASSERT_FALSE(square.isEmpty());
        // One pixel in from the corner counts as the ground, so the title's ink must not reach
        // that far.
        const QColor ground = image.pixelColor(square.topLeft() + QPoint(1, 1));
        // The strongest pixel decides, because the smoothed edges of a letter lie closer to the
        // ground than its core. The search starts at 1, the ratio of a colour with itself.
        double most = 1.0;
        for (int y = square.top(); y <= square.bottom(); ++y)
            for (int x = square.left(); x <= square.right(); ++x)
                most = std::max(most, contrastRatio(image.pixelColor(x, y), ground));
        EXPECT_GE(most, 3.0) << action->text().toStdString();
    }
}

// The menu bar's titles as the editor draws them: in the menu font's family, which the editor maps to its
// stand-in DejaVu Sans Condensed, on a 24-pixel bar. Each title's letters stand apart: a column of its square
// without ink lies between every two of them ("i" and "l" of "File" ran into one grey block).
TEST(MenuStyle, EveryLetterOfAMenuBarTitleStandsApartFromTheNext)
{
    // The substitution must be in place when the bar is drawn. It holds for the whole process, so
    // it is removed right after the grab, ahead of the assertions that could leave the test early.
    QFont::insertSubstitution(QStringLiteral("Ferrule font 8"), QStringLiteral("DejaVu Sans Condensed"));
    CMenuStyle style;
    QMenuBar bar;
    NS_Utilities::setMenuStyle(&style, &bar);
    // Each title has four letters.
    const char* const titles[] = {"&File", "&Edit", "&Bulk", "&Help"};
    for (const char* title : titles)
        bar.addMenu(QString::fromLatin1(title));
    bar.setFixedSize(1014, 24);
    const QImage image = bar.grab().toImage();
    QFont::removeSubstitutions(QStringLiteral("Ferrule font 8"));
    // Ensures that index i below is valid for both the actions and the titles.
    ASSERT_EQ(bar.actions().size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const QRect square = bar.actionGeometry(bar.actions().at(i));
        ASSERT_FALSE(square.isEmpty());
        const QRgb ground = image.pixel(square.topLeft() + QPoint(1, 1));
        // The runs of columns with ink, left to right, as "#" and ".".
        std::string columns;
        int runs = 0;
        for (int x = square.left(); x <= square.right(); ++x)
        {
            bool inked = false;
            for (int y = square.top(); y <= square.bottom() && !inked; ++y)
                inked = image.pixel(x, y) != ground;
            // A run starts where an inked column follows an empty one or the left edge, so
            // "..##.#" has two. Letters that touch merge into one run and lower the count; a
            // letter broken by an empty column raises it.
            if (inked && (columns.empty() || columns.back() != '#'))
                ++runs;
            columns += inked ? '#' : '.';
        }
        EXPECT_EQ(runs, 4) << titles[i] << ": " << columns;
    }
}

// A menu bar item is at least 14 pixels high inside, and 2 pixels wider for each letter of its title, which
// it draws 2 pixels apart.
TEST(MenuStyle, MenuBarItemsAreAtLeast14PixelsHighInside)
{
    // Fusion turns the corrected contents into the final size, so the expectation goes through it
    // as well. The four letters of "File" add 4 * 2 = 8, and 30 + 8 = 38; the ampersand does not
    // count. A height of 5 is raised to 14, while 20 stays.
    CMenuStyle style;
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStyleOptionMenuItem option = item("&File");
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_MenuBarItem, &option, QSize(30, 5), nullptr),
              fusion->sizeFromContents(QStyle::CT_MenuBarItem, &option, QSize(38, 14), nullptr));
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_MenuBarItem, &option, QSize(30, 20), nullptr),
              fusion->sizeFromContents(QStyle::CT_MenuBarItem, &option, QSize(38, 20), nullptr));
}

TEST(SetMenuStyle, PutsTheStyleAndTheLanguagesMenuFont)
{
    CMenuStyle style;
    QMenu menu;
    NS_Utilities::setMenuStyle(&style, &menu);
    EXPECT_EQ(menu.style(), &style);
    // family() gives the name asked for, not the font found for it, so the test does not need this
    // font installed.
    EXPECT_EQ(menu.font().family(), QStringLiteral("Ferrule font 8"));
    EXPECT_EQ(menu.font().pixelSize(), 8);
    EXPECT_EQ(menu.font().weight(), QFont::Normal);
    EXPECT_EQ(menu.font().styleStrategy(), QFont::PreferQuality);
    EXPECT_FALSE(menu.font().italic());

    NS_Utilities::setIsLanguageJp(true);
    QMenuBar bar;
    NS_Utilities::setMenuStyle(&style, &bar);
    // The flag only has to be set while setMenuStyle chooses the font, and goes back to false
    // before anything is checked.
    NS_Utilities::setIsLanguageJp(false);
    EXPECT_EQ(bar.style(), &style);
    EXPECT_EQ(bar.font().family(), QStringLiteral("Osaka"));
    EXPECT_EQ(bar.font().pixelSize(), 10);

    QMenu untouched;
    const QFont before = untouched.font();
    // With a null style or a null widget nothing may change. The second call has to name QMenu,
    // since a bare nullptr gives no widget type to deduce.
    NS_Utilities::setMenuStyle<QMenu>(nullptr, &untouched);
    NS_Utilities::setMenuStyle<QMenu>(&style, nullptr);
    EXPECT_EQ(untouched.font(), before);
    EXPECT_NE(untouched.style(), &style);
}

} // namespace

} // namespace menu_style_test
