/*
 * Keeps track of which source port feeds which sink port for one stream type, and turns changes of
 * that record into real port connections. Two tables of group id and port count fix the shape of a
 * shared status model, and a group's index in its table is its index in the model. connect() and
 * disconnect() write just a status; the updater hears of the change and calls notifyConnect() or
 * notifyDisconnect(), which act where the source port is held locally. The serving patcher is
 * built from tables, while a client reads them from the connection reply before it can set up its
 * model.
 */
#include "strmsrv/Patcher.h"

#include <algorithm>

#include "evtsrv/MemoryHolder.h"
#include "jstd/JDebug.h"
#include "strmsrv/StreamModel.h"
#include "strmsrv/StreamPort.h"

namespace StrmSrv
{

using EvtSrv::MemoryHolder;

namespace strmsrv_patcher
{

constexpr unsigned int ReplyCapacity = 992;
// Room for what notice() writes: a sink flag, a group id and at times a port count.
constexpr unsigned int NoticeCapacity = 32;
// The two status values stored in the model; the updater ignores a change to any other value.
constexpr unsigned char Connected = 1;
constexpr unsigned char Disconnected = 0;

// The layout is a count followed by pairs of group id and port count. readTable() takes them back
// in this order, so the two must change together.
void writeTable(MemoryHolder& holder, const std::vector<Patcher::_PortInfo>& table)
{
    holder.writeU32(static_cast<std::uint32_t>(table.size()));
    for (const Patcher::_PortInfo& entry : table)
    {
        holder.writeU16(entry.groupId);
        holder.writeU16(entry.port);
    }
}

// Appends to the table as it reads. After a false return the entries read so far are still in it,
// which is why the client constructor clears both tables.
bool readTable(MemoryHolder& holder, std::vector<Patcher::_PortInfo>& table)
{
    std::uint32_t count = 0;
    if (!holder.readU32(count))
        return false;
    // Each entry takes two 4-byte slots: a larger count cannot be in the reply.
    if (count > holder.getRemainingSize() / 8)
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        Patcher::_PortInfo entry{};
        if (!holder.readU16(entry.groupId) || !holder.readU16(entry.port))
            return false;
        table.push_back(entry);
    }
    return true;
}

// Clamps instead of wrapping: 70000 becomes 65535, where a bare cast would give 4464.
std::uint16_t count16(std::size_t n)
{
    return static_cast<std::uint16_t>(std::min<std::size_t>(n, 0xFFFF));
}

} // namespace strmsrv_patcher
using strmsrv_patcher::Connected;
using strmsrv_patcher::count16;
using strmsrv_patcher::Disconnected;
using strmsrv_patcher::NoticeCapacity;
using strmsrv_patcher::readTable;
using strmsrv_patcher::ReplyCapacity;
using strmsrv_patcher::writeTable;

// --- construction ---

Patcher::Patcher(EvtSrv::EventPortManager* manager, unsigned int type, std::vector<_PortInfo>& sources,
                 std::vector<_PortInfo>& sinks)
    : EvtSrv::EventPort(manager), ownsModel(true), streamType(type)
{
    // The tables are taken over by swapping, so the caller's vectors do not keep their entries.
    sourceGroups.swap(sources);
    sinkGroups.swap(sinks);
    // The tree is rectangular: with source groups of 1 and 16 ports, both get 16 source ports in
    // the model, and sinks are treated likewise. The true count of a group is found in its table
    // alone.
    model = new StreamModel(manager, type, count16(sourceGroups.size()), largestPortCount(sourceGroups),
                            count16(sinkGroups.size()), largestPortCount(sinkGroups), true);
    // The port goes public after the model has been made, because a client that connects here
    // looks for the model next.
    if (const char* name = tableName(PatcherPortNameTable, type))
        (void)makePublic(name, nullptr);
}

