#pragma once
// What the add-on's end-to-end tests share: the simulated instrument on the loopback MIDI driver (heartbeat
// every 100 ms), the editor component with its product memory API and port objects bound to a plug-in
// connection of the standalone program, and the editor's view in a host window, where the component opens the
// add-on's windows. The add-on is the staged one; the tests reach its dialogs as Qt's (by name, properties
// and the Qt classes they derive from). GUI thread only.

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "HostedComponent.h"
#include "PluginConnectionStub.h"
#include "PortTestSupport.h"
#include "r7q/R7QIMemAPI.h"
#include "siminstrument/SimInstrument.h"

class CAppServer;
class R7QDeviceLinkFactory;

namespace SyncEndToEnd
{

// The class id of the sync and setup add-on.
extern const QUuid kSyncInitClass;

// The plug-in connection of the standalone program, whose ports the user chooses in the setup dialog.
class StandaloneConnection final : public GenericEditorTesting::PluginConnectionStub
{
public:
    StandaloneConnection() { hostType = VSTHostType::kStandaloneHost; }
};

// Runs the GUI thread's events until the predicate holds (true) or the time is up (false).
bool runUntil(const std::function<bool()>& predicate, int milliseconds);

class Rig : public testing::Test
{
protected:
    // A test that waits for one of the device link's watches to end may shorten it in its fixture's
    // constructor (0 keeps the interval the library installs): the identity request's watch (two rounds,
    // 5 s each by default) and the heartbeat watch (3 s, which takes the editor offline on its second round).
    // The others keep the installed intervals, which a loaded machine needs for healthy transfers.
    int identityWatchMs = 0;
    int heartbeatWatchMs = 0;

    void SetUp() override;
    // A fixture that opened windows of its own deletes them first, then calls this.
    void TearDown() override;

    // Opens the add-on's entry as its menu item does (the component has the staged add-on create it, binds it
    // with the memory API) and shows it; null when it could not be opened.
    QWidget* openEntry(int entry);
    // The add-on's open window of the entry, or null.
    QWidget* openedEntry(int entry) const;
    // In the setup dialog: the instrument's merged ports chosen, the six sync items (from the instrument and
    // to it) set as given, the main window's habits (the sync dialog may open; a document the user has worked
    // on), and OK. With the items off, the instrument heard brings the editor online without a window.
    void chooseTheInstrument(bool syncItems);
    // The editor state's online value: 2 online.
    int online() const;
    // Whether the instrument was sent the message.
    bool instrumentGot(const SimInstrument::Bytes& message) const;

    StandaloneConnection connection;
    PortTestSupport::SettingsHome settingsHome;
    PortTestSupport::Loopback loopback;
    std::unique_ptr<SimInstrument::Instrument> instrument;
    GenericEditorTesting::HostedComponent hosted;
    R7QIMemAPI* api = nullptr;

private:
    CAppServer* m_server = nullptr;
    R7QDeviceLinkFactory* m_previousLink = nullptr;
    bool m_linkInstalled = false;
};

} // namespace SyncEndToEnd
