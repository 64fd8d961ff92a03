// The core's content-service client: what it does after the content service loaded a system, arpeggios or a
// copied voice, and the instrument's power-on mode.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "CoreTestSupport.h"
#include "assistant/ContentsWork.h"
#include "assistant/EventTypes.h"
#include "assistant/GeneralStateManagementTool.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/SystemModel.h"
#include "evtsrv/MemoryHolder.h"
#include "modelsrv/ModelUpdater.h"
#include "stmcsrv/StateMachine.h"
#include "stmcsrv/StateTypes.h"

namespace contents_work_test
{

using CMA::ModelParams;

namespace
{

using namespace StmcSrv;

// What an array announced: leaf index and value.
template <typename T> struct Announcement
{
    unsigned short index;
    T value;
    bool operator==(const Announcement&) const = default;
};

// Subscribed to an array, keeps its announcements; the array owns it.
template <typename T> class Recorder : public ModelSrv::ModelUpdater<T>
{
public:
    using ModelSrv::ModelUpdater<T>::update;
    void update(ModelSrv::ModelPart*, const T& value, unsigned short index) override
    {
        seen.push_back({index, value});
    }
    std::vector<Announcement<T>> seen;
};

// The announcements of the given leaves only (other leaves follow some of them, through the models' own
// correction updaters).
template <typename T>
std::vector<Announcement<T>> of(const std::vector<Announcement<T>>& seen,
                                std::initializer_list<unsigned short> leaves)
{
    std::vector<Announcement<T>> out;
    for (const Announcement<T>& a : seen)
    {
        for (const unsigned short leaf : leaves)
            if (a.index == leaf)
                out.push_back(a);
    }
    return out;
}

template <typename T> Recorder<T>* record(ModelParams<T>& array)
{
    auto* recorder = new Recorder<T>;
    (void)array.subscribe(recorder, false, ModelSrv::ModelPartIndex_All);
    return recorder;
}

} // namespace

// A state-group manager that records the reserved changes its machine asks for.
class RecordingManager : public EvtSrv::EventPort
{
public:
    using EvtSrv::EventPort::EventPort;
    unsigned int receiveMain(const char*, unsigned int, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder*) override
    {
        std::uint32_t id = 0;
        std::uint32_t state = 0;
        std::uint8_t flag = 0;
        if (payload->readU32(id) && payload->readU32(state) && payload->readU8(flag))
            requests.push_back(flag == 0 ? state : 0xFFFFFFFF);
        return EvtSrv::EvtRes_Success;
    }
    std::vector<std::uint32_t> requests; // the states asked for with flag false
};

struct FakeMachine
{
    FakeMachine(EvtSrv::EventPortManager* manager, const char* name)
        : managerPort(manager), machine(manager, nullptr)
    {
        EXPECT_EQ(managerPort.makePublic(name), EvtSrv::EvtRes_Success);
        EXPECT_EQ(machine.connect(name, nullptr, nullptr, nullptr, EvtSrv::ConBehave_Void),
                  EvtSrv::EvtRes_Success);
    }
    RecordingManager managerPort;
    StateMachine machine;
};

constexpr unsigned short PowerOnModeLeaf = 22;

// The assistant's own content work, with the assistant's state tool (no state machines).
class ContentsWorkTest : public ::testing::Test, public CoreTest::CoreFixture
{
protected:
    CMA::ContentsWork& work() { return *static_cast<CMA::ContentsWork*>(assistant->getWork()); }
    CMA::AdditionalParameterModel& additional() { return *assistant->getCoreModel().additional(); }
    unsigned char leaf(ModelParams<unsigned char>& array, unsigned short index)
    {
        unsigned char value = 0xEE;
        (void)array.get(value, index, false);
        return value;
    }
    void write(ModelParams<unsigned char>& array, unsigned short index, unsigned char value)
    {
        array.currentElement = index;
        ASSERT_EQ(array.set(value, index, false), ModelSrv::ModelRes_Success);
    }
};

// A content work of its own, whose state tool has general, master and remote machines.
class PowerOnTest : public ContentsWorkTest
{
protected:
    PowerOnTest()
        : general(&manager, "Test_GeneralManager"), master(&manager, "Test_MasterManager"),
          remote(&manager, "Test_RemoteManager"),
          tool(&manager, &general.machine, &master.machine, &remote.machine, StateTyp_GeneralMain),
          own(&manager)
    {
        own.init(&tool, &assistant->getCoreModel(), nullptr, nullptr, nullptr);
    }
    void setMode(unsigned char mode) { write(system().system.param8, PowerOnModeLeaf, mode); }
    void trigger()
    {
        ModelParams<unsigned char>& utility = additional().utility.param8;
        utility.currentElement = 4;
        (void)utility.set(1, 4, true);
    }

