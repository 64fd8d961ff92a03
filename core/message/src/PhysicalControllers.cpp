/*
 * Turns moves of the physical controllers into four-byte control-change commands for the tone
 * generator, and for some controllers also stores the value in a model. Each controller subscribes
 * two updaters to model arrays when built, so its controller number and per-part receive switches
 * follow later edits, and its destructor takes them off again. A move enters through sendTgMidi,
 * and sendCommon checks the receive switch, fills message_ and hands it to the bridge. The assign
 * knobs and assignable switches override sendTgMidi to write leaves around that step. The models
 * passed in must outlive the controller, because the destructor still calls them.
 */
#include "message/PhysicalControllers.h"

#include "cma/AdditionalModel.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "message/ManagementTools.h"
#include "message/SendMessageBridge.h"
#include "modelsrv/ModelDefs.h"
#include "stmcsrv/StateTypes.h"

namespace CMA
{

namespace physical_controllers
{

// System leaves holding the controller numbers and multi part leaves holding the receive switches.
constexpr unsigned short RibbonNumber = 28, FootSwitchNumber = 29, Assign1Number = 30, Assign2Number = 31,
                         BreathNumber = 32, FootControl1Number = 33, FootControl2Number = 34,
                         AssignableSwitch1Number = 35, AssignableSwitch2Number = 36;
// These leaves index a part's param8, while the numbers above index the system's param8. The
// ranges overlap without being related: 35 is AssignableSwitch1Number in the system array but
// ReceiveFootSwitch in a part's.
constexpr unsigned short ReceiveFootController1 = 33, ReceiveFootController2 = 34, ReceiveFootSwitch = 35,
                         ReceiveBreath = 36, ReceiveRibbon = 37, ReceiveAssign1 = 38, ReceiveAssign2 = 39,
                         ReceiveFunction1 = 40, ReceiveFunction2 = 41;

} // namespace physical_controllers
using physical_controllers::Assign1Number;
using physical_controllers::Assign2Number;
using physical_controllers::AssignableSwitch1Number;
using physical_controllers::AssignableSwitch2Number;
using physical_controllers::BreathNumber;
using physical_controllers::FootControl1Number;
using physical_controllers::FootControl2Number;
using physical_controllers::FootSwitchNumber;
using physical_controllers::ReceiveAssign1;
using physical_controllers::ReceiveAssign2;
using physical_controllers::ReceiveBreath;
using physical_controllers::ReceiveFootController1;
using physical_controllers::ReceiveFootController2;
using physical_controllers::ReceiveFootSwitch;
using physical_controllers::ReceiveFunction1;
using physical_controllers::ReceiveFunction2;
using physical_controllers::ReceiveRibbon;
using physical_controllers::RibbonNumber;

// One counter shared by the number updaters of all controllers. A reader can compare it with a
// remembered value to learn that some number changed, but not which one.
std::atomic<unsigned long long> PhysycalControlNumberUpdater::numbersVersion_{0};

PhysycalControllerBase::~PhysycalControllerBase() = default;

// Default for controllers that send nothing. ModelRes_DoNothing tells the caller that the value
// was not used.
unsigned int PhysycalControllerBase::sendTgMidi(unsigned char, unsigned short, unsigned char, unsigned int)
{
    return ModelSrv::ModelRes_DoNothing;
}

unsigned int PhysycalControllerBase::paramChange(unsigned char, unsigned short, unsigned char, unsigned int)
{
    return ModelSrv::ModelRes_DoNothing;
}

PhysycalControlNumberUpdater::~PhysycalControlNumberUpdater() = default;

// Called for changes of any leaf in the subscribed array, so the index has to be filtered first.
void PhysycalControlNumberUpdater::update(ModelSrv::ModelPart*, const unsigned char& value,
                                          unsigned short index)
{
    // The comparison keeps the version still when the same value is announced again: 16 over 16
    // changes nothing, 16 to 17 stores 17 and adds one.
    if (index == index_ && number != value)
    {
        number = value;
        numbersVersion_.fetch_add(1, std::memory_order_relaxed);
    }
}

PhysycalControlReceiveSwitchUpdater::~PhysycalControlReceiveSwitchUpdater() = default;

// One updater listens to the arrays of all parts, so the index alone does not tell whose switch
// changed. The part number comes from the id of the node that owns the array.
void PhysycalControlReceiveSwitchUpdater::update(ModelSrv::ModelPart* part, const unsigned char& value,
                                                 unsigned short index)
{
    ModelSrv::ModelNode* node = part == nullptr ? nullptr : part->getParentNode();
    // A missing part or parent yields the value parts, one past the last valid position, so the
    // check below rejects it together with ids that are out of range.
    const unsigned short position = node == nullptr ? parts : node->getId();
    if (position >= parts)
        return;
    // Two leaves matter for each part: the controller's own switch and the general control-change
    // switch. Changes of other leaves fall through both tests.
    if (index == index_)
        own[position] = value;
    if (index == receiveControlChange)
        controlChange[position] = value;
}

// Either model may be null, and its subscription is then skipped. The number tracked from sysParam
// is separate from controller, the fixed byte that sendCommon puts in the message.
PhysycalController::PhysycalController(SystemParameterModel* system, MultiParameterModel* multi,
                                       SendMessageBridge* bridge, unsigned short sysParam,
                                       unsigned short partParam, unsigned char controller)
    : numberUpdater_(sysParam), switchUpdater_(partParam), system_(system), multi_(multi), bridge_(bridge),
      controller_(controller)
{
    // Subscribing only reports later changes, so the current number is read once here. That read
    // fills the field directly and does not raise numbersVersion_.
    if (system_ != nullptr)
    {
        (void)system_->system.param8.subscribe(&numberUpdater_, false);
        (void)system_->system.param8.get(numberUpdater_.number, sysParam, false);
    }
    if (multi_ != nullptr)
    {
        for (unsigned short p = 0; p < PhysycalControlReceiveSwitchUpdater::parts; ++p)
        {
            MultiParameterModel::PartNode* part = multi_->part(p);
            // An absent part gets no subscription, and its switch entries keep their initial
            // values.
            if (part == nullptr)
                continue;
            (void)part->param8.subscribe(&switchUpdater_, false);
            (void)part->param8.get(switchUpdater_.controlChange[p],
                                   PhysycalControlReceiveSwitchUpdater::receiveControlChange, false);
            (void)part->param8.get(switchUpdater_.own[p], partParam, false);
        }
    }
}

// The updaters are members of this object, so they must leave the subscriber lists before they are
// destroyed, or the next change of a leaf would call a dead object.
PhysycalController::~PhysycalController()
{
    if (system_ != nullptr)
        (void)system_->system.param8.unsubscribe(&numberUpdater_, false);
    if (multi_ != nullptr)
    {
        for (unsigned short p = 0; p < PhysycalControlReceiveSwitchUpdater::parts; ++p)
        {
            if (MultiParameterModel::PartNode* part = multi_->part(p))
                (void)part->param8.unsubscribe(&switchUpdater_, false);
        }
    }
}

// Builds and sends the message shared by all controllers. Success means the receive check passed;
// it is also returned when there is no bridge and nothing went out.
unsigned int PhysycalController::sendCommon(unsigned char value, unsigned char channel,
                                            unsigned int generalState)
{
    // The voice state skips the receive switches, which belong to the multi's parts. In other
    // states a part that does not receive stops the message here.
    if (generalState != StmcSrv::StateTyp_GeneralVoice && !switchUpdater_.receives(channel))
        return ModelSrv::ModelRes_DoNothing;
    // 0xB0 is the MIDI control-change status with the channel in its low nibble. Controller 6 with
    // value 100 on channel 2 gives B2 06 64 00.
    message_[0] = static_cast<unsigned char>(0xB0 | (channel & 0x0F));
    message_[1] = controller_;
    message_[2] = value;
    message_[3] = 0x00;
    if (bridge_ != nullptr)
        bridge_->sendTgCommand(tgPhyControllerCommand, message_);
    return ModelSrv::ModelRes_Success;
}

unsigned int PhysycalController::sendTgMidi(unsigned char value, unsigned short, unsigned char channel,
                                            unsigned int generalState)
{
    return sendCommon(value, channel, generalState);
}

// The last argument is the controller byte of the message. This class and the four after it keep
// the inherited sendTgMidi, so they send without storing the value in a model.
Ribbon::Ribbon(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge)
    : PhysycalController(system, multi, bridge, RibbonNumber, ReceiveRibbon, 6)
{
}

FootSwitchAssignable::FootSwitchAssignable(SystemParameterModel* system, MultiParameterModel* multi,
                                           SendMessageBridge* bridge)
    : PhysycalController(system, multi, bridge, FootSwitchNumber, ReceiveFootSwitch, 5)
{
}

BreathControl::BreathControl(SystemParameterModel* system, MultiParameterModel* multi,
                             SendMessageBridge* bridge)
    : PhysycalController(system, multi, bridge, BreathNumber, ReceiveBreath, 7)
{
}

FootControl1::FootControl1(SystemParameterModel* system, MultiParameterModel* multi,
                           SendMessageBridge* bridge)
    : PhysycalController(system, multi, bridge, FootControl1Number, ReceiveFootController1, 4)
{
}

FootControl2::FootControl2(SystemParameterModel* system, MultiParameterModel* multi,
                           SendMessageBridge* bridge)
    : PhysycalController(system, multi, bridge, FootControl2Number, ReceiveFootController2, 12)
{
}

// Any knob other than 0 picks the second set of numbers here, but sendTgMidi adds knob_ to leaf
// indices, so knob has to be 0 or 1.
AssignControl::AssignControl(SystemParameterModel* system, MultiParameterModel* multi,
                             SendMessageBridge* bridge, VoiceParameterModel* voice,
                             ActionStateManagementTool* action, unsigned short knob)
    : PhysycalController(system, multi, bridge, knob == 0 ? Assign1Number : Assign2Number,
                         knob == 0 ? ReceiveAssign1 : ReceiveAssign2, knob == 0 ? 8 : 9),
      voice_(voice), multi_(multi), action_(action), knob_(knob)
{
}

// Sends the knob's value and then stores it in the model, so that the stored assign value follows
// the hardware.
unsigned int AssignControl::sendTgMidi(unsigned char value, unsigned short groupId, unsigned char channel,
                                       unsigned int generalState)
{
    // The status stays on during both the send and the leaf writes, so code called from them can
    // tell that the value came from a control change. An early return before the matching off
    // would leave it set.
    if (action_ != nullptr)
        action_->on(ActionStatus_Execut_AsgnValFromCC);
    const unsigned int result = sendCommon(value, channel, generalState);
    // The value is stored only if the message passed the receive check. Under the edit group the
    // message still goes out, but no leaf is written.
    if (result == ModelSrv::ModelRes_Success && groupId != GroupId_Edit)
    {
        // In the voice state channel 0 stands for the edited voice. Other channels, and other
        // states, write leaf 56 or 57 of the multi part with the channel's number, if it exists.
        if (generalState == StmcSrv::StateTyp_GeneralVoice && channel == 0)
        {
            // Knob 0 writes leaf 17 and knob 1 leaf 18. Without a voice model nothing is stored,
            // and the multi part is not used instead.
            if (voice_ != nullptr)
                (void)voice_->common.param8.set(value, static_cast<unsigned short>(17 + knob_), true);
        }
        else if (MultiParameterModel::PartNode* part = multi_ == nullptr ? nullptr : multi_->part(channel))
        {
            (void)part->param8.set(value, static_cast<unsigned short>(56 + knob_), true);
        }
    }
    if (action_ != nullptr)
        action_->off(ActionStatus_Execut_AsgnValFromCC);
    return result;
}

Assign1Control::Assign1Control(SystemParameterModel* system, MultiParameterModel* multi,
                               SendMessageBridge* bridge, VoiceParameterModel* voice,
                               ActionStateManagementTool* action)
    : AssignControl(system, multi, bridge, voice, action, 0)
{
}

Assign2Control::Assign2Control(SystemParameterModel* system, MultiParameterModel* multi,
                               SendMessageBridge* bridge, VoiceParameterModel* voice,
                               ActionStateManagementTool* action)
    : AssignControl(system, multi, bridge, voice, action, 1)
{
}

// As with the knobs, number should be 0 or 1: the choices here treat the rest as 1, but the leaf
// index below uses the number itself.
AssignableSwitch::AssignableSwitch(SystemParameterModel* system, MultiParameterModel* multi,
                                   SendMessageBridge* bridge, AdditionalParameterModel* additional,
                                   unsigned short number)
    : PhysycalController(system, multi, bridge,
                         number == 0 ? AssignableSwitch1Number : AssignableSwitch2Number,
                         number == 0 ? ReceiveFunction1 : ReceiveFunction2, number == 0 ? 13 : 14),
      additional_(additional), number_(number)
{
}

// Stores the switch state before sending and regardless of the receive switch, so a part that
// ignores the message still has its leaf updated. The result reports only the sending.
unsigned int AssignableSwitch::sendTgMidi(unsigned char value, unsigned short, unsigned char channel,
                                          unsigned int generalState)
{
    if (additional_ != nullptr)
    {
        // The leaf holds on or off, split at the middle of the MIDI range: 63 stores 0 and 64
        // stores 1, in leaf 5 or 6. The message below still carries the full value.
        if (auto* part = additional_->parts.getElement(channel))
            (void)part->param8.set(value > 63 ? 1 : 0, static_cast<unsigned short>(5 + number_), true);
    }
    return sendCommon(value, channel, generalState);
}

AssignableSwitch1::AssignableSwitch1(SystemParameterModel* system, MultiParameterModel* multi,
                                     SendMessageBridge* bridge, AdditionalParameterModel* additional)
    : AssignableSwitch(system, multi, bridge, additional, 0)
{
}

AssignableSwitch2::AssignableSwitch2(SystemParameterModel* system, MultiParameterModel* multi,
                                     SendMessageBridge* bridge, AdditionalParameterModel* additional)
    : AssignableSwitch(system, multi, bridge, additional, 1)
{
}

} // namespace CMA