// Builds the client side. When the connection fails or the reply is cut short, it returns before
// any model is obtained, and the other methods test for that case.
Patcher::Patcher(EvtSrv::EventPortManager* manager, unsigned int type)
    : EvtSrv::EventPort(manager), streamType(type)
{
    const char* portName = tableName(PatcherPortNameTable, type);
    MemoryHolder reply(ReplyCapacity);
    if (!portName || EvtSrv::EventPort::connect(portName, nullptr, nullptr, &reply, EvtSrv::ConBehave_Void) !=
                         EvtSrv::EvtRes_Success)
        return;
    // Reading starts behind the holder's header and takes sources before sinks, the order in which
    // receiveConnection() writes them.
    reply.seek(MemoryHolder::HeaderSize, 0);
    if (!readTable(reply, sourceGroups) || !readTable(reply, sinkGroups))
    {
        JSTD::JDebug::dumpError("!!! Patcher::Patcher) the group tables of [%s] are cut short.\n", portName);
        sourceGroups.clear();
        sinkGroups.clear();
        return;
    }
    // An existing client proxy of the model is preferred, and a new one is made only if there is
    // none of the right type.
    ModelSrv::ModelRoot* shared =
        ModelSrv::ModelRoot::getModelClientProxy(manager, tableName(StreamModelNameTable, type));
    // The lookup returns the general root type. A model that turns out to be of another type is
    // released again instead of being kept.
    model = dynamic_cast<StreamModel*>(shared);
    if (shared && !model)
        ModelSrv::ModelRoot::releaseModel(shared);
    if (!model)
    {
        // Sized from the received tables by the same rule as on the serving side, so that indices
        // mean the same in both trees.
        model = new StreamModel(manager, type, count16(sourceGroups.size()), largestPortCount(sourceGroups),
                                count16(sinkGroups.size()), largestPortCount(sinkGroups), false);
        ownsModel = true;
    }
}

Patcher::~Patcher()
{
    (void)unsubscribeGroup(false, 0);
    (void)removeGroup(false, 0);
    // The model is released last, since dropping subscriptions and groups above still reaches the
    // status arrays through it. Both calls pass group id 0, which stands for every entry of either
    // kind.
    if (model)
        ModelSrv::ModelRoot::releaseModel(model);
    model = nullptr;
}

// --- tables and lookups ---

int Patcher::findGroup(const std::vector<_PortInfo>& table, std::uint16_t groupId)
{
    // The index found is also the group's place in the model tree, which was built in table order.
    // If an id occurs twice, the first entry wins.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].groupId == groupId)
            return static_cast<int>(i);
    return -1;
}

// Gives the width of the model tree: port counts 1, 16 and 2 yield 16, and an empty table yields
// 0.
std::uint16_t Patcher::largestPortCount(const std::vector<_PortInfo>& table)
{
    std::uint16_t largest = 0;
    for (const _PortInfo& entry : table)
        largest = std::max(largest, entry.port);
    return largest;
}

// Searches the groups added to this patcher, not the tables. The kind is compared too, because a
// source group and a sink group may share an id.
Patcher::GroupInfo* Patcher::findLocalGroup(bool isSink, std::uint16_t groupId)
{
    for (auto& group : groups)
        if (group->isSink == isSink && group->groupId == groupId)
            return group.get();
    return nullptr;
}

// Takes signed indices so that the -1 of findGroup() can be passed straight in and comes out as
// null. The port is checked before it is narrowed, since 65536 would otherwise become port 0.
// Indices past the end of the tree give null in the model's own lookup.
PortStatuses* Patcher::statuses(int sourceIndex, unsigned int sourcePort, int sinkIndex)
{
    if (!model || sourceIndex < 0 || sinkIndex < 0 || sourcePort > 0xFFFF)
        return nullptr;
    return model->getStatuses(static_cast<std::uint16_t>(sourceIndex), static_cast<std::uint16_t>(sourcePort),
                              static_cast<std::uint16_t>(sinkIndex));
}

unsigned char Patcher::readStatus(PortStatuses* array, std::uint16_t sinkPort)
{
    // Preset so that an element counts as disconnected if get() delivers nothing.
    unsigned char value = Disconnected;
    array->currentElement = sinkPort;
    (void)array->get(value, sinkPort, false);
    return value;
}

unsigned int Patcher::writeStatus(PortStatuses* array, std::uint16_t sinkPort, unsigned char value)
{
    array->currentElement = sinkPort;
    return array->set(value, sinkPort, false);
}

