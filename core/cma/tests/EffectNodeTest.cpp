// Effect blocks follow their type: codes, type, category and preset stay consistent and a type or
// preset change loads the template values.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CmaTestSupport.h"
#include "cma/CustomModelRoot.h"
#include "cma/EffectNode.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"

namespace effect_node_test
{

namespace
{

using Log16 = CmaTest::UpdateLog<unsigned short>;
using Log8 = CmaTest::UpdateLog<unsigned char>;

// A small root that holds one of each effect node, so the tests can drive the nodes without the
// full model around them.
class EffectModel : public CMA::CustomModelRoot
{
public:
    explicit EffectModel(EvtSrv::EventPortManager* manager)
        : CMA::CustomModelRoot(manager), block(this, "block"), reverb(this, "reverb"), chorus(this, "chorus"),
          masterEffect(this, "masterEffect"), masterEq(this, "masterEq"), adInsertion(this, "adInsertion", 2)
    {
    }
    // Stops the server in this destructor body, while the effect nodes still exist; the members
    // are destroyed only after the body has run.
    ~EffectModel() override { stop(true); }

    CMA::BlockNode block;
    CMA::ReverbNode reverb;
    CMA::ChorusNode chorus;
    CMA::MasterEffectNode masterEffect;
    CMA::MasterEqNode masterEq;
    CMA::ADInsertionNode adInsertion;
};

class EffectNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(model.startAsLocalServer("", true), ModelSrv::ModelRes_Success);
        // Only the insertion block is listened to, so writes to the reverb, chorus, master or
        // audio input nodes never show up in the log.
        model.block.param16.subscribe(new CmaTest::RecordingUpdater<unsigned short>(log), false);
    }
    // The start value 0xEEEE matches no value expected in these tests, so a read that succeeds
    // without delivering a value stands out instead of passing as 0.
    static unsigned short leaf(CMA::EffectNodelParams<unsigned short>& array, unsigned short index)
    {
        unsigned short v = 0xEEEE;
        EXPECT_EQ(array.get(v, index, false), ModelSrv::ModelRes_Success);
        return v;
    }
    unsigned short block(unsigned short index) { return leaf(model.block.param16, index); }
    // Checks the return code only. A refused or clamped value still returns Success, which is why
    // the tests read the leaf back afterwards.
    void setBlock(unsigned short index, unsigned short value, bool force = false)
    {
        ASSERT_EQ(model.block.param16.set(value, index, force), ModelSrv::ModelRes_Success);
    }

    EvtSrv::EventPortManager manager;
    EffectModel model{&manager};
    Log16 log;
};

TEST_F(EffectNodeTest, InsertionBlockAtRestIsThru)
{
    model.block.initialize(true);
    // The 21 leaves are five that choose the effect (MSB, LSB, type, category, preset) followed by
    // 16 parameter slots, so slot n is leaf 5 + n.
    for (unsigned short i = 0; i < 21; ++i)
        EXPECT_EQ(block(i), 0) << i;
    EXPECT_EQ(model.block.spec.parameterSum(), 21);
    EXPECT_STREQ(model.block.spec.typeName(0, 255), "Thru");
    EXPECT_EQ(log.initializeEvents, 1);
    // Every parameter of the template was written forced.
    for (unsigned short i = 0; i < 5; ++i)
        EXPECT_GE(log.countFor(i), 1) << i;
}

