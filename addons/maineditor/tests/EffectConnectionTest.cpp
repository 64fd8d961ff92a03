// The routing diagram of the effect pages, on its own: the pieces it draws for the values pushed into it,
// compared pixel by pixel with the artwork, the layouts, the insertion wiring and the vocoder wire that
// follows the part, and values outside their ranges.

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "effects/EffectConnection.h"

namespace EffectConnectionTest
{

using Type = EffectConnection::Type;

// Both sides of the exact comparisons go through here because QImage equality also looks at the
// format: two images with the same colours but different formats compare as unequal.
QImage part(const QPixmap& picture, const QRect& rect)
{
    return picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied).copy(rect);
}

// Frame n (of 21, 11 x 11 each) of a knob strip drawn over the clean picture at the point, as the diagram
// should show it.
QImage knobAt(const EffectConnection& diagram, const char* strip, int frame, QPoint at)
{
    // The strip holds its 21 frames one below the other, so frame n starts at n times the frame
    // height. With 11 pixel frames, frame 10 is taken from rows 110 to 120.
    const QPixmap knobs(QString::fromLatin1(strip));
    const int height = knobs.height() / 21;
    // Starting from the clean picture instead of the shown one matters: if the diagram left traces
    // of an earlier frame under the knob, the expected image would not contain them and the
    // comparison would fail.
    QImage expected = part(diagram.basePicture(), QRect(at, QSize(knobs.width(), height)));
    QPainter painter(&expected);
    painter.drawPixmap(0, 0, knobs, 0, frame * height, knobs.width(), height);
    // Painting has to finish before the image is returned, as the painter would otherwise still be
    // active on it while the result is handed over.
    painter.end();
    return expected;
}

// The lower (on) or upper (off) half of an image drawn over the picture's rectangle at the point.
QImage halfOver(const QImage& under, const char* image, bool lower)
{
    // The image holds two states stacked vertically, so half its height is the height of one
    // state. The caller passes what lies beneath, which lets an arrow be composed over the wiring
    // already shown and not just over the clean picture.
    const QPixmap pixmap(QString::fromLatin1(image));
    const int half = pixmap.height() / 2;
    QImage expected = under;
    QPainter painter(&expected);
    painter.drawPixmap(0, 0, pixmap, 0, lower ? half : 0, pixmap.width(), half);
    painter.end();
    return expected;
}

// An image drawn over the clean picture at the point.
QImage imageAt(const EffectConnection& diagram, const char* image, QPoint at)
{
    // The size of the expected piece comes from the image itself. A caller comparing it with a
    // shown rectangle needs a rectangle of exactly that size, otherwise the images differ in size
    // and are unequal whatever their pixels.
    const QPixmap pixmap(QString::fromLatin1(image));
    QImage expected = part(diagram.basePicture(), QRect(at, pixmap.size()));
    QPainter painter(&expected);
    painter.drawPixmap(0, 0, pixmap);
    painter.end();
    return expected;
}

// Takes the picture the diagram currently presents, with its drawn pieces, whereas the expected
// images start from basePicture, which has none. Going through part gives both the same pixel
// format.
QImage shown(const EffectConnection& diagram, const QRect& rect)
{
    return part(diagram.backgroundPixmap(), rect);
}

const char* const kLevel = ":/img/editor/frul_efc_knb_left.png";
const char* const kPan = ":/img/editor/frul_efc_knb_center.png";
const char* const kSwitch = ":/img/editor/frul_nsw_efc_lcd.png";
const char* const kWire1 = ":/img/editor/frul_efc_lcd_wire_1.png";
const char* const kWire4 = ":/img/editor/frul_efc_lcd_wire_4.png";
const char* const kWire6 = ":/img/editor/frul_efc_lcd_wire_6.png";
const char* const kWire8 = ":/img/editor/frul_efc_lcd_wire_8.png";
const char* const kWire9 = ":/img/editor/frul_efc_lcd_wire_9.png";
const char* const kWire9Off = ":/img/editor/frul_efc_lcd_wire_9_off.png";
// The two wiring areas start at different columns but end together: 108 + 94 and 64 + 138 both
// give 202, so column 201 is the last one of either. They also share their last row, 86.
const QRect kPartWiring(108, 13, 94, 74);
const QRect kInputWiring(64, 7, 138, 80);

