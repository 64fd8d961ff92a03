/*
 * Checks how numbers travel through a memory API: inside values are clipped to their range, leaves
 * are limited to their width, and index-used addresses show list positions instead of values. The
 * fixture maps one address of each sort, and the tests compare what the MAPI_ calls answer with
 * what the model tree holds. Further tests hold the background task inside its scan to see what
 * terminate() does then, and move values through the parameter record. The last part drives the
 * assistant directly with each kind of node and follows the reference count of the factory.
 */
#include <gtest/gtest.h>

#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "ModelServiceTestSupport.h"
#include "memapi/MemAPITask.h"

namespace values_test
{

using namespace modelservice_testing;

namespace
{

constexpr int kFailure = static_cast<int>(0x80000008u);

class ValuesTest : public ::testing::Test, public TreeFixture
{
protected:
    void SetUp() override
    {
        api.start();
        // The last three numbers give kOnline the range 0..2 with default 0, and kLevel below the
        // range 1..5 with default 1.
        addInsideValMap(&api, "kEditorState", "kOnline", 220, 4, 0, 0, 2, 0);
        addInsideValMap(&api, "kEditorState", "kLevel", 220, 5, 0, 1, 5, 1);
        addAssistantMap(&api, "kBlock", "kMode", 10, 2, 0, &tree->pitch, 2);
        // Turns the allowed values 10, 20, 30 of this parameter into the positions 0, 1, 2 for
        // callers of the API.
        addIndexUsedMap(&api, 10, 2, 0);
        addAssistantMap(&api, "kBlock", "kWide", 10, 3, 0, &tree->plain16, 1);
        addAssistantMap(&api, "kBlock", "kByte", 10, 4, 0, &tree->plain8, 3);
        addAssistantMap(&api, "kBlock", "kName", 10, 5, 0, &tree->name, 0);
    }
    void TearDown() override { api.stop(); }

