// Receivers of the editor-operation messages: mode, part-set control, multi mute and solo, the voice's bank
// and program, panel stores, quick setup, effect bypass, assignable-function switches, tempo source,
// favourites and the remote template. Each reads only the data bytes the message carries: a message without
// the bytes a receiver needs answers JOB::Result_DoNothing.

#include "Receivers.h"
#include "cma/AdditionalModel.h"
#include "cma/MultiModelTables.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Work.h"
#include "message/EventTypes.h"
#include "message/SysExAddressTables.h"
#include "stmcsrv/StateTypes.h"

namespace CMA
{

namespace editor_operation_receivers
{

// True when the change carries at least `count` data bytes before its end.
bool has(unsigned int dataLength, unsigned int count)
{
    // The comparison is strict because the length also counts the byte that ends the message: one
    // data byte needs a length of at least 2, so has(2, 1) is true and has(1, 1) is false.
    return dataLength > count;
}

AdditionalParameterModel* additionalModel(AssistantAccess* assistant)
{
    // The model can be absent, so the receivers test this pointer before they reach for a leaf.
    return assistant->getCoreModel().additional();
}

// Starts a job as a client would: the execute byte, then the arguments, one cell each.
struct JobStart
{
    // The execute byte goes in first because the cells are read in the order they were written.
    // The u8 and u16 calls that follow must keep the order and width the job expects.
    explicit JobStart(AssistantAccess* a) : assistant(a) { (void)argument.writeU8(JOB::Operation_Execute); }
    JobStart& u8(unsigned char v)
    {
        (void)argument.writeU8(v);
        // Returning the object lets a whole argument list be written as one expression that ends
        // in run.
        return *this;
    }
    JobStart& u16(unsigned short v)
    {
        (void)argument.writeU16(v);
        return *this;
    }
    void run(unsigned int type)
    {
        // Writing has moved the position to the end, so it goes back to the first cell before the
        // job reads the arguments. The job's result is not passed on, so callers of run cannot
        // tell whether it succeeded.
        argument.rewind();
        (void)assistant->receiveMain("", type, &argument, nullptr);
    }

    AssistantAccess* assistant;
    // Handed to the job by address and destroyed with this object. Where JobStart is a temporary,
    // that is at the end of the statement.
    JOB::ArgumentMemory argument;
};

using Additional = AdditionalParameterModel;
// Fixes the start of the path at the additional model, so the receivers below name just the
// members under it.
template <auto... Path> using InAdditional = Place<CoreNode<&CoreModel::additional>, Path...>;

// An operation whose request sends one leaf again (Leaves: a place in the additional model).
template <class Leaves, unsigned short RequestLeaf> class ReceiveOperateLeaf : public MIDIBase
{
public:
    // Passes on the result of requestLeaf, or answers Result_DoNothing when the path does not lead
    // to leaves. The address is not looked at: the receiver's place in the tree has already chosen
    // the leaf.
    unsigned int request(AssistantAccess* assistant, const unsigned char*) override
    {
        auto* leaves = Leaves::get(assistant);
        return leaves == nullptr ? JOB::Result_DoNothing : requestLeaf(*leaves, RequestLeaf);
    }
};

// An operation that writes its data byte to one leaf and answers a request from one leaf.
template <class Leaves, unsigned short WriteLeaf, unsigned short RequestLeaf>
class ReceiveOperateWrite : public ReceiveOperateLeaf<Leaves, RequestLeaf>
{
public:
    // Checks the model and the length before data[0] is read. WriteLeaf and RequestLeaf are
    // separate, so a change may store into one leaf while a request reports another.
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char*, const unsigned char* data,
                                 unsigned int dataLength) override
    {
        auto* leaves = Leaves::get(assistant);
        if (leaves == nullptr || !has(dataLength, 1))
            return JOB::Result_DoNothing;
        writeLeaf<unsigned char>(*leaves, data[0], WriteLeaf);
        return JOB::Result_Success;
    }
};

// The operated part (0 to 15) of the additional model, null when there is none.
AdditionalParameterModel::PartNode* operatedPart(AdditionalParameterModel& additional, unsigned char part)
{
    auto* node = additional.parts.getElement(part);
    // The range test decides over the lookup, so 16 and above give null whatever the model
    // returned.
    return part > 15 ? nullptr : node;
}

// Sends leaf `leaf` of the first `count` parts again.
void requestPartLeaf(AdditionalParameterModel& additional, unsigned short count, unsigned short leaf)
{
    for (unsigned short p = 0; p < count; ++p)
    {
        // Parts that do not exist are passed over, and the result of a single request does not
        // stop the rest.
        if (auto* part = additional.parts.getElement(p))
            (void)requestLeaf(part->param8, leaf);
    }
}

using AdditionalCommon = InAdditional<&Additional::common, &decltype(Additional::common)::param8>;

// --- mode and part-set control (directly under their high byte) ---

class ReceiveModeChange : public MIDIBase
{
public:
    // The tool may be null; changes then answer Result_DoNothing, while requests still work
    // because they do not use it.
    explicit ReceiveModeChange(GeneralStateManagementTool* tool) : tool_(tool) {}

