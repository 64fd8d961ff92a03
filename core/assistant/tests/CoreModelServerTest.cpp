// The live core model server and the temporary core models.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "evtsrv/EventPortManager.h"
#include "jobs/TemporaryCoreModel.h"
#include "message/CoreModel.h"
#include "message/InsertionUnitManagementTool.h"
#include "stmcsrv/StateTypes.h"

namespace core_model_server_test
{

namespace
{

// Views the specification as plain 16-bit words. It must be trivially copyable and no larger than
// 40 bytes, the room of 20 words; if it were smaller, the last words would stay 0.
std::vector<unsigned short> wordsOf(const CMA::CoreModelSpec& spec)
{
    std::vector<unsigned short> words(20);
    std::memcpy(words.data(), &spec, sizeof spec);
    return words;
}

// The root's own copy of its whole tree.
std::vector<unsigned char> imageOf(ModelSrv::ModelRoot& root)
{
    // The root copies into a buffer of the size it reports for its whole tree. Two roots of the
    // same shape thus give images that can be compared byte by byte. A failed copy is reported,
    // but the zeroed image is still returned.
    std::vector<unsigned char> image(root.getMemorySize(ModelSrv::ModelPartIndex_All));
    EXPECT_EQ(root.getFromServer(image.data(), ModelSrv::ModelPartIndex_All, &root, false),
              ModelSrv::ModelRes_Success);
    return image;
}

// Counts by type, not by name. Collecting the pointers in a set counts a model once even when the
// port list names it more than once.
std::size_t voiceModelPorts(EvtSrv::EventPortManager& manager)
{
    std::set<EvtSrv::EventPort*> ports;
    for (const auto& info : manager.getPorts())
    {
        if (dynamic_cast<CMA::VoiceParameterModel*>(info.port) != nullptr)
            ports.insert(info.port);
    }
    return ports.size();
}

// Every published model with a maker of a root of the same shape.
struct Published
{
    std::string name;
    // Returns a new root that the caller has to delete; the mirror test puts it into a unique_ptr.
    std::function<ModelSrv::ModelRoot*(EvtSrv::EventPortManager*)> make;
};

// The makers keep their own copy of spec, because they are called after this function has
// returned. Eight single models and sixteen part voices give 24 entries.
std::vector<Published> publishedModels(const CMA::CoreModelSpec& spec)
{
    std::vector<Published> all = {
        {"Model_MultiParameter", [spec](auto* m) { return new CMA::MultiParameterModel(m, spec.multi); }},
        {"Model_MetronomeParameter",
         [spec](auto* m) { return new CMA::VoiceParameterModel(m, 16, spec.metronome); }},
        {"Model_WaveParameter", [spec](auto* m) { return new CMA::WaveParameterModel(m, spec.waveform); }},
        {"Model_ArpeggioParameter", [](auto* m) { return new CMA::ArpeggioParameterModel(m); }},
        {"Model_SystemParameter", [spec](auto* m) { return new CMA::SystemParameterModel(m, spec.system); }},
        {"Model_MasterParameter",
         [](auto* m) { return new CMA::MasterParameterModel(m, CMA::MasterModelSpec{4}); }},
        {"Model_RemoteParameter",
         [](auto* m) { return new CMA::RemoteParameterModel(m, CMA::RemoteModelSpec{12}); }},
        {"Model_AdditionalParameter", [](auto* m) { return new CMA::AdditionalParameterModel(m); }},
    };
    for (unsigned short part = 0; part < 16; ++part)
    {
        // Parts count from 0 but their published names from 1: part 0 is
        // "Model_VoiceParameterPart1" and part 15 is "Model_VoiceParameterPart16".
        all.push_back({"Model_VoiceParameterPart" + std::to_string(part + 1),
                       [spec, part](auto* m) { return new CMA::VoiceParameterModel(m, part, spec.voice); }});
    }
    return all;
}

TEST(CoreModelSpec, TheEditorsTwentyWords)
{
    // Pins the order and width of the fields: a field added, removed or moved shifts the words and
    // fails the comparison.
    EXPECT_EQ(wordsOf(CMA::editorCoreModelSpec),
              (std::vector<unsigned short>{16, 2, 2, 16, 2, 73, 1, 2, 1, 1, 1, 1, 0, 2, 2, 8, 3, 4, 12, 1}));
    EXPECT_EQ(wordsOf(CMA::TemporaryCoreModel::defaultSpec),
              (std::vector<unsigned short>{1, 1, 2, 1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 4, 12, 0}));
    // Differs from the default set above in two words: the sixth is 73 instead of 1 and the
    // thirteenth 0 instead of 1. The 73 returns below as the element count of a voice.
    EXPECT_EQ(wordsOf(CMA::TemporaryCoreModelStateVoice::defaultSpec),
              (std::vector<unsigned short>{1, 1, 2, 1, 2, 73, 1, 2, 1, 1, 1, 1, 0, 1, 2, 1, 1, 4, 12, 0}));
}

TEST(CoreModelServer, PartSixteenIsTheMetronomeAndTheFirstEightPartsOwnTheUnits)
{
    // Declared before the server, so it is destroyed after it; the server's models are ports of
    // this manager.
    EvtSrv::EventPortManager manager;
    CMA::CoreModelServer server(&manager, CMA::editorCoreModelSpec);

    ASSERT_NE(server.metronome(), nullptr);
    EXPECT_EQ(server.voice(16), server.metronome());
    // A set, so that its size of 17 proves that the parts have separate models and none is shared.
    std::set<CMA::VoiceParameterModel*> voices;
    for (unsigned short part = 0; part <= 16; ++part)
    {
        CMA::VoiceParameterModel* voice = server.voice(part);
        ASSERT_NE(voice, nullptr) << part;
        EXPECT_EQ(voice->getPartNumber(), part);
        voices.insert(voice);
    }
    EXPECT_EQ(voices.size(), 17u);
    EXPECT_EQ(server.voice(17), nullptr);
    // The seventeen voice models exist as soon as the server does, in contrast to the temporary
    // models, which are made on first use.
    EXPECT_EQ(voiceModelPorts(manager), 17u);

    CMA::InsertionUnitManagementTool& units = *server.insUnitTool();
    for (unsigned short part = 0; part < 16; ++part)
    {
        // Both start at 0xAA, which is neither a valid unit nor a switch value here, so a call
        // that writes nothing cannot pass for a 0.
        unsigned char unit = 0xAA;
        unsigned char switchOn = 0xAA;
        (void)server.multi()->part(part)->param8.get(switchOn, 54, false);
        // Leaf 54 of a part is its insertion switch, and it must agree with the unit tool: parts 0
        // to 7 are on and hold the unit of their own number, parts 8 to 15 are off and hold none.
        if (part < 8)
        {
            EXPECT_TRUE(units.seekUsed(part, unit)) << part;
            EXPECT_EQ(unit, part);
            EXPECT_EQ(switchOn, 1) << part;
        }
        else
        {
            EXPECT_FALSE(units.seekUsed(part, unit)) << part;
            EXPECT_EQ(switchOn, 0) << part;
        }
    }

    // The system model starts initialised: device number "all".
    unsigned char device = 0;
    (void)server.system()->system.param8.get(device, 49, false);
    EXPECT_EQ(device, 16);
}

TEST(CoreModelServer, InProcessModelsAreFoundUnderTheirNames)
{
    EvtSrv::EventPortManager manager;
    CMA::CoreModelServer server(&manager, CMA::editorCoreModelSpec);
    const std::vector<Published> models = publishedModels(CMA::editorCoreModelSpec);
    ASSERT_EQ(models.size(), 24u);
    std::set<ModelSrv::ModelRoot*> roots;
    for (const Published& model : models)
    {
        // In the same process the lookup gives the server's own object and not a copy, which the
        // counts at the end confirm for three models. Each lookup is paired with a release.
        ModelSrv::ModelRoot* root = ModelSrv::ModelRoot::getModelClientProxy(&manager, model.name.c_str());
        ASSERT_NE(root, nullptr) << model.name;
        roots.insert(root);
        ModelSrv::ModelRoot::releaseModel(root);
    }
    // Two names leading to the same model would make the set smaller than 24.
    EXPECT_EQ(roots.size(), 24u);
    EXPECT_EQ(roots.count(server.multi()), 1u);
    EXPECT_EQ(roots.count(server.voice(15)), 1u);
    EXPECT_EQ(roots.count(server.additional()), 1u);
}

TEST(CoreModelServer, AClientUnderEachServedNameMirrorsTheModel)
{
    EvtSrv::EventPortManager manager;
    CMA::CoreModelSpec spec = CMA::editorCoreModelSpec;
    // Turns off in-process serving, so that the clients below connect to the served names.
    spec.serveInProcess = 0;
    CMA::CoreModelServer server(&manager, spec);
    // Moves some models away from their first contents, so that equal images show copied data and
    // not just two roots with the same defaults.
    server.multi()->initialize(true);
    server.voice(3)->initialize(1, true);
    (void)server.system()->system.param8.set(100, 0, false);

    for (const Published& model : publishedModels(spec))
    {
        // Built with the specification the server uses; a root of another shape would have an
        // image of another size.
        std::unique_ptr<ModelSrv::ModelRoot> client(model.make(&manager));
        ASSERT_EQ(client->startAsClient(model.name.c_str(), ModelSrv::ModelRoot::CachePeriod_Stop,
                                        EvtSrv::ConBehave_Void),
                  ModelSrv::ModelRes_Success)
            << model.name;
        ModelSrv::ModelRoot* served = ModelSrv::ModelRoot::getModelClientProxy(&manager, model.name.c_str());
        ASSERT_NE(served, nullptr) << model.name;
        EXPECT_EQ(imageOf(*client), imageOf(*served)) << model.name;
        ModelSrv::ModelRoot::releaseModel(served);
        (void)client->stop(true);
    }
}

// Switches and the client port reach no updater before one exists.
TEST(CoreModelServer, SwitchesBeforeTheUpdatersExistDoNothing)
{
    EvtSrv::EventPortManager manager;
    CMA::CoreModelServer server(&manager, CMA::editorCoreModelSpec);
    // Runs through off and then on, so both directions of each switch are called while there is no
    // updater to receive them.
    for (const bool on : {false, true})
    {
        server.enableRemoteChange(on);
        server.enableMasterChange(on);
        server.enableMasterProgramChange(on);
        server.enablePerfChange(on);
        server.enableMultiChange(on);
        server.enableDemoChange(on);
        server.enableProgramChange(on);
        server.enableWaveformChange(on);
        server.enableVoiceTypeChange(on);
        server.enableMetronomeChange(on);
        server.enableMultiCommonParamCorrect(on);
        server.enableMultiPartParamCorrect(on);
        server.enableVoiceCommonParamCorrect(on);
        server.enableVoiceElementParamCorrect(on);
        server.enableSystemParamCorrect(on);
        server.enableCurrentNumberParamCorrect(on);
    }
    server.initMmsEventPort(nullptr, 0);
    // The state is still stored without updaters, as the next line checks.
    server.changeState(StmcSrv::StateTyp_GeneralVoice, 0);
    EXPECT_EQ(server.currentState(), StmcSrv::StateTyp_GeneralVoice);
}

TEST(TemporaryCoreModel, ModelsAreMadeOnFirstUseAndAVoiceAlone)
{
    // Sized as the jobs size it, from the live models: sixteen part voices.
    EvtSrv::EventPortManager manager;
    CMA::CoreModelSpec spec = CMA::TemporaryCoreModel::defaultSpec;
    spec.voice.partSum = 16;
    CMA::TemporaryCoreModel temporary(&manager, spec);
    EXPECT_EQ(voiceModelPorts(manager), 0u);
    // The set of voices is there from the start, but asking for it creates no voice model; the
    // port count stays 0 until a part is named.
    ASSERT_NE(temporary.voice(), nullptr);
    EXPECT_EQ(voiceModelPorts(manager), 0u);

    CMA::VoiceParameterModel* voice = temporary.voice(3);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->getPartNumber(), 3);
    EXPECT_EQ(voiceModelPorts(manager), 1u);
    // A second request returns the same model instead of making another one.
    EXPECT_EQ(temporary.voice(3), voice);
    EXPECT_EQ(voice->getElementSum(), 1);
    // A part beyond the set's voice count gets no model.
    CMA::TemporaryCoreModel small(&manager);
    // The default set lacks this part. The null result also leaves no port behind, as the
    // unchanged count shows.
    EXPECT_EQ(small.voice(3), nullptr);
    EXPECT_EQ(voiceModelPorts(manager), 1u);

