/*
 * Feeds the assistant the SysEx operations an instrument's panel sends and checks the result code,
 * the model leaves, the replies and the store jobs each one causes. Messages enter as an address
 * of three bytes plus data and F7, and the bridge records what goes out. The state set beforehand
 * decides which operations and part numbers are accepted. The favourite tests need a content
 * server running behind the fixture, and the last suite repeats the operations with one data byte
 * missing.
 */
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../CoreTestSupport.h"
#include "cma/AdditionalModel.h"
#include "contsrv/Configuration.h"
#include "contsrv/File.h"
#include "contsrv/Server.h"
#include "contsrv/Work.h"
#include "message/EventTypes.h"
#include "message/JobResult.h"
#include "stmcsrv/StateTypes.h"

namespace editor_operation_test
{

using CoreTest::Bytes;
using CoreTest::TgRecord;

namespace
{

// The results are compared bit for bit with what the assistant returns. The three refusals have
// the top bit set, success does not.
constexpr unsigned int success = 0x00100001;
constexpr unsigned int doNothing = 0x80100032;
constexpr unsigned int argumentError = 0x80110002;
constexpr unsigned int stateError = 0x80110003;

// Records the writes of a leaf array.
class RecordingUpdater : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    explicit RecordingUpdater(std::vector<std::pair<unsigned short, unsigned char>>& log) : log_(log) {}
    // Logs each write in order of arrival, including one that repeats the value already held, so a
    // test can tell a rewrite from no write.
    void update(ModelSrv::ModelPart*, const unsigned char& value, unsigned short index) override
    {
        log_.push_back({index, value});
    }
    using ModelSrv::ModelUpdater<unsigned char>::update;

private:
    // Held by reference, so the log must stay alive for as long as writes can reach this updater.
    std::vector<std::pair<unsigned short, unsigned char>>& log_;
};

class EditorOperationTest : public ::testing::Test, public CoreTest::CoreFixture
{
protected:
    EditorOperationTest() { bridge->clear(); }

    CMA::AdditionalParameterModel& additional() { return *assistant->getCoreModel().additional(); }
    // Hands over the message without its F0 header. The second pointer skips the three address
    // bytes, and the length counts the data plus F7: one data byte gives a length of 2.
    unsigned int route(const Bytes& address, const Bytes& data)
    {
        Bytes bytes(address);
        bytes.insert(bytes.end(), data.begin(), data.end());
        bytes.push_back(0xF7);
        // An exact-size copy, so that a read past the message shows under the address sanitizer.
        std::vector<unsigned char> copy(bytes);
        return assistant->receiveSysExParameterChange(copy.data(), copy.data() + 3,
                                                      static_cast<unsigned int>(copy.size() - 3));
    }
    // A request carries no data, so F7 follows the address directly.
    unsigned int request(unsigned char high, unsigned char mid, unsigned char low)
    {
        const unsigned char address[] = {high, mid, low, 0xF7};
        return assistant->requestSysExParameterChange(address);
    }
    unsigned int leaf(CMA::ModelParams<unsigned char>& leaves, unsigned short index)
    {
        unsigned char value = 0;
        (void)leaves.get(value, index, false);
        return value;
    }
    // The address and data of every SysEx that went out (F0 43 1n 7F 0D stripped, F7 dropped).
    std::vector<Bytes> sysExSent()
    {
        std::vector<Bytes> out;
        for (const Bytes& message : bridge->messages())
        {
            // More than six bytes means that something is left between the five header bytes and
            // F7.
            if (message.size() > 6 && message[0] == 0xF0)
                out.emplace_back(message.begin() + 5, message.end() - 1);
        }
        return out;
    }
    std::vector<Bytes> tgMidi()
    {
        std::vector<Bytes> out;
        for (const TgRecord& record : bridge->tg)
        {
            // Records with 0xF0 in the top byte of the command are skipped. What remains are
            // channel messages such as B2 0D 7F, sent under command 0x01000007.
            if ((record.command >> 24) != 0xF0)
                out.push_back(record.bytes);
        }
        return out;
    }
    // Registers a receiver that answers success for one event type, so a store operation can be
    // followed up to its job. The returned pointer lets the test read the record the job was
    // given.
    CoreTest::RecordingReceiver* job(unsigned int type, std::vector<CoreTest::JobCall>& log)
    {
        auto* receiver = new CoreTest::RecordingReceiver(type, success, log);
        // Ahead of the assistant's own store jobs, so that it is the one found.
        std::vector<CMA::JobReceiver*>& jobs = assistant->getJobReceiveHolder();
        jobs.insert(jobs.begin(), receiver);
        return receiver;
    }
};

TEST_F(EditorOperationTest, AModeChangeToTheCurrentModeIsAnsweredWithTheGeneralOperation)
{
    // The state already matches the mode asked for, so no change is due and the sender gets the
    // address 70 06 00 with data 01 as its answer.
    setState(StmcSrv::StateTyp_GeneralPerformance);
    EXPECT_EQ(receive({0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x01, 0xF7}, 38), success);
    EXPECT_EQ(sysExSent(), (std::vector<Bytes>{{0x70, 0x06, 0x00, 0x01}}));
}

TEST_F(EditorOperationTest, PartSetControlIsTakenAndAnswered)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    EXPECT_EQ(route({0x0D, 0x00, 0x00}, {0x03}), success);
    EXPECT_EQ(assistant->getPartSetControl(), 3);
    // The accepted value is sent back under the same address.
    EXPECT_EQ(sysExSent(), (std::vector<Bytes>{{0x0D, 0x00, 0x00, 0x03}}));

