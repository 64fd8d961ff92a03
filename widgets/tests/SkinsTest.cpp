/*
 * Checks the generated skin images in three ways: manifest entries against sizes typed here from
 * the page forms, loaded images against the manifest, and the drawing recipes on small entries
 * built by entryOf. Later tests hand strips to real dial and switch widgets and compare the
 * rendered pixels with the cell that the value selects. The pixel tests rest on one layout: cells
 * are stacked downwards, so row r begins at y = r * cellHeight. The missing-art tests read state
 * that lasts for the whole process, namely the message list and the missing-skin count, so they
 * clear it or compare it with an earlier reading.
 */
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SkinRecipes.h"
#include "widgets/Dial.h"
#include "widgets/OnOffButton.h"
#include "widgets/ProductFonts.h"
#include "widgets/Skins.h"

namespace skins_test
{

// ASSERT macros only work in functions returning void, so a file that can't be opened or parsed is
// recorded with EXPECT and the caller goes on with whatever entries were filled in, possibly none.
QList<NS_SkinGen::SkinEntry> manifest()
{
    QFile file(QStringLiteral(TARNLOW_SKIN_MANIFEST));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QList<NS_SkinGen::SkinEntry> entries;
    QString error;
    EXPECT_TRUE(NS_SkinGen::readManifest(file.readAll(), entries, error)) << error.toStdString();
    return entries;
}

QStringList formPaths()
{
    QFile file(QStringLiteral(TARNLOW_FORM_SKIN_PATHS));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList paths;
    // The '#' is looked for before trimming, so a comment in the list has to start in the first
    // column.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            paths << QString::fromUtf8(line.trimmed());
    return paths;
}

// What a page form says of one image: its cell size and how many cells it stacks.
struct FormFact
{
    const char* path;
    int cellWidth;
    int cellHeight;
    // Rows times columns, not rows alone: a spin part with three states in two columns counts 6.
    int cells;
};

// The entries whose sizes disagree with their forms, by name.
QStringList disagreements(const QList<NS_SkinGen::SkinEntry>& entries, const std::vector<FormFact>& facts)
{
    QStringList names;
    for (const FormFact& fact : facts)
    {
        const QString path = QString::fromLatin1(fact.path);
        // Names come out in the order of the facts, not of the manifest, and the expected lists in
        // the tests depend on that. A path without an entry counts as a disagreement; the end()
        // test must stay first, because the later ones dereference the iterator.
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const NS_SkinGen::SkinEntry& e) { return e.path == path; });
        if (found == entries.end() || found->cellWidth != fact.cellWidth ||
            found->cellHeight != fact.cellHeight || found->rows * found->columns != fact.cells)
            names << path;
    }
    return names;
}

// Sizes typed from the forms' own words.
const std::vector<FormFact>& formFacts()
{
    static const std::vector<FormFact> facts{
        {":/img/common/frul_knb_s_center.png", 23, 23, 121},
        {":/img/common/frul_knb_s_left.png", 23, 23, 121},
        {":/img/common/frul_knb_pop_up.png", 95, 95, 121},
        {":/img/frul_knb_l_center.png", 31, 31, 121},
        {":/img/common/frul_sld_level_all.png", 52, 9, 128},
        {":/img/mixer/frul_nsw_mixr_select_s.png", 26, 20, 2},
        {":/img/mixer/frul_nsw_mixr_select_l.png", 48, 20, 2},
        {":/img/mixer/frul_led_midi.png", 5, 5, 1},
        {":/img/mixer/frul_led_editflag_v_s.png", 3, 3, 1},
        {":/img/mixer/frul_bak_part_mix_l.png", 805, 522, 1},
        {":/img/mixer/frul_bar_mul_on_m.png", 489, 27, 1},
        {":/img/lower/frul_bak_key.png", 1014, 109, 1},
        {":/img/lower/frul_nsw_assign_sel_3.png", 48, 11, 2},
        {":/img/lower/frul_nsw_quickset_2.png", 48, 11, 4},
        {":/img/lower/frul_nsw_midi.png", 17, 16, 2},
        {":/img/lower/frul_nsw_midi_thru.png", 9, 9, 2},
        {":/img/lower/frul_led_key.png", 6, 6, 2},
        {":/img/common/frul_nsw_1_l.png", 28, 11, 2},
        {":/img/frul_bar_sending.png", 571, 35, 3},
        {":/img/frul_nsw_set_off_on.png", 41, 17, 2},
        // The dialogs' check boxes (15 x 15), also the boxes of their button rows, which stand 23 or 29
        // pixels apart from (3, 3) in rows 22 high.
        {":/img/frul_nsw_2_l.png", 15, 15, 2},
        // A value field's spin part (17 x 17): idle, up held and down held, once for the closed field and
        // once for its open list (the field draws the second column there).
        {":/img/common/frul_nsw_incdec.png", 17, 17, 6},
        {":/img/frul_nsw_incdec.png", 17, 17, 6},
        {":/img/comn_lsw_1.png", 43, 40, 6},
        {":/img/comn_knb_1.png", 24, 24, 31},
        {":/img/common/frul_bak_menu_bar.png", 1014, 24, 1},
        {":/img/common/frul_startup.png", 1014, 679, 1},
        // The part insertion panel's two faces and the audio-input insertion panel (139 x 195), the
        // audio-input insertion switch block (139 x 221) and the vocoder's parameter panel (503 x 194).
        {":/img/editor/frul_bak_ins_efc_par_com.png", 139, 195, 1},
        {":/img/editor/frul_bak_ins_vcd_par_com.png", 139, 195, 1},
        {":/img/editor/frul_bak_ins_vcd_voi_com.png", 139, 195, 1},
        {":/img/editor/frul_bak_ins_efc_ad_znet_com.png", 139, 195, 1},
        {":/img/editor/frul_bak_insoff_efc_ad_com.png", 139, 221, 1},
        {":/img/editor/frul_bak_vcd_detail_par_com.png", 503, 194, 1},
        // The effect blocks' selectors (138 x 13): off and on, once plain and once for the selected block.
        {":/img/editor/frul_nsw_efc_ins_a.png", 138, 13, 4},
        {":/img/editor/frul_nsw_efc_ins_b.png", 138, 13, 4},
        {":/img/editor/frul_nsw_efc_voco.png", 138, 13, 4},
        {":/img/editor/frul_nsw_efc_cho.png", 138, 13, 4},
        {":/img/editor/frul_nsw_efc_rev.png", 138, 13, 4},
    };
    return facts;
}

