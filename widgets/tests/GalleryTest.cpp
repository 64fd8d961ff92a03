/*
 * Checks the widget pictures that the gallery renderer writes as PNG files, one for each widget
 * and state. The suite renders once into a temporary directory, and the tests look up names in the
 * returned list, load pictures and compare pixels. Expected colours come from the skin strips
 * themselves or from another picture of the same widget, so most checks hold no colour literals.
 * Widget coordinates become picture coordinates by adding the gallery margin.
 */
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Gallery.h"
#include "WidgetBench.h"

namespace gallery_test
{

using namespace widget_bench;

class Gallery : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        // Rendering needs the directory's path, so the directory is made first. The returned list
        // holds file names with their extension.
        written = new QStringList(renderGallery(folder->path()));
    }
    static void TearDownTestSuite()
    {
        delete written;
        delete folder;
    }

    // Takes the name without its extension. A file that does not load gives a null image, which
    // callers assert against first.
    static QImage picture(const QString& name)
    {
        return QImage(QDir(folder->path()).filePath(name + QStringLiteral(".png")));
    }

    // Shared by the tests of a suite and only read by them. They are pointers so that the
    // directory lives exactly from the suite's setup to its teardown.
    static QTemporaryDir* folder;
    static QStringList* written;
};

QTemporaryDir* Gallery::folder = nullptr;
QStringList* Gallery::written = nullptr;

TEST_F(Gallery, WritesOnePictureForEachWidgetAndState)
{
    const QStringList expected = {
        "onoff_off.png",          "onoff_on.png",         "onoff_pressed.png",  "onoff_disabled.png",
        "onoff_small_off.png",    "onoff_small_on.png",   "radio2_off.png",     "radio2_on.png",
        "radio2_pressed.png",     "radio2_disabled.png",  "radio3_off.png",     "radio3_on.png",
        "radio3_pressed.png",     "radio3_disabled.png",  "express_labels.png", "express_hidden.png",
        "bgframe_background.png", "spin_idle.png",        "spin_up_lit.png",    "spin_down_lit.png",
        "vpopup_closed.png",      "vpopup_list5.png",     "vpopup_list20.png",  "buttonrow_off.png",
        "buttonrow_on.png",       "buttonrow_column.png", "nameeditor_idle.png"};
    for (const QString& name : expected)
    {
        EXPECT_TRUE(written->contains(name)) << name.toStdString();
        // A name in the list is not enough: the file must also load as an image.
        EXPECT_FALSE(QImage(QDir(folder->path()).filePath(name)).isNull()) << name.toStdString();
    }
}

struct RowCase
{
    // File name without the extension, as picture() expects it.
    const char* picture;
    int row; // of the switch skin's two cells, off and on
};

// A pixel of a generated skin strip's cell.
QColor skinPixel(const char* path, QSize cell, int row, QPoint at)
{
    // The cells of a strip are stacked downwards, so a cell begins at row times its height. For
    // example, row 1 of a strip with 9-pixel cells at y = 4 is image row 13.
    return pixel(QImage(QString::fromLatin1(path)), at.x(), row * cell.height() + at.y());
}

// This is a suite of its own, so the inherited setup renders the gallery again for it. The static
// pointers can be reused because one suite is torn down before the next is set up.
class GalleryRows : public Gallery, public testing::WithParamInterface<RowCase>
{
};

TEST_P(GalleryRows, TheOnOffStatesShowTheirRowsCellColours)
{
    const QImage image = picture(QString::fromLatin1(GetParam().picture));
    ASSERT_FALSE(image.isNull());
    // A corner of the cell, away from its caption.
    EXPECT_EQ(pixel(image, kGalleryMargin + 2, kGalleryMargin + 2),
              skinPixel(kGallerySwitchSkin, kGallerySwitchCell, GetParam().row, QPoint(2, 2)));
    // A second point, far from the first, so that one matching corner is not taken for the right
    // cell.
    EXPECT_EQ(pixel(image, kGalleryMargin + 20, kGalleryMargin + 8),
              skinPixel(kGallerySwitchSkin, kGallerySwitchCell, GetParam().row, QPoint(20, 8)));
}