// GoogleTest builds a new fixture for each test, so no value leaks from one test to the next.
// Tests that loop over layouts and need untouched defaults replace the pointer themselves. The
// pixmaps need a QGuiApplication to exist before the tests run.
class Diagram : public ::testing::Test
{
protected:
    std::unique_ptr<EffectConnection> diagram = std::make_unique<EffectConnection>();
    // Keeps whatever format toImage gives, so its result is meant to be compared with another
    // whole(), taken before or after a change, and not with an image from part.
    QImage whole() const { return diagram->backgroundPixmap().toImage(); }
};

TEST_F(Diagram, StartsOnTheMultiCommonLayoutWithTheInsertionOffAndShowsNothingBeforeALayoutIsChosen)
{
    EXPECT_EQ(diagram->currentType(), EffectConnection::kTypeMultiCommon);
    EXPECT_FALSE(diagram->insertionSwitch());
    EXPECT_EQ(diagram->objectName(), QStringLiteral("EffectConnection"));
    EXPECT_EQ(diagram->size(), QSize(502, 94));
    EXPECT_TRUE(diagram->backgroundPixmap().isNull());
    // A value set before the first setType must be kept without creating a picture; the getter
    // below shows that it was stored.
    diagram->setChorusReturn(40);
    EXPECT_TRUE(diagram->backgroundPixmap().isNull()) << "nothing is handed over before the first layout";
    EXPECT_EQ(diagram->chorusReturnLevel(), 40);
}

// The default pan is 63, which belongs to frame 10, the middle one of frames 0 to 20. The two pan
// knobs sit at the same places in these three layouts, so one pair of rectangles serves them all.
TEST_F(Diagram, AFreshDiagramShowsBothPansOnTheMiddleFrame)
{
    for (Type type :
         {EffectConnection::kTypeMultiCommon, EffectConnection::kTypeNormal, EffectConnection::kTypeAD})
    {
        SCOPED_TRACE(static_cast<int>(type));
        diagram = std::make_unique<EffectConnection>();
        diagram->setType(type);
        EXPECT_EQ(shown(*diagram, QRect(387, 34, 11, 11)), knobAt(*diagram, kPan, 10, QPoint(387, 34)));
        EXPECT_EQ(shown(*diagram, QRect(387, 74, 11, 11)), knobAt(*diagram, kPan, 10, QPoint(387, 74)));
        // Gives the equalities above their meaning: if frames 0 and 10 looked alike, matching
        // frame 10 would not show that the pan is centred.
        EXPECT_NE(shown(*diagram, QRect(387, 34, 11, 11)), knobAt(*diagram, kPan, 0, QPoint(387, 34)));
    }
}

TEST_F(Diagram, TheSendKnobShowsTheStripFrameOfItsLevel)
{
    diagram->setType(EffectConnection::kTypeNormal);
    const QRect knob(243, 34, 11, 11);
    struct Case
    {
        int value;
        int frame;
    };
    // The expected frames agree with value * 21 / 128 rounded down: 64 gives 10.5 and so 10, 6
    // gives 0.98 and so 0, 7 gives 1.15 and so 1. The cases run on one diagram, so going from 127
    // to 6 also checks that frame 20 is fully replaced.
    for (Case c : {Case{0, 0}, Case{64, 10}, Case{63, 10}, Case{127, 20}, Case{6, 0}, Case{7, 1}})
    {
        SCOPED_TRACE(c.value);
        diagram->setSendChorus(c.value);
        EXPECT_EQ(diagram->sendChorusLevel(), c.value);
        EXPECT_EQ(shown(*diagram, knob), knobAt(*diagram, kLevel, c.frame, knob.topLeft()));
    }
}

TEST_F(Diagram, ASendOutsideZeroTo127ChangesNeitherTheValueNorThePicture)
{
    diagram->setType(EffectConnection::kTypeNormal);
    // A stored value other than the default makes a rejected call distinguishable from a reset to
    // 0. The other values are left at their defaults, which is why the checks below expect 63 for
    // the pan and 0 for the reverb send and return.
    diagram->setSendChorus(64);
    const QImage before = whole();
    // 128 and -1 are the nearest values on either side of the valid range. The chorus-to-reverb
    // level has no getter check here; the unchanged picture covers it.
    for (int value : {128, -1, 1000, -128})
    {
        SCOPED_TRACE(value);
        diagram->setSendChorus(value);
        diagram->setSendReverb(value);
        diagram->setChorusPan(value);
        diagram->setReverbReturn(value);
        diagram->setChorusToReverb(value);
        EXPECT_EQ(diagram->sendChorusLevel(), 64);
        EXPECT_EQ(diagram->sendReverbLevel(), 0);
        EXPECT_EQ(diagram->chorusPanValue(), 63);
        EXPECT_EQ(diagram->reverbReturnLevel(), 0);
        EXPECT_EQ(whole(), before);
    }
}