// The forms' "nSubImages" per image: the height must split into that many rows.
const std::vector<std::pair<const char*, int>>& formSubImages()
{
    // A count here may be smaller than the number of cells in formFacts, since only the remainder
    // of the division is checked. The chorus selector frul_nsw_efc_cho.png has 2 here and 4 cells
    // there.
    static const std::vector<std::pair<const char*, int>> counts{
        {":/img/common/frul_knb_s_center.png", 121}, {":/img/common/frul_knb_l_left.png", 121},
        {":/img/common/frul_knb_pop_up.png", 121},   {":/img/common/frul_nsw_2_s.png", 2},
        {":/img/common/frul_nsw_3.png", 2},          {":/img/mixer/frul_nsw_mute.png", 2},
        {":/img/editor/frul_txt_curve.png", 5},      {":/img/editor/frul_txt_tempo_osc.png", 17},
        {":/img/center/frul_psw_inf_slide.png", 2},  {":/img/editor/frul_nsw_efc_cho.png", 2},
        {":/img/editor/frul_psw_lfo_tmp_4.png", 2},  {":/img/sync/frul_nsw_on_offline.png", 4},
        {":/img/editor/frul_mkr_eq_5.png", 10},      {":/img/editor/frul_cur_crs_scale.png", 16},
        {":/img/editor/frul_cur_l_r.png", 3},        {":/img/frul_nsw_close_about.png", 2},
    };
    return counts;
}

// True as soon as one pixel of the area has an alpha above 128; it does not ask that the whole
// area be covered. Both ends of the loops are inclusive because QRect::bottom() is top + height -
// 1. An empty area gives false.
bool opaque(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                return true;
    return false;
}

// The angle (degrees clockwise from up) of the indicator's tip: the white pixel farthest from the centre.
double indicatorAngle(const QImage& cell)
{
    // Pixel indices run from 0, so the middle of a 31-pixel cell is 15.0 and that of an even-sized
    // cell falls between two pixels.
    const QPointF centre((cell.width() - 1) / 2.0, (cell.height() - 1) / 2.0);
    double best = -1.0;
    double angle = 0.0;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
        {
            const QColor c = cell.pixelColor(x, y);
            // Only fully opaque, nearly white pixels count as indicator; blended edge pixels would
            // shift the tip.
            if (c.alpha() < 255 || c.red() < 230 || c.green() < 230 || c.blue() < 230)
                continue;
            const double dx = x - centre.x();
            const double dy = y - centre.y();
            const double distance = std::hypot(dx, dy);
            if (distance > best)
            {
                best = distance;
                // Image y grows downwards, so negating dy and passing dx first puts 0 at the top
                // and makes clockwise positive: dx = 10, dy = 0 gives 90, and dx = -10, dy = 10
                // gives -135. The wrap at 180 lies straight down, outside the dial's arc, so
                // angles along the arc can be compared directly. Without any white pixel the
                // result stays 0.
                angle = std::atan2(dx, -dy) * 180.0 / M_PI;
            }
        }
    return angle;
}

// Manifest
// ------------------------------------------------------------------------------------------------------

TEST(SkinManifest, EveryImageTheFormsNameHasAnEntry)
{
    const QList<NS_SkinGen::SkinEntry> entries = manifest();
    QSet<QString> known;
    for (const NS_SkinGen::SkinEntry& e : entries)
        known.insert(e.path);
    const QStringList paths = formPaths();
    // An empty or cut-off list would leave nothing to be missing and the loop below would pass, so
    // the number of paths is checked first.
    ASSERT_GT(paths.size(), 390);
    QStringList missing;
    for (const QString& path : paths)
        if (!known.contains(path))
            missing << path;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(known.contains(QStringLiteral(":/img/common/frul_knb_s_center.png")));
    // The set merges equal paths, so it is smaller than the list when one path has two entries.
    EXPECT_EQ(known.size(), entries.size()) << "two entries for one path";
}

