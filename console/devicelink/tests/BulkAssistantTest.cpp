// The bulk assistant: the address lists, the weights and progress, and the steps of sending and receiving,
// over a running core; its writes go to a recording memory API.
#include <gtest/gtest.h>

#include "../../r7q/tests/ConsoleTestSupport.h"
#include "ReceiveTestSupport.h"
#include "assistant/Assistant.h"
#include "devicelink/BulkAssistant.h"

using namespace receive_test_support;
using R7QEditorMidi::AddressHasBulktype;

namespace bulk_assistant_test
{

// Gives one queue entry as text, address bytes in hex and the bulk type in decimal after the
// slash: 0E 5F 00 of type 0 reads "0E 5F 00/0".
std::string entry(const AddressHasBulktype& e)
{
    return hex(Bytes{e.high, e.mid, e.low}) + "/" + std::to_string(static_cast<int>(e.type));
}

class BulkAssistant : public ConsoleTest::MemApiTest
{
protected:
    void SetUp() override
    {
        MemApiTest::SetUp();
        R7QIMemAPI* api = make();
        ASSERT_NE(api, nullptr);
        product = api->MAPI_getR7QAssistant();
        ASSERT_NE(product, nullptr);
        // The model and the event ports are the real product's, while the memory API is the
        // recording one, so blocks are made from real data and each write can be read back from
        // link.
        bulk = std::make_unique<CR7QBulkAssistant>(product->coreAssistant(), product->eventPortManager(),
                                                   link.api);
        // Types are kept as plain numbers in the order of emission, because the tests compare them
        // with entry types such as 13 and 14.
        QObject::connect(link->editor, &R7QQObject::bulkTypeChange, link->editor,
                         [this](Bulk::BulkType type) { announced.push_back(static_cast<int>(type)); });
    }
    void TearDown() override
    {
        // The assistant was built on pointers taken from the product, so it goes before the base
        // fixture tears down.
        bulk.reset();
        MemApiTest::TearDown();
    }
    // Returns a copy as text, so later steps that shorten the queue leave a list already taken
    // unchanged.
    std::vector<std::string> queue() const
    {
        std::vector<std::string> entries;
        for (const AddressHasBulktype& e : bulk->addressQueue())
            entries.push_back(entry(e));
        return entries;
    }