    // The low byte selects the operation: 01 asks for another mode, 00 sets the master's leaves.
    // The receiver stands directly under its high byte, so it has to test the mid and low bytes
    // itself.
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                 const unsigned char* data, unsigned int dataLength) override
    {
        if (address[1] != 0x00 || !has(dataLength, 1) || tool_ == nullptr)
            return JOB::Result_DoNothing;
        const unsigned char v = data[0];
        if (address[2] == 0x01)
            return modeChange(assistant, v);
        // Takes effect in the master state alone; in other states the byte is dropped and the
        // message still counts as handled.
        if (address[2] == 0x00 && assistant->isStateMaster())
        {
            AdditionalParameterModel* additional = additionalModel(assistant);
            if (additional == nullptr)
                return JOB::Result_DoNothing;
            auto& master = additional->master.param8;
            // Both leaves receive the same byte, leaf 1 before leaf 0, and the current element is
            // set ahead of each write. It ends on leaf 0.
            master.currentElement = 1;
            writeLeaf<unsigned char>(master, v, 1);
            master.currentElement = 0;
            writeLeaf<unsigned char>(master, v, 0);
        }
        return JOB::Result_Success;
    }

    // Low byte 01 reports the present mode and 02 the compare flag, the latter in the voice and
    // multi states alone. Other addresses answer success without sending anything.
    unsigned int request(AssistantAccess* assistant, const unsigned char* address) override
    {
        if (address[1] != 0x00)
            return JOB::Result_Success;
        SendMessageTools& tools = assistant->getSendTools();
        if (address[2] == 0x01)
        {
            // The chain stops at the first state that matches, so one request sends at most one
            // mode message.
            if (assistant->isStateMaster())
                tools.sendSysExModeChangeMaster(false);
            else if (assistant->isStateVoice())
                tools.sendSysExModeChangeVoice(false);
            else if (assistant->isStatePerformance())
                tools.sendSysExModeChangePerf(false);
            else if (assistant->isStateMulti())
                tools.sendSysExModeChangeMulti(false);
            else if (assistant->isStateDemo())
                tools.sendSysExModeChangeDemo(false);
        }
        else if (address[2] == 0x02 && (assistant->isStateVoice() || assistant->isStateMulti()))
        {
            AdditionalParameterModel* additional = additionalModel(assistant);
            if (additional == nullptr)
                return JOB::Result_DoNothing;
            // Leaf 6 of the common leaves holds the flag; 0 is sent if the read leaves the
            // variable untouched.
            unsigned char flag = 0;
            (void)additional->common.param8.get(flag, 6, false);
            tools.sendSysExCompareMode(flag);
        }
        return JOB::Result_Success;
    }

private:
    // Turns a mode byte into a state change. Leaving the master state goes through a table of
    // target states; from the other states each mode has its own call on the tool.
    unsigned int modeChange(AssistantAccess* assistant, unsigned char v)
    {
        if (assistant->isStateMaster())
        {
            // Indexed by the mode byte: 0 voice, 1 performance, 5 multi, 6 demo. A 0 marks a mode
            // with no target, so 4, which asks for the master while already in it, changes
            // nothing.
            static constexpr unsigned int next[7] = {
                StmcSrv::StateTyp_GeneralVoice, StmcSrv::StateTyp_GeneralPerformance, 0, 0, 0,
                StmcSrv::StateTyp_GeneralMulti, StmcSrv::StateTyp_GeneralDemo};
            // The bound must be tested first, since it protects the table lookup that follows it.
            if (v < 7 && next[v] != 0)
                (void)tool_->changeStateMasterOffToManager(next[v], false);
            return JOB::Result_Success;
        }
        // Set when the requested mode is already active. No state change is started then, and the
        // mode is reported back instead.
        bool already = false;
        switch (v)
        {
        case 0:
            already = assistant->isStateVoice();
            if (!already)
                (void)tool_->changeStateVoiceToManager(false);
            break;
        case 1:
            already = assistant->isStatePerformance();
            if (!already)
                (void)tool_->changeStatePerformanceToManager(false);
            break;
        // The master state has returned above, so this case is reached from other states alone and
        // leaves the flag false.
        case 4:
            (void)tool_->changeStateMasterOnToManager(false);
            break;
        case 5:
            already = assistant->isStateMulti();
            if (!already)
                (void)tool_->changeStateMultiToManager(false);
            break;
        case 6:
            already = assistant->isStateDemo();
            if (!already)
                (void)tool_->changeStateDemoToManager(false);
            break;
        default:
            // Modes 2, 3 and those above 6 end here: accepted, with no change and no report.
            return JOB::Result_Success;
        }
        // A byte of 5 received in the multi state, for example, sends 5 back and leaves the state
        // tool alone.
        if (already)
            assistant->getSendTools().sendSysExGeneralOperateModeChange(v);
        return JOB::Result_Success;
    }

    // modeChange uses this without a test, because parameterChange has already turned a null tool
    // away. Another caller would need the same check.
    GeneralStateManagementTool* tool_;
};

class ReceivePartSetControl : public MIDIBase
{
public:
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                 const unsigned char* data, unsigned int dataLength) override
    {
        if (address[1] != 0x00 || address[2] != 0x00 || !has(dataLength, 1))
            return JOB::Result_DoNothing;
        // Stored first and then answered through request, so the reply carries the setting the
        // assistant now holds and not merely the byte received.
        assistant->setPartSetControl(data[0]);
        return request(assistant, address);
    }
    unsigned int request(AssistantAccess* assistant, const unsigned char* address) override
    {
        // The receiver has the whole high byte to itself, so other addresses under it arrive here
        // too and are accepted without a reply.
        if (address[1] != 0x00 || address[2] != 0x00)
            return JOB::Result_Success;
        assistant->getSendTools().sendSysExPartSetControl(SysExLowBase::getPartSetControl(assistant));
        return JOB::Result_Success;
    }
};

