// The measurement recorder: switches, record area growth, start and stop records, reports and reading.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../evtsrv/tests/EvtTestSupport.h"
#include "utilsrv/Measure.h"

namespace measure_test
{

namespace
{

using namespace UtilSrv;

struct Record
{
    std::string name;
    Measure::_MeasureInfo info;
};

// Splits a record area: name, terminating zero, 56 bytes of info.
std::vector<Record> records(const Measure& recorder)
{
    // An empty name still takes its zero byte, so the records of start and stop are 57 bytes long.
    // Nothing here checks for a cut record: the area must hold whole records up to getUsedSize().
    std::vector<Record> out;
    const unsigned char* area = recorder.getArea();
    std::size_t at = 0;
    while (at < recorder.getUsedSize())
    {
        Record record;
        record.name = reinterpret_cast<const char*>(area + at);
        at += record.name.size() + 1;
        // The info follows the name without padding and may lie at any address, so it is copied
        // out bytewise instead of being read through a cast pointer.
        std::memcpy(&record.info, area + at, 56);
        at += 56;
        out.push_back(record);
    }
    return out;
}

// Keeps every block handed to it.
class Reader : public Measure
{
public:
    using Measure::Measure;
    struct Block
    {
        std::uint64_t ticksPerSecond;
        std::vector<std::string> names;
        std::vector<std::uint32_t> types;
    };
    // Copies what it is given, since the vectors belong to the caller, and adds one Block per call
    // in call order. Names and types stay parallel: index i of both describes the same record. The
    // three unnamed values are ignored.
    void processMeasureData(std::uint64_t&, std::int64_t&, std::int64_t&, std::uint64_t& ticksPerSecond,
                            std::vector<std::string>& names, std::vector<_MeasureInfo>& infos) override
    {
        Block block{ticksPerSecond, names, {}};
        for (const _MeasureInfo& info : infos)
            block.types.push_back(info.infoType);
        blocks.push_back(block);
    }
    std::vector<Block> blocks;
};

class MeasureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so the template must be a writable
        // array.
        char folder[] = "/tmp/measure_test_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        directory = folder;
        report = directory + "/report.dat";
        env.set("MEASURE_MEMORY_SIZE", nullptr);
        env.set("MEASURE_MEMORY_EXPAND_SIZE", nullptr);
        env.set("MEASURE_DEBUG", nullptr);
        env.set("MEASURE_REPORT_FILE", report.c_str());
    }
    // rmdir removes only an empty directory, so the report has to go first; unlink simply fails
    // when a test left no report.
    void TearDown() override
    {
        ::unlink(report.c_str());
        ::rmdir(directory.c_str());
    }
    bool reportExists() const { return ::access(report.c_str(), F_OK) == 0; }

    EvtTest::ScopedEnv env;
    std::string directory;
    std::string report;
};

// The inner scope ends the recorder's life before the report is looked for, because reports are
// written on destruction.
TEST_F(MeasureTest, WithoutAMemorySizeNothingIsRecordedOrWritten)
{
    {
        Measure recorder;
        EXPECT_FALSE(recorder.hasArea());
        recorder.check(1, "point");
        recorder.start();
        recorder.stop();
        EXPECT_EQ(recorder.getRecordCount(), 0u);
    }
    EXPECT_FALSE(reportExists());
}

TEST_F(MeasureTest, TheAreaGrowsInStepsOfTheMemorySizeWithoutAnExpandSize)
{
    env.set("MEASURE_MEMORY_SIZE", "1000");
    Measure recorder;
    EXPECT_EQ(recorder.getCapacity(), 1000u);
    EXPECT_EQ(recorder.getExpandSize(), 1000u);
    // Each record of a one-letter name takes 58 bytes; the area grows when a record would reach its end.
    for (int i = 0; i < 17; ++i)
        recorder.check(1, "x");
    // 17 records take 986 bytes and still fit. The 18th would bring the used size to 1044, so the
    // area grows to 2000.
    EXPECT_EQ(recorder.getCapacity(), 1000u);
    recorder.check(1, "x");
    EXPECT_EQ(recorder.getCapacity(), 2000u);
    EXPECT_EQ(recorder.getGrowthCount(), 1u);
    // 34 records take 1972 bytes, so only the last of these 17, the 35th in all, would pass 2000
    // (2030 bytes) and forces the second growth.
    for (int i = 0; i < 17; ++i)
        recorder.check(1, "x");
    EXPECT_EQ(recorder.getCapacity(), 3000u);
    EXPECT_EQ(recorder.getRecordCount(), 35u);
}

TEST_F(MeasureTest, ARecordTooLongForOneGrowthStepIsDropped)
{
    env.set("MEASURE_MEMORY_SIZE", "1000");
    env.set("MEASURE_MEMORY_EXPAND_SIZE", "500");
    Measure recorder;
    // The record needs 1500 + 1 + 56 = 1557 bytes, but one step of 500 only brings the area to
    // 1500. The capacity stays at 1000 and the recorder goes on to accept shorter records.
    const std::string longName(1500, 'n');
    recorder.check(1, longName.c_str());
    EXPECT_EQ(recorder.getRecordCount(), 0u);
    EXPECT_EQ(recorder.getCapacity(), 1000u);
    recorder.check(2, "short");
    ASSERT_EQ(recorder.getRecordCount(), 1u);
    EXPECT_EQ(records(recorder)[0].name, "short");
    EXPECT_EQ(records(recorder)[0].info.infoType, 2u);
}