TEST(SkinManifest, SizesAgreeWithTheForms)
{
    EXPECT_EQ(disagreements(manifest(), formFacts()), QStringList());
}

TEST(SkinManifest, AnEntryThatDisagreesWithItsFormIsNamed)
{
    // The first fact is right and must not be named. The others each differ in one way: height 94
    // instead of 95, 3 cells instead of 2, and no entry at all.
    const std::vector<FormFact> wrong{{":/img/common/frul_knb_s_center.png", 23, 23, 121},
                                      {":/img/common/frul_knb_pop_up.png", 95, 94, 121},
                                      {":/img/lower/frul_led_key.png", 6, 6, 3},
                                      {":/img/not/in/the/manifest.png", 1, 1, 1}};
    EXPECT_EQ(disagreements(manifest(), wrong),
              QStringList({QStringLiteral(":/img/common/frul_knb_pop_up.png"),
                           QStringLiteral(":/img/lower/frul_led_key.png"),
                           QStringLiteral(":/img/not/in/the/manifest.png")}));
}

TEST(SkinManifest, ABadEntryIsRefusedByName)
{
    QList<NS_SkinGen::SkinEntry> entries;
    QString error;
    // A width of 0 is refused, and the message has to carry the path so that the entry can be
    // found in a long manifest.
    EXPECT_FALSE(NS_SkinGen::readManifest(
        R"({"entries": [{"path": ":/img/a.png", "kind": "button", "cellWidth": 0, "cellHeight": 5}]})",
        entries, error));
    EXPECT_TRUE(error.contains(QLatin1String(":/img/a.png"))) << error.toStdString();
    // Here both sizes are positive and the path climbs upwards with "..", which must be refused as
    // well.
    EXPECT_FALSE(NS_SkinGen::readManifest(
        R"({"entries": [{"path": ":/img/../../etc.png", "kind": "button", "cellWidth": 3, "cellHeight": 5}]})",
        entries, error));
    EXPECT_FALSE(NS_SkinGen::readManifest("{ not json", entries, error));
}

// Generated images
// ------------------------------------------------------------------------------------------------------

TEST(SkinImages, EachLoadsFromItsPathAtTheGridsSize)
{
    // Failing paths are gathered and reported together, so one run shows the full list.
    QStringList wrong;
    for (const NS_SkinGen::SkinEntry& e : manifest())
    {
        const QPixmap picture(e.path);
        // The whole picture must be the grid times the cell: one column of 128 level cells of 52 x
        // 9 makes 52 x 1152.
        if (picture.isNull() || picture.width() != e.columns * e.cellWidth ||
            picture.height() != e.rows * e.cellHeight)
            wrong << e.path;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char(' ')).toStdString();
}

TEST(SkinImages, HeightsSplitIntoTheFormsSubImages)
{
    for (const auto& [path, count] : formSubImages())
    {
        const QPixmap picture(QString::fromLatin1(path));
        // A null pixmap has height 0, and 0 % count is 0, so without this stop a missing image
        // would pass the division check.
        ASSERT_FALSE(picture.isNull()) << path;
        EXPECT_EQ(picture.height() % count, 0) << path;
    }
    const QPixmap knob(QStringLiteral(":/img/common/frul_knb_s_center.png"));
    // 121 rows of 23 pixels are 2783; the popup's 121 rows of 95 are 11495.
    EXPECT_EQ(knob.size(), QSize(23, 2783));
    const QPixmap popup(QStringLiteral(":/img/common/frul_knb_pop_up.png"));
    EXPECT_EQ(popup.size(), QSize(95, 11495));
}

TEST(SkinImages, ADialsIndicatorAngleRisesWithTheRow)
{
    const QImage strip = QImage(QStringLiteral(":/img/common/frul_knb_l_center.png"));
    ASSERT_EQ(strip.size(), QSize(31, 31 * 121));
    // Lower than any angle atan2 can give, so the first row always passes the comparison.
    double previous = -1000.0;
    for (int row : {0, 20, 40, 60, 80, 100, 120})
    {
        const double angle = indicatorAngle(strip.copy(0, row * 31, 31, 31));
        EXPECT_GT(angle, previous) << "row " << row;
        previous = angle;
    }
    // The arc runs from 135 degrees left of up to 135 degrees right of it, through up at the middle row.
    EXPECT_NEAR(indicatorAngle(strip.copy(0, 0, 31, 31)), -135.0, 12.0);
    // The tolerance of 12 degrees allows for the coarse pixel grid: at a radius of 10 pixels, a
    // shift of one pixel already turns the angle by almost 6 degrees.
    EXPECT_NEAR(indicatorAngle(strip.copy(0, 60 * 31, 31, 31)), 0.0, 12.0);
    EXPECT_NEAR(indicatorAngle(strip.copy(0, 120 * 31, 31, 31)), 135.0, 12.0);
}

