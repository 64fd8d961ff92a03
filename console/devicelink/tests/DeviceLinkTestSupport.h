#pragma once

// What the device-link tests share: a port object of the editor component (a MIDI proxy that is also the port
// accessor) with ports typed by the test or read from the MIDI layer, the memory API as the port-name manager
// reads it, and a recording memory API for the objects that are handed the product memory API.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "devicelink/PortData.h"
#include "memapi/HostInterfaces.h"
#include "r7q/BulkTypes.h"
#include "r7q/DeviceLinkFactory.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "transport/MIDITransport.h"
#include "transport/PortAccessor.h"

namespace device_link_test_support
{

// The identity a typed port gets: its direction and its 1-based number.
inline QUuid typedIdentity(bool output, int number)
{
    return QUuid(0x1000u + static_cast<unsigned>(number), output ? 0x0200 : 0x0100, 0, 0, 0, 0, 0, 0, 0, 0,
                 1);
}

// The component's port object: a MIDI proxy that is also the port accessor. Its ports are either typed by the
// test (numbered from 1 in the order given) or those of an accessor over the MIDI layer, which it releases.
class FakePortProxy final : public TMIDIProxyInOut, public IMIDIPortAccessor
{
public:
    FakePortProxy(QStringList inputs, QStringList outputs)
        : m_inputs(std::move(inputs)), m_outputs(std::move(outputs))
    {
    }
    explicit FakePortProxy(IMIDIPortAccessor* layer) : m_layer(layer) {}
    ~FakePortProxy() override
    {
        if (m_layer != nullptr)
            m_layer->Release();
    }

    // TMIDIProxyInOut: nothing is sent or received here.
    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int, const void*) override { return true; }
    QUuid portIdentity(int) const override { return QUuid(); }
    int selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }

    // IMIDIPortAccessor.
    void Release() override {}
    QUuid portIdentity(const QString& name, bool direction) const override
    {
        if (m_layer != nullptr)
            return m_layer->portIdentity(name, direction);
        const QMap<QUuid, QString> table = plugs(direction);
        for (auto entry = table.constBegin(); entry != table.constEnd(); ++entry)
            if (entry.value().section(QLatin1Char(';'), 1) == name)
                return entry.key();
        return QUuid();
    }
    QString portName(const QUuid& identity) const override
    {
        if (m_layer != nullptr)
            return m_layer->portName(identity);
        return plugs(false).value(identity,
                                  plugs(true).value(identity, QStringLiteral("<unknown port name>")));
    }
    int numberOfPlugs(bool direction) const override
    {
        if (m_layer != nullptr)
            return m_layer->numberOfPlugs(direction);
        return static_cast<int>((direction ? m_outputs : m_inputs).size());
    }
    QMap<QUuid, QString> plugs(bool direction) const override
    {
        if (m_layer != nullptr)
            return m_layer->plugs(direction);
        QMap<QUuid, QString> table;
        const QStringList& names = direction ? m_outputs : m_inputs;
        for (int i = 0; i < names.size(); ++i)
            table.insert(typedIdentity(direction, i + 1),
                         QStringLiteral("%1;%2").arg(i + 1).arg(names.at(i)));
        return table;
    }

    // Typed ports only: replaces them. Not while a renew reads them on another thread.
    void setPorts(QStringList inputs, QStringList outputs)
    {
        m_inputs = std::move(inputs);
        m_outputs = std::move(outputs);
    }

private:
    IMIDIPortAccessor* m_layer = nullptr;
    QStringList m_inputs;
    QStringList m_outputs;
};

// The memory API as the port-name manager reads it: proxy 0, the host's MIDI outputs and the host type. Any
// thread may change the host type; the proxy and the host outputs are set before the manager reads them.
class FakePortNameSource final : public IPortNameSource
{
public:
    TMIDIProxyInOut* portProxy() const override { return proxy; }
    const std::vector<VSTiMidiPort::MidiOutPortInfo>* midiOutPortList() const override
    {
        return vstOutputs ? &*vstOutputs : nullptr;
    }
    int vstHostType() const override { return hostType; }

    TMIDIProxyInOut* proxy = nullptr;
    std::optional<std::vector<VSTiMidiPort::MidiOutPortInfo>> vstOutputs;
    std::atomic<int> hostType{1};
};

