/*
 * Holds the connection statuses as a tree of source groups, source ports and one status array per
 * sink group, whose elements stand for the sink ports. Every branch has the same shape, fixed at
 * construction, so a status is found by indices alone. Lookups return null when out of range, and
 * a value streamed into a node is passed down to all statuses below it. The root builds the whole
 * tree before it starts as server or client.
 */
#include "strmsrv/StreamModel.h"

#include <string>

namespace StrmSrv
{

// Children are added in creation order, so a child's id is its index in the owning vector.

namespace stream_model
{

// Children go last first, before the node's own destructor runs.
template <class Child> void destroyLastFirst(std::vector<std::unique_ptr<Child>>& children)
{
    // Popping one by one fixes the order of destruction, which the vector's own destructor does
    // not promise.
    while (!children.empty())
        children.pop_back();
}

} // namespace stream_model
using stream_model::destroyLastFirst;

// --- PortStatuses ---

PortStatuses::PortStatuses(ModelSrv::ModelPart* parent, std::uint16_t count)
    : ModelSrv::ModelLeaves<unsigned char, 0>(parent, nullptr)
{
    // This count bounds setAll() and also the loops and range checks of the patcher.
    elementCount = count;
}

PortStatuses::~PortStatuses() = default;

void PortStatuses::setAll(const unsigned char& value)
{
    for (unsigned short i = 0; i < elementCount; ++i)
        (void)set(value, i, false);
}

// Writes one status per line, as a name for 0 and 1.
unsigned int PortStatuses::toStringChild(std::ostringstream& stream, void* element, unsigned short)
{
    const unsigned char value = *static_cast<const unsigned char*>(element);
    if (value < 2)
        stream << portStatusNames[value];
    else
        // Not written by the stream service; kept readable for a person, refused when read back.
        stream << static_cast<unsigned int>(value);
    stream << '\n';
    return ModelSrv::ModelRes_Success;
}

// Reads one word and accepts just the two status names. On a missing or unknown word the element
// keeps its old value.
unsigned int PortStatuses::fromStringChild(std::istringstream& stream, void* element, unsigned short)
{
    std::string word;
    if (!(stream >> word))
        return ModelSrv::ModelRes_OutOfRange;
    for (unsigned char value = 0; value < 2; ++value)
    {
        if (word == portStatusNames[value])
        {
            *static_cast<unsigned char*>(element) = value;
            return ModelSrv::ModelRes_Success;
        }
    }
    return ModelSrv::ModelRes_OutOfRange;
}

// --- SrcPort ---

SrcPort::SrcPort(ModelSrv::ModelPart* parent, std::uint16_t sinkGroups, std::uint16_t sinkPorts)
    : ModelSrv::ModelNode(parent, nullptr), arrayCount(sinkGroups)
{
    arrays.reserve(sinkGroups);
    // Each array gets the same number of sink ports, whichever sink group it stands for.
    for (std::uint16_t k = 0; k < sinkGroups; ++k)
        arrays.push_back(std::make_unique<PortStatuses>(this, sinkPorts));
}

SrcPort::~SrcPort()
{
    destroyLastFirst(arrays);
}

PortStatuses* SrcPort::operator[](std::uint16_t id)
{
    return id < arrays.size() ? arrays[id].get() : nullptr;
}

// Goes through set() for each element below this port, so the cost grows with sink groups times
// sink ports.
SrcPort& SrcPort::operator<<(const unsigned char& value)
{
    for (auto& array : arrays)
        array->setAll(value);
    return *this;
}

// --- SrcGrp ---

SrcGrp::SrcGrp(ModelSrv::ModelPart* parent, std::uint16_t sourcePorts, std::uint16_t sinkGroups,
               std::uint16_t sinkPorts)
    : ModelSrv::ModelNode(parent, nullptr), portCount(sourcePorts)
{
    ports.reserve(sourcePorts);
    for (std::uint16_t p = 0; p < sourcePorts; ++p)
        ports.push_back(std::make_unique<SrcPort>(this, sinkGroups, sinkPorts));
}

SrcGrp::~SrcGrp()
{
    destroyLastFirst(ports);
}

SrcPort* SrcGrp::operator[](std::uint16_t id)
{
    return id < ports.size() ? ports[id].get() : nullptr;
}

SrcGrp& SrcGrp::operator<<(const unsigned char& value)
{
    for (auto& port : ports)
        *port << value;
    return *this;
}

// --- StreamModel ---

StreamModel::StreamModel(EvtSrv::EventPortManager* manager, unsigned int type, std::uint16_t sourceGroups,
                         std::uint16_t sourcePorts, std::uint16_t sinkGroups, std::uint16_t sinkPorts,
                         bool server)
    : ModelSrv::ModelRoot(manager), groupCount(sourceGroups)
{
    groups.reserve(sourceGroups);
    // With 2 source groups, 16 source ports and 3 sink groups this creates 2 x 16 x 3 = 96 status
    // arrays.
    for (std::uint16_t s = 0; s < sourceGroups; ++s)
        groups.push_back(std::make_unique<SrcGrp>(this, sourcePorts, sinkGroups, sinkPorts));

    const char* name = tableName(StreamModelNameTable, type);
    if (server)
    {
        // A constructor cannot return a code, so the outcome of the start is kept in startResult.
        startResult = startAsServer(name, false, nullptr);
        // No connection and no subscriber yet: the walk only clears the images.
        *this << 0;
    }
    else
    {
        // No clearing here, unlike on the server: a client must not overwrite statuses that the
        // server holds.
        startResult = startAsClient(name, CachePeriod_Stop, EvtSrv::ConBehave_Void);
    }
}

StreamModel::~StreamModel()
{
    (void)stop(true);
    // The groups go after the model has been stopped, so the tree is still whole while stop()
    // runs.
    destroyLastFirst(groups);
}

SrcGrp* StreamModel::operator[](std::uint16_t id)
{
    return id < groups.size() ? groups[id].get() : nullptr;
}

StreamModel& StreamModel::operator<<(const unsigned char& value)
{
    for (auto& group : groups)
        *group << value;
    return *this;
}

PortStatuses* StreamModel::getStatuses(std::uint16_t sourceGroup, std::uint16_t sourcePort,
                                       std::uint16_t sinkGroup)
{
    // Each step tests the one before, so an index out of range at any level ends in null instead
    // of a bad access.
    SrcGrp* group = (*this)[sourceGroup];
    SrcPort* port = group ? (*group)[sourcePort] : nullptr;
    return port ? (*port)[sinkGroup] : nullptr;
}

} // namespace StrmSrv