TEST(SkinImages, ThePopupDialKeepsItsLabelAreaClear)
{
    const QImage strip = QImage(QStringLiteral(":/img/common/frul_knb_pop_up.png"));
    // First, middle and last cell are probed. Within a cell the label area covers x 22 to 72 and y
    // 76 to 87.
    for (int row : {0, 60, 120})
        EXPECT_FALSE(opaque(strip, QRect(22, row * 95 + 76, 51, 12))) << "row " << row;
    // Shows that the strip has paint above the label area; a blank image would satisfy the loop
    // too.
    EXPECT_TRUE(opaque(strip, QRect(0, 0, 95, 76)));
}

// Cross cursor cells: bit 1 down, 2 right, 4 left, 8 up; an arrow shows only where its bit is set.
TEST(SkinImages, ASixteenCellCursorStripShowsArrowsOnlyForSetBits)
{
    const QImage strip = QImage(QStringLiteral(":/img/editor/frul_cur_crs_scale.png"));
    ASSERT_EQ(strip.height() % 16, 0);
    const int w = strip.width();
    const int h = strip.height() / 16;
    // The cell's index is itself the bit mask. Cell 10 is 8 + 2, so it must show the up and right
    // arrows and leave the down and left areas clear; cell 0 shows none.
    for (int cell = 0; cell < 16; ++cell)
    {
        const int top = cell * h;
        // Each probe covers the middle third of one edge and is drawn in by a pixel or more on the
        // inner sides, so that paint of a neighbouring arrow is not counted. In a cell of 15 x 15
        // the up probe would be x 6 to 8, y 0 to 3.
        EXPECT_EQ(opaque(strip, QRect(w / 3 + 1, top, w / 3 - 2, h / 3 - 1)), (cell & 8) != 0)
            << "up " << cell;
        EXPECT_EQ(opaque(strip, QRect(w / 3 + 1, top + h - h / 3 + 1, w / 3 - 2, h / 3 - 1)), (cell & 1) != 0)
            << "down " << cell;
        EXPECT_EQ(opaque(strip, QRect(0, top + h / 3 + 1, w / 3 - 1, h / 3 - 2)), (cell & 4) != 0)
            << "left " << cell;
        EXPECT_EQ(opaque(strip, QRect(w - w / 3 + 1, top + h / 3 + 1, w / 3 - 1, h / 3 - 2)), (cell & 2) != 0)
            << "right " << cell;
    }
}

// The lower panel's keys lie where the keyboard at (312, 47) puts them: 21 to 108, octave 91, white 13 x 55,
// black 10 x 32. A0 (21) is the first white key, x 0 to 12; A#0's black key spans x 8 to 17, y 0 to 31.
TEST(SkinImages, TheKeyPanelIsDrawnWithTheKeyboardsGeometry)
{
    const QImage panel = QImage(QStringLiteral(":/img/lower/frul_bak_key.png"));
    ASSERT_EQ(panel.size(), QSize(1014, 109));
    // Takes coordinates relative to the keyboard's top left corner, as the key geometry above is
    // given.
    const auto at = [&](int x, int y) { return panel.pixelColor(312 + x, 47 + y); };
    EXPECT_LT(at(8, 10).lightness(), 40);
    EXPECT_LT(at(17, 31).lightness(), 40);
    // x 7 and x 18 are the pixels just outside the black key's 8 to 17. Together with the dark
    // probes at 8 and 17 they catch a key drawn even one pixel too far to either side.
    EXPECT_GT(at(7, 10).lightness(), 200);
    EXPECT_GT(at(18, 10).lightness(), 200);
    EXPECT_GT(at(5, 40).lightness(), 200);  // A0's lower part
    EXPECT_LT(at(12, 40).lightness(), 120); // its right column is the seam
}

// The recipes' row meanings, on entries made here (cell 20 x 12).
NS_SkinGen::SkinEntry entryOf(const char* kind, int rows, const QJsonObject& extra = {})
{
    // Fields not set here, such as columns, path and caption, keep the defaults of SkinEntry. The
    // tests count on a single column: two rows of the 20 x 12 cell must give an image of 20 x 24.
    NS_SkinGen::SkinEntry e;
    e.kind = QString::fromLatin1(kind);
    e.cellWidth = 20;
    e.cellHeight = 12;
    e.rows = rows;
    e.extra = extra;
    return e;
}

// Takes the middle of the full image width, so it suits strips of one column only. Row 1 with
// cells 12 high is read at y = 12 + 6 = 18.
QColor centreOf(const QImage& image, int row, int cellHeight)
{
    return image.pixelColor(image.width() / 2, row * cellHeight + cellHeight / 2);
}

bool grey(const QColor& c)
{
    return c.red() == c.green() && c.green() == c.blue();
}