    LinkMemAPIHolder link;
    R7QAssistant* product = nullptr;
    std::unique_ptr<CR7QBulkAssistant> bulk;
    std::vector<int> announced;
};

TEST_F(BulkAssistant, TheMultiListWeighs196AndShows13PercentAfterItsPartBlocks)
{
    ASSERT_TRUE(bulk->makeAddressList(Bulk::kMultiBulk));
    const std::vector<std::string> entries = queue();
    // 34 is one common block, 16 blocks at 0E 30, 16 at 0C 31 and the closing store to flash.
    ASSERT_EQ(entries.size(), 34u);
    EXPECT_EQ(entries[0], "0E 5F 00/0");
    EXPECT_EQ(entries[1], "0E 30 00/0");
    EXPECT_EQ(entries[16], "0E 30 0F/0");
    EXPECT_EQ(entries[17], "0C 31 00/0");
    EXPECT_EQ(entries[32], "0C 31 0F/0");
    EXPECT_EQ(entries[33], "11 00 00/16");
    EXPECT_EQ(bulk->totalWeight(), 196);
    EXPECT_EQ(bulk->getPercent(), 0);
    // Seventeen steps take entries 0 to 16. They weigh 196 - 170 = 26 together, and 26 of 196 is
    // 13.2 percent, shown as 13. The 17 entries left weigh 10 each.
    for (int i = 0; i < 17; ++i)
        (void)bulk->sendNextBulk();
    EXPECT_EQ(bulk->getRemainingWeight(), 170);
    EXPECT_EQ(bulk->getPercent(), 13);
}

TEST_F(BulkAssistant, TheListsHaveTheirSizesWeightsAndStoresToFlash)
{
    // In these lists the weight is ten times the number of entries, unlike the multi list. The
    // last three rows end without the store to flash, the entry 11 00 00 of type 16.
    const struct
    {
        Bulk::BulkType type;
        std::size_t entries;
        int weight;
        std::string first;
        std::string last;
    } cases[] = {
        {Bulk::kQuickSetupBulk, 3, 30, "00 60 00/1", "00 62 00/1"},
        {Bulk::kSystemBulk, 6, 60, "00 03 00/2", "11 00 00/16"},
        {Bulk::kMicroTuningBulk, 17, 170, "00 30 00/3", "11 00 00/16"},
        {Bulk::kUserNormal1Bulk, 130, 1300, "0C 0A 00/5", "11 00 00/16"},
        {Bulk::kUserNormal4Bulk, 130, 1300, "0C 0D 00/8", "11 00 00/16"},
        {Bulk::kUserDrumBulk, 34, 340, "0C 28 00/9", "11 00 00/16"},
        {Bulk::kPresetFavoriteBulk, 12, 120, "71 00 00/10", "11 00 00/16"},
        {Bulk::kAllFavoriteBulk, 16, 160, "71 00 00/10", "71 28 00/9"},
        {Bulk::kUserArpNameBulk, 16, 160, "70 10 00/13", "70 10 0F/13"},
        {Bulk::kUserMultiNameBulk, 1, 10, "70 30 00/14", "70 30 00/14"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.type);
        // makeAddressList adds to what is queued, so without clearing, the entries and weight of
        // the previous case would be counted again.
        bulk->clearAddressList();
        ASSERT_TRUE(bulk->makeAddressList(each.type));
        const std::vector<std::string> entries = queue();
        ASSERT_EQ(entries.size(), each.entries);
        EXPECT_EQ(bulk->totalWeight(), each.weight);
        EXPECT_EQ(entries.front(), each.first);
        EXPECT_EQ(entries.back(), each.last);
    }
    // The lists of a type do not merge their stores to flash.
    bulk->clearAddressList();
    ASSERT_TRUE(bulk->makeAddressList(Bulk::kUserNormal1Bulk));
    ASSERT_TRUE(bulk->makeAddressList(Bulk::kUserNormal1Bulk));
    const std::vector<std::string> twice = queue();
    EXPECT_EQ(std::count(twice.begin(), twice.end(), "11 00 00/16"), 2);
}

TEST_F(BulkAssistant, TypesWithoutAListAreRefusedAndTheQueueIsKept)
{
    // Three entries are queued first, so that a refusal which cleared the queue or added to it
    // would show in the size or the weight.
    ASSERT_TRUE(bulk->makeAddressList(Bulk::kQuickSetupBulk));
    // 12 and 16 do occur as types of single entries, as in "0C 31 07/12" and "11 00 00/16", but no
    // list can be asked for by these numbers.
    for (const int type : {12, 15, 16, 17, -1})
    {
        SCOPED_TRACE(type);
        EXPECT_FALSE(bulk->makeAddressList(static_cast<Bulk::BulkType>(type)));
        EXPECT_EQ(queue().size(), 3u);
        EXPECT_EQ(bulk->totalWeight(), 30);
    }
    EXPECT_FALSE(bulk->makeAddressList(VoiceBank::kNormalPreset1, 0));
    EXPECT_FALSE(bulk->makeAddressList(VoiceBank::kDrumPreset, 0));
    EXPECT_EQ(queue().size(), 3u);
}

TEST_F(BulkAssistant, TheCurrentVoiceIsTheDrumBlockForADrumVoice)
{
    ASSERT_TRUE(bulk->makeAddressList(Bulk::kCurrentVoiceBulk));
    EXPECT_EQ(queue(), (std::vector<std::string>{"0E 0F 00/4", "11 00 00/16"}));
    // Turning the voice of part 0 into a drum voice moves the block from 0E 0F 00 to 0E 2F 00; the
    // bulk type stays 4.
    product->coreAssistant()->getCoreModel().voice(0)->initialize(1, true);
    bulk->clearAddressList();
    ASSERT_TRUE(bulk->makeAddressList(Bulk::kCurrentVoiceBulk));
    EXPECT_EQ(queue(), (std::vector<std::string>{"0E 2F 00/4", "11 00 00/16"}));
}

TEST_F(BulkAssistant, SingleVoicesShareOneStoreToFlashAtTheEnd)
{
    // The voice number's low byte ends the address: 5 gives 05, 0x11 gives 11 and 0x107 gives 07.
    // Each call adds its voice ahead of the single store, so three voices make four entries of
    // weight 10.
    ASSERT_TRUE(bulk->makeAddressList(VoiceBank::kNormalUser1, 5));
    ASSERT_TRUE(bulk->makeAddressList(VoiceBank::kDrumUser, 0x11));
    ASSERT_TRUE(bulk->makeAddressList(VoiceBank::kMixing, 0x107));
    EXPECT_EQ(queue(), (std::vector<std::string>{"0C 0A 05/5", "0C 28 11/9", "0C 31 07/12", "11 00 00/16"}));
    EXPECT_EQ(bulk->totalWeight(), 40);
}

TEST_F(BulkAssistant, ReceivingTheMultiRequestsTheCommonBlockThenSeventeenBlocks)
{
    ASSERT_TRUE(bulk->makeAddressList(Bulk::kMultiBulk));
    // The first step asks for the common block alone; the other 17 requests wait for the second
    // step.
    EXPECT_TRUE(bulk->requestNextBulk());
    EXPECT_EQ(link->events(), std::vector<std::string>{"write F0 43 20 7F 0D 0E 5F 00 F7"});
    link->clearLog();
    EXPECT_TRUE(bulk->requestNextBulk());
    const std::vector<std::string> writes = link->events("write");
    // One step writes a whole group: indices 0 to 15 are the 0E 30 blocks and index 16 is the
    // first 0C 31 block.
    ASSERT_EQ(writes.size(), 17u);
    EXPECT_EQ(writes.front(), "write F0 43 20 7F 0D 0E 30 00 F7");
    EXPECT_EQ(writes[15], "write F0 43 20 7F 0D 0E 30 0F F7");
    EXPECT_EQ(writes.back(), "write F0 43 20 7F 0D 0C 31 00 F7");
    EXPECT_TRUE(bulk->isBulkReceive());
}

TEST_F(BulkAssistant, RequestsAndTheStoreToFlashCarryTheDeviceNumber)
{
    // The device number is added to the status byte: a request becomes 20 + 2 = 22 and a dump 00 +
    // 2 = 02. The checksum 6F does not depend on it, as device 0 sends the same one.
    bulk->setDeviceNumber(2);
    ASSERT_TRUE(bulk->makeAddressList(VoiceBank::kNormalUser1, 5));
    EXPECT_TRUE(bulk->requestNextBulk());
    EXPECT_EQ(link->events(), std::vector<std::string>{"write F0 43 22 7F 0D 0C 0A 05 F7"});
    // Receiving drops the store to flash: the queue runs empty and the step answers false.
    EXPECT_FALSE(bulk->requestNextBulk());
    EXPECT_EQ(bulk->currentBulkType(), Bulk::kNoBulk);
    EXPECT_EQ(bulk->getPercent(), 100);
    link->clearLog();
    // After receiving, the store is sent by this separate call, since the queue no longer holds
    // it.
    EXPECT_TRUE(bulk->sendStoreToFlash());
    EXPECT_EQ(link->events(), std::vector<std::string>{"write F0 43 02 7F 0D 00 00 11 00 00 6F F7"});
}

TEST_F(BulkAssistant, SendingMakesEachBlockFromTheModelAndEndsWithTheStoreToFlash)
{
    ASSERT_TRUE(product->changeMode(Mode::kVoice));
    ASSERT_TRUE(bulk->makeAddressList(Bulk::kCurrentVoiceBulk));
    EXPECT_TRUE(bulk->sendNextBulk());
    EXPECT_FALSE(bulk->isBulkReceive());
    const std::vector<std::string> dumps = link->events("write F0 43 00 7F 0D");
    ASSERT_FALSE(dumps.empty());
    // Equal counts show that the step wrote dumps and nothing else, no request among them.
    EXPECT_EQ(dumps.size(), link->events().size());
    link->clearLog();
    EXPECT_TRUE(bulk->sendNextBulk());
    EXPECT_EQ(link->events(), std::vector<std::string>{"write F0 43 00 7F 0D 00 00 11 00 00 6F F7"});
    // False also stands for an empty queue, so the result alone does not tell a finished transfer
    // from a failed write.
    EXPECT_FALSE(bulk->sendNextBulk());
    // A failed write ends the step with false.
    link->writeResult = static_cast<int>(0x80000008);
    // The queue was emptied above; a new list is needed for the step to have something to write.
    ASSERT_TRUE(bulk->makeAddressList(Bulk::kQuickSetupBulk));
    EXPECT_FALSE(bulk->requestNextBulk());
}

TEST_F(BulkAssistant, OnlyTheListedTypesAreAnnounced)
{
    ASSERT_TRUE(bulk->makeAddressList(Bulk::kAllFavoriteBulk));
    ASSERT_TRUE(bulk->makeAddressList(VoiceBank::kMixing, 1));
    ASSERT_TRUE(bulk->makeAddressList(Bulk::kUserArpNameBulk));
    ASSERT_TRUE(bulk->makeAddressList(Bulk::kUserMultiNameBulk));
    // The condition does the work: each call takes entries off the queue until none is left. The
    // 16 favourites entries give seven announcements and the 16 arpeggio entries one, so a run of
    // equal types is announced once.
    while (bulk->requestNextBulk())
    {
    }
    // 11 (all favourites) and 12 (a mixing voice) are not announced; the entries of the favourites list carry
    // the types of their banks.
    EXPECT_EQ(announced, (std::vector<int>{10, 5, 6, 7, 8, 10, 9, 13, 14}));
}

TEST_F(BulkAssistant, AReceivedBlockGoesToTheEngineOnlyWhenWellFormed)
{
    EXPECT_FALSE(bulk->receiveBulk(bulkDump(0x0E, 0x0F, 0x00, {0x01}, false).data(), 14));
    // This message is complete, but its status byte marks a parameter change and not a dump, so it
    // is refused too.
    const Bytes parameterChange = change(0x37, 0x00, 0x0E, {0x10});
    EXPECT_FALSE(bulk->receiveBulk(parameterChange.data(), static_cast<int>(parameterChange.size())));
}

} // namespace bulk_assistant_test
