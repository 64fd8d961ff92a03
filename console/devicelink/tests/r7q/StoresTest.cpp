// Stores into the instrument and the user banks, the store messages and their refusals, the multi store's
// wait, the initialisation jobs with their edit flags, the editor data's new start, the job assistant's
// tables and the bank voices.
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../../../r7q/tests/ConsoleTestSupport.h"
#include "../DeviceLinkTestSupport.h"
#include "contsrv/Data.h"
#include "contsrv/DataFile.h"
#include "contsrv/FileLayer.h"
#include "contsrv/Work.h"
#include "jobs/JobTools.h"
#include "memapi/HostInterfaces.h"
#include "r7q/JobAssistant.h"
#include "r7q/R7QAssistant.h"

namespace StoresTest
{

using Bytes = std::vector<unsigned char>;
using device_link_test_support::FakePrefs;
// Passed as the flags argument by the fixture's set() helper, with every bit on.
constexpr unsigned int kAllFlags = 0xFFFFFFFFu;
// The literal does not fit a signed int, so the cast yields a negative number, -2147483640.
// Results are compared with this exact value where a refusal is expected.
constexpr int kFailure = static_cast<int>(0x80000008u);
// kMultiPartVoice (48) kBankSelectMsb (1), kBankSelectLsb (2), kProgramNumber (3); kEditFlag (219) kGlobal
// (2), kVoice (4); kEditorState (220) kOnline (4).
constexpr short kPartVoice = 48;
constexpr short kEditFlag = 219;
constexpr short kGlobal = 2;
constexpr short kVoice = 4;
constexpr short kEditorState = 220;
constexpr short kOnline = 4;

// The device proxy; it can answer a store-multi message at once, from inside the write, as an instrument
// that replies before the editor starts to wait would.
class ReplyingProxy : public ConsoleTest::RecordingPortProxy
{
public:
    // Records the message first and then answers, so a test that gets its reply from inside the
    // write still finds the message in written().
    bool write(int length, const void* data) override
    {
        const bool written = RecordingPortProxy::write(length, data);
        const auto* bytes = static_cast<const unsigned char*>(data);
        // A multi store such as F0 43 40 7F 0D 70 00 09 05 F7 has 0x70 at index 5 and 0x09 at
        // index 7. The system store has 0x07 at index 7 and gets no answer. The length test comes
        // first because index 7 is read.
        if (replyAtOnce && api && length > 7 && bytes[5] == 0x70 && bytes[7] == 0x09)
            api->receiveMultiStore();
        return written;
    }
    // Set by the fixture before the proxy is attached; while it is null no reply is given.
    R7QIMemAPI* api = nullptr;
    bool replyAtOnce = false;
};

// Gives each test its own api with two recording proxies, base on port 0 and device on port 1. The
// tests look for store messages on the device proxy alone.
class Stores : public ConsoleTest::MemApiTest
{
protected:
    void SetUp() override
    {
        MemApiTest::SetUp();
        // The device number stays changeable after the proxies are attached: the message test
        // rewrites key 0 between stores and expects the next message to follow it.
        prefs.values = {{0, 0}}; // device number 0
        api = make();
        ASSERT_NE(api, nullptr);
        device.api = api;
        ASSERT_EQ(api->MAPI_associate(&base, &prefs, 0, nullptr), 0);
        ASSERT_EQ(api->MAPI_associate(&device, &prefs, 1, nullptr), 0);
    }
    // Detaches both ports in the reverse order of SetUp, before the base class tears down. The
    // proxies and prefs are members of the fixture, so they must outlive their use by the api.
    void TearDown() override
    {
        (void)api->MAPI_associate(nullptr, nullptr, 1, nullptr);
        (void)api->MAPI_associate(nullptr, nullptr, 0, nullptr);
        MemApiTest::TearDown();
    }
    int get(short element, short param, short channel) const
    {
        return api->MAPI_getIndParam(element, param, channel, false, nullptr);
    }
    void set(short element, short param, short channel, int value)
    {
        // A fatal assertion leaves only this helper, not the calling test, so the test goes on
        // after a failed set with the failure recorded.
        ASSERT_EQ(api->MAPI_setIndParam(element, param, channel, value, kAllFlags, IMemAPI::ePostUpdate), 0);
    }
    // The online state is not a plain boolean: 2 means online and 1 offline.
    void setOnline(bool on) { set(kEditorState, kOnline, 0, on ? 2 : 1); }
    // Returns bank MSB, bank LSB and program number in that order, so a selected voice can be
    // compared as one list, for example {63, 9, 17}.
    std::vector<int> voiceOf(short part) const
    {
        return {get(kPartVoice, 1, part), get(kPartVoice, 2, part), get(kPartVoice, 3, part)};
    }
    CR7QJobAssistant* jobs() const { return api->MAPI_getR7QAssistant()->jobAssistant(); }