// --- multi operations (area 64) ---

class ReceiveMultiOperateMute : public MIDIBase
{
public:
    // The first data byte is the mute switch and the second the part. Leaf 3 of the common leaves,
    // which the solo receiver uses, is set to 0 before the mute is written to the part's own leaf
    // 3, so muting ends a solo.
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char*, const unsigned char* data,
                                 unsigned int dataLength) override
    {
        AdditionalParameterModel* additional = additionalModel(assistant);
        if (additional == nullptr || !has(dataLength, 2))
            return JOB::Result_DoNothing;
        auto* part = operatedPart(*additional, data[1]);
        // Tested before the solo is cleared, so a part out of range changes nothing.
        if (part == nullptr)
            return JOB::Result_ArgumentError;
        (void)additional->common.param8.set(0, 3, false);
        writeLeaf<unsigned char>(part->param8, data[0], 3);
        return JOB::Result_Success;
    }
    unsigned int request(AssistantAccess* assistant, const unsigned char*) override
    {
        AdditionalParameterModel* additional = additionalModel(assistant);
        if (additional == nullptr)
            return JOB::Result_DoNothing;
        // A request reports the mute leaf of all 16 parts, not of one part.
        requestPartLeaf(*additional, 16, 3);
        return JOB::Result_Success;
    }
};

// Handles solo together with the selected part. Leaf 0 of the common leaves is the part and leaf 3
// the switch; the inherited request reports leaf 3.
class ReceiveMultiOperateSolo : public ReceiveOperateLeaf<AdditionalCommon, 3>
{
public:
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char*, const unsigned char* data,
                                 unsigned int dataLength) override
    {
        AdditionalParameterModel* additional = additionalModel(assistant);
        if (additional == nullptr || !has(dataLength, 2))
            return JOB::Result_DoNothing;
        auto& common = additional->common.param8;
        // The old values must be read before leaf 0 is overwritten. Otherwise the comparison below
        // would find the new part in both places and miss a move.
        unsigned char oldPart = 0;
        unsigned char oldSolo = 0;
        (void)common.get(oldPart, 0, false);
        (void)common.get(oldSolo, 3, false);
        const unsigned char solo = data[0];
        const unsigned char part = data[1];
        (void)common.set(part, 0, false);
        // A solo that is on moves to the newly selected part without being written again.
        if (oldSolo == 1 && solo == 1 && oldPart != part)
            return JOB::Result_Success;
        // Reached when the solo goes on or off, or is repeated for the same part. With solo on at
        // part 2, the bytes 1, 5 just move the part to 5 and return above, while 0, 5 select part
        // 5 and write 0 here.
        writeLeaf<unsigned char>(common, solo, 3);
        return JOB::Result_Success;
    }
};

// Accepts changes and requests without acting on them, so the address is answered with success.
class ReceiveMultiOperateSetup : public MIDIBase
{
public:
    unsigned int parameterChange(AssistantAccess*, const unsigned char*, const unsigned char*,
                                 unsigned int) override
    {
        return JOB::Result_Success;
    }
    unsigned int request(AssistantAccess*, const unsigned char*) override { return JOB::Result_Success; }
};

// Stores the part number in leaf 0 of the common leaves, the same leaf the solo receiver reads as
// its old part and then overwrites. The inherited request reports that leaf.
class ReceiveMultiOperateSelectedPart : public ReceiveOperateLeaf<AdditionalCommon, 0>
{
public:
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char*, const unsigned char* data,
                                 unsigned int dataLength) override
    {
        AdditionalParameterModel* additional = additionalModel(assistant);
        if (additional == nullptr || !has(dataLength, 1))
            return JOB::Result_DoNothing;
        (void)additional->common.param8.set(data[0], 0, false);
        return JOB::Result_Success;
    }
};

// Writes leaf 0; a request answers from leaf 1.
using ReceiveMultiOperateMultiChange =
    ReceiveOperateWrite<InAdditional<&Additional::multi, &decltype(Additional::multi)::param8>, 0, 1>;

// --- voice operations (area 65) ---

