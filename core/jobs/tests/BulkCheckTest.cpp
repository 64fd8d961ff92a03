// Received bulk in the job tool box: the verdicts on headers, footers and blocks, and what a footer stores.

#include <gtest/gtest.h>

#include <cstring>

#include "JobsTestSupport.h"
#include "contsrv/Constants.h"

namespace bulk_check_test
{

namespace
{

using CMA::JOB::Result_ArgumentError;
using CMA::JOB::Result_CurrentStateError;
using CMA::JOB::Result_DoNothing;
using CMA::JOB::Result_EditCompareModeError;
using CMA::JOB::Result_IllegalContentsNumberError;
using CMA::JOB::Result_MixingVoiceFullError;
using CMA::JOB::Result_Success;
using CMA::JOB::Result_UnknownError;
using CMA::JOB::Result_VoiceTypeError;

// The states a verdict row can ask for; BulkCheck::enter turns them into state changes.
enum class Mode
{
    Voice,
    Multi,
    Performance,
    Master
};

// One case of the verdict table: the state to set up, the three address bytes to check, and the
// verdict and recorded target expected afterwards.
struct VerdictRow
{
    const char* name;
    Mode mode;
    bool comparing;
    // With 1, the voice of part 0 is initialized to type 1 before the check; with other values it
    // stays as the fixture made it.
    unsigned char partZeroType;
    unsigned char recordedTarget; // 0xFF: none
    unsigned char hi, mid, lo;
    unsigned int verdict;
    // Checked as well as the verdict, because a call can change the recorded target even when it
    // refuses the address.
    unsigned char targetAfter;
};

class BulkCheck : public JobsTest::ToolBoxTest
{
protected:
    void enter(Mode mode)
    {
        switch (mode)
        {
        case Mode::Voice:
            general.changeState(StmcSrv::StateTyp_GeneralVoice);
            break;
        case Mode::Multi:
            general.changeState(StmcSrv::StateTyp_GeneralMulti);
            break;
        case Mode::Performance:
            general.changeState(StmcSrv::StateTyp_GeneralPerformance);
            break;
        case Mode::Master:
            // Master is entered through its own call, not through changeState like the other
            // three.
            general.changeStateMaster(StmcSrv::StateTyp_MasterOn);
            break;
        }
    }
    // Sets the compare state directly in the additional model, at leaf 6 of its common 8-bit
    // parameters.
    void setComparing(bool on) { set8(additional().common.param8, 6, on ? 1 : 0); }
};

// A tool box that records the contents it opens; performance 138 is kept as performance 2, since the test's
// content service holds 8 performances.
struct RecordingTools : CMA::JobTools
{
    using CMA::JobTools::JobTools;
    using CMA::JobTools::openContentDataFile;
    ContSrv::DataFile* openContentDataFile(ContSrv::_ContType type, unsigned int number,
                                           unsigned int mode) override
    {
        // Records the number before it is replaced, so a test sees the 138 that was asked for
        // although performance 2 is opened.
        opened.push_back({type, number});
        if (type == ContSrv::ContType_Performance && number == 138)
            number = 2;
        // The qualified call reaches the base version; an unqualified one would call this override
        // again without end.
        return CMA::JobTools::openContentDataFile(type, number, mode);
    }
    // Type and number in the order of opening. Tests look at the front, the first content that was
    // asked for.
    std::vector<std::pair<unsigned int, unsigned int>> opened;
};

std::string textOf(ModelSrv::ModelLeafString<21>& leaf)
{
    // Starts out zeroed, so a name of up to 20 characters is followed by a terminator.
    char text[21] = {};
    (void)leaf.getFromServer(text, ModelSrv::ModelPartIndex_All, leaf.getRoot(), false);
    return text;
}

void setText(ModelSrv::ModelLeafString<21>& leaf, const char* text)
{
    char buffer[21] = {};
    // Copies at most 20 characters into the 21 zeroed ones. A longer text is cut, and the last
    // byte stays 0.
    std::strncpy(buffer, text, 20);
    (void)leaf.setToServer(buffer, ModelSrv::ModelPartIndex_All, leaf.getRoot(), true);
}

// Joins the fixture's set-up with the table rows, so each row runs on a freshly built fixture.
class Verdicts : public BulkCheck, public testing::WithParamInterface<VerdictRow>
{
};

} // namespace

// Brings state, voice type, compare flag and recorded target into place, then makes a single check
// and looks at both its result and the target left behind.
TEST_P(Verdicts, OfTheAddressInTheCurrentMode)
{
    const VerdictRow& row = GetParam();
    enter(row.mode);
    if (row.partZeroType == 1)
        voice(0).initialize(1);
    setComparing(row.comparing);
    // A row with 0xFF starts with no target recorded, as if no header had come before.
    receivedMidiCtrl.setBulkCtrlTarget(row.recordedTarget, 0);
    EXPECT_EQ(tools->checkModeForReceivedSysExBulk(nullptr, row.hi, row.mid, row.lo), row.verdict);
    EXPECT_EQ(receivedMidiCtrl.getBulkCtrlTarget(), row.targetAfter);
}

// First byte 0x0E is a header, 0x0F a footer; the others are blocks or further areas. In the rows,
// a header leaves its middle byte as the target even when refused, a footer leaves 0xFF, and the
// rest leave the target alone. Part voice 16 while comparing gives the number error and part voice
// 3 the compare error, so the number is checked first. The first field becomes part of the test's
// name and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Addresses, Verdicts,
    testing::Values(
        VerdictRow{"PartVoiceNumberBeforeCompare", Mode::Multi, true, 0, 0xFF, 0x0E, 48, 16,
                   Result_IllegalContentsNumberError, 48},
        VerdictRow{"PartVoiceWhileComparing", Mode::Multi, true, 0, 0xFF, 0x0E, 48, 3,
                   Result_EditCompareModeError, 48},
        VerdictRow{"PartVoiceOutsideMulti", Mode::Voice, false, 0, 0xFF, 0x0E, 48, 3,
                   Result_CurrentStateError, 48},
        VerdictRow{"VoiceBufferInMulti", Mode::Multi, false, 0, 0xFF, 0x0E, 15, 0, Result_CurrentStateError,
                   15},
        VerdictRow{"VoiceBufferNumberOne", Mode::Voice, false, 0, 0xFF, 0x0E, 15, 1,
                   Result_IllegalContentsNumberError, 15},
        VerdictRow{"VoiceBufferOverDrum", Mode::Voice, false, 1, 0xFF, 0x0E, 15, 0, Result_VoiceTypeError,
                   15},
        VerdictRow{"DrumBufferOverNormal", Mode::Voice, false, 0, 0xFF, 0x0E, 47, 0, Result_VoiceTypeError,
                   47},
        VerdictRow{"VoiceBufferFits", Mode::Voice, false, 0, 0xFF, 0x0E, 15, 0, Result_Success, 15},
        VerdictRow{"TargetEight", Mode::Voice, false, 0, 0xFF, 0x0E, 8, 0, Result_UnknownError, 8},
        VerdictRow{"TargetFourteen", Mode::Voice, false, 0, 0xFF, 0x0E, 14, 0, Result_UnknownError, 14},
        VerdictRow{"DrumPresetNumber64", Mode::Voice, false, 0, 0xFF, 0x0E, 32, 64,
                   Result_IllegalContentsNumberError, 32},
        VerdictRow{"Remote49", Mode::Voice, false, 0, 0xFF, 0x0E, 96, 49, Result_Success, 96},
        VerdictRow{"MasterBufferOutsideMaster", Mode::Voice, false, 0, 0xFF, 0x0E, 127, 0,
                   Result_CurrentStateError, 127},
        VerdictRow{"FooterOfAnotherTarget", Mode::Voice, false, 0, 11, 0x0F, 10, 0, Result_ArgumentError,
                   0xFF},
        VerdictRow{"FooterWithoutHeader", Mode::Voice, false, 0, 0xFF, 0x0F, 10, 0, Result_ArgumentError,
                   0xFF},
        VerdictRow{"MultiBlockUnderPerformance", Mode::Multi, false, 0, 64, 0x36, 0, 0, Result_UnknownError,
                   64},
        VerdictRow{"PerformanceBlockUnderPerformance", Mode::Voice, false, 0, 64, 0x30, 0, 0, Result_Success,
                   64},
        VerdictRow{"PerformanceBufferComparing", Mode::Performance, true, 0, 79, 0x31, 2, 0,
                   Result_EditCompareModeError, 79},
        VerdictRow{"MultiBufferInMulti", Mode::Multi, false, 0, 95, 0x37, 3, 0, Result_Success, 95},
        VerdictRow{"MasterBlockOutsideMaster", Mode::Voice, false, 0, 127, 0x33, 0, 0,
                   Result_CurrentStateError, 127},
        VerdictRow{"MasterBlockInMaster", Mode::Master, false, 0, 127, 0x32, 1, 0, Result_Success, 127},
        VerdictRow{"VoiceBlockOverDrum", Mode::Voice, false, 1, 15, 0x41, 0, 0, Result_VoiceTypeError, 15},
        VerdictRow{"DrumKeyUnderDrumBuffer", Mode::Voice, false, 1, 47, 0x47, 5, 0, Result_Success, 47},
        VerdictRow{"MixingVoiceOutsideMulti", Mode::Voice, false, 0, 49, 0x40, 0, 0, Result_CurrentStateError,
                   49},
        VerdictRow{"PartVoiceBlockComparing", Mode::Multi, true, 0, 48, 0x46, 0, 0,
                   Result_EditCompareModeError, 48},
        VerdictRow{"StoredVoiceBlock", Mode::Multi, true, 0, 10, 0x40, 0, 0, Result_Success, 10},
        VerdictRow{"System", Mode::Voice, false, 0, 0xFF, 0x00, 0, 0, Result_Success, 0xFF},
        VerdictRow{"FileDump", Mode::Voice, false, 0, 0xFF, 0x0C, 0, 0, Result_Success, 0xFF},
        VerdictRow{"Favorite", Mode::Voice, false, 0, 0xFF, 0x71, 0, 0, Result_Success, 0xFF},
        VerdictRow{"Area0A", Mode::Voice, false, 0, 0xFF, 0x0A, 0, 0, Result_DoNothing, 0xFF},
        VerdictRow{"Area63", Mode::Voice, false, 0, 0xFF, 0x63, 0, 0, Result_DoNothing, 0xFF},
        VerdictRow{"Area7E", Mode::Voice, false, 0, 0xFF, 0x7E, 0, 0, Result_UnknownError, 0xFF}),
    [](const testing::TestParamInfo<VerdictRow>& info) { return std::string(info.param.name); });

