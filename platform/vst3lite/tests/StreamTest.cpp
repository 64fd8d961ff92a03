/*
 * Checks the byte streams: one in memory, one on a file, a read-only window onto another stream,
 * and the streamer that reads and writes integers on top of a stream. Reading and seeking are
 * tested once and run for both the memory and the file kind through a parameterised suite. The
 * file tests compare what is on disk before and after commit, discard and a plain release. The
 * small helpers at the top bypass the streams under test, so that a fault in a stream can't hide
 * itself.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "vst3lite/Streams.h"

namespace stream_test
{

namespace
{

using namespace Steinberg;

// Copies the whole content from the start up to getSize, without reading through the stream, so
// the stream's position is neither used nor moved.
std::vector<unsigned char> contentOf(const MemoryStream& stream)
{
    const auto* data = reinterpret_cast<const unsigned char*>(stream.getData());
    return {data, data + stream.getSize()};
}

std::filesystem::path scratchDir()
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files. Tests within one process share the directory, so they use different file
    // names where it matters.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vst3lite-stream-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

std::string readFile(const std::filesystem::path& path)
{
    // A file that can't be opened gives an empty string, so a missing file and an empty one look
    // the same to the caller.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::string& content)
{
    // The temporary ofstream is destroyed at the end of this statement, which flushes and closes
    // the file; a test can open the path right afterwards. Existing content is replaced.
    std::ofstream(path, std::ios::binary) << content;
}

TEST(StreamerTest, WritesIntegersLittleEndianUnlessToldOtherwise)
{
    auto* stream = new MemoryStream;
    IBStreamer little(stream);
    ASSERT_TRUE(little.writeInt32(300));
    ASSERT_TRUE(little.writeInt16(-2));
    // Both streamers work on one stream and share its position, so the big-endian word lands
    // directly behind the six bytes already written.
    IBStreamer big(stream, kBigEndian);
    ASSERT_TRUE(big.writeInt32u(0x01020304));
    // 300 is 0x012C, so its low byte 2C comes first, then 01 and two zero bytes. -2 in 16 bits is
    // 0xFFFE, written as FE FF. The big-endian word keeps the order in which its digits are
    // written.
    EXPECT_EQ(contentOf(*stream),
              (std::vector<unsigned char>{0x2C, 0x01, 0x00, 0x00, 0xFE, 0xFF, 0x01, 0x02, 0x03, 0x04}));

    // Rewinding through one streamer rewinds the shared stream for the other too. The reads must
    // follow the order of the writes, each with the byte order it was written in.
    ASSERT_TRUE(little.seek(0, IBStream::kIBSeekSet));
    int32 value = 0;
    int16 small = 0;
    uint32 word = 0;
    EXPECT_TRUE(little.readInt32(value));
    EXPECT_TRUE(little.readInt16(small));
    EXPECT_TRUE(big.readInt32u(word));
    EXPECT_EQ(value, 300);
    EXPECT_EQ(small, -2);
    EXPECT_EQ(word, 0x01020304u);
    stream->release();
}

// Two bytes are too few for a 32-bit integer: the read must fail and not leave a half-filled value
// behind.
TEST(StreamerTest, ShortReadLeavesTheCallersValue)
{
    char two[2] = {0x11, 0x22};
    auto* stream = new MemoryStream(two, sizeof two);
    IBStreamer streamer(stream);
    int32 value = -1;
    EXPECT_FALSE(streamer.readInt32(value));
    EXPECT_EQ(value, -1);
    stream->release();
}

// Both stream kinds behave alike for reading and seeking; each row makes a stream holding the given bytes.
struct StreamKind
{
    const char* name;
    // Makes a stream positioned at its start. The caller owns the one reference it gets and ends
    // it with release.
    std::function<IBStream*(const std::string& content)> make;
};

// GoogleTest finds this function by argument lookup and uses it to print a row in its messages, in
// place of a dump of the object's bytes.
void PrintTo(const StreamKind& row, std::ostream* out)
{
    *out << row.name;
}

class StreamKindTest : public ::testing::TestWithParam<StreamKind>
{
};

TEST_P(StreamKindTest, SeekFromEachOriginAndTell)
{
    IBStream* stream = GetParam().make("0123456789");
    ASSERT_NE(stream, nullptr);
    char bytes[4] = {};
    int32 got = 0;
    ASSERT_EQ(stream->read(bytes, 4, &got), kResultOk);
    EXPECT_EQ(std::string(bytes, 4), "0123");
    int64 pos = -1;
    // The four bytes read left the position at 4, so going back by 4 lands on 0; the next read
    // must give the same digits again.
    ASSERT_EQ(stream->seek(-4, IBStream::kIBSeekCur, &pos), kResultOk);
    EXPECT_EQ(pos, 0);
    ASSERT_EQ(stream->read(bytes, 4, &got), kResultOk);
    EXPECT_EQ(std::string(bytes, 4), "0123");

    ASSERT_EQ(stream->seek(6, IBStream::kIBSeekSet, &pos), kResultOk);
    EXPECT_EQ(pos, 6);
    // Origin end counts from the size: 10 - 3 = 7, where the digit is '7'.
    ASSERT_EQ(stream->seek(-3, IBStream::kIBSeekEnd, &pos), kResultOk);
    EXPECT_EQ(pos, 7);
    ASSERT_EQ(stream->tell(&pos), kResultOk);
    EXPECT_EQ(pos, 7);
    ASSERT_EQ(stream->read(bytes, 1, &got), kResultOk);
    EXPECT_EQ(bytes[0], '7');
    // Reading one byte moved the position from 7 to 8, and 2 more make 10. That equals the size:
    // standing just behind the last byte is allowed.
    ASSERT_EQ(stream->seek(2, IBStream::kIBSeekCur, &pos), kResultOk);
    EXPECT_EQ(pos, 10);
    // A position before the start and an origin that is none of the three are both refused.
    EXPECT_NE(stream->seek(-1, IBStream::kIBSeekSet), kResultOk);
    EXPECT_NE(stream->seek(0, 3), kResultOk);
    EXPECT_EQ(streamSize(stream), 10);
    stream->release();
}

TEST_P(StreamKindTest, ReadPastTheEndAnswersTheShortCountAndFalse)
{
    IBStream* stream = GetParam().make("abcdef");
    ASSERT_NE(stream, nullptr);
    // From position 4 of six bytes only two are left, so a request for 8 must give "ef" and the
    // count 2, and the next one a count of 0.
    ASSERT_EQ(stream->seek(4, IBStream::kIBSeekSet), kResultOk);
    char bytes[8] = {};
    int32 got = -1;
    EXPECT_EQ(stream->read(bytes, 8, &got), kResultFalse);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(std::string(bytes, 2), "ef");
    EXPECT_EQ(stream->read(bytes, 1, &got), kResultFalse);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(stream->read(bytes, -1, &got), kInvalidArgument);
    stream->release();
}

// The last argument names each instance after its row, giving test names that end in Memory and
// File. GoogleTest requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, StreamKindTest,
                         ::testing::Values(StreamKind{"Memory",
                                                      [](const std::string& content) -> IBStream*
                                                      {
                                                          auto* stream = new MemoryStream;
                                                          stream->write(const_cast<char*>(content.data()),
                                                                        int32(content.size()));
                                                          // Writing leaves the position behind the content;
                                                          // without this seek the tests would begin reading at
                                                          // the end.
                                                          stream->seek(0, IBStream::kIBSeekSet);
                                                          return stream;
                                                      }},
                                           StreamKind{"File",
                                                      [](const std::string& content) -> IBStream*
                                                      {
                                                          // Each test of the File kind rewrites this same file
                                                          // before opening it, so it depends on no earlier
                                                          // test's content.
                                                          const auto path = scratchDir() / "kinds.bin";
                                                          writeFile(path, content);
                                                          return FileStream::open(path.c_str(), "rb");
                                                      }}),
                         [](const ::testing::TestParamInfo<StreamKind>& info)
                         { return std::string(info.param.name); });

TEST(MemoryStreamTest, CallersBufferIsOverwrittenInPlaceAndNeverGrown)
{
    char buffer[4] = {'w', 'x', 'y', 'z'};
    auto* stream = new MemoryStream(buffer, sizeof buffer);
    ASSERT_EQ(stream->seek(2, IBStream::kIBSeekSet), kResultOk);
    int32 written = -1;
    // From position 2 of a four-byte buffer there is room for two of the three bytes. They are
    // written, the count says 2, and the result is kResultFalse because the write was cut short.
    EXPECT_EQ(stream->write(const_cast<char*>("ABC"), 3, &written), kResultFalse);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(std::string(buffer, 4), "wxAB");
    EXPECT_EQ(stream->getSize(), 4);
    EXPECT_EQ(stream->seek(5, IBStream::kIBSeekSet), kInvalidArgument);
    stream->release();
}

TEST(ReadOnlyBStreamTest, ReadsStayInsideTheWindow)
{
    auto* source = new MemoryStream;
    source->write(const_cast<char*>("headPAYLOADtail"), 15);
    // The window starts at offset 4, behind "head", and is 7 bytes long, so it covers exactly
    // "PAYLOAD".
    auto* window = new ReadOnlyBStream(source, 4, 7);
    // The test gives up its own reference while the window still reads from the source, so the
    // reads below depend on the reference the window holds.
    source->release();
    char bytes[16] = {};
    int32 got = 0;
    EXPECT_EQ(window->read(bytes, 16, &got), kResultFalse);
    EXPECT_EQ(std::string(bytes, std::size_t(got)), "PAYLOAD");
    int64 pos = 0;
    // Positions count within the window: 7 - 3 = 4, which is offset 8 of the source, where "OAD"
    // begins.
    ASSERT_EQ(window->seek(-3, IBStream::kIBSeekEnd, &pos), kResultOk);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(window->read(bytes, 3, &got), kResultOk);
    EXPECT_EQ(std::string(bytes, 3), "OAD");
    EXPECT_EQ(window->seek(8, IBStream::kIBSeekSet), kInvalidArgument);
    EXPECT_EQ(window->write(bytes, 1, &got), kNotImplemented);
    window->release();
}

// Takes the three ways a written file can end, one after the other on the same path, so each step
// starts from the content the step before left behind.
TEST(FileStreamTest, WriteReplacesTheFileOnlyWhenCommitted)
{
    const auto path = scratchDir() / "preset.bin";
    writeFile(path, "old");

    FileStream* discarded = FileStream::open(path.c_str(), "wb");
    ASSERT_NE(discarded, nullptr);
    ASSERT_EQ(discarded->write(const_cast<char*>("new"), 3), kResultOk);
    EXPECT_EQ(readFile(path), "old"); // the bytes go to a temporary sibling
    discarded->discard();
    discarded->release();
    EXPECT_EQ(readFile(path), "old");

    FileStream* committed = FileStream::open(path.c_str(), "wb");
    ASSERT_NE(committed, nullptr);
    ASSERT_EQ(committed->write(const_cast<char*>("newer"), 5), kResultOk);
    EXPECT_TRUE(committed->commit());
    committed->release();
    EXPECT_EQ(readFile(path), "newer");

    // Released without commit after good writes: the file is written, as a host that only releases expects.
    FileStream* released = FileStream::open(path.c_str(), "wb");
    ASSERT_NE(released, nullptr);
    ASSERT_EQ(released->write(const_cast<char*>("last"), 4), kResultOk);
    released->release();
    EXPECT_EQ(readFile(path), "last");

    // A temporary sibling is known by ".tmp-" in its name. None may remain in the directory after
    // any of the three endings; each match adds 1 to the count.
    std::size_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        leftovers += entry.path().filename().string().find(".tmp-") != std::string::npos;
    EXPECT_EQ(leftovers, 0u);
}

TEST(FileStreamTest, AWrittenFileKeepsTheModeOfTheFileItReplaces)
{
    const auto path = scratchDir() / "shared-preset.bin";
    // Two different modes are tried, so a new file's default mode can't match both by chance.
    for (const auto permissions : {std::filesystem::perms(0640), std::filesystem::perms(0600)})
    {
        SCOPED_TRACE(static_cast<int>(permissions));
        writeFile(path, "old");
        // The mode is set explicitly because the process's umask affects the mode a newly created
        // file gets, and a file left from the round before still has that round's mode.
        std::filesystem::permissions(path, permissions);
        FileStream* stream = FileStream::open(path.c_str(), "wb");
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(stream->write(const_cast<char*>("new"), 3), kResultOk);
        EXPECT_TRUE(stream->commit());
        stream->release();
        EXPECT_EQ(readFile(path), "new");
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::mask, permissions);
    }
}

TEST(FileStreamTest, OpenRefusesUnknownModesAndMissingPlaces)
{
    const auto dir = scratchDir();
    // Reading needs an existing file and writing an existing directory; append mode and a null
    // path are refused as well. Each refusal is a null pointer, so there is nothing to release.
    EXPECT_EQ(FileStream::open((dir / "missing.bin").c_str(), "rb"), nullptr);
    EXPECT_EQ(FileStream::open((dir / "no-such-dir" / "x.bin").c_str(), "wb"), nullptr);
    EXPECT_EQ(FileStream::open((dir / "x.bin").c_str(), "ab"), nullptr);
    EXPECT_EQ(FileStream::open(nullptr, "rb"), nullptr);

    writeFile(dir / "read.bin", "data");
    FileStream* reader = FileStream::open((dir / "read.bin").c_str(), "rb");
    ASSERT_NE(reader, nullptr);
    // A stream opened for reading must refuse the write, and the file is read again after the
    // release to show that its content stayed as it was.
    EXPECT_EQ(reader->write(const_cast<char*>("x"), 1), kResultFalse);
    reader->release();
    EXPECT_EQ(readFile(dir / "read.bin"), "data");
}

} // namespace
} // namespace stream_test
