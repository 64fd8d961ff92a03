/*
 * Checks the editing of a waveform's keybank records and the refusal of damaged payloads. The
 * payload holds 4 bytes of common values, which begin with the 16-bit keybank count, and then 68
 * bytes for each record. Small tagged keybanks are appended through one helper and read back
 * through another, so a test compares whole lists after an operation. Payloads for reading are
 * made by giving the size to the constructor and then filling the bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "contsrv/WaveformData.h"

namespace waveform_data_test
{

namespace
{

using namespace ContSrv;
using Keybank = WaveformData::Keybank;

// Spreads the tag over several fields, so a record that is shifted or copied only in part no
// longer equals the original. The reserved byte gets a value too, such as 0xA3 for tag 3, to show
// when it is lost.
Keybank bank(unsigned char tag)
{
    Keybank k;
    k.noteLimitLow = tag;
    k.reserved = static_cast<unsigned char>(0xA0 | tag);
    k.sampleRate = 44100u + tag;
    k.wmdIdStartAddressR = 0x01020304u * tag;
    return k;
}

const Keybank P = bank(1), Q = bank(2), R = bank(3), S = bank(4), T = bank(5);

std::unique_ptr<WaveformData> waveform(std::initializer_list<Keybank> banks)
{
    auto data = std::make_unique<WaveformData>();
    // A failed append is noted with EXPECT, because the ASSERT macros return without a value and
    // cannot be used in a function that returns one.
    for (const Keybank& k : banks)
        EXPECT_EQ(data->addKeybank(k), ContRes_Success);
    return data;
}

// Goes through the public count and single reads rather than the raw bytes, so it also checks that
// the count matches the readable records.
std::vector<Keybank> banks(WaveformData& data)
{
    std::vector<Keybank> out(data.getKeybankSum());
    for (unsigned short i = 0; i < out.size(); ++i)
        EXPECT_EQ(data.getKeybank(out[i], i), ContRes_Success);
    return out;
}

TEST(WaveformData, NewWaveformIsEmptyWithAllKeybanksFree)
{
    WaveformData data;
    EXPECT_EQ(data.getKeybankSum(), 0u);
    EXPECT_EQ(data.getFreeKeybankSum(), 256u);
    EXPECT_EQ(data.payloadSize(), 4u);
    EXPECT_EQ(data.checkFormat(), ContRes_Success);
}

// An index equal to the count appends; one beyond it leaves the list and the size alone. Three
// records make 4 + 3 * 68 = 208 bytes.
TEST(WaveformData, InsertPlacesTheKeybankAtItsIndex)
{
    struct Row
    {
        unsigned short index;
        unsigned int result;
        std::vector<Keybank> expected;
    };
    const Row rows[] = {
        {0, ContRes_Success, {S, P, Q}},
        {1, ContRes_Success, {P, S, Q}},
        {2, ContRes_Success, {P, Q, S}},
        {3, ContRes_DoNothing, {P, Q}},
    };
    for (const Row& row : rows)
    {
        auto data = waveform({P, Q});
        EXPECT_EQ(data->insertKeybank(S, row.index), row.result) << row.index;
        EXPECT_EQ(banks(*data), row.expected) << row.index;
        EXPECT_EQ(data->payloadSize(), 4u + 68u * row.expected.size()) << row.index;
    }
}

// Later records move down, so R, first at index 2, is removed through index 1. Index 1 then equals
// the count of 1 and is refused.
TEST(WaveformData, RemoveDropsTheRecordAndShrinksThePayload)
{
    auto data = waveform({P, Q, R});
    EXPECT_EQ(data->removeKeybank(0), ContRes_Success);
    EXPECT_EQ(banks(*data), (std::vector<Keybank>{Q, R}));
    EXPECT_EQ(data->payloadSize(), 140u);
    EXPECT_EQ(data->removeKeybank(1), ContRes_Success);
    EXPECT_EQ(banks(*data), (std::vector<Keybank>{Q}));
    EXPECT_EQ(data->removeKeybank(1), ContRes_DoNothing);
}

// The limit is 256 keybanks. Adding and inserting report ContRes_DoNothing, while raising the
// count directly has its own result, ContRes_KeybankFull.
TEST(WaveformData, FullWaveformRefusesAppendAndInsert)
{
    WaveformData data;
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(data.addKeybank(P), ContRes_Success) << i;
    EXPECT_EQ(data.getFreeKeybankSum(), 0u);
    EXPECT_EQ(data.addKeybank(Q), ContRes_DoNothing);
    EXPECT_EQ(data.insertKeybank(Q, 0), ContRes_DoNothing);
    EXPECT_EQ(data.incrementKeybankSum(), ContRes_KeybankFull);
    EXPECT_EQ(data.getKeybankSum(), 256u);
}

// Only one record exists from index 1 on, yet the output has the 3 entries asked for, the rest
// zeroed, and the call succeeds. Callers cannot take its size as the number of records read.
TEST(WaveformData, GetKeybanksStopsAtTheCountAndKeepsZeroEntries)
{
    auto data = waveform({P, Q});
    std::vector<Keybank> out;
    EXPECT_EQ(data->getKeybanks(out, 1, 3), ContRes_Success);
    EXPECT_EQ(out, (std::vector<Keybank>{Q, Keybank{}, Keybank{}}));
}

TEST(WaveformData, CopyAndSetKeybanks)
{
    auto copied = waveform({P, Q, R});
    // The arguments are destination, source and count. The ranges overlap, and a plain ascending
    // copy would give P, P, P, so the source has to be kept intact.
    EXPECT_EQ(copied->copyKeybanks(1, 0, 2), ContRes_Success);
    EXPECT_EQ(banks(*copied), (std::vector<Keybank>{P, P, Q}));

    auto extended = waveform({P, Q});
    // Writing at the count extends the list; a start beyond it, 5 with 4 records, would leave a
    // gap and is refused.
    EXPECT_EQ(extended->setKeybanks(2, {S, T}), ContRes_Success);
    EXPECT_EQ(banks(*extended), (std::vector<Keybank>{P, Q, S, T}));
    EXPECT_EQ(extended->setKeybanks(5, {S}), ContRes_DoNothing);
    EXPECT_EQ(extended->setKeybanks(0, {}), ContRes_DoNothing);
}

// Read mode fixes the payload's size, not its contents: whatever would add a record gives
// ContRes_WriteError, while changes in place succeed.
TEST(WaveformData, ReadModeRefusesAppendsButChangesInPlace)
{
    auto source = waveform({P, Q});
    WaveformData data(OpenMode_Read, source->payloadSize());
    std::copy(source->payloadBytes(), source->payloadBytes() + source->payloadSize(), data.payloadBytes());
    EXPECT_EQ(data.addKeybank(S), ContRes_WriteError);
    EXPECT_EQ(data.insertKeybank(S, 0), ContRes_WriteError);
    EXPECT_EQ(banks(data), (std::vector<Keybank>{P, Q}));
    EXPECT_EQ(data.setKeybank(S, 1), ContRes_Success);
    EXPECT_EQ(data.setPitchOffsetTableNumber(7), ContRes_Success);
    EXPECT_EQ(banks(data), (std::vector<Keybank>{P, S}));
    EXPECT_EQ(data.getPitchOffsetTableNumber(), 7u);
}

// The list goes from P, R, Q to R, Q, Q and then R, Q, so record 0 has been through an insert and
// a copy before its reserved byte is compared.
TEST(WaveformData, ReservedByteSurvivesEveryOperation)
{
    auto data = waveform({P, Q});
    data->insertKeybank(R, 1);
    data->copyKeybanks(0, 1, 2);
    data->removeKeybank(2);
    Keybank k;
    ASSERT_EQ(data->getKeybank(k, 0), ContRes_Success);
    EXPECT_EQ(k.reserved, R.reserved);
}

// Waveform data read from a file or container: the count must fit the payload.
TEST(WaveformData, DamagedRecordsAreRefusedWithoutReadingOutside)
{
    struct Row
    {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const unsigned short count3 = 3, count300 = 300;
    // Has room for two records, 140 bytes, while the count of 3 would need 208.
    std::vector<unsigned char> claimsThree(4 + 68 * 2, 0);
    std::memcpy(claimsThree.data(), &count3, 2);
    std::vector<unsigned char> tooMany(4 + 68, 0);
    std::memcpy(tooMany.data(), &count300, 2);
    const Row rows[] = {
        {"shorter than the common values", {1, 0}},
        {"count larger than the records", claimsThree},
        {"count above 256", tooMany},
    };
    for (const Row& row : rows)
    {
        WaveformData data(OpenMode_Read, static_cast<unsigned int>(row.bytes.size()));
        std::copy(row.bytes.begin(), row.bytes.end(), data.payloadBytes());
        EXPECT_EQ(data.checkFormat(), ContRes_BadFileFormat) << row.name;
        Keybank k;
        // Reads the last record the count claims, which lies outside the payload. A count of 0 is
        // kept apart, since 0 - 1 would wrap to 65535 in an unsigned short.
        const unsigned short last = data.getKeybankSum() ? data.getKeybankSum() - 1 : 0;
        EXPECT_NE(data.getKeybank(k, last), ContRes_Success) << row.name;
        std::vector<Keybank> all;
        EXPECT_NE(data.getKeybanks(all, 0, data.getKeybankSum()), ContRes_Success) << row.name;
        EXPECT_NE(data.removeKeybank(0), ContRes_Success) << row.name;
    }
}

} // namespace

} // namespace waveform_data_test
