/*
 * Connects the remote-control part of the core model to outgoing SysEx: when a subscribed node
 * changes, its updater builds a message from an address spec and sends it on the remote port. The
 * specs say where a value is addressed, the updaters turn values into messages, and the
 * constructor joins the two and subscribes them to the model nodes. Specs and updaters live
 * together in one private block, whose order of teardown matters.
 */
#include "message/RemoteParameterUpdater.h"

#include "cma/AdditionalModel.h"
#include "cma/MessageBuffer.h"
#include "cma/RemoteParameterModel.h"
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

namespace remote_parameter_updater
{

// Joins the two bulk states, the same pair SendMessageTools::bulkActive() tests before
// tone-generator records are flushed.
constexpr unsigned int bulkAny = ActionStatus_Execut_SendTgiBulk | ActionStatus_Execut_SendTgiBulkWave;
constexpr unsigned char remotePort = 1;
// Base of the middle address byte for controllers: the controller's index is added to it, so index
// 0 is addressed as 0x10 and index 3 as 0x13.
constexpr unsigned char controllerMid = 0x10;
constexpr unsigned short parameterIdLength = 9;

} // namespace remote_parameter_updater
using remote_parameter_updater::controllerMid;
using remote_parameter_updater::parameterIdLength;
using remote_parameter_updater::remotePort;

class RemoteTemplateNameSysExSpecIfTable : public NameSysExSpecInterface
{
public:
    RemoteTemplateNameSysExSpecIfTable() : NameSysExSpecInterface(sysExRemoteTemplateNameAddrTable, 13) {}
};

class RemoteVSTiNameSysExSpecIfTable : public NameSysExSpecInterface
{
public:
    RemoteVSTiNameSysExSpecIfTable() : NameSysExSpecInterface(sysExRemoteVstiNameAddrTable, 12) {}
};

class RemoteControllerNameSysExSpecIfTable : public InstanceMidSpec<NameSysExSpecInterface>
{
public:
    RemoteControllerNameSysExSpecIfTable()
        : InstanceMidSpec(controllerMid, sysExControllerParamNameAddrTable, 15)
    {
    }

protected:
    // Lets a derived spec keep the controller addressing while it supplies another table and
    // length, as the id spec does with nine.
    RemoteControllerNameSysExSpecIfTable(const SysExAddrTable& table, unsigned short sum)
        : InstanceMidSpec(controllerMid, table, sum)
    {
    }
};

// The nine characters of a parameter id share the address of the block's first byte.
class RemoteControllerIdSysExSpecIfTable : public RemoteControllerNameSysExSpecIfTable
{
public:
    RemoteControllerIdSysExSpecIfTable()
        : RemoteControllerNameSysExSpecIfTable(sysExControllerParamIdAddrTable, parameterIdLength)
    {
    }
};

class RemoteControllerParamSysExSpecIfTable : public InstanceMidSpec<MIDIMeassageSpecInterface<unsigned char>>
{
public:
    RemoteControllerParamSysExSpecIfTable()
        : InstanceMidSpec(controllerMid, sysExRemoteControllerParam8AddrTable,
                          sysExRemoteControllerParam8SpecTable)
    {
    }
};

class RemoteTemplateNameConvertUpdater : public EditMarking<StringUpdaterToSendMIDIMeassage<>>
{
public:
    using EditMarking::EditMarking;
};

class RemoteVSTiNameConvertUpdater : public EditMarking<StringUpdaterToSendMIDIMeassage<>>
{
public:
    using EditMarking::EditMarking;
};

class RemoteCommonParam8ConvertUpdater : public EditMarking<UpdaterToSendMIDIMeassage<unsigned char>>
{
public:
    using EditMarking::EditMarking;
};

class RemoteControllerNameConvertUpdater : public EditMarking<StringUpdaterToSendMIDIMeassage<>>
{
public:
    using EditMarking::EditMarking;
};