// The skin has only two cells, so a pressed button shares the on cell and a disabled one shares
// the off cell.
INSTANTIATE_TEST_SUITE_P(Cases, GalleryRows,
                         testing::Values(RowCase{"onoff_off", 0}, RowCase{"onoff_on", 1},
                                         RowCase{"onoff_pressed", 1}, RowCase{"onoff_disabled", 0}));

TEST_F(Gallery, ASmallPictureLiesAtItsDrawPointInsideItsButton)
{
    const QImage image = picture(QStringLiteral("onoff_small_on"));
    // The picture is the button with one margin on each side, hence twice the margin in both
    // directions.
    ASSERT_EQ(image.size(), kGallerySmallButton + QSize(2 * kGalleryMargin, 2 * kGalleryMargin));
    const QPoint origin = QPoint(kGalleryMargin, kGalleryMargin) + kGallerySmallDrawPoint;
    // The last pixel inside the small picture, hence the minus one. One step further right or down
    // must already be card.
    const QPoint last = origin + QPoint(kGallerySmallPicture.width() - 1, kGallerySmallPicture.height() - 1);
    const QPoint inner(kGallerySmallPicture.width() - 1, kGallerySmallPicture.height() - 1);
    EXPECT_EQ(pixel(image, origin.x(), origin.y()),
              skinPixel(kGallerySmallSkin, kGallerySmallPicture, 1, {}));
    EXPECT_EQ(pixel(image, last.x(), last.y()), skinPixel(kGallerySmallSkin, kGallerySmallPicture, 1, inner));
    // Around the picture, inside the button, the card shows through.
    EXPECT_EQ(pixel(image, origin.x() - 1, origin.y()), kGalleryCard);
    EXPECT_EQ(pixel(image, origin.x(), origin.y() - 1), kGalleryCard);
    EXPECT_EQ(pixel(image, last.x() + 1, last.y()), kGalleryCard);
    EXPECT_EQ(pixel(image, last.x(), last.y() + 1), kGalleryCard);
    // The same place in the off state takes its colour from row 0 of the strip.
    EXPECT_EQ(pixel(picture(QStringLiteral("onoff_small_off")), origin.x() + 3, origin.y() + 3),
              skinPixel(kGallerySmallSkin, kGallerySmallPicture, 0, {3, 3}));
    // Keeps the checks above meaningful: if both cells had the same colour here, showing the wrong
    // one would go unnoticed.
    EXPECT_NE(skinPixel(kGallerySmallSkin, kGallerySmallPicture, 0, {3, 3}),
              skinPixel(kGallerySmallSkin, kGallerySmallPicture, 1, {3, 3}));
}

TEST_F(Gallery, TheDialsAndValueFieldsAreDrawnInEachState)
{
    const QStringList prefixes = {"dial", "popupdial", "label", "textslider"};
    const QStringList states = {"minimum", "middle", "maximum", "disabled"};
    // These three have no counterpart in the other widgets. The loop adds the sixteen
    // combinations, from dial_minimum.png to textslider_disabled.png.
    QStringList expected = {"dial_tip.png", "popupdial_open.png", "label_lines.png"};
    for (const QString& prefix : prefixes)
        for (const QString& state : states)
            expected.append(prefix + QLatin1Char('_') + state + QStringLiteral(".png"));
    for (const QString& name : expected)
        EXPECT_TRUE(written->contains(name)) << name.toStdString();
}

TEST_F(Gallery, TheOpenPopupDialCoversItsPageAroundTheDial)
{
    const QImage closed = picture(QStringLiteral("popupdial_middle"));
    const QImage open = picture(QStringLiteral("popupdial_open"));
    ASSERT_FALSE(closed.isNull());
    // Equal sizes let the same coordinates be compared in both pictures.
    ASSERT_EQ(open.size(), closed.size());
    // The popup's top edge, centred on the dial: x = 94 - (95 - 23) / 2 = 58, y = 69 - 36 = 33. The knob's
    // arc passes the top centre of its cell (47, 6); the closed page is bare there.
    const QPoint arc = QPoint(kGalleryMargin, kGalleryMargin) + QPoint(58 + 47, 33 + 6);
    // Only a difference is asked for, since the arc's exact colour depends on how it is drawn.
    EXPECT_NE(pixel(open, arc.x(), arc.y()), pixel(closed, arc.x(), arc.y()));
    // Outside the popup both show the same page.
    const QPoint outside = QPoint(kGalleryMargin, kGalleryMargin) + QPoint(58 + 47, 33 - 3);
    EXPECT_EQ(pixel(open, outside.x(), outside.y()), pixel(closed, outside.x(), outside.y()));
}

