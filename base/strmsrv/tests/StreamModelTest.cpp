// The stream model: tree shape, set-all, clients and the text form of the statuses.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../../evtsrv/tests/EvtTestSupport.h"
#include "evtsrv/EventPortManager.h"
#include "strmsrv/Patcher.h"
#include "strmsrv/StreamModel.h"

namespace stream_model_test
{

namespace
{

using namespace StrmSrv;

// Counts the changes it hears; owned by the array it is subscribed to.
class CountingUpdater : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    explicit CountingUpdater(int& count) : count(count) {}
    // The override hides every other update of the base, so the using-declaration below brings the
    // base's overloads back into scope.
    void update(ModelSrv::ModelPart*, const unsigned char&, unsigned short) override { ++count; }
    using ModelSrv::ModelUpdater<unsigned char>::update;

private:
    // Refers to a local of the test, which update() writes through, so no change may be announced
    // to this updater once that local is gone.
    int& count;
};

// Reads element q of the array at (s, p, k). The value starts at 0xEE, neither 0 nor 1, so a get
// that reports success without writing anything still fails the caller's comparison.
unsigned char status(StreamModel& model, int s, int p, int k, int q)
{
    unsigned char value = 0xEE;
    EXPECT_EQ(model.getStatuses(s, p, k)->get(value, q, false), ModelSrv::ModelRes_Success);
    return value;
}

// The editor's event service settings, set before the port manager is built.
struct EditorEnvironment
{
    explicit EditorEnvironment(const char* retryTimes = "3") { EvtTest::editorEnvironment(env, retryTimes); }
    EvtTest::ScopedEnv env;
};

class StreamModelTest : public ::testing::Test
{
protected:
    // Must stay declared before the manager: members are built in declaration order and destroyed
    // in reverse, so the settings are in place for the manager's whole life.
    EditorEnvironment environment;
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
};

// The tree is rectangular although the groups differ in size: the 2-port source group also gets 4
// ports, and the sink groups of 1 and 8 ports also get 16 elements each.
TEST_F(StreamModelTest, EveryGroupHasTheLargestPortCounts)
{
    // Source groups of 2 and 4 ports, sink groups of 1, 16 and 8 ports.
    std::vector<Patcher::_PortInfo> sources{{1, 2}, {6, 4}};
    std::vector<Patcher::_PortInfo> sinks{{8, 1}, {11, 16}, {13, 8}};
    // The patcher takes the port lists over and leaves the caller's vectors empty, so their sizes
    // can't be read from them afterwards.
    Patcher patcher(&manager, StreamType_MIDI, sources, sinks);
    EXPECT_TRUE(sources.empty());
    EXPECT_TRUE(sinks.empty());

    StreamModel& model = *patcher.getModel();
    EXPECT_EQ(model.getGroupCount(), 2);
    for (std::uint16_t s = 0; s < 2; ++s)
    {
        ASSERT_NE(model[s], nullptr);
        EXPECT_EQ(model[s]->getPortCount(), 4);
        for (std::uint16_t p = 0; p < 4; ++p)
        {
            ASSERT_NE((*model[s])[p], nullptr);
            EXPECT_EQ((*model[s])[p]->getArrayCount(), 3);
            for (std::uint16_t k = 0; k < 3; ++k)
                EXPECT_EQ((*(*model[s])[p])[k]->getElementSum(), 16);
        }
    }
    // An index one past the end gives null at each level of the tree, which callers can test for.
    EXPECT_EQ(model[2], nullptr);
    EXPECT_EQ((*model[0])[4], nullptr);
    EXPECT_EQ((*(*model[0])[0])[3], nullptr);
    // Each status takes one byte, so the sum is 2 * 4 * 3 * 16 = 384 for the whole tree.
    EXPECT_EQ(model.getMemorySize(ModelSrv::ModelPartIndex_All), 2u * 4 * 3 * 16);
}

// Setting a whole tree, or one source group of it, announces an element only if its value really
// changes.
TEST_F(StreamModelTest, SettingAllAnnouncesEachChangedElementOnce)
{
    // The sizes run from the outside in: 2 source groups, 2 ports each, 2 sink groups, 3 sink
    // ports. The last argument makes this model the server, where false would make a client.
    StreamModel model(&manager, StreamType_Audio, 2, 2, 2, 3, true);
    EXPECT_EQ(model.getStartResult(), ModelSrv::ModelRes_Success);
    int heard = 0;
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < 2; ++k)
            {
                for (int q = 0; q < 3; ++q)
                    EXPECT_EQ(status(model, s, p, k, q), 0) << "a new server holds no connection";
                // All eight arrays get an updater of their own, but these share one count, so
                // heard is the total over the tree.
                model.getStatuses(s, p, k)->subscribe(new CountingUpdater(heard), false);
            }

