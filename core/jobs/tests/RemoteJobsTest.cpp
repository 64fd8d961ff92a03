// Remote jobs: storing the live template, recalling a stored one with any controller count, and a temporary
// remote reflected and loaded, against a content server in the process's file store.
#include <gtest/gtest.h>

#include <optional>

#include "JobsTestSupport.h"
#include "cma/RemoteParameterModel.h"
#include "contsrv/DataFile.h"
#include "jobs/RemoteJobs.h"

namespace remote_jobs_test
{

namespace
{

using namespace JobsTest;
namespace JOB = CMA::JOB;

// Additional "remote" leaves.
constexpr unsigned short controlTemplateNumber = 0;
constexpr unsigned short currentTemplateStore = 1;
// Set to 1 while the live remote has an edit that is not stored. A successful store or a reflect
// from the store clears it, a failed store leaves it, and reflecting a temporary remote sets it.
constexpr unsigned short modeEdit = 2;

// Builds the expected bytes of a stored remote by hand: the common record, a count word, then one
// record per controller. The count is a separate argument, so a test can promise more controllers
// than it supplies.
Bytes blockOf(const Bytes& common, std::uint32_t count, const std::vector<Bytes>& controllers)
{
    Bytes bytes;
    // Appends the high byte first, so a count of 12 becomes 0, 0, 0, 12.
    auto word = [&](std::uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<unsigned char>(value >> shift));
    };
    auto record = [&](const Bytes& image)
    {
        word(static_cast<std::uint32_t>(image.size()));
        bytes.insert(bytes.end(), image.begin(), image.end());
    };
    record(common);
    word(count);
    for (const Bytes& image : controllers)
        record(image);
    return bytes;
}

// What the remote change would do when "Control Template Number" changes while it is switched on: load the
// template, which here marks the live remote.
class RemoteChangeProbe : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    RemoteChangeProbe(const bool& remoteChange, CMA::RemoteParameterModel& remote)
        : on_(remoteChange), remote_(remote)
    {
    }
    // The flag is held by reference and looked at when the update arrives, so the probe sees its
    // state at the moment the number is written. The changed template name then shows up in the
    // images of the live remote.
    void update(ModelSrv::ModelPart*, const unsigned char&, unsigned short index) override
    {
        if (index == controlTemplateNumber && on_)
            (void)remote_.common.templateName.setText("Reloaded", false);
    }
    using ModelSrv::ModelUpdater<unsigned char>::update;

private:
    const bool& on_;
    CMA::RemoteParameterModel& remote_;
};

// Tools whose content files can be opened but never give a data block, which makes a store fail
// after the job has accepted its arguments.
class UncatchableTools : public CMA::JobTools
{
public:
    using CMA::JobTools::JobTools;
    ContSrv::Data* catchContentData(ContSrv::DataFile*) override { return nullptr; }
};

class RemoteJobsTest : public ToolBoxTest
{
protected:
    RemoteJobsTest()
    {
        startContentServer(4, 50);
        remote().initialize(true);
        (void)additional().remote.param8.subscribe(new RemoteChangeProbe(core.remoteChange, remote()), false);
    }

    CMA::RemoteParameterModel& remote() { return *core.remote(); }
    unsigned char addRemote(unsigned short leaf) { return get8(additional().remote.param8, leaf); }

    // The common image comes first, so controller c is at index c + 1.
    static std::vector<Bytes> imagesOf(CMA::RemoteParameterModel& model)
    {
        std::vector<Bytes> images{imageOf(model.common)};
        for (unsigned short c = 0; c < model.getControllerSum(); ++c)
            images.push_back(imageOf(model.controller(c)));
        return images;
    }
    // Takes the reference from a temporary model, leaving the live remote as it is. The images are
    // copies and outlive the model, which is freed on return.
    std::vector<Bytes> initialImages()
    {
        std::unique_ptr<CMA::TemporaryCoreModel> m(tools->createTemporaryModel());
        return imagesOf(*tools->initTemporaryRemoteModel(m.get()));
    }
    // A live remote unlike the initial one.
    void editRemote(const char* name)
    {
        (void)remote().common.templateName.setText(name, false);
        (void)remote().common.vstiName.setText("Plugin", false);
        set8(remote().common.param8, 1, 1);
        for (unsigned short c = 0; c < remote().getControllerSum(); ++c)
        {
            (void)remote().controller(c).parameterName.setText(("Knob " + std::to_string(c)).c_str(), false);
            // Controller c gets 20 + c, so a controller that kept its live value can be told from
            // one that was loaded.
            set8(remote().controller(c).param8, 0, static_cast<unsigned char>(20 + c));
            set8(remote().controller(c).param8, 1, static_cast<unsigned char>(c % 2));
        }
    }