TEST_F(Diagram, InNormalAnElementSwitchAndOutputLightItsSwitchAndArrow)
{
    diagram->setType(EffectConnection::kTypeNormal);
    // Elements count from 0 with a row pitch of 11 pixels, so element 2 has its switch at 4 + 2 *
    // 11 = 26 and its arrow at 5 + 2 * 11 = 27.
    const QRect switchRect(5, 26, 9, 9);
    const QRect arrowRect(32, 27, 11, 7);
    // Has to be taken before the switch is turned on, because the lit arrows below are composed
    // over this unlit state.
    const QImage offArrow = shown(*diagram, arrowRect);
    EXPECT_EQ(shown(*diagram, switchRect),
              halfOver(part(diagram->basePicture(), switchRect), kSwitch, false));

    diagram->setElementSw(2, true);
    EXPECT_EQ(shown(*diagram, switchRect), halfOver(part(diagram->basePicture(), switchRect), kSwitch, true));
    EXPECT_EQ(shown(*diagram, arrowRect), halfOver(offArrow, ":/img/editor/frul_efc_arw_ore_on.png", true))
        << "switched on, the through arrow is lit";

    // The blue arrow is expected over the unlit state and not over the orange one, so orange
    // pixels remaining from the previous output would make the comparison fail.
    diagram->setElementOut(2, 2);
    EXPECT_EQ(diagram->elementOutput(2), 2);
    EXPECT_EQ(shown(*diagram, arrowRect), halfOver(offArrow, ":/img/editor/frul_efc_arw_blu_on.png", true));

    const QImage before = whole();
    // Outputs run from 0 to 2. The value 3 is the first one past the end and must leave both the
    // stored output and the picture as they are.
    diagram->setElementOut(2, 3);
    EXPECT_EQ(diagram->elementOutput(2), 2);
    EXPECT_EQ(whole(), before);
    // The neighbours stay as they were.
    EXPECT_EQ(shown(*diagram, QRect(5, 15, 9, 9)),
              halfOver(part(diagram->basePicture(), QRect(5, 15, 9, 9)), kSwitch, false));
}

TEST_F(Diagram, ElementIndexesOutsideZeroToSevenAreIgnored)
{
    diagram->setType(EffectConnection::kTypeNormal);
    const QImage before = whole();
    // The smallest int is written as a subtraction because 2147483648 does not fit an int: its
    // negation would have a wider type, and the braced list needs one common type for the loop to
    // compile.
    for (int element : {8, -1, 100, -2147483647 - 1})
    {
        SCOPED_TRACE(element);
        diagram->setElementSw(element, true);
        diagram->setElementOut(element, 1);
        // The getter is called with the same bad index, so reading out of range must also be
        // harmless and report false.
        EXPECT_FALSE(diagram->elementSwitch(element));
        EXPECT_EQ(whole(), before);
    }
    // Looks for stray writes: an index that was wrapped instead of rejected, such as 8 to 0 or -1
    // to 7, would show up as a changed element.
    for (int element = 0; element < 8; ++element)
    {
        EXPECT_FALSE(diagram->elementSwitch(element));
        EXPECT_EQ(diagram->elementOutput(element), 0);
    }
    // The numbered setters count from 1 while the getters count from 0, so setElementOut8 writes
    // element 7 and setElementOut1 writes element 0.
    diagram->setElementOut8(2);
    EXPECT_EQ(diagram->elementOutput(7), 2);
    diagram->setElementOut1(1);
    EXPECT_EQ(diagram->elementOutput(0), 1);
}

