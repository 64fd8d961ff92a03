// The staged plug-in on the test host with the staged editor server, its ports on the loopback with the
// simulated instrument: host automation reaches the instrument, the instrument's change reaches the host, and
// the host's saved state brings the editor back.
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "ServerTestSupport.h"
#include "StateRoads.h"
#include "assistant/Assistant.h"
#include "cma/MultiModel.h"
#include "memapi/MemProxy.h"
#include "memapi/ParamInfo.h"
#include "memapi/PreferencesBlock.h"
#include "message/CoreModel.h"
#include "platform/midi/MidiLoopback.h"
#include "platform/paths/InstallPaths.h"
#include "platform/testsupport/Environment.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "siminstrument/SimInstrument.h"
#include "testhost/HostObjects.h"
#include "testhost/PluginInstance.h"
#include "testhost/TestHost.h"
#include "vst3lite/HostExtensions.h"

namespace host_end_to_end_test
{

using namespace Steinberg;
using namespace Steinberg::Vst;
namespace Loopback = Platform::MidiLoopback;
using ServerTest::spinUntil;

constexpr ParamID kVolume = 50012000;

class HostEndToEnd : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loopback::active());
        SimInstrument::Settings settings;
        settings.model = 'B';
        settings.heartbeatInterval = std::chrono::milliseconds(100);
        instrument = std::make_unique<SimInstrument::Instrument>(settings);
        // A host of the family that detects external instruments (host type 0), recent enough to route the
        // audio returns itself: the editor synchronises at start-up.
        TestHost::Identity identity;
        identity.name = "Cubase";
        identity.version = "7.5.20";
        host = TestHost::Host::create(TestHost::kAllExtensions, identity);
        plugin = std::make_unique<TestHost::PluginInstance>(*host);
        ASSERT_TRUE(plugin->load(::Platform::Paths::pluginBundle())) << plugin->error();
        testing::internal::CaptureStderr();
        const bool made = plugin->create() && plugin->connect() && plugin->setComponentHandler() &&
                          plugin->activate(44100.0, 512);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(made) << plugin->error();
    }
    void TearDown() override
    {
        if (plugin)
            plugin->terminate();
        plugin.reset();
        QCoreApplication::processEvents();
        instrument.reset();
    }
    int instrumentVolume()
    {
        int value = -1;
        instrument->run(
            [&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
            {
                unsigned char volume = 0;
                (void)core.getCoreModel().multi()->part(0)->param8.get(volume, 11, false);
                value = volume;
            });
        return value;
    }
    // Runs blocks (with the host's timer) until the condition holds or the time is up.
    template <class Condition> bool runUntil(Condition condition, int milliseconds = 20000)
    {
        return spinUntil(
            [&]
            {
                plugin->process(TestHost::Block().samples(64));
                host->pump(10);
                return condition();
            },
            milliseconds);
    }
    // The main editor add-on's window, once it is shown inside the host's view window.
    QWidget* shownMainEditorWindow() const
    {
        QWidget* inside = plugin->viewWindow();
        for (QWidget* widget : QApplication::allWidgets())
            if (qstrcmp(widget->metaObject()->className(), "MainEditorIEditorExtensions") == 0 &&
                widget->isVisible() && inside && inside->isAncestorOf(widget))
                return widget;
        return nullptr;
    }
    // The memory API of the editor shown in the view, found through a widget bound to it.
    R7QIMemAPI* shownMemoryApi() const
    {
        QWidget* inside = plugin->viewWindow();
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* proxy = dynamic_cast<TMemProxy*>(widget);
                proxy && proxy->memAPI() && inside && inside->isAncestorOf(widget))
                if (auto* api = dynamic_cast<R7QIMemAPI*>(proxy->memAPI()))
                    return api;
        return nullptr;
    }
    // Runs blocks and the host's timer for the time given, whatever happens.
    void runFor(int milliseconds)
    {
        (void)runUntil([] { return false; }, milliseconds);
    }
    // How often the host heard since the last clear that its project was modified, each time on the GUI
    // thread and with the state "modified".
    std::size_t dirtyCalls() const
    {
        const std::vector<TestHost::ComponentHandler::Call> calls = host->componentHandler().calls("dirty");
        for (const TestHost::ComponentHandler::Call& call : calls)
        {
            EXPECT_EQ(call.thread, m_gui);
            EXPECT_EQ(call.flags, 1);
        }
        return calls.size();
    }
    // The host offers the instrument's MIDI port as an output; once it is ready for port connections, the
    // editor takes the instrument's ports and synchronises.
    bool offerTheInstrumentsPort()
    {
        TestHost::PortSetup output;
        output.id = "port-1";
        output.name = output.displayName = "KORVEL Tarnlow B Port1";
        output.kind = "midi";
        output.input = false;
        host->ports().add(output);
        IPtr<IExternalEffectUsingSKI> ski = queryAs<IExternalEffectUsingSKI>(plugin->controller());
        return ski && ski->hostReadyForSetPortConnections() == kResultOk;
    }
    // The instrument's port offered, the view opened and the editor shown in it, synchronised at start-up and
    // settled: its memory API.
    R7QIMemAPI* openSynchronisedEditor()
    {
        if (!offerTheInstrumentsPort() || plugin->openView() == nullptr ||
            !runUntil([&] { return shownMainEditorWindow() != nullptr && shownMemoryApi() != nullptr; }))
            return nullptr;
        R7QIMemAPI* api = shownMemoryApi();
        if (!runUntil([&] { return api->isSyncReady() && !api->isBusy(); }))
            return nullptr;
        runFor(kSettleMs);
        return api;
    }
    // Longer than a check takes to run and a change of a host parameter to be taken in.
    static constexpr int kSettleMs = 800;
    std::string sent() const
    {
        std::string text;
        for (const Loopback::Send& send : Loopback::sends())
        {
            text += "\n";
            for (unsigned char b : send.bytes)
                text += std::to_string(b) + " ";
        }
        return text;
    }

    std::unique_ptr<SimInstrument::Instrument> instrument;
    IPtr<TestHost::Host> host;
    std::unique_ptr<TestHost::PluginInstance> plugin;

