// The assembled assistant: the job receivers in their fixed order with their sub-receivers, the part-voice
// updater in the reflects that load multis and performances, send updaters ahead of every other subscriber,
// what construction sends and sets, the owned modelled-effect monitors, and one edit end to end in Multi.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "CoreTestSupport.h"
#include "assistant/PerformanceJobs.h"
#include "assistant/PvxMonitorManagementTool.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "jobs/MasterJobs.h"
#include "jobs/MultiCompareJobs.h"
#include "jobs/MultiCopyJobs.h"
#include "jobs/MultiReflectJobs.h"
#include "jobs/MultiStoreJobs.h"
#include "jobs/RemoteJobs.h"
#include "jobs/SmallJobs.h"
#include "jobs/SystemJobs.h"
#include "jobs/VoiceCompareJobs.h"
#include "jobs/VoiceJobs.h"
#include "message/EventTypes.h"
#include "message/SendUpdater.h"
#include "modelsrv/ModelPart.h"
#include "modelsrv/ModelUpdater.h"
#include "stmcsrv/StateTypes.h"

namespace assembly_test
{

namespace
{

using CoreTest::Bytes;

// One expected list entry: the event type and the concrete class. The class is kept as
// std::type_index because std::type_info itself cannot be copied.
struct Registered
{
    unsigned int type;
    std::type_index job;
};

// Text for failure messages, such as "0x23 " followed by the implementation's name for the class.
// Null is handled first, since typeid on a dereferenced null pointer throws.
std::string describe(const CMA::JobReceiver* receiver)
{
    if (receiver == nullptr)
        return "null";
    // Large enough for "0x", eight hex digits, the space and the terminator, 12 characters in all.
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X ", receiver->getEventType());
    return text + std::string(typeid(*receiver).name());
}

// Compares position by position. The size is asserted first so that the loop cannot index past a
// shorter list; a failed ASSERT leaves this helper, not the calling test.
void expectList(const std::vector<CMA::JobReceiver*>& list, const std::vector<Registered>& expected)
{
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_NE(list[i], nullptr) << "entry " << i;
        EXPECT_EQ(list[i]->getEventType(), expected[i].type) << "entry " << i << ": " << describe(list[i]);
        // typeid compares the exact dynamic class, so an object of a derived class fails here
        // although a dynamic_cast would accept it.
        EXPECT_EQ(std::type_index(typeid(*list[i])), expected[i].job)
            << "entry " << i << ": " << describe(list[i]);
    }
}

// Gives the first receiver with this type, or null if there is none. The entries themselves must
// not be null.
CMA::JobReceiver* find(const std::vector<CMA::JobReceiver*>& list, unsigned int type)
{
    for (CMA::JobReceiver* receiver : list)
    {
        if (receiver->getEventType() == type)
            return receiver;
    }
    return nullptr;
}

// The accessors hand out references to the assistant's live lists, so the pointers compared in the
// tests are those the assistant itself works with.
class Assembly : public ::testing::Test, public CoreTest::CoreFixture
{
protected:
    std::vector<CMA::JobReceiver*>& reflects() { return assistant->getReflectReceiveHolder(); }
    std::vector<CMA::JobReceiver*>& jobs() { return assistant->getJobReceiveHolder(); }
};

} // namespace

