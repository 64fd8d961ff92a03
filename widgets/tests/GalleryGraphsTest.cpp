/*
 * Checks the graph pictures that the gallery renderer writes as PNG files. They are rendered once
 * for the whole suite into a temporary directory, and the tests then only read the shared
 * directory and list of names. One test checks that the expected files exist and load, the others
 * compare single pixels with positions worked out from the drawn values.
 */
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Gallery.h"
#include "WidgetBench.h"

namespace gallery_graphs_test
{

using namespace widget_bench;

class GalleryGraphs : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The directory has to exist before rendering, which takes its path and appends the
        // written names to the list.
        folder = new QTemporaryDir;
        written = new QStringList;
        renderGraphs(folder->path(), *written);
    }
    static void TearDownTestSuite()
    {
        delete written;
        // Deleting the directory object also removes the pictures from disk.
        delete folder;
    }

    static QImage picture(const QString& name)
    {
        // A missing or unreadable file gives a null image instead of an error, so callers assert
        // on isNull() before they read pixels.
        return QImage(QDir(folder->path()).filePath(name + QStringLiteral(".png")));
    }

    static QTemporaryDir* folder;
    static QStringList* written;
};

QTemporaryDir* GalleryGraphs::folder = nullptr;
QStringList* GalleryGraphs::written = nullptr;

TEST_F(GalleryGraphs, EveryWaveEnvelopeTypeAndFilterTypeHasAPicture)
{
    QStringList expected;
    for (int kind = 0; kind <= 14; ++kind)
        expected.append(QStringLiteral("lfo_wave%1.png").arg(kind, 2, 10, QLatin1Char('0')));
    // The position in this array is the type number used in the file name, so the order matters:
    // entry 0 gives filter_00_Lpf24D.png and entry 18 gives filter_18_Thru.png.
    const char* const filters[] = {"Lpf24D",  "Lpf24A",  "Lpf18",   "Lpf18S",     "Lpf12", "Lpf6", "Hpf24D",
                                   "Hpf12A",  "Bpf12D",  "Bpfw",    "Bpf6",       "Bef12", "Bef6", "DualLPF",
                                   "DualHPF", "DualBPF", "DualBEF", "Lpf12_Bpf6", "Thru"};
    for (int type = 0; type < 19; ++type)
        expected.append(QStringLiteral("filter_%1_%2.png")
                            .arg(type, 2, 10, QLatin1Char('0'))
                            .arg(QLatin1String(filters[type])));
    expected << "lfo_hold.png"
             << "lfo_two_handles.png"
             << "steps_saw8_off.png"
             << "envelope_pitch.png"
             << "envelope_amplitude.png"
             << "envelope_halfdamper.png"
             << "envelope_drum.png"
             << "scaling.png"
             << "follow.png"
             << "velocity_64_64.png"
             << "velocity_offset96.png"
             << "depth_64.png";
    for (const QString& name : expected)
    {
        // The reported list and the file on disk are checked separately. EXPECT lets the loop go
        // on, so one run names every absent picture.
        EXPECT_TRUE(written->contains(name)) << name.toStdString();
        EXPECT_FALSE(QImage(QDir(folder->path()).filePath(name)).isNull()) << name.toStdString();
    }
}

TEST_F(GalleryGraphs, TheVelocityPictureRunsFromCornerToCorner)
{
    const QImage image = picture(QStringLiteral("velocity_64_64"));
    ASSERT_FALSE(image.isNull());
    // The widget (128 x 64) sits on the card at the margin; its line runs from (0, 63) to (128, 0).
    auto dark = [&image](int x, int y)
    {
        // Looks one row above and below as well, since the antialiased line may fall between rows.
        for (int dy = -1; dy <= 1; ++dy)
            if (pixel(image, kGalleryMargin + x, kGalleryMargin + y + dy).lightness() <
                170) // the card is 216; the antialiased line darker
                return true;
        return false;
    };
    EXPECT_TRUE(dark(2, 62));
    EXPECT_TRUE(dark(64, 31));
    EXPECT_TRUE(dark(125, 1));
    // At x = 64 the line is near y = 31, so row 55 is well clear of it. This shows that the
    // threshold does not take the bare card for a line.
    EXPECT_FALSE(dark(64, 55));
}

TEST_F(GalleryGraphs, TheScalingPictureShowsItsHandlesAtTheirKeys)
{
    const QImage image = picture(QStringLiteral("scaling"));
    ASSERT_FALSE(image.isNull());
    // Break point 1 at key 20 of 0 .. 127 on 134 pixels: x = 2 + 128 * 20 / 127 = 22; offset 30 of 127 on a
    // height of 100: y = 96 - 94 * 30 / 127 = 74. Its outer square's corner is handle-white.
    EXPECT_EQ(pixel(image, kGalleryMargin + 22 - 2, kGalleryMargin + 74 - 2), QColor(0xf0, 0xf0, 0xf0));
    // The point's own pixel lies in the inner square, which is black while the handle is not
    // hovered.
    EXPECT_EQ(pixel(image, kGalleryMargin + 22, kGalleryMargin + 74), QColor(0, 0, 0));
}

} // namespace gallery_graphs_test