class ReceiveVoiceOperateVoiceChange : public MIDIBase
{
public:
    // Collects a bank and program from up to three messages. Low bytes 00 and 01 park the bank
    // bytes in the bank select tool, and 02 brings the program and applies them all. The parked
    // bytes live in the assistant's tool and not here, because each low byte has its own receiver
    // object.
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                 const unsigned char* data, unsigned int dataLength) override
    {
        AdditionalParameterModel* additional = additionalModel(assistant);
        if (additional == nullptr || !has(dataLength, 1))
            return JOB::Result_DoNothing;
        BankSelectManagementTool& tool = assistant->getSysExBankSelectTools(0);
        auto& voice = additional->voice.param8;
        switch (address[2])
        {
        case 0x00:
            (void)tool.setMsb(data[0]);
            return JOB::Result_Success;
        case 0x01:
            (void)tool.setLsb(data[0]);
            return JOB::Result_Success;
        case 0x02:
            break;
        default:
            return JOB::Result_Success;
        }
        // The stored bank is the starting point, and a parked byte replaces just its own half. If
        // the LSB alone was sent, the stored MSB is kept.
        unsigned char msb = 0;
        unsigned char lsb = 0;
        (void)voice.get(msb, 0, false);
        (void)voice.get(lsb, 1, false);
        if (tool.isMsbEffective())
            msb = tool.getMsb();
        if (tool.isLsbEffective())
            lsb = tool.getLsb();
        // Both halves are written or neither, so a pair that fails the check leaves the stored
        // bank as it was.
        if (MultiParameterModel::checkBankSelect(msb, lsb, false))
        {
            writeLeaf<unsigned char>(voice, msb, 0);
            writeLeaf<unsigned char>(voice, lsb, 1);
        }
        // Parked bytes serve for one program change. They are dropped even when the pair was
        // refused, so they cannot leak into the next one.
        tool.reset();
        (void)voice.get(msb, 0, false);
        (void)voice.get(lsb, 1, false);
        // The bank was read back from the leaves just above, so the program is judged against the
        // bank that is really stored, which is the old one if the new pair was refused.
        unsigned char program = data[0];
        if (additional->voice.correctBankSelAndProgramNum(msb, lsb, program))
            writeLeaf<unsigned char>(voice, program, 2);
        return JOB::Result_Success;
    }
    // The low byte doubles as the leaf number: 0 and 1 are the bank bytes and 2 the program.
    unsigned int request(AssistantAccess* assistant, const unsigned char* address) override
    {
        AdditionalParameterModel* additional = additionalModel(assistant);
        if (additional == nullptr || address[2] > 2)
            return JOB::Result_DoNothing;
        return requestLeaf(additional->voice.param8, address[2]);
    }
};

// --- general operations (area 70) ---

// 70 00 00: a store done on the instrument's panel: the current voice (voice state) or a part's voice
// (multi state), into a user bank that fits the voice type.
class ReceiveGeneralOperateStoreInformationMessage : public MIDIBase
{
public:
    // Carries the store over into the editor's own data by starting the matching store job. The
    // data bytes are the part, the bank LSB and the number handed to the job. State, length, part,
    // voice and bank are checked in turn, so no job starts from a message that fails one of them.
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char*, const unsigned char* data,
                                 unsigned int dataLength) override
    {
        const bool voiceState = assistant->isStateVoice();
        if (!voiceState && !assistant->isStateMulti())
            return JOB::Result_CurrentStateError;
        if (!has(dataLength, 3))
            return JOB::Result_DoNothing;
        const unsigned char part = data[0];
        const unsigned char lsb = data[1];
        // The voice state knows just part 0, the multi state parts 0 to 15.
        if (voiceState ? part != 0 : part > 15)
            return JOB::Result_ArgumentError;
        VoiceParameterModel* voice = assistant->getCoreModel().voice(part);
        if (voice == nullptr)
            return JOB::Result_ArgumentError;
        const unsigned char type = voice->voiceType();
        // Stays false unless the voice type and the bank match. Type 1 goes to 0x28; type 0 goes
        // to 0x08 to 0x0B, or to 0x3C in the multi state. Type 0 with 0x3C is therefore refused in
        // the voice state, and so is a type other than 0 or 1.
        bool fits = false;
        if (type == 1)
            fits = lsb == 0x28;
        else if (type == 0)
            fits = (lsb >= 0x08 && lsb <= 0x0B) || (!voiceState && lsb == 0x3C);
        if (!fits)
            return JOB::Result_ArgumentError;
        JobStart job(assistant);
        if (voiceState)
        {
            // 0x3F is the bank MSB that goes with the LSBs accepted above. The voice store takes
            // no part, since it concerns the current voice.
            job.u8(0x3F).u8(lsb).u8(data[2]).run(EvtTyp_StoreOfVoice);
            return JOB::Result_Success;
        }
        // The part comes first here, in a 16-bit cell; the remaining arguments are the same as for
        // the voice store.
        job.u16(part).u8(0x3F).u8(lsb).u8(data[2]).run(EvtTyp_StoreOfMixVoice);
        return JOB::Result_Success;
    }
    unsigned int request(AssistantAccess* assistant, const unsigned char*) override
    {
        return assistant->isStateVoice() || assistant->isStateMulti() ? JOB::Result_Success
                                                                      : JOB::Result_CurrentStateError;
    }
};

// 70 00 03, 70 00 04: accepted in the multi state only; nothing to do in the editor.
class ReceiveGeneralOperateCopyMixVoice : public MIDIBase
{
public:
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char*, const unsigned char*,
                                 unsigned int) override
    {
        return assistant->isStateMulti() ? JOB::Result_Success : JOB::Result_CurrentStateError;
    }
    unsigned int request(AssistantAccess* assistant, const unsigned char*) override
    {
        return assistant->isStateMulti() ? JOB::Result_Success : JOB::Result_CurrentStateError;
    }
};

// Behaves exactly like its base class; it stands at low byte 04 and the base at 03.
class ReceiveGeneralOperateChangeMix : public ReceiveGeneralOperateCopyMixVoice
{
};

// Starts the system store in any state and without arguments, as the data bytes are not read. The
// job's result is dropped, so success means that the message was handled, not that the store
// worked.
class ReceiveGeneralOperateStoreSystem : public MIDIBase
{
public:
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char*, const unsigned char*,
                                 unsigned int) override
    {
        (void)assistant->receiveMain("", EvtTyp_StoreOfSystem, nullptr, nullptr);
        return JOB::Result_Success;
    }
    unsigned int request(AssistantAccess*, const unsigned char*) override { return JOB::Result_Success; }
};