TEST(SkinRecipes, AThreeRowRadioStripIsOnOffPressed)
{
    // The number of rows decides their order: with three rows the lit cell comes first, with two
    // it comes last. Swapping a strip of one layout for the other would therefore invert the
    // states.
    const QImage strip = NS_SkinGen::drawSkin(entryOf("radio", 3));
    const QColor on = centreOf(strip, 0, 12);
    const QColor off = centreOf(strip, 1, 12);
    const QColor pressed = centreOf(strip, 2, 12);
    EXPECT_GT(on.lightness(), off.lightness());
    EXPECT_GT(on.lightness(), pressed.lightness());
    EXPECT_FALSE(grey(on));
    EXPECT_FALSE(grey(pressed));
    EXPECT_TRUE(grey(off));
    // Two rows: off, then on.
    const QImage two = NS_SkinGen::drawSkin(entryOf("button", 2));
    EXPECT_TRUE(grey(centreOf(two, 0, 12)));
    // Compared across kinds: the lit button cell must have exactly the colour of the lit radio
    // cell.
    EXPECT_EQ(centreOf(two, 1, 12), on);
}

// Every text the generated images carry (button and label captions, the texts of backgrounds) fits its cell
// or box at a readable size: wide buttons read "CANCEL", not a clipped "ANCE".
TEST(SkinTexts, EveryCaptionOfTheManifestFitsItsBox)
{
    // Counts the captions checked, so that an empty manifest or a recipe that reports no texts
    // can't pass unnoticed.
    int texts = 0;
    for (const NS_SkinGen::SkinEntry& entry : manifest())
        for (const NS_SkinGen::DrawnText& text : NS_SkinGen::drawnTexts(entry))
        {
            ++texts;
            EXPECT_TRUE(NS_SkinGen::fits(text))
                << entry.path.toStdString() << ": \"" << text.text.toStdString() << "\" at "
                << text.font.pixelSize() << " px in " << text.box.width() << " x " << text.box.height();
            EXPECT_GE(text.font.pixelSize(), NS_SkinGen::kSmallestCaptionPixels) << text.text.toStdString();
        }
    EXPECT_GT(texts, 100);
}

// The fit is measured, not assumed: a long text shrinks down to the smallest size and is then reported; a
// short one keeps the size the cell's height suits.
TEST(SkinTexts, ATextShrinksToFitAndIsReportedWhenEvenTheSmallestSizeIsTooWide)
{
    // This one entry is changed step by step below; each call of drawnTexts works from the caption
    // it holds at that moment.
    NS_SkinGen::SkinEntry button = entryOf("button", 2);
    button.cellWidth = 41;
    button.cellHeight = 17;
    button.caption = QStringLiteral("CANCEL");
    const QList<NS_SkinGen::DrawnText> cancel = NS_SkinGen::drawnTexts(button);
    // One text for each of the two rows, although the caption is given only once.
    ASSERT_EQ(cancel.size(), 2);
    EXPECT_TRUE(NS_SkinGen::fits(cancel.at(0)));
    // The words may use the cell's width less 4 pixels, which leaves 37 of the 41.
    EXPECT_LE(QFontMetrics(cancel.at(0).font).horizontalAdvance(QStringLiteral("CANCEL")), 41 - 4);
    button.caption = QStringLiteral("OK");
    // 11 pixels is the size for a cell 17 high. "OK" is narrow enough to keep it, so the size
    // follows from the height alone.
    EXPECT_EQ(NS_SkinGen::drawnTexts(button).at(0).font.pixelSize(), 11);
    button.caption = QStringLiteral("INITIALIZE EVERYTHING NOW");
    const NS_SkinGen::DrawnText tooLong = NS_SkinGen::drawnTexts(button).at(0);
    // Shrinking stops at the smallest size even though the text is still too wide. The caller
    // learns of this only through fits().
    EXPECT_EQ(tooLong.font.pixelSize(), NS_SkinGen::kSmallestCaptionPixels);
    EXPECT_FALSE(NS_SkinGen::fits(tooLong));
    // "OFF/ON" names each row.
    button.caption = QStringLiteral("ALL OFF/ALL ON");
    const QList<NS_SkinGen::DrawnText> rows = NS_SkinGen::drawnTexts(button);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).text, QStringLiteral("ALL OFF"));
    EXPECT_EQ(rows.at(1).text, QStringLiteral("ALL ON"));
    // The second row's box starts one cell height down and spans the whole cell; boxes are in
    // coordinates of the strip, not of the cell.
    EXPECT_EQ(rows.at(1).box, QRect(0, 17, 41, 17));
}

