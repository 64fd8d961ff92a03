/*
 * Sends the metronome's voice parameters to the tone generator as part of a bulk transfer. The
 * constructor subscribes one updater to the common leaves, and an 8-bit and a 16-bit updater to
 * the leaves of each element. The two 8-bit updaters drop changes outside a bulk in execUpdate(),
 * prepare the value and call collect(), which checks the flag and the code table before
 * drawUpTgIParameterCode() adds the record. The SysEx specs are stubs that fill a constructor
 * argument. If the core model has no metronome, nothing is subscribed.
 */
#include "message/MetronomeParameterUpdater.h"

#include "cma/MessageBuffer.h"
#include "cma/VoiceModel.h"
#include "evtsrv/EventPort.h"
#include "message/AssistantAccess.h"
#include "message/BankSelectTools.h"
#include "message/BulkSendUpdater.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/ManagementTools.h"
#include "message/SendMessageTools.h"
#include "message/SysExHolder.h"

namespace CMA
{

namespace metronome_parameter_updater
{

constexpr unsigned int bulkTg = ActionStatus_Execut_SendTgiBulk;
constexpr unsigned short metronomePart = 16;

constexpr unsigned short commonPanLeaf = 5;
constexpr unsigned short commonNoteShiftLeaf = 6;
constexpr unsigned short commonMonoPolyLeaf = 25;

// Switch leaves 22 to 27 go out as one byte of six bits, sent when the last of them is handled.
constexpr unsigned short controlBoxFirst = 22;
constexpr unsigned short controlBoxLast = 27;
// Three more switch leaves, packed in the same way into bits 0 to 2.
constexpr unsigned short lfoBoxFirst = 28;
constexpr unsigned short lfoBoxLast = 30;

// Element leaves sent with the voice's common offset added, and the common leaf and the top of each.
struct ElementOffset
{
    unsigned short element;
    unsigned short common;
    unsigned char maximum;
};
// Two element leaves may share a common leaf, as 38 and 39 share leaf 8. Only leaf 85 may rise to
// 255; the other tops are 127. List an element leaf once, since the search stops at the first
// match.
constexpr ElementOffset elementOffsets[] = {
    {37, 7, 127},  {38, 8, 127},  {39, 8, 127},  {41, 10, 127}, {45, 9, 127},  {85, 15, 255},
    {87, 16, 127}, {93, 11, 127}, {94, 12, 127}, {95, 12, 127}, {96, 13, 127}, {102, 14, 127},
};

// The metronome never goes out as SysEx: every query answers "none".
template <typename T> class MetronomeSpecinterfaceTable : public MeassageSpecInterface<T>
{
public:
    unsigned short parameterSum() override { return 0; }
    bool isCommandToModeExists(unsigned int state) override
    {
        (void)state;
        return false;
    }
    bool isCommandToParameterExists(unsigned int state, unsigned short index) override
    {
        (void)state, (void)index;
        return false;
    }
    const unsigned char* address(unsigned int state, unsigned short index) override
    {
        (void)state, (void)index;
        return nullptr;
    }
    void setValue(unsigned int state, unsigned short index, SysExMessageBuffer* buffer,
                  unsigned int value) override
    {
        (void)state, (void)index, (void)buffer, (void)value;
    }
};

template <typename T, unsigned short N> class MetronomeBulk : public UpdaterToSendBulkMeassage<T, N>
{
public:
    using UpdaterToSendBulkMeassage<T, N>::UpdaterToSendBulkMeassage;
    // The part is fixed, whichever model part the change comes from. The element updaters below do
    // not use this value, because their own drawUpTgIParameterCode() builds the record from the
    // node id.
    unsigned short tgCommandOption(ModelSrv::ModelPart* part) override
    {
        (void)part;
        return metronomePart;
    }

protected:
    // Appends a record when the tone-generator flag is on and the leaf has a code.
    void collect(ModelSrv::ModelPart* part, T value, unsigned short index)
    {
        // The code is looked up first because a leaf without one has no record to send. The call
        // is virtual, so a subclass's own conversion still applies.
        if (this->tgFlag_ != 0 && this->table_.code(index) != nullptr)
            (void)this->drawUpTgIParameterCode(part, value, index);
    }
};

class MetronomeCommonParam8ConvertUpdater : public MetronomeBulk<unsigned char, 93>
{
public:
    using MetronomeBulk::MetronomeBulk;

    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        // Single edits are ignored, and pan and note shift are left out of the bulk as well.
        if (!isBulk() || index == commonPanLeaf || index == commonNoteShiftLeaf)
            return;
        collect(part, value, index);
    }
    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, unsigned char value, unsigned short index) override
    {
        // The value is inverted for the tone generator: 0 is sent as 1, anything else as 0. Doing
        // it here rather than in execUpdate() applies it to every record this updater draws up.
        if (index == commonMonoPolyLeaf)
            value = value == 0 ? 1 : 0;
        return MetronomeBulk::drawUpTgIParameterCode(part, value, index);
    }
};