    bridge->clear();
    setState(StmcSrv::StateTyp_GeneralVoice);
    EXPECT_EQ(request(0x0D, 0x00, 0x00), success);
    // The value 3 was stored above, but a request made in the voice state is answered with 0.
    EXPECT_EQ(sysExSent(), (std::vector<Bytes>{{0x0D, 0x00, 0x00, 0x00}}));
}

TEST_F(EditorOperationTest, ASoloThatIsOnMovesToTheSelectedPartWithoutBeingWritten)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    auto& common = additional().common.param8;
    (void)common.set(5, 0, false);
    (void)common.set(1, 3, false);
    // The updater is subscribed after the two setup writes, so the log begins with what the
    // operation itself does. Leaf 0 holds the selected part, here 5, and leaf 3 the solo switch,
    // here on.
    std::vector<std::pair<unsigned short, unsigned char>> writes;
    (void)common.subscribe(new RecordingUpdater(writes), false);
    EXPECT_EQ(route({0x64, 0x01, 0x00}, {0x01, 0x02}), success);
    EXPECT_EQ(leaf(common, 0), 2u);
    // Solo on for part 2 writes the part number and nothing else. Leaf 3 is already 1 and is not
    // written again.
    EXPECT_EQ(writes, (std::vector<std::pair<unsigned short, unsigned char>>{{0, 2}}));
    writes.clear();
    // Solo on for the part that is already selected: written again, forced.
    EXPECT_EQ(route({0x64, 0x01, 0x00}, {0x01, 0x02}), success);
    // The part is already 2, so this time the solo switch is written and the part number is not.
    EXPECT_EQ(writes, (std::vector<std::pair<unsigned short, unsigned char>>{{3, 1}}));
}

TEST_F(EditorOperationTest, MuteOfAPartPastTheLastIsAnArgumentError)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    (void)additional().common.param8.set(1, 3, false);
    // Part 0x10 is refused before anything changes: the solo switch set above is still on
    // afterwards.
    EXPECT_EQ(route({0x64, 0x00, 0x00}, {0x01, 0x10}), argumentError);
    EXPECT_EQ(leaf(additional().common.param8, 3), 1u);
    EXPECT_EQ(route({0x64, 0x00, 0x00}, {0x01, 0x04}), success);
    // An accepted mute turns solo off and then shows in leaf 3 of the part itself, here part 4.
    EXPECT_EQ(leaf(additional().common.param8, 3), 0u);
    EXPECT_EQ(leaf(additional().parts.getElement(4)->param8, 3), 1u);
}

TEST_F(EditorOperationTest, EffectBypassBits)
{
    // 0x15 is binary 10101, so bits 0, 2 and 4 are on. The leaves are not in bit order: leaf 0
    // follows bit 2 and leaf 2 follows bit 0.
    EXPECT_EQ(route({0x70, 0x03, 0x00}, {0x15}), success);
    auto& bypass = additional().bypass.param8;
    EXPECT_EQ(leaf(bypass, 0), 1u); // reverb, bit 2
    EXPECT_EQ(leaf(bypass, 1), 0u); // chorus, bit 3
    EXPECT_EQ(leaf(bypass, 2), 1u); // insertion, bit 0
    EXPECT_EQ(leaf(bypass, 3), 1u); // master EQ, bit 4
}

