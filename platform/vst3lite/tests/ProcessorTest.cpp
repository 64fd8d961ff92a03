/*
 * Checks the containers that carry parameter changes and events between a host and a processor.
 * Each test fills a container through the concrete class as a host would, then reads it back, in
 * places through the interface pointer a processor is given. The parameter tests cover point
 * order, lookup by id and what survives a clear; the event test covers the fields of a note.
 * Containers are made with new and given up with release, so a test that stops at a failed ASSERT
 * leaves its container behind.
 */
#include <gtest/gtest.h>

#include "vst3lite/Processor.h"

namespace processor_test
{

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// Indexes count from 0, so of two points the second is read with index 1, and index 2 is already
// out of range.
TEST(ParameterChangesTest, QueueOfTwoPointsGivesTheSecondByIndexOne)
{
    auto* changes = new ParameterChanges;
    int32 index = -1;
    IParamValueQueue* queue = changes->addParameterData(50012000, index);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(index, 0);
    int32 pointIndex = -1;
    ASSERT_EQ(queue->addPoint(0, 0.25, pointIndex), kResultOk);
    ASSERT_EQ(queue->addPoint(64, 0.5, pointIndex), kResultOk);
    EXPECT_EQ(pointIndex, 1);

    // Only interface calls are used from here on, so the test also shows that the data can be
    // reached without the concrete class.
    IParameterChanges* seen = changes; // as a processor sees it
    ASSERT_EQ(seen->getParameterCount(), 1);
    IParamValueQueue* read = seen->getParameterData(0);
    EXPECT_EQ(read->getParameterId(), 50012000u);
    ASSERT_EQ(read->getPointCount(), 2);
    int32 offset = -1;
    ParamValue value = -1;
    ASSERT_EQ(read->getPoint(1, offset, value), kResultOk);
    EXPECT_EQ(offset, 64);
    EXPECT_EQ(value, 0.5);
    // Both outputs go back to -1, a value neither stored point has, so the checks below can tell
    // that a refused getPoint wrote nothing to them.
    offset = -1;
    value = -1;
    EXPECT_EQ(read->getPoint(2, offset, value), kResultFalse);
    EXPECT_EQ(read->getPoint(-1, offset, value), kResultFalse);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(seen->getParameterData(1), nullptr);
    changes->release();
}

TEST(ParameterChangesTest, PointsStayOrderedAndTheSameIdSharesItsQueue)
{
    auto* changes = new ParameterChanges;
    int32 index = -1;
    IParamValueQueue* queue = changes->addParameterData(7, index);
    int32 pointIndex = -1;
    queue->addPoint(100, 0.9, pointIndex);
    // Added later but with the smaller offset, this point must be sorted in front of the one at
    // 100, so the index answered is 0 and not 1.
    queue->addPoint(10, 0.1, pointIndex);
    EXPECT_EQ(pointIndex, 0);
    queue->addPoint(10, 0.2, pointIndex); // same offset: replaced
    EXPECT_EQ(queue->getPointCount(), 2);
    int32 offset = 0;
    ParamValue value = 0;
    queue->getPoint(0, offset, value);
    EXPECT_EQ(offset, 10);
    EXPECT_EQ(value, 0.2);

    IParamValueQueue* second = changes->addParameterData(8, index);
    EXPECT_EQ(second, changes->getParameterData(1));
    EXPECT_EQ(index, 1);
    // Asking again for id 7 must find the queue made first and set index back from 1 to 0, without
    // raising the count of 2.
    EXPECT_EQ(changes->addParameterData(7, index), queue);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(changes->getParameterCount(), 2);
    changes->release();
}

// A host clears its containers between blocks: the next block sees only its own parameters and points,
// through queues kept from before.
TEST(ParameterChangesTest, AfterClearTheNextBlockSeesOnlyItsOwnQueuesAndPoints)
{
    auto* changes = new ParameterChanges;
    int32 index = -1;
    int32 pointIndex = -1;
    IParamValueQueue* first = changes->addParameterData(7, index);
    first->addPoint(0, 0.1, pointIndex);
    first->addPoint(64, 0.2, pointIndex);
    // The second queue gets a point of its own, so that a point left over from this block would
    // show up when that slot is used again below.
    changes->addParameterData(8, index)->addPoint(5, 0.3, pointIndex);

    changes->clear();
    EXPECT_EQ(changes->getParameterCount(), 0);
    EXPECT_EQ(changes->getParameterData(0), nullptr);
    IParamValueQueue* reused = changes->addParameterData(9, index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(reused, first) << "the queue is kept";
    EXPECT_EQ(reused->getParameterId(), 9u);
    EXPECT_EQ(reused->getPointCount(), 0);
    reused->addPoint(32, 0.7, pointIndex);
    EXPECT_EQ(pointIndex, 0);
    EXPECT_EQ(changes->addParameterData(9, index), reused);
    EXPECT_EQ(changes->getParameterCount(), 1);
    EXPECT_EQ(changes->getParameterData(1), nullptr) << "the second queue of the block before is not in use";
    // Id 7 belonged to the first queue before the clear. That queue now carries id 9, so 7 must
    // get the second slot, with index 1 and no points; a lookup that still matched old ids would
    // fail here.
    IParamValueQueue* fresh = changes->addParameterData(7, index);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(fresh->getParameterId(), 7u);
    EXPECT_EQ(fresh->getPointCount(), 0);
    changes->release();

    auto* events = new EventList;
    Event e{};
    events->addEvent(e);
    events->clear();
    EXPECT_EQ(events->getEventCount(), 0);
    // After clear an index that was valid before must be refused, even if the storage behind it is
    // kept.
    EXPECT_EQ(events->getEvent(0, e), kResultFalse);
    events->release();
}

TEST(EventListTest, CarriesANoteOnWithItsFields)
{
    auto* list = new EventList;
    Event noteOn{};
    noteOn.busIndex = 0;
    noteOn.sampleOffset = 12;
    noteOn.type = Event::kNoteOnEvent;
    noteOn.noteOn.channel = 2;
    noteOn.noteOn.pitch = 60;
    noteOn.noteOn.velocity = 0.4f;
    noteOn.noteOn.noteId = -1;
    ASSERT_EQ(list->addEvent(noteOn), kResultOk);
    Event noteOff{};
    noteOff.type = Event::kNoteOffEvent;
    noteOff.noteOff.channel = 2;
    noteOff.noteOff.pitch = 60;
    ASSERT_EQ(list->addEvent(noteOff), kResultOk);

    IEventList* seen = list;
    ASSERT_EQ(seen->getEventCount(), 2);
    Event e{};
    ASSERT_EQ(seen->getEvent(0, e), kResultOk);
    // The plain numbers 0 and 1 pin the values of the event types, which a check against the
    // enumerators would not do.
    EXPECT_EQ(e.type, 0);
    EXPECT_EQ(e.sampleOffset, 12);
    EXPECT_EQ(e.noteOn.channel, 2);
    EXPECT_EQ(e.noteOn.pitch, 60);
    EXPECT_FLOAT_EQ(e.noteOn.velocity, 0.4f);
    EXPECT_EQ(e.noteOn.noteId, -1);
    ASSERT_EQ(seen->getEvent(1, e), kResultOk);
    EXPECT_EQ(e.type, 1);
    EXPECT_EQ(seen->getEvent(2, e), kResultFalse);
    list->release();
}

} // namespace
} // namespace processor_test
