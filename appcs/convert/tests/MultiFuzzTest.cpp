// Damaged and random sources through every performance, multi, master and system entry point: each answers
// a result code and never reads or writes outside its source (run under ASan and UBSan).
#include <random>

#include "ConversionTestSupport.h"

namespace multi_fuzz_test
{

using namespace conversion_test_support;

using Entry = unsigned int (ContSrv::ContentConverter::*)(ContSrv::Data&, ContSrv::Data&);

// The size doubles as a selector: a nonzero olderSize is the length of a fixed payload, while 0
// sends the tests to siblingSeed for a source built from size-prefixed records.
struct EntryPoint
{
    const char* name;
    Entry entry;
    std::size_t olderSize; // 0 for the sibling forms
};

const EntryPoint kEntryPoints[] = {
    {"performance", &ContSrv::ContentConverter::convertPerformanceForBrindle, 787},
    {"older multi", &ContSrv::ContentConverter::convertMultiForBrindle, 1483},
    {"single-model multi", &ContSrv::ContentConverter::convertMultiForWendle, 1483},
    {"older master", &ContSrv::ContentConverter::convertMasterForBrindle, 83},
    {"single-model master", &ContSrv::ContentConverter::convertMasterForWendle, 83},
    {"older system", &ContSrv::ContentConverter::convertSystemForBrindle, 1556},
    {"Sennet system", &ContSrv::ContentConverter::convertSystemForSennet, 545},
    {"single-model system", &ContSrv::ContentConverter::convertSystemForWendle, 593},
    {"sibling multi", &ContSrv::ContentConverter::convertMultiForFerrule, 0},
    {"sibling performance", &ContSrv::ContentConverter::convertPerformanceForFerrule, 0},
    {"sibling master", &ContSrv::ContentConverter::convertMasterForFerrule, 0},
    {"sibling system", &ContSrv::ContentConverter::convertSystemForFerrule, 0},
};

// A well-formed sibling source for each sibling entry point: records of the sizes the formats list.
Bytes siblingSeed(const EntryPoint& e)
{
    // Entry points are told apart by comparing member pointers, and the last branch serves both
    // the sibling multi and the sibling performance. A new sibling form with another layout needs
    // its own branch, or its seed fails the success check in the random test.
    Bytes out;
    const auto records = [&out](std::initializer_list<std::size_t> sizes)
    {
        for (std::size_t size : sizes)
            putRecord(out, Bytes(size, 0x11));
    };
    if (e.entry == &ContSrv::ContentConverter::convertMasterForFerrule)
    {
        records({32});
        putBe32(out, 4);
        // The count word and the records after it have to agree: 4 is followed by four records of
        // 36 bytes.
        records({36, 36, 36, 36});
    }
    else if (e.entry == &ContSrv::ContentConverter::convertSystemForFerrule)
    {
        records({348, 92, 8, 8, 144, 68, 36, 36, 36, 36, 36, 36, 36, 36, 36});
    }
    else
    {
        records({68, 48, 48, 88, 20, 48});
        putBe32(out, 2);
        // Count 2 calls for two part records of 68 bytes and two closing records of 48, one per
        // part, around the fixed 8, 8 and 12.
        records({68, 68, 8, 8, 12, 48, 48});
    }
    return out;
}

bool isResultCode(unsigned int result)
{
    return result == ContSrv::ContRes_Success || result == ContSrv::ContRes_ReadError ||
           result == ContSrv::ContRes_BadFileFormat || result == ContSrv::ContRes_SeekError ||
           result == ContSrv::ContRes_WriteError;
}

class MultiFuzz : public ConversionFixture
{
protected:
    unsigned int run(const EntryPoint& e, const Bytes& bytes)
    {
        // Source and target are new for each run, but the converter belongs to the fixture, so
        // state left by one damaged source can reach the next run.
        auto source = dataOf(bytes);
        ContSrv::Data target;
        return (converter.*e.entry)(*source, target);
    }
};

TEST_F(MultiFuzz, OlderPayloadsShorterThanTheirStructureAreRefusedBeforeAnythingIsWritten)
{
    for (const EntryPoint& e : kEntryPoints)
    {
        if (e.olderSize == 0)
            continue;
        SCOPED_TRACE(e.name);
        for (std::size_t size : {std::size_t{0}, std::size_t{1}, e.olderSize / 2, e.olderSize - 1})
        {
            // The source is kept here instead of going through run(), because it is compared after
            // the call to show that a refusal left it untouched.
            Bytes bytes(size, 0x7F);
            auto source = dataOf(bytes);
            ContSrv::Data target;
            EXPECT_EQ(ContSrv::ContRes_BadFileFormat, (converter.*e.entry)(*source, target)) << size;
            EXPECT_EQ(0u, target.payloadSize());
            EXPECT_EQ(bytes, payloadOf(*source)) << "the source was rewritten";
        }
        // The exact length with the same filler succeeds, which pins the refusals above on the
        // length and not on the byte values.
        EXPECT_EQ(ContSrv::ContRes_Success, run(e, Bytes(e.olderSize, 0x7F)));
    }
}

TEST_F(MultiFuzz, RandomTruncatedAndMutatedSourcesGiveAResultCode)
{
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced. Adding
    // or moving an entry point changes the bytes that later ones receive.
    std::mt19937 random(20261214);
    for (const EntryPoint& e : kEntryPoints)
    {
        SCOPED_TRACE(e.name);
        const Bytes seed = e.olderSize != 0 ? Bytes(e.olderSize, 0x01) : siblingSeed(e);
        ASSERT_EQ(ContSrv::ContRes_Success, run(e, seed));
        // Every cut of the seed, at a stride that keeps the run short.
        for (std::size_t size = 0; size < seed.size(); size += 1 + seed.size() / 97)
        {
            // For a 787-byte seed the stride is 1 + 787 / 97 = 9, giving cuts of 0, 9, 18 and so
            // on up to 783 bytes. The full length is excluded, so success is wrong for each cut.
            Bytes cut(seed.begin(), seed.begin() + static_cast<long>(size));
            const unsigned int result = run(e, cut);
            EXPECT_TRUE(isResultCode(result)) << size;
            EXPECT_NE(ContSrv::ContRes_Success, result) << size;
        }
        // Mutations of one to eight bytes, size words included, and random sources.
        for (int round = 0; round < 60; ++round)
        {
            Bytes mutated = seed;
            // Rounds 0 to 7 change one to eight bytes, then the cycle restarts; the same position
            // may be drawn twice.
            const int changes = 1 + round % 8;
            for (int i = 0; i < changes; ++i)
                mutated[random() % mutated.size()] = static_cast<unsigned char>(random());
            // Success is accepted here, since a changed byte may still be a valid value.
            EXPECT_TRUE(isResultCode(run(e, mutated)));
        }
        for (int round = 0; round < 30; ++round)
        {
            // Lengths run from 0 to the seed's size plus 63, so noise can be shorter or longer
            // than a proper source.
            Bytes noise(random() % (seed.size() + 64));
            for (unsigned char& b : noise)
                b = static_cast<unsigned char>(random());
            EXPECT_TRUE(isResultCode(run(e, noise)));
        }
        // The converter still converts afterwards.
        EXPECT_EQ(ContSrv::ContRes_Success, run(e, seed));
    }
}

} // namespace multi_fuzz_test