// The parameter id goes out whole in one message: 01 (10 + c) 00 and nine character bytes, 00 past the
// end of the text.
class RemoteControllerIdConvertUpdater : public EditMarking<StringUpdaterToSendMIDIMeassage<>>
{
public:
    using EditMarking::EditMarking;
    // Replaces the inherited text send, because the characters of an id share one address and
    // cannot be sent one by one. The index is ignored: whichever character it names, the whole id
    // goes out.
    void sendMidiMessage(ModelSrv::ModelPart* part, const char* text, unsigned short index) override
    {
        (void)index;
        unsigned char device = 0;
        if (!deviceByte(device))
            return;
        const unsigned int state = currentState();
        // The spec is set to this part and state first, because the checks and the address bytes
        // below are read from it.
        spec_.init(part, state);
        // Without a command or a leaf 0 for the current state nothing is sent, and sysEx_ has not
        // been touched yet.
        if (!spec_.isCommandToModeExists(state) || !spec_.isCommandToParameterExists(state, 0))
            return;
        sysEx_->setHeader(device, spec_.addressHigh(state, 0), spec_.addressMid(state, 0),
                          spec_.addressLow(state, 0));
        // Once ended is set, text is no longer read, so a null pointer gives nine zeros and a
        // short text is not read past its terminator. "AB" goes out as 41 42 and seven zeros; a
        // text of nine or more characters fills the block with no closing zero.
        bool ended = text == nullptr;
        for (unsigned short i = 0; i < parameterIdLength; ++i)
        {
            unsigned char character = 0;
            if (!ended)
            {
                character = static_cast<unsigned char>(text[i]);
                ended = character == 0;
            }
            spec_.setValue(state, 0, sysEx_, character);
        }
        sendSysExMessage(sysEx_);
    }
};

class RemoteControllerParam8ConvertUpdater : public RemoteCommonParam8ConvertUpdater
{
public:
    using RemoteCommonParam8ConvertUpdater::RemoteCommonParam8ConvertUpdater;
};

struct RemoteParameterUpdater::Parts
{
    RemoteTemplateNameSysExSpecIfTable templateNameSpec;
    RemoteVSTiNameSysExSpecIfTable vstiNameSpec;
    RemoteControllerNameSysExSpecIfTable controllerNameSpec;
    RemoteControllerIdSysExSpecIfTable controllerIdSpec;
    MIDIMeassageSpecInterface<unsigned char> commonSpec{sysExRemoteCommonParam8AddrTable,
                                                        sysExRemoteCommonParam8SpecTable, 2};
    RemoteControllerParamSysExSpecIfTable controllerSpec;
    // Declared last so that it is destroyed first, while the specs its updaters were built with
    // still exist.
    UpdaterSubscriptions updaters;
};

RemoteParameterUpdater::RemoteParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg,
                                               SysExMessageBuffer* sysEx, SendMessageTools* tools)
    : parts_(std::make_unique<Parts>())
{
    (void)tg, (void)tools;
    Parts& p = *parts_;
    CoreModelServer& core = assistant->getCoreModel();
    // remote() and additional() are dereferenced at once, so both models must exist before this
    // object is built.
    RemoteParameterModel& remote = *core.remote();
    // One edit flag serves the six updaters, so a changed name, id or parameter marks the same
    // place.
    const EditFlag flag{&core.additional()->remote.param8, ADD::ModeEditIndex};
    UpdaterSubscriptions& u = p.updaters;

    auto* templateName = u.own(new RemoteTemplateNameConvertUpdater(
        flag, assistant, remote_parameter_updater::bulkAny, remotePort, p.templateNameSpec, sysEx));
    auto* vstiName = u.own(new RemoteVSTiNameConvertUpdater(
        flag, assistant, remote_parameter_updater::bulkAny, remotePort, p.vstiNameSpec, sysEx));
    auto* common = u.own(new RemoteCommonParam8ConvertUpdater(
        flag, assistant, remote_parameter_updater::bulkAny, remotePort, p.commonSpec, sysEx));
    auto* controllerName = u.own(new RemoteControllerNameConvertUpdater(
        flag, assistant, remote_parameter_updater::bulkAny, remotePort, p.controllerNameSpec, sysEx));
    auto* controllerId = u.own(new RemoteControllerIdConvertUpdater(
        flag, assistant, remote_parameter_updater::bulkAny, remotePort, p.controllerIdSpec, sysEx));
    auto* controllerParam = u.own(new RemoteControllerParam8ConvertUpdater(
        flag, assistant, remote_parameter_updater::bulkAny, remotePort, p.controllerSpec, sysEx));

    u.subscribe<char*>(remote.common.templateName, templateName);
    u.subscribe<char*>(remote.common.vstiName, vstiName);
    u.subscribe<unsigned char>(remote.common.param8, common);
    // The same three updaters are subscribed for every controller, so more controllers mean more
    // subscriptions but no more updater objects.
    for (unsigned short c = 0; c < remote.getControllerSum(); ++c)
    {
        RemoteParameterModel::ControllerNode& controller = remote.controller(c);
        u.subscribe<char*>(controller.parameterName, controllerName);
        u.subscribe<char*>(controller.parameterId, controllerId);
        u.subscribe<unsigned char>(controller.param8, controllerParam);
    }
}

RemoteParameterUpdater::~RemoteParameterUpdater()
{
    // Released by hand while the specs and updaters are still whole; parts_ itself is destroyed
    // after this body.
    parts_->updaters.release();
}

} // namespace CMA
