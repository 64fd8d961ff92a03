// The port-name manager's refresh, as the MIDI port setup dialog and the automatic port setting run it: the
// transport's records of 64 inputs and 64 outputs, half of them the ports of eight instruments (Tarnlow A and
// B, four of each, ports 1 to 4) among other synthesizers' ports, read, sorted twice and merged. With host
// type 0 the 64 outputs are also offered as the host's MIDI outputs, which the manager lists, sorts and pairs
// as well. A refresh moves no MIDI bytes, so there is no wire time to set it against; it is reported in
// milliseconds.

#include <benchmark/benchmark.h>

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "devicelink/MidiPortNameManager.h"
#include "memapi/HostInterfaces.h"

namespace
{

constexpr int kPorts = 64;

// The component's port object: proxy 0 and the port accessor, with a fixed port list.
class Ports final : public TMIDIProxyInOut, public IMIDIPortAccessor
{
public:
    explicit Ports(const QStringList& names)
    {
        for (int i = 0; i < names.size(); ++i)
            m_table.insert(QUuid::createUuid(), QStringLiteral("%1;%2").arg(i + 1).arg(names.at(i)));
    }

    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int, const void*) override { return true; }
    QUuid portIdentity(int) const override { return QUuid(); }
    int selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }

    void Release() override {}
    QUuid portIdentity(const QString&, bool) const override { return QUuid(); }
    QString portName(const QUuid& identity) const override { return m_table.value(identity); }
    int numberOfPlugs(bool) const override { return static_cast<int>(m_table.size()); }
    QMap<QUuid, QString> plugs(bool) const override { return m_table; }

private:
    QMap<QUuid, QString> m_table;
};

class Source final : public IPortNameSource
{
public:
    TMIDIProxyInOut* portProxy() const override { return proxy; }
    const std::vector<VSTiMidiPort::MidiOutPortInfo>* midiOutPortList() const override
    {
        return hostType == 0 ? &hostOutputs : nullptr;
    }
    int vstHostType() const override { return hostType; }

    TMIDIProxyInOut* proxy = nullptr;
    std::vector<VSTiMidiPort::MidiOutPortInfo> hostOutputs;
    int hostType = 1;
};

// Every second port is an instrument's, in the order a system lists them: the later instruments first.
QStringList portNames()
{
    QStringList names;
    int other = 0;
    for (int instrument = 7; instrument >= 0; --instrument)
    {
        const QString model = instrument % 2 == 0 ? QStringLiteral("A") : QStringLiteral("B");
        const int device = instrument / 2 + 1;
        const QString number = device == 1 ? QString() : QStringLiteral(" %1").arg(device);
        for (int port = 1; port <= 4; ++port)
        {
            names.append(QStringLiteral("KORVEL Tarnlow %1%2 Port%3").arg(model, number).arg(port));
            names.append(QStringLiteral("Other Synth %1 Port%2").arg(++other % 11).arg(port));
        }
    }
    return names;
}

void BM_PortNameRenew(benchmark::State& state)
{
    const QStringList names = portNames();
    Ports ports(names);
    Source source;
    source.proxy = &ports;
    source.hostType = static_cast<int>(state.range(0));
    for (const QString& name : names)
        source.hostOutputs.push_back({name.toStdString(), QUuid::createUuid().toString().toStdString()});
    CMidiPortNameManager manager(source);

    for (auto _ : state)
    {
        manager.renew();
        benchmark::DoNotOptimize(manager.getMergedPortNameList());
    }
    if (manager.getMergedPortNameList().size() != 9 ||
        manager.getRealPortNameList(false).size() != kPorts + 1)
        state.SkipWithError("the refresh did not find the eight instruments");
}
BENCHMARK(BM_PortNameRenew)->Arg(1)->Arg(0)->ArgName("host_type")->Unit(benchmark::kMillisecond);

} // namespace
