// The older sibling's multi part data (.D7E) written into this model's live multi.
#include <array>

#include <cstring>
#include <vector>

#include "contsrv/ContentTypes.h"
#include "contsrv/Data.h"
#include "r7q/ImportFiles.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/StorageAssistant.h"
#include "station/BrindleProjectFile.h"

namespace r7q_d7e
{

// Block offsets of the multi part data: block n spans from entry n to entry n + 1.
constexpr std::array<int, 27> kBlockOffsets = {0,   101,  137,  174,  208,  242,  262,  297,  365,
                                               423, 481,  539,  597,  655,  713,  771,  829,  887,
                                               945, 1003, 1061, 1119, 1177, 1235, 1293, 1539, 1614};

// One row of the voice conversion table: source MSB, LSB, program + 1; destination MSB, LSB, program + 1.
using Row = std::array<unsigned char, 6>;
// Four normal banks of 128 programs plus 64 drum presets: 4 * 128 + 64 = 576. makeTable has to
// fill exactly this many rows. One row too many fails to compile, because the table is a constant
// expression, and one too few leaves a zero row that matches no voice.
constexpr int kRows = 576;

// The rows the older sibling's preset banks map by: banks 63/0 to 63/3 keep their bank and program, with the
// exceptions below, and every drum preset (63/32) becomes drum preset 1.
constexpr Row kExceptions[] = {
    {63, 0, 16, 63, 0, 14}, {63, 1, 1, 63, 0, 88}, {63, 2, 1, 63, 3, 6}, {63, 3, 8, 63, 5, 21}};

// Starts each normal voice as a row onto itself, lets an exception replace the whole row, then
// appends the drum rows. Bank 63/1 program 1 lands in row 128, and the first drum row is 512.
constexpr std::array<Row, kRows> makeTable()
{
    std::array<Row, kRows> table{};
    int row = 0;
    for (int lsb = 0; lsb < 4; ++lsb)
    {
        for (int program = 1; program <= 128; ++program)
        {
            Row entry = {63, static_cast<unsigned char>(lsb), static_cast<unsigned char>(program),
                         63, static_cast<unsigned char>(lsb), static_cast<unsigned char>(program)};
            // Source MSB is not compared, since the exceptions and the rows built here all have
            // 63. An exception for another MSB would need that test added.
            for (const Row& exception : kExceptions)
            {
                if (exception[1] == lsb && exception[2] == program)
                    entry = exception;
            }
            table[row++] = entry;
        }
    }
    for (int program = 1; program <= 64; ++program)
        table[row++] = Row{63, 32, static_cast<unsigned char>(program), 63, 32, 1};
    return table;
}

constexpr std::array<Row, kRows> kVoiceTable = makeTable();

// Byte n of a block as the converter reads it: signed, 0 beyond the block.
int byteAt(const QByteArray& block, int n)
{
    // The signed reading turns 0xFF into -1, so callers that need the raw byte cast back to
    // unsigned char. The upper bound alone is checked; n must not be negative.
    return n < block.size() ? static_cast<int>(static_cast<signed char>(block.at(n))) : 0;
}

int bit(const QByteArray& block, int n, int bitIndex)
{
    // Shifting a negative value keeps bits 0 to 7 as stored, so bitIndex may be 0 to 7. A byte
    // beyond the block gives 0, which leaves the switch off.
    return (byteAt(block, n) >> bitIndex) & 1;
}

} // namespace r7q_d7e

using r7q_d7e::bit;
using r7q_d7e::byteAt;
using r7q_d7e::kBlockOffsets;
using r7q_d7e::kVoiceTable;
using r7q_d7e::Row;

unsigned short CMultiDataConverterD7ETOF5E::midiToInt(unsigned char high, unsigned char low)
{
    // Joins two 7-bit halves: 1 and 44 give 1 * 128 + 44 = 172, and 127 and 127 give 16383. Even
    // two full bytes give 32895, which still fits the 16 bits.
    return static_cast<unsigned short>(high * 128 + low);
}

unsigned char CMultiDataConverterD7ETOF5E::bit4ToInt(unsigned char high, unsigned char low)
{
    // Joins two nibbles: 8 and 0 give 128. A high part above 15 wraps, so 16 and 1 give 257 % 256
    // = 1.
    return static_cast<unsigned char>((high * 16 + low) % 256);
}