    TestMemAPI api;
};

TEST_F(ValuesTest, AnInsideValueIsClippedStoredAndReportedOnlyWhenItChanges)
{
    int error = -1;
    EXPECT_EQ(api.MAPI_getIndParam(220, 4, 0, false, &error), 0);
    EXPECT_EQ(error, 0);

    // 5 is clipped to 2 and the call still succeeds; the value moves from 0 to 2, which makes one
    // report.
    EXPECT_EQ(api.MAPI_setIndParam(220, 4, 0, 5, 0xFFFFFFFFu, IMemAPI::ePostUpdate), 0);
    EXPECT_EQ(api.MAPI_getIndParam(220, 4, 0, false, nullptr), 2);
    EXPECT_EQ(api.insideReports, 1);

    // The value is already 2, so the report count stays at 1 even though an update is asked for.
    EXPECT_EQ(api.MAPI_setIndParam(220, 4, 0, 2, 0, IMemAPI::ePostUpdate), 0);
    EXPECT_EQ(api.insideReports, 1);

    // The default stays what was registered.
    EXPECT_EQ(api.MAPI_getIndParam(220, 4, 0, true, nullptr), 0);
    EXPECT_EQ(api.MAPI_getIndParamDefault(220, 4, 0, false, nullptr), 0);
    EXPECT_EQ(api.MAPI_getIndParamMin(220, 4, 0, nullptr), 0);
    EXPECT_EQ(api.MAPI_getIndParamMax(220, 4, 0, nullptr), 2);
}

TEST_F(ValuesTest, AValueBelowTheMinimumThatClipsToTheCurrentOneChangesNothing)
{
    // -7 is raised to the minimum 1, which kLevel already holds. The comparison with the current
    // value must therefore use the clipped number; comparing -7 with 1 would look like a change.
    EXPECT_EQ(api.MAPI_setIndParam(220, 5, 0, -7, 0, IMemAPI::ePostNone), 0);
    EXPECT_EQ(api.MAPI_getIndParam(220, 5, 0, false, nullptr), 1);
    EXPECT_EQ(api.insideReports, 0);
}

TEST_F(ValuesTest, AnIndexUsedLeafIsSeenAsPositionsInItsList)
{
    // Written straight into the model as the value 30, which the API then reports as position 2.
    ASSERT_EQ(tree->pitch.set(30, 2, false), ModelSrv::ModelRes_Success);
    int error = -1;
    EXPECT_EQ(api.MAPI_getIndParam(10, 2, 0, false, &error), 2);
    EXPECT_EQ(error, 0);

    // Position 1 is translated on the way in, so the model must hold 20 and not 1.
    EXPECT_EQ(api.MAPI_setIndParam(10, 2, 0, 1, 0, IMemAPI::ePostUpdate), 0);
    unsigned char stored = 0;
    tree->pitch.get(stored, 2, false);
    EXPECT_EQ(stored, 20);

    // The range is given in positions as well: 0..2, not 10..30.
    EXPECT_EQ(api.MAPI_getIndParamMin(10, 2, 0, &error), 0);
    EXPECT_EQ(api.MAPI_getIndParamMax(10, 2, 0, &error), 2);
    EXPECT_EQ(error, 0);
    // Initial 20 is the second allowed value.
    EXPECT_EQ(api.MAPI_getIndParamDefault(10, 2, 0, false, &error), 1);
    EXPECT_EQ(api.MAPI_getIndParam(10, 2, 0, true, nullptr), 1);

    // The direct read skips the translation and gives the stored value 20 where the normal read
    // gives 1.
    int raw = -1;
    EXPECT_EQ(api.MAPI_getIndParamDirectMemAPI(raw, 10, 2, 0), 0);
    EXPECT_EQ(raw, 20);
}

TEST_F(ValuesTest, AnUnmappedAddressFailsAndChangesNothing)
{
    EXPECT_EQ(api.MAPI_setIndParam(11, 0, 0, 3, 0, IMemAPI::ePostUpdate), kFailure);
    // The getters answer 0 for an unmapped address, which could also be a real value, so only the
    // error tells the two apart. It is set back to 0 before each call to show that each one writes
    // it.
    int error = 0;
    EXPECT_EQ(api.MAPI_getIndParam(11, 0, 0, false, &error), 0);
    EXPECT_EQ(error, kFailure);
    error = 0;
    EXPECT_EQ(api.MAPI_getIndParamDefault(11, 0, 0, false, &error), 0);
    EXPECT_EQ(error, kFailure);
    error = 0;
    EXPECT_EQ(api.MAPI_getIndParamMin(11, 0, 0, &error), 0);
    EXPECT_EQ(error, kFailure);
    error = 0;
    EXPECT_EQ(api.MAPI_getIndParamMax(11, 0, 0, &error), 0);
    EXPECT_EQ(error, kFailure);
    int raw = 1234;
    EXPECT_EQ(api.MAPI_getIndParamDirectMemAPI(raw, 11, 0, 0), kFailure);
    EXPECT_EQ(raw, 1234);
}

TEST_F(ValuesTest, WritesAreLimitedToTheLeafsWidth)
{
    // The write saturates instead of wrapping: cutting 300 to 8 bits would give 44, and cutting
    // 70000 to 16 bits would give 4464.
    EXPECT_EQ(api.MAPI_setIndParam(10, 4, 0, 300, 0, IMemAPI::ePostUpdate), 0);
    EXPECT_EQ(api.MAPI_getIndParam(10, 4, 0, false, nullptr), 255);
    EXPECT_EQ(api.MAPI_setIndParam(10, 3, 0, 70000, 0, IMemAPI::ePostUpdate), 0);
    EXPECT_EQ(api.MAPI_getIndParam(10, 3, 0, false, nullptr), 65535);
}

TEST_F(ValuesTest, ASecondTaskRequestAnswersTheSameRunningTask)
{
    int error = -1;
    MemAPITask* first = api.MAPI_memApiTaskObject(&error);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(api.MAPI_memApiTaskObject(nullptr), first);
    EXPECT_TRUE(first->isRunning());
}

// A memory API whose background task can be held inside its scan, where it reads the display flags.
class HeldTaskMemAPI : public TestMemAPI
{
public:
    // While a hold is on, the calling thread announces itself through m_inside and then sleeps
    // until hold(false). The wait gives m_gate up, so the test thread can still call hold() and
    // waitInside(). This applies to whichever thread calls it: reading the flags on the test
    // thread during a hold would block the test for good.
    unsigned int MAPI_lcdFlags(int* error) const override
    {
        {
            std::unique_lock lock(m_gate);
            if (m_hold)
            {
                m_inside = true;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return !m_hold; });
            }
        }
        // Called after the inner block has released m_gate, so the base class never runs under it.
        return TestMemAPI::MAPI_lcdFlags(error);
    }
    void hold(bool on)
    {
        std::lock_guard lock(m_gate);
        m_hold = on;
        m_changed.notify_all();
    }
    // Answers false if no caller arrived within 10 s. m_inside is not set back, so this is
    // meaningful only for the first hold of an object.
    bool waitInside()
    {
        std::unique_lock lock(m_gate);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_inside; });
    }
    using TestMemAPI::isTerminated;