// A background names its texts with their boxes; the text is drawn inside its box only.
TEST(SkinTexts, ABackgroundDrawsItsTextsInsideTheirBoxes)
{
    NS_SkinGen::SkinEntry background = entryOf("background", 1);
    background.cellWidth = 200;
    background.cellHeight = 60;
    background.extra = QJsonObject{
        {"texts", QJsonArray{QJsonObject{
                      {"text", "DATA SYNC"}, {"x", 10}, {"y", 5}, {"w", 120}, {"h", 16}, {"title", true}}}}};
    const QList<NS_SkinGen::DrawnText> texts = NS_SkinGen::drawnTexts(background);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(NS_SkinGen::fits(texts.at(0)));
    EXPECT_TRUE(texts.at(0).font.bold());
    const QImage image = NS_SkinGen::drawSkin(background);
    // The reference colour is read outside the text box (x 10 to 129, y 5 to 20) and away from the
    // multiples of 16 that the loop leaves out: 150 % 16 is 6 and 40 % 16 is 8.
    const QColor panel = image.pixelColor(150, 40);
    int inked = 0;
    // The outermost pixels and every 16th row and column are skipped, so whatever the background
    // itself draws there is not taken for ink. Any other pixel that differs from the panel colour
    // counts as text.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (image.pixelColor(x, y) != panel && y > 0 && y < image.height() - 1 && x % 16 != 0 &&
                y % 16 != 0)
            {
                ++inked;
                EXPECT_TRUE(QRect(10, 5, 120, 16).contains(x, y)) << x << "," << y;
            }
    // Without this, a background that drew no text at all would pass the loop.
    EXPECT_GT(inked, 20);
}

// A label that says why something cannot be done carries a warning sign in the accent colour just before its
// words; a plain label carries none.
TEST(SkinRecipes, AWarningLabelCarriesItsSignBeforeItsWords)
{
    NS_SkinGen::SkinEntry label = entryOf("label", 1);
    label.cellWidth = 406;
    label.cellHeight = 16;
    label.caption = QStringLiteral("Ports have not been properly set.");
    auto amber = [](const QColor& c)
    { return c.red() > 200 && c.green() > 110 && c.green() < 190 && c.blue() < 80; };
    // The columns of the sign's amber, and the first column of the words' light ink.
    auto look = [&](const QImage& image, int& amberLeft, int& amberRight, int& wordsLeft)
    {
        // The start values lie outside the image, so min and max work from the first hit, and an
        // amberRight of -1 afterwards means that no amber was found.
        amberLeft = image.width();
        amberRight = -1;
        wordsLeft = image.width();
        for (int y = 1; y < image.height() - 1; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
            {
                const QColor c = image.pixelColor(x, y);
                // Amber is tested before brightness because a light amber can pass both: (255,
                // 180, 70) has a lightness of 162 and would otherwise be taken for the start of
                // the words.
                if (amber(c))
                {
                    amberLeft = std::min(amberLeft, x);
                    amberRight = std::max(amberRight, x);
                }
                else if (c.lightness() > 150)
                    wordsLeft = std::min(wordsLeft, x);
            }
    };
    int amberLeft = 0;
    int amberRight = 0;
    int wordsLeft = 0;
    look(NS_SkinGen::drawSkin(label), amberLeft, amberRight, wordsLeft);
    EXPECT_EQ(amberRight, -1) << "a plain label has no sign";

    label.extra = QJsonObject{{"warning", true}};
    look(NS_SkinGen::drawSkin(label), amberLeft, amberRight, wordsLeft);
    ASSERT_GE(amberRight, 0) << "no sign drawn";
    EXPECT_LT(amberRight, wordsLeft);
    // At least one clear column must separate sign and words, and with a difference below 10 at
    // most eight.
    EXPECT_GT(wordsLeft - amberRight, 1);
    EXPECT_LT(wordsLeft - amberRight, 10) << "the sign stands just before the words";
    // A difference of 6 between the outer columns means a sign at least 7 pixels wide.
    EXPECT_GE(amberRight - amberLeft, 6) << "the sign is large enough to see";
}

// The close square of a window carries a cross: its diagonals are inked, its middle edges are not.
TEST(SkinRecipes, TheCloseSquareCarriesACross)
{
    NS_SkinGen::SkinEntry close = entryOf("button", 2, QJsonObject{{"glyph", "cross"}});
    close.cellWidth = close.cellHeight = 21;
    const QImage image = NS_SkinGen::drawSkin(close);
    // A point at the top middle, off both diagonals, gives the ground colour. The cell is 21
    // pixels wide, so its exact centre is (10, 10), and all probes lie in the first row's cell.
    const QColor ground = image.pixelColor(10, 2);
    EXPECT_NE(image.pixelColor(10, 10), ground);
    EXPECT_NE(image.pixelColor(7, 7), ground);
    EXPECT_NE(image.pixelColor(13, 7), ground);
    // (10, 5) and (5, 10) lie between the arms; ink there would mean a plus or a filled square
    // rather than a cross.
    EXPECT_EQ(image.pixelColor(10, 5), ground);
    EXPECT_EQ(image.pixelColor(5, 10), ground);
}

TEST(SkinRecipes, TheDisabledRowOfADialIsDesaturated)
{
    NS_SkinGen::SkinEntry dial = entryOf("dial", 5, QJsonObject{{"disabledRow", 4}});
    dial.cellWidth = dial.cellHeight = 31;
    const QImage strip = NS_SkinGen::drawSkin(dial);
    const auto colourful = [&](int row)
    {
        int count = 0;
        for (int y = row * 31; y < row * 31 + 31; ++y)
            for (int x = 0; x < 31; ++x)
            {
                const QColor c = strip.pixelColor(x, y);
                // Only fully opaque pixels count, which leaves out blended edges. The saturation
                // scale runs from 0 to 255, so 60 lets faintly tinted greys pass as colourless.
                if (c.alpha() == 255 && c.hsvSaturation() > 60)
                    ++count;
            }
        return count;
    };
    // The enabled row just before is the control: it shows that the dial has colour to lose.
    EXPECT_GT(colourful(3), 20);
    EXPECT_EQ(colourful(4), 0);
}

TEST(SkinRecipes, EqHandlesTakeTheirBandsColourTwicePerBand)
{
    NS_SkinGen::SkinEntry handles = entryOf("eqHandles", 10);
    handles.cellWidth = handles.cellHeight = 11;
    const QImage strip = NS_SkinGen::drawSkin(handles);
    for (int band = 0; band < 5; ++band)
    {
        // Band b owns rows 2b and 2b + 1, so band 3 is read in rows 6 and 7. Comparing rgb()
        // reduces both colours to 8 bits a channel, whatever form the QColor holds them in.
        EXPECT_EQ(centreOf(strip, 2 * band, 11).rgb(), NS_SkinGen::bandColour(band).rgb()) << band;
        EXPECT_EQ(centreOf(strip, 2 * band + 1, 11).rgb(), NS_SkinGen::bandColour(band).rgb()) << band;
    }
    // If all bands shared one colour, the loop above could not tell a wrong row from a right one.
    EXPECT_NE(NS_SkinGen::bandColour(0), NS_SkinGen::bandColour(1));
}

TEST(SkinRecipes, ALevelStripsFillRisesWithTheRow)
{
    const QImage strip = QImage(QStringLiteral(":/img/common/frul_sld_level_all.png"));
    // Counts saturated pixels along the middle line of a cell 9 high: row 127 is read at y = 127 *
    // 9 + 4 = 1147. A full cell must reach all 52 columns.
    const auto filled = [&](int row)
    {
        int count = 0;
        for (int x = 0; x < strip.width(); ++x)
            if (strip.pixelColor(x, row * 9 + 4).hsvSaturation() > 60)
                ++count;
        return count;
    };
    EXPECT_EQ(filled(0), 0);
    EXPECT_LT(filled(40), filled(80));
    EXPECT_EQ(filled(127), 52);
}

TEST(SkinRecipes, AnUnknownKindDrawsThePlaceholder)
{
    const QImage image = NS_SkinGen::drawSkin(entryOf("nothing-like-this", 2));
    EXPECT_EQ(image.size(), QSize(20, 24));
    // The probe at y 20 lies in the second row, so the placeholder has to cover more than the
    // first cell.
    EXPECT_EQ(image.pixelColor(10, 20), QColor(255, 0, 255));
}

// Missing art, fonts
// ------------------------------------------------------------------------------------------------------

QStringList& messages()
{
    // A Qt message handler is a plain function pointer and can't capture a local list, so the list
    // is reached through this function.
    static QStringList list;
    return list;
}

// While installed it takes the place of the previous handler, so messages are only stored and not
// printed.
void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    messages() << message;
}