TEST_F(Diagram, ASendStoredWhileTheLayoutHidesItAppearsWithTheNextLayoutAtThatLayoutsPlace)
{
    diagram->setType(EffectConnection::kTypeMultiCommon);
    const QImage before = whole();
    // The multi common layout has no place for this send, so the value must be stored without
    // touching the picture. At 100 the frame is 100 * 21 / 128 = 16.4, hence the 16 expected once
    // a layout shows it.
    diagram->setSendChorus(100);
    EXPECT_EQ(diagram->sendChorusLevel(), 100);
    EXPECT_EQ(whole(), before);

    diagram->setType(EffectConnection::kTypeNormal);
    EXPECT_EQ(shown(*diagram, QRect(243, 34, 11, 11)), knobAt(*diagram, kLevel, 16, QPoint(243, 34)));
    diagram->setType(EffectConnection::kTypeDrum);
    EXPECT_EQ(shown(*diagram, QRect(258, 34, 11, 11)), knobAt(*diagram, kLevel, 16, QPoint(258, 34)));
    // Drum has its chorus send 15 pixels further right than normal. The old place must be clean
    // again, which shows that the layout change starts from a new picture instead of drawing over
    // the previous one.
    EXPECT_EQ(shown(*diagram, QRect(243, 34, 11, 11)), part(diagram->basePicture(), QRect(243, 34, 11, 11)));
}

TEST_F(Diagram, InDrumAnElementSwitchIsOnlyStoredAndTheDrumKeySwitchRedrawsSwitchAndArrow)
{
    diagram->setType(EffectConnection::kTypeDrum);
    const QImage before = whole();
    // Element 0's switch would sit at (5, 4), the very place of the drum key switch in this
    // layout. Drawing it here would therefore light the wrong switch, so storing it must leave the
    // picture alone.
    diagram->setElementSw(0, true);
    EXPECT_TRUE(diagram->elementSwitch(0));
    EXPECT_EQ(whole(), before);

    const QRect arrowRect(41, 5, 11, 7);
    const QImage under = shown(*diagram, arrowRect);
    // The output is chosen while the drum key is still off. Switching it on afterwards must pick
    // up the stored output 1 and light the green arrow.
    diagram->setDrumKeyOut(1);
    diagram->setDrumKeySw(true);
    EXPECT_EQ(shown(*diagram, QRect(5, 4, 9, 9)),
              halfOver(part(diagram->basePicture(), QRect(5, 4, 9, 9)), kSwitch, true));
    EXPECT_EQ(shown(*diagram, arrowRect), halfOver(under, ":/img/editor/frul_efc_arw_gre_on.png", true));

    diagram->setType(EffectConnection::kTypeNormal);
    EXPECT_EQ(shown(*diagram, QRect(5, 4, 9, 9)),
              halfOver(part(diagram->basePicture(), QRect(5, 4, 9, 9)), kSwitch, true))
        << "element 1's switch, stored while drum, shows in normal";
}

TEST_F(Diagram, TheInsertionSwitchAndRoutingDrawTheirWiresOnlyInTheLayoutsThatHaveThem)
{
    struct Case
    {
        Type type;
        QRect area; // empty: the layout shows no wiring
        const char* off;
        const char* on; // routing 1
    };
    const Case cases[] = {
        {EffectConnection::kTypeNormal, kPartWiring, kWire4, kWire1},
        {EffectConnection::kTypeDrum, kPartWiring, kWire4, kWire1},
        {EffectConnection::kTypeAD, kInputWiring, kWire8, kWire6},
        {EffectConnection::kTypeMultiCommon, QRect(), nullptr, nullptr},
        {EffectConnection::kTypeSample, QRect(), nullptr, nullptr},
        {EffectConnection::kTypeZNet, QRect(), nullptr, nullptr},
    };
    // A new diagram for each layout keeps the wiring of the previous case out of the comparison.
    // That matters because a routing without a wire keeps what was drawn before.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        diagram = std::make_unique<EffectConnection>();
        diagram->setType(c.type);
        const QImage clean = whole();
        diagram->setInsertionEffectSw(false);
        // The routing is stored while the insertions are off, and the straight wire must stay.
        // Turning the switch on then has to draw routing 1 from the stored value, without a second
        // call to setEffectConnection.
        diagram->setEffectConnection(1);
        EXPECT_EQ(diagram->insertionRouting(), 1);
        // For layouts without wiring, the switch in both positions and the routing must leave the
        // picture identical to the one right after setType.
        if (c.area.isEmpty())
        {
            diagram->setInsertionEffectSw(true);
            EXPECT_EQ(whole(), clean);
            continue;
        }
        EXPECT_EQ(shown(*diagram, c.area), imageAt(*diagram, c.off, c.area.topLeft())) << "still straight";
        diagram->setInsertionEffectSw(true);
        EXPECT_EQ(shown(*diagram, c.area), imageAt(*diagram, c.on, c.area.topLeft()));
    }
}