class MetronomeElementParam8ConvertUpdater : public MetronomeBulk<unsigned char, 137>
{
public:
    // Takes the model besides the usual arguments, because some element values are sent combined
    // with the voice's common values.
    MetronomeElementParam8ConvertUpdater(VoiceParameterModel* model, AssistantAccess* assistant,
                                         MeassageSpecInterface<unsigned char>& spec, TGInterfaceBuffer* tg,
                                         SysExMessageBuffer* sysEx)
        : MetronomeBulk(assistant, bulkTg, 0, spec, tgiVoiceElementParam8Table, tg, sysEx), model_(model)
    {
    }

    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        if (!isBulk())
            return;
        // These leaves send nothing by themselves; their state travels with leaf 27 or 30. This
        // relies on the bulk passing those last leaves too.
        if ((index >= controlBoxFirst && index < controlBoxLast) || index == lfoBoxFirst ||
            index == lfoBoxFirst + 1)
            return;
        // For the two boxes the value passed in is not used: box() reads each switch, the last one
        // included, from the model.
        if (index == controlBoxLast)
            collect(part, getDataExceptionalControlBoxSw(part), index);
        else if (index == lfoBoxLast)
            collect(part, box(part, lfoBoxFirst, lfoBoxLast), index);
        else
            collect(part, withCommonOffset(value, index), index);
    }
    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, unsigned char value, unsigned short index) override
    {
        const TG::Code* code = table_.code(index);
        if (code == nullptr)
            return false;
        // The node id takes the place of the code's second byte, so one table serves every
        // element.
        tg_->addParameInterface(code->bytes[0], static_cast<unsigned char>(sendNodeId(part)), code->bytes[2],
                                code->bytes[3], value);
        return true;
    }
    unsigned char getDataExceptionalControlBoxSw(ModelSrv::ModelPart* part)
    {
        return box(part, controlBoxFirst, controlBoxLast);
    }

private:
    static unsigned char box(ModelSrv::ModelPart* part, unsigned short first, unsigned short last)
    {
        // The first leaf becomes bit 0: with leaves 22 and 24 on, the control box is 1 + 4 = 5.
        // Any value but 0 counts as on.
        unsigned char bits = 0;
        for (unsigned short k = first; k <= last; ++k)
        {
            if (sendLeafValue<unsigned char>(part, k) != 0)
                bits = static_cast<unsigned char>(bits | (1u << (k - first)));
        }
        return bits;
    }

    // s = element value + common value: 0 below 64, else s - 64 up to the leaf's top.
    unsigned char withCommonOffset(unsigned char value, unsigned short index)
    {
        for (const ElementOffset& offset : elementOffsets)
        {
            if (offset.element != index)
                continue;
            unsigned char common = 0;
            if (model_ != nullptr)
                (void)model_->common.param8.get(common, offset.common, false);
            // The sum is kept wider than a byte, in which 200 + 100 = 300 would wrap to 44.
            const unsigned int sum = static_cast<unsigned int>(value) + common;
            // This test must come before the subtraction, which in unsigned arithmetic would wrap
            // to a huge number and send the maximum. Value 20 with common 30 makes 50, so 0 is
            // sent.
            if (sum < 64)
                return 0;
            // A common value of 64 leaves the element's value as it is: 100 + 64 - 64 = 100. With
            // 127 and 100 the result is 163, sent as 127 for a leaf topped at 127 and as 163 for
            // leaf 85.
            return static_cast<unsigned char>(sum - 64 < offset.maximum ? sum - 64 : offset.maximum);
        }
        // Leaves that are not in the table go out unchanged.
        return value;
    }

    // Not owned. It is read anew for each value, so a bulk uses the common offsets held at that
    // moment.
    VoiceParameterModel* model_;
};

