/*
 * Checks the envelope graph widget by feeding it parameter values and reading back handle
 * positions, notifiers and drawn pixels. The Envelope fixture fills a recording parameter
 * interface with ten parameters, graph() builds a widget bound to the first few of them, and set()
 * changes a value and announces it. look() then redraws and at() reads where a handle ended up, so
 * tests that need positions call look() first. The mouse tests run the other way: they drag or
 * hover over a handle and check which parameters were written or listed.
 */
#include <QImage>

#include <gtest/gtest.h>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/EnvelopeEdit.h"

namespace envelope_edit_test
{

using widget_bench::Parameter;
using widget_bench::pixel;
using widget_bench::RecordingMemAPI;

constexpr int kElement = 14;
const QColor kHandle(0xe0, 0x60, 0x20);
const QColor kLine(0x00, 0x00, 0xff);

// Addresses A0 .. A(count - 1), each a parameter of 0 .. 127 (A9 the amplitude graph's half-damper switch).
QString addresses(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("00kEnv/kA%1").arg(i));
    return list.join(QLatin1Char(';'));
}

class Envelope : public testing::Test
{
protected:
    void SetUp() override
    {
        // Parameter number i belongs to address Ai, so a number in an expectation can be read as
        // an address index.
        for (int i = 0; i < 10; ++i)
            api.addParameter(QStringLiteral("kEnv/kA%1").arg(i),
                             Parameter{kElement, i, 0, 127, 0, std::nullopt, {}});
    }

    CEnvelopeEdit* graph(CEnvelopeEdit::EnvType type, int count, QSize size = {300, 100})
    {
        // The type goes in before the addresses because the role of A9 is settled when the
        // addresses are set: with kAmplitude already chosen amplitudeKindNotifier() is non-null,
        // while choosing kAmplitude afterwards leaves it null. The records are cleared last, so
        // that nothing recorded during set-up reaches a test.
        auto* made = new CEnvelopeEdit(&page, "envelope");
        made->resize(size);
        made->setHandleColor(kHandle);
        made->setShowHideHandle(true);
        made->setLineColor(kLine);
        made->setEnvelopeType(type);
        made->setNamedAddress(addresses(count));
        api.MAPI_assignServer(&page, 0);
        made->ensurePolished();
        api.clearRecords();
        return made;
    }

    void set(int address, int value)
    {
        // Storing and announcing are separate calls. The tests change values after graph() has
        // bound the widget, so it has to be told.
        api.setValue(kElement, address, 0, value);
        api.notify(kElement, address, 0);
    }

    static QImage look(CEnvelopeEdit* made)
    {
        made->updateErasePixmap();
        made->flushErasePixmap(true);
        return made->doubleBufferPixmap().toImage();
    }

    static QPoint at(const CEnvelopeEdit* made, int handle)
    {
        const GraphPoint& point = made->points().at(handle);
        return {point.xPos, point.yPos};
    }

    // Members are destroyed in reverse order, so page goes first and takes its child widgets with
    // it while api and seams still exist. Keep page last.
    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
};

TEST_F(Envelope, APitchGraphOfHeight100PutsTheLowestLevelAt96AndTheHighestAt2)
{
    CEnvelopeEdit* made = graph(CEnvelopeEdit::kPitchFilter, 10);
    ASSERT_EQ(made->points().size(), 5);
    set(1, 0);   // hold level
    set(2, 127); // attack time
    set(3, 127); // attack level
    const QImage image = look(made);
    EXPECT_EQ(at(made, 0), QPoint(2, 96));
    EXPECT_EQ(at(made, 1), QPoint(52, 2));
    // The handle's square runs from two pixels left of and above its point to three pixels right
    // of and below it: for (2, 96) the corners are (0, 94) and (5, 99).
    EXPECT_EQ(pixel(image, 0, 94), kHandle);
    EXPECT_EQ(pixel(image, 5, 99), kHandle);
    EXPECT_EQ(pixel(image, 2, 96), QColor(0, 0, 0));
    EXPECT_EQ(pixel(image, 50, 0), kHandle);
    EXPECT_EQ(pixel(image, 55, 5), kHandle);
    EXPECT_EQ(pixel(image, 52, 2), QColor(0, 0, 0));
}

