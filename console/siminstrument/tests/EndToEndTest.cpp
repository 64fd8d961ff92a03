// Editor, MIDI, simulated instrument and back: a memory API with the device link as the library installs it
// (its watchdogs ten times faster), its ports on the loopback through the MIDI transport, and the instrument.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../devicelink/tests/DeviceLinkTestSupport.h"
#include "../../r7q/tests/ConsoleTestSupport.h"
#include "EditorPortSupport.h"
#include "assistant/Assistant.h"
#include "cma/AdditionalModel.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "contsrv/Data.h"
#include "contsrv/DataFile.h"
#include "contsrv/Result.h"
#include "contsrv/Work.h"
#include "devicelink/AutoSyncManager.h"
#include "devicelink/BulkAssistant.h"
#include "devicelink/DeviceLinkObjects.h"
#include "devicelink/IdentityRequest.h"
#include "devicelink/MidiPortNameManager.h"
#include "devicelink/MidiReceive.h"
#include "jobs/JobTools.h"
#include "message/CoreModel.h"
#include "platform/midi/MidiLoopback.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QQObject.h"
#include "r7q/R7QTypes.h"
#include "r7q/SimulatedInstrument.h"
#include "siminstrument/SimInstrument.h"
#include "stmcsrv/StateTypes.h"
#include "transport/MacMIDI.h"
#include "transport/PortAccessor.h"

