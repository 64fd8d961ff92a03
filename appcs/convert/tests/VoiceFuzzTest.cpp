/*
 * Feeds valid, truncated, mutated and random voice data to the converter's entry points and checks
 * that each call returns one of the accepted result codes. The builders produce one valid source
 * per target, and the parameterised test picks a target by index and derives its damaged inputs
 * from that source. One converter serves all calls within a test, so state left by a bad input
 * would carry into the next call. Fixed seeds make every run use the same inputs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "../../../content/contsrv/tests/ServerTestSupport.h"
#include "cma/SystemModel.h"
#include "contsrv/Data.h"
#include "contsrv/Result.h"
#include "convert/ContentConverter.h"
#include "evtsrv/EventPortManager.h"

namespace voice_fuzz_test
{

namespace
{

using Bytes = std::vector<unsigned char>;
using Entry = unsigned int (ContSrv::ContentConverter::*)(ContSrv::Data&, ContSrv::Data&);

using ContSrvTest::prepareEventService;

void putBe32(Bytes& b, unsigned int v)
{
    // Shifts of 24, 16, 8 and 0 put the high byte first: 124 becomes 00 00 00 7C.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (24 - 8 * i)));
}

// A well-formed sibling voice with `elements` elements (above 8: a drum voice).
Bytes siblingVoice(unsigned int elements)
{
    Bytes out;
    auto record = [&out](unsigned int size, unsigned char fill)
    {
        putBe32(out, size);
        out.insert(out.end(), size, fill);
    };
    putBe32(out, 124);
    Bytes common(124, 0x41);
    common[20] = 0;
    // The element count is stored here and again as a word ahead of the element records. Both come
    // from the same argument, but this copy is one byte wide, so they agree only up to 255.
    common[50] = static_cast<unsigned char>(elements);
    out.insert(out.end(), common.begin(), common.end());
    record(168, 3);
    record(48, 4);
    record(48, 5);
    putBe32(out, elements);
    for (unsigned int i = 0; i < elements; ++i)
        record(140, static_cast<unsigned char>(i));
    record(8, 6);
    record(12, 7);
    record(48, 8);
    return out;
}

Bytes sampleVoice()
{
    Bytes b = {0, 5};
    // The length counts the terminating zero: eight characters of "12:Piano" plus one. The whole
    // source is 15 bytes.
    putBe32(b, 9);
    for (char c : std::string("12:Piano"))
        b.push_back(static_cast<unsigned char>(c));
    b.push_back(0);
    return b;
}

struct Target
{
    const char* name;
    Entry entry;
    Bytes valid;
};

// Every voice entry point with a source it converts.
std::vector<Target> targets()
{
    // Rebuilt from the same seed on each call, and the braced list below is evaluated in order, so
    // the noise entries are identical every time. Reordering them changes their bytes.
    std::mt19937 random(7);
    auto noise = [&random](std::size_t size)
    {
        Bytes b(size);
        for (auto& byte : b)
            byte = static_cast<unsigned char>(random());
        return b;
    };
    return {
        {"Sibling", &ContSrv::ContentConverter::convertVoiceForFerrule, siblingVoice(4)},
        {"SiblingDrum", &ContSrv::ContentConverter::convertVoiceForFerrule, siblingVoice(20)},
        {"RackModel", &ContSrv::ContentConverter::convertVoiceForFerruleModule, siblingVoice(2)},
        {"OlderNormal", &ContSrv::ContentConverter::convertNormalVoiceForBrindle, noise(948)},
        {"SingleModel", &ContSrv::ContentConverter::convertNormalVoiceForWendle, noise(956)},
        {"OlderDrum", &ContSrv::ContentConverter::convertDrumVoiceForBrindle, noise(3915)},
        {"Sample", &ContSrv::ContentConverter::convertSampleVoiceForBrindle, sampleVoice()},
    };
}

const std::set<unsigned int> kAnswers = {ContSrv::ContRes_Success, ContSrv::ContRes_ReadError,
                                         ContSrv::ContRes_BadFileFormat};

// Converts `bytes` in a record of exactly that size, so that a read past the end is caught by the sanitizers.
unsigned int convert(ContSrv::ContentConverter& converter, Entry entry, const Bytes& bytes)
{
    auto source =
        std::make_unique<ContSrv::Data>(ContSrv::OpenMode_ReadWrite, static_cast<unsigned int>(bytes.size()));
    // The cut at step 0 is empty, and an empty vector's data() may be null, which memcpy must not
    // be given.
    if (!bytes.empty())
        std::memcpy(source->payloadBytes(), bytes.data(), bytes.size());
    ContSrv::Data target;
    return (converter.*entry)(*source, target);
}

class VoiceFuzz : public ::testing::TestWithParam<std::size_t>
{
protected:
    // Members initialise in declaration order, so the event service is prepared before the manager
    // is built, and the manager exists before the converter takes its address. Keep this order.
    int environment = (prepareEventService(), 0);
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    ContSrv::ContentConverter converter{&manager, nullptr, CMA::SystemModelSpec{0, 2, 2, 8, 3}};
};

} // namespace

TEST_P(VoiceFuzz, RandomTruncatedAndMutatedSourcesGiveAResultCode)
{
    const Target target = targets()[GetParam()];
    SCOPED_TRACE(target.name);
    // Stops here if the undamaged source fails, since the inputs derived from it would then prove
    // little.
    ASSERT_EQ(ContSrv::ContRes_Success, convert(converter, target.entry, target.valid));

    std::mt19937 random(static_cast<unsigned int>(GetParam()) + 1);
    // Truncated at 61 points spread over the source, the first and last bytes included.
    for (std::size_t step = 0; step <= 60; ++step)
    {
        // Multiplying before dividing spreads the cuts evenly. For the 15-byte sample, step 4
        // gives 1 and step 60 gives 15; short sources repeat some lengths.
        const std::size_t size = target.valid.size() * step / 60;
        const Bytes cut(target.valid.begin(), target.valid.begin() + static_cast<long>(size));
        const unsigned int result = convert(converter, target.entry, cut);
        // Success is accepted too, because a damaged source may still be convertible.
        EXPECT_TRUE(kAnswers.count(result)) << size << ": " << std::hex << result;
    }
    // Mutated: one to eight bytes replaced, size words included.
    for (int round = 0; round < 60; ++round)
    {
        Bytes mutated = target.valid;
        const int changes = 1 + static_cast<int>(random() % 8);
        // Positions may repeat, so fewer bytes than `changes` can end up different.
        for (int c = 0; c < changes; ++c)
            mutated[random() % mutated.size()] = static_cast<unsigned char>(random());
        const unsigned int result = convert(converter, target.entry, mutated);
        EXPECT_TRUE(kAnswers.count(result)) << round << ": " << std::hex << result;
    }
    // Random bytes of random lengths.
    for (int round = 0; round < 40; ++round)
    {
        // Lengths run from 0 to 63 bytes beyond the valid size, so oversized sources are covered
        // as well.
        Bytes noise(random() % (target.valid.size() + 64));
        for (auto& byte : noise)
            byte = static_cast<unsigned char>(random());
        const unsigned int result = convert(converter, target.entry, noise);
        EXPECT_TRUE(kAnswers.count(result)) << round << ": " << std::hex << result;
    }
    // The converter is still sound afterwards.
    EXPECT_EQ(ContSrv::ContRes_Success, convert(converter, target.entry, target.valid));
}

// The range end is exclusive, giving indices 0 to 6. It must match the number of entries in
// targets(), which is indexed without a bounds check. The names become test name suffixes, so they
// must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(EntryPoints, VoiceFuzz, ::testing::Range<std::size_t>(0, 7),
                         [](const ::testing::TestParamInfo<std::size_t>& info)
                         { return std::string(targets()[info.param].name); });

} // namespace voice_fuzz_test
