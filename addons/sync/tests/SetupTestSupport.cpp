/*
 * Supplies the surroundings a setup dialog needs in a test: port names from lists the test fills,
 * and services and a memory API that record calls instead of reaching a device. Lookups by name,
 * identity and position build their list with FakePortNames::list, so they agree on entry 0 and on
 * the USB order. Editor ties the pieces together: the fakes write into the one log kept by
 * SetupMemAPI, which shows calls to different objects in their order. The API has to outlive the
 * preferences, and the Editor's destructor sees to that.
 */
#include "SetupTestSupport.h"

#include <QWidget>

namespace setup_test_support
{

QString identity(int n)
{
    // Pads the number to 12 decimal digits, so identity(14) ends in 000000000014 and the text
    // always has the length of a GUID for the small numbers the tests use.
    return QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0'));
}

// --- the port names ---------------------------------------------------------------------------------------

std::vector<Port> FakePortNames::list(int which, bool usb) const
{
    // 0 stands for inputs, 1 for outputs and 2 for VST outputs. The same number indexes usbOrder.
    const std::vector<Port>& own = which == 0 ? inputs : which == 1 ? outputs : vstOutputs;
    // Entry 0 is "Not Assigned" in every list. For inputs and outputs its identity is the null
    // QUuid, so looking up a null one gives position 0 and not -1.
    std::vector<Port> ports{{QStringLiteral("Not Assigned"), QStringLiteral("Not Assigned"),
                             which == 2 ? QString() : QUuid().toString()}};
    // The order holds positions counted from 1 in the test's own list: {2, 1} gives "Not
    // Assigned", the second port, the first port. A port the order does not name is left out, and
    // a position outside the list makes at() throw. Without an order the USB list equals the plain
    // one.
    if (usb && !usbOrder[which].empty())
    {
        for (int position : usbOrder[which])
            ports.push_back(own.at(static_cast<std::size_t>(position - 1)));
        return ports;
    }
    ports.insert(ports.end(), own.begin(), own.end());
    return ports;
}

void FakePortNames::renew()
{
    ++renewals;
    if (log)
        log->push_back("renew");
}

QStringList FakePortNames::getMergedPortNameList() const
{
    // The extra first entry shifts the others: merged[0] is shown as entry 1, which the getters
    // for merged ports undo with entry - 1.
    QStringList names{QStringLiteral("Not Assigned")};
    for (const Merged& entry : merged)
        names.append(entry.name);
    return names;
}

QStringList FakePortNames::getPortNameList(bool output) const
{
    QStringList names;
    for (const Port& port : list(output ? 1 : 0, false))
        names.append(port.shortName);
    return names;
}

QStringList FakePortNames::getRealPortNameList(bool output) const
{
    QStringList names;
    for (const Port& port : list(output ? 1 : 0, false))
        names.append(port.name);
    return names;
}

// Built from the same list as getPortGUIDFromUSBSortedList, so a position in these names can be
// used there unchanged.
QStringList FakePortNames::getUSBSortedPortNameList(bool output) const
{
    QStringList names;
    for (const Port& port : list(output ? 1 : 0, true))
        names.append(port.shortName);
    return names;
}

QStringList FakePortNames::getUSBSortedRealPortNameList(bool output) const
{
    QStringList names;
    for (const Port& port : list(output ? 1 : 0, true))
        names.append(port.name);
    return names;
}

QStringList FakePortNames::getVSTOutPortNameList() const
{
    QStringList names;
    for (const Port& port : list(2, false))
        names.append(port.shortName);
    return names;
}

QStringList FakePortNames::getVSTOutRealPortNameList() const
{
    QStringList names;
    for (const Port& port : list(2, false))
        names.append(port.name);
    return names;
}

QStringList FakePortNames::getUSBSortedVSTOutPortNameList() const
{
    QStringList names;
    for (const Port& port : list(2, true))
        names.append(port.shortName);
    return names;
}

QStringList FakePortNames::getUSBSortedVSTOutRealPortNameList() const
{
    QStringList names;
    for (const Port& port : list(2, true))
        names.append(port.name);
    return names;
}

// Entry 0 of the merged list is "Not Assigned", which stands for entry 0 of each port list.
int FakePortNames::getInputPort1FromMergedPort(int entry) const
{
    // Only this one of the four getters looks at the host type; outside the standalone program it
    // answers -1 for every entry, even 0.
    if (hostType != VSTHostType::kStandaloneHost)
        return -1;
    // Entry 2 reads merged[1]. An entry past the end, or a negative one, makes at() throw instead
    // of returning a wrong port.
    return entry == 0 ? 0 : merged.at(static_cast<std::size_t>(entry - 1)).input1;
}

int FakePortNames::getInputPort4FromMergedPort(int entry) const
{
    return entry == 0 ? 0 : merged.at(static_cast<std::size_t>(entry - 1)).input4;
}

int FakePortNames::getOutputPort1FromMergedPort(int entry) const
{
    return entry == 0 ? 0 : merged.at(static_cast<std::size_t>(entry - 1)).output1;
}

int FakePortNames::getOutputPort4FromMergedPort(int entry) const
{
    return entry == 0 ? 0 : merged.at(static_cast<std::size_t>(entry - 1)).output4;
}

QString FakePortNames::getPortShortName(const QString& name) const
{
    QString shortName = name;
    // The prefix is 7 characters with its space: "KORVEL Tarnlow A Port1" becomes "Tarnlow A
    // Port1". A name without it comes back unchanged.
    if (shortName.startsWith(QStringLiteral("KORVEL ")))
        shortName.remove(0, 7);
    return shortName;
}

QUuid FakePortNames::getValidPortGUID(const QUuid& guid, const QString& name, bool output) const
{
    const std::vector<Port> ports = list(output ? 1 : 0, false);
    // The identity is tried on the whole list before any name, so a known identity wins even when
    // the name belongs to another port. With identity(99) and the name of the port that has
    // identity(11), the answer is 11; of two ports with the same name the first is taken.
    for (const Port& port : ports)
        if (QUuid(port.identity) == guid)
            return guid;
    for (const Port& port : ports)
        if (port.name == name)
            return QUuid(port.identity);
    // A null result means that no port was found, but it is also what a null guid gives, as that
    // one matches "Not Assigned".
    return QUuid();
}

QString FakePortNames::getValidVSTOutPortIdentifier(const QString& identifier, const QString& name) const
{
    const std::vector<Port> ports = list(2, false);
    // The same order of search as for the GUIDs, but VST identifiers are plain strings and have to
    // match exactly.
    for (const Port& port : ports)
        if (port.identity == identifier)
            return identifier;
    for (const Port& port : ports)
        if (port.name == name)
            return port.identity;
    return QString();
}

QUuid FakePortNames::getPortGUID(int position, bool output) const
{
    const std::vector<Port> ports = list(output ? 1 : 0, false);
    // A position outside the list, such as -1 for no selection, gives a null QUuid rather than an
    // error.
    return position >= 0 && position < static_cast<int>(ports.size())
               ? QUuid(ports[static_cast<std::size_t>(position)].identity)
               : QUuid();
}

QUuid FakePortNames::getPortGUIDFromUSBSortedList(int position, bool output) const
{
    const std::vector<Port> ports = list(output ? 1 : 0, true);
    return position >= 0 && position < static_cast<int>(ports.size())
               ? QUuid(ports[static_cast<std::size_t>(position)].identity)
               : QUuid();
}

QString FakePortNames::getVSTOutPortIdentifier(int position) const
{
    const std::vector<Port> ports = list(2, false);
    return position >= 0 && position < static_cast<int>(ports.size())
               ? ports[static_cast<std::size_t>(position)].identity
               : QString();
}

QString FakePortNames::getVSTOutPortIdentifierFromUSBSortedList(int position) const
{
    const std::vector<Port> ports = list(2, true);
    return position >= 0 && position < static_cast<int>(ports.size())
               ? ports[static_cast<std::size_t>(position)].identity
               : QString();
}

int FakePortNames::getPortIndex(const QUuid& guid, bool output) const
{
    const std::vector<Port> ports = list(output ? 1 : 0, false);
    // Both sides are compared as QUuid, so the case of the letters in the stored text does not
    // matter.
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (QUuid(ports[i].identity) == guid)
            return static_cast<int>(i);
    return -1;
}

// The position counts in the USB order: with {2, 1} the second port of the test's list is found at
// 1. A port left out of that order gives -1 although getPortIndex finds it.
int FakePortNames::getPortIndexFromUSBSortedList(const QUuid& guid, bool output) const
{
    const std::vector<Port> ports = list(output ? 1 : 0, true);
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (QUuid(ports[i].identity) == guid)
            return static_cast<int>(i);
    return -1;
}

int FakePortNames::getVSTOutPortIndex(const QString& identifier) const
{
    const std::vector<Port> ports = list(2, false);
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (ports[i].identity == identifier)
            return static_cast<int>(i);
    return -1;
}

int FakePortNames::getVSTOutPortIndexFromUSBSortedList(const QString& identifier) const
{
    const std::vector<Port> ports = list(2, true);
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (ports[i].identity == identifier)
            return static_cast<int>(i);
    return -1;
}

// --- the services and the memory API ----------------------------------------------------------------------

int FakeServices::CS_mainWidget(QWidget** widget)
{
    // The call fails with a negative result and also clears the output, so a caller that ignores
    // the result still gets no window.
    if (widget)
        *widget = nullptr;
    return static_cast<int>(0x80000008u);
}

int FakeServices::CS_updatePortInformation()
{
    if (log)
        log->push_back("update ports");
    return 0;
}

SetupMemAPI::SetupMemAPI() : R7QIMemAPI(Bare{}) {}

SetupMemAPI::~SetupMemAPI() = default;

VSTHostType::HostType SetupMemAPI::MAPI_getVSTHostType() const
{
    return static_cast<VSTHostType::HostType>(hostType);
}

int SetupMemAPI::MAPI_setPortsFromPreferences()
{
    // Logged before the preferences are looked at, so a test without them can still see that the
    // call was made. With preferences the result is whatever the test put into portsResult.
    log.push_back("ports");
    return prefs ? portsResult : static_cast<int>(0x80000008u);
}

int SetupMemAPI::MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                                  EPostAction action)
{
    // One line per call, with the flags in hexadecimal: element 1, parameter 2, channel 3, value
    // 4, flags 16 and action 0 give "set 1/2/3=4 10 0".
    log.push_back(QStringLiteral("set %1/%2/%3=%4 %5 %6")
                      .arg(element)
                      .arg(param)
                      .arg(channel)
                      .arg(value)
                      .arg(flags, 0, 16)
                      .arg(static_cast<int>(action))
                      .toStdString());
    return 0;
}