TEST_F(EffectNodeTest, MsbThenLsbRetypesTheBlock)
{
    model.block.initialize(true);
    // Drops what initialize announced, so the counts below belong to the writes of this test.
    log.clear();
    setBlock(CMA::EffectLeaf_Msb, 0x01);
    EXPECT_EQ(block(CMA::EffectLeaf_Type), 0); // MSB alone never retypes
    EXPECT_EQ(log.initializeEvents, 0);
    // The LSB write completes the code: the stored MSB 0x01 and the new LSB 0x02 are looked up as
    // a pair and give type 1. Senders therefore have to write the MSB first.
    setBlock(CMA::EffectLeaf_Lsb, 0x02);
    EXPECT_EQ(block(CMA::EffectLeaf_Type), 1);
    EXPECT_EQ(block(CMA::EffectLeaf_Category), 1);
    EXPECT_EQ(block(CMA::EffectLeaf_Preset), 0);
    // "Vantor Hall" template "Basic".
    EXPECT_EQ(block(5), 21);  // Reverb Time
    EXPECT_EQ(block(6), 10);  // Diffusion
    EXPECT_EQ(block(7), 7);   // Initial Delay
    EXPECT_EQ(block(14), 26); // Dry/Wet Balance
    EXPECT_EQ(block(19), 64); // Feedback Level
    // One event covers the whole retyping, although type, category, preset and the parameters were
    // all written.
    EXPECT_EQ(log.initializeEvents, 1);
    EXPECT_STREQ(model.block.spec.parameterName(5, 255), "Reverb Time");
    EXPECT_STREQ(model.block.spec.initialName(0, 255), "Basic");
    EXPECT_STREQ(model.block.spec.nameFromValue(5, 255, ModelSrv::StringFormat_Void, 0), "0.3s");
    EXPECT_STREQ(
        model.block.spec.nameFromValue(CMA::EffectLeaf_Category, 255, ModelSrv::StringFormat_Void, 1),
        "Reverb");
    // The second argument limits the length of the text: with 3 the short form "Rev" comes back,
    // with 255 the full "Reverb".
    EXPECT_STREQ(model.block.spec.nameFromValue(CMA::EffectLeaf_Category, 3, ModelSrv::StringFormat_Void, 1),
                 "Rev");
}

TEST_F(EffectNodeTest, CategoryWriteSelectsItsFirstType)
{
    model.block.initialize(true);
    setBlock(CMA::EffectLeaf_Msb, 0x01);
    setBlock(CMA::EffectLeaf_Lsb, 0x02);
    log.clear();
    // A category has no codes of its own, so the write picks the first type in it, here type 4,
    // and the codes, preset and template values follow from that type.
    setBlock(CMA::EffectLeaf_Category, 2);     // "Delay"
    EXPECT_EQ(block(CMA::EffectLeaf_Type), 4); // "Cross Delay"
    EXPECT_EQ(block(CMA::EffectLeaf_Msb), 0x02);
    EXPECT_EQ(block(CMA::EffectLeaf_Lsb), 0x00);
    EXPECT_EQ(block(CMA::EffectLeaf_Preset), 0);
    EXPECT_EQ(block(5), 3800); // Delay Time L>R
    // The stored value counts tenths of a millisecond: 3800 is 380.0 ms, 1 is 0.1 ms and 16383 is
    // 1638.3 ms.
    EXPECT_STREQ(model.block.spec.nameFromValue(5, 255, ModelSrv::StringFormat_Void, 3800), "380.0ms");
    EXPECT_STREQ(model.block.spec.nameFromValue(5, 255, ModelSrv::StringFormat_Void, 16383), "1638.3ms");
    EXPECT_STREQ(model.block.spec.nameFromValue(5, 255, ModelSrv::StringFormat_Void, 1), "0.1ms");
    EXPECT_STREQ(model.block.spec.nameFromValue(8, 255, ModelSrv::StringFormat_Void, 2), "L&R");
}

TEST_F(EffectNodeTest, TypeWriteBringsCodesCategoryAndTemplate)
{
    model.block.initialize(true);
    log.clear();
    // This goes the other way from a code write: the type is given and the pair 0x03/0x00 is
    // derived from it, so the two descriptions of the effect agree whichever one was written.
    setBlock(CMA::EffectLeaf_Type, 12); // "G Chorus"
    EXPECT_EQ(block(CMA::EffectLeaf_Msb), 0x03);
    EXPECT_EQ(block(CMA::EffectLeaf_Lsb), 0x00);
    EXPECT_EQ(block(CMA::EffectLeaf_Category), 3);
    EXPECT_EQ(block(CMA::EffectLeaf_Preset), 0);
    EXPECT_EQ(log.initializeEvents, 1);
}