TEST_F(EditorOperationTest, AssignableFunctionSwitchesOfAPerformancePart)
{
    setState(StmcSrv::StateTyp_GeneralPerformance);
    // Part 5 in the performance state is answered with success, but nothing goes out to the tone
    // generator.
    EXPECT_EQ(route({0x70, 0x05, 0x00}, {0x03, 0x05}), success);
    EXPECT_TRUE(tgMidi().empty());
    EXPECT_EQ(route({0x70, 0x05, 0x00}, {0x03, 0x02}), success);
    auto& part2 = additional().parts.getElement(2)->param8;
    EXPECT_EQ(leaf(part2, 5), 1u);
    EXPECT_EQ(leaf(part2, 6), 1u);
    // The value 0x03 switches both functions on for part 2: one control change each, controllers
    // 0x0D and 0x0E with value 0x7F, on the channel given by the 2 in B2.
    EXPECT_EQ(tgMidi(), (std::vector<Bytes>{{0xB2, 0x0D, 0x7F}, {0xB2, 0x0E, 0x7F}}));
    ASSERT_EQ(bridge->tg.size(), 2u);
    EXPECT_EQ(bridge->tg[0].command, 0x01000007u);
    // Outside the voice and performance states a part past the last is refused.
    setState(StmcSrv::StateTyp_GeneralMulti);
    bridge->clear();
    EXPECT_EQ(route({0x70, 0x05, 0x00}, {0x03, 0x10}), argumentError);
    EXPECT_TRUE(bridge->tg.empty());
}

// The data holds a part, a bank and a program. Which parts and banks fit depends on the state, and
// a refused combination must not start a job.
TEST_F(EditorOperationTest, AStoreFromThePanelStartsTheStoreJobForAFittingBank)
{
    std::vector<CoreTest::JobCall> voiceLog;
    std::vector<CoreTest::JobCall> mixLog;
    CoreTest::RecordingReceiver* voiceStore = job(CMA::EvtTyp_StoreOfVoice, voiceLog);
    job(CMA::EvtTyp_StoreOfMixVoice, mixLog);

    setState(StmcSrv::StateTyp_GeneralVoice);
    EXPECT_EQ(route({0x70, 0x00, 0x00}, {0x00, 0x08, 0x05}), success);
    ASSERT_EQ(voiceLog.size(), 1u);
    // The job's record is longer than the message: 0x01 and 0x3F come before the bank 0x08 and
    // program 0x05 that were received.
    EXPECT_EQ(voiceStore->lastRecord, (std::vector<std::uint32_t>{0x01, 0x3F, 0x08, 0x05}));
    // In the voice state bank 0x28 is refused, and so is a part other than 0 with the bank
    // accepted above.
    EXPECT_EQ(route({0x70, 0x00, 0x00}, {0x00, 0x28, 0x05}), argumentError);
    EXPECT_EQ(route({0x70, 0x00, 0x00}, {0x01, 0x08, 0x05}), argumentError);
    EXPECT_EQ(voiceLog.size(), 1u);

    setState(StmcSrv::StateTyp_GeneralMulti);
    EXPECT_EQ(route({0x70, 0x00, 0x00}, {0x10, 0x08, 0x05}), argumentError);
    EXPECT_TRUE(mixLog.empty());
    // In the multi state the same operation goes to the mix voice job instead, with bank 0x3C for
    // part 3.
    EXPECT_EQ(route({0x70, 0x00, 0x00}, {0x03, 0x3C, 0x05}), success);
    EXPECT_EQ(mixLog.size(), 1u);

    setState(StmcSrv::StateTyp_GeneralPerformance);
    // The very data that the voice state accepted is a state error here, not an argument error.
    EXPECT_EQ(route({0x70, 0x00, 0x00}, {0x00, 0x08, 0x05}), stateError);
}

