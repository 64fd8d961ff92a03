// The plug-in's preset files: the two payloads in the preset container byte for byte, the checks and loads,
// damaged payloads refused by the controller, and presets loaded through the test host as a host loads them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PluginTestSupport.h"
#include "vst3lite/PresetFile.h"
#include "vst3lite/Streams.h"
#include "vstplugin/ModuleConstants.h"
#include "vstplugin/VstR7qPreset.h"

namespace preset_test
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plugin_test_support;
using Bytes = std::vector<std::uint8_t>;

// Writes presets into memory and compares their chunks byte for byte, hands handmade payloads to
// the readers, and finally loads real files through a plug-in on the test host. A payload begins
// with its kind: 1 is followed by bank and program, 2 by bank, number, size and data, as
// little-endian 32-bit numbers. streamOf and bytesOf convert between byte lists and streams, and
// chunkOf finds a chunk through the file's own list. In the host tests the fake server's record of
// calls tells whether a payload got through, so the record is cleared after the start.
IPtr<MemoryStream> streamOf(const Bytes& bytes)
{
    auto stream = IPtr<MemoryStream>::adopt(new MemoryStream);
    // An empty vector may have a null data pointer, so nothing is written in that case.
    if (!bytes.empty())
        stream->write(const_cast<std::uint8_t*>(bytes.data()), static_cast<int32>(bytes.size()));
    // Writing leaves the position at the end; without the rewind a reader would find no bytes.
    stream->seek(0, IBStream::kIBSeekSet);
    return stream;
}

// Copies the whole content, wherever the stream's position stands, and leaves that position alone.
Bytes bytesOf(const MemoryStream& stream)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(stream.getData());
    return Bytes(data, data + stream.getSize());
}

// The bytes of one chunk of a preset file; nothing when the file or the chunk is missing.
std::optional<Bytes> chunkOf(MemoryStream& file, ChunkType which)
{
    // Works on the caller's stream without rewinding it, so calls may move its position. The tests
    // call this several times in a row on one file.
    PresetFile preset(&file);
    if (!preset.readChunkList() || !preset.getEntry(which))
        return std::nullopt;
    const PresetFile::Entry* entry = preset.getEntry(which);
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.getData());
    return Bytes(data + entry->offset, data + entry->offset + entry->size);
}

TEST(PresetFiles, AProgramReferenceHoldsAnEmptyCompAndATwelveByteCont)
{
    auto file = IPtr<MemoryStream>::adopt(new MemoryStream);
    // The -1 leaves the length to be found from the text itself: the 11 characters of
    // "<MetaInfo/>" give a chunk of 11 bytes, without the closing zero.
    ASSERT_TRUE(VstR7qPreset::savePreset(file, VstR7qModule::Vstr7qUid, 13, 300, "<MetaInfo/>", -1));
    const Bytes bytes = bytesOf(*file);
    // Fatal, because the iterators below reach up to byte 40. The 48 bytes are the header: 4 for
    // the mark, 4 for the version, 32 for the class ID as text and 8 for the position of the chunk
    // list.
    ASSERT_GE(bytes.size(), 48u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VST3");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 40), "659A6D1CD0FE46A0BE55A481BE5E591F");
    EXPECT_EQ(chunkOf(*file, kComponentState), Bytes{});
    // Kind 1, bank 13, program 300. 300 is 0x012C, so its low byte 2C comes first.
    EXPECT_EQ(chunkOf(*file, kControllerState), (Bytes{1, 0, 0, 0, 13, 0, 0, 0, 0x2C, 0x01, 0, 0}));
    EXPECT_EQ(chunkOf(*file, kMetaInfo), (Bytes{'<', 'M', 'e', 't', 'a', 'I', 'n', 'f', 'o', '/', '>'}));
    EXPECT_FALSE(chunkOf(*file, kProgramData));

    // Without a text there is no meta information.
    auto bare = IPtr<MemoryStream>::adopt(new MemoryStream);
    ASSERT_TRUE(VstR7qPreset::savePreset(bare, VstR7qModule::Vstr7qUid, 0, 1, nullptr, -1));
    EXPECT_FALSE(chunkOf(*bare, kMetaInfo));
}

TEST(PresetFiles, AUserVoiceOfThreeBytesHoldsANineteenByteCont)
{
    auto file = IPtr<MemoryStream>::adopt(new MemoryStream);
    const char data[3] = {'x', 'y', 'z'};
    // The size is passed on its own, as the data has no closing zero. Four numbers of 4 bytes and
    // 3 data bytes make the 19.
    ASSERT_TRUE(VstR7qUserBank::saveUserBank(file, VstR7qModule::Vstr7qUid, 8, 5, 3, data, nullptr, -1));
    EXPECT_EQ(chunkOf(*file, kComponentState), Bytes{});
    EXPECT_EQ(chunkOf(*file, kControllerState),
              (Bytes{2, 0, 0, 0, 8, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 'x', 'y', 'z'}));
}

TEST(PresetFiles, AUserVoiceOfSizeZeroWritesNoControllerState)
{
    auto file = IPtr<MemoryStream>::adopt(new MemoryStream);
    const char data[1] = {'x'};
    // The meta text is given on purpose: the refusal of size 0 has to come before that chunk too.
    EXPECT_FALSE(VstR7qUserBank::saveUserBank(file, VstR7qModule::Vstr7qUid, 8, 5, 0, data, "<x/>", -1));
    const Bytes bytes = bytesOf(*file);
    // The header only (the empty component chunk adds no bytes), and no chunk list.
    EXPECT_EQ(bytes.size(), 48u);
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), std::begin("Cont"), std::end("Cont") - 1), bytes.end());
}

