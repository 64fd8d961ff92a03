#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../CoreTestSupport.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"
#include "message/InsertionUnitManagementTool.h"
#include "message/TgTables.h"
#include "stmcsrv/StateTypes.h"

namespace voice_updater_test
{

using CoreTest::Bytes;
using CoreTest::TgRecord;

namespace
{

Bytes change(unsigned char high, unsigned char mid, unsigned char low, Bytes data)
{
    Bytes out{0xF0, 0x43, 0x10, 0x7F, 0x0D, high, mid, low};
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0xF7);
    return out;
}

const Bytes selectPart3{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0D, 0x00, 0x00, 0x03, 0xF7};

struct VoiceFixture : CoreTest::CoreFixture
{
    CMA::VoiceParameterModel& voice(unsigned short part) { return *assistant->getCoreModel().voice(part); }
    CMA::AdditionalParameterModel& additional() { return *assistant->getCoreModel().additional(); }
    CMA::MultiParameterModel& multi() { return *assistant->getCoreModel().multi(); }
    CMA::InsertionUnitManagementTool& units() { return *assistant->getCoreModel().insUnitTool(); }
    CMA::ModelParams<unsigned char>& element8(unsigned short part, unsigned short element)
    {
        return voice(part).element(element)->param8;
    }
    unsigned char partEdited(unsigned short part)
    {
        unsigned char value = 0xEE;
        (void)additional().part(part)->param8.get(value, 2, false);
        return value;
    }
    unsigned char multiEdited()
    {
        unsigned char value = 0xEE;
        (void)additional().common.param8.get(value, 2, false);
        return value;
    }
    // Writes without a trace: under group id 40 only tone-generator records go out, and they are dropped.
    template <typename F> void quietly(F&& write)
    {
        assistant->getGroupIdTool().setup(CMA::GroupId_Transition);
        write();
        assistant->getGroupIdTool().returns();
        bridge->clear();
    }
    void makeDrum(unsigned short part)
    {
        quietly([&] { voice(part).initialize(1, false); });
    }
    bool bulk(bool on)
    {
        if (on)
            assistant->getActionStateTool().on(CMA::ActionStatus_Execut_SendTgiBulk);
        else
            assistant->getActionStateTool().off(CMA::ActionStatus_Execut_SendTgiBulk);
        return on;
    }
    // Insertion block A of a part holding effect category 2, type 3; a type change does not initialise it.
    CMA::BlockNode& effectBlockOfType(unsigned short part)
    {
        CMA::BlockNode& block = *voice(part).insertion.block(0);
        block.spec.enableInitAtChangeType(false);
        quietly(
            [&]
            {
                (void)block.param16.set(2, 0, true);
                (void)block.param16.set(3, 1, true);
            });
        return block;
    }
    unsigned int voiceRecords() { return assistant->getSendTools().voiceTgiBuffer().recordCount(); }
    Bytes voiceRecord(unsigned int i)
    {
        const unsigned char* at = assistant->getSendTools().voiceTgiBuffer().records() + 8 * i;
        return Bytes(at, at + 8);
    }
};

} // namespace

// An element change goes to the tone generator with the part in the command word, to the voice edit buffer
// (after a part select in Multi only), and marks the part edited; Performance has no voice SysEx.
TEST(VoiceUpdater, ElementLevelByState)
{
    const struct
    {
        unsigned int state;
        std::vector<Bytes> messages;
    } rows[] = {
        {StmcSrv::StateTyp_GeneralMulti, {selectPart3, change(0x41, 0x02, 0x20, {0x64})}},
        {StmcSrv::StateTyp_GeneralVoice, {change(0x41, 0x02, 0x20, {0x64})}},
        {StmcSrv::StateTyp_GeneralPerformance, {}},
    };
    for (const auto& row : rows)
    {
        VoiceFixture f;
        f.setState(row.state);
        // "Element Level".
        (void)f.element8(3, 2).set(100, 33, false);
        ASSERT_EQ(f.bridge->tg.size(), 1u) << row.state;
        EXPECT_EQ(f.bridge->tg[0].command, 0xF0000703u);
        EXPECT_EQ(f.bridge->tg[0].bytes, (Bytes{0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64}));
        EXPECT_EQ(f.bridge->messages(), row.messages) << row.state;
        EXPECT_EQ(f.partEdited(3), 1) << row.state;
        EXPECT_EQ(f.partEdited(2), 0);
    }
}

