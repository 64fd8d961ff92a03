// Content numbers, content names, mixing-voice checks and stores of temporary models, against a content
// server in the process's file store.
#include <gtest/gtest.h>

#include <optional>

#include "JobsTestSupport.h"
#include "cma/MasterParameterModel.h"
#include "cma/RemoteParameterModel.h"
#include "contsrv/DataFile.h"

namespace job_tools_content_test
{

using namespace JobsTest;
using CMA::JobTools;

// The number in a row is worked out when the parameter list is built, before the test body runs,
// so the body only compares it with the expected value. Adding a case means adding a row and
// nothing else.
struct NumberRow
{
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    unsigned int number;
    unsigned int expected;
};

class ContentNumber : public ::testing::TestWithParam<NumberRow>
{
};

TEST_P(ContentNumber, IsMadeFromTheBankAndProgram)
{
    EXPECT_EQ(GetParam().number, GetParam().expected);
}

// Performance numbers count 128 to a bank from LSB 0x40: LSB 0x43 with program 127 gives 3 * 128 +
// 127 = 511, and bank index 3 with program 1 gives 385. Voice numbers pack three bytes instead, so
// 0x3F, 0x28, 5 becomes 0x3F2805. The two families answer different values when out of range,
// 0x00FFFFFF for a performance and 0xFFFFFFFF for a voice.
INSTANTIATE_TEST_SUITE_P(
    JobTools, ContentNumber,
    ::testing::Values(
        NumberRow{"LastPerformance", JobTools::getPerfContentNumber(0x3F, 0x43, 127), 511},
        NumberRow{"FirstPerformance", JobTools::getPerfContentNumber(0x3F, 0x40, 0), 0},
        NumberRow{"BankPastThePerformances", JobTools::getPerfContentNumber(0x3F, 0x44, 0), 0x00FFFFFF},
        NumberRow{"OtherMsb", JobTools::getPerfContentNumber(0x00, 0x40, 0), 0x00FFFFFF},
        NumberRow{"PerformanceBankIndex", JobTools::getPerfContentNumber(3, 1), 385},
        NumberRow{"PerformanceIndexPastTheTable", JobTools::getPerfContentNumber(4, 0), 0x00FFFFFF},
        NumberRow{"Voice", JobTools::getVoiceContentNumber(0x3F, 0x28, 5), 0x3F2805},
        NumberRow{"VoiceBankIndex", JobTools::getVoiceContentNumber(15, 9), 0x7F0009},
        NumberRow{"MixingVoiceBank", JobTools::getVoiceContentNumber(16, 15), 0x3F3C0F},
        NumberRow{"VoiceIndexPastTheTable", JobTools::getVoiceContentNumber(17, 0), 0xFFFFFFFF}),
    [](const ::testing::TestParamInfo<NumberRow>& info) { return std::string(info.param.name); });

// A tool box whose content file cannot be caught.
class UncatchableTools : public CMA::JobTools
{
public:
    using CMA::JobTools::JobTools;
    // Opening still works through the base class, so a store gets as far as an open file and fails
    // only at this second step.
    ContSrv::Data* catchContentData(ContSrv::DataFile*) override { return nullptr; }
};

class ContentTest : public ToolBoxTest
{
protected:
    // The base constructor made the tool box without a work client. Starting the server creates
    // `work` and makes the tool box again over it, which has to happen before a test names or
    // stores anything.
    ContentTest() { startContentServer(); }

    // The stored bytes of a content, or nothing when there is no such file.
    std::optional<Bytes> stored(ContSrv::_ContType type, unsigned int number)
    {
        ContSrv::DataFile* file = tools->openContentDataFile(type, number, ContSrv::OpenMode_Read);
        if (file == nullptr)
            return std::nullopt;
        // The bytes are copied out before the data is released. The release and the close below
        // run even when nothing was caught, so that no path leaves the file open.
        ContSrv::Data* data = tools->catchContentData(file);
        std::optional<Bytes> bytes;
        if (data != nullptr)
            bytes = payloadOf(*data);
        (void)tools->releaseContentData(file, data);
        tools->closeContentDataFile(file);
        return bytes;
    }

    // The result code is dropped, so a failed lookup shows only through the text a test compares.
    std::string nameOf(ContSrv::_ContType type, unsigned int number)
    {
        std::string name;
        (void)work->getContentName(type, number, name);
        return name;
    }