class ReceiveGeneralOperateStoreMultiNumber : public MIDIBase
{
public:
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char*, const unsigned char* data,
                                 unsigned int dataLength) override
    {
        // The state is tested before the length, so outside the multi state even a message that is
        // too short answers with the state error.
        if (!assistant->isStateMulti())
            return JOB::Result_CurrentStateError;
        if (!has(dataLength, 1))
            return JOB::Result_DoNothing;
        const unsigned short group = assistant->getGroupIdTool().current();
        // The job's last argument depends on the group id current when the message arrives: 2 for
        // the edit and request groups, 0 for others.
        const unsigned char mode = group == GroupId_Edit || group == GroupId_Request ? 2 : 0;
        SendMessageTools& tools = assistant->getSendTools();
        // Shown once both checks have passed and taken away after the job. A return added between
        // the two calls would leave the popup up.
        tools.sendPopupPleaseKeepPowerOn(true);
        // The cells are the execute byte, the multi number, 1, 0 and the mode worked out above.
        JobStart(assistant).u8(data[0]).u8(1).u8(0).u8(mode).run(EvtTyp_StoreOfMix);
        tools.sendPopupPleaseKeepPowerOn(false);
        return JOB::Result_Success;
    }
    unsigned int request(AssistantAccess*, const unsigned char*) override { return JOB::Result_Success; }
};

using ReceiveGeneralOperateQuickSetupNumber =
    ReceiveOperateWrite<InAdditional<&Additional::utility, &decltype(Additional::utility)::param8>, 1, 1>;

// Spreads one byte of switch bits over four bypass leaves. The inherited request sends leaf 0
// again.
class ReceiveGeneralOperateFxBypassSw
    : public ReceiveOperateLeaf<InAdditional<&Additional::bypass, &decltype(Additional::bypass)::param8>, 0>
{
public:
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char*, const unsigned char* data,
                                 unsigned int dataLength) override
    {
        AdditionalParameterModel* additional = additionalModel(assistant);
        if (additional == nullptr || !has(dataLength, 1))
            return JOB::Result_DoNothing;
        auto& bypass = additional->bypass.param8;
        const unsigned char d0 = data[0];
        // The bits do not follow the leaf order: 0x04 goes to leaf 0, 0x08 to leaf 1, 0x01 to leaf
        // 2 and 0x10 to leaf 3. A byte of 0x14 therefore carries the switches for leaves 0 and 3.
        writePackedLeaf<unsigned char>(assistant, bypass, SysExLowBase::convertSwitch(d0, 0x04), 0);
        writePackedLeaf<unsigned char>(assistant, bypass, SysExLowBase::convertSwitch(d0, 0x08), 1);
        writePackedLeaf<unsigned char>(assistant, bypass, SysExLowBase::convertSwitch(d0, 0x01), 2);
        // The fourth switch goes through the plain writeLeaf, after the three packed writes.
        writeLeaf<unsigned char>(bypass, SysExLowBase::convertSwitch(d0, 0x10), 3);
        return JOB::Result_Success;
    }
};

// Takes two switches for one part, stores each in the part's leaves and passes each on as a MIDI
// control change. Leaf 5 goes with control 0x0D and leaf 6 with 0x0E.
class ReceiveGeneralOperateAsgnFuncSw : public MIDIBase
{
public:
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char*, const unsigned char* data,
                                 unsigned int dataLength) override
    {
        AdditionalParameterModel* additional = additionalModel(assistant);
        if (additional == nullptr || !has(dataLength, 2))
            return JOB::Result_DoNothing;
        const unsigned char p = data[1];
        // The voice state uses part 0 and the performance state parts 0 to 3. Higher parts are
        // ignored and still answer success, while in other states a part above 15 is an argument
        // error.
        if (assistant->isStateVoice() && p != 0)
            return JOB::Result_Success;
        if (assistant->isStatePerformance() && p > 3)
            return JOB::Result_Success;
        auto* part = operatedPart(*additional, p);
        if (part == nullptr)
            return JOB::Result_ArgumentError;
        GroupIdManagementTool& group = assistant->getGroupIdTool();
        // Covers the first switch alone, both its leaf write and its control change. The second
        // switch is handled after returns(), under the group id the message came in with.
        group.setup(GroupId_NoSysEx);
        const unsigned char switch1 = SysExLowBase::convertSwitch(data[0], 0x01);
        writeLeaf<unsigned char>(part->param8, switch1, 5);
        sendControl(assistant, p, 0x0D, switch1);
        group.returns();
        const unsigned char switch2 = SysExLowBase::convertSwitch(data[0], 0x02);
        // With data bytes 0x02 and 0, part 0 gets leaf 5 off and leaf 6 on, followed in turn by
        // the control changes B0 0D 00 and B0 0E 7F.
        writeLeaf<unsigned char>(part->param8, switch2, 6);
        sendControl(assistant, p, 0x0E, switch2);
        return JOB::Result_Success;
    }
    unsigned int request(AssistantAccess* assistant, const unsigned char*) override
    {
        AdditionalParameterModel* additional = additionalModel(assistant);
        if (additional == nullptr)
            return JOB::Result_DoNothing;
        // The number of parts follows the state, matching the limits parameterChange sets: 1, 4 or
        // 16. The demo and master states have no parts to report and answer with the state error.
        unsigned short parts = 0;
        if (assistant->isStateVoice())
            parts = 1;
        else if (assistant->isStatePerformance())
            parts = 4;
        else if (assistant->isStateMulti())
            parts = 16;
        else
            return JOB::Result_CurrentStateError;
        // Just leaf 5, the first switch, is requested for each part.
        requestPartLeaf(*additional, parts, 5);
        return JOB::Result_Success;
    }