private:
    std::thread::id m_gui = std::this_thread::get_id();
};

TEST_F(HostEndToEnd, AutomationReachesTheInstrumentItsChangesReachTheHostAndTheStateComesBack)
{
    ASSERT_TRUE(offerTheInstrumentsPort());

    // Host values wait while the start-up synchronisation holds the editor: the host moves the fader until
    // one arrives, ending on 0.5 each time.
    ASSERT_TRUE(runUntil(
        [&]
        {
            plugin->process(TestHost::Block().samples(64).param(kVolume, {0.45}));
            plugin->process(TestHost::Block().samples(64).param(kVolume, {0.5}));
            return spinUntil([&] { return instrumentVolume() == 64; }, 200);
        }))
        << "volume " << instrumentVolume() << sent();

    host->componentHandler().clear();
    instrument->panel([](CMA::Assistant& core)
                      { (void)core.getCoreModel().multi()->part(0)->param8.set(100, 11, true); });
    ASSERT_TRUE(runUntil(
        [&]
        {
            for (const auto& call : host->componentHandler().calls())
                if (call.kind == "perform" && call.id == kVolume)
                    return call.value > 99.5 / 127 && call.value < 100.5 / 127;
            return false;
        }));

    const std::optional<TestHost::PluginState> saved = plugin->getState();
    ASSERT_TRUE(saved.has_value());
    plugin->process(TestHost::Block().samples(64).param(kVolume, {0.2}));
    ASSERT_TRUE(runUntil([&] { return instrumentVolume() == 25; }));
    ASSERT_TRUE(plugin->setState(*saved));
    // The state loaded brings the editor's value back, and the synchronisation after it the instrument's.
    EXPECT_TRUE(runUntil([&] { return instrumentVolume() == 100; })) << "volume " << instrumentVolume();
}

