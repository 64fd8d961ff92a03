/*
 * Exercises the LFO graph at two levels. Wave tables, tempo, user steps, phase and the raw wave
 * are read from bare CCommonLFO objects without parent or addresses, so their numbers depend on
 * the setters alone. Handles, dragging, hovering and resets run on a graph that the fixture binds
 * to parameters of a recording memory API. There a test stores a value and announces it, the graph
 * refreshes, and the test reads handle positions, wave points or the writes that came back.
 */
#include <QImage>

#include <gtest/gtest.h>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/CommonLFO.h"

namespace common_lfo_test
{

using widget_bench::Parameter;
using widget_bench::RecordingMemAPI;

constexpr int kElement = 17;

class LfoProbe : public CCommonLFO
{
public:
    using CCommonLFO::CCommonLFO;
    using CCommonLFO::createValueText;
};

// The lengths of the runs of equal neighbouring levels.
std::vector<int> runs(const CCommonLFO::Wave& wave)
{
    // The first sample opens the first run, so the wave must hold at least one sample. The lengths
    // add up to the size of the wave: 85, 85 and 86 cover 256 samples.
    std::vector<int> lengths{1};
    for (size_t i = 1; i < wave.size(); ++i)
    {
        if (wave[i] == wave[i - 1])
            ++lengths.back();
        else
            lengths.push_back(1);
    }
    return lengths;
}

// Members are destroyed in reverse order, so page goes first and deletes the graphs it owns while
// api and seams still exist. Keep page declared last.
class Lfo : public testing::Test
{
protected:
    void SetUp() override
    {
        // The number in the name is also the parameter number, so set(2, ...) moves the handle
        // whose address ends in kT2.
        for (int i = 0; i < 4; ++i)
            api.addParameter(QStringLiteral("kLfo/kT%1").arg(i),
                             Parameter{kElement, i, 0, 127, 0, std::nullopt, {}});
    }

    // An LFO graph of 262 x 60 (a quarter of 64 pixels per time) with the first count addresses.
    LfoProbe* graph(int count = 4, CCommonLFO::HANDLEMODE handles = CCommonLFO::k4Handle)
    {
        auto* made = new LfoProbe(&page, "lfo");
        made->resize(262, 60);
        made->setHandleCount(handles);
        QStringList list;
        for (int i = 0; i < count; ++i)
            list.append(QStringLiteral("00kLfo/kT%1").arg(i));
        made->setNamedAddress(list.join(QLatin1Char(';')));
        api.MAPI_assignServer(&page, 0);
        made->ensurePolished();
        // Drops what binding and polishing recorded, so that assertions on the records start from
        // the returned graph.
        api.clearRecords();
        return made;
    }

