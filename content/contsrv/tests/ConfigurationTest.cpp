/*
 * Checks how Configuration writes a catalogue of content records and reads it back, down to the
 * byte. The write tests hand over a list and compare the stored file; the read tests store an
 * image built with ByteBuilder, let a Configuration read it, and compare the list, error text,
 * result code or position reached. The tests share one set of files, which the fixture empties
 * before and after each of them. The last two tests cover Configuration::Temporary and
 * ConfigurationEntrySum.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteBuilder.h"
#include "SmallAddressSpace.h"
#include "contsrv/Configuration.h"
#include "contsrv/DataFile.h"
#include "jstd/JDebug.h"

namespace configuration_test
{

namespace
{

using namespace ContSrv;
using ContSrvTest::ByteBuilder;
using Bytes = std::vector<unsigned char>;

const char kReadMessage[] = "can't read data from configuration file[cat.cfg].\n";
const char kChunkMessage[] = "Configuration file [cat.cfg] has a bad chunk ID.\n";

class Catalogue : public testing::Test
{
protected:
    void SetUp() override
    {
        // A file left by another test would be read as this one's catalogue;
        // MissingFilePrintsTheReadMessage relies on there being none.
        File::remove("*");
        JSTD::JDebug::setErrorMode(true);
    }
    void TearDown() override { File::remove("*"); }

    // Gives a copy of the file's content, since the Data object it comes from is deleted here. A
    // file without data gives an empty vector, so a comparison with expected bytes fails instead
    // of crashing.
    static Bytes stored(const char* path)
    {
        DataFile file(path, OpenMode_Read);
        Data* data = file.openData();
        if (!data)
            return {};
        Bytes bytes(data->payloadBytes(), data->payloadBytes() + data->payloadSize());
        delete data;
        return bytes;
    }
    static void store(const char* path, const ByteBuilder& b) { File::setFile(path, b.chars(), b.size()); }

    // Reads the catalogue, capturing the error output.
    static std::vector<_ContentInfo> read(const char* path, std::string& errors)
    {
        // The reading happens in the constructor, so the capture must run before the object is
        // made and can end before the list is asked for. The list belongs to that local object,
        // which is why the caller gets a copy.
        testing::internal::CaptureStderr();
        Configuration configuration(path, OpenMode_Read, nullptr);
        errors = testing::internal::GetCapturedStderr();
        std::vector<_ContentInfo>* list = nullptr;
        EXPECT_EQ(configuration.getContentInfo(list), ContRes_Success);
        return *list;
    }
};

_ContentInfo info(unsigned int number, const char* name, const char* file, unsigned int flag,
                  std::vector<std::string> related = {})
{
    _ContentInfo i;
    i.contentNumber = number;
    i.contentName = name;
    i.fileName = file;
    i.favoriteFlag = static_cast<_ContFavoriteFlag>(flag);
    i.relatedFiles = std::move(related);
    return i;
}

void expectSame(const std::vector<_ContentInfo>& a, const std::vector<_ContentInfo>& b)
{
    // A failed ASSERT leaves this helper at once, so the loop never indexes past the shorter list;
    // the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].contentNumber, b[i].contentNumber) << i;
        EXPECT_EQ(a[i].contentName, b[i].contentName) << i;
        EXPECT_EQ(a[i].fileName, b[i].fileName) << i;
        EXPECT_EQ(a[i].favoriteFlag, b[i].favoriteFlag) << i;
        EXPECT_EQ(a[i].relatedFiles, b[i].relatedFiles) << i;
    }
}

TEST_F(Catalogue, EmptyListWritesTwelveBytes)
{
    Configuration configuration("cat.cfg", OpenMode_Write, nullptr);
    std::vector<_ContentInfo> empty;
    EXPECT_EQ(configuration.setContentInfo(&empty), ContRes_Success);
    EXPECT_EQ(stored("cat.cfg"), (Bytes{'P', 'C', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 0}));
}

TEST_F(Catalogue, OneRecordWritesItsEntry)
{
    // A list given to the constructor is held by the object, and setContentInfo(nullptr) then
    // writes that one.
    std::vector<_ContentInfo> list{info(5, "A", "005.vce", 1)};
    Configuration configuration("cat.cfg", OpenMode_Write, &list);
    EXPECT_EQ(configuration.setContentInfo(nullptr), ContRes_Success);
    ByteBuilder expected;
    // The entry size 0x0F counts the bytes behind the size word: 4 for the number, 1 for the flag,
    // 2 for "A" with its NUL and 8 for "005.vce" with its NUL.
    expected.tag("PChd").u32(4).u32(1).tag("Entr").u32(0x0F).u32(5).u8(1).text("A").text("005.vce");
    EXPECT_EQ(stored("cat.cfg"), expected.bytes);
}

TEST_F(Catalogue, FreeRecordsAreLeftOutAndCounted)
{
    std::vector<_ContentInfo> list{info(1, "one", "001.pfm", 0), info(ContentNumber_Void, "", "", 0),
                                   info(3, "three", "003.pfm", 1, {"0001-Waveform.wfm", "x"})};
    const std::vector<_ContentInfo> original = list;
    Configuration configuration("cat.cfg", OpenMode_Write, nullptr);
    EXPECT_EQ(configuration.setContentInfo(&list), ContRes_Success);
    // The caller's vector receives the object's old list.
    EXPECT_TRUE(list.empty());
    list = original;
    const Bytes bytes = stored("cat.cfg");
    // The count stands behind the tag and the size word, at offset 8; the free record in the
    // middle is not in it.
    EXPECT_EQ(ContSrvTest::beU32(bytes, 8), 2u);
    std::string errors;
    expectSame(read("cat.cfg", errors), {list[0], list[2]});
    EXPECT_EQ(errors, "");
}

TEST_F(Catalogue, ZeroSizedEntryIsAnEmptyRecord)
{
    ByteBuilder b;
    // The second entry is whole: 4 + 1 + 2 + 2 = 9 bytes. It shows that reading goes on right
    // behind an entry of size 0, which still takes a place in the list.
    b.tag("PChd").u32(4).u32(2).tag("Entr").u32(0).tag("Entr").u32(9).u32(9).u8(0).text("B").text("f");
    store("cat.cfg", b);
    std::string errors;
    const auto list = read("cat.cfg", errors);
    expectSame(list, {info(0, "", "", 0), info(9, "B", "f", 0)});
}

TEST_F(Catalogue, CountOfThreeWithTwoEntriesPrintsTheReadMessage)
{
    ByteBuilder b;
    b.tag("PChd").u32(4).u32(3);
    for (int i = 0; i < 2; ++i)
        b.tag("Entr").u32(9).u32(i).u8(0).text("N").text("f");
    store("cat.cfg", b);
    std::string errors;
    // The two whole entries are dropped as well: a read that fails leaves no partial list.
    EXPECT_TRUE(read("cat.cfg", errors).empty());
    EXPECT_EQ(errors, kReadMessage);
}

TEST_F(Catalogue, MissingFilePrintsTheReadMessage)
{
    std::string errors;
    EXPECT_TRUE(read("cat.cfg", errors).empty());
    EXPECT_EQ(errors, kReadMessage);
}

// Damaged catalogues: each gives an empty list and the matching message, never an out-of-bounds read.
struct DamageRow
{
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char* name;
    ByteBuilder bytes;
    const char* message;
};

class DamagedCatalogue : public Catalogue, public testing::WithParamInterface<DamageRow>
{
};

TEST_P(DamagedCatalogue, GivesAnEmptyListAndTheMessage)
{
    store("cat.cfg", GetParam().bytes);
    std::string errors;
    EXPECT_TRUE(read("cat.cfg", errors).empty());
    EXPECT_EQ(errors, GetParam().message);
}

ByteBuilder head(unsigned int count)
{
    ByteBuilder b;
    b.tag("PChd").u32(4).u32(count);
    return b;
}

// WrongEntryTag claims 11 bytes but has 9, and still gives the chunk message: the tag is judged
// before the size. In NameNotTerminatedInsideItsEntry the 8 bytes are 4 + 1 + "abc"; the entry
// behind it contains zero bytes, so a search for the NUL that ran past the entry's end would find
// one. FileNameNotTerminated has 4 + 1 + 2 + 2 = 9 bytes, the last two being "bc".
INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedCatalogue,
    testing::Values(
        DamageRow{"WrongHeaderTag", ByteBuilder().tag("PCxx").u32(4).u32(0), kChunkMessage},
        DamageRow{"WrongEntryTag", head(1).tag("Ennn").u32(11).u32(1).u8(0).text("a").text("b"),
                  kChunkMessage},
        DamageRow{"HeaderCutShort", ByteBuilder().tag("PChd").u32(4), kReadMessage},
        DamageRow{"EmptyFile", ByteBuilder(), kReadMessage},
        DamageRow{"EntrySizePastTheEnd", head(1).tag("Entr").u32(0x7FFFFFFF).u32(1).u8(0).text("a").text("b"),
                  kReadMessage},
        DamageRow{"EntryTooShortForNumberAndFlag", head(1).tag("Entr").u32(3).u8(0).u8(0).u8(0),
                  kReadMessage},
        DamageRow{
            "NameNotTerminatedInsideItsEntry",
            head(2).tag("Entr").u32(8).u32(1).u8(0).tag("abc").tag("Entr").u32(7).u32(2).u8(0).text("").text(
                ""),
            kReadMessage},
        DamageRow{"FileNameNotTerminated", head(1).tag("Entr").u32(9).u32(1).u8(0).text("a").tag("bc"),
                  kReadMessage},
        DamageRow{"HugeCount", head(0xFFFFFFFF).tag("Entr").u32(0), kReadMessage}),
    [](const testing::TestParamInfo<DamageRow>& info) { return std::string(info.param.name); });

TEST_F(Catalogue, ClaimedEntrySizeIsHeldAgainstTheFileBeforeAnythingIsAllocated)
{
    // Entry data starts at offset 20. Added in 32 bits, 20 + 0xFFFFFFF0 wraps to 4, which looks
    // like a place inside the file; 0x80000000 is negative when taken as signed. Both must be held
    // against the 5 bytes that are left.
    for (const unsigned int claim : {0xFFFFFFF0u, 0x80000000u})
    {
        SCOPED_TRACE(claim);
        // 25 bytes: the header, one entry head with the claimed size, and five bytes of entry.
        File::remove("cat.cfg");
        store("cat.cfg", head(1).tag("Entr").u32(claim).u32(1).u8(0));
        ASSERT_EQ(File::filesize("cat.cfg"), 25u);
        ContSrvTest::expectRefusedInSmallAddressSpace(
            []
            {
                Configuration configuration("cat.cfg", OpenMode_Read, nullptr);
                std::vector<_ContentInfo>* list = nullptr;
                configuration.getContentInfo(list);
                return configuration.getLastResult() == ContRes_BadFileFormat && list->empty();
            });
    }
}

// Where a read stops and what it answers: after the last entry it read (bytes behind the entries stay
// unread), at the end of an entry it could not take, at the end of the file for an entry longer than
// the file.
struct StopRow
{
    const char* name;
    ByteBuilder bytes;
    unsigned int result;
    unsigned long long position;
    size_t records;
};

class CatalogueReadStop : public Catalogue, public testing::WithParamInterface<StopRow>
{
};

TEST_P(CatalogueReadStop, EndsAfterTheLastEntryItTookWithItsResult)
{
    store("cat.cfg", GetParam().bytes);
    testing::internal::CaptureStderr();
    Configuration configuration("cat.cfg", OpenMode_Read, nullptr);
    (void)testing::internal::GetCapturedStderr();
    std::vector<_ContentInfo>* list = nullptr;
    configuration.getContentInfo(list);
    EXPECT_EQ(configuration.getLastResult(), GetParam().result);
    EXPECT_EQ(configuration.getPosition(), GetParam().position);
    EXPECT_EQ(list->size(), GetParam().records);
}

ByteBuilder twoEntries(unsigned int count)
{
    // 12 bytes of header, then two entries of 17 bytes each.
    ByteBuilder b = head(count);
    b.tag("Entr").u32(9).u32(1).u8(0).text("A").text("a");
    b.tag("Entr").u32(9).u32(2).u8(1).text("B").text("b");
    return b;
}

// The two entries end at 12 + 2 * 17 = 46. An entry head is 8 bytes, so a wrong tag leaves the
// position at 54, behind the whole head, while a head cut to 6 bytes ends at 52. An entry that is
// too short or has an unterminated name is passed in full: 12 + 8 + 3 = 23 and 12 + 8 + 6 = 26.
// Each failure gives 0 records, even after two good entries.
INSTANTIATE_TEST_SUITE_P(
    Rows, CatalogueReadStop,
    testing::Values(StopRow{"TrailingBytesStayUnread", twoEntries(2).tag("xyz"), ContRes_Success, 46, 2},
                    StopRow{"EmptyCatalogue", head(0).tag("Entr"), ContRes_Success, 12, 0},
                    StopRow{"CountPastTheEntries", twoEntries(3), ContRes_ReadError, 46, 0},
                    StopRow{"EntryHeadCutShort", twoEntries(3).tag("Entr").u8(0).u8(0), ContRes_ReadError, 52,
                            0},
                    StopRow{"WrongEntryTag", twoEntries(3).tag("Ennn").u32(0), ContRes_BadFileFormat, 54, 0},
                    StopRow{"EntryLongerThanTheFile", twoEntries(3).tag("Entr").u32(40).u32(3).u8(0),
                            ContRes_BadFileFormat, 59, 0},
                    StopRow{"EntryTooShort", head(1).tag("Entr").u32(3).u8(0).u8(0).u8(0).tag("zz"),
                            ContRes_ReadError, 23, 0},
                    StopRow{"NameNotTerminated", head(1).tag("Entr").u32(6).u32(1).u8(0).tag("a").tag("Entr"),
                            ContRes_BadFileFormat, 26, 0}),
    [](const testing::TestParamInfo<StopRow>& info) { return std::string(info.param.name); });

TEST_F(Catalogue, FailedWriteAnswersItsCodeAndKeepsTheList)
{
    static const char fixed[] = "PChd";
    File::setFixedFile("ro.cfg", fixed, 4);
    Configuration configuration("ro.cfg", OpenMode_Read, nullptr);
    std::vector<_ContentInfo> list{info(1, "A", "a", 0)};
    // Capturing starts after the constructor, so anything it prints about this four-byte file
    // stays out of the comparison.
    testing::internal::CaptureStderr();
    EXPECT_EQ(configuration.setContentInfo(&list), ContRes_InvalidParameter);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "can't write data to configuration file[ro.cfg].\n");
    std::vector<_ContentInfo>* kept = nullptr;
    configuration.getContentInfo(kept);
    expectSame(*kept, {info(1, "A", "a", 0)});
}

TEST_F(Catalogue, ReadWriteAppendKeepsEarlierRecords)
{
    {
        std::vector<_ContentInfo> list{info(1, "A", "a", 1), info(2, "B", "b", 0)};
        Configuration configuration("cat.cfg", OpenMode_Write, &list);
        ASSERT_EQ(configuration.setContentInfo(nullptr), ContRes_Success);
    }
    Configuration configuration("cat.cfg", OpenMode_ReadWrite, nullptr);
    std::vector<_ContentInfo>* list = nullptr;
    configuration.getContentInfo(list);
    // The pointer leads to the object's own list, so setContentInfo(nullptr) writes the added
    // record without being handed anything.
    list->push_back(info(3, "C", "c", 1, {"r"}));
    ASSERT_EQ(configuration.setContentInfo(nullptr), ContRes_Success);
    std::string errors;
    expectSame(read("cat.cfg", errors),
               {info(1, "A", "a", 1), info(2, "B", "b", 0), info(3, "C", "c", 1, {"r"})});
}

TEST_F(Catalogue, TemporaryWritesTheGivenList)
{
    Configuration::Temporary temporary("cat.cfg", OpenMode_Write);
    std::vector<_ContentInfo> list{info(7, "T", "t", 0)};
    // Unlike setContentInfo, write leaves the caller's list as it was; it is compared with the
    // file below.
    EXPECT_EQ(temporary.write(list), ContRes_Success);
    std::string errors;
    expectSame(read("cat.cfg", errors), list);
}

TEST_F(Catalogue, EntrySumTakesTheLowSixteenBitsOfTheCount)
{
    // The count 0x00010002 is 65,538, of which the low half is 2. No entries follow, since the
    // header is enough here.
    store("a.cfg", head(0x00010002));
    store("short.cfg", ByteBuilder().tag("PChd").u32(4));
    store("other.cfg", ByteBuilder().tag("XXXX").u32(4).u32(5));
    unsigned short count = 99;
    ConfigurationEntrySum sum("a.cfg", count);
    EXPECT_EQ(count, 2u);
    // 99 stands for untouched: an object that finds no valid count must leave the caller's
    // variable alone.
    count = 99;
    ConfigurationEntrySum shortFile("short.cfg", count);
    EXPECT_EQ(count, 99u);
    EXPECT_EQ(shortFile.getLastResult(), ContRes_ReadError);
    ConfigurationEntrySum otherTag("other.cfg", count);
    EXPECT_EQ(count, 99u);
    ConfigurationEntrySum missing("missing.cfg", count);
    EXPECT_EQ(count, 99u);
    EXPECT_EQ(missing.getLastResult(), ContRes_InvalidParameter);
}

} // namespace

} // namespace configuration_test