private:
    mutable std::mutex m_gate;
    mutable std::condition_variable m_changed;
    bool m_hold = false;           // guarded by m_gate
    mutable bool m_inside = false; // guarded by m_gate
};

class TaskAtTerminate : public ::testing::Test, public TreeFixture
{
protected:
    void SetUp() override
    {
        api.start();
        addAssistantMap(&api, "kBlock", "kByte", 10, 4, 0, &tree->plain8, 3);
    }
    void TearDown() override
    {
        // Lets the task go first, because an assertion may have ended the test during the hold and
        // stop() could not end a held task. The test normally stops the API itself, hence the
        // check that follows.
        api.hold(false);
        if (!api.isTerminated())
            api.stop();
    }

    HeldTaskMemAPI api;
};

// Terminate never deletes what the task still reads: a task that does not stop in time leaves the model and
// the lock in place, and the caller hears of it; once the task can stop, terminate ends it all.
TEST_F(TaskAtTerminate, ATaskThatDoesNotStopKeepsTheModelAndTheLockAndTerminateFails)
{
    tree->plain8.set(42, 3, false);
    // A short wait, so that the failing terminate() below returns quickly; the same number appears
    // in the expected message.
    api.setTaskStopWait(50);
    MemAPITask* task = api.MAPI_memApiTaskObject(nullptr);
    ASSERT_NE(task, nullptr);
    // The hold is set before the alert, so the scan that the alert starts runs into the gate.
    // Waiting for the task to be inside then makes sure that terminate() meets a task that cannot
    // stop.
    api.hold(true);
    task->alert();
    ASSERT_TRUE(api.waitInside());

    testing::internal::CaptureStderr();
    EXPECT_EQ(api.terminate(), kFailure);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "!!! memory API: its background task did not stop within 50 ms; the memory API is kept\n");
    EXPECT_FALSE(api.isTerminated());
    EXPECT_EQ(api.MAPI_getIndParam(10, 4, 0, false, nullptr), 42) << "the model is still there";
    ASSERT_EQ(api.MAPI_tryLock(), 0) << "the lock still works";
    EXPECT_EQ(api.MAPI_lock(false), 0);
    EXPECT_TRUE(task->isRunning());

    // The task is released and given a generous wait before the second attempt, which now has to
    // succeed.
    api.hold(false);
    api.setTaskStopWait(10000);
    api.stop();
    EXPECT_TRUE(api.isTerminated());
    // With the API terminated the lock is gone too, so the call that succeeded during the hold now
    // fails.
    EXPECT_EQ(api.MAPI_tryLock(), kFailure);
}