TEST(VoiceUpdater, GroupIdsAndReflectDecideWhatGoesOut)
{
    const struct
    {
        unsigned short group;
        bool reflect;
        bool record, sysEx, mark;
    } rows[] = {
        {41, false, false, true, false}, {40, false, true, false, false}, {39, false, true, false, true},
        {36, false, true, false, true},  {38, true, true, false, false},
    };
    for (const auto& row : rows)
    {
        VoiceFixture f;
        f.setState(StmcSrv::StateTyp_GeneralVoice);
        if (row.reflect)
            f.assistant->getActionStateTool().on(CMA::ActionStatus_Execut_ReflectVoice);
        f.assistant->getGroupIdTool().setup(row.group);
        (void)f.element8(0, 0).set(90, 33, false);
        f.assistant->getGroupIdTool().returns();
        EXPECT_EQ(f.bridge->tg.size(), row.record ? 1u : 0u) << row.group;
        EXPECT_EQ(f.bridge->midi.size(), row.sysEx ? 1u : 0u) << row.group;
        EXPECT_EQ(f.partEdited(0), row.mark ? 1 : 0) << row.group;
    }
}

TEST(VoiceUpdater, AnInvalidDeviceNumberSuppressesThePartSelectToo)
{
    VoiceFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    f.setDeviceNumber(0x7F);
    f.bridge->clear();
    (void)f.element8(3, 2).set(100, 33, false);
    EXPECT_EQ(f.bridge->tg.size(), 1u);
    EXPECT_TRUE(f.bridge->midi.empty());
}

// In Voice the common offsets act on the multi part (tone generator only); the voice leaf itself makes no
// record but goes out as SysEx.
TEST(VoiceUpdater, CommonPanAndNoteShiftActOnTheMultiPartInVoice)
{
    VoiceFixture f;
    f.setState(StmcSrv::StateTyp_GeneralVoice);
    (void)f.voice(0).common.param8.set(40, 5, false);
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    EXPECT_EQ(f.bridge->tg[0].command, 0xF0000200u); // the multi part's command word, part 0
    EXPECT_EQ(f.bridge->tg[0].bytes[7], 40);         // pan, common offset neutral outside Performance
    EXPECT_EQ(f.bridge->messages(), std::vector<Bytes>{change(0x40, 0x00, 0x1F, {0x28})});
    unsigned char stored = 0;
    (void)f.multi().part(0)->param8.get(stored, 12, false);
    EXPECT_NE(stored, 40); // the multi keeps its own value
    EXPECT_EQ(f.assistant->getGroupIdTool().current(), CMA::GroupId_Edit);

    // A drum voice's note shift reaches the multi part as 64, and has no drum address. The drum voice model
    // has no such leaf, so the updater is called as a re-send calls it.
    f.makeDrum(0);
    CMA::ModelParams<unsigned char>& common = f.voice(0).common.param8;
    common.getUpdaters()->front()->update(&common, 70, 6);
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    EXPECT_EQ(f.bridge->tg[0].command, 0xF0000200u);
    EXPECT_EQ(f.bridge->tg[0].bytes[7], 64);
    EXPECT_TRUE(f.bridge->midi.empty());

    // Outside Voice the multi part is not touched, and no record is made at all.
    VoiceFixture m;
    m.setState(StmcSrv::StateTyp_GeneralMulti);
    (void)m.voice(0).common.param8.set(40, 5, false);
    EXPECT_TRUE(m.bridge->tg.empty());
    EXPECT_EQ(m.bridge->messages(), (std::vector<Bytes>{
                                        {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0D, 0x00, 0x00, 0x00, 0xF7},
                                        change(0x40, 0x00, 0x1F, {0x28}),
                                    }));
}

TEST(VoiceUpdater, ElementSwitchFollowsTheEditorsSoloAndMute)
{
    const struct
    {
        bool solo;
        unsigned char selected;
        bool muted;
        bool drum;
        unsigned char sent;
    } rows[] = {
        {true, 2, false, false, 0},  {true, 4, false, false, 1}, {false, 0, true, false, 0},
        {false, 0, false, false, 1}, {true, 2, true, true, 1},
    };
    for (const auto& row : rows)
    {
        VoiceFixture f;
        f.setState(StmcSrv::StateTyp_GeneralVoice);
        if (row.drum)
            f.makeDrum(1);
        f.quietly(
            [&]
            {
                (void)f.element8(1, 4).set(0, 0, true);
                (void)f.additional().part(1)->param8.set(row.selected, 0, true);
                (void)f.additional().part(1)->param8.set(row.solo ? 1 : 0, 4, true);
                (void)f.additional().part(1)->elements[4].param8.set(row.muted ? 1 : 0, 0, true);
            });
        (void)f.element8(1, 4).set(1, 0, true);
        ASSERT_EQ(f.bridge->tg.size(), 1u);
        EXPECT_EQ(f.bridge->tg[0].bytes[7], row.sent) << row.solo << row.muted << row.drum;
        ASSERT_EQ(f.bridge->midi.size(), 1u);
        EXPECT_EQ(f.bridge->midi[0].bytes.size(), 10u);
        EXPECT_EQ(f.bridge->midi[0].bytes[8], row.sent);
        unsigned char stored = 0;
        (void)f.element8(1, 4).get(stored, 0, false);
        EXPECT_EQ(stored, 1); // the model keeps the edited switch
    }
}