TEST_F(Diagram, ARoutingWithoutAWireKeepsTheWiringAsItWas)
{
    diagram->setType(EffectConnection::kTypeAD);
    diagram->setInsertionEffectSw(true);
    diagram->setEffectConnection(2);
    const QImage before = whole();
    // The audio input has wires for routings 1 and 2. Routing 0 is stored all the same, so the
    // getter and the picture differ on purpose: the wire of routing 2 stays visible.
    diagram->setEffectConnection(0);
    EXPECT_EQ(diagram->insertionRouting(), 0);
    EXPECT_EQ(whole(), before);

    diagram->setType(EffectConnection::kTypeNormal);
    diagram->setEffectConnection(1);
    const QImage normal = whole();
    // Routing 4 lies past the part layouts' 0 to 3, so the wire of routing 1 has to stay.
    diagram->setEffectConnection(4);
    EXPECT_EQ(whole(), normal);
}

TEST_F(Diagram, TheVocoderWireIsLitOnlyForTheFirstPart)
{
    diagram->setType(EffectConnection::kTypeNormal);
    diagram->setInsertionEffectSw(true);
    // Routing 3 is the one whose wire depends on the part. A new diagram starts on part 0, so the
    // lit wire is expected without a call to setPart.
    diagram->setEffectConnection(3);
    EXPECT_EQ(shown(*diagram, kPartWiring), imageAt(*diagram, kWire9, kPartWiring.topLeft()));

    diagram->setPart(1);
    EXPECT_EQ(shown(*diagram, kPartWiring), imageAt(*diagram, kWire9Off, kPartWiring.topLeft()));
    // Moving between two parts that are both not the first keeps the wire unlit, and returning to
    // part 0 must light it again, so the wire has to be redrawn in both directions.
    diagram->setPart(2);
    EXPECT_EQ(diagram->currentPart(), 2);
    EXPECT_EQ(shown(*diagram, kPartWiring), imageAt(*diagram, kWire9Off, kPartWiring.topLeft()));
    diagram->setPart(0);
    EXPECT_EQ(shown(*diagram, kPartWiring), imageAt(*diagram, kWire9, kPartWiring.topLeft()));

    // Any other routing: the part changes nothing drawn.
    diagram->setEffectConnection(1);
    const QImage serial = whole();
    diagram->setPart(5);
    EXPECT_EQ(whole(), serial);
    EXPECT_EQ(diagram->currentPart(), 5);
}

TEST_F(Diagram, AnUnknownLayoutIsStoredAndKeepsThePreviousPictureWhileTheCommonKnobsStillDraw)
{
    diagram->setType(EffectConnection::kTypeNormal);
    const QImage before = whole();
    // 6 stands for a layout the diagram does not know. It replaces the stored type but draws
    // nothing, so the normal picture stays, though the sends no longer have a place on it.
    diagram->setType(static_cast<Type>(6));
    EXPECT_EQ(static_cast<int>(diagram->currentType()), 6);
    EXPECT_EQ(whole(), before);
    diagram->setSendChorus(127);
    EXPECT_EQ(whole(), before) << "no layout shows the send";
    // The chorus return belongs to the knobs shared by the layouts, so it is drawn even now. 127
    // gives the last frame, 20.
    diagram->setChorusReturn(127);
    EXPECT_EQ(shown(*diagram, QRect(363, 34, 11, 11)), knobAt(*diagram, kLevel, 20, QPoint(363, 34)));
}

TEST_F(Diagram, TheDrumKeyNameIsCutAtItsLabelAndAnEmptyNameShowsTheCleanPicture)
{
    diagram->setType(EffectConnection::kTypeDrum);
    // The label covers columns 18 to 35. The strip from 36 to 40, checked below, lies between it
    // and the arrow at 41, so text running over would show there first.
    const QRect label(18, 5, 18, 8);
    diagram->setDrumKeyName(QStringLiteral("C1"));
    EXPECT_NE(shown(*diagram, label), part(diagram->basePicture(), label));
    diagram->setDrumKeyName(QStringLiteral("C#-2C#-2C#-2"));
    EXPECT_EQ(diagram->drumKey(), QStringLiteral("C#-2C#-2C#-2"));
    EXPECT_EQ(shown(*diagram, QRect(36, 5, 5, 8)), part(diagram->basePicture(), QRect(36, 5, 5, 8)))
        << "nothing beyond the label's edge";
    // An empty name must wipe the letters of the previous one; the comparison with the clean
    // picture fails if any are left.
    diagram->setDrumKeyName(QString());
    EXPECT_EQ(shown(*diagram, label), part(diagram->basePicture(), label));
}

