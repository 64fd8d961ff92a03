// The assistant's entry points for received channel and system messages: notes, pitch bend, aftertouch,
// real-time messages, program changes (which apply the remembered bank bytes) and control changes (physical
// controllers first, then the control-change handlers), with the physical controllers and the bank-select
// tools that watch the program numbers.

#include "assistant/Assistant.h"
#include "assistant/EventTypes.h"
#include "assistant/JobResult.h"
#include "cma/AdditionalModel.h"
#include "cma/MultiModelTables.h"
#include "message/ControlChangeHandlers.h"
#include "message/PhysicalControllers.h"
#include "modelsrv/ModelDefs.h"
#include "stmcsrv/StateTypes.h"

namespace CMA
{

namespace channel_messages
{

using ModelSrv::ModelRes_DoNothing;
using ModelSrv::ModelRes_Success;

constexpr unsigned char channelCount = 16;
// Multi part leaves read here.
constexpr unsigned short ReceiveProgramChange = 26, ReceiveChAfterTouch = 27, ReceivePitchBend = 28;
constexpr unsigned char ContinueStatus = 0xFB;

// The program kept below the bank's program count.
unsigned char programOfBank(unsigned char program, unsigned short bank)
{
    const unsigned short count = bank < voiceBankSelCount ? voiceProgramNumberSum[bank] : 0;
    if (count == 0)
        return 0;
    return program < count ? program : static_cast<unsigned char>(count - 1);
}

unsigned char readLeaf(ModelParams<unsigned char>& leaves, unsigned short leaf)
{
    unsigned char value = 0;
    (void)leaves.get(value, leaf, false);
    return value;
}

} // namespace channel_messages
using namespace channel_messages;

void Assistant::initPhysicalControllers()
{
    SystemParameterModel* system = coreModel_.system();
    MultiParameterModel* multi = coreModel_.multi();
    AdditionalParameterModel* additional = coreModel_.additional();
    VoiceParameterModel* voice0 = coreModel_.voice(0);
    footControllers_[7] = new FootControl1(system, multi, bridge_);
    footControllers_[8] = new FootControl2(system, multi, bridge_);
    footSwitches_[1] = new FootSwitchAssignable(system, multi, bridge_);
    continuousControllers_[0] = new Ribbon(system, multi, bridge_);
    continuousControllers_[2] = new Assign1Control(system, multi, bridge_, voice0, &actionState_);
    continuousControllers_[3] = new Assign2Control(system, multi, bridge_, voice0, &actionState_);
    continuousControllers_[6] = new BreathControl(system, multi, bridge_);
    continuousControllers_[4] = new AssignableSwitch1(system, multi, bridge_, additional);
    continuousControllers_[5] = new AssignableSwitch2(system, multi, bridge_, additional);
}

void Assistant::deletePhysicalControllers()
{
    for (auto* map : {&continuousControllers_, &footControllers_, &otherControllers_, &footSwitches_})
    {
        for (auto& entry : *map)
            delete entry.second;
        map->clear();
    }
}

void Assistant::watchProgramNumbers()
{
    // The MIDI bank-select tools forget their bytes when the program number they wait for changes.
    AdditionalParameterModel* additional = coreModel_.additional();
    MultiParameterModel* multi = coreModel_.multi();
    if (additional != nullptr)
    {
        (void)additional->voice.param8.subscribe(&voiceMidiBankSelect_, false);
        (void)additional->performance.param8.subscribe(&perfBankSelect_, false);
    }
    for (unsigned char p = 0; p < channelCount && multi != nullptr; ++p)
    {
        if (MultiParameterModel::PartNode* part = multi->part(p))
            (void)part->voice.subscribe(&partMidiBankSelect_[p], false);
    }
}

void Assistant::stopWatchingProgramNumbers()
{
    AdditionalParameterModel* additional = coreModel_.additional();
    MultiParameterModel* multi = coreModel_.multi();
    if (additional != nullptr)
    {
        (void)additional->voice.param8.unsubscribe(&voiceMidiBankSelect_, false);
        (void)additional->performance.param8.unsubscribe(&perfBankSelect_, false);
    }
    for (unsigned char p = 0; p < channelCount && multi != nullptr; ++p)
    {
        if (MultiParameterModel::PartNode* part = multi->part(p))
            (void)part->voice.unsubscribe(&partMidiBankSelect_[p], false);
    }
}

// --- notes, pitch bend, aftertouch, real time ---

unsigned int Assistant::receiveNoteOn(unsigned char channel, unsigned char note, unsigned char velocity,
                                      unsigned short groupId)
{
    if (channel < channelCount)
        return ModelRes_DoNothing;
    sendTools_.sendPortMessage(2, groupId);
    sendTools_.sendNoteOn(channel, note, velocity, groupId);
    sendTools_.sendPortMessage(1, groupId);
    return ModelRes_Success;
}

unsigned int Assistant::receiveNoteOff(unsigned char channel, unsigned char note, unsigned char velocity,
                                       unsigned short groupId)
{
    if (channel < channelCount)
        return ModelRes_DoNothing;
    sendTools_.sendPortMessage(2, groupId);
    sendTools_.sendNoteOff(channel, note, velocity, groupId);
    sendTools_.sendPortMessage(1, groupId);
    return ModelRes_Success;
}

unsigned int Assistant::receivePitchBend(unsigned char channel, unsigned char, unsigned char second,
                                         unsigned short)
{
    if (channel >= channelCount)
        return ModelRes_DoNothing;
    if (isStatePerformance() || isStateMulti() || isStateDemo())
    {
        MultiParameterModel::PartNode* part =
            coreModel_.multi() == nullptr ? nullptr : coreModel_.multi()->part(channel);
        if (part == nullptr || readLeaf(part->param8, ReceivePitchBend) != 1)
            return ModelRes_Success;
    }
    unsigned char bytes[4] = {static_cast<unsigned char>(0xB0 | channel), 0x00, second, 0x00};
    sendTools_.sendTgCommand(tgPhyControllerCommand, bytes);
    return ModelRes_DoNothing;
}

unsigned int Assistant::receiveAfterTouch(unsigned char channel, unsigned char)
{
    if (channel >= channelCount || !(isStatePerformance() || isStateMulti() || isStateDemo()))
        return ModelRes_DoNothing;
    MultiParameterModel::PartNode* part =
        coreModel_.multi() == nullptr ? nullptr : coreModel_.multi()->part(channel);
    if (part != nullptr && readLeaf(part->param8, ReceiveChAfterTouch) == 1)
        return ModelRes_DoNothing;
    return ModelRes_Success;
}

unsigned int Assistant::receivePolyAfter(unsigned char, unsigned char, unsigned char)
{
    return ModelRes_DoNothing;
}

unsigned int Assistant::receiveSystemCommon(const unsigned char*, unsigned int, unsigned short)
{
    return ModelRes_DoNothing;
}

unsigned int Assistant::receiveRealTimeMessage(unsigned char status, unsigned short groupId)
{
    if (status != ContinueStatus || groupId != GroupId_Continue)
        return ModelRes_DoNothing;
    sendTools_.sendMeasureTiming();
    return ModelRes_Success;
}

// --- program change ---

unsigned int Assistant::receiveProgramChange(unsigned char channel, unsigned char program,
                                             unsigned short groupId)
{
    if (channel >= channelCount)
        return ModelRes_Success;
    if (isStatePerformance() || isStateMulti() || isStateDemo())
    {
        MultiParameterModel::PartNode* part =
            coreModel_.multi() == nullptr ? nullptr : coreModel_.multi()->part(channel);
        if (part == nullptr || readLeaf(part->param8, ReceiveProgramChange) != 1)
            return ModelRes_Success;
    }
    if (isStateVoice())
        return programChangeVoice(channel, program, groupId);
    if (isStatePerformance() && groupId != GroupId_ProgramSource)
        return channel == 0 ? programChangePerformance(program) : ModelRes_Success;
    return programChangePart(channel, program, groupId);
}

unsigned int Assistant::programChangeVoice(unsigned char channel, unsigned char program,
                                           unsigned short groupId)
{
    AdditionalParameterModel* additional = coreModel_.additional();
    if (additional == nullptr)
        return ModelRes_Success;
    auto& voice = additional->voice.param8;
    if (channel == 0)
    {
        unsigned char msb =
            voiceMidiBankSelect_.isMsbEffective() ? voiceMidiBankSelect_.getMsb() : readLeaf(voice, 0);
        unsigned char lsb =
            voiceMidiBankSelect_.isLsbEffective() ? voiceMidiBankSelect_.getLsb() : readLeaf(voice, 1);
        if (MultiParameterModel::checkBankSelect(msb, lsb, false))
        {
            (void)voice.set(msb, 0, true);
            (void)voice.set(lsb, 1, true);
        }
    }
    voiceMidiBankSelect_.reset();
    groupId_.setup(groupId == GroupId_ProgramSource ? GroupId_ProgramChange : GroupId_Edit);
    unsigned short bank = 0;
    unsigned short count = 0;
    if (MultiParameterModel::getBankSelectIndx(readLeaf(voice, 0), readLeaf(voice, 1), bank, count, false))
        (void)voice.set(programOfBank(program, bank), 2, true);
    groupId_.returns();
    return ModelRes_Success;
}

unsigned int Assistant::programChangePerformance(unsigned char program)
{
    AdditionalParameterModel* additional = coreModel_.additional();
    if (additional == nullptr)
        return ModelRes_Success;
    auto& performance = additional->performance.param8;
    const unsigned char msb =
        perfBankSelect_.isMsbEffective() ? perfBankSelect_.getMsb() : readLeaf(performance, 0);
    const unsigned char lsb =
        perfBankSelect_.isLsbEffective() ? perfBankSelect_.getLsb() : readLeaf(performance, 1);
    if (MultiParameterModel::checkPerfBankSelect(msb, lsb))
    {
        (void)performance.set(msb, 0, true);
        (void)performance.set(lsb, 1, true);
    }
    perfBankSelect_.reset();
    groupId_.setup(GroupId_Edit);
    if (readLeaf(additional->common.param8, 6) == 0)
    {
        JOB::ArgumentMemory argument;
        for (unsigned char cell : {JOB::Operation_Execute, msb, lsb, program})
            (void)argument.writeU8(cell);
        argument.rewind();
        (void)receiveMain("", EvtTyp_ReflectOfPerf, &argument, nullptr);
        (void)performance.set(program, 3, true);
    }
    groupId_.returns();
    return ModelRes_Success;
}

unsigned int Assistant::programChangePart(unsigned char channel, unsigned char program,
                                          unsigned short groupId)
{
    MultiParameterModel* multi = coreModel_.multi();
    MultiParameterModel::PartNode* part = multi == nullptr ? nullptr : multi->part(channel);
    if (part == nullptr)
        return ModelRes_Success;
    BankSelectManagementTool& tool = partMidiBankSelect_[channel];
    const unsigned char msb = tool.isMsbEffective() ? tool.getMsb() : readLeaf(part->voice, 0);
    const unsigned char lsb = tool.isLsbEffective() ? tool.getLsb() : readLeaf(part->voice, 1);
    // The mixing-voice bank counts only in the multi state.
    const bool withMixing = isStateMulti();
    if (MultiParameterModel::checkBankSelect(msb, lsb, withMixing))
    {
        (void)part->voice.set(msb, 0, true);
        (void)part->voice.set(lsb, 1, true);
    }
    tool.reset();
    groupId_.setup(groupId == GroupId_ProgramSource ? GroupId_ProgramChange : GroupId_Edit);
    unsigned short bank = 0;
    unsigned short count = 0;
    if (MultiParameterModel::getBankSelectIndx(readLeaf(part->voice, 0), readLeaf(part->voice, 1), bank,
                                               count, true))
        (void)part->voice.set(programOfBank(program, bank), 2, true);
    groupId_.returns();
    return ModelRes_Success;
}

// --- control change ---

unsigned int Assistant::receiveControlChange(unsigned char control, unsigned char value,
                                             unsigned short groupId, unsigned short channel)
{
    // Controllers index tables of 128 numbers and 16 channels.
    if (control >= 128 || channel >= channelCount)
        return ModelRes_DoNothing;
    const auto ch = static_cast<unsigned char>(channel);
    const unsigned int state = currentState();
    groupId_.setup(GroupId_Edit);
    auto standard = [&]()
    {
        if (convertControlChangeToModel[control](value, groupId, ch, this) == ModelRes_DoNothing)
            sendTools_.sendControlChange(control, value, groupId, ch);
    };
    bool handled = false;
    if (control == 1)
    {
        (void)convertControlChangeToModel[1](value, groupId, ch, this);
        handled = true;
    }
    else if (control == 7 || control == 11)
    {
        for (auto& [key, controller] : footControllers_)
        {
            if (controller->controlNumber(state) == control)
            {
                standard();
                break;
            }
        }
    }
    else if (control == 64 || control == 65 || control == 66)
    {
        for (auto& [key, controller] : footSwitches_)
        {
            if (controller->controlNumber(state) == control)
            {
                standard();
                break;
            }
        }
    }
    for (auto* map : {&footControllers_, &footSwitches_, &continuousControllers_})
    {
        for (auto& [key, controller] : *map)
        {
            const unsigned char number = controller->controlNumber(state);
            if (number != 0 && number == control)
            {
                (void)controller->sendTgMidi(value, groupId, ch, state);
                handled = true;
            }
        }
    }
    if (groupId != GroupId_ProgramSource && groupId != 10)
    {
        for (auto& [key, controller] : otherControllers_)
        {
            const unsigned char number = controller->controlNumber(state);
            if (number != 0 && number == control)
            {
                (void)controller->paramChange(value, groupId, ch, state);
                handled = true;
            }
        }
    }
    if (!handled)
        standard();
    groupId_.returns();
    return ModelRes_Success;
}

} // namespace CMA