TEST(MissingSkin, APathWithoutAnImageIsLoggedOnceAndDrawnMagentaAtTheDeclaredSize)
{
    messages().clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    // Each path is reported once, so this one should not be requested by another test in the same
    // process; an earlier request would use up the report counted here.
    const QString path = QStringLiteral(":/img/nowhere/frul_nsw_missing.png");
    const QPixmap first = NS_Widgets::skinPixmap(path, QSize(15, 30));
    const QPixmap second = NS_Widgets::skinPixmap(path, QSize(15, 30));
    // The old handler is put back before the first ASSERT, which may leave the test early and
    // would otherwise leave collect installed for the tests that follow.
    qInstallMessageHandler(previous);
    ASSERT_EQ(first.size(), QSize(15, 30));
    EXPECT_EQ(second.size(), QSize(15, 30));
    const QImage image = first.toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 255));
    EXPECT_EQ(image.pixelColor(14, 29), QColor(255, 0, 255));
    const qsizetype named = std::count_if(messages().begin(), messages().end(),
                                          [&](const QString& m) { return m.contains(path); });
    EXPECT_EQ(named, 1);
}

TEST(MissingSkin, AWidgetGivenMissingArtShowsThePlaceholder)
{
    QWidget page;
    page.resize(60, 60);
    // The page is the parent and deletes the dial when it goes out of scope.
    auto* dial = new CDial(&page);
    dial->setGeometry(0, 0, 23, 23);
    dial->setnSubImages(121);
    // The placeholder is requested at the size of the full strip, 121 * 23 = 2783, so that the
    // dial can cut it into cells as it would real art.
    dial->setCombinedImage(
        NS_Widgets::skinPixmap(QStringLiteral(":/img/nowhere/frul_knb_gone.png"), QSize(23, 2783)));
    dial->setRange(0, 127);
    dial->setValue(64);
    // The page is never shown, so no paint event fills the buffer; it is brought up to date here
    // before it is read.
    dial->flushErasePixmap(true);
    EXPECT_EQ(dial->doubleBufferPixmap().toImage().pixelColor(11, 11), QColor(255, 0, 255));
}

