// The port-name manager's refresh, as the MIDI port setup dialog and the automatic port setting run it: the
// transport's records of 64 inputs and 64 outputs, half of them the ports of eight instruments (Tarnlow A and
// B, four of each, ports 1 to 4) among other synthesizers' ports, read, sorted twice and merged. With host
// type 0 the 64 outputs are also offered as the host's MIDI outputs, which the manager lists, sorts and pairs
// as well. A refresh moves no MIDI bytes, so there is no wire time to set it against; it is reported in
// milliseconds.

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "DeviceLinkTestSupport.h"
#include "devicelink/MidiPortNameManager.h"

namespace
{

using namespace device_link_test_support;

constexpr int kPorts = 64;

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
    FakePortProxy ports(names, names);
    FakePortNameSource source;
    source.proxy = &ports;
    source.hostType = static_cast<int>(state.range(0));
    if (source.hostType == 0)
    {
        source.vstOutputs.emplace();
        for (int i = 0; i < names.size(); ++i)
            source.vstOutputs->push_back({names.at(i).toStdString(), "host-out-" + std::to_string(i)});
    }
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
