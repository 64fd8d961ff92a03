// Model events into a server root and into a client root, as a peer would send them. Input: byte 0
// chooses the root (bit 0: client) and the sender (bits 1-2: its peer, a stranger, none), byte 1
// the event type, byte 2 the payload's byte-order mark; the rest is the payload after the header.
// Seeds are the events the roots' own request and notice builders write.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "evtsrv/MemoryPool.h"
#include "modelsrv/ModelCodec.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelLeaves.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelNodeVector.h"
#include "modelsrv/ModelRoot.h"

using namespace ModelSrv;
using EvtSrv::MemoryHolder;

namespace
{

// FuzzRoot is the small model tree used for server and client alike, and Port is the bare peer
// that joins a server or poses as one. seeds() runs real exchanges against a recording Port, which
// stores events in the fuzzer's own input layout. A run builds a fresh manager, a server root, a
// joined peer and a client root, in that order because the later ones connect to the server by
// name. It then hands one event straight to the chosen root's receiveMain and checks that both
// trees are still whole.
class FuzzRoot : public ModelRoot
{
public:
    explicit FuzzRoot(EvtSrv::EventPortManager* m) : ModelRoot(m) {}
    ModelLeaf<unsigned char> level{this, "level"};               // 0
    ModelNode group{this, "group"};                              // 1
    ModelLeaves<unsigned short, 4> steps{&group, "steps"};       // 1 0
    ModelNodeVector<ModelLeaf<unsigned int>> list{this, "list"}; // 2
    ModelLeafString<16> name{this, "name"};                      // 3
};

// A plain port: as a client it joins a root; as a server it records what a client root sends.
class Port : public EvtSrv::EventPort
{
public:
    Port(EvtSrv::EventPortManager* manager, const char* portName) : EvtSrv::EventPort(manager), name(portName)
    {
    }
    // finish runs here, while name, events and the receiveMain override still exist; in the base
    // destructor they would already be gone.
    ~Port() override { finish(); }
    unsigned int join(const char* server)
    {
        // The join request is a 16-bit 0 followed by a 32-bit cache period, in that order; what
        // the server puts in reply is not looked at.
        MemoryHolder request(64);
        (void)Codec::putU16(request, 0);
        (void)Codec::putU32(request, ModelRoot::CachePeriod_Stop);
        MemoryHolder reply(64);
        return connect(server, name.c_str(), &request, &reply, EvtSrv::ConBehave_Void);
    }
    unsigned int receiveMain(const char*, unsigned int type, MemoryHolder* payload, MemoryHolder*) override
    {
        // An event without a payload is answered but not recorded, since there is no byte-order
        // mark or body to store.
        if (payload)
        {
            // Same layout as the input: target, type, mark, then the bytes after the holder's
            // header, so a recording can be replayed as it is. The type is cut to its low 8 bits.
            TarnlowFuzz::Bytes event{target, static_cast<unsigned char>(type), payload->getByteOrderMark()};
            event.insert(event.end(), payload->getBuffer() + MemoryHolder::HeaderSize,
                         payload->getBuffer() + payload->getUsedSize());
            events.push_back(event);
        }
        return ModelRes_Success;
    }
    std::string name;
    unsigned char target = 0; // what a recorded event is aimed at, as input byte 0
    std::vector<TarnlowFuzz::Bytes> events;
};

TarnlowFuzz::Seeds seeds()
{
    std::vector<TarnlowFuzz::Bytes> events;
    {
        // Requests of a client root, recorded by a stand-in server.
        EvtSrv::EventPortManager manager(EvtSrv::ConBehave_Default);
        // Takes the name Model_Fuzz in the server's place, so the client's requests arrive here
        // and are recorded, and each is answered with success and an untouched reply.
        Port recorder(&manager, "Model_Fuzz");
        (void)recorder.makePublic("Model_Fuzz");
        FuzzRoot source(&manager);
        (void)source.startAsLocalServer("Model_Source", true);
        (void)source.list.increaseChild();
        (void)source.name.setText("Strings", false);
        FuzzRoot client(&manager);
        (void)client.startAsClient("Model_Fuzz", ModelRoot::CachePeriod_Stop, EvtSrv::ConBehave_Void);
        unsigned char level = 42;
        unsigned short steps[4] = {1, 2, 3, 4};
        (void)client.setToServer(&client.level, &level, ModelPartIndex_All, false);
        (void)client.setToServer(&client.steps, steps, ModelPartIndex_All, true);
        (void)client.subscribeToServer(&client.level,
                                       SubscribeBehave_CheckUpdate | SubscribeBehave_NotifyComplete, &level,
                                       ModelPartIndex_All);
        (void)client.requestUpdateToServer(&client.level, ModelPartIndex_All, true, &level);
        unsigned short id = 0;
        unsigned long offset = 0;
        (void)client.increaseToServer(&client.list, id, offset);
        (void)client.decreaseToServer(&client.list, 0);
        // The same source tree is sent in two forms, binary here and as text below, so the seeds
        // cover both deserialize requests.
        MemoryHolder tree(256);
        (void)source.serialize(tree, ModelPartIndex_All);
        (void)client.deserializeToServer(&client, tree, ModelPartIndex_All, false);
        std::ostringstream text;
        (void)source.serialize(text, ModelPartIndex_All);
        (void)client.deserializeToServer(&client, std::istringstream(text.str()), ModelPartIndex_All, false);
        (void)client.deserializeToServer(&client.level, &level, 1, ModelPartIndex_All, false);
        (void)client.requestDeserializeFromServer(&client.group, ModelPartIndex_All, false);
        std::vector<unsigned short> ids;
        (void)client.getChildIdsFromServer(&client.group, ids);
        (void)client.getMemorySizeFromServer(&client, ModelPartIndex_All);
        std::vector<std::string> names;
        (void)client.getChildNamesFromServer(&client, names);
        void* raw = nullptr;
        unsigned int size = 0;
        (void)client.serializeFromServer(&client.steps, raw, size, ModelPartIndex_All);
        // raw belongs to the caller after serializeFromServer; it starts null, and free accepts
        // null if no image came back.
        std::free(raw);
        // Stopped before the copy, so whatever the client sends while leaving is in the recording
        // too.
        client.stop(true);
        events.insert(events.end(), recorder.events.begin(), recorder.events.end());
    }
    {
        // Notices of a server root to a client.
        EvtSrv::EventPortManager manager(EvtSrv::ConBehave_Default);
        FuzzRoot server(&manager);
        (void)server.startAsServer("Model_Fuzz", true, EvtSrv::MemoryPool::HeapMemory());
        (void)server.list.increaseChild();
        Port client(&manager, "peer");
        // Set before join, because receiveMain stamps target into each event as it arrives; 1 aims
        // the notices at the client root with Model_Fuzz as sender.
        client.target = 1;
        (void)client.join("Model_Fuzz");
        (void)server.level.addSubscriber(1);
        (void)server.level.set(7, false);
        (void)server.list.increaseChild();
        (void)server.list.decreaseChild(0);
        (void)server.level.sendEvent(&server, ModelRoot::EvtTyp_Model_Initialize);
        events.insert(events.end(), client.events.begin(), client.events.end());
    }
    TarnlowFuzz::Seeds out;
    for (std::size_t i = 0; i < events.size(); ++i)
        out.push_back({"event" + std::to_string(i), events[i]});
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TarnlowFuzz::quietServices();
    TarnlowFuzz::writeSeedsIfAsked(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The three selector bytes must be present; the payload itself may be empty.
    if (size < 3)
        return 0;
    EvtSrv::EventPortManager manager(EvtSrv::ConBehave_Default);
    FuzzRoot server(&manager);
    (void)server.startAsServer("Model_Fuzz", true, EvtSrv::MemoryPool::HeapMemory());
    (void)server.level.set(10, false);
    (void)server.list.increaseChild();
    (void)server.list.increaseChild();
    Port peer(&manager, "peer");
    (void)peer.join("Model_Fuzz");
    FuzzRoot client(&manager);
    (void)client.startAsClient("Model_Fuzz", ModelRoot::CachePeriod_Stop, EvtSrv::ConBehave_Void);

    const bool toClient = (data[0] & 1) != 0;
    // Byte 0 = 3 gives the client root and choice 1, the stranger; 0 gives the server root with
    // peer as sender. Choices 2 and 3 both mean no sender name, and the bits above these are
    // ignored.
    const unsigned int senderChoice = (data[0] >> 1) & 3;
    const char* sender = senderChoice == 0   ? (toClient ? "Model_Fuzz" : "peer")
                         : senderChoice == 1 ? "stranger"
                                             : nullptr;
    MemoryHolder payload(data[2], static_cast<unsigned int>(size - 3));
    // Asks for room for the whole payload at the current position; without it the memcpy below has
    // nowhere to write, so the input is dropped.
    const unsigned int at = payload.currentOffset(static_cast<unsigned int>(size - 3));
    if (at == MemoryHolder::InvalidOffset)
        return 0;
    if (size > 3)
        std::memcpy(payload.getBuffer() + at, data + 3, size - 3);
    (void)payload.seek(MemoryHolder::HeaderSize, 0);
    MemoryHolder reply(64);
    FuzzRoot& target = toClient ? client : server;
    (void)target.receiveMain(sender, data[1], &payload, &reply);

    // Whatever arrived, every child of the server's vector has its image in the server's pool, and
    // both trees can be gathered whole.
    for (ModelPart* child : server.list.getChildren())
        if (!child->getMemory(ModelPartIndex_All))
            __builtin_trap();
    for (FuzzRoot* root : {&server, &client})
    {
        // Sized after the event, so the buffer fits the tree as the event left it when gatherImage
        // fills it.
        std::vector<unsigned char> image(root->getMemorySize(ModelPartIndex_All));
        (void)root->gatherImage(image.data(), ModelPartIndex_All);
    }
    client.stop(true);
    return 0;
}