namespace end_to_end_test
{

namespace Loopback = Platform::MidiLoopback;
using SimInstrument::Bytes;
using SimInstrument::Instrument;
using SimInstrumentTest::EditorPort;
using SimInstrumentTest::Receiver;

constexpr unsigned int kAllFlags = 0xFFFFFFFFu;
constexpr unsigned short kPartVolume = 11;

// The device link as installed, its watchdogs ten times faster for the tests that wait for one to fire (the
// heartbeat watch 300 ms, the bulk 1000 ms). The others keep the installed intervals (3000 ms, 10000 ms): a
// starved machine (a sanitizer build with every core busy) saw shorter ones end healthy transfers with a
// time-out.
class FastDeviceLink : public CDeviceLinkObjects
{
public:
    int divisor = 1;
    QThread* createWatchdog(int intervalMs) override
    {
        return CDeviceLinkObjects::createWatchdog(intervalMs / divisor);
    }
};

// The tests that wait for a watchdog say so in their names: an instrument silenced, a dump damaged.
bool waitsForAWatchdog()
{
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    return name.find("Silenc") != std::string::npos || name.find("Damaged") != std::string::npos;
}

bool isActiveSenseRequest(const Bytes& bytes)
{
    return bytes.size() == 9 && bytes[2] == 0x30 && bytes[5] == 0x70 && bytes[6] == 0x00 && bytes[7] == 0x06;
}

// The editor asks the instrument's mode whenever it hears the instrument again after taking it off, which a
// starved machine can make it do at any time.
bool isModeRequest(const Bytes& bytes)
{
    return bytes == Bytes{0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0xF7};
}

class EndToEnd : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loopback::active()) << "the tests run with TARNLOW_MIDI_DRIVER=loopback";
        Loopback::reset();
        m_server = CAppServer::Instance();
        m_link.divisor = waitsForAWatchdog() ? 10 : 1;
        m_previous = R7QDeviceLinkFactory::install(&m_link);
        SimInstrument::Settings settings;
        settings.heartbeatInterval = std::chrono::milliseconds(100);
        instrument = std::make_unique<Instrument>(settings);
        ASSERT_TRUE(instrument->plugged());
        ports = std::make_unique<device_link_test_support::FakePortProxy>(
            MIDIPortAccessor(QStringLiteral("Korvel"), QStringLiteral("Tarnlow End To End")));
        // The instrument's Port4 is the second source and the second destination.
        ASSERT_TRUE(device.open(2, 2, ports.get()));
        prefs.values[0] = 0;
        prefs.values[566] = 0;
        api = ConsoleTest::makeMemoryApi();
        ASSERT_NE(api, nullptr);
        connection.hostType = VSTHostType::kStandaloneHost;
        api->MAPI_setVSTConnectInterface(&connection);
        ASSERT_EQ(api->MAPI_associate(ports.get(), &prefs, 0, nullptr), 0);
        ASSERT_EQ(api->MAPI_associate(&device, &prefs, 1, nullptr), 0);
        // Every connection to the editor's objects is made before the first message reaches them: Qt lets
        // a connection be made while another thread emits on the same object, but orders the two with locks
        // of its own that the thread sanitizer does not see.
        ASSERT_NO_FATAL_FAILURE(observe());
        device.attach(api);
    }
    // Connects what the test watches of the editor's objects, before any message arrives.
    virtual void observe()
    {
        R7QQObject* editor = api->editorObject();
        ASSERT_NE(editor, nullptr);
        QObject::connect(editor, &R7QQObject::bulkEnd, &m_context,
                         [this](bool complete)
                         {
                             m_bulk.ended = true;
                             m_bulk.complete = complete;
                         });
        QObject::connect(editor, &R7QQObject::bulkError, &m_context,
                         [this](Bulk::Error e) { m_bulk.errors.push_back(static_cast<int>(e)); });
        CIdentityRequest* identity = api->MAPI_getIdentityRequest();
        ASSERT_NE(identity, nullptr);
        QObject::connect(
            identity, &CIdentityRequest::emitMachineVersion, identity,
            [this](int value) { machineVersion = value; }, Qt::DirectConnection);
    }
    void TearDown() override
    {
        device.attach(nullptr);
        if (api)
            api->Release();
        QCoreApplication::processEvents();
        instrument.reset();
        R7QDeviceLinkFactory::install(m_previous);
        if (m_server)
            m_server->release();
        Loopback::reset();
    }

    int get(short element, short param, short channel) const
    {
        return api->MAPI_getIndParam(element, param, channel, false, nullptr);
    }
    void set(short element, short param, short channel, int value)
    {
        ASSERT_EQ(api->MAPI_setIndParam(element, param, channel, value, kAllFlags, IMemAPI::ePostUpdate), 0);
    }
    // Waits until what the editor wrote so far has left for the wire and the instrument has answered it.
    void settle()
    {
        EXPECT_TRUE(device.waitForOutput(30000));
        instrument->settle();
    }
    int online() const { return get(220, 4, 0); }
    // Runs events until the condition holds; false once the link has moved on no further for two minutes (no
    // dump or acknowledge from the instrument, nothing more of `moves`), however long a starved machine takes
    // over a transfer that moves.
    bool runWhileMoving(
        const std::function<bool()>& condition,
        const std::function<std::size_t()>& moves = [] { return std::size_t{0}; })
    {
        Receiver& receiver = device.receiver();
        const auto moved = [&]
        {
            std::lock_guard lock(receiver.mutex);
            return receiver.dumps.size() + receiver.acknowledges.size() + moves();
        };
        std::size_t last = moved();
        QElapsedTimer still;
        still.start();
        while (!condition())
        {
            if (const std::size_t now = moved(); now != last)
            {
                last = now;
                still.restart();
            }
            else if (still.elapsed() > 120000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return true;
    }
    bool waitOnline(int state)
    {
        return ConsoleTest::processEventsUntil([&] { return online() == state; });
    }
    int instrumentVolume(unsigned short part)
    {
        int value = -1;
        instrument->run(
            [&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
            {
                unsigned char volume = 0;
                (void)core.getCoreModel().multi()->part(part)->param8.get(volume, kPartVolume, false);
                value = volume;
            });
        return value;
    }
    // What the editor sent the instrument since the last clearSends, leaving out the requests with which it
    // keeps watch on the instrument whatever the user does: the active sense and the mode.
    std::vector<Bytes> editorSends() const
    {
        std::vector<Bytes> out;
        for (const Loopback::Send& send : Loopback::sends())
            if (send.destination == instrument->destination(4) && !isActiveSenseRequest(send.bytes) &&
                !isModeRequest(send.bytes))
                out.push_back(send.bytes);
        return out;
    }

    // One bulk as a sync runs it: the token, the list, the first step; the dispatcher's counting of the
    // instrument's replies makes every further step, and the end of the list ends the bulk. `meanwhile` runs
    // on this thread at every turn while the bulk runs.
    struct BulkRun
    {
        bool ended = false;
        bool complete = false;
        std::vector<int> errors;
    };
    BulkRun runBulk(Bulk::BulkType type, bool receive, const std::function<void()>& meanwhile = {})
    {
        m_bulk = BulkRun{};
        EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag()) << type;
        EXPECT_EQ(api->MAPI_prepareBulk(type), 0) << type;
        EXPECT_EQ(receive ? api->MAPI_requestNextBulk() : api->MAPI_sendNextBulk(), 0) << type;
        EXPECT_TRUE(runWhileMoving(
            [&]
            {
                if (meanwhile)
                    meanwhile();
                return m_bulk.ended;
            }))
            << type;
        (void)api->MAPI_allReceivedBulkProcess();
        QCoreApplication::processEvents();
        (void)api->MAPI_resetSyncReadyFlag();
        return m_bulk;
    }

    std::unique_ptr<Instrument> instrument;
    R7QIMemAPI* api = nullptr;
    EditorPort device;
    // The component's port object, made after the instrument is plugged in.
    std::unique_ptr<device_link_test_support::FakePortProxy> ports;
    device_link_test_support::FakePrefs prefs;
    ConsoleTest::RecordingConnection connection;
    // The firmware version of the last identity reply, -1 before any.
    std::atomic<int> machineVersion{-1};

private:
    // The receiver of the observers' queued calls (this thread); their connections end with it.
    QObject m_context;
    // What the editor reported of the running bulk (this thread).
    BulkRun m_bulk;
    FastDeviceLink m_link;
    R7QDeviceLinkFactory* m_previous = nullptr;
    CAppServer* m_server = nullptr;
};

// --- online -----------------------------------------------------------------------------------------------

TEST_F(EndToEnd, TheFirstHeartbeatBringsTheInstrumentOnlineAndItsModeAndIdentityAreAsked)
{
    IMidiPortNameManager* names = api->MAPI_getMidiPortNameManager();
    ASSERT_NE(names, nullptr);
    names->renew();
    const QStringList found{QStringLiteral("Not Assigned"), QStringLiteral("KORVEL Tarnlow A Port1"),
                            QStringLiteral("KORVEL Tarnlow A Port4")};
    EXPECT_EQ(names->getRealPortNameList(false), found);
    EXPECT_EQ(names->getRealPortNameList(true), found);
    EXPECT_EQ(names->getMergedPortNameList(), (QStringList{QStringLiteral("Not Assigned"), "Tarnlow A"}));
    EXPECT_EQ(names->getInputPort4FromMergedPort(1), 2);
    EXPECT_EQ(names->getOutputPort4FromMergedPort(1), 2);

    // The editor hears the instrument first and settles. Hearing it posts the automatic sync's start to this
    // thread, and the sync's handshake watches for active sensing, in which a heartbeat asks for the identity
    // instead of the mode: silenced inside that watch, the editor would stay in it (two rounds of 3 s) past
    // going offline and ask no mode when the instrument comes back. And the mode request of that first
    // contact is answered, so that nothing of it is still on its way when the instrument goes quiet: a
    // request the silenced instrument dropped would stay unanswered, and the editor asks no more while one
    // is.
    CIdentityRequest* identity = api->MAPI_getIdentityRequest();
    ASSERT_NE(identity, nullptr);
    CAutoSyncManager* autoSync = api->MAPI_getAutoSyncManager();
    CMidiReceive* dispatcher = api->receiveDispatcher();
    ASSERT_NE(dispatcher, nullptr);
    ASSERT_TRUE(ConsoleTest::processEventsUntil([&] { return online() != 0; }));
    (void)ConsoleTest::processEventsUntil(
        [start = std::chrono::steady_clock::now()]
        { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200); });
    ASSERT_TRUE(ConsoleTest::processEventsUntil(
        [&]
        {
            return !identity->isActiveSenseWatch() && !(autoSync && autoSync->isSyncRunning()) &&
                   dispatcher->modeChangeSeen() && dispatcher->getModeChangeCount() == 0;
        }))
        << "the editor has settled and the first contact's mode request is answered";

    // It goes quiet until the editor's watchdog takes it off (which makes the editor forget the mode it
    // heard) and switches to voice mode, so that its next heartbeat is a first one and the mode the editor
    // then hears is its answer.
    instrument->silence(true);
    ASSERT_TRUE(waitOnline(0));
    instrument->run([](CMA::Assistant& core, BDA::BulkDumpAssistant&)
                    { core.changeState(StmcSrv::StateTyp_GeneralVoice, StmcSrv::StateTyp_GeneralMain); });
    set(220, 2, 0, 3);
    ASSERT_TRUE(ConsoleTest::processEventsUntil(
        [&] { return !dispatcher->modeChangeSeen() && dispatcher->getModeChangeCount() == 0; }))
        << "offline, the editor forgets the mode it heard";
    instrument->clearOutcomes();
    instrument->silence(false);
    ASSERT_TRUE(waitOnline(1)) << "a heartbeat makes the instrument heard";
    EXPECT_TRUE(ConsoleTest::processEventsUntil([&] { return get(220, 2, 0) == 0; }))
        << "the mode request is answered";
    // The editor's active sensing runs on its own thread and may ask first; past its requests, the first
    // message is the mode request.
    const Bytes activeSense{0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x70, 0x00, 0x06, 0xF7};
    const std::vector<SimInstrument::Outcome> outcomes = instrument->outcomes();
    const auto first =
        std::find_if(outcomes.begin(), outcomes.end(),
                     [&](const SimInstrument::Outcome& o) { return o.message != activeSense; });
    ASSERT_NE(first, outcomes.end());
    EXPECT_EQ(first->message, (Bytes{0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0xF7}));

    // The handshake of an automatic sync: the next heartbeat sends the identity request.
    machineVersion = -1;
    identity->sendSysEx();
    EXPECT_TRUE(ConsoleTest::processEventsUntil([&] { return machineVersion.load() == 0; }))
        << "the identity reply carries firmware 0";
}