// The order is part of the check and does not follow the type numbers, so a receiver inserted in
// the middle makes the size check fail. The length, 38, is also expected by
// ShutdownLeavesTheBulkReceiversToTheirOwner and has to change with this list.
TEST_F(Assembly, TheReflectListHoldsItsReceiversInRegistrationOrder)
{
    expectList(reflects(), {
                               {0x27, typeid(CMA::WaveformReflect)},
                               {0x50, typeid(CMA::UserWaveformReload)},
                               {0x23, typeid(CMA::VoiceReflect)},
                               {0x25, typeid(CMA::MultiReflect)},
                               {0x32, typeid(CMA::MultiCommonReflect)},
                               {0x33, typeid(CMA::MultiPartReflect)},
                               {0x24, typeid(CMA::PerformanceReflect)},
                               {0x30, typeid(CMA::PerformanceCommonReflect)},
                               {0x31, typeid(CMA::PerformancePartReflect)},
                               {0x34, typeid(CMA::DemoCommonReflect)},
                               {0x35, typeid(CMA::DemoPartReflect)},
                               {0x20, typeid(CMA::SystemReflect)},
                               {0x26, typeid(CMA::MetronomeReflect)},
                               {0x21, typeid(CMA::MasterReflect)},
                               {0x22, typeid(CMA::RemoteReflect)},
                               {0x3A, typeid(CMA::VoiceTryComparison)},
                               {0x3C, typeid(CMA::VoiceTryComparisonOfCtgrySrch)},
                               {0x3B, typeid(CMA::PerfTryComparison)},
                               {0x3D, typeid(CMA::PerfTryComparisonOfCtgrySrch)},
                               {0x3E, typeid(CMA::PerfTryComparisonOfVoiceCtgrySrch)},
                               {0x28, typeid(CMA::MultiReflectAtPreStore)},
                               {0x39, typeid(CMA::MultiTryComparison)},
                               {0x3F, typeid(CMA::MultiTryComparisonOfVoiceCtgrySrch)},
                               {0x40, typeid(CMA::GetVceContNumberFromMltCont)},
                               {0x60, typeid(CMA::ExecInsEffAllOff)},
                               {0x61, typeid(CMA::ExecArpSwAllOff)},
                               {0x04, typeid(CMA::GetMultiModelInfo)},
                               {0x05, typeid(CMA::GetVoiceModelInfo)},
                               {0x06, typeid(CMA::GetWaveModelInfo)},
                               {0x01, typeid(CMA::GetSystemModelInfo)},
                               {0x02, typeid(CMA::GetMasterModelInfo)},
                               {0x03, typeid(CMA::GetRemoteModelInfo)},
                               {0x37, typeid(CMA::VoiceRecallCompare)},
                               {0x36, typeid(CMA::MixRecallCompare)},
                               {0x38, typeid(CMA::PerformanceRecallCompare)},
                               {0x41, typeid(CMA::LockStateOfMasterModel)},
                               {0x80, typeid(CMA::JobVoiceInitNormal)},
                               {0x81, typeid(CMA::JobVoiceInitDrum)},
                           });
}

// Another test relies on a position here: LookupFindsTheRegisteredReceiver takes SystemStore from
// index 14.
TEST_F(Assembly, TheJobListHoldsItsReceiversInRegistrationOrder)
{
    expectList(jobs(), {
                           {0x16, typeid(CMA::JobVoiceStore)},
                           {0x82, typeid(CMA::JobVoiceRecall)},
                           {0x15, typeid(CMA::JobMixVoiceStore)},
                           {0x90, typeid(CMA::JobMixInit)},
                           {0x14, typeid(CMA::JobMixStore)},
                           {0x93, typeid(CMA::JobMixCopyPart)},
                           {0x94, typeid(CMA::JobMixCopyVoice)},
                           {0x95, typeid(CMA::JobMixCopyPerf)},
                           {0x91, typeid(CMA::JobMixRecall)},
                           {0xA0, typeid(CMA::JobPerformanceInit)},
                           {0x13, typeid(CMA::JobPerformanceStore)},
                           {0xA2, typeid(CMA::JobPerformanceCopyPart)},
                           {0xA3, typeid(CMA::JobPerformanceCopyVoice)},
                           {0xA1, typeid(CMA::JobPerformanceRecall)},
                           {0x10, typeid(CMA::SystemStore)},
                           {0xB0, typeid(CMA::JobMasterInit)},
                           {0x11, typeid(CMA::JobMasterStore)},
                           {0x12, typeid(CMA::JobRemoteStore)},
                       });
    // Construction registers no bulk receivers; they are added from outside, as the shutdown test
    // does.
    EXPECT_TRUE(assistant->getBulkReceiver().empty());
}

