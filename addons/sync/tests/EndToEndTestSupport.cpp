/*
 * Runs the editor component with its real memory API against a simulated instrument over the MIDI
 * loopback, and lets tests open the add-on's dialogs in it. SetUp builds from the bottom up:
 * application server, device link, instrument, then the component, whose link objects must come
 * from the installed factory. TearDown goes back in the opposite order. In between, the tests pump
 * events with runUntil, because the link works with timers and threads while the dialogs need the
 * event loop.
 */
#include "EndToEndTestSupport.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <vector>

#include "devicelink/DeviceLinkObjects.h"
#include "devicelink/IdentityRequest.h"
#include "devicelink/TimerThread.h"
#include "genericeditor/CompIMPInitialise.h"
#include "platform/appserver/AppServer.h"
#include "platform/midi/MidiLoopback.h"
#include "r7q/R7QQObject.h"

namespace SyncEndToEnd
{

// The add-on's class id as SyncInitAddOn::guid holds it; openEntry finds nothing if the two
// differ.
const QUuid kSyncInitClass(QStringLiteral("{e3d8c25a-d22e-4f31-bc92-eb36645b1d80}"));

// The device link as the library installs it, with the watch intervals a test chose. It lives as long as the
// process: a memory API ends its objects through the factory that made them, whenever its last reference
// goes.
class WatchLink final : public CDeviceLinkObjects
{
public:
    CIdentityRequest* createIdentityRequest(R7QIMemAPI& api) override
    {
        return identityMs > 0 ? new CIdentityRequest(&api, identityMs)
                              : CDeviceLinkObjects::createIdentityRequest(api);
    }
    QThread* createWatchdog(int intervalMs) override
    {
        // Replaces only the watchdog with the heartbeat interval; others keep the interval they
        // ask for. A setting of 0 keeps the library's own object, here and for the identity
        // request.
        if (heartbeatMs > 0 && intervalMs == R7QQObject::kHeartBeatInterval)
            return new CTimerThread(heartbeatMs);
        return CDeviceLinkObjects::createWatchdog(intervalMs);
    }

    int identityMs = 0;
    int heartbeatMs = 0;
};

// One link is shared by all rigs in the process, so SetUp writes both intervals each time and no
// earlier test's values remain.
WatchLink& watchLink()
{
    static WatchLink link;
    return link;
}

// Tests the predicate before the clock, so a condition that already holds succeeds even with a
// limit of 0. The short sleep gives other threads time between rounds.
bool runUntil(const std::function<bool()>& predicate, int milliseconds)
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

void Rig::SetUp()
{
    ASSERT_TRUE(Platform::MidiLoopback::active()) << "the tests run with TARNLOW_MIDI_DRIVER=loopback";
    m_server = CAppServer::Instance();
    watchLink().identityMs = identityWatchMs;
    watchLink().heartbeatMs = heartbeatWatchMs;
    m_previousLink = R7QDeviceLinkFactory::install(&watchLink());
    // Recorded separately because a failed assertion ends SetUp early while TearDown still runs,
    // and the link may be put back only if it was installed.
    m_linkInstalled = true;
    SimInstrument::Settings settings;
    settings.heartbeatInterval = std::chrono::milliseconds(100);
    instrument = std::make_unique<SimInstrument::Instrument>(settings);
    ASSERT_TRUE(instrument->plugged());
    const bool opened = hosted.open(
        [this](CompIMPInitialise& component)
        {
            api = dynamic_cast<R7QIMemAPI*>(component.memApi());
            if (api)
                api->MAPI_setVSTConnectInterface(&connection);
            return api != nullptr;
        });
    ASSERT_TRUE(opened) << "the component with the product memory API, its view in the host window";
}

void Rig::TearDown()
{
    QCoreApplication::processEvents();
    // Withdrawn while the component is still open; after hosted.close() the api pointer must not
    // be used.
    if (api)
        api->MAPI_setVSTConnectInterface(nullptr);
    hosted.close();
    instrument.reset();
    if (m_linkInstalled)
        R7QDeviceLinkFactory::install(m_previousLink);
    if (m_server)
        m_server->release();
}

QWidget* Rig::openEntry(int entry)
{
    // Null stands for both a reported failure and a success without a window.
    QWidget* opened = nullptr;
    if (api->MAPI_cs()->CS_openEditor(kSyncInitClass, entry, &opened, nullptr, true) != 0 || !opened)
        return nullptr;
    opened->show();
    return opened;
}

QWidget* Rig::openedEntry(int entry) const
{
    QWidget* window = nullptr;
    if (api)
        (void)api->MAPI_cs()->CS_isEditorOpened(kSyncInitClass, entry, &window);
    return window;
}

void Rig::chooseTheInstrument(bool syncItems)
{
    QWidget* setup = openEntry(3);
    ASSERT_NE(setup, nullptr);
    auto* merged = setup->findChild<QAbstractSlider*>(QStringLiteral("lstUSBPort"));
    ASSERT_NE(merged, nullptr);
    // indexOf gives -1 for a missing port, and the assertion refuses position 0 too. In "x;Tarnlow
    // A" the position is 1, which becomes the slider value.
    const qsizetype entry =
        merged->property("labels").toString().split(QLatin1Char(';')).indexOf(QStringLiteral("Tarnlow A"));
    ASSERT_GT(entry, 0);
    merged->setValue(static_cast<int>(entry));
    for (const char* name :
         {"btnMaster", "btnCurrent", "btnVoice", "btnMasterPC", "btnCurrentPC", "btnVoicePC"})
    {
        auto* button = setup->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->setChecked(syncItems);
    }
    ASSERT_EQ(api->MAPI_preventOpenSyncDialog(false), 0);
    api->editorObject()->setFreshDocument(false);
    // Clicked last, so that OK takes over the port and all six buttons as set above.
    setup->findChild<QAbstractButton*>(QStringLiteral("btnOK"))->click();
}

int Rig::online() const
{
    return api->MAPI_getIndParam(220, 4, 0, false, nullptr);
}

// Looks for an identical whole message among the outcomes; position and number of arrivals play no
// part.
bool Rig::instrumentGot(const SimInstrument::Bytes& message) const
{
    const std::vector<SimInstrument::Outcome> outcomes = instrument->outcomes();
    return std::any_of(outcomes.begin(), outcomes.end(),
                       [&](const SimInstrument::Outcome& outcome) { return outcome.message == message; });
}

} // namespace SyncEndToEnd