// --- edits ------------------------------------------------------------------------------------------------

TEST_F(EndToEnd, EditsReachTheInstrumentAndItsPanelChangesReachTheEditorWithoutAnEcho)
{
    ASSERT_TRUE(waitOnline(1));
    set(220, 4, 0, 2);
    set(50, 12, 3, 100);
    settle();
    EXPECT_EQ(instrumentVolume(3), 100);
    set(50, 12, 3, 90);
    settle();
    EXPECT_EQ(instrumentVolume(3), 90);

    // A request gets the instrument's current value. The value is changed as a received one, which the
    // instrument's core does not report (a change under run's own group id it would send at once), so that
    // only the answer brings it to the editor: once the editor holds it, the request has left.
    instrument->run(
        [](CMA::Assistant& core, BDA::BulkDumpAssistant&)
        {
            core.getGroupIdTool().setup(R7QAssistant::kGroupReceived);
            (void)core.getCoreModel().multi()->part(3)->param8.set(77, kPartVolume, false);
            core.getGroupIdTool().returns();
        });
    const unsigned char request[] = {0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0xF7};
    ASSERT_EQ(api->MAPI_writeMIDI(request, sizeof request), 0);
    EXPECT_TRUE(ConsoleTest::processEventsUntil([&] { return get(50, 12, 3) == 77; }));

    // A change on the panel: the editor's model and its widget follow, and the editor sends nothing back.
    ConsoleTest::ValueWidget volume(api, 50, 12, 5);
    QCoreApplication::processEvents();
    volume.alerts = 0;
    Loopback::clearSends();
    instrument->panel([](CMA::Assistant& core)
                      { (void)core.getCoreModel().multi()->part(5)->param8.set(33, kPartVolume, true); });
    EXPECT_TRUE(ConsoleTest::processEventsUntil([&] { return get(50, 12, 5) == 33 && volume.alerts > 0; }));
    settle();
    Loopback::waitUntilDelivered();
    QCoreApplication::processEvents();
    EXPECT_EQ(editorSends(), std::vector<Bytes>{}) << "what the editor sent after the change on the panel";
}

// --- favourites -------------------------------------------------------------------------------------------

// The favourite switch pressed on the instrument's panel, voice after voice of preset bank 1 (63/0), while
// the voice library on the GUI thread reads the names and flags of those voices and a person clicks another
// voice's favourite box on and off. The editor takes the instrument's flags on its receive thread: in the end
// it holds the instrument's last flag of each voice and the person's last click.
TEST_F(EndToEnd, TheInstrumentsFavouriteFlagsArriveWhileTheLibraryReadsAndSetsFlags)
{
    ASSERT_TRUE(waitOnline(1));
    set(220, 4, 0, 2);
    constexpr unsigned int kBank = 0; // preset bank 1
    constexpr unsigned int kVoices = 8;
    constexpr unsigned int kClicked = 20;
    constexpr int kRounds = 3; // on, off, on
    std::atomic<bool> pressed{false};
    std::thread panel(
        [&]
        {
            for (int round = 0; round < kRounds; ++round)
                for (unsigned int voice = 0; voice < kVoices; ++voice)
                    instrument->panel(
                        [&](CMA::Assistant& core)
                        {
                            auto& favorite = core.getCoreModel().additional()->favorite.param8;
                            (void)favorite.set(63, 0, false);
                            (void)favorite.set(0, 1, false);
                            (void)favorite.set(static_cast<unsigned char>(voice), 2, false);
                            (void)favorite.set(round % 2 == 0 ? 1 : 0, 3, true);
                        });
            pressed = true;
        });
    bool click = false;
    // Read into the value it must not keep.
    const auto flag = [&](unsigned int voice, bool unlike)
    {
        bool on = !unlike;
        EXPECT_EQ(api->MAPI_getVoiceFavoritesFlag(kBank, voice, &on), 0);
        return on;
    };
    const bool settled = ConsoleTest::processEventsUntil(
        [&]
        {
            const bool running = !pressed.load();
            if (running)
            {
                click = !click;
                EXPECT_EQ(api->MAPI_setVoiceFavoritesFlag(kBank, kClicked, click), 0);
            }
            // As the library's bank list reads them: the names of every bank, then each voice's flag.
            QMap<unsigned int, QMap<unsigned int, QString>> voices;
            EXPECT_EQ(api->MAPI_getVoiceList(voices), 0);
            EXPECT_EQ(voices.value(kBank).size(), 128);
            bool all = true;
            for (unsigned int voice = 0; voice < kVoices; ++voice)
            {
                QString name;
                EXPECT_EQ(api->MAPI_getVoiceName(kBank, voice, &name), 0);
                EXPECT_EQ(name, voices.value(kBank).value(voice));
                all = flag(voice, true) && all;
            }
            return !running && all;
        });
    panel.join();
    EXPECT_TRUE(settled) << "the editor did not take the instrument's last flags";
    EXPECT_EQ(flag(kClicked, click), click) << "the person's last click";
}