    // Gives the stored bytes, or no value if the file does not open or has no data block. An empty
    // block would still be a value, so a missing template and an empty one stay distinct.
    std::optional<Bytes> stored(unsigned int number)
    {
        ContSrv::DataFile* file =
            tools->openContentDataFile(ContSrv::ContType_Remote, number, ContSrv::OpenMode_Read);
        if (file == nullptr)
            return std::nullopt;
        // The bytes have to be copied between catching and releasing the block, and the file is
        // closed last. Release and close also run when no block was caught.
        ContSrv::Data* data = tools->catchContentData(file);
        std::optional<Bytes> bytes;
        if (data != nullptr)
            bytes = payloadOf(*data);
        (void)tools->releaseContentData(file, data);
        tools->closeContentDataFile(file);
        return bytes;
    }
    void storeBytes(unsigned int number, const Bytes& bytes)
    {
        auto block = newBlock();
        (void)block->write(bytes.data(), static_cast<unsigned int>(bytes.size()));
        // A failed assertion leaves just this helper, not the calling test, which carries on with
        // the template missing.
        ASSERT_EQ(tools->storeBlock(ContSrv::ContType_Remote, number, *block), JOB::Result_Success);
    }
    std::string contentName(unsigned int number)
    {
        std::string text;
        (void)work->getContentName(ContSrv::ContType_Remote, number, text);
        return text;
    }
};

TEST_F(RemoteJobsTest, StoringTemplate7WithSelectMakesItCurrentWithoutReloadingIt)
{
    editRemote("Keys");
    set8(additional().remote.param8, modeEdit, 1);
    const std::vector<Bytes> before = imagesOf(remote());
    std::vector<Bytes> controllers;
    for (unsigned short c = 0; c < 12; ++c)
        controllers.push_back(before[c + 1]);

    CMA::JobRemoteStore job(tools.get());
    // The first argument is the template number and the second is the select switch.
    EXPECT_EQ(job.execEvent(jobArguments({7, 1}).get(), nullptr), JOB::Result_Success);
    EXPECT_EQ(addRemote(currentTemplateStore), 7);
    EXPECT_EQ(addRemote(controlTemplateNumber), 7);
    EXPECT_EQ(addRemote(modeEdit), 0);
    // The probe renames the live remote if the number changes while the remote change is on, so
    // equal images prove that it was off at that moment.
    EXPECT_EQ(imagesOf(remote()), before) << "the template number is written with the remote change off";
    EXPECT_TRUE(core.remoteChange) << "and switched on again";
    EXPECT_EQ(stored(7), blockOf(before[0], 12, controllers));
    // The content name joins two padded fields: "Keys" with spaces up to 13 characters and
    // "Plugin" up to 12, 25 in all.
    EXPECT_EQ(contentName(7), "Keys" + std::string(9, ' ') + "Plugin" + std::string(6, ' '));

    // Without select "Current Template Store" stays.
    EXPECT_EQ(job.execEvent(jobArguments({8, 0}).get(), nullptr), JOB::Result_Success);
    EXPECT_EQ(addRemote(currentTemplateStore), 7);
    EXPECT_EQ(addRemote(controlTemplateNumber), 8);
}