TEST_F(MeasureTest, NestedStartsAndStopsWriteTheirTypesWithDebug)
{
    env.set("MEASURE_MEMORY_SIZE", "4096");
    env.set("MEASURE_DEBUG", "ON");
    ::testing::internal::CaptureStdout();
    // Held by pointer so that the destructor, which prints a message of its own, can be run inside
    // a capture at the end.
    auto recorder = std::make_unique<Measure>();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Measure class uses ...\n    memory size [ initial: 4096 bytes / expand: 4096 bytes ]\n"
                   "    report file [ " +
                       report + " ]\n");

    recorder->start();
    recorder->start();
    recorder->stop();
    recorder->stop();
    recorder->check(9, "mark");
    const std::vector<Record> written = records(*recorder);
    ASSERT_EQ(written.size(), 5u);
    // The outermost start and stop write 4 and 5, the nested pair 6 and 7; check writes the type
    // it was passed.
    const std::uint32_t expectedTypes[] = {4, 6, 7, 5, 9};
    // Stops before the fifth record, whose fields are used differently: start and stop put the
    // process id in seconds and leave processId 0, while check puts it in processId.
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(written[i].info.infoType, expectedTypes[i]);
        EXPECT_EQ(written[i].name, "");
        EXPECT_EQ(written[i].info.seconds, static_cast<std::uint64_t>(getpid()));
        EXPECT_EQ(written[i].info.processId, 0u);
        EXPECT_EQ(written[i].info.ticks, 0u);
    }
    EXPECT_EQ(written[4].info.infoType, 9u);
    EXPECT_EQ(written[4].info.processId, static_cast<std::uint32_t>(getpid()));
    EXPECT_GT(written[4].info.seconds, 1600000000u);

    // A start after the count went back to 0 is an outermost start again.
    recorder->start();
    EXPECT_EQ(records(*recorder).back().info.infoType, 4u);

    ::testing::internal::CaptureStdout();
    recorder.reset();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Measure class generate a report file.\n");
}

// Stdout is captured around the recorder's whole life to swallow its debug messages; the error
// goes to stderr and has its own capture.
TEST_F(MeasureTest, StopWithoutStartIsReportedAndWritesNothing)
{
    env.set("MEASURE_MEMORY_SIZE", "1000");
    env.set("MEASURE_DEBUG", "ON");
    ::testing::internal::CaptureStdout();
    {
        Measure recorder;
        ::testing::internal::CaptureStderr();
        recorder.stop();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Measure::stop:: can't find SchedInfo.\n");
        EXPECT_EQ(recorder.getRecordCount(), 0u);
    }
    (void)::testing::internal::GetCapturedStdout();
}

TEST_F(MeasureTest, EachRecorderAppendsOneBlockAndTheReaderHandsThemOver)
{
    env.set("MEASURE_MEMORY_SIZE", "1000");
    // A umask would clear bits from the mode of a new file. It stays 0 until both destructors have
    // written, so the 0644 below is the mode the recorder asked for.
    const mode_t mask = ::umask(0);
    {
        Measure first;
        Measure second; // built before the first writes: it removes nothing
        first.check(1, "alpha");
        first.check(2, "beta");
        second.check(3, "gamma");
    }
    ::umask(mask);
    struct stat status
    {
    };
    ASSERT_EQ(::stat(report.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    // Two blocks of five 8-byte values and their records; the second block was written first.
    EXPECT_EQ(status.st_size, 2 * 40 + (6 + 56) + (5 + 56) + (6 + 56));

    // A recorder built from a path has no area although the memory size is still set, and building
    // it leaves the report in place to be read.
    Reader reader(report.c_str());
    EXPECT_FALSE(reader.hasArea());
    reader.loadMeasureData();
    ASSERT_EQ(reader.blocks.size(), 2u);
    EXPECT_EQ(reader.blocks[0].names, std::vector<std::string>{"gamma"});
    EXPECT_EQ(reader.blocks[1].names, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(reader.blocks[1].types, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(reader.blocks[1].ticksPerSecond, static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK)));

    // A new recorder with an area starts a new report.
    {
        Measure third;
        EXPECT_TRUE(third.isReportRemoved());
        // Checked while third is alive, before its destructor can write a new report.
        EXPECT_FALSE(reportExists());
    }
}

TEST_F(MeasureTest, AReportCutInsideARecordEndsWithAFormatErrorAfterTheWholeBlocks)
{
    env.set("MEASURE_MEMORY_SIZE", "1000");
    {
        Measure first;
        Measure second;
        first.check(1, "alpha");
        second.check(3, "gamma");
    }
    struct stat status
    {
    };
    ASSERT_EQ(::stat(report.c_str(), &status), 0);
    // first is destroyed last, so its block ends the file. The 2 * (40 + 62) = 204 bytes are cut
    // to 184, which leaves 36 of the 56 info bytes of alpha.
    ASSERT_EQ(::truncate(report.c_str(), status.st_size - 20), 0);

    Reader reader(report.c_str());
    ::testing::internal::CaptureStderr();
    reader.loadMeasureData();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Measure::loadMeasureData:: data format error.\n");
    // The cut block is not handed over at all, not even with the name that is still whole.
    ASSERT_EQ(reader.blocks.size(), 1u);
    EXPECT_EQ(reader.blocks[0].names, std::vector<std::string>{"gamma"});
}

TEST_F(MeasureTest, AMissingReportIsReportedOnReading)
{
    Reader reader(report.c_str());
    ::testing::internal::CaptureStderr();
    reader.loadMeasureData();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Measure::loadMeasureData:: can't open report file. [" + report +
                  "/No such file or directory]\n");
    EXPECT_TRUE(reader.blocks.empty());
}

} // namespace

} // namespace measure_test
