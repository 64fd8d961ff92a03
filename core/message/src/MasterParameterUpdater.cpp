/*
 * Connects the master parameter model to outgoing SysEx. The constructor makes three updaters, for
 * the name, the common settings and the zones, and subscribes each to the leaves it serves. Each
 * updater is given a spec table, and the tables for common and zone settings override
 * convertValue() to turn a leaf's value into the one to send. Where several leaves share a byte, a
 * change of one of them rebuilds the whole byte from the new value and the stored neighbours.
 */
#include "message/MasterParameterUpdater.h"

#include "cma/AdditionalModel.h"
#include "cma/MasterParameterModel.h"
#include "cma/MessageBuffer.h"
#include "evtsrv/EventPort.h"
#include "message/AssistantAccess.h"
#include "message/BankSelectTools.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/ManagementTools.h"
#include "message/SendMessageTools.h"
#include "message/SendUpdater.h"
#include "message/SysExHolder.h"

namespace CMA
{

namespace master_parameter_updater
{

// Both bulk status bits together, given alike to the three updaters.
constexpr unsigned int bulkAny = ActionStatus_Execut_SendTgiBulk | ActionStatus_Execut_SendTgiBulkWave;
constexpr unsigned short masterProhibitedLeaf = 3;

constexpr unsigned short knobFunctionLeaf = 5;
constexpr unsigned short sliderFunctionLeaf = 6;

// The value of leaf `leaf` of the changed array: the new value for the leaf that changed, the stored one
// for its neighbours.
unsigned char leafOf(ModelSrv::ModelPart* part, unsigned short leaf, unsigned short changed,
                     unsigned char value)
{
    // The stored value of the changed leaf is not read, so the result does not depend on whether
    // the model has already taken the new one.
    return leaf == changed ? value : sendLeafValue<unsigned char>(part, leaf);
}

} // namespace master_parameter_updater
using master_parameter_updater::knobFunctionLeaf;
using master_parameter_updater::leafOf;
using master_parameter_updater::masterProhibitedLeaf;
using master_parameter_updater::sliderFunctionLeaf;

class MasterCommonNameSysExSpecInterfaceTable : public NameSysExSpecInterface
{
public:
    MasterCommonNameSysExSpecInterfaceTable() : NameSysExSpecInterface(sysExMasterNameAddrTable, 20) {}
};

// Knob and slider function share one byte: slider in the high nibble, knob in the low one.
class MasterCommonParam8SysExSpecInterfaceTable : public MIDIMeassageSpecInterface<unsigned char>
{
public:
    MasterCommonParam8SysExSpecInterfaceTable()
        : MIDIMeassageSpecInterface<unsigned char>(sysExMasterCommonParam8AddrTable,
                                                   sysExMasterCommonParam8SpecTable, 8)
    {
    }
    unsigned int convertValue(ModelSrv::ModelPart* part, unsigned int state, unsigned short index,
                              unsigned char value) override
    {
        (void)state;
        // With slider 3 stored and the knob changing to 5, the byte is 3 * 16 + 5 = 0x35. Both
        // values are cut to four bits, so neither can spill into the other's half.
        if (index == knobFunctionLeaf)
            return ((sendLeafValue<unsigned char>(part, sliderFunctionLeaf) & 0xFu) * 16u) | (value & 0xFu);
        // The mask after the multiplication drops what lies beyond the byte: a slider value of
        // 0x12 gives 0x120, then 0x20.
        if (index == sliderFunctionLeaf)
            return ((value * 16u) & 0xFFu) | (sendLeafValue<unsigned char>(part, knobFunctionLeaf) & 0xFu);
        return value;
    }
};

// A zone's settings; the transmit switches are packed into the bits of four shared bytes.
class MasterZoneParam8SysExSpecInterfaceTable
    : public InstanceMidSpec<MIDIMeassageSpecInterface<unsigned char>>
{
public:
    MasterZoneParam8SysExSpecInterfaceTable()
        : InstanceMidSpec(0x00, sysExMasterZoneParam8AddrTable, sysExMasterZoneParam8SpecTable)
    {
    }
    unsigned int convertValue(ModelSrv::ModelPart* part, unsigned int state, unsigned short index,
                              unsigned char value) override
    {
        (void)state;
        // Only the lowest bit of a switch leaf counts, so a value of 2 reads as off.
        auto bit = [&](unsigned short leaf) { return leafOf(part, leaf, index, value) & 1u; };
        // Leaf 0 fills the low nibble, and leaves 1 and 2 are bits 4 and 5: with 9, 1 and 1 the
        // byte is 9 + 16 + 32 = 57.
        if (index <= 2)
            return (leafOf(part, 0, index, value) & 0xFu) | bit(1) << 4 | bit(2) << 5;
        // The bit order is not the leaf order: leaf 16 sits at bit 2, between leaves 13 and 14.
        // Leaf 16 alone gives 4, leaf 14 alone gives 8.
        if (index >= 12 && index <= 16)
            return bit(12) | bit(13) << 1 | bit(16) << 2 | bit(14) << 3 | bit(15) << 4;
        if (index >= 17 && index <= 30)
        {
            // Fourteen leaves form two bytes of seven bits, from 17 to 23 and from 24 to 30. A
            // change of leaf 26 takes first = 24 and rebuilds the second byte, where leaf 26 is
            // bit 2.
            const unsigned short first = index <= 23 ? 17 : 24;
            unsigned int bits = 0;
            for (unsigned short k = 0; k < 7; ++k)
                bits |= bit(static_cast<unsigned short>(first + k)) << k;
            return bits;
        }
        // Leaves 3 to 11 and those above 30 share no byte and pass unchanged.
        return value;
    }
};

class MasterCommonNameConvertUpdater : public EditMarking<StringUpdaterToSendMIDIMeassage<>>
{
public:
    using EditMarking::EditMarking;
};

class MasterCommonParam8ConvertUpdater : public EditMarking<UpdaterToSendMIDIMeassage<unsigned char>>
{
public:
    using EditMarking::EditMarking;
};

// Behaves as the common updater does; what differs for zones comes from the spec passed in.
class MasterZoneParam8ConvertUpdater : public MasterCommonParam8ConvertUpdater
{
public:
    using MasterCommonParam8ConvertUpdater::MasterCommonParam8ConvertUpdater;
};

// Holds the specs that the updaters are built with. The updaters member is declared last, so it is
// destroyed before the specs above it.
struct MasterParameterUpdater::Parts
{
    MasterCommonNameSysExSpecInterfaceTable nameSpec;
    MasterCommonParam8SysExSpecInterfaceTable commonSpec;
    MasterZoneParam8SysExSpecInterfaceTable zoneSpec;
    MasterParameterModel* model = nullptr;
    UpdaterSubscriptions updaters;
};

MasterParameterUpdater::MasterParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg,
                                               SysExMessageBuffer* sysEx, SendMessageTools* tools)
    : parts_(std::make_unique<Parts>())
{
    (void)tg, (void)tools;
    Parts& p = *parts_;
    // The assistant, the master model and the additional model are used without a null test, so
    // they must exist before this constructor runs.
    CoreModelServer& core = assistant->getCoreModel();
    p.model = core.master();
    MasterParameterModel& master = *p.model;
    const EditFlag flag{&core.additional()->master.param8, ADD::ModeEditIndex, masterProhibitedLeaf};
    UpdaterSubscriptions& u = p.updaters;

    auto* name = u.own(new MasterCommonNameConvertUpdater(flag, assistant, master_parameter_updater::bulkAny,
                                                          0, p.nameSpec, sysEx));
    u.subscribe<char*>(master.common.nameLeaf, name);
    auto* common = u.own(new MasterCommonParam8ConvertUpdater(
        flag, assistant, master_parameter_updater::bulkAny, 0, p.commonSpec, sysEx));
    u.subscribe<unsigned char>(master.common.param8, common);
    auto* zone = u.own(new MasterZoneParam8ConvertUpdater(flag, assistant, master_parameter_updater::bulkAny,
                                                          0, p.zoneSpec, sysEx));
    // One updater serves the zones together. The model part passed with a change tells them apart,
    // and convertValue() reads the neighbouring switches from that same part.
    for (unsigned short z = 0; z < master.getZoneSum(); ++z)
        u.subscribe<unsigned char>(master.zoneNode(z).param8, zone);
}

MasterParameterUpdater::~MasterParameterUpdater()
{
    // Done in the body, while parts_ and the specs in it are still intact.
    parts_->updaters.release();
}

} // namespace CMA