TEST_F(EffectNodeTest, PresetLoadsItsTemplateAndIsClamped)
{
    model.block.initialize(true);
    setBlock(CMA::EffectLeaf_Msb, 0x01);
    setBlock(CMA::EffectLeaf_Lsb, 0x02);
    log.clear();
    setBlock(CMA::EffectLeaf_Preset, 3);
    EXPECT_EQ(block(CMA::EffectLeaf_Preset), 3);
    EXPECT_STREQ(model.block.spec.nameFromValue(CMA::EffectLeaf_Preset, 255, ModelSrv::StringFormat_Void, 3),
                 "Light");
    EXPECT_EQ(log.initializeEvents, 1);
    EXPECT_EQ(log.countFor(5), 1); // reloaded forced even though the value did not change
    // This type has five templates, numbered 0 to 4, so 9 is brought down to 4. A preset out of
    // range is clamped, unlike a type or category out of range, which is refused.
    setBlock(CMA::EffectLeaf_Preset, 9);
    EXPECT_EQ(block(CMA::EffectLeaf_Preset), 4); // "Gymnasium", the last template
}

TEST_F(EffectNodeTest, OutOfRangeTypeOrCategoryIsRefused)
{
    model.block.initialize(true);
    // The write returns Success, otherwise setBlock would fail, yet the type stays at 0.
    setBlock(CMA::EffectLeaf_Type, 55);
    EXPECT_EQ(block(CMA::EffectLeaf_Type), 0);
    setBlock(CMA::EffectLeaf_Category, 13);
    EXPECT_EQ(block(CMA::EffectLeaf_Category), 0);
}

TEST_F(EffectNodeTest, WithoutInitAtTypeChangeOnlyTypeAndCategoryFollow)
{
    model.block.initialize(true);
    setBlock(CMA::EffectLeaf_Type, 4); // "Cross Delay"
    // The preset has to be written before the parameter. A preset write loads its template, which
    // would replace the 1234 stored on the next line.
    setBlock(CMA::EffectLeaf_Preset, 2);
    setBlock(5, 1234); // a stored "Delay Time L>R"
    model.block.spec.enableInitAtChangeType(false);
    log.clear();
    // With template loading off, the code pair still decides type and category, but the preset and
    // the parameter values are left as they were.
    setBlock(CMA::EffectLeaf_Msb, 0x01);
    setBlock(CMA::EffectLeaf_Lsb, 0x02);
    EXPECT_EQ(block(CMA::EffectLeaf_Type), 1);
    EXPECT_EQ(block(CMA::EffectLeaf_Category), 1);
    EXPECT_EQ(block(CMA::EffectLeaf_Preset), 2);
    EXPECT_EQ(block(5), 1234);
    EXPECT_EQ(log.initializeEvents, 0);
    // Type and Category writes change nothing else either.
    setBlock(CMA::EffectLeaf_Type, 12);
    EXPECT_EQ(block(CMA::EffectLeaf_Category), 3);
    // A type write now carries only the category along. The codes keep the pair written before, so
    // in this state type and codes can describe different effects.
    EXPECT_EQ(block(CMA::EffectLeaf_Msb), 0x01);
    // A category write no longer selects a type either, so the type stays at 12.
    setBlock(CMA::EffectLeaf_Category, 5);
    EXPECT_EQ(block(CMA::EffectLeaf_Type), 12);
    EXPECT_EQ(log.initializeEvents, 0);
    model.block.spec.enableInitAtChangeType(true);
}