    R7QIMemAPI* api = nullptr;
    FakePrefs prefs;
    ConsoleTest::RecordingPortProxy base;
    ReplyingProxy device;
};

// --- the store messages -----------------------------------------------------------------------------------

TEST_F(Stores, StoreSystemOfflineSendsNothingAndKeepsTheGlobalFlag)
{
    setOnline(false);
    set(kEditFlag, kGlobal, 0, 1);
    // Offline is not an error: the call succeeds without a message. The edit flag has to stay up
    // because the instrument has stored nothing.
    EXPECT_EQ(api->MAPI_storeSystem(), 0);
    EXPECT_TRUE(device.written().empty());
    EXPECT_EQ(get(kEditFlag, kGlobal, 0), 1);
}

TEST_F(Stores, StoreSystemOnlineSendsTheStoreAndClearsTheGlobalFlag)
{
    setOnline(true);
    set(kEditFlag, kGlobal, 0, 1);
    // Drops whatever going online and setting the flag may have sent, so that the comparison below
    // sees the store message alone.
    device.clear();
    EXPECT_EQ(api->MAPI_storeSystem(), 0);
    EXPECT_EQ(device.written(), (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x07, 0xF7}}));
    EXPECT_EQ(get(kEditFlag, kGlobal, 0), 0);
}

// The flag may go down only after the write has succeeded; clearing it earlier would lose the mark
// on edits the instrument never received.
TEST_F(Stores, StoreSystemThatCouldNotBeSentKeepsTheGlobalFlag)
{
    setOnline(true);
    set(kEditFlag, kGlobal, 0, 1);
    // Makes the proxy report a failed write while the editor still counts as online, which
    // separates this case from the offline one.
    device.writeResult = false;
    EXPECT_NE(api->MAPI_storeSystem(), 0);
    EXPECT_EQ(get(kEditFlag, kGlobal, 0), 1);
}

