#include "ConversionTestSupport.h"

namespace multi_conversion_test
{

using namespace conversion_test_support;

// Bytes of an older performance (787) or multi (1483): named, every part switched on, parts on channel 10.
Bytes olderMulti(std::size_t size, unsigned int parts)
{
    Bytes b(size);
    putText(b, 0, "Older\0");
    for (unsigned int i = 0; i < parts; ++i)
    {
        unsigned char* p = b.data() + 365 + 58 * i;
        p[3] = 9;
        p[13] = 100; // volume
        p[31] = 1;   // part switch
    }
    return b;
}

// A sibling multi with `parts` parts; `commonSize` the common record's length.
struct SiblingMulti
{
    Bytes common = Bytes(68);
    Bytes arpeggioCommon = Bytes(12);
    unsigned int count;
    std::size_t commonSize = 68;

    explicit SiblingMulti(unsigned int parts) : count(parts) { putText(common, 0, "Sibling Multi"); }

    Bytes bytes() const
    {
        Bytes out;
        Bytes c = common;
        c.resize(commonSize);
        putRecord(out, c);
        putRecord(out, Bytes(48)); // reverb
        putRecord(out, Bytes(48)); // chorus
        putRecord(out, Bytes(88)); // insertion pair
        putRecord(out, Bytes(20)); // master EQ
        putRecord(out, Bytes(48)); // master effect
        putBe32(out, count);
        for (unsigned int i = 0; i < count; ++i)
        {
            Bytes part(68);
            part[2] = static_cast<unsigned char>(i);  // program
            part[13] = static_cast<unsigned char>(i); // "Receive Channel"
            part[12 + 23] = 70;                       // output select 70: none here
            part[66] = 1;                             // insertion switch
            putRecord(out, part);
        }
        putRecord(out, Bytes(8));
        putRecord(out, Bytes(8));
        putRecord(out, arpeggioCommon);
        for (unsigned int i = 0; i < count; ++i)
            putRecord(out, Bytes(48));
        return out;
    }
};

class MultiConversion : public ConversionFixture
{
protected:
    unsigned int performance(Bytes& bytes, ContSrv::Data& target)
    {
        auto source = dataOf(bytes);
        const unsigned int result = converter.convertPerformanceForBrindle(*source, target);
        bytes = payloadOf(*source);
        return result;
    }
    unsigned int older(const Bytes& bytes, ContSrv::Data& target, bool wendle)
    {
        auto source = dataOf(bytes);
        return wendle ? converter.convertMultiForWendle(*source, target)
                      : converter.convertMultiForBrindle(*source, target);
    }
    unsigned int sibling(const Bytes& bytes, ContSrv::Data& target)
    {
        auto source = dataOf(bytes);
        return converter.convertMultiForFerrule(*source, target);
    }
};

// ---- Older performance
// ---------------------------------------------------------------------------------------

TEST_F(MultiConversion, PerformancePartsTakeChannelsOneToFourAndTheSourceKeepsThem)
{
    Bytes bytes = olderMulti(787, 4);
    bytes[365 + 58 * 2 + 31] = 0; // part 2 switched off
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, performance(bytes, target));
    ASSERT_EQ(4u, readMultiBack(target));
    for (unsigned short i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(i, part(i, 1));              // "Receive Channel"
        EXPECT_EQ(i, bytes[365 + 58 * i + 3]); // rewritten in the source
        EXPECT_EQ(i == 2 ? 0 : 1, part(i, 0)); // "Part Switch"
        EXPECT_EQ(100, part(i, 11));           // "Volume"
    }
}

TEST_F(MultiConversion, PerformanceInsertionBit21SwitchesOnlyTheAdPart)
{
    Bytes bytes = olderMulti(787, 4);
    bytes[96] = 1; // bit 21 of the insertion-switch word
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, performance(bytes, target));
    ASSERT_EQ(4u, readMultiBack(target));
    for (unsigned short i = 0; i < 4; ++i)
        EXPECT_EQ(0, part(i, 54)) << i; // "Insertion Switch"
    EXPECT_EQ(1, audio(0, 7));
    EXPECT_EQ(0, audio(1, 7)); // the second audio part's is always off

    bytes[96] = 0;
    bytes[99] = 0x05; // parts 0 and 2
    ContSrv::Data second;
    ASSERT_EQ(ContSrv::ContRes_Success, performance(bytes, second));
    ASSERT_EQ(4u, readMultiBack(second));
    EXPECT_EQ(1, part(0, 54));
    EXPECT_EQ(0, part(1, 54));
    EXPECT_EQ(1, part(2, 54));
    EXPECT_EQ(0, audio(0, 7));
}

