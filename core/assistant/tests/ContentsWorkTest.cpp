// The core's content-service client: what it does after the content service loaded a system, arpeggios or a
// copied voice, and the instrument's power-on mode.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CoreTestSupport.h"
#include "assistant/ContentsWork.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "cma/WaveParameterModel.h"
#include "contsrv/Constants.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Server.h"
#include "evtsrv/MemoryHolder.h"
#include "message/EventTypes.h"
#include "message/GeneralStateManagementTool.h"
#include "modelsrv/ModelUpdater.h"
#include "stmcsrv/StateMachine.h"
#include "stmcsrv/StateTypes.h"

namespace contents_work_test
{

using CMA::ModelParams;
using CoreTest::Bytes;

namespace
{

using namespace StmcSrv;

// What an array announced: leaf index and value.
template <typename T> struct Announcement
{
    unsigned short index;
    T value;
    // Equality by members lets a test compare whole vectors with EXPECT_EQ, so the number and
    // order of the announcements are checked along with their values.
    bool operator==(const Announcement&) const = default;
};

// Subscribed to an array, keeps its announcements; the array owns it.
template <typename T> class Recorder : public ModelSrv::ModelUpdater<T>
{
public:
    using ModelSrv::ModelUpdater<T>::update;
    // Appends in order of arrival, so the record also tells which leaf was written first, and a
    // leaf announced twice appears twice.
    void update(ModelSrv::ModelPart*, const T& value, unsigned short index) override
    {
        seen.push_back({index, value});
    }
    // Grows until a test clears it. Tests clear it after staging values, so that what remains
    // comes from the call under test.
    std::vector<Announcement<T>> seen;
};

// The announcements of the given leaves only (other leaves follow some of them, through the models' own
// correction updaters).
template <typename T>
std::vector<Announcement<T>> of(const std::vector<Announcement<T>>& seen,
                                std::initializer_list<unsigned short> leaves)
{
    // Keeps the order and the repeats of seen; the order in which the leaves are listed has no
    // influence. Leaf 2 announced before leaf 0 stays before it even when {0, 2} is asked for.
    std::vector<Announcement<T>> out;
    for (const Announcement<T>& a : seen)
    {
        for (const unsigned short leaf : leaves)
            if (a.index == leaf)
                out.push_back(a);
    }
    return out;
}

// Subscribes to the whole array through ModelPartIndex_All. The returned pointer is borrowed, so
// callers must not delete it and may use it only while the subscription lasts. Attach it after
// staging the start values, or those writes are recorded too.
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
    // Takes the request apart as two 32-bit words and a byte. It answers success but changes no
    // state, so a test that needs the new state has to set it on the tool itself.
    unsigned int receiveMain(const char*, unsigned int, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder*) override
    {
        // Read only to get past it: the state is the second word of the payload.
        std::uint32_t id = 0;
        std::uint32_t state = 0;
        std::uint8_t flag = 0;
        // The reads stop at the first one that fails, and a payload that is too short records
        // nothing. A request with the flag set is stored as 0xFFFFFFFF, so it cannot pass for the
        // expected state but still counts as a request.
        if (payload->readU32(id) && payload->readU32(state) && payload->readU8(flag))
            requests.push_back(flag == 0 ? state : 0xFFFFFFFF);
        return EvtSrv::EvtRes_Success;
    }
    std::vector<std::uint32_t> requests; // the states asked for with flag false
};

// A state machine together with the port it sends its requests to. The port is declared first, so
// it exists before the machine connects to it and is destroyed after the machine.
struct FakeMachine
{
    FakeMachine(EvtSrv::EventPortManager* manager, const char* name)
        : managerPort(manager), machine(manager, nullptr)
    {
        // The name has to be public before the machine connects to it, hence this order of the two
        // calls.
        EXPECT_EQ(managerPort.makePublic(name), EvtSrv::EvtRes_Success);
        EXPECT_EQ(machine.connect(name, nullptr, nullptr, nullptr, EvtSrv::ConBehave_Void),
                  EvtSrv::EvtRes_Success);
    }
    RecordingManager managerPort;
    StateMachine machine;
};

// Index of the mode in the system's param8 array. The tests below use 0 for performance, 1 to 3
// for the three voice banks, 4 for master and 5 for multi.
constexpr unsigned short PowerOnModeLeaf = 22;

// The assistant's own content work, with the assistant's state tool (no state machines).
class ContentsWorkTest : public ::testing::Test, public CoreTest::CoreFixture
{
protected:
    CMA::ContentsWork& work() { return *static_cast<CMA::ContentsWork*>(assistant->getWork()); }
    CMA::AdditionalParameterModel& additional() { return *assistant->getCoreModel().additional(); }
    // The result of get is dropped, so the value starts at 0xEE: a read that fails then shows up
    // as 0xEE in the comparison instead of passing for a plausible 0.
    unsigned char leaf(ModelParams<unsigned char>& array, unsigned short index)
    {
        unsigned char value = 0xEE;
        (void)array.get(value, index, false);
        return value;
    }
    // Writes without force, so a value the leaf already holds is not announced. The ASSERT leaves
    // only this helper when it fails; the calling test carries on with its next statement.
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
    // The members are built in the order of their declaration: the three machines must exist
    // before the tool takes their addresses, and the tool before the content work uses it.
    // Destruction runs the other way round.
    PowerOnTest()
        : general(&manager, "Test_GeneralManager"), master(&manager, "Test_MasterManager"),
          remote(&manager, "Test_RemoteManager"),
          tool(&manager, &general.machine, &master.machine, &remote.machine, StateTyp_GeneralMain),
          own(&manager)
    {
        // The core model is the assistant's, so the leaves that the fixture's helpers write are
        // the ones this content work reads.
        own.init(&tool, &assistant->getCoreModel(), nullptr, nullptr, nullptr);
    }
    void setMode(unsigned char mode) { write(system().system.param8, PowerOnModeLeaf, mode); }
    // Leaf 4 of the utility array starts the power-on mode. It is written with force so that the
    // trigger is announced even when the leaf still holds 1 from an earlier use.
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

// The counterpart of the factory test below. The mode goes from 1 to 4, which proves that the load
// ran, while two things a factory load would put back, voice leaf 3 and the disabled master
// updates, stay as they were staged.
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

// Three groups are told apart: leaves that must return to their fresh value, the two program
// numbers that must survive, and the remote leaf that must be announced although its value stays
// the same.
TEST_F(ContentsWorkTest, AFactoryLoadResetsTheSelectionsButNotTheProgramNumbersAndRewritesTheRemoteTemplate)
{
    // One leaf to be reset. The fresh value is read from the model later on, so the 0 given in the
    // lists below is just a placeholder.
    struct Leaf
    {
        ModelParams<unsigned char>* array;
        unsigned short index;
        unsigned char fresh;
    };
    CMA::AdditionalParameterModel& add = additional();
    std::vector<Leaf> resets;
    // Index 2 is left out here and for the performance: it is the program number, which the load
    // must keep.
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
        // Has to be read before the write below, because the expected value is whatever the new
        // model holds and not a constant of this test.
        l.fresh = leaf(*l.array, l.index);
        // Picks a value that surely differs: a fresh 0 becomes 1, and anything else becomes 0.
        write(*l.array, l.index, l.fresh == 0 ? 1 : 0);
        // If the staged value equalled the fresh one, the check after the load would pass without
        // any reset having happened.
        ASSERT_NE(leaf(*l.array, l.index), l.fresh) << l.array->getName() << " " << l.index;
    }
    // Different numbers for voice and performance, so that a mix-up of the two arrays would show
    // as well.
    write(add.voice.param8, 2, 7);
    write(add.performance.param8, 2, 6);
    // Switched off first, so that finding the updates on afterwards proves that the load enabled
    // them.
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

// Types are staged on two parts and the same load is repeated in five states. The values do not
// change between the rounds, so an announcement can only come from a forced rewrite.
TEST_F(ContentsWorkTest, ArpeggioLoadRewritesTheUserTypesOfTheActivePartsOnly)
{
    CMA::ArpeggioParameterModel& arpeggio = *assistant->getCoreModel().arpeggio();
    // The values staged with this helper surround a limit: 0x2000 and 0x20FF are expected to be
    // rewritten, while 0x1FFF, one below 0x2000, is expected in no case of the table.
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
    // Attached after the staging, so that the writes above are not in the records.
    auto* part0 = record(arpeggio.part(0).param16);
    auto* part1 = record(arpeggio.part(1).param16);
    using Types = std::vector<Announcement<unsigned short>>;

    struct Case
    {
        unsigned int state;
        Types part0;
        Types part1;
    };
    // Performance and Main rewrite neither part, Voice rewrites part 0, and Multi and Demo rewrite
    // both. In Voice, part 0 announces leaves 0 and 4 but skips leaf 1 with 0x1FFF, and leaf 2 of
    // part 1 stays silent although 0x2005 would qualify.
    const Case cases[] = {
        {StateTyp_GeneralPerformance, {}, {}},
        {StateTyp_GeneralMain, {}, {}},
        {StateTyp_GeneralVoice, {{0, 0x2000}, {4, 0x20FF}}, {}},
        {StateTyp_GeneralMulti, {{0, 0x2000}, {4, 0x20FF}}, {{2, 0x2005}}},
        {StateTyp_GeneralDemo, {{0, 0x2000}, {4, 0x20FF}}, {{2, 0x2005}}},
    };
    for (const Case& c : cases)
    {
        // Cleared before the state is set, so an announcement caused by the state change itself
        // would also fail the comparison.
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
    // Starts at 0 so that the 1 read afterwards must come from the call.
    write(additional().dialogResult.param8, 0, 0);
    work().postCopyVoiceInMultiStore();
    EXPECT_EQ(execute(), 1);
}

// A second init replaces nothing: another tool is ignored in favour of the first one, and a null
// core model does not clear the one already held.
TEST_F(PowerOnTest, InitTakesEachObjectOnce)
{
    CMA::GeneralStateManagementTool other(&manager, nullptr, nullptr, nullptr, StateTyp_GeneralMain);
    own.init(&other, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(own.generalStateTool(), &tool);
    EXPECT_EQ(own.coreModel(), &assistant->getCoreModel());
}

// Outside Voice the bank is written and Voice is requested in the same call. Even after a load the
// write is without force, so leaves that already hold the right value stay silent.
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
        // Emptied before the tool's state is set, so the exact match below also shows that
        // changeState makes no request of its own.
        general.managerPort.requests.clear();
        // Set by hand in each round, because the recording manager answers requests without moving
        // the tool to Voice.
        tool.changeState(StateTyp_GeneralMulti);
        setMode(c.mode);
        auto* voice = record(additional().voice.param8);

        own.execPowerOnMode(true);
        Voice8 expected;
        // The staged MSB is 3F, so it is announced only when the mode asks for another one. Mode 1
        // expects leaf 1 with 08 and leaf 2 with 0; mode 3 expects leaf 0 with 00 as well, before
        // the other two.
        if (c.msb != 0x3F)
            expected.push_back({0, c.msb});
        expected.push_back({1, c.lsb});
        expected.push_back({2, 0});
        EXPECT_EQ(of(voice->seen, {0, 1, 2}), expected) << int(c.mode);
        EXPECT_EQ(general.managerPort.requests, std::vector<std::uint32_t>{StateTyp_GeneralVoice})
            << int(c.mode);

        // Without force the same bank again is not announced; the request is made again.
        voice->seen.clear();
        // The tool is still in Multi, so Voice is requested a second time, while the bank and
        // program already hold their values and announce nothing.
        own.execPowerOnMode(false);
        EXPECT_TRUE(voice->seen.empty()) << int(c.mode);
        EXPECT_EQ(general.managerPort.requests.size(), 2u) << int(c.mode);
        (void)additional().voice.param8.unsubscribe(voice, true);
    }
}

// The leaves are staged on exactly the bank and program that mode 1 writes. Any announcement
// therefore proves a write with force, and silence proves that nothing was forced.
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
    // Compared without a filter: the rewrite announces these three leaves in this order and no
    // others.
    EXPECT_EQ(voice->seen, Voice8({{0, 0x3F}, {1, 0x08}, {2, 0}}));
    EXPECT_TRUE(general.managerPort.requests.empty());
}

// Unlike the voice modes, this mode writes no bank while another state is active; it just makes
// the request. The bank follows in a later call, once the tool is in Performance and the call is
// the one after a load.
TEST_F(PowerOnTest, PerformanceModeAsksFirstAndWritesTheBankOnlyOnceInPerformanceAfterALoad)
{
    setMode(0);
    auto* performance = record(additional().performance.param8);
    tool.changeState(StateTyp_GeneralVoice);
    own.execPowerOnMode(true);
    EXPECT_EQ(general.managerPort.requests, std::vector<std::uint32_t>{StateTyp_GeneralPerformance});
    EXPECT_TRUE(performance->seen.empty());

    tool.changeState(StateTyp_GeneralPerformance);
    // In Performance and not after a load there is nothing to do: no bank is written, and the
    // count at the end shows that no second request was made.
    own.execPowerOnMode(false);
    EXPECT_TRUE(performance->seen.empty());
    own.execPowerOnMode(true);
    EXPECT_EQ(performance->seen, Voice8({{0, 0x3F}, {1, 0x40}, {2, 0}}));
    EXPECT_EQ(general.managerPort.requests.size(), 1u);
}

// Outside Multi the request is made even without a load. Inside Multi the argument decides: false
// writes nothing, true announces program 0 although the leaf may hold it already.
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

// The master has its own machine, so its request must arrive at the master manager and leave the
// general one empty. Once the master is on, a load and the trigger differ: the load writes
// nothing, the trigger resets the program.
TEST_F(PowerOnTest, MasterModeAfterALoadWithTheMasterOnWritesNothingAndTheTriggerResetsTheProgram)
{
    setMode(4);
    auto* masterLeaves = record(additional().master.param8);
    own.execPowerOnMode(true);
    EXPECT_EQ(master.managerPort.requests, std::vector<std::uint32_t>{StateTyp_MasterOn});
    EXPECT_TRUE(general.managerPort.requests.empty());

    tool.changeStateMaster(StateTyp_MasterOn);
    const unsigned char fresh = leaf(additional().master.param8, 0);
    // Moves the program away from its fresh value, 0 to 3 or anything else to 0, so that the reset
    // by the trigger is a visible change.
    write(additional().master.param8, 0, fresh == 0 ? 3 : 0);
    // Drops the announcement of the staging write above, which would otherwise look like a write
    // by the load.
    masterLeaves->seen.clear();
    own.execPowerOnMode(true);
    EXPECT_TRUE(masterLeaves->seen.empty());

    trigger();
    // Filtered to leaf 0, since other leaves of the array may follow the program. The request
    // count below is still 1, so the trigger did not ask for the master again.
    EXPECT_EQ(of(masterLeaves->seen, {0}), Voice8({{0, fresh}}));
    EXPECT_EQ(master.managerPort.requests.size(), 1u);
}

// Mode 5 in Multi without a load does nothing by itself, as the multi test shows. The single
// remote-off request can therefore only come from the remote being on, and it disappears once the
// remote is off.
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

// What the power-on mode writes into the additional voice node reaches the instrument as the editor-operation
// messages 65 00 00 to 65 00 02 (bank MSB, bank LSB, program), in Voice and Multi only. The voice starts on
// bank 00 05, program 7, so that a write without force shows which leaves changed.
TEST_F(ContentsWorkTest, PowerOnVoiceModesSendTheBankAndProgramAsEditorOperations)
{
    using StmcSrv::StateTyp_GeneralMulti;
    using StmcSrv::StateTyp_GeneralPerformance;
    using StmcSrv::StateTyp_GeneralVoice;
    // The expected messages differ in the last address byte and in the value before F7. The third
    // byte follows the device number: 10 for device 16 here, 13 for device 3 in the table below.
    const Bytes msb3F{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x65, 0x00, 0x00, 0x3F, 0xF7};
    const Bytes lsb08{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x65, 0x00, 0x01, 0x08, 0xF7};
    const Bytes lsb00{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x65, 0x00, 0x01, 0x00, 0xF7};
    const Bytes program0{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x65, 0x00, 0x02, 0x00, 0xF7};
    struct Case
    {
        const char* name;
        unsigned int state;
        unsigned char mode;
        // Selects the way in: true calls the content work directly as after a load, false goes
        // through the trigger leaf of the utility array.
        bool afterLoad;
        unsigned char device;
        std::vector<Bytes> sent;
    };
    // With the start bank 00 05 and program 7, mode 1 in Multi changes three leaves and sends
    // three messages. Mode 3 leaves the MSB at 00 and sends two. An empty list demands that
    // nothing at all is sent.
    const Case cases[] = {
        {"voice(USER1) in Multi, by the trigger",
         StateTyp_GeneralMulti,
         1,
         false,
         16,
         {msb3F, lsb08, program0}},
        {"voice(PRE1) in Multi after a load", StateTyp_GeneralMulti, 2, true, 16, {msb3F, lsb00, program0}},
        // Bank 00 00: the MSB is already 00 and is written without force.
        {"voice(GM) in Multi", StateTyp_GeneralMulti, 3, false, 16, {lsb00, program0}},
        {"device 3",
         StateTyp_GeneralMulti,
         1,
         false,
         3,
         {{0xF0, 0x43, 0x13, 0x7F, 0x0D, 0x65, 0x00, 0x00, 0x3F, 0xF7},
          {0xF0, 0x43, 0x13, 0x7F, 0x0D, 0x65, 0x00, 0x01, 0x08, 0xF7},
          {0xF0, 0x43, 0x13, 0x7F, 0x0D, 0x65, 0x00, 0x02, 0x00, 0xF7}}},
        {"device off", StateTyp_GeneralMulti, 1, false, 17, {}},
        {"in Performance the voice node has no address", StateTyp_GeneralPerformance, 1, false, 16, {}},
        {"in Voice after a load", StateTyp_GeneralVoice, 1, true, 16, {msb3F, lsb08, program0}},
        {"in Voice by the trigger nothing is written", StateTyp_GeneralVoice, 1, false, 16, {}},
        // "multi" writes only the multi program number, which has no message.
        {"multi in Multi after a load", StateTyp_GeneralMulti, 5, true, 16, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The start values are staged in Main, then the mode and device are set, and the state
        // under test comes last. The bridge is cleared after these steps, so that messages they
        // may have caused do not count.
        setState(StmcSrv::StateTyp_GeneralMain);
        write(additional().voice.param8, 0, 0x00);
        write(additional().voice.param8, 1, 0x05);
        write(additional().voice.param8, 2, 7);
        write(system().system.param8, PowerOnModeLeaf, c.mode);
        setDeviceNumber(c.device);
        setState(c.state);
        bridge->clear();

        if (c.afterLoad)
            work().execPowerOnMode(true);
        else
        {
            ModelParams<unsigned char>& utility = additional().utility.param8;
            utility.currentElement = 4;
            (void)utility.set(1, 4, true); // "Power On Mode Trigger"
        }
        EXPECT_EQ(bridge->messages(), c.sent);
        // Besides the bytes, the way out is checked: the messages must leave in the common form on
        // port 0.
        for (const CoreTest::MidiRecord& record : bridge->midi)
        {
            EXPECT_EQ(record.form, CoreTest::MidiRecord::Common);
            EXPECT_EQ(record.port, 0);
        }
    }
}

namespace
{

// The content server, keeping every current-multi request it is sent: content type and number.
class MultiNumberServer : public ContSrv::Server
{
public:
    using ContSrv::Server::Server;
    // Notes the request and then hands it to the real server, so the client gets the normal answer
    // and the server behaves as usual.
    unsigned int receiveMain(const char* sender, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* reply) override
    {
        if (type == ContSrv::EvtTyp_SetCurrentMultiNumber && payload != nullptr)
        {
            // The base class reads the same payload afterwards. The offset is kept here and
            // restored below, even when a read fails, so that the base finds the payload as it was
            // sent.
            const unsigned int at = payload->getOffset();
            std::uint32_t contentType = 0;
            std::uint32_t number = 0;
            if (payload->readU32(contentType) && payload->readU32(number))
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back({contentType, number});
            }
            (void)payload->seek(at, 0);
        }
        return ContSrv::Server::receiveMain(sender, type, payload, reply);
    }
    // Hands over the requests and leaves the list empty, so each check sees just what came in
    // since the previous take. It holds the same mutex as receiveMain, because the server's worker
    // is a thread of its own.
    std::vector<std::vector<std::uint32_t>> take()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(requests_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<std::uint32_t>> requests_;
};

std::shared_ptr<void> startMultiNumberServer(EvtSrv::EventPortManager& manager)
{
    // Gives each server of the process its own directories: the first uses
    // /contents-work-test/0/preset and /contents-work-test/0/user, the next one
    // /contents-work-test/1.
    static std::atomic<int> counter{0};
    const std::string root = "/contents-work-test/" + std::to_string(counter.fetch_add(1));
    // 8 multis, 4 masters, 8 performances, 8 normal and 2 drum voices, 4 mixing and 4 sample voices,
    // 5 waveforms, 4 arpeggios, 4 patterns, 4 songs, 4 remotes.
    return std::shared_ptr<MultiNumberServer>(
        ContSrv::startServer<MultiNumberServer>(&manager, 8, 4, 8, 8, 2, 4, 4, 5, 4, 4, 4, 4,
                                                (root + "/preset").c_str(), (root + "/user").c_str(), true));
}

class ContentsWorkWithServer : public ::testing::Test, public CoreTest::CoreFixture
{
protected:
    // The server's worker shares the event service: this thread holds its lock while it uses the ports.
    ContentsWorkWithServer() : CoreTest::CoreFixture(startMultiNumberServer), lock(manager.mutex) {}
    // The fixture holds the server as a pointer to void. The cast back is valid because the
    // starter passed to the constructor creates a MultiNumberServer.
    MultiNumberServer& server() { return *static_cast<MultiNumberServer*>(contentService.get()); }
    CMA::AdditionalParameterModel& additional() { return *assistant->getCoreModel().additional(); }
    void write(ModelParams<unsigned char>& array, unsigned short index, unsigned char value)
    {
        array.currentElement = index;
        ASSERT_EQ(array.set(value, index, false), ModelSrv::ModelRes_Success);
    }

    // Let go before the assistant and the server are taken down.
    std::unique_lock<std::recursive_mutex> lock;
};

using Requests = std::vector<std::vector<std::uint32_t>>;

} // namespace

// The content service follows the multi the instrument plays: it then answers the part voices of that multi.
TEST_F(ContentsWorkWithServer, TheCurrentMultiNumberReachesTheContentServiceInMultiOnly)
{
    // Entering Multi may already send a number, so the first take is thrown away and the checks
    // start from an empty list.
    ModelParams<unsigned char>& multi = additional().multi.param8;
    setState(StmcSrv::StateTyp_GeneralMulti);
    (void)server().take();

    write(multi, 1, 3); // "Current Number"
    EXPECT_EQ(server().take(), Requests({{1, 3}})) << "content type 1 (multi), number 3";
    // A new "Program Number" becomes the current number too, and so reaches the content service.
    write(multi, 0, 5);
    EXPECT_EQ(server().take(), Requests({{1, 5}}));

    for (const unsigned int state : {StmcSrv::StateTyp_GeneralPerformance, StmcSrv::StateTyp_GeneralVoice,
                                     StmcSrv::StateTyp_GeneralDemo})
    {
        // No take lies between the previous check and this one, so neither the state change nor
        // the write may have sent a request.
        setState(state);
        write(multi, 1, static_cast<unsigned char>(state & 0x07));
        EXPECT_TRUE(server().take().empty()) << std::hex << state;
    }
}

TEST_F(ContentsWorkWithServer, AFactoryLoadResetsTheCurrentMultiWithoutTellingTheContentService)
{
    ModelParams<unsigned char>& multi = additional().multi.param8;
    setState(StmcSrv::StateTyp_GeneralMulti);
    write(multi, 1, 4);
    // Selects the leaf that initial() reads on the next line; the current multi number is leaf 1.
    multi.currentElement = 1;
    const unsigned char fresh = multi.initial();
    // With a fresh value of 4 the reset could not be told from a load that left the number alone.
    ASSERT_NE(fresh, 4);
    (void)server().take();

    static_cast<CMA::ContentsWork*>(assistant->getWork())
        ->postLoadSystem("/contents-work-test/none.sys", ContSrv::LoadSystemType_Factory);
    unsigned char now = 0xEE;
    (void)multi.get(now, 1, false);
    EXPECT_EQ(now, fresh);
    EXPECT_TRUE(server().take().empty()) << "the reset is not a choice of the instrument";

    // The setter listens again afterwards.
    write(multi, 1, 6);
    EXPECT_EQ(server().take(), Requests({{1, 6}}));
}

// After the user waveforms changed, an element whose user waveform has no data file any more loses its
// keybanks; an element on a preset waveform is left alone.
TEST_F(ContentsWorkWithServer, AWaveformLoadClearsTheKeybanksOfAVanishedUserWaveform)
{
    CMA::VoiceParameterModel& voice = *assistant->getCoreModel().voice(0);
    CMA::WaveParameterModel& wave = *assistant->getCoreModel().waveform();
    // Leaf 0 of this array is the keybank count. The test sets it to 5 and expects 0 where the
    // load has cleared the keybanks.
    ModelSrv::ModelParameters<unsigned short>& counts = wave.element(0, 0)->common.param16;
    auto stageCount = [&](unsigned short count)
    {
        counts.currentElement = 0;
        ASSERT_EQ(counts.set(count, 0, false), ModelSrv::ModelRes_Success);
    };
    auto count = [&]
    {
        unsigned short value = 0xEEEE;
        (void)counts.get(value, 0, false);
        return value;
    };
    setState(StmcSrv::StateTyp_GeneralVoice);
    stageCount(5);
    // Clearing moves the wave model to the element concerned, so an unchanged part and element
    // show that the first load touched nothing.
    const unsigned char partBefore = wave.getCurrentPart();
    const unsigned char elementBefore = wave.getCurrentElement();

    // Every element on a preset waveform: nothing to clear.
    static_cast<CMA::ContentsWork*>(assistant->getWork())->postLoadWaveform();
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(wave.getCurrentPart(), partBefore);
    EXPECT_EQ(wave.getCurrentElement(), elementBefore);

    // Element 3 plays user waveform 100, which the content service does not hold. The element tables let no
    // edit select a user waveform: the element is staged in memory, as a load leaves it.
    *static_cast<unsigned char*>(voice.element(3)->param8.getMemory(1)) = 1;
    // Together with the byte set in memory above, 100 in leaf 0 makes this element refer to the
    // vanished user waveform.
    voice.element(3)->param16.currentElement = 0;
    ASSERT_EQ(voice.element(3)->param16.set(100, 0, false), ModelSrv::ModelRes_Success);
    // Set again right before the load, so that the 0 at the end comes from the load and not from
    // staging the element.
    stageCount(5);
    static_cast<CMA::ContentsWork*>(assistant->getWork())->postLoadWaveform();
    // The wave model now stands on part 0, element 3, the one element that was staged with the
    // user waveform.
    EXPECT_EQ(wave.getCurrentPart(), 0);
    EXPECT_EQ(wave.getCurrentElement(), 3);
    EXPECT_EQ(count(), 0);
}

} // namespace contents_work_test