TEST_F(HostEndToEnd, TheHostLearnsThatADamagedStateIsRefusedAndTheEditorKeepsItsOwn)
{
    // The plug-in's frame (0, n, then the editor's block: a length and the payload of the preferences and
    // the document).
    const std::optional<TestHost::PluginState> saved = plugin->getState();
    ASSERT_TRUE(saved.has_value());
    ASSERT_GT(saved->component.size(), 12u);
    const QByteArray payload(saved->component.data() + 12,
                             static_cast<qsizetype>(saved->component.size() - 12));
    QDataStream in(payload);
    in.setVersion(7);
    QMap<int, QVariant> preferences;
    ASSERT_TRUE(MemAPI::readPreferencesBlock(in, preferences));
    const std::size_t document = 12 + static_cast<std::size_t>(in.device()->pos());

    // The host moves part 1's volume: the editor's state is no longer the one saved.
    std::optional<TestHost::PluginState> edited;
    ASSERT_TRUE(runUntil(
        [&]
        {
            plugin->process(TestHost::Block().samples(64).param(kVolume, {0.2}));
            edited = plugin->getState();
            return edited && edited->component != saved->component;
        }));

    // The document's first catalogue record, damaged: the component answers kResultFalse.
    TestHost::PluginState damaged = *saved;
    damaged.component[document + 64 + 1] = 'x';
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plugin->setState(damaged));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("the file is damaged at byte 64"), std::string::npos) << errors;
    const std::optional<TestHost::PluginState> after = plugin->getState();
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->component == edited->component);

    // The state as it was saved loads.
    EXPECT_TRUE(plugin->setState(*saved)) << plugin->error();
    const std::optional<TestHost::PluginState> again = plugin->getState();
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->component == saved->component);
}

TEST_F(HostEndToEnd, TheViewOpensTheMainEditorWindowAndClosingItRemovesIt)
{
    ASSERT_EQ(shownMainEditorWindow(), nullptr);
    ASSERT_NE(plugin->openView(), nullptr) << plugin->error();
    ASSERT_TRUE(runUntil([&] { return shownMainEditorWindow() != nullptr; }));
    const QRect inView(shownMainEditorWindow()->mapTo(plugin->viewWindow(), QPoint(0, 0)),
                       shownMainEditorWindow()->size());
    EXPECT_TRUE(plugin->viewWindow()->rect().contains(inView))
        << inView.x() << "," << inView.y() << " " << inView.width() << "x" << inView.height();

    // Closing the view closes the window with it.
    ASSERT_TRUE(plugin->closeView());
    EXPECT_TRUE(runUntil(
        [&]
        {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (QWidget* widget : QApplication::allWidgets())
                if (qstrcmp(widget->metaObject()->className(), "MainEditorIEditorExtensions") == 0)
                    return false;
            return true;
        }));
}

