// Model events as a hostile peer would send them: each is answered with an error, and the model
// stays as it was to the byte, with no pool added to its chain.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ModelTestSupport.h"
#include "evtsrv/EvtResult.h"
#include "evtsrv/MemoryPool.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelNodeVector.h"
#include "modelsrv/ModelRoot.h"

namespace model_hostile_test
{

using namespace ModelSrvTest;
namespace
{

using namespace ModelSrv;

// A member's place here is the index that the rows below write in their paths. Moving or inserting
// a member would send their events to another part.
class HostileRoot : public ModelRoot
{
public:
    explicit HostileRoot(EvtSrv::EventPortManager* m) : ModelRoot(m) {}
    ModelLeaf<unsigned char> level{this, "level"};               // path 0
    ModelNodeVector<ModelLeaf<unsigned int>> list{this, "list"}; // path 1
    ModelLeafString<8> name{this, "name"};                       // path 2
};

// One item of a payload: its width in bytes (1, 2 or 4) and its value.
using Slot = std::pair<int, unsigned int>;

// One event and the answer it must get. Sender, type and payload are handed to the root as they
// stand, so a row can claim a sender that does not exist or a count that its payload does not back
// up.
struct HostileRow
{
    // Becomes part of the test's name, so it must be unique among the rows and made of letters and
    // digits only.
    const char* name;
    bool toClient;      // sent to the client root instead of the server root
    const char* sender; // the port name the event claims to come from
    unsigned int type;
    // Starts with the path, one 16-bit index per level, closed by kEnd. What follows depends on
    // the event type.
    std::vector<Slot> payload;
    unsigned int result;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of HostileRow.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const HostileRow& row, std::ostream* out)
{
    *out << row.name;
}

// What must not change: the whole image, the children of the vector, who subscribes, the pool chain.
struct State
{
    std::vector<unsigned char> image;
    std::vector<unsigned short> children;
    bool levelHasSubscribers;
    unsigned int pools;

    // Being defaulted, it compares any member added later without further code.
    bool operator==(const State&) const = default;
};

// Takes a copy of the state, so that a later change to the root cannot reach it. The gathering is
// checked with EXPECT because ASSERT cannot be used in a function that returns a value.
State stateOf(HostileRoot& root)
{
    State s;
    // gatherImage writes straight into the buffer, so the buffer must have the full size first.
    s.image.resize(root.getMemorySize(ModelPartIndex_All));
    EXPECT_TRUE(root.gatherImage(s.image.data(), ModelPartIndex_All));
    root.list.getChildIds(s.children);
    // A part can have no subscriber list at all, so a null pointer and an empty list both count as
    // no subscribers.
    s.levelHasSubscribers = root.level.getSubscribers() && !root.level.getSubscribers()->empty();
    s.pools = 0;
    // Memory taken for a refused child could leave the image and the ids as they were. A longer
    // chain of pools would still give it away.
    for (const EvtSrv::MemoryPool* p = root.getMemoryPool(); p; p = p->getExtension())
        ++s.pools;
    return s;
}

// Serves the table of rows and also the plain test at the end. That one has no row, so SetUp must
// not call GetParam.
class ModelHostileEvent : public ManagerFixture, public ::testing::WithParamInterface<HostileRow>
{
protected:
    // The server gets its value and children 0 and 1 before anybody connects, so the client root
    // starts as a mirror with two children. Rows aimed at the client depend on that.
    void SetUp() override
    {
        server = std::make_unique<HostileRoot>(&manager);
        ASSERT_EQ(server->startAsServer("Model_Hostile", true, EvtSrv::MemoryPool::HeapMemory()),
                  ModelRes_Success);
        ASSERT_EQ(server->level.set(10, false), ModelRes_Success);
        ASSERT_NE(server->list.increaseChild(), ModelPartId_Void);
        ASSERT_NE(server->list.increaseChild(), ModelPartId_Void);
        peer = std::make_unique<Peer>(&manager, "peer");
        ASSERT_EQ(peer->join("Model_Hostile", 0), ModelRes_Success);
        client = std::make_unique<HostileRoot>(&manager);
        ASSERT_EQ(client->startAsClient("Model_Hostile", ModelRoot::CachePeriod_Stop, EvtSrv::ConBehave_Void),
                  ModelRes_Success);
        ASSERT_EQ(client->list.getChildren().size(), 2u);
        // Joining brings events of its own. They are dropped last, so that whatever is found here
        // after a row was sent by that row.
        peer->events.clear();
    }
    void TearDown() override
    {
        // The two sides connected to the server go first, while the server and the manager still
        // exist.
        client.reset();
        peer.reset();
    }

