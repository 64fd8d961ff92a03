// System memory blocks: their byte layouts in both directions, length and type refusals, and whole blocks
// requested from the engine and sent back to it.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "BdaTestSupport.h"
#include "cma/SystemModel.h"

namespace system_blocks_test
{

namespace
{

using BdaTest::Bytes;

// Creator slots of the system executors.
constexpr std::size_t CommonSlot = 47;
// Slots 48, 50, 51, 52 and 57 have no constant here and appear as plain numbers in the tests.
constexpr std::size_t AdInsSlotA = 49;
constexpr std::size_t MicroTuningSlot = 53;
constexpr std::size_t MicroTuningNameSlot = 54;
constexpr std::size_t QuickSetupSlot = 55;
constexpr std::size_t SeqSlot = 56;

// Most tests drive a single executer directly through put and take, which shows its return code
// and buffer; the last one sends whole messages through the engine instead. Both routes work on
// the same core model.
class SystemBlocks : public BdaTest::EngineTest
{
protected:
    SystemBlocks()
    {
        creator = std::make_unique<BDA::BulkExecuterCreator>(&manager, &jobReceivers, tools.get(), nullptr,
                                                             work.get());
    }

    BDA::BulkExecuter& executer(std::size_t slot, unsigned char mid, BDA::BulkBlockType type,
                                unsigned char index = 0)
    {
        BDA::BulkExecuter& e = *creator->getExecuter(slot);
        // The address, type and index have to be in place before put or take, which hand over only
        // the data, its length and the direction. System addresses start with 00, and the low byte
        // is 00 in these tests.
        e.set(BDA::Address(0x00, mid, 0x00), type, index);
        return e;
    }
    std::uint32_t put(BDA::BulkExecuter& e, Bytes& data)
    {
        // The vector's own size is the length the executer checks, so a test provokes a length
        // error simply by sizing the vector differently.
        return e.execBulkBlock(data.data(), static_cast<std::uint32_t>(data.size()), BDA::IS_BULK_DUMP);
    }
    std::uint32_t take(BDA::BulkExecuter& e, Bytes& data)
    {
        // A request writes into the caller's buffer, so the vector must already have the block's
        // size. Its earlier content matters where a block does not fill a whole byte, as with the
        // panel lock flags.
        return e.execBulkBlock(data.data(), static_cast<std::uint32_t>(data.size()), BDA::IS_BULK_REQ);
    }

    CMA::SystemParameterModel& system() { return *core.system(); }
    unsigned short masterTune()
    {
        // The result of get is discarded; starting from 0 gives a defined value even if get writes
        // nothing.
        unsigned short value = 0;
        system().system.param16.currentElement = 0;
        (void)system().system.param16.get(value, 0, false);
        return value;
    }