TEST_F(ValuesTest, ParamInfoMovesIntsAndTextsAndLeavesOtherVariantsAlone)
{
    tree->plain8.set(42, 3, false);
    TParamInfo info;
    info.element = 10;
    info.param = 4;
    info.channel = 0;
    // An unsigned variant takes part in the reading but comes back as an int, as the type check
    // below shows.
    info.variant = 0u;
    api.getParamInfo(info);
    EXPECT_EQ(info.value, 42);
    EXPECT_EQ(info.variant.typeId(), QMetaType::Int);
    EXPECT_EQ(info.variant.toInt(), 42);

    info.value = 17;
    info.variant = 99; // the record's int value is written, not the variant's
    api.setParamInfo(info);
    EXPECT_EQ(api.MAPI_getIndParam(10, 4, 0, false, nullptr), 17);

    // A double is neither written nor read: the leaf keeps 17 although the record says 5, and the
    // record keeps its 5 and 3.5 although the leaf holds 17.
    info.variant = 3.5;
    info.value = 5;
    api.setParamInfo(info);
    api.getParamInfo(info);
    EXPECT_EQ(api.MAPI_getIndParam(10, 4, 0, false, nullptr), 17);
    EXPECT_EQ(info.value, 5);
    EXPECT_EQ(info.variant.toDouble(), 3.5);

    TParamInfo text;
    text.element = 10;
    text.param = 5;
    text.variant = QStringLiteral("Bass");
    api.setParamInfo(text);
    // Still a string, though empty: the type of the variant selects the text, and "Bass" shows
    // that the old content was replaced.
    text.variant = QStringLiteral("");
    api.getParamInfo(text);
    EXPECT_EQ(text.variant.toString(), QStringLiteral("Bass"));
}

// --- the assistant over every kind of node ----------------------------------------------------------------

struct KindCase
{
    const char* name;
    int node; // index into the tree's nodes below; -1 for none
    int index;
    long defaultValue;
    long minimum;
    long maximum;
    // 0 for a parameter without names or a value list, where its spec answers 0; -1 for nodes that
    // have no spec, and for no node.
    long indexCount;
};

ModelSrv::ModelPart* nodeOf(TestTree& tree, int which)
{
    // The order gives the numbers used by the node column of the table below, so a new entry
    // belongs at the end.
    ModelSrv::ModelPart* nodes[] = {&tree.pitch, &tree.depth, &tree.plain8, &tree.plain16,
                                    &tree.leaf8, &tree.bare8, &tree.leaf16, &tree.name};
    return which < 0 ? nullptr : nodes[which];
}

class Kinds : public ::testing::TestWithParam<KindCase>, public TreeFixture
{
};

TEST_P(Kinds, AnswerDefaultRangeAndListSize)
{
    const KindCase& c = GetParam();
    TestMemAPI api;
    // The assistant is used without starting the API, since these answers come from the leaf
    // passed in.
    TestAssistant assistant(&api);
    const TMemLeaf leaf{nodeOf(*tree, c.node), c.index};
    EXPECT_EQ(assistant.getDefault(leaf), c.defaultValue);
    EXPECT_EQ(assistant.getMinimum(leaf), c.minimum);
    EXPECT_EQ(assistant.getMaximum(leaf), c.maximum);
    EXPECT_EQ(assistant.getIndexCount(leaf), c.indexCount);
    // Without a list, positions are the values.
    if (c.indexCount < 0)
    {
        // This also covers the 16-bit leaf, the string and the missing node: their range answers
        // are -1, but the conversions still pass the number through.
        EXPECT_EQ(assistant.getValueFromIndex(leaf, 7), 7);
        EXPECT_EQ(assistant.getIndexFromValue(leaf, 9), 9);
    }
}

// Parameters answer from their spec, arrays and the plain 8-bit leaf from their width.
// Leaf8WithRange shows that the default is not fitted to the range: it answers 0 for a range of
// 5..100. A single 16-bit leaf answers -1 throughout, just like a string or no node, unlike a
// 16-bit array.
INSTANTIATE_TEST_SUITE_P(Table, Kinds,
                         ::testing::Values(KindCase{"ParameterLevel", 0, 0, 64, 0, 127, 0},
                                           KindCase{"ParameterType", 0, 1, 1, 0, 3, 4},
                                           KindCase{"ParameterList", 0, 2, 20, 10, 30, 3},
                                           KindCase{"Parameter16", 1, 0, 500, 0, 1000, 0},
                                           KindCase{"Array8WithoutRange", 2, 1, 0, 0, 255, -1},
                                           KindCase{"Array16WithoutRange", 3, 0, 0, 0, 65535, -1},
                                           KindCase{"Leaf8WithRange", 4, 0, 0, 5, 100, -1},
                                           KindCase{"Leaf8WithoutRange", 5, 0, 0, 0, 255, -1},
                                           KindCase{"Leaf16", 6, 0, -1, -1, -1, -1},
                                           KindCase{"StringLeaf", 7, 0, -1, -1, -1, -1},
                                           KindCase{"NoNode", -1, 0, -1, -1, -1, -1}),
                         [](const ::testing::TestParamInfo<KindCase>& info)
                         { return std::string(info.param.name); });