    // The value is stored before it is announced, so a graph that refreshes on the notification
    // finds the new value.
    void set(int param, int value)
    {
        api.setValue(kElement, param, 0, value);
        api.notify(kElement, param, 0);
    }

    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
};

struct TempoCase
{
    int index;
    float interval;
};

class LfoTempo : public Lfo, public testing::WithParamInterface<TempoCase>
{
};

TEST_P(LfoTempo, ATempoIndexGivesItsInterval)
{
    CCommonLFO lfo;
    lfo.changeTempoSpeed(GetParam().index);
    EXPECT_EQ(lfo.interval(), GetParam().interval);
    EXPECT_EQ(lfo.tempoIndex(), GetParam().index);
}

// Neighbouring indexes may share an interval, as 11 and 12 do with 4, which is why the test checks
// the stored index too. 5 and 24 are the ends of the accepted range.
INSTANTIATE_TEST_SUITE_P(Cases, LfoTempo,
                         testing::Values(TempoCase{5, 32}, TempoCase{6, 16}, TempoCase{7, 10},
                                         TempoCase{8, 8}, TempoCase{9, 6}, TempoCase{10, 5}, TempoCase{11, 4},
                                         TempoCase{12, 4}, TempoCase{13, 3}, TempoCase{14, 3},
                                         TempoCase{15, 2}, TempoCase{20, 2}, TempoCase{21, 1},
                                         TempoCase{24, 1}));

TEST_F(Lfo, TempoIndexesOutsideFiveTo24ChangeNothingAndSpeedNeedsAnAcceptedIndex)
{
    CCommonLFO lfo;
    // No tempo case yields 7, so an index accepted by mistake would show in the interval.
    lfo.changeInterval(7);
    for (int index : {0, 4, 25, -1, 1000})
    {
        lfo.changeTempoSpeed(index);
        EXPECT_EQ(lfo.interval(), 7.0f) << index;
        EXPECT_EQ(lfo.tempoIndex(), 0) << index;
    }
    // No index accepted yet: the speed stays.
    lfo.changeSpeed(true);
    EXPECT_EQ(lfo.interval(), 7.0f);
    lfo.changeTempoSpeed(6);
    lfo.changeInterval(3);
    // changeInterval replaced the 16 of index 6 by 3 but left the index stored, so changeSpeed can
    // return to 16.
    lfo.changeSpeed(true);
    EXPECT_EQ(lfo.interval(), 16.0f);
}

// A table holds one cycle in 256 samples, with levels between -256 and 256. The triangle moves 4
// per sample: 64 * 4 = 256 at its top, and -256 + 63 * 4 = -4 at sample 255, one step before the
// cycle starts again at 0.
TEST_F(Lfo, TheWaveTablesHaveTheirShapes)
{
    const CCommonLFO::Wave& triangle = *CCommonLFO::waveTable(CCommonLFO::kTriangle);
    EXPECT_EQ(triangle[0], 0);
    EXPECT_EQ(triangle[64], 256);
    EXPECT_EQ(triangle[192], -256);
    EXPECT_EQ(triangle[255], -4);
    const CCommonLFO::Wave& saw = *CCommonLFO::waveTable(CCommonLFO::kSawUp);
    EXPECT_EQ(saw[44], 44);
    // The saw skips level 45, which lets sample 255 reach the full 256.
    EXPECT_EQ(saw[45], 46);
    EXPECT_EQ(saw[255], 256);
    const CCommonLFO::Wave& trapezoid = *CCommonLFO::waveTable(CCommonLFO::kTrapezoid);
    EXPECT_EQ(trapezoid[32], 256);
    // The trapezoid moves 8 per sample: the fall starts after sample 96 and needs 64 samples to
    // reach -256 at 160. The last rise ends at -256 + 31 * 8 = -8.
    EXPECT_EQ(trapezoid[97], 248);
    EXPECT_EQ(trapezoid[160], -256);
    EXPECT_EQ(trapezoid[225], -248);
    EXPECT_EQ(trapezoid[255], -8);
    const CCommonLFO::Wave& elementSaw = *CCommonLFO::waveTable(CCommonLFO::kElementSaw);
    EXPECT_EQ(elementSaw[128], -256);
    // This saw falls by 2 per sample and wraps from -256 to 254 in the middle of the table, so it
    // ends at 254 - 126 * 2 = 2.
    EXPECT_EQ(elementSaw[129], 254);
    EXPECT_EQ(elementSaw[255], 2);
    EXPECT_EQ((*CCommonLFO::waveTable(CCommonLFO::kElementTriangle))[255], 4);
    EXPECT_EQ((*CCommonLFO::waveTable(CCommonLFO::kSquare13))[84], 256);
    // A third of 256 is 85.3, so samples 0 to 84 are high and the rest is low.
    EXPECT_EQ((*CCommonLFO::waveTable(CCommonLFO::kSquare13))[85], -256);
    const std::vector<int> random1(CCommonLFO::waveTable(CCommonLFO::kRandom1)->begin(),
                                   CCommonLFO::waveTable(CCommonLFO::kRandom1)->begin() + 8);
    EXPECT_EQ(random1, (std::vector<int>{25, 111, 183, 76, 182, 25, -22, -219}));
    const std::vector<int> random2(CCommonLFO::waveTable(CCommonLFO::kRandom2)->begin(),
                                   CCommonLFO::waveTable(CCommonLFO::kRandom2)->begin() + 8);
    EXPECT_EQ(random2, (std::vector<int>{-177, 250, -183, 76, -182, 225, -122, -219}));
    for (int level : *CCommonLFO::waveTable(CCommonLFO::kRandom2))
    {
        EXPECT_GE(level, -252);
        EXPECT_LE(level, 255);
    }
    EXPECT_EQ(CCommonLFO::waveTable(15), nullptr);
}

// Wave 1 is set before wave 3 to show that 3 is ignored with two handles and the earlier wave
// stays. With four handles the same 3 is taken directly.
TEST_F(Lfo, WithTwoHandlesChangeWaveMapsToTheElementWaves)
{
    CCommonLFO lfo;
    lfo.setHandleCount(CCommonLFO::k2Handle);
    lfo.changeWave(1);
    EXPECT_EQ(lfo.waveKind(), CCommonLFO::kElementTriangle);
    lfo.changeWave(3);
    EXPECT_EQ(lfo.waveKind(), CCommonLFO::kElementTriangle);
    lfo.changeWave(0);
    EXPECT_EQ(lfo.waveKind(), CCommonLFO::kElementSaw);
    lfo.changeWave(2);
    EXPECT_EQ(lfo.waveKind(), CCommonLFO::kSquare);
    lfo.setHandleCount(CCommonLFO::k4Handle);
    lfo.changeWave(3);
    EXPECT_EQ(lfo.waveKind(), CCommonLFO::kSawDown);
}

TEST_F(Lfo, UserStepsOfThreeAndTwelveSplitTheCycle)
{
    CCommonLFO lfo;
    lfo.changeWave(CCommonLFO::kUser);
    QList<int> values;
    // Low and high values alternate, so neighbouring steps differ in level and runs() cannot merge
    // two of them.
    for (int k = 0; k < 16; ++k)
        values.append(k % 2 == 0 ? 10 + k : 100 + k);
    lfo.userValues(values);
    lfo.userStep(1);
    EXPECT_EQ(lfo.userStepCount(), 3);
    EXPECT_EQ(runs(lfo.createUserTable()), (std::vector<int>{85, 85, 86}));
    lfo.userStep(5);
    EXPECT_EQ(lfo.userStepCount(), 12);
    // 256 / 12 is 21 with 4 left over, and the last step takes the rest: 11 * 21 + 25 = 256.
    EXPECT_EQ(runs(lfo.createUserTable()),
              (std::vector<int>{21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 25}));
    lfo.userStep(9);
    EXPECT_EQ(lfo.userStepCount(), 16);
}

TEST_F(Lfo, UserValuesMapToLevelsAndSlopesRampBetweenSteps)
{
    CCommonLFO lfo;
    QList<int> values{0, 62, 63, 64, 127};
    lfo.userValues(values);
    // Both ends reach full scale although 63 is the centre: the values below it fit (v - 64) * 4
    // and those from it upwards (v - 63) * 4.
    EXPECT_EQ(lfo.userLevels()[0], -256);
    EXPECT_EQ(lfo.userLevels()[1], -8);
    EXPECT_EQ(lfo.userLevels()[2], 0);
    EXPECT_EQ(lfo.userLevels()[3], 4);
    EXPECT_EQ(lfo.userLevels()[4], 256);

    QList<int> two{63, 127}; // levels 0 and 256
    lfo.userValues(two);
    lfo.userStep(0);
    lfo.userSlope(1); // up: the rising step ramps, the falling one steps
    CCommonLFO::Wave table = lfo.createUserTable();
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[64], 0 + 256 * 64 / 128);
    EXPECT_EQ(table[128], 256);
    EXPECT_EQ(table[255], 256);
    lfo.userSlope(3);
    table = lfo.createUserTable();
    // The last step ramps towards the first one, since the cycle repeats. Sample 192 is half way
    // from 256 back to 0, so 128.
    EXPECT_EQ(table[192], 256 + (0 - 256) * 64 / 128);
    lfo.userSlope(7);
    EXPECT_EQ(lfo.createUserTable(), CCommonLFO::Wave{});
}

