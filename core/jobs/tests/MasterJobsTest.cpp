// Master jobs: recall with its first-reflect rule, store, initialise with the zone layouts, and a temporary
// master reflected and loaded, against a content server in the process's file store.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "JobsTestSupport.h"
#include "cma/MasterParameterModel.h"
#include "contsrv/DataFile.h"
#include "jobs/MasterJobs.h"

namespace master_jobs_test
{

namespace
{

using namespace JobsTest;
namespace JOB = CMA::JOB;

// "Mode Change" and "Program Number" of the master's common array.
constexpr unsigned short modeChange = 0;
constexpr unsigned short programNumber = 3;

// Content data written by hand: records (a big-endian u32 length, then the image) and count words.
struct BlockBytes
{
    // Shifts by 24, 16, 8 and 0 put the highest byte first, so 7 is written as 0, 0, 0, 7. The
    // builder itself is returned so that calls can be chained in file order.
    BlockBytes& word(std::uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<unsigned char>(value >> shift));
        return *this;
    }
    // The length comes from the image itself, so a record is consistent even when the image is too
    // short for its node. The damaged cases rely on that.
    BlockBytes& record(const Bytes& image)
    {
        word(static_cast<std::uint32_t>(image.size()));
        bytes.insert(bytes.end(), image.begin(), image.end());
        return *this;
    }
    // Each call makes a new block and leaves the builder unchanged. The position goes back to the
    // payload's start, since writing leaves it at the end.
    std::unique_ptr<ContSrv::Data> data() const
    {
        auto block = newBlock();
        (void)block->write(bytes.data(), static_cast<unsigned int>(bytes.size()));
        (void)block->seekPayload(0);
        return block;
    }
    // Open to the tests on purpose: the damaged cases copy it out of a temporary builder, and the
    // test that stores them assigns it directly.
    Bytes bytes;
};

// A tool box whose content file cannot be caught.
class UncatchableTools : public CMA::JobTools
{
public:
    using CMA::JobTools::JobTools;
    // The file has been opened by the time this fails, so a store must give up without having
    // replaced the old content.
    ContSrv::Data* catchContentData(ContSrv::DataFile*) override { return nullptr; }
};

class MasterJobsTest : public ToolBoxTest
{
protected:
    // The order matters: the server start remakes the tool box over a work client, the live master
    // is then brought to its initial state, and the recorder comes last so that it does not hear
    // that set-up.
    MasterJobsTest()
    {
        startContentServer();
        master().initialize(true);
        setModes(StmcSrv::StateTyp_GeneralMulti);
        listen(master().common.param8, "common");
    }

    CMA::MasterParameterModel& master() { return *core.master(); }
    void setModes(unsigned int general)
    {
        // The parameter hides the fixture's state tool of the same name, hence `this->`.
        this->general.changeState(general);
        this->general.changeStateMaster(StmcSrv::StateTyp_MasterOn);
    }

    // Stores, as master `number`, an initial master with the given mode, program and zone-0 channel.
    void storeMaster(unsigned int number, unsigned char mode, unsigned char program,
                     const char* name = "Stored", unsigned char channel = 6)
    {
        // Building the master in a temporary model leaves the live one as the test set it up.
        std::unique_ptr<CMA::TemporaryCoreModel> m(tools->createTemporaryModel());
        CMA::MasterParameterModel& stored = *tools->initTemporaryMasterModel(m.get());
        (void)stored.common.nameLeaf.setText(name, false);
        set8(stored.common.param8, modeChange, mode);
        set8(stored.common.param8, programNumber, program);
        set8(stored.zoneNode(0).param8, 0, channel);
        // A failed assertion leaves only this helper, not the test that called it. The void return
        // type is what allows ASSERT_EQ here.
        ASSERT_EQ(tools->storeMasterFromTemporaryModel(m.get(), number), JOB::Result_Success);
    }

    // Every node image of a master, common first.
    static std::vector<Bytes> imagesOf(CMA::MasterParameterModel& model)
    {
        // Comparing two of these lists compares the whole masters, because the list is one image
        // for the common block and one for each zone.
        std::vector<Bytes> images{imageOf(model.common)};
        for (unsigned short z = 0; z < model.getZoneSum(); ++z)
            images.push_back(imageOf(model.zoneNode(z)));
        return images;
    }
    // The reference comes from a freshly initialised temporary master, not from fixed bytes, so it
    // follows the model's initial values when they change. The images are copies and outlive the
    // model.
    std::vector<Bytes> initialImages()
    {
        std::unique_ptr<CMA::TemporaryCoreModel> m(tools->createTemporaryModel());
        return imagesOf(*tools->initTemporaryMasterModel(m.get()));
    }