    CMA::TemporaryCoreModelStateVoice forVoice(&manager);
    EXPECT_EQ(forVoice.voice(0)->getElementSum(), 73);

    ASSERT_NE(temporary.master(), nullptr);
    EXPECT_EQ(temporary.master()->getZoneSum(), 4);
    EXPECT_EQ(temporary.remote()->getControllerSum(), 12);
    EXPECT_EQ(temporary.metronome()->getPartNumber(), 16);
    EXPECT_NE(temporary.additional(), nullptr);
    EXPECT_NE(temporary.arpeggio(), nullptr);
    EXPECT_NE(temporary.waveform(), nullptr);
    EXPECT_EQ(temporary.system()->getQuickSetupSum(), 1);
    temporary.enableProgramChange(false);
    temporary.enableVoiceTypeChange(false);
}

// Units are given out in part order, without gaps for parts that are off: with parts 0 and 2 on,
// unit 0 goes to part 0 and unit 1 to part 2.
TEST(TemporaryCoreModel, PartsWithTheirSwitchOnTakeTheLowestFreeUnits)
{
    EvtSrv::EventPortManager manager;
    CMA::CoreModelSpec spec = CMA::TemporaryCoreModel::defaultSpec;
    spec.multi.partSum = 3;
    CMA::TemporaryCoreModel temporary(&manager, spec);
    const unsigned char on = 1;
    (void)temporary.multi()->part(0)->param8.set(on, 54, false);
    (void)temporary.multi()->part(2)->param8.set(on, 54, false);

    // Asked for after the switches are set, so that the assignment can take them into account.
    CMA::InsertionUnitManagementTool& units = *temporary.insUnitTool();
    EXPECT_EQ(units.seekPart(0), 0);
    EXPECT_EQ(units.seekPart(1), 2);
    unsigned char unit = 0;
    // Part 1 is off and holds no unit, so the next free one is unit 2, after the two in use.
    EXPECT_FALSE(units.seekUsed(1, unit));
    EXPECT_TRUE(units.seekUnUsed(unit));
    EXPECT_EQ(unit, 2);
    // The tool is kept, so repeated calls work on the same assignment.
    EXPECT_EQ(temporary.insUnitTool(), &units);
}

} // namespace

} // namespace core_model_server_test