// A footer has to match its header in target and number, and it uses the header up whether it
// matches or not.
TEST_F(BulkCheck, AFooterMatchingItsHeaderPassesAndTheNextFindsNone)
{
    EXPECT_EQ(tools->checkModeForReceivedSysExBulk(nullptr, 0x0E, 10, 5), Result_Success);
    // The number is 6 where the header had 5, so this is refused, and the recorded header is gone
    // as well.
    EXPECT_EQ(tools->checkModeForReceivedSysExBulk(nullptr, 0x0F, 10, 6), Result_ArgumentError);
    // This would have matched the header, but the wrong footer before it has already cleared the
    // record.
    EXPECT_EQ(tools->checkModeForReceivedSysExBulk(nullptr, 0x0F, 10, 5), Result_ArgumentError);
    // A new header makes the same footer pass on the next line, which shows that the refusal above
    // came from the cleared record.
    EXPECT_EQ(tools->checkModeForReceivedSysExBulk(nullptr, 0x0E, 10, 5), Result_Success);
    EXPECT_EQ(tools->checkModeForReceivedSysExBulk(nullptr, 0x0F, 10, 5), Result_Success);
    EXPECT_EQ(receivedMidiCtrl.getBulkCtrlTarget(), 0xFF);
}

TEST_F(BulkCheck, AMixingVoiceBlockNeedsRoomForAnotherMixingVoice)
{
    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    // Stands in for a mixing voice header, so that the block check can be tested alone.
    receivedMidiCtrl.setBulkCtrlTarget(49, 0);
    // Without a content service the room cannot be asked for.
    EXPECT_EQ(tools->checkModeForReceivedSysExBulk(nullptr, 0x40, 0, 0),
              CMA::JOB::Result_MixingVoiceContentsError);
    // The same address now gives a different error: with the service running and 0 passed here,
    // the answer is that there is no room.
    startContentServer(0);
    EXPECT_EQ(tools->checkModeForReceivedSysExBulk(nullptr, 0x40, 0, 0), Result_MixingVoiceFullError);
}