// The names of the user banks a sync brings from the instrument (on the receive thread) while the libraries
// on the GUI thread read their lists: each list holds the instrument's names in the end.
TEST_F(EndToEnd, TheUserBanksNamesArriveWhileTheLibrariesReadTheirLists)
{
    instrument->run(
        [](CMA::Assistant& core, BDA::BulkDumpAssistant&)
        {
            ContSrv::Work& work = *core.getWork();
            ASSERT_EQ(work.setContentName(ContSrv::ContType_MultiTemplate, 5, "Named On Board", false),
                      ContSrv::ContRes_Success);
            ASSERT_EQ(work.setContentName(ContSrv::ContType_Arpeggio, 3, "Arp Named On Board", false),
                      ContSrv::ContRes_Success);
        });
    QMap<unsigned int, QMap<unsigned int, QString>> voices;
    QMap<unsigned int, QString> multis;
    QMap<unsigned int, QString> arpeggios;
    const auto readLists = [&]
    {
        EXPECT_EQ(api->MAPI_getVoiceList(voices), 0);
        EXPECT_EQ(api->MAPI_getMultiList(multis), 0);
        EXPECT_EQ(api->MAPI_getArpeggioList(arpeggios), 0);
        QString name;
        EXPECT_EQ(api->MAPI_getArpeggioName(8192, &name), 0);
    };
    for (const Bulk::BulkType type :
         {Bulk::kUserNormal1Bulk, Bulk::kUserArpNameBulk, Bulk::kUserMultiNameBulk})
    {
        const BulkRun run = runBulk(type, true, readLists);
        EXPECT_TRUE(run.ended && run.complete) << type;
    }
    readLists();
    EXPECT_EQ(multis.value(5), QStringLiteral("Named On Board"));
    // The user arpeggios follow the preset ones, from 8192 on.
    EXPECT_EQ(arpeggios.value(8192 + 3), QStringLiteral("Arp Named On Board"));
}

// --- bulk -------------------------------------------------------------------------------------------------

// The memory image of a model, leaves and all.
Bytes imageOf(ModelSrv::ModelPart& node)
{
    unsigned int length = 0;
    void* image = node.createMemoryImage(length, nullptr, ModelSrv::ModelPartIndex_All);
    Bytes bytes(static_cast<const unsigned char*>(image), static_cast<const unsigned char*>(image) + length);
    ModelSrv::ModelPart::destroyMemoryImage(image);
    return bytes;
}

// One stored voice's data as the content work holds it; empty when there is none.
Bytes voiceData(ContSrv::Work& work, unsigned int number)
{
    std::string path;
    if (work.getDataFilePath(ContSrv::ContType_Voice, number, path) != ContSrv::ContRes_Success)
        return {};
    ContSrv::DataFile* file = work.openDataFile(path.c_str(), ContSrv::OpenMode_Read);
    if (!file)
        return {};
    Bytes bytes;
    if (ContSrv::Data* data = file->openData())
    {
        bytes.assign(data->payloadBytes(), data->payloadBytes() + data->payloadSize());
        (void)file->closeData(data);
    }
    (void)work.closeDataFile(file, ContSrv::ContType_Void);
    return bytes;
}

// Writes a stored voice's data back whole.
bool setVoiceData(ContSrv::Work& work, unsigned int number, const Bytes& bytes)
{
    std::string path;
    if (work.getDataFilePath(ContSrv::ContType_Voice, number, path) != ContSrv::ContRes_Success)
        return false;
    ContSrv::DataFile* file = work.openDataFile(path.c_str(), ContSrv::OpenMode_Write);
    if (!file)
        return false;
    bool written = false;
    if (ContSrv::Data* data = file->openData())
    {
        written = data->write(bytes.data(), static_cast<unsigned int>(bytes.size())) == bytes.size();
        written = file->closeData(data) == ContSrv::ContRes_Success && written;
    }
    return work.closeDataFile(file, ContSrv::ContType_Voice) == ContSrv::ContRes_Success && written;
}

// The user banks' voices (four normal banks and the drum bank, 128 programs each) as the work holds them.
std::vector<Bytes> userVoices(ContSrv::Work& work)
{
    std::vector<Bytes> voices;
    for (unsigned short bank = 8; bank <= 12; ++bank)
        for (unsigned int program = 0; program < 128; ++program)
            voices.push_back(voiceData(
                work, CMA::JobTools::getVoiceContentNumber(bank, static_cast<unsigned char>(program))));
    return voices;
}

// A user voice of bank 1 changed on the instrument (its name's first letter), so that the sync has
// something to bring.
void changeAUserVoiceOn(Instrument& instrument)
{
    instrument.run(
        [](CMA::Assistant& core, BDA::BulkDumpAssistant&)
        {
            const unsigned int number = CMA::JobTools::getVoiceContentNumber(8, 5);
            Bytes voice = voiceData(*core.getWork(), number);
            ASSERT_FALSE(voice.empty());
            voice[0] = voice[0] == 'Q' ? 'R' : 'Q';
            ASSERT_TRUE(setVoiceData(*core.getWork(), number, voice));
        });
}

