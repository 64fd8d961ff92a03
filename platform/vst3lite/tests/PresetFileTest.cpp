/*
 * Tests PresetFile by writing small presets into memory streams and looking at the raw bytes,
 * reading them back, or breaking them first. writeProgramReference() produces the sample that the
 * layout, read-back, damage and failed-write tests share, and bytesOf() copies the result so it
 * can be examined after the stream is gone. The damage tests edit such a copy and expect
 * readChunkList() to refuse it. A stream that starts failing at a chosen write covers errors
 * during writing, and the last tests cover calls made in the wrong order or repeated. Streams are
 * created with new and given up with release().
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vst3lite/PresetFile.h"

namespace preset_file_test
{

namespace
{

using namespace Steinberg;
using Vst::PresetFile;

const FUID kClassId(0x659A6D1C, 0xD0FE46A0, 0xBE55A481, 0xBE5E591F);
// 44 characters long, which puts the chunk list of the sample at 60 + 44 = 104 and makes the whole
// file 172 bytes.
const std::string kXml = "<?xml version=\"1.0\"?>\n<MetaInfo>\n</MetaInfo>";

// Writes a program reference the way the plug-in's preset writer does: header, empty "Comp", 12-byte "Cont",
// "Info", list.
bool writeProgramReference(IBStream* stream, int32 bank, int32 program)
{
    PresetFile file(stream);
    // The header contains the class id as text, so it has to be set before writeHeader().
    file.setClassID(kClassId);
    if (!file.writeHeader())
        return false;
    PresetFile::Entry comp{};
    file.beginChunk(comp, Vst::kComponentState);
    file.endChunk(comp);
    PresetFile::Entry cont{};
    file.beginChunk(cont, Vst::kControllerState);
    // Writes straight to the file's own stream, so the integers land at the current position and
    // belong to the chunk opened just above. They must all be written before endChunk(), which
    // fixes the size at 3 * 4 = 12 bytes.
    IBStreamer streamer(file.getStream(), kLittleEndian);
    // The results of these writes are not looked at here.
    // FailedChunkWriteFailsTheWholePresetAndNoListIsWritten expects such an error to surface as
    // false from this function.
    streamer.writeInt32(1);
    streamer.writeInt32(bank);
    streamer.writeInt32(program);
    file.endChunk(cont);
    // With -1 the length comes from the terminated string; the layout test checks that it equals
    // kXml.size().
    if (!file.writeMetaInfo(kXml.c_str(), -1))
        return false;
    // Has to come last: the list records the offset and size of the finished chunks, and its own
    // position goes into the header at byte 40.
    return file.writeChunkList();
}

std::vector<unsigned char> bytesOf(const MemoryStream& stream)
{
    // Unsigned bytes keep values from 0x80 up from turning negative in comparisons and shifts.
    const auto* data = reinterpret_cast<const unsigned char*>(stream.getData());
    return {data, data + stream.getSize()};
}

// Reads a little-endian number, starting from the highest byte and shifting it up. For 104 the
// bytes are 68 00 00 00 00 00 00 00, so seven zeros are shifted through before 0x68 is added. The
// caller must make sure that eight bytes exist at the position.
int64 readInt64(const std::vector<unsigned char>& bytes, std::size_t at)
{
    int64 value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[at + std::size_t(i)];
    return value;
}

TEST(PresetFileWriteTest, ProgramReferenceHasHeaderChunksAndListInOrder)
{
    auto* stream = new MemoryStream;
    ASSERT_TRUE(writeProgramReference(stream, 3, 17));
    const std::vector<unsigned char> bytes = bytesOf(*stream);
    stream->release();

    // The header is 4 bytes of magic, a 4-byte integer, 32 characters of class id and the 8-byte
    // list offset, 48 in all. Stopping here keeps the header checks below inside the vector.
    ASSERT_GE(bytes.size(), 48u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VST3");
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 4, bytes.begin() + 8),
              (std::vector<unsigned char>{1, 0, 0, 0}));
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 40), "659A6D1CD0FE46A0BE55A481BE5E591F");
    // Comp is empty, so Cont's payload follows the header at once.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 48, bytes.begin() + 60),
              (std::vector<unsigned char>{1, 0, 0, 0, 3, 0, 0, 0, 17, 0, 0, 0}));
    EXPECT_EQ(std::string(bytes.begin() + 60, bytes.begin() + 60 + long(kXml.size())), kXml);
    const std::size_t list = 60 + kXml.size();
    EXPECT_EQ(readInt64(bytes, 40), int64(list));
    EXPECT_EQ(std::string(bytes.begin() + long(list), bytes.begin() + long(list) + 4), "List");
    EXPECT_EQ(bytes[list + 4], 3); // three entries
    // The list is a 4-byte id and a 4-byte count, then 20 bytes per entry: id (4), offset (8) and
    // size (8). Here that is 104 + 8 + 60 = 172.
    EXPECT_EQ(bytes.size(), list + 8 + 3 * 20);
    const char* ids[] = {"Comp", "Cont", "Info"};
    const int64 offsets[] = {48, 48, 60};
    const int64 sizes[] = {0, 12, int64(kXml.size())};
    for (std::size_t i = 0; i < 3; ++i)
    {
        const std::size_t entry = list + 8 + i * 20;
        EXPECT_EQ(std::string(bytes.begin() + long(entry), bytes.begin() + long(entry) + 4), ids[i]);
        EXPECT_EQ(readInt64(bytes, entry + 4), offsets[i]) << ids[i];
        EXPECT_EQ(readInt64(bytes, entry + 12), sizes[i]) << ids[i];
    }
}

TEST(PresetFileReadTest, ReadBackGivesTheChunksAndTheControllerPayload)
{
    auto* stream = new MemoryStream;
    ASSERT_TRUE(writeProgramReference(stream, 3, 17));
    // The stream is not rewound between writing and reading, so readChunkList() must find the
    // header from whatever position the writer left.
    PresetFile file(stream);
    ASSERT_TRUE(file.readChunkList());
    EXPECT_EQ(file.getClassID(), kClassId);
    ASSERT_EQ(file.getEntryCount(), 3);
    EXPECT_EQ(file.at(0).size, 0);
    EXPECT_EQ(file.at(1).size, 12);
    EXPECT_EQ(file.at(2).size, int64(kXml.size()));
    // Comp is empty and may share its offset with Cont, while Cont has 12 bytes and so must start
    // before Info.
    EXPECT_LE(file.at(0).offset, file.at(1).offset);
    EXPECT_LT(file.at(1).offset, file.at(2).offset);
    EXPECT_TRUE(file.contains(Vst::kControllerState));
    EXPECT_FALSE(file.contains(Vst::kProgramData));

    IBStream* cont = file.openChunk(Vst::kControllerState);
    ASSERT_NE(cont, nullptr);
    IBStreamer payload(cont);
    // The -1 in beyond shows afterwards that a failed read leaves its target alone.
    int32 kind = 0, bank = 0, program = 0, beyond = -1;
    EXPECT_TRUE(payload.readInt32(kind) && payload.readInt32(bank) && payload.readInt32(program));
    EXPECT_FALSE(payload.readInt32(beyond)); // the window ends with the chunk, not at the next one
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(bank, 3);
    EXPECT_EQ(program, 17);
    EXPECT_EQ(beyond, -1);
    cont->release();

    int32 size = 0;
    // Called twice: a null buffer only asks for the size, then the second call fills a string of
    // that size.
    ASSERT_TRUE(file.readMetaInfo(nullptr, size));
    std::string xml(std::size_t(size), '\0');
    ASSERT_TRUE(file.readMetaInfo(xml.data(), size));
    EXPECT_EQ(xml, kXml);
    stream->release();
}

// Damaged files, each read from a buffer of exactly its size, so a read past the data is seen by the
// sanitizer.
struct DamageCase
{
    const char* name;
    // Receives the bytes of a valid preset and changes or shortens them in place.
    std::function<void(std::vector<unsigned char>&)> damage;
};

void PrintTo(const DamageCase& row, std::ostream* out)
{
    *out << row.name;
}

// The little-endian counterpart of readInt64(). The cast to unsigned makes the shifts well defined
// for negative values: -20 is stored as EC followed by FF bytes.
void putInt(std::vector<unsigned char>& bytes, std::size_t at, int64 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + std::size_t(i)] = static_cast<unsigned char>(uint64(value) >> (8 * i));
}

// Only meaningful while the field at byte 40 is intact, so a case must call it before changing
// that field or cutting the header.
std::size_t listOffset(const std::vector<unsigned char>& bytes)
{
    return std::size_t(readInt64(bytes, 40));
}

class PresetFileDamageTest : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(PresetFileDamageTest, DamagedFileIsRefused)
{
    auto* writer = new MemoryStream;
    ASSERT_TRUE(writeProgramReference(writer, 3, 17));
    std::vector<unsigned char> bytes = bytesOf(*writer);
    writer->release();
    GetParam().damage(bytes);

    // An empty file still gets one byte of storage, but the stream is told its size is 0.
    auto* data = new unsigned char[bytes.size() ? bytes.size() : 1];
    std::memcpy(data, bytes.data(), bytes.size());
    auto* stream = new MemoryStream(data, TSize(bytes.size()));
    {
        // The scope ends the PresetFile before its stream is released and the buffer freed.
        PresetFile file(stream);
        EXPECT_FALSE(file.readChunkList());
        // A refusal must leave no entries behind, even when the damage sits in a later entry.
        EXPECT_EQ(file.getEntryCount(), 0);
    }
    stream->release();
    // The stream was only lent this buffer, so the test frees it, after the stream that reads from
    // it.
    delete[] data;
}

// The sample's list starts at 104 of 172 bytes. A count of 4 would need 80 bytes of entries where
// 60 remain, and ListTruncated cuts the third entry after 10 of its 20 bytes. In the list, 8 + 20
// reaches the Cont entry and 8 + 40 the Info entry; adding 4 selects the offset field and 12 the
// size field. ChunkSizeOverflows picks a size that exceeds the int64 range once Cont's offset of
// 48 is added, so a bounds check that simply sums the two would go wrong.
INSTANTIATE_TEST_SUITE_P(
    Damage, PresetFileDamageTest,
    ::testing::Values(DamageCase{"WrongMagic", [](auto& b) { b[3] = '2'; }},
                      DamageCase{"ShortHeader", [](auto& b) { b.resize(47); }},
                      DamageCase{"EmptyFile", [](auto& b) { b.clear(); }},
                      DamageCase{"ClassIdNotHex", [](auto& b) { b[8] = 'G'; }},
                      DamageCase{"ListOffsetPastTheEnd", [](auto& b) { putInt(b, 40, int64(b.size()), 8); }},
                      DamageCase{"ListOffsetInsideTheHeader", [](auto& b) { putInt(b, 40, 8, 8); }},
                      DamageCase{"NegativeListOffset", [](auto& b) { putInt(b, 40, -20, 8); }},
                      DamageCase{"ListTruncated", [](auto& b) { b.resize(listOffset(b) + 8 + 2 * 20 + 10); }},
                      DamageCase{"CountPastTheEnd", [](auto& b) { putInt(b, listOffset(b) + 4, 4, 4); }},
                      DamageCase{"HugeCount", [](auto& b) { putInt(b, listOffset(b) + 4, 0x7FFFFFFF, 4); }},
                      DamageCase{"NegativeCount", [](auto& b) { putInt(b, listOffset(b) + 4, -1, 4); }},
                      DamageCase{"ChunkPastTheEnd",
                                 [](auto& b) { putInt(b, listOffset(b) + 8 + 20 + 12, 4096, 8); }},
                      DamageCase{"ChunkOffsetPastTheEnd",
                                 [](auto& b) { putInt(b, listOffset(b) + 8 + 40 + 4, 1 << 20, 8); }},
                      DamageCase{"ChunkSizeOverflows", [](auto& b)
                                 { putInt(b, listOffset(b) + 8 + 20 + 12, 0x7FFFFFFFFFFFFFF0, 8); }},
                      DamageCase{"WrongListId", [](auto& b) { b[listOffset(b)] = 'X'; }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A stream whose writes fail from the n-th on, as a full disk does.
class FailingStream : public MemoryStream
{
public:
    // failFrom counts from 1: with 6, the first five writes go through.
    explicit FailingStream(int failFrom) : m_failFrom(failFrom) {}
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        // Refused calls are counted too, so once the limit is reached every later write also
        // fails.
        if (++m_writes >= m_failFrom)
        {
            // The count pointer is optional for callers, so it is checked before 0 is stored.
            if (numBytesWritten)
                *numBytesWritten = 0;
            return kResultFalse;
        }
        return MemoryStream::write(buffer, numBytes, numBytesWritten);
    }
    int writes() const { return m_writes; }

private:
    int m_failFrom;
    int m_writes = 0;
};

TEST(PresetFileWriteTest, FailedChunkWriteFailsTheWholePresetAndNoListIsWritten)
{
    // Writes: 4 for the header, then 3 for Cont's payload; fail the second payload integer.
    auto* stream = new FailingStream(6);
    EXPECT_FALSE(writeProgramReference(stream, 3, 17));
    const std::vector<unsigned char> bytes = bytesOf(*stream);
    EXPECT_EQ(bytes.size(), 52u);       // header and the first payload integer, nothing after
    // The field holds 0 until writeChunkList() fills it in, so an abandoned preset can be told
    // from a finished one.
    EXPECT_EQ(readInt64(bytes, 40), 0); // the header never points at a list
    stream->release();
}

TEST(PresetFileWriteTest, ListIsRefusedWhileAChunkIsOpenAndChunksAfterTheList)
{
    auto* stream = new MemoryStream;
    {
        PresetFile file(stream);
        file.setClassID(kClassId);
        ASSERT_TRUE(file.writeHeader());
        PresetFile::Entry entry{};
        ASSERT_TRUE(file.beginChunk(entry, Vst::kComponentState));
        PresetFile::Entry nested{};
        // The stream itself works here, so the refusals come from the call order alone: chunks
        // cannot nest, and the list cannot be written before endChunk().
        EXPECT_FALSE(file.beginChunk(nested, Vst::kControllerState));
        EXPECT_FALSE(file.writeChunkList());
        EXPECT_TRUE(file.failed());
    }
    stream->release();
}

TEST(PresetFileWriteTest, SecondMetaInfoOnlyWhenForced)
{
    auto* stream = new MemoryStream;
    PresetFile file(stream);
    file.setClassID(kClassId);
    ASSERT_TRUE(file.writeHeader());
    EXPECT_TRUE(file.writeMetaInfo("<a/>"));
    EXPECT_FALSE(file.writeMetaInfo("<b/>"));
    EXPECT_TRUE(file.writeMetaInfo("<c/>", 4, true));
    // The refused second call must not spoil the preset, so the list is still written.
    EXPECT_TRUE(file.writeChunkList());
    // Two entries, not three: the refused "<b/>" leaves no trace, and the forced "<c/>" is added
    // beside "<a/>" instead of replacing it.
    EXPECT_EQ(file.getEntryCount(), 2);
    stream->release();
}

} // namespace
} // namespace preset_file_test