TEST_F(EditorOperationTest, TheVoiceChangeAppliesTheBankBytesAtTheProgram)
{
    setState(StmcSrv::StateTyp_GeneralVoice);
    auto& voice = additional().voice.param8;
    // Three messages make up one voice change: the two bank bytes at low addresses 0 and 1, then
    // the program at 2.
    EXPECT_EQ(route({0x65, 0x00, 0x00}, {0x3F}), success);
    EXPECT_EQ(route({0x65, 0x00, 0x01}, {0x08}), success);
    EXPECT_EQ(route({0x65, 0x00, 0x02}, {0x10}), success);
    EXPECT_EQ(leaf(voice, 0), 0x3Fu);
    EXPECT_EQ(leaf(voice, 1), 0x08u);
    EXPECT_EQ(leaf(voice, 2), 0x10u);
    // The program has used up the pending bank byte. The next program, 0x11, arrives alone and
    // keeps bank 0x08.
    EXPECT_FALSE(assistant->getSysExBankSelectTools(0).isMsbEffective());
    EXPECT_EQ(route({0x65, 0x00, 0x02}, {0x11}), success);
    EXPECT_EQ(leaf(voice, 1), 0x08u);
    EXPECT_EQ(leaf(voice, 2), 0x11u);
}

TEST_F(EditorOperationTest, TheRemoteTemplateNumberIsWrittenAndResent)
{
    EXPECT_EQ(route({0x01, 0x20, 0x00}, {0x05}), success);
    EXPECT_EQ(leaf(additional().remote.param8, 0), 5u);
    // One data byte too many is turned down as well, so the length has to match exactly.
    EXPECT_EQ(route({0x01, 0x20, 0x00}, {0x05, 0x06}), doNothing);

    std::vector<CoreTest::JobCall> stores;
    CoreTest::RecordingReceiver* store = job(CMA::EvtTyp_StoreOfRemote, stores);
    // 0x31 is the highest template number that can be stored. 0x32 is refused and starts no job.
    EXPECT_EQ(route({0x01, 0x21, 0x00}, {0x32}), argumentError);
    EXPECT_TRUE(stores.empty());
    EXPECT_EQ(route({0x01, 0x21, 0x00}, {0x31}), success);
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(store->lastRecord, (std::vector<std::uint32_t>{0x01, 0x31, 0x00}));
}

// A favourite mark from the instrument reaches the content service: the editor's favourite list follows the
// instrument's panel. The content server holds one preset voice, the first general MIDI drum kit.
std::shared_ptr<void> startContentServer(EvtSrv::EventPortManager& manager)
{
    // The counter gives each call its own root directory, so a favourite flag changed in one test
    // cannot show up in another.
    static std::atomic<int> counter{0};
    const std::string root = "/editor-operation-test/" + std::to_string(counter.fetch_add(1));
    std::vector<ContSrv::_ContentInfo> voices(1);
    voices[0].contentNumber = 0x7F0000;
    voices[0].contentName = "GM Kit";
    voices[0].fileName = "7F0000-GM Kit.vce";
    const std::vector<unsigned char> catalogue = ContSrv::Configuration::encode(voices);
    const std::string path = root + "/preset/contents/voice.cfg";
    // The catalogue has to be in place before the server starts on that root, since it describes
    // the one voice the tests look up.
    ContSrv::File::setFile(path.c_str(), reinterpret_cast<const char*>(catalogue.data()), catalogue.size());
    // The pointer is returned as shared_ptr<void> but was created for a Server, so releasing it
    // still destroys the Server properly.
    return std::shared_ptr<ContSrv::Server>(
        ContSrv::startServer<ContSrv::Server>(&manager, 8, 4, 8, 8, 2, 4, 4, 5, 4, 4, 4, 4,
                                              (root + "/preset").c_str(), (root + "/user").c_str(), true));
}

class FavouriteTest : public ::testing::Test, public CoreTest::CoreFixture
{
protected:
    // The function is passed rather than a running server, because starting one needs the event
    // port manager.
    FavouriteTest() : CoreTest::CoreFixture(startContentServer) {}

    // Returns -1 when the lookup fails, which cannot be mistaken for the flag values 0 and 1.
    int favouriteOfKit()
    {
        ContSrv::_ContentInfo info;
        if (assistant->getWork()->getContentInformation(ContSrv::ContType_Voice, 0x7F0000, info) !=
            ContSrv::ContRes_Success)
            return -1;
        return info.favoriteFlag;
    }
    // Same layout as an ordinary operation with one data byte, so the length handed over is 2.
    unsigned int mark(const Bytes& address, unsigned char flag)
    {
        Bytes bytes(address);
        bytes.push_back(flag);
        bytes.push_back(0xF7);
        return assistant->receiveSysExParameterChange(bytes.data(), bytes.data() + 3,
                                                      static_cast<unsigned int>(bytes.size() - 3));
    }
};

