// The core's client: the argument records of its requests, the job results it reads back, and the client
// models it mirrors, against a recording core port and models served on the same port manager.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "assistant/ClientInterface.h"
#include "cma/AdditionalModel.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EvtResult.h"
#include "evtsrv/EvtTypes.h"
#include "evtsrv/MemoryHolder.h"
#include "message/JobResult.h"

namespace client_interface_test
{
namespace
{

using Bytes = std::vector<unsigned char>;

// One recorded event. The payload is copied out of the sender's holder, so tests can inspect it
// after the request has returned.
struct Sent
{
    unsigned int type;
    Bytes payload;
    // True when the sender passed a reply holder, which is how the tests tell a request that waits
    // for an answer from one that is merely posted.
    bool withReply;
};

// Stands for "Port_CoreModelandAssistant": records each event and answers with the cells it is given (each a
// u32, written in this machine's order) and the event result.
class RecordingCore : public EvtSrv::EventPort
{
public:
    // The port goes public in its constructor, so it can already be found by name when the fixture
    // builds the client after it.
    explicit RecordingCore(EvtSrv::EventPortManager* manager) : EvtSrv::EventPort(manager)
    {
        (void)makePublic("Port_CoreModelandAssistant");
    }
    // Two separate results leave this method: the job result travels as a cell inside the reply,
    // while the return value is the event result. Tests set them independently to see which one
    // the client passes on.
    unsigned int receiveMain(const char*, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* reply) override
    {
        Sent s{type, {}, reply != nullptr};
        // Copying starts at the read offset, so bytes already consumed are left out. A null or
        // fully read holder leaves the recorded payload empty.
        if (payload != nullptr && payload->getUsedSize() > payload->getOffset())
            s.payload.assign(payload->getBuffer() + payload->getOffset(),
                             payload->getBuffer() + payload->getUsedSize());
        // Recorded before the reply is built and whatever the result will be, so tests of failing
        // sends can still check what was sent.
        sent.push_back(s);
        if (reply != nullptr)
        {
            // Clearing first means the reply holds just what is written below, and onReply starts
            // from an empty holder.
            reply->clear();
            // A set onReply replaces the cells completely. It is needed where the answer is not a
            // plain run of u32 values, such as 16-bit counts or another byte order.
            if (onReply)
                onReply(type, *reply);
            else
                for (std::uint32_t cell : cells)
                    (void)reply->writeU32(cell);
        }
        // The reply has been filled even when this is a failure, so a client that looked at the
        // cells first would report the wrong result.
        return result;
    }

    std::vector<Sent> sent;
    // A single success cell is enough for requests that read back just a job result; tests that
    // need further values replace the list.
    std::vector<std::uint32_t> cells{CMA::JOB::Result_Success};
    unsigned int result = EvtSrv::EvtRes_Success;
    std::function<void(unsigned int, EvtSrv::MemoryHolder&)> onReply;
};

// One expected cell: its width in bytes (1, 2 or 4) and value; only those bytes of the 4-byte cell count.
struct Cell
{
    // Number of low-order bytes that are compared. With width 1 and value 5, a cell whose bytes
    // are 05 xx xx xx matches whatever the other three hold.
    unsigned int width;
    std::uint32_t value;
};
Cell u8(std::uint32_t v)
{
    return {1, v};
}
Cell u16(std::uint32_t v)
{
    return {2, v};
}
Cell u32(std::uint32_t v)
{
    return {4, v};
}

// Compares a payload cell by cell, where a cell takes 4 bytes whatever its width. The size is
// asserted first because the loop copies from the payload without further bounds checks. A failed
// ASSERT leaves this helper but not the calling test, which runs on.
void expectCells(const Bytes& payload, const std::vector<Cell>& cells)
{
    ASSERT_EQ(payload.size(), cells.size() * 4);
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        // Must start at zero: memcpy fills just the low 1, 2 or 4 bytes, and the rest takes part
        // in the comparison.
        std::uint32_t value = 0;
        std::memcpy(&value, payload.data() + i * 4, cells[i].width); // little-endian machine
        EXPECT_EQ(value, cells[i].value) << "cell " << i;
    }
}

// Member order matters. The manager is built first because the port and the client both take its
// address, and it is destroyed last, after the client and then the port.
struct Fixture
{
    Fixture() : core(&manager), client(std::make_unique<CMA::ModelInterface>(&manager, "Port_Test")) {}
    CoreTest::QuickConnectManager manager;
    RecordingCore core;
    std::unique_ptr<CMA::ModelInterface> client;
};

class ClientRequests : public ::testing::Test, public Fixture
{
};

// A row of the request table: a call on the client and the event it must produce.
struct RequestCase
{
    const char* name;
    std::function<unsigned int(CMA::ModelInterface&)> request;
    unsigned int type;
    std::vector<Cell> cells;
    // Expected value of Sent::withReply.
    bool waits;
};

} // namespace

