#pragma once

// What the device-link tests share: a port object of the editor component (a MIDI proxy that is also the port
// accessor) with ports typed by the test or read from the MIDI layer, and the memory API as the port-name
// manager reads it.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "devicelink/PortData.h"
#include "memapi/HostInterfaces.h"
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

} // namespace device_link_test_support
