/*
 * Checks helpers that draw pixmaps, shorten text, load images, list folders and handle widgets.
 * The drawing tests paint on a small white canvas and compare pixels. The file tests work in
 * temporary folders and put back the current folder and the environment variable they change. The
 * widget tests follow visibility, geometry and lifetime. They run no event loop of their own, so a
 * deferred deletion takes effect only when the test sends it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <thread>

#include "platform/testsupport/Environment.h"
#include "utilities/WidgetHelpers.h"

namespace widget_helpers_test
{

namespace
{

using namespace NS_Utilities;

// A strip of 3 columns and 2 rows of 4 x 3 frames; frame (column, row) is filled with grey 10 * column + 100
// * row + 20, so the drawn frame tells itself apart.
QPixmap frameStrip()
{
    // Three frames of 4 pixels make 12 columns, and two of 3 make 6 rows. Frame (2, 1) has the
    // grey 20 + 100 + 20 = 140 and frame (1, 0) has 10 + 20 = 30. With 140 as the highest value,
    // no frame can pass for the white canvas.
    QImage strip(12, 6, QImage::Format_RGB32);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const int grey = 10 * column + 100 * row + 20;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    strip.setPixel(column * 4 + x, row * 3 + y, qRgb(grey, grey, grey));
        }
    return QPixmap::fromImage(strip);
}

QImage canvas()
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The cell is given as column and row, the grid as columns and rows. Drawn at (5, 7), a frame of 4
// by 3 covers x from 5 to 8 and y from 7 to 9, and the pixels just outside must stay white.
TEST(DrawPartialPixmap, DrawsTheFrameOfTheCellAtThePointGiven)
{
    QImage image = canvas();
    {
        QPainter painter(&image);
        const QPoint at(5, 7);
        drawPartialPixmap(painter, QPoint(2, 1), frameStrip(), QSize(3, 2), &at);
    }
    EXPECT_EQ(image.pixel(5, 7), qRgb(140, 140, 140));
    EXPECT_EQ(image.pixel(8, 9), qRgb(140, 140, 140));
    EXPECT_EQ(image.pixel(9, 9), qRgb(255, 255, 255));  // 4 wide
    EXPECT_EQ(image.pixel(5, 10), qRgb(255, 255, 255)); // 3 high
    EXPECT_EQ(image.pixel(4, 7), qRgb(255, 255, 255));

    QImage atOrigin = canvas();
    {
        QPainter painter(&atOrigin);
        // Without a point the frame goes to the origin.
        drawPartialPixmap(painter, QPoint(1, 0), frameStrip(), QSize(3, 2));
    }
    EXPECT_EQ(atOrigin.pixel(0, 0), qRgb(30, 30, 30));
    EXPECT_EQ(atOrigin.pixel(4, 0), qRgb(255, 255, 255));
}

TEST(DrawPartialPixmap, DrawsNothingOutsideTheGrid)
{
    struct Case
    {
        QPoint cell;
        QSize grid;
        bool nullPixmap;
    };
    const Case cases[] = {
        {QPoint(0, -1), QSize(3, 2), false}, // row -1
        {QPoint(0, 2), QSize(3, 2), false},  // row = rows
        {QPoint(0, 0), QSize(0, 2), false},  // no columns
        {QPoint(0, 0), QSize(3, 2), true},
    };
    for (const Case& c : cases)
    {
        QImage image = canvas();
        {
            QPainter painter(&image);
            drawPartialPixmap(painter, c.cell, c.nullPixmap ? QPixmap() : frameStrip(), c.grid);
        }
        // Comparing the whole canvas catches a stray pixel wherever it lands.
        EXPECT_EQ(image, canvas()) << "cell " << c.cell.x() << "," << c.cell.y() << " grid "
                                   << c.grid.width();
    }
}

// The sums below weigh red by 56, green by 33 and blue by 11 out of 100, so white stays at 25500 /
// 100 = 255. The source's alpha has no say: transparent black is raised to 50 and made opaque.
TEST(GreyTransformation, MakesEveryPixelOpaqueGreyOfAtLeast50)
{
    QImage source(4, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 0, 0, 0));         // transparent black
    source.setPixel(1, 0, qRgba(255, 255, 255, 255)); // white
    source.setPixel(2, 0, qRgba(200, 100, 0, 255));   // (11200 + 3300) / 100 = 145
    source.setPixel(3, 0, qRgba(0, 0, 200, 255));     // 2200 / 100 = 22, raised to 50
    const QImage grey = applyGreyTransformation(QPixmap::fromImage(source));
    ASSERT_EQ(grey.size(), QSize(4, 1));
    EXPECT_EQ(grey.pixel(0, 0), qRgba(50, 50, 50, 255));
    EXPECT_EQ(grey.pixel(1, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(grey.pixel(2, 0), qRgba(145, 145, 145, 255));
    EXPECT_EQ(grey.pixel(3, 0), qRgba(50, 50, 50, 255));
}

// Paling lowers the saturation and lifts the value. For red, a saturation of 39 at the full value
// of 255 leaves green and blue at 255 - 39 = 216.
TEST(DisabledImage, PalesTheWidgetsPixels)
{
    QWidget widget;
    widget.resize(6, 6);
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    widget.setPalette(palette);

    QPixmap pale;
    createDisabledImage(&widget, &pale);
    const QImage image = pale.toImage();
    ASSERT_EQ(image.size(), QSize(6, 6));
    // Red: saturation 255 - trunc(216.75) = 39, value stays 255.
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 216, 216));

    palette.setColor(QPalette::Window, QColor(0, 0, 0));
    widget.setPalette(palette);
    createDisabledImage(&widget, &pale);
    // Black: value 0 + trunc(255 * 0.65) = 165.
    EXPECT_EQ(pale.toImage().pixel(0, 0), qRgb(165, 165, 165));

    createDisabledImage(nullptr, &pale); // nothing happens
    createDisabledImage(&widget, nullptr);
}

// metrics is built from font and device, so the members must stay in this order. The tests pass
// the same device and font to trimText, so width() gives exact limits whatever font the system
// picks.
class TrimText : public testing::Test
{
protected:
    QImage device{10, 10, QImage::Format_RGB32};
    QFont font{QStringLiteral("DejaVu Sans"), 12};
    QFontMetrics metrics{font, &device};

    int width(const QString& text) const { return metrics.horizontalAdvance(text); }
};

// The limit is one pixel short of the letter, the smallest possible miss. Cutting the one letter
// leaves no text, so the mark stands alone.
TEST_F(TrimText, OneCharacterTooWideGivesTheEllipsisAloneForEveryAlignment)
{
    for (const Qt::Alignment alignment :
         {Qt::Alignment(Qt::AlignLeft), Qt::Alignment(Qt::AlignRight), Qt::Alignment(Qt::AlignHCenter),
          Qt::Alignment(Qt::AlignJustify), Qt::Alignment(Qt::AlignTop)})
        EXPECT_EQ(trimText(&device, font, QStringLiteral("W"), width(QStringLiteral("W")) - 1,
                           QStringLiteral("..."), alignment),
                  QStringLiteral("..."))
            << alignment;
}

// A text exactly as wide as the limit is kept whole. Centred, the character at index length / 2
// goes: 8 / 2 = 4 is E, then 7 / 2 = 3 is D, then 6 / 2 = 3 is F. The mark fills the gap in ABCGH.
TEST_F(TrimText, KeepsAFittingTextAndCutsWhereTheAlignmentSays)
{
    const QString text = QStringLiteral("ABCDEFGH");
    const QString mark = QStringLiteral("..");
    EXPECT_EQ(trimText(&device, font, text, width(text), mark, Qt::AlignLeft), text);
    // Right (and any other alignment): the end goes.
    EXPECT_EQ(trimText(&device, font, text, width(QStringLiteral("ABC..")), mark, Qt::AlignRight),
              QStringLiteral("ABC.."));
    EXPECT_EQ(trimText(&device, font, text, width(QStringLiteral("ABC..")), mark, Qt::AlignVCenter),
              QStringLiteral("ABC.."));
    // Left: the start goes, the mark in front.
    EXPECT_EQ(trimText(&device, font, text, width(QStringLiteral("..FGH")), mark, Qt::AlignLeft),
              QStringLiteral("..FGH"));
    // Centred: E, D, F go in turn (the character at half the length each time).
    EXPECT_EQ(trimText(&device, font, text, width(QStringLiteral("ABC..GH")), mark, Qt::AlignCenter),
              QStringLiteral("ABC..GH"));
}

TEST(LoadPixmap, FindsANamePresentOnlyUnderTheImagesResources)
{
    // A bare name is also looked up under the images resources, and a path that already starts
    // with /images/ finds the same image.
    const QPixmap pixmap = loadPixmap(QStringLiteral("only-under-images.xpm"));
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(3, 2));
    EXPECT_EQ(pixmap.toImage().pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_TRUE(loadPixmap(QStringLiteral("/images/only-under-images.xpm")).size() == QSize(3, 2));
    EXPECT_TRUE(loadPixmap(QStringLiteral("missing.xpm")).isNull());
    EXPECT_TRUE(loadPixmap(QString()).isNull());
}

// Makes the folder first, because opening a file for writing does not create it. The image is a
// single green pixel. QFile closes the file on leaving, so the content is complete when the
// function returns.
bool writeXpm(const QString& path)
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly))
        return false;
    file.write("/* XPM */\nstatic const char* const x[] = {\n\"1 1 1 1\",\n\"a c #00FF00\",\n\"a\"};\n");
    return true;
}