TEST_F(RemoteJobsTest, AFailedStoreAnswersItAndLeavesTheEditAndTheTemplateInUse)
{
    editRemote("Old");
    CMA::JobRemoteStore store(tools.get());
    // A successful store first, so that both template numbers are 3 and there is an older version
    // whose survival can be checked.
    ASSERT_EQ(store.execEvent(jobArguments({3, 1}).get(), nullptr), JOB::Result_Success);
    const std::optional<Bytes> old = stored(3);
    editRemote("New");
    set8(additional().remote.param8, modeEdit, 1);

    // Shares the models and the content server with the normal tools, so the effects of the
    // failing job can be read back through the fixture.
    UncatchableTools failing(&core, &sendTools, &general, &action, &groupId, &receivedMidiCtrl, work.get(),
                             &manager);
    CMA::JobRemoteStore job(&failing);
    EXPECT_EQ(job.execEvent(jobArguments({3, 1}).get(), nullptr), JOB::Result_OpenContentsError);
    EXPECT_EQ(stored(3), old);
    EXPECT_EQ(contentName(3).substr(0, 3), "Old");
    // Number 5 has never been stored. The failure must not move the current numbers to it, nor
    // leave content behind that could be opened.
    EXPECT_EQ(job.execEvent(jobArguments({5, 1}).get(), nullptr), JOB::Result_OpenContentsError);
    EXPECT_EQ(addRemote(currentTemplateStore), 3) << "unchanged";
    EXPECT_EQ(addRemote(controlTemplateNumber), 3) << "unchanged";
    EXPECT_EQ(addRemote(modeEdit), 1) << "still edited";
    EXPECT_EQ(stored(5), std::nullopt);

    EXPECT_EQ(job.execEvent(nullptr, nullptr), JOB::Result_NoneArgumentBufferError);
    // One argument is too few, as the job wants the select switch too.
    EXPECT_EQ(job.execEvent(jobArguments({5}).get(), nullptr), JOB::Result_ArgumentError);
}

TEST_F(RemoteJobsTest, ATemplateNeverStoredLeavesTheInitialRemote)
{
    editRemote("Live");
    set8(additional().remote.param8, modeEdit, 1);
    CMA::RemoteReflect job(tools.get());
    EXPECT_EQ(job.execEvent(jobArguments({5}).get(), nullptr), JOB::Result_OpenContentsError);
    // The result is an error, yet the live remote is not left as it was: the edit gives way to the
    // initial remote and the edit mark is cleared.
    EXPECT_EQ(imagesOf(remote()), initialImages());
    EXPECT_EQ(addRemote(modeEdit), 0);
    EXPECT_EQ(addRemote(3), 0) << "the reflect flag is down again";

    EXPECT_EQ(job.execEvent(nullptr, nullptr), JOB::Result_NoneArgumentBufferError);
    EXPECT_EQ(job.execEvent(jobArguments({}).get(), nullptr), JOB::Result_ArgumentError);
}

// How many controllers a template holds and how many of them must arrive. The model has twelve, so
// a count of 14 loads 12 and is still a success.
struct CountRow
{
    const char* name;
    std::uint32_t stored;
    unsigned short loaded;
};

class RemoteControllerCount : public RemoteJobsTest, public ::testing::WithParamInterface<CountRow>
{
};

TEST_P(RemoteControllerCount, LoadsUpToTheLiveControllers)
{
    const CountRow& row = GetParam();
    std::unique_ptr<CMA::TemporaryCoreModel> m(tools->createTemporaryModel());
    CMA::RemoteParameterModel& source = *tools->initTemporaryRemoteModel(m.get());
    (void)source.common.templateName.setText("Counted", false);
    std::vector<Bytes> controllers;
    for (std::uint32_t c = 0; c < row.stored; ++c)
    {
        // One controller of the source is reused for each record, with its image taken after each
        // change. That gives records with values from 100 upwards, even beyond the number of
        // controllers in the model.
        set8(source.controller(0).param8, 0, static_cast<unsigned char>(100 + c));
        controllers.push_back(imageOf(source.controller(0)));
    }
    storeBytes(1, blockOf(imageOf(source.common), row.stored, controllers));
    editRemote("Live");

    CMA::RemoteReflect job(tools.get());
    EXPECT_EQ(job.execEvent(jobArguments({1}).get(), nullptr), JOB::Result_Success);
    EXPECT_EQ(imageOf(remote().common), imageOf(source.common));
    // Controllers past the stored count keep their live values instead of going back to the
    // initial ones. With three stored, 0 to 2 read 100 to 102 and 3 to 11 still read 23 to 31.
    for (unsigned short c = 0; c < 12; ++c)
        EXPECT_EQ(get8(remote().controller(c).param8, 0), c < row.loaded ? 100 + c : 20 + c) << c;
}