// Rewrites the three values in place. The program is zero based here but counted from 1 in the
// table, hence the + 1 and - 1 below. A voice that no rule covers keeps its numbers.
void CMultiDataConverterD7ETOF5E::convertVoice(unsigned char* msb, unsigned char* lsb, unsigned char* program)
{
    if (msb == nullptr || lsb == nullptr || program == nullptr)
        return;
    // These two banks shift by two and keep their program: 63/6 becomes 63/8 and 63/7 becomes
    // 63/9. They have no rows in the table.
    if (*msb == 63 && (*lsb == 6 || *lsb == 7))
    {
        *lsb = static_cast<unsigned char>(*lsb + 2);
        return;
    }
    if (*msb == 63 && *lsb == 40)
        return;
    for (const Row& row : kVoiceTable)
    {
        // Program 0 of bank 63/2 is compared as 1, meets the row {63, 2, 1, 63, 3, 6} and leaves
        // as bank 63/3, program 5. The sum is an int, so program 255 becomes 256 and matches
        // nothing.
        if (row[0] == *msb && row[1] == *lsb && row[2] == *program + 1)
        {
            *msb = row[3];
            *lsb = row[4];
            *program = static_cast<unsigned char>(row[5] - 1);
            // The pointers now hold the destination, so going on would test later rows against an
            // already converted voice.
            return;
        }
    }
}

// Checks the length, that the leading voice part opens as a container and that its voice entries
// stay within it. The multi data at the end of the file is not looked at.
bool CMultiDataConverterD7ETOF5E::isConvertible(const QByteArray& file)
{
    if (file.size() != kFileLength)
        return false;
    // The voice part is read as the storage assistant reads it, without a content server: nothing is
    // converted or written here.
    constexpr unsigned int kVoiceBytes = CR7QStorageAssistant::kD7EVoiceBytes;
    ContSrv::Data voicePart(ContSrv::OpenMode_Read, kVoiceBytes);
    // The copy below writes kVoiceBytes bytes, so a buffer that came out at another size must end
    // the check first.
    if (voicePart.payloadSize() != kVoiceBytes)
        return false;
    std::memcpy(voicePart.payloadBytes(), file.constData(), kVoiceBytes);
    voicePart.seekPayload(0);
    // Starts as an error, so the container counts as opened only when its constructor reports
    // success.
    unsigned int result = ContSrv::ContRes_UnknownError;
    ContSrv::BrindleProjectFile container(&voicePart, ContSrv::OpenMode_Read, nullptr, 0, result);
    if (result != ContSrv::ContRes_Success)
        return false;
    std::vector<ContSrv::ProjectFile::EntryElement> voices;
    const unsigned int listed =
        container.getEntryList(voices, ContSrv::ContType_Voice, ContSrv::ContentNumber_All);
    // ContRes_DoNothing is accepted as well as success; the loop then checks whatever entries were
    // listed.
    if (listed != ContSrv::ContRes_Success && listed != ContSrv::ContRes_DoNothing)
        return false;
    for (const ContSrv::ProjectFile::EntryElement& voice : voices)
    {
        // A sample voice is built from its entry alone; every other voice's bytes lie inside the part.
        if (voice.dataOffset == ContSrv::BrindleProjectFile::DataOffset_SampleVoice || voice.dataSize == 0)
            continue;
        // The first test keeps the subtraction from wrapping below zero, and subtracting avoids an
        // overflow in offset + size. An entry starting 10 bytes before the end may hold 10 bytes
        // but not 11.
        if (voice.dataOffset > kVoiceBytes || kVoiceBytes - voice.dataOffset < voice.dataSize)
            return false;
    }
    return true;
}

// Keeps the tail of the file in m_multiData and converts its blocks in ascending order. Parameters
// are written as the blocks are met, so a false from a later block would not undo the earlier
// ones.
bool CMultiDataConverterD7ETOF5E::convert(const QByteArray& file)
{
    if (file.size() != kFileLength)
        return false;
    // Has to be set before the loop, because block 0 already looks into the part blocks 8 to 23
    // through getArpOnPart.
    m_multiData = file.right(kMultiDataLength);
    for (int block = 0; block < kBlocks; ++block)
    {
        if (!convertBlock(block))
            return false;
    }
    return true;
}

