/*
 * Checks how single values and short texts are stored, limited, counted up and down, and turned
 * into text or payload bytes and back. Most tests use one root, started afresh for each test as a
 * local server, and change a leaf through it before reading the value back. Where listeners
 * matter, a recording updater notes what it was told. A few tests use a leaf with no parent, which
 * has no image unless the test supplies one.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ModelTestSupport.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelRoot.h"

namespace model_leaf_test
{

using namespace ModelSrvTest;
namespace
{

using namespace ModelSrv;
using namespace std::string_literals;

class LeafRoot : public ModelRoot
{
public:
    explicit LeafRoot(EvtSrv::EventPortManager* m) : ModelRoot(m) {}
    ModelLeaf<unsigned char> u8{this, "u8"};
    ModelLeaf<unsigned short> u16{this, "u16"};
    ModelLeaf<unsigned int> u32{this, "u32"};
    // This leaf and the next share the range 0 to 1 and differ only in policy, so a difference in
    // their answers comes from the policy.
    ModelLeafLimit<unsigned char, 0, 1> limited{this, "limited", ModelLimitPolicy_Limit};
    ModelLeafLimit<unsigned char, 0, 1> cut{this, "cut", ModelLimitPolicy_Cut};
    // The 8 bytes include the terminator, so the longest text has seven characters.
    ModelLeafString<8> text{this, "text"};
};

class ModelLeafTest : public ManagerFixture
{
protected:
    void SetUp() override
    {
        root = std::make_unique<LeafRoot>(&manager);
        ASSERT_EQ(root->startAsLocalServer("Model_LeafTest", false), ModelRes_Success);
    }
    std::unique_ptr<LeafRoot> root;
    UpdaterLog log;
};

struct StoreCase
{
    const char* name;
    unsigned short first;
    unsigned short second;
    bool force;
    int updates; // updates heard for the second store
};

// Adds nothing but the row. The plain tests of the base fixture need none and stay outside the
// table.
class ModelLeafStore : public ModelLeafTest, public ::testing::WithParamInterface<StoreCase>
{
};

TEST_P(ModelLeafStore, OnlyAChangedOrForcedValueRunsTheUpdaters)
{
    const StoreCase& row = GetParam();
    root->u16.subscribe(new RecordingUpdater<unsigned short>(log), false);
    ASSERT_EQ(root->u16.set(row.first, false), ModelRes_Success);
    // The first store may itself be heard, so it is dropped here and only the second one counts.
    log.updates.clear();
    EXPECT_EQ(root->u16.set(row.second, row.force), ModelRes_Success);
    EXPECT_EQ(static_cast<int>(log.updates.size()), row.updates);
    unsigned short now = 0;
    EXPECT_EQ(root->u16.get(now, false), ModelRes_Success);
    EXPECT_EQ(now, row.second);
    // A row that expects no update leaves the log empty, and back() must not be called on an empty
    // vector.
    if (row.updates)
    {
        EXPECT_EQ(log.updates.back(), (Heard{row.second, ModelPartIndex_All}));
    }
}

// Storing 500 over 500 is silent unless forced, and 501 over 500 is heard without force.
INSTANTIATE_TEST_SUITE_P(Rows, ModelLeafStore,
                         ::testing::Values(StoreCase{"EqualNotForced", 500, 500, false, 0},
                                           StoreCase{"EqualForced", 500, 500, true, 1},
                                           StoreCase{"Changed", 500, 501, false, 1}),
                         [](const ::testing::TestParamInfo<StoreCase>& info)
                         { return std::string(info.param.name); });

// The value 65 must come out as the digits "65", whereas a stream given an unsigned char would
// print the letter A. A text is saved as its length without the terminator, then the text on its
// own line, so an empty one still gives two line ends.
TEST_F(ModelLeafTest, TextFormsAreDecimalNumbersAndCountedTexts)
{
    ASSERT_EQ(root->u32.set(70000, false), ModelRes_Success);
    ASSERT_EQ(root->u8.set(65, false), ModelRes_Success);
    ASSERT_EQ(root->text.setText("abc", false), ModelRes_Success);

    std::ostringstream u32Text, u8Text, text;
    EXPECT_EQ(root->u32.save(u32Text), ModelRes_Success);
    EXPECT_EQ(root->u8.save(u8Text), ModelRes_Success);
    EXPECT_EQ(root->text.save(text), ModelRes_Success);
    EXPECT_EQ(u32Text.str(), "70000\n");
    EXPECT_EQ(u8Text.str(), "65\n");
    EXPECT_EQ(text.str(), "3\nabc\n");

    ASSERT_EQ(root->text.setText("", false), ModelRes_Success);
    std::ostringstream empty;
    root->text.save(empty);
    EXPECT_EQ(empty.str(), "0\n\n");
}

TEST_F(ModelLeafTest, TextOfZeroLengthReadsAsEmptyText)
{
    ASSERT_EQ(root->text.setText("old", false), ModelRes_Success);
    // Shorter than what save writes for an empty text, as the empty second line is missing. The
    // load must accept it and still replace "old".
    std::istringstream in("0\n");
    EXPECT_EQ(root->text.load(in, false), ModelRes_Success);
    char now[8];
    root->text.getText(now, false);
    EXPECT_STREQ(now, "");
}

TEST_F(ModelLeafTest, StringPayloadIsCountWithTerminatorThenTheBytes)
{
    ASSERT_EQ(root->text.setText("abc", false), ModelRes_Success);
    MemoryHolder out(0);
    ASSERT_EQ(root->text.save(out), ModelRes_Success);
    // The count is 4 for three letters because the payload counts the terminator, unlike the text
    // form, which says 3. Its low byte comes first.
    EXPECT_EQ(payloadBytes(out),
              (std::vector<unsigned char>{0x04, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x00}));

    // Without a parent the leaf gets no image from a root, so init has to point it at one before
    // it can take a value.
    ModelLeafString<8> copy(nullptr, "copy");
    char image[8] = {};
    copy.init(image);
    // Reading has to begin right behind the header, where the count lies.
    out.seek(MemoryHolder::HeaderSize, 0);
    EXPECT_EQ(copy.deserialize(out, ModelPartIndex_All, nullptr, false), ModelRes_Success);
    EXPECT_STREQ(image, "abc");
}

// A text longer than the leaf's image is refused; the image is never written past its size.
TEST_F(ModelLeafTest, OverlongStringPayloadIsRefusedAndNothingIsWritten)
{
    ASSERT_EQ(root->text.setText("keep", false), ModelRes_Success);
    // Subscribed after "keep" is stored, so any text in the log could come only from the refused
    // load.
    root->text.subscribe(new RecordingUpdater<char*>(log), false);
    PayloadBuilder p;
    p.u32(20).bytes(std::vector<unsigned char>(20, 'x'));
    MemoryHolder& in = p.done();
    EXPECT_EQ(root->text.load(in, false), ModelRes_OutOfRange);
    char now[8];
    root->text.getText(now, false);
    EXPECT_STREQ(now, "keep");
    EXPECT_TRUE(log.texts.empty());
}

// The buffer is 12 bytes for a leaf of 8, so a write past the image would land in the last four
// and be seen. All 12 are checked: the count is refused before even the part that would fit is
// copied.
TEST(ModelLeafString, DecodeNeverWritesPastTheImage)
{
    ModelLeafString<8> leaf(nullptr, "text");
    unsigned char image[12];
    std::memset(image, 0xAA, sizeof(image));
    PayloadBuilder p;
    p.u32(12).bytes(std::vector<unsigned char>(12, 'x'));
    EXPECT_EQ(leaf.decode(p.done(), image, ModelPartIndex_All), ModelRes_OutOfRange);
    for (unsigned char b : image)
        EXPECT_EQ(b, 0xAA);
}

TEST_F(ModelLeafTest, OverlongStringTextIsRefused)
{
    ASSERT_EQ(root->text.setText("keep", false), ModelRes_Success);
    // The text form has its own length check to pass: 12 characters cannot fit where seven and a
    // terminator do.
    std::istringstream in("12\nabcdefghijkl\n");
    EXPECT_EQ(root->text.load(in, false), ModelRes_OutOfRange);
    char now[8];
    root->text.getText(now, false);
    EXPECT_STREQ(now, "keep");
}

TEST_F(ModelLeafTest, TextOfExactlyTheCapacityIsAccepted)
{
    PayloadBuilder p;
    // Seven characters and the terminator make exactly 8. The limit is inclusive, so a check
    // written as "count >= size" would fail here.
    p.u32(8).bytes({'s', 'e', 'v', 'e', 'n', '7', '7', 0});
    EXPECT_EQ(root->text.load(p.done(), false), ModelRes_Success);
    char now[8];
    root->text.getText(now, false);
    EXPECT_STREQ(now, "seven77");
}

struct LimitCase
{
    const char* name;
    bool cutPolicy;
    unsigned char before;
    int action; // 0 set(5), 1 inc, 2 dec
    unsigned int result;
    unsigned char after;
};

class ModelLeafLimits : public ModelLeafTest, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(ModelLeafLimits, KeepTheValueInsideTheRange)
{
    const LimitCase& row = GetParam();
    ModelLeafLimit<unsigned char, 0, 1>& leaf = row.cutPolicy ? root->cut : root->limited;
    ASSERT_EQ(leaf.set(row.before, false), ModelRes_Success);
    // One action per row. Only set can be given a value outside the range, here 5, while inc and
    // dec can only step over its edge.
    unsigned int r = row.action == 0   ? leaf.set(5, false)
                     : row.action == 1 ? leaf.inc(false)
                                       : leaf.dec(false);
    EXPECT_EQ(r, row.result);
    // Starts outside the range, so a get that wrote nothing could not pass for a stored 0 or 1.
    unsigned char now = 9;
    leaf.get(now, false);
    EXPECT_EQ(now, row.after);
}

// With 5 offered to a range ending at 1, the Limit policy stores 1 and reports success, while the
// Cut policy keeps the old 0 and reports ModelRes_OutOfRange. A step past either end keeps the
// value and gives ModelRes_DoNothing, which is not an error.
INSTANTIATE_TEST_SUITE_P(Rows, ModelLeafLimits,
                         ::testing::Values(LimitCase{"LimitPolicyClamps", false, 0, 0, ModelRes_Success, 1},
                                           LimitCase{"CutPolicyRefuses", true, 0, 0, ModelRes_OutOfRange, 0},
                                           LimitCase{"IncAtMaximumStays", false, 1, 1, ModelRes_DoNothing, 1},
                                           LimitCase{"DecAtMinimumStays", true, 0, 2, ModelRes_DoNothing, 0},
                                           LimitCase{"IncInsideRange", true, 0, 1, ModelRes_Success, 1}),
                         [](const ::testing::TestParamInfo<LimitCase>& info)
                         { return std::string(info.param.name); });

// A leaf without limits has no edge to stop at: 255 + 1 becomes 0 in 8 bits, and 0 - 1 becomes
// 65535 in 16. Both count as success.
TEST_F(ModelLeafTest, IncAndDecWrapAtTheTypeWidth)
{
    ASSERT_EQ(root->u8.set(255, false), ModelRes_Success);
    EXPECT_EQ(root->u8.inc(false), ModelRes_Success);
    unsigned char u8 = 1;
    root->u8.get(u8, false);
    EXPECT_EQ(u8, 0);

    ASSERT_EQ(root->u16.set(0, false), ModelRes_Success);
    // The operator returns the result code, not the leaf or its new value.
    EXPECT_EQ(--root->u16, ModelRes_Success);
    unsigned short u16 = 0;
    root->u16.get(u16, false);
    EXPECT_EQ(u16, 65535);
}

TEST_F(ModelLeafTest, SixteenBitValueFromABigEndianWriterIsSwapped)
{
    MemoryHolder big(EvtSrv::MemoryHolder::ByteOrder_Big, 16);
    const unsigned char bytes[] = {0x12, 0x34, 0x00, 0x00};
    const unsigned int at = big.currentOffset(4);
    // Copied in raw, so the bytes stay in the order a big-endian writer leaves them. Without the
    // swap a little-endian machine would read 0x3412. The two zeros fill the value up to four
    // bytes.
    std::memcpy(big.getBuffer() + at, bytes, 4);
    EXPECT_EQ(root->u16.load(big, false), ModelRes_Success);
    unsigned short now = 0;
    root->u16.get(now, false);
    EXPECT_EQ(now, 0x1234);
}

TEST_F(ModelLeafTest, PartBeingUnsubscribedStoresButCallsNoUpdater)
{
    root->u8.subscribe(new RecordingUpdater<unsigned char>(log), false);
    // The new value would normally reach the updater subscribed above. The status alone holds the
    // call back, and the store still succeeds.
    root->u8.setStatus(ModelPartStatus_InProcessUnsubscribe);
    EXPECT_EQ(root->u8.set(77, false), ModelRes_Success);
    unsigned char now = 0;
    root->u8.get(now, false);
    EXPECT_EQ(now, 77);
    EXPECT_TRUE(log.updates.empty());
}

// With neither a root nor an image there is nowhere to keep a value, so both calls report an error
// instead of touching memory.
TEST(ModelLeafWithoutRoot, SetAndGetFailWithStructureFailed)
{
    ModelLeaf<unsigned char> leaf(nullptr, "alone");
    unsigned char v = 0;
    EXPECT_EQ(leaf.set(1, false), ModelRes_StructureFailed);
    EXPECT_EQ(leaf.get(v, false), ModelRes_StructureFailed);
}

} // namespace

} // namespace model_leaf_test
