/*
 * Builds voice sources of a sibling family and an older family byte by byte, converts them with
 * ContentConverter, and checks what comes out. A result is examined either as raw records, by
 * walking their size words, or by loading it into a scratch set of models and comparing single
 * leaves. Several tests call the value maps and effect setters directly. Others shorten or falsify
 * a source and expect a particular result code. The fixture prepares the event service before it
 * builds the event manager, converter and models.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../../content/contsrv/tests/ServerTestSupport.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "contsrv/Data.h"
#include "contsrv/Result.h"
#include "convert/BrindleStructures.h"
#include "convert/ContentConverter.h"
#include "convert/FerruleStructures.h"
#include "evtsrv/EventPortManager.h"
#include "jobs/JobTools.h"
#include "jobs/TemporaryCoreModel.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"

namespace voice_conversion_test
{

namespace
{

using Bytes = std::vector<unsigned char>;

using ContSrvTest::prepareEventService;

// Content data holding `bytes` as its payload.
std::unique_ptr<ContSrv::Data> dataOf(const Bytes& bytes)
{
    // Opened for writing as well, because the conversion of an older voice rewrites some bytes of
    // its source in place.
    auto data =
        std::make_unique<ContSrv::Data>(ContSrv::OpenMode_ReadWrite, static_cast<unsigned int>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(data->payloadBytes(), bytes.data(), bytes.size());
    return data;
}

// Appends the value with its high byte first, as record sizes and the element count are stored,
// whereas the 16-bit values inside sibling records go low byte first.
void putBe32(Bytes& b, unsigned int v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (24 - 8 * i)));
}

// Overwrites two bytes that must already exist. 6200 = 0x1838 is stored as 0x38, 0x18.
void putLe16(Bytes& b, std::size_t at, unsigned short v)
{
    b[at] = static_cast<unsigned char>(v & 0xFF);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

// Copies the characters without a terminator. The record has to reach at least to the end of the
// text, as nothing is resized here.
void putText(Bytes& b, std::size_t at, const std::string& text)
{
    std::memcpy(b.data() + at, text.data(), text.size());
}

// The size words of this model's voice content data, record by record: common, insertion, reverb, chorus, the
// element count (as a negative number), the elements, part EQ, arpeggio common, arpeggio part.
std::vector<long long> layoutOf(ContSrv::Data& data)
{
    // A voice with n elements gives 8 + n entries: four records, the count, the elements and three
    // closing records. The walk ends at the first size word that cannot be read or the first
    // record that cannot be skipped.
    std::vector<long long> out;
    (void)data.seekPayload(0);
    int index = 0;
    unsigned int elements = 0;
    while (true)
    {
        unsigned int word = 0;
        if (data.read(&word) != 1)
            break;
        // The fifth word is a count with no record behind it, so there is nothing to skip. Its
        // negative sign sets it apart from sizes: 8 elements appear as -8, while no elements give
        // a plain 0.
        if (index == 4)
        {
            elements = word;
            out.push_back(-static_cast<long long>(word));
        }
        else
        {
            out.push_back(word);
            // Skips the record relative to the current position, which then stands on the next
            // size word.
            if (data.seek(word, 1) != 0)
                break;
        }
        ++index;
        (void)elements;
    }
    return out;
}

// ---- Sibling voices
// ------------------------------------------------------------------------------------------

// A sibling voice, structure by structure; `bytes` writes the records with their sizes.
struct SiblingVoice
{
    // The record sizes are part of the format: a common of 123 bytes instead of 124 is refused.
    Bytes common = Bytes(124);
    Bytes insertion = Bytes(168);
    Bytes reverb = Bytes(48);
    Bytes chorus = Bytes(48);
    std::vector<Bytes> elements;
    Bytes eq = Bytes(8);
    Bytes arpeggioCommon = Bytes(12);
    Bytes arpeggioPart = Bytes(48);
    long long count = -1; // the element count word; -1: the number of elements

    // Makes a voice that converts as it stands, so a test changes just the bytes it is about.
    // Elements differ in their waveform, 100 + i, which shows whether they keep their order.
    SiblingVoice(unsigned int elementCount = 2)
    {
        putText(common, 0, "Warm Pad");
        common[28] = 3; // category 3/1
        common[29] = 1;
        // Set once from the argument. Later changes to elements or count do not touch it, so a
        // test can make this byte and the count word disagree.
        common[50] = static_cast<unsigned char>(elementCount); // "Number of Element"
        for (unsigned int i = 0; i < elementCount; ++i)
        {
            Bytes e(140);
            e[0] = 1;                 // on
            putLe16(e, 136, 100 + i); // preset waveform
            e[33] = 100;              // element level
            elements.push_back(e);
        }
        putLe16(reverb, 0, 1); // reverb type 1/16
        putLe16(reverb, 2, 16);
        reverb[44] = 90; // reverb return
    }

    // Each record gets its size in front, taken from the vector, so resizing a member also changes
    // its size word. The element count stands between chorus and elements and has no size of its
    // own.
    Bytes bytes() const
    {
        Bytes out;
        auto record = [&out](const Bytes& s)
        {
            putBe32(out, static_cast<unsigned int>(s.size()));
            out.insert(out.end(), s.begin(), s.end());
        };
        record(common);
        record(insertion);
        record(reverb);
        record(chorus);
        putBe32(out,
                count < 0 ? static_cast<unsigned int>(elements.size()) : static_cast<unsigned int>(count));
        for (const Bytes& e : elements)
            record(e);
        record(eq);
        record(arpeggioCommon);
        record(arpeggioPart);
        return out;
    }
};

// ---- Older voices
// --------------------------------------------------------------------------------------------

constexpr std::size_t NormalSize = 948;
// Two more bytes in each of the four elements: 948 + 4 x 2 = 956.
constexpr std::size_t SingleSize = 956;
// The head and 73 keys of 50 bytes: 265 + 73 x 50 = 3915.
constexpr std::size_t DrumSize = 3915;
// Four elements of 159 bytes from here end exactly at the normal size: 312 + 4 x 159 = 948.
constexpr std::size_t ElementsAt = 312;
constexpr std::size_t KeysAt = 265;

// Older voices store a word as two 7-bit halves, high half first, so values up to 16383 fit. 1786
// = 13 x 128 + 122 is stored as 13, 122.
void putWord(Bytes& b, std::size_t at, unsigned short v)
{
    b[at] = static_cast<unsigned char>((v >> 7) & 127);
    b[at + 1] = static_cast<unsigned char>(v & 127);
}

// An older normal voice (948 bytes) or single-model voice (956): name, category 5/1, Hall reverb, four
// elements switched on with preset waveform 3.
Bytes olderVoice(std::size_t size = NormalSize)
{
    // The single model's elements are 161 bytes apart, so its size must be passed for the stride
    // to match. Any other size is laid out with the 159-byte stride.
    const std::size_t elementSize = size == SingleSize ? 161 : 159;
    Bytes b(size);
    putText(b, 0, "Brass     ");
    b[12] = 5;
    b[13] = 1;
    b[103] = 1; // reverb 1/0
    b[104] = 0;
    b[139] = 5; // chorus 5/16
    b[140] = 16;
    for (std::size_t i = 0; i < 4; ++i)
    {
        // The bank byte at offset 1 stays 0, which makes the number at offset 3 a preset waveform.
        const std::size_t at = ElementsAt + i * elementSize;
        b[at] = 1;
        putWord(b, at + 3, 3);
    }
    return b;
}

// An older drum voice: every key switched on with preset waveform 3.
Bytes olderDrum()
{
    // A key differs from an element of a normal voice: its stride is 50 bytes and its waveform
    // number stands at offset 6 instead of 3. The bank byte is at offset 1 in both.
    Bytes b(DrumSize);
    putText(b, 0, "Kit       ");
    for (std::size_t k = 0; k < 73; ++k)
    {
        const std::size_t at = KeysAt + k * 50;
        b[at] = 1;
        putWord(b, at + 6, 3);
    }
    return b;
}

// A sample voice's source: waveform number (big-endian 16 bits), name length (big-endian 32 bits), name text.
Bytes sampleVoice(unsigned short wave, const std::string& name)
{
    // The stored length includes the closing zero byte: "12:Piano" has 8 characters and length 9.
    Bytes b = {static_cast<unsigned char>(wave >> 8), static_cast<unsigned char>(wave & 0xFF)};
    putBe32(b, static_cast<unsigned int>(name.size() + 1));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    return b;
}

// The converter (without a content server: no user waveform can be held, as in this system, where the one
// user waveform belongs to the editor) and a tool box over a scratch set of models that reads converted
// voices back the way the editor loads them.
class VoiceConversion : public ::testing::Test
{
protected:
    // The comma expression runs the event service setup while the first member is initialised,
    // ahead of the manager, converter and models that follow it. The tool box keeps company with
    // the same core and manager the fixture owns, so both are declared before it.
    VoiceConversion()
        : environment((prepareEventService(), 0)),
          converter(&manager, nullptr, CMA::SystemModelSpec{0, 2, 2, 8, 3}),
          core(&manager, CMA::editorCoreModelSpec),
          tools(&core, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &manager)
    {
    }

    // Reads converted voice data into part 0 of the scratch models.
    void readBack(ContSrv::Data& target)
    {
        (void)target.seekPayload(0);
        // A failed ASSERT in a helper leaves the helper and not the calling test, so the checks
        // after readBack still run and may add failures of their own.
        ASSERT_EQ(CMA::JOB::Result_Success, tools.deserializeVoiceDataToTemporaryModel(&core, &target, 0));
    }

    CMA::VoiceParameterModel& voice() { return *core.voice(0); }
    CMA::VoiceParameterModel::ElementNode& element(unsigned short i) { return *voice().element(i); }
    CMA::ArpeggioParameterModel& arpeggio() { return *core.arpeggio(); }

    // The leaf is chosen through currentElement as well as through the index argument, so reading
    // also changes the state of the leaf group.
    template <typename T> static T get(ModelSrv::ModelParameters<T>& leaves, unsigned short index)
    {
        T value = 0;
        leaves.currentElement = index;
        (void)leaves.get(value, index, false);
        return value;
    }
    std::string name()
    {
        // Room for 20 characters and a zero byte. The zero fill keeps a shorter name terminated.
        char text[21] = {};
        (void)voice().common.name.getFromServer(text, ModelSrv::ModelPartIndex_All, &voice(), false);
        return text;
    }
    unsigned char voiceType()
    {
        unsigned char type = 0;
        (void)voice().common.type.get(type, false);
        return type;
    }

    // The flag picks the conversion for the rack model, whose knob function codes are numbered
    // differently. The source is local to the call, so a test sees nothing but the target.
    unsigned int sibling(const Bytes& bytes, ContSrv::Data& target, bool module = false)
    {
        auto source = dataOf(bytes);
        return module ? converter.convertVoiceForFerruleModule(*source, target)
                      : converter.convertVoiceForFerrule(*source, target);
    }

    // Holds no value of interest. It has to stay the first member, since members are initialised
    // in declaration order and the setup runs in its initialiser.
    int environment;
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    ContSrv::ContentConverter converter;
    CMA::TemporaryCoreModel core;
    CMA::JobTools tools;
};

} // namespace

// ---- Sibling family
// ------------------------------------------------------------------------------------------

TEST_F(VoiceConversion, SiblingVoiceReadsBackThroughTheToolBox)
{
    SiblingVoice v;
    v.common[32] = 6; // knob function 6 -> 1
    // The record has eight bytes, of which the first seven are compared as leaves below.
    v.eq = {60, 70, 100, 50, 10, 150, 40, 0};
    v.arpeggioCommon = {1, 2, 100, 110, 120, 130, 3, 0, 0, 0, 0, 0};
    // Bytes 8 and 9 form the common's 16-bit leaf, low byte first. The seven bytes at the front
    // are 8-bit leaves.
    putLe16(v.arpeggioCommon, 8, 140);
    putLe16(v.arpeggioPart, 0, 6200);
    // Offset 8 is the fifth 16-bit word of the record, read back as leaf 8 / 2 = 4. The byte at
    // offset 12 comes back as 8-bit leaf 0.
    putLe16(v.arpeggioPart, 8, 8200);
    v.arpeggioPart[12] = 1;
    v.insertion[0] = 1;              // insertion connect type
    putLe16(v.insertion, 80 + 0, 2); // block A: "Control Delay" 2/48
    putLe16(v.insertion, 80 + 2, 48);
    // Block A starts at 80 and block B at 124, 44 bytes apart. Within a block, 16-bit leaf n
    // stands at offset 2 x n, so leaf 5 is at 10.
    putLe16(v.insertion, 80 + 10, 1000); // block A parameter 1 (leaf 5)
    putLe16(v.insertion, 124 + 0, 2);    // block B: "Delay LR" 2/64
    putLe16(v.insertion, 124 + 2, 64);
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, sibling(v.bytes(), target));
    readBack(target);
    EXPECT_EQ("Warm Pad", name());
    EXPECT_EQ(0, voiceType());
    EXPECT_EQ(3, get(voice().common.param8, 0));
    EXPECT_EQ(1, get(voice().common.param8, 1));
    EXPECT_EQ(1, get(voice().common.param8, 4));
    EXPECT_EQ(2, get(voice().common.param8, 22));
    for (unsigned short i = 0; i < 2; ++i)
    {
        EXPECT_EQ(1, get(element(i).param8, 0)) << i;
        EXPECT_EQ(0, get(element(i).param8, 1)) << i;
        EXPECT_EQ(100 + i, get(element(i).param16, 0)) << i;
        EXPECT_EQ(100, get(element(i).param8, 33)) << i;
        // No byte of the source element is 64, so this value is not a plain copy. From leaf 51 on,
        // the source holds a leaf one byte earlier than its number, as the break point test shows.
        EXPECT_EQ(64, get(element(i).param8, 50)) << i;
    }
    EXPECT_EQ(1, get(core.multi()->reverb.param16, CMA::EffectLeaf_Msb));
    EXPECT_EQ(16, get(core.multi()->reverb.param16, CMA::EffectLeaf_Lsb));
    EXPECT_EQ(90, get(core.multi()->reverb.param8, 0));
    for (unsigned short leaf = 0; leaf < 7; ++leaf)
        EXPECT_EQ(v.eq[leaf], get(core.multi()->part(0)->eq.param8, leaf)) << leaf;
    for (unsigned short leaf = 0; leaf < 7; ++leaf)
        EXPECT_EQ(v.arpeggioCommon[leaf], get(arpeggio().common.param8, leaf)) << leaf;
    EXPECT_EQ(140, get(arpeggio().common.param16, 0));
    EXPECT_EQ(1, get(arpeggio().part(0).param8, 0));
    EXPECT_EQ(0, get(arpeggio().part(0).param8, 36));
    EXPECT_EQ(6200, get(arpeggio().part(0).param16, 0));
    EXPECT_EQ(8200, get(arpeggio().part(0).param16, 4));
    EXPECT_EQ(1, get(voice().insertion.param8, 0));
    EXPECT_EQ(2, get(voice().insertion.block(0)->param16, CMA::EffectLeaf_Msb));
    EXPECT_EQ(48, get(voice().insertion.block(0)->param16, CMA::EffectLeaf_Lsb));
    EXPECT_EQ(1000, get(voice().insertion.block(0)->param16, CMA::EffectLeaf_FirstParameter));
    EXPECT_EQ(2, get(voice().insertion.block(1)->param16, CMA::EffectLeaf_Msb));
    EXPECT_EQ(64, get(voice().insertion.block(1)->param16, CMA::EffectLeaf_Lsb));
}

TEST_F(VoiceConversion, SiblingCategoriesFallBackOnTheSecondPair)
{
    struct Case
    {
        unsigned char main, sub, main2, sub2, expectedMain, expectedSub;
    };
    // A first main category of 16 or 20 is passed over for the second pair: 20/0 with 5/2 gives
    // 5/2. When the second main category is 16 as well, the result is 17/0 and the sub category 3
    // is lost. A usable first pair wins, so 3/1 with 7/7 stays 3/1.
    const Case cases[] = {
        {16, 3, 16, 0, 17, 0}, {20, 0, 5, 2, 5, 2}, {3, 1, 7, 7, 3, 1}, {16, 0, 15, 2, 15, 2}};
    for (const Case& c : cases)
    {
        SiblingVoice v;
        v.common[28] = c.main;
        v.common[29] = c.sub;
        v.common[30] = c.main2;
        v.common[31] = c.sub2;
        ContSrv::Data target;
        ASSERT_EQ(ContSrv::ContRes_Success, sibling(v.bytes(), target));
        readBack(target);
        EXPECT_EQ(c.expectedMain, get(voice().common.param8, 0)) << int(c.main) << "/" << int(c.sub);
        EXPECT_EQ(c.expectedSub, get(voice().common.param8, 1)) << int(c.main) << "/" << int(c.sub);
    }
}

TEST_F(VoiceConversion, SiblingVoiceWithNineElementsIsADrumVoice)
{
    // Nine elements are set both in the common's byte 50 and in the count word, which makes this a
    // drum voice of type 1.
    SiblingVoice v(9);
    v.elements[0][21] = 8; // drum output select 8 is kept
    v.elements[1][21] = 12;
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, sibling(v.bytes(), target));
    readBack(target);
    EXPECT_EQ(1, voiceType());
    EXPECT_EQ(9, get(voice().common.param8, 22));
    EXPECT_EQ(8, get(element(0).param8, 21));
    // Output select 12 is not carried over and becomes 0, the same mapping that
    // getOutputSelectNumber gives.
    EXPECT_EQ(0, get(element(1).param8, 21));
    EXPECT_EQ(100, get(element(0).param8, 33));
}

TEST_F(VoiceConversion, SiblingUserWaveformSwitchesTheElementOffOnWaveform1)
{
    SiblingVoice v;
    // The converter has no content server, so the user waveform cannot be held. The element stays
    // in the voice, switched off and on preset waveform 1, and its neighbour keeps waveform 101.
    v.elements[0][1] = 1; // user bank
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, sibling(v.bytes(), target));
    readBack(target);
    EXPECT_EQ(0, get(element(0).param8, 0));
    EXPECT_EQ(1, get(element(0).param16, 0));
    EXPECT_EQ(1, get(element(1).param8, 0));
    EXPECT_EQ(101, get(element(1).param16, 0));
}

TEST_F(VoiceConversion, SiblingBreakPointsKeepTheirStoredOrder)
{
    SiblingVoice v;
    // Falling values make a reordering visible: sorting them upwards would turn 90, 60, 40, 20
    // around.
    const unsigned char level[4] = {90, 60, 40, 20};
    const unsigned char filter[4] = {100, 50, 30, 10};
    for (int i = 0; i < 4; ++i)
    {
        v.elements[0][50 + i] = level[i];   // leaves 51-54 at offset k - 1
        v.elements[0][108 + i] = filter[i]; // leaves 109-112
    }
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, sibling(v.bytes(), target));
    readBack(target);
    for (unsigned short i = 0; i < 4; ++i)
    {
        EXPECT_EQ(level[i], get(element(0).param8, static_cast<unsigned short>(51 + i)));
        EXPECT_EQ(filter[i], get(element(0).param8, static_cast<unsigned short>(109 + i)));
    }
}

// The rack model's codes 1 and 2 come out unchanged, while getFerruleKnobFunctionNumber turns 1
// into 2 and 2 into 0. Sending a rack voice through the plain sibling conversion would therefore
// give other knob functions.
TEST_F(VoiceConversion, RackModelKnobFunctionsAreRenumbered)
{
    for (const auto& [rack, expected] :
         std::vector<std::pair<unsigned char, unsigned char>>{{1, 1}, {2, 2}, {0, 0}})
    {
        SiblingVoice v;
        v.common[32] = rack;
        ContSrv::Data target;
        ASSERT_EQ(ContSrv::ContRes_Success, sibling(v.bytes(), target, true));
        readBack(target);
        EXPECT_EQ(expected, get(voice().common.param8, 4)) << int(rack);
    }
}

TEST_F(VoiceConversion, SiblingVoiceWithoutElementsStillHasEveryOtherRecord)
{
    SiblingVoice v(0);
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, sibling(v.bytes(), target));
    const std::vector<long long> layout = layoutOf(target);
    // Four records, the count word and three closing records remain when there are no elements.
    ASSERT_EQ(8u, layout.size());
    EXPECT_EQ(0, layout[4]);
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 7u})
        EXPECT_GT(layout[i], 0) << i;
    readBack(target);
}

// One way to damage a good voice. The function gets the voice and its finished bytes: it can cut
// the bytes directly, or change the voice and build them again. It has to be a lambda without
// captures, since it is held as a plain function pointer.
struct SiblingFault
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    unsigned int result;
    void (*damage)(SiblingVoice&, Bytes&);
};

// Two kinds of refusal: a missing or incomplete size or count word is a read error, while a record
// with a wrong size or too few bytes is a bad format. The records before the count take 128 + 172
// + 52 + 52 = 404 bytes, so 2 more leave half a count. Cutting 52 bytes from the end removes the
// last record together with its size word.
const SiblingFault kSiblingFaults[] = {
    {"EmptySource", ContSrv::ContRes_ReadError, [](SiblingVoice&, Bytes& b) { b.clear(); }},
    {"CommonOfAnotherSize", ContSrv::ContRes_BadFileFormat,
     [](SiblingVoice& v, Bytes& b)
     {
         v.common.resize(123);
         b = v.bytes();
     }},
    {"CommonCutShort", ContSrv::ContRes_BadFileFormat, [](SiblingVoice&, Bytes& b) { b.resize(4 + 100); }},
    {"NoElementCount", ContSrv::ContRes_ReadError,
     [](SiblingVoice&, Bytes& b) { b.resize(4 + 124 + 4 + 168 + 4 + 48 + 4 + 48 + 2); }},
    {"NineElementsInANormalVoice", ContSrv::ContRes_BadFileFormat,
     [](SiblingVoice& v, Bytes& b)
     {
         // The common still says 2 elements, which is a normal voice, so a count word of 9
         // contradicts it.
         v.count = 9;
         b = v.bytes();
     }},
    {"HugeElementCount", ContSrv::ContRes_BadFileFormat,
     [](SiblingVoice& v, Bytes& b)
     {
         // Fits the long long member as a positive number, so bytes() writes it as 0xFFFFFFFF
         // instead of taking it for the "use the real count" marker.
         v.count = 0xFFFFFFFF;
         b = v.bytes();
     }},
    {"ElementCutShort", ContSrv::ContRes_BadFileFormat,
     [](SiblingVoice&, Bytes& b) { b.resize(4 + 124 + 4 + 168 + 4 + 48 + 4 + 48 + 4 + 4 + 139); }},
    {"ArpeggioPartMissing", ContSrv::ContRes_ReadError,
     [](SiblingVoice&, Bytes& b) { b.resize(b.size() - 52); }},
};

// Needs no scratch models, because a refused voice is not read back. The event service is again
// prepared in the first member's initialiser, before the manager and converter.
class SiblingFaults : public ::testing::TestWithParam<SiblingFault>
{
protected:
    int environment = (prepareEventService(), 0);
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    ContSrv::ContentConverter converter{&manager, nullptr, CMA::SystemModelSpec{0, 2, 2, 8, 3}};
};

TEST_P(SiblingFaults, DamagedVoicesAreRefused)
{
    SiblingVoice v;
    Bytes bytes = v.bytes();
    // Called after the bytes are built. A case that changes the voice must assign new bytes
    // itself, or the change would have no effect.
    GetParam().damage(v, bytes);
    auto source = dataOf(bytes);
    ContSrv::Data target;
    EXPECT_EQ(GetParam().result, converter.convertVoiceForFerrule(*source, target));
}

INSTANTIATE_TEST_SUITE_P(Sibling, SiblingFaults, ::testing::ValuesIn(kSiblingFaults),
                         [](const ::testing::TestParamInfo<SiblingFault>& info) { return info.param.name; });

TEST_F(VoiceConversion, DrumVoiceOfMoreThan73KeysIsRefused)
{
    SiblingVoice v(9);
    v.count = 74;
    ContSrv::Data target;
    EXPECT_EQ(ContSrv::ContRes_BadFileFormat, sibling(v.bytes(), target));
    v.count = 73;
    // Fills up with copies of the first element so that the 73 announced records are there. The
    // common's byte 50 still says 9 and the voice converts, so that byte is not held against the
    // exact count of a drum voice.
    v.elements.resize(73, v.elements[0]);
    ContSrv::Data whole;
    EXPECT_EQ(ContSrv::ContRes_Success, sibling(v.bytes(), whole));
}

// The three sources fail in the common: two bytes are too few for a size word, 123 is a wrong size
// even with enough bytes behind it, and 40 - 4 = 36 bytes are too few for the announced 124. The
// codes match those of the plain sibling conversion.
TEST_F(VoiceConversion, RackModelSourceWithoutAWholeCommonIsRefused)
{
    ContSrv::Data target;
    EXPECT_EQ(ContSrv::ContRes_ReadError, sibling(Bytes{0, 0}, target, true));
    Bytes wrong;
    putBe32(wrong, 123);
    wrong.resize(200);
    EXPECT_EQ(ContSrv::ContRes_BadFileFormat, sibling(wrong, target, true));
    Bytes cut;
    putBe32(cut, 124);
    cut.resize(40);
    EXPECT_EQ(ContSrv::ContRes_BadFileFormat, sibling(cut, target, true));
}

// ---- Older family
// --------------------------------------------------------------------------------------------

TEST_F(VoiceConversion, OlderNormalVoiceReadsBackWithEightElements)
{
    Bytes b = olderVoice();
    putText(b, 0, "AB/C:D    ");
    b[176] = 2; // insertion A: "Delay LR Stereo", becomes "Control Delay" with its defaults
    b[177] = 72;
    // The insertion blocks are 34 bytes long, so the type bytes of block B stand at 176 + 34 =
    // 210.
    b[210] = 4; // insertion B: becomes "Thru"
    b[211] = 1;
    auto source = dataOf(b);
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, converter.convertNormalVoiceForBrindle(*source, target));
    const std::vector<long long> layout = layoutOf(target);
    // 16 words are the 8 fixed entries plus 8 elements. The older voice has four elements; the
    // other four are added switched off.
    ASSERT_EQ(16u, layout.size());
    EXPECT_EQ(-8, layout[4]);
    readBack(target);
    EXPECT_EQ("AB_C_D", name());
    EXPECT_EQ(0, voiceType());
    EXPECT_EQ(8, get(voice().common.param8, 22));
    // Category 5/1 is this model's 4/0.
    EXPECT_EQ(4, get(voice().common.param8, 0));
    EXPECT_EQ(0, get(voice().common.param8, 1));
    for (unsigned short i = 0; i < 8; ++i)
    {
        EXPECT_EQ(i < 4 ? 1 : 0, get(element(i).param8, 0)) << i;
        if (i < 4)
        {
            EXPECT_EQ(i, get(element(i).param8, 2)) << i;
            // The converted waveform number: 3 in the older list is 26 in this model's list.
            EXPECT_EQ(26, get(element(i).param16, 0)) << i;
        }
    }
    // Older reverb 1/0 is "Vantor Hall" 1/2; older chorus 5/16 "Vantor Chorus" 3/32.
    EXPECT_EQ(1, get(core.multi()->reverb.param16, CMA::EffectLeaf_Msb));
    EXPECT_EQ(2, get(core.multi()->reverb.param16, CMA::EffectLeaf_Lsb));
    EXPECT_EQ(3, get(core.multi()->chorus.param16, CMA::EffectLeaf_Msb));
    EXPECT_EQ(32, get(core.multi()->chorus.param16, CMA::EffectLeaf_Lsb));
    CMA::BlockNode& a = *voice().insertion.block(0);
    EXPECT_EQ(2, get(a.param16, CMA::EffectLeaf_Msb));
    EXPECT_EQ(48, get(a.param16, CMA::EffectLeaf_Lsb));
    EXPECT_EQ(1858, get(a.param16, CMA::EffectLeaf_FirstParameter));
    EXPECT_EQ(27, get(a.param16, CMA::EffectLeaf_FirstParameter + 1));
    CMA::BlockNode& b2 = *voice().insertion.block(1);
    EXPECT_EQ(0, get(b2.param16, CMA::EffectLeaf_Msb));
    EXPECT_EQ(0, get(b2.param16, CMA::EffectLeaf_Lsb));
    // The conversion rewrote the older type bytes in place.
    EXPECT_EQ(48, source->payloadBytes()[177]);
}

TEST_F(VoiceConversion, OlderWaveformsMapOrSwitchTheElementOff)
{
    struct Case
    {
        unsigned char bank;
        unsigned short wave;
        unsigned char expectedSwitch;
        unsigned short expectedWave;
    };
    // Preset 3 -> 26 and preset 1935 -> 2763 (known rows); preset 1936 lies beyond the older list; a user
    // waveform cannot be held here.
    const Case cases[4] = {{0, 3, 1, 26}, {0, 1935, 1, 2763}, {0, 1936, 0, 1}, {1, 5, 0, 1}};
    Bytes b = olderVoice();
    for (std::size_t i = 0; i < 4; ++i)
    {
        const std::size_t at = ElementsAt + i * 159;
        b[at + 1] = cases[i].bank;
        // 1935 = 15 x 128 + 15, so the last known row is stored as 15, 15.
        putWord(b, at + 3, cases[i].wave);
    }
    auto source = dataOf(b);
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, converter.convertNormalVoiceForBrindle(*source, target));
    readBack(target);
    for (unsigned short i = 0; i < 4; ++i)
    {
        EXPECT_EQ(cases[i].expectedSwitch, get(element(i).param8, 0)) << i;
        EXPECT_EQ(cases[i].expectedWave, get(element(i).param16, 0)) << i;
        // The bank reads 0 for element 3 too, although its source says 1: an element that loses
        // its waveform is moved to the preset bank as well.
        EXPECT_EQ(0, get(element(i).param8, 1)) << i;
    }
}

TEST(OlderWaveform, UserWaveformsAreKeptWhereTheServerHoldsTwoOrMore)
{
    unsigned char bank = 1;
    unsigned char elementSwitch = 1;
    // Bank and switch are passed by reference and changed by the call. With two user waveforms,
    // number 5 is kept as 6 and both stay 1. The second call starts from these values, and with
    // one waveform it returns 1 and clears both.
    EXPECT_EQ(6, ContSrv::getBrindleVoiceElementWaveNumber(bank, elementSwitch, 0, 5, 2));
    EXPECT_EQ(1, bank);
    EXPECT_EQ(1, elementSwitch);
    EXPECT_EQ(1, ContSrv::getBrindleVoiceElementWaveNumber(bank, elementSwitch, 0, 5, 1));
    EXPECT_EQ(0, bank);
    EXPECT_EQ(0, elementSwitch);
}

TEST_F(VoiceConversion, FilterEnvelopeSegmentsBetweenEqualLevelsTakeNoTime)
{
    Bytes b = olderVoice();
    // The times 30, 40 and 50 join levels of 10 and 10, so they drop to 0 when T0 is 0. Element 1
    // differs in T0 = 1 and keeps its times. The last level, 20, does not save them in element 0.
    const unsigned char levels[5] = {10, 10, 10, 10, 20};
    for (std::size_t i = 0; i < 2; ++i)
    {
        const std::size_t at = ElementsAt + i * 159;
        b[at + 103] = static_cast<unsigned char>(i); // T0: 0 for element 0, 1 for element 1
        b[at + 104] = 30;
        b[at + 105] = 40;
        b[at + 106] = 50;
        for (std::size_t l = 0; l < 5; ++l)
            b[at + 109 + 2 * l] = levels[l]; // pairs 108..117
    }
    auto source = dataOf(b);
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, converter.convertNormalVoiceForBrindle(*source, target));
    readBack(target);
    const unsigned char changed[4] = {0, 0, 0, 0};
    const unsigned char kept[4] = {1, 30, 40, 50};
    for (unsigned short t = 0; t < 4; ++t)
    {
        EXPECT_EQ(changed[t], get(element(0).param8, static_cast<unsigned short>(92 + t))) << t;
        EXPECT_EQ(kept[t], get(element(1).param8, static_cast<unsigned short>(92 + t))) << t;
    }
    EXPECT_EQ(20, get(element(0).param8, 101));
}

TEST_F(VoiceConversion, OlderArpeggioTypesAndTheCurrentSlot)
{
    Bytes b = olderVoice();
    // The current type is matched against the slots by its stored word. 1786 stands in the third
    // slot, so the slot leaf becomes 2, counted from 0.
    putWord(b, 20, 1786); // current type: the third slot
    b[42] = 64;           // slot 1: user arpeggio (64, 5) = 8197
    b[43] = 5;
    b[44] = 70; // slot 2: (70, 0) is no arpeggio
    b[45] = 0;
    putWord(b, 46, 1786); // slot 3: preset 1786 -> 6463
    putWord(b, 48, 1);    // slot 4: preset 1 -> 6127
    putWord(b, 50, 2);    // slot 5: preset 2 -> 6129
    putWord(b, 40, 120);  // tempo
    auto source = dataOf(b);
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, converter.convertNormalVoiceForBrindle(*source, target));
    readBack(target);
    EXPECT_EQ(2, get(arpeggio().common.param8, 6));
    EXPECT_EQ(1, get(arpeggio().common.param8, 0));
    EXPECT_EQ(120, get(arpeggio().common.param16, 0));
    // Slot 2 has no valid arpeggio and gives 0, but it keeps its place, so the slots behind it do
    // not move up.
    const unsigned short expected[5] = {8197, 0, 6463, 6127, 6129};
    for (unsigned short s = 0; s < 5; ++s)
        EXPECT_EQ(expected[s], get(arpeggio().part(0).param16, s)) << s;
}

TEST_F(VoiceConversion, CurrentArpeggioTypeInNoSlotReplacesTheFirst)
{
    Bytes b = olderVoice();
    // Type 2 is in none of the slots: the first holds 1 and the others 0. The first slot is
    // overwritten with it, so 6129 is expected there and not 6127, and the slot leaf points to 0.
    putWord(b, 20, 2);
    putWord(b, 42, 1);
    auto source = dataOf(b);
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, converter.convertNormalVoiceForBrindle(*source, target));
    readBack(target);
    EXPECT_EQ(0, get(arpeggio().common.param8, 6));
    EXPECT_EQ(6129, get(arpeggio().part(0).param16, 0));
    // The replacement is made in the source itself: bytes 42 and 43 change from 0, 1 to 0, 2.
    EXPECT_EQ(0, source->payloadBytes()[42]);
    EXPECT_EQ(2, source->payloadBytes()[43]);
}

TEST(OlderValueMaps, ArpeggioTypeWords)
{
    // A user type keeps the value of its two 7-bit halves: 64 x 128 + 5 = 8197 and 65 x 128 + 127
    // = 8447. Preset words are looked up, so 13 x 128 + 122 = 1786 gives 6463. A word that is
    // neither, such as 70 x 128, gives 0.
    EXPECT_EQ(8197, ContSrv::getArpeggioTypeNumber(64, 5));
    EXPECT_EQ(8447, ContSrv::getArpeggioTypeNumber(65, 127));
    EXPECT_EQ(0, ContSrv::getArpeggioTypeNumber(70, 0));
    EXPECT_EQ(0, ContSrv::getArpeggioTypeNumber(14, 0)); // 1792: beyond the preset list
    EXPECT_EQ(6126, ContSrv::getArpeggioTypeNumber(0, 0));
    EXPECT_EQ(6463, ContSrv::getArpeggioTypeNumber(13, 122));
}

TEST(OlderValueMaps, OutputSelectKnobAndControllerDestination)
{
    // The rows probe the edges of two gaps, 9 to 15 and 66 to 79, whose values become 0. Their
    // neighbours 8, 16, 65 and 80 pass unchanged.
    const std::vector<std::pair<unsigned char, unsigned char>> outputs = {
        {8, 8}, {9, 0}, {12, 0}, {15, 0}, {16, 16}, {65, 65}, {66, 0}, {70, 0}, {79, 0}, {80, 80}};
    for (const auto& [value, expected] : outputs)
        EXPECT_EQ(expected, ContSrv::getOutputSelectNumber(value)) << int(value);
    // The position in each table is the older code and the entry the expected function, so code 3
    // gives 2 in the first table and 3 in the second.
    const unsigned char knobs[9] = {0, 1, 0, 2, 3, 0, 0, 0, 0};
    for (unsigned char code = 0; code < 9; ++code)
        EXPECT_EQ(knobs[code], ContSrv::getBrindleKnobFunctionNumber(code)) << int(code);
    const unsigned char sibling[8] = {0, 2, 0, 3, 3, 0, 1, 0};
    for (unsigned char code = 0; code < 8; ++code)
        EXPECT_EQ(sibling[code], ContSrv::getFerruleKnobFunctionNumber(code)) << int(code);
    // The rows mark the ends of three shifted ranges: 1 to 3 add 64, 4 to 35 subtract 3, and 36 to
    // 68 add 32. 0, 69 and 127 stay as they are. The last row shows that the top bit is ignored:
    // 128 + 4 maps as 4 does, to 1.
    const std::vector<std::pair<unsigned char, unsigned char>> destinations = {
        {0, 0}, {1, 65}, {3, 67}, {4, 1}, {35, 32}, {36, 68}, {68, 100}, {69, 69}, {127, 127}, {128 + 4, 1}};
    for (const auto& [older, expected] : destinations)
        EXPECT_EQ(expected, ContSrv::getControllerDestination(0, older)) << int(older);
}

TEST_F(VoiceConversion, OlderEffectStructuresSetTheirNodes)
{
    CMA::MultiParameterModel& multi = *core.multi();
    // Insertion "Control Delay" (2/48): parameters as 7-bit pairs, 1000 = (7, 104).
    Bytes insertion(34);
    insertion[0] = 2;
    insertion[1] = 48;
    const unsigned short parameters[11] = {1000, 20, 100, 5, 0, 30, 60, 40, 70, 90, 1};
    // The two type bytes come first, so parameter k starts at 2 + 2 x k; eleven of them end at
    // byte 24 of 34.
    for (std::size_t k = 0; k < 11; ++k)
        putWord(insertion, 2 + 2 * k, parameters[k]);
    ContSrv::setModelInsertion(*multi.adInsertion.block(0), ContSrv::brindle_insertion_t{insertion.data()});
    CMA::BlockNode& block = *multi.adInsertion.block(0);
    EXPECT_EQ(2, get(block.param16, CMA::EffectLeaf_Msb));
    EXPECT_EQ(48, get(block.param16, CMA::EffectLeaf_Lsb));
    EXPECT_EQ(0, get(block.param16, CMA::EffectLeaf_Preset));
    for (unsigned short k = 0; k < 11; ++k)
        EXPECT_EQ(parameters[k],
                  get(block.param16, static_cast<unsigned short>(CMA::EffectLeaf_FirstParameter + k)))
            << k;

    Bytes reverb(36);
    reverb[0] = 1;
    reverb[1] = 16;
    // Reverb, chorus and master effect keep single bytes from offset 34 on, behind the type and
    // parameter pairs: two for reverb, three for chorus and one for the master effect.
    reverb[34] = 90;
    reverb[35] = 70;
    ContSrv::setModelReverb(multi.reverb, ContSrv::brindle_reverb_t{reverb.data()});
    EXPECT_EQ(1, get(multi.reverb.param16, CMA::EffectLeaf_Msb));
    EXPECT_EQ(16, get(multi.reverb.param16, CMA::EffectLeaf_Lsb));
    EXPECT_EQ(90, get(multi.reverb.param8, 0));
    EXPECT_EQ(70, get(multi.reverb.param8, 1));

    Bytes chorus(37);
    chorus[0] = 3;
    chorus[1] = 32;
    chorus[34] = 80;
    chorus[35] = 60;
    chorus[36] = 50;
    ContSrv::setModelChorus(multi.chorus, ContSrv::brindle_chorus_t{chorus.data()});
    EXPECT_EQ(3, get(multi.chorus.param16, CMA::EffectLeaf_Msb));
    EXPECT_EQ(32, get(multi.chorus.param16, CMA::EffectLeaf_Lsb));
    for (unsigned short leaf = 0; leaf < 3; ++leaf)
        EXPECT_EQ(chorus[34 + leaf], get(multi.chorus.param8, leaf)) << leaf;

    Bytes master(35);
    master[34] = 1;
    ContSrv::setModelMasterEffect(multi.masterEffect, ContSrv::brindle_master_effect_t{master.data()});
    EXPECT_EQ(1, get(multi.masterEffect.param8, 0));
    // The model still holds the 1 from the call before, so reading 0 now proves that the setter
    // also switches the effect off.
    master[34] = 0;
    ContSrv::setModelMasterEffect(multi.masterEffect, ContSrv::brindle_master_effect_t{master.data()});
    EXPECT_EQ(0, get(multi.masterEffect.param8, 0));
}

// The single model has an extra byte at 29, which moves the level to 30, and another at 60, which
// moves the coarse tune from 59 to 61. Reading it with the normal layout would take the switch for
// the level.
TEST_F(VoiceConversion, SingleModelElementsReadTheirExtraBytes)
{
    Bytes brindle = olderVoice();
    Bytes wendle = olderVoice(SingleSize);
    brindle[ElementsAt + 29] = 77; // "Element Level"
    wendle[ElementsAt + 29] = 1;   // "Half Damper Switch"
    wendle[ElementsAt + 30] = 77;  // "Element Level"
    wendle[ElementsAt + 60] = 50;  // "AEG Sustain Time"
    wendle[ElementsAt + 61] = 70;  // "Coarse Tune"
    brindle[ElementsAt + 59] = 70;

    auto brindleSource = dataOf(brindle);
    ContSrv::Data brindleTarget;
    ASSERT_EQ(ContSrv::ContRes_Success,
              converter.convertNormalVoiceForBrindle(*brindleSource, brindleTarget));
    readBack(brindleTarget);
    EXPECT_EQ(0, get(element(0).param8, 32));
    EXPECT_EQ(77, get(element(0).param8, 33));
    // The normal voice has no byte for this leaf, so the conversion supplies 127; the single
    // model's own value 50 arrives below.
    EXPECT_EQ(127, get(element(0).param8, 40));
    EXPECT_EQ(70, get(element(0).param8, 60));

    auto wendleSource = dataOf(wendle);
    ContSrv::Data wendleTarget;
    ASSERT_EQ(ContSrv::ContRes_Success, converter.convertNormalVoiceForWendle(*wendleSource, wendleTarget));
    readBack(wendleTarget);
    EXPECT_EQ(1, get(element(0).param8, 32));
    EXPECT_EQ(77, get(element(0).param8, 33));
    EXPECT_EQ(50, get(element(0).param8, 40));
    EXPECT_EQ(70, get(element(0).param8, 60));
}

TEST_F(VoiceConversion, OlderDrumVoiceKeysWithoutWaveformAreSwitchedOff)
{
    Bytes b = olderDrum();
    // Bank 1 names a user waveform, which cannot be held here, so the key is switched off on
    // waveform 1.
    b[KeysAt + 1] = 1; // key 0: no waveform
    // The output select of a key is at offset 18. Key 1 keeps its 8, while the 12 of key 2 falls
    // back to 0.
    b[KeysAt + 50 + 18] = 8;
    b[KeysAt + 100 + 18] = 12;
    auto source = dataOf(b);
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, converter.convertDrumVoiceForBrindle(*source, target));
    EXPECT_EQ(-73, layoutOf(target)[4]);
    readBack(target);
    EXPECT_EQ(1, voiceType());
    EXPECT_EQ(0, get(element(0).param8, 0));
    EXPECT_EQ(1, get(element(0).param16, 0));
    EXPECT_EQ(1, get(element(1).param8, 0));
    EXPECT_EQ(26, get(element(1).param16, 0));
    EXPECT_EQ(8, get(element(1).param8, 21));
    EXPECT_EQ(0, get(element(2).param8, 21));
    EXPECT_EQ(1, get(element(72).param8, 0));
}

// The number and colon in front of the name are dropped. The voice has eight element records but
// an element number of 1, and the other seven are switched off. Waveform 5 is stored as it is,
// without the lookup that older preset waveforms go through.
TEST_F(VoiceConversion, SampleVoiceIsNamedAfterItsWaveform)
{
    auto source = dataOf(sampleVoice(5, "12:Piano"));
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, converter.convertSampleVoiceForBrindle(*source, target));
    EXPECT_EQ(-8, layoutOf(target)[4]);
    readBack(target);
    EXPECT_EQ("Piano", name());
    EXPECT_EQ(1, get(voice().common.param8, 22));
    EXPECT_EQ(5, get(element(0).param16, 0));
    // "Wave Select" is set to 1 (user), but this model's leaf holds only 0 (preset): its range keeps it at 0.
    EXPECT_EQ(0, get(element(0).param8, 1));
    EXPECT_EQ(0, get(element(0).param8, 20));
    for (unsigned short i = 1; i < 8; ++i)
        EXPECT_EQ(0, get(element(i).param8, 0)) << i;

    auto unnamed = dataOf(sampleVoice(7, "Strings Section Long Name"));
    ContSrv::Data second;
    ASSERT_EQ(ContSrv::ContRes_Success, converter.convertSampleVoiceForBrindle(*unnamed, second));
    readBack(second);
    // Without a prefix the name is kept from its start and cut after 20 characters, which removes
    // " Name".
    EXPECT_EQ("Strings Section Long", name());
}

TEST_F(VoiceConversion, OlderSourcesShorterThanTheirStructureAreRefused)
{
    struct Case
    {
        std::size_t size;
        unsigned int (ContSrv::ContentConverter::*convert)(ContSrv::Data&, ContSrv::Data&);
    };
    const Case cases[] = {{NormalSize, &ContSrv::ContentConverter::convertNormalVoiceForBrindle},
                          {SingleSize, &ContSrv::ContentConverter::convertNormalVoiceForWendle},
                          {DrumSize, &ContSrv::ContentConverter::convertDrumVoiceForBrindle}};
    for (const Case& c : cases)
    {
        // One byte too few is refused, and the empty target shows that this happens before
        // anything is written. The whole source is zero-filled and still converts, so the length
        // is what decides here.
        auto cut = dataOf(Bytes(c.size - 1));
        ContSrv::Data target;
        EXPECT_EQ(ContSrv::ContRes_BadFileFormat, (converter.*c.convert)(*cut, target)) << c.size;
        EXPECT_EQ(0u, target.payloadSize());
        auto whole = dataOf(Bytes(c.size));
        ContSrv::Data converted;
        EXPECT_EQ(ContSrv::ContRes_Success, (converter.*c.convert)(*whole, converted)) << c.size;
    }
    // The three cuts leave no waveform number, a number without a name length, and three of the
    // length's four bytes. A sample voice has no fixed size to compare with, and the answer is a
    // read error instead of a bad format.
    for (const Bytes& cut : {Bytes{}, Bytes{0, 5}, Bytes{0, 5, 0, 0, 0}})
    {
        auto source = dataOf(cut);
        ContSrv::Data target;
        EXPECT_EQ(ContSrv::ContRes_ReadError, converter.convertSampleVoiceForBrindle(*source, target));
    }
}

} // namespace voice_conversion_test
