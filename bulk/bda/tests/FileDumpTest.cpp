// File dumps: whole contents collected until a store block writes them into the content service, and
// contents read from it into one message.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BlockTestSupport.h"
#include "bda/FileDump.h"
#include "contsrv/Constants.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/File.h"
#include "contsrv/Result.h"
#include "contsrv/Server.h"
#include "contsrv/Work.h"

namespace file_dump_test
{

namespace
{

using BdaTest::Bytes;

constexpr std::size_t Slot = 61;

// "Lead" with the bytes 80 01 02 03 04 05 FF, and "Pad" with FF FF FF, as file-dump data.
const Bytes LeadDump{0x00, 0x05, 0x00, 0x4C, 0x65, 0x61, 0x64, 0x00, 0x08,
                     0x41, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x7F};
const Bytes PadDump{0x00, 0x04, 0x00, 0x50, 0x61, 0x64, 0x00, 0x04, 0x70, 0x7F, 0x7F, 0x7F};
// A content to delete: no name, no data.
const Bytes DeleteDump{0x00, 0x00, 0x00, 0x00};

class FileDump : public BdaTest::BlockTest
{
protected:
    FileDump()
    {
        startContentServer(/*mixingVoices=*/2);
        creator = std::make_unique<BDA::BulkExecuterCreator>(&manager, &jobReceivers, tools.get(), nullptr,
                                                             work.get());
    }
    BDA::BulkExecuterFileDump& at(unsigned char hi, unsigned char mid, unsigned char lo,
                                  BDA::BulkBlockType type, unsigned char index = 0)
    {
        auto& e = dynamic_cast<BDA::BulkExecuterFileDump&>(*creator->getExecuter(Slot));
        e.set(BDA::Address(hi, mid, lo), type, index);
        return e;
    }
    std::uint32_t receiveDump(unsigned char hi, unsigned char mid, unsigned char lo, BDA::BulkBlockType type,
                              const Bytes& data, unsigned char index = 0)
    {
        return at(hi, mid, lo, type, index)
            .setBulkDumpMessage(data.data(), static_cast<std::uint32_t>(data.size()));
    }
    std::uint32_t store(unsigned char mid) { return receiveDump(0x11, mid, 0x00, 47, {}); }
    // The message the executor builds for a content address.
    Bytes requested(unsigned char hi, unsigned char mid, unsigned char lo, BDA::BulkBlockType type,
                    std::uint32_t& result, unsigned char index = 0)
    {
        BDA::BulkMessageList messages;
        result = at(hi, mid, lo, type, index).getBulkDumpMessage(messages);
        return messages.empty() ? Bytes{} : messages.front();
    }
    unsigned int nameOf(ContSrv::_ContType type, std::uint32_t number, std::string& name)
    {
        return work->getContentName(type, number, name);
    }
};

} // namespace

TEST_F(FileDump, AReceivedVoiceIsStoredAndRequestedBackByteForByte)
{
    // 0C 0A 05: user bank 3F 08, program 5. The second dump of the same content replaces the first.
    ASSERT_EQ(receiveDump(0x0C, 0x0A, 0x05, 39, PadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    ASSERT_EQ(receiveDump(0x0C, 0x0A, 0x05, 39, LeadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    EXPECT_EQ(at(0x0C, 0x0A, 0x05, 39).collected(), 1u);
    ASSERT_EQ(store(0x00), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH);
    EXPECT_EQ(at(0x11, 0x00, 0x00, 47).collected(), 0u);

    std::string name;
    ASSERT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F0805, name), ContSrv::ContRes_Success);
    EXPECT_EQ(name, "Lead");

    std::uint32_t result = 0;
    const Bytes message = requested(0x0C, 0x0A, 0x05, 39, result);
    EXPECT_EQ(result, BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    ASSERT_GT(message.size(), 3u);
    EXPECT_EQ(message, BdaTest::dump(0x0C, 0x0A, 0x05, LeadDump, message[2]));
    // Count 00 11: seventeen bytes of file-dump data.
    EXPECT_EQ(message[5], 0x00);
    EXPECT_EQ(message[6], 0x11);
}

TEST_F(FileDump, AVoiceWithoutDataFileGoesOutAsFourZeroBytes)
{
    std::uint32_t result = 0;
    const Bytes message = requested(0x0C, 0x0B, 0x7F, 39, result, 1);
    EXPECT_FALSE(BDA::isBulkError(result)) << std::hex << result;
    ASSERT_GT(message.size(), 3u);
    EXPECT_EQ(message, BdaTest::dump(0x0C, 0x0B, 0x7F, DeleteDump, message[2]));
    EXPECT_EQ(message[5], 0x00);
    EXPECT_EQ(message[6], 0x04);
}

TEST_F(FileDump, AContentThatOnlySendsDropsTheCollection)
{
    ASSERT_EQ(receiveDump(0x0C, 0x0A, 0x01, 39, LeadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    // 0C 00 01: a preset bank, type 37.
    EXPECT_EQ(receiveDump(0x0C, 0x00, 0x01, 37, LeadDump), BDA::BDA_ERROR_ALL);
    EXPECT_EQ(at(0x0C, 0x0A, 0x01, 39).collected(), 0u);
    // The store then writes nothing: program 1 keeps its own name.
    std::string before;
    (void)nameOf(ContSrv::ContType_Voice, 0x3F0801, before);
    ASSERT_EQ(store(0x00), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH);
    std::string after;
    (void)nameOf(ContSrv::ContType_Voice, 0x3F0801, after);
    EXPECT_EQ(after, before);
    EXPECT_NE(after, "Lead");
}

TEST_F(FileDump, DataOfFourteenBitsOrMoreIsRefused)
{
    const Bytes tooLong(0x4000, 0x00);
    testing::internal::CaptureStderr();
    EXPECT_EQ(receiveDump(0x0C, 0x0A, 0x01, 39, tooLong), BDA::BDA_ERROR_ALL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("File Dump over length !!!!"), std::string::npos);
    EXPECT_EQ(at(0x0C, 0x0A, 0x01, 39).collected(), 0u);
}

// Records the content types whose series is closed.
class ClosingRecorder : public BDA::BulkExecuterFileDump
{
public:
    using BDA::BulkExecuterFileDump::BulkExecuterFileDump;
    std::vector<std::uint32_t> closed;

protected:
    std::uint32_t closeType(std::uint32_t type, std::vector<std::uint32_t>& removals) override
    {
        closed.push_back(type);
        return BDA::BulkExecuterFileDump::closeType(type, removals);
    }
};

TEST_F(FileDump, TypesCloseInOrderOfArrivalAndAnEmptyStoreWritesNothing)
{
    BDA::BulkSharedState shared;
    ClosingRecorder e(BDA::BulkExecuterContext{&jobReceivers, tools.get(), &shared, nullptr});
    const auto put =
        [&](unsigned char hi, unsigned char mid, unsigned char lo, BDA::BulkBlockType type, const Bytes& data)
    {
        e.set(BDA::Address(hi, mid, lo), type, 0);
        return e.setBulkDumpMessage(data.data(), static_cast<std::uint32_t>(data.size()));
    };
    // Nothing collected: no catalogue of a content type 0 is asked for.
    EXPECT_EQ(put(0x11, 0x00, 0x00, 47, {}), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH);
    EXPECT_TRUE(e.closed.empty());

    // A voice, a multi, another voice: the types close as they change, 4, 1, 4.
    ASSERT_EQ(put(0x0C, 0x0A, 0x03, 39, LeadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    ASSERT_EQ(put(0x0C, 0x50, 0x02, 45, PadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    ASSERT_EQ(put(0x0C, 0x0A, 0x04, 39, PadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    EXPECT_EQ(put(0x11, 0x00, 0x00, 47, {}), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH);
    EXPECT_EQ(e.closed, (std::vector<std::uint32_t>{4, 1, 4}));
    std::string name;
    (void)nameOf(ContSrv::ContType_MultiTemplate, 0x02, name);
    EXPECT_EQ(name, "Pad");
}

TEST_F(FileDump, ADeletionRemovesTheContentWhenItsTypeCloses)
{
    ASSERT_EQ(receiveDump(0x0C, 0x0A, 0x02, 39, LeadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    ASSERT_EQ(store(0x00), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH);
    std::string name;
    ASSERT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F0802, name), ContSrv::ContRes_Success);
    ASSERT_EQ(name, "Lead");

    ASSERT_EQ(receiveDump(0x0C, 0x0A, 0x02, 39, DeleteDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    ASSERT_EQ(store(0x00), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH);
    // A removed user voice goes back to the content service's initial voice.
    name.clear();
    (void)nameOf(ContSrv::ContType_Voice, 0x3F0802, name);
    EXPECT_NE(name, "Lead");
}

TEST_F(FileDump, MixingVoicesStopAtTheMaximumAndTheStoreOfAllMultisRemovesThem)
{
    std::uint32_t used = 0, capacity = 0;
    ASSERT_EQ(work->getMixingVoiceSumSync(used, capacity), ContSrv::ContRes_Success);
    ASSERT_LT(used, capacity);
    // 0C 1p mm: multi mm, part p is mixing voice (0x3F8080 + (mm << 8)) | p.
    const std::uint32_t free = capacity - used;
    for (std::uint32_t p = 0; p <= free; ++p)
        ASSERT_EQ(receiveDump(0x0C, static_cast<unsigned char>(0x10 + p), 0x00, 44, LeadDump,
                              static_cast<unsigned char>(p)),
                  BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    testing::internal::CaptureStderr();
    const std::uint32_t result = store(0x00);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result & BDA::BDA_ERROR_MIXING_VOICE_FULL, BDA::BDA_ERROR_MIXING_VOICE_FULL)
        << std::hex << result;
    EXPECT_NE(errors.find("error: over num of mixing voices"), std::string::npos);
    std::string name;
    EXPECT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F8080, name), ContSrv::ContRes_Success);
    EXPECT_EQ(name, "Lead");
    EXPECT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F8080 | free, name), ContSrv::ContRes_EmptyContent)
        << "the one past the maximum is not written";

    // 11 01 00 removes the mixing voices of every multi before it writes.
    EXPECT_EQ(store(0x01), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH);
    EXPECT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F8080, name), ContSrv::ContRes_EmptyContent);
}

TEST_F(FileDump, ContentNumbersFollowTheAddress)
{
    struct Case
    {
        unsigned char mid, lo;
        BDA::BulkBlockType type;
        unsigned char index;
        std::uint32_t number;
        std::uint32_t contentType;
    };
    const Case cases[] = {
        {0x03, 0x10, 37, 3, 0x3F0310, 4}, {0x09, 0x22, 38, 0, 0x000022, 4},  {0x0D, 0x7F, 39, 3, 0x3F0B7F, 4},
        {0x20, 0x3F, 40, 0, 0x3F203F, 4}, {0x21, 0x00, 42, 0, 0x7F0000, 4},  {0x28, 0x1F, 41, 0, 0x3F281F, 4},
        {0x31, 0x0F, 43, 0, 0x3F3C0F, 4}, {0x1F, 0x7F, 44, 15, 0x3FFF8F, 4}, {0x50, 0x45, 45, 0, 0x45, 1},
        {0x7F, 0x00, 46, 0, 0, 14},
    };
    for (const Case& c : cases)
    {
        auto& e = at(0x0C, c.mid, c.lo, c.type, c.index);
        std::uint32_t number = 0;
        EXPECT_EQ(e.getContentsNumber(number), 0);
        EXPECT_EQ(number, c.number) << std::hex << int(c.mid) << " " << int(c.lo);
        EXPECT_EQ(e.getContentsType(), c.contentType);
    }
    EXPECT_TRUE(BDA::BulkExecuterFileDump::isMixingVoice(0x3F3C0F));
    EXPECT_TRUE(BDA::BulkExecuterFileDump::isMixingVoice(0x3FFF8F));
    EXPECT_FALSE(BDA::BulkExecuterFileDump::isMixingVoice(0x3F0805));
    EXPECT_EQ(BDA::BulkExecuterFileDump::getMixingVoiceNumber(128, 0), 0xFFFFFFFFu);
}

TEST_F(FileDump, TheEngineCollectsAndStoresThroughItsTable)
{
    makeEngine();
    (void)receive(BdaTest::dump(0x0C, 0x0A, 0x06, LeadDump));
    EXPECT_FALSE(BDA::isBulkError(engine->lastBulkResult())) << std::hex << engine->lastBulkResult();
    (void)receive(BdaTest::dump(0x11, 0x00, 0x00));
    EXPECT_FALSE(BDA::isBulkError(engine->lastBulkResult())) << std::hex << engine->lastBulkResult();
    std::string name;
    ASSERT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F0806, name), ContSrv::ContRes_Success);
    EXPECT_EQ(name, "Lead");
}

// --- the content service failing under a file dump ---

namespace
{

// The file-dump data of a content without a name whose data file holds n bytes of 0x11: the lengths, then
// the data 7-in-8 encoded. Bytes below 0x80 leave every group's collecting byte 00, so each group of up to
// seven bytes is 00 followed by the bytes.
Bytes unnamedDump(std::size_t n)
{
    const std::size_t coded = n + (n + 6) / 7;
    Bytes out{0x00, 0x00, static_cast<unsigned char>(coded >> 7), static_cast<unsigned char>(coded & 0x7F)};
    for (std::size_t done = 0; done < n; done += 7)
    {
        out.push_back(0x00);
        out.insert(out.end(), std::min<std::size_t>(7, n - done), 0x11);
    }
    return out;
}

std::string errorsOf(const std::function<void()>& run)
{
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

bool says(const std::string& errors, const std::string& text)
{
    return errors.find(text) != std::string::npos;
}

} // namespace

// The whole file-dump data must stay below 0x4000 bytes. The system content has no name, so its data file
// alone decides: 14331 bytes encode to 16379, which with the four length bytes is 0x3FFF; one byte more is
// 0x4000.
TEST_F(FileDump, ReadingStopsAtFourteenBitsOfFileDumpData)
{
    std::string path;
    ASSERT_EQ(work->getDataFilePath(ContSrv::ContType_System, 0, path), ContSrv::ContRes_Success);
    auto storeSystem = [&](std::size_t n)
    {
        const std::string bytes(n, '\x11');
        (void)ContSrv::File::remove(path.c_str());
        ASSERT_TRUE(ContSrv::File::setFile(path.c_str(), bytes.data(), bytes.size()));
    };

    storeSystem(14331);
    std::uint32_t result = 0;
    Bytes message = requested(0x0C, 0x7F, 0x00, 46, result);
    EXPECT_EQ(result, BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    const Bytes largest = unnamedDump(14331);
    ASSERT_EQ(largest.size(), 0x3FFFu);
    EXPECT_EQ(message, BdaTest::dump(0x0C, 0x7F, 0x00, largest, message.size() > 2 ? message[2] : 0));
    ASSERT_GT(message.size(), 7u);
    EXPECT_EQ(message[5], 0x7F);
    EXPECT_EQ(message[6], 0x7F);

    storeSystem(14332);
    const std::string errors = errorsOf([&] { (void)requested(0x0C, 0x7F, 0x00, 46, result); });
    EXPECT_EQ(result & BDA::BDA_ERROR_ALL, BDA::BDA_ERROR_ALL) << std::hex << result;
    EXPECT_TRUE(says(errors, "error: file dump data is over flow ! [ size = 0x4000, max = 0x3FFF ]"))
        << errors;
    EXPECT_TRUE(says(errors, "Read File Dump Error !!!")) << errors;
}

// A multi the content service does not have (it holds eight) has no data file path: reading it fails, and
// a received one fails its store while the rest of the series is written.
TEST_F(FileDump, AContentWithoutDataFilePathFailsAloneInItsSeries)
{
    std::uint32_t result = 0;
    std::string errors = errorsOf([&] { (void)requested(0x0C, 0x50, 0x64, 45, result); });
    EXPECT_EQ(result & BDA::BDA_ERROR_ALL, BDA::BDA_ERROR_ALL) << std::hex << result;
    EXPECT_TRUE(says(errors, "error : contentsWork->getDataFilePath() ! [ ContSrvResult = ")) << errors;
    EXPECT_TRUE(says(errors, "Read File Dump Error !!!")) << errors;

    ASSERT_EQ(receiveDump(0x0C, 0x50, 0x64, 45, PadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    ASSERT_EQ(receiveDump(0x0C, 0x0A, 0x07, 39, LeadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    errors = errorsOf([&] { result = store(0x00); });
    EXPECT_EQ(result, BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH | BDA::BDA_ERROR_ALL)
        << std::hex << result;
    EXPECT_TRUE(says(errors, "error : contentsWork->getDataFilePath() ! [ ContSrvResult = ")) << errors;
    std::string name;
    ASSERT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F0807, name), ContSrv::ContRes_Success);
    EXPECT_EQ(name, "Lead");
}

// The voice area over its budget: the content service refuses the close of a voice data file that was
// written, and the contents after it in the series are still written. A stored voice can still be read.
TEST_F(FileDump, AFullVoiceAreaFailsAWrittenVoiceButNotTheRestOfTheSeriesNorAReadOne)
{
    ASSERT_EQ(receiveDump(0x0C, 0x0A, 0x05, 39, LeadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    ASSERT_EQ(store(0x00), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH);
    std::string voicePath;
    ASSERT_EQ(work->getDataFilePath(ContSrv::ContType_Voice, 0x3F0805, voicePath), ContSrv::ContRes_Success);
    const std::string filler = voicePath.substr(0, voicePath.rfind('/') + 1) + "filler.vce";
    const std::string big(4097u * 1024u, '\0');
    ASSERT_TRUE(ContSrv::File::setFile(filler.c_str(), big.data(), big.size()));

    std::uint32_t result = 0;
    const Bytes message = requested(0x0C, 0x0A, 0x05, 39, result);
    EXPECT_EQ(result, BDA::BDA_SUCCESS_RECEIVED_FILEDUMP) << std::hex << result;
    EXPECT_EQ(message, BdaTest::dump(0x0C, 0x0A, 0x05, LeadDump, message.size() > 2 ? message[2] : 0));

    ASSERT_EQ(receiveDump(0x0C, 0x0A, 0x06, 39, PadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    ASSERT_EQ(receiveDump(0x0C, 0x50, 0x03, 45, PadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    const std::string errors = errorsOf([&] { result = store(0x00); });
    EXPECT_EQ(result, BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH | BDA::BDA_ERROR_ALL)
        << std::hex << result;
    EXPECT_TRUE(says(errors, "error : contentsWork->closeDataFile() ! [ ContSrvResult = ")) << errors;
    std::string name;
    ASSERT_EQ(nameOf(ContSrv::ContType_MultiTemplate, 0x03, name), ContSrv::ContRes_Success);
    EXPECT_EQ(name, "Pad");
    (void)ContSrv::File::remove(filler.c_str());
}

namespace
{

// The content server, answering chosen requests with a failure of its own instead of handling them.
class RefusingServer : public ContSrv::Server
{
public:
    using ContSrv::Server::Server;
    unsigned int receiveMain(const char* sender, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* reply) override
    {
        const auto refusal = refusals.find(type);
        if (refusal == refusals.end() || reply == nullptr)
            return ContSrv::Server::receiveMain(sender, type, payload, reply);
        reply->clear();
        reply->writeU32(refusal->second);
        // The voice count's reply carries the sample and the mixing voices after the result.
        reply->writeU32(0);
        reply->writeU32(0);
        return EvtSrv::EvtRes_Success;
    }
    std::map<unsigned int, unsigned int> refusals;
};

class FileDumpRefused : public BdaTest::BlockTest
{
protected:
    FileDumpRefused()
    {
        ContentSums sums;
        sums.mixingVoices = 2;
        server = &startContentServer<RefusingServer>(sums);
        // Made after the server: starting it makes the tool box again over its content client.
        executor = std::make_unique<BDA::BulkExecuterFileDump>(
            BDA::BulkExecuterContext{&jobReceivers, tools.get(), &shared, nullptr});
    }
    BDA::BulkExecuterFileDump& at(unsigned char hi, unsigned char mid, unsigned char lo,
                                  BDA::BulkBlockType type, unsigned char index = 0)
    {
        executor->set(BDA::Address(hi, mid, lo), type, index);
        return *executor;
    }
    std::uint32_t receiveDump(unsigned char hi, unsigned char mid, unsigned char lo, BDA::BulkBlockType type,
                              const Bytes& data, unsigned char index = 0)
    {
        return at(hi, mid, lo, type, index)
            .setBulkDumpMessage(data.data(), static_cast<std::uint32_t>(data.size()));
    }
    std::uint32_t store(unsigned char mid) { return receiveDump(0x11, mid, 0x00, 47, {}); }
    std::string nameOf(ContSrv::_ContType type, std::uint32_t number)
    {
        std::string name;
        (void)work->getContentName(type, number, name);
        return name;
    }

    RefusingServer* server = nullptr;
    BDA::BulkSharedState shared;
    std::unique_ptr<BDA::BulkExecuterFileDump> executor;
};

constexpr std::uint32_t StoreFailed = BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH | BDA::BDA_ERROR_ALL;

} // namespace

// Without the mixing-voice count no content of the series is written, and the collection is gone.
TEST_F(FileDumpRefused, AFailedMixingVoiceCountWritesNothing)
{
    ASSERT_EQ(receiveDump(0x0C, 0x0A, 0x05, 39, LeadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    server->refusals[ContSrv::EvtTyp_GetSequencerVoiceSum] = ContSrv::ContRes_UnknownError;
    std::uint32_t result = 0;
    const std::string errors = errorsOf([&] { result = store(0x00); });
    EXPECT_EQ(result, StoreFailed) << std::hex << result;
    // ContRes_UnknownError 0x80100000 printed as a signed number.
    EXPECT_TRUE(
        says(errors, "error : contentsWork->getMixingVoiceSumSync() ! [ ContSrvResult = -2146435072 ]"))
        << errors;
    EXPECT_EQ(executor->collected(), 0u);
    EXPECT_NE(nameOf(ContSrv::ContType_Voice, 0x3F0805), "Lead");

    // The next series starts afresh.
    server->refusals.clear();
    EXPECT_EQ(store(0x00), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH);
    EXPECT_NE(nameOf(ContSrv::ContType_Voice, 0x3F0805), "Lead");
}

// A mixing voice that arrives empty is removed at once: a refusal fails the store and leaves the voice, a
// "nothing to do" counts as removed.
TEST_F(FileDumpRefused, AMixingVoiceTheServiceDoesNotRemoveFailsItsStore)
{
    // 0C 10 00: multi 0, part 0, mixing voice 3F 80 80.
    ASSERT_EQ(receiveDump(0x0C, 0x10, 0x00, 44, LeadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    ASSERT_EQ(store(0x00), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH);
    ASSERT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F8080), "Lead");

    struct Case
    {
        unsigned int answer;
        std::uint32_t result;
        bool reported;
    };
    const Case cases[] = {
        {ContSrv::ContRes_RemoveError, StoreFailed, true},
        {ContSrv::ContRes_DoNothing, BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH, false},
    };
    for (const Case& c : cases)
    {
        server->refusals[ContSrv::EvtTyp_RemoveContent] = c.answer;
        ASSERT_EQ(receiveDump(0x0C, 0x10, 0x00, 44, DeleteDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
        std::uint32_t result = 0;
        const std::string errors = errorsOf([&] { result = store(0x00); });
        EXPECT_EQ(result, c.result) << std::hex << c.answer;
        EXPECT_EQ(says(errors, "error : contentsWork->removeContent() ! [ ContSrvResult = "), c.reported)
            << errors;
        EXPECT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F8080), "Lead") << "the server removed nothing";
    }
}

// Deletions of ordinary contents go to the service when their type closes; a refusal fails the store, and
// the contents written before it stay written.
TEST_F(FileDumpRefused, ARefusedRemovalOfTheClosedTypeFailsTheStore)
{
    ASSERT_EQ(receiveDump(0x0C, 0x0A, 0x02, 39, LeadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    ASSERT_EQ(store(0x00), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH);
    ASSERT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F0802), "Lead");

    server->refusals[ContSrv::EvtTyp_RemoveContents] = ContSrv::ContRes_RemoveError;
    ASSERT_EQ(receiveDump(0x0C, 0x0A, 0x02, 39, DeleteDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    ASSERT_EQ(receiveDump(0x0C, 0x0A, 0x03, 39, PadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    std::uint32_t result = 0;
    const std::string errors = errorsOf([&] { result = store(0x00); });
    EXPECT_EQ(result, StoreFailed) << std::hex << result;
    EXPECT_TRUE(says(errors, "error : contentsWork->removeContents() ! [ ContType = 4, ContSrvResult = "))
        << errors;
    EXPECT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F0802), "Lead");
    EXPECT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F0803), "Pad");
}

// The store of all multis first removes every multi's mixing voices; a refusal is reported and the series is
// written all the same.
TEST_F(FileDumpRefused, ARefusedMixingVoiceRemovalStillWritesTheSeries)
{
    ASSERT_EQ(receiveDump(0x0C, 0x10, 0x00, 44, LeadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    ASSERT_EQ(store(0x00), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH);

    server->refusals[ContSrv::EvtTyp_RemoveContent] = ContSrv::ContRes_RemoveError;
    ASSERT_EQ(receiveDump(0x0C, 0x0A, 0x04, 39, PadDump), BDA::BDA_SUCCESS_RECEIVED_FILEDUMP);
    std::uint32_t result = 0;
    const std::string errors = errorsOf([&] { result = store(0x01); });
    EXPECT_EQ(result, StoreFailed) << std::hex << result;
    EXPECT_TRUE(says(errors, "error: failed to remove mixing voices ! [ ContSrvResult = ")) << errors;
    EXPECT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F8080), "Lead");
    EXPECT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F0804), "Pad");
}

} // namespace file_dump_test