// --- the picture reads as a signal flow ------------------------------------------------------------------

// The routes of a picture: its art is every pixel that differs from its ground (the colour most of the
// picture has), and a piece the diagram draws (a knob, a switch, an arrow) counts as art over its whole
// rectangle, as the signal runs through it. Two places are joined when art leads from one to the other.
class Routes
{
public:
    Routes(const QImage& picture, const QList<QRect>& pieces)
        : m_image(picture.convertToFormat(QImage::Format_RGB32))
    {
        // RGB32 has no alpha, so pixels count as the same colour by red, green and blue alone. The
        // colour with the highest count becomes the ground, which requires that the plain
        // background outnumbers each colour of the art.
        QHash<QRgb, int> counts;
        for (int y = 0; y < m_image.height(); ++y)
            for (int x = 0; x < m_image.width(); ++x)
                ++counts[m_image.pixel(x, y)];
        QRgb ground = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most)
            {
                most = it.value();
                ground = it.key();
            }
        m_art.resize(static_cast<std::size_t>(m_image.width() * m_image.height()));
        for (int y = 0; y < m_image.height(); ++y)
            for (int x = 0; x < m_image.width(); ++x)
                m_art[index(x, y)] = m_image.pixel(x, y) != ground;
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
        // inclusive loops: a knob at x 243 covers columns 243 to 253.
        for (const QRect& piece : pieces)
            for (int y = piece.top(); y <= piece.bottom(); ++y)
                for (int x = piece.left(); x <= piece.right(); ++x)
                    m_art[index(x, y)] = true;
    }

    // Runs a complete fill for a single pair. To look up several targets from one source, call
    // reached() once and keep its result.
    bool joined(const QRect& from, const QRect& to) const { return reached(from).contains(to); }

    // Every place art leads to from the rectangle, as rectangles a target can be looked up in.
    class Reached
    {
    public:
        Reached(std::vector<bool> seen, int width) : m_seen(std::move(seen)), m_width(width) {}
        // One reached pixel inside the target is enough. Pieces are solid art, so touching a
        // knob's edge counts as arriving at it.
        bool contains(const QRect& target) const
        {
            for (int y = target.top(); y <= target.bottom(); ++y)
                for (int x = target.left(); x <= target.right(); ++x)
                    if (m_seen[static_cast<std::size_t>(y * m_width + x)])
                        return true;
            return false;
        }

    private:
        std::vector<bool> m_seen;
        int m_width;
    };

    // A flood fill with an explicit stack. All art pixels of the source start it together, so
    // separate strands inside one source rectangle are followed in the same run; a source without
    // art reaches nothing.
    Reached reached(const QRect& from) const
    {
        std::vector<bool> seen(m_art.size(), false);
        std::vector<QPoint> open;
        for (int y = from.top(); y <= from.bottom(); ++y)
            for (int x = from.left(); x <= from.right(); ++x)
                if (m_art[index(x, y)])
                {
                    seen[index(x, y)] = true;
                    open.push_back(QPoint(x, y));
                }
        while (!open.empty())
        {
            const QPoint p = open.back();
            open.pop_back();
            // Steps go to the four direct neighbours, so two lines touching just at a corner do
            // not count as joined.
            for (const QPoint& step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
            {
                const QPoint q = p + step;
                // The bounds tests come first because the short-circuit keeps index() from being
                // called with a position outside the picture.
                if (q.x() < 0 || q.y() < 0 || q.x() >= m_image.width() || q.y() >= m_image.height() ||
                    seen[index(q.x(), q.y())] || !m_art[index(q.x(), q.y())])
                    continue;
                // Marking a pixel when it is pushed, not when it is popped, lets it enter the
                // stack once at most, which also ends the loop on closed rings.
                seen[index(q.x(), q.y())] = true;
                open.push_back(q);
            }
        }
        return Reached(std::move(seen), m_image.width());
    }

    // Whether a pixel of the colour lies in the rectangle.
    bool shows(const QRect& area, const QColor& colour) const
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (QColor(m_image.pixel(x, y)) == colour)
                    return true;
        return false;
    }

private:
    // Row by row: in a picture 502 wide, (3, 2) becomes 2 * 502 + 3 = 1007.
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y * m_image.width() + x); }

    QImage m_image;
    std::vector<bool> m_art;
};

QRect knob(int x, int y)
{
    return QRect(x, y, 11, 11);
}

