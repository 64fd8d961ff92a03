// The system jobs: the stored system settings come back node for node, a missing or damaged system file
// leaves the initial system, and the click voice follows the loaded click type.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "JobsTestSupport.h"
#include "cma/SystemModel.h"
#include "contsrv/DataFile.h"
#include "jobs/SystemJobs.h"
#include "jstd/JDebug.h"

namespace system_jobs_test
{

using namespace JobsTest;

namespace
{

constexpr unsigned int Void = 0x00100000;
constexpr unsigned int Success = 0x00100001;
constexpr unsigned int OpenContentsError = 0x80110000;
// Sequencer "Click Type"; utility "Mode Edit".
constexpr unsigned short clickType = 3;
constexpr unsigned short modeEditLeaf = 0;

// A system reflect that notes the click voices it is asked to load instead of loading them.
class WatchedReflect : public CMA::SystemReflect
{
public:
    using CMA::SystemReflect::SystemReflect;
    std::vector<std::pair<unsigned int, unsigned short>> clicks;

protected:
    void reflectClickVoice(unsigned int content, unsigned short part) override
    {
        clicks.emplace_back(content, part);
    }
};

} // namespace

class SystemJobs : public ToolBoxTest
{
protected:
    SystemJobs()
    {
        startContentServer();
        JSTD::JDebug::setErrorMode(true);
    }

    CMA::SystemParameterModel& system() { return *core.system(); }
    unsigned char modeEdit() { return get8(additional().utility.param8, modeEditLeaf); }

    // Every node of the system model in the order a system block holds them.
    std::vector<Bytes> images()
    {
        CMA::SystemParameterModel& s = system();
        std::vector<Bytes> out{imageOf(s.system)};
        for (unsigned short i = 0; i < 2; ++i)
            out.push_back(imageOf(*s.audioInputPart(i)));
        out.push_back(imageOf(s.adInsertion));
        out.push_back(imageOf(s.masterEq));
        out.push_back(imageOf(s.masterEffect));
        for (unsigned short i = 0; i < 8; ++i)
            out.push_back(imageOf(*s.microTuning(i)));
        out.push_back(imageOf(s.sequencer));
        for (unsigned short i = 0; i < 3; ++i)
            out.push_back(imageOf(*s.quickSetup(i)));
        out.push_back(imageOf(s.remote));
        return out;
    }

    // Leaves of several nodes away from their initial values.
    void editSystem()
    {
        CMA::SystemParameterModel& s = system();
        set8(s.system.param8, 0, 5);
        set8(s.audioInputPart(1)->param8, 0, 1);
        set8(s.masterEq.param8, 1, 20);
        set8(s.microTuning(7)->param8, 3, 70);
        set8(s.sequencer.param8, clickType, 4);
        set8(s.quickSetup(2)->param8, 0, 0);
        set8(s.remote.param8, 0, 1);
    }

    std::string systemPath()
    {
        ContSrv::DataFile* file =
            tools->openContentDataFile(ContSrv::ContType_System, 0, ContSrv::OpenMode_Read);
        std::string path = file != nullptr ? file->getPath() : std::string();
        tools->closeContentDataFile(file);
        return path;
    }

    // The stored system block's payload.
    Bytes storedPayload()
    {
        Bytes out;
        ContSrv::DataFile* file =
            tools->openContentDataFile(ContSrv::ContType_System, 0, ContSrv::OpenMode_Read);
        if (ContSrv::Data* data = tools->catchContentData(file))
        {
            out = payloadOf(*data);
            (void)tools->releaseContentData(file, data);
        }
        tools->closeContentDataFile(file);
        return out;
    }

    void storePayload(const Bytes& payload)
    {
        auto block = newBlock();
        if (!payload.empty())
            (void)block->write(payload.data(), static_cast<unsigned int>(payload.size()));
        ASSERT_EQ(tools->storeBlock(ContSrv::ContType_System, 0, *block), Success);
    }

    // Runs the load with its error report captured.
    std::string reflect(WatchedReflect& job, const std::string& path)
    {
        ::testing::internal::CaptureStderr();
        job.reflectSystemContents(path.c_str());
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(SystemJobs, AStoreThenALoadRestoresEveryNodeInOrder)
{
    editSystem();
    set8(additional().utility.param8, modeEditLeaf, 1);
    const std::vector<Bytes> edited = images();
    CMA::SystemStore store(tools.get());
    ASSERT_EQ(store.execEvent(nullptr, nullptr), Success);
    EXPECT_EQ(modeEdit(), 0);
    EXPECT_EQ(bridge.messages(),
              (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x07, 0xF7}}));

    // The block: each node as a length word and its image, nothing in between and nothing after.
    Bytes expected;
    for (const Bytes& image : edited)
    {
        const std::size_t n = image.size();
        expected.insert(expected.end(),
                        {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                         static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)});
        expected.insert(expected.end(), image.begin(), image.end());
    }
    EXPECT_EQ(storedPayload(), expected);

