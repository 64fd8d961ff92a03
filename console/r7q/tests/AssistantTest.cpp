// The product assistant over the running core: modes and node names, parameter blocks, names and lists of
// the factory content, favourites, the message-group ids of edits and received values, and the job and
// storage assistants it builds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ConsoleTestSupport.h"
#include "assistant/Assistant.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Result.h"
#include "contsrv/Work.h"
#include "modelsrv/ModelUpdater.h"
#include "r7q/BridgeToIMemAPI.h"
#include "r7q/JobAssistant.h"
#include "r7q/StorageAssistant.h"
#include "station/StationServer.h"

namespace AssistantTest
{

// Records what an updater of a node sees: the index, the value and the core's group id at that moment.
template <class T> class GroupRecorder : public ModelSrv::ModelUpdater<T>
{
public:
    struct Seen
    {
        unsigned short index;
        T value;
        unsigned short group;
    };
    // A pause in each update widens the moments in which another thread could change the group id.
    explicit GroupRecorder(CMA::Assistant& core, bool pause = false) : m_core(core), m_pause(pause) {}
    void update(ModelSrv::ModelPart*, const T& value, unsigned short index) override
    {
        // The pause comes before the id is read, so that a change made by another thread meanwhile
        // would end up in the record.
        if (m_pause)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        const unsigned short group = m_core.getGroupIdTool().current();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(Seen{index, value, group});
    }
    void update(ModelSrv::ModelPart*, const char*, unsigned short index) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A text update brings no value of type T, so T{} stands in its place and only the index
        // and the group id say anything.
        m_seen.push_back(Seen{index, T{}, m_core.getGroupIdTool().current()});
    }
    // Hands out a copy made under the mutex, so that a test can walk it without holding up or
    // racing the updates.
    std::vector<Seen> seen() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    CMA::Assistant& m_core;
    const bool m_pause;
    mutable std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

// Gives each test a fresh memory API with the product assistant and the core taken from it. A
// failed ASSERT in SetUp keeps the test body from running, so the tests use the three pointers
// unchecked.
class Assistant : public ConsoleTest::MemApiTest
{
protected:
    void SetUp() override
    {
        MemApiTest::SetUp();
        api = make();
        ASSERT_NE(api, nullptr);
        assistant = api->MAPI_getR7QAssistant();
        ASSERT_NE(assistant, nullptr);
        core = assistant->coreAssistant();
        ASSERT_NE(core, nullptr);
    }
    CMA::CoreModelServer& models() { return core->getCoreModel(); }
    // The text starts empty, so a node for which the assistant writes nothing reads as "".
    std::string nodeName(ModelSrv::ModelPart* node)
    {
        std::string text;
        assistant->getParamNodeName(node, text);
        return text;
    }