TEST_F(MultiConversion, PerformanceCommonCategoryNameAndKnob)
{
    struct Case
    {
        unsigned char category;
        unsigned char knob;
        unsigned char main;
        unsigned char sub;
        unsigned char knobFunction;
    };
    // Category 17 or more and knob codes of 8 or more fall back on the first entry.
    const Case cases[] = {{17, 8, 7, 0, 0}, {200, 3, 7, 0, 2}, {0, 4, 7, 0, 3}, {16, 1, 0, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.category));
        Bytes bytes = olderMulti(787, 4);
        putText(bytes, 0, "ABCDEFGHIJKLMNOP"); // ten name characters without a NUL, then other fields
        bytes[12] = c.category;
        bytes[52] = c.knob;
        bytes[82] = 99; // volume
        ContSrv::Data target;
        ASSERT_EQ(ContSrv::ContRes_Success, performance(bytes, target));
        readMultiBack(target);
        if (c.category != 16)
        {
            EXPECT_EQ(c.main, common(0));
            EXPECT_EQ(c.sub, common(1));
        }
        EXPECT_EQ(c.knobFunction, common(2));
        EXPECT_EQ(99, common(21));
        EXPECT_EQ(60, common(31)); // "Split Point"
        EXPECT_EQ("ABCDEFGHIJ", text(multi().common.name, &multi()));
    }
}

TEST_F(MultiConversion, PerformancePartBytesReachTheirLeaves)
{
    Bytes bytes = olderMulti(787, 4);
    unsigned char* p = bytes.data() + 365;
    p[0] = 63;    // bank MSB, kept without mapping
    p[1] = 5;     // bank LSB
    p[2] = 77;    // program
    p[16] = 0x41; // detune: low 8 bits of 0x41 * 16 = 0x10, plus 3
    p[17] = 0x13;
    p[30] = 12;       // output select 12 → 0
    p[31] = 1 | 0x04; // part switch, "Receive Control Change"
    p[33] = 0x44;     // "Receive Foot Controller 1" (bit 2), "Receive Ribbon Controller" (bit 6)
    p[34] = 11;       // "AEG Sustain Level"
    p[35] = 22;       // "AEG Attack Time"
    p[46] = 1;        // EQ low frequency: low 8 bits of (1 << 7) + 5
    p[47] = 5;
    p[48] = 70; // EQ low gain
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, performance(bytes, target));
    ASSERT_EQ(4u, readMultiBack(target));
    CMA::MultiParameterModel::PartNode& node = *multi().part(0);
    EXPECT_EQ(63, leaf(node.voice, 0));
    EXPECT_EQ(5, leaf(node.voice, 1));
    EXPECT_EQ(77, leaf(node.voice, 2));
    EXPECT_EQ(0x13, part(0, 13));
    EXPECT_EQ(0, part(0, 23));
    EXPECT_EQ(1, part(0, 24));
    EXPECT_EQ(0, part(0, 25));
    EXPECT_EQ(1, part(0, 33));
    EXPECT_EQ(1, part(0, 37));
    EXPECT_EQ(0, part(0, 34));
    EXPECT_EQ(11, part(0, 45));
    EXPECT_EQ(22, part(0, 43));
    EXPECT_EQ(1, part(0, 40)); // "Receive A.Function 1"
    EXPECT_EQ(64, part(0, 56));
    EXPECT_EQ(133, leaf(node.eq.param8, 0));
    EXPECT_EQ(70, leaf(node.eq.param8, 1));
}

