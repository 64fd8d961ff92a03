#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

#include "krvsyssrv_export.h"
#include "modelsrv/ModelLeaves.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelRoot.h"
#include "strmsrv/StrmResult.h"

namespace EvtSrv
{
class EventPortManager;
}

namespace StrmSrv
{

// PortStatuses: the connection statuses from one source port to the ports of one sink group, one u8 per
// sink port: 0 disconnected, 1 connected. The text form writes a status as the word "disconnect" or
// "connect" on a line of its own and reads those words back; any other word is refused.
class KRVSYSSRV_EXPORT PortStatuses : public ModelSrv::ModelLeaves<unsigned char, 0>
{
public:
    static constexpr const char* portStatusNames[] = {"disconnect", "connect"};

    PortStatuses(ModelSrv::ModelPart* parent, std::uint16_t count);
    ~PortStatuses() override;

    // Every element set to the value, each stored and announced on its own.
    void setAll(const unsigned char& value);

    unsigned int toStringChild(std::ostringstream& stream, void* element, unsigned short index) override;
    unsigned int fromStringChild(std::istringstream& stream, void* element, unsigned short index) override;
};

// SrcPort: one source port of a source group; its children are the status arrays towards each sink group,
// its ids the sink groups' indexes.
class KRVSYSSRV_EXPORT SrcPort : public ModelSrv::ModelNode
{
public:
    SrcPort(ModelSrv::ModelPart* parent, std::uint16_t sinkGroups, std::uint16_t sinkPorts);
    ~SrcPort() override;

    virtual PortStatuses* operator[](std::uint16_t id);
    SrcPort& operator<<(const unsigned char& value);

    std::uint16_t getArrayCount() const { return arrayCount; }

private:
    std::uint16_t arrayCount;
    std::vector<std::unique_ptr<PortStatuses>> arrays;
};

// SrcGrp: one source group; its children are its source ports, by port number.
class KRVSYSSRV_EXPORT SrcGrp : public ModelSrv::ModelNode
{
public:
    SrcGrp(ModelSrv::ModelPart* parent, std::uint16_t sourcePorts, std::uint16_t sinkGroups,
           std::uint16_t sinkPorts);
    ~SrcGrp() override;

    virtual SrcPort* operator[](std::uint16_t id);
    SrcGrp& operator<<(const unsigned char& value);

    std::uint16_t getPortCount() const { return portCount; }

private:
    std::uint16_t portCount;
    std::vector<std::unique_ptr<SrcPort>> ports;
};

// StreamModel: the shared table of stream connections of one stream type.
//
// Element [s][p][k][q] is the status of the connection from port p of source group s to port q of sink
// group k. Every source group has P ports and every status array Q elements, P and Q being the largest
// port counts among the source and the sink groups; no part has a name, ids (creation indexes) address
// them. The patcher that owns the group tables serves the model under StreamModelNameTable[type] (a new
// server holds no connection); other patchers mirror it as clients. Each node owns its children.
//
// Threads: as every model root: no lock, used by the thread that dispatches its events.
class KRVSYSSRV_EXPORT StreamModel : public ModelSrv::ModelRoot
{
public:
    StreamModel(EvtSrv::EventPortManager* manager, unsigned int type, std::uint16_t sourceGroups,
                std::uint16_t sourcePorts, std::uint16_t sinkGroups, std::uint16_t sinkPorts, bool server);
    ~StreamModel() override;

    virtual SrcGrp* operator[](std::uint16_t id);
    StreamModel& operator<<(const unsigned char& value);

    // The status array [s][p][k], or null when the tree has no such part.
    PortStatuses* getStatuses(std::uint16_t sourceGroup, std::uint16_t sourcePort, std::uint16_t sinkGroup);

    std::uint16_t getGroupCount() const { return groupCount; }
    // The result of starting the root as server or client.
    unsigned int getStartResult() const { return startResult; }

private:
    std::uint16_t groupCount;
    std::vector<std::unique_ptr<SrcGrp>> groups;
    unsigned int startResult = ModelSrv::ModelRes_Void;
};

} // namespace StrmSrv