TEST(LoadPixmap, ReadsTheInstalledImagesAndNeverTheCurrentFolder)
{
    QTemporaryDir root;
    QTemporaryDir current;
    ASSERT_TRUE(root.isValid() && current.isValid());
    // Declared after root, so the variable is put back before the folder it names is deleted.
    const TestSupport::ScopedEnvironment installed("TARNLOW_ROOT", root.path().toStdString());
    ASSERT_TRUE(writeXpm(root.path() + QStringLiteral("/share/korvel-vst/Tarnlow AB/images/installed.xpm")));
    ASSERT_TRUE(writeXpm(current.path() + QStringLiteral("/images/local.xpm")));

    const QString formerFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    const QPixmap installedImage = loadPixmap(QStringLiteral("installed.xpm"));
    const QPixmap localImage = loadPixmap(QStringLiteral("local.xpm"));
    // Restored before the assertions, so that a failure cannot leave the process in a folder about
    // to be deleted.
    QDir::setCurrent(formerFolder);

    ASSERT_FALSE(installedImage.isNull());
    EXPECT_EQ(installedImage.toImage().pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_TRUE(localImage.isNull());
}

// Creates an empty file; its folder must already exist.
bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// The order ignores case, and a folder's files stand where its name sorts: a.txt, then the content
// of m, then Z.txt. The hidden file and the link are left out in both modes.
TEST(EnumDirectory, ListsFilesInOrderAndEntersFoldersOnlyWhenAsked)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString base = temporary.path();
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("m/deeper")));
    for (const char* name : {"a.txt", "Z.txt", "m/c.txt", "m/deeper/d.txt", ".hidden"})
        ASSERT_TRUE(touch(base + QLatin1Char('/') + QLatin1String(name)));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/a.txt"), base + QStringLiteral("/b-link.txt")));

    QDir folder(base);
    QStringList flat;
    enumDirectory(folder, flat, false);
    EXPECT_EQ(flat, QStringList({base + QStringLiteral("/a.txt"), base + QStringLiteral("/Z.txt")}));
    // The filter is set on the caller's QDir and stays there after the call.
    EXPECT_EQ(folder.filter(), QDir::Dirs | QDir::Files | QDir::NoSymLinks);

    // The entry already present must survive, since results are appended.
    QStringList deep{QStringLiteral("kept")};
    enumDirectory(folder, deep, true);
    EXPECT_EQ(deep, QStringList({QStringLiteral("kept"), base + QStringLiteral("/a.txt"),
                                 base + QStringLiteral("/m/c.txt"), base + QStringLiteral("/m/deeper/d.txt"),
                                 base + QStringLiteral("/Z.txt")}));
}