// A second conversion starts from initial models: an arpeggio part the first one set is not carried over.
TEST_F(MultiConversion, SecondPerformanceCarriesNothingOfTheFirst)
{
    Bytes first = olderMulti(787, 4);
    first[365 + 58 + 31] = 1 | 2; // part 1 uses the arpeggio
    first[17] = 1;                // arpeggio settings that differ from the initial ones
    for (std::size_t at = 18; at < 52; ++at)
        first[at] = static_cast<unsigned char>(at % 7 + 1);
    ContSrv::Data firstTarget;
    ASSERT_EQ(ContSrv::ContRes_Success, performance(first, firstTarget));

    const Bytes second = olderMulti(787, 4);
    Bytes secondCopy = second;
    ContSrv::Data afterFirst;
    ASSERT_EQ(ContSrv::ContRes_Success, performance(secondCopy, afterFirst));

    ContSrv::ContentConverter fresh(&manager, nullptr, CMA::SystemModelSpec{0, 2, 2, 8, 3});
    auto source = dataOf(second);
    ContSrv::Data alone;
    ASSERT_EQ(ContSrv::ContRes_Success, fresh.convertPerformanceForBrindle(*source, alone));
    EXPECT_EQ(payloadOf(alone), payloadOf(afterFirst));
    EXPECT_NE(payloadOf(firstTarget), payloadOf(afterFirst));
}

// ---- Older multis
// --------------------------------------------------------------------------------------------

TEST_F(MultiConversion, OlderMultiHasSixteenSwitchedOnPartsWithTheirOwnChannels)
{
    Bytes bytes = olderMulti(1483, 16);
    for (unsigned int i = 0; i < 16; ++i)
        bytes[365 + 58 * i + 31] = 0; // the part switch bit is not read for a multi
    bytes[365 + 58 * 4 + 3] = 4;
    bytes[365 + 58 * 5 + 3] = 16; // 16 and above: off (127)
    bytes[98] = 0x04;             // bit 9 of the insertion-switch word
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, older(bytes, target, false));
    unsigned int count = 0;
    // common, reverb, chorus, insertion, master EQ, master effect, count, 16 parts, 2 audio, arpeggio 1 + 16
    EXPECT_EQ(6u + 16 + 2 + 1 + 16, recordsOf(target, 6, &count).size());
    EXPECT_EQ(16u, count);
    ASSERT_EQ(16u, readMultiBack(target));
    for (unsigned short i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(1, part(i, 0));
        EXPECT_EQ(i == 9 ? 1 : 0, part(i, 54));
    }
    EXPECT_EQ(4, part(4, 1));
    EXPECT_EQ(127, part(5, 1));
    EXPECT_EQ(9, part(0, 1));
    EXPECT_EQ(7, common(0));
    EXPECT_EQ(127, common(21));
    EXPECT_EQ(40, common(24));
}

TEST_F(MultiConversion, RbModeAndArpeggioTempoDependOnTheOlderModel)
{
    Bytes bytes = olderMulti(1483, 16);
    bytes[93] = 0; // RB mode
    bytes[40] = 1; // tempo word (1, 0) = 128
    bytes[41] = 0;
    struct Case
    {
        bool wendle;
        unsigned char rbMode;
        unsigned short tempo;
    };
    for (const Case& c : {Case{false, 0, 90}, Case{true, 1, 128}})
    {
        SCOPED_TRACE(c.wendle);
        ContSrv::Data target;
        ASSERT_EQ(ContSrv::ContRes_Success, older(bytes, target, c.wendle));
        readMultiBack(target);
        EXPECT_EQ(c.rbMode, common(30));
        EXPECT_EQ(c.tempo, leaf(arpeggio().common.param16, 0));
    }
}

