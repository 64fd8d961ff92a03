/*
 * Runs the content type functions against tables of cases: building data-file and temporary names,
 * reading a number back from a name, and looking up a type's strings. These are free functions, so
 * no server or fixture state is involved. The two name suites share one row type and one rule for
 * refusal, which is a false result with the output string untouched. The closing tests cover a
 * table of 16-bit sizes that is reached both by index and by field, and a copy into a fixed-length
 * character field.
 */
#include "contsrv/ContentTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace content_types_test
{

using namespace ContSrv;

namespace
{

struct NameCase
{
    // Becomes the last part of the test's name, so it must be unique within its suite and hold
    // only letters, digits and underscores.
    const char* label;
    _ContType type;
    // Read by the data-file suite only; the temporary-name rows pass 0 because their number comes
    // from the type.
    std::uint32_t number;
    const char* expected; // nullptr: the type has no data-file name
};

class DataFilename : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(DataFilename, FormatsNumberWithPatternAndExtension)
{
    const NameCase& c = GetParam();
    // A known starting value, so that a refused call that still wrote to the string would be
    // noticed.
    std::string name = "unchanged";
    const bool made = makeDataFilename(c.type, c.number, name);
    if (c.expected == nullptr)
    {
        EXPECT_FALSE(made);
        EXPECT_EQ(name, "unchanged");
    }
    else
    {
        EXPECT_TRUE(made);
        EXPECT_EQ(name, c.expected);
    }
}

// The type fixes base and padding: Voice prints six hexadecimal digits, Waveform four decimal
// ones, Song three. Companion types share number and stem and differ in extension, as with
// 012-Song.sng and 012-Song.smt. System ignores its number, so 42 still gives system.sys. A value
// cast from outside the named types is refused like a type without files.
INSTANTIATE_TEST_SUITE_P(
    Types, DataFilename,
    ::testing::Values(NameCase{"Template7", ContType_MultiTemplate, 7, "007-Template.mlt"},
                      NameCase{"Voice3F0800", ContType_Voice, 0x3F0800, "3F0800-Voice.vce"},
                      NameCase{"Waveform5", ContType_Waveform, 5, "0005-Waveform.wfm"},
                      NameCase{"WaveImage5", ContType_WaveImage, 5, "0005-Waveform.wim"},
                      NameCase{"Song12", ContType_Song, 12, "012-Song.sng"},
                      NameCase{"SongMulti12", ContType_SongMulti, 12, "012-Song.smt"},
                      NameCase{"Pattern3", ContType_Pattern, 3, "003-Pattern.ptn"},
                      NameCase{"PatternChain3", ContType_PatternChain, 3, "003-Pattern.pch"},
                      NameCase{"PatternMulti3", ContType_PatternMulti, 3, "003-Pattern.pmt"},
                      NameCase{"Performance511", ContType_Performance, 511, "511-Performance.pfm"},
                      NameCase{"Remote29", ContType_Remote, 29, "029-Remote.rmt"},
                      NameCase{"Arpeggio1000", ContType_Arpeggio, 1000, "1000-Arpeggio.arp"},
                      NameCase{"SystemFixed", ContType_System, 42, "system.sys"},
                      NameCase{"FavoriteFixed", ContType_Favorite, 0, "favorite.fvt"},
                      NameCase{"SongChainFixed", ContType_SongChain, 0, "songchain.sch"},
                      NameCase{"SeqChainFixed", ContType_SeqChain, 0, "seqchain.sqc"},
                      NameCase{"NoType", ContType_Void, 1, nullptr},
                      NameCase{"PresetWaveform", ContType_PresetWaveform, 1, nullptr},
                      NameCase{"PresetSongMulti", ContType_PresetSongMulti, 1, nullptr},
                      NameCase{"ContainerType", ContType_APM, 1, nullptr},
                      NameCase{"BeyondTypes", static_cast<_ContType>(43), 1, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

class TemporaryFilename : public ::testing::TestWithParam<NameCase>
{
};

// A numbered type takes the largest number its width can print, so three decimal digits give 999
// and six hexadecimal ones FFFFFF. A type with a fixed name has no number to raise and gets "tmp_"
// in front instead.
TEST_P(TemporaryFilename, UsesLargestNumberOfWidthOrTmpPrefix)
{
    const NameCase& c = GetParam();
    std::string name = "unchanged";
    const bool made = makeTemporaryFilename(c.type, name);
    if (c.expected == nullptr)
    {
        EXPECT_FALSE(made);
        EXPECT_EQ(name, "unchanged");
    }
    else
    {
        EXPECT_TRUE(made);
        EXPECT_EQ(name, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, TemporaryFilename,
                         ::testing::Values(NameCase{"Voice", ContType_Voice, 0, "FFFFFF-Voice.vce"},
                                           NameCase{"Waveform", ContType_Waveform, 0, "9999-Waveform.wfm"},
                                           NameCase{"Song", ContType_Song, 0, "999-Song.sng"},
                                           NameCase{"Template", ContType_MultiTemplate, 0,
                                                    "999-Template.mlt"},
                                           NameCase{"System", ContType_System, 0, "tmp_system.sys"},
                                           NameCase{"Favorite", ContType_Favorite, 0, "tmp_favorite.fvt"},
                                           NameCase{"PresetWaveform", ContType_PresetWaveform, 0, nullptr},
                                           NameCase{"NoType", ContType_Void, 0, nullptr}),
                         [](const auto& info) { return std::string(info.param.label); });

struct NumberCase
{
    const char* label;
    _ContType type;
    const char* fileName;
    std::int32_t expected;
};

class NumberFromFilename : public ::testing::TestWithParam<NumberCase>
{
};

// The type picks the base. Decimal types read leading zeros as padding and not as an octal mark,
// so "012" is 12 and not 10, and "045" is 45 and not 37.
TEST_P(NumberFromFilename, ReadsLeadingNumber)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(contentNumberFromFilename(c.type, c.fileName), c.expected);
}

// -1 means that the type has no number or the name is null, and the type decides first: PresetSong
// gives -1 although its name starts with digits. A numbered type whose name has no digits gives 0,
// which a caller cannot tell from a real number 0. The temporary voice number 0xFFFFFF is
// 16777215, positive in 32 bits, so it stays distinct from -1. Fewer digits than the usual width
// are accepted, as in "3F".
INSTANTIATE_TEST_SUITE_P(
    Types, NumberFromFilename,
    ::testing::Values(NumberCase{"Song12", ContType_Song, "012-Song.sng", 12},
                      NumberCase{"VoiceHex", ContType_Voice, "3F0A05-Voice.vce", 0x3F0A05},
                      NumberCase{"VoiceTemporary", ContType_Voice, "FFFFFF-Voice.vce", 0xFFFFFF},
                      NumberCase{"Waveform", ContType_Waveform, "0123-Waveform.wfm", 123},
                      NumberCase{"WaveImage", ContType_WaveImage, "0007-Waveform.wim", 7},
                      NumberCase{"PatternChain", ContType_PatternChain, "045-Pattern.pch", 45},
                      NumberCase{"NoDigits", ContType_Song, "Song.sng", 0},
                      NumberCase{"System", ContType_System, "system.sys", -1},
                      NumberCase{"PresetSong", ContType_PresetSong, "012-Song.sng", -1},
                      NumberCase{"NullName", ContType_Song, nullptr, -1},
                      NumberCase{"ShortVoiceName", ContType_Voice, "3F", 0x3F}),
    [](const auto& info) { return std::string(info.param.label); });

// EXPECT_STREQ tells a null pointer from any string, so these lookups have to return a real string
// even for a value outside the table.
TEST(ContentTypeTable, LookupsFollowTheTypeTable)
{
    EXPECT_STREQ(contentTypeSubDirectory(ContType_Voice), "voice/");
    EXPECT_STREQ(contentTypeConfiguration(ContType_Voice), "voice.cfg");
    EXPECT_STREQ(contentTypeExtension(ContType_Voice), ".vce");
    EXPECT_STREQ(contentTypeChunkCode(ContType_Voice), "VCE");
    EXPECT_STREQ(contentTypeSubDirectory(ContType_InitMultiTemplate), "inittemplate/");
    EXPECT_STREQ(contentTypeConfiguration(ContType_InitMultiTemplate), "inittemplate.cfg");
    EXPECT_STREQ(contentTypeConfiguration(ContType_PatternChain), "");
    EXPECT_STREQ(contentTypeSubDirectory(ContType_System), "");
    EXPECT_STREQ(contentTypeChunkCode(ContType_AMM), "AMM");
    EXPECT_STREQ(contentTypeChunkCode(ContType_PresetArpeggio), "");
    EXPECT_STREQ(contentTypeExtension(static_cast<_ContType>(1000)), "");
}

// The flag chooses between the drum and the normal name for Voice. Code that splits a name at the
// colon must allow for Remote, whose name has no category number in front.
TEST(ContentTypeTable, EmptyNamesCarryCategoryPrefix)
{
    EXPECT_STREQ(contentTypeEmptyName(ContType_Performance, false), "112:InitializedPerform");
    EXPECT_STREQ(contentTypeEmptyName(ContType_Voice, false), "272:Initialized Voice");
    EXPECT_STREQ(contentTypeEmptyName(ContType_Voice, true), "272:Initialized Drum");
    EXPECT_STREQ(contentTypeEmptyName(ContType_Waveform, false), "0:");
    EXPECT_STREQ(contentTypeEmptyName(ContType_Arpeggio, false), "303:");
    EXPECT_STREQ(contentTypeEmptyName(ContType_Remote, false), "Init Template");
    EXPECT_STREQ(contentTypeEmptyName(ContType_Song, false), "");
}

TEST(ContentsSizeTable, FieldsInTableOrderAndVoiceSumWrapsIn16Bits)
{
    _ContentsSizeTable sizes;
    // Each value is 100 plus its index, so a field's value shows its place in the table:
    // normalVoiceSum at 103 is entry 3. A field moved or inserted in the struct shows up here.
    for (unsigned i = 0; i < _ContentsSizeTable::Count; ++i)
        sizes.set(i, static_cast<std::uint16_t>(100 + i));
    EXPECT_EQ(sizes.userMultiTemplateSum, 100);
    EXPECT_EQ(sizes.normalVoiceSum, 103);
    EXPECT_EQ(sizes.userRemoteSum, 111);
    EXPECT_EQ(sizes.clickVoiceSum, 112);
    EXPECT_EQ(sizes.initialMultiTemplateSum, 119);
    // Index 19 is the last entry, so 20 is one past the end; get answers 0 there.
    EXPECT_EQ(sizes.get(20), 0);

    // 0xFFF0 + 0x20 is 0x10010, and keeping the low 16 bits leaves 0x10. This relies on a new
    // table starting with zero in the other fields that enter the sum.
    _ContentsSizeTable big;
    big.normalVoiceSum = 0xFFF0;
    big.drumVoiceSum = 0x20;
    EXPECT_EQ(big.voiceTableSize(), 0x10);
}

TEST(CopyToField, CutsToFieldLessOneAndZeroFills)
{
    char field[32];
    // Filling with a non-zero byte proves that the terminator found below was written by
    // copyToField and was not there already.
    std::memset(field, 'x', sizeof field);
    // The size passed is the whole field. The function keeps one byte back for the terminator, so
    // 31 of the 40 characters fit.
    copyToField(field, sizeof field, std::string(40, 'a'));
    EXPECT_EQ(std::string(field), std::string(31, 'a'));
    // The field still holds the long text, so a zero at index 2 shows that the shorter copy wiped
    // what followed it.
    copyToField(field, sizeof field, "ab");
    EXPECT_EQ(field[2], '\0');
    EXPECT_EQ(field[31], '\0');
}

} // namespace

} // namespace content_types_test
