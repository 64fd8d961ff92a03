// The performance jobs of the assembled assistant over a content server of their own: loads, stores,
// initialisation, the edit recall, the copies, the performance comparisons and the voice category search.
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../jobs/tests/JobsTestSupport.h"
#include "CoreTestSupport.h"
#include "assistant/PerformanceJobs.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "contsrv/Constants.h"
#include "contsrv/Data.h"
#include "contsrv/File.h"
#include "contsrv/Server.h"
#include "evtsrv/EventPort.h"
#include "jobs/JobTools.h"
#include "message/EventTypes.h"
#include "message/JobResult.h"
#include "stmcsrv/StateTypes.h"

namespace performance_jobs_test
{

using CoreTest::Bytes;
using JobsTest::ReadOnlyTools;

namespace
{

// Success is itself a non-zero code, so a result is compared with these constants and not used as
// a truth value. DoNothing has the top bit set like the errors, although here it marks a call that
// had nothing to change.
constexpr unsigned int Success = 0x00100001;
constexpr unsigned int DoNothing = 0x80100032;
constexpr unsigned int NoneArgumentBufferError = 0x80110001;
constexpr unsigned int ArgumentError = 0x80110002;
constexpr unsigned int CurrentStateError = 0x80110003;
constexpr unsigned int OpenContentsError = 0x80110000;

// Additional "performance" node leaves, common leaves.
constexpr unsigned short perfMsb = 0, perfLsb = 1, perfProgram = 2, perfCurrent = 3;
// modeEditCompare reads 1 while the performance has unsaved edits. A successful store or a load
// puts it back to 0.
constexpr unsigned short currentSelectPart = 0, modeEditCompare = 2;
// Multi part leaves, multi common leaves, arpeggio common "Switch".
constexpr unsigned short partSwitch = 0, volume = 11, paramWithVoice = 18, splitHiLo = 55;
constexpr unsigned short splitSwitch = 32;
constexpr unsigned short arpSwitch = 0;
// Master EQ "EQ Mid Gain" (52 to 76).
constexpr unsigned short eqMidGain = 8;

// Four user banks of 128 performances, as the instrument has.
std::shared_ptr<void> startContentServer(EvtSrv::EventPortManager& manager)
{
    // Each server gets a root directory of its own, the first ending in 0, the next in 1. Without
    // that, a performance stored by one test could be found by another that counts on an unwritten
    // bank.
    static std::atomic<int> counter{0};
    const std::string root = "/performance-jobs-test/" + std::to_string(counter.fetch_add(1));
    // The conversion to a shared_ptr of void keeps the deleter made for Server, so the fixture can
    // own and destroy the server without knowing its type.
    return std::shared_ptr<ContSrv::Server>(
        ContSrv::startServer<ContSrv::Server>(&manager, 8, 4, 512, 8, 2, 4, 4, 5, 4, 4, 4, 4,
                                              (root + "/preset").c_str(), (root + "/user").c_str(), true));
}

// Reads one leaf by its index. The result code is dropped and the value starts at zero, so a read
// that delivers nothing looks like 0; bear that in mind when a test expects 0.
template <class T> T get(ModelSrv::ModelParameters<T>& leaves, unsigned short index)
{
    T value{};
    leaves.currentElement = index;
    (void)leaves.get(value, index, false);
    return value;
}

// Writes one leaf by its index. T is deduced from both the leaves and the value, so the two must
// agree exactly: a plain literal is an int and needs a static_cast to unsigned char at the call.
// The result code is dropped, so a refused write shows only in a later expectation.
template <class T> void put(ModelSrv::ModelParameters<T>& leaves, unsigned short index, T value)
{
    leaves.currentElement = index;
    (void)leaves.set(value, index, true);
}

// The client "Port_CmaToMms": keeps the type of every event the core sends it.
class MmsClient : public EvtSrv::EventPort
{
public:
    using EvtSrv::EventPort::EventPort;
    // Only the type is kept; the payloads are ignored, and success is answered whatever arrives.
    unsigned int receiveMain(const char*, unsigned int type, EvtSrv::MemoryHolder*,
                             EvtSrv::MemoryHolder*) override
    {
        types.push_back(type);
        return EvtSrv::EvtRes_Success;
    }
    // The types in order of arrival. The test compares the whole vector, so it must be cleared
    // between steps, and an extra event fails just as a missing one does.
    std::vector<unsigned int> types;
};

} // namespace

// Calls the jobs of the assembled assistant directly, with hand-made argument records instead of
// events sent through a port, and checks the outcome by reading the model leaves back. The jobs
// share the models and the comparison state, so the order of calls within a test matters.
class PerformanceJobs : public ::testing::Test, public CoreTest::CoreFixture
{
protected:
    PerformanceJobs() : CoreTest::CoreFixture(startContentServer)
    {
        // The performance jobs refuse to work in other states, so the tests start in this one. The
        // bridge is cleared afterwards so that messages caused by the setup are not counted as the
        // test's own.
        setState(StmcSrv::StateTyp_GeneralPerformance);
        bridge->clear();
    }

    CMA::JobReceiver& job(unsigned int type)
    {
        // A type can have several receivers, and the first one is used. It belongs to the
        // assistant, so what a begin saves is still there when a later call asks for the same
        // type.
        std::vector<CMA::JobReceiver*> found;
        if (!assistant->getJobReceiver(type, found) || found.empty())
            ADD_FAILURE() << "no receiver of type " << type;
        return *found.front();
    }
    // The cast is to a reference, so a receiver of another class throws std::bad_cast and fails
    // the test instead of being used as the wrong type.
    template <class J> J& jobAs(unsigned int type) { return dynamic_cast<J&>(job(type)); }