TEST(VoiceUpdater, DuringABulkEveryChangeIsCollectedAndNothingSent)
{
    VoiceFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    f.assistant->startAsSendTgBulk();
    f.bulk(true);
    const unsigned int before = f.voiceRecords();
    // "Controller Set1 Element Sw" to "Controller Set5 Element Sw": nothing; set 6 collects the whole byte.
    for (unsigned short k = 22; k <= 26; ++k)
        (void)f.element8(2, 1).set(1, k, true);
    EXPECT_EQ(f.voiceRecords(), before);
    (void)f.element8(2, 1).set(1, 27, true);
    ASSERT_EQ(f.voiceRecords(), before + 1);
    EXPECT_EQ(f.voiceRecord(before)[1], 1);    // the element
    EXPECT_EQ(f.voiceRecord(before)[7], 0x3F); // all six switch bits
    // A common leaf with a code collects its record; the voice name and audition send nothing.
    (void)f.voice(2).common.param8.set(0, 25, true);
    EXPECT_EQ(f.voiceRecords(), before + 2);
    EXPECT_EQ(f.voiceRecord(before + 1)[7], 1); // "Mono/Poly Mode" is inverted
    (void)f.voice(2).common.name.setText("Bulk", false);
    (void)f.voice(2).audition.param8.set(3, 0, true);
    EXPECT_EQ(f.voiceRecords(), before + 2);
    EXPECT_TRUE(f.bridge->tg.empty());
    EXPECT_TRUE(f.bridge->midi.empty());
    EXPECT_EQ(f.partEdited(2), 0);
    f.bulk(false);
    f.assistant->finishAsSendTgBulk();

    // Outside the bulk a box switch goes out as its whole byte.
    f.bridge->clear();
    (void)f.element8(2, 1).set(0, 23, true);
    ASSERT_EQ(f.bridge->midi.size(), 2u);
    EXPECT_EQ(f.bridge->midi[1].bytes, change(0x41, 0x01, 0x19, {0x00, 0x3D}));
}

// Switches the tone-generator bulk off when it hears leaf `at` of the array it watches; it hears every leaf,
// or (`naming`) only that one.
class BulkBreaker : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    BulkBreaker(CMA::ActionStateManagementTool& actions, unsigned short at, bool naming)
        : actions_(actions), at_(at), naming_(naming), leaves_({at})
    {
    }
    const ModelSrv::LeafSet* reactsTo() const override { return naming_ ? &leaves_ : nullptr; }
    void update(ModelSrv::ModelPart*, const unsigned char&, unsigned short index) override
    {
        if (index == at_)
            actions_.off(CMA::ActionStatus_Execut_SendTgiBulk);
    }
    using ModelSrv::ModelUpdater<unsigned char>::update;

private:
    CMA::ActionStateManagementTool& actions_;
    unsigned short at_;
    bool naming_;
    ModelSrv::LeafSet leaves_;
};