    // As a member of the derived fixture this is destroyed before the base class part, so the
    // executors go before the base members whose plain pointers they were given.
    std::unique_ptr<BDA::BulkExecuterCreator> creator;
};

// One row of the encoding table: bytes are laid over a block at offset, and leaf then reads the
// model value they should have produced. Offset plus the number of bytes must stay within the
// block, because the copy is not bounded.
struct Carried
{
    const char* what;
    std::size_t slot;
    unsigned char mid;
    BDA::BulkBlockType type;
    unsigned char index;
    std::size_t offset;
    Bytes bytes;
    // The model is passed in and not captured, so the rows do not depend on the fixture. The wide
    // return type lets 8-bit and 16-bit leaves share one table.
    std::function<unsigned int(CMA::SystemParameterModel&)> leaf;
    unsigned int value;
};

unsigned int narrow(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short leaf)
{
    // The byte is widened on return, so comparisons work on numbers and GoogleTest prints a
    // failure as a number and not as a character.
    unsigned char value = 0;
    leaves.currentElement = leaf;
    (void)leaves.get(value, leaf, false);
    return value;
}

template <unsigned int N> std::string text(ModelSrv::ModelLeafString<N>& leaf)
{
    char buffer[N] = {};
    (void)leaf.getFromServer(buffer, ModelSrv::ModelPartIndex_All, leaf.getRoot(), false);
    // A name that fills all N bytes has no zero to stop at, so the length search is bounded by N.
    return std::string(buffer, strnlen(buffer, N));
}

} // namespace

// Each row: bytes put at the offset of a block taken from the model dump as the value, and the value
// requests as the same bytes.
TEST_F(SystemBlocks, EachEncodingCarriesItsValueBothWays)
{
    // A micro tuning note takes two bytes of seven bits, high part first: note E is leaf 4, so it
    // sits at offset 8, and 01 48 is 1 * 128 + 72 = 200. The middle address byte follows the
    // index, 0x30 + 3 for tuning 3.
    const std::vector<Carried> rows = {
        {"Master Volume",
         CommonSlot,
         0x00,
         49,
         0,
         0,
         {0x64},
         [](CMA::SystemParameterModel& m) { return narrow(m.system.param8, 0); },
         100},
        {"Master Tune",
         CommonSlot,
         0x00,
         49,
         0,
         2,
         {0x00, 0x07, 0x0F, 0x0F},
         [](CMA::SystemParameterModel& m)
         {
             // Master Tune travels as four bytes of four bits each, highest first: 00 07 0F 0F is
             // 7 * 256 + 15 * 16 + 15 = 2047.
             unsigned short v = 0;
             m.system.param16.currentElement = 0;
             (void)m.system.param16.get(v, 0, false);
             return static_cast<unsigned int>(v);
         },
         2047},
        {"Master Tune low",
         CommonSlot,
         0x00,
         49,
         0,
         2,
         {0x00, 0x04, 0x00, 0x01},
         [](CMA::SystemParameterModel& m)
         {
             // 00 04 00 01 is 4 * 256 + 1 = 1025. With zeros between unequal digits, this row
             // would expose bytes taken in the wrong order, which the two equal 0F bytes above
             // cannot.
             unsigned short v = 0;
             m.system.param16.currentElement = 0;
             (void)m.system.param16.get(v, 0, false);
             return static_cast<unsigned int>(v);
         },
         1025},
        {"micro tuning 3, note E",
         MicroTuningSlot,
         0x33,
         55,
         3,
         8,
         {0x01, 0x48},
         [](CMA::SystemParameterModel& m) { return narrow(m.microTuning(3)->param8, 4); },
         200},
        {"micro tuning 0, note C",
         MicroTuningSlot,
         0x30,
         55,
         0,
         0,
         {0x00, 0x1D},
         [](CMA::SystemParameterModel& m) { return narrow(m.microTuning(0)->param8, 0); },
         29},
        {"Seq MIDI Sync",
         SeqSlot,
         0x05,
         58,
         0,
         11,
         {0x01},
         [](CMA::SystemParameterModel& m) { return narrow(m.sequencer.param8, 4); },
         1},
        {"Remote Velocity Meter",
         57,
         0x06,
         59,
         0,
         4,
         {0x01},
         [](CMA::SystemParameterModel& m) { return narrow(m.remote.param8, 4); },
         1},
        {"quick setup 2 MIDI Sync",
         QuickSetupSlot,
         0x62,
         57,
         2,
         9,
         {0x01},
         [](CMA::SystemParameterModel& m) { return narrow(m.quickSetup(2)->param8, 1); },
         1},
        {"master effect switch",
         52,
         0x21,
         54,
         0,
         35,
         {0x00},
         [](CMA::SystemParameterModel& m) { return narrow(m.masterEffect.param8, 0); },
         0},
        {"master EQ high shape",
         51,
         0x20,
         53,
         0,
         19,
         {0x01},
         [](CMA::SystemParameterModel& m) { return narrow(m.masterEq.param8, 17); },
         1},
        {"A/D part Dry Level",
         48,
         0x40,
         50,
         0,
         6,
         {0x20},
         [](CMA::SystemParameterModel& m) { return narrow(m.audioInputPart(0)->param8, 5); },
         32},
    };
    for (const Carried& row : rows)
    {
        SCOPED_TRACE(row.what);
        BDA::BulkExecuter& e = executer(row.slot, row.mid, row.type, row.index);
        Bytes block(e.getDataSize(), 0);
        // The block is filled from the model first, so the dump changes only the row's own bytes
        // and the others return their present values. The rows share one model, and each starts
        // from what the previous ones left.
        ASSERT_EQ(take(e, block), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
        std::copy(row.bytes.begin(), row.bytes.end(), block.begin() + static_cast<long>(row.offset));
        ASSERT_EQ(put(e, block), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
        EXPECT_EQ(row.leaf(system()), row.value);

        // A fresh buffer is used so that the bytes compared below cannot be left over from the
        // block that was sent.
        Bytes back(e.getDataSize(), 0);
        ASSERT_EQ(take(e, back), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
        EXPECT_EQ(Bytes(back.begin() + static_cast<long>(row.offset),
                        back.begin() + static_cast<long>(row.offset + row.bytes.size())),
                  row.bytes);
    }
}

TEST_F(SystemBlocks, PanelLockFlagsShareByte26AndARequestKeepsItsOtherBits)
{
    BDA::BulkExecuter& e = executer(CommonSlot, 0x00, 49);
    Bytes block(65, 0);
    ASSERT_EQ(take(e, block), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
    // 0x05 sets bits 0 and 2 and leaves bit 1 clear, so leaves 16 and 18 come on while 17 stays
    // off. A mix of on and off shows that each bit goes to its own leaf.
    block[26] = 0x05;
    ASSERT_EQ(put(e, block), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
    EXPECT_EQ(narrow(system().system.param8, 16), 1u); // All
    EXPECT_EQ(narrow(system().system.param8, 17), 0u); // Transpose
    EXPECT_EQ(narrow(system().system.param8, 18), 1u); // Number1-16

    Bytes back(65, 0);
    // Bit 6 is none of the three flags. It is set in the buffer beforehand to show that the
    // request adds its flags to the byte and does not overwrite it: 0x40 with 0x05 gives 0x45.
    back[26] = 0x40;
    ASSERT_EQ(take(e, back), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
    EXPECT_EQ(back[26], 0x45);
}

TEST_F(SystemBlocks, AWrongLengthIsReportedAndChangesNothing)
{
    BDA::BulkExecuter& e = executer(CommonSlot, 0x00, 49);
    const unsigned int volume = narrow(system().system.param8, 0);
    const unsigned short tune = masterTune();
    // The sizes lie one below and one above the correct 65, which the report prints as hexadecimal
    // 41. The first pair spells out its type so that the braced list can be deduced. Inside the
    // loop, text is the expected message and hides the helper function of that name.
    for (const auto& [size, text] :
         {std::pair<std::size_t, const char*>{
              64, "Wrong data length. (System Common): Correct = [41], Data = [40]"},
          {66, "Wrong data length. (System Common): Correct = [41], Data = [42]"}})
    {
        Bytes block(size, 0x11);
        // The volume byte must differ from the value held, or a wrongly accepted write would go
        // unnoticed: 5 is sent, or 6 if the model already holds 5.
        block[0] = static_cast<unsigned char>(volume == 5 ? 6 : 5);
        testing::internal::CaptureStderr();
        EXPECT_EQ(put(e, block), BDA::BDA_ERROR_MSG_SIZE);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find(text), std::string::npos) << report;
        EXPECT_EQ(narrow(system().system.param8, 0), volume);
        EXPECT_EQ(masterTune(), tune);

        // Nor is anything written into a request buffer of the wrong size.
        Bytes out(size, 0x11);
        // The capture only keeps the expected report out of the test output; its text was checked
        // for the dump above.
        testing::internal::CaptureStderr();
        EXPECT_EQ(take(e, out), BDA::BDA_ERROR_MSG_SIZE);
        (void)testing::internal::GetCapturedStderr();
        // The fill value 0x11 is still in place throughout, so the length is checked before the
        // first byte is written. With 64 bytes, a later check could mean writing past the buffer's
        // end.
        EXPECT_EQ(out, Bytes(size, 0x11));
    }
}

TEST_F(SystemBlocks, TheInsertionExecutorRefusesAnotherBlockTypeBeforeTheLength)
{
    // Type 50 belongs to the A/D part block, while insertion A uses 51. 35 is the correct length
    // and 34 is not, yet both give the type error, so the type is tested first.
    for (const std::size_t size : {35u, 34u})
    {
        BDA::BulkExecuter& e = executer(AdInsSlotA, 0x03, 50);
        Bytes block(size, 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(put(e, block), BDA::BDA_ERROR_ALL);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Multi AD Part Ins Block Error !"),
                  std::string::npos);
    }
    // Type 52 reaches insertion B: the preset byte of B changes, A keeps its own.
    BDA::BulkExecuter& b = executer(50, 0x04, 52);
    Bytes block(35, 0);
    ASSERT_EQ(take(b, block), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
    Bytes a(35, 0);
    // Insertion A is read before B is written, and in full, so a dump for B that touched a carried
    // byte of A would show in the comparison at the end.
    ASSERT_EQ(take(executer(AdInsSlotA, 0x03, 51), a), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
    block[3] = 0x02;
    block[4] = 0x2C;
    EXPECT_EQ(put(executer(50, 0x04, 52), block), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
    Bytes aAfter(35, 0);
    ASSERT_EQ(take(executer(AdInsSlotA, 0x03, 51), aAfter), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
    EXPECT_EQ(aAfter, a);
}

TEST_F(SystemBlocks, NamesArePaddedWithZeroBytesAndEndAtTheFirstOne)
{
    // Quick setup 1 (00 61 00): "ABC" goes out as 41 42 43 and five zero bytes.
    BDA::BulkExecuter& quick = executer(QuickSetupSlot, 0x61, 57, 1);
    Bytes block(12, 0);
    ASSERT_EQ(take(quick, block), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
    // The 7E bytes after the zero stand for leftovers in a sender's buffer. They must not reach
    // the name, nor come back in the next request.
    const Bytes abc{0x41, 0x42, 0x43, 0x00, 0x7E, 0x7E, 0x7E, 0x7E};
    std::copy(abc.begin(), abc.end(), block.begin());
    ASSERT_EQ(put(quick, block), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
    EXPECT_EQ(text(system().quickSetup(1)->name), "ABC");
    // The buffer is filled with 0x55, so the five zero bytes after "ABC" can only have been
    // written by the request.
    Bytes back(12, 0x55);
    ASSERT_EQ(take(quick, back), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 8), (Bytes{0x41, 0x42, 0x43, 0, 0, 0, 0, 0}));

    // A micro-tuning name of 20 characters without a zero byte is taken whole.
    BDA::BulkExecuter& name = executer(MicroTuningNameSlot, 0x57, 56, 7);
    const std::string twenty = "Just Intonation in C";
    // Copying the characters alone gives exactly 20 bytes, the whole block, with no terminator
    // added.
    Bytes field(twenty.begin(), twenty.end());
    ASSERT_EQ(put(name, field), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
    EXPECT_EQ(text(system().microTuning(7)->name), twenty);
    Bytes out(20, 0);
    ASSERT_EQ(take(name, out), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
    EXPECT_EQ(out, field);
}

TEST_F(SystemBlocks, ReservedSequencerBytesAreIgnoredAndRequestedAsZero)
{
    BDA::BulkExecuter& e = executer(SeqSlot, 0x05, 58);
    Bytes block(22, 0);
    ASSERT_EQ(take(e, block), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
    Bytes noisy = block;
    // Bytes 4 to 10 and 14 to 21 are the reserved ones. Bytes 0 to 3 and 11 to 13 keep the values
    // just taken, so the model should end up as it was.
    for (std::size_t i = 4; i <= 10; ++i)
        noisy[i] = 0x7F;
    for (std::size_t i = 14; i < 22; ++i)
        noisy[i] = 0x7F;
    ASSERT_EQ(put(e, noisy), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
    Bytes back(22, 0);
    ASSERT_EQ(take(e, back), BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK);
    // The buffer for back started at zero, so a reserved byte that differs here would have been
    // written by the request, for instance a stored 7F.
    EXPECT_EQ(back, block);
}

// Every system block requested from the engine goes out as one dump of its size; changed at one carried
// byte and sent back, it is requested again byte for byte.
TEST_F(SystemBlocks, EveryKindTravelsFromRequestToDumpAndBack)
{
    makeEngine();
    struct Row
    {
        unsigned char mid;
        std::size_t size;
        std::size_t offset;
        unsigned char value;
    };
    // Each value replaces a single byte of the block just received. For micro tuning 2 that is
    // only the low byte of note C, so 208 = 1 * 128 + 80 relies on the high byte already being 01.
    const Row rows[] = {
        {0x00, 65, 0, 0x55},  // System Common: Master Volume
        {0x40, 8, 1, 0x33},   // A/D part: Volume
        {0x03, 35, 2, 0x00},  // A/D insertion A as it is (no effect: no preset to choose)
        {0x04, 35, 2, 0x00},  // A/D insertion B as it is
        {0x20, 20, 0, 0x45},  // master EQ: low gain
        {0x21, 36, 35, 0x00}, // master effect: switch
        {0x32, 24, 1, 0x50},  // micro tuning 2: C is 208
        {0x52, 20, 0, 0x5A},  // micro tuning 2: name starts with Z
        {0x60, 12, 0, 0x51},  // quick setup 0: name starts with Q
        {0x05, 22, 2, 0x40},  // sequencer: click volume
        {0x06, 5, 4, 0x01},   // remote: velocity meter
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(static_cast<int>(row.mid));
        // The bridge is emptied before each request, so that the count of one and sent[0] refer to
        // this answer and not to an earlier message.
        bridge->sent.clear();
        ASSERT_EQ(receive(BdaTest::request(0x00, row.mid, 0x00)), 1u);
        ASSERT_EQ(bridge->sent.size(), 1u);
        const Bytes first = bridge->sent[0].bytes;
        ASSERT_EQ(first.size(), 12 + row.size);
        // The count is a pair of seven-bit bytes, high part first; for System Common it is 0 * 128
        // + 65.
        EXPECT_EQ(first[5] * 128u + first[6], row.size);
        EXPECT_TRUE(BDA::Utility::isCorrectCheckSum(first.data(), static_cast<std::uint32_t>(first.size())));

        // Ten bytes of header and address and the two closing bytes are cut off. The message is
        // then built anew by dump, because the changed byte needs a new checksum.
        Bytes data(first.begin() + 10, first.end() - 2);
        data[row.offset] = row.value;
        const Bytes changed = BdaTest::dump(0x00, row.mid, 0x00, data);
        (void)receive(changed);
        // System blocks answer with their own success code, so the result is tested for being an
        // error and not compared with BDA_SUCCESS.
        EXPECT_FALSE(BDA::isBulkError(engine->lastBulkResult())) << std::hex << engine->lastBulkResult();

        bridge->sent.clear();
        ASSERT_EQ(receive(BdaTest::request(0x00, row.mid, 0x00)), 1u);
        ASSERT_EQ(bridge->sent.size(), 1u);
        // The whole message is compared, so the header, count, address and checksum must match as
        // well as the data.
        EXPECT_EQ(bridge->sent[0].bytes, changed);
    }
}

} // namespace system_blocks_test