bool CMultiDataConverterD7ETOF5E::srcMultiBlockData(int block, QByteArray& out) const
{
    // Block 1 runs from 101 to 137 and so has 36 bytes. QByteArray::mid cuts at the end of the
    // data, so short data gives a short or empty block. The number is not checked: it must be 0 to
    // 25, as entry block + 1 is read too.
    out = m_multiData.mid(kBlockOffsets[block], kBlockOffsets[block + 1] - kBlockOffsets[block]);
    return true;
}

// Finds the one part that receives the arpeggio settings: 0 to 15, or -1 when byte 22 of block 0
// is zero or no part block has its bit set.
int CMultiDataConverterD7ETOF5E::getArpOnPart() const
{
    QByteArray common;
    (void)srcMultiBlockData(0, common);
    if (common.size() < 23 || common.at(22) == 0)
        return -1;
    int part = -1;
    for (int block = 8; block <= 23; ++block)
    {
        QByteArray data;
        (void)srcMultiBlockData(block, data);
        // Bit 1 of byte 31 marks the part. The loop does not stop at a hit, so the highest marked
        // part wins: with blocks 9 and 12 marked the result is 12 - 8 = 4.
        if (data.size() >= 32 && (data.at(31) & 2) != 0)
            part = block - 8;
    }
    return part;
}

// Looks the parameter up by its block and name and writes one value. The channel is the part
// number for part parameters and 0 for common ones.
void CMultiDataConverterD7ETOF5E::set(const char* block, const char* name, int channel, int value)
{
    short element = 0;
    short param = 0;
    // A name the model does not know is skipped silently, so a misspelt name in the tables below
    // shows up only as a parameter that never changes.
    if (!m_api.searchNamedAddress(QString::fromLatin1(block), QString::fromLatin1(name), 0, element, param))
        return;
    (void)m_api.MAPI_setIndParam(element, param, static_cast<short>(channel), value, 0, IMemAPI::ePostUpdate);
}