TEST(MissingSkin, AnImageThatExistsLoadsAndIsNotReported)
{
    // The count runs on through the whole process, so only its change says anything about this
    // call.
    const int before = NS_Widgets::missingSkinCount();
    // The declared size of 1 x 1 must have no effect on an image that exists; it comes back at its
    // own 60 x 30.
    EXPECT_EQ(NS_Widgets::skinPixmap(QStringLiteral(":/img/common/frul_nsw_3.png"), QSize(1, 1)).size(),
              QSize(60, 30));
    EXPECT_EQ(NS_Widgets::missingSkinCount(), before);
}

TEST(ProductFonts, TheFormsFamiliesRenderWithTheInstalledStandIn)
{
    for (const char* family : {"Ferrule font 8", "Ferrule font 7 Bold", "Ferrule font 10"})
    {
        // Mapped, not left to whatever the machine's font matching picks for an unknown family.
        EXPECT_EQ(QFont::substitute(QString::fromLatin1(family)).toLower(),
                  QStringLiteral("dejavu sans condensed"))
            << family;
        QFont font(QString::fromLatin1(family));
        font.setPointSize(6);
        // QFontInfo tells which font was really chosen, so this part also needs DejaVu Sans
        // Condensed to be installed, while the substitution check above only reads Qt's table.
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans Condensed")) << family;
    }
}

// A gallery dial over a generated strip shows the row of its value.
TEST(SkinnedDial, ADialOverAGeneratedStripShowsItsValuesRow)
{
    const QImage strip = QImage(QStringLiteral(":/img/common/frul_knb_s_center.png"));
    QWidget page;
    page.resize(60, 60);
    auto* dial = new CDial(&page);
    dial->setGeometry(0, 0, 23, 23);
    dial->setnSubImages(121);
    dial->setCombinedImage(QPixmap(QStringLiteral(":/img/common/frul_knb_s_center.png")));
    // With 121 cells, a range of 0 to 120 makes value and row the same number: value 45 must show
    // the cell that starts at y = 45 * 23 = 1035.
    dial->setRange(0, 120);
    for (int value : {0, 45, 120})
    {
        dial->setValue(value);
        dial->flushErasePixmap(true);
        const QImage shown = dial->doubleBufferPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage cell = strip.copy(0, value * 23, 23, 23).convertToFormat(QImage::Format_ARGB32);
        // Only pixels that are fully opaque in the strip are compared, because elsewhere the
        // widget's background shows through. Both images are first brought to one format so that
        // the raw pixel values can be compared.
        int differing = 0;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 23; ++x)
                if (qAlpha(cell.pixel(x, y)) == 255 && shown.pixel(x, y) != cell.pixel(x, y))
                    ++differing;
        EXPECT_EQ(differing, 0) << "value " << value;
    }
}

// The keyboard panel's thru switch names its strip without the slash after the colon; the switch shows the
// strip's upper cell while off and its lower cell while on, never the missing-art placeholder.
TEST(SkinnedSwitch, TheThruSwitchDrawsTheOffAndOnCellsOfItsStrip)
{
    const QString formPath = QStringLiteral(":img/lower/frul_nsw_midi_thru.png");
    const int before = NS_Widgets::missingSkinCount();
    const QPixmap strip = NS_Widgets::skinPixmap(formPath, QSize(9, 18));
    ASSERT_EQ(strip.size(), QSize(9, 18));
    // An unchanged count shows that the strip was really found; a placeholder would have the same
    // 9 x 18 size and pass the check before.
    EXPECT_EQ(NS_Widgets::missingSkinCount(), before);
    const QImage cells = strip.toImage().convertToFormat(QImage::Format_ARGB32);
    QWidget page;
    page.resize(20, 20);
    auto* thru = new COnOffButton(&page, "midiThruSw");
    thru->setGeometry(0, 0, 9, 9);
    thru->setnSubImages(2);
    thru->setCombinedImage(strip);
    // A widget is normally polished when first shown, which never happens here, so it is done by
    // hand before drawing.
    thru->ensurePolished();
    // Indexed by the bool itself: 0 holds the off picture, 1 the on picture.
    QImage shown[2];
    for (bool on : {false, true})
    {
        thru->setChecked(on);
        thru->flushErasePixmap(true);
        shown[on] = thru->doubleBufferPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        int differing = 0;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
            {
                EXPECT_NE(QColor(shown[on].pixel(x, y)), QColor(255, 0, 255)) << x << "," << y;
                // The on cell starts 9 pixels down, one cell height below the off cell.
                if (qAlpha(cells.pixel(x, y + (on ? 9 : 0))) == 255 &&
                    shown[on].pixel(x, y) != cells.pixel(x, y + (on ? 9 : 0)))
                    ++differing;
            }
        EXPECT_EQ(differing, 0) << (on ? "on" : "off");
    }
    // Each state has only been compared with its own cell so far; this makes sure that the two
    // states can be told apart.
    EXPECT_NE(shown[0], shown[1]);
}

} // namespace skins_test