// Pins the wire form of the requests. The answers are ignored here; the tests after this one cover
// them.
TEST_F(ClientRequests, EachRequestSendsItsTypeAndCells)
{
    // Flags 0, 1 and 16 are set to hit both ends of the mask. Flag 0 becomes the fourth cell,
    // while flags 1 to 16 become bits 0 to 15 of the 16-bit cell, giving 0x0001 + 0x8000 = 0x8001.
    const bool mix[18] = {true,  true,  false, false, false, false, false, false, false,
                          false, false, false, false, false, false, false, true,  false};
    // These six flags are not packed: they travel as six cells in the same order, 1 0 1 0 0 1. The
    // uneven pattern would expose a swapped or shifted flag.
    const bool copy[6] = {true, false, true, false, false, true};
    // Bank numbers are translated to an msb/lsb pair: voice bank 15 gives 0x7F/0x00, mix voice
    // bank 16 gives 0x3F/0x3C, and performance bank 2 gives 0x3F with 0x40 + 2 = 0x42. The first
    // cell is not a constant: jobVoiceRecall sends 2, and a multi comparison switched on sends 3.
    // The lambdas hold mix and copy by reference, so both arrays must outlive the loop below.
    const std::vector<RequestCase> cases = {
        {"storeVoice msb/lsb",
         [](auto& c) { return c.storeVoice(0x3F, 0x01, 5, true); },
         0x16,
         {u8(1), u8(0x3F), u8(0x01), u8(5), u8(1)},
         true},
        {"storeVoice bank 15",
         [](auto& c) { return c.storeVoice(15, 0, false); },
         0x16,
         {u8(1), u8(0x7F), u8(0x00), u8(0), u8(0)},
         true},
        {"storeMixVoice bank 16",
         [](auto& c) { return c.storeMixVoice(3, 16, 7, false); },
         0x15,
         {u8(1), u16(3), u8(0x3F), u8(0x3C), u8(7), u8(0)},
         true},
        {"storePerf bank 2",
         [](auto& c) { return c.storePerf(2, 9, true); },
         0x13,
         {u8(1), u8(0x3F), u8(0x42), u8(9), u8(1)},
         true},
        {"storeMaster", [](auto& c) { return c.storeMaster(12, true); }, 0x11, {u8(1), u8(12), u8(1)}, true},
        {"storeRemote", [](auto& c) { return c.storeRemote(4); }, 0x12, {u8(1), u8(4), u8(1)}, true},
        {"storeUtility", [](auto& c) { return c.storeUtility(); }, 0x10, {u8(1)}, true},
        {"reflectMulti",
         [](auto& c) { return c.reflectMulti(5, false); },
         0x25,
         {u8(1), u32(1), u32(5), u8(1)},
         false},
        {"reflectPresetMulti",
         [](auto& c) { return c.reflectPresetMulti(300, true); },
         0x25,
         {u8(1), u32(23), u32(300), u8(1)},
         true},
        {"reflectInitialMulti",
         [](auto& c) { return c.reflectInitialMulti(2, false); },
         0x25,
         {u8(1), u32(24), u32(2), u8(1)},
         false},
        {"reflectMultiCommon",
         [](auto& c) { return c.reflectMultiCommon(6, true, false); },
         0x32,
         {u8(1), u32(6), u8(1), u8(1)},
         false},
        {"changeComparisonOfMulti on",
         [](auto& c) { return c.changeComparisonOfMulti(1, true); },
         0x39,
         {u8(3)},
         true},
        {"changeComparisonOfPerf off",
         [](auto& c) { return c.changeComparisonOfPerf(0, false); },
         0x3B,
         {u8(2)},
         false},
        {"reflectVoiceForComparison",
         [](auto& c) { return c.reflectVoiceForComparison(0x3F, 8, 100, 2); },
         0x3A,
         {u8(1), u8(0x3F), u8(8), u8(100), u16(2), u8(1)},
         true},
        {"endCategorySearch",
         [](auto& c) { return c.endCategorySearch(true, false); },
         0x3C,
         {u8(2), u16(0), u8(1), u8(0)},
         true},
        {"jobVoiceInitNormal all",
         [](auto& c) { return c.jobVoiceInitNormal(); },
         0x80,
         {u8(1), u8(1), u8(1), u8(1), u8(255)},
         true},
        {"jobVoiceInitNormal by selection",
         [](auto& c)
         { return c.jobVoiceInitNormal(false, true, true, false, false, false, false, false, false, true); },
         0x80,
         {u8(1), u8(0), u8(0), u8(1), u8(0x81)},
         true},
        {"console jobVoiceInitNormal",
         [](auto& c) { return c.jobVoiceInitNormal(0, 1, 0, 0x81); },
         0x80,
         {u8(1), u8(0), u8(1), u8(0), u8(0x81)},
         true},
        {"console jobVoiceInitDrum all",
         [](auto& c) { return c.jobVoiceInitDrum(1, 0, 0, 0, 0); },
         0x81,
         {u8(1), u8(1), u8(1), u8(1), u8(1), u8(255)},
         true},
        {"jobVoiceRecall", [](auto& c) { return c.jobVoiceRecall(); }, 0x82, {u8(2)}, true},
        {"jobMixInit all",
         [](auto& c) { return c.jobMixInit(); },
         0x90,
         {u8(1), u8(1), u8(0), u8(1), u16(0xFFFF), u8(255)},
         false},
        {"jobMixInit by selection",
         [&mix](auto& c) { return c.jobMixInit(mix); },
         0x90,
         {u8(1), u8(0), u8(0), u8(1), u16(0x8001), u8(0)},
         false},
        {"console jobMixInit",
         [](auto& c) { return c.jobMixInit(1, 2, 3, 0x1234, 5); },
         0x90,
         {u8(1), u8(1), u8(2), u8(3), u16(0x1234), u8(5)},
         true},
        {"jobMixCopyPerf",
         [&copy](auto& c) { return c.jobMixCopyPerf(4, 5, copy, 0x0203); },
         0x95,
         {u8(1), u8(4), u8(5), u8(1), u8(0), u8(1), u8(0), u8(0), u8(1), u16(0x0203)},
         true},
        {"jobPerfInit all",
         [](auto& c) { return c.jobPerfInit(); },
         0xA0,
         {u8(1), u8(1), u8(1), u8(1), u8(1), u8(1), u8(1), u8(1)},
         false},
        {"jobPerfCopyPartCurrent",
         [](auto& c) { return c.jobPerfCopyPartCurrent(2, 3); },
         0xA2,
         {u8(1), u8(1), u8(0), u8(0), u8(0), u8(2), u8(3)},
         false},
        {"jobPerfCopyPartUser bank 3",
         [](auto& c) { return c.jobPerfCopyPartUser(3, 10, 1, 2); },
         0xA2,
         {u8(1), u8(0), u8(0x3F), u8(0x43), u8(10), u8(1), u8(2)},
         false},
        {"jobMasterInit all",
         [](auto& c) { return c.jobMasterInit(); },
         0xB0,
         {u8(1), u8(1), u8(1), u8(1), u8(0), u8(0), u8(0), u8(0)},
         false},
        {"jobAllBulk", [](auto& c) { return c.jobAllBulk(); }, 0xD7, {u8(1)}, false},
        {"reloadUserWaveform", [](auto& c) { return c.reloadUserWaveform(); }, 0x50, {u8(1)}, false},
    };
    for (const RequestCase& c : cases)
    {
        // Names the row in failure messages, including those raised inside expectCells, which
        // could not tell the rows apart.
        SCOPED_TRACE(c.name);
        // Without this, sent[0] would still be the first row's event and the count would grow with
        // each row.
        core.sent.clear();
        (void)c.request(*client);
        // Asserted rather than expected, since the lines below index sent[0]. A failure ends the
        // test and skips the remaining rows.
        ASSERT_EQ(core.sent.size(), 1u);
        EXPECT_EQ(core.sent[0].type, c.type);
        EXPECT_EQ(core.sent[0].withReply, c.waits);
        expectCells(core.sent[0].payload, c.cells);
    }
}