TEST_F(HostEndToEnd, TheHostHearsOnceOfEachChangeOfTheStateBeyondItsParametersAndOfNothingElse)
{
    TestHost::ComponentHandler& handler = host->componentHandler();
    R7QIMemAPI* api = openSynchronisedEditor();
    ASSERT_NE(api, nullptr) << plugin->error();

    // The view closed and opened again, the editor shown: the host hears nothing.
    handler.clear();
    ASSERT_TRUE(plugin->closeView());
    runFor(kSettleMs);
    ASSERT_NE(plugin->openView(), nullptr) << plugin->error();
    ASSERT_TRUE(runUntil([&] { return shownMainEditorWindow() != nullptr; }));
    runFor(kSettleMs);
    EXPECT_EQ(dirtyCalls(), 0u) << "opening and closing the view";

    // A synchronisation with the instrument, whose data the editor already holds, changes nothing.
    handler.clear();
    (void)api->MAPI_VSTNoScreenSync();
    ASSERT_TRUE(runUntil([&] { return api->isSyncReady() && !api->isBusy(); }));
    runFor(kSettleMs);
    EXPECT_EQ(dirtyCalls(), 0u) << "a synchronisation that changed nothing";

    // A parameter of the host's, changed in the editor, reaches the host as that parameter only.
    handler.clear();
    (void)api->MAPI_setIndParam(50, 12, 0, 31, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    runFor(kSettleMs);
    EXPECT_EQ(dirtyCalls(), 0u) << "a parameter";
    bool performed = false;
    for (const TestHost::ComponentHandler::Call& call : handler.calls("perform"))
        performed = performed || (call.id == kVolume && call.value > 30.5 / 127 && call.value < 31.5 / 127);
    EXPECT_TRUE(performed);

    // Each change of the editor's own state is heard once.
    QByteArray document;
    ASSERT_TRUE(api->getR7QEditorFileData(document));
    QByteArray voice;
    ASSERT_EQ(api->MAPI_getVoiceParam(voice, 0), 0);
    auto* editor = qobject_cast<R7QQObject*>(api->MAPI_qself());
    ASSERT_NE(editor, nullptr);
    struct Step
    {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"a rename", [&] { EXPECT_EQ(api->MAPI_setStringParam(61, 1, 0, QStringLiteral("Warm Pad")), 0); }},
        {"a part reset",
         [&]
         {
             bool elements[8] = {true, true, true, true, true, true, true, true};
             EXPECT_EQ(api->MAPI_voiceInitNormal(0, false, false, true, elements), 0);
         }},
        {"a store", [&] { (void)api->MAPI_storeVoice(VoiceBank::kNormalUser1, 5); }},
        {"a paste", [&] { EXPECT_EQ(api->MAPI_setVoiceParam(voice, 0), 0); }},
        {"a document load",
         [&]
         {
             QDataStream stream(document);
             EXPECT_EQ(editor->DSL_loadViaStream(stream, 0), 0);
         }},
    };
    for (const Step& step : steps)
    {
        handler.clear();
        step.run();
        EXPECT_TRUE(runUntil([&] { return !handler.calls("dirty").empty(); }, 10000)) << step.name;
        runFor(kSettleMs);
        EXPECT_EQ(dirtyCalls(), 1u) << step.name;
    }

    // The host saves: the state it holds is the editor's; the view closed after it tells it nothing.
    ASSERT_TRUE(plugin->getState().has_value());
    handler.clear();
    ASSERT_TRUE(plugin->closeView());
    runFor(kSettleMs);
    EXPECT_EQ(dirtyCalls(), 0u) << "the view closed after a save";
}