    // Gives a master that differs from an initial one in its name and in leaf 0 of zone 2, so that
    // a comparison covers zone data as well as the common block. The caller owns the model, and
    // the master lives in it.
    std::unique_ptr<CMA::TemporaryCoreModel> masterModel(const char* name, unsigned char channel)
    {
        std::unique_ptr<CMA::TemporaryCoreModel> m(tools->createTemporaryModel());
        CMA::MasterParameterModel& master = *tools->initTemporaryMasterModel(m.get());
        (void)master.common.nameLeaf.setText(name, false);
        set8(master.zoneNode(2).param8, 0, channel);
        return m;
    }
};

TEST_F(ContentTest, ArpeggioNamesComeFromThePresetsBelow8192AndFromTheUserArpeggiosFromThere)
{
    // User arpeggio 0 is the one reached as 8192, since 8192 - 8192 = 0. Number 8193 is then user
    // arpeggio 1, which this test leaves unnamed.
    ASSERT_EQ(work->setContentName(ContSrv::ContType_Arpeggio, 0, "Mine", false), ContSrv::ContRes_Success);
    std::string name;
    EXPECT_EQ(tools->getArpeggioContentName(8192, name), CMA::JOB::Result_Success);
    EXPECT_EQ(name, "Mine");
    EXPECT_EQ(tools->getArpeggioContentName(1, name), CMA::JOB::Result_Success);
    EXPECT_EQ(name, "Up");
    // The two-number form reaches the same user arpeggio 0 with the pair 0, 1.
    EXPECT_EQ(tools->getArpeggioContentName(0, 1, name), CMA::JOB::Result_Success);
    EXPECT_EQ(name, "Mine");
    // An empty user arpeggio still answers success.
    EXPECT_EQ(tools->getArpeggioContentName(8193, name), CMA::JOB::Result_Success);

    // A marker text: the two refused calls must leave the caller's string as it was, not clear it.
    name = "untouched";
    EXPECT_EQ(tools->getWaveformContentName(1, 2, name), CMA::JOB::Result_ArgumentError);
    EXPECT_EQ(tools->getArpeggioContentName(1, 2, name), CMA::JOB::Result_ArgumentError);
    EXPECT_EQ(name, "untouched");
}

TEST_F(ContentTest, ARemoteNameIsThirteenTemplateAndTwelveVstiBytesWithBlanks)
{
    // Both parts have fixed widths, so the full name is 13 + 12 = 25 characters long, here 3
    // letters and 22 blanks.
    EXPECT_EQ(tools->setRemoteContentName(0, "abc", ""), CMA::JOB::Result_Success);
    EXPECT_EQ(nameOf(ContSrv::ContType_Remote, 0), "abc" + std::string(22, ' '));
    // Longer parts are cut, not refused: 13 characters keep "Template Name" and 12 keep "Synth
    // Plugin", joined with no separator.
    EXPECT_EQ(tools->setRemoteContentName(1, "Template Name Long", "Synth Plugin Name"),
              CMA::JOB::Result_Success);
    EXPECT_EQ(nameOf(ContSrv::ContType_Remote, 1), "Template NameSynth Plugin");
}

TEST_F(ContentTest, AVoiceIsNamedWithItsCategoriesFromTheLiveVoice)
{
    CMA::VoiceParameterModel& v = voice(1);
    v.initialize(0, true);
    (void)v.common.name.setText("Warm Pad", false);
    // Leaves 0 and 1 of the voice's common array are the two categories handed to
    // addCategoryString below.
    set8(v.common.param8, 0, 2);
    set8(v.common.param8, 1, 3);
    EXPECT_EQ(tools->setVoiceContentName(0x3F0802, 1, nullptr, 0, 0), CMA::JOB::Result_Success);
    // The expected text is built by the work client's own addCategoryString, so the test checks
    // which categories are used without fixing how they are written.
    std::string decorated = "Warm Pad";
    (void)work->addCategoryString(decorated, 2, 3, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F0802), decorated);
}