// Numbered preferences, as the component keeps them; a key without value answers an invalid QVariant.
class FakePrefs final : public IPrefsQuery
{
public:
    QVariant getProperty(int key) const override
    {
        const auto found = values.find(key);
        return found == values.end() ? QVariant() : found->second;
    }
    QUuid getGUID(bool) const override { return QUuid(); }
    int setProperty(int key, const QVariant& value) override
    {
        values[key] = value;
        return 0;
    }
    int getClientInfo(IMPClientInfo**) override { return 0; }
    int writeToStream(QDataStream&) override { return 0; }
    int readFromStream(QDataStream&) override { return 0; }
    int getDefaultPreferences(QSettings&) override { return 0; }
    int setDefaultPreferences(QSettings&) override { return 0; }
    int setClient(bool) override { return 0; }

    std::map<int, QVariant> values;
};

// The product memory API as the device link's objects use it, nothing built behind it: it records every write
// (answering writeResult) and every bulk abort, reads kEditorState/kOnline (element 220, parameter 4) from
// `online`, and answers the preferences, the host type, proxy 0 and the host's MIDI outputs the test sets.
// Its editor QObject is a real one, made with the device-link factory that makes no objects, so that bulk
// errors are emitted as the editor emits them; the sync-ready flag is the memory API's own. Made and released
// on the GUI thread; writes may come from any thread.
class FakeMemAPI final : public R7QIMemAPI
{
public:
    static constexpr short kEditorState = 220;
    static constexpr short kOnline = 4;

    FakeMemAPI() : R7QIMemAPI(Bare{})
    {
        R7QDeviceLinkFactory* previous = R7QDeviceLinkFactory::install(nullptr);
        editor = new R7QQObject(this);
        R7QDeviceLinkFactory::install(previous);
    }
    ~FakeMemAPI() override { delete editor; }

    int MAPI_writeMIDI(const void* data, int length) const override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        std::lock_guard lock(m_mutex);
        m_writes.emplace_back(bytes, bytes + (length > 0 ? length : 0));
        return writeResult;
    }
    int MAPI_getIndParam(short element, short param, short, bool, int* error) const override
    {
        if (error != nullptr)
            *error = 0;
        return element == kEditorState && param == kOnline ? online.load() : 0;
    }
    QObject* MAPI_qself() const override { return editor; }
    int MAPI_abortBulk() override
    {
        ++aborts;
        if (onAbortBulk)
            onAbortBulk();
        return 0;
    }
    TMIDIProxyInOut* MAPI_ioProxy(int index) const override { return index == 0 ? proxy : nullptr; }
    IPrefsQuery* MAPI_prefs() const override { return prefs; }
    VSTHostType::HostType MAPI_getVSTHostType() const override
    {
        return static_cast<VSTHostType::HostType>(hostType.load());
    }
    std::vector<VSTiMidiPort::MidiOutPortInfo>* MAPI_getMidiOutPortList() override
    {
        return vstOutputs ? &*vstOutputs : nullptr;
    }

    std::vector<std::vector<std::uint8_t>> writes() const
    {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }

    R7QQObject* editor = nullptr;
    std::atomic<int> online{0};
    std::atomic<int> writeResult{0};
    std::atomic<int> aborts{0};
    std::function<void()> onAbortBulk;
    TMIDIProxyInOut* proxy = nullptr;
    IPrefsQuery* prefs = nullptr;
    std::atomic<int> hostType{VSTHostType::kOtherHost};
    std::optional<std::vector<VSTiMidiPort::MidiOutPortInfo>> vstOutputs;

private:
    mutable std::mutex m_mutex;
    mutable std::vector<std::vector<std::uint8_t>> m_writes;
};

// Owns a FakeMemAPI and releases it as the memory API is released.
struct FakeMemAPIHolder
{
    FakeMemAPIHolder() : api(new FakeMemAPI) {}
    ~FakeMemAPIHolder() { api->Release(); }
    FakeMemAPIHolder(const FakeMemAPIHolder&) = delete;
    FakeMemAPIHolder& operator=(const FakeMemAPIHolder&) = delete;
    FakeMemAPI* operator->() const { return api; }
    FakeMemAPI& operator*() const { return *api; }

    FakeMemAPI* api;
};

} // namespace device_link_test_support