// The roads beyond the editor's own edits, as the host hears of them through the plug-in: an import into a
// user bank, the voice library's paste, drop and move, a favourite flag set in the editor and on the
// instrument's panel, a Setup preference and a global value kept after a compare each mark the project once;
// a click on another part and a page change mark it not at all.
TEST_F(HostEndToEnd, EveryRoadThatChangesTheSavedStateMarksTheProjectOnceAndALookDoesNot)
{
    TestHost::ComponentHandler& handler = host->componentHandler();
    R7QIMemAPI* api = openSynchronisedEditor();
    ASSERT_NE(api, nullptr) << plugin->error();
    QWidget* window = shownMainEditorWindow();
    const auto invoke =
        [&](const char* slot, QGenericArgument a = {}, QGenericArgument b = {}, QGenericArgument c = {})
    { ASSERT_TRUE(QMetaObject::invokeMethod(window, slot, Qt::DirectConnection, a, b, c)) << slot; };
    const auto heard = [&] { return runUntil([&] { return dirtyCalls() > 0; }, 10000); };
    struct Step
    {
        const char* name;
        std::function<void()> run;
        std::size_t marks;
    };
    const Step steps[] = {
        {"an import into a user bank", [&] { StateRoads::importIntoAUserBank(api); }, 1},
        {"a library paste", [&] { StateRoads::libraryPaste(api); }, 1},
        {"a drop of a whole bank", [&] { StateRoads::dropOfAWholeBank(api); }, 1},
        {"a drag-move within a bank",
         [&]
         {
             StateRoads::dragMoveWithinABank(api,
                                             [&]
                                             {
                                                 ASSERT_TRUE(heard());
                                                 runFor(kSettleMs);
                                                 handler.clear();
                                             });
         },
         1},
        {"a favourite flag from the editor", [&] { StateRoads::favouriteFlagFromTheEditor(api); }, 1},
        {"a favourite flag from the instrument",
         [&] { StateRoads::favouriteFlagFromTheInstrument(api, *instrument, heard); }, 1},
        {"a Setup preference", [&] { StateRoads::setupPreference(api); }, 1},
        {"a global value kept after a voice compare",
         [&]
         {
             StateRoads::globalValueKeptAfterAVoiceCompare(api,
                                                           [&]
                                                           {
                                                               runFor(kSettleMs);
                                                               EXPECT_EQ(dirtyCalls(), 0u)
                                                                   << "marked while the compare ran";
                                                           });
         },
         1},
        {"a click on another part",
         [&]
         {
             const int part = StateRoads::get(api, 16, 1, 0) == 2 ? 3 : 2;
             invoke("selectMultiPart", Q_ARG(int, part), Q_ARG(bool, false), Q_ARG(bool, false));
             EXPECT_EQ(StateRoads::get(api, 16, 1, 0), part);
         },
         0},
        {"a page change",
         [&]
         {
             invoke("selectADzNetTab", Q_ARG(bool, false));
             invoke("selectPartTab", Q_ARG(bool, false));
         },
         0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(runUntil([&] { return api->isSyncReady() && !api->isBusy(); }));
        runFor(kSettleMs);
        handler.clear();
        step.run();
        if (step.marks > 0)
            EXPECT_TRUE(heard());
        runFor(kSettleMs);
        EXPECT_EQ(dirtyCalls(), step.marks);
    }
}

// A host that answers every restart, whatever its flags, by taking the state and setting it again (as some
// Linux hosts do), guarded only against a restart asked inside that answer, with the editor open. After a
// load of another state it reloads once (the load changed a value it holds) and then rests; after an edit it
// does not reload, and the edit's undo step stays. Each period is ten seconds of the controller's 50 ms
// ticks on the host's clock, each tick with an audio block and the GUI's events.
TEST_F(HostEndToEnd, AHostThatReloadsOnEveryRestartComesToRestAndTheEditorKeepsItsUndo)
{
    R7QIMemAPI* api = openSynchronisedEditor();
    ASSERT_NE(api, nullptr) << plugin->error();
    const auto tenSecondsOfTicks = [&]
    {
        for (int tick = 0; tick < 200; ++tick)
        {
            plugin->process(TestHost::Block().samples(64));
            host->pump(50);
        }
    };
    const auto settled = [&] { return runUntil([&] { return api->isSyncReady() && !api->isBusy(); }); };

    // The state saved with part 1's volume at 20; the editor then holds 100, and the host has heard so.
    StateRoads::set(api, 50, 12, 0, 20);
    runFor(kSettleMs);
    const std::optional<TestHost::PluginState> saved = plugin->getState();
    ASSERT_TRUE(saved.has_value());
    StateRoads::set(api, 50, 12, 0, 100);
    runFor(kSettleMs);
    ASSERT_DOUBLE_EQ(plugin->controller()->getParamNormalized(kVolume), 100.0 / 127);

    plugin->reloadOnEveryRestart(true);
    ASSERT_TRUE(plugin->setState(*saved)) << plugin->error();
    ASSERT_TRUE(settled());
    tenSecondsOfTicks();
    EXPECT_EQ(plugin->reloads(), 1) << "after a load";
    EXPECT_EQ(StateRoads::get(api, 50, 12, 0), 20);
    EXPECT_DOUBLE_EQ(plugin->controller()->getParamNormalized(kVolume), 20.0 / 127);

    // An edit as the editor's widgets make it: its undo step recorded, then the value written.
    ASSERT_TRUE(settled());
    const int reloadsBefore = plugin->reloads();
    auto* undo = new QBuffer;
    undo->open(QIODevice::WriteOnly);
    {
        QDataStream stream(undo);
        TParamInfo info;
        info.element = 50;
        info.param = 53;
        info.channel = 0;
        info.value = StateRoads::get(api, 50, 53, 0);
        info.variant = info.value;
        TParamInfoWriter(info, &stream);
    }
    undo->close();
    const int cutoff = StateRoads::get(api, 50, 53, 0);
    ASSERT_EQ(api->MAPI_pushUndoObject(undo), 0);
    StateRoads::set(api, 50, 53, 0, cutoff == 90 ? 91 : 90);
    tenSecondsOfTicks();
    EXPECT_LE(plugin->reloads() - reloadsBefore, 1) << "after an edit";
    ASSERT_EQ(api->MAPI_canUndoRedo(true), 0) << "the edit's undo step is gone";
    ASSERT_EQ(api->MAPI_performUndoRedo(true), 0);
    runFor(kSettleMs);
    EXPECT_EQ(StateRoads::get(api, 50, 53, 0), cutoff);
    plugin->reloadOnEveryRestart(false);
}

// A host that reads every value itself within its preset's load, as Ardour does right after the controller's
// setComponentState, and counts a restart to read the values after the load as a change of the preset: with
// the editor open, a load that changes part 1's volume reaches it as no such restart and no edit afterwards.
TEST_F(HostEndToEnd, AHostThatReadsTheValuesWithinItsPresetLoadHearsNoChangeAfterIt)
{
    TestHost::ComponentHandler& handler = host->componentHandler();
    R7QIMemAPI* api = openSynchronisedEditor();
    ASSERT_NE(api, nullptr) << plugin->error();
    // Part 1's volume set in the editor, until the host has heard the edit's gesture end.
    const auto setVolume = [&](int value)
    {
        handler.clear();
        StateRoads::set(api, 50, 12, 0, value);
        ASSERT_TRUE(runUntil(
            [&]
            {
                for (const TestHost::ComponentHandler::Call& call : handler.calls("end"))
                    if (call.id == kVolume)
                        return true;
                return false;
            }));
    };
    setVolume(20);
    const std::optional<TestHost::PluginState> preset = plugin->getState();
    ASSERT_TRUE(preset.has_value());
    setVolume(100);
    ASSERT_DOUBLE_EQ(plugin->controller()->getParamNormalized(kVolume), 100.0 / 127);
    ASSERT_TRUE(runUntil([&] { return api->isSyncReady() && !api->isBusy(); }));
    runFor(kSettleMs);

    handler.clear();
    ASSERT_TRUE(plugin->setState(*preset)) << plugin->error();
    IEditController* controller = plugin->controller();
    for (int32 index = 0; index < controller->getParameterCount(); ++index)
    {
        ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(index, info), kResultOk);
        if ((info.flags & ParameterInfo::kCanAutomate) != 0)
            (void)controller->getParamNormalized(info.id);
    }
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kVolume), 20.0 / 127);
    ASSERT_TRUE(runUntil([&] { return api->isSyncReady() && !api->isBusy(); }));
    runFor(kSettleMs);
    // A restart for the latency (the load's routing) is no change of the values.
    for (const TestHost::ComponentHandler::Call& call : handler.calls("restart"))
        EXPECT_EQ(call.flags & kParamValuesChanged, 0) << call.flags;
    EXPECT_TRUE(handler.calls("perform").empty());
}

