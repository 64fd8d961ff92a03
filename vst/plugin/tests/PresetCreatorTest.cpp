// The preset creator: the preset folder, splitting the server's voice texts, the files it writes (names,
// payloads, MetaInfo XML), overwriting and skipping, and a write failing after the file was opened.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "PluginTestSupport.h"
#include "platform/testsupport/Environment.h"
#include "vst3lite/PresetFile.h"
#include "vstplugin/ModuleConstants.h"
#include "vstplugin/VstR7qPresetCreater.h"

namespace preset_creator_test
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plugin_test_support;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Runs the creator against a scripted fake server, with HOME pointing at a throwaway folder, and
// judges the result by the bytes found on disk. Two tests drive it through the whole plug-in on
// the test host; others call the creator directly, with a server taken straight from the fake
// library. The script in voices() supplies the category names and voice data, so an expected
// payload can be traced back to it. HOME has to be replaced before a preset folder is computed,
// which is why TemporaryHome is declared first wherever it is used. Files are then read back whole
// and taken apart chunk by chunk.
constexpr const char* kFolder = "/.vst3/presets/Korvel Corporation/Tarnlow A _ Tarnlow B VST";

// A file that cannot be opened gives an empty vector, not an error, so a test that cares about
// existence has to check it separately.
Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read at once. Earlier content is cut off.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// One chunk of a preset file's bytes; nothing when the container or the chunk is missing.
std::optional<Bytes> chunkOf(const Bytes& file, ChunkType which)
{
    auto stream = IPtr<MemoryStream>::adopt(new MemoryStream);
    // The stream interface takes a non-const buffer even for writing, hence the cast; the bytes
    // are just copied out of the vector.
    stream->write(const_cast<std::uint8_t*>(file.data()), static_cast<int32>(file.size()));
    PresetFile preset(stream);
    const PresetFile::Entry* entry = preset.readChunkList() ? preset.getEntry(which) : nullptr;
    if (!entry)
        return std::nullopt;
    // The entry's offset counts from the start of the file. A chunk of size 0 gives an empty
    // vector, which is not the same as nothing: comparing with Bytes{} therefore proves that the
    // chunk is listed.
    return Bytes(file.begin() + entry->offset, file.begin() + entry->offset + entry->size);
}

std::string textOf(const std::optional<Bytes>& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
}

// A temporary home folder, HOME pointing at it while the object lives.
class TemporaryHome
{
public:
    // m_home is built from m_path, so m_path must stay the first of the two members: members are
    // initialised in the order they are declared.
    TemporaryHome() : m_path(make()), m_home("HOME", m_path) {}
    // The folder goes while HOME still names it; the members, and with them the HOME override, are
    // destroyed after this body.
    ~TemporaryHome() { fs::remove_all(m_path); }
    const std::string& path() const { return m_path; }
    // The product name's "/" is "_" in the folder name, since a slash would start another level.
    // The MetaInfo text keeps the slash.
    std::string presetFolder() const { return m_path + kFolder; }

private:
    static std::string make()
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal. If it fails, the path is empty.
        char pattern[] = "/tmp/tarnlow-home-XXXXXX";
        return ::mkdtemp(pattern) ? pattern : "";
    }
    std::string m_path;
    TestSupport::ScopedEnvironment m_home;
};

// A fake server of the test's own, made through the fake library's export.
class OwnServer
{
public:
    // A library that does not load, or one without the export, leaves m_server null instead of
    // throwing. Users of this class therefore assert on get() before they dereference it.
    OwnServer()
    {
        m_library = dlopen(Platform::Paths::serverLibrary().c_str(), RTLD_NOW | RTLD_LOCAL);
        auto make = m_library ? reinterpret_cast<GetVSTEditorConnectObjectFunction>(
                                    dlsym(m_library, kGetVSTEditorConnectObjectName))
                              : nullptr;
        if (make)
            make(&m_server);
    }
    // The server is released before the library is closed, because the code that release() runs
    // lives in that library.
    ~OwnServer()
    {
        if (m_server)
            m_server->release();
        if (m_library)
            dlclose(m_library);
    }
    // Lends the pointer without handing over a reference; it is good for as long as this object
    // lives.
    VstIEditorConnect* get() const { return m_server; }

private:
    void* m_library = nullptr;
    VstIEditorConnect* m_server = nullptr;
};

