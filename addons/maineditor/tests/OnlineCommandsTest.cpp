// The main window online against the simulated instrument on the loopback MIDI driver: the component with its
// product memory API and port objects, the instrument's ports taken from the MIDI layer as the standalone
// program takes them, and the window bound to that memory API. What the instrument receives is read from its
// record of the messages that came, and from its own model.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>

#include <chrono>
#include <memory>

#include "MainEditorTestSupport.h"
#include "PageHarness.h"
#include "PortTestSupport.h"
#include "assistant/Assistant.h"
#include "cma/MultiModel.h"
#include "genericeditor/CompIMPInitialise.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "message/CoreModel.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/midi/MidiLoopback.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "siminstrument/SimInstrument.h"

namespace OnlineCommandsTest
{

using SimInstrument::Bytes;

// The part volume: element 50, parameter 12 for the editor; parameter 11 of a part in the instrument's core.
constexpr short kMultiPart = 50, kVolume = 12;

// Runs the GUI thread's events until the predicate holds or the time is up.
template <class Predicate> bool runUntil(Predicate predicate, int milliseconds = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!predicate())
    {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// What one message from the editor was, in short: "P hh mm ll" a parameter change of that address, "D" a bulk
// dump, "C ss dd ee" a three-byte channel message, "S" and the first bytes any other SysEx (requests,
// identity); "" what is none of these.
QString kindOf(const Bytes& message)
{
    auto hex = [](std::uint8_t byte)
    { return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper(); };
    if (message.size() == 3 && (message[0] & 0xF0) >= 0x80 && message[0] != 0xF0)
        return QStringLiteral("C %1 %2 %3").arg(hex(message[0]), hex(message[1]), hex(message[2]));
    if (message.size() < 6 || message[0] != 0xF0 || message[1] != 0x43)
        return QString();
    if ((message[2] & 0xF0) == 0x10 && message.size() >= 10)
        return QStringLiteral("P %1 %2 %3").arg(hex(message[5]), hex(message[6]), hex(message[7]));
    if ((message[2] & 0xF0) == 0x00)
        return QStringLiteral("D");
    QString text = QStringLiteral("S");
    for (std::size_t i = 0; i < message.size() && i < 10; ++i)
        text += QLatin1Char(' ') + hex(message[i]);
    return text;
}

// Ends the page kit's shared rig before a fixture resets the loopback its instrument is plugged into.
struct RigDiscarded
{
    RigDiscarded() { PageKit::OnlineRig::discard(); }
};

class OnlineCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::MidiLoopback::active()) << "the tests run with TARNLOW_MIDI_DRIVER=loopback";
        m_server = CAppServer::Instance();
        SimInstrument::Settings settings;
        settings.heartbeatInterval = std::chrono::milliseconds(100);
        instrument = std::make_unique<SimInstrument::Instrument>(settings);
        ASSERT_TRUE(instrument->plugged());
        component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
        ASSERT_EQ(component->createMemAPI(), 0);
        api = dynamic_cast<R7QIMemAPI*>(component->memApi());
        ASSERT_NE(api, nullptr);
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        connection.hostType = VSTHostType::kStandaloneHost;
        api->MAPI_setVSTConnectInterface(&connection);
        ASSERT_EQ(component->VST_MPConnect(), 0);
        services.mainWidget = &mainWidget;
        mainWidget.resize(1014, 679);
        window = new MainEditorIEditorExtensions(false, nullptr, &services, &mainWidget, nullptr, {});
        window->EX_postInitialize(api);
        // The standalone program's ports: the instrument's, from the MIDI layer. Heard, it is online.
        api->MAPI_reflectionMidiAudioPortPreferences(true);
        ASSERT_TRUE(runUntil([&] { return get(220, 4) >= 1; })) << "the instrument is never heard";
        set(220, 4, 0, 2);
        ASSERT_TRUE(window->isOnline());
    }
    void TearDown() override
    {
        delete window;
        QCoreApplication::processEvents();
        if (api)
            api->MAPI_setVSTConnectInterface(nullptr);
        if (component)
            component->Release();
        QCoreApplication::processEvents();
        instrument.reset();
        if (m_server)
            m_server->release();
    }
    int get(short element, short param, short channel = 0) const
    {
        return api->MAPI_getIndParam(element, param, channel, false, nullptr);
    }
    void set(short element, short param, short channel, int value)
    {
        api->MAPI_setIndParam(element, param, channel, value, api->MAPI_dirtyAllFlags(nullptr),
                              IMemAPI::ePostUpdate);
        QCoreApplication::processEvents();
    }
    int instrumentVolume(int part)
    {
        int value = -1;
        instrument->run(
            [&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
            {
                unsigned char volume = 0;
                (void)core.getCoreModel()
                    .multi()
                    ->part(static_cast<unsigned short>(part))
                    ->param8.get(volume, 11, false);
                value = volume;
            });
        return value;
    }
    // The kinds of the messages the editor sent to the instrument's two ports since the record was last
    // cleared, in the order they went: SysEx whole, channel messages with running status expanded.
    QStringList received()
    {
        Platform::MidiLoopback::waitUntilDelivered();
        QStringList kinds;
        Bytes sysEx;
        std::uint8_t status = 0;
        Bytes channel;
        for (const Platform::MidiLoopback::Send& send : Platform::MidiLoopback::sends())
        {
            if (send.destination != instrument->destination(1) &&
                send.destination != instrument->destination(4))
                continue;
            for (const std::uint8_t byte : send.bytes)
            {
                if (byte == 0xF0 || !sysEx.empty())
                {
                    sysEx.push_back(byte);
                    if (byte == 0xF7)
                    {
                        if (const QString kind = kindOf(sysEx); !kind.isEmpty())
                            kinds << kind;
                        sysEx.clear();
                    }
                    continue;
                }
                if (byte >= 0xF8)
                    continue;
                if (byte & 0x80)
                {
                    status = byte;
                    channel.assign(1, byte);
                    continue;
                }
                if (!status)
                    continue;
                if (channel.empty())
                    channel.assign(1, status);
                channel.push_back(byte);
                if (channel.size() == 3)
                {
                    kinds << kindOf(channel);
                    channel.clear();
                }
            }
        }
        return kinds;
    }
    void clearReceived() { Platform::MidiLoopback::clearSends(); }
    // The part volume edited on the editor, as the instrument has it.
    int editVolume()
    {
        const int stored = get(kMultiPart, kVolume);
        const int edited = stored == 40 ? 41 : 40;
        set(kMultiPart, kVolume, 0, edited);
        EXPECT_TRUE(runUntil([&] { return instrumentVolume(0) == edited; }))
            << "the edit reaches the instrument";
        return edited;
    }

    MainEditorTesting::HostConnection connection;
    MainEditorTesting::RecordingServices services;
    PortTestSupport::SettingsHome settingsHome;
    // The page kit's shared rig lives on the loopback that the next member resets: it ends first.
    RigDiscarded rigDiscarded;
    PortTestSupport::Loopback loopback;
    std::unique_ptr<SimInstrument::Instrument> instrument;
    QWidget mainWidget;
    CompIMPInitialise* component = nullptr;
    R7QIMemAPI* api = nullptr;
    MainEditorIEditorExtensions* window = nullptr;

private:
    CAppServer* m_server = nullptr;
};