TEST(PresetFiles, TheChecksLeaveTheStreamWhereItWas)
{
    // The two leading bytes are filler. Starting at position 2 shows that a check returns to where
    // it found the stream, not to its beginning.
    auto stream = streamOf({9, 9, 2, 0, 0, 0, 8, 0});
    stream->seek(2, IBStream::kIBSeekSet);
    EXPECT_FALSE(VstR7qPreset::isR7qPreset(stream));
    EXPECT_TRUE(VstR7qUserBank::isR7qUserBank(stream));
    int64 here = -1;
    stream->tell(&here);
    EXPECT_EQ(here, 2);
    // Reading now yields the kind itself, so a loader may follow a check on the same stream.
    std::uint8_t first[4] = {};
    stream->read(first, 4);
    EXPECT_EQ(Bytes(first, first + 4), (Bytes{2, 0, 0, 0}));

    // Two bytes are too few for the 4-byte kind; both checks answer no instead of guessing from
    // the part they have.
    auto shortStream = streamOf({1, 0});
    EXPECT_FALSE(VstR7qPreset::isR7qPreset(shortStream));
    EXPECT_FALSE(VstR7qUserBank::isR7qUserBank(shortStream));
    EXPECT_FALSE(VstR7qPreset::isR7qPreset(nullptr));
}

TEST(PresetFiles, LoadingAReferenceFromAUserVoiceFailsWithMinusOne)
{
    // Neither 0 nor -1, so that the values set by the failed load can be recognised.
    int32 bank = 7;
    int32 program = 7;
    EXPECT_FALSE(VstR7qPreset::loadPreset(streamOf({2, 0, 0, 0, 8, 0, 0, 0, 5, 0, 0, 0}),
                                          VstR7qModule::Vstr7qUid, bank, program));
    EXPECT_EQ(bank, -1);
    EXPECT_EQ(program, -1);

    int32 number = 0;
    int32 size = 0;
    std::vector<char> data;
    // The kind is right but the size is 0. Bank and number have been handed out by the time the
    // size is refused, so a caller must go by the return value and not by the outputs.
    EXPECT_FALSE(VstR7qUserBank::loadUserBank(streamOf({2, 0, 0, 0, 8, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}),
                                              VstR7qModule::Vstr7qUid, bank, number, size, data));
    EXPECT_EQ(bank, 8);
    EXPECT_EQ(number, 5);
    EXPECT_TRUE(data.empty());
}