    // All 24 elements go from 0 to 1, hence 24 announcements.
    model << 1;
    EXPECT_EQ(heard, 2 * 2 * 2 * 3);
    EXPECT_EQ(status(model, 1, 1, 1, 2), 1);
    model << 1;
    EXPECT_EQ(heard, 2 * 2 * 2 * 3) << "unchanged elements are not announced";
    *model[1] << 0;
    // Only the 12 elements below source group 1 go back to 0, which brings the count from 24 to
    // 36.
    EXPECT_EQ(heard, 2 * 2 * 2 * 3 + 2 * 2 * 3);
    EXPECT_EQ(status(model, 0, 1, 1, 2), 1);
    EXPECT_EQ(status(model, 1, 0, 0, 0), 0);
}

// A client holds no separate copy of the statuses: what either side writes, the other reads. Both
// are built with the same stream type and sizes.
TEST_F(StreamModelTest, AClientReadsAndWritesTheServersStatuses)
{
    StreamModel server(&manager, StreamType_Video, 1, 2, 1, 4, true);
    // Set before the client exists, so the read below shows that a client sees the state it finds
    // and does not start from zeros.
    ASSERT_EQ(server.getStatuses(0, 1, 0)->set(1, 3, false), ModelSrv::ModelRes_Success);

    StreamModel client(&manager, StreamType_Video, 1, 2, 1, 4, false);
    ASSERT_EQ(client.getStartResult(), ModelSrv::ModelRes_Success);
    EXPECT_EQ(status(client, 0, 1, 0, 3), 1);
    EXPECT_EQ(status(client, 0, 0, 0, 3), 0);

    int heard = 0;
    // Subscribed on the server's array, while the write comes through the client: the change has
    // to reach the server's subscribers too.
    server.getStatuses(0, 0, 0)->subscribe(new CountingUpdater(heard), false);
    ASSERT_EQ(client.getStatuses(0, 0, 0)->set(1, 2, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(status(server, 0, 0, 0, 2), 1);
    EXPECT_EQ(heard, 1);
}

TEST_F(StreamModelTest, StatusesReadAsWordsOnePerLine)
{
    StreamModel model(&manager, StreamType_MIDI, 1, 1, 1, 3, true);
    PortStatuses& statuses = *model.getStatuses(0, 0, 0);
    statuses.set(1, 0, false);
    statuses.set(1, 2, false);
    std::ostringstream text;
    ASSERT_EQ(statuses.save(text), ModelSrv::ModelRes_Success);
    // Element 1 was not set and still holds 0, which is written as "disconnect", so no element is
    // left out of the text.
    EXPECT_EQ(text.str(), "connect\ndisconnect\nconnect\n");

    std::istringstream back("disconnect\nconnect\nconnect\n");
    ASSERT_EQ(statuses.load(back, false), ModelSrv::ModelRes_Success);
    unsigned char values[3] = {};
    for (unsigned short q = 0; q < 3; ++q)
        statuses.get(values[q], q, false);
    // The parentheses around the second vector keep the commas in its braces from being taken for
    // separators of macro arguments.
    EXPECT_EQ(std::vector<unsigned char>(values, values + 3), (std::vector<unsigned char>{0, 1, 1}));

    // A word that is not a status is refused and the element keeps its value.
    unsigned char element = 1;
    // The word begins with the valid "connect", so matching only a prefix would wrongly accept it.
    std::istringstream wrong("connected");
    EXPECT_EQ(statuses.fromStringChild(wrong, &element, 0), ModelSrv::ModelRes_OutOfRange);
    EXPECT_EQ(element, 1);
}

// The text holds the statuses by position and is not tied to the stream type: a MIDI model's text
// loads into an audio model of the same sizes.
TEST_F(StreamModelTest, TheTreeTextFormLoadsIntoAnotherModel)
{
    StreamModel first(&manager, StreamType_MIDI, 2, 2, 2, 2, true);
    first.getStatuses(1, 0, 1)->set(1, 1, false);
    first.getStatuses(0, 1, 0)->set(1, 0, false);
    std::ostringstream text;
    ASSERT_EQ(first.save(text), ModelSrv::ModelRes_Success);

    StreamModel second(&manager, StreamType_Audio, 2, 2, 2, 2, true);
    std::istringstream in(text.str());
    ASSERT_EQ(second.load(in, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(status(second, 1, 0, 1, 1), 1);
    EXPECT_EQ(status(second, 0, 1, 0, 0), 1);
    // An element that was not set in the first model, to show that the load does not simply
    // connect everything.
    EXPECT_EQ(status(second, 0, 0, 0, 0), 0);
}

} // namespace

} // namespace stream_model_test