int SetupMemAPI::MAPI_getIndParam(short, short, short, bool, int* error) const
{
    // Every parameter reads as 0 without an error; values passed to MAPI_setIndParam are logged
    // but not kept.
    if (error)
        *error = 0;
    return 0;
}

unsigned int SetupMemAPI::MAPI_dirtyAllFlags(int* error) const
{
    if (error)
        *error = 0;
    return 0xFFFFFFFFu;
}

void SetupMemAPI::MAPI_changeLatencyTrigger()
{
    log.push_back("latency");
}

Editor::Editor(int hostType, bool withServices) : api(new SetupMemAPI)
{
    // The host type is held twice, by the API and by the port names, and both have to agree for
    // the merged ports to work.
    api->hostType = hostType;
    portNames.hostType = hostType;
    // The names and services point into the API's log, so the API has to exist first; a test can
    // then check the order of their calls in one place.
    portNames.log = &api->log;
    services.log = &api->log;
    api->portNames = &portNames;
    if (withServices)
        api->services = &services;
    // The preferences are built with the API and then handed to it, so each of the two refers to
    // the other.
    prefs = std::make_unique<Prefs>(api);
    api->prefs = prefs.get();
}

Editor::~Editor()
{
    // The API first forgets the preferences, so it never points to destroyed ones; they are
    // destroyed while the API they were built with still exists, and only then is the API
    // released. The port names and services are members and outlast this body, so the API's
    // pointers to them stay valid during the release.
    api->prefs = nullptr;
    prefs.reset();
    api->Release();
}

} // namespace setup_test_support