// Tries the first value past each range. The request table shows the neighbours being accepted:
// voice bank 15, mix voice bank 16 and performance bank 3.
TEST_F(ClientRequests, OutOfRangeArgumentsAnswerArgumentErrorAndSendNothing)
{
    const std::vector<std::pair<const char*, std::function<unsigned int(CMA::ModelInterface&)>>> cases = {
        {"storeVoice bank 16", [](auto& c) { return c.storeVoice(16, 0, false); }},
        {"storeMixVoice bank 17", [](auto& c) { return c.storeMixVoice(0, 17, 0, false); }},
        {"storePerf bank 4", [](auto& c) { return c.storePerf(4, 0, false); }},
        {"jobPerfCopyVoice bank 16",
         [](auto& c) { return c.jobPerfCopyVoice(16, 0, true, true, true, true); }},
        {"changeComparisonOfMulti 2", [](auto& c) { return c.changeComparisonOfMulti(2, true); }},
        {"changeComparisonOfPerf 2", [](auto& c) { return c.changeComparisonOfPerf(2, false); }},
        {"reflectVoice bank 16", [](auto& c) { return c.reflectVoice(16, 0); }},
        {"reflectPerf bank 4", [](auto& c) { return c.reflectPerf(4, 0); }},
        {"reflectPerfVoice bank 16", [](auto& c) { return c.reflectPerfVoice(0, 16, 0); }},
    };
    for (const auto& [name, request] : cases)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(request(*client), 0x80110002u);
    }
    // Checked once after the loop, because nothing clears the record between the calls.
    EXPECT_TRUE(core.sent.empty());
}