// The places of the pieces.
QList<QRect> elementSwitches()
{
    QList<QRect> r;
    for (int i = 0; i < 8; ++i)
        r << QRect(5, 4 + 11 * i, 9, 9);
    return r;
}
QList<QRect> elementOutputs()
{
    QList<QRect> r;
    for (int i = 0; i < 8; ++i)
        r << QRect(32, 5 + 11 * i, 11, 7);
    return r;
}
// The drum key switch takes the place of element 0's switch, but its arrow starts at 41 instead of
// 32, leaving room for the key name in columns 18 to 35.
const QRect kDrumKeySwitch(5, 4, 9, 9);
const QRect kDrumKeyOutput(41, 5, 11, 7);
const QList<QRect> kCommonKnobs = {knob(346, 54), knob(363, 34), knob(363, 74), knob(387, 34), knob(387, 74)};
const QList<QRect> kSends = {knob(243, 34), knob(243, 74)};
// Drum has six knobs before the returns where the other layouts have two, and its pair at x 258
// takes over from the pair at x 243.
const QList<QRect> kDrumSends = {knob(217, 27), knob(217, 67), knob(230, 41),
                                 knob(230, 81), knob(258, 34), knob(258, 74)};

struct FlowCase
{
    const char* name;
    Type type;
    QList<QRect> sources; // where the signal enters the picture
    QList<QRect> pieces;  // the pieces the layout draws
    QList<QRect> reached; // the knobs every source must reach
};

QList<FlowCase> flowCases()
{
    // Switches and arrows are listed as pieces so that they count as solid art whatever their
    // state; an unlit arrow must not break a route.
    const QList<QRect> normalPieces = elementSwitches() + elementOutputs() + kSends + kCommonKnobs;
    const QList<QRect> drumPieces =
        QList<QRect>{kDrumKeySwitch, QRect(18, 5, 18, 8), kDrumKeyOutput} + kDrumSends + kCommonKnobs;
    const QList<QRect> inputPieces = kSends + kCommonKnobs;
    return {
        {"normal", EffectConnection::kTypeNormal, elementOutputs(), normalPieces, kSends + kCommonKnobs},
        {"drum", EffectConnection::kTypeDrum, {kDrumKeyOutput}, drumPieces, kDrumSends + kCommonKnobs},
        // The multi's own layout: what its overlay shows feeds chorus and reverb.
        {"multi common",
         EffectConnection::kTypeMultiCommon,
         {QRect(28, 7, 174, 80)},
         kCommonKnobs,
         kCommonKnobs},
        // The A/D input enters left of its insertion wiring.
        {"audio input", EffectConnection::kTypeAD, {QRect(0, 0, 64, 94)}, inputPieces, inputPieces},
        {"network input", EffectConnection::kTypeZNet, {QRect(8, 38, 209, 19)}, inputPieces, inputPieces},
        {"sample", EffectConnection::kTypeSample, {QRect(8, 38, 209, 19)}, inputPieces, inputPieces},
    };
}

TEST_F(Diagram, EveryLayoutLeadsItsInputsThroughEveryRoutingToTheSendsReturnsAndPans)
{
    for (const FlowCase& c : flowCases())
    {
        // Each routing of the insertions, then the insertions off (the straight wire).
        for (const int routing : {0, 1, 2, 3, -1})
        {
            SCOPED_TRACE(
                QStringLiteral("%1, routing %2").arg(QLatin1String(c.name)).arg(routing).toStdString());
            diagram = std::make_unique<EffectConnection>();
            diagram->setType(c.type);
            diagram->setInsertionEffectSw(routing >= 0);
            // The audio input's routings are 1 and 2.
            diagram->setEffectConnection(c.type == EffectConnection::kTypeAD && routing >= 0 ? 1 + routing % 2
                                                                                             : routing);
            const Routes routes(whole(), c.pieces);
            for (const QRect& source : c.sources)
            {
                // One fill per source serves all its targets. In normal, eight element outputs
                // times seven knobs are looked up for each routing.
                const Routes::Reached reached = routes.reached(source);
                for (const QRect& target : c.reached)
                    EXPECT_TRUE(reached.contains(target))
                        << "nothing leads from " << source.x() << "," << source.y() << " to " << target.x()
                        << "," << target.y();
            }
        }
    }
}

