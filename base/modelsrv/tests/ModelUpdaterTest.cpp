/*
 * Exercises how updaters attached to model parts are subscribed, told of stores and events, and
 * deleted again. Each test starts a root on the fixture's manager, attaches updaters that write
 * into logs held by the fixture, stores values or sends events, then compares the logs. The
 * boolean given to subscribe decides whether the updater is handed the present contents at once or
 * hears later stores only. The first group covers single leaves, small arrays and the initialize
 * event; the later ones cover updaters that name the leaves they want, and lists that change while
 * they are being walked.
 */
#include <functional>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "evtsrv/MemoryPool.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelLeaves.h"
#include "modelsrv/ModelRoot.h"

namespace model_updater_test
{

using namespace ModelSrvTest;
namespace
{

using namespace ModelSrv;

class UpdaterRoot : public ModelRoot
{
public:
    explicit UpdaterRoot(EvtSrv::EventPortManager* m) : ModelRoot(m) {}
    ModelLeaf<unsigned short> value{this, "value"};
    ModelLeaves<unsigned char, 2> pair{this, "pair"};
};

class ModelUpdaterTest : public ManagerFixture
{
protected:
    // Stores 1234 before any updater exists, so a delivering subscribe has a known value to hand
    // over and no log holds an entry from the setup.
    void SetUp() override
    {
        root = std::make_unique<UpdaterRoot>(&manager);
        ASSERT_EQ(root->startAsLocalServer("Model_Updaters", false), ModelRes_Success);
        root->value.set(1234, false);
    }
    std::unique_ptr<UpdaterRoot> root;
    UpdaterLog first, second;
};

// A single leaf reports ModelPartIndex_All as its index, not 0. The second subscribe delivers to
// the newcomer alone and does not enter SubscriberId_Server a second time: the part has one
// in-process subscriber however many updaters it holds.
TEST_F(ModelUpdaterTest, FirstDeliveringSubscribeHearsTheValueOnceAndSubscribesThePart)
{
    EXPECT_EQ(root->value.subscribe(new RecordingUpdater<unsigned short>(first), true), ModelRes_Success);
    EXPECT_EQ(first.updates, (std::vector<Heard>{{1234, ModelPartIndex_All}}));
    ASSERT_NE(root->value.getSubscribers(), nullptr);
    EXPECT_EQ(*root->value.getSubscribers(), std::vector<unsigned short>{SubscriberId_Server});

    EXPECT_EQ(root->value.subscribe(new RecordingUpdater<unsigned short>(second), true), ModelRes_Success);
    EXPECT_EQ(second.updates.size(), 1u);
    EXPECT_EQ(first.updates.size(), 1u);
    EXPECT_EQ(*root->value.getSubscribers(), std::vector<unsigned short>{SubscriberId_Server});
    EXPECT_EQ(root->value.getUpdaterSum(), 2u);

    root->value.set(99, false);
    EXPECT_EQ(first.updates.back(), (Heard{99, ModelPartIndex_All}));
    EXPECT_EQ(second.updates.back(), (Heard{99, ModelPartIndex_All}));
}

TEST_F(ModelUpdaterTest, ArrayDeliversEveryElementWithItsIndex)
{
    // Both stores come before the subscribe, so the two log entries can only stem from the
    // delivery: one update per element, each with its own index.
    root->pair.set(4, 0, false);
    root->pair.set(5, 1, false);
    root->pair.subscribe(new RecordingUpdater<unsigned char>(first), true);
    EXPECT_EQ(first.updates, (std::vector<Heard>{{4, 0}, {5, 1}}));
}

TEST_F(ModelUpdaterTest, UnsubscribeDeletesOneOrAllAndTheLastOneUnsubscribesThePart)
{
    // The two updaters write to separate logs, so the destroyed counts tell which of them was
    // deleted.
    auto* kept = new RecordingUpdater<unsigned short>(first);
    auto* dropped = new RecordingUpdater<unsigned short>(second);
    root->value.subscribe(kept, true);
    root->value.subscribe(dropped, true);
    EXPECT_EQ(root->value.unsubscribe(dropped, true), ModelRes_Success);
    EXPECT_EQ(second.destroyed, 1);
    EXPECT_EQ(root->value.getUpdaterSum(), 1u);
    EXPECT_EQ(root->value.unsubscribe(dropped, true), ModelRes_Success); // not in the list any more

    // This one shares a log with the kept updater, so removing all of them must bring
    // first.destroyed to 2.
    root->value.subscribe(new RecordingUpdater<unsigned short>(first), false);
    // A null updater stands for the whole list. Once it is empty, the part's subscriber list is
    // empty too, but getSubscribers() still answers a list rather than null.
    EXPECT_EQ(root->value.unsubscribe(nullptr, true), ModelRes_Success);
    EXPECT_EQ(first.destroyed, 2);
    EXPECT_EQ(root->value.getUpdaterSum(), 0u);
    EXPECT_TRUE(root->value.getSubscribers()->empty());
    // On a server root the part is never marked as being unsubscribed.
    EXPECT_EQ(root->value.getStatus() & ModelPartStatus_InProcessUnsubscribe, 0);
}

TEST_F(ModelUpdaterTest, InitializeEventReachesEveryUpdater)
{
    root->value.subscribe(new RecordingUpdater<unsigned short>(first), false);
    root->value.subscribe(new RecordingUpdater<unsigned short>(second), false);
    EXPECT_EQ(root->value.handleEvent(ModelRoot::EvtTyp_Model_Initialize), ModelRes_Success);
    EXPECT_EQ(first.initializes, 1);
    EXPECT_EQ(second.initializes, 1);
    // An update event handed in this way is answered with ModelRes_DoNothing and must not count as
    // an initialize.
    EXPECT_EQ(root->value.handleEvent(ModelRoot::EvtTyp_Model_Update), ModelRes_DoNothing);
    EXPECT_EQ(first.initializes, 1);

    // Through the part's event routing: only the in-process subscriber, so no client is told.
    EXPECT_EQ(root->value.sendEvent(root.get(), ModelRoot::EvtTyp_Model_Initialize), ModelRes_Success);
    EXPECT_EQ(first.initializes, 2);
}

// Initialize goes from a server to its clients: it reaches a client's updaters, and a server does
// not take it from a client.
TEST_F(ModelUpdaterTest, InitializeEventFromTheServerReachesTheClientsUpdaters)
{
    UpdaterRoot server(&manager);
    ASSERT_EQ(server.startAsServer("Model_UpdaterServer", false, EvtSrv::MemoryPool::HeapMemory()),
              ModelRes_Success);
    UpdaterRoot client(&manager);
    ASSERT_EQ(
        client.startAsClient("Model_UpdaterServer", ModelRoot::CachePeriod_Stop, EvtSrv::ConBehave_Void),
        ModelRes_Success);
    client.value.subscribe(new RecordingUpdater<unsigned short>(first), false);
    // Subscribing an updater on the client has made the client a subscriber of the server's part.
    // Without that, the event sent next would have nobody to reach.
    ASSERT_TRUE(server.value.hasSubscriber(1));
    EXPECT_EQ(server.value.sendEvent(&server, ModelRoot::EvtTyp_Model_Initialize), ModelRes_Success);
    EXPECT_EQ(first.initializes, 1);

    // Subscribed only after the server has sent its own event, so this log starts at zero and
    // would show an initialize only if the peer's were accepted.
    server.value.subscribe(new RecordingUpdater<unsigned short>(second), false);
    Peer peer(&manager, "peer");
    ASSERT_EQ(peer.join("Model_UpdaterServer", 0), ModelRes_Success);
    PayloadBuilder p;
    p.u16(0).u16(ModelPartId_Void);
    ErrorCapture errors;
    EXPECT_EQ(
        peer.sendServerPort(ModelRoot::EvtTyp_Model_Initialize, &p.done(), nullptr, EvtSrv::EvtBehave_Void),
        EvtSrv::EvtRes_UnknownError);
    EXPECT_EQ(second.initializes, 0);
    client.stop(true);
}

TEST_F(ModelUpdaterTest, DestroyingThePartDeletesItsUpdaters)
{
    {
        // The leaf has no root or parent. The inner block ends its life before the count is
        // checked, so both deletions must come from its destructor.
        ModelLeaf<unsigned char> leaf(nullptr, "short-lived");
        leaf.subscribe(new RecordingUpdater<unsigned char>(first), false);
        leaf.subscribe(new RecordingUpdater<unsigned char>(first), false);
    }
    EXPECT_EQ(first.destroyed, 2);
}

// --- updaters that name their leaves ---

// A recording updater that reacts to the given leaves only.
template <class T> class ChoosyUpdater : public RecordingUpdater<T>
{
public:
    ChoosyUpdater(UpdaterLog& l, std::initializer_list<unsigned short> leaves)
        : RecordingUpdater<T>(l), named(leaves)
    {
    }
    // Hands out the address of a member, so the set is valid only as long as the updater itself
    // lives.
    const LeafSet* reactsTo() const override { return &named; }

private:
    LeafSet named;
};

// Seventy leaves: the named sets span more than one word.
class RowRoot : public ModelRoot
{
public:
    explicit RowRoot(EvtSrv::EventPortManager* m) : ModelRoot(m) {}
    ModelLeaves<unsigned char, 70> row{this, "row"};
};

class ChoosyUpdaterTest : public ManagerFixture
{
protected:
    void SetUp() override
    {
        root = std::make_unique<RowRoot>(&manager);
        ASSERT_EQ(root->startAsLocalServer("Model_ChoosyUpdaters", false), ModelRes_Success);
    }
    // Takes the index first, while set() takes the value first. A failed assertion here ends only
    // this helper; the test goes on.
    void write(unsigned short index, unsigned char value)
    {
        ASSERT_EQ(root->row.set(value, index, false), ModelRes_Success);
    }
    std::unique_ptr<RowRoot> root;
    UpdaterLog every, named, zero;
};

TEST_F(ChoosyUpdaterTest, AnUpdaterHearsOnlyTheLeavesItNamesAndOneThatNamesNoneHearsAll)
{
    root->row.subscribe(new RecordingUpdater<unsigned char>(every), false);
    // Leaves 1 and 65 lie 64 apart, as do 0 and 64, so they share a bit position in different
    // words of a set. The store to 64 must therefore not reach the updater that names 0, and 65
    // must be heard by its own name.
    root->row.subscribe(new ChoosyUpdater<unsigned char>(named, {1, 65}), false);
    root->row.subscribe(new ChoosyUpdater<unsigned char>(zero, {0}), false);
    write(0, 10);
    write(1, 11);
    write(64, 12);
    write(65, 13);
    write(69, 14);
    EXPECT_EQ(every.updates, (std::vector<Heard>{{10, 0}, {11, 1}, {12, 64}, {13, 65}, {14, 69}}));
    EXPECT_EQ(named.updates, (std::vector<Heard>{{11, 1}, {13, 65}}));
    EXPECT_EQ(zero.updates, (std::vector<Heard>{{10, 0}}));
}

TEST_F(ChoosyUpdaterTest, AWholeArrayAnnouncementTellsEachUpdaterItsLeavesInIndexOrder)
{
    // Named in descending order on purpose: the updates must still come as 1, then 65.
    root->row.subscribe(new ChoosyUpdater<unsigned char>(named, {65, 1}), false);
    root->row.subscribe(new RecordingUpdater<unsigned char>(every), false);
    unsigned char image[70];
    // Leaf i gets 100 + i, so a value gives away its leaf: 101 for leaf 1, 165 for leaf 65, and
    // 169 for the last, which still fits an unsigned char.
    for (unsigned char i = 0; i < 70; ++i)
        image[i] = static_cast<unsigned char>(100 + i);
    EXPECT_EQ(root->row.update(image, ModelPartIndex_All), ModelRes_Success);
    EXPECT_EQ(named.updates, (std::vector<Heard>{{101, 1}, {165, 65}}));
    ASSERT_EQ(every.updates.size(), 70u);
    EXPECT_EQ(every.updates.back(), (Heard{169, 69}));
}

TEST_F(ChoosyUpdaterTest, ADeliveringSubscribeHandsOverTheNamedLeavesOnly)
{
    write(1, 7);
    write(66, 8);
    root->row.subscribe(new ChoosyUpdater<unsigned char>(named, {1, 66}), true);
    EXPECT_EQ(named.updates, (std::vector<Heard>{{7, 1}, {8, 66}}));
}

TEST_F(ChoosyUpdaterTest, UnsubscribingOneUpdaterLeavesTheOthersTheirOwnLeaves)
{
    // Stands first in the list, so removing it moves the other two up by one. Each must keep its
    // own leaves after the move: one hears both stores, the other only leaf 1.
    auto* first = new ChoosyUpdater<unsigned char>(zero, {0});
    root->row.subscribe(first, false);
    root->row.subscribe(new RecordingUpdater<unsigned char>(every), false);
    root->row.subscribe(new ChoosyUpdater<unsigned char>(named, {1}), false);
    ASSERT_EQ(root->row.unsubscribe(first, true), ModelRes_Success);
    write(0, 20);
    write(1, 21);
    EXPECT_TRUE(zero.updates.empty());
    EXPECT_EQ(every.updates, (std::vector<Heard>{{20, 0}, {21, 1}}));
    EXPECT_EQ(named.updates, (std::vector<Heard>{{21, 1}}));

    // Every updater gone, then a new one: it starts a fresh list.
    ASSERT_EQ(root->row.unsubscribe(nullptr, true), ModelRes_Success);
    // The newcomer takes the first place, last held by an updater that heard every leaf. If
    // anything of that were left over, it would also log 30 from leaf 0.
    root->row.subscribe(new ChoosyUpdater<unsigned char>(zero, {1}), false);
    write(0, 30);
    write(1, 31);
    EXPECT_EQ(zero.updates, (std::vector<Heard>{{31, 1}}));
}

// --- a crowded list: the walk by each leaf's hearing word ---

// Logs its tag for every leaf it hears; may act on the list once, on its first update.
class TaggedUpdater : public ModelUpdater<unsigned char>
{
public:
    // With no leaves given, reactsTo() answers null, which means every leaf; an empty set is never
    // handed out.
    TaggedUpdater(std::vector<int>& log, int tag, std::initializer_list<unsigned short> leaves = {})
        : log_(log), tag_(tag), named_(leaves), every_(leaves.size() == 0)
    {
    }
    const LeafSet* reactsTo() const override { return every_ ? nullptr : &named_; }
    void update(ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        (void)part, (void)value, (void)index;
        // Logged before the action runs, so the tag of an updater added by that action comes after
        // this one.
        log_.push_back(tag_);
        if (onFirst)
        {
            // The action is taken out and the member cleared before the call, so it runs once even
            // if it causes another update here. The explicit null is needed because a moved-from
            // std::function is left in an unspecified state.
            auto act = std::move(onFirst);
            onFirst = nullptr;
            act();
        }
    }
    std::function<void()> onFirst;

private:
    // Shared by all updaters of a test, so the order of the tags is the order in which they were
    // told.
    std::vector<int>& log_;
    int tag_;
    LeafSet named_;
    bool every_;
};

class CrowdedListTest : public ChoosyUpdaterTest
{
protected:
    // Seven updaters 0 to 6; 1 names leaf 0, 4 names leaves 0 and 65, the others hear every leaf.
    void SetUp() override
    {
        // The test framework calls only the most derived SetUp, so the root that the loop below
        // subscribes to has to be made by this call.
        ChoosyUpdaterTest::SetUp();
        for (int tag = 0; tag < 7; ++tag)
        {
            auto* u = tag == 1   ? new TaggedUpdater(log, tag, {0})
                      : tag == 4 ? new TaggedUpdater(log, tag, {0, 65})
                                 : new TaggedUpdater(log, tag);
            // The position in this vector equals the tag. The pointers do not own: the part
            // deletes an updater that is unsubscribed, and its entry must not be used afterwards.
            tagged.push_back(u);
            root->row.subscribe(u, false);
        }
    }
    // Clears the log first, so the answer holds only the tags told of this one store.
    std::vector<int> heardFor(unsigned short index, unsigned char value)
    {
        log.clear();
        write(index, value);
        return log;
    }
    std::vector<int> log;
    std::vector<TaggedUpdater*> tagged;
};

TEST_F(CrowdedListTest, EachLeafReachesTheUpdatersThatHearItInSubscriptionOrder)
{
    // No set names leaf 3, so 1 and 4 drop out. Leaf 0 is named by both and reaches all seven;
    // leaf 65 is named by 4 only, so just 1 is missing.
    EXPECT_EQ(heardFor(3, 1), (std::vector<int>{0, 2, 3, 5, 6}));
    EXPECT_EQ(heardFor(0, 1), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(heardFor(65, 1), (std::vector<int>{0, 2, 3, 4, 5, 6}));
    EXPECT_EQ(heardFor(69, 1), (std::vector<int>{0, 2, 3, 5, 6}));
}

TEST_F(CrowdedListTest, AnUpdaterChangingTheListMidWalkLeavesTheRestToTheChangedList)
{
    // 2 unsubscribes 5: 5 is not told.
    tagged[2]->onFirst = [this] { (void)root->row.unsubscribe(tagged[5], true); };
    EXPECT_EQ(heardFor(3, 1), (std::vector<int>{0, 2, 3, 6}));
    // The same result again shows that the removal lasts and that the action did not run a second
    // time.
    EXPECT_EQ(heardFor(3, 2), (std::vector<int>{0, 2, 3, 6}));

    // 3 subscribes a newcomer that hears every leaf: it is told of the same store at the end.
    tagged[3]->onFirst = [this] { root->row.subscribe(new TaggedUpdater(log, 7), false); };
    EXPECT_EQ(heardFor(3, 3), (std::vector<int>{0, 2, 3, 6, 7}));
    // The newcomer is now an ordinary last entry: leaf 0 reaches 1 and 4 as well, and only the
    // removed 5 is missing.
    EXPECT_EQ(heardFor(0, 3), (std::vector<int>{0, 1, 2, 3, 4, 6, 7}));
}

TEST_F(CrowdedListTest, AnUpdaterDroppingAnEarlierOneGoesOnFromItsOwnPositionInTheShorterList)
{
    // 2 unsubscribes 0: the list shifts and the walk goes on at position 3 of it, which is 4 (deaf to
    // leaf 3), so 3 is passed over for this store, as the plain walk passes it.
    tagged[2]->onFirst = [this] { (void)root->row.unsubscribe(tagged[0], true); };
    EXPECT_EQ(heardFor(3, 1), (std::vector<int>{0, 2, 5, 6}));
    // Passing over 3 lasted for that one store. The next walk starts at the head of the shorter
    // list and reaches 3 again.
    EXPECT_EQ(heardFor(3, 2), (std::vector<int>{2, 3, 5, 6}));
}

} // namespace

} // namespace model_updater_test