TEST_F(ClientRequests, StoresAnswerTheJobsResult)
{
    // A refused store must not look successful.
    core.cells = {CMA::JOB::Result_EditCompareModeError};
    // The event itself succeeds here, so the error can only come from the reply's first cell. The
    // literal also pins the numeric value of Result_EditCompareModeError.
    EXPECT_EQ(client->storeVoice(0x3F, 0, 0, false), 0x80110005u);
    EXPECT_EQ(client->storePerf(0x3F, 0x40, 0, false), 0x80110005u);
    EXPECT_EQ(client->storeMixVoice(0, 0x3F, 0, 0, false), 0x80110005u);
    EXPECT_EQ(client->storeMaster(0, false), 0x80110005u);
    EXPECT_EQ(client->storeRemote(0), 0x80110005u);
    EXPECT_EQ(client->storeUtility(), 0x80110005u);
    EXPECT_EQ(client->jobMixInit(0, 0, 0, 0, 0), 0x80110005u);
    core.cells = {CMA::JOB::Result_Success};
    // Repeating the first call with a success cell rules out a client that answers the error
    // regardless of the reply.
    EXPECT_EQ(client->storeVoice(0x3F, 0, 0, false), 0x00100001u);
}

TEST_F(ClientRequests, StoreMixAnswersTheSecondCell)
{
    // The first cell reports success and the second an error, so the answer shows which of the two
    // the client returns.
    core.cells = {CMA::JOB::Result_Success, 0x80110007};
    EXPECT_EQ(client->storeMix(3, true), 0x80110007u);
    ASSERT_EQ(core.sent.size(), 1u);
    expectCells(core.sent[0].payload, {u8(1), u8(3), u8(1), u8(1), u8(2)});
}