    // An argument record as the dispatcher hands it on: the operation cell already read.
    static std::unique_ptr<CMA::JOB::ArgumentMemory> arguments(std::uint8_t operation,
                                                               std::initializer_list<std::uint8_t> cells)
    {
        auto record = std::make_unique<CMA::JOB::ArgumentMemory>();
        (void)record->writeU8(operation);
        for (const std::uint8_t cell : cells)
            (void)record->writeU8(cell);
        // Writing and reading share one position, so the record goes back to its start and the
        // operation cell is read off. With the cells 0x3F, 0x40, 7 the job's first read then gives
        // 0x3F, not the operation.
        record->rewind();
        std::uint8_t read = 0;
        (void)record->readU8(read);
        return record;
    }
    // Runs the job's main action. The record stays owned here and is destroyed after the call
    // returns, so the job only borrows it.
    unsigned int run(unsigned int type, std::initializer_list<std::uint8_t> cells)
    {
        auto record = arguments(CMA::JOB::Operation_Execute, cells);
        return job(type).execEvent(record.get(), nullptr);
    }
    // Runs one of the side operations, where Escape begins a comparison and Recall ends it. The
    // operation goes in twice, as the first cell of the record and as an argument of its own, and
    // the two must match.
    unsigned int other(unsigned int type, std::uint8_t operation,
                       std::initializer_list<std::uint8_t> cells = {})
    {
        auto record = arguments(operation, cells);
        return job(type).execOther(record.get(), nullptr, operation);
    }

    CMA::MultiParameterModel& multi() { return *assistant->getCoreModel().multi(); }
    CMA::AdditionalParameterModel& additional() { return *assistant->getCoreModel().additional(); }
    CMA::ArpeggioParameterModel& arpeggio() { return *assistant->getCoreModel().arpeggio(); }
    CMA::JobTools& tools() { return *assistant->getJobTools(); }

