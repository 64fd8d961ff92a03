#pragma once

// What the tests of the sync managers, the parameter sender, total recall and the meters share: the recording
// memory API of the receive tests with what a sync also calls (string connections of the editor object's
// signals, the port check, the compare request, the managers it hands out, the binding of notifiers to a few
// named addresses), a real receive dispatcher behind it, and a recorder of the managers' signals.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMap>
#include <QObject>
#include <QString>

#include <string>
#include <vector>

#include "ReceiveTestSupport.h"
#include "devicelink/AutoSyncManager.h"
#include "devicelink/IdentityRequest.h"
#include "devicelink/MidiReceive.h"
#include "devicelink/SyncManager.h"
#include "memapi/MemProxy.h"
#include "platform/appserver/AppServer.h"

namespace sync_test_support
{

using receive_test_support::Bytes;
using receive_test_support::hex;

// The recording memory API of the sync tests. Bulk steps mimic the memory API's: each reports the bulk
// assistant's percentage first (0 at the start of a list) through the editor object.
class SyncMemAPI final : public receive_test_support::LinkMemAPI
{
public:
    SyncMemAPI() { addresses.insert(QStringLiteral("00kEditorState/kOnline"), {220, 4}); }

    int MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot, bool connect) const override
    {
        log(std::string("signalSlot ") + (connect ? "+" : "-") + (signal + 1));
        const bool done = connect ? static_cast<bool>(QObject::connect(editor, signal, receiver, slot))
                                  : QObject::disconnect(editor, signal, receiver, slot);
        return done ? 0 : static_cast<int>(0x80000008u);
    }
    bool MAPI_isEditorPortConnection() override { return portConnected; }
    int MAPI_sendCompareAuditionRequest() override
    {
        log("compareAuditionRequest");
        return 0;
    }
    int MAPI_flushUndoBuffers() override
    {
        log("flushUndoBuffers");
        return 0;
    }
    CAutoSyncManager* MAPI_getAutoSyncManager() const override { return autoSync; }
    CDataSyncManager* MAPI_getDataSyncManager() const override { return dataSync; }
    int MAPI_sendNextBulk() override
    {
        log("sendNextBulk");
        editor->emitBulkProgress(0);
        return 0;
    }
    int MAPI_requestNextBulk() override
    {
        log("requestNextBulk");
        editor->emitBulkProgress(0);
        return 0;
    }
    // Binds the notifiers of the named addresses this memory API knows (the channel is the caller's).
    int MAPI_assignServer(QObject* object, int channel) const override
    {
        auto* proxy = dynamic_cast<TMemProxy*>(object);
        if (!proxy || !addresses.contains(proxy->namedAddress()))
            return 0;
        const auto address = addresses.value(proxy->namedAddress());
        proxy->setMemAPI(const_cast<SyncMemAPI*>(this));
        proxy->element = address.first;
        proxy->param = address.second;
        proxy->channel = static_cast<short>(channel);
        proxy->setConnected(true);
        proxy->applyConnection(channel);
        return 0;
    }
    int MAPI_registerObserver(TMemProxyBasic*, unsigned int, TObserverProxy*) override { return 0; }
    int MAPI_unregisterObserver(TMemProxyBasic*, unsigned int) override { return 0; }

    using R7QIMemAPI::setReceiveDispatcher;

    bool portConnected = true;
    CAutoSyncManager* autoSync = nullptr;
    CDataSyncManager* dataSync = nullptr;
    QMap<QString, QPair<short, short>> addresses;
};

struct SyncMemAPIHolder
{
    SyncMemAPIHolder() : api(new SyncMemAPI) {}
    ~SyncMemAPIHolder() { api->Release(); }
    SyncMemAPIHolder(const SyncMemAPIHolder&) = delete;
    SyncMemAPIHolder& operator=(const SyncMemAPIHolder&) = delete;
    SyncMemAPI* operator->() const { return api; }
    SyncMemAPI& operator*() const { return *api; }

    SyncMemAPI* api;
};

// The signals of a manager as text: "next 4 1", "progress 18", "error 3", "abort 100". Its connections end
// with it.
class SignalRecorder
{
public:
    explicit SignalRecorder(CSyncManager& manager)
    {
        QObject::connect(&manager, &CSyncManager::syncNext, &m_context,
                         [this](CSyncManager::SyncFeature feature, R7QEditorMidi::SyncDirection direction)
                         { add("next " + std::to_string(feature) + " " + std::to_string(direction)); });
        QObject::connect(&manager, &CSyncManager::syncProgress, &m_context,
                         [this](int percent) { add("progress " + std::to_string(percent)); });
        QObject::connect(&manager, &CSyncManager::syncError, &m_context,
                         [this](Bulk::Error error) { add("error " + std::to_string(error)); });
        QObject::connect(&manager, &CSyncManager::syncAbort, &m_context,
                         [this](int percent) { add("abort " + std::to_string(percent)); });
    }
    void add(const std::string& event) { events.push_back(event); }
    // The events that begin with the prefix.
    std::vector<std::string> only(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& event : events)
            if (event.rfind(prefix, 0) == 0)
                found.push_back(event);
        return found;
    }

    std::vector<std::string> events;