// A whole element written during a tone-generator bulk (read raw as one image, or initialised) collects the
// very records that the framework's leaf-by-leaf road collects through the send updater: same records, same
// order, same bytes; with the bulk switched off half-way, the rest goes out as single changes, as before.
TEST(VoiceUpdater, AWholeElementInABulkCollectsTheRecordsOfItsSingleWrites)
{
    enum Road
    {
        Raw,
        Initial
    };
    const struct
    {
        bool drum;
        unsigned short element;
        Road road;
        bool force;
        bool breakBulk;
        bool breakerNames;
        // Records already in the buffer: with 240 its room runs out inside the element.
        unsigned int fill;
    } rows[] = {
        {false, 0, Raw, true, false, false, 0},    {false, 3, Raw, false, false, false, 0},
        {true, 5, Raw, true, false, false, 0},     {false, 1, Initial, true, false, false, 0},
        {true, 2, Initial, true, false, false, 0}, {false, 1, Raw, true, true, false, 0},
        {true, 6, Initial, true, true, false, 0},  {false, 1, Raw, true, true, true, 0},
        {true, 6, Initial, true, true, true, 0},   {false, 4, Raw, false, true, true, 0},
        {false, 2, Raw, true, false, false, 240},  {true, 3, Initial, true, false, false, 240},
    };
    // Element switch on; control box switches 22 to 27 = 1 0 1 0 0 1, LFO box switches 28 to 30 = 0 1 1; the
    // other leaves a spread of values, many out of range.
    std::vector<unsigned char> image(137);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>((i * 37 + 11) & 0xFF);
    const unsigned char boxes[] = {1, 0, 1, 0, 0, 1, 0, 1, 1};
    image[0] = 1;
    for (unsigned short k = 0; k < 9; ++k)
        image[22 + k] = boxes[k];

    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << (row.drum ? "drum" : "normal") << " element " << row.element
                     << (row.road == Raw ? " raw" : " initial") << " force " << row.force << " break "
                     << row.breakBulk << " naming " << row.breakerNames << " fill " << row.fill);
        VoiceFixture whole;
        VoiceFixture single;
        for (VoiceFixture* f : {&whole, &single})
        {
            f->setState(StmcSrv::StateTyp_GeneralVoice);
            if (row.drum)
                f->makeDrum(2);
            // Element solo on another element: a normal voice's element switch sounds 0.
            f->quietly(
                [&]
                {
                    (void)f->additional().part(2)->param8.set(7, 0, true);
                    (void)f->additional().part(2)->param8.set(1, 4, true);
                });
            if (row.breakBulk)
                (void)f->element8(2, row.element)
                    .subscribe(new BulkBreaker(f->assistant->getActionStateTool(), 60, row.breakerNames),
                               false);
            f->assistant->startAsSendTgBulk();
            f->bulk(true);
            for (unsigned int k = 0; k < row.fill; ++k)
                f->assistant->getSendTools().voiceTgiBuffer().addParameInterface(
                    0x7E, 0x00, static_cast<unsigned char>(k), 0x00, static_cast<unsigned char>(k));
        }
        CMA::VoiceParameterModel::ElementNode::ExceptionalParam8& a =
            whole.voice(2).element(row.element)->param8;
        CMA::VoiceParameterModel::ElementNode::ExceptionalParam8& b =
            single.voice(2).element(row.element)->param8;
        const unsigned int before = whole.voiceRecords();
        ASSERT_EQ(single.voiceRecords(), before);
        if (row.road == Raw)
        {
            (void)a.deserialize(image.data(), ModelSrv::ModelPartIndex_All, a.getRoot(), row.force);
            (void)b.ModelSrv::ModelLeavesBase<unsigned char>::deserialize(
                image.data(), ModelSrv::ModelPartIndex_All, b.getRoot(), row.force);
        }
        else
        {
            a.writeInitial(row.force);
            for (unsigned short i = 0; i < b.getElementSum(); ++i)
            {
                b.currentElement = i;
                const unsigned char value = b.initial();
                (void)b.set(value, i, row.force);
            }
        }

        ASSERT_EQ(whole.voiceRecords(), single.voiceRecords());
        if (row.fill != 0)
            EXPECT_GT(whole.assistant->getSendTools().voiceTgiBuffer().getCapacity(), 32u + 2052u);
        EXPECT_EQ(whole.assistant->getSendTools().voiceTgiBuffer().lastRecord(),
                  single.assistant->getSendTools().voiceTgiBuffer().lastRecord());
        for (unsigned int r = 0; r < whole.voiceRecords(); ++r)
            EXPECT_EQ(whole.voiceRecord(r), single.voiceRecord(r)) << "record " << r;
        if (!row.breakBulk)
        {
            ASSERT_GT(whole.voiceRecords(), before + 10);
            for (unsigned int r = before; r < whole.voiceRecords(); ++r)
                EXPECT_EQ(whole.voiceRecord(r)[1], row.element) << "record " << r;
        }
        ASSERT_EQ(whole.bridge->tg.size(), single.bridge->tg.size());
        for (std::size_t m = 0; m < whole.bridge->tg.size(); ++m)
            EXPECT_EQ(whole.bridge->tg[m], single.bridge->tg[m]) << "command " << m;
        ASSERT_EQ(whole.bridge->midi.size(), single.bridge->midi.size());
        for (std::size_t m = 0; m < whole.bridge->midi.size(); ++m)
            EXPECT_EQ(whole.bridge->midi[m].bytes, single.bridge->midi[m].bytes) << "message " << m;
        // Past the break the changes go out one by one (the first with the records collected before it), as
        // parameter changes too.
        if (row.breakBulk)
            EXPECT_GT(whole.bridge->tg.size(), 10u);
        EXPECT_EQ(whole.bridge->midi.empty(), !row.breakBulk);

        if (row.road == Raw && row.force && !row.breakBulk && !row.drum)
        {
            // In the bulk: the control box switches as one byte, the element switch as it sounds (soloed
            // out).
            std::vector<unsigned char> values;
            for (unsigned int r = before; r < whole.voiceRecords(); ++r)
                values.push_back(whole.voiceRecord(r)[7]);
            EXPECT_NE(std::find(values.begin(), values.end(), 0x25), values.end());
            EXPECT_EQ(whole.voiceRecord(before)[7], 0);
        }
        for (VoiceFixture* f : {&whole, &single})
        {
            f->bulk(false);
            f->assistant->finishAsSendTgBulk();
        }
    }
}