TEST_F(Stores, StoreMessagesTakeValidDeviceAndMultiNumbersAndRefuseOthers)
{
    setOnline(true);
    // No report arrives in this test, so each accepted multi store runs to its limit. With the
    // 20000 ms default the two accepted cases would take 40 seconds.
    api->setStoreMultiTimeout(10);
    struct Case
    {
        int deviceNumber;
        int multi;
        Bytes multiMessage; // empty: refused
        Bytes systemMessage;
    };
    // The device number is added to the third byte: for device 15 the multi store has 0x40 + 15 =
    // 0x4F and the system store 0x10 + 15 = 0x1F. The multi number is the byte before F7, so 127
    // gives 0x7F, the largest value a MIDI data byte can hold. Multis 128 and -1 are refused for
    // the multi store only, since the system message carries no multi number, while device numbers
    // 16 and -1 stop both.
    const Case cases[] = {
        {0,
         5,
         {0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x70, 0x00, 0x09, 0x05, 0xF7},
         {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x07, 0xF7}},
        {15,
         127,
         {0xF0, 0x43, 0x4F, 0x7F, 0x0D, 0x70, 0x00, 0x09, 0x7F, 0xF7},
         {0xF0, 0x43, 0x1F, 0x7F, 0x0D, 0x70, 0x00, 0x07, 0xF7}},
        {0, 128, {}, {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x07, 0xF7}},
        {0, -1, {}, {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x07, 0xF7}},
        {16, 5, {}, {}},
        {-1, 5, {}, {}},
    };
    for (const Case& c : cases)
    {
        prefs.values[0] = c.deviceNumber;
        device.clear();
        const int multiResult = api->MAPI_storeMulti(c.multi);
        if (c.multiMessage.empty())
        {
            // A refusal must show in the result and on the port: the failure code is returned and
            // no partial message goes out.
            EXPECT_EQ(multiResult, kFailure) << c.deviceNumber << " " << c.multi;
            EXPECT_TRUE(device.written().empty()) << c.deviceNumber << " " << c.multi;
        }
        else
        {
            // The result is 0 although nobody reported, because reaching the time limit counts as
            // success.
            EXPECT_EQ(multiResult, 0);
            EXPECT_EQ(device.written(), std::vector<Bytes>{c.multiMessage});
        }
        device.clear();
        const int systemResult = api->MAPI_storeSystem();
        if (c.systemMessage.empty())
        {
            EXPECT_EQ(systemResult, kFailure) << c.deviceNumber;
            EXPECT_TRUE(device.written().empty());
        }
        else
        {
            EXPECT_EQ(device.written(), std::vector<Bytes>{c.systemMessage});
        }
    }
}