// No common offset is added to the 16-bit leaf, and execUpdate() is inherited; only the way the
// record is built differs.
class MetronomeElementParam16ConvertUpdater : public MetronomeBulk<unsigned short, 1>
{
public:
    using MetronomeBulk::MetronomeBulk;
    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, unsigned short value,
                                unsigned short index) override
    {
        const TG::Code* code = table_.code(index);
        if (code == nullptr)
            return false;
        tg_->addParameInterface(code->bytes[0], static_cast<unsigned char>(sendNodeId(part)), code->bytes[2],
                                code->bytes[3], value);
        return true;
    }
};

} // namespace metronome_parameter_updater
using metronome_parameter_updater::MetronomeCommonParam8ConvertUpdater;
using metronome_parameter_updater::MetronomeElementParam16ConvertUpdater;
using metronome_parameter_updater::MetronomeElementParam8ConvertUpdater;
using metronome_parameter_updater::MetronomeSpecinterfaceTable;

// The updaters are built with references to these specs, so the specs must outlive them; declaring
// updaters last has it destroyed first.
struct MetronomeParameterUpdater::Parts
{
    MetronomeSpecinterfaceTable<unsigned char> commonSpec;
    MetronomeSpecinterfaceTable<unsigned char> element8Spec;
    MetronomeSpecinterfaceTable<unsigned short> element16Spec;
    VoiceParameterModel* model = nullptr;
    UpdaterSubscriptions updaters;
};

MetronomeParameterUpdater::MetronomeParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg,
                                                     SysExMessageBuffer* sysEx)
    : parts_(std::make_unique<Parts>())
{
    Parts& p = *parts_;
    p.model = assistant->getCoreModel().metronome();
    // parts_ already exists here, so the destructor can still release the empty set of
    // subscriptions.
    if (p.model == nullptr)
        return;
    UpdaterSubscriptions& u = p.updaters;
    auto* common =
        u.own(new MetronomeCommonParam8ConvertUpdater(assistant, metronome_parameter_updater::bulkTg, 0,
                                                      p.commonSpec, tgiVoiceCommonParam8Table, tg, sysEx));
    auto* element8 =
        u.own(new MetronomeElementParam8ConvertUpdater(p.model, assistant, p.element8Spec, tg, sysEx));
    auto* element16 = u.own(
        new MetronomeElementParam16ConvertUpdater(assistant, metronome_parameter_updater::bulkTg, 0,
                                                  p.element16Spec, tgiVoiceElementParam16Table, tg, sysEx));
    u.subscribe<unsigned char>(p.model->common.param8, common);
    // The same two updaters serve every element. The model part passed with each value tells them
    // which element it belongs to, through sendNodeId().
    for (unsigned short e = 0; e < p.model->elements.getElementCount(); ++e)
    {
        VoiceParameterModel::ElementNode* element = p.model->element(e);
        u.subscribe<unsigned char>(element->param8, element8);
        u.subscribe<unsigned short>(element->param16, element16);
    }
}

MetronomeParameterUpdater::~MetronomeParameterUpdater()
{
    parts_->updaters.release();
}

} // namespace CMA