TEST_F(BulkCheck, AMixingVoiceBlockWithRoomPasses)
{
    // With 4 passed instead of 0, the block is accepted. The state and the target are the same as
    // in the test before.
    startContentServer(4);
    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    receivedMidiCtrl.setBulkCtrlTarget(49, 0);
    EXPECT_EQ(tools->checkModeForReceivedSysExBulk(nullptr, 0x41, 0, 0), Result_Success);
}

// Stores a performance through a footer and reads it back from the content service, to see that it
// was written with four parts.
TEST_F(BulkCheck, AFooterStoresAPerformanceWithFourParts)
{
    startContentServer();
    // Built on the same core, work area and content manager as the fixture's tools, so what it
    // stores can be read through them.
    RecordingTools recording(&core, &sendTools, &general, &action, &groupId, &receivedMidiCtrl, work.get(),
                             &manager);
    std::unique_ptr<CMA::TemporaryCoreModel> temporary(recording.createTemporaryModel());
    (void)recording.initTemporaryMultiModel(temporary.get(), StmcSrv::StateTyp_Void);
    ASSERT_EQ(recording.storeForReceivedSysExBulk(temporary.get(), 65, 10), Result_Success);
    ASSERT_FALSE(recording.opened.empty());
    // Target 65 with number 10 asks for performance 138, which is 128 + 10. Type 3 is the
    // performance content.
    EXPECT_EQ(recording.opened.front(), (std::pair<unsigned int, unsigned int>{3, 138}));

    // The plain tools do not replace the number, so the file is opened under 2, where the
    // recording tools have put it.
    ContSrv::DataFile* file =
        tools->openContentDataFile(ContSrv::ContType_Performance, 2, ContSrv::OpenMode_Read);
    // Asserted rather than expected, as the lines below use the pointer.
    ASSERT_NE(file, nullptr);
    ContSrv::Data* data = tools->catchContentData(file);
    ASSERT_NE(data, nullptr);
    unsigned int parts = 0;
    EXPECT_EQ(tools->deserializeMultiDataToTemporaryModel(temporary.get(), data, parts), Result_Success);
    // The count comes out of the stored record, not out of the temporary model that was saved.
    EXPECT_EQ(parts, 4u);
    (void)tools->releaseContentData(file, data);
    tools->closeContentDataFile(file);
}