void Patcher::flushModel()
{
    if (model)
        static_cast<EvtSrv::EventPort*>(model)->flush(0);
}

// --- following statuses ---

void Patcher::followSourcePort(int sourceIndex, unsigned int sourcePort, bool follow)
{
    // A source port has one status array per sink group, and the updater is attached to or
    // detached from each of them.
    for (std::size_t k = 0; k < sinkGroups.size(); ++k)
    {
        PortStatuses* array = statuses(sourceIndex, sourcePort, static_cast<int>(k));
        if (!array)
            continue;
        if (follow)
            (void)array->subscribe(&updater, false, ModelSrv::ModelPartIndex_All);
        else
            (void)array->unsubscribe(&updater, false);
    }
}

// A source group's arrays lie together under its own node, but a sink group's arrays are spread
// over every source port. With source groups of 2 and 3 ports and 4 sink groups, following the
// first source group touches 2 x 4 = 8 arrays, and following one sink group touches 2 + 3 = 5.
void Patcher::followGroup(bool isSink, int index, bool follow)
{
    if (!isSink)
    {
        for (unsigned int p = 0; p < sourceGroups[index].port; ++p)
            followSourcePort(index, p, follow);
        return;
    }
    for (std::size_t s = 0; s < sourceGroups.size(); ++s)
    {
        for (unsigned int p = 0; p < sourceGroups[s].port; ++p)
        {
            PortStatuses* array = statuses(static_cast<int>(s), p, index);
            if (!array)
                continue;
            if (follow)
                (void)array->subscribe(&updater, false, ModelSrv::ModelPartIndex_All);
            else
                (void)array->unsubscribe(&updater, false);
        }
    }
}

// Writes only the elements that are connected, so that ports already disconnected cause no
// needless writes.
void Patcher::clearSourcePort(int sourceIndex, unsigned int sourcePort)
{
    for (std::size_t k = 0; k < sinkGroups.size(); ++k)
    {
        PortStatuses* array = statuses(sourceIndex, sourcePort, static_cast<int>(k));
        if (!array)
            continue;
        for (std::uint16_t q = 0; q < array->elementCount; ++q)
            if (readStatus(array, q) == Connected)
                (void)writeStatus(array, q, Disconnected);
    }
}

void Patcher::clearSinkGroup(int sinkIndex)
{
    for (std::size_t s = 0; s < sourceGroups.size(); ++s)
    {
        // The port count comes from the tree and not from the table, so the padded ports of
        // smaller groups are covered as well.
        SrcGrp* group = model ? (*model)[static_cast<std::uint16_t>(s)] : nullptr;
        const unsigned int ports = group ? group->getPortCount() : 0;
        for (unsigned int p = 0; p < ports; ++p)
        {
            PortStatuses* array = statuses(static_cast<int>(s), p, sinkIndex);
            if (!array)
                continue;
            for (std::uint16_t q = 0; q < array->elementCount; ++q)
                if (readStatus(array, q) == Connected)
                    (void)writeStatus(array, q, Disconnected);
        }
    }
}

// Works out from the position of the changed array which ports are meant: the array's id is the
// sink group index, its parent is the source port and its grandparent the source group. A change
// of element 3 in array 1 under port 0 of group 2 is reported with the ids in sourceGroups[2] and
// sinkGroups[1], source port 0 and sink port 3.
void Patcher::PatcherUpdater::update(ModelSrv::ModelPart* part, const unsigned char& value,
                                     unsigned short sinkPort)
{
    ModelSrv::ModelNode* port = part ? part->getParentNode() : nullptr;
    ModelSrv::ModelNode* group = port ? port->getParentNode() : nullptr;
    if (!group)
        return;
    const std::size_t s = group->getId();
    const std::size_t k = part->getId();
    // Ids from the tree are checked against the tables before they are used as indices.
    if (s >= patcher->sourceGroups.size() || k >= patcher->sinkGroups.size())
        return;
    const std::uint16_t sourceGroupId = patcher->sourceGroups[s].groupId;
    const std::uint16_t sinkGroupId = patcher->sinkGroups[k].groupId;
    if (value == Connected)
        patcher->notifyConnect(sourceGroupId, port->getId(), sinkGroupId, sinkPort);
    else if (value == Disconnected)
        patcher->notifyDisconnect(sourceGroupId, port->getId(), sinkGroupId, sinkPort);
}