// --- the controller's setState

struct PayloadRow
{
    const char* name;
    Bytes payload;
    tresult result;
    const char* trace; // empty: none
};

class ControllerPayload : public ::testing::TestWithParam<PayloadRow>
{
};

TEST_P(ControllerPayload, DamagedPayloadsAreRefusedAndTheEditorKeepsItsVoice)
{
    const PayloadRow& row = GetParam();
    PluginOnTestHost plugin;
    // Started before the capture begins, so that messages from the start do not mix with those of
    // setState.
    ASSERT_TRUE(plugin.start()) << plugin.error();
    plugin.control->reset();
    testing::internal::CaptureStderr();
    const tresult result = plugin.plugin.controller()->setState(streamOf(row.payload));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, row.result);
    // A row without a trace demands silence: no message with the plug-in's prefix may appear.
    if (*row.trace)
        EXPECT_NE(errors.find(row.trace), std::string::npos) << errors;
    else
        EXPECT_EQ(errors.find("!!! Tarnlow AB"), std::string::npos) << errors;
    EXPECT_TRUE(callsOf(plugin.control, "voiceChange").empty());
    EXPECT_TRUE(callsOf(plugin.control, "loadUserBankData").empty());
}

// A reference needs 12 bytes and the rows give it 4 and 10; a user voice needs 16 before its data
// and gets 13. The size 7FFFFFFF is refused by its range, although the chunk holds a single data
// byte. The last three rows are neither kind, being of kind 3 or too short to have one; they are
// passed over with kResultOk and without a message.
INSTANTIATE_TEST_SUITE_P(
    Payloads, ControllerPayload,
    ::testing::Values(PayloadRow{"ReferenceCutAfterItsKind",
                                 {1, 0, 0, 0},
                                 kResultFalse,
                                 "ends before its bank and program"},
                      PayloadRow{"ReferenceCutInItsProgram",
                                 {1, 0, 0, 0, 2, 0, 0, 0, 5, 0},
                                 kResultFalse,
                                 "ends before its bank and program"},
                      PayloadRow{"UserVoiceCutInItsSize",
                                 {2, 0, 0, 0, 8, 0, 0, 0, 5, 0, 0, 0, 3},
                                 kResultFalse,
                                 "ends before its bank, number and size"},
                      PayloadRow{"UserVoiceOfSize7FFFFFFF",
                                 {2, 0, 0, 0, 8, 0, 0, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a'},
                                 kResultFalse,
                                 "size 2147483647 lies outside 1 to 1048576"},
                      PayloadRow{"UserVoiceOfSizeZero",
                                 {2, 0, 0, 0, 8, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0},
                                 kResultFalse,
                                 "size 0 lies outside"},
                      PayloadRow{"UserVoiceWithAShortDataBlock",
                                 {2, 0, 0, 0, 8, 0, 0, 0, 5, 0, 0, 0, 10, 0, 0, 0, 'a', 'b', 'c'},
                                 kResultFalse,
                                 "cut short: 3 of 10 bytes"},
                      PayloadRow{"KindThree", {3, 0, 0, 0, 8, 0, 0, 0, 5, 0, 0, 0}, kResultOk, ""},
                      PayloadRow{"TwoBytes", {1, 0}, kResultOk, ""}, PayloadRow{"Empty", {}, kResultOk, ""}),
    [](const ::testing::TestParamInfo<PayloadRow>& info) { return info.param.name; });

// --- through the test host

class PresetLoad : public ::testing::Test
{
protected:
    // The folder is made before the plug-in starts, and the record is cleared last, so a test body
    // begins with no recorded calls.
    void SetUp() override
    {
        char pattern[] = "/tmp/tarnlow-preset-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_TRUE(plugin.start()) << plugin.error();
        plugin.control->reset();
    }
    // gtest runs this even after a failed SetUp. If no folder was made the path is empty, and
    // nothing is removed.
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Writes a file with the writer and answers its path.
    template <typename Write> std::string file(const std::string& name, Write&& write)
    {
        const std::string path = folder + "/" + name;
        auto stream = IPtr<FileStream>::adopt(FileStream::open(path.c_str(), "wb"));
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to
        // answer a string.
        EXPECT_TRUE(stream);
        EXPECT_TRUE(write(stream.get()));
        // Comes after the last write, and its result is checked as well as the writer's. The
        // stream is let go when the function returns, before the caller opens the path.
        EXPECT_TRUE(stream->commit());
        return path;
    }

    std::string folder;
    PluginOnTestHost plugin;
};

TEST_F(PresetLoad, AReferenceChangesTheVoiceAndAUserVoiceLoadsItsData)
{
    const std::string reference =
        file("ref.vstpreset", [](IBStream* s)
             { return VstR7qPreset::savePreset(s, VstR7qModule::Vstr7qUid, 12, 34, "<x/>", -1); });
    ASSERT_TRUE(plugin.plugin.loadPreset(reference)) << plugin.plugin.error();
    EXPECT_EQ(argumentsOf(plugin.control, "voiceChange"), Lines{"12, 34"});
    // A reference carries no voice data, so none may be offered to the server.
    EXPECT_TRUE(callsOf(plugin.control, "setLoadData").empty());

    const std::string voice =
        file("voice.vstpreset",
             [](IBStream* s)
             {
                 const char data[3] = {'x', 'y', 'z'};
                 return VstR7qUserBank::saveUserBank(s, VstR7qModule::Vstr7qUid, 15, 7, 3, data, nullptr, -1);
             });
    ASSERT_TRUE(plugin.plugin.loadPreset(voice)) << plugin.plugin.error();
    // Bank, number, size and then the bytes as numbers: x, y and z are 120, 121 and 122.
    EXPECT_EQ(argumentsOf(plugin.control, "loadUserBankData"), Lines{"15, 7, 3, 120, 121, 122"});
}

TEST_F(PresetLoad, ABrokenContainerNeverReachesThePlugin)
{
    const std::string path =
        file("ref.vstpreset", [](IBStream* s)
             { return VstR7qPreset::savePreset(s, VstR7qModule::Vstr7qUid, 12, 34, nullptr, -1); });
    // Cut inside the chunk list.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 6);
    EXPECT_FALSE(plugin.plugin.loadPreset(path));
    EXPECT_EQ(plugin.plugin.error(), "the preset's container is broken");
    // The complete record is empty, not just the loading calls: the host gives up at the container
    // before the controller sees a payload.
    EXPECT_TRUE(plugin.control->calls().empty());
}

TEST_F(PresetLoad, ADamagedPayloadInAWholeFileIsRefused)
{
    // A user voice whose size names more bytes than its chunk holds.
    const std::string path =
        file("cut.vstpreset",
             [](IBStream* s)
             {
                 // The chunks are written by hand here, because saveUserBank takes the size and
                 // the data together and would not give a size that disagrees with its chunk.
                 VstR7qUserBank preset(s);
                 preset.setClassID(VstR7qModule::Vstr7qUid);
                 PresetFile::Entry entry{};
                 IBStreamer out(preset.getStream(), kLittleEndian);
                 // The order is fixed: the payload lies between beginChunk and endChunk, and the
                 // list goes last because it records where the finished chunk lies. The payload
                 // says kind 2, bank 8, number 1, size 100, but just one number, 4 bytes, follows.
                 return preset.writeHeader() && preset.beginChunk(entry, kControllerState) &&
                        out.writeInt32(2) && out.writeInt32(8) && out.writeInt32(1) && out.writeInt32(100) &&
                        out.writeInt32(0x41414141) && preset.endChunk(entry) && preset.writeChunkList();
             });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plugin.plugin.loadPreset(path));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("cut short: 4 of 100 bytes"), std::string::npos) << errors;
    // The container is whole this time, so the refusal comes from the controller and the host's
    // error differs from that of a cut file.
    EXPECT_EQ(plugin.plugin.error(), "the controller refused the preset");
    EXPECT_TRUE(callsOf(plugin.control, "loadUserBankData").empty());
}

} // namespace preset_test