    FakeMachine general;
    FakeMachine master;
    FakeMachine remote;
    CMA::GeneralStateManagementTool tool;
    CMA::ContentsWork own;
};

using Voice8 = std::vector<Announcement<unsigned char>>;

TEST_F(ContentsWorkTest, ANormalSystemLoadRunsOnlyTheSystemReflect)
{
    // A file that cannot be read loads the initial system ("Power on Mode" 4 "master").
    write(system().system.param8, PowerOnModeLeaf, 1);
    write(additional().voice.param8, 3, 9);
    additional().master.enableUpdate(false);

    work().postLoadSystem("/contents-work-test/none.sys", ContSrv::LoadSystemType_Normal);

    EXPECT_EQ(leaf(system().system.param8, PowerOnModeLeaf), 4);
    EXPECT_EQ(leaf(additional().voice.param8, 3), 9);
    EXPECT_FALSE(additional().master.param8.isUpdate());
}

TEST_F(ContentsWorkTest, AFactoryLoadResetsTheSelectionsButNotTheProgramNumbersAndRewritesTheRemoteTemplate)
{
    struct Leaf
    {
        ModelParams<unsigned char>* array;
        unsigned short index;
        unsigned char fresh;
    };
    CMA::AdditionalParameterModel& add = additional();
    std::vector<Leaf> resets;
    for (unsigned short i : {0, 1, 3})
        resets.push_back({&add.voice.param8, i, 0});
    for (unsigned short i : {0, 1, 3})
        resets.push_back({&add.performance.param8, i, 0});
    resets.push_back({&add.multi.param8, 1, 0});
    resets.push_back({&add.demo.param8, 0, 0});
    for (unsigned short i : {1, 4, 5, 6, 7, 8, 9, 10})
        resets.push_back({&add.master.param8, i, 0});
    for (unsigned short i : {0, 1, 2, 3})
        resets.push_back({&add.bypass.param8, i, 0});
    // Each leaf is changed away from its fresh value; the load brings that value back.
    for (Leaf& l : resets)
    {
        l.fresh = leaf(*l.array, l.index);
        write(*l.array, l.index, l.fresh == 0 ? 1 : 0);
        ASSERT_NE(leaf(*l.array, l.index), l.fresh) << l.array->getName() << " " << l.index;
    }
    write(add.voice.param8, 2, 7);
    write(add.performance.param8, 2, 6);
    add.master.enableUpdate(false);
    auto* remote = record(add.remote.param8);
    const unsigned char remoteFresh = leaf(add.remote.param8, 0);

    work().postLoadSystem("/contents-work-test/none.sys", ContSrv::LoadSystemType_Factory);

    for (const Leaf& l : resets)
        EXPECT_EQ(leaf(*l.array, l.index), l.fresh) << l.array->getName() << " " << l.index;
    EXPECT_EQ(leaf(add.voice.param8, 2), 7);
    EXPECT_EQ(leaf(add.performance.param8, 2), 6);
    EXPECT_TRUE(add.master.param8.isUpdate());
    // The remote template is written with force: announced although unchanged.
    EXPECT_EQ(of(remote->seen, {0}), Voice8({{0, remoteFresh}}));
}

TEST_F(ContentsWorkTest, ArpeggioLoadRewritesTheUserTypesOfTheActivePartsOnly)
{
    CMA::ArpeggioParameterModel& arpeggio = *assistant->getCoreModel().arpeggio();
    auto set = [&](unsigned short part, unsigned short index, unsigned short value)
    {
        ModelParams<unsigned short>& types = arpeggio.part(part).param16;
        types.currentElement = index;
        ASSERT_EQ(types.set(value, index, false), ModelSrv::ModelRes_Success);
    };
    set(0, 0, 0x2000);
    set(0, 1, 0x1FFF);
    set(0, 4, 0x20FF);
    set(1, 2, 0x2005);
    auto* part0 = record(arpeggio.part(0).param16);
    auto* part1 = record(arpeggio.part(1).param16);
    using Types = std::vector<Announcement<unsigned short>>;

    struct Case
    {
        unsigned int state;
        Types part0;
        Types part1;
    };
    const Case cases[] = {
        {StateTyp_GeneralPerformance, {}, {}},
        {StateTyp_GeneralMain, {}, {}},
        {StateTyp_GeneralVoice, {{0, 0x2000}, {4, 0x20FF}}, {}},
        {StateTyp_GeneralMulti, {{0, 0x2000}, {4, 0x20FF}}, {{2, 0x2005}}},
        {StateTyp_GeneralDemo, {{0, 0x2000}, {4, 0x20FF}}, {{2, 0x2005}}},
    };
    for (const Case& c : cases)
    {
        part0->seen.clear();
        part1->seen.clear();
        setState(c.state);
        work().postLoadArpeggio();
        EXPECT_EQ(part0->seen, c.part0) << c.state;
        EXPECT_EQ(part1->seen, c.part1) << c.state;
    }
}

TEST_F(ContentsWorkTest, TheCopiedVoiceCheckCompletesTheMultiStore)
{
    write(additional().dialogResult.param8, 0, 0);
    work().postCopyVoiceInMultiStore();
    EXPECT_EQ(execute(), 1);
}

TEST_F(PowerOnTest, InitTakesEachObjectOnce)
{
    CMA::GeneralStateManagementTool other(&manager, nullptr, nullptr, nullptr, StateTyp_GeneralMain);
    own.init(&other, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(own.generalStateTool(), &tool);
    EXPECT_EQ(own.coreModel(), &assistant->getCoreModel());
}

TEST_F(PowerOnTest, VoiceModesOutsideVoiceWriteTheBankWithoutForceAndAskForVoice)
{
    struct Case
    {
        unsigned char mode;
        unsigned char msb;
        unsigned char lsb;
    };
    const Case cases[] = {{1, 0x3F, 0x08}, {2, 0x3F, 0x00}, {3, 0x00, 0x00}};
    for (const Case& c : cases)
    {
        // Start from another bank so that every leaf changes.
        write(additional().voice.param8, 0, 0x3F);
        write(additional().voice.param8, 1, 0x10);
        write(additional().voice.param8, 2, 5);
        general.managerPort.requests.clear();
        tool.changeState(StateTyp_GeneralMulti);
        setMode(c.mode);
        auto* voice = record(additional().voice.param8);

        own.execPowerOnMode(true);
        Voice8 expected;
        if (c.msb != 0x3F)
            expected.push_back({0, c.msb});
        expected.push_back({1, c.lsb});
        expected.push_back({2, 0});
        EXPECT_EQ(of(voice->seen, {0, 1, 2}), expected) << int(c.mode);
        EXPECT_EQ(general.managerPort.requests, std::vector<std::uint32_t>{StateTyp_GeneralVoice})
            << int(c.mode);

        // Without force the same bank again is not announced; the request is made again.
        voice->seen.clear();
        own.execPowerOnMode(false);
        EXPECT_TRUE(voice->seen.empty()) << int(c.mode);
        EXPECT_EQ(general.managerPort.requests.size(), 2u) << int(c.mode);
        (void)additional().voice.param8.unsubscribe(voice, true);
    }
}

TEST_F(PowerOnTest, VoiceModeInVoiceRewritesTheBankWithForceAfterALoadOnly)
{
    tool.changeState(StateTyp_GeneralVoice);
    setMode(1);
    write(additional().voice.param8, 0, 0x3F);
    write(additional().voice.param8, 1, 0x08);
    write(additional().voice.param8, 2, 0);
    auto* voice = record(additional().voice.param8);

    own.execPowerOnMode(false);
    EXPECT_TRUE(voice->seen.empty());
    own.execPowerOnMode(true);
    EXPECT_EQ(voice->seen, Voice8({{0, 0x3F}, {1, 0x08}, {2, 0}}));
    EXPECT_TRUE(general.managerPort.requests.empty());
}

TEST_F(PowerOnTest, PerformanceModeAsksFirstAndWritesTheBankOnlyOnceInPerformanceAfterALoad)
{
    setMode(0);
    auto* performance = record(additional().performance.param8);
    tool.changeState(StateTyp_GeneralVoice);
    own.execPowerOnMode(true);
    EXPECT_EQ(general.managerPort.requests, std::vector<std::uint32_t>{StateTyp_GeneralPerformance});
    EXPECT_TRUE(performance->seen.empty());

    tool.changeState(StateTyp_GeneralPerformance);
    own.execPowerOnMode(false);
    EXPECT_TRUE(performance->seen.empty());
    own.execPowerOnMode(true);
    EXPECT_EQ(performance->seen, Voice8({{0, 0x3F}, {1, 0x40}, {2, 0}}));
    EXPECT_EQ(general.managerPort.requests.size(), 1u);
}

TEST_F(PowerOnTest, MultiModeAsksForMultiOrWritesProgramZeroWithForceAfterALoad)
{
    setMode(5);
    auto* multi = record(additional().multi.param8);
    tool.changeState(StateTyp_GeneralVoice);
    own.execPowerOnMode(false);
    EXPECT_EQ(general.managerPort.requests, std::vector<std::uint32_t>{StateTyp_GeneralMulti});

    tool.changeState(StateTyp_GeneralMulti);
    own.execPowerOnMode(false);
    EXPECT_TRUE(multi->seen.empty());
    own.execPowerOnMode(true);
    EXPECT_EQ(multi->seen, Voice8({{0, 0}}));
}

TEST_F(PowerOnTest, MasterModeAfterALoadWithTheMasterOnWritesNothingAndTheTriggerResetsTheProgram)
{
    setMode(4);
    auto* masterLeaves = record(additional().master.param8);
    own.execPowerOnMode(true);
    EXPECT_EQ(master.managerPort.requests, std::vector<std::uint32_t>{StateTyp_MasterOn});
    EXPECT_TRUE(general.managerPort.requests.empty());

    tool.changeStateMaster(StateTyp_MasterOn);
    const unsigned char fresh = leaf(additional().master.param8, 0);
    write(additional().master.param8, 0, fresh == 0 ? 3 : 0);
    masterLeaves->seen.clear();
    own.execPowerOnMode(true);
    EXPECT_TRUE(masterLeaves->seen.empty());

    trigger();
    EXPECT_EQ(of(masterLeaves->seen, {0}), Voice8({{0, fresh}}));
    EXPECT_EQ(master.managerPort.requests.size(), 1u);
}

TEST_F(PowerOnTest, RemoteOnIsLeftFirst)
{
    setMode(5);
    tool.changeState(StateTyp_GeneralMulti);
    tool.changeStateRemote(StateTyp_RemoteOn);
    own.execPowerOnMode(false);
    EXPECT_EQ(remote.managerPort.requests, std::vector<std::uint32_t>{StateTyp_RemoteOff});

    remote.managerPort.requests.clear();
    tool.changeStateRemote(StateTyp_RemoteOff);
    own.execPowerOnMode(false);
    EXPECT_TRUE(remote.managerPort.requests.empty());
}

} // namespace contents_work_test