// The first call arms one timer of 10 ms and the later calls join it. Once it has fired, the next
// call must arm a new one, or later changes would not be painted.
TEST_F(Lfo, UserValuesThreeTimesWithin10MsRepaintOnce)
{
    CCommonLFO lfo;
    QList<int> values{1, 2, 3};
    lfo.userValues(values);
    lfo.userValues(values);
    lfo.userValues(values);
    EXPECT_TRUE(lfo.updatePending());
    EXPECT_EQ(seams.timers.pending(), 1);
    seams.timers.advance(9);
    EXPECT_TRUE(lfo.updatePending());
    seams.timers.advance(1);
    EXPECT_FALSE(lfo.updatePending());
    EXPECT_EQ(seams.timers.pending(), 0);
    lfo.userValues(values);
    EXPECT_EQ(seams.timers.pending(), 1);
}

TEST_F(Lfo, TheHoldHandleAtItsMaximumLeavesThreeHandlesAndShowsHoldWhileDragging)
{
    LfoProbe* made = graph();
    set(0, 20);
    set(1, 20);
    set(2, 120);
    set(3, 20);
    ASSERT_EQ(made->points().size(), 4);
    made->waveLine();
    const QPoint hold(made->points().at(2).xPos, made->points().at(2).yPos);
    widget_bench::press(made, hold);
    ASSERT_EQ(made->dragIndex(), 2);
    // The drag moves one value per pixel, so this gives 123 and the handle is still short of its
    // maximum. The next move adds 7 pixels, and 130 is held at 127.
    widget_bench::move(made, hold + QPoint(3, 0));
    EXPECT_EQ(made->points().size(), 4);
    widget_bench::move(made, hold + QPoint(10, 0));
    EXPECT_EQ(api.value(kElement, 2, 0), 127);
    EXPECT_EQ(made->points().size(), 3);
    EXPECT_EQ(made->handleCount(), CCommonLFO::k3Handle);
    ASSERT_TRUE(made->isDragging());
    QString text;
    made->createValueText(made->points().at(2), text);
    EXPECT_EQ(text, QStringLiteral("HOLD"));
    // The wave runs to the right edge.
    EXPECT_GE(made->waveLine().last().x(), 261);
    // Moves count from the last pointer position and not from the press, so the drag goes on from
    // 127 and the fourth handle returns.
    widget_bench::move(made, hold + QPoint(-2, 0));
    EXPECT_EQ(made->points().size(), 4);
    text.clear();
    made->createValueText(made->points().at(2), text);
    EXPECT_EQ(text, QStringLiteral("115")); // 127 moved by -12 pixels since the last position
    widget_bench::release(made, hold + QPoint(-2, 0));
    text.clear();
    made->createValueText(made->points().at(2), text);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(Lfo, AResetBringsTheFadeOutHandleBackAndWritesEveryDefault)
{
    // Registers kT2 again with default 30, so that the value after the reset differs from 0 and
    // from 127.
    api.addParameter(QStringLiteral("kLfo/kT2"), Parameter{kElement, 2, 0, 127, 30, std::nullopt, {}});
    LfoProbe* made = graph();
    set(2, 127);
    ASSERT_EQ(made->points().size(), 3);
    api.clearRecords();
    made->process(nullptr, kProxyReset, 0);
    EXPECT_EQ(made->points().size(), 4);
    std::vector<int> params;
    for (const widget_bench::Write& write : api.writes())
        params.push_back(write.param);
    // The parameter whose handle is left out at 127 must be written as well, and the writes follow
    // the handle order.
    EXPECT_EQ(params, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(api.value(kElement, 2, 0), 30);
}

TEST_F(Lfo, TheInformationDisplayNamesTheHoveredHandlesTime)
{
    LfoProbe* made = graph();
    set(1, 64);
    set(2, 60);
    made->waveLine();
    const GraphPoint fadeIn = made->points().at(1);
    widget_bench::move(made, QPoint(fadeIn.xPos, fadeIn.yPos), Qt::NoButton);
    ASSERT_EQ(made->hoverIndex(), 1);
    // While a handle is hovered the list shrinks from the four bound addresses to that handle's
    // own.
    const QList<IMemAPI::TSingleAddress*> addresses = made->getAddressList();
    ASSERT_EQ(addresses.size(), 1);
    EXPECT_EQ(addresses.at(0)->param, 1);
    // Hovering alone shows no value text.
    QString text;
    made->createValueText(fadeIn, text);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(Lfo, TheDelayDropsTheWaveAndTheFadeInStartsAtTheCentre)
{
    LfoProbe* made = graph();
    made->changeWave(CCommonLFO::kSquare);
    set(0, 40); // 2 + 64 * 40 / 127 = 22
    set(1, 127);
    set(2, 10);
    set(3, 127);
    const QPolygon line = made->waveLine();
    ASSERT_FALSE(line.isEmpty());
    // The fade in begins with no height, so the line starts at the centre of the 60 pixels
    // although the square itself starts high.
    EXPECT_EQ(line.first(), QPoint(22, 30));
    // Half way through the fade in the square reaches half its height.
    for (const QPoint& p : line)
    {
        if (p.x() == 22 + 32)
        {
            // Level 256 is drawn 20 pixels above the centre, and the fade in is 64 pixels long.
            // After 32 pixels the height is 10.
            EXPECT_EQ(p.y(), 30 - 10);
        }
    }
    // The fade out ends at the centre, on the last handle.
    const int end = made->points().at(3).xPos;
    EXPECT_LE(line.last().x(), end);
    EXPECT_GE(line.last().x(), end - 1);
}

TEST_F(Lfo, WithPhase127TheSquareStartsWithOneHighSampleThen128Low)
{
    CCommonLFO lfo;
    lfo.changeWave(CCommonLFO::kSquare);
    // Phase 3 starts the cycle at sample 127, the last high one of the square, so one high sample
    // is left before the low half.
    lfo.changePhase(3);
    const CCommonLFO::Wave samples = lfo.waveSamples();
    EXPECT_EQ(samples[0], 256);
    std::vector<int> lengths = runs(samples);
    ASSERT_GE(lengths.size(), 3u);
    EXPECT_EQ(lengths[0], 1);
    EXPECT_EQ(lengths[1], 128);
    EXPECT_EQ(samples[1], -256);
}

TEST_F(Lfo, SquareEdgesAreVerticalAndPlayModeOneHoldsTheFirstLevelAfterACycle)
{
    CCommonLFO lfo;
    lfo.resize(600, 60);
    lfo.changeWave(CCommonLFO::kSquare);
    QPolygon line = lfo.rawWave();
    int vertical = 0;
    // A full swing from -256 to 256 is 40 pixels. With 256 pixels per cycle, 598 pixels hold four
    // edges.
    for (int i = 1; i < line.size(); ++i)
        if (line[i].x() == line[i - 1].x() && std::abs(line[i].y() - line[i - 1].y()) == 40)
            ++vertical;
    EXPECT_GE(vertical, 4);

    lfo.changeWave(CCommonLFO::kTriangle);
    lfo.changePhase(1); // starts at its top, 256
    // Starting at the top makes the held level 256, which cannot be mistaken for the centre line.
    lfo.changePlaymode(1);
    line = lfo.rawWave();
    for (const QPoint& p : line)
    {
        if (p.x() > 2 + 256)
        {
            ASSERT_EQ(p.y(), 30 - 20) << p.x();
        }
    }
    EXPECT_GE(line.last().x(), 599);
}

TEST_F(Lfo, AnIntervalOf32DrawsACycleIn16Pixels)
{
    CCommonLFO lfo;
    lfo.resize(200, 60);
    lfo.changeWave(CCommonLFO::kSawUp);
    lfo.changeTempoSpeed(5);
    const QPolygon line = lfo.rawWave();
    // The saw falls back to 0 at the start of every cycle: x = 2, 18, 34, ...
    std::vector<int> starts;
    // y grows downwards, so a drop of the saw is a jump to a larger y. The saw spans 20 pixels,
    // which puts 10 between its fall and its small steps upwards. The cycle that opens the line
    // has no drop before it.
    for (int i = 1; i < line.size(); ++i)
        if (line[i].y() > line[i - 1].y() + 10)
            starts.push_back(line[i].x());
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts[1] - starts[0], 16);
    EXPECT_EQ(starts[2] - starts[1], 16);
}

TEST_F(Lfo, FewerAddressesThanHandlesLeaveTheMissingHandlesOut)
{
    LfoProbe* made = graph(2, CCommonLFO::k4Handle);
    EXPECT_EQ(made->points().size(), 2);
    made->changeWave(CCommonLFO::kTriangle);
    made->updateErasePixmap();
    made->flushErasePixmap(true);
    EXPECT_FALSE(made->waveLine().isEmpty());
    // Both graphs share the page, so the change of kT2 below is announced while a graph without
    // that address is alive too.
    LfoProbe* three = graph(3, CCommonLFO::k4Handle);
    set(2, 30);
    EXPECT_EQ(three->points().size(), 3);
}

} // namespace common_lfo_test