private:
    static void sendControl(AssistantAccess* assistant, unsigned char part, unsigned char control,
                            unsigned char on)
    {
        // A MIDI control change on the part's channel: 0xB0 with the part in the low four bits,
        // the control number, then 0x7F for on or 0x00 for off. Part 3 with control 0x0D switched
        // on gives B3 0D 7F; the fourth byte fills the array and stays 0.
        unsigned char bytes[4] = {static_cast<unsigned char>(0xB0 | (part & 0x0F)), control,
                                  static_cast<unsigned char>(on ? 0x7F : 0x00), 0x00};
        // The command is chosen by the group id current at this moment, so the same call may be
        // sent differently inside and outside a group.setup block.
        assistant->getSendTools().sendTgCommand(
            assistant->tgiMidiCommandOfPhyController(assistant->getGroupIdTool().current()), bytes);
    }
};

// A change is accepted and does nothing; a request sends the tempo source.
class ReceiveFavoriteOperateTempoIntExt
    : public ReceiveOperateLeaf<InAdditional<&Additional::tempo, &decltype(Additional::tempo)::param8>, 0>
{
public:
    unsigned int parameterChange(AssistantAccess*, const unsigned char*, const unsigned char*,
                                 unsigned int) override
    {
        return JOB::Result_Success;
    }
};

// --- remote template (01 20 select, 01 21 store) ---

class ReceiveRemoteTemplateNumber : public SysExLowBase
{
public:
    using SysExLowBase::SysExLowBase;
    // The highest number a store accepts, inclusive.
    static constexpr unsigned char lastTemplate = 49;

    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char*, const unsigned char* data,
                                 unsigned int) override
    {
        AdditionalParameterModel* additional = additionalModel(assistant);
        if (additional == nullptr)
            return JOB::Result_DoNothing;
        // The index given at construction tells the two uses apart: 0 selects a template by
        // writing leaf 0 of the remote leaves, 1 stores into one.
        if (index() == 0)
        {
            writeLeaf<unsigned char>(additional->remote.param8, data[0], 0);
            return JOB::Result_Success;
        }
        // The instrument keeps 50 templates (0 to 49).
        if (data[0] > lastTemplate)
            return JOB::Result_ArgumentError;
        // The job receives the execute byte, the template number and a 0.
        JobStart(assistant).u8(data[0]).u8(0).run(EvtTyp_StoreOfRemote);
        return JOB::Result_Success;
    }
    unsigned int request(AssistantAccess* assistant, const unsigned char*) override
    {
        AdditionalParameterModel* additional = additionalModel(assistant);
        // A selection is the one thing that can be reported. A request to the store address is
        // accepted without a reply, and so is one made while there is no additional model.
        if (additional == nullptr || index() != 0)
            return JOB::Result_Success;
        return requestLeaf(additional->remote.param8, 0);
    }
};

} // namespace editor_operation_receivers
using editor_operation_receivers::has;

// --- favourites (area 71): the receiver stands under its mid byte and takes the program from the low byte
// ---

class ReceiveFvrtOperateNormalVoicePre1 : public SysExMidBase
{
public:
    // The default of 0 lets newNode create this class without arguments for the first bank; the
    // derived classes pass their own bank.
    explicit ReceiveFvrtOperateNormalVoicePre1(unsigned short bank = 0) : bank_(bank) {}

    // The low address byte is the program and the first data byte the flag. A program or flag out
    // of range is ignored further down, and the message still answers success.
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                 const unsigned char* data, unsigned int dataLength) override
    {
        if (!has(dataLength, 1))
            return JOB::Result_DoNothing;
        setContentFavoriteFlag(assistant, bank_, address[2], data[0]);
        return JOB::Result_Success;
    }
    unsigned int request(AssistantAccess*, const unsigned char*) override { return JOB::Result_Success; }

    // Sets the favourite flag of a voice of a bank (an index into the voice bank table) when the program is
    // inside the bank and the flag one of the four.
    void setContentFavoriteFlag(AssistantAccess* assistant, unsigned short bank, unsigned short program,
                                unsigned char flag)
    {
        // The bank test has to stand first, because it protects the lookup of the bank's program
        // count. Flags 0 to 3 pass.
        if (bank >= voiceBankSelCount || program >= voiceProgramNumberSum[bank] || flag >= 4)
            return;
        // The content store numbers voices in one sequence of its own, so the bank and program are
        // converted to that number first.
        const unsigned int number = assistant->voiceContentNumber(bank, static_cast<unsigned char>(program));
        (void)assistant->getWork()->setContentFavoriteFlag(
            ContSrv::ContType_Voice, number, static_cast<ContSrv::_ContFavoriteFlag>(flag), true);
    }

private:
    // An index into the voice bank table, not the mid address byte the receiver stands under:
    // User1 holds 8 here but is entered at mid byte 0x0A.
    unsigned short bank_;
};