// What a sync from the instrument must leave in the editor: the instrument's multi and system models and its
// user voices.
struct InstrumentHolds
{
    Bytes multi;
    Bytes system;
    std::vector<Bytes> voices;
};

// Changes the instrument's models with `change` and one of its user voices, reads what it then holds into
// `holds`, and checks that the editor's models and voices differ from it, so that only a sync can make them
// equal.
void changeTheInstrument(Instrument& instrument, R7QIMemAPI& api,
                         const std::function<void(CMA::CoreModel&)>& change, InstrumentHolds& holds)
{
    instrument.run([&](CMA::Assistant& core, BDA::BulkDumpAssistant&) { change(core.getCoreModel()); });
    instrument.run(
        [&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
        {
            holds.multi = imageOf(*core.getCoreModel().multi());
            holds.system = imageOf(*core.getCoreModel().system());
        });
    CMA::Assistant& editor = *api.MAPI_getR7QAssistant()->coreAssistant();
    ASSERT_NE(imageOf(*editor.getCoreModel().multi()), holds.multi);
    ASSERT_NE(imageOf(*editor.getCoreModel().system()), holds.system);
    changeAUserVoiceOn(instrument);
    instrument.run([&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
                   { holds.voices = userVoices(*core.getWork()); });
    ASSERT_NE(userVoices(*editor.getWork()), holds.voices);
}

// The editor's models and user voices equal what the instrument holds, byte for byte.
void expectTheEditorHolds(R7QIMemAPI& api, const InstrumentHolds& holds)
{
    CMA::Assistant& editor = *api.MAPI_getR7QAssistant()->coreAssistant();
    (void)api.MAPI_lock(true);
    EXPECT_EQ(imageOf(*editor.getCoreModel().multi()), holds.multi);
    EXPECT_EQ(imageOf(*editor.getCoreModel().system()), holds.system);
    EXPECT_EQ(userVoices(*editor.getWork()), holds.voices) << "the user voices byte for byte";
    (void)api.MAPI_lock(false);
}

// Every list of a sync from the instrument that multi mode allows, driven by the memory API: each ends
// complete, and the editor's multi and system models come out equal to the instrument's byte for byte.
TEST_F(EndToEnd, EveryListOfASyncFromTheInstrumentLeavesTheEditorsModelsEqualToItsOwn)
{
    InstrumentHolds holds;
    ASSERT_NO_FATAL_FAILURE(changeTheInstrument(
        *instrument, *api,
        [](CMA::CoreModel& models)
        {
            (void)models.multi()->part(3)->param8.set(77, kPartVolume, false);
            (void)models.multi()->part(15)->param8.set(3, 1, false);
            (void)models.system()->microTuning(2)->param8.set(70, 5, false);
        },
        holds));

    for (const Bulk::BulkType type :
         {Bulk::kMultiBulk, Bulk::kQuickSetupBulk, Bulk::kSystemBulk, Bulk::kMicroTuningBulk,
          Bulk::kUserNormal1Bulk, Bulk::kUserDrumBulk, Bulk::kPresetFavoriteBulk, Bulk::kAllFavoriteBulk,
          Bulk::kUserArpNameBulk, Bulk::kUserMultiNameBulk})
    {
        const BulkRun run = runBulk(type, true);
        EXPECT_TRUE(run.ended && run.complete) << type;
        EXPECT_TRUE(run.errors.empty()) << type;
    }
    expectTheEditorHolds(*api, holds);
    int requests = 0;
    for (const SimInstrument::Outcome& outcome : instrument->outcomes())
    {
        if (outcome.code != 1)
            continue;
        ++requests;
        EXPECT_EQ(outcome.notice, 0) << "every request is served whole";
    }
    // 33 + 3 + 5 + 16 + 129 + 33 + 11 + 16 + 16 + 1 requests (the store to flash is not sent when receiving).
    EXPECT_EQ(requests, 263);
}

// The current voice's list in voice mode, editor and instrument both switched: it ends complete and the
// editor's current voice equals the instrument's byte for byte.
TEST_F(EndToEnd, TheCurrentVoiceOfVoiceModeComesOverWhole)
{
    ASSERT_TRUE(api->changeMode(::Mode::kVoice));
    // The editor asks the instrument for its mode on its next turn; the instrument's voice is edited only
    // once that request has been answered and the answer taken in, so nothing of the switch comes after.
    QElapsedTimer waited;
    waited.start();
    bool asked = false;
    while (!asked && waited.elapsed() < 30000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        settle();
        for (const SimInstrument::Outcome& outcome : instrument->outcomes())
            asked = asked || (outcome.message.size() >= 8 && outcome.message[5] == 0x0A &&
                              outcome.message[6] == 0x00 && outcome.message[7] == 0x01);
    }
    ASSERT_TRUE(asked) << "the editor asks the instrument for its mode";
    settle();
    Platform::MidiLoopback::waitUntilDelivered();
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    instrument->run(
        [](CMA::Assistant& core, BDA::BulkDumpAssistant&)
        {
            core.changeState(StmcSrv::StateTyp_GeneralVoice, StmcSrv::StateTyp_GeneralMain);
            CMA::VoiceParameterModel* voice = core.getCoreModel().voice()->parts(0);
            (void)voice->common.param8.set(3, 0, false);
        });
    CMA::CoreModel& editorModels = api->MAPI_getR7QAssistant()->coreAssistant()->getCoreModel();
    Bytes instrumentVoice;
    instrument->run([&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
                    { instrumentVoice = imageOf(*core.getCoreModel().voice()->parts(0)); });
    (void)api->MAPI_lock(true);
    const Bytes before = imageOf(*editorModels.voice()->parts(0));
    (void)api->MAPI_lock(false);
    ASSERT_NE(before, instrumentVoice);

    instrument->clearOutcomes();
    const BulkRun run = runBulk(Bulk::kCurrentVoiceBulk, true);
    EXPECT_TRUE(run.ended && run.complete);
    EXPECT_TRUE(run.errors.empty());
    const auto editorVoice = [&]
    {
        (void)api->MAPI_lock(true);
        Bytes bytes = imageOf(*editorModels.voice()->parts(0));
        (void)api->MAPI_lock(false);
        return bytes;
    };
    // The editor's receive side may still be taking in the last units when the bulk reports its end.
    (void)ConsoleTest::processEventsUntil([&] { return editorVoice() == instrumentVoice; });
    EXPECT_EQ(editorVoice(), instrumentVoice);
    int requests = 0;
    for (const SimInstrument::Outcome& outcome : instrument->outcomes())
        if (outcome.code == 1)
        {
            ++requests;
            EXPECT_EQ(outcome.notice, 0) << "every request is served whole";
        }
    EXPECT_GT(requests, 0);
}

// The same lists sent back after edits in the editor: the instrument takes every unit, acknowledges each with
// F0 43 60 02 F7 (device number all), and its models come out equal to the editor's.
TEST_F(EndToEnd, EveryListSentToTheInstrumentIsAcknowledgedUnitByUnitAndLeavesItEqualToTheEditor)
{
    CMA::CoreModel& editorModels = api->MAPI_getR7QAssistant()->coreAssistant()->getCoreModel();
    ASSERT_EQ(api->MAPI_lock(true), 0);
    (void)editorModels.multi()->part(2)->param8.set(44, kPartVolume, false);
    (void)editorModels.multi()->part(9)->param8.set(5, 1, false);
    (void)editorModels.system()->microTuning(6)->param8.set(20, 3, false);
    (void)api->MAPI_lock(false);
    Bytes instrumentMulti;
    instrument->run([&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
                    { instrumentMulti = imageOf(*core.getCoreModel().multi()); });
    ASSERT_NE(imageOf(*editorModels.multi()), instrumentMulti);

    Receiver& receiver = device.receiver();
    {
        std::lock_guard lock(receiver.mutex);
        receiver.acknowledges.clear();
    }
    for (const Bulk::BulkType type : {Bulk::kMultiBulk, Bulk::kQuickSetupBulk, Bulk::kSystemBulk,
                                      Bulk::kMicroTuningBulk, Bulk::kAllFavoriteBulk})
    {
        const BulkRun run = runBulk(type, false);
        EXPECT_TRUE(run.ended && run.complete) << type;
        EXPECT_TRUE(run.errors.empty()) << type;
    }
    settle();
    std::vector<Bytes> acknowledges;
    {
        std::lock_guard lock(receiver.mutex);
        acknowledges = receiver.acknowledges;
    }
    // 34 + 3 + 6 + 17 + 16 units, each acknowledged once.
    EXPECT_EQ(acknowledges.size(), 76u);
    for (const Bytes& acknowledge : acknowledges)
        EXPECT_EQ(acknowledge, (Bytes{0xF0, 0x43, 0x60, 0x02, 0xF7}));
    Bytes instrumentSystem;
    instrument->run(
        [&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
        {
            instrumentMulti = imageOf(*core.getCoreModel().multi());
            instrumentSystem = imageOf(*core.getCoreModel().system());
        });
    (void)api->MAPI_lock(true);
    EXPECT_EQ(instrumentMulti, imageOf(*editorModels.multi()));
    EXPECT_EQ(instrumentSystem, imageOf(*editorModels.system()));
    (void)api->MAPI_lock(false);
    for (const SimInstrument::Outcome& outcome : instrument->outcomes())
        EXPECT_TRUE(outcome.code == 0 || outcome.code == 2 || outcome.code == 3) << outcome.code;
}

// A dump damaged on its way: the instrument refuses it (checksum, notice 40), applies and acknowledges
// nothing, and the editor's bulk watchdog ends the transfer with the time-out error.
TEST_F(EndToEnd, ADumpDamagedOnTheWayIsNotAcknowledgedAndTheBulkWatchdogEndsTheTransfer)
{
    CMA::CoreModel& editorModels = api->MAPI_getR7QAssistant()->coreAssistant()->getCoreModel();
    ASSERT_EQ(api->MAPI_lock(true), 0);
    (void)editorModels.system()->microTuning(0)->param8.set(21, 0, false);
    (void)api->MAPI_lock(false);
    Bytes before;
    instrument->run([&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
                    { before = imageOf(*core.getCoreModel().system()); });
    instrument->corruptDumps(1);
    instrument->clearOutcomes();
    const BulkRun run = runBulk(Bulk::kMicroTuningBulk, false);
    EXPECT_TRUE(run.ended);
    EXPECT_FALSE(run.complete);
    EXPECT_EQ(run.errors, std::vector<int>{1});
    // The editor's active sensing runs on its own thread and may reach the instrument at any time, and so may
    // its mode request on a starved machine; past those requests, the first message is the damaged dump.
    std::vector<SimInstrument::Outcome> outcomes = instrument->outcomes();
    std::erase_if(outcomes, [](const SimInstrument::Outcome& o)
                  { return isActiveSenseRequest(o.message) || isModeRequest(o.message); });
    ASSERT_FALSE(outcomes.empty());
    EXPECT_EQ(outcomes.front().code, 7) << testing::PrintToString(outcomes.front().message);
    EXPECT_EQ(outcomes.front().notice, 40);
    Bytes after;
    instrument->run([&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
                    { after = imageOf(*core.getCoreModel().system()); });
    EXPECT_EQ(after, before);
}

// --- the automatic sync -----------------------------------------------------------------------------------

// The automatic sync as the device link runs it: global, current and voices enabled, all from the instrument,
// in multi mode, the manager's signals recorded. The editor port is the instrument's Port4, open both ways,
// which is what the sync checks first.
class EndToEndAutoSync : public EndToEnd
{
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(api->MAPI_isEditorPortConnection());
        for (const CSyncManager::SettingIndex index :
             {CSyncManager::kSettingGlobal, CSyncManager::kSettingCurrent, CSyncManager::kSettingVoices})
        {
            autoSync->syncSettings[index].enabled = true;
            autoSync->syncSettings[index].direction = R7QEditorMidi::kSyncFromInstrument;
        }
    }
    void observe() override
    {
        ASSERT_NO_FATAL_FAILURE(EndToEnd::observe());
        autoSync = api->MAPI_getAutoSyncManager();
        ASSERT_NE(autoSync, nullptr);
        QObject::connect(autoSync, &CSyncManager::syncNext, &m_context,
                         [this](CSyncManager::SyncFeature feature, R7QEditorMidi::SyncDirection)
                         { features.push_back(static_cast<int>(feature)); });
        QObject::connect(autoSync, &CSyncManager::syncProgress, &m_context,
                         [this](int percent) { progress.push_back(percent); });
        QObject::connect(autoSync, &CSyncManager::syncError, &m_context,
                         [this](Bulk::Error error) { errors.push_back(static_cast<int>(error)); });
        QObject::connect(autoSync, &CSyncManager::syncAbort, &m_context,
                         [this](int percent) { aborted = percent; });
    }
    // Runs events until the condition holds; false once the sync has moved on no further for two minutes.
    bool runUntil(const std::function<bool()>& condition)
    {
        return runWhileMoving(condition, [this] { return features.size() + progress.size(); });
    }

    CAutoSyncManager* autoSync = nullptr;
    std::vector<int> features;
    std::vector<int> progress;
    std::vector<int> errors;
    int aborted = -1;

private:
    QObject m_context;
};

TEST_F(EndToEndAutoSync,
       AnAutomaticSyncOfGlobalCurrentAndVoicesRunsToTheEndAndLeavesTheEditorEqualToTheInstrument)
{
    InstrumentHolds holds;
    ASSERT_NO_FATAL_FAILURE(changeTheInstrument(
        *instrument, *api,
        [](CMA::CoreModel& models)
        {
            (void)models.multi()->part(1)->param8.set(64, kPartVolume, false);
            (void)models.multi()->part(12)->param8.set(2, 1, false);
            (void)models.system()->microTuning(4)->param8.set(90, 7, false);
        },
        holds));

    ASSERT_TRUE(autoSync->start());
    ASSERT_TRUE(runUntil([this] { return aborted >= 0; })) << "the sync ends";
    EXPECT_EQ(errors, std::vector<int>{});
    EXPECT_EQ(aborted, 100);
    // The bulk features in the queue's order: quick setups, names, global, current multi, voices.
    EXPECT_EQ(features, (std::vector<int>{3, 2, 4, 6, 8}));
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 99);
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateTerminated);
    EXPECT_EQ(online(), 2);

    expectTheEditorHolds(*api, holds);
    // The link is free again.
    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag());
    (void)api->MAPI_resetSyncReadyFlag();
}

// Silenced in the middle of the first bulk: the bulk watchdog ends the sync with the time-out error below
// 100 %, the instrument is not set online and the link is free again.
TEST_F(EndToEndAutoSync, SilencingTheInstrumentInTheMiddleOfABulkEndsTheSyncWithATimeOut)
{
    Receiver& receiver = device.receiver();
    const auto dumps = [&receiver]
    {
        std::lock_guard lock(receiver.mutex);
        return receiver.dumps.size();
    };
    const std::size_t before = dumps();
    ASSERT_TRUE(autoSync->start());
    ASSERT_TRUE(runUntil([&] { return dumps() > before || aborted >= 0; }));
    instrument->silence(true);
    ASSERT_TRUE(runUntil([this] { return aborted >= 0; })) << "the sync ends";
    EXPECT_EQ(errors, std::vector<int>{1});
    EXPECT_LT(aborted, 100);
    EXPECT_FALSE(features.empty()) << "a bulk had started";
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateTerminated);
    EXPECT_NE(online(), 2);
    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag());
    (void)api->MAPI_resetSyncReadyFlag();
    instrument->silence(false);
}

// Ended by the memory API in the middle of the first bulk: the sync stops below 100 % without an error, the
// instrument is not set online and the link is free again; with the link free there is nothing to end.
TEST_F(EndToEndAutoSync, AForcedEndInTheMiddleOfABulkStopsTheSyncBelowCompletionAndFreesTheLink)
{
    Receiver& receiver = device.receiver();
    const auto dumps = [&receiver]
    {
        std::lock_guard lock(receiver.mutex);
        return receiver.dumps.size();
    };
    const std::size_t before = dumps();
    ASSERT_TRUE(autoSync->start());
    ASSERT_TRUE(runUntil([&] { return dumps() > before || aborted >= 0; }));
    ASSERT_LT(aborted, 0) << "the sync was still running";
    EXPECT_TRUE(api->MAPI_syncForcedEnd());
    ASSERT_TRUE(runUntil([this] { return aborted >= 0; })) << "the sync ends";
    EXPECT_LT(aborted, 100);
    EXPECT_EQ(errors, std::vector<int>{});
    EXPECT_NE(online(), 2);
    EXPECT_FALSE(api->MAPI_syncForcedEnd());
    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag());
    (void)api->MAPI_resetSyncReadyFlag();
}