TEST(VoiceUpdater, ATypeChangeLoadsThePartAfresh)
{
    VoiceFixture f;
    f.setState(StmcSrv::StateTyp_GeneralVoice);
    f.assistant->getGroupIdTool().setup(CMA::GroupId_Request);
    (void)f.voice(5).common.type.set(1, true);
    f.assistant->getGroupIdTool().returns();
    // Bank select MSB 63, LSB 127 (drum), program = the part, to part 5.
    const unsigned char values[] = {63, 127, 5};
    ASSERT_EQ(f.bridge->tg.size(), 3u);
    for (unsigned int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(f.bridge->tg[i].command, 0xF0000205u);
        EXPECT_EQ(f.bridge->tg[i].bytes[7], values[i]);
    }
    EXPECT_TRUE(f.bridge->midi.empty());

    f.bridge->clear();
    (void)f.voice(5).common.type.set(0, true);
    ASSERT_EQ(f.bridge->tg.size(), 3u);
    EXPECT_EQ(f.bridge->tg[1].bytes[7], 0);
}

// The template record carries the preset marker outside a bulk and is repeated once by the next initialize.
TEST(VoiceUpdater, EffectTemplateIsRepeatedOnceAfterTheBlockIsRefilled)
{
    VoiceFixture f;
    f.setState(StmcSrv::StateTyp_GeneralVoice);
    CMA::BlockNode& block = f.effectBlockOfType(1);
    unsigned char unit = 0;
    ASSERT_TRUE(f.units().seekUsed(1, unit));
    (void)block.param16.set(1, 4, true);
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    EXPECT_EQ(f.bridge->tg[0].command, CMA::tgiEffectInsertionAParam16Table.command | 1u);
    EXPECT_EQ(f.bridge->tg[0].bytes[1], f.units().tgiParameterCode(unit));
    EXPECT_EQ(Bytes(f.bridge->tg[0].bytes.begin() + 4, f.bridge->tg[0].bytes.end()),
              (Bytes{0, 0, 0x82, 0x03}));
    f.bridge->clear();
    (void)block.param16.sendInitialize(block.getRoot());
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    EXPECT_EQ(Bytes(f.bridge->tg[0].bytes.begin() + 4, f.bridge->tg[0].bytes.end()),
              (Bytes{0, 0, 0x82, 0x03}));
    f.bridge->clear();
    (void)block.param16.sendInitialize(block.getRoot());
    EXPECT_TRUE(f.bridge->tg.empty());

    // Leaves 0 to 3 make no record; a part without an insertion unit makes none at all.
    (void)block.param16.set(2, 0, true);
    EXPECT_TRUE(f.bridge->tg.empty());
    f.quietly([&] { f.units().use(unit, f.units().freeMarker()); });
    (void)block.param16.set(1, 4, true);
    EXPECT_TRUE(f.bridge->tg.empty());
    block.spec.enableInitAtChangeType(true);
}

// Inside a bulk the template record is only collected, without the preset marker, and no initialize repeats
// it; the block's parameter records that follow carry no preset flag either.
TEST(VoiceUpdater, InABulkTheEffectTemplateIsCollectedWithoutThePresetMarker)
{
    VoiceFixture f;
    f.setState(StmcSrv::StateTyp_GeneralVoice);
    CMA::BlockNode& block = f.effectBlockOfType(1);
    f.assistant->startAsSendTgBulk();
    f.bulk(true);
    const unsigned int before = f.voiceRecords();
    (void)block.param16.set(1, 4, true);
    ASSERT_EQ(f.voiceRecords(), before + 1);
    const Bytes record = f.voiceRecord(before);
    EXPECT_EQ(Bytes(record.begin() + 4, record.end()), (Bytes{0, 0, 0x02, 0x03}));
    EXPECT_TRUE(f.bridge->tg.empty());
    f.bulk(false);
    f.assistant->finishAsSendTgBulk();

    f.bridge->clear();
    (void)block.param16.sendInitialize(block.getRoot());
    EXPECT_TRUE(f.bridge->tg.empty());
    block.spec.enableInitAtChangeType(true);
}