    std::string name()
    {
        // Zero-filled, so a text of up to 20 characters is always followed by a terminating zero.
        char text[21] = {};
        (void)master().common.nameLeaf.getFromServer(text, ModelSrv::ModelPartIndex_All, &master(), false);
        return text;
    }
    // The leaves used in these tests are 0 for the channel, 1 for MIDI, 2 for the tone generator,
    // and 5 and 6 for the lowest and highest key.
    unsigned char zone(unsigned short z, unsigned short leaf)
    {
        return get8(master().zoneNode(z).param8, leaf);
    }
    // Leaf 0 is "Program Number", 1 is "Current Number" and 2 is "Mode Edit", the flag saying that
    // the master was edited.
    unsigned char addMaster(unsigned short leaf) { return get8(additional().master.param8, leaf); }

    // The last value the common array was told: the forced one that makes a new master take effect.
    Heard lastCommon() const
    {
        const std::vector<Heard> common = heardOf("common");
        // With nothing heard the answer is a record of zeros, so that back() is not called on an
        // empty list.
        return common.empty() ? Heard{} : common.back();
    }

    // Gives nothing both when there is no file and when its data cannot be caught. The payload is
    // copied before the release, and the file is closed on either path.
    std::optional<Bytes> stored(unsigned int number)
    {
        ContSrv::DataFile* file =
            tools->openContentDataFile(ContSrv::ContType_Master, number, ContSrv::OpenMode_Read);
        if (file == nullptr)
            return std::nullopt;
        ContSrv::Data* data = tools->catchContentData(file);
        std::optional<Bytes> bytes;
        if (data != nullptr)
            bytes = payloadOf(*data);
        (void)tools->releaseContentData(file, data);
        tools->closeContentDataFile(file);
        return bytes;
    }
    // A failed lookup is not reported here, it only shows in the text returned.
    std::string contentName(unsigned int number)
    {
        std::string text;
        (void)work->getContentName(ContSrv::ContType_Master, number, text);
        return text;
    }
};

// --- reflect ---

struct ReflectRow
{
    const char* name;
    // The general mode lying under the master mode while the job runs.
    unsigned int general;
    int storedMode; // -1: the master was never stored
    unsigned int result;
    // Index of the common leaf that must be written last, modeChange or programNumber.
    unsigned short forced;
    // The value of that last write. Stored masters use program 9, so 9 goes with programNumber,
    // and otherwise this is the loaded mode.
    unsigned int forcedValue;
};

class MasterReflectFirst : public MasterJobsTest, public ::testing::WithParamInterface<ReflectRow>
{
};

TEST_P(MasterReflectFirst, ComparesWithTheGeneralModeUnderneath)
{
    const ReflectRow& row = GetParam();
    // A row with -1 stores nothing, so the job finds no content for number 1.
    if (row.storedMode >= 0)
        storeMaster(1, static_cast<unsigned char>(row.storedMode), 9);
    setModes(row.general);
    // The live master already holds the stored mode: only the general mode can make it a change.
    set8(master().common.param8, modeChange,
         row.storedMode >= 0 ? static_cast<unsigned char>(row.storedMode) : 0);
    // The edit flag is raised beforehand, as its clearing could not be seen otherwise.
    set8(additional().master.param8, 2, 1);
    // Drops whatever the preparation caused, so the last entry below comes from the job.
    heard.clear();

    // A new job still has its first reflect ahead of it. Running it uses that up, which is checked
    // further down.
    CMA::MasterReflect job(tools.get());
    EXPECT_EQ(job.execEvent(jobArguments({1}).get(), nullptr), row.result);

    const Heard last = lastCommon();
    EXPECT_EQ(last.index, row.forced);
    EXPECT_EQ(last.value, row.forcedValue);
    // The recorder noted the action flags at the moment of the write, so this looks inside the
    // running job, while the next line checks that the flag is gone afterwards.
    EXPECT_EQ(last.action & CMA::ActionStatus_Execut_ReflectMaster, CMA::ActionStatus_Execut_ReflectMaster)
        << "while the reflect is marked running";
    EXPECT_EQ(action.flags() & CMA::ActionStatus_Execut_ReflectMaster, 0u);
    EXPECT_EQ(addMaster(2), 0) << "the master's edit flag is cleared";
    EXPECT_FALSE(job.isFirstReflect());
    // A missing master leaves the initialised one with its default name. Otherwise channel 6, the
    // default of storeMaster, shows that the zones were loaded along with the common block.
    if (row.storedMode < 0)
        EXPECT_EQ(name(), "Initialized Master");
    else
        EXPECT_EQ(zone(0, 0), 6);
}

// Stored mode 3 matches multi, 0 matches voice and 1 matches performance. On a match the mode is
// no change, and the program number is forced instead. Main and demo match no stored mode in these
// rows, so there the mode is forced: 3 under main gives modeChange with 3. The missing master is
// initialised to mode 0, which under multi counts as a change, and the job still reports the
// error.
INSTANTIATE_TEST_SUITE_P(
    MasterJobs, MasterReflectFirst,
    ::testing::Values(ReflectRow{"MultiUnderAStoredMulti", StmcSrv::StateTyp_GeneralMulti, 3,
                                 JOB::Result_Success, programNumber, 9},
                      ReflectRow{"MultiUnderAStoredVoice", StmcSrv::StateTyp_GeneralMulti, 0,
                                 JOB::Result_Success, modeChange, 0},
                      ReflectRow{"VoiceUnderAStoredVoice", StmcSrv::StateTyp_GeneralVoice, 0,
                                 JOB::Result_Success, programNumber, 9},
                      ReflectRow{"PerformanceUnderAStoredPerformance", StmcSrv::StateTyp_GeneralPerformance,
                                 1, JOB::Result_Success, programNumber, 9},
                      ReflectRow{"MainUnderAStoredMulti", StmcSrv::StateTyp_GeneralMain, 3,
                                 JOB::Result_Success, modeChange, 3},
                      ReflectRow{"DemoUnderAStoredVoice", StmcSrv::StateTyp_GeneralDemo, 0,
                                 JOB::Result_Success, modeChange, 0},
                      ReflectRow{"AMissingMasterIsInitialised", StmcSrv::StateTyp_GeneralMulti, -1,
                                 JOB::Result_OpenContentsError, modeChange, 0}),
    [](const ::testing::TestParamInfo<ReflectRow>& info) { return std::string(info.param.name); });

// Only the first reflect looks at the general mode. After it, the live master's mode before the
// load is what counts, until setFirstReflect(true) brings the first rule back.
TEST_F(MasterJobsTest, LaterReflectsCompareWithTheModeBeforeTheLoad)
{
    storeMaster(0, 3, 7);
    storeMaster(1, 0, 8);
    // One job serves all four steps, because it carries the first-reflect state from one to the
    // next.
    CMA::MasterReflect job(tools.get());
    struct Step
    {
        unsigned int general;
        // Set where the step plays entering the master mode again.
        bool rearm;
        std::uint8_t number;
        unsigned short forced;
        unsigned int value;
    };
    // The third step tells the two rules apart. Mode 0 under multi would count as a change on a
    // first reflect, but here the live mode is already 0, so program 8 is forced. In the last step
    // the job is armed again, and stored mode 3 differs from voice, which gives modeChange with 3.
    const Step steps[] = {
        {StmcSrv::StateTyp_GeneralMulti, false, 0, programNumber, 7}, // 3 under multi
        {StmcSrv::StateTyp_GeneralMulti, false, 1, modeChange, 0},    // 3 before, 0 loaded
        {StmcSrv::StateTyp_GeneralMulti, false, 1, programNumber, 8}, // 0 before, 0 loaded
        {StmcSrv::StateTyp_GeneralVoice, true, 0, modeChange, 3},     // entered again over voice
    };
    for (const Step& step : steps)
    {
        // Adds the master's number to any failure message of this step.
        SCOPED_TRACE(int(step.number));
        setModes(step.general);
        if (step.rearm)
            job.setFirstReflect(true);
        EXPECT_EQ(job.execEvent(jobArguments({step.number}).get(), nullptr), JOB::Result_Success);
        EXPECT_EQ(lastCommon().index, step.forced);
        EXPECT_EQ(lastCommon().value, step.value);
    }
}

TEST_F(MasterJobsTest, ReflectAndStoreOutsideTheMasterModeAreRefused)
{
    // A valid master is stored first, so the master state is the only reason left to refuse the
    // reflect.
    storeMaster(1, 1, 9, "Elsewhere");
    general.changeStateMaster(StmcSrv::StateTyp_MasterOff);
    const std::vector<Bytes> before = imagesOf(master());
    CMA::MasterReflect reflect(tools.get());
    CMA::JobMasterStore store(tools.get());
    EXPECT_EQ(reflect.execEvent(jobArguments({1}).get(), nullptr), JOB::Result_CurrentStateError);
    EXPECT_EQ(store.execEvent(jobArguments({2, 1}).get(), nullptr), JOB::Result_CurrentStateError);
    EXPECT_EQ(imagesOf(master()), before);
    // The refused store must not have created a file, nor moved the current number although its
    // second argument asked for selection.
    EXPECT_EQ(stored(2), std::nullopt);
    EXPECT_EQ(addMaster(1), 0);

    // Switched on again, as otherwise the state error would hide the argument errors checked next.
    general.changeStateMaster(StmcSrv::StateTyp_MasterOn);
    EXPECT_EQ(reflect.execEvent(nullptr, nullptr), JOB::Result_NoneArgumentBufferError);
    EXPECT_EQ(store.execEvent(nullptr, nullptr), JOB::Result_NoneArgumentBufferError);
    // The record holds nothing behind the operation cell, so the master number is missing.
    EXPECT_EQ(reflect.execEvent(jobArguments({}).get(), nullptr), JOB::Result_ArgumentError);
    // A store reads two cells, the number and the select flag, and only the number is given.
    EXPECT_EQ(store.execEvent(jobArguments({2}).get(), nullptr), JOB::Result_ArgumentError);
    // None of the refused calls, for state or for arguments, may have touched the live master.
    EXPECT_EQ(imagesOf(master()), before);
}

TEST_F(MasterJobsTest, AStoredZoneCountOfSevenLoadsFourZones)
{
    std::unique_ptr<CMA::TemporaryCoreModel> m(tools->createTemporaryModel());
    CMA::MasterParameterModel& source = *tools->initTemporaryMasterModel(m.get());
    (void)source.common.nameLeaf.setText("Seven", false);
    // Written by hand because storing a model writes a count of four, so a file with seven zones
    // cannot be made that way.
    BlockBytes block;
    block.record(imageOf(source.common)).word(7);
    // Zone 0 is used as a mould for all seven records, with channels 1 to 7, so each record can be
    // recognised after loading.
    for (unsigned char z = 0; z < 7; ++z)
    {
        set8(source.zoneNode(0).param8, 0, static_cast<unsigned char>(z + 1));
        block.record(imageOf(source.zoneNode(0)));
    }
    ASSERT_EQ(tools->storeBlock(ContSrv::ContType_Master, 2, *block.data()), JOB::Result_Success);

    CMA::MasterReflect job(tools.get());
    EXPECT_EQ(job.reflectMasterContents(2), JOB::Result_Success);
    EXPECT_EQ(name(), "Seven");
    // Zones 0 to 3 take channels 1 to 4 from the first four records. The other three have no zone
    // to go to and must not make the load fail.
    for (unsigned short z = 0; z < 4; ++z)
        EXPECT_EQ(zone(z, 0), z + 1) << z;
}

// A damaged master counts as no master: the live one is initialised, never half loaded.
struct DamageRow
{
    const char* name;
    // Takes intact images of a common block and a zone and returns the damaged file. It is a
    // function because the images exist only once the fixture's models do.
    std::function<Bytes(const Bytes& common, const Bytes& zone)> bytes;
};

class DamagedMaster : public MasterJobsTest, public ::testing::WithParamInterface<DamageRow>
{
};

TEST_P(DamagedMaster, IsLoadedAsAMissingOne)
{
    std::unique_ptr<CMA::TemporaryCoreModel> m(tools->createTemporaryModel());
    CMA::MasterParameterModel& source = *tools->initTemporaryMasterModel(m.get());
    (void)source.common.nameLeaf.setText("Damaged", false);
    // The name above and this channel mark the damaged source, so a partial load would be visible
    // in the live master.
    set8(source.zoneNode(0).param8, 0, 9);
    const Bytes damaged = GetParam().bytes(imageOf(source.common), imageOf(source.zoneNode(0)));
    BlockBytes file;
    file.bytes = damaged;
    // Storing does not judge the content, so the damage is found only when the master is read.
    ASSERT_EQ(tools->storeBlock(ContSrv::ContType_Master, 2, *file.data()), JOB::Result_Success);
    (void)master().common.nameLeaf.setText("Live", false);
    // An edit in the last zone shows that initialising reaches every zone and not just the common
    // block.
    set8(master().zoneNode(3).param8, 0, 4);

    CMA::MasterReflect job(tools.get());
    // The error is reported although the live master was changed: it is now the initial one, as
    // the next line checks.
    EXPECT_EQ(job.execEvent(jobArguments({2}).get(), nullptr), JOB::Result_OpenContentsError);
    EXPECT_EQ(imagesOf(master()), initialImages());

    auto into = newBlock();
    // With false the damage is reported to the caller. With true the same call succeeds and
    // supplies an initial master instead, which is then decoded to prove that it is whole.
    EXPECT_EQ(job.getMasterData(2, *into, false), JOB::Result_OpenContentsError);
    EXPECT_EQ(job.getMasterData(2, *into, true), JOB::Result_Success);
    std::unique_ptr<CMA::TemporaryCoreModel> loaded(tools->createTemporaryModel());
    EXPECT_EQ(tools->deserializeMasterDataToTemporaryModel(loaded.get(), into.get()), JOB::Result_Success);
    EXPECT_EQ(imagesOf(*loaded->master()), initialImages());
}

// Each row breaks the layout of common record, count word and zone records in one place, for
// instance a count of four followed by only two zones.
INSTANTIATE_TEST_SUITE_P(
    MasterJobs, DamagedMaster,
    ::testing::Values(
        DamageRow{"TwoOfFourZones", [](const Bytes& common, const Bytes& zone)
                  { return BlockBytes().record(common).word(4).record(zone).record(zone).bytes; }},
        DamageRow{"LastZoneCut",
                  [](const Bytes& common, const Bytes& zone)
                  {
                      // A complete file of four zones, correct up to the cut made below.
                      Bytes bytes = BlockBytes()
                                        .record(common)
                                        .word(4)
                                        .record(zone)
                                        .record(zone)
                                        .record(zone)
                                        .record(zone)
                                        .bytes;
                      // The last record's length word now promises three bytes more than the file
                      // holds.
                      bytes.resize(bytes.size() - 3);
                      return bytes;
                  }},
        DamageRow{"CommonShorterThanTheNode",
                  [](const Bytes& common, const Bytes& zone)
                  {
                      // The record's length word says 4 and 4 bytes follow, so the file itself is
                      // consistent. Only the comparison with the node's size shows that the common
                      // block is too short.
                      const Bytes head(common.begin(), common.begin() + 4);
                      return BlockBytes()
                          .record(head)
                          .word(4)
                          .record(zone)
                          .record(zone)
                          .record(zone)
                          .record(zone)
                          .bytes;
                  }},
        DamageRow{"CountWordCut",
                  [](const Bytes& common, const Bytes&)
                  {
                      Bytes bytes = BlockBytes().record(common).bytes;
                      // One byte stands where a count word of four is expected.
                      bytes.push_back(0);
                      return bytes;
                  }},
        DamageRow{"Empty", [](const Bytes&, const Bytes&) { return Bytes{}; }}),
    [](const ::testing::TestParamInfo<DamageRow>& info) { return std::string(info.param.name); });

TEST_F(MasterJobsTest, ALockedMasterIgnoresAReflect)
{
    storeMaster(1, 1, 9, "Locked Out");
    const std::vector<Bytes> before = imagesOf(master());
    // Updates are switched off only while the job runs. The job still answers success, so a caller
    // cannot tell from the result that nothing was loaded.
    master().enableUpdate(false);
    CMA::MasterReflect job(tools.get());
    EXPECT_EQ(job.execEvent(jobArguments({1}).get(), nullptr), JOB::Result_Success);
    master().enableUpdate(true);
    EXPECT_EQ(imagesOf(master()), before);
}

// --- store ---

TEST_F(MasterJobsTest, AStoreWritesTheLiveMasterAndMovesTheCurrentNumber)
{
    (void)master().common.nameLeaf.setText("Stage", false);
    set8(master().zoneNode(1).param8, 0, 6);
    // Program number 2 differs from both numbers stored below, so it shows whether a store moved
    // it.
    set8(additional().master.param8, 0, 2);
    set8(additional().master.param8, 2, 1);
    // The expected file is put together by hand, which checks the stored layout without relying on
    // the tool box's own serialiser.
    BlockBytes expected;
    expected.record(imageOf(master().common)).word(4);
    for (unsigned short z = 0; z < 4; ++z)
        expected.record(imageOf(master().zoneNode(z)));

    CMA::JobMasterStore job(tools.get());
    // The cells are the number, 3, and the select flag, 0.
    EXPECT_EQ(job.execEvent(jobArguments({3, 0}).get(), nullptr), JOB::Result_Success);
    EXPECT_EQ(stored(3), expected.bytes);
    EXPECT_EQ(contentName(3), "Stage");
    EXPECT_EQ(addMaster(1), 3) << "\"Current Number\"";
    EXPECT_EQ(addMaster(0), 2) << "\"Program Number\" stays without select";
    EXPECT_EQ(addMaster(2), 0) << "\"Mode Edit\"";

    // With the select flag set the program number follows the stored number, from 2 to 1, along
    // with the current number.
    EXPECT_EQ(job.execEvent(jobArguments({1, 1}).get(), nullptr), JOB::Result_Success);
    EXPECT_EQ(addMaster(1), 1);
    EXPECT_EQ(addMaster(0), 1) << "with select";
}

TEST_F(MasterJobsTest, AFailedStoreIsReportedAndLeavesTheEditAndTheCurrentNumber)
{
    storeMaster(1, 0, 0, "Old");
    const std::optional<Bytes> old = stored(1);
    (void)master().common.nameLeaf.setText("New", false);
    // Both numbers start at 6, a value that no store in this test uses, so any move would be
    // noticed.
    set8(additional().master.param8, 0, 6);
    set8(additional().master.param8, 1, 6);
    set8(additional().master.param8, 2, 1);

    // Shares the models and the work client with `tools`, and fails only when it catches the data.
    // The old content can therefore still be read through `tools`.
    UncatchableTools failing(&core, &sendTools, &general, &action, &groupId, &receivedMidiCtrl, work.get(),
                             &manager);
    CMA::JobMasterStore job(&failing);
    // Select is on, so a successful store would have moved both numbers and cleared the edit flag.
    // None of that may happen before the data is written.
    EXPECT_EQ(job.execEvent(jobArguments({1, 1}).get(), nullptr), JOB::Result_OpenContentsError);
    EXPECT_EQ(stored(1), old);
    EXPECT_EQ(contentName(1), "Old");
    EXPECT_EQ(addMaster(1), 6) << "\"Current Number\"";
    EXPECT_EQ(addMaster(0), 6) << "\"Program Number\"";
    EXPECT_EQ(addMaster(2), 1) << "\"Mode Edit\"";

    // A master the content service has no file for.
    CMA::JobMasterStore nowhere(tools.get());
    // Here the ordinary tool box is used and the failure comes from opening. The result and the
    // untouched state are the same as for a failed catch.
    EXPECT_EQ(nowhere.execEvent(jobArguments({99, 0}).get(), nullptr), JOB::Result_OpenContentsError);
    EXPECT_EQ(addMaster(1), 6);
    EXPECT_EQ(addMaster(2), 1);
}

TEST_F(MasterJobsTest, AStoredMasterComesBackNodeForNode)
{
    (void)master().common.nameLeaf.setText("Round Trip", false);
    // Values for leaves 0 to 7 in order, so the mode is 1 and the program number is 42.
    const unsigned char common[] = {1, 0x3F, 0x05, 42, 1, 3, 2, 0};
    for (unsigned short leaf = 0; leaf < 8; ++leaf)
        set8(master().common.param8, leaf, common[leaf]);
    for (unsigned short z = 0; z < 4; ++z)
    {
        // Each zone gets its own pattern of two values, z and z + 1: zone 0 alternates 0 and 1,
        // while zone 3 starts with 4, 3. Swapped zones or shifted leaves would therefore show.
        for (unsigned short leaf = 0; leaf < 33; ++leaf)
            set8(master().zoneNode(z).param8, leaf, static_cast<unsigned char>((leaf * 3 + z) % 2 + z));
        // Replaces the pattern in the two key limits, so that each zone has a different range:
        // zone 2 runs from 20 to 102.
        set8(master().zoneNode(z).param8, 5, static_cast<unsigned char>(10 * z));
        set8(master().zoneNode(z).param8, 6, static_cast<unsigned char>(100 + z));
    }
    const std::vector<Bytes> before = imagesOf(master());
    // If the edits had left the master in its initial state, the round trip would prove nothing.
    ASSERT_NE(before, initialImages());

    CMA::JobMasterStore store(tools.get());
    ASSERT_EQ(store.execEvent(jobArguments({2, 0}).get(), nullptr), JOB::Result_Success);
    // Wipes the live master between store and recall, so that equal images at the end can only
    // come from the file.
    master().initialize(true);
    CMA::MasterReflect reflect(tools.get());
    EXPECT_EQ(reflect.execEvent(jobArguments({2}).get(), nullptr), JOB::Result_Success);
    EXPECT_EQ(imagesOf(master()), before);
}

// --- initialise ---

struct ZoneValues
{
    // Leaf 0 of a zone, counted from 0, as the four-zone layout with channels 0 to 3 shows.
    unsigned char channel;
    unsigned char midi;
    unsigned char tg;
    // Lowest key of the zone, leaf 5. The key itself is included.
    unsigned char low;
    // Highest key, leaf 6, also included. An unrestricted zone ends at 127.
    unsigned char high;
    // Lets a whole zone be compared in one check, so a failure reports all five values together.
    bool operator==(const ZoneValues&) const = default;
};

struct InitRow
{
    const char* name;
    // The seven argument cells in the order the job reads them. The first three choose what is
    // initialised, and the fourth picks the zone layout.
    std::uint8_t all, common, zones, layout, e, f, g;
    // Expected leaf 4 of the common array. It is 0 before the job, and only a layout sets it to 1.
    unsigned char zoneOnOff;
    const char* master; // the master's name afterwards
    ZoneValues zone[4];
};

// Zone values before each initialise, none of them initial.
constexpr ZoneValues edited{9, 0, 0, 20, 30};
// The initial zones: zone 0 alone sends to MIDI and the tone generator.
constexpr ZoneValues initial0{0, 1, 1, 0, 127};
// What a layout leaves in the zones it does not use: the full key range, but sending nowhere.
constexpr ZoneValues initialN{0, 0, 0, 0, 127};

class MasterInitialize : public MasterJobsTest, public ::testing::WithParamInterface<InitRow>
{
};

TEST_P(MasterInitialize, LaysTheZonesOut)
{
    const InitRow& row = GetParam();
    (void)master().common.nameLeaf.setText("Edited", false);
    // Cleared first, so that a 1 afterwards must have been written by the layout.
    set8(master().common.param8, 4, 0);
    for (unsigned short z = 0; z < 4; ++z)
    {
        CMA::ModelParams<unsigned char>& leaves = master().zoneNode(z).param8;
        // Every zone gets values that differ from the initial ones, so a zone that was skipped can
        // be told from one that was initialised.
        set8(leaves, 0, edited.channel);
        set8(leaves, 1, edited.midi);
        set8(leaves, 2, edited.tg);
        set8(leaves, 5, edited.low);
        set8(leaves, 6, edited.high);
    }
    // Starts without the edit flag, because the job is expected to raise it.
    set8(additional().master.param8, 2, 0);
    heard.clear();

    CMA::JobMasterInit job(tools.get());
    EXPECT_EQ(
        job.execEvent(jobArguments({row.all, row.common, row.zones, row.layout, row.e, row.f, row.g}).get(),
                      nullptr),
        JOB::Result_Success);

    EXPECT_EQ(get8(master().common.param8, 4), row.zoneOnOff) << "\"Zone on/off\"";
    EXPECT_EQ(name(), row.master);
    for (unsigned short z = 0; z < 4; ++z)
    {
        const ZoneValues now{zone(z, 0), zone(z, 1), zone(z, 2), zone(z, 5), zone(z, 6)};
        EXPECT_EQ(now, row.zone[z]) << "zone " << z << ": " << int(now.channel) << " " << int(now.midi) << " "
                                    << int(now.tg) << " " << int(now.low) << " " << int(now.high);
    }
    EXPECT_EQ(addMaster(2), 1) << "the master's edit flag is set";
    // Each write the common array's recorder heard must carry the transition group. Once the job
    // is done the edit group is back, or later edits would be held too.
    for (const Heard& h : heard)
        EXPECT_EQ(h.groupId, CMA::GroupId_Transition) << "MIDI output is held";
    EXPECT_EQ(groupId.current(), CMA::GroupId_Edit);
}

// Cells 5, 2 and 60 with layout 0 give zone 0 channel 2 and keys 0 to 59, and zone 1 channel 5 and
// keys 60 to 127. With 0 in place of 60 the lower zone keeps key 0 instead of ending below it, so
// both zones hold that key. Layout 1 ignores the three cells and divides the keys at 36, 60 and
// 84. Layout 2 puts channels 5 and 2 over the full range, and 7 does the same. Without the zones
// flag the layout is ignored, and with the first flag set it is skipped.
INSTANTIATE_TEST_SUITE_P(
    MasterJobs, MasterInitialize,
    ::testing::Values(
        InitRow{"SplitAtKey60",
                0,
                0,
                1,
                0,
                5,
                2,
                60,
                1,
                "Edited",
                {{2, 1, 1, 0, 59}, {5, 1, 1, 60, 127}, initialN, initialN}},
        InitRow{"SplitAtKey0",
                0,
                0,
                1,
                0,
                5,
                2,
                0,
                1,
                "Edited",
                {{2, 1, 1, 0, 0}, {5, 1, 1, 0, 127}, initialN, initialN}},
        InitRow{"FourZones",
                0,
                0,
                1,
                1,
                5,
                2,
                60,
                1,
                "Edited",
                {{0, 1, 1, 0, 35}, {1, 1, 1, 36, 59}, {2, 1, 1, 60, 83}, {3, 1, 1, 84, 127}}},
        InitRow{"Layer",
                0,
                0,
                1,
                2,
                5,
                2,
                60,
                1,
                "Edited",
                {{5, 1, 1, 0, 127}, {2, 1, 1, 0, 127}, initialN, initialN}},
        InitRow{"LayoutsPastTwoLayer",
                0,
                0,
                1,
                7,
                5,
                2,
                60,
                1,
                "Edited",
                {{5, 1, 1, 0, 127}, {2, 1, 1, 0, 127}, initialN, initialN}},
        InitRow{
            "CommonOnly", 0, 1, 0, 1, 5, 2, 60, 0, "Initialized Master", {edited, edited, edited, edited}},
        InitRow{"AllSkipsTheLayout",
                1,
                1,
                1,
                0,
                5,
                2,
                60,
                0,
                "Initialized Master",
                {initial0, initialN, initialN, initialN}}),
    [](const ::testing::TestParamInfo<InitRow>& info) { return std::string(info.param.name); });

TEST_F(MasterJobsTest, ANewCommonBlockTakesEffectOnce)
{
    set8(master().common.param8, modeChange, 3);
    heard.clear();
    CMA::JobMasterInit job(tools.get());
    // Only the common block is asked for. Its mode goes from 3 to 0, so the mode is the leaf
    // forced at the end.
    EXPECT_EQ(job.initialize(false, true, false, 0, 0, 0, 0), JOB::Result_Success);
    EXPECT_EQ(lastCommon().index, modeChange) << "3 became the initial 0";
    EXPECT_EQ(lastCommon().value, 0u);

    heard.clear();
    // The mode was already 0, so the program number is forced instead, the same rule that a recall
    // follows.
    EXPECT_EQ(job.initialize(true, true, true, 0, 0, 0, 0), JOB::Result_Success);
    EXPECT_EQ(lastCommon().index, programNumber) << "the mode stayed 0";

    heard.clear();
    // A layout without a new common block needs no forced write, so the last thing heard is the
    // zone switch itself.
    EXPECT_EQ(job.initialize(false, false, true, 1, 0, 0, 0), JOB::Result_Success);
    EXPECT_EQ(lastCommon().index, 4) << "only \"Zone on/off\" is written";
    EXPECT_EQ(job.execEvent(nullptr, nullptr), JOB::Result_NoneArgumentBufferError);
    // Six cells where the job reads seven: a short record is refused rather than filled up with
    // zeros.
    EXPECT_EQ(job.execEvent(jobArguments({0, 0, 1, 0, 5, 2}).get(), nullptr), JOB::Result_ArgumentError);
}

// --- temporary masters ---

TEST_F(MasterJobsTest, ATemporaryMasterReflectedTakesEffectAndMarksTheEdit)
{
    std::unique_ptr<CMA::TemporaryCoreModel> m(tools->createTemporaryModel());
    CMA::MasterParameterModel& source = *tools->initTemporaryMasterModel(m.get());
    (void)source.common.nameLeaf.setText("Temporary", false);
    // The live master has mode 0 from the fixture, so mode 1 makes the first reflect a mode
    // change.
    set8(source.common.param8, modeChange, 1);
    set8(source.common.param8, programNumber, 12);
    set8(source.zoneNode(2).param8, 0, 11);
    set8(additional().master.param8, 2, 0);
    heard.clear();

    EXPECT_EQ(tools->reflectMasterFromTemporaryModel(m.get()), JOB::Result_Success);
    EXPECT_EQ(imagesOf(master()), imagesOf(source));
    EXPECT_EQ(lastCommon().index, modeChange);
    EXPECT_EQ(lastCommon().value, 1u);
    // The edit flag goes up here, while a recall from a stored content clears it: the live master
    // now holds something no content was recalled for.
    EXPECT_EQ(addMaster(2), 1);

    heard.clear();
    // The live mode is already 1 after the first call, so the same source now forces the program
    // number, 12.
    EXPECT_EQ(tools->reflectMasterFromTemporaryModel(m.get()), JOB::Result_Success);
    EXPECT_EQ(lastCommon().index, programNumber) << "the mode did not change";
    EXPECT_EQ(lastCommon().value, 12u);
    // Without a temporary model there is nothing to reflect, and the call answers an error.
    EXPECT_EQ(tools->reflectMasterFromTemporaryModel(nullptr), JOB::Result_UnknownError);
}

TEST_F(MasterJobsTest, AStoredMasterLoadsIntoATemporaryModelAndAMissingOneLoadsTheInitialMaster)
{
    // Mode 3, program 44 and channel 13 are checked in part below, one value in the common block
    // and one in a zone.
    storeMaster(1, 3, 44, "Loaded", 13);
    std::unique_ptr<CMA::TemporaryCoreModel> m(tools->createTemporaryModel());
    EXPECT_EQ(tools->loadMasterFromTemporaryModel(m.get(), 1), JOB::Result_Success);
    EXPECT_EQ(get8(m->master()->common.param8, programNumber), 44);
    EXPECT_EQ(get8(m->master()->zoneNode(0).param8, 0), 13);

    // Master 3 was never stored, yet the load answers success, unlike the reflect job, which
    // reports the missing content. Reusing the model shows that program 44 and channel 13 from the
    // first load are replaced.
    EXPECT_EQ(tools->loadMasterFromTemporaryModel(m.get(), 3), JOB::Result_Success);
    EXPECT_EQ(imagesOf(*m->master()), initialImages());
    EXPECT_EQ(tools->loadMasterFromTemporaryModel(nullptr, 1), JOB::Result_UnknownError);
}

} // namespace

} // namespace master_jobs_test