// The number before the colon in a voice text holds both category numbers: main times 16 plus sub.
// So 21 is 1 and 5 (Keyboard, No Assign), 80 is 5 and 0 (Strings, Solo) and 192 is 12 and 0.
// Changing a key here shifts what the split tests expect.
FakeServer::Script voices()
{
    FakeServer::Script script;
    script.categoryNames = {
        {0, "Acoustic Piano"}, {1, "Keyboard"}, {2, "Organ"}, {5, "Strings"}, {12, "Drum / Percussion"}};
    script.subCategoryNames = {{{0, 3}, "Vintage"}, {{0, 12}, "Odd"},   {{1, 5}, "No Assign"},
                               {{5, 0}, "Solo"},    {{12, 0}, "Drums"}, {{2, 10}, "Nothing"}};
    // Names are keyed by bank and voice number, as is the data below. Voice 0 of bank 9 has data
    // but no name here; the map test brings its own text for it.
    script.voiceNames = {{{2, 1}, "80:Solo Cello"}, {{8, 5}, "21:Alpha/Beta"}, {{15, 0}, "192:GM Kit"}};
    script.voiceData = {{{8, 5}, {1, 2, 3}}, {{15, 0}, VstByteBlock(40, 7)}, {{9, 0}, {4, 5}}};
    return script;
}

class Creator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use control,
        // creator and folder without checking them again.
        ASSERT_TRUE(root.valid()) << root.error();
        control = root.control();
        ASSERT_NE(control, nullptr);
        control->setScript(voices());
        ASSERT_NE(server.get(), nullptr);
        creator = std::make_unique<VstR7qPresetCreater>(*server.get());
        // Besides filling in the path this makes the folder on disk, so tests may put files into
        // it straight away.
        ASSERT_EQ(creator->createOutputPath(folder, VstR7qPresetCreater::kUserDir), 0);
    }
    // Fixes the voice at number 5 with the category Strings and Solo, so that a test varies just
    // the file name, the bank and the two rules about existing and skipped files.
    VstR7qPresetCreater::Result create(const std::string& fileName, VoiceBank::Bank bank,
                                       bool overwrite = true,
                                       const VstR7qPresetCreater::SkipNames* skip = nullptr)
    {
        return creator->createPresetFile(folder, "Voice", fileName, "Strings", "Solo", bank, 5, skip,
                                         overwrite);
    }
    std::string path(const std::string& fileName) const { return folder + "/" + fileName + ".vstpreset"; }

    // The order of the members matters: HOME is replaced first, and on the way out the creator
    // goes before the server it was given by reference.
    TemporaryHome home;
    TestHost::FakeServerRoot root;
    FakeServer::IControl* control = nullptr;
    OwnServer server;
    std::unique_ptr<VstR7qPresetCreater> creator;
    std::string folder;
};

TEST(CreatorThroughThePlugin, StoreUserBankWritesUserBanksOnlyButAlwaysMakesTheFolder)
{
    TemporaryHome home;
    PluginOnTestHost plugin;
    ASSERT_TRUE(plugin.start(voices())) << plugin.error();
    VstIVstConnect* connect = plugin.control->vstConnect(0);

    // A preset bank gives no file, and the server is not even asked for the voice's name, yet the
    // folder is there afterwards.
    connect->storeUserBank(VoiceBank::kNormalPreset3, 1);
    ASSERT_TRUE(fs::is_directory(home.presetFolder()));
    EXPECT_TRUE(fs::is_empty(home.presetFolder()));
    EXPECT_TRUE(callsOf(plugin.control, "getVoiceName").empty());

    connect->storeUserBank(VoiceBank::kNormalUser1, 5);
    connect->storeUserBank(VoiceBank::kDrumUser, 0);
    // The server may fill 29 bytes of the 30-byte buffer.
    EXPECT_EQ(argumentsOf(plugin.control, "getVoiceName"), (Lines{"8, 5, 29", "15, 0, 29"}));
    const Bytes alpha = readFile(home.presetFolder() + "/Alpha_Beta.vstpreset");
    EXPECT_EQ(chunkOf(alpha, kComponentState), Bytes{});
    // Four little-endian 32-bit numbers and then the data: kind 2 for a user voice, bank 8, number
    // 5, size 3, bytes 1 2 3.
    EXPECT_EQ(chunkOf(alpha, kControllerState),
              (Bytes{2, 0, 0, 0, 8, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3}));
    const Bytes kit = readFile(home.presetFolder() + "/GM Kit.vstpreset");
    // 16 bytes of numbers plus the 40 data bytes of the script make 56. A missing chunk counts as
    // size 0 here and fails the check instead of throwing.
    ASSERT_EQ(chunkOf(kit, kControllerState).value_or(Bytes{}).size(), 56u);
    // A user bank: no keywords, so "GM" does not choose the GM drum kit.
    EXPECT_NE(textOf(chunkOf(kit, kMetaInfo)).find("value=\"Drum&amp;Perc|Other\""), std::string::npos);
    // Exactly the two presets: a temporary file left behind would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.presetFolder()), fs::directory_iterator()), 2);
}