// All insertion blocks share one command word; the units tell them apart: the L block goes out only on a
// unit whose parameter code is 0 (part 0's unit 0), the A and B blocks on any unit.
TEST(VoiceUpdater, ConnectTypeResendsTheBlocksItUses)
{
    VoiceFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    unsigned char unit = 0;
    ASSERT_TRUE(f.units().seekUsed(0, unit));
    ASSERT_EQ(f.units().tgiParameterCode(unit), 0);
    (void)f.voice(0).insertion.param8.set(3, 0, true);
    ASSERT_GE(f.bridge->tg.size(), 2u); // the connect type, then the L block
    EXPECT_EQ(f.bridge->tg[0].command, 0xF0000600u);
    EXPECT_EQ(f.bridge->tg[0].bytes[7], 3);
    // Part select and the connect type's SysEx; the re-sent block makes no SysEx.
    EXPECT_EQ(f.bridge->messages(), (std::vector<Bytes>{
                                        {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0D, 0x00, 0x00, 0x00, 0xF7},
                                        change(0x40, 0x00, 0x4E, {0x03}),
                                    }));
    EXPECT_EQ(f.assistant->getGroupIdTool().current(), CMA::GroupId_Edit);

    ASSERT_TRUE(f.units().seekUsed(1, unit));
    ASSERT_NE(f.units().tgiParameterCode(unit), 0);
    f.bridge->clear();
    (void)f.voice(1).insertion.param8.set(3, 0, true);
    ASSERT_EQ(f.bridge->tg.size(), 1u); // the L block: not on this unit; A and B: not re-sent
    EXPECT_EQ(f.bridge->tg[0].bytes[1], f.units().tgiParameterCode(unit));

    f.bridge->clear();
    (void)f.voice(1).insertion.param8.set(1, 0, true);
    ASSERT_GE(f.bridge->tg.size(), 2u);
    for (std::size_t i = 1; i < f.bridge->tg.size(); ++i)
    {
        EXPECT_EQ(f.bridge->tg[i].command, CMA::tgiEffectInsertionAParam16Table.command | 1u) << i;
        EXPECT_EQ(f.bridge->tg[i].bytes[1], f.units().tgiParameterCode(unit)) << i;
    }
}

TEST(VoiceUpdater, ElementAndInsertionAddressing)
{
    VoiceFixture f;
    f.setState(StmcSrv::StateTyp_GeneralVoice);
    // Element 3, "Filter Cutoff Frequency": 42 03 01, two data bytes.
    (void)f.element8(0, 3).set(200, 85, true);
    ASSERT_FALSE(f.bridge->midi.empty());
    EXPECT_EQ(f.bridge->midi.back().bytes, change(0x42, 0x03, 0x01, {0x01, 0x48}));

    // Knob function 2 with slider 1, then slider 3: one byte, the slider in the high nibble.
    f.quietly([&] { (void)f.voice(0).common.param8.set(1, 3, true); });
    (void)f.voice(0).common.param8.set(2, 4, true);
    EXPECT_EQ(f.bridge->midi.back().bytes, change(0x40, 0x00, 0x1E, {0x12}));
    (void)f.voice(0).common.param8.set(3, 3, true);
    EXPECT_EQ(f.bridge->midi.back().bytes, change(0x40, 0x00, 0x1E, {0x32}));

    // Insertion A, MSB 1 and LSB 5 → 6: 134 at 40 03 00.
    CMA::BlockNode& block = *f.voice(0).insertion.block(0);
    block.spec.enableInitAtChangeType(false);
    f.quietly(
        [&]
        {
            (void)block.param16.set(1, 0, true);
            (void)block.param16.set(5, 1, true);
        });
    (void)block.param16.set(6, 1, true);
    EXPECT_EQ(f.bridge->messages(), std::vector<Bytes>{change(0x40, 0x03, 0x00, {0x01, 0x06})});
    block.spec.enableInitAtChangeType(true);

    // The drum voice's name goes to 46 00 xx, one message per character.
    f.makeDrum(0);
    (void)f.voice(0).common.name.setText("Kit", false);
    ASSERT_EQ(f.bridge->midi.size(), 20u);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x46, 0x00, 0x00, {'K'}));
    EXPECT_EQ(f.bridge->midi[19].bytes, change(0x46, 0x00, 0x13, {0x00}));
}