TEST_F(OnlineCommandsTest, AMixingCompareSendsSoloAndMuteThenTheEditBufferWithTheWaitOverlayUpUntilItsEnd)
{
    const int stored = get(kMultiPart, kVolume);
    const int edited = editVolume();
    ASSERT_NE(get(219, 1), 0) << "the edit marks the mixing edited";
    clearReceived();

    window->doMultiCompare();
    EXPECT_TRUE(window->isMultiCompare());
    EXPECT_TRUE(window->isBulkWait()) << "the batch's end leaves the wait overlay up while the bulk goes";
    ASSERT_TRUE(runUntil([&] { return !window->isBulkWait(); }))
        << "the overlay comes down with the bulk's end";
    EXPECT_TRUE(runUntil([&] { return instrumentVolume(0) == stored; }))
        << "the instrument plays the stored mixing";
    const QStringList kinds = received();
    const qsizetype solo = kinds.indexOf(QStringLiteral("P 64 01 00"));
    const qsizetype mute = kinds.indexOf(QStringLiteral("P 64 00 00"));
    const qsizetype dump = kinds.indexOf(QStringLiteral("D"));
    ASSERT_GE(solo, 0) << kinds.join(QLatin1Char(',')).toStdString();
    EXPECT_LT(solo, mute);
    EXPECT_LT(mute, dump) << "the edit buffer follows the solo and mute settings";
    EXPECT_EQ(kinds.count(QStringLiteral("P 64 01 00")), 1);

    clearReceived();
    window->doMultiCompare();
    EXPECT_FALSE(window->isMultiCompare());
    ASSERT_TRUE(runUntil([&] { return !window->isBulkWait(); }));
    EXPECT_TRUE(runUntil([&] { return instrumentVolume(0) == edited; }))
        << "ending the compare sends the edit back";
    EXPECT_TRUE(received().contains(QStringLiteral("D")));
}

TEST_F(OnlineCommandsTest, AbandoningTheVoiceCompareSendsNothing)
{
    window->selectMultiPart(2, true);
    set(219, 4, 2, 1);
    window->doVoiceCompare();
    ASSERT_TRUE(window->isVoiceCompare());
    ASSERT_TRUE(runUntil([&] { return !window->isBulkWait(); }));
    clearReceived();

    window->abortVoiceCompare();
    EXPECT_FALSE(window->isVoiceCompare());
    QThread::msleep(300);
    QCoreApplication::processEvents();
    const QStringList kinds = received();
    EXPECT_FALSE(kinds.contains(QStringLiteral("D"))) << kinds.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(kinds.contains(QStringLiteral("P 64 01 00")));
    EXPECT_FALSE(window->isBulkWait());
}

TEST_F(OnlineCommandsTest, MidiResetSendsAllSoundAndControllersOffOnEveryChannelInMultiMode)
{
    clearReceived();
    window->doMIDIReset();
    QStringList expected;
    for (int channel = 0; channel < 16; ++channel)
    {
        const QString status = QStringLiteral("B%1").arg(channel, 0, 16).toUpper();
        expected << QStringLiteral("C %1 78 00").arg(status) << QStringLiteral("C %1 79 00").arg(status);
    }
    QStringList channelMessages;
    EXPECT_TRUE(runUntil(
        [&]
        {
            channelMessages = received().filter(QRegularExpression(QStringLiteral("^C ")));
            return channelMessages.size() >= expected.size();
        },
        5000));
    EXPECT_EQ(channelMessages, expected);
}

} // namespace OnlineCommandsTest