TEST_F(Gallery, TheButtonRowsCellsLieTwentySixPixelsApartWithTheCardInTheirGaps)
{
    // Eight 21 x 9 buttons from (2, 2), 26 pixels apart (the forms' switch strip and pitch); the first is on,
    // the second off.
    const QImage image = picture(QStringLiteral("buttonrow_on"));
    ASSERT_FALSE(image.isNull());
    // The middle row of the 9-pixel buttons: 2 for the strip's top and 4 into the cell.
    const int y = kGalleryMargin + 2 + 4;
    // Stops at the seventh button, the last one with a neighbour and so a gap to its right.
    for (int i = 0; i < 7; ++i)
    {
        const int left = kGalleryMargin + 2 + 26 * i;
        EXPECT_NE(pixel(image, left, y), kGalleryCard) << i;
        EXPECT_NE(pixel(image, left + 20, y), kGalleryCard) << i;
        // A button covers columns 0 to 20 of its 26-pixel pitch, which leaves the five columns 21
        // to 25 to the card.
        for (int gap = 21; gap < 26; ++gap)
            EXPECT_EQ(pixel(image, left + gap, y), kGalleryCard) << i << " " << gap;
    }
    const char* strip = ":/img/common/frul_nsw_1_s.png";
    EXPECT_EQ(pixel(image, kGalleryMargin + 2 + 5, y), skinPixel(strip, QSize(21, 9), 1, {5, 4}));
    // The second button starts at 2 + 26 = 28 and shows row 0, the off cell. The point (5, 4)
    // matches the row chosen for y.
    EXPECT_EQ(pixel(image, kGalleryMargin + 28 + 5, y), skinPixel(strip, QSize(21, 9), 0, {5, 4}));
}

TEST_F(Gallery, TheSlidersAndScrollBarsAreDrawnInEachState)
{
    const QStringList prefixes = {"fader", "faderstrip", "twinslider", "pixmapslider", "scrollbar"};
    const QStringList states = {"minimum", "centre", "maximum", "disabled"};
    // Two states that only one widget has. The loop adds four states for each of the five
    // prefixes.
    QStringList expected = {"twinslider_wrapped.png", "scrollbar_down_held.png"};
    for (const QString& prefix : prefixes)
        for (const QString& state : states)
            expected.append(prefix + QLatin1Char('_') + state + QStringLiteral(".png"));
    for (const QString& name : expected)
        EXPECT_TRUE(written->contains(name)) << name.toStdString();
}

TEST_F(Gallery, TheWrappedTwinSliderFillsBothEndsOfItsTrack)
{
    // Knobs 14 wide travel 186 pixels for 0 .. 127. Centred (40 and 88): the fill runs from 66 to 135.
    // Wrapped (low 100, high 30): from 153 to the end and from 7 to 50.
    const QImage ordered = picture(QStringLiteral("twinslider_centre"));
    const QImage wrapped = picture(QStringLiteral("twinslider_wrapped"));
    ASSERT_FALSE(ordered.isNull());
    ASSERT_FALSE(wrapped.isNull());
    const int y = kGalleryMargin + 8;
    // Column 100 lies inside the centred fill of 66 to 135 and column 180 beyond it, so this one
    // picture supplies both reference colours.
    const QColor fill = pixel(ordered, kGalleryMargin + 100, y);
    const QColor bare = pixel(ordered, kGalleryMargin + 180, y);
    // Without this the comparisons below could pass on a track with no visible fill.
    EXPECT_NE(fill, bare);
    // In the wrapped picture the roles swap: 180 is past the low knob at 153 and 20 is before the
    // high knob at 50, so both are filled, while 100 lies between the knobs and is bare.
    EXPECT_EQ(pixel(wrapped, kGalleryMargin + 180, y), fill);
    EXPECT_EQ(pixel(wrapped, kGalleryMargin + 20, y), fill);
    EXPECT_EQ(pixel(wrapped, kGalleryMargin + 100, y), bare);
}

} // namespace gallery_test