// --- hooks ---

void Patcher::notifyAddGroup(bool, std::uint16_t, std::uint16_t) {}
void Patcher::notifyAddPort(bool, std::uint16_t, std::uint16_t) {}
void Patcher::notifyRemoveGroup(bool, std::uint16_t) {}

// Makes the real connection, but only if this patcher holds the source port; a patcher without it
// returns quietly. The sink may belong to another patcher, so it is reached by its public name,
// which is rebuilt from ids and not looked up.
void Patcher::notifyConnect(std::uint16_t sourceGroupId, std::uint16_t sourcePort, std::uint16_t sinkGroupId,
                            std::uint16_t sinkPort)
{
    GroupInfo* group = findLocalGroup(false, sourceGroupId);
    if (!group || sourcePort >= group->ports.size() || !group->ports[sourcePort])
        return;
    const std::string sink = makeStreamPortName(streamType, sinkGroupId, sinkPort, true);
    (void)group->ports[sourcePort]->connect(sink.c_str(), group->names[sourcePort].c_str(), nullptr, nullptr,
                                            EvtSrv::ConBehave_Void);
}

void Patcher::notifyDisconnect(std::uint16_t sourceGroupId, std::uint16_t sourcePort,
                               std::uint16_t sinkGroupId, std::uint16_t sinkPort)
{
    GroupInfo* group = findLocalGroup(false, sourceGroupId);
    if (!group || sourcePort >= group->ports.size() || !group->ports[sourcePort])
        return;
    const std::string sink = makeStreamPortName(streamType, sinkGroupId, sinkPort, true);
    (void)group->ports[sourcePort]->disconnect(sink.c_str(), nullptr);
}

// --- notices ---

unsigned int Patcher::notice(unsigned int type, bool isSink, std::uint16_t groupId, std::uint16_t portCount,
                             bool withCount)
{
    // The order is sink flag, group id, then the port count if wanted, and receiveMain() reads it
    // back in the same order. A removal carries no count.
    MemoryHolder payload(NoticeCapacity);
    payload.writeU8(isSink ? 1 : 0);
    payload.writeU16(groupId);
    if (withCount)
        payload.writeU16(portCount);
    return sendServerPort(type, &payload, nullptr, EvtSrv::EvtBehave_Void);
}

unsigned int Patcher::receiveMain(const char*, unsigned int type, MemoryHolder* payload, MemoryHolder*)
{
    // This test and the final else below rely on the three stream notices being the lowest event
    // types, with removal the highest of them.
    if (type > EvtTyp_Stream_Remove_Group)
        return EvtSrv::EvtRes_DoNothing;
    std::uint8_t isSink = 0;
    std::uint16_t groupId = 0;
    std::uint16_t portCount = 0;
    // The count is demanded only for the two adding notices, so a removal without one is complete.
    if (!payload || !payload->readU8(isSink) || !payload->readU16(groupId) ||
        (type != EvtTyp_Stream_Remove_Group && !payload->readU16(portCount)))
    {
        JSTD::JDebug::dumpError("!!! Patcher::receiveMain) notice %u is cut short.\n", type);
        return EvtSrv::EvtRes_UnknownError;
    }
    if (type == EvtTyp_Stream_Add_Group)
        notifyAddGroup(isSink != 0, groupId, portCount);
    else if (type == EvtTyp_Stream_Add_Port)
        notifyAddPort(isSink != 0, groupId, portCount);
    else
        notifyRemoveGroup(isSink != 0, groupId);
    return EvtSrv::EvtRes_Success;
}

// Hands the group tables to a connecting client. They are appended after the base class has
// handled the connection, sources first, and a caller that gives no return holder gets none.
unsigned int Patcher::receiveConnection(const char* clientName, MemoryHolder* payload,
                                        MemoryHolder* returnHolder)
{
    const unsigned int r = EvtSrv::EventPort::receiveConnection(clientName, payload, returnHolder);
    if (returnHolder)
    {
        writeTable(*returnHolder, sourceGroups);
        writeTable(*returnHolder, sinkGroups);
    }
    return r;
}