TEST_F(Envelope, DecayTwoAndReleaseAreSeparatedBy45PixelsOfSustain)
{
    CEnvelopeEdit* made = graph(CEnvelopeEdit::kPitchFilterDefault, 10);
    set(6, 127); // decay 2 time
    set(7, 64);  // decay 2 level
    // The other times are 0, so decay 2 alone moves its handle 50 pixels, from x 2 to 52, and the
    // release handle follows at 97. The probe at x 77 lies between both handle squares and meets
    // the line itself.
    const QImage image = look(made);
    const QPoint decay2 = at(made, 3);
    EXPECT_EQ(decay2.x(), 52);
    EXPECT_EQ(at(made, 4).x() - decay2.x(), 45);
    EXPECT_EQ(pixel(image, decay2.x() + 25, decay2.y()), kLine);
    // The release level is held to the right edge.
    EXPECT_EQ(pixel(image, 298, at(made, 4).y()), kLine);
}

TEST_F(Envelope, TheHalfDamperSwitchAddsASixthHandleAndAShadedTriangle)
{
    CEnvelopeEdit* made = graph(CEnvelopeEdit::kAmplitude, 10);
    made->setAlpha(200);
    ASSERT_NE(made->amplitudeKindNotifier(), nullptr);
    set(6, 127); // decay 2 level: top
    set(7, 127); // release time: a whole segment
    EXPECT_EQ(made->envelopeType(), CEnvelopeEdit::kAmplitude);
    EXPECT_EQ(made->points().size(), 5);
    // Sustain end at 2 + 45; the triangle (47, 2), (109, 96), (47, 96).
    const QPoint inside(57, 80);
    // At y 80 the slanted edge is at 47 + 62 x 78 / 94, about x 98, so the probe is well inside
    // the triangle and clear of the handle squares.
    EXPECT_EQ(pixel(look(made), inside.x(), inside.y()).alpha(), 0);

    set(9, 1);
    EXPECT_EQ(made->envelopeType(), CEnvelopeEdit::kAmplitudeHalfDamper);
    ASSERT_EQ(made->points().size(), 6);
    const QImage image = look(made);
    // Handle 5 takes its time from A8, still 0, and so stays at the sustain end, while release
    // time 127 carries handle 4 on by 62 pixels.
    EXPECT_EQ(at(made, 4), QPoint(109, 96));
    EXPECT_EQ(at(made, 5), QPoint(47, 96));
    const QColor shade = pixel(image, inside.x(), inside.y());
    EXPECT_EQ(shade.alpha(), 200);
    EXPECT_EQ(shade.red(), 0);
    EXPECT_GT(shade.blue(), 190);

    set(9, 0);
    EXPECT_EQ(made->points().size(), 5);
}

TEST_F(Envelope, ADrumGraphWithItsLastTimeAtMaximumHoldsTheDecayLevelToTheEdge)
{
    CEnvelopeEdit* made = graph(CEnvelopeEdit::kDrumAmplitude, 6);
    ASSERT_EQ(made->points().size(), 3);
    set(4, 64); // decay 1 level
    // A5 is still 0 here, so the level line does not reach column 297; the second look, with A5 at
    // 127, finds it there.
    QImage image = look(made);
    const int level = at(made, 1).y();
    EXPECT_EQ(at(made, 0).y(), 2);
    EXPECT_EQ(at(made, 2).y(), 96);
    EXPECT_EQ(pixel(image, 297, level).alpha(), 0);
    set(5, 127);
    image = look(made);
    EXPECT_EQ(pixel(image, 297, level), kLine);
}