    system().initialize(true);
    set8(additional().utility.param8, modeEditLeaf, 1);
    WatchedReflect job(tools.get());
    EXPECT_EQ(reflect(job, systemPath()), "");
    EXPECT_EQ(images(), edited);
    EXPECT_EQ(modeEdit(), 0);
    // "Click Type" 4: the click voice 0xFF0004 into the metronome part.
    EXPECT_EQ(job.clicks, (std::vector<std::pair<unsigned int, unsigned short>>{{0xFF0004, 16}}));
}

TEST_F(SystemJobs, AMissingFileLeavesTheInitialSystem)
{
    editSystem();
    set8(additional().utility.param8, modeEditLeaf, 1);
    WatchedReflect job(tools.get());
    const std::string path = "/jobs-test/no-such-system.sys";
    EXPECT_EQ(reflect(job, path), "The specified system file doesn't open it. ( path=" + path + " )\n");
    system().initialize(true);
    const std::vector<Bytes> initial = images();
    editSystem();
    (void)reflect(job, path);
    EXPECT_EQ(images(), initial);
    EXPECT_EQ(modeEdit(), 0);
    // The initial click type is 0.
    EXPECT_EQ(job.clicks.back(), (std::pair<unsigned int, unsigned short>{0xFF0000, 16}));
}

// Damaged system blocks, made from a good one: each counts as unreadable.
struct DamageRow
{
    const char* name;
    // Changes the good payload.
    void (*damage)(Bytes& payload, unsigned int firstLength);
};

class DamagedSystem : public SystemJobs, public ::testing::WithParamInterface<DamageRow>
{
};

TEST_P(DamagedSystem, IsLoadedAsAMissingOne)
{
    editSystem();
    CMA::SystemStore store(tools.get());
    ASSERT_EQ(store.execEvent(nullptr, nullptr), Success);
    Bytes payload = storedPayload();
    const unsigned int firstLength = static_cast<unsigned int>(imageOf(system().system).size());
    GetParam().damage(payload, firstLength);
    storePayload(payload);

    system().initialize(true);
    const std::vector<Bytes> initial = images();
    editSystem();
    set8(additional().utility.param8, modeEditLeaf, 1);
    WatchedReflect job(tools.get());
    const std::string path = systemPath();
    EXPECT_EQ(reflect(job, path),
              "Data doesn't break out in the specified system file. ( path=" + path + " )\n");
    EXPECT_EQ(images(), initial);
    EXPECT_EQ(modeEdit(), 0);
    EXPECT_EQ(job.clicks.back().first, 0xFF0000u);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, DamagedSystem,
    ::testing::Values(DamageRow{"Empty", [](Bytes& p, unsigned int) { p.clear(); }},
                      DamageRow{"CutInTheFirstLengthWord", [](Bytes& p, unsigned int) { p.resize(2); }},
                      DamageRow{"CutInTheLastRecord", [](Bytes& p, unsigned int) { p.resize(p.size() - 1); }},
                      DamageRow{"OneByteLeftOver", [](Bytes& p, unsigned int) { p.push_back(0); }},
                      // A block one record short (as one written with fewer micro tunings would be): read
                      // with the live counts it ends before its last record.
                      DamageRow{"OneRecordMissing", [](Bytes& p, unsigned int first)
                                { p.erase(p.begin(), p.begin() + 4 + first); }},
                      DamageRow{"FirstRecordShorterThanItsNode",
                                [](Bytes& p, unsigned int first)
                                {
                                    // The system record one byte short, the block's end kept.
                                    const unsigned int shorter = first - 1;
                                    p[0] = static_cast<unsigned char>(shorter >> 24);
                                    p[1] = static_cast<unsigned char>(shorter >> 16);
                                    p[2] = static_cast<unsigned char>(shorter >> 8);
                                    p[3] = static_cast<unsigned char>(shorter);
                                    p.erase(p.begin() + 4 + shorter);
                                }}),
    [](const ::testing::TestParamInfo<DamageRow>& info) { return std::string(info.param.name); });

TEST_F(SystemJobs, TheReflectEventAnswersVoidAndChangesNothing)
{
    editSystem();
    const std::vector<Bytes> before = images();
    WatchedReflect job(tools.get());
    EXPECT_EQ(job.execEvent(jobArguments({1, 2, 3}).get(), nullptr), Void);
    EXPECT_EQ(job.execEvent(nullptr, nullptr), Void);
    EXPECT_EQ(images(), before);
    EXPECT_TRUE(job.clicks.empty());
}

TEST_F(SystemJobs, AFailedStoreLeavesModeEditAndSendsNothing)
{
    ReadOnlyTools readOnly(&core, &sendTools, &general, &action, &groupId, &receivedMidiCtrl, work.get(),
                           &manager);
    CMA::SystemStore store(&readOnly);
    set8(additional().utility.param8, modeEditLeaf, 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(store.execEvent(nullptr, nullptr), OpenContentsError);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "The specified system file doesn't open it. \n");
    EXPECT_EQ(modeEdit(), 1);
    EXPECT_TRUE(bridge.messages().empty());
}

} // namespace system_jobs_test