// --- groups and ports ---

unsigned int Patcher::addGroup(bool isSink, std::uint16_t groupId, const std::vector<StreamPort*>& ports,
                               bool ownsPorts)
{
    if (!model)
        return StrmRes_CanNotConnect;
    (void)removeGroup(isSink, groupId);

    // Ports and names run in parallel, so a null port still keeps its slot and its name, and later
    // port numbers do not shift.
    auto record = std::make_unique<GroupInfo>(GroupInfo{isSink, groupId, ports, {}, ownsPorts});
    for (std::size_t i = 0; i < ports.size(); ++i)
        record->names.push_back(
            makeStreamPortName(streamType, groupId, static_cast<std::uint16_t>(i), isSink));
    // The reference stays valid after the move, because only the owning pointer changes hands and
    // the record itself stays where it is on the heap.
    GroupInfo& group = *record;
    groups.push_back(std::move(record));

    // Sinks are published by name for sources to connect to. Sources instead follow their statuses
    // in the model, and need a table entry for that; without one the call returns an error, though
    // the record stays in the list.
    if (isSink)
    {
        for (std::size_t i = 0; i < group.ports.size(); ++i)
            if (group.ports[i])
                (void)group.ports[i]->makePublic(group.names[i].c_str(), nullptr);
    }
    else
    {
        const int s = findGroup(sourceGroups, groupId);
        if (s < 0)
            return StrmRes_InvalidId;
        for (std::size_t p = 0; p < group.ports.size(); ++p)
        {
            followSourcePort(s, static_cast<unsigned int>(p), true);
            if (group.ports[p])
                group.ports[p]->setGroupId(groupId);
        }
        flushModel();
    }

    const std::uint16_t portCount = count16(group.ports.size());
    // The patcher that made the serving model calls its hook directly. Others send a notice, which
    // ends in the same hook through receiveMain().
    if (model->isServer() && ownsModel)
    {
        notifyAddGroup(isSink, groupId, portCount);
        return StrmRes_Success;
    }
    return notice(EvtTyp_Stream_Add_Group, isSink, groupId, portCount, true);
}

unsigned int Patcher::addPort(bool isSink, std::uint16_t groupId, StreamPort* port)
{
    if (!model)
        return StrmRes_CanNotConnect;
    GroupInfo* group = findLocalGroup(isSink, groupId);
    if (!group)
        return StrmRes_InvalidId;
    // The old size is the new port's number, while the notice carries the new total: a third port
    // is number 2 and is reported with count 3.
    const std::size_t n = group->ports.size();
    group->names.push_back(makeStreamPortName(streamType, groupId, count16(n), isSink));
    group->ports.push_back(port);

    if (!isSink)
    {
        const int s = findGroup(sourceGroups, groupId);
        if (s < 0)
            return StrmRes_InvalidId;
        followSourcePort(s, static_cast<unsigned int>(n), true);
        if (port)
            port->setGroupId(groupId);
        flushModel();
    }
    else if (port)
    {
        (void)port->makePublic(group->names.back().c_str(), nullptr);
    }

    const std::uint16_t portCount = count16(n + 1);
    if (model->isServer() && ownsModel)
    {
        notifyAddPort(isSink, groupId, portCount);
        return StrmRes_Success;
    }
    return notice(EvtTyp_Stream_Add_Port, isSink, groupId, portCount, true);
}