// The road of the library's Save VST Preset: the file written is named back, and the host's preset menu (the
// controller's setState with the file's state) loads it as the voice it was, into the slot it came from. A
// voice of a preset bank gives no file, and says so by naming none.
TEST(CreatorThroughThePlugin, AVoiceSavedAsAPresetIsNamedAndLoadsBackThroughTheHostsPresetRoad)
{
    TemporaryHome home;
    PluginOnTestHost plugin;
    ASSERT_TRUE(plugin.start(voices())) << plugin.error();
    VstIVstConnect* connect = plugin.control->vstConnect(0);

    EXPECT_EQ(connect->storeUserBankPreset(VoiceBank::kNormalPreset3, 1), "");
    const std::string path = connect->storeUserBankPreset(VoiceBank::kNormalUser1, 5);
    EXPECT_EQ(path, home.presetFolder() + "/Alpha_Beta.vstpreset");
    ASSERT_TRUE(fs::exists(path));

    // Forgets the calls made while saving, so that the checks below see those of the load alone.
    plugin.control->reset();
    ASSERT_TRUE(plugin.plugin.loadPreset(path)) << plugin.plugin.error();
    // Bank 8 (Normal User 1), voice 5, its three bytes.
    EXPECT_EQ(argumentsOf(plugin.control, "loadUserBankData"), (Lines{"8, 5, 3, 1, 2, 3"}));
    // A user voice arrives as data for its slot, not as a change to a bank and program.
    EXPECT_TRUE(callsOf(plugin.control, "voiceChange").empty());
}

// One text and what the split must make of it. Result 0 means the code was understood, 1 that it
// was not; "?" as a category means that the output was left untouched.
struct SplitRow
{
    const char* name;
    const char* text;
    int result;
    const char* voiceName;
    const char* fileName;
    const char* category;
    const char* subCategory;
};

class SplitVoiceText : public Creator, public ::testing::WithParamInterface<SplitRow>
{
};

TEST_P(SplitVoiceText, GivesNamesAndCategories)
{
    const SplitRow& row = GetParam();
    // The outputs start as "?" so that a value the split did not write can be told from an empty
    // one it did write.
    std::string fileName = "?", voiceName = "?", category = "?", subCategory = "?";
    EXPECT_EQ(creator->separationVoiceData(row.text, fileName, voiceName, category, subCategory), row.result);
    EXPECT_EQ(voiceName, row.voiceName);
    EXPECT_EQ(fileName, row.fileName);
    EXPECT_EQ(category, row.category);
    EXPECT_EQ(subCategory, row.subCategory);
}

// The code is what stands before the first colon, the name what follows the last one. In the row
// with the forbidden characters the part "a\/," is lost for that reason, and the six characters
// left before "b" become six underscores in the file name. Without a colon the whole text serves
// as both: 42 is main 2, sub 10. The rows with result 1 still get their names. 96 is a proper
// number, but its main category 6 has no name in the script.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitVoiceText,
    ::testing::Values(
        SplitRow{"SlashInTheName", "21:Alpha/Beta", 0, "Alpha/Beta", "Alpha_Beta", "Keyboard", "No Assign"},
        SplitRow{"SeveralCodes", "3:A:B", 0, "B", "B", "Acoustic Piano", "Vintage"},
        SplitRow{"EmptyName", "12:", 0, "", "", "Acoustic Piano", "Odd"},
        SplitRow{"EveryForbiddenCharacter", "80:a\\/,:*?\"<>|b", 0, "*?\"<>|b", "______b", "Strings", "Solo"},
        SplitRow{"WholeTextANumber", "42", 0, "42", "42", "Organ", "Nothing"},
        SplitRow{"NoNumber", "Alpha", 1, "Alpha", "Alpha", "?", "?"},
        SplitRow{"LettersInTheCode", "2x:Name", 1, "Name", "Name", "?", "?"},
        SplitRow{"NegativeCode", "-3:Name", 1, "Name", "Name", "?", "?"},
        SplitRow{"UnnamedCategory", "96:Name", 1, "Name", "Name", "?", "?"}),
    [](const ::testing::TestParamInfo<SplitRow>& info) { return info.param.name; });