// The L block's table holds 37 leaves although its spec declares 21: the last parameter is addressed; an
// index past every table sends nothing.
TEST(VoiceUpdater, LookupsAreBoundedByTheTablesThemselves)
{
    VoiceFixture f;
    f.setState(StmcSrv::StateTyp_GeneralVoice);
    f.quietly([&] { f.units().use(0, f.units().freeMarker()); }); // no record: only the SysEx counts here
    auto& lBlock = f.voice(0).insertion.param16;
    lBlock.getUpdaters()->front()->update(&lBlock, 300, 36);
    EXPECT_EQ(f.bridge->messages(), std::vector<Bytes>{change(0x40, 0x05, 0x41, {0x02, 0x2C})});

    f.bridge->clear();
    lBlock.getUpdaters()->front()->update(&lBlock, 1, 400);
    CMA::ModelParams<unsigned char>& element = f.element8(0, 0);
    element.getUpdaters()->front()->update(&element, 1, 200);
    CMA::ModelParams<unsigned char>& masterEq = f.multi().masterEq.param8;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    masterEq.getUpdaters()->front()->update(&masterEq, 1, 30);
    EXPECT_TRUE(f.bridge->midi.empty());
    EXPECT_TRUE(f.bridge->tg.empty());
}

// The knob road: a knob value is played as the control change of its assign controller, which sends the
// controller's message once and, coming from that value, writes nothing back (one SysEx, the knob's own).
TEST(VoiceUpdater, AssignableKnobIsPlayedAsItsControlChange)
{
    const unsigned int inVoice = StmcSrv::StateTyp_GeneralVoice, inMulti = StmcSrv::StateTyp_GeneralMulti;
    // Knob value 90 (5A). Voice rows: part 0's voice common leaf 17 or 18; multi rows: multi part 4's leaf 56
    // or 57; the control number is system leaf 30 (knob 1) or 31 (knob 2).
    const struct
    {
        const char* name;
        unsigned int state;
        bool multiPart;
        unsigned short knob;
        unsigned char number;
        std::vector<Bytes> sysEx; // address and data of each parameter change, in order
        Bytes played;             // the controller message, empty when none
    } rows[] = {
        {"voice knob 1", inVoice, false, 1, 16, {{0x40, 0x00, 0x39, 0x5A}}, {0xB0, 0x08, 0x5A}},
        {"voice knob 2", inVoice, false, 2, 17, {{0x40, 0x00, 0x3A, 0x5A}}, {0xB0, 0x09, 0x5A}},
        {"no control number", inVoice, false, 1, 0, {{0x40, 0x00, 0x39, 0x5A}}, {}},
        {"voice knob in Multi",
         inMulti,
         false,
         1,
         16,
         {{0x0D, 0x00, 0x00, 0x00}, {0x40, 0x00, 0x39, 0x5A}},
         {}},
        {"multi part knob 1", inMulti, true, 1, 16, {{0x37, 0x04, 0x3D, 0x5A}}, {0xB4, 0x08, 0x5A}},
        {"multi part knob 2", inMulti, true, 2, 17, {{0x37, 0x04, 0x3E, 0x5A}}, {0xB4, 0x09, 0x5A}},
    };
    for (const auto& row : rows)
    {
        VoiceFixture f;
        f.setState(row.state);
        f.quietly(
            [&]
            {
                f.multi().initialize(true); // every part receives every controller
                (void)f.system().system.param8.set(row.number, 29 + row.knob, true);
            });
        CMA::ModelParams<unsigned char>& leaves =
            row.multiPart ? f.multi().part(4)->param8 : f.voice(0).common.param8;
        const unsigned short leaf = (row.multiPart ? 55 : 16) + row.knob;
        (void)leaves.set(90, leaf, true);
        std::vector<Bytes> sysEx;
        for (const Bytes& message : row.sysEx)
            sysEx.push_back(change(message[0], message[1], message[2], {message[3]}));
        EXPECT_EQ(f.bridge->messages(), sysEx) << row.name;
        std::vector<CoreTest::TgRecord> tg;
        if (!row.played.empty())
            tg.push_back({0x01000007, row.played, {}});
        EXPECT_EQ(f.bridge->tg, tg) << row.name;
        unsigned char value = 0;
        (void)leaves.get(value, leaf, false);
        EXPECT_EQ(value, 90) << row.name;
        EXPECT_FALSE(f.assistant->getActionStateTool().check(CMA::ActionStatus_Execut_AsgnValFromCC))
            << row.name;
    }
}

// --- metronome ---