// Group id 0 removes all local groups of both kinds, whatever isSink says, and then returns the
// result for the last one. Any other id removes one record at most, and StrmRes_DoNothing means
// that nothing matched.
unsigned int Patcher::removeGroup(bool isSink, std::uint16_t groupId)
{
    if (!model)
        return StrmRes_CanNotConnect;
    unsigned int result = StrmRes_DoNothing;
    for (auto it = groups.begin(); it != groups.end();)
    {
        GroupInfo& group = **it;
        if (groupId != 0 && (group.isSink != isSink || group.groupId != groupId))
        {
            ++it;
            continue;
        }

        if (!group.isSink)
        {
            // The real connections are ended first, while the port objects still exist; owned
            // ports are deleted further down, after the statuses have been cleared.
            for (StreamPort* port : group.ports)
                if (port)
                    (void)port->disconnect(nullptr, nullptr);
            const int s = findGroup(sourceGroups, group.groupId);
            if (s >= 0)
            {
                // Exactly what addGroup and addPort followed is let go, so that no array keeps this
                // patcher's updater; then every connection of the group's ports in the tree is cleared.
                for (std::size_t p = 0; p < group.ports.size(); ++p)
                    followSourcePort(s, static_cast<unsigned int>(p), false);
                SrcGrp* tree = (*model)[static_cast<std::uint16_t>(s)];
                // The tree can be wider than the list of local ports, so clearing goes by the
                // tree's count and not by the record's.
                const unsigned int ports = tree ? tree->getPortCount() : 0;
                for (unsigned int p = 0; p < ports; ++p)
                    clearSourcePort(s, p);
            }
        }
        else
        {
            for (StreamPort* port : group.ports)
                if (port)
                    (void)port->makeLocal(nullptr);
            const int k = findGroup(sinkGroups, group.groupId);
            if (k >= 0)
                clearSinkGroup(k);
        }
        if (group.ownsPorts)
            for (StreamPort* port : group.ports)
                delete port;
        flushModel();

        if (model->isServer())
        {
            notifyRemoveGroup(group.isSink, group.groupId);
            result = StrmRes_Success;
        }
        else
        {
            result = notice(EvtTyp_Stream_Remove_Group, group.isSink, group.groupId, 0, false);
        }
        it = groups.erase(it);
        // One match is enough for a given id, because addGroup() removes an earlier record of the
        // same kind and id before it adds a new one.
        if (groupId != 0)
            return result;
    }
    return result;
}

unsigned int Patcher::subscribeGroup(bool isSink, std::uint16_t groupId)
{
    if (!model)
        return StrmRes_CanNotConnect;
    (void)unsubscribeGroup(isSink, groupId);
    // The port field of the entry is used here for the kind, 1 for a sink and 0 for a source, and
    // unsubscribeGroup() decodes it.
    subscriptions.push_back({groupId, static_cast<std::uint16_t>(isSink ? 1 : 0)});
    const int index = findGroup(isSink ? sinkGroups : sourceGroups, groupId);
    if (index < 0)
        return StrmRes_InvalidId;
    followGroup(isSink, index, true);
    return StrmRes_Success;
}

// Group id 0 drops the subscriptions of both kinds. A call that matches nothing still returns
// success.
unsigned int Patcher::unsubscribeGroup(bool isSink, std::uint16_t groupId)
{
    if (!model)
        return StrmRes_CanNotConnect;
    unsigned int result = StrmRes_Success;
    for (auto it = subscriptions.begin(); it != subscriptions.end();)
    {
        const bool entryIsSink = (it->port & 0xFF) != 0;
        if (groupId != 0 && (entryIsSink != isSink || it->groupId != groupId))
        {
            ++it;
            continue;
        }
        const int index = findGroup(entryIsSink ? sinkGroups : sourceGroups, it->groupId);
        // An entry whose group is in no table followed nothing; it goes all the same.
        if (index < 0)
            result = StrmRes_InvalidId;
        else
            followGroup(entryIsSink, index, false);
        it = subscriptions.erase(it);
        if (groupId != 0)
            break;
    }
    return result;
}

// --- statuses ---

unsigned int Patcher::connect(std::uint16_t sourceGroupId, std::uint16_t sourcePort,
                              std::uint16_t sinkGroupId, std::uint16_t sinkPort)
{
    if (!model)
        return StrmRes_CanNotConnect;
    PortStatuses* array = getStreamModelStatuses(sourceGroupId, sourcePort, sinkGroupId);
    if (!array || sinkPort >= array->elementCount)
        return StrmRes_InvalidId;
    // Only the status is written here. The port connection follows when the updater of the patcher
    // that holds the source port sees the change.
    return writeStatus(array, sinkPort, Connected);
}