TEST_F(Assembly, TheRecallJobsAreSubReceiversOfTheReflectsThatSaveAnEditFirst)
{
    // reflect type -> the recall job of the job list it holds
    const struct
    {
        // Several reflects share one recall job: 0x82 serves two voice reflects, 0x91 two multi
        // reflects and 0xA1 three performance reflects.
        unsigned int reflect;
        unsigned int recall;
    } expected[] = {{0x23, 0x82}, {0x3C, 0x82}, {0x25, 0x91}, {0x32, 0x91},
                    {0x24, 0xA1}, {0x30, 0xA1}, {0x3D, 0xA1}};
    for (CMA::JobReceiver* receiver : reflects())
    {
        // Built for every reflect, including those missing from the table, whose list must then be
        // empty. For 0x23 it holds the one JobVoiceRecall object of the job list, so an unexpected
        // sub-receiver fails just as a missing one does.
        std::vector<CMA::JobReceiver*> want;
        for (const auto& e : expected)
        {
            if (e.reflect == receiver->getEventType())
                want.push_back(find(jobs(), e.recall));
        }
        // Compares addresses, so a second object of the same recall class would not pass.
        EXPECT_EQ(std::vector<CMA::JobReceiver*>(receiver->begin(), receiver->end()), want)
            << describe(receiver);
    }
    for (CMA::JobReceiver* receiver : jobs())
        EXPECT_TRUE(receiver->empty()) << describe(receiver);
    // The recall runs from a reflect's list as the very object of the job list.
    EXPECT_EQ(find(reflects(), 0x3D)->getSubReceiver(0xA1), find(jobs(), 0xA1));
}