TEST_F(EffectNodeTest, EmptySlotStoresZeroAndReportsNothing)
{
    model.block.initialize(true);
    setBlock(CMA::EffectLeaf_Type, 4); // "Cross Delay": slot 5 is empty
    log.clear();
    // Leaf 10 is slot 5, which this type does not use. The write returns Success, but 0 is stored
    // in place of 77 and no listener hears of it.
    setBlock(10, 77);
    EXPECT_EQ(block(10), 0);
    EXPECT_EQ(log.countFor(10), 0);
    // The answer for a single leaf follows the current type's slots. The index meaning all leaves
    // is enabled, and the void index is not.
    EXPECT_FALSE(model.block.spec.isEnableUpdate(10));
    EXPECT_TRUE(model.block.spec.isEnableUpdate(ModelSrv::ModelPartIndex_All));
    EXPECT_FALSE(model.block.spec.isEnableUpdate(ModelSrv::ModelPartIndex_Void));
}

TEST_F(EffectNodeTest, ReverbChorusAndMasterEffectStartOnTheirInitialTypes)
{
    model.reverb.initialize(true);
    model.chorus.initialize(true);
    model.masterEffect.initialize(true);

    auto& reverb = model.reverb.param16;
    EXPECT_EQ(leaf(reverb, 0), 0x01);
    EXPECT_EQ(leaf(reverb, 1), 0x00);
    // Type numbers belong to one table: type 1 is "Quillon Hall" here but "Vantor Hall" in the
    // insertion block.
    EXPECT_EQ(leaf(reverb, 2), 1); // "Quillon Hall"
    EXPECT_EQ(leaf(reverb, 3), 1);
    EXPECT_EQ(leaf(reverb, 4), 0);
    EXPECT_EQ(leaf(reverb, 5), 32); // "Reverb Time "
    EXPECT_EQ(leaf(reverb, 7), 43);
    EXPECT_EQ(leaf(reverb, 13), 55); // "Decay"
    EXPECT_STREQ(model.reverb.spec.parameterName(5, 255), "Reverb Time ");
    unsigned char v = 0;
    ASSERT_EQ(model.reverb.param8.get(v, 0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(v, 64);

    auto& chorus = model.chorus.param16;
    EXPECT_EQ(leaf(chorus, 0), 0x03);
    EXPECT_EQ(leaf(chorus, 1), 0x00);
    // "G Chorus" is type 11 in the chorus table and type 12 in the insertion table, while its
    // codes 0x03/0x00 are the same in both. Use the codes, not the type number, to compare effects
    // across nodes.
    EXPECT_EQ(leaf(chorus, 2), 11); // "G Chorus"
    EXPECT_EQ(leaf(chorus, 3), 3);
    EXPECT_EQ(leaf(chorus, 4), 0);
    EXPECT_EQ(leaf(chorus, 14), 0); // no dry/wet slot in the chorus
    ASSERT_EQ(model.chorus.param8.get(v, 0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(v, 96);

    auto& master = model.masterEffect.param16;
    EXPECT_EQ(leaf(master, 0), 0x08);
    EXPECT_EQ(leaf(master, 1), 0x20);
    EXPECT_EQ(leaf(master, 2), 3); // "Multi Band Comp"
    EXPECT_EQ(leaf(master, 3), 2);
    // The template values of the 16 slots in order, so multiBand[0] is leaf 5 and multiBand[15] is
    // leaf 20.
    const unsigned short multiBand[16] = {16, 90, 3, 41, 15, 84, 3, 40, 4, 84, 3, 40, 52, 96, 6, 0};
    for (unsigned short s = 0; s < 16; ++s)
        EXPECT_EQ(leaf(master, static_cast<unsigned short>(5 + s)), multiBand[s]);
    ASSERT_EQ(model.masterEffect.param8.get(v, 0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(v, 0);
}

TEST_F(EffectNodeTest, AudioInputInsertionInitialisesBothBlocks)
{
    // A value is written before initialize, so the zero expected below must hold whatever was
    // asked for earlier.
    model.adInsertion.block(0)->param16.set(7, 5, false);
    model.adInsertion.initialize(true);
    EXPECT_EQ(model.adInsertion.getBlockSum(), 2);
    EXPECT_EQ(leaf(model.adInsertion.block(0)->param16, 5), 0);
    EXPECT_EQ(leaf(model.adInsertion.block(1)->param16, 2), 0);
    // With two blocks the valid indices are 0 and 1; the next one gives null.
    EXPECT_EQ(model.adInsertion.block(2), nullptr);
}

TEST_F(EffectNodeTest, MasterEqLowFrequencyFollowsTheLowShape)
{
    // Leaf 1 is the low frequency and leaf 3 the low shape. The shape decides which lower limit a
    // write to the frequency has to respect.
    model.masterEq.initialize(true);
    auto& eq = model.masterEq.param8;
    unsigned char v = 0;
    ASSERT_EQ(eq.get(v, 1, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(v, 12);

    ASSERT_EQ(eq.set(5, 1, false), ModelSrv::ModelRes_Success); // shelving: only the row clamp
    ASSERT_EQ(eq.get(v, 1, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(v, 5);

    ASSERT_EQ(eq.set(1, 3, false), ModelSrv::ModelRes_Success); // peak
    ASSERT_EQ(eq.get(v, 1, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(v, 5); // a later shape change does not move a stored frequency
    // The shape is now peak, which raises the lower limit to 10, so 6 is stored as 10. The limit
    // is applied when the frequency is written, which is why the 5 stored earlier was left alone.
    ASSERT_EQ(eq.set(6, 1, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(eq.get(v, 1, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(v, 10);
    ASSERT_EQ(eq.set(2, 1, false), ModelSrv::ModelRes_Success); // below the row minimum too
    ASSERT_EQ(eq.get(v, 1, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(v, 10);

    // With the correction off, the limit for peak no longer applies, and 5 is stored although the
    // shape is still peak.
    eq.changeCorrectType(false);
    ASSERT_EQ(eq.set(5, 1, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(eq.get(v, 1, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(v, 5);
    eq.changeCorrectType(true);
}

TEST_F(EffectNodeTest, StoredBlockLoadsIntoAFreshModel)
{
    model.block.initialize(true);
    // Type, preset and parameters are written in this order because the first two load a template
    // over the parameter slots. The values 2345 and 99 differ from the template only because they
    // come last.
    setBlock(CMA::EffectLeaf_Type, 9); // "Delay LR"
    setBlock(CMA::EffectLeaf_Preset, 1);
    setBlock(5, 2345);
    setBlock(9, 99); // "Feedback Level"

    EvtSrv::MemoryHolder payload(256);
    ASSERT_EQ(model.block.param16.serialize(payload, ModelSrv::ModelPartIndex_All),
              ModelSrv::ModelRes_Success);
    std::ostringstream text;
    ASSERT_EQ(model.block.param16.serialize(text, ModelSrv::ModelPartIndex_All), ModelSrv::ModelRes_Success);

    // Form 0 loads the binary payload and form 1 the text, each into a new model with its own
    // manager, so nothing left by the first pass can hide an error in the second.
    for (int form = 0; form < 2; ++form)
    {
        EvtSrv::EventPortManager otherManager;
        EffectModel copy(&otherManager);
        ASSERT_EQ(copy.startAsLocalServer("", true), ModelSrv::ModelRes_Success);
        copy.block.initialize(true);
        // Stored data is loaded with the template loading switched off.
        copy.block.spec.enableInitAtChangeType(false);
        if (form == 0)
        {
            // Writing left the position behind the data, so it is set back to the first byte after
            // the header before reading.
            ASSERT_EQ(payload.seek(EvtSrv::MemoryHolder::HeaderSize, 0), 0);
            EXPECT_EQ(copy.block.param16.deserialize(payload, ModelSrv::ModelPartIndex_All, &copy, false),
                      ModelSrv::ModelRes_Success);
        }
        else
        {
            std::istringstream in(text.str());
            EXPECT_EQ(copy.block.param16.deserialize(in, ModelSrv::ModelPartIndex_All, &copy, false),
                      ModelSrv::ModelRes_Success);
        }
        copy.block.spec.enableInitAtChangeType(true);
        // The block's own leaves are the reference, and they are read only after template loading
        // is back on. Switching it on must therefore not reload anything by itself.
        for (unsigned short i = 0; i < 21; ++i)
        {
            EXPECT_EQ(leaf(copy.block.param16, i), block(i)) << "form " << form << " leaf " << i;
        }
    }
}

TEST_F(EffectNodeTest, VocoderInterfaceServesThirtySevenLeaves)
{
    CMA::InsertionLSpecInterface spec;
    // These are the same five leading leaves followed by 32 parameter slots, so leaf 26 is slot
    // 21.
    EXPECT_EQ(spec.parameterSum(), 37);
    EXPECT_EQ(spec.initial(0), 0x00);
    EXPECT_EQ(spec.searchType(0x0D, 0x60), 1);
    // A pair of codes that is not in the table gives type 0, "Thru", and not an error.
    EXPECT_EQ(spec.searchType(0x0D, 0x61), 0);
    EXPECT_EQ(spec.sum(0), 255u);
    EXPECT_EQ(spec.maximum(1), 255);
    // The table has two types, "Thru" as 0 and the one with codes 0x0D/0x60 as 1.
    EXPECT_EQ(spec.sum(2), 2u);
    EXPECT_STREQ(spec.categoryName(1, 255), "Misc");
    EXPECT_STREQ(spec.parameterName(3, 255), "Category");
    EXPECT_EQ(spec.initial(9, 0x0D, 0x60, 0), 1);   // "Gate Switch"
    EXPECT_EQ(spec.initial(26, 0x0D, 0x60, 0), 72); // "BPF8 Gain"
    // Asking for a start value by unknown codes goes through the same fallback, so a slot of
    // "Thru" answers with 0.
    EXPECT_EQ(spec.initial(26, 0x7F, 0x7F, 0), 0);  // unknown codes: "Thru"
}

// The twin of a block array whose re-initialisation writes each leaf through the framework's road: the
// leaf's initial value asked of the table, then a forced write.
class LeafByLeafParams final : public CMA::ModelParams<unsigned short>
{
public:
    using CMA::ModelParams<unsigned short>::ModelParams;
    // Overrides a method of the base class, so the name must keep this spelling. Both ends of the
    // range are included, and it is cut at the number of leaves, so an upper bound past the last
    // leaf does no harm.
    unsigned int initilalize(ModelSrv::ModelRoot* root, unsigned short from, unsigned short to) override
    {
        // The counter is wider than the bounds, so it can step past an upper bound of 65535
        // without wrapping to 0.
        for (unsigned int i = from; i <= to && i < getElementSum(); ++i)
        {
            // The value is fetched again for each leaf, not collected beforehand. If a listener
            // changes the type in the middle, the leaves still to come take their values from the
            // new type.
            const unsigned short value = spec.initial(static_cast<unsigned short>(i));
            (void)setToServer(&value, static_cast<unsigned short>(i), root, true);
        }
        return ModelSrv::ModelRes_Success;
    }
};

// A node with one spec and one leaf array. The array type is a parameter, so the same table can be
// served by the array under test and by the leaf-by-leaf one.
template <class Interface, class Leaves> class TwinBlock : public ModelSrv::ModelNode
{
public:
    TwinBlock(ModelSrv::ModelPart* parent, const char* name)
        : ModelSrv::ModelNode(parent, name), spec(), param16(spec, this, "param16")
    {
    }
    Interface spec;
    Leaves param16;
};

template <class Interface> class TwinModel : public CMA::CustomModelRoot
{
public:
    // Both blocks use the same table in the same model and differ only in how their array
    // re-initialises, so a difference in the results comes from there.
    explicit TwinModel(EvtSrv::EventPortManager* manager)
        : CMA::CustomModelRoot(manager), block(this, "block"), twin(this, "twin")
    {
    }
    ~TwinModel() override { stop(true); }

    TwinBlock<Interface, CMA::EffectNodelParams<unsigned short>> block;
    TwinBlock<Interface, LeafByLeafParams> twin;
};

enum class Act
{
    None,
    Retype,    // writes the type leaf
    Preset,    // writes the preset leaf
    UpdateOff, // switches the array's update off
    ReflectOn, // switches the array's reflect on
};

struct TwinRow
{
    const char* name;
    unsigned short type; // written to start the re-initialisation
    unsigned short at;   // the leaf whose announcement acts
    Act act;
    // The value that Retype and Preset write; the other actions do not read it.
    unsigned short argument;
};

// Hears every leaf in order (value and index) and acts once, on hearing leaf `at`.
class ActingUpdater : public ModelSrv::ModelUpdater<unsigned short>
{
public:
    // Holds references only. The array it is subscribed to owns the updater, so what it hears is
    // kept outside, and the row must live as long as the updater does.
    ActingUpdater(std::vector<std::pair<unsigned short, unsigned short>>& heard, int& initializeEvents,
                  const TwinRow& row)
        : heard_(heard), initializeEvents_(initializeEvents), row_(row)
    {
    }
    void update(ModelSrv::ModelPart* part, const unsigned short& value, unsigned short index) override
    {
        // Recorded before acting, so what the action itself announces comes after this entry and
        // the list shows the true order.
        heard_.emplace_back(index, value);
        if (done_ || index != row_.at || row_.act == Act::None)
            return;
        // Set before the action, because the action can announce the same leaf again from inside
        // this call. Retyping at leaf 8, for example, writes leaf 8 once more and would otherwise
        // start another retyping.
        done_ = true;
        // The part handed to a listener is the leaf array that made the announcement, which lets
        // the action write back to its own source.
        auto* leaves = static_cast<CMA::ModelParams<unsigned short>*>(part);
        switch (row_.act)
        {
        case Act::Retype:
            (void)leaves->set(row_.argument, CMA::EffectLeaf_Type, false);
            break;
        case Act::Preset:
            (void)leaves->set(row_.argument, CMA::EffectLeaf_Preset, false);
            break;
        case Act::UpdateOff:
            leaves->setUpdate(false);
            break;
        case Act::ReflectOn:
            leaves->setReflect(true);
            break;
        // Already turned away by the test at the top; it is listed so the switch names every value
        // of Act.
        case Act::None:
            break;
        }
    }
    void initialize(ModelSrv::ModelPart*) override { ++initializeEvents_; }

private:
    std::vector<std::pair<unsigned short, unsigned short>>& heard_;
    int& initializeEvents_;
    const TwinRow& row_;
    bool done_ = false;
};

struct Heard
{
    std::vector<std::pair<unsigned short, unsigned short>> updates;
    int initializeEvents = 0;
    // The leaf values read after the write has returned, indexed by leaf.
    std::vector<unsigned short> stored;
};

// Subscribes first and then writes the type, so the list starts with the first announcement of the
// change. The end state is read separately, because a leaf can be stored without being announced.
template <class Array> Heard retype(Array& array, const TwinRow& row)
{
    Heard heard;
    array.subscribe(new ActingUpdater(heard.updates, heard.initializeEvents, row), false);
    (void)array.set(row.type, CMA::EffectLeaf_Type, false);
    for (unsigned short i = 0; i < array.getElementSum(); ++i)
    {
        unsigned short v = 0xEEEE;
        EXPECT_EQ(array.get(v, i, false), ModelSrv::ModelRes_Success);
        heard.stored.push_back(v);
    }
    return heard;
}

template <class Interface> void expectTwinsAgree(const TwinRow& row)
{
    // Adds the row's name to a failure message, since the checks below are shared by the rows of
    // the test.
    SCOPED_TRACE(row.name);
    EvtSrv::EventPortManager manager;
    TwinModel<Interface> model(&manager);
    ASSERT_EQ(model.startAsLocalServer("", true), ModelSrv::ModelRes_Success);
    const Heard block = retype(model.block.param16, row);
    // The twin gets a listener of its own with the same row, and so acts at the same leaf as the
    // first block did.
    const Heard twin = retype(model.twin.param16, row);
    EXPECT_EQ(block.updates, twin.updates);
    EXPECT_EQ(block.initializeEvents, twin.initializeEvents);
    EXPECT_EQ(block.stored, twin.stored);
    // Two silent blocks would agree as well, so these two lines require that the re-initialisation
    // took place and announced more than five leaves.
    EXPECT_GE(block.initializeEvents, 1);
    EXPECT_GT(block.updates.size(), 5u);
}

TEST(EffectBlockInitialise, AnnouncesAndStoresWhatTheLeafByLeafWriteDoes)
{
    // The rows after the first one disturb the re-initialisation while it is running. In the
    // second, type 1 is being loaded when leaf 8 is heard and type 12 is written; from there on
    // both arrays must announce and store the same values.
    const TwinRow insertionRows[] = {
        {"Cross Delay", 4, 0, Act::None, 0},
        {"Vantor Hall, retyped to G Chorus at leaf 8", 1, 8, Act::Retype, 12},
        {"Vantor Hall, preset 2 at leaf 6", 1, 6, Act::Preset, 2},
        {"Cross Delay, update off at leaf 9", 4, 9, Act::UpdateOff, 0},
        {"Vantor Hall, reflect on at leaf 7", 1, 7, Act::ReflectOn, 0},
    };
    for (const TwinRow& row : insertionRows)
        expectTwinsAgree<CMA::InsertionSpecInterface>(row);
    expectTwinsAgree<CMA::InsertionLSpecInterface>({"Vocoder", 1, 0, Act::None, 0});
    // Here the running load is switched back to "Thru", type 0, so the remaining leaves belong to
    // a type without parameters.
    expectTwinsAgree<CMA::InsertionLSpecInterface>(
        {"Vocoder, back to Thru at leaf 20", 1, 20, Act::Retype, 0});
    expectTwinsAgree<CMA::ReverbSpecInterface>({"Reverb type 3", 3, 0, Act::None, 0});
    expectTwinsAgree<CMA::MasterEffectSpecInterface>(
        {"Master type 5, preset 1 at leaf 5", 5, 5, Act::Preset, 1});
}

TEST(EffectBlockInitialise, LoadsTheTemplateOfTheStoredTypeAndPreset)
{
    EvtSrv::EventPortManager manager;
    TwinModel<CMA::InsertionSpecInterface> model(&manager);
    ASSERT_EQ(model.startAsLocalServer("", true), ModelSrv::ModelRes_Success);
    CmaTest::UpdateLog<unsigned short> log;
    auto& array = model.block.param16;
    array.subscribe(new CmaTest::RecordingUpdater<unsigned short>(log), false);
    // Nothing was initialised by hand, so the template values found below were brought in by this
    // one type write.
    ASSERT_EQ(array.set(4, CMA::EffectLeaf_Type, false), ModelSrv::ModelRes_Success); // "Cross Delay"
    unsigned short v = 0;
    ASSERT_EQ(array.get(v, 5, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(v, 3800); // "Delay Time L>R" of its first template
    EXPECT_EQ(log.countFor(5), 1);
    EXPECT_EQ(log.countFor(10), 0); // an empty slot is stored but not announced
    // Written forced: the same preset again announces every used slot again.
    log.clear();
    // Preset 0 is already stored, so the write is forced; the unchanged value is announced again,
    // and so is the template that belongs to it.
    ASSERT_EQ(array.set(0, CMA::EffectLeaf_Preset, true), ModelSrv::ModelRes_Success);
    EXPECT_EQ(log.countFor(5), 1);
    // The log was cleared after the type write, so this single event belongs to the preset write.
    EXPECT_EQ(log.initializeEvents, 1);
}

} // namespace

} // namespace effect_node_test