TEST_F(Creator, TheCodeGivesMainAndSubCategory)
{
    std::string fileName, voiceName, category, subCategory;
    ASSERT_EQ(creator->separationVoiceData("21:Alpha/Beta", fileName, voiceName, category, subCategory), 0);
    // 21 is 1 times 16 plus 5, so the main category is asked for as 1 and the sub-category as 1
    // and 5. The 29 is the same limit as for voice names.
    EXPECT_EQ(argumentsOf(control, "getVoiceCategoryName"), Lines{"1, 29"});
    EXPECT_EQ(argumentsOf(control, "getVoiceSubCategoryName"), Lines{"1, 5, 29"});
}

TEST_F(Creator, OverwritingReplacesElseTheFileStaysAndSkipNamesWin)
{
    // Plain text instead of a preset, so that an untouched file is easily told from a rewritten
    // one.
    writeFile(path("Cello"), "earlier");
    EXPECT_EQ(create("Cello", VoiceBank::kNormalPreset1, false), VstR7qPresetCreater::kExists);
    EXPECT_EQ(readFile(path("Cello")), (Bytes{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    EXPECT_EQ(create("Cello", VoiceBank::kNormalPreset1, true), VstR7qPresetCreater::kWritten);
    // A voice of a preset bank is stored as a reference of twelve bytes: kind 1, bank 0, number 5.
    // It has no size field and no data.
    EXPECT_EQ(chunkOf(readFile(path("Cello")), kControllerState),
              (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}));

    const VstR7qPresetCreater::SkipNames skip = {"Other", "Skipped"};
    // The skip list applies even though overwriting is allowed, and the result is kSkipped rather
    // than kWritten.
    EXPECT_EQ(create("Skipped", VoiceBank::kNormalPreset1, true, &skip), VstR7qPresetCreater::kSkipped);
    EXPECT_FALSE(fs::exists(path("Skipped")));

    // An empty name is not refused; the file is then called by its extension alone.
    EXPECT_EQ(create("", VoiceBank::kNormalGM), VstR7qPresetCreater::kWritten);
    EXPECT_TRUE(fs::exists(folder + "/.vstpreset"));
}

TEST_F(Creator, FailuresWriteNothing)
{
    // A bank above the drum user bank, and a user voice the server has no data for.
    EXPECT_EQ(create("Mixing", VoiceBank::kMixing), VstR7qPresetCreater::kFailed);
    EXPECT_EQ(create("NoData", VoiceBank::kNormalUser4), VstR7qPresetCreater::kFailed);
    // Overwriting not allowed into a folder that is missing.
    EXPECT_EQ(creator->createPresetFile(folder + "/gone", "V", "V", "Strings", "Solo",
                                        VoiceBank::kNormalPreset1, 1, nullptr, false),
              VstR7qPresetCreater::kFailed);
    // This also shows that the missing folder was not created on the way, as it would lie inside
    // this one.
    EXPECT_TRUE(fs::is_empty(folder));
}

// Passes writes on until `budget` bytes went through, then fails every write.
class FailingStream final : public FObject, public IBStream
{
public:
    FailingStream(IBStream* target, int32 budget) : m_target(target), m_budget(budget) {}
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        // Checked first, because the lookups below store their answer through obj.
        if (!obj)
            return kInvalidArgument;
        VST3LITE_QUERY_INTERFACE(iid, obj, IBStream)
        return FObject::queryInterface(iid, obj);
    }
    VST3LITE_FOBJECT_REFCOUNT
    tresult PLUGIN_API read(void* buffer, int32 n, int32* got) override
    {
        return m_target->read(buffer, n, got);
    }
    // A write larger than what is left is refused as a whole, with no part of it passed on and a
    // count of 0 reported. Refused writes take nothing from the budget; accepted ones are charged
    // before the target's own result is known.
    tresult PLUGIN_API write(void* buffer, int32 n, int32* written) override
    {
        if (written)
            *written = 0;
        if (n > m_budget)
            return kResultFalse;
        m_budget -= n;
        return m_target->write(buffer, n, written);
    }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
    {
        return m_target->seek(pos, mode, result);
    }
    tresult PLUGIN_API tell(int64* pos) override { return m_target->tell(pos); }

private:
    IPtr<IBStream> m_target;
    int32 m_budget;
};

TEST_F(Creator, AWriteFailingAfterTheOpenLeavesTheEarlierFileAndNoTemporary)
{
    ASSERT_EQ(create("Cello", VoiceBank::kNormalPreset1), VstR7qPresetCreater::kWritten);
    const Bytes earlier = readFile(path("Cello"));
    // The budgets stop the writing at different depths. 0 fails at the first byte. 50 lets the
    // 48-byte header through and leaves 2 bytes, too few for a payload number. 70 covers the
    // header and the twelve-byte reference, 60 together, but not the rest of the file.
    for (int32 budget : {0, 50, 70})
    {
        // The wrapper is kept by the creator and called later, so the budget is captured by value.
        // A new stream with a full budget is made on each call.
        creator->setStreamWrapper([budget](IBStream* file)
                                  { return IPtr<IBStream>::adopt(new FailingStream(file, budget)); });
        // Bank and number differ from those of the first file, so a replaced file could not pass
        // for the earlier one in the comparison below.
        EXPECT_EQ(creator->createPresetFile(folder, "Cello", "Cello", "Strings", "Solo",
                                            VoiceBank::kNormalPreset2, 9, nullptr, true),
                  VstR7qPresetCreater::kFailed)
            << budget;
        EXPECT_EQ(readFile(path("Cello")), earlier) << budget;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << budget;
    }
}

TEST(CreatorMetaInfo, IsTheTemplateByteForByte)
{
    // The comparison is of the whole text: attribute order, tabs and the absence of a final line
    // break are all part of it.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n"
        "<MetaInfo>\n"
        "\t<Attribute id=\"FileType\" value=\"VST3 Preset\" type=\"string\" flags=\"writeProtected\"/>\n"
        "\t<Attribute id=\"MediaRating\" value=\"3\" type=\"int\" flags=\"\"/>\n"
        "\t<Attribute id=\"MediaType\" value=\"VstPreset\" type=\"string\" flags=\"writeProtected\"/>\n"
        "\t<Attribute id=\"PlugInCategory\" value=\"Instrument|External|OnlyRT|DSPBased\" type=\"string\" "
        "flags=\"writeProtected\"/>\n"
        "\t<Attribute id=\"PlugInName\" value=\"Tarnlow A / Tarnlow B VST\" type=\"string\" "
        "flags=\"writeProtected\"/>\n"
        "\t<Attribute id=\"MusicalInstrument\" value=\"Strings|Cello\" type=\"string\" "
        "flags=\"writeProtected\"/>\n"
        "\t<Attribute id=\"MusicalCharacter\" value=\"Acoustic\" type=\"string\" flags=\"writeProtected\"/>\n"
        "\t<Attribute id=\"PlugInVendor\" value=\"Korvel Corporation\" type=\"string\" "
        "flags=\"writeProtected\"/>\n"
        "\t<Attribute id=\"MusicalCategory\" value=\"Strings\" type=\"string\" flags=\"writeProtected\"/>\n"
        "\t<Attribute id=\"MusicalMidiInstrument\" value=\"Tarnlow A / Tarnlow B VST\" type=\"string\" "
        "flags=\"writeProtected\"/>\n"
        "\t<Attribute id=\"VST3UniqueID\" value=\"659A6D1CD0FE46A0BE55A481BE5E591F\" type=\"string\" "
        "flags=\"writeProtected\"/>\n"
        "</MetaInfo>";
    // The first argument is used twice, alone as MusicalCategory and joined to the second by a bar
    // as MusicalInstrument; the third becomes MusicalCharacter.
    EXPECT_EQ(VstR7qPresetCreater::metaInfo("Strings", "Cello", "Acoustic"), expected);
}

TEST_F(Creator, AVoiceTheTablesDoNotKnowStillGetsAFileWithABareBar)
{
    ASSERT_EQ(creator->createPresetFile(folder, "V", "Unknown", "keyboard", "Clavi",
                                        VoiceBank::kNormalPreset1, 2, nullptr, true),
              VstR7qPresetCreater::kWritten);
    const std::string xml = textOf(chunkOf(readFile(path("Unknown")), kMetaInfo));
    // Both halves around the bar are empty, and so are the category and the character, but the
    // attributes are still written and the result is kWritten.
    EXPECT_NE(xml.find("id=\"MusicalInstrument\" value=\"|\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("id=\"MusicalCategory\" value=\"\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("id=\"MusicalCharacter\" value=\"\""), std::string::npos) << xml;
}

TEST_F(Creator, TheMapFormWritesSelectedBanksInOrderAndTheLaterOfTwoNamesakesWins)
{
    // Bank, then voice number, then text. "Twin" occurs in two user banks, "bad" has no code to
    // split, and the first bank lies outside the selection used below.
    const VstR7qPresetCreater::VoiceTexts texts = {
        {VoiceBank::kNormalPreset1, {{0, "80:Solo Cello"}}},
        {VoiceBank::kNormalUser1, {{5, "21:Twin"}, {6, "bad"}, {7, "21:Skipped"}}},
        {VoiceBank::kNormalUser2, {{0, "80:Twin"}}},
    };
    const VstR7qPresetCreater::SkipNames skip = {"Skipped"};
    creator->setVoiceDataInfo(texts, VstR7qPresetCreater::kUserBanks, VstR7qPresetCreater::kUserDir, &skip,
                              true);
    EXPECT_FALSE(fs::exists(path("Solo Cello")));
    EXPECT_FALSE(fs::exists(path("Skipped")));
    // Kind 2, bank 9, number 0, size 2, data 4 5. The other Twin would show bank 8, number 5 and
    // three bytes, so this is the voice written second. It also shows that the unusable text
    // before it did not end the run.
    EXPECT_EQ(chunkOf(readFile(path("Twin")), kControllerState),
              (Bytes{2, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 5}));
    EXPECT_EQ(creator->selection(), VstR7qPresetCreater::kUserBanks);
}

TEST(CreatorFolders, AreMadeLevelByLevelUnderTheUsersOrTheMachinesRoot)
{
    TemporaryHome home;
    TestHost::FakeServerRoot root;
    OwnServer server;
    ASSERT_NE(server.get(), nullptr);
    VstR7qPresetCreater creator(*server.get());
    std::string folder;
    ASSERT_EQ(creator.createOutputPath(folder, VstR7qPresetCreater::kUserDir), 0);
    EXPECT_EQ(folder, home.presetFolder());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(VstR7qModule::userPresetRoot(), Platform::Paths::userPresetRoot());
    EXPECT_EQ(VstR7qModule::systemPresetRoot(), Platform::Paths::systemPresetRoot());
    // 2 stands for neither of the folders asked for by name; such a value is answered with 1, the
    // code for failure.
    EXPECT_EQ(creator.createOutputPath(folder, static_cast<VstR7qPresetCreater::OutputDir>(2)), 1);

    // A file where a folder should be, and a path without "/".
    writeFile(home.path() + "/plain", "x");
    // A level that exists as a plain file cannot hold a subfolder, so the call reports 1.
    EXPECT_EQ(VstR7qPresetCreater::createPresetDirectoryMac(home.path() + "/plain/sub"), 1);
    EXPECT_EQ(VstR7qPresetCreater::createPresetDirectoryMac("relative"), 1);
}

TEST(CreatorFolders, WithoutHomeTheUsersHomeComesFromThePasswordDatabase)
{
    // nullopt takes HOME out of the environment altogether, which is a different case from an
    // empty value.
    TestSupport::ScopedEnvironment home("HOME", std::nullopt);
    EXPECT_EQ(VstR7qModule::userPresetRoot(), Platform::Paths::userPresetRoot());
    EXPECT_EQ(VstR7qModule::userPresetRoot().front(), '/');
}

} // namespace preset_creator_test