// The library's Save VST Preset on a user voice writes a host preset into the host's preset folder and names
// it; with another voice then in that place and played, the host's preset menu (the file's controller state
// through the controller's setState) makes the editor play the saved voice again, byte for byte.
TEST_F(HostEndToEnd, AVoiceSavedAsAHostPresetLoadsBackThroughTheHostsPresetMenuAsTheSameVoice)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const TestSupport::ScopedEnvironment homeFolder("HOME", home.path().toStdString());
    ASSERT_NE(plugin->openView(), nullptr) << plugin->error();
    ASSERT_TRUE(runUntil([&] { return shownMemoryApi() != nullptr; }));
    R7QIMemAPI* api = shownMemoryApi();

    // The voice mode's voice, stored into a user place as the editor stores one.
    StateRoads::set(api, 220, 1, 0, 0);
    ASSERT_TRUE(runUntil([&] { return api->MAPI_isVoiceMode() && !api->isBusy(); }, 5000));
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser2, 4), 0);
    const QByteArray saved = StateRoads::voiceAt(api, VoiceBank::kNormalUser2, 4);
    ASSERT_FALSE(saved.isEmpty());
    const QString path = api->MAPI_saveUserBankAsHostPreset(VoiceBank::kNormalUser2, 4);
    EXPECT_TRUE(path.startsWith(home.path() + QStringLiteral("/.vst3/presets/Korvel Corporation/Tarnlow A _ "
                                                             "Tarnlow B VST/")))
        << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".vstpreset"))) << path.toStdString();
    ASSERT_TRUE(QFileInfo::exists(path));

    StateRoads::writeVoice(api, StateRoads::voiceAt(api, VoiceBank::kNormalPreset2, 9), "Other",
                           VoiceBank::kNormalUser2, 4);
    ASSERT_NE(StateRoads::voiceAt(api, VoiceBank::kNormalUser2, 4), saved);
    // The voice mode now plays that other voice.
    unsigned int msb = 0;
    unsigned int lsb = 0;
    ASSERT_EQ(api->MAPI_getVoiceMSBLSBFromBank(VoiceBank::kNormalUser2, &msb, &lsb), 0);
    ASSERT_EQ(api->MAPI_voiceChange(StateRoads::get(api, 220, 9, 0), msb, lsb, 4, false, false), 0);
    ASSERT_TRUE(runUntil([&] { return !api->isBusy(); }, 5000));
    runFor(kSettleMs);
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser3, 1), 0);
    ASSERT_NE(StateRoads::voiceAt(api, VoiceBank::kNormalUser3, 1), saved);

    ASSERT_TRUE(plugin->loadPreset(QFile::encodeName(path).toStdString())) << plugin->error();
    // The editor plays the preset's voice in voice mode; stored into a free place, it is the voice saved.
    ASSERT_TRUE(runUntil([&] { return api->MAPI_isVoiceMode() && !api->isBusy(); }, 5000));
    runFor(kSettleMs);
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser3, 0), 0);
    const QByteArray played = StateRoads::voiceAt(api, VoiceBank::kNormalUser3, 0);
    EXPECT_EQ(played.size(), saved.size());
    EXPECT_TRUE(played == saved)
        << "first difference at "
        << std::distance(played.begin(),
                         std::mismatch(played.begin(), played.end(), saved.begin(), saved.end()).first);
}

} // namespace host_end_to_end_test