TEST_F(FavouriteTest, TheDrumKitMarkSetsTheFavouriteFlagOfItsVoiceContent)
{
    // Confirms the starting value, so that the 1 read later must come from the mark.
    ASSERT_EQ(favouriteOfKit(), 0);
    EXPECT_EQ(mark({0x71, 0x21, 0x00}, 0x01), success);
    EXPECT_EQ(favouriteOfKit(), 1);
    EXPECT_EQ(mark({0x71, 0x21, 0x00}, 0x00), success);
    EXPECT_EQ(favouriteOfKit(), 0);
}

// Flag 0x04 is out of range and bank 0x20 is not the kit's bank. The result codes are ignored;
// what matters is that the flag stays 0 and no MIDI goes out.
TEST_F(FavouriteTest, AFlagBeyondTheFourOrAnotherBankLeavesTheKitAlone)
{
    (void)mark({0x71, 0x21, 0x00}, 0x04);
    EXPECT_EQ(favouriteOfKit(), 0);
    (void)mark({0x71, 0x20, 0x00}, 0x01);
    EXPECT_EQ(favouriteOfKit(), 0);
    EXPECT_TRUE(bridge->midi.empty());
}

// Every editor operation reads only the bytes its message carries: one byte short answers DoNothing and
// changes nothing (each message is handed over in a buffer of its exact size).
struct ShortCase
{
    // Becomes part of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    unsigned int state;
    Bytes address;
    Bytes data;
};

// Lets GoogleTest print a failing case by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const ShortCase& c)
{
    return out << c.name;
}

class ShortMessage : public ::testing::TestWithParam<ShortCase>, public CoreTest::CoreFixture
{
};

TEST_P(ShortMessage, IsRefusedWithoutReadingPastIt)
{
    const ShortCase& c = GetParam();
    setState(c.state);
    // Cleared after the state change, so that messages caused by setState are not blamed on the
    // short message.
    bridge->clear();
    Bytes bytes(c.address);
    bytes.insert(bytes.end(), c.data.begin(), c.data.end());
    bytes.push_back(0xF7);
    // The vector may have spare capacity after the insertions, so the message is copied to an
    // array with no room behind the last byte.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    EXPECT_EQ(assistant->receiveSysExParameterChange(copy.get(), copy.get() + 3,
                                                     static_cast<unsigned int>(bytes.size() - 3)),
              doNothing);
    // A refused message must not produce any output either, neither a reply nor a tone generator
    // record.
    EXPECT_TRUE(bridge->midi.empty());
    EXPECT_TRUE(bridge->tg.empty());
}

using namespace StmcSrv;
// Each case stops one byte before the length its operation needs. Mute takes a switch and a part
// and gets the switch alone; the store takes three bytes and gets two; operations with a single
// data byte get none, so F7 follows the address.
INSTANTIATE_TEST_SUITE_P(
    EditorOperation, ShortMessage,
    ::testing::Values(ShortCase{"ModeChange", StateTyp_GeneralMulti, {0x0A, 0x00, 0x01}, {}},
                      ShortCase{"PartSetControl", StateTyp_GeneralMulti, {0x0D, 0x00, 0x00}, {}},
                      ShortCase{"Mute", StateTyp_GeneralMulti, {0x64, 0x00, 0x00}, {0x01}},
                      ShortCase{"Solo", StateTyp_GeneralMulti, {0x64, 0x01, 0x00}, {0x01}},
                      ShortCase{"SelectedPart", StateTyp_GeneralMulti, {0x64, 0x03, 0x00}, {}},
                      ShortCase{"VoiceChange", StateTyp_GeneralVoice, {0x65, 0x00, 0x02}, {}},
                      ShortCase{"StoreInformation", StateTyp_GeneralVoice, {0x70, 0x00, 0x00}, {0x00, 0x08}},
                      ShortCase{"StoreMultiNumber", StateTyp_GeneralMulti, {0x70, 0x00, 0x09}, {}},
                      ShortCase{"QuickSetup", StateTyp_GeneralMulti, {0x70, 0x02, 0x00}, {}},
                      ShortCase{"Bypass", StateTyp_GeneralMulti, {0x70, 0x03, 0x00}, {}},
                      ShortCase{"AssignableFunction", StateTyp_GeneralMulti, {0x70, 0x05, 0x00}, {0x03}},
                      ShortCase{"Favourite", StateTyp_GeneralMulti, {0x71, 0x00, 0x05}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace editor_operation_test