// --- threads ----------------------------------------------------------------------------------------------

TEST_F(EndToEnd, AnEditReturnsWhileTheInstrumentIsBusyAndASilencedInstrumentGoesOffline)
{
    ASSERT_TRUE(waitOnline(1));
    set(220, 4, 0, 2);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    std::thread blocker(
        [&]
        {
            instrument->run(
                [&](CMA::Assistant&, BDA::BulkDumpAssistant&)
                {
                    entered.set_value();
                    released.wait();
                });
        });
    entered.get_future().wait();
    set(50, 12, 2, 55);
    release.set_value();
    blocker.join();
    settle();
    EXPECT_EQ(instrumentVolume(2), 55);

    instrument->silence(true);
    EXPECT_TRUE(waitOnline(0)) << "two silent watchdog periods take the instrument off";
    instrument->silence(false);
    EXPECT_TRUE(waitOnline(1)) << "and the next heartbeat brings it back";
}

// A voice imported (written into a user bank, then sent as the import dialog does on the GUI thread) while
// another transfer holds the link: the GUI thread goes on with its events, one of which gives the token back
// as the sync managers do, and the voice reaches the instrument once the token is free.
TEST_F(EndToEnd, AVoiceImportedWhileTheLinkIsHeldElsewhereLeavesOnceItIsFreeAndTheGuiThreadGoesOn)
{
    ASSERT_TRUE(waitOnline(1));
    set(220, 4, 0, 2);
    QByteArray voice;
    ASSERT_EQ(api->MAPI_getBankVoiceParam(voice, VoiceBank::kNormalPreset1, 7), 0);
    const unsigned int number = CMA::JobTools::getVoiceContentNumber(10, 5);
    ContSrv::Work& editorWork = *api->MAPI_getR7QAssistant()->coreAssistant()->getWork();

    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag()) << "another transfer holds the link";
    int ticks = 0;
    QTimer holder;
    QObject::connect(&holder, &QTimer::timeout,
                     [&]
                     {
                         if (++ticks == 5)
                             (void)api->MAPI_resetSyncReadyFlag();
                     });
    holder.start(10);
    ASSERT_EQ(api->MAPI_setBankVoiceParam("Imported", voice, VoiceBank::kNormalUser3, 5), 0);
    (void)api->MAPI_lock(true);
    const Bytes imported = voiceData(editorWork, number);
    (void)api->MAPI_lock(false);
    Bytes before;
    instrument->run([&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
                    { before = voiceData(*core.getWork(), number); });
    ASSERT_FALSE(imported.empty());
    ASSERT_NE(before, imported);

    ASSERT_EQ(api->MAPI_synchronousBulkSendStart(), 0);
    holder.stop();
    EXPECT_GE(ticks, 5) << "the GUI thread went on with its events while the voice waited for the link";
    settle();
    Bytes after;
    instrument->run([&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
                    { after = voiceData(*core.getWork(), number); });
    EXPECT_EQ(after, imported);
    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag()) << "the bulk's end gave the link back";
    (void)api->MAPI_resetSyncReadyFlag();
}