// Looks up by event type across both lists and expects the registered object itself, not merely
// one of the same class.
TEST_F(Assembly, LookupFindsTheRegisteredReceiver)
{
    std::vector<CMA::JobReceiver*> found;
    ASSERT_TRUE(assistant->getJobReceiver(0x10, found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(std::type_index(typeid(*found[0])), std::type_index(typeid(CMA::SystemStore)));
    EXPECT_EQ(found[0], jobs()[14]);

    // Every type of both lists is found, as the object of its list.
    for (std::vector<CMA::JobReceiver*>* list : {&reflects(), &jobs()})
    {
        for (CMA::JobReceiver* receiver : *list)
        {
            // The vector is reused, so it is emptied to make found[0] the answer to this lookup
            // and not to the previous one.
            found.clear();
            ASSERT_TRUE(assistant->getJobReceiver(receiver->getEventType(), found)) << describe(receiver);
            // This also keeps the types unique across both lists: of two receivers sharing a type,
            // one would not be the first result.
            EXPECT_EQ(found[0], receiver);
        }
    }
    // The part-voice recall of a multi is registered nowhere.
    found.clear();
    EXPECT_FALSE(assistant->getJobReceiver(CMA::EvtTyp_JobMixVoiceRecall, found));
}

// Checks both directions: the eight listed types hold the shared updater, and any other receiver
// derived from MultiReflect holds null.
TEST_F(Assembly, TheReflectsThatLoadPartsHoldThePartVoiceUpdater)
{
    CMA::ModelUpdaterCma<unsigned char>* updater = assistant->getPartVoiceUpdater();
    ASSERT_NE(updater, nullptr);
    const std::vector<unsigned int> holders = {0x25, 0x32, 0x33, 0x24, 0x30, 0x31, 0x34, 0x35};
    unsigned int held = 0;
    for (std::vector<CMA::JobReceiver*>* list : {&reflects(), &jobs()})
    {
        for (CMA::JobReceiver* receiver : *list)
        {
            // The cast picks up MultiReflect and whatever derives from it; receivers of unrelated
            // classes have no convert updater to ask for.
            auto* reflect = dynamic_cast<CMA::MultiReflect*>(receiver);
            if (reflect == nullptr)
                continue;
            const bool holds =
                std::find(holders.begin(), holders.end(), receiver->getEventType()) != holders.end();
            EXPECT_EQ(reflect->getConvertUpdater(), holds ? updater : nullptr) << describe(receiver);
            held += holds ? 1 : 0;
        }
    }
    // Without this count, a listed type that is no longer registered, or no longer derives from
    // MultiReflect, would be skipped above unnoticed.
    EXPECT_EQ(held, holders.size());
}

TEST_F(Assembly, SizeQueriesAnswerTheShapeOfTheLiveModels)
{
    const struct
    {
        unsigned int type;
        // The three counts in the order in which the reply carries them.
        std::vector<std::uint16_t> counts;
    } cases[] = {
        {0x04, {16, 2, 2}},  // multi: parts, audio-input parts, A/D insertion blocks
        {0x05, {16, 73, 2}}, // part voices: parts, elements, insertion blocks
    };
    for (const auto& c : cases)
    {
        // One byte is written and the memory rewound, so that the receiver reads the argument from
        // its start.
        CMA::JOB::ArgumentMemory argument;
        (void)argument.writeU8(1);
        argument.rewind();
        CMA::JOB::ArgumentMemory reply;
        EXPECT_EQ(assistant->receiveMain("", c.type, &argument, &reply), EvtSrv::EvtRes_Success) << c.type;
        (void)reply.seek(EvtSrv::MemoryHolder::HeaderSize, 0);
        // The seek has moved past the reply's header. The result word comes first and the counts
        // follow, so the reads must keep this order.
        std::uint32_t result = 0;
        ASSERT_TRUE(reply.readU32(result)) << c.type;
        EXPECT_EQ(result, 0x00100001u) << c.type;
        std::vector<std::uint16_t> counts(3);
        // Asserting each read stops the test before it compares counts that were not in the reply.
        for (std::uint16_t& n : counts)
            ASSERT_TRUE(reply.readU16(n)) << c.type;
        EXPECT_EQ(counts, c.counts) << c.type;
    }
}

namespace
{

// Walks a model tree and checks, for every leaf array that has subscribers, that the first one is a send
// updater. Names the arrays it checked, those that fail, and those that have subscribers but no send updater.
class FirstSubscriberWalk
{
public:
    // Visits a node before its children and builds the path on the way down. A missing model or
    // child ends that branch quietly.
    void walk(ModelSrv::ModelPart* part, const std::string& path)
    {
        if (part == nullptr)
            return;
        // A node's value type is not known here, so all four are tried; the cast in check() drops
        // those that do not fit.
        check<unsigned char>(part, path);
        check<unsigned short>(part, path);
        check<unsigned int>(part, path);
        check<char*>(part, path);
        std::vector<unsigned short> ids;
        (void)part->getChildIds(ids);
        std::vector<std::string> names;
        (void)part->getChildNames(names);
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            // Names are matched to ids by position. A child without a name is called by its
            // position, not its id, which yields paths such as "multi/parts/0/voice".
            const bool named = i < names.size() && !names[i].empty();
            walk(part->getChildPart(ids[i]), path + "/" + (named ? names[i] : std::to_string(i)));
        }
    }

    // An array with subscribers lands either here or in withoutSendUpdater; failures repeats those
    // entries of this list whose send updater is not in front. Arrays nobody subscribes to appear
    // in none of the three.
    std::vector<std::string> checked;
    std::vector<std::string> failures;
    std::vector<std::string> withoutSendUpdater;

private:
    template <typename T> void check(ModelSrv::ModelPart* part, const std::string& path)
    {
        // Casts sideways from the tree node to its update manager for T; null means that the node
        // does not hold values of this type.
        auto* manager = dynamic_cast<ModelSrv::ModelUpdateManager<ModelSrv::ModelPart, T>*>(part);
        if (manager == nullptr || manager->getUpdaters() == nullptr || manager->getUpdaters()->empty())
            return;
        const auto& updaters = *manager->getUpdaters();
        // Presence is tested before position, so that an array without a send updater is recorded
        // separately and not as an ordering failure.
        const bool any = std::any_of(updaters.begin(), updaters.end(),
                                     [](ModelSrv::ModelUpdater<T>* updater)
                                     { return dynamic_cast<CMA::SendUpdaterCore*>(updater) != nullptr; });
        if (!any)
        {
            withoutSendUpdater.push_back(path);
            return;
        }
        checked.push_back(path);
        if (dynamic_cast<CMA::SendUpdaterCore*>(updaters.front()) == nullptr)
            failures.push_back(path);
    }
};

bool contains(const std::vector<std::string>& paths, const std::string& path)
{
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

} // namespace

// The walk covers all models and checks the order wherever a send updater exists. The exact list
// of arrays without one makes the test fail when another such array gains a subscriber, or when
// one of those listed loses its last.
TEST_F(Assembly, EveryLeafArraysFirstSubscriberIsItsSendUpdater)
{
    CMA::CoreModelServer& models = assistant->getCoreModel();
    FirstSubscriberWalk walk;
    // The order of these walks fixes the order of the collected paths: the metronome entry has to
    // come before those of the additional model in the comparison at the end.
    walk.walk(models.multi(), "multi");
    for (unsigned short part = 0; part < 16; ++part)
        walk.walk(models.voice(part), "voice" + std::to_string(part));
    walk.walk(models.metronome(), "metronome");
    walk.walk(models.waveform(), "wave");
    walk.walk(models.arpeggio(), "arpeggio");
    walk.walk(models.system(), "system");
    walk.walk(models.master(), "master");
    walk.walk(models.remote(), "remote");
    walk.walk(models.additional(), "additional");

    // Reports each offending path without stopping. An empty failure list alone would also result
    // from a walk that found nothing, hence the required paths that follow.
    for (const std::string& path : walk.failures)
        ADD_FAILURE() << "first subscriber of " << path << " is not its send updater";
    // The arrays that other tools of the assistant watch are among those checked: the device number, the
    // MIDI bank-select tools of the voice and the parts, and the contents work.
    for (const char* path : {"system/system/param8", "additional/voice/param8", "multi/parts/0/voice",
                             "multi/parts/15/voice", "additional/utility/param8", "additional/multi/param8"})
        EXPECT_TRUE(contains(walk.checked, path)) << path;
    // Watched, but without a send updater of their own: the metronome's voice type, and the additional
    // model's performance, master and monitor nodes.
    EXPECT_EQ(walk.withoutSendUpdater,
              (std::vector<std::string>{"metronome/common/type", "additional/performance/param8",
                                        "additional/master/param8", "additional/pvx/monitor/0/param8",
                                        "additional/pvx/monitor/1/param8"}));
}

TEST(AssemblyConstruction, SendsTheAudioInputPartRecordsLastAndSetsTheAudioPlaySwitch)
{
    CoreTest::QuickConnectManager manager;
    // The last constructor argument, true, hands this object to the assistant, which deletes it.
    // It can be read only while the inner scope lasts.
    auto* bridge = new CoreTest::RecordingBridge;
    {
        CMA::Assistant assistant(&manager, CMA::editorCoreModelSpec, bridge, nullptr, nullptr, nullptr, true);
        // Audio-input part 1: output select 1, then volume 127, each one record under 0xF0000300 OR 1.
        ASSERT_GE(bridge->tg.size(), 2u);
        // Compares the two newest records alone, so whatever construction sends before them does
        // not matter. The size assertion above keeps end() - 2 inside the vector.
        const std::vector<CoreTest::TgRecord> last(bridge->tg.end() - 2, bridge->tg.end());
        EXPECT_EQ(last, (std::vector<CoreTest::TgRecord>{{0xF0000301, {0, 0, 0, 0, 0, 0, 0, 1}, {}},
                                                         {0xF0000301, {0, 0, 0, 0, 0, 0, 0, 127}, {}}}));
        // Nothing of construction goes to the instrument as SysEx.
        EXPECT_TRUE(bridge->midi.empty()) << bridge->midi.size();

        // Starts at a value other than the expected 1, so a read that delivers nothing cannot
        // pass.
        unsigned char audioPlay = 0;
        (void)assistant.getCoreModel().additional()->system.param8.get(audioPlay, 13, false);
        EXPECT_EQ(audioPlay, 1);
        // Every part starts switched off.
        for (unsigned short part = 0; part < 16; ++part)
        {
            // 0xEE stands out from the expected 0 in the same way.
            unsigned char partSwitch = 0xEE;
            (void)assistant.getCoreModel().multi()->part(part)->param8.get(partSwitch, 0, false);
            EXPECT_EQ(partSwitch, 0) << "part " << part;
        }
    }
}

TEST(AssemblyConstruction, ShutdownLeavesTheBulkReceiversToTheirOwner)
{
    CoreTest::QuickConnectManager manager;
    std::vector<CoreTest::JobCall> calls;
    // The test keeps ownership, and the assistant receives the bare pointer. The object is created
    // outside the inner scope so that it can be used after the assistant is gone.
    auto bulk = std::make_unique<CoreTest::RecordingReceiver>(CMA::EvtTyp_JobMixBulk,
                                                              CMA::JOB::Result_Success, calls);
    // Declared outside the scope because the bridge reports its destruction through a pointer to
    // it.
    bool destroyed = false;
    {
        auto* bridge = new CoreTest::RecordingBridge;
        bridge->destroyed = &destroyed;
        CMA::Assistant assistant(&manager, CMA::editorCoreModelSpec, bridge, nullptr, nullptr, nullptr, true);
        assistant.getBulkReceiver().push_back(bulk.get());
        // A monitor switched on, and a client connected, as at any shutdown.
        CMA::AdditionalParameterModel::PvxNode::MonitorNode& node =
            assistant.getCoreModel().additional()->pvx.monitor[1];
        // Leaf 4 is the monitor's switch, so the assistant is destroyed with its second monitor
        // subscribed and running.
        node.param8.currentElement = 4;
        (void)node.param8.set(1, 4, false);
        // Declared after the assistant and therefore destroyed before it, already disconnected.
        EvtSrv::EventPort client(&manager);
        ASSERT_EQ(client.connect(CMA::CmaEventPortName, CMA::CmaToMmsEventPortName, nullptr, nullptr,
                                 EvtSrv::ConBehave_Void),
                  EvtSrv::EvtRes_Success);
        (void)client.disconnect(nullptr, nullptr);
    }
    // Shows that the assistant deleted the bridge it was given with the ownership flag set to
    // true.
    EXPECT_TRUE(destroyed);
    // Still alive: the address sanitizer would report a use after free here, and a double delete below.
    EXPECT_EQ(bulk->getEventType(), CMA::EvtTyp_JobMixBulk);
    // The port name is free for the next assistant.
    CoreTest::RecordingBridge kept;
    // Here the flag is false because the bridge lives on the stack; it is declared first and so
    // outlives the assistant that uses it.
    CMA::Assistant again(&manager, CMA::editorCoreModelSpec, &kept, nullptr, nullptr, nullptr, false);
    // A full list shows that the second assistant was built completely under the same port name.
    EXPECT_EQ(again.getReflectReceiveHolder().size(), 38u);
}

TEST_F(Assembly, TheAssistantOwnsOneMonitorPerMonitorNodeAndCyclesBoth)
{
    constexpr unsigned int queryCommand = 0xF4308004;
    ASSERT_NE(assistant->getPvxMonitor(0), nullptr);
    ASSERT_NE(assistant->getPvxMonitor(1), nullptr);
    EXPECT_EQ(assistant->getPvxMonitor(2), nullptr);
    // In a multi state the monitors read the type word of the multi's master effect, not the
    // system's.
    setState(StmcSrv::StateTyp_GeneralMulti);
    // Recounts the records held since the last clear() and ignores other commands.
    auto queries = [this]
    {
        unsigned int n = 0;
        for (const CoreTest::TgRecord& record : bridge->tg)
            n += record.command == queryCommand ? 1 : 0;
        return n;
    };
    // Both nodes watch the multi's master effect ("Effect" 1) as an LED (its type word is not 2).
    auto& masterEffect = assistant->getCoreModel().multi()->masterEffect.param16;
    masterEffect.currentElement = 2;
    (void)masterEffect.set(0, 2, false);
    for (unsigned int index = 0; index < 2; ++index)
    {
        auto& leaves = assistant->getCoreModel().additional()->pvx.monitor[index].param8;
        // The order matters: writing the effect leaf turns the monitor off and writing the type
        // leaf can do so, so the switch, leaf 4, comes last. Type 2 is the LED display, which
        // matches the type word 0 set above.
        for (const auto& [leaf, value] : {std::pair<unsigned short, unsigned char>{0, 1}, {3, 2}, {4, 1}})
        {
            leaves.currentElement = leaf;
            (void)leaves.set(value, leaf, false);
        }
    }
    // Switching each on queried once, through its own monitor only.
    EXPECT_EQ(queries(), 2u);
    EXPECT_EQ(assistant->getPvxMonitor(0)->storedSwitch(), 1);
    EXPECT_EQ(assistant->getPvxMonitor(1)->storedSwitch(), 1);

    bridge->clear();
    // Switching on left each counter at 0. Fifty calls raise it to the limit of 50 without a
    // query, and the next call finds it there and queries once per monitor.
    for (int i = 0; i < 50; ++i)
        assistant->cyclePvxMonitoring();
    EXPECT_EQ(queries(), 0u);
    assistant->cyclePvxMonitoring();
    EXPECT_EQ(queries(), 2u);
}

// Follows one leaf through three routes: a local edit that is sent, an incoming change that is
// stored without an echo, and a request that is answered.
TEST_F(Assembly, AnEditInMultiTravelsEndToEnd)
{
    assistant->changeState(StmcSrv::StateTyp_GeneralMulti, 0);
    // Drops what the change of state sent, so that the counts below belong to the edit.
    bridge->clear();
    CMA::MultiParameterModel& multi = *assistant->getCoreModel().multi();
    ModelSrv::ModelParameters<unsigned char>& part3 = multi.part(3)->param8;
    auto& common = assistant->getCoreModel().additional()->common.param8;
    // Reads one leaf; 0xEE would show a read that delivered nothing, as none of the values
    // expected here equals it.
    auto leaf = [](ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short index)
    {
        unsigned char value = 0xEE;
        (void)leaves.get(value, index, false);
        return value;
    };
    // The starting value gives the later check its meaning: the edit has to raise this leaf from 0
    // to 1.
    ASSERT_EQ(leaf(common, 2), 0);

    // Part 3 "Volume" (leaf 11) edited under group 38.
    ASSERT_EQ(assistant->getGroupIdTool().current(), 38);
    part3.currentElement = 11;
    ASSERT_EQ(part3.set(90, 11, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(bridge->midi.size(), 1u);
    // The part index 3 appears as 0x03, leaf 11 goes out under the address byte 0x0E, and the
    // value 90 is 0x5A.
    EXPECT_EQ(bridge->midi[0].bytes, (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x5A, 0xF7}));
    EXPECT_EQ(bridge->midi[0].kind, 9);
    EXPECT_EQ(bridge->midi[0].form, CoreTest::MidiRecord::Common);
    EXPECT_EQ(bridge->midi[0].port, 0);
    EXPECT_EQ(leaf(common, 2), 1);

    // The same leaf from the instrument under group 7: stored, nothing sent back as SysEx.
    bridge->clear();
    // The same message layout with 0x50, which is 80, as its value.
    EXPECT_EQ(receive({0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x50, 0xF7}, 7),
              ModelSrv::ModelRes_Success);
    EXPECT_EQ(leaf(part3, 11), 80);
    EXPECT_TRUE(bridge->midi.empty());

    // A request answers the stored value.
    bridge->clear();
    // A request has 0x30 in place of 0x10 and carries no value byte. The answer takes the form of
    // the edit message and goes out although the request came under group 7.
    EXPECT_EQ(receive({0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0xF7}, 7), ModelSrv::ModelRes_Success);
    EXPECT_EQ(bridge->messages(),
              (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x50, 0xF7}}));
    EXPECT_EQ(leaf(part3, 11), 80);
    // Group 7 applied just while the messages were being received; afterwards the local group is
    // current again.
    EXPECT_EQ(assistant->getGroupIdTool().current(), 38);
}

} // namespace assembly_test