namespace host_end_to_end_test
{

// A host's scanner whose application is a QCoreApplication (run in a process without the test's
// QApplication): it loads the bundle, makes and initialises the plug-in's parts and connects them (the server
// and the editor come up), lists the classes, terminates and unloads. It hears nothing of widgets it never
// asks for.
[[noreturn]] void scanWithACoreApplication()
{
    if (QCoreApplication::instance())
        std::exit(2);
    int argc = 1;
    char name[] = "scanner";
    char* argv[] = {name, nullptr};
    {
        QCoreApplication application(argc, argv);
        testing::internal::CaptureStderr();
        bool scanned = false;
        {
            IPtr<TestHost::Host> host =
                TestHost::Host::create(TestHost::kAllExtensions, TestHost::Identity());
            TestHost::PluginInstance plugin(*host);
            scanned = plugin.load(::Platform::Paths::pluginBundle()) && plugin.create() && plugin.connect() &&
                      plugin.terminate() && plugin.unload();
        }
        QCoreApplication::processEvents();
        const std::string printed = testing::internal::GetCapturedStderr();
        if (!scanned)
            std::exit(3);
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            std::exit(4);
        // The test stage holds a test-only add-on that the add-on loader skips with a line of its own; an
        // install has none.
        std::istringstream lines(printed);
        for (std::string line; std::getline(lines, line);)
            if (line.find("!!!") != std::string::npos && line.find("_fixture_addon.so") == std::string::npos)
            {
                std::fputs(printed.c_str(), stderr);
                std::exit(5);
            }
    }
    std::exit(0);
}

TEST(HostScan, AScanByACoreApplicationPrintsNoErrorLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestSupport::ScopedEnvironment noApplication("TARNLOW_TEST_NO_APPLICATION", "1");
    EXPECT_EXIT(scanWithACoreApplication(), testing::ExitedWithCode(0), "");
}

} // namespace host_end_to_end_test