TEST_F(Diagram, TheInsertionWiringIsOnThePathFromTheElementsAndTheInputToTheSends)
{
    struct Case
    {
        Type type;
        QRect wiring;
        QList<QRect> sources;
        QList<QRect> pieces;
    };
    const Case cases[] = {
        {EffectConnection::kTypeNormal, kPartWiring, elementOutputs(),
         elementSwitches() + elementOutputs() + kSends + kCommonKnobs},
        {EffectConnection::kTypeAD, kInputWiring, {QRect(0, 0, 64, 94)}, kSends + kCommonKnobs},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        diagram = std::make_unique<EffectConnection>();
        diagram->setType(c.type);
        diagram->setInsertionEffectSw(true);
        diagram->setEffectConnection(1);
        QImage cut = whole();
        // The bottom right corner must be plain background, since its colour erases the wiring. It
        // also has to be the colour Routes picks as its ground, or the erased area would count as
        // art.
        const QRgb ground = cut.pixel(cut.width() - 1, cut.height() - 1);
        cut.convertTo(QImage::Format_RGB32);
        // The temporary painter is destroyed at the end of this statement, so painting is complete
        // before Routes reads the image.
        QPainter(&cut).fillRect(c.wiring, QColor(ground));
        const Routes routes(cut, c.pieces);
        for (const QRect& source : c.sources)
            EXPECT_FALSE(routes.joined(source, kSends.first())) << "a route passes by the insertion stage";
    }
}

TEST_F(Diagram, TheRoutesIntoTheInsertionsCarryTheColoursOfTheOutputArrows)
{
    // Output 0 (through) orange, 1 (insertion A) green, 2 (insertion B) blue, lit, between the element
    // outputs and the wiring of the insertions, in both layouts of a part.
    for (Type type : {EffectConnection::kTypeNormal, EffectConnection::kTypeDrum})
    {
        SCOPED_TRACE(static_cast<int>(type));
        diagram->setType(type);
        const Routes routes(whole(), {});
        // Columns 52 to 107: right after the drum arrow, which ends at 51, and right before the
        // wiring at 108. Neither can supply the colours, so they must come from the routes between
        // them.
        const QRect between(52, 0, 56, 94);
        EXPECT_TRUE(routes.shows(between, QColor(255, 102, 0)));
        EXPECT_TRUE(routes.shows(between, QColor(15, 164, 71)));
        EXPECT_TRUE(routes.shows(between, QColor(51, 113, 255)));
    }
}

TEST(DiagramArt, EachRoutingHasItsOwnWiringAndTheOverlaysAreClearOrOpaque)
{
    const auto path = [](const char* name) { return QString::fromLatin1(name); };
    const QStringList part = {path(kWire1),
                              path(":/img/editor/frul_efc_lcd_wire_2.png"),
                              path(":/img/editor/frul_efc_lcd_wire_3.png"),
                              path(kWire4),
                              path(kWire9),
                              path(kWire9Off)};
    const QStringList input = {path(kWire6), path(":/img/editor/frul_efc_lcd_wire_7.png"), path(kWire8)};
    // Pairs are compared within a family, 15 for the part and 3 for the input. Two images that
    // fail to load are both null and so equal, which makes a missing pair fail here too.
    for (const QStringList& family : {part, input})
        for (int i = 0; i < family.size(); ++i)
            for (int j = i + 1; j < family.size(); ++j)
                EXPECT_NE(QImage(family.at(i)), QImage(family.at(j)))
                    << qPrintable(family.at(i)) << " " << qPrintable(family.at(j));
    QStringList overlays = part + input;
    overlays << QStringLiteral(":/img/editor/frul_efc_lcd_wire_5.png")
             << QStringLiteral(":/img/editor/frul_efc_arw_normal.png")
             << QStringLiteral(":/img/editor/frul_efc_arw_sample.png")
             << QStringLiteral(":/img/editor/frul_efc_arw_znet.png");
    for (const QString& overlay : overlays)
    {
        // Brings the overlays to one format with plain alpha, so that the values read below are
        // comparable. A missing file stays null through the conversion and stops the test at the
        // next check.
        const QImage image = QImage(overlay).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << qPrintable(overlay);
        int art = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                const int alpha = qAlpha(image.pixel(x, y));
                EXPECT_TRUE(alpha == 0 || alpha == 255) << qPrintable(overlay) << " at " << x << "," << y;
                art += alpha == 255;
                // Leaves the whole test at the first half-transparent pixel, because a soft edge
                // would otherwise produce one failure message per pixel.
                if (alpha != 0 && alpha != 255)
                    return;
            }
        EXPECT_GT(art, 0) << qPrintable(overlay) << " carries nothing";
    }
}

} // namespace EffectConnectionTest