TEST_F(EndToEnd, TheInstrumentsEndLeavesTheEditorsPortsAndFilesAsTheyWere)
{
    const QString editorRoot = api->instanceRoot();
    std::vector<char> before;
    R7QAssistant::getContentsData((editorRoot + "/Preset/contents/voice.cfg").toLocal8Bit().constData(),
                                  &before);
    ASSERT_FALSE(before.empty());
    const std::string root = instrument->root();
    const MIDIEndpointRef source = instrument->source(4);
    instrument.reset();
    EXPECT_EQ(MIDIGetNumberOfSources(), 0);
    std::vector<char> after;
    R7QAssistant::getContentsData((editorRoot + "/Preset/contents/voice.cfg").toLocal8Bit().constData(),
                                  &after);
    EXPECT_EQ(after, before);
    std::vector<char> gone;
    R7QAssistant::getContentsData((root + "/Preset/contents/voice.cfg").c_str(), &gone);
    EXPECT_TRUE(gone.empty());
    EXPECT_FALSE(Loopback::inject(source, {{0xF0, 0xF7}}));
    set(220, 4, 0, 2);
    set(50, 12, 3, 12);
    EXPECT_EQ(get(50, 12, 3), 12) << "the editor goes on without its instrument";
}

// --- the variable -----------------------------------------------------------------------------------------