TEST_F(ClientRequests, FailedSendAnswersTheEventResult)
{
    // The port still writes a success cell into the reply. The client has to prefer the event
    // result over it.
    core.result = EvtSrv::EvtRes_Discard;
    EXPECT_EQ(client->storeVoice(0x3F, 0, 0, false), EvtSrv::EvtRes_Discard);
    EXPECT_EQ(client->jobMixBulk(), EvtSrv::EvtRes_Discard);
    // Starts at a value that is neither a plausible default nor the expected one, so the check
    // below proves that the failed call overwrote it with 0xFFFFFFFF.
    unsigned int number = 5;
    EXPECT_EQ(client->getVoiceContentsNumber(1, 2, number), EvtSrv::EvtRes_Discard);
    EXPECT_EQ(number, 0xFFFFFFFFu);
}

TEST_F(ClientRequests, ReplyMarkedBigEndianIsReadMostSignificantFirst)
{
    core.onReply = [](unsigned int, EvtSrv::MemoryHolder& reply)
    {
        // The mark tells the reader how to assemble the cells. The bytes are then written raw,
        // since writeU32 would lay them out in this machine's order.
        reply.setByteOrderMark(1);
        const unsigned char cells[8] = {0x80, 0x11, 0x00, 0x06, 0x00, 0x01, 0x02, 0x03};
        (void)reply.writeRawBytes(cells, sizeof cells);
    };
    unsigned int number = 0;
    // Bytes 80 11 00 06 become 0x80110006; read in machine order they would give 0x06001180. The
    // number is delivered as well, although the job result is an error.
    EXPECT_EQ(client->getVoiceContentsNumber(7, 3, number), 0x80110006u);
    EXPECT_EQ(number, 0x00010203u);
    ASSERT_EQ(core.sent.size(), 1u);
    EXPECT_EQ(core.sent[0].type, 0x40u);
    expectCells(core.sent[0].payload, {u8(1), u32(1), u32(7), u16(3)});
}

TEST_F(ClientRequests, ReflectForwardsOnlyAPendingVoiceReflect)
{
    // A holder with nothing in it is treated like a null one, and both get the same error.
    EvtSrv::MemoryHolder empty(64);
    EXPECT_EQ(client->reflect(&empty), 0x80110001u);
    EXPECT_EQ(client->reflect(nullptr), 0x80110001u);

    EvtSrv::MemoryHolder multi(64);
    (void)multi.writeU32(0x25);
    (void)multi.writeU32(1);
    // A pending multi reflect, type 0x25, is neither forwarded nor reported as an error: the
    // answer differs from the one for an empty holder.
    EXPECT_EQ(client->reflect(&multi), 0x00100000u);
    EXPECT_TRUE(core.sent.empty());

    EvtSrv::MemoryHolder voice(64);
    (void)voice.writeU32(0x23);
    (void)voice.writeU32(70000);
    (void)voice.writeU16(5);
    (void)voice.writeU8(7);
    // The holder starts with the event type, which is taken off and used for the send; the
    // remaining fields become the payload. 70000 does not fit in 16 bits, so it shows the second
    // field keeps its full width, and the trailing 7 goes out as 1. No reply is requested, so the
    // answer is the event result.
    EXPECT_EQ(client->reflect(&voice), EvtSrv::EvtRes_Success);
    ASSERT_EQ(core.sent.size(), 1u);
    EXPECT_EQ(core.sent[0].type, 0x23u);
    EXPECT_FALSE(core.sent[0].withReply);
    expectCells(core.sent[0].payload, {u8(1), u32(70000), u16(5), u8(1)});
}