    unsigned char part8(unsigned short part, unsigned short leaf)
    {
        return get(multi().part(part)->param8, leaf);
    }
    void setPart8(unsigned short part, unsigned short leaf, unsigned char value)
    {
        put(multi().part(part)->param8, leaf, value);
    }
    unsigned char perf(unsigned short leaf) { return get(additional().performance.param8, leaf); }
    void setPerf(unsigned short leaf, unsigned char value)
    {
        put(additional().performance.param8, leaf, value);
    }
    unsigned char common8(unsigned short leaf) { return get(additional().common.param8, leaf); }
    void setCommon8(unsigned short leaf, unsigned char value)
    {
        put(additional().common.param8, leaf, value);
    }
    // The question goes to the plain load job although the tests begin their comparisons on other
    // jobs. The answer is therefore a state the performance jobs share, not one that belongs to
    // the job that began.
    bool comparing() { return job(CMA::EvtTyp_ReflectOfPerf).isStateCompare(); }
    std::string name()
    {
        // Room for 20 characters and the closing zero; the array starts zeroed, so the text is
        // terminated from the outset.
        char text[21] = {};
        (void)multi().common.name.getText(text, false);
        return text;
    }
    // Every part back to the initial performance: part 0 on, parts 1 to 3 off.
    void initAll() { ASSERT_EQ(run(CMA::EvtTyp_JobPerfInit, {1, 1, 1, 1, 1, 1, 1}), Success); }
    void switchParts(bool p0, bool p1, bool p2, bool p3)
    {
        const bool on[] = {p0, p1, p2, p3};
        for (unsigned short p = 0; p < 4; ++p)
            setPart8(p, partSwitch, on[p] ? 1 : 0);
    }
    // Select 1 makes the program number follow the stored number, while 0 moves only the bank and
    // the current number.
    unsigned int store(unsigned char msb, unsigned char lsb, unsigned char number, unsigned char select)
    {
        return run(CMA::EvtTyp_JobPerformanceStore, {msb, lsb, number, select});
    }
    // Counts the sent messages whose last bytes are the given ones, so a test need not spell out
    // the header. The size is compared first because stepping back from the end of a shorter
    // message would leave its range.
    std::size_t sentEndingWith(const Bytes& tail)
    {
        std::size_t count = 0;
        for (const Bytes& m : bridge->messages())
            count += m.size() >= tail.size() && std::equal(tail.begin(), tail.end(), m.end() - tail.size())
                         ? 1
                         : 0;
        return count;
    }
};

// --- stores and loads ---

TEST_F(PerformanceJobs, AStoreOutsideTheUserBanksStoresNothing)
{
    tools().setEditFlagToMulti();
    setPerf(perfLsb, 0x40);
    setPerf(perfCurrent, 2);
    // The user banks are 0x3F with 0x40 to 0x43. The three cases miss them by one step each: the
    // bank after the last, the bank before the first, and a good second byte under the wrong first
    // byte.
    for (const auto& cells :
         std::vector<std::vector<unsigned char>>{{0x3F, 0x44, 0}, {0x3F, 0x3F, 0}, {0x3E, 0x40, 0}})
        EXPECT_EQ(store(cells[0], cells[1], cells[2], 0), ArgumentError) << int(cells[1]);
    EXPECT_EQ(common8(modeEditCompare), 1) << "the edits are still unsaved";
    EXPECT_EQ(perf(perfLsb), 0x40);
    EXPECT_EQ(perf(perfCurrent), 2);
}

TEST_F(PerformanceJobs, AStoreWritesFourPartsAndMovesTheCurrentNumberOnly)
{
    setPart8(2, volume, 33);
    setPerf(perfProgram, 9);
    tools().setEditFlagToMulti();
    ASSERT_EQ(store(0x3F, 0x41, 5, 0), Success);
    EXPECT_EQ(perf(perfMsb), 0x3F);
    EXPECT_EQ(perf(perfLsb), 0x41);
    EXPECT_EQ(perf(perfCurrent), 5);
    EXPECT_EQ(perf(perfProgram), 9) << "without select the program number stays";
    EXPECT_EQ(common8(modeEditCompare), 0);

    // Content 133 = ((0x41 - 0x40) << 7) + 5, a record of four parts.
    CMA::MultiRecallBase reader(&tools(), CMA::EvtTyp_ReflectOfMulti);
    // The block is opened for writing because getMultiData fills it from the stored content.
    ContSrv::Data block(ContSrv::OpenMode_Write, 992);
    ASSERT_EQ(reader.getMultiData(ContSrv::ContType_Performance, 133, block, false), Success);
    // Parts count from 0, so 3 is the last one a four-part record can hold and 4 is the first that
    // must be missing.
    EXPECT_TRUE(tools().multiSearchHead(&block, CMA::JobTools::SearchPos_ArpeggioPart, 3));
    EXPECT_FALSE(tools().multiSearchHead(&block, CMA::JobTools::SearchPos_Part, 4));

    // The live value is changed first, so the 33 read after the load can only have come from the
    // stored record.
    setPart8(2, volume, 90);
    EXPECT_EQ(run(CMA::EvtTyp_ReflectOfPerf, {0x3F, 0x41, 5}), Success);
    EXPECT_EQ(part8(2, volume), 33);

    // This is the last place of the user banks: (3 << 7) + 127 = 511, with 4 x 128 = 512
    // performances counted from 0.
    ASSERT_EQ(store(0x3F, 0x43, 127, 1), Success);
    EXPECT_EQ(perf(perfProgram), 127) << "with select the program number follows";
}

TEST_F(PerformanceJobs, AFailedStoreLeavesTheEditFlagAndTheNumbers)
{
    // Tools over the same models as the assistant's, but with them the store cannot open its
    // content. The job made on them fails late, after its arguments are accepted, and its effects
    // still show in the shared leaves.
    ReadOnlyTools readOnly(&assistant->getCoreModel(), &assistant->getSendTools(),
                           &assistant->getGeneralStateTool(), &assistant->getActionStateTool(),
                           &assistant->getGroupIdTool(), &assistant->getReceivedMidiCtrlTool(),
                           assistant->getWork(), &manager);
    CMA::JobPerformanceStore job(&readOnly);
    tools().setEditFlagToMulti();
    setPerf(perfLsb, 0x40);
    setPerf(perfCurrent, 2);
    // Select is 1, so a store that went through would have moved the program number to 5. That is
    // what gives the check for 0 at the end its meaning.
    auto record = arguments(CMA::JOB::Operation_Execute, {0x3F, 0x41, 5, 1});
    EXPECT_EQ(job.execEvent(record.get(), nullptr), OpenContentsError);
    EXPECT_EQ(common8(modeEditCompare), 1) << "the edits still show as unsaved";
    EXPECT_EQ(perf(perfLsb), 0x40);
    EXPECT_EQ(perf(perfCurrent), 2);
    EXPECT_EQ(perf(perfProgram), 0);
}

TEST_F(PerformanceJobs, OutsidePerformanceTheStateIsTestedBeforeTheRecord)
{
    // In Performance the missing record is the first thing wrong, so the answer is the buffer
    // error. The same null record in the Voice state below gives the state error, which shows that
    // the state is tested first.
    for (const unsigned int type :
         {CMA::EvtTyp_ReflectOfPerf, CMA::EvtTyp_ReflectOfPerfCommonBlock, CMA::EvtTyp_ReflectOfPerfPartBlock,
          CMA::EvtTyp_JobPerformanceStore, CMA::EvtTyp_JobPerfCopy_Part, CMA::EvtTyp_JobPerfCopy_Voice,
          CMA::EvtTyp_JobPerfInit})
        EXPECT_EQ(job(type).execEvent(nullptr, nullptr), NoneArgumentBufferError) << type;

    setState(StmcSrv::StateTyp_GeneralVoice);
    for (const unsigned int type :
         {CMA::EvtTyp_ReflectOfPerf, CMA::EvtTyp_ReflectOfPerfCommonBlock, CMA::EvtTyp_ReflectOfPerfPartBlock,
          CMA::EvtTyp_JobPerformanceStore, CMA::EvtTyp_JobPerfCopy_Part, CMA::EvtTyp_JobPerfCopy_Voice})
        EXPECT_EQ(job(type).execEvent(nullptr, nullptr), CurrentStateError) << type;
    // The initialisation tests its record first.
    EXPECT_EQ(job(CMA::EvtTyp_JobPerfInit).execEvent(nullptr, nullptr), NoneArgumentBufferError);
    // Only with a proper record does the initialisation get as far as its state test, so here the
    // state error appears.
    EXPECT_EQ(run(CMA::EvtTyp_JobPerfInit, {1, 1, 1, 1, 1, 1, 1}), CurrentStateError);
}

TEST_F(PerformanceJobs, APerformanceNeverStoredLoadsTheInitialOne)
{
    (void)multi().common.name.setText("Evening", true);
    // Parts 1 to 3 are switched on beforehand; otherwise finding them off after the load would
    // prove nothing.
    switchParts(true, true, true, true);
    // Nothing has been written at number 7 of this server. The load still succeeds and takes the
    // initial performance in place of a stored one.
    EXPECT_EQ(run(CMA::EvtTyp_ReflectOfPerf, {0x3F, 0x40, 7}), Success);
    EXPECT_EQ(name(), "InitializedPerform");
    EXPECT_EQ(part8(0, partSwitch), 1);
    for (unsigned short p = 1; p < 4; ++p)
        EXPECT_EQ(part8(p, partSwitch), 0) << p;
}

TEST_F(PerformanceJobs, ThePartReflectOf16OnlyReleasesAHeldBackModeChange)
{
    setPart8(1, volume, 50);
    // Leaves a mode change held back. Clearing the bridge next makes sure that the single message
    // counted below is the one the reflect releases.
    assistant->getSendTools().sendSysExModeChangePerf(true);
    bridge->clear();
    EXPECT_EQ(run(CMA::EvtTyp_ReflectOfPerfPartBlock, {16, 0}), Success);
    EXPECT_EQ(sentEndingWith({0x0A, 0x00, 0x01, 0x01, 0xF7}), 1u);
    // Together with the matching tail this shows that nothing but the mode change was sent, so no
    // part data went out.
    EXPECT_EQ(bridge->messages().size(), 1u);
    EXPECT_EQ(part8(1, volume), 50);

    bridge->clear();
    EXPECT_EQ(run(CMA::EvtTyp_ReflectOfPerfPartBlock, {16, 0}), Success);
    EXPECT_TRUE(bridge->messages().empty()) << "nothing held back any more";
    // 16 is a special value and not the top of a range: the smaller 5 is refused because it names
    // none of the four parts.
    EXPECT_EQ(run(CMA::EvtTyp_ReflectOfPerfPartBlock, {5, 0}), ArgumentError);
}

TEST_F(PerformanceJobs, InitialisationFlagsChooseTheBlocks)
{
    initAll();
    auto& input0 = multi().audioInputPart(0)->param8;
    auto& input1 = multi().audioInputPart(1)->param8;
    const unsigned char initial0 = get(input0, 1);
    const unsigned char initial1 = get(input1, 1);
    // Flipping the lowest bit gives a value that differs from the initial one whatever that is, so
    // a reset cannot be missed.
    put(input0, 1, static_cast<unsigned char>(initial0 ^ 1));
    put(input1, 1, static_cast<unsigned char>(initial1 ^ 1));
    setPart8(0, volume, 50);

    // The seven cells are flags, each choosing a block. The last one alone resets audio input part
    // 0 and leaves part 0 with its volume of 50, yet the performance still counts as edited.
    EXPECT_EQ(run(CMA::EvtTyp_JobPerfInit, {0, 0, 0, 0, 0, 0, 1}), Success);
    EXPECT_EQ(get(input0, 1), initial0);
    EXPECT_EQ(get(input1, 1), initial1 ^ 1) << "only audio input part 0";
    EXPECT_EQ(part8(0, volume), 50);
    EXPECT_EQ(common8(modeEditCompare), 1);

    put(input0, 1, static_cast<unsigned char>(initial0 ^ 1));
    // The exact opposite of the initial switches, so the initialisation has to change all four of
    // them.
    switchParts(false, true, true, true);
    initAll();
    EXPECT_EQ(get(input0, 1), initial0);
    EXPECT_EQ(get(input1, 1), initial1);
    EXPECT_NE(part8(0, volume), 50);
    EXPECT_EQ(part8(0, partSwitch), 1);
    for (unsigned short p = 1; p < 4; ++p)
        EXPECT_EQ(part8(p, partSwitch), 0) << p;
}

TEST_F(PerformanceJobs, TheMmsClientIsToldToStopBeforeLoadsInitialisationsAndCopies)
{
    MmsClient client(&manager);
    // The client has to be connected before the first job runs, or the load's event would have
    // nobody to go to.
    ASSERT_EQ(client.connect(CMA::CmaEventPortName, CMA::CmaToMmsEventPortName, nullptr, nullptr,
                             EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
    EXPECT_EQ(run(CMA::EvtTyp_ReflectOfPerf, {0x3F, 0x40, 1}), Success);
    EXPECT_EQ(client.types, (std::vector<unsigned int>{0x70}));
    client.types.clear();
    initAll();
    EXPECT_EQ(client.types, (std::vector<unsigned int>{0x71}));
    client.types.clear();
    // Begin and end of a copy comparison each send one 0x71, even though no copy is run between
    // them.
    EXPECT_EQ(other(CMA::EvtTyp_JobPerfCopy_Part, CMA::JOB::Operation_Escape), Success);
    EXPECT_EQ(other(CMA::EvtTyp_JobPerfCopy_Part, CMA::JOB::Operation_Recall), Success);
    EXPECT_EQ(client.types, (std::vector<unsigned int>{0x71, 0x71})) << "the begin and the end";
    (void)client.disconnect(nullptr, nullptr);
}

// --- copies ---

TEST_F(PerformanceJobs, APartCopyTakesAStoredPartOrRefusesThePairing)
{
    // The stored part has volume 33 and the live one 90, so the value found later tells which of
    // them a copy took.
    setPart8(1, volume, 33);
    ASSERT_EQ(store(0x3F, 0x40, 0, 0), Success);
    setPart8(1, volume, 90);

    // The first cell is 1 for the live performance as source and 0 for a stored one, which the
    // next three cells then name. Source and target follow, counted from 1, so 2 and 2 mean part
    // index 1 onto itself.
    EXPECT_EQ(run(CMA::EvtTyp_JobPerfCopy_Part, {1, 0, 0, 0, 2, 2}), ArgumentError)
        << "the live part onto itself";
    // Pairings outside the table.
    for (const auto& pair : std::vector<std::pair<unsigned char, unsigned char>>{
             {0, 1}, {1, 0}, {2, 5}, {5, 2}, {6, 0}, {7, 7}, {1, 7}, {0, 6}})
    {
        // The source is a stored performance here, so a refusal comes from the pairing and not
        // from copying a live part onto itself.
        EXPECT_EQ(run(CMA::EvtTyp_JobPerfCopy_Part, {0, 0x3F, 0x40, 0, pair.first, pair.second}),
                  ArgumentError)
            << int(pair.first) << " to " << int(pair.second);
    }
    EXPECT_EQ(run(CMA::EvtTyp_JobPerfCopy_Part, {0, 0x3F, 0x44, 0, 2, 2}), ArgumentError)
        << "not a user bank";
    // None of the refused copies may have touched the part before giving up.
    EXPECT_EQ(part8(1, volume), 90);

    EXPECT_EQ(run(CMA::EvtTyp_JobPerfCopy_Part, {0, 0x3F, 0x40, 0, 2, 2}), Success);
    EXPECT_EQ(part8(1, volume), 33);
}

TEST_F(PerformanceJobs, AVoiceCopyWithoutFlagsDoesNothingAndMasterEqAloneCopiesTheSystems)
{
    // The system and the performance get different gains inside the allowed range, so 60 in the
    // performance can only have come from the system.
    put(system().masterEq.param8, eqMidGain, static_cast<unsigned char>(60));
    put(multi().masterEq.param8, eqMidGain, static_cast<unsigned char>(70));
    const unsigned char reverb = get(multi().reverb.param8, 0);

    // The voice's three numbers come first, then four flags for what to copy. With all four at 0
    // the job leaves the models alone and says so by DoNothing; the last flag is the master EQ.
    EXPECT_EQ(run(CMA::EvtTyp_JobPerfCopy_Voice, {0x3F, 0x00, 0, 0, 0, 0, 0}), DoNothing);
    EXPECT_EQ(get(multi().masterEq.param8, eqMidGain), 70);
    EXPECT_EQ(run(CMA::EvtTyp_JobPerfCopy_Voice, {0x3F, 0x00, 0, 0, 0, 0, 1}), Success);
    EXPECT_EQ(get(multi().masterEq.param8, eqMidGain), 60);
    EXPECT_EQ(get(multi().reverb.param8, 0), reverb);
    // The mixing bank and a program past the bank are no voices to copy from.
    EXPECT_EQ(run(CMA::EvtTyp_JobPerfCopy_Voice, {0x3F, 0x3C, 0, 1, 1, 0, 0}), ArgumentError);
    EXPECT_EQ(run(CMA::EvtTyp_JobPerfCopy_Voice, {0x3F, 0x28, 32, 1, 1, 0, 0}), ArgumentError);
}

TEST_F(PerformanceJobs, EveryCopyInAComparisonStartsFromThePerformanceSavedAtTheBegin)
{
    setPart8(0, volume, 20);
    setPart8(1, volume, 40);
    setPart8(2, volume, 60);
    tools().setEditFlagToMulti();
    // The begin saves the volumes 20, 40 and 60 together with the edit flag. Both copies below
    // start from that save.
    ASSERT_EQ(other(CMA::EvtTyp_JobPerfCopy_Part, CMA::JOB::Operation_Escape), Success);
    EXPECT_TRUE(comparing());

    EXPECT_EQ(run(CMA::EvtTyp_JobPerfCopy_Part, {1, 0, 0, 0, 1, 2}), Success);
    EXPECT_EQ(part8(1, volume), 20);
    // Copies part index 2 onto 0. The saved performance is put back before the copy, so part 0
    // becomes 60 while part 1 returns from the copied 20 to its own 40.
    EXPECT_EQ(run(CMA::EvtTyp_JobPerfCopy_Part, {1, 0, 0, 0, 3, 1}), Success);
    EXPECT_EQ(part8(0, volume), 60);
    EXPECT_EQ(part8(1, volume), 40) << "the first copy is gone";

    EXPECT_EQ(other(CMA::EvtTyp_JobPerfCopy_Part, CMA::JOB::Operation_Recall), Success);
    EXPECT_FALSE(comparing());
    EXPECT_EQ(part8(0, volume), 20);
    EXPECT_EQ(part8(1, volume), 40);
    EXPECT_EQ(common8(modeEditCompare), 1);
    // The first end used up the save, so a second end finds none.
    EXPECT_EQ(other(CMA::EvtTyp_JobPerfCopy_Part, CMA::JOB::Operation_Recall), DoNothing) << "nothing saved";
}

// --- comparisons, category search and the edit recall ---

TEST_F(PerformanceJobs, ATryComparisonSavesTheEditOnceAndBringsItBack)
{
    // This job answers an end without a begin with Success, unlike the part copy, which answers
    // DoNothing.
    EXPECT_EQ(other(CMA::EvtTyp_TryComparisonOfPerf, CMA::JOB::Operation_Recall), Success);
    EXPECT_FALSE(comparing()) << "an end without a begin changes nothing";

    setPart8(0, volume, 20);
    auto& trying = jobAs<CMA::PerfTryComparison>(CMA::EvtTyp_TryComparisonOfPerf);
    ASSERT_EQ(other(CMA::EvtTyp_TryComparisonOfPerf, CMA::JOB::Operation_Escape), Success);
    EXPECT_TRUE(comparing());
    trying.changeModelsSetting(true);
    setPart8(0, volume, 77);
    // If this second begin saved again, it would take the 77 and the end would bring that back. It
    // must succeed and still keep the first save with 20.
    EXPECT_EQ(other(CMA::EvtTyp_TryComparisonOfPerf, CMA::JOB::Operation_Escape), Success);
    EXPECT_EQ(other(CMA::EvtTyp_TryComparisonOfPerf, CMA::JOB::Operation_Recall), Success);
    EXPECT_FALSE(comparing());
    EXPECT_EQ(part8(0, volume), 20) << "the second begin saved nothing";
}

TEST_F(PerformanceJobs, ATriedPerformanceBeginsTheTryAndTheEndBringsBackTheEditAndItsNumbers)
{
    setPart8(0, volume, 20);
    setPerf(perfLsb, 0x41);
    setPerf(perfCurrent, 6);
    (void)additional().performance.tryComparison.set(static_cast<unsigned char>(1), true);
    // No Escape comes first. With tryComparison at 1 the load saves the edit and the numbers 0x41
    // and 6 itself, before it replaces them with 0x42 and 2.
    EXPECT_EQ(run(CMA::EvtTyp_TryComparisonOfPerf, {0x3F, 0x42, 2}), Success);
    EXPECT_TRUE(comparing()) << "the try began by itself";
    EXPECT_EQ(perf(perfLsb), 0x42) << "the numbers are written through the lock";
    EXPECT_EQ(perf(perfProgram), 2);

    EXPECT_EQ(other(CMA::EvtTyp_TryComparisonOfPerf, CMA::JOB::Operation_Recall), Success);
    EXPECT_FALSE(comparing());
    EXPECT_EQ(perf(perfLsb), 0x41);
    EXPECT_EQ(perf(perfCurrent), 6);
    EXPECT_EQ(part8(0, volume), 20);
}

TEST_F(PerformanceJobs, ACategorySearchEndRestoresNumbersOrHandsTheEditToTheRecall)
{
    setPerf(perfLsb, 0x42);
    setPerf(perfCurrent, 7);
    // The begin's cell is 0 here, where no edit was flagged, and 1 further down, where the edit is
    // to be kept.
    ASSERT_EQ(other(CMA::EvtTyp_TryComparisonOfPerfCtgrySrch, CMA::JOB::Operation_Escape, {0}), Success);
    setPerf(perfLsb, 0x40);
    setPerf(perfProgram, 1);
    EXPECT_EQ(other(CMA::EvtTyp_TryComparisonOfPerfCtgrySrch, CMA::JOB::Operation_Recall, {1, 1}), Success);
    EXPECT_EQ(perf(perfLsb), 0x42);
    // The 7 was set as the current number, not as the program number. The end moves it there, over
    // the 1 written during the search.
    EXPECT_EQ(perf(perfProgram), 7) << "the saved number is loaded";

    // (false, any) with a saved edit: the edit goes to the edit recall and stays away.
    setPart8(0, volume, 44);
    tools().setEditFlagToMulti();
    ASSERT_EQ(other(CMA::EvtTyp_TryComparisonOfPerfCtgrySrch, CMA::JOB::Operation_Escape, {1}), Success);
    setPart8(0, volume, 10);
    // A first cell of 0 keeps what the search left, so the volume stays 10. The saved 44 is not
    // lost: the edit recall brings it back below.
    EXPECT_EQ(other(CMA::EvtTyp_TryComparisonOfPerfCtgrySrch, CMA::JOB::Operation_Recall, {0, 1}), Success);
    EXPECT_EQ(part8(0, volume), 10);
    EXPECT_EQ(other(CMA::EvtTyp_JobPerfRecall, CMA::JOB::Operation_Recall), Success);
    EXPECT_EQ(part8(0, volume), 44);
    EXPECT_EQ(common8(modeEditCompare), 1);
}

TEST_F(PerformanceJobs, ACommonLoadOverEditsLeavesThemToTheEditRecall)
{
    (void)multi().common.name.setText("Edited", true);
    setPart8(0, volume, 44);
    tools().setEditFlagToMulti();
    // The load succeeds over unsaved edits because they are first put into the recall buffer. The
    // flag then falls to 0, since the loaded performance has no edits of its own.
    EXPECT_EQ(run(CMA::EvtTyp_ReflectOfPerfCommonBlock, {0x3F, 0x40, 3, 0}), Success);
    EXPECT_EQ(name(), "InitializedPerform");
    EXPECT_EQ(common8(modeEditCompare), 0);

    EXPECT_EQ(other(CMA::EvtTyp_JobPerfRecall, CMA::JOB::Operation_Recall), Success);
    EXPECT_EQ(name(), "Edited");
    EXPECT_EQ(part8(0, volume), 44);
    EXPECT_EQ(common8(modeEditCompare), 1);
    // The edits stay for another recall.
    (void)multi().common.name.setText("Other", true);
    // The recall copies out of its buffer without emptying it, so a second one gives the same
    // edits again.
    EXPECT_EQ(other(CMA::EvtTyp_JobPerfRecall, CMA::JOB::Operation_Recall), Success);
    EXPECT_EQ(name(), "Edited");
}

TEST_F(PerformanceJobs, TheEditRecallSwitchesOnlyInPerformance)
{
    auto& recall = jobAs<CMA::JobPerformanceRecall>(CMA::EvtTyp_JobPerfRecall);
    setState(StmcSrv::StateTyp_GeneralVoice);
    // The refused call must not have switched anything, which is why the recall is still enabled.
    EXPECT_EQ(run(CMA::EvtTyp_JobPerfRecall, {0}), CurrentStateError);
    EXPECT_TRUE(recall.isEnabled());
    setState(StmcSrv::StateTyp_GeneralPerformance);
    // The cell 0 switches the recall off. From then on its begin and its end answer with the state
    // error even in Performance.
    EXPECT_EQ(run(CMA::EvtTyp_JobPerfRecall, {0}), Success);
    EXPECT_FALSE(recall.isEnabled());
    EXPECT_EQ(other(CMA::EvtTyp_JobPerfRecall, CMA::JOB::Operation_Recall), CurrentStateError);
    EXPECT_EQ(other(CMA::EvtTyp_JobPerfRecall, CMA::JOB::Operation_Escape), CurrentStateError);

    EXPECT_EQ(other(CMA::EvtTyp_RecallCompareOfPerf, CMA::JOB::Operation_Recall), DoNothing)
        << "empty buffer";
}

// --- voice category search ---

class VoiceSearch : public PerformanceJobs
{
protected:
    static constexpr unsigned int type = CMA::EvtTyp_TryComparisonOfPerfVceCtgrySrch;
    CMA::PerfTryComparisonOfVoiceCtgrySrch& search()
    {
        return jobAs<CMA::PerfTryComparisonOfVoiceCtgrySrch>(type);
    }
    // The cells are a flag, the part, the kind of search and its origin. Kind 0 replaces a voice,
    // 1 adds a layer, 2 makes a split and 3 adds a drum part. Origin 1 starts from a voice and 2
    // from a performance; the tests pair them with the flags 0 and 1.
    unsigned int begin(unsigned char flag, unsigned char part, unsigned char kind, unsigned char origin)
    {
        return other(type, CMA::JOB::Operation_Escape, {flag, part, kind, origin, 0});
    }
    // With a at 1 the search is cancelled and the saved state returns; with 0 the result stays.
    unsigned int end(unsigned char a, unsigned char b)
    {
        return other(type, CMA::JOB::Operation_Recall, {a, b});
    }
};

// One starting position for the search for a free part: which parts are on, which one is selected,
// and the part the begin is expected to take.
struct FreePartCase
{
    // Becomes part of the test's name, so it must be unique among the cases and made of letters
    // and digits only.
    const char* name;
    unsigned char kind;
    bool on[4];
    unsigned char select;
    unsigned char target;
};

// The base is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class FreePart : public VoiceSearch, public ::testing::WithParamInterface<FreePartCase>
{
};

TEST_P(FreePart, ABeginFromPerformanceResetsAndSwitchesOnTheFreePart)
{
    const FreePartCase& c = GetParam();
    initAll();
    // Read right after the initialisation and before the 5 is written, so it is the value that a
    // reset of the part must bring back.
    const unsigned char initialVolume = part8(c.target, volume);
    setPart8(c.target, volume, 5);
    switchParts(c.on[0], c.on[1], c.on[2], c.on[3]);
    setCommon8(currentSelectPart, c.select);
    ASSERT_EQ(begin(1, c.select, c.kind, 2), Success);
    EXPECT_EQ(search().getTargetPart(), c.target);
    EXPECT_EQ(common8(currentSelectPart), c.target);
    EXPECT_EQ(part8(c.target, volume), initialVolume) << "the target part block is reset";
    EXPECT_EQ(part8(c.target, partSwitch), 1);
    EXPECT_EQ(part8(c.target, paramWithVoice), 1);
    // With all parts off, the target alone would sound without a partner, so the begin switches on
    // the selected part as well.
    const bool noneOn = !c.on[0] && !c.on[1] && !c.on[2] && !c.on[3];
    if (noneOn)
    {
        EXPECT_EQ(part8(c.select, partSwitch), 1) << "the selected part is switched on too";
    }
    // A drum part also needs the arpeggio's common switch, which the begin turns on for this kind
    // only in the cases checked here.
    if (c.kind == 3)
    {
        EXPECT_EQ(get(arpeggio().common.param8, arpSwitch), 1);
    }
    EXPECT_EQ(end(0, 1), Success);
}

// The target is a part that was off. With 0 and 1 on, a layer takes 2 and not 3; with all off and
// 0 selected, 0 is switched on as the partner and 1 is taken. For drums, 0, 2 and 3 on leave only
// 1.
INSTANTIATE_TEST_SUITE_P(
    Targets, FreePart,
    ::testing::Values(FreePartCase{"LayerAfterTwoParts", 1, {true, true, false, false}, 1, 2},
                      FreePartCase{"LayerWithAllOff", 1, {false, false, false, false}, 0, 1},
                      FreePartCase{"DrumFromTheTop", 3, {true, true, true, false}, 0, 3},
                      FreePartCase{"DrumPassesOnParts", 3, {true, false, true, true}, 2, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(VoiceSearch, ASplitKeepsThePartnerOnTheOtherSideUntilTheEnd)
{
    initAll();
    setCommon8(currentSelectPart, 0);
    // After the initialisation only part 0 is on, so the split takes part 1 as its target and
    // keeps part 0 as the partner.
    ASSERT_EQ(begin(1, 0, 2, 2), Success);
    ASSERT_EQ(search().getTargetPart(), 1);
    ASSERT_TRUE(search().hasSplitUpdater());
    // Target "Split Hi/Lo" to the partner (part 0): upper gives lower, lower upper, both both.
    for (const auto& row : std::vector<std::pair<unsigned char, unsigned char>>{{2, 1}, {1, 2}, {0, 0}})
    {
        setPart8(1, splitHiLo, row.first);
        EXPECT_EQ(part8(0, splitHiLo), row.second) << int(row.first);
    }
    EXPECT_EQ(end(0, 1), Success);
    EXPECT_FALSE(search().hasSplitUpdater());
    // The last row left both parts at 0. An updater still at work would now turn part 0 to 1.
    setPart8(1, splitHiLo, 2);
    EXPECT_EQ(part8(0, splitHiLo), 0) << "nothing after the end";
}

TEST_F(VoiceSearch, ASecondSplitBeginLeavesNoUpdaterBehind)
{
    initAll();
    ASSERT_EQ(begin(1, 0, 2, 2), Success);
    ASSERT_EQ(begin(1, 0, 2, 2), Success);
    EXPECT_EQ(end(0, 1), Success);
    setPart8(1, splitHiLo, 2);
    EXPECT_EQ(part8(0, splitHiLo), 0);
    // The first begin switched on part 1, so the second may have taken part 2 as its target.
    // Writing to both shows that neither begin's updater is left.
    setPart8(2, splitHiLo, 2);
    EXPECT_EQ(part8(0, splitHiLo), 0);
}

TEST_F(VoiceSearch, ASplitFromVoiceBuildsANewPerformanceAndTheCancelRestoresTheNumbers)
{
    put(additional().voice.param8, 0, static_cast<unsigned char>(0x3F));
    put(additional().voice.param8, 1, static_cast<unsigned char>(0x00));
    // The voice's number is taken from leaf 3, not leaf 2, and arrives in leaf 2 of part 0's own
    // voice numbers.
    put(additional().voice.param8, 3, static_cast<unsigned char>(5));
    setPerf(perfLsb, 0x42);
    setPerf(perfCurrent, 9);
    setCommon8(currentSelectPart, 2);
    // Starting from a voice, the begin builds the performance anew: the voice goes to part 0 at
    // volume 127 and the search gets part 1. The part given, 2, serves as the split's partner.
    ASSERT_EQ(begin(0, 2, 2, 1), Success);
    EXPECT_EQ(perf(perfMsb), 0x3F);
    EXPECT_EQ(perf(perfLsb), 0x40);
    EXPECT_EQ(perf(perfCurrent), 0);
    EXPECT_EQ(name(), "New Performance");
    EXPECT_EQ(part8(0, volume), 127);
    EXPECT_EQ(part8(0, partSwitch), 1);
    EXPECT_EQ(get(multi().part(0)->voice, 0), 0x3F);
    EXPECT_EQ(get(multi().part(0)->voice, 1), 0x00);
    EXPECT_EQ(get(multi().part(0)->voice, 2), 5);
    EXPECT_EQ(search().getTargetPart(), 1);
    EXPECT_EQ(common8(currentSelectPart), 1);
    EXPECT_EQ(part8(1, partSwitch), 1);
    EXPECT_EQ(get(multi().common.param8, splitSwitch), 1);
    EXPECT_TRUE(search().hasSplitUpdater()) << "the begin's part 2 is the partner";

    // The cancel brings back the numbers and also the selected part, which the begin had moved
    // from 2 to 1.
    EXPECT_EQ(end(1, 1), Success);
    EXPECT_EQ(perf(perfLsb), 0x42);
    EXPECT_EQ(perf(perfCurrent), 9);
    EXPECT_EQ(common8(currentSelectPart), 2);
}

TEST_F(VoiceSearch, ASplitWhosePartnerIsTheTargetMakesNoUpdater)
{
    // From a voice the target is part 1, and here that is also the part given as partner. An
    // updater would have the part answer its own changes, turning a 2 into a 1.
    ASSERT_EQ(begin(0, 1, 2, 1), Success);
    EXPECT_EQ(search().getTargetPart(), 1);
    EXPECT_FALSE(search().hasSplitUpdater());
    setPart8(1, splitHiLo, 2);
    EXPECT_EQ(part8(1, splitHiLo), 2);
    EXPECT_EQ(end(0, 1), Success);
}

TEST_F(VoiceSearch, AReplaceKeepsTheVoiceFoundOrGoesBackToTheSavedOne)
{
    auto& voice = multi().part(2)->voice;
    put(voice, 0, static_cast<unsigned char>(0x3F));
    put(voice, 1, static_cast<unsigned char>(0x01));
    put(voice, 2, static_cast<unsigned char>(7));

    // A replace works on the part given, so the target is part 2 itself and its voice numbers are
    // what the begin saves.
    ASSERT_EQ(begin(1, 2, 0, 2), Success);
    EXPECT_EQ(run(type, {0x3F, 0x00, 5, 0, 0}), Success);
    EXPECT_EQ(get(voice, 1), 0x00);
    EXPECT_EQ(get(voice, 2), 5);
    EXPECT_EQ(end(1, 1), Success) << "cancel: nothing edited was saved, the stored voice comes back";
    EXPECT_EQ(get(voice, 1), 0x01);
    EXPECT_EQ(get(voice, 2), 7);

    // The cancel put 0x01 and 7 back, so this second search starts from the same voice and differs
    // only in how it ends.
    ASSERT_EQ(begin(1, 2, 0, 2), Success);
    EXPECT_EQ(run(type, {0x3F, 0x00, 5, 0, 0}), Success);
    EXPECT_EQ(end(0, 1), Success);
    EXPECT_EQ(get(voice, 1), 0x00);
    EXPECT_EQ(get(voice, 2), 5) << "the last voice tried stays";
}

TEST_F(VoiceSearch, PartsPastTheirRangeAndOtherStatesAreRefused)
{
    initAll();
    // Marks the last of the four parts. If a refused begin had reset or switched a part before
    // checking its number, the 5 or the switch could show it.
    setPart8(3, volume, 5);
    EXPECT_EQ(begin(1, 16, 1, 2), ArgumentError);
    EXPECT_EQ(begin(1, 200, 0, 2), ArgumentError);
    EXPECT_EQ(begin(1, 4, 2, 2), ArgumentError) << "a split from Performance looks among four parts";
    EXPECT_EQ(part8(3, volume), 5);
    EXPECT_EQ(part8(3, partSwitch), 0);

    EXPECT_EQ(search().execEvent(nullptr, nullptr), NoneArgumentBufferError);
    EXPECT_EQ(search().execOther(nullptr, nullptr, CMA::JOB::Operation_Escape), NoneArgumentBufferError);

    // A running split is needed here, so that the end refused below still has an updater to
    // remove.
    ASSERT_EQ(begin(1, 0, 2, 2), Success);
    ASSERT_TRUE(search().hasSplitUpdater());
    setState(StmcSrv::StateTyp_GeneralVoice);
    EXPECT_EQ(begin(1, 0, 1, 2), CurrentStateError);
    EXPECT_EQ(run(type, {0x3F, 0, 0, 0, 0}), CurrentStateError);
    EXPECT_EQ(end(1, 1), CurrentStateError);
    EXPECT_FALSE(search().hasSplitUpdater()) << "the end removes the updater first";
}

} // namespace performance_jobs_test