namespace editor_operation_receivers
{

// The favourite classes differ only in their bank.
#define TARNLOW_FAVOURITE(Class, bank)                                                                       \
    class Class : public ReceiveFvrtOperateNormalVoicePre1                                                   \
    {                                                                                                        \
    public:                                                                                                  \
        Class() : ReceiveFvrtOperateNormalVoicePre1(bank) {}                                                 \
    };
// Each class needs a default constructor so that newNode can build it, which is why the bank is
// fixed in the class and not passed when the tree is built.
TARNLOW_FAVOURITE(ReceiveFvrtOperateNormalVoicePre2, 1)
TARNLOW_FAVOURITE(ReceiveFvrtOperateNormalVoicePre3, 2)
TARNLOW_FAVOURITE(ReceiveFvrtOperateNormalVoicePre4, 3)
TARNLOW_FAVOURITE(ReceiveFvrtOperateNormalVoicePre5, 4)
TARNLOW_FAVOURITE(ReceiveFvrtOperateNormalVoicePre6, 5)
TARNLOW_FAVOURITE(ReceiveFvrtOperateNormalVoicePre7, 6)
TARNLOW_FAVOURITE(ReceiveFvrtOperateNormalVoicePre8, 7)
TARNLOW_FAVOURITE(ReceiveFvrtOperateNormalVoiceUser1, 8)
TARNLOW_FAVOURITE(ReceiveFvrtOperateNormalVoiceUser2, 9)
TARNLOW_FAVOURITE(ReceiveFvrtOperateNormalVoiceUser3, 10)
TARNLOW_FAVOURITE(ReceiveFvrtOperateNormalVoiceUser4, 11)
TARNLOW_FAVOURITE(ReceiveFvrtOperateDrumVoicePre, 12)
TARNLOW_FAVOURITE(ReceiveFvrtOperateDrumVoiceUser, 13)
TARNLOW_FAVOURITE(ReceiveFvrtOperateNormalVoiceGm, 14)
TARNLOW_FAVOURITE(ReceiveFvrtOperateDrumVoiceGm, 15)
#undef TARNLOW_FAVOURITE

template <class Node> MIDIBase* newNode()
{
    // As a function template this yields a plain function pointer for each class, so different
    // receivers can be listed in one table. Whoever calls it takes over the new object.
    return new Node;
}

// Builds the subtree of a high byte whose operations each have a mid byte of their own and a
// single receiver at low byte 00. The entry for mid byte 03 under 0x70, for example, answers
// address 70 03 00. The caller receives the area and may add further blocks before entering it in
// the holder.
template <class Area>
SysExHighBase* blocksOfOneLeaf(std::initializer_list<std::pair<unsigned char, MIDIBase* (*)()>> mids)
{
    auto* area = new Area;
    for (const auto& [mid, make] : mids)
    {
        auto* block = new SysExMidBase;
        block->add(0x00, make());
        area->add(mid, block);
    }
    return area;
}

} // namespace editor_operation_receivers
using editor_operation_receivers::blocksOfOneLeaf;
using editor_operation_receivers::newNode;
using editor_operation_receivers::ReceiveFavoriteOperateTempoIntExt;
using editor_operation_receivers::ReceiveFvrtOperateDrumVoiceGm;
using editor_operation_receivers::ReceiveFvrtOperateDrumVoicePre;
using editor_operation_receivers::ReceiveFvrtOperateDrumVoiceUser;
using editor_operation_receivers::ReceiveFvrtOperateNormalVoiceGm;
using editor_operation_receivers::ReceiveFvrtOperateNormalVoicePre2;
using editor_operation_receivers::ReceiveFvrtOperateNormalVoicePre3;
using editor_operation_receivers::ReceiveFvrtOperateNormalVoicePre4;
using editor_operation_receivers::ReceiveFvrtOperateNormalVoicePre5;
using editor_operation_receivers::ReceiveFvrtOperateNormalVoicePre6;
using editor_operation_receivers::ReceiveFvrtOperateNormalVoicePre7;
using editor_operation_receivers::ReceiveFvrtOperateNormalVoicePre8;
using editor_operation_receivers::ReceiveFvrtOperateNormalVoiceUser1;
using editor_operation_receivers::ReceiveFvrtOperateNormalVoiceUser2;
using editor_operation_receivers::ReceiveFvrtOperateNormalVoiceUser3;
using editor_operation_receivers::ReceiveFvrtOperateNormalVoiceUser4;
using editor_operation_receivers::ReceiveGeneralOperateAsgnFuncSw;
using editor_operation_receivers::ReceiveGeneralOperateChangeMix;
using editor_operation_receivers::ReceiveGeneralOperateCopyMixVoice;
using editor_operation_receivers::ReceiveGeneralOperateFxBypassSw;
using editor_operation_receivers::ReceiveGeneralOperateQuickSetupNumber;
using editor_operation_receivers::ReceiveGeneralOperateStoreInformationMessage;
using editor_operation_receivers::ReceiveGeneralOperateStoreMultiNumber;
using editor_operation_receivers::ReceiveGeneralOperateStoreSystem;
using editor_operation_receivers::ReceiveModeChange;
using editor_operation_receivers::ReceiveMultiOperateMultiChange;
using editor_operation_receivers::ReceiveMultiOperateMute;
using editor_operation_receivers::ReceiveMultiOperateSelectedPart;
using editor_operation_receivers::ReceiveMultiOperateSetup;
using editor_operation_receivers::ReceiveMultiOperateSolo;
using editor_operation_receivers::ReceivePartSetControl;
using editor_operation_receivers::ReceiveRemoteTemplateNumber;
using editor_operation_receivers::ReceiveVoiceOperateVoiceChange;