INSTANTIATE_TEST_SUITE_P(RemoteJobs, RemoteControllerCount,
                         ::testing::Values(CountRow{"None", 0, 0}, CountRow{"Three", 3, 3},
                                           CountRow{"All", 12, 12}, CountRow{"MoreThanTheModel", 14, 12}),
                         [](const ::testing::TestParamInfo<CountRow>& info)
                         { return std::string(info.param.name); });

TEST_F(RemoteJobsTest, ADamagedTemplateIsLoadedAsAMissingOne)
{
    std::unique_ptr<CMA::TemporaryCoreModel> m(tools->createTemporaryModel());
    CMA::RemoteParameterModel& source = *tools->initTemporaryRemoteModel(m.get());
    (void)source.common.templateName.setText("Damaged", false);
    // Twelve controllers promised, five there.
    storeBytes(2, blockOf(imageOf(source.common), 12, std::vector<Bytes>(5, imageOf(source.controller(0)))));
    editRemote("Live");

    CMA::RemoteReflect job(tools.get());
    // The block ends before the promised twelfth controller. None of the five good records may
    // stay behind, so the whole live remote is expected at its initial values.
    EXPECT_EQ(job.execEvent(jobArguments({2}).get(), nullptr), JOB::Result_OpenContentsError);
    EXPECT_EQ(imagesOf(remote()), initialImages());

    std::unique_ptr<CMA::TemporaryCoreModel> loaded(tools->createTemporaryModel());
    // Loading into a temporary model reports success for the same damaged template and hands over
    // an initial remote, whereas the reflect job answers with an error.
    EXPECT_EQ(tools->loadRemoteFromTemporaryModel(loaded.get(), 2), JOB::Result_Success);
    EXPECT_EQ(imagesOf(*loaded->remote()), initialImages());
}

TEST_F(RemoteJobsTest, AStoredRemoteComesBackNodeForNode)
{
    editRemote("Round Trip");
    const std::vector<Bytes> before = imagesOf(remote());
    // An edit equal to the initial remote would make the round trip pass without anything being
    // read back.
    ASSERT_NE(before, initialImages());
    CMA::JobRemoteStore store(tools.get());
    ASSERT_EQ(store.execEvent(jobArguments({9, 0}).get(), nullptr), JOB::Result_Success);
    // Clears the live remote after the store, so the matching images below can come from nowhere
    // but the stored template.
    remote().initialize(true);

    CMA::RemoteReflect reflect(tools.get());
    EXPECT_EQ(reflect.execEvent(jobArguments({9}).get(), nullptr), JOB::Result_Success);
    EXPECT_EQ(imagesOf(remote()), before);

    std::unique_ptr<CMA::TemporaryCoreModel> m(tools->createTemporaryModel());
    EXPECT_EQ(tools->loadRemoteFromTemporaryModel(m.get(), 9), JOB::Result_Success);
    EXPECT_EQ(imagesOf(*m->remote()), before);
    EXPECT_EQ(tools->loadRemoteFromTemporaryModel(m.get(), 10), JOB::Result_Success);
    EXPECT_EQ(imagesOf(*m->remote()), initialImages()) << "a template never stored";
}

TEST_F(RemoteJobsTest, ATemporaryRemoteReflectedMarksTheEdit)
{
    std::unique_ptr<CMA::TemporaryCoreModel> m(tools->createTemporaryModel());
    CMA::RemoteParameterModel& source = *tools->initTemporaryRemoteModel(m.get());
    (void)source.common.templateName.setText("Temporary", false);
    // The last controller is changed, so a copy that stops early would be noticed.
    set8(source.controller(11).param8, 0, 77);
    set8(additional().remote.param8, modeEdit, 0);

    EXPECT_EQ(tools->reflectRemoteFromTemporaryModel(m.get()), JOB::Result_Success);
    EXPECT_EQ(imagesOf(remote()), imagesOf(source));
    // What was reflected has not been stored as a template, so it counts as an edit. The leaf was
    // cleared beforehand to make the change visible.
    EXPECT_EQ(addRemote(modeEdit), 1);
    EXPECT_EQ(tools->reflectRemoteFromTemporaryModel(nullptr), JOB::Result_UnknownError);
}

} // namespace

} // namespace remote_jobs_test
