/*
 * Tests Data, a byte buffer with a read and write position, and DataFile, which cuts such buffers
 * out of files in the in-memory store. Bytes pass from a stored file through makeData or openData
 * into a Data, and closeData carries a written Data back to the file. Data reports trouble by a
 * count of 0, while DataFile returns null or a result code and keeps the last result for later
 * asking. The store is shared by the whole process, so the file tests empty it before and after
 * themselves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "contsrv/DataFile.h"
#include "contsrv/WaveformData.h"

namespace data_test
{

namespace
{

using namespace ContSrv;
using Bytes = std::vector<unsigned char>;

// Copies the payload from its first byte whatever the current position, so it can be used after
// reads and writes.
Bytes payload(const Data& data)
{
    return Bytes(data.payloadBytes(), data.payloadBytes() + data.payloadSize());
}

struct VarRow
{
    unsigned int value;
    Bytes expected;
};

class WriteVarData : public testing::TestWithParam<VarRow>
{
};

// Every byte but the last has its top bit set. 0x4000 splits into the groups 1, 0, 0 and gives 81
// 80 00; 0xFFFFFFFF leaves only four bits for its first group, hence 8F. The return value counts
// bytes, unlike the typed writes, which count elements.
TEST_P(WriteVarData, WritesSevenBitGroupsMostSignificantFirst)
{
    Data data;
    EXPECT_EQ(data.writeVarData(GetParam().value), GetParam().expected.size());
    EXPECT_EQ(payload(data), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, WriteVarData,
                         testing::Values(VarRow{0, {0x00}}, VarRow{127, {0x7F}}, VarRow{128, {0x81, 0x00}},
                                         VarRow{0x3FFF, {0xFF, 0x7F}}, VarRow{0x4000, {0x81, 0x80, 0x00}},
                                         VarRow{0xFFFFFFFF, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}}));

// Fills the buffer through the raw pointer, because a Data opened for reading refuses writes; this
// also leaves the position at 0. The caller owns the result.
Data* readable(const Bytes& bytes)
{
    auto* data = new Data(OpenMode_Read, static_cast<unsigned int>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), data->payloadBytes());
    return data;
}

TEST(Data, TypedReadsAreBigEndianAndNeverReadAPartialElement)
{
    std::unique_ptr<Data> data(readable({0, 0, 0, 1, 0, 0, 0, 2, 0xAB, 0xCD}));
    unsigned int words[3] = {};
    // Ten bytes hold two whole words, so two are read and the position stops at 8. The two bytes
    // left over are too few for a word but enough for the 16-bit read further down.
    EXPECT_EQ(data->read(words, 3), 2u);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 2u);
    EXPECT_EQ(data->payloadOffset(), 8u);
    unsigned int one = 0;
    EXPECT_EQ(data->read(&one), 0u);
    EXPECT_EQ(data->payloadOffset(), 8u);
    unsigned short half = 0;
    // Four are asked for but only one whole element is left, so only one is stored and the single
    // variable is enough.
    EXPECT_EQ(data->read(&half, 4), 1u);
    EXPECT_EQ(half, 0xABCD);
}

TEST(Data, SingleWordReadNeedsFourBytes)
{
    std::unique_ptr<Data> data(readable({1, 2, 3}));
    unsigned int value = 7;
    EXPECT_EQ(data->read(&value), 0u);
    // A refused read leaves the target as it was.
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(data->payloadOffset(), 0u);
}

TEST(Data, TextWriteWithAllOnesLengthIncludesTheTerminator)
{
    // An all-ones length stands for the whole text with its terminator: three characters plus one
    // zero byte. A length of 0 writes nothing, not even the terminator.
    Data data;
    EXPECT_EQ(data.write("abc", 0xFFFFFFFF), 4u);
    EXPECT_EQ(payload(data), (Bytes{0x61, 0x62, 0x63, 0x00}));
    EXPECT_EQ(data.write("abc", 0), 0u);
    EXPECT_EQ(data.payloadSize(), 4u);
}

TEST(Data, EveryWriteInReadModeIsRefused)
{
    std::unique_ptr<Data> data(readable({9, 9, 9, 9}));
    const unsigned char bytes[2] = {1, 2};
    const unsigned short halves[1] = {3};
    const unsigned int words[1] = {4};
    EXPECT_EQ(data->write(bytes, 2), 0u);
    EXPECT_EQ(data->write("x", 0xFFFFFFFF), 0u);
    EXPECT_EQ(data->write(halves, 1), 0u);
    EXPECT_EQ(data->write(words, 1), 0u);
    EXPECT_EQ(data->write(5u), 0u);
    EXPECT_EQ(data->writeVarData(128), 0u);
    EXPECT_EQ(payload(*data), (Bytes{9, 9, 9, 9}));
}

TEST(Data, WritesAreBigEndianAndReadWriteOverwritesThenExtends)
{
    // Opened with two bytes already present and the position at 0. The 16-bit write replaces both,
    // and the word after it starts at the end and grows the payload from 2 to 6.
    Data data(OpenMode_ReadWrite, 2);
    data.payloadBytes()[0] = 0xEE;
    data.payloadBytes()[1] = 0xEE;
    const unsigned short half = 0x0102;
    EXPECT_EQ(data.write(&half, 1), 1u);
    EXPECT_EQ(data.write(0x03040506u), 1u);
    EXPECT_EQ(payload(data), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(Data, GrowsAcrossManySmallAppends)
{
    Data data;
    // ASSERT stops at the first failed append instead of reporting thousands.
    for (unsigned int i = 0; i < 10000; ++i)
        ASSERT_EQ(data.write(i), 1u);
    ASSERT_EQ(data.payloadSize(), 40000u);
    // Positions count bytes, so word 9999 starts at 39996, the last four of the 40000.
    data.seekPayload(4 * 9999);
    unsigned int last = 0;
    EXPECT_EQ(data.read(&last), 1u);
    EXPECT_EQ(last, 9999u);
}

// Each test starts with one stored file of exactly five bytes, without a terminator; the positions
// and sizes in the tests below depend on that length.
class MakeData : public testing::Test
{
protected:
    void SetUp() override
    {
        File::remove("*");
        File::setFile("five", "12345", 5);
    }
    void TearDown() override { File::remove("*"); }
};

// The position is valid here but only five of the eight bytes exist. The read uses them up and
// ends at 5, unlike a refused position, which does not move the file.
TEST_F(MakeData, MoreThanIsLeftGivesNullWithBadFileFormatAndAdvances)
{
    DataFile file("five", OpenMode_Read);
    std::unique_ptr<Data> data(file.makeData<Data>(8, 0, 1));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(file.getLastResult(), ContRes_BadFileFormat);
    EXPECT_EQ(file.getPosition(), 5u);
}

struct SeekRow
{
    const char* name;
    unsigned int size;
    long long offset;
    // Same meaning as for fseek: 0 from the start, 1 from the current position, 2 from the end.
    // Anything else is refused.
    int whence;
    bool made;
    unsigned int result;
    const char* bytes;
};

// MakeData is already a Test, so only the parameter interface is added; TestWithParam would bring
// in a second Test base.
class MakeDataPosition : public MakeData, public testing::WithParamInterface<SeekRow>
{
};

TEST_P(MakeDataPosition, PositionsThenCutsOut)
{
    const SeekRow& row = GetParam();
    DataFile fresh("five", OpenMode_Read);
    std::unique_ptr<Data> data(fresh.makeData<Data>(row.size, row.offset, row.whence));
    EXPECT_EQ(data != nullptr, row.made);
    EXPECT_EQ(fresh.getLastResult(), row.result);
    if (data)
    {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->payloadBytes()), data->payloadSize()),
                  row.bytes);
    }
    else
    {
        // A refused position leaves the file where it was.
        EXPECT_EQ(fresh.getPosition(), 0u);
    }
}

// FromEnd starts at 5 - 2 = 3 and reads "45". The position just after the last byte is allowed, so
// EmptyAtEnd yields an object of size 0 and not null. A failing row added here must have a bad
// position: one that merely asks for too many bytes would end at 5 and break the check for 0.
INSTANTIATE_TEST_SUITE_P(Rows, MakeDataPosition,
                         testing::Values(SeekRow{"FromStart", 2, 1, 0, true, ContRes_Success, "23"},
                                         SeekRow{"FromEnd", 2, -2, 2, true, ContRes_Success, "45"},
                                         SeekRow{"PastTheEnd", 4, 6, 0, false, ContRes_BadFileFormat, ""},
                                         SeekRow{"BeforeTheStart", 1, -1, 0, false, ContRes_BadFileFormat,
                                                 ""},
                                         SeekRow{"UnknownWhence", 1, 1, 3, false, ContRes_BadFileFormat, ""},
                                         SeekRow{"EmptyAtEnd", 0, 0, 2, true, ContRes_Success, ""}),
                         [](const testing::TestParamInfo<SeekRow>& info)
                         { return std::string(info.param.name); });

TEST_F(MakeData, ClosedFileGivesInvalidParameter)
{
    // Constructing a DataFile on an absent name does not fail by itself; the error appears when
    // data is asked for.
    DataFile closed("absent", OpenMode_Read);
    EXPECT_EQ(closed.makeData<Data>(1, 0, 0), nullptr);
    EXPECT_EQ(closed.getLastResult(), ContRes_InvalidParameter);
    EXPECT_EQ(closed.makeData<WaveformData>(4, 0, 1), nullptr);
    EXPECT_EQ(closed.getLastResult(), ContRes_InvalidParameter);
    EXPECT_EQ(closed.openData(), nullptr);
    EXPECT_EQ(closed.getLastResult(), ContRes_InvalidParameter);
}

TEST_F(MakeData, DataFileWriteRoundTrip)
{
    {
        // The inner scope ends this object before the file is opened again for reading. The word
        // goes into the Data first, and closeData is what brings it into the stored file.
        DataFile out("new");
        Data* data = out.openData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->payloadSize(), 0u);
        data->write(0xDEADBEEFu);
        // The Data is handed over here: the test neither deletes it nor uses it afterwards.
        EXPECT_EQ(out.closeData(data), ContRes_Success);
    }
    DataFile in("new", OpenMode_Read);
    Data* data = in.openData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(payload(*data), (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
    // Closing a file opened for reading leaves the file alone.
    data->seekPayload(0);
    EXPECT_EQ(in.closeData(data), ContRes_Success);
    EXPECT_EQ(File::filesize("new"), 4u);
    EXPECT_EQ(in.closeData(nullptr), ContRes_InvalidParameter);
}

TEST_F(MakeData, CloseDataOnBorrowedOrRemovedFileIsRefused)
{
    // Static storage keeps the bytes valid for as long as the store may refer to them.
    static const char fixed[] = "abc";
    File::setFixedFile("fixed", fixed, 3);
    DataFile borrowed("fixed", OpenMode_ReadWrite);
    // ReadWrite on a borrowed file gives an owned one; remove it under the object.
    File::remove("fixed");
    EXPECT_EQ(borrowed.closeData(new Data()), ContRes_InvalidParameter);
}

} // namespace

} // namespace data_test
