// The hardware utility against the simulated instrument: the editor component with its product memory API,
// ports and preferences, the instrument on the loopback MIDI driver, the editor brought online through the
// setup dialog, and the utility opened as File > Hardware Utility... opens it. Store reaches the instrument
// as the global store; when the instrument falls silent and the link is lost, the open utility closes.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "PortTestSupport.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/midi/MidiLoopback.h"
#include "platform/testsupport/FakeHostView.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "siminstrument/SimInstrument.h"
#include "vstserver/EditorConnect.h"

namespace utility_end_to_end_test
{

// The class id of the sync and setup add-on.
const QUuid kSyncInitClass(QStringLiteral("{e3d8c25a-d22e-4f31-bc92-eb36645b1d80}"));

// The plug-in connection of the standalone program.
class StandaloneConnection final : public VstIVstConnect
{
public:
    void writeMidi(const void*, std::int32_t) override {}
    std::vector<VSTiAudioPort::AudioPortInfo>* getAudioPortList() override { return nullptr; }
    void setAudioPortList(const char**) override {}
    std::vector<VSTiMidiPort::MidiOutPortInfo>* getMidiOutPortList() override { return nullptr; }
    void setMidiOutPort(const char*) override {}
    void editorPartSyncMidiCh(std::uint32_t) override {}
    void storeUserBank(VoiceBank::Bank, std::int32_t) override {}
    void keyMouseEventNotification(std::int32_t, std::uint32_t) override {}
    void valueChangedNotification(std::uint32_t) override {}
    void changeLatencyTrigger() override {}
    bool isAudioPortConnectNecessaryHost() override { return false; }
    VSTHostType::HostType getVSTHostType() override { return VSTHostType::kStandaloneHost; }
};

// Runs the GUI thread's events until the predicate holds or the time is up.
template <class Predicate> bool runUntil(Predicate predicate, int milliseconds)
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

class UtilityEndToEnd : public testing::Test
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
        api->MAPI_setVSTConnectInterface(&connection);
        ASSERT_EQ(component->VST_MPConnect(), 0);
        page = new CompIPropertyPage(nullptr, IID_IUnknown, false);
        page->VST_SetObjects(component);
        host.window()->show();
        void* handle = reinterpret_cast<void*>(host.handle());
        const tagRECT rect{0, 0, 1014, 679};
        ASSERT_EQ(page->Activate(&handle, &rect, false), 0);
        ASSERT_NE(page->view(), nullptr);
        page->view()->show();
    }
    void TearDown() override
    {
        delete utility.data();
        QCoreApplication::processEvents();
        if (page)
        {
            page->Deactivate();
            page->Release();
        }
        if (api)
            api->MAPI_setVSTConnectInterface(nullptr);
        if (component)
            component->Release();
        QCoreApplication::processEvents();
        instrument.reset();
        if (m_server)
            m_server->release();
    }

    QWidget* openEntry(int entry)
    {
        QWidget* opened = nullptr;
        if (api->MAPI_cs()->CS_openEditor(kSyncInitClass, entry, &opened, nullptr, true) != 0 || !opened)
            return nullptr;
        opened->show();
        return opened;
    }
    // Chooses the instrument's ports in the setup dialog, with every sync item off, and waits until the
    // instrument's heartbeat and the sync without a window bring the editor online.
    bool bringOnline()
    {
        QWidget* setup = openEntry(3);
        if (!setup)
            return false;
        auto* merged = setup->findChild<QAbstractSlider*>(QStringLiteral("lstUSBPort"));
        const qsizetype entry = merged ? merged->property("labels")
                                             .toString()
                                             .split(QLatin1Char(';'))
                                             .indexOf(QStringLiteral("Tarnlow A"))
                                       : -1;
        if (entry <= 0)
            return false;
        for (const char* item : {"btnMaster", "btnCurrent", "btnVoice"})
            setup->findChild<QAbstractButton*>(QString::fromLatin1(item))->setChecked(false);
        merged->setValue(static_cast<int>(entry));
        (void)api->MAPI_preventOpenSyncDialog(false);
        api->editorObject()->setFreshDocument(false);
        setup->findChild<QAbstractButton*>(QStringLiteral("btnOK"))->click();
        return runUntil([this] { return online() == 2; }, 60000);
    }
    int online() const { return api->MAPI_getIndParam(220, 4, 0, false, nullptr); }
    // Whether the instrument was sent the message.
    bool instrumentGot(const SimInstrument::Bytes& message) const
    {
        const std::vector<SimInstrument::Outcome> outcomes = instrument->outcomes();
        return std::any_of(outcomes.begin(), outcomes.end(),
                           [&](const SimInstrument::Outcome& outcome) { return outcome.message == message; });
    }

    StandaloneConnection connection;
    PortTestSupport::SettingsHome settingsHome;
    PortTestSupport::Loopback loopback;
    std::unique_ptr<SimInstrument::Instrument> instrument;
    TestSupport::FakeHostView host;
    CompIMPInitialise* component = nullptr;
    CompIPropertyPage* page = nullptr;
    R7QIMemAPI* api = nullptr;
    QPointer<QWidget> utility;

private:
    CAppServer* m_server = nullptr;
};

TEST_F(UtilityEndToEnd, StoreReachesTheInstrumentAndALostLinkClosesTheDialog)
{
    ASSERT_TRUE(bringOnline()) << "online state " << online();
    utility = openEntry(4);
    ASSERT_NE(utility.data(), nullptr);
    EXPECT_EQ(utility->objectName(), "utility");
    EXPECT_TRUE(utility->isVisible());

    const SimInstrument::Bytes store = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x07, 0xF7};
    instrument->clearOutcomes();
    utility->findChild<QAbstractButton*>(QStringLiteral("btnStore"))->click();
    EXPECT_TRUE(runUntil([&] { return instrumentGot(store); }, 5000))
        << "the global store reached the instrument";
    EXPECT_TRUE(runUntil([this] { return utility.isNull(); }, 5000)) << "Store closes the dialog";

    // Open again; the instrument goes silent: once the link is lost the dialog closes by itself.
    utility = openEntry(4);
    ASSERT_NE(utility.data(), nullptr);
    ASSERT_TRUE(utility->isVisible());
    instrument->silence(true);
    EXPECT_TRUE(runUntil([this] { return online() != 2; }, 30000)) << "the link is lost";
    EXPECT_TRUE(runUntil([this] { return utility.isNull(); }, 5000)) << "online state " << online();
}

// Opened from the menu while the instrument is not online, the dialog closes at once and leaves the editor as
// it was: the menu bar unlocked and no window of the entry left.
TEST_F(UtilityEndToEnd, OpenedOfflineTheDialogClosesAndReleasesTheEditor)
{
    ASSERT_EQ(online(), 0);
    utility = openEntry(4);
    EXPECT_TRUE(runUntil([this] { return utility.isNull(); }, 5000));
    EXPECT_FALSE(api->MAPI_isLockMenuBar());
    QWidget* open = nullptr;
    (void)api->MAPI_cs()->CS_isEditorOpened(kSyncInitClass, 4, &open);
    EXPECT_EQ(open, nullptr);
}

} // namespace utility_end_to_end_test