TEST_F(MultiConversion, OlderMultiArpeggioPartsFollowTheirFlag)
{
    Bytes bytes = olderMulti(1483, 16);
    bytes[365 + 58 * 3 + 31] = 2; // part 3 uses the arpeggio
    bytes[20] = 1;                // "Octave Range" of the settings: offsets 17-51
    for (std::size_t at = 18; at < 40; ++at)
        bytes[at] = static_cast<unsigned char>(at % 5 + 1);
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, older(bytes, target, false));
    Bytes unflagged = bytes;
    unflagged[365 + 58 * 3 + 31] = 0;
    ContSrv::Data baseline;
    ASSERT_EQ(ContSrv::ContRes_Success, older(unflagged, baseline, false));

    unsigned int count = 0;
    const std::vector<Record> records = recordsOf(target, 6, &count);
    const std::vector<Record> initial = recordsOf(baseline, 6, &count);
    ASSERT_EQ(41u, records.size());
    ASSERT_EQ(41u, initial.size());
    const auto image = [](const ContSrv::Data& data, const Record& r)
    { return Bytes(data.payloadBytes() + r.at, data.payloadBytes() + r.at + r.size); };
    // Arpeggio parts 0-15 are the last sixteen records; only part 3's differs from the part left as
    // initialised.
    for (unsigned int i = 0; i < 16; ++i)
    {
        if (i == 3)
            EXPECT_NE(image(baseline, initial[25 + i]), image(target, records[25 + i]));
        else
            EXPECT_EQ(image(baseline, initial[25 + i]), image(target, records[25 + i])) << i;
    }
}

// ---- Sibling multis
// ------------------------------------------------------------------------------------------

TEST_F(MultiConversion, SiblingMultiReadsBackThroughTheToolBox)
{
    SiblingMulti source(3);
    source.common[24 + 2] = 6;       // knob function, sibling coding: 6 → 1
    source.common[24 + 21] = 90;     // "Volume"
    source.common[64] = 2;           // "A/D Input Insertion Connect Type"
    source.arpeggioCommon[8] = 0xC8; // tempo 200, least significant first
    source.arpeggioCommon[9] = 0x00;
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, sibling(source.bytes(), target));
    ASSERT_EQ(3u, readMultiBack(target));
    EXPECT_EQ("Sibling Multi", text(multi().common.name, &multi()));
    EXPECT_EQ(1, common(2));
    EXPECT_EQ(90, common(21));
    EXPECT_EQ(60, common(31));
    EXPECT_EQ(2, common(40));
    EXPECT_EQ(200, leaf(arpeggio().common.param16, 0));
    for (unsigned short i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(i, leaf(multi().part(i)->voice, 2));
        EXPECT_EQ(i, part(i, 1));
        EXPECT_EQ(0, part(i, 23)); // output select 70 → 0
        EXPECT_EQ(1, part(i, 54));
        EXPECT_EQ(64, part(i, 57));
    }
}

TEST_F(MultiConversion, SiblingMultiWithoutPartsKeepsEveryOtherRecord)
{
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, sibling(SiblingMulti(0).bytes(), target));
    unsigned int count = 99;
    // common, reverb, chorus, insertion, master EQ, master effect, count 0, 2 audio parts, arpeggio common
    EXPECT_EQ(9u, recordsOf(target, 6, &count).size());
    EXPECT_EQ(0u, count);
    EXPECT_EQ(0u, readMultiBack(target));
}

TEST_F(MultiConversion, DamagedSiblingMultisAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<Bytes()> make;
        unsigned int result;
        bool nothingWritten;
    };
    const Case cases[] = {
        {"common of 64 bytes",
         []
         {
             SiblingMulti m(2);
             m.commonSize = 64;
             return m.bytes();
         },
         ContSrv::ContRes_BadFileFormat, true},
        // Seventeen parts would address arpeggio parts this model does not have.
        {"17 parts", [] { return SiblingMulti(17).bytes(); }, ContSrv::ContRes_BadFileFormat, false},
        {"empty", [] { return Bytes{}; }, ContSrv::ContRes_ReadError, true},
        {"cut inside the third part",
         []
         {
             Bytes b = SiblingMulti(4).bytes();
             b.resize(6 * 4 + 68 + 48 + 48 + 88 + 20 + 48 + 4 + 2 * 72 + 30);
             return b;
         },
         ContSrv::ContRes_BadFileFormat, false},
        {"no count word",
         []
         {
             Bytes b = SiblingMulti(1).bytes();
             b.resize(6 * 4 + 68 + 48 + 48 + 88 + 20 + 48 + 2);
             return b;
         },
         ContSrv::ContRes_ReadError, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ContSrv::Data target;
        EXPECT_EQ(c.result, sibling(c.make(), target));
        if (c.nothingWritten)
        {
            EXPECT_EQ(0u, target.payloadSize());
        }
    }
}

} // namespace multi_conversion_test