// --- client models ---

namespace
{

// Models served on the test's manager, as the core model server serves them.
struct Served
{
    // Starts the complete set of models under their public names, so a client on the same manager
    // joins them instead of asking the core for sizes.
    explicit Served(EvtSrv::EventPortManager* manager) : additional(manager)
    {
        (void)additional.startAsLocalServer("Model_AdditionalParameter", false);
        // The part number also picks the public name, so voices[n] is the model a client finds for
        // part n.
        for (unsigned short part = 0; part < 16; ++part)
        {
            voices.push_back(
                std::make_unique<CMA::VoiceParameterModel>(manager, part, CMA::VoiceModelSpec{16, 2, 8}));
            (void)voices.back()->startAsLocalServer(CMA::voiceParameterModelsName[part], false);
        }
        multi = std::make_unique<CMA::MultiParameterModel>(manager, CMA::MultiModelSpec{16, 1, 1});
        (void)multi->startAsLocalServer("Model_MultiParameter", false);
    }
    CMA::AdditionalParameterModel additional;
    std::vector<std::unique_ptr<CMA::VoiceParameterModel>> voices;
    std::unique_ptr<CMA::MultiParameterModel> multi;
};

// Served models outlive the fixture's client: the base is destroyed after the fixture.
struct ServedHolder
{
    // Stays null until a test fills it, which lets some tests run with no model served.
    std::unique_ptr<Served> served;
};

class ClientModels : public ::testing::Test, public ServedHolder, public Fixture
{
protected:
    // Reads one leaf. If the read fails and leaves the value untouched, the caller sees 0xEE,
    // which none of the direct comparisons expects.
    unsigned char leaf(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short index)
    {
        unsigned char value = 0xEE;
        (void)leaves.get(value, index, false);
        return value;
    }
};

} // namespace

TEST_F(ClientModels, TwoClientsShareTheServedModel)
{
    served = std::make_unique<Served>(&manager);
    CMA::ClientInterface second(&manager, "Port_Second");
    CMA::AdditionalParameterModel* model = nullptr;
    // The answer is 1 when a served model was joined; SizeQueryShapesANewClient gets 0 for a model
    // the client had to build.
    EXPECT_EQ(client->createClientAdditionalParameterModel(model), 1u);
    EXPECT_EQ(model, &served->additional);
    // Gives up this client's hold without ending the served model, so the next line can obtain the
    // same object again.
    client->destroyClientAdditionalParameterModel(model);
    EXPECT_EQ(client->getAddModel(), &served->additional);
    EXPECT_EQ(second.getAddModel(), &served->additional);
    // Serving counts as one use and the two clients add one each. A release that failed to lower
    // the count, or a repeated getAddModel that raised it again, would show here.
    EXPECT_EQ(served->additional.getUseCount(), 3);
}

TEST_F(ClientModels, VoiceVectorStopsAtSixteenParts)
{
    served = std::make_unique<Served>(&manager);
    std::vector<CMA::VoiceParameterModel*> models;
    // 20 parts are asked for, but the vector ends at the 16 that exist, and the answer is that
    // smaller count.
    EXPECT_EQ(client->createClientVoiceParameterModel(models, 20), 16u);
    ASSERT_EQ(models.size(), 16u);
    EXPECT_EQ(models[15], served->voices[15].get());
    // Asking for zero parts is how the vector is emptied. It also releases the models held so far,
    // which is why the use count below is back to the server's own 1.
    EXPECT_EQ(client->createClientVoiceParameterModel(models, 0), 0u);
    EXPECT_TRUE(models.empty());
    EXPECT_EQ(served->voices[0]->getUseCount(), 1);
    EXPECT_TRUE(core.sent.empty()); // every part was served: no size query
}