private:
    QObject m_context;
};

// Plays the instrument for the fake: answers every request the log shows and not yet answered, and completes
// every bulk step, one at a time, until nothing is left or the step limit is reached. Answers: a request of
// the mode gets `mode`, a request-form change of the mode or voice number echoes its value, any other request
// gets 0. Runs on the GUI thread (the dispatcher's signal is emitted here, as the tests' receive worker).
class Instrument
{
public:
    Instrument(SyncMemAPI& api, CMidiReceive& dispatcher) : m_api(api), m_dispatcher(dispatcher) {}

    // Answers one pending entry; false when there is none.
    bool step()
    {
        const std::vector<std::string> log = m_api.events();
        for (; m_next < log.size(); ++m_next)
        {
            const std::string& entry = log[m_next];
            if (entry == "requestNextBulk" || entry == "sendNextBulk")
            {
                ++m_next;
                m_api.editor->emitBulkProgress(100);
                return true;
            }
            if (entry.rfind("write F0 43 ", 0) != 0)
                continue;
            const Bytes bytes = parse(entry.substr(6));
            if (bytes.size() < 9 || (bytes[2] & 0xF0) == 0x10)
                continue;
            const R7QEditorMidi::Address address(bytes[5], bytes[6], bytes[7]);
            int value = 0;
            if ((bytes[2] & 0xF0) == 0x40 && bytes.size() >= 10)
                value = bytes[8];
            else if ((bytes[2] & 0xF0) == 0x30 && address == R7QEditorMidi::kModeChangeAdrs)
                value = mode;
            else if ((bytes[2] & 0xF0) != 0x30)
                continue;
            ++m_next;
            emit m_dispatcher.parameterChangeReceive(address, value);
            return true;
        }
        return false;
    }
    // Steps until nothing is pending (at most `limit` steps); the steps made.
    int run(int limit = 200)
    {
        int steps = 0;
        while (steps < limit && step())
        {
            ++steps;
            QCoreApplication::processEvents();
        }
        return steps;
    }

    int mode = 5;

private:
    static Bytes parse(const std::string& text)
    {
        Bytes bytes;
        for (std::size_t i = 0; i + 2 <= text.size(); i += 3)
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        return bytes;
    }

    SyncMemAPI& m_api;
    CMidiReceive& m_dispatcher;
    std::size_t m_next = 0;
};

// A memory API in multi mode with a real receive dispatcher and identity request (whose watchdogs never run
// out during a test), and both managers as the memory API makes them.
class SyncFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        api->setStateQuietly(220, 1, 5);
        dispatcher = new CMidiReceive(api.api, api->editor);
        api->setReceiveDispatcher(dispatcher);
        identity = new CIdentityRequest(api.api, 600000, 600000);
        api->identity = identity;
        autoSync = new CAutoSyncManager(api.api);
        dataSync = new CDataSyncManager(api.api);
        api->autoSync = autoSync;
        api->dataSync = dataSync;
    }
    void TearDown() override
    {
        api->autoSync = nullptr;
        api->dataSync = nullptr;
        delete dataSync;
        delete autoSync;
        api->identity = nullptr;
        delete identity;
        api->setReceiveDispatcher(nullptr);
        delete dispatcher;
        server->release();
    }

    void enable(CSyncManager& manager, CSyncManager::SettingIndex index,
                R7QEditorMidi::SyncDirection direction)
    {
        manager.syncSettings[index] = {direction, true};
    }
    // Starts the automatic sync and hands it the identity reply of firmware version 0.
    void startAuto()
    {
        ASSERT_TRUE(autoSync->start());
        ASSERT_EQ(autoSync->state(), CAutoSyncManager::kStateWaitingIdentity);
        autoSync->recieveMachineVer(0);
    }
    bool flagHeld() const { return api->editor->isBulkTransmitting(); }

    SyncMemAPIHolder api;
    CAppServer* server = nullptr;
    CMidiReceive* dispatcher = nullptr;
    CIdentityRequest* identity = nullptr;
    CAutoSyncManager* autoSync = nullptr;
    CDataSyncManager* dataSync = nullptr;
};

} // namespace sync_test_support
