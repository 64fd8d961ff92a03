/*
 * Checks, byte by byte, the system exclusive messages that the R7QEditorMidi classes build,
 * recognise and read addresses from. The building tests change a message through its setters and
 * compare a snapshot from bytesOf with a literal byte list. The recogniser tests go the other way:
 * rows of raw bytes pass through one common signature, length then pointer, and each row states
 * the answer it expects. The last tests cover equality of the address records and compare the
 * named address constants with a table. The tests share no mutable state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "r7q/EditorMidi.h"

namespace editor_midi_test
{

namespace
{

using Bytes = std::vector<unsigned char>;
using namespace R7QEditorMidi;

// Copies the half-open range from getMessage() to getMessage() + size() into a vector of its own,
// so later changes to the message don't show in a result already taken. Comparing two such vectors
// checks the length as well as the content.
Bytes bytesOf(const MessageSuperClass& message)
{
    return Bytes(message.getMessage(), message.getMessage() + message.size());
}

// An empty parameter change has five header bytes, three address bytes and the closing F7: 5 + 3 +
// 1 = 9. insertData puts its byte in front of the F7, so the message grows by one and stays
// properly closed.
TEST(EditorMidiMessages, AFreshParameterChangeIsNineBytesAndGrowsByItsData)
{
    CParameterChange change;
    EXPECT_EQ(bytesOf(change), (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0xF7}));

    change.setAddress(kActiveSenseAdrs);
    change.insertData(0x05);
    EXPECT_EQ(change.size(), 10);
    EXPECT_EQ(bytesOf(change), (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x06, 0x05, 0xF7}));

    change.insertData(0x06);
    // The index counts from the first data byte, not from the start of the message. Index 0 is
    // message byte 8, where 05 becomes 11, and index 1 is byte 9, where 06 becomes 22.
    change.setData(0x11, 0);
    change.setData(0x22, 1);
    // Outside the data inserted so far: the closing F7 and the header stay as they are.
    change.setData(0x33, 2);
    // With two data bytes in place, index 2 would fall on byte 10, the F7, and index -1 on byte 7,
    // the last address byte 06. Both calls must therefore leave the message unchanged.
    change.setData(0x44, -1);
    EXPECT_EQ(bytesOf(change), (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x06, 0x11, 0x22, 0xF7}));
}

// Byte 2 holds two things: the high four bits give the kind of message and the low four bits the
// device number. The kinds seen here are 4 for a parameter change request, 3 for a parameter
// request and 2 for a bulk dump request, so kind 4 with device 3 gives 43.
TEST(EditorMidiMessages, RequestsCarryTheirKindAndTheDeviceNumber)
{
    CParameterChangeRequest command;
    command.setDeviceNumber(3);
    EXPECT_EQ(bytesOf(command), (Bytes{0xF0, 0x43, 0x43, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0xF7}));

    CParameterRequest request;
    request.setAddress(kModeChangeAdrs);
    // Only the low four bits of the number count.
    request.setDeviceNumber(0x1F);
    // 1F is cut to 0F, which together with kind 30 makes 3F. The address bytes 0A 00 01 follow the
    // model id, as they do in a parameter change.
    EXPECT_EQ(bytesOf(request), (Bytes{0xF0, 0x43, 0x3F, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0xF7}));

    CBulkDumpRequest bulkRequest;
    bulkRequest.setAddress(kUserMultiNameAdrs);
    bulkRequest.setDeviceNumber(1);
    EXPECT_EQ(bytesOf(bulkRequest), (Bytes{0xF0, 0x43, 0x21, 0x7F, 0x0D, 0x70, 0x30, 0x00, 0xF7}));
}

// The original is changed after the copy is made, both in place and by growing. A copy that shared
// the buffer would show 7F instead of 01, or would point at storage that the insertion had
// replaced.
TEST(EditorMidiMessages, ACopiedParameterChangeKeepsItsOwnBytes)
{
    CParameterChange original;
    original.setAddress(kHeartBeatAdrs);
    original.insertData(0x01);
    CParameterChange copy(original);
    original.setData(0x7F, 0);
    original.insertData(0x02);
    EXPECT_EQ(bytesOf(copy), (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x01, 0x00, 0x01, 0xF7}));
    // The two inserted bytes went to the original alone: 9 + 2 = 11, while the copy still has ten
    // bytes.
    EXPECT_EQ(original.size(), 11);
}

// An empty bulk dump has 12 bytes: the five header bytes, two for the byte count, three for the
// address, the checksum and F7. Compared with a parameter change, the count moves the address two
// places further back.
TEST(EditorMidiMessages, TheStoreToFlashMessageIsAnEmptyBulkDumpWithItsChecksum)
{
    CBulkDump dump;
    EXPECT_EQ(bytesOf(dump), (Bytes{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}));
    dump.setAddress(kStoreToFlashAdrs);
    dump.setDeviceNumber(2);
    // The checksum covers the address, so it is refreshed once the address is final. The sum here
    // is 11, and (0 - 11) AND 7F = 6F in hex. The device number 2 sits in byte 2, outside the
    // summed range, and doesn't affect it.
    dump.updateCheckSum();
    EXPECT_EQ(bytesOf(dump), (Bytes{0xF0, 0x43, 0x02, 0x7F, 0x0D, 0x00, 0x00, 0x11, 0x00, 0x00, 0x6F, 0xF7}));
    EXPECT_TRUE(CBulkDump::testCheckSum(dump.size(), dump.getMessage()));
}

TEST(EditorMidiMessages, EveryBulkDataByteIsCountedWithCarryAndSummed)
{
    CBulkDump dump;
    dump.setAddress(Address(0x0E, 0x30, 0x05));
    // 128 is the smallest count that no longer fits in seven bits, so this loop forces a carry
    // from the low count byte into the high one. The values run from 00 to 7F, the full range of a
    // MIDI data byte.
    for (int i = 0; i < 128; ++i)
        dump.insertData(static_cast<unsigned char>(i));
    // 12 bytes of frame plus 128 of data make 140. This is an ASSERT because the indexes below go
    // up to 139 and would read past the end of a shorter vector.
    ASSERT_EQ(dump.size(), 140);
    const Bytes bytes = bytesOf(dump);
    EXPECT_EQ(bytes[5], 0x01);
    EXPECT_EQ(bytes[6], 0x00);
    // The count is kept as two groups of seven bits, high group first, so 01 00 reads as 1 * 128 +
    // 0 = 128.
    EXPECT_EQ(dump.getByteCount(), 128);
    // Data starts at byte 10, after header, count and address. The last of the 128 bytes is
    // therefore at 10 + 127 = 137, followed by the checksum at 138 and F7 at 139.
    EXPECT_EQ(bytes[10], 0x00);
    EXPECT_EQ(bytes[137], 0x7F);
    EXPECT_EQ(bytes[139], 0xF7);
    // 01 + 00 + 0E + 30 + 05 + (0 + 1 + ... + 127) = 0x2004; (0 - 0x2004) AND 7F = 7C.
    EXPECT_EQ(bytes[138], 0x7C);
    EXPECT_TRUE(CBulkDump::testCheckSum(dump.size(), dump.getMessage()));

    // The count can also be written directly, whatever data is present: 300 = 2 * 128 + 44, which
    // gives 02 and 2C.
    dump.setByteCount(300);
    EXPECT_EQ(dump.getMessage()[5], 0x02);
    EXPECT_EQ(dump.getMessage()[6], 0x2C);
    EXPECT_EQ(dump.getByteCount(), 300);
}

// Without arguments getAddress reads the object's own message; with a length and a pointer it
// reads the bytes handed in. The class decides where the address lies: bytes 5 to 7 for a
// parameter change, bytes 7 to 9 for a bulk dump.
TEST(EditorMidiMessages, AddressesAreReadFromTheMessageOrFromReceivedBytes)
{
    CParameterChange change;
    change.setAddress(kQuickSetupAdrs);
    EXPECT_EQ(change.getAddress(), kQuickSetupAdrs);

    const Bytes received{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x02, 0x01, 0xF7};
    // The object itself still holds kQuickSetupAdrs, so getting kCompareModeAdrs proves that the
    // answer comes from the received bytes.
    EXPECT_EQ(change.getAddress(static_cast<int>(received.size()), received.data()), kCompareModeAdrs);

    const Bytes bulk{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x71, 0x28, 0x00, 0x67, 0xF7};
    CBulkDump dump;
    EXPECT_EQ(dump.getAddress(static_cast<int>(bulk.size()), bulk.data()), kDrumVoiceUserAdrs);
}

// A parameter change needs at least 8 bytes before its address is complete, and a bulk dump needs
// 10. Below that the result is the zero address, never a partly filled one.
TEST(EditorMidiMessages, AReceivedMessageTooShortForItsAddressReadsAsZero)
{
    CParameterChange change;
    // Exactly as long as the bytes given, so that a read past them is caught by the address sanitizer.
    const std::vector<std::pair<int, Address>> cases{
        {7, Address()}, {0, Address()}, {8, Address(0x70, 0x01, 0x00)}};
    for (const auto& [length, expected] : cases)
    {
        SCOPED_TRACE(length);
        // For length 0 the comparison adds one, so one byte is allocated, while the length passed
        // to getAddress stays 0.
        const auto bytes =
            std::make_unique<unsigned char[]>(static_cast<std::size_t>(length) + (length == 0));
        const unsigned char full[8] = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x01, 0x00};
        // The source array holds 8 bytes, so no length in the table may be greater than 8.
        std::copy(full, full + length, bytes.get());
        EXPECT_EQ(change.getAddress(length, bytes.get()), expected);
    }
    // The length alone would be enough here, so it is the null pointer that leads to the zero
    // address.
    EXPECT_EQ(change.getAddress(12, nullptr), Address());
    CBulkDump dump;
    const unsigned char header[9] = {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x71, 0x28};
    // Nine bytes end just before the low address byte at index 9. The 71 and 28 already present
    // must not leak into the result.
    EXPECT_EQ(dump.getAddress(9, header), Address());
}

// One recogniser applied to one message.
struct RecogniserCase
{
    std::string name;
    // Length first, then the bytes. The static functions of CBulkDump and CAcknowledge fit this
    // type directly, while the comparisons that need a template message are wrapped by kindOf and
    // addressOf.
    std::function<bool(int, const unsigned char*)> recognise;
    Bytes bytes;
    bool expected;
};

// Wraps compareMessageKind of a template message as a plain recogniser. The lambda holds the
// shared pointer by value, so the template lives as long as any copy of the function.
// std::function needs a copyable callable, which rules out capturing a unique_ptr.
std::function<bool(int, const unsigned char*)> kindOf(std::shared_ptr<MessageSuperClass> message)
{
    return [message](int length, const unsigned char* bytes)
    { return message->compareMessageKind(length, bytes); };
}

// Works like kindOf, but asks compareAddress, which also needs the received address to equal the
// template's.
std::function<bool(int, const unsigned char*)> addressOf(std::shared_ptr<MessageSuperClass> message)
{
    return [message](int length, const unsigned char* bytes)
    { return message->compareAddress(length, bytes); };
}

// A bulk dump header F0 43 0n 7F 0D bh bl ah am al, one data byte, checksum and F7.
Bytes bulk(unsigned char high, unsigned char mid, unsigned char low)
{
    // The count says one data byte and the total is 13 bytes. The checksum is fixed at 00 and
    // often doesn't match: for 00 03 00 the sum is 4 and would need 7C. Rows that expect true with
    // these bytes thus show that the address recognisers don't test the checksum.
    return Bytes{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x01, high, mid, low, 0x00, 0x00, 0xF7};
}

// For a parameter change or request the kind matches when the maker byte is 43, the high half of
// byte 2 agrees, the model id is 7F 0D or 7F 0E, and at least 9 bytes are present.
TEST(EditorMidiRecognisers, AnswerByKindModelIdDeviceAndLength)
{
    const auto change = std::make_shared<CParameterChange>();
    const auto activeSense = std::make_shared<CParameterChange>();
    // Byte 2 = 12 and model id 7F 0E still match this template, since only the three address bytes
    // are compared beyond the kind. A message of 7 bytes, cut off inside the address, is refused.
    activeSense->setAddress(kActiveSenseAdrs);
    const auto request = std::make_shared<CParameterRequest>();
    const auto withDevice = std::make_shared<CParameterChange>();
    // A template used for recognising should keep device number 0. The device half of the received
    // byte is ignored, so 15 matches a template of 10, but a template of 13 is expected to refuse
    // even a message that carries 13.
    withDevice->setDeviceNumber(3);

    // isBulkDump accepts a foreign model id and needs 12 bytes, while an acknowledge must have
    // exactly 5. System dumps need high and low address bytes of 00; the rows test both ends of
    // the middle ranges 30 to 37, 50 to 57 and 60 to 62, and their neighbours. A footer must carry
    // no data. For the checksum, 02 + 0E + 30 + 00 + 10 + 20 = 70 in hex, which calls for 10.
    // Messages of 7 bytes pass if the byte before F7 is 0; a single byte fails.
    const std::vector<RecogniserCase> cases{
        {"model id 7F 0D",
         kindOf(change),
         {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x06, 0x01, 0xF7},
         true},
        {"model id 7F 0E",
         kindOf(change),
         {0xF0, 0x43, 0x10, 0x7F, 0x0E, 0x70, 0x00, 0x06, 0x01, 0xF7},
         true},
        {"model id 7F 0C",
         kindOf(change),
         {0xF0, 0x43, 0x10, 0x7F, 0x0C, 0x70, 0x00, 0x06, 0x01, 0xF7},
         false},
        {"model id 7E 0D",
         kindOf(change),
         {0xF0, 0x43, 0x10, 0x7E, 0x0D, 0x70, 0x00, 0x06, 0x01, 0xF7},
         false},
        {"device 5, template unset",
         kindOf(change),
         {0xF0, 0x43, 0x15, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0xF7},
         true},
        {"byte 2 = 30 against 1n",
         kindOf(change),
         {0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0xF7},
         false},
        {"template with device 3",
         kindOf(withDevice),
         {0xF0, 0x43, 0x13, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0xF7},
         false},
        {"other maker", kindOf(change), {0xF0, 0x41, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0xF7}, false},
        {"one byte short", kindOf(change), {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00}, false},
        {"request", kindOf(request), {0xF0, 0x43, 0x3A, 0x7F, 0x0E, 0x0A, 0x00, 0x01, 0xF7}, true},
        {"same address",
         addressOf(activeSense),
         {0xF0, 0x43, 0x12, 0x7F, 0x0E, 0x70, 0x00, 0x06, 0x05, 0xF7},
         true},
        {"other address",
         addressOf(activeSense),
         {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x01, 0x00, 0xF7},
         false},
        {"address, short", addressOf(activeSense), {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00}, false},

        {"acknowledge", CAcknowledge::isAcknowledge, {0xF0, 0x43, 0x62, 0x02, 0xF7}, true},
        {"acknowledge + byte", CAcknowledge::isAcknowledge, {0xF0, 0x43, 0x62, 0x02, 0xF7, 0x00}, false},
        {"acknowledge kind 5n", CAcknowledge::isAcknowledge, {0xF0, 0x43, 0x52, 0x02, 0xF7}, false},
        {"acknowledge, short", CAcknowledge::isAcknowledge, {0xF0, 0x43, 0x62, 0x02}, false},

        {"bulk, foreign model id",
         CBulkDump::isBulkDump,
         {0xF0, 0x43, 0x00, 0x12, 0x34, 0x00, 0x01, 0x0E, 0x30, 0x00, 0x00, 0x41, 0xF7},
         true},
        {"bulk, device 9",
         CBulkDump::isBulkDump,
         {0xF0, 0x43, 0x09, 0x7F, 0x0D, 0x00, 0x00, 0x11, 0x00, 0x00, 0x6F, 0xF7},
         true},
        {"bulk request is no bulk",
         CBulkDump::isBulkDump,
         {0xF0, 0x43, 0x20, 0x7F, 0x0D, 0x00, 0x00, 0x11, 0x00, 0x00, 0x6F, 0xF7},
         false},
        {"bulk, 11 bytes",
         CBulkDump::isBulkDump,
         {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x11, 0x00, 0x00, 0x6F},
         false},

        {"system 00 03 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x03, 0x00), true},
        {"system 00 04 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x04, 0x00), true},
        {"system 00 20 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x20, 0x00), true},
        {"system 00 21 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x21, 0x00), true},
        {"system 00 30 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x30, 0x00), true},
        {"system 00 37 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x37, 0x00), true},
        {"system 00 40 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x40, 0x00), true},
        {"system 00 50 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x50, 0x00), true},
        {"system 00 57 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x57, 0x00), true},
        {"system 00 60 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x60, 0x00), true},
        {"system 00 62 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x62, 0x00), true},
        {"system 00 02 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x02, 0x00), false},
        {"system 00 05 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x05, 0x00), false},
        {"system 00 22 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x22, 0x00), false},
        {"system 00 38 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x38, 0x00), false},
        {"system 00 41 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x41, 0x00), false},
        {"system 00 58 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x58, 0x00), false},
        {"system 00 63 00", CBulkDump::isSystemBulkDump, bulk(0x00, 0x63, 0x00), false},
        {"system 01 03 00", CBulkDump::isSystemBulkDump, bulk(0x01, 0x03, 0x00), false},
        {"system 00 03 01", CBulkDump::isSystemBulkDump, bulk(0x00, 0x03, 0x01), false},
        {"system, short",
         CBulkDump::isSystemBulkDump,
         {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x03, 0x00},
         false},

        {"favourites 71", CBulkDump::isFavoriteFlagDump, bulk(0x71, 0x0A, 0x00), true},
        {"favourites 70", CBulkDump::isFavoriteFlagDump, bulk(0x70, 0x0A, 0x00), false},
        {"file dump 0C", CBulkDump::isFileDump, bulk(0x0C, 0x0A, 0x00), true},
        {"file dump 0E", CBulkDump::isFileDump, bulk(0x0E, 0x0A, 0x00), false},
        {"footer",
         CBulkDump::isFooter,
         {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x0F, 0x30, 0x00, 0x41, 0xF7},
         true},
        {"footer with data", CBulkDump::isFooter, bulk(0x0F, 0x30, 0x00), false},
        {"footer elsewhere",
         CBulkDump::isFooter,
         {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x0E, 0x30, 0x00, 0x42, 0xF7},
         false},

        {"checksum right",
         CBulkDump::testCheckSum,
         {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x02, 0x0E, 0x30, 0x00, 0x10, 0x20, 0x10, 0xF7},
         true},
        {"checksum wrong",
         CBulkDump::testCheckSum,
         {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x02, 0x0E, 0x30, 0x00, 0x10, 0x20, 0x11, 0xF7},
         false},
        {"checksum under 8 bytes, 0",
         CBulkDump::testCheckSum,
         {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0xF7},
         true},
        {"checksum under 8 bytes, 1",
         CBulkDump::testCheckSum,
         {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x01, 0xF7},
         false},
        {"checksum of one byte", CBulkDump::testCheckSum, {0xF7}, false},
    };
    for (const RecogniserCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        // A heap copy of exactly the message's length: a read past it is caught by the address sanitizer.
        const auto copy = std::make_unique<unsigned char[]>(row.bytes.size());
        std::copy(row.bytes.begin(), row.bytes.end(), copy.get());
        EXPECT_EQ(row.recognise(static_cast<int>(row.bytes.size()), copy.get()), row.expected);
    }
}

// Recognisers must answer false, not crash, when there is no buffer. The lengths 9 and 12 would be
// long enough for a real message, so the null pointer itself has to be noticed.
TEST(EditorMidiRecognisers, NoInputIsRecognised)
{
    const CParameterChange change;
    EXPECT_FALSE(change.compareMessageKind(0, nullptr));
    EXPECT_FALSE(change.compareAddress(9, nullptr));
    // The loop deduces one element type from the braced list, so a function added here must have
    // the same signature as the others.
    for (const auto& recognise :
         {CBulkDump::isBulkDump, CBulkDump::isSystemBulkDump, CBulkDump::isFavoriteFlagDump,
          CBulkDump::isFooter, CBulkDump::isFileDump, CBulkDump::testCheckSum, CAcknowledge::isAcknowledge})
    {
        EXPECT_FALSE(recognise(12, nullptr));
        // The length is a signed int, so a negative value can reach the recognisers and has to be
        // refused as well.
        EXPECT_FALSE(recognise(-1, nullptr));
    }
}

// Two records are equal only if all their parts agree. Each part is varied on its own, so a
// comparison that skipped the bulk type or the sync direction would fail here.
TEST(EditorMidiRecords, EqualityTakesTheTypeAndTheDirectionIntoAccount)
{
    EXPECT_EQ(Address(), Address(0, 0, 0));
    EXPECT_NE(Address(0x70, 0x00, 0x06), Address(0x70, 0x00, 0x07));
    const Address copied = kHeartBeatAdrs;
    EXPECT_EQ(copied, Address(0x70, 0x01, 0x00));

    // A default record has the zero address and kNoBulk, so it names no bulk type until one is
    // given.
    const AddressHasBulktype fresh;
    EXPECT_EQ(fresh.getAddress(), Address());
    EXPECT_EQ(fresh.type, Bulk::kNoBulk);
    AddressHasBulktype voice(0x0C, 0x0A, 0x05, Bulk::kUserNormal1Bulk);
    EXPECT_EQ(voice, AddressHasBulktype(Address(0x0C, 0x0A, 0x05), Bulk::kUserNormal1Bulk));
    EXPECT_NE(voice, AddressHasBulktype(Address(0x0C, 0x0A, 0x05), Bulk::kUserNormal2Bulk));
    // setAddress replaces the three address bytes and leaves the type alone, hence 11 00 00 still
    // paired with kUserNormal1Bulk below.
    voice.setAddress(kStoreToFlashAdrs);
    EXPECT_EQ(voice, AddressHasBulktype(0x11, 0x00, 0x00, Bulk::kUserNormal1Bulk));

    const SSendAdrs send(kMasterTuneAdrs, kSyncToInstrument);
    const SSendAdrs copy(send);
    EXPECT_EQ(copy, send);
    // Same address, other direction; the next line keeps the direction and changes the address.
    EXPECT_NE(send, SSendAdrs(kMasterTuneAdrs, kSyncFromInstrument));
    EXPECT_NE(send, SSendAdrs(kMasterNoteShiftAdrs, kSyncToInstrument));
}

// One row of the address table: the constant under test beside the bytes it must have.
struct Named
{
    // Points to the string literal that the NAMED macro produces, which lasts for the whole run,
    // so nothing has to be freed.
    const char* name;
    Address value;
    Address expected;
};

// Builds a Named row from one constant. The # operator turns the argument into text, so the name
// shown for a failing row can't drift from the constant being tested. The three bytes are written
// out by hand and so stay independent of the header.
#define NAMED(constant, h, m, l)                                                                             \
    Named                                                                                                    \
    {                                                                                                        \
#constant, R7QEditorMidi::constant, Address(h, m, l)                                                 \
    }

// These addresses go out in messages as they are, so a changed byte would address a different
// parameter. The table repeats the values on purpose: an edit to a constant has to be made in both
// places.
TEST(EditorMidiAddresses, AllNamedAddressesHaveTheirBytes)
{
    const std::vector<Named> table{
        NAMED(kMasterVolumeAdrs, 0x00, 0x00, 0x00),
        NAMED(kMasterNoteShiftAdrs, 0x00, 0x00, 0x01),
        NAMED(kMasterTuneAdrs, 0x00, 0x00, 0x02),
        NAMED(kControllerResetAdrs, 0x00, 0x00, 0x06),
        NAMED(kLocalSwitchAdrs, 0x00, 0x00, 0x09),
        NAMED(kBasicReceiveChannelAdrs, 0x00, 0x00, 0x0A),
        NAMED(kBasicTransmitChannelAdrs, 0x00, 0x00, 0x0B),
        NAMED(kReceiveTransmitBankSelectAdrs, 0x00, 0x00, 0x14),
        NAMED(kReceiveTransmitProgramChangeAdrs, 0x00, 0x00, 0x15),
        NAMED(kPoweronModeAdrs, 0x00, 0x00, 0x1E),
        NAMED(kADInputInsertionConnectTypeAdrs, 0x00, 0x00, 0x23),
        NAMED(kARPMIDIOutSwitchAdrs, 0x00, 0x00, 0x28),
        NAMED(kARPMIDIOutChannelAdrs, 0x00, 0x00, 0x29),
        NAMED(kRBControlNumberAdrs, 0x00, 0x00, 0x2A),
        NAMED(kFSAssignAdrs, 0x00, 0x00, 0x2B),
        NAMED(kAssign1ControlNumberAdrs, 0x00, 0x00, 0x2C),
        NAMED(kAssign2ControlNumberAdrs, 0x00, 0x00, 0x2D),
        NAMED(kBCControlNumberAdrs, 0x00, 0x00, 0x2E),
        NAMED(kFC1ControlNumberAdrs, 0x00, 0x00, 0x2F),
        NAMED(kFC2ControlNumberAdrs, 0x00, 0x00, 0x30),
        NAMED(kAssignableSwitch1AssignAdrs, 0x00, 0x00, 0x31),
        NAMED(kAssignableSwitch2AssignAdrs, 0x00, 0x00, 0x32),
        NAMED(kMidiSyncAdrs, 0x00, 0x05, 0x0B),
        NAMED(kMidiClockOutAdrs, 0x00, 0x05, 0x0C),
        NAMED(kSystemInsertionAAdrs, 0x00, 0x03, 0x00),
        NAMED(kSystemInsertionBAdrs, 0x00, 0x04, 0x00),
        NAMED(kSystemMasterEQAdrs, 0x00, 0x20, 0x00),
        NAMED(kSystemMasterEffectAdrs, 0x00, 0x21, 0x00),
        NAMED(kMicroTuningTable1Adrs, 0x00, 0x30, 0x00),
        NAMED(kMicroTuningTable2Adrs, 0x00, 0x31, 0x00),
        NAMED(kMicroTuningTable3Adrs, 0x00, 0x32, 0x00),
        NAMED(kMicroTuningTable4Adrs, 0x00, 0x33, 0x00),
        NAMED(kMicroTuningTable5Adrs, 0x00, 0x34, 0x00),
        NAMED(kMicroTuningTable6Adrs, 0x00, 0x35, 0x00),
        NAMED(kMicroTuningTable7Adrs, 0x00, 0x36, 0x00),
        NAMED(kMicroTuningTable8Adrs, 0x00, 0x37, 0x00),
        NAMED(kSystemAudioInputADAdrs, 0x00, 0x40, 0x00),
        NAMED(kMicroTuningNameTable1Adrs, 0x00, 0x50, 0x00),
        NAMED(kMicroTuningNameTable2Adrs, 0x00, 0x51, 0x00),
        NAMED(kMicroTuningNameTable3Adrs, 0x00, 0x52, 0x00),
        NAMED(kMicroTuningNameTable4Adrs, 0x00, 0x53, 0x00),
        NAMED(kMicroTuningNameTable5Adrs, 0x00, 0x54, 0x00),
        NAMED(kMicroTuningNameTable6Adrs, 0x00, 0x55, 0x00),
        NAMED(kMicroTuningNameTable7Adrs, 0x00, 0x56, 0x00),
        NAMED(kMicroTuningNameTable8Adrs, 0x00, 0x57, 0x00),
        NAMED(kQuickSetupTable1Adrs, 0x00, 0x60, 0x00),
        NAMED(kQuickSetupTable2Adrs, 0x00, 0x61, 0x00),
        NAMED(kQuickSetupTable3Adrs, 0x00, 0x62, 0x00),
        NAMED(kModeChangeAdrs, 0x0A, 0x00, 0x01),
        NAMED(kCompareModeAdrs, 0x0A, 0x00, 0x02),
        NAMED(kEditBufferFooterAdrs, 0x0F, 0x30, 0x00),
        NAMED(kStoreToFlashAdrs, 0x11, 0x00, 0x00),
        NAMED(kMultiModeVoiceBankMSBAdrs, 0x37, 0x00, 0x01),
        NAMED(kMultiModeVoiceBankLSBAdrs, 0x37, 0x00, 0x02),
        NAMED(kMultiModeVoiceNumberAdrs, 0x37, 0x00, 0x03),
        NAMED(kPartVolumeAdrs, 0x37, 0x00, 0x0E),
        NAMED(kMultiModeArpChangeAdrs, 0x38, 0x00, 0x38),
        NAMED(kVoiceModeNormArpChangeAdrs, 0x40, 0x30, 0x45),
        NAMED(kVoiceModeDrumArpChangeAdrs, 0x46, 0x30, 0x45),
        NAMED(kMasterEffectAdrs, 0x61, 0x00, 0x00),
        NAMED(kInsertionEffectAAdrs, 0x62, 0x00, 0x00),
        NAMED(kInsertionEffectBAdrs, 0x63, 0x00, 0x00),
        NAMED(kMuteAdrs, 0x64, 0x00, 0x00),
        NAMED(kSoloAdrs, 0x64, 0x01, 0x00),
        NAMED(kMultiNumberAdrs, 0x64, 0x04, 0x00),
        NAMED(kVoiceModeVoiceBankMSBAdrs, 0x65, 0x00, 0x00),
        NAMED(kVoiceModeVoiceBankLSBAdrs, 0x65, 0x00, 0x01),
        NAMED(kVoiceModeVoiceNumberAdrs, 0x65, 0x00, 0x02),
        NAMED(kVoiceStoreAdrs, 0x70, 0x00, 0x00),
        NAMED(kMixVoiceChangeAdrs, 0x70, 0x00, 0x03),
        NAMED(kMixChangeAdrs, 0x70, 0x00, 0x04),
        NAMED(kVoiceChangeAdrs, 0x70, 0x00, 0x05),
        NAMED(kActiveSenseAdrs, 0x70, 0x00, 0x06),
        NAMED(kSystemStoreAdrs, 0x70, 0x00, 0x07),
        NAMED(kCurrentMultiStoreAdrs, 0x70, 0x00, 0x08),
        NAMED(kMultiStoreAdrs, 0x70, 0x00, 0x09),
        NAMED(kOfflineAdrs, 0x70, 0x00, 0x0A),
        NAMED(kHeartBeatAdrs, 0x70, 0x01, 0x00),
        NAMED(kQuickSetupAdrs, 0x70, 0x02, 0x00),
        NAMED(kEfBypassSwitchAdrs, 0x70, 0x03, 0x00),
        NAMED(kAssignableSwitchAdrs, 0x70, 0x05, 0x00),
        NAMED(kModeWithoutChangeAdrs, 0x70, 0x06, 0x00),
        NAMED(kTempoInternalExternalAdrs, 0x70, 0x07, 0x00),
        NAMED(kUserArpNameAdrs, 0x70, 0x10, 0x00),
        NAMED(kUserMultiNameAdrs, 0x70, 0x30, 0x00),
        NAMED(kNormalVoicePreset1Adrs, 0x71, 0x00, 0x00),
        NAMED(kNormalVoicePreset2Adrs, 0x71, 0x01, 0x00),
        NAMED(kNormalVoicePreset3Adrs, 0x71, 0x02, 0x00),
        NAMED(kNormalVoicePreset4Adrs, 0x71, 0x03, 0x00),
        NAMED(kNormalVoicePreset5Adrs, 0x71, 0x04, 0x00),
        NAMED(kNormalVoicePreset6Adrs, 0x71, 0x05, 0x00),
        NAMED(kNormalVoicePreset7Adrs, 0x71, 0x06, 0x00),
        NAMED(kNormalVoicePreset8Adrs, 0x71, 0x07, 0x00),
        NAMED(kNormalVoiceGMAdrs, 0x71, 0x09, 0x00),
        NAMED(kNormalVoiceUser1Adrs, 0x71, 0x0A, 0x00),
        NAMED(kNormalVoiceUser2Adrs, 0x71, 0x0B, 0x00),
        NAMED(kNormalVoiceUser3Adrs, 0x71, 0x0C, 0x00),
        NAMED(kNormalVoiceUser4Adrs, 0x71, 0x0D, 0x00),
        NAMED(kDrumVoicePresetAdrs, 0x71, 0x20, 0x00),
        NAMED(kDrumVoiceGMAdrs, 0x71, 0x21, 0x00),
        NAMED(kDrumVoiceUserAdrs, 0x71, 0x28, 0x00),
    };
    // Catches a row lost or added by accident, so the number must change along with the table. It
    // counts rows only: a constant added to the header without a row here isn't noticed.
    EXPECT_EQ(table.size(), 101u);
    for (const Named& row : table)
    {
        // Adds the constant's name to any failure below, since a difference between two addresses
        // wouldn't tell which row it came from.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value, row.expected);
    }
}

#undef NAMED

} // namespace

} // namespace editor_midi_test
