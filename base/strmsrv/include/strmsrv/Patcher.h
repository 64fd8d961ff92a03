#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "evtsrv/EventPort.h"
#include "krvsyssrv_export.h"
#include "modelsrv/ModelUpdater.h"
#include "strmsrv/StrmResult.h"

namespace StrmSrv
{

class PortStatuses;
class StreamModel;
class StreamPort;

// Patcher: the patch bay of one stream type (MIDI, audio or video).
//
// Stream ports are grouped into source groups and sink groups, each known by a 16-bit group id that also
// selects its name. The server patcher of a type is built with the tables of every source and sink group:
// it serves the stream model of the type (the shared connection statuses) and is public as the type's
// patcher port. Every other patcher of the type is a client: it connects to the patcher port, takes the
// group tables from the connection reply and shares the model (the served root itself in the same process,
// else a client mirror). A group's index in its table is its index in the model.
//
// Any patcher may set a status to connected or disconnected. The patcher that holds the source ports of a
// group follows their statuses: when one changes it connects the source port as a client to the sink port,
// which is public under its stream-port name, or disconnects it. Patchers tell the server patcher about the
// groups and ports they register (the notify hooks, for derived server patchers).
//
// Ownership: the patcher owns its group records, and the ports of a group registered with ownsPorts. It
// releases its model when destroyed. Threads: no lock; a status change can run another patcher's updater
// of the same process inside the set that made it.
class KRVSYSSRV_EXPORT Patcher : public EvtSrv::EventPort
{
public:
    // Notices to the server patcher.
    static constexpr unsigned int EvtTyp_Stream_Add_Group = 0;
    static constexpr unsigned int EvtTyp_Stream_Add_Port = 1;
    static constexpr unsigned int EvtTyp_Stream_Remove_Group = 2;

    // In the group tables: a group id and its port count. In connection lists: a group id and a port
    // number. In the subscription list: a group id and the kind in the low byte (1 sink, 0 source).
    struct _PortInfo
    {
        std::uint16_t groupId;
        std::uint16_t port;
        bool operator==(const _PortInfo&) const = default;
    };

    // One group registered with this patcher.
    struct GroupInfo
    {
        bool isSink;
        std::uint16_t groupId;
        std::vector<StreamPort*> ports; // in port-number order
        std::vector<std::string> names; // the stream-port name of each port, same order
        bool ownsPorts;
    };

    // Hears the statuses this patcher follows and carries out the connections.
    class KRVSYSSRV_EXPORT PatcherUpdater : public ModelSrv::ModelUpdater<unsigned char>
    {
    public:
        explicit PatcherUpdater(Patcher* patcher) : patcher(patcher) {}
        void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short sinkPort) override;
        using ModelSrv::ModelUpdater<unsigned char>::update;

    private:
        Patcher* patcher;
    };

    // The server patcher: takes the two tables over (the caller's lists come back empty).
    Patcher(EvtSrv::EventPortManager* manager, unsigned int type, std::vector<_PortInfo>& sources,
            std::vector<_PortInfo>& sinks);
    // A client patcher: without a reachable patcher port it stays without model and tables.
    Patcher(EvtSrv::EventPortManager* manager, unsigned int type);
    ~Patcher() override;

    unsigned int receiveMain(const char* senderName, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* returnHolder) override;
    unsigned int receiveConnection(const char* clientName, EvtSrv::MemoryHolder* payload,
                                   EvtSrv::MemoryHolder* returnHolder) override;

    // Hooks of the server patcher: a group or a port was registered, a group removed (here: nothing).
    virtual void notifyAddGroup(bool isSink, std::uint16_t groupId, std::uint16_t portCount);
    virtual void notifyAddPort(bool isSink, std::uint16_t groupId, std::uint16_t portCount);
    virtual void notifyRemoveGroup(bool isSink, std::uint16_t groupId);
    // A followed status became connected or disconnected: the local source port connects or disconnects.
    virtual void notifyConnect(std::uint16_t sourceGroupId, std::uint16_t sourcePort,
                               std::uint16_t sinkGroupId, std::uint16_t sinkPort);
    virtual void notifyDisconnect(std::uint16_t sourceGroupId, std::uint16_t sourcePort,
                                  std::uint16_t sinkGroupId, std::uint16_t sinkPort);