// Builds the address tree for the editor operations: high byte, then mid byte, then low byte, with
// a receiver at the end of each path. The remote area under 0x01 is looked up and not created, so
// it must be in the holder before this runs; otherwise the template receivers are left out.
void SystemExclusiveHolder::buildEditorCommunication()
{
    // This receiver and the next stand directly under their high byte without mid or low blocks,
    // so they check the rest of the address themselves.
    emplace(0x0A, new ReceiveModeChange(generalState_));
    emplace(0x0D, new ReceivePartSetControl);

    // The remote template select and store stand in the remote area.
    const auto remoteArea = find(0x01);
    if (remoteArea != end() && remoteArea->second != nullptr)
    {
        MIDIBase* remote = remoteArea->second;
        for (unsigned char index = 0; index < 2; ++index)
        {
            // The mid and low bytes of both receivers come from the address table. An entry that
            // is missing or lies under another high byte is skipped, because the block is added to
            // the area for 0x01.
            const unsigned char* address = sysExAddRemoteParam8AddrTable.address(index);
            if (address == nullptr || address[0] != 0x01)
                continue;
            auto* block = new SysExMidBase;
            // The index passed here is what the receiver later tests to tell select, 0, from
            // store, 1.
            block->add(address[2], new ReceiveRemoteTemplateNumber(index, 1));
            remote->add(address[1], block);
        }
    }

    emplace(0x64, blocksOfOneLeaf<SysExHighMulti>({{0x00, newNode<ReceiveMultiOperateMute>},
                                                   {0x01, newNode<ReceiveMultiOperateSolo>},
                                                   {0x02, newNode<ReceiveMultiOperateSetup>},
                                                   {0x03, newNode<ReceiveMultiOperateSelectedPart>},
                                                   {0x04, newNode<ReceiveMultiOperateMultiChange>}}));

    auto* voice = new SysExHighVoice;
    auto* voiceBlock = new SysExMidBase;
    // Three separate objects, one for each low byte. They work together through the bank select
    // tool of the assistant.
    for (unsigned char low = 0; low < 3; ++low)
        voiceBlock->add(low, new ReceiveVoiceOperateVoiceChange);
    voice->add(0x00, voiceBlock);
    emplace(0x65, voice);

    // Mid byte 00 is missing from this list because it holds several low bytes; its block is built
    // by hand below and added before the area is entered.
    auto* general = blocksOfOneLeaf<SysExHigh>({{0x02, newNode<ReceiveGeneralOperateQuickSetupNumber>},
                                                {0x03, newNode<ReceiveGeneralOperateFxBypassSw>},
                                                {0x05, newNode<ReceiveGeneralOperateAsgnFuncSw>},
                                                {0x07, newNode<ReceiveFavoriteOperateTempoIntExt>}});
    // The low bytes in this block have gaps, so each receiver is entered at its own number and not
    // by counting.
    auto* store = new SysExMidBase;
    store->add(0x00, new ReceiveGeneralOperateStoreInformationMessage);
    store->add(0x03, new ReceiveGeneralOperateCopyMixVoice);
    store->add(0x04, new ReceiveGeneralOperateChangeMix);
    store->add(0x07, new ReceiveGeneralOperateStoreSystem);
    store->add(0x09, new ReceiveGeneralOperateStoreMultiNumber);
    general->add(0x00, store);
    emplace(0x70, general);

    auto* favourites = new SysExHigh;
    // Mid bytes do not follow the bank order: 0x09 leads to the class for bank 14 and 0x0A to the
    // one for bank 8. The class supplies the bank, so moving a line changes nothing, but pairing a
    // mid byte with another class redirects its favourites to another bank.
    const std::pair<unsigned char, MIDIBase* (*)()> favourite[] = {
        {0x00, newNode<ReceiveFvrtOperateNormalVoicePre1>},
        {0x01, newNode<ReceiveFvrtOperateNormalVoicePre2>},
        {0x02, newNode<ReceiveFvrtOperateNormalVoicePre3>},
        {0x03, newNode<ReceiveFvrtOperateNormalVoicePre4>},
        {0x04, newNode<ReceiveFvrtOperateNormalVoicePre5>},
        {0x05, newNode<ReceiveFvrtOperateNormalVoicePre6>},
        {0x06, newNode<ReceiveFvrtOperateNormalVoicePre7>},
        {0x07, newNode<ReceiveFvrtOperateNormalVoicePre8>},
        {0x09, newNode<ReceiveFvrtOperateNormalVoiceGm>},
        {0x0A, newNode<ReceiveFvrtOperateNormalVoiceUser1>},
        {0x0B, newNode<ReceiveFvrtOperateNormalVoiceUser2>},
        {0x0C, newNode<ReceiveFvrtOperateNormalVoiceUser3>},
        {0x0D, newNode<ReceiveFvrtOperateNormalVoiceUser4>},
        {0x20, newNode<ReceiveFvrtOperateDrumVoicePre>},
        {0x21, newNode<ReceiveFvrtOperateDrumVoiceGm>},
        {0x28, newNode<ReceiveFvrtOperateDrumVoiceUser>}};
    // The receivers go in at the mid level without a block beneath, since the low byte is the
    // program number and must reach them whole.
    for (const auto& [mid, make] : favourite)
        favourites->add(mid, make());
    emplace(0x71, favourites);
}

} // namespace CMA
