#pragma once
// What the tests of the transfer dialogs share: a product memory API with nothing built behind it but a real
// editor object (its watchdogs not made) whose signals the dialogs connect to, a parameter table with the
// editor-state values, preferences in a map, a port-name manager offering one instrument, and sync managers
// whose start the test decides. The calls whose order matters are logged as text.

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "SetupTestSupport.h"
#include "SyncTestSupport.h"
#include "devicelink/AutoSyncManager.h"
#include "devicelink/SyncManager.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

namespace sync_dialogs_test_support
{

// A sync manager (over the automatic or the data sync manager) whose start answers what the test sets, and
// may report an error first, as a manager does when the port is not connected. It logs "start", "abort" and
// "endSyncAbort 0|1" into the log it is given, and keeps the items and the device number of its last start.
template <class Base> class FakeManager final : public Base
{
public:
    FakeManager(R7QIMemAPI* api, std::vector<std::string>& log) : Base(api), m_log(log) {}

    bool start() override
    {
        m_log.push_back("start");
        ++starts;
        for (int i = 0; i < CSyncManager::kSettingCount; ++i)
            started[i] = this->syncSettings[i];
        startedDevice = this->deviceNumber;
        if (errorOnStart != Bulk::kNoError)
            emit this->syncError(errorOnStart);
        return startResult;
    }
    void abort() override { m_log.push_back("abort"); }
    void endSyncAbort(bool complete) override
    {
        m_log.push_back(complete ? "endSyncAbort 1" : "endSyncAbort 0");
    }
    void communicateTerminate(int) override {}

    bool startResult = true;
    Bulk::Error errorOnStart = Bulk::kNoError;
    int starts = 0;
    CSyncManager::SyncSetting started[CSyncManager::kSettingCount];
    int startedDevice = -1;

private:
    std::vector<std::string>& m_log;
};
using FakeAutoSync = FakeManager<CAutoSyncManager>;
using FakeDataSync = FakeManager<CDataSyncManager>;

// The memory API of the dialog tests. kEditorState lives in the table (element 220: 1 mode, 2 instrument's
// mode, 4 online); the notifiers on "00kEditorState/kOnline" and "00kEditorState/kModeOnHardwareSide" are
// bound to it and told of changes made with setFromInstrument. Logged: "signalSlot +syncDialogStart()",
// "ports", "set e/p/c=v", "prevent 1|0", "latency", "flushUndo", "allReceived".
class DialogsMemAPI final : public R7QIMemAPI
{
public:
    DialogsMemAPI();
    ~DialogsMemAPI() override;

    void set(short element, short param, short channel, int value);
    void setFromInstrument(short element, short param, short channel, int value);
    // The log's entries that start with the prefix.
    std::vector<std::string> events(const std::string& prefix = {}) const;

    QObject* MAPI_qself() const override { return editor; }
    int MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot, bool connect) const override;
    CAutoSyncManager* MAPI_getAutoSyncManager() const override { return autoSync; }
    CDataSyncManager* MAPI_getDataSyncManager() const override { return dataSync; }
    IPrefsQuery* MAPI_prefs() const override { return const_cast<SyncTestSupport::MapPrefs*>(&prefs); }
    IClientServices* MAPI_cs() const override { return nullptr; }
    IMidiPortNameManager* MAPI_getMidiPortNameManager() const override
    {
        return const_cast<setup_test_support::FakePortNames*>(&portNames);
    }
    VSTHostType::HostType MAPI_getVSTHostType() const override { return VSTHostType::kStandaloneHost; }
    int MAPI_setPortsFromPreferences() override;
    int MAPI_getIndParam(short element, short param, short channel, bool flag, int* error) const override;
    int MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                         EPostAction action) override;
    int MAPI_assignServer(QObject* object, int channel) const override;
    int MAPI_assignServer(QObject*, int, int, int) override { return 0; }
    int MAPI_registerObserver(TMemProxyBasic*, unsigned int, TObserverProxy*) override { return 0; }
    int MAPI_unregisterObserver(TMemProxyBasic*, unsigned int) override { return 0; }
    int MAPI_preventOpenSyncDialog(bool prevent) override;
    void MAPI_changeLatencyTrigger() override { log.push_back("latency"); }
    int MAPI_flushUndoBuffers() override;
    int MAPI_allReceivedBulkProcess() override;

    R7QQObject* editor = nullptr;
    CAutoSyncManager* autoSync = nullptr;
    CDataSyncManager* dataSync = nullptr;
    SyncTestSupport::MapPrefs prefs;
    setup_test_support::FakePortNames portNames;
    int portsResult = 0;
    mutable std::vector<std::string> log;

private:
    std::map<std::tuple<short, short, short>, int> m_values;
    mutable std::vector<QPointer<QObject>> m_bound;
};

// A DialogsMemAPI with its two managers (either may be taken away: the memory API then offers none).
class Editor
{
public:
    Editor();
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Takes the managers away (the memory API offers none).
    void withoutManagers();

    DialogsMemAPI* api;
    std::unique_ptr<FakeAutoSync> autoSync;
    std::unique_ptr<FakeDataSync> dataSync;
};

// The single-shot timers a dialog asked for, run by the test.
struct Shots
{
    struct Shot
    {
        int msec;
        QPointer<QObject> context;
        std::function<void()> call;
    };
    // The function to hand to the dialog's setSingleShot.
    std::function<void(int, QObject*, std::function<void()>)> seam();
    // Runs the shots asked for so far whose context still lives, and forgets them.
    void runAll();
    std::vector<int> delays() const;

    std::vector<Shot> pending;
};

// The text a dialog's bar shows for a step of the sync manager (its feature) in an editor mode.
struct StepTextCase
{
    int feature;
    int editorMode;
    const char* text;
};

// The element 220 parameters.
inline constexpr short kEditorState = 220;
inline constexpr short kMode = 1;
inline constexpr short kModeOnHardwareSide = 2;
inline constexpr short kOnline = 4;

} // namespace sync_dialogs_test_support