// Without a name of its own a content takes the live model's: a performance with its categories, a template
// and a master by name alone. A name given wins; a part without a voice names nothing.
TEST_F(ContentTest, ContentsAreNamedFromTheLiveModelsWhenNoNameIsGiven)
{
    CMA::MultiParameterModel& live = multi();
    (void)live.common.name.setText("Live Multi", false);
    set8(live.common.param8, 0, 1);
    set8(live.common.param8, 1, 2);
    (void)core.master()->common.nameLeaf.setText("Live Master", false);

    // A null name is what makes the tool box turn to the live model.
    EXPECT_EQ(tools->setPerformanceContentName(6, nullptr, 0, 0), CMA::JOB::Result_Success);
    std::string performance = "Live Multi";
    (void)work->addCategoryString(performance, 1, 2, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(nameOf(ContSrv::ContType_Performance, 6), performance);
    EXPECT_EQ(tools->setTemplateName(3, nullptr), CMA::JOB::Result_Success);
    EXPECT_EQ(nameOf(ContSrv::ContType_MultiTemplate, 3), "Live Multi");
    EXPECT_EQ(tools->setMasterContentName(2, nullptr), CMA::JOB::Result_Success);
    EXPECT_EQ(nameOf(ContSrv::ContType_Master, 2), "Live Master");
    // Content 2 was just named from the live master, so this also shows that a given name replaces
    // an earlier one.
    EXPECT_EQ(tools->setMasterContentName(2, "Given"), CMA::JOB::Result_Success);
    EXPECT_EQ(nameOf(ContSrv::ContType_Master, 2), "Given");
    // Part 99 has no voice to take a name from, and the call reports that instead of storing a
    // blank name.
    EXPECT_EQ(tools->setVoiceContentName(0x3F0803, 99, nullptr, 0, 0), CMA::JOB::Result_UnknownError);
}

class NoMixingVoiceRoom : public ToolBoxTest
{
protected:
    // With room for zero mixing voices the store is full from the start, and no test has to fill
    // it first.
    NoMixingVoiceRoom() { startContentServer(0); }
};

TEST_F(NoMixingVoiceRoom, AFullStoreShowsThePopupOnlyWhenAsked)
{
    EXPECT_EQ(tools->checkMixingVoiceStoreSpace(false), CMA::JOB::Result_MixingVoiceFullError);
    // The result is the same with and without the popup. Only the flag decides whether a message
    // reaches the bridge, so its record stays empty here and holds one entry after the second
    // call.
    EXPECT_TRUE(bridge.bda.empty());
    EXPECT_EQ(tools->checkMixingVoiceStoreSpace(true), CMA::JOB::Result_MixingVoiceFullError);
    EXPECT_EQ(bridge.bda, (std::vector<unsigned short>{46}));
}

TEST_F(ContentTest, AnEmptyMixingVoiceStoreHasRoom)
{
    // Popups are allowed in this call, so the empty record shows that room was found and not that
    // the message was held back.
    EXPECT_EQ(tools->checkMixingVoiceStoreSpace(true), CMA::JOB::Result_Success);
    EXPECT_TRUE(bridge.bda.empty());
}

TEST_F(ContentTest, AStoredRemoteHoldsItsBlockAndIsNamedFromTheTemporaryRemote)
{
    std::unique_ptr<CMA::TemporaryCoreModel> m(tools->createTemporaryModel());
    CMA::RemoteParameterModel& remote = *tools->initTemporaryRemoteModel(m.get());
    (void)remote.common.templateName.setText("ABCDEFGHIJKLM", false);
    (void)remote.common.vstiName.setText("", false);
    set8(remote.controller(3).param8, 0, 21);
    auto block = newBlock();
    // Serialised from the same model before the store, this block is the reference that the file's
    // payload must match byte for byte.
    tools->serializeRemoteDataFromTemporaryModel(m.get(), block.get());

    EXPECT_EQ(tools->storeRemoteFromTemporaryModel(m.get(), 2), CMA::JOB::Result_Success);
    // The 13 letters fill the template part completely, and the other 12 places are blanks.
    EXPECT_EQ(nameOf(ContSrv::ContType_Remote, 2), "ABCDEFGHIJKLM" + std::string(12, ' '));
    EXPECT_EQ(stored(ContSrv::ContType_Remote, 2), payloadOf(*block));
}

TEST_F(ContentTest, AStoreReplacesTheOldContentWhole)
{
    auto first = masterModel("First", 5);
    ASSERT_EQ(tools->storeMasterFromTemporaryModel(first.get(), 1), CMA::JOB::Result_Success);
    auto second = masterModel("Second", 9);
    // The same number is stored twice. Comparing the whole payload with the second model's block
    // would show any bytes left over from the first.
    ASSERT_EQ(tools->storeMasterFromTemporaryModel(second.get(), 1), CMA::JOB::Result_Success);
    auto block = newBlock();
    tools->serializeMasterDataFromTemporaryModel(second.get(), block.get());
    EXPECT_EQ(stored(ContSrv::ContType_Master, 1), payloadOf(*block));
    EXPECT_EQ(nameOf(ContSrv::ContType_Master, 1), "Second");
}

TEST_F(ContentTest, AStoreThatCannotOpenOrCatchItsFileLeavesTheOldContentAndTheModel)
{
    auto first = masterModel("First", 5);
    ASSERT_EQ(tools->storeMasterFromTemporaryModel(first.get(), 1), CMA::JOB::Result_Success);
    const std::optional<Bytes> old = stored(ContSrv::ContType_Master, 1);
    // Without this check two missing contents would compare equal further down, and the test would
    // pass with nothing stored.
    ASSERT_TRUE(old.has_value());

    // No data file for a master the content service does not have.
    auto second = masterModel("Second", 9);
    // Taken before the failing stores, so that the last line can show they did not alter the model
    // they were given.
    const Bytes model = imageOf(*second->master());
    // The server was started with four masters, so 99 lies past them and the store fails at
    // opening.
    EXPECT_EQ(tools->storeMasterFromTemporaryModel(second.get(), 99), CMA::JOB::Result_OpenContentsError);

    // A second tool box over the same models, tools and work client: it reaches the same files as
    // `tools`, which stays able to read them back.
    UncatchableTools failing(&core, &sendTools, &general, &action, &groupId, &receivedMidiCtrl, work.get(),
                             &manager);
    EXPECT_EQ(failing.storeMasterFromTemporaryModel(second.get(), 1), CMA::JOB::Result_OpenContentsError);
    EXPECT_EQ(stored(ContSrv::ContType_Master, 1), old);
    EXPECT_EQ(nameOf(ContSrv::ContType_Master, 1), "First");
    // A content that did not exist is not left behind empty.
    EXPECT_EQ(failing.storeMasterFromTemporaryModel(second.get(), 2), CMA::JOB::Result_OpenContentsError);
    // The server has a file tree of its own and this test stores nothing else as master 2, so any
    // bytes here would come from the failed store.
    EXPECT_EQ(stored(ContSrv::ContType_Master, 2), std::nullopt);
    EXPECT_EQ(imageOf(*second->master()), model);
}

TEST_F(ContentTest, AStoredPerformanceIsNamedWithItsCategoriesAndAVoiceWithItsOwn)
{
    std::unique_ptr<CMA::TemporaryCoreModel> m(tools->createTemporaryModel());
    CMA::MultiParameterModel& multi = *tools->initTemporaryMultiModel(m.get(), StmcSrv::StateTyp_Void);
    tools->initTemporaryArpeggioModel(m.get());
    (void)multi.common.name.setText("Split Lead", false);
    set8(multi.common.param8, 0, 1);
    set8(multi.common.param8, 1, 2);
    EXPECT_EQ(tools->storeMultiFromTemporaryModel(m.get(), ContSrv::ContType_Performance, 5, 4),
              CMA::JOB::Result_Success);
    std::string performance = "Split Lead";
    (void)work->addCategoryString(performance, 1, 2, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(nameOf(ContSrv::ContType_Performance, 5), performance);

    // The voice sits in part 2 of the same temporary model that held the performance, so storing
    // and serialising below must both name part 2.
    CMA::VoiceParameterModel& v = *tools->initTemporaryVoiceModel(m.get(), 2, true);
    (void)v.common.name.setText("Bright", false);
    set8(v.common.param8, 0, 4);
    EXPECT_EQ(tools->storeVoiceFromTemporaryModel(m.get(), 0x3F0801, 2), CMA::JOB::Result_Success);
    // Only the first category was set. The second is expected to be the 0 that initialising the
    // voice gave it.
    std::string voiceName = "Bright";
    (void)work->addCategoryString(voiceName, 4, 0, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(nameOf(ContSrv::ContType_Voice, 0x3F0801), voiceName);
    auto block = newBlock();
    tools->serializeVoiceDataFromTemporaryModel(m.get(), block.get(), 2);
    EXPECT_EQ(stored(ContSrv::ContType_Voice, 0x3F0801), payloadOf(*block));
}

} // namespace job_tools_content_test