unsigned int Patcher::disconnect(std::uint16_t sourceGroupId, std::uint16_t sourcePort,
                                 std::uint16_t sinkGroupId, std::uint16_t sinkPort)
{
    if (!model)
        return StrmRes_CanNotConnect;
    PortStatuses* array = getStreamModelStatuses(sourceGroupId, sourcePort, sinkGroupId);
    if (!array || sinkPort >= array->elementCount)
        return StrmRes_InvalidId;
    return writeStatus(array, sinkPort, Disconnected);
}

// An unknown group or a port out of range also gives false, so the answer does not tell these from
// a plain disconnected pair.
bool Patcher::isConnected(std::uint16_t sourceGroupId, std::uint16_t sourcePort, std::uint16_t sinkGroupId,
                          std::uint16_t sinkPort)
{
    PortStatuses* array = getStreamModelStatuses(sourceGroupId, sourcePort, sinkGroupId);
    return array && sinkPort < array->elementCount && readStatus(array, sinkPort) == Connected;
}

// Adds the matches to what the caller's vector already holds; it is not cleared first.
unsigned int Patcher::getConnectSourcePorts(std::uint16_t sinkGroupId, std::uint16_t sinkPort,
                                            std::vector<_PortInfo>& out)
{
    if (!model)
        return StrmRes_CanNotConnect;
    const int k = findGroup(sinkGroups, sinkGroupId);
    if (k < 0)
        return StrmRes_InvalidId;
    // One width serves for all source groups, as the model gives each of them the same number of
    // ports.
    const unsigned int ports = largestPortCount(sourceGroups);
    for (std::size_t s = 0; s < sourceGroups.size(); ++s)
    {
        for (unsigned int p = 0; p < ports; ++p)
        {
            PortStatuses* array = statuses(static_cast<int>(s), p, k);
            if (array && sinkPort < array->elementCount && readStatus(array, sinkPort) == Connected)
                out.push_back({sourceGroups[s].groupId, static_cast<std::uint16_t>(p)});
        }
    }
    return StrmRes_Success;
}

unsigned int Patcher::getConnectSinkPorts(std::uint16_t sourceGroupId, std::uint16_t sourcePort,
                                          std::vector<_PortInfo>& out)
{
    if (!model)
        return StrmRes_CanNotConnect;
    const int s = findGroup(sourceGroups, sourceGroupId);
    if (s < 0)
        return StrmRes_InvalidId;
    // The sink side needs no search over source nodes: one array per sink group holds all its
    // ports, and each connected element adds one entry.
    for (std::size_t k = 0; k < sinkGroups.size(); ++k)
    {
        PortStatuses* array = statuses(s, sourcePort, static_cast<int>(k));
        if (!array)
            continue;
        for (std::uint16_t q = 0; q < array->elementCount; ++q)
            if (readStatus(array, q) == Connected)
                out.push_back({sinkGroups[k].groupId, q});
    }
    return StrmRes_Success;
}

PortStatuses* Patcher::getStreamModelStatuses(std::uint16_t sourceGroupId, std::uint16_t sourcePort,
                                              std::uint16_t sinkGroupId)
{
    if (!model)
        return nullptr;
    // A group id in no table becomes -1 here, which statuses() turns into null.
    return statuses(findGroup(sourceGroups, sourceGroupId), sourcePort, findGroup(sinkGroups, sinkGroupId));
}

// Patchers on both sides build port names from ids alone, so any change of the format must apply
// to all of them. Type 0, group 27, port 2 as a sink gives MIDI_Voice_2_Snk. An unknown type or
// group id gives an empty string.
std::string Patcher::makeStreamPortName(unsigned int type, std::uint16_t groupId, std::uint16_t port,
                                        bool isSink)
{
    const char* typeName = tableName(StreamTypeNameTable, type);
    const char* groupName = tableName(GroupNameTable, groupId);
    if (!typeName || !groupName)
        return {};
    std::string name = typeName;
    name += '_';
    name += groupName;
    name += '_';
    name += std::to_string(port);
    name += '_';
    name += StreamPortKindNameTable[isSink ? 1 : 0];
    // This null becomes part of the string and counts in its size, while readers of c_str() stop
    // in front of it.
    name += '\0';
    return name;
}

} // namespace StrmSrv