// Writes the parameters of one source block: block 0 holds the common settings, block 5 the master
// equaliser, blocks 8 to 23 the sixteen parts. Other valid blocks write nothing and still succeed,
// so that convert carries on.
bool CMultiDataConverterD7ETOF5E::convertBlock(int block)
{
    if (block < 0 || block >= kBlocks)
        return false;
    QByteArray data;
    (void)srcMultiBlockData(block, data);
    const auto b = [&data](int n) { return byteAt(data, n); };
    const auto word = [&data](int n)
    {
        // Each half is cast back to unsigned before joining, since byteAt returns it signed.
        return static_cast<int>(midiToInt(static_cast<unsigned char>(byteAt(data, n)),
                                          static_cast<unsigned char>(byteAt(data, n + 1))));
    };
    if (block == 0)
    {
        // Arpeggio settings are written for a single part; with -1 the whole group is left as the
        // live multi has it.
        const int part = getArpOnPart();
        if (part >= 0)
        {
            constexpr const char* kArp = "kArpeggioPartParam8";
            set("kArpeggioCommonParam8", "kSwitch", 0, 1);
            set(kArp, "kSwitch", part, 1);
            // Indexed by n - 17, so byte 23 takes entry 6, kHold, and byte 33 takes entry 16,
            // kQuantizeStrength. The four blank entries hold the places of bytes 19 to 22;
            // removing them would shift the names after them.
            constexpr const char* kBytes[] = {"kMidiOutSwitch",
                                              "kMidiOutChannel",
                                              "",
                                              "",
                                              "",
                                              "",
                                              "kHold",
                                              "kUnitMultiply",
                                              "kNoteLimitLow",
                                              "kNoteLimitHigh",
                                              "kVelocityLimitLow",
                                              "kVelocityLimitHigh",
                                              "kKeyMode",
                                              "kVelocityMode",
                                              "kChangeTiming",
                                              "kQuantizeValue",
                                              "kQuantizeStrength"};
            // Bytes 17 and 18, then 23 to 33 (bytes 19 to 22 belong to the type and the switch).
            for (int n = 17; n <= 33; ++n)
            {
                if (n >= 19 && n <= 22)
                    continue;
                set(kArp, kBytes[n - 17], part, b(n));
            }
            set(kArp, "kVelocityRate", part, word(34));
            set(kArp, "kGateTimeRate", part, word(36));
            set(kArp, "kSwing", part, word(38));
            constexpr const char* kTypes[] = {"kAssignTypeSf1", "kAssignTypeSf2", "kAssignTypeSf3",
                                              "kAssignTypeSf4", "kAssignTypeSf5"};
            // The source stores the selected type itself, while the destination stores an index
            // into five types, so the type has to be searched for among the five.
            const int selected = word(20);
            int index = -1;
            for (int i = 0; i < 5; ++i)
            {
                // Types lie two bytes apart from byte 42: slot 3 is read from bytes 48 and 49.
                const int type = word(42 + 2 * i);
                set("kArpeggioPartParam16", kTypes[i], part, type);
                if (index < 0 && type == selected)
                    index = i;
            }
            // The selected type is in none of the five slots, so it replaces the type just written
            // to the first slot and the index points there.
            if (index < 0)
            {
                set("kArpeggioPartParam16", kTypes[0], part, selected);
                index = 0;
            }
            set("kArpeggioCommonParam8", "kIndex", 0, index);
        }
        set("kSystemParam8", "kAssign1ControlNumber", 0, b(88));
        set("kSystemParam8", "kAssign2ControlNumber", 0, b(89));
        set("kSystemParam8", "kBcControlNumber", 0, b(90));
        set("kSystemParam8", "kFc1ControlNumber", 0, b(92));
        set("kSystemParam8", "kFc2ControlNumber", 0, b(91));
        set("kSystemParam8", "kRbControlNumber", 0, b(94));
        set("kMultiCommonParam8", "kAnalogInsertionConnectType", 0, b(95));
        // Seven parts share a byte, and the bytes run backwards: parts 0 to 6 in byte 99, 7 to 13
        // in byte 98, 14 and 15 in byte 97. Part 9 is bit 2 of byte 98.
        for (int part = 0; part < 16; ++part)
        {
            int on = 0;
            if (part < 7)
                on = bit(data, 99, part);
            else if (part < 14)
                on = bit(data, 98, part - 7);
            else
                on = bit(data, 97, part - 14);
            set("kMultiPartParam8", "kInsertionSwitch", part, on);
        }
        set("kMultiAudioInputPartParam8", "kInsertionSwitch", 0, bit(data, 96, 5));
        return true;
    }
    if (block == 5)
    {
        // Params 1 to 18 of the master equaliser from these bytes (11 and 15 are not used).
        constexpr int kEqBytes[18] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 16, 17, 18, 19};
        short element = 0;
        short param = 0;
        // Only the first parameter is looked up; the others are addressed by adding i, so the 18
        // parameters must lie in one run from kEqGain1. With i = 14 the value comes from byte 16.
        if (m_api.searchNamedAddress(QStringLiteral("kMultiMasterEqParam8"), QStringLiteral("kEqGain1"), 0,
                                     element, param))
        {
            for (int i = 0; i < 18; ++i)
                (void)m_api.MAPI_setIndParam(element, static_cast<short>(param + i), 0, b(kEqBytes[i]), 0,
                                             IMemAPI::ePostUpdate);
        }
        return true;
    }
    if (block < 8 || block > 23)
        return true;
    // Blocks 8 to 23 become parts 0 to 15, the channel for the writes below.
    const int part = block - 8;
    unsigned char msb = static_cast<unsigned char>(b(0));
    unsigned char lsb = static_cast<unsigned char>(b(1));
    unsigned char program = static_cast<unsigned char>(b(2));
    // The destination depends on all three numbers together, so they are converted before any of
    // them is written.
    convertVoice(&msb, &lsb, &program);
    set("kMultiPartVoice", "kBankSelectMsb", part, msb);
    set("kMultiPartVoice", "kBankSelectLsb", part, lsb);
    set("kMultiPartVoice", "kProgramNumber", part, program);
    // Receive channels 0 to 15 pass unchanged, and larger values are stored as 16.
    constexpr const char* kPart = "kMultiPartParam8";
    set(kPart, "kReceiveChannel", part, b(3) > 15 ? 16 : b(3));
    constexpr struct
    {
        int byte;
        const char* name;
    } kPartBytes[] = {{4, "kPartMode"},
                      {5, "kVelocityLimitLow"},
                      {6, "kVelocityLimitHigh"},
                      {7, "kNoteLimitLow"},
                      {8, "kNoteLimitHigh"},
                      {9, "kPitchBendRangeUpper"},
                      {10, "kPitchBendRangeLower"},
                      {11, "kVelocitySenseDepth"},
                      {12, "kVelocitySenseOffset"},
                      {13, "kVolume"},
                      {14, "kPan"}};
    for (const auto& row : kPartBytes)
        set(kPart, row.name, part, b(row.byte));
    set(kPart, "kDetune", part,
        bit4ToInt(static_cast<unsigned char>(b(16)), static_cast<unsigned char>(b(17))));
    // The detune written above joins the nibbles in bytes 16 and 17. Bytes 20 and 25 have no row
    // here, and kOutputSelect is set to 0 whatever the block holds.
    constexpr struct
    {
        int byte;
        const char* name;
    } kMoreBytes[] = {{18, "kReverbSend"},
                      {19, "kChorusSend"},
                      {21, "kDryLevel"},
                      {22, "kNoteShift"},
                      {23, "kFilterCutoffFrequency"},
                      {24, "kFilterResonanceWidth"},
                      {26, "kPortamentoSwitch"},
                      {27, "kPortamentoTime"},
                      {28, "kPortamentoMode"}};
    for (const auto& row : kMoreBytes)
        set(kPart, row.name, part, b(row.byte));
    set(kPart, "kOutputSelect", part, 0);
    // Receive switches are packed as single bits. If byte 31 is 0x24, bits 2 and 5 are set, which
    // turns on kReceiveControlChange and kReceiveAt. Bit 1 of the same byte is the mark
    // getArpOnPart reads.
    constexpr struct
    {
        int byte;
        int bit;
        const char* name;
    } kBits[] = {{31, 2, "kReceiveControlChange"},
                 {31, 3, "kReceiveBankSelect"},
                 {31, 4, "kReceiveProgramChange"},
                 {31, 5, "kReceiveAt"},
                 {31, 6, "kReceivePb"},
                 {32, 0, "kReceiveVolumeExpression"},
                 {32, 1, "kReceivePan"},
                 {32, 3, "kReceiveSustainSostenute"},
                 {32, 5, "kReceiveMw"},
                 {33, 0, "kReceiveFc2"},
                 {33, 1, "kReceiveFs"},
                 {33, 2, "kReceiveFc1"},
                 {33, 3, "kReceiveBc"},
                 {33, 4, "kReceiveAssignableKnob1"},
                 {33, 5, "kReceiveAssignableKnob2"},
                 {33, 6, "kReceiveRb"}};
    for (const auto& row : kBits)
        set(kPart, row.name, part, bit(data, row.byte, row.bit));
    // Byte 41 has no row, so the decay and release times of the second envelope come from bytes 42
    // and 43.
    constexpr struct
    {
        int byte;
        const char* name;
    } kEnvelopeBytes[] = {{34, "kAegSustainLevel"}, {35, "kAegAttackTime"},  {36, "kVoicePanOnOff"},
                          {37, "kAegDecayTime"},    {38, "kAegReleaseTime"}, {39, "kFegSustainLevel"},
                          {40, "kFegAttackTime"},   {42, "kFegDecayTime"},   {43, "kFegReleaseTime"},
                          {44, "kFegDepth"}};
    for (const auto& row : kEnvelopeBytes)
        set(kPart, row.name, part, b(row.byte));
    // The three frequencies are two-byte words at 46, 50 and 54, while gains and resonance are
    // single bytes.
    constexpr const char* kEq = "kMultiPartEqParam8";
    set(kEq, "kEqLowFrequency", part, word(46));
    set(kEq, "kEqLowGain", part, b(48));
    set(kEq, "kEqMidFrequency", part, word(50));
    set(kEq, "kEqMidGain", part, b(52));
    set(kEq, "kEqMidResonance", part, b(53));
    set(kEq, "kEqHighFrequency", part, word(54));
    set(kEq, "kEqHighGain", part, b(56));
    return true;
}