// Each runs in a process of its own: the variable acts once per process, before the MIDI layer is made.
class SimulatedInstrumentVariable : public testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SimulatedInstrumentVariable, StartsTheInstrumentOnceBeforeTheFirstPortsAreRead)
{
    EXPECT_EXIT(
        {
            setenv("TARNLOW_SIMULATED_INSTRUMENT", "B", 1);
            unsetenv("TARNLOW_MIDI_DRIVER");
            CAppServer* server = CAppServer::Instance();
            R7QIMemAPI* first = ConsoleTest::makeMemoryApi();
            R7QIMemAPI* second = ConsoleTest::makeMemoryApi();
            bool ok = first != nullptr && second != nullptr && Loopback::active();
            ok = ok &&
                 R7QSimulatedInstrument::startFromEnvironment() == R7QSimulatedInstrument::Outcome::Started;
            std::string name;
            ok = ok && MIDIGetNumberOfSources() == 2 && MIDIGetNumberOfDestinations() == 2;
            ok = ok && MIDIEndpointGetDeviceName(MIDIGetSource(1), &name) == kMIDINoError &&
                 name == "KORVEL Tarnlow B";
            second->Release();
            first->Release();
            QCoreApplication::processEvents();
            server->release();
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(SimulatedInstrumentVariable, WithTheLayerOnAnotherDriverItIsReportedAndNothingIsPlugged)
{
    // The driver named by the user, and the driver the layer chose before the variable was read.
    for (const bool named : {true, false})
    {
        EXPECT_EXIT(
            {
                setenv("TARNLOW_SIMULATED_INSTRUMENT", "A", 1);
                if (named)
                    setenv("TARNLOW_MIDI_DRIVER", "alsa", 1);
                else
                {
                    unsetenv("TARNLOW_MIDI_DRIVER");
                    (void)MIDIDriverName();
                }
                const bool refused = R7QSimulatedInstrument::startFromEnvironment() ==
                                         R7QSimulatedInstrument::Outcome::Refused &&
                                     R7QSimulatedInstrument::startFromEnvironment() ==
                                         R7QSimulatedInstrument::Outcome::Refused;
                const bool alsa = std::string(MIDIDriverName()) == "alsa" && !Loopback::active();
                std::exit(refused && alsa ? 0 : 1);
            },
            testing::ExitedWithCode(0), "MIDI runs on another driver than the loopback")
            << (named ? "named" : "chosen");
    }
}

} // namespace end_to_end_test