    R7QIMemAPI* api = nullptr;
    R7QAssistant* assistant = nullptr;
    CMA::Assistant* core = nullptr;
};

TEST_F(Assistant, OnlyTheVoiceAndMultiModesAreTaken)
{
    CMA::MultiParameterModel* multi = models().multi();
    ASSERT_STREQ(multi->getName(), "Multi");
    ASSERT_STREQ(models().additional()->part(0)->getName(), "Part1");

    // A refused mode must leave everything as it was, so the state and the names are looked at
    // again after the call.
    EXPECT_FALSE(assistant->changeMode(static_cast<Mode::Mode>(1)));
    EXPECT_TRUE(core->isStateMulti());
    EXPECT_STREQ(multi->getName(), "Multi");
    EXPECT_STREQ(models().voice(0)->getName(), "Part1");

    // Voice mode: the first part's nodes lose their names, so that paths carry no part or multi.
    EXPECT_TRUE(assistant->changeMode(Mode::kVoice));
    EXPECT_TRUE(core->isStateVoice());
    EXPECT_EQ(multi->getName(), nullptr);
    for (ModelSrv::ModelPart* node : std::initializer_list<ModelSrv::ModelPart*>{
             models().additional()->part(0), multi->part(0), &models().arpeggio()->part(0),
             &models().arpeggio()->partFlag(0), models().voice(0)})
        EXPECT_EQ(node->getName(), nullptr);
    // Only the first part is touched by voice mode: the second keeps its name.
    EXPECT_STREQ(multi->part(1)->getName(), "Part2");

    EXPECT_TRUE(assistant->changeMode(Mode::kMulti));
    EXPECT_TRUE(core->isStateMulti());
    EXPECT_STREQ(multi->getName(), "Multi");
    // The way back must name the part nodes again too, not just the multi; the arpeggio flag node
    // stands for them here.
    EXPECT_STREQ(models().arpeggio()->partFlag(0).getName(), "Part1");
}

TEST_F(Assistant, NodeNamesForParameterPaths)
{
    CMA::VoiceParameterModel* voice = models().voice(2);
    EXPECT_EQ(nodeName(&voice->common), "Master");
    EXPECT_EQ(nodeName(&voice->insertion), "Common");
    EXPECT_EQ(nodeName(&voice->insertion.param16), "");
    EXPECT_EQ(nodeName(&voice->common.param8), "");
    EXPECT_EQ(nodeName(&voice->audition), "Audition");
    EXPECT_EQ(nodeName(voice->element(0)), "Element1");
    // Parts are indexed from 0 but named from 1, so index 2 gives "Part3".
    EXPECT_EQ(nodeName(voice), "Part3");

    // A drum voice names its elements by key.
    ASSERT_EQ(voice->common.type.set(1, false), ModelSrv::ModelRes_Success);
    // The key name is the element index split by twelve: 61 = 5 * 12 + 1 is the second key of
    // octave 5, C#5, and 72 = 6 * 12 is C6.
    EXPECT_EQ(nodeName(voice->element(61)), "Drum Key C#5");
    EXPECT_EQ(nodeName(voice->element(0)), "Drum Key C0");
    EXPECT_EQ(nodeName(voice->element(72)), "Drum Key C6");

    QString path;
    // The path joins the names of the part and its element. It says "Drum Key" only because the
    // voice of this part was made a drum voice above.
    EXPECT_EQ(api->MAPI_getParamPath(67, 2, 2, path), 0);
    EXPECT_EQ(path, QStringLiteral("Part3 - Drum Key C0"));
}

TEST_F(Assistant, PartBlocksRefuseAPartOutsideTheSixteen)
{
    const unsigned int size = assistant->getMultiPartParamBufferSize();
    ASSERT_GT(size, 0u);
    // Part 15 is the last valid one. Its block is read before and after the refused calls, so that
    // an index clamped to the last part would show as a difference.
    std::vector<unsigned char> before(size);
    ASSERT_TRUE(assistant->getMultiPartParam(before.data(), 15));
    std::vector<unsigned char> block(size, 0x11);
    EXPECT_FALSE(assistant->setMultiPartParam(block.data(), 16));
    EXPECT_FALSE(assistant->setMultiPartParam(block.data(), -1));
    EXPECT_FALSE(assistant->getMultiPartParam(block.data(), 16));
    EXPECT_FALSE(assistant->setVoiceParam(block.data(), 16));
    EXPECT_FALSE(assistant->changeCorrectType(0, 73, false));
    std::vector<unsigned char> after(size);
    ASSERT_TRUE(assistant->getMultiPartParam(after.data(), 15));
    EXPECT_EQ(before, after);

    // A block read from one part and written to another copies the part.
    CMA::MultiParameterModel* multi = models().multi();
    ASSERT_EQ(multi->part(4)->param8.set(101, 11, false), ModelSrv::ModelRes_Success); // kVolume
    std::vector<unsigned char> part4(size);
    ASSERT_TRUE(assistant->getMultiPartParam(part4.data(), 4));
    ASSERT_TRUE(assistant->setMultiPartParam(part4.data(), 9));
    // The result of the read below is dropped, so the variable starts at a value other than 101: a
    // read that wrote nothing fails the comparison.
    unsigned char volume = 0;
    (void)multi->part(9)->param8.get(volume, 11, false);
    EXPECT_EQ(volume, 101);
}

TEST_F(Assistant, TheMultiBlockCarriesTheVoiceModesSelectionWhenAsked)
{
    CMA::MultiParameterModel* multi = models().multi();
    CMA::AdditionalParameterModel* additional = models().additional();
    ASSERT_EQ(additional->voice.param8.set(63, 0, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(additional->voice.param8.set(2, 1, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(additional->voice.param8.set(17, 2, false), ModelSrv::ModelRes_Success);
    std::vector<unsigned char> block(assistant->getMultiParamBufferSize());
    // With the flag set, reading the block also brings the voice mode's selection into the multi's
    // first part, which is why the model is checked next and not the bytes of the block.
    ASSERT_TRUE(assistant->getMultiParam(block.data(), true));
    unsigned char program = 0;
    (void)multi->part(0)->voice.get(program, 2, false);
    EXPECT_EQ(program, 17);

    // The selection is moved to 3 so that the 17 found afterwards can only have come out of the
    // block, which was read while 17 was selected.
    ASSERT_EQ(additional->voice.param8.set(3, 2, false), ModelSrv::ModelRes_Success);
    ASSERT_TRUE(assistant->setMultiParam(block.data(), true));
    (void)additional->voice.param8.get(program, 2, false);
    EXPECT_EQ(program, 17);
}

TEST_F(Assistant, NamesAndListsOfTheFactoryContent)
{
    std::string name;
    // Preset and user arpeggios share one run of numbers: 8191 still has a preset's name, and 8192
    // is the user content the work knows as number 0, renamed below to prove it.
    assistant->getArpeggioName(8191, name);
    EXPECT_EQ(name, "Arp 8191");
    ContSrv::Work* work = assistant->work();
    ASSERT_NE(work, nullptr);
    ASSERT_EQ(work->setContentName(ContSrv::ContType_Arpeggio, 0, "First User Arp", false),
              ContSrv::ContRes_Success);
    assistant->getArpeggioName(8192, name);
    EXPECT_EQ(name, "First User Arp");

    std::map<unsigned int, std::string> waves;
    assistant->getWaveList(waves);
    EXPECT_EQ(waves.count(0), 0u);
    // The count is asserted before the look-up because operator[] would add an entry for a missing
    // number and so falsify the size checked after it.
    ASSERT_EQ(waves.count(1), 1u);
    EXPECT_EQ(waves[1], "Wave 0001");
    EXPECT_EQ(waves.size(), 3999u);
    // A marker text shows that the call with 1 as its first argument leaves the string alone,
    // while the same wave number with 0 fills it.
    name = "unchanged";
    assistant->getWaveName(1, 5, name);
    EXPECT_EQ(name, "unchanged");
    assistant->getWaveName(0, 5, name);
    EXPECT_EQ(name, "Wave 0005");

    std::map<unsigned int, std::string> arpeggios;
    assistant->getArpeggioList(arpeggios);
    EXPECT_EQ(arpeggios[1], "Arp 0001");
    // The list uses the same numbers as getArpeggioName, so the renamed user arpeggio is found at
    // 8192 again.
    EXPECT_EQ(arpeggios[8192], "First User Arp");

    std::map<unsigned int, std::string> templates;
    assistant->getInitializeList(templates);
    ASSERT_EQ(templates.size(), 32u);
    EXPECT_EQ(templates[0], "Init Multi 01");

    std::map<unsigned int, std::string> voices;
    assistant->getVoiceList(voices);
    // The keys are content numbers whose low byte counts from 0 while the names count from 1:
    // 0x3F0105 is voice 006. A look-up of a missing number would add an empty name, but the search
    // in that name would then fail.
    EXPECT_NE(voices[0x3F0105].find("Pr2 Voice 006"), std::string::npos);
    EXPECT_NE(voices[0x3F0800].find("Us1 Voice 001"), std::string::npos);
    EXPECT_NE(voices[0x7F0000].find("GM Drum"), std::string::npos);
    // Every program of the seventeen banks is listed, the empty mixing and fourth user bank included.
    EXPECT_EQ(voices.size(), 12u * 128 + 64 + 32 + 128 + 1 + 16);
}

// The favourite of a voice: the three bank and program bytes are written silently, the flag with
// notification, so that the instrument is told once.
TEST_F(Assistant, AFavouriteWritesItsAddressSilentlyAndItsFlagWithNotification)
{
    CMA::AdditionalParameterModel::FavoriteNode& favorite = models().additional()->favorite;
    GroupRecorder<unsigned char> recorder(*core);
    // The node is given the address of a local recorder, so the test unsubscribes it before it
    // goes out of scope.
    ASSERT_EQ(favorite.param8.subscribe(&recorder, false), ModelSrv::ModelRes_Success);

    // The number packs the three address bytes: 63, 1 and 5 make 0x3F0105, and they are expected
    // back in that order at indices 0 to 2, with the flag at 3.
    assistant->setVoiceFavoritesFlag(63u << 16 | 1u << 8 | 5u, true);

    unsigned char bytes[4] = {};
    for (unsigned short i = 0; i < 4; ++i)
        (void)favorite.param8.get(bytes[i], i, false);
    EXPECT_EQ(bytes[0], 63);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[2], 5);
    EXPECT_EQ(bytes[3], 1);
    const auto seen = recorder.seen();
    // Exactly one update may arrive. A second would mean that one of the address bytes was written
    // with notification.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].index, 3);
    EXPECT_EQ(seen[0].value, 1);
    bool on = false;
    assistant->getVoiceFavoritesFlag(63u << 16 | 1u << 8 | 5u, on);
    EXPECT_TRUE(on);
    (void)favorite.param8.unsubscribe(&recorder, false);
}

// Edits reach the model's updaters under group id 38, and the caller's id is current again afterwards.
TEST_F(Assistant, EditsRunUnderGroupIdThirtyEight)
{
    CMA::MultiParameterModel* multi = models().multi();
    GroupRecorder<unsigned char> volume(*core);
    ASSERT_EQ(multi->part(0)->param8.subscribe(&volume, false), ModelSrv::ModelRes_Success);
    GroupRecorder<char*> name(*core);
    ASSERT_EQ(models().voice(0)->common.name.subscribe(&name, false), ModelSrv::ModelRes_Success);

    // The caller's id is set to one that differs from the edit's. Otherwise an edit that failed to
    // bring the former id back would go unnoticed.
    core->getGroupIdTool().setup(R7QAssistant::kGroupReceived);
    EXPECT_EQ(api->MAPI_setIndParam(50, 12, 0, 77, 0xFFFFFFFFu, IMemAPI::ePostUpdate), 0);
    EXPECT_EQ(core->getGroupIdTool().current(), R7QAssistant::kGroupReceived);
    EXPECT_EQ(api->MAPI_setStringParam(61, 1, 0, QStringLiteral("Edited")), 0);
    EXPECT_EQ(core->getGroupIdTool().current(), R7QAssistant::kGroupReceived);
    // Takes back the setup above, so that the id set for this test does not stay current.
    core->getGroupIdTool().returns();

    const auto volumes = volume.seen();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.back().index, 11);
    EXPECT_EQ(volumes.back().value, 77);
    // Every recorded update is checked, not just the last, since one edit may cause several.
    for (const auto& seen : volumes)
        EXPECT_EQ(seen.group, R7QAssistant::kGroupEdit);
    const auto names = name.seen();
    ASSERT_FALSE(names.empty());
    for (const auto& seen : names)
        EXPECT_EQ(seen.group, R7QAssistant::kGroupEdit);
    (void)multi->part(0)->param8.unsubscribe(&volume, false);
    (void)models().voice(0)->common.name.unsubscribe(&name, false);
}

// An edit on one thread and a received value on another never see each other's group id: the receive runs
// under the memory API's mutex, which the edit road holds.
TEST_F(Assistant, ReceivedValuesAndEditsOnTwoThreadsKeepTheirGroupIds)
{
    ASSERT_NE(link.bridge, nullptr);
    CMA::MultiParameterModel* multi = models().multi();
    // The message the core sends for part 2's volume is what the instrument would send back.
    link.bridge->clear();
    ASSERT_EQ(api->MAPI_setIndParam(50, 12, 1, 90, 0xFFFFFFFFu, IMemAPI::ePostUpdate), 0);
    const auto sent = link.bridge->messages();
    ASSERT_FALSE(sent.empty());
    std::vector<unsigned char> received = sent.back();
    ASSERT_GE(received.size(), 10u);
    // Makes sure that the last byte but one is the value, because the receiving thread overwrites
    // that byte in each round.
    ASSERT_EQ(received[received.size() - 2], 90);

    // Both recorders are subscribed after the edit that produced the message, so its update is not
    // among those counted at the end.
    GroupRecorder<unsigned char> edited(*core, true);
    GroupRecorder<unsigned char> heard(*core, true);
    ASSERT_EQ(multi->part(0)->param8.subscribe(&edited, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(multi->part(1)->param8.subscribe(&heard, false), ModelSrv::ModelRes_Success);

    constexpr int kRounds = 300;
    // Both threads spin on this flag until the other has been created too, so that their rounds
    // overlap instead of running one after the other.
    std::atomic<bool> go{false};
    std::thread editor(
        [&]
        {
            while (!go)
                std::this_thread::yield();
            // The values alternate between 40 and 20, so each round brings a change of value; the
            // receiver does the same with 50 and 30.
            for (int i = 0; i < kRounds; ++i)
                (void)api->MAPI_setIndParam(50, 12, 0, i % 2 ? 20 : 40, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
        });
    std::thread receiver(
        [&]
        {
            std::vector<unsigned char> message = received;
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i)
            {
                message[message.size() - 2] = static_cast<unsigned char>(i % 2 ? 30 : 50);
                EXPECT_TRUE(assistant->receiveMIDI(static_cast<int>(message.size()), message.data()));
            }
        });
    go = true;
    // Both threads are joined before the recorders are unsubscribed and read, so no update can
    // still be under way by then.
    editor.join();
    receiver.join();
    (void)multi->part(0)->param8.unsubscribe(&edited, false);
    (void)multi->part(1)->param8.unsubscribe(&heard, false);

    int editedSeen = 0;
    for (const auto& seen : edited.seen())
    {
        // The node's updaters hear of its other parameters as well; only index 11, the volume, is
        // counted against the rounds.
        if (seen.index != 11)
            continue;
        ++editedSeen;
        EXPECT_EQ(seen.group, R7QAssistant::kGroupEdit);
    }
    int heardSeen = 0;
    for (const auto& seen : heard.seen())
    {
        if (seen.index != 11)
            continue;
        ++heardSeen;
        EXPECT_EQ(seen.group, R7QAssistant::kGroupReceived);
    }
    EXPECT_EQ(editedSeen, kRounds);
    EXPECT_EQ(heardSeen, kRounds);
    // A depth of zero shows that each id set up during the rounds was also taken back.
    EXPECT_EQ(core->getGroupIdTool().depth(), 0u);
}

TEST_F(Assistant, BuildsItsJobAndStorageAssistantsOnTheCore)
{
    CR7QJobAssistant* jobs = assistant->jobAssistant();
    ASSERT_NE(jobs, nullptr);
    // The pointers are compared, not just checked for null: the assistants must work on the core's
    // own tools and server, not on a second set.
    EXPECT_EQ(jobs->jobTools(), core->getJobTools());
    EXPECT_NE(jobs->voiceInitNormalJob(), nullptr);
    EXPECT_NE(jobs->voiceInitDrumJob(), nullptr);
    CR7QStorageAssistant* storage = assistant->storageAssistant();
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->core(), core);
    EXPECT_EQ(storage->server(), assistant->stationServer());
    ASSERT_NE(storage->bridge(), nullptr);
    EXPECT_EQ(storage->bridge()->memoryApi(), api);
    EXPECT_TRUE(link.log.contains("create bulk assistant"));
}

// The start: every part unmuted and multi 0 current.
TEST_F(Assistant, StartsWithEveryPartUnmutedAndTheFirstMultiCurrent)
{
    CMA::AdditionalParameterModel* additional = models().additional();
    for (unsigned short part = 0; part < 16; ++part)
    {
        // Starts at 9, so that a read which wrote nothing is not taken for an unmuted part.
        unsigned char mute = 9;
        (void)additional->part(part)->param8.get(mute, 3, false);
        EXPECT_EQ(mute, 0) << "part " << part;
    }
    // Part index 5 is muted first, so that the 0 read afterwards shows reflectSongMulti clearing
    // the mute as well as making multi 3 current.
    ASSERT_EQ(additional->part(5)->param8.set(1, 3, false), ModelSrv::ModelRes_Success);
    (void)assistant->reflectSongMulti(3);
    unsigned char value = 0;
    (void)additional->part(5)->param8.get(value, 3, false);
    EXPECT_EQ(value, 0);
    (void)additional->multi.param8.get(value, 0, false);
    EXPECT_EQ(value, 3);
}

// The category of an effect type is the one the effect node itself gives that type when the type is set.
TEST_F(Assistant, EffectCategoriesComeFromTheEffectNodesTypeTable)
{
    CMA::MultiParameterModel* multi = models().multi();
    auto& reverb = multi->reverb.param16;
    for (unsigned short type : {1, 3, 6})
    {
        SCOPED_TRACE(type);
        // Setting the type at index 2 makes the node fill in the category at index 3, which serves
        // as the expected value, so the test needs no table of its own.
        ASSERT_EQ(reverb.set(type, 2, false), ModelSrv::ModelRes_Success);
        // 0xFFFF keeps a read that wrote nothing from passing as category 0, the answer given
        // below for a parameter that belongs to no effect.
        unsigned short category = 0xFFFF;
        (void)reverb.get(category, 3, false);
        EXPECT_EQ(assistant->getCategoryFromType(&reverb, type), category);
    }
    EXPECT_EQ(assistant->getCategoryFromType(&multi->part(0)->param8, 1), 0);
    // The part is found from the parameter node of a voice. A node of the multi's part with the
    // same index gives -1, and so does null.
    EXPECT_EQ(assistant->getVoicePart(&models().voice(7)->common.param8), 7);
    EXPECT_EQ(assistant->getVoicePart(&multi->part(7)->param8), -1);
    EXPECT_EQ(assistant->getVoicePart(nullptr), -1);
}

} // namespace AssistantTest