    // Registers a local group (an earlier one of the same kind and id goes first). Sink ports are made
    // public under their names; source ports are followed.
    unsigned int addGroup(bool isSink, std::uint16_t groupId, const std::vector<StreamPort*>& ports,
                          bool ownsPorts);
    unsigned int addPort(bool isSink, std::uint16_t groupId, StreamPort* port);
    // Removes one local group, or every local group with groupId 0; connections towards a removed sink
    // group and from a removed source group are set to disconnected.
    unsigned int removeGroup(bool isSink, std::uint16_t groupId);
    unsigned int subscribeGroup(bool isSink, std::uint16_t groupId);
    unsigned int unsubscribeGroup(bool isSink, std::uint16_t groupId);

    unsigned int connect(std::uint16_t sourceGroupId, std::uint16_t sourcePort, std::uint16_t sinkGroupId,
                         std::uint16_t sinkPort);
    unsigned int disconnect(std::uint16_t sourceGroupId, std::uint16_t sourcePort, std::uint16_t sinkGroupId,
                            std::uint16_t sinkPort);
    bool isConnected(std::uint16_t sourceGroupId, std::uint16_t sourcePort, std::uint16_t sinkGroupId,
                     std::uint16_t sinkPort);
    using EvtSrv::EventPort::connect;
    using EvtSrv::EventPort::disconnect;

    // Appends every source port connected to the sink port / every sink port the source port reaches.
    unsigned int getConnectSourcePorts(std::uint16_t sinkGroupId, std::uint16_t sinkPort,
                                       std::vector<_PortInfo>& out);
    unsigned int getConnectSinkPorts(std::uint16_t sourceGroupId, std::uint16_t sourcePort,
                                     std::vector<_PortInfo>& out);
    PortStatuses* getStreamModelStatuses(std::uint16_t sourceGroupId, std::uint16_t sourcePort,
                                         std::uint16_t sinkGroupId);

    // StreamTypeNameTable[type] "_" GroupNameTable[groupId] "_" port "_" "Snk" or "Src", followed by one
    // NUL character that is part of the string (MIDI_Part_Common_3_Snk). Empty for a type or a group id
    // that has no name.
    static std::string makeStreamPortName(unsigned int type, std::uint16_t groupId, std::uint16_t port,
                                          bool isSink);

    StreamModel* getModel() const { return model; }
    bool ownsTheModel() const { return ownsModel; }
    unsigned int getStreamType() const { return streamType; }
    const std::vector<_PortInfo>& getSourceGroups() const { return sourceGroups; }
    const std::vector<_PortInfo>& getSinkGroups() const { return sinkGroups; }
    const std::vector<_PortInfo>& getSubscriptions() const { return subscriptions; }
    const std::list<std::unique_ptr<GroupInfo>>& getGroups() const { return groups; }

private:
    // Index of the first entry with the id, or -1.
    static int findGroup(const std::vector<_PortInfo>& table, std::uint16_t groupId);
    static std::uint16_t largestPortCount(const std::vector<_PortInfo>& table);
    GroupInfo* findLocalGroup(bool isSink, std::uint16_t groupId);
    PortStatuses* statuses(int sourceIndex, unsigned int sourcePort, int sinkIndex);
    unsigned char readStatus(PortStatuses* array, std::uint16_t sinkPort);
    unsigned int writeStatus(PortStatuses* array, std::uint16_t sinkPort, unsigned char value);
    // Follows (or stops following) the statuses of source port p of source group s towards every sink group.
    void followSourcePort(int sourceIndex, unsigned int sourcePort, bool follow);
    void followGroup(bool isSink, int index, bool follow);
    // Sets to 0 every status from port p of source group s that reads 1.
    void clearSourcePort(int sourceIndex, unsigned int sourcePort);
    // Sets to 0 every status towards sink group k that reads 1.
    void clearSinkGroup(int sinkIndex);
    unsigned int notice(unsigned int type, bool isSink, std::uint16_t groupId, std::uint16_t portCount,
                        bool withCount);
    void flushModel();

    StreamModel* model = nullptr;
    bool ownsModel = false;
    unsigned int streamType;
    std::vector<_PortInfo> sourceGroups;
    std::vector<_PortInfo> sinkGroups;
    PatcherUpdater updater{this};
    std::vector<_PortInfo> subscriptions;
    std::list<std::unique_ptr<GroupInfo>> groups;
};

} // namespace StrmSrv