    std::unique_ptr<HostileRoot> server;
    std::unique_ptr<Peer> peer;
    std::unique_ptr<HostileRoot> client;
};

// Builds the row's payload, hands it to the chosen root and compares the answer and the whole
// state with what was there before. The event goes straight into receiveMain, so no port has to
// exist under the sender's name.
TEST_P(ModelHostileEvent, IsAnsweredWithAnErrorAndChangesNothing)
{
    const HostileRow& row = GetParam();
    HostileRoot& target = row.toClient ? *client : *server;
    // Has to be taken before the event, and from the root that receives it, since the client and
    // the server keep separate images.
    const State before = stateOf(target);
    PayloadBuilder builder;
    for (const Slot& slot : row.payload)
    {
        // The width matters as much as the value: the reader takes the items one after another, so
        // one written too wide or too narrow would shift those behind it.
        if (slot.first == 1)
            builder.u8(static_cast<unsigned char>(slot.second));
        else if (slot.first == 2)
            builder.u16(static_cast<unsigned short>(slot.second));
        else
            builder.u32(slot.second);
    }
    MemoryHolder reply(64);
    unsigned int result = 0;
    {
        // The braces end the capture before the checks, so it covers this one call.
        ErrorCapture errors;
        result = target.receiveMain(row.sender, row.type, &builder.done(), &reply);
    }
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(stateOf(target), before);
    EXPECT_TRUE(peer->events.empty()) << "nothing was sent to the connected client";
}

// Closes a path. No child may have it as its id, which is why the row that offers it as a new
// child's id expects a refusal.
constexpr unsigned short kEnd = ModelPartId_Void;
constexpr unsigned int kUnknown = EvtSrv::EvtRes_UnknownError;

// The first row reads as path 1 (the list), end of path, child id 7, offset 0xF0000000. A payload
// that begins with kEnd has an empty path and means the root itself. The expected answers fall
// into three groups: kUnknown for a wrong role or sender, ModelRes_StructureFailed for a path, an
// id or a raw or string count that does not fit, and ModelRes_OutOfRange for the text count and
// the offsets. A new row should break one rule only, or its answer no longer tells which check
// refused it.
INSTANTIATE_TEST_SUITE_P(
    Events, ModelHostileEvent,
    ::testing::Values(
        // Events of the client's role, sent to the server by its own client.
        HostileRow{"IncreaseToClientAtTheServer",
                   false,
                   "peer",
                   ModelRoot::EvtTyp_Model_IncreaseToClient,
                   {{2, 1}, {2, kEnd}, {2, 7}, {4, 0xF0000000u}},
                   kUnknown},
        HostileRow{"DecreaseToClientAtTheServer",
                   false,
                   "peer",
                   ModelRoot::EvtTyp_Model_DecreaseToClient,
                   {{2, 1}, {2, kEnd}, {2, 0}},
                   kUnknown},
        HostileRow{"UpdateAtTheServer",
                   false,
                   "peer",
                   ModelRoot::EvtTyp_Model_Update,
                   {{2, 0}, {2, kEnd}, {2, ModelPartIndex_All}, {1, 99}},
                   kUnknown},
        // A port that is not a client of the server.
        HostileRow{"SetFromAStranger",
                   false,
                   "stranger",
                   ModelRoot::EvtTyp_Model_Set,
                   {{2, 0}, {2, kEnd}, {2, ModelPartIndex_All}, {1, 1}, {1, 77}},
                   kUnknown},
        HostileRow{"SubscribeFromAStranger",
                   false,
                   "stranger",
                   ModelRoot::EvtTyp_Model_Subscribe,
                   {{2, 0}, {2, kEnd}, {1, SubscribeBehave_Void}},
                   kUnknown},
        HostileRow{"IncreaseToServerFromAStranger",
                   false,
                   "stranger",
                   ModelRoot::EvtTyp_Model_IncreaseToServer,
                   {{2, 1}, {2, kEnd}},
                   kUnknown},
        HostileRow{"EventWithoutASender",
                   false,
                   nullptr,
                   ModelRoot::EvtTyp_Model_Set,
                   {{2, 0}, {2, kEnd}, {2, ModelPartIndex_All}, {1, 1}, {1, 77}},
                   kUnknown},
        // Counts and paths that do not fit.
        HostileRow{"TextCountPastThePayload",
                   false,
                   "peer",
                   ModelRoot::EvtTyp_Model_Set,
                   {{2, 2}, {2, kEnd}, {2, ModelPartIndex_All}, {1, 1}, {4, 0xFFFFFFF0u}},
                   ModelRes_OutOfRange},
        HostileRow{"RawCountPastThePayload",
                   false,
                   "peer",
                   ModelRoot::EvtTyp_Model_DeserializeFromMemory,
                   {{2, 0}, {2, kEnd}, {4, 0x7FFFFFFFu}, {2, ModelPartIndex_All}, {1, 1}, {1, 5}},
                   ModelRes_StructureFailed},
        HostileRow{"StringCountPastThePayload",
                   false,
                   "peer",
                   ModelRoot::EvtTyp_Model_DeserializeFromString,
                   {{2, kEnd}, {2, ModelPartIndex_All}, {1, 1}, {4, 0xFFFFFF00u}},
                   ModelRes_StructureFailed},
        HostileRow{"PathPastTheTree",
                   false,
                   "peer",
                   ModelRoot::EvtTyp_Model_Set,
                   {{2, 5}, {2, kEnd}, {2, ModelPartIndex_All}, {1, 1}, {1, 7}},
                   ModelRes_StructureFailed},
        HostileRow{"PathIntoAVectorChildThatIsNot",
                   false,
                   "peer",
                   ModelRoot::EvtTyp_Model_DecreaseToServer,
                   {{2, 1}, {2, 9}, {2, kEnd}, {2, 0}},
                   ModelRes_StructureFailed},
        // Offsets a server names to its client.
        HostileRow{"HugeOffsetToTheClient",
                   true,
                   "Model_Hostile",
                   ModelRoot::EvtTyp_Model_IncreaseToClient,
                   {{2, 1}, {2, kEnd}, {2, 7}, {4, 0xF0000000u}},
                   ModelRes_OutOfRange},
        HostileRow{"OffsetAtTheEndOfTheClientsBlock",
                   true,
                   "Model_Hostile",
                   ModelRoot::EvtTyp_Model_IncreaseToClient,
                   {{2, 1}, {2, kEnd}, {2, 7}, {4, 4090}},
                   ModelRes_OutOfRange},
        HostileRow{"ChildIdThatEndsAPath",
                   true,
                   "Model_Hostile",
                   ModelRoot::EvtTyp_Model_IncreaseToClient,
                   {{2, 1}, {2, kEnd}, {2, kEnd}, {4, 0xFFFFFFFFu}},
                   ModelRes_StructureFailed},
        HostileRow{"IncreaseToClientFromAStranger",
                   true,
                   "stranger",
                   ModelRoot::EvtTyp_Model_IncreaseToClient,
                   {{2, 1}, {2, kEnd}, {2, 7}, {4, 0xFFFFFFFFu}},
                   kUnknown},
        // An event of the server's role sent to a client.
        HostileRow{"SetAtTheClient",
                   true,
                   "Model_Hostile",
                   ModelRoot::EvtTyp_Model_Set,
                   {{2, 0}, {2, kEnd}, {2, ModelPartIndex_All}, {1, 1}, {1, 77}},
                   kUnknown}),
    [](const ::testing::TestParamInfo<HostileRow>& info) { return std::string(info.param.name); });

// The same events from the right peers do their work, so the refusals above are the checks at work.
TEST_F(ModelHostileEvent, TheSameEventsFromTheRightPeersAreHandled)
{
    PayloadBuilder set;
    // Item for item the payload of the SetFromAStranger row. Only the sender differs, so the
    // sender is what decides between refusal and success.
    set.u16(0).u16(kEnd).u16(ModelPartIndex_All).u8(1).u8(77);
    EXPECT_EQ(server->receiveMain("peer", ModelRoot::EvtTyp_Model_Set, &set.done(), nullptr),
              ModelRes_Success);
    // SetUp stored 10, so reading 77 shows that the event got through to the value and not just
    // that it was answered with success.
    unsigned char level = 0;
    server->level.get(level, false);
    EXPECT_EQ(level, 77);

    PayloadBuilder increase;
    // The payload of the IncreaseToClientFromAStranger row, now from the server's name. The offset
    // 0xFFFFFFFF is accepted where 0xF0000000 is out of range for the same id, so it is not
    // treated as an ordinary position in the block.
    increase.u16(1).u16(kEnd).u16(7).u32(0xFFFFFFFFu);
    EXPECT_EQ(client->receiveMain("Model_Hostile", ModelRoot::EvtTyp_Model_IncreaseToClient, &increase.done(),
                                  nullptr),
              ModelRes_Success);
    // The client had children 0 and 1 and now has 7: it takes the id it is told and does not
    // number the child itself.
    EXPECT_NE(client->list[7], nullptr);
}

} // namespace

} // namespace model_hostile_test