// The content a requested header loads, by target and number.
TEST_F(BulkCheck, ARequestLoadsTheTargetsStoredContent)
{
    startContentServer();
    struct Row
    {
        unsigned char target, number;
        unsigned int type, content;
    };
    // For type 4 the number is the low byte and the target chooses the bank above it: target 32
    // with number 63 gives 0x3F203F, and target 40 with number 31 gives 0x3F281F. The performance
    // row adds its number to 128.
    for (const Row& row :
         {Row{33, 0, 4, 0x7F0000}, Row{0, 5, 4, 0x3F0005}, Row{9, 127, 4, 0x00007F}, Row{13, 2, 4, 0x3F0B02},
          Row{32, 63, 4, 0x3F203F}, Row{40, 31, 4, 0x3F281F}, Row{65, 10, 3, 138}})
    {
        // Made anew for each row, so the front of its list belongs to this row's request.
        RecordingTools recording(&core, &sendTools, &general, &action, &groupId, &receivedMidiCtrl,
                                 work.get(), &manager);
        std::unique_ptr<CMA::TemporaryCoreModel> temporary(recording.createTemporaryModel());
        EXPECT_EQ(recording.loadForReceivedSysExBulk(temporary.get(), row.target, row.number), Result_Success)
            << int(row.target);
        ASSERT_FALSE(recording.opened.empty()) << int(row.target);
        // Compares just the first content opened; later ones do not matter to this test.
        EXPECT_EQ(recording.opened.front(), (std::pair<unsigned int, unsigned int>{row.type, row.content}))
            << int(row.target);
    }
    // Edit buffers load nothing.
    std::unique_ptr<CMA::TemporaryCoreModel> temporary(tools->createTemporaryModel());
    EXPECT_EQ(tools->loadForReceivedSysExBulk(temporary.get(), 111, 0), Result_DoNothing);
}