TEST(NumberOfWidgets, CountsTheRootAndEveryWidgetBelowIt)
{
    QWidget root;
    // The tree is root, child, a widget below child and a second child of root, which makes 4.
    auto* child = new QWidget(&root);
    new QWidget(child);
    new QWidget(&root);
    EXPECT_EQ(numberOfWidgets(&root), 4);
    EXPECT_EQ(numberOfWidgets(child), 2);
    // Null counts beyond a single tree, and other widgets may be alive in the process, so only a
    // lower bound can be tested.
    EXPECT_GE(numberOfWidgets(nullptr), 4);
    EXPECT_EQ(checkForSystemLimit(&root, "any", true), &root);
}

TEST(HideShowWidgets, CoversTheWidgetAndBringsItsChildrenBack)
{
    QWidget widget;
    widget.resize(30, 20);
    auto* first = new QWidget(&widget);
    auto* second = new QWidget(&widget);
    widget.show();

    hideShowWidgets(true, &widget, false);
    auto* cover = widget.findChild<QWidget*>(QStringLiteral("1976_disabled_widget_name_1965"));
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 30, 20));
    EXPECT_TRUE(first->isHidden());
    EXPECT_TRUE(second->isHidden());

    hideShowWidgets(true, &widget, false); // already covered: nothing changes
    EXPECT_EQ(widget.findChildren<QWidget*>(QStringLiteral("1976_disabled_widget_name_1965")).size(), 1);

    // With false as the last argument the cover is hidden but not deleted, so the pointer to it
    // can still be used below.
    hideShowWidgets(false, &widget, false);
    EXPECT_TRUE(cover->isHidden());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());

    hideShowWidgets(true, &widget, false);
    // With true the cover is removed and can no longer be found by its name, while the widget
    // itself stays visible. The old cover pointer must not be used from here on.
    hideShowWidgets(false, &widget, true);
    EXPECT_EQ(widget.findChild<QWidget*>(QStringLiteral("1976_disabled_widget_name_1965")), nullptr);
    EXPECT_TRUE(widget.isVisible());

    // QPointer turns null when its widget is destroyed, so the pointer can be read after the
    // deletion. Hiding with true as the last argument gives up the widget itself.
    QPointer<QWidget> doomed = new QWidget;
    hideShowWidgets(true, doomed, true);
    EXPECT_NE(doomed, nullptr); // deleted later, not at once
    // No event loop is running that would carry out the deferred deletion, so its event is sent by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(doomed, nullptr);

    hideShowWidgets(true, nullptr, false);
}

TEST(Popups, CancelPopupWidgetsClosesTheActivePopup)
{
    // Having no popup to close counts as success.
    EXPECT_TRUE(cancelPopupWidgets());
    QMenu menu;
    menu.addAction(QStringLiteral("Entry"));
    // popup() returns at once, whereas exec() would wait for the menu to close.
    menu.popup(QPoint(10, 10));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);

    // Starts as true, so the false expected below must come from the worker's call. Off the main
    // thread the function refuses and leaves the menu open.
    bool elsewhere = true;
    std::thread worker([&elsewhere] { elsewhere = cancelPopupWidgets(); });
    worker.join();
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(menu.isVisible());

    EXPECT_TRUE(cancelPopupWidgets());
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace

} // namespace widget_helpers_test