TEST(AssistantWrites, ClampToTheWidthAndLeaveSixteenBitLeavesAndStringsAlone)
{
    TreeFixture fixture;
    TestTree& tree = *fixture.tree;
    TestMemAPI api;
    TestAssistant assistant(&api);
    // Set through the model itself, because the assistant's own write to this leaf has no effect;
    // the 7 must survive the attempt to store 9.
    tree.leaf16.set(7, false);

    assistant.setCurrent(TMemLeaf{&tree.plain8, 2}, 300, false);
    assistant.setCurrent(TMemLeaf{&tree.plain16, 1}, 70000, false);
    // One above the 8-bit maximum: wrapping would store 0, the clamp stores 255.
    assistant.setCurrent(TMemLeaf{&tree.bare8, 0}, 256, false);
    assistant.setCurrent(TMemLeaf{&tree.leaf16, 0}, 9, false);
    assistant.setCurrent(TMemLeaf{nullptr, 0}, 9, false);

    EXPECT_EQ(assistant.getCurrent(TMemLeaf{&tree.plain8, 2}), 255);
    // The neighbouring leaf shows that the write stayed at its own index.
    EXPECT_EQ(assistant.getCurrent(TMemLeaf{&tree.plain8, 1}), 0);
    EXPECT_EQ(assistant.getCurrent(TMemLeaf{&tree.plain16, 1}), 65535);
    EXPECT_EQ(assistant.getCurrent(TMemLeaf{&tree.bare8, 0}), 255);
    unsigned short wide = 0;
    tree.leaf16.get(wide, false);
    EXPECT_EQ(wide, 7);
}

// --- the factory ----------------------------------------------------------------------------------------

class CountingFactory : public ModelServiceFactory
{
public:
    // The counter is held by reference and increased in the destructor, so it has to outlive the
    // factory.
    explicit CountingFactory(int& destroyed) : m_destroyed(destroyed) {}
    ~CountingFactory() override { ++m_destroyed; }
    IMemAPI* createModelServiceIMemAPI() override
    {
        ++made;
        // Hands out its own member, so the pointer is good only as long as the factory lives.
        // AddRef and Release of TestMemAPI do not count, and so they cannot prolong that.
        return &api;
    }
    int made = 0;
    TestMemAPI api;

private:
    int& m_destroyed;
};

TEST(Factory, HandsOutOnlyTheMemoryApiAndDeletesItselfOnTheLastRelease)
{
    int destroyed = 0;
    // Made with new because the last Release() deletes it; a factory on the stack would be
    // destroyed twice.
    auto* factory = new CountingFactory(destroyed);
    // Without a place for the result the request is refused before a memory API is made, even for
    // the right ID.
    EXPECT_EQ(factory->QueryInterface(IID_IMemAPI, nullptr), static_cast<HRESULT>(0x80000004u));
    EXPECT_EQ(factory->made, 0);

    // A pointer that is not null, so the null found afterwards shows that the refused request
    // cleared it.
    void* out = reinterpret_cast<void*>(0x1);
    // This is the ID of IUnknown, which the factory refuses as well.
    EXPECT_EQ(factory->QueryInterface(PlatformCom::uuid("00000000-0000-0000-C000-000000000046"), &out),
              static_cast<HRESULT>(0x80000004u));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->made, 0);

    EXPECT_EQ(factory->QueryInterface(IID_IMemAPI, &out), 0);
    EXPECT_EQ(out, static_cast<IMemAPI*>(&factory->api));

    // The answer 2 shows that a new factory starts with one reference and that the successful
    // QueryInterface added none to it.
    EXPECT_EQ(factory->AddRef(), 2u);
    EXPECT_EQ(factory->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    // The factory is deleted within this call; after it only the local counter may be read.
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

} // namespace
} // namespace values_test