// An edit buffer footer carries the temporary model into the live one. The name serves as the
// marker that shows it arrived.
TEST_F(BulkCheck, AnEditBufferFooterReflectsTheReceivedVoiceOrMulti)
{
    startContentServer();
    std::unique_ptr<CMA::TemporaryCoreModel> temporary(tools->createTemporaryModel());

    (void)tools->initTemporaryVoiceModel(temporary.get(), 0, true);
    // The name is set in the temporary voice alone, so finding it in the live voice of part 0
    // means the store copied it.
    setText(tools->getTemporaryVoiceModel(temporary.get(), 0)->common.name, "Received Voice");
    ASSERT_EQ(tools->storeForReceivedSysExBulk(temporary.get(), 15, 0), Result_Success);
    EXPECT_EQ(textOf(voice(0).common.name), "Received Voice");

    // The multi edit buffer is stored in multi state; the voice buffer above was stored before
    // this change.
    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    (void)tools->initTemporaryMultiModel(temporary.get(), StmcSrv::StateTyp_Void);
    setText(tools->getTemporaryMultiModel(temporary.get())->common.name, "Received Multi");
    ASSERT_EQ(tools->storeForReceivedSysExBulk(temporary.get(), 95, 0), Result_Success);
    EXPECT_EQ(textOf(multi().common.name), "Received Multi");
}

// Storing to a preset target is answered with nothing done, while an unknown target, a number out
// of range or a wrong state has its own error.
TEST_F(BulkCheck, PresetMemoriesAreNeverWrittenAndRefusedTargetsStoreNothing)
{
    // Owned by the test and destroyed at its end. The checks are expectations, so a failing one
    // does not skip that last step.
    CMA::TemporaryCoreModel* temporary = tools->createTemporaryModel();
    EXPECT_EQ(tools->storeForReceivedSysExBulk(temporary, 0, 5), Result_DoNothing);
    EXPECT_EQ(tools->storeForReceivedSysExBulk(temporary, 9, 127), Result_DoNothing);
    EXPECT_EQ(tools->storeForReceivedSysExBulk(temporary, 33, 0), Result_DoNothing);
    EXPECT_EQ(tools->storeForReceivedSysExBulk(temporary, 8, 0), Result_UnknownError);
    // One past the end: number 31 of target 40 is accepted in the request test above, and 32 is
    // refused.
    EXPECT_EQ(tools->storeForReceivedSysExBulk(temporary, 40, 32), Result_IllegalContentsNumberError);
    // The master edit buffer asks for master state, which this test does not enter.
    EXPECT_EQ(tools->loadForReceivedSysExBulk(temporary, 127, 1), Result_CurrentStateError);
    tools->destroyTemporaryModel(temporary);
}

TEST_F(BulkCheck, AStoredMasterIsLoadedForARequest)
{
    startContentServer();
    CMA::TemporaryCoreModel* temporary = tools->createTemporaryModel();
    (void)tools->initTemporaryMasterModel(temporary);
    // The value 9 in leaf 3 marks the master that is stored.
    set8(temporary->master()->common.param8, 3, 9);
    ASSERT_EQ(tools->storeForReceivedSysExBulk(temporary, 112, 2), Result_Success);
    (void)tools->initTemporaryMasterModel(temporary);
    // The temporary master was initialized again after the store, so the mark found below has to
    // come from the loaded content.
    ASSERT_EQ(tools->loadForReceivedSysExBulk(temporary, 112, 2), Result_Success);
    EXPECT_EQ(get8(temporary->master()->common.param8, 3), 9);
    tools->destroyTemporaryModel(temporary);
}

} // namespace bulk_check_test