TEST_F(ClientModels, FailedSizeQueryBuildsNoMirror)
{
    // Nothing is served in this test, so the client has to query the core for the model's size,
    // and that event fails.
    core.result = EvtSrv::EvtRes_UnknownError;
    CMA::MultiParameterModel* multi = nullptr;
    // The return value carries either a count or an event error, so callers cannot take a non-zero
    // answer for success.
    EXPECT_EQ(client->createClientMultiParameterModel(multi), EvtSrv::EvtRes_UnknownError);
    EXPECT_EQ(multi, nullptr);
    ASSERT_EQ(core.sent.size(), 1u);
    EXPECT_EQ(core.sent[0].type, 0x04u);
    expectCells(core.sent[0].payload, {u8(1)});
    // With no multi model to write to, the call is refused with the same code as a bad argument.
    EXPECT_EQ(client->reflectMixVoice(0, 0x3F, 0, 0), 0x80110002u);
    // A reply without the counts is as good as none.
    core.result = EvtSrv::EvtRes_Success;
    core.cells = {CMA::JOB::Result_Success};
    EXPECT_EQ(client->getMltModel(), nullptr);
    // The job depends on the voice type stored in part 0. With no model to read it from, the
    // client answers a type error instead of picking a bulk kind.
    EXPECT_EQ(client->jobVoiceBulk(), CMA::JOB::Result_VoiceTypeError);
}

TEST_F(ClientModels, SizeQueryShapesANewClient)
{
    core.onReply = [](unsigned int, EvtSrv::MemoryHolder& reply)
    {
        (void)reply.writeU32(CMA::JOB::Result_Success);
        // Three 16-bit counts follow the 32-bit result. The first one is the number of parts: with
        // 4, part(3) exists and part(4) is null.
        for (std::uint16_t count : {4, 1, 1})
            (void)reply.writeU16(count);
    };
    CMA::MultiParameterModel* multi = nullptr;
    EXPECT_EQ(client->createClientMultiParameterModel(multi), 0u);
    ASSERT_NE(multi, nullptr);
    EXPECT_NE(multi->part(3), nullptr);
    EXPECT_EQ(multi->part(4), nullptr);
    // The client built this model itself, so it is handed back while the client still exists.
    client->destroyClientMultiParameterModel(multi);
}

TEST_F(ClientModels, VoiceBulkFollowsPartZerosType)
{
    served = std::make_unique<Served>(&manager);
    (void)served->voices[0]->common.type.set(1, true);
    // Type 1 in part 0 selects event 0xD3, and type 0 selects 0xD2. The type is changed between
    // the calls, so the client must read it afresh for each job.
    EXPECT_EQ(client->jobVoiceBulk(), EvtSrv::EvtRes_Success);
    (void)served->voices[0]->common.type.set(0, true);
    (void)client->jobVoiceBulk();
    ASSERT_EQ(core.sent.size(), 2u);
    EXPECT_EQ(core.sent[0].type, 0xD3u);
    EXPECT_EQ(core.sent[1].type, 0xD2u);
    EXPECT_FALSE(core.sent[0].withReply);
}