TEST(MetronomeUpdater, CollectsOnlyDuringABulkWithTheCommonOffsets)
{
    const struct
    {
        unsigned short element, common;
        unsigned char elementValue, commonValue, sent;
    } rows[] = {
        {37, 7, 100, 100, 127},  {37, 7, 10, 20, 0},      {37, 7, 80, 64, 80},
        {85, 15, 200, 100, 236}, {85, 15, 200, 127, 255}, {94, 12, 70, 70, 76},
    };
    for (const auto& row : rows)
    {
        VoiceFixture f;
        f.setState(StmcSrv::StateTyp_GeneralVoice);
        CMA::VoiceParameterModel& metronome = *f.assistant->getCoreModel().metronome();
        (void)metronome.common.param8.set(row.commonValue, row.common, true);
        (void)metronome.element(0)->param8.set(static_cast<unsigned char>(row.elementValue - 1), row.element,
                                               true);
        EXPECT_TRUE(f.bridge->tg.empty());
        EXPECT_TRUE(f.bridge->midi.empty());
        EXPECT_EQ(f.voiceRecords(), 0u);

        f.assistant->startAsSendTgBulk();
        f.bulk(true);
        (void)metronome.element(0)->param8.set(row.elementValue, row.element, true);
        f.bulk(false);
        ASSERT_EQ(f.voiceRecords(), 1u) << row.element;
        EXPECT_EQ(f.voiceRecord(0)[7], row.sent) << row.element << " " << int(row.elementValue);
        EXPECT_TRUE(f.bridge->tg.empty());
        EXPECT_TRUE(f.bridge->midi.empty());
        f.assistant->finishAsSendTgBulk();
    }

    VoiceFixture f;
    CMA::VoiceParameterModel& metronome = *f.assistant->getCoreModel().metronome();
    f.assistant->startAsSendTgBulk();
    f.bulk(true);
    (void)metronome.common.param8.set(30, 5, true); // "Pan": nothing
    EXPECT_EQ(f.voiceRecords(), 0u);
    (void)metronome.common.param8.set(0, 25, true); // "Mono/Poly Mode" 0 → 1
    ASSERT_EQ(f.voiceRecords(), 1u);
    EXPECT_EQ(f.voiceRecord(0)[7], 1);
    f.bulk(false);
    f.assistant->finishAsSendTgBulk();
    EXPECT_EQ(f.partEdited(0), 0);
    EXPECT_EQ(f.multiEdited(), 0);
}

// --- arpeggio ---

TEST(ArpeggioUpdater, HoldGoesToTheCurrentModesAddress)
{
    const struct
    {
        unsigned int state;
        std::vector<Bytes> messages;
        bool partMark, commonMark;
    } rows[] = {
        {StmcSrv::StateTyp_GeneralMulti, {change(0x38, 0x05, 0x07, {0x01})}, false, true},
        {StmcSrv::StateTyp_GeneralPerformance, {change(0x34, 0x05, 0x07, {0x01})}, false, true},
        {StmcSrv::StateTyp_GeneralVoice, {change(0x40, 0x30, 0x14, {0x01})}, true, false},
        {StmcSrv::StateTyp_GeneralDemo, {}, false, true},
    };
    for (const auto& row : rows)
    {
        VoiceFixture f;
        f.setState(row.state);
        CMA::ArpeggioParameterModel& arpeggio = *f.assistant->getCoreModel().arpeggio();
        f.quietly([&] { (void)arpeggio.part(5).param8.set(0, 4, true); });
        (void)arpeggio.part(5).param8.set(1, 4, true);
        EXPECT_EQ(f.bridge->messages(), row.messages) << row.state;
        EXPECT_TRUE(f.bridge->tg.empty());
        EXPECT_EQ(f.partEdited(0), row.partMark ? 1 : 0) << row.state;
        EXPECT_EQ(f.multiEdited(), row.commonMark ? 1 : 0) << row.state;
    }

    // A drum voice in part 0 takes the drum block; during a bulk nothing goes out.
    VoiceFixture f;
    f.setState(StmcSrv::StateTyp_GeneralVoice);
    f.makeDrum(0);
    CMA::ArpeggioParameterModel& arpeggio = *f.assistant->getCoreModel().arpeggio();
    (void)arpeggio.part(9).param8.set(1, 4, true);
    EXPECT_EQ(f.bridge->messages(), std::vector<Bytes>{change(0x46, 0x30, 0x14, {0x01})});
    f.bridge->clear();
    f.assistant->getActionStateTool().on(CMA::ActionStatus_Execut_SendTgiBulkWave);
    (void)arpeggio.part(9).param8.set(0, 4, true);
    EXPECT_TRUE(f.bridge->midi.empty());
}

} // namespace voice_updater_test