TEST_F(Stores, StoreMultiReturnsWhenTheInstrumentReportsFromAnotherThread)
{
    setOnline(true);
    // Lets the reporter end if no message is ever written; without it the join below would hang
    // instead of the test failing.
    std::atomic<bool> stop{false};
    // The report comes from the receive side while the store waits (the 20000 ms default stays).
    std::thread reporter(
        [&]
        {
            while (!stop.load())
            {
                if (!device.written().empty())
                {
                    // Gives the store time to get from its write into its wait, so that the report
                    // has to wake a waiting call. The opposite order is covered by the test that
                    // replies at once.
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    api->receiveMultiStore();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    device.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(api->MAPI_storeMulti(5), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    stop = true;
    reporter.join();
    // Half of the 20000 ms default: a store that ignored the report and ran to its limit would
    // fail here, while a slow machine still has ample room.
    EXPECT_LT(waited, std::chrono::seconds(10));
    // Qt keeps override cursors on a stack and returns null when it is empty, so no wait cursor
    // may be left behind.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The report arrives on the same thread, inside the write and before the wait begins. It must
// therefore be remembered; a mere wake-up signal would be lost and the store would run to its
// limit.
TEST_F(Stores, StoreMultiAnsweredBeforeItsWaitStartsDoesNotWait)
{
    setOnline(true);
    device.replyAtOnce = true;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(api->MAPI_storeMulti(7), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Two rules meet here: a missing report ends the wait with success, and a report that arrives
// between two stores belongs to neither. The store therefore has to forget old reports before it
// sends, yet not after, or it would lose an immediate answer.
TEST_F(Stores, StoreMultiWithoutAReportEndsAtItsLimitAndAStaleReportDoesNotEndTheNextOne)
{
    setOnline(true);
    api->setStoreMultiTimeout(50);
    EXPECT_EQ(api->MAPI_storeMulti(3), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The first store's report comes late, between the two stores; the second still waits its own time.
    api->receiveMultiStore();
    api->setStoreMultiTimeout(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(api->MAPI_storeMulti(4), 0);
    // The limit is 300 ms and the check asks for 250, which leaves room for timer inaccuracy. Had
    // the stale report counted, the call would have returned almost at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
}

TEST_F(Stores, StoreMultiOfflineSendsNothing)
{
    setOnline(false);
    // Must return without waiting as well, since no instrument is there to report; the long
    // default limit is still in force here.
    EXPECT_EQ(api->MAPI_storeMulti(5), 0);
    EXPECT_TRUE(device.written().empty());
}

// --- voice stores -----------------------------------------------------------------------------------------

TEST_F(Stores, StoreVoiceIntoAUserBankStoresTheEditedVoiceAndSelectsIt)
{
    setOnline(false);
    QByteArray before;
    ASSERT_EQ(api->MAPI_getBankVoiceParam(before, VoiceBank::kNormalUser2, 17), 0);
    EXPECT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser2, 17), 0);
    QByteArray after;
    ASSERT_EQ(api->MAPI_getBankVoiceParam(after, VoiceBank::kNormalUser2, 17), 0);
    EXPECT_FALSE(after.isEmpty());
    // Part 0 now plays the stored slot: 63 and 9 address the second normal user bank, and the
    // program number is the slot, 17.
    EXPECT_EQ(voiceOf(0), (std::vector<int>{63, 9, 17}));
}

TEST_F(Stores, VoiceStoresByBank)
{
    setOnline(false);
    // Bank 16 is refused by the job, and the mixing voice 63/60 is still selected on part 0.
    EXPECT_EQ(api->MAPI_storeVoice(VoiceBank::kMixing, 2), 0);
    EXPECT_EQ(voiceOf(0), (std::vector<int>{63, 60, 2}));
    // One past the mixing bank, which is 16. Unlike that bank it gives a failure code.
    EXPECT_EQ(api->MAPI_storeVoice(static_cast<VoiceBank::Bank>(17), 2), kFailure);
    // The mixing variant takes the part as its first argument, and the new selection appears on
    // that part, here 4, rather than on part 0.
    EXPECT_EQ(api->MAPI_storeMixVoice(4, VoiceBank::kMixing, 3), 0);
    EXPECT_EQ(voiceOf(4), (std::vector<int>{63, 60, 3}));
    // Parts run from 0 to 15, so 16 is refused even though the bank and the slot are valid.
    EXPECT_EQ(api->MAPI_storeMixVoice(16, VoiceBank::kNormalUser1, 3), kFailure);
}

// A result of -1 marks a bank that cannot be stored into. The second argument selects the mixing
// store, and it changes the answer only for the mixing bank: -1 without it and 16 with it.
TEST(StoresTables, CoreBankIndexOfAStore)
{
    struct Case
    {
        VoiceBank::Bank bank;
        int voice;
        int mixing;
    };
    const Case cases[] = {{VoiceBank::kNormalPreset1, -1, -1}, {VoiceBank::kNormalUser1, 8, 8},
                          {VoiceBank::kNormalUser4, 11, 11},   {VoiceBank::kNormalGM, -1, -1},
                          {VoiceBank::kDrumPreset, -1, -1},    {VoiceBank::kDrumUser, 13, 13},
                          {VoiceBank::kMixing, -1, 16}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CR7QJobAssistant::storeBankIndex(c.bank, false), c.voice) << c.bank;
        EXPECT_EQ(CR7QJobAssistant::storeBankIndex(c.bank, true), c.mixing) << c.bank;
    }
}

// Only banks 8, 9, 10 and 15 have a voice buffer size; the others in the table answer 0, so a
// caller has to handle 0 as well as a real size.
TEST(StoresTables, VoiceSizesAndContentNumbers)
{
    const std::pair<int, unsigned int> sizes[] = {{0, 0},     {7, 0},      {8, 1640}, {9, 1640},
                                                  {10, 1640}, {11, 0},     {12, 0},   {13, 0},
                                                  {14, 0},    {15, 11000}, {16, 0}};
    for (const auto& [bank, size] : sizes)
        EXPECT_EQ(CR7QJobAssistant::getVoiceParamBufferSize(static_cast<VoiceBank::Bank>(bank)), size)
            << bank;
    // The number packs MSB, LSB and program into one byte each: 63, 40 and 5 become 0x3F, 0x28 and
    // 0x05. The normal GM bank has zeros in the upper two, so voice 9 is simply 9, and the mixing
    // bank's 0x3F3C is the same 63/60 that the store tests read back from a part.
    EXPECT_EQ(CR7QJobAssistant::getContNumber(VoiceBank::kDrumUser, 5), 0x3F2805u);
    EXPECT_EQ(CR7QJobAssistant::getContNumber(VoiceBank::kNormalPreset3, 0), 0x3F0200u);
    EXPECT_EQ(CR7QJobAssistant::getContNumber(VoiceBank::kNormalGM, 9), 9u);
    EXPECT_EQ(CR7QJobAssistant::getContNumber(VoiceBank::kDrumGM, 0), 0x7F0000u);
    EXPECT_EQ(CR7QJobAssistant::getContNumber(VoiceBank::kMixing, 15), 0x3F3C0Fu);
}

// The extension counts only at the very end, in all capitals or all small letters: "x.T5e" and
// "x.T5E.bak" both give 0. A bare ".T5E" gives 0 too, as something must stand before the
// extension. Different extensions may share a kind, as T5A and t5v do with 5.
TEST(StoresTables, FileKindByTheWholePath)
{
    const std::pair<const char*, int> cases[] = {{"a.T5E", 4},     {"a.t5e", 4},
                                                 {".T5E", 0},      {"x.f5v", 3},
                                                 {"x.F6E", 2},     {"x.D7E", 7},
                                                 {"x.txt", 0},     {"x.F5E", 1},
                                                 {"x.T5A", 5},     {"x.t5v", 5},
                                                 {"x.D5E", 6},     {"x.T5e", 0},
                                                 {"x.T5E.bak", 0}, {"/some/dir/song.d7e", 7}};
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(R7QIMemAPI::getFileType(QString::fromLatin1(path)), kind) << path;
}

// Index i of the array becomes bit i of the mask. Part 3 alone gives 0x0008; adding parts 0 and 15
// gives 0x8000 + 0x0008 + 0x0001 = 0x8009.
TEST(StoresTables, JobMasks)
{
    bool parts[16] = {};
    parts[3] = true;
    EXPECT_EQ(CR7QJobAssistant::partMask(parts), 0x0008);
    parts[0] = parts[15] = true;
    EXPECT_EQ(CR7QJobAssistant::partMask(parts), 0x8009);
    const bool both[2] = {true, true};
    const bool first[2] = {true, false};
    const bool second[2] = {false, true};
    EXPECT_EQ(CR7QJobAssistant::flagByte(both, 2), 3);
    EXPECT_EQ(CR7QJobAssistant::flagByte(first, 2), 1);
    EXPECT_EQ(CR7QJobAssistant::flagByte(second, 2), 2);
    // Sets one flag at a time, so a swapped or shifted bit shows up at its own index.
    for (int i = 0; i < 8; ++i)
    {
        bool flags[8] = {};
        flags[i] = true;
        EXPECT_EQ(CR7QJobAssistant::flagByte(flags, 8), 1 << i) << i;
    }
}

// --- bank voices ------------------------------------------------------------------------------------------

TEST_F(Stores, BankVoiceWrittenUnderANameReadsBackAndAnEmptyOneRemovesIt)
{
    setOnline(false);
    QByteArray voice;
    // Stores first so that the source slot is certain to hold a voice, whatever the bank contained
    // before.
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser1, 0), 0);
    ASSERT_EQ(api->MAPI_getBankVoiceParam(voice, VoiceBank::kNormalUser1, 0), 0);
    ASSERT_FALSE(voice.isEmpty());
    EXPECT_EQ(api->MAPI_setBankVoiceParam("Copied", voice, VoiceBank::kNormalUser3, 5), 0);
    QByteArray copy;
    ASSERT_EQ(api->MAPI_getBankVoiceParam(copy, VoiceBank::kNormalUser3, 5), 0);
    EXPECT_EQ(copy, voice);
    QString name;
    ASSERT_EQ(api->MAPI_getVoiceName(VoiceBank::kNormalUser3, 5, &name), 0);
    // Trimmed because the name may come back padded with blanks.
    EXPECT_EQ(name.trimmed(), QStringLiteral("Copied"));

    QByteArray empty;
    EXPECT_EQ(api->MAPI_setBankVoiceParam("x", empty, VoiceBank::kNormalUser3, 5), 0);
    // Starts out filled, so an empty result proves that the read cleared the output and did not
    // merely leave it alone.
    QByteArray gone("kept");
    ASSERT_EQ(api->MAPI_getBankVoiceParam(gone, VoiceBank::kNormalUser3, 5), 0);
    EXPECT_TRUE(gone.isEmpty());
    // Nothing left to remove: still success.
    EXPECT_EQ(api->MAPI_setBankVoiceParam("x", empty, VoiceBank::kNormalUser3, 5), 0);
    // The name is required: a null pointer is refused even with valid voice data and a valid slot.
    EXPECT_EQ(api->MAPI_setBankVoiceParam(nullptr, voice, VoiceBank::kNormalUser3, 5), kFailure);
}

// The job level differs from MAPI_getBankVoiceParam, which empties its output for an empty slot.
// Here true does not mean that a voice was found, so a caller must look at the buffer itself.
TEST_F(Stores, JobReadOfAnEmptySlotAnswersTrueAndLeavesTheOutput)
{
    QByteArray empty;
    ASSERT_EQ(api->MAPI_setBankVoiceParam("x", empty, VoiceBank::kNormalUser2, 100), 0);
    ContSrv::Data out;
    const unsigned char marker[3] = {1, 2, 3};
    // Three known bytes go in beforehand; the size and the last byte are checked after the read to
    // show that nothing was replaced or appended.
    ASSERT_EQ(out.write(marker, 3), 3u);
    EXPECT_TRUE(jobs()->getVoiceParam(out, VoiceBank::kNormalUser2, 100));
    ASSERT_EQ(out.payloadSize(), 3u);
    EXPECT_EQ(out.payloadBytes()[2], 3);
    // A header-only buffer removes, also when there is nothing.
    ContSrv::Data headerOnly;
    EXPECT_TRUE(jobs()->setVoiceParam("x", headerOnly, VoiceBank::kNormalUser2, 100));
}

// The voice placed in the temporary content goes into the part; the system's controller reset decides
// whether the part's assignable switches go off with the load.
TEST_F(Stores, TheVoiceFileIsReflectedIntoThePartWithTheSystemsControllerReset)
{
    // Finds the element and parameter numbers by block and parameter name, so the test does not
    // depend on fixed numbers. An unknown name is reported as a failure and yields 0, 0.
    const auto address = [this](const char* block, const char* name)
    {
        std::pair<short, short> found{0, 0};
        EXPECT_TRUE(api->searchNamedAddress(QString::fromLatin1(block), QString::fromLatin1(name), 0,
                                            found.first, found.second))
            << name;
        return found;
    };
    const auto [attackElement, attack] = address("kVoiceCommonParam8", "kAegAttackTime");
    const auto [systemElement, controllerReset] = address("kSystemParam8", "kControllerReset");
    const auto [switchElement, sw1] = address("kAssignableSwitchParam8", "kSw1");
    // The voice file: part 0's voice with an attack of its own, stored and read back as a bank voice.
    const int attackOfFile = get(attackElement, attack, 0) == 90 ? 91 : 90;
    set(attackElement, attack, 0, attackOfFile);
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser1, 3), 0);
    QByteArray voice;
    ASSERT_EQ(api->MAPI_getBankVoiceParam(voice, VoiceBank::kNormalUser1, 3), 0);
    ASSERT_FALSE(voice.isEmpty());
    CMA::JobTools* tools = jobs()->jobTools();
    // Writes the voice bytes as the temporary voice content, number 0xFFFFFF, which is where
    // reflectVoiceFile() looks. The data is released to the file before the file is closed. Fatal
    // assertions leave only this lambda, not the test.
    const auto placeVoiceFile = [&]
    {
        ContSrv::DataFile* file =
            tools->openContentDataFile(ContSrv::ContType_Voice, 0xFFFFFF, ContSrv::OpenMode_Write);
        ASSERT_NE(file, nullptr);
        auto* data = new ContSrv::Data(ContSrv::OpenMode_Write, static_cast<unsigned int>(voice.size()));
        ASSERT_EQ(data->write(reinterpret_cast<const unsigned char*>(voice.constData()),
                              static_cast<unsigned int>(voice.size())),
                  static_cast<unsigned int>(voice.size()));
        EXPECT_EQ(tools->releaseContentData(file, data), ContSrv::ContRes_Success);
        tools->closeContentDataFile(file);
    };
    // With the reset at 1 the switch raised on part 2 must fall to 0; with the reset at 0 it must
    // stay at 1.
    for (const int reset : {1, 0})
    {
        placeVoiceFile();
        set(systemElement, controllerReset, 0, reset);
        set(switchElement, sw1, 2, 1);
        set(attackElement, attack, 2, attackOfFile - 30);
        EXPECT_TRUE(jobs()->reflectVoiceFile(2)) << reset;
        // The part was set 30 below the file's attack, for example 60 against 90, so equality can
        // only come from the load.
        EXPECT_EQ(get(attackElement, attack, 2), attackOfFile) << reset;
        EXPECT_EQ(get(switchElement, sw1, 2), reset == 1 ? 0 : 1) << reset;
    }
    // No voice file: the job fails and the part keeps its voice (no initial voice in its place).
    std::string path;
    ASSERT_EQ(api->MAPI_getR7QAssistant()->work()->getDataFilePath(ContSrv::ContType_Voice, 0xFFFFFF, path),
              ContSrv::ContRes_Success);
    // Takes away the same content the lambda wrote, so the next call finds no voice to load.
    ASSERT_EQ(ContSrv::FileLayer::standard().removeFile(path.c_str()), ContSrv::ContRes_Success);
    set(attackElement, attack, 2, attackOfFile - 30);
    EXPECT_FALSE(jobs()->reflectVoiceFile(2));
    EXPECT_EQ(get(attackElement, attack, 2), attackOfFile - 30);
    // Part 16 is outside 0 to 15 and makes the job fail too.
    EXPECT_FALSE(jobs()->reflectVoiceFile(16));
}

// --- multis -----------------------------------------------------------------------------------------------

TEST_F(Stores, CopySongOntoAnEmptyDestinationGoesOn)
{
    QMap<unsigned int, QString> before;
    ASSERT_EQ(api->MAPI_getMultiList(before), 0);
    R7QAssistant* product = api->MAPI_getR7QAssistant();
    // Multi 120 holds nothing in the factory content.
    EXPECT_TRUE(product->copySong(0, 120));
    QMap<unsigned int, QString> after;
    ASSERT_EQ(api->MAPI_getMultiList(after), 0);
    // Exactly one more entry shows that 120 was free and is now listed; overwriting an existing
    // multi would leave the size unchanged.
    EXPECT_EQ(after.size(), before.size() + 1);
}

// --- initialisation jobs ----------------------------------------------------------------------------------

TEST_F(Stores, MixInitOfOnePartClearsThatPartsVoiceFlagAlone)
{
    for (short part = 0; part < 16; ++part)
        set(kEditFlag, kVoice, part, 1);
    bool parts[16] = {};
    parts[3] = true;
    bool flags[2] = {false, false};
    // Raising all sixteen flags beforehand makes both mistakes visible: a flag left standing on
    // part 3 and one cleared on a neighbour.
    EXPECT_EQ(api->MAPI_mixInit(false, false, false, parts, flags, false, 0), 0);
    for (short part = 0; part < 16; ++part)
        EXPECT_EQ(get(kEditFlag, kVoice, part), part == 3 ? 0 : 1) << part;
    // The initialisation must leave no undo record behind.
    EXPECT_EQ(api->undoDepth(true), 0);
}

TEST_F(Stores, MixInitOfAllClearsEveryPartAndFromTemplateToo)
{
    for (short part = 0; part < 16; ++part)
        set(kEditFlag, kVoice, part, 1);
    bool parts[16] = {};
    bool flags[2] = {true, true};
    // The part array is all false, yet every part is initialised: with the leading switches on,
    // the array does not limit the job.
    EXPECT_EQ(api->MAPI_mixInit(true, true, true, parts, flags, false, 0), 0);
    for (short part = 0; part < 16; ++part)
        EXPECT_EQ(get(kEditFlag, kVoice, part), 0) << part;
    // When the arrays are missing the call is refused with the failure code.
    EXPECT_EQ(api->MAPI_mixInit(false, false, false, nullptr, nullptr, false, 0), kFailure);
}

TEST_F(Stores, VoiceInitClearsThePartsVoiceFlag)
{
    set(kEditFlag, kVoice, 2, 1);
    set(kEditFlag, kVoice, 5, 1);
    bool flags[8] = {true, false, true, false, false, false, false, false};
    // Clears the flag of part 2 only; part 5, raised as a control, must keep its own.
    EXPECT_EQ(api->MAPI_voiceInitNormal(2, false, false, true, flags), 0);
    EXPECT_EQ(get(kEditFlag, kVoice, 2), 0);
    EXPECT_EQ(get(kEditFlag, kVoice, 5), 1);
    EXPECT_EQ(api->MAPI_voiceInitNormal(16, false, false, true, flags), kFailure);
}

TEST_F(Stores, EditorDataInitStartsAfresh)
{
    // The same object as api, so the favourites set here are the ones the reset must remove.
    R7QIMemAPI* other = api;
    // Favourites, a removed user voice, an undo record and both mode snapshots.
    std::vector<char> favourites(64, 'f');
    ASSERT_TRUE(other->setFavoriteData(favourites));
    QByteArray voice;
    ASSERT_EQ(api->MAPI_getBankVoiceParam(voice, VoiceBank::kNormalUser1, 1), 0);
    QByteArray empty;
    ASSERT_EQ(api->MAPI_setBankVoiceParam("x", empty, VoiceBank::kNormalUser1, 1), 0);
    // Goes to voice mode and back, so that both modes have been left or entered before the reset.
    ASSERT_TRUE(api->changeMode(::Mode::kVoice));
    ASSERT_TRUE(api->changeMode(::Mode::kMulti));

    EXPECT_EQ(api->MAPI_editorDataInit(), 0);

    std::vector<char> now;
    ASSERT_TRUE(api->getFavoriteData(now));
    EXPECT_TRUE(now.empty());
    QByteArray back;
    ASSERT_EQ(api->MAPI_getBankVoiceParam(back, VoiceBank::kNormalUser1, 1), 0);
    // The user voice removed above is back with identical bytes, so the reset restores the bank
    // content and does not just clear the edit state.
    EXPECT_EQ(back, voice);
    EXPECT_FALSE(api->MAPI_isSavedParam());
    EXPECT_EQ(api->undoDepth(true), 0);
    EXPECT_EQ(api->undoDepth(false), 0);
}

TEST_F(Stores, AFileThatCannotBeReadIsRefusedBeforeTheAssistantIsAsked)
{
    std::map<unsigned int, std::string> voices{{1, "kept"}};
    // The extension is a known one, kind 4, so the refusal comes from the unreadable file and not
    // from its type.
    EXPECT_EQ(api->MAPI_getVoiceListFromFile(QStringLiteral("/nonexistent/x.T5E"), voices), kFailure);
    QByteArray voice("kept");
    EXPECT_EQ(api->MAPI_getVoiceDataFromFile(QStringLiteral("/nonexistent/x.T5E"), 0x3F0800, voice),
              kFailure);
    // A failed read must leave the caller's buffer as it was.
    EXPECT_EQ(voice, QByteArray("kept"));
}

} // namespace StoresTest
