/*
 * Tests the pointer collections and the links between broadcasters and listeners. A collection
 * holds plain pointers in order and destroys objects only when a removal asks for it, which the
 * tests follow through a counter raised by each test pane's destructor. A broadcaster and a
 * listener each record the other, so adding, removing or destroying either side has to update
 * both. Separate flags on the two sides silence delivery without breaking the link.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "effectframework/JBroadcaster.h"
#include "effectframework/JCollections.h"

namespace collections_broadcaster_test
{

using testing::ElementsAre;
using testing::Pair;

// A pane that counts its destruction.
class CountedPane : public JPane
{
public:
    // In destroyed(destroyed) the outer name is the member and the inner one the parameter, so the
    // reference binds to the caller's counter.
    CountedPane(long tag, int& destroyed) : JPane(nullptr), destroyed(destroyed) { SetTag(tag); }
    ~CountedPane() override { ++destroyed; }

private:
    // A reference, so the count can still be read after the pane is gone. The counter must outlive
    // the pane, which is why the tests declare it first.
    int& destroyed;
};

// Lists the tags in collection order, so that one comparison checks both content and order.
std::vector<long> Tags(const JTemplatePaneCollection<JPane>& c)
{
    std::vector<long> tags;
    for (long i = 0; i < c.GetNumObjects(); ++i)
        tags.push_back(c.GetObjectByIndex(i)->GetTag());
    return tags;
}

TEST(ObjectCollection, RefusesNullAndDuplicatesAndKeepsOrderOnRemoval)
{
    int destroyed = 0;
    // These panes live on the stack, so every removal below must pass false; a removal that
    // destroys would delete objects not made with new.
    CountedPane a(1, destroyed), b(2, destroyed), c(3, destroyed);
    JTemplatePaneCollection<JPane> list;
    EXPECT_TRUE(list.AddObject(&a));
    EXPECT_FALSE(list.AddObject(&a));
    EXPECT_FALSE(list.AddObject(nullptr));
    EXPECT_TRUE(list.AddObject(&b));
    EXPECT_TRUE(list.AddObject(&c));
    EXPECT_EQ(list.GetNumObjects(), 3);

    EXPECT_TRUE(list.RemoveObject(&b, false));
    EXPECT_FALSE(list.RemoveObject(&b, false));
    EXPECT_THAT(Tags(list), ElementsAre(1, 3));
    // Removing the middle entry closes the gap: c moves from index 2 to index 1, and index 2 is
    // then out of range.
    EXPECT_EQ(list.GetObjectIndex(&c), 1);
    EXPECT_EQ(list.GetObjectIndex(&b), -1);
    EXPECT_EQ(list.GetObjectIndex(nullptr), -1);
    EXPECT_EQ(list.GetObjectByIndex(-1), nullptr);
    EXPECT_EQ(list.GetObjectByIndex(2), nullptr);
    EXPECT_EQ(list[1u], &c);
    EXPECT_EQ(destroyed, 0);
}

TEST(ObjectCollection, DestroysOnlyWhenARemovalAsks)
{
    int destroyed = 0;
    {
        JTemplatePaneCollection<JPane> kept;
        kept.AddObject(new CountedPane(1, destroyed));
        kept.AddObject(new CountedPane(2, destroyed));
        // The pointers are kept because RemoveAllObjects(false) empties the list but leaves the
        // panes alive, to be added again below.
        JPane* first = kept.GetObjectByIndex(0);
        JPane* second = kept.GetObjectByIndex(1);
        kept.RemoveAllObjects(false);
        EXPECT_EQ(kept.GetNumObjects(), 0);
        EXPECT_EQ(destroyed, 0);

        kept.AddObject(first);
        kept.AddObject(second);
        kept.RemoveAllObjects(true);
        EXPECT_EQ(destroyed, 2);

        CountedPane* third = new CountedPane(3, destroyed);
        JTemplatePaneCollection<JPane>* gone = new JTemplatePaneCollection<JPane>;
        gone->AddObject(third);
        // The pane outlives its collection, so the test has to delete it itself.
        delete gone;
        EXPECT_EQ(destroyed, 2) << "a collection's destruction destroys none of its objects";
        delete third;
    }
    // Two panes from RemoveAllObjects(true) and one from the explicit delete; the end of the block
    // adds none.
    EXPECT_EQ(destroyed, 3);
}

TEST(ObjectCollection, SearchByTagStartsAtTheGivenIndex)
{
    int destroyed = 0;
    CountedPane a(7, destroyed), b(7, destroyed), c(4, destroyed), d(7, destroyed);
    JTemplatePaneCollection<JPane> list;
    for (JPane* p : {&a, &b, &c, &d})
        list.AddObject(p);
    EXPECT_EQ(list.GetObjectByTag(7, 0), &a);
    EXPECT_EQ(list.GetObjectByTag(7, 2), &d) << "entries 0 and 1 are skipped although tagged 7";
    EXPECT_EQ(list.GetObjectByTag(5, 0), nullptr);
    // A start index outside 0 to 3 finds nothing, although tag 7 is present: -1 is not raised to
    // 0, and 4 is one past the last entry.
    EXPECT_EQ(list.GetObjectByTag(7, -1), nullptr);
    EXPECT_EQ(list.GetObjectByTag(7, 4), nullptr);
}

TEST(ObjectCollection, SearchByResourceIdentifier)
{
    JTemplateBitmapCollection<JBitmap> bitmaps;
    JBitmap twelve(new effect_framework_test_support::RecordingBitmapImp(12, 1, 1));
    JBitmap thirteen(new effect_framework_test_support::RecordingBitmapImp(13, 1, 1));
    bitmaps.AddObject(&twelve);
    bitmaps.AddObject(&thirteen);
    EXPECT_EQ(bitmaps.GetObjectByID(13), &thirteen);
    EXPECT_EQ(bitmaps.GetObjectByID(14), nullptr);
}

// A listener that keeps what it was told.
class Recorder : public JListener
{
public:
    // Kept in order of arrival, so a message delivered twice would show as a second entry.
    std::vector<std::pair<long, float>> values;
    std::vector<long> messages;
    void ListenToValueChanged(long index, float value) override { values.emplace_back(index, value); }
    void ListenToMessage(long message, void*) override { messages.push_back(message); }
};

TEST(BroadcasterAndListener, EveryLinkIsHeldOnBothSides)
{
    JBroadcaster b;
    Recorder l;
    // One call makes the link on both sides. Repeating it from either side is refused, since a
    // second entry would deliver each value twice.
    EXPECT_TRUE(b.AddListener(&l));
    EXPECT_TRUE(l.HasBroadcaster(&b));
    EXPECT_FALSE(b.AddListener(&l));
    EXPECT_FALSE(l.AddBroadcaster(&b));
    EXPECT_FALSE(b.AddListener(nullptr));
    b.BroadcastValueChanged(3, 0.5f);
    EXPECT_THAT(l.values, ElementsAre(Pair(3, 0.5f))) << "the link is not duplicated";

    // Removing from the listener's side also clears the broadcaster's list, so a second removal
    // fails from both sides.
    EXPECT_TRUE(l.RemoveBroadcaster(&b));
    EXPECT_FALSE(b.HasListener(&l));
    EXPECT_FALSE(l.RemoveBroadcaster(&b));
    EXPECT_FALSE(b.RemoveListener(&l));
}

TEST(BroadcasterAndListener, SkipsListenersThatDoNotListenAndSendsNothingWhenOff)
{
    JBroadcaster b;
    Recorder first, second;
    b.AddListener(&first);
    b.AddListener(&second);
    // The listener stays linked but is passed over, for values and messages alike.
    second.SetListening(false);
    b.BroadcastValueChanged(1, 0.25f);
    b.BroadcastMessage(9, nullptr);
    EXPECT_THAT(first.values, ElementsAre(Pair(1, 0.25f)));
    EXPECT_THAT(first.messages, ElementsAre(9));
    EXPECT_TRUE(second.values.empty());

    b.SetBroadcasting(false);
    b.BroadcastValueChanged(2, 0.75f);
    b.BroadcastMessage(10, nullptr);
    // The sizes are still those from before the broadcaster was switched off, so neither call got
    // through.
    EXPECT_EQ(first.values.size(), 1u);
    EXPECT_EQ(first.messages.size(), 1u);
}

TEST(BroadcasterAndListener, DestroyingAListenerEmptiesTheListsOfItsThreeBroadcasters)
{
    JBroadcaster one, two, three;
    Recorder* l = new Recorder;
    // The links are made from the listener's side here, and the broadcasters must know them all
    // the same.
    for (JBroadcaster* b : {&one, &two, &three})
        l->AddBroadcaster(b);
    EXPECT_TRUE(one.HasListener(l));
    delete l;
    for (JBroadcaster* b : {&one, &two, &three})
        b->BroadcastValueChanged(0, 1.0f); // would reach the freed listener if a link were left
    // The lists remain usable after the listener has gone: a new one can be added and receives
    // values.
    Recorder fresh;
    EXPECT_TRUE(one.AddListener(&fresh));
    one.BroadcastValueChanged(4, 0.5f);
    EXPECT_THAT(fresh.values, ElementsAre(Pair(4, 0.5f)));
}

TEST(BroadcasterAndListener, DestroyingABroadcasterUnlinksItFromItsListeners)
{
    Recorder l;
    JBroadcaster* b = new JBroadcaster;
    b->AddListener(&l);
    // The listener must forget the broadcaster here, or it would keep a pointer to freed memory.
    // It then accepts another one as usual.
    delete b;
    JBroadcaster other;
    EXPECT_FALSE(l.HasBroadcaster(&other));
    EXPECT_TRUE(l.AddBroadcaster(&other));
}

TEST(BroadcasterAndListener, GuardsSwitchOffForABlockAndRestoreTheFlag)
{
    JBroadcaster b;
    Recorder l;
    b.AddListener(&l);
    {
        // With a second argument the guard sets the flag at once; the earlier value, true, returns
        // at the end of the block.
        JBroadcastingStateSt quiet(&b, false);
        b.BroadcastValueChanged(1, 0.5f);
    }
    EXPECT_TRUE(b.IsBroadcasting());
    EXPECT_TRUE(l.values.empty());

    b.SetBroadcasting(false);
    {
        // Without a second argument the guard only saves the flag, here false, and the block
        // changes it itself. Afterwards it is false again, so the guard restores what it found and
        // does not simply switch broadcasting on.
        JBroadcastingStateSt saved(&b);
        b.SetBroadcasting(true);
    }
    EXPECT_FALSE(b.IsBroadcasting()) << "the guard restores the flag it found";

    {
        // The listener's flag has a guard of the same kind, working on the receiving side.
        JListeningStateSt deaf(&l, false);
        EXPECT_FALSE(l.IsListening());
    }
    EXPECT_TRUE(l.IsListening());
}

} // namespace collections_broadcaster_test