// These calls change the selection by writing the shared models directly. Because the needed
// models are served, no event reaches the core, as the last check confirms.
TEST_F(ClientModels, SelectionReflectsWriteTheirLeaves)
{
    served = std::make_unique<Served>(&manager);
    auto& add = served->additional;
    EXPECT_EQ(client->reflectPerf(1, 9), CMA::JOB::Result_Success);
    EXPECT_EQ(leaf(add.performance.param8, 0), 0x3F);
    // Bank 1 becomes 0x40 + 1. The program number 9 lands in two leaves, 2 and 3.
    EXPECT_EQ(leaf(add.performance.param8, 1), 0x41);
    EXPECT_EQ(leaf(add.performance.param8, 2), 9);
    EXPECT_EQ(leaf(add.performance.param8, 3), 9);

    // Unlike the performance case, a voice reflect must leave leaf 3 alone, so its value is saved
    // for comparison afterwards.
    const unsigned char currentBefore = leaf(add.voice.param8, 3);
    EXPECT_EQ(client->reflectVoice(15, 0), CMA::JOB::Result_Success);
    EXPECT_EQ(leaf(add.voice.param8, 0), 0x7F);
    EXPECT_EQ(leaf(add.voice.param8, 1), 0x00);
    EXPECT_EQ(leaf(add.voice.param8, 2), 0);
    EXPECT_EQ(leaf(add.voice.param8, 3), currentBefore);

    EXPECT_EQ(client->reflectMixVoice(2, 16, 5), CMA::JOB::Result_Success);
    // The leaves belong to the part named in the call, here part 2, and bank 16 is translated to
    // the same 0x3F/0x3C pair that storeMixVoice sends.
    EXPECT_EQ(leaf(served->multi->part(2)->voice, 0), 0x3F);
    EXPECT_EQ(leaf(served->multi->part(2)->voice, 1), 0x3C);
    EXPECT_EQ(leaf(served->multi->part(2)->voice, 2), 5);
    EXPECT_TRUE(core.sent.empty());
}

// Leaf 6 of the common parameters is the compare flag. While it is 1, beginning a comparison does
// nothing and tryComparison reads 0; once it is 0, beginning succeeds and tryComparison becomes 1.
TEST_F(ClientModels, ComparisonOfMultiFollowsTheCompareFlag)
{
    served = std::make_unique<Served>(&manager);
    auto& add = served->additional;
    (void)add.common.param8.set(1, 6, false);
    EXPECT_EQ(client->beginComparisonOfMulti(), CMA::JOB::Result_DoNothing);
    unsigned char trying = 0xEE;
    (void)add.multi.tryComparison.get(trying, false);
    EXPECT_EQ(trying, 0);
    EXPECT_TRUE(client->checkModeCompare());

    (void)add.common.param8.set(0, 6, false);
    EXPECT_EQ(client->beginComparisonOfMulti(), CMA::JOB::Result_Success);
    (void)add.multi.tryComparison.get(trying, false);
    EXPECT_EQ(trying, 1);
    // Beginning did not raise the compare flag itself, so ending finds it still 0 and has nothing
    // to do.
    EXPECT_EQ(client->endComparisonOfMulti(), CMA::JOB::Result_DoNothing);
}

TEST_F(ClientModels, SequencerPlayIsStoppedOrDisabled)
{
    served = std::make_unique<Served>(&manager);
    struct Case
    {
        unsigned char enabled, playStop;
        bool expected;
    };
    // The answer is true when the sequencer is not playing. With the same value 250 the enabled
    // leaf alone decides the result, and with the sequencer enabled 0xFC counts as stopped.
    for (const Case& c : {Case{0, 250, true}, Case{1, 250, false}, Case{1, 0xFC, true}})
    {
        // Packs both inputs into one readable number: the three traces are 250, 1250 and 1252. The
        // cast and the arithmetic make it print as a number, not as a character.
        SCOPED_TRACE(static_cast<int>(c.enabled) * 1000 + c.playStop);
        (void)served->additional.multi.param8.set(c.enabled, 3, false);
        (void)served->additional.multi.param8.set(c.playStop, 4, false);
        EXPECT_EQ(client->checkSequencerPlay(), c.expected);
    }
}

} // namespace client_interface_test