TEST_F(Envelope, ADrumGraphOfFiveAddressesHasNoHandles)
{
    // One address fewer than the drum graph above gives no handles at all, not a shorter set.
    CEnvelopeEdit* made = graph(CEnvelopeEdit::kDrumAmplitude, 5);
    EXPECT_TRUE(made->points().isEmpty());
}

TEST_F(Envelope, AmplitudeSetAfterTheAddressesTreatsAllTenAsOrdinary)
{
    CEnvelopeEdit* made = graph(CEnvelopeEdit::kPitchFilter, 10);
    made->setEnvelopeType(CEnvelopeEdit::kAmplitude);
    EXPECT_EQ(made->amplitudeKindNotifier(), nullptr);
    ASSERT_EQ(made->points().size(), 5);
    // The last handle pairs the release time with the sustain time.
    const QList<CSimpleNotifier*> notifiers = made->getSimpleNotifireList();
    EXPECT_EQ(made->points().at(4).xNotifier, notifiers.at(7));
    EXPECT_EQ(made->points().at(4).yNotifier, notifiers.at(8));
    set(9, 1);
    EXPECT_EQ(made->envelopeType(), CEnvelopeEdit::kAmplitude);
}

TEST_F(Envelope, DraggingAReleaseHandleWritesItsTimeOnly)
{
    CEnvelopeEdit* made = graph(CEnvelopeEdit::kPitchFilter, 10);
    set(8, 10);
    set(9, 50);
    look(made);
    const QPoint release = at(made, 4);
    widget_bench::press(made, release);
    ASSERT_EQ(made->dragIndex(), 4);
    // A drag counts one value step per pixel instead of inverting the drawn scale: 5 right takes
    // A8 from 10 to 15 and 3 up takes A9 from 50 to 53, although 127 level steps span just 94
    // pixels.
    widget_bench::move(made, release + QPoint(5, -3));
    widget_bench::release(made, release + QPoint(5, -3));
    EXPECT_EQ(api.value(kElement, 8, 0), 15);
    EXPECT_EQ(api.value(kElement, 9, 0), 53);
}

struct InformationCase
{
    CEnvelopeEdit::EnvType type;
    int count;
    int handle;
    // Parameter numbers expected from getAddressList() while the handle is hovered, in list order.
    std::vector<int> params;
};

class EnvelopeInformation : public Envelope, public testing::WithParamInterface<InformationCase>
{
};

TEST_P(EnvelopeInformation, TheHoveredHandleNamesItsParameters)
{
    CEnvelopeEdit* made = graph(GetParam().type, GetParam().count);
    // Handles apart: every time at a different value.
    for (int i = 0; i < 9; ++i)
        set(i, 12 * i + 5);
    set(9, GetParam().type == CEnvelopeEdit::kAmplitude ? 1 : 50);
    // A9 is 1 for the amplitude cases because handle 5 exists only while the switch is on.
    look(made);
    const QPoint handle = at(made, GetParam().handle);
    widget_bench::move(made, handle, Qt::NoButton);
    ASSERT_EQ(made->hoverIndex(), GetParam().handle);
    std::vector<int> params;
    for (IMemAPI::TSingleAddress* address : made->getAddressList())
        params.push_back(address->param);
    EXPECT_EQ(params, GetParam().params);
}

// Handle 2 has A4 and A5 on the pitch graph but A3 and A4 on the amplitude graph, whose first
// handle has a time and no level, which shifts the later pairs down by one.
INSTANTIATE_TEST_SUITE_P(Cases, EnvelopeInformation,
                         testing::Values(InformationCase{CEnvelopeEdit::kPitchFilter, 10, 2, {4, 5}},
                                         InformationCase{CEnvelopeEdit::kAmplitude, 10, 0, {0}},
                                         InformationCase{CEnvelopeEdit::kAmplitude, 10, 2, {3, 4}},
                                         InformationCase{CEnvelopeEdit::kAmplitude, 10, 5, {8}},
                                         InformationCase{CEnvelopeEdit::kDrumAmplitude, 6, 1, {3, 4}}));

} // namespace envelope_edit_test
