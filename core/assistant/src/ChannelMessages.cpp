// The assistant's entry points for received channel and system messages: notes, pitch bend, aftertouch,
// real-time messages, program changes (which apply the remembered bank bytes) and control changes (physical
// controllers first, then the control-change handlers), with the physical controllers and the bank-select
// tools that watch the program numbers.

#include "assistant/Assistant.h"
#include "cma/AdditionalModel.h"
#include "cma/MultiModelTables.h"
#include "message/ControlChangeHandlers.h"
#include "message/EventTypes.h"
#include "message/JobResult.h"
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
    // A bank index at or past voiceBankSelCount counts as an empty bank, so the table is not read
    // beyond its end and the result is program 0.
    const unsigned short count = bank < voiceBankSelCount ? voiceProgramNumberSum[bank] : 0;
    if (count == 0)
        return 0;
    // Clamps to the last program: with 64 programs in the bank, program 10 stays 10 and program
    // 100 becomes 63. The cast loses nothing, because this branch is reached only when count is no
    // larger than an unsigned char program.
    return program < count ? program : static_cast<unsigned char>(count - 1);
}

// Reads one leaf by value and ignores the result of get. The callers that test a receive switch
// compare with 1, so a 0 counts as switched off.
unsigned char readLeaf(ModelParams<unsigned char>& leaves, unsigned short leaf)
{
    // Starts at 0 so that a read which leaves the variable untouched still gives a defined value.
    unsigned char value = 0;
    (void)leaves.get(value, leaf, false);
    return value;
}

} // namespace channel_messages

// Fills the controller maps with objects that the maps own through raw pointers;
// deletePhysicalControllers frees them. Filled maps must be emptied that way first, since
// assigning over an entry loses the old pointer without deleting it.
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
    // The version is raised before the rebuild because the rebuild stores it in routesMaps_. In
    // the other order the fresh routes would count as stale at the next walk.
    ++controllerMapsVersion_;
    rebuildControllerRoutes(currentState());
}

// Deletes the controllers of all four maps and empties them, so a second call finds nothing left
// to free.
void Assistant::deletePhysicalControllers()
{
    for (auto* map : {&continuousControllers_, &footControllers_, &otherControllers_, &footSwitches_})
    {
        for (auto& entry : *map)
            delete entry.second;
        map->clear();
    }
    // routeOrder_ still holds pointers to the deleted controllers here. The new version makes
    // walkControllerRoutes rebuild before it uses them, even if the maps have been refilled to the
    // same sizes by then.
    ++controllerMapsVersion_;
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
    // The null test sits in the loop condition, so without a multi model no part is visited. Each
    // of the 16 parts gets its own tool, which keeps the bank bytes of one channel apart from
    // those of another.
    for (unsigned char p = 0; p < channel_messages::channelCount && multi != nullptr; ++p)
    {
        if (MultiParameterModel::PartNode* part = multi->part(p))
            (void)part->voice.subscribe(&partMidiBankSelect_[p], false);
    }
}

// Mirrors watchProgramNumbers and must name the same nodes and the same tools. A tool that is
// destroyed while still subscribed would leave its node with a dangling pointer.
void Assistant::stopWatchingProgramNumbers()
{
    AdditionalParameterModel* additional = coreModel_.additional();
    MultiParameterModel* multi = coreModel_.multi();
    if (additional != nullptr)
    {
        (void)additional->voice.param8.unsubscribe(&voiceMidiBankSelect_, false);
        (void)additional->performance.param8.unsubscribe(&perfBankSelect_, false);
    }
    for (unsigned char p = 0; p < channel_messages::channelCount && multi != nullptr; ++p)
    {
        if (MultiParameterModel::PartNode* part = multi->part(p))
            (void)part->voice.unsubscribe(&partMidiBankSelect_[p], false);
    }
}

// --- notes, pitch bend, aftertouch, real time ---

unsigned int Assistant::receiveNoteOn(unsigned char channel, unsigned char note, unsigned char velocity,
                                      unsigned short groupId)
{
    if (channel < channel_messages::channelCount)
        return ModelSrv::ModelRes_DoNothing;
    // The note goes out between port messages 2 and 1, and all three carry the caller's group id.
    // receiveNoteOff uses the same frame.
    sendTools_.sendPortMessage(2, groupId);
    sendTools_.sendNoteOn(channel, note, velocity, groupId);
    sendTools_.sendPortMessage(1, groupId);
    return ModelSrv::ModelRes_Success;
}

unsigned int Assistant::receiveNoteOff(unsigned char channel, unsigned char note, unsigned char velocity,
                                       unsigned short groupId)
{
    if (channel < channel_messages::channelCount)
        return ModelSrv::ModelRes_DoNothing;
    sendTools_.sendPortMessage(2, groupId);
    sendTools_.sendNoteOff(channel, note, velocity, groupId);
    sendTools_.sendPortMessage(1, groupId);
    return ModelSrv::ModelRes_Success;
}

unsigned int Assistant::receivePitchBend(unsigned char channel, unsigned char, unsigned char second,
                                         unsigned short)
{
    // Besides selecting a part, the channel is OR-ed into the status byte below, where a value of
    // 16 or more would spill into the upper four bits.
    if (channel >= channel_messages::channelCount)
        return ModelSrv::ModelRes_DoNothing;
    // In these three states the part of the channel decides: its receive switch must be 1, and a
    // missing part counts as off. In other states the bend is passed on without this test.
    if (isStatePerformance() || isStateMulti() || isStateDemo())
    {
        MultiParameterModel::PartNode* part =
            coreModel_.multi() == nullptr ? nullptr : coreModel_.multi()->part(channel);
        if (part == nullptr ||
            channel_messages::readLeaf(part->param8, channel_messages::ReceivePitchBend) != 1)
            return ModelSrv::ModelRes_Success;
    }
    // The bend is packed as a control-change status with controller number 0 and only the second
    // data byte as value. Channel 3 with second byte 64 gives B3 00 40 00 in hex.
    unsigned char bytes[4] = {static_cast<unsigned char>(0xB0 | channel), 0x00, second, 0x00};
    sendTools_.sendTgCommand(tgPhyControllerCommand, bytes);
    return ModelSrv::ModelRes_DoNothing;
}

// Sends nothing itself; only the return value differs. Success is returned when the part is
// missing or its aftertouch switch is not 1, DoNothing in the other cases.
unsigned int Assistant::receiveAfterTouch(unsigned char channel, unsigned char)
{
    if (channel >= channel_messages::channelCount ||
        !(isStatePerformance() || isStateMulti() || isStateDemo()))
        return ModelSrv::ModelRes_DoNothing;
    MultiParameterModel::PartNode* part =
        coreModel_.multi() == nullptr ? nullptr : coreModel_.multi()->part(channel);
    if (part != nullptr &&
        channel_messages::readLeaf(part->param8, channel_messages::ReceiveChAfterTouch) == 1)
        return ModelSrv::ModelRes_DoNothing;
    return ModelSrv::ModelRes_Success;
}

unsigned int Assistant::receivePolyAfter(unsigned char, unsigned char, unsigned char)
{
    return ModelSrv::ModelRes_DoNothing;
}

unsigned int Assistant::receiveSystemCommon(const unsigned char*, unsigned int, unsigned short)
{
    return ModelSrv::ModelRes_DoNothing;
}

unsigned int Assistant::receiveRealTimeMessage(unsigned char status, unsigned short groupId)
{
    // Both the status and the group id must match, so a Continue byte that arrives under another
    // group id triggers no measure timing.
    if (status != channel_messages::ContinueStatus || groupId != GroupId_Continue)
        return ModelSrv::ModelRes_DoNothing;
    sendTools_.sendMeasureTiming();
    return ModelSrv::ModelRes_Success;
}

// --- program change ---

unsigned int Assistant::receiveProgramChange(unsigned char channel, unsigned char program,
                                             unsigned short groupId)
{
    // Checked first because the channel later indexes partMidiBankSelect_, which has one tool for
    // each of the 16 channels.
    if (channel >= channel_messages::channelCount)
        return ModelSrv::ModelRes_Success;
    if (isStatePerformance() || isStateMulti() || isStateDemo())
    {
        MultiParameterModel::PartNode* part =
            coreModel_.multi() == nullptr ? nullptr : coreModel_.multi()->part(channel);
        if (part == nullptr ||
            channel_messages::readLeaf(part->param8, channel_messages::ReceiveProgramChange) != 1)
            return ModelSrv::ModelRes_Success;
    }
    // Picks the target by state. The voice state takes the change on any channel. The performance
    // state takes it on channel 0 only, unless the group is GroupId_ProgramSource, in which case
    // the part of that channel is changed, as in the remaining states.
    if (isStateVoice())
        return programChangeVoice(channel, program, groupId);
    if (isStatePerformance() && groupId != GroupId_ProgramSource)
        return channel == 0 ? programChangePerformance(program) : ModelSrv::ModelRes_Success;
    return programChangePart(channel, program, groupId);
}

// Applies a program change to the edited voice in two steps: first the bank bytes in leaves 0 and
// 1, then the program in leaf 2, limited to the size of that bank.
unsigned int Assistant::programChangeVoice(unsigned char channel, unsigned char program,
                                           unsigned short groupId)
{
    AdditionalParameterModel* additional = coreModel_.additional();
    if (additional == nullptr)
        return ModelSrv::ModelRes_Success;
    auto& voice = additional->voice.param8;
    // Only channel 0 may change the bank; other channels change the program within the current
    // one. Each byte falls back on its own: if just an MSB of 63 was remembered and the current
    // LSB is 2, the pair tried is 63 and 2.
    if (channel == 0)
    {
        unsigned char msb = voiceMidiBankSelect_.isMsbEffective() ? voiceMidiBankSelect_.getMsb()
                                                                  : channel_messages::readLeaf(voice, 0);
        unsigned char lsb = voiceMidiBankSelect_.isLsbEffective() ? voiceMidiBankSelect_.getLsb()
                                                                  : channel_messages::readLeaf(voice, 1);
        // Both bytes are tested as a pair before either is written, so a rejected combination
        // leaves the current bank whole.
        if (MultiParameterModel::checkBankSelect(msb, lsb, false))
        {
            (void)voice.set(msb, 0, true);
            (void)voice.set(lsb, 1, true);
        }
    }
    // The bytes serve one program change only. They are dropped even if the pair was rejected or
    // the channel was not 0, so they cannot affect a later message.
    voiceMidiBankSelect_.reset();
    // Sets the group id under which the program is written. Each setup needs its returns, so
    // nothing may leave the function between here and the call below.
    groupId_.setup(groupId == GroupId_ProgramSource ? GroupId_ProgramChange : GroupId_Edit);
    unsigned short bank = 0;
    unsigned short count = 0;
    // The leaves are read back instead of using msb and lsb, because after a rejected pair the old
    // bank still applies. If no bank index is found, the program stays as it was.
    if (MultiParameterModel::getBankSelectIndx(channel_messages::readLeaf(voice, 0),
                                               channel_messages::readLeaf(voice, 1), bank, count, false))
        (void)voice.set(channel_messages::programOfBank(program, bank), 2, true);
    groupId_.returns();
    return ModelSrv::ModelRes_Success;
}

// Changes the bank as programChangeVoice does, but with the performance check, and then starts the
// performance job instead of only writing a program leaf.
unsigned int Assistant::programChangePerformance(unsigned char program)
{
    AdditionalParameterModel* additional = coreModel_.additional();
    if (additional == nullptr)
        return ModelSrv::ModelRes_Success;
    auto& performance = additional->performance.param8;
    const unsigned char msb = perfBankSelect_.isMsbEffective() ? perfBankSelect_.getMsb()
                                                               : channel_messages::readLeaf(performance, 0);
    const unsigned char lsb = perfBankSelect_.isLsbEffective() ? perfBankSelect_.getLsb()
                                                               : channel_messages::readLeaf(performance, 1);
    if (MultiParameterModel::checkPerfBankSelect(msb, lsb))
    {
        (void)performance.set(msb, 0, true);
        (void)performance.set(lsb, 1, true);
    }
    perfBankSelect_.reset();
    groupId_.setup(GroupId_Edit);
    // The program is taken over only while this common leaf reads 0. Otherwise the bank leaves may
    // have changed, but no job runs and the program number is dropped.
    if (channel_messages::readLeaf(additional->common.param8, 6) == 0)
    {
        JOB::ArgumentMemory argument;
        // The job argument is four bytes in this fixed order: operation, MSB, LSB, program. For
        // bank 63, 64 and program 5 the three bytes after the operation are 63, 64, 5.
        for (unsigned char cell : {JOB::Operation_Execute, msb, lsb, program})
            (void)argument.writeU8(cell);
        // Writing leaves the position behind the last byte; without the rewind the receiver would
        // start reading at the end. The program leaf, index 3 here and not 2, is written only
        // after the job call has returned.
        argument.rewind();
        (void)receiveMain("", EvtTyp_ReflectOfPerf, &argument, nullptr);
        (void)performance.set(program, 3, true);
    }
    groupId_.returns();
    return ModelSrv::ModelRes_Success;
}

// Does for one part what programChangeVoice does for the edited voice, with the part's own tool
// and leaves. A missing part ends the call before the tool is touched, so its remembered bytes
// stay.
unsigned int Assistant::programChangePart(unsigned char channel, unsigned char program,
                                          unsigned short groupId)
{
    MultiParameterModel* multi = coreModel_.multi();
    MultiParameterModel::PartNode* part = multi == nullptr ? nullptr : multi->part(channel);
    if (part == nullptr)
        return ModelSrv::ModelRes_Success;
    BankSelectManagementTool& tool = partMidiBankSelect_[channel];
    const unsigned char msb =
        tool.isMsbEffective() ? tool.getMsb() : channel_messages::readLeaf(part->voice, 0);
    const unsigned char lsb =
        tool.isLsbEffective() ? tool.getLsb() : channel_messages::readLeaf(part->voice, 1);
    // The mixing-voice bank counts only in the multi state.
    const bool withMixing = isStateMulti();
    if (MultiParameterModel::checkBankSelect(msb, lsb, withMixing))
    {
        (void)part->voice.set(msb, 0, true);
        (void)part->voice.set(lsb, 1, true);
    }
    // Only this channel's tool is cleared; bank bytes waiting on other channels are kept for their
    // own program changes.
    tool.reset();
    groupId_.setup(groupId == GroupId_ProgramSource ? GroupId_ProgramChange : GroupId_Edit);
    unsigned short bank = 0;
    unsigned short count = 0;
    if (MultiParameterModel::getBankSelectIndx(channel_messages::readLeaf(part->voice, 0),
                                               channel_messages::readLeaf(part->voice, 1), bank, count, true))
        (void)part->voice.set(channel_messages::programOfBank(program, bank), 2, true);
    groupId_.returns();
    return ModelSrv::ModelRes_Success;
}

// --- control change ---

void Assistant::rebuildControllerRoutes(unsigned int state)
{
    // The version first: a number that changes while the routes are built makes them stale, never wrong.
    routesNumbers_ = PhysycalControlNumberUpdater::version();
    // Together with routesSizes_ this records what the routes were built from;
    // walkControllerRoutes compares all of it before each walk.
    routesMaps_ = controllerMapsVersion_;
    routeOrder_.clear();
    const std::map<unsigned char, PhysycalControllerBase*>* maps[] = {
        &footControllers_, &footSwitches_, &continuousControllers_, &otherControllers_};
    // The index m is stored as the route's map and later tested against masks made from the
    // ControllerMap_ values, so the order of maps[] must match those values. This order, then the
    // ascending key within a map, is the walk order.
    for (unsigned char m = 0; m < 4; ++m)
    {
        routesSizes_[m] = maps[m]->size();
        for (const auto& [key, controller] : *maps[m])
        {
            if (controller == nullptr)
                continue;
            // A controller of another kind may change its number with the state or without telling.
            const bool asks = dynamic_cast<PhysycalController*>(controller) == nullptr;
            // A stored number belongs to the state passed in here. The check before a walk does
            // not compare states, so a PhysycalController whose number changes must raise the
            // updater's version to be routed correctly. For a controller that must be asked, the 0
            // is only a filler.
            routeOrder_.push_back({controller, m, asks,
                                   asks ? static_cast<unsigned char>(0) : controller->controlNumber(state)});
        }
    }
    // Counting pass, then each number's slice of routeList_ in walk order. A controller that must be asked
    // goes in every number's slice but 0 (number 0 takes no control change).
    unsigned int counts[128] = {};
    for (const ControllerRoute& route : routeOrder_)
    {
        if (route.asks)
        {
            for (unsigned short n = 1; n < 128; ++n)
                ++counts[n];
        }
        else if (route.number != 0 && route.number < 128)
        {
            ++counts[route.number];
        }
    }
    // Running sums turn the counts into slice borders: number n owns the entries from
    // routeStart_[n] up to, but not including, routeStart_[n + 1]. With two routes for number 1
    // and one for number 7, the starts are 0 for number 1, 2 for numbers 2 to 7, and 3 from number
    // 8 on.
    routeStart_[0] = 0;
    for (unsigned short n = 0; n < 128; ++n)
        routeStart_[n + 1] = routeStart_[n] + counts[n];
    routeList_.assign(routeStart_[128], 0);
    // A separate write position for each number, so that routeStart_ keeps the borders while the
    // slices fill.
    unsigned int next[128];
    for (unsigned short n = 0; n < 128; ++n)
        next[n] = routeStart_[n];
    // The conditions must stay the same as in the counting pass, or a slice would overflow into
    // the next one. Going through routeOrder_ in order also leaves the indices in each slice
    // ascending, which the walk relies on when it continues after index i.
    for (std::size_t i = 0; i < routeOrder_.size(); ++i)
    {
        const ControllerRoute& route = routeOrder_[i];
        if (route.asks)
        {
            for (unsigned short n = 1; n < 128; ++n)
                routeList_[next[n]++] = static_cast<unsigned int>(i);
        }
        else if (route.number != 0 && route.number < 128)
        {
            routeList_[next[route.number]++] = static_cast<unsigned int>(i);
        }
    }
    routesBuilt_ = true;
}

// Runs call on the controllers in the chosen maps whose number equals control, in walk order. maps
// is a bit mask with one bit per ControllerMap_ value. control must be below 128, since
// routeStart_ is read at control + 1; receiveControlChange ensures this.
template <class Call>
void Assistant::walkControllerRoutes(unsigned char control, unsigned int state, unsigned char maps,
                                     Call&& call)
{
    // The sizes are compared as well as the versions, so an entry added to or removed from a map
    // without raising controllerMapsVersion_ still leads to a rebuild.
    const bool fit = routesBuilt_ && routesNumbers_ == PhysycalControlNumberUpdater::version() &&
                     routesMaps_ == controllerMapsVersion_ &&
                     routesSizes_[ControllerMap_Foot] == footControllers_.size() &&
                     routesSizes_[ControllerMap_FootSwitch] == footSwitches_.size() &&
                     routesSizes_[ControllerMap_Continuous] == continuousControllers_.size() &&
                     routesSizes_[ControllerMap_Other] == otherControllers_.size();
    if (!fit)
        rebuildControllerRoutes(state);
    // Remembers the numbers version the slices belong to, so that a change made by a called
    // controller can be noticed after each call.
    const unsigned long long numbers = routesNumbers_;
    for (unsigned int at = routeStart_[control]; at < routeStart_[control + 1]; ++at)
    {
        const unsigned int i = routeList_[at];
        // Copied, not referenced: if the call led to another rebuild, routeOrder_ would be cleared
        // and a reference into it would dangle.
        const ControllerRoute route = routeOrder_[i];
        if ((maps & (1u << route.map)) == 0)
            continue;
        // Such a controller stands in the slice of every number from 1 to 127, so being listed
        // proves nothing; its present number decides.
        if (route.asks)
        {
            const unsigned char number = route.controller->controlNumber(state);
            if (number == 0 || number != control)
                continue;
        }
        call(route.controller);
        // As long as the version is unchanged, the rest of the slice is still right and no
        // controller needs to be asked again.
        if (PhysycalControlNumberUpdater::version() == numbers)
            continue;
        // A number changed under the walk: the controllers after this one are asked, in walk order.
        for (std::size_t j = i + 1u; j < routeOrder_.size(); ++j)
        {
            const ControllerRoute later = routeOrder_[j];
            if ((maps & (1u << later.map)) == 0)
                continue;
            const unsigned char number = later.controller->controlNumber(state);
            if (number != 0 && number == control)
                call(later.controller);
        }
        // The inner loop has already covered everything after index i. Going on with the old slice
        // could call a controller twice.
        return;
    }
}

// Handles one control change in order: the standard handler for certain numbers, then the matching
// physical controllers, and the standard handler as a fallback if nothing took the control. The
// whole run happens under GroupId_Edit.
unsigned int Assistant::receiveControlChange(unsigned char control, unsigned char value,
                                             unsigned short groupId, unsigned short channel)
{
    // Controllers index tables of 128 numbers and 16 channels.
    if (control >= 128 || channel >= channel_messages::channelCount)
        return ModelSrv::ModelRes_DoNothing;
    const auto ch = static_cast<unsigned char>(channel);
    // Read once, so that the walks and the controllers called in them all work with the same
    // state, even if a handler changes it on the way.
    const unsigned int state = currentState();
    groupId_.setup(GroupId_Edit);
    // The handler from the table gets the control first; the control change is sent out only if
    // that handler answers DoNothing.
    auto standard = [&]()
    {
        if (convertControlChangeToModel[control](value, groupId, ch, this) == ModelSrv::ModelRes_DoNothing)
            sendTools_.sendControlChange(control, value, groupId, ch);
    };
    // Whether a controller of `map` takes the control; none of them is called.
    auto taken = [&](unsigned char map)
    {
        // Walks a single map and only notes that a match exists, so the question can be put before
        // the real walk without sending anything.
        bool found = false;
        walkControllerRoutes(control, state, static_cast<unsigned char>(1u << map),
                             [&](PhysycalControllerBase*) { found = true; });
        return found;
    };
    bool handled = false;
    // Control 1 goes to its handler directly, without the send that standard adds on DoNothing.
    // Marking it handled stops the fallback at the end from running the handler again; matching
    // physical controllers are still called below.
    if (control == 1)
    {
        (void)convertControlChangeToModel[1](value, groupId, ch, this);
        handled = true;
    }
    else if (control == 7 || control == 11)
    {
        // If a foot controller uses this number, the standard handling has to run here, because
        // the walk below then sets handled and the fallback is skipped. If none does, it is left
        // to the fallback: control 7 without any matching controller reaches standard once, at the
        // end.
        if (taken(ControllerMap_Foot))
            standard();
    }
    else if (control == 64 || control == 65 || control == 66)
    {
        // The same rule as for 7 and 11, but asked of the foot switches: a foot controller set to
        // 64 does not bring the standard handling forward.
        if (taken(ControllerMap_FootSwitch))
            standard();
    }
    // One walk over three maps keeps the order foot controllers, foot switches, continuous
    // controllers. Several controllers may share a number, and each match is called.
    walkControllerRoutes(control, state,
                         (1u << ControllerMap_Foot) | (1u << ControllerMap_FootSwitch) |
                             (1u << ControllerMap_Continuous),
                         [&](PhysycalControllerBase* controller)
                         {
                             (void)controller->sendTgMidi(value, groupId, ch, state);
                             // Set for a match whatever sendTgMidi returns, so a controller that
                             // takes the number also replaces the fallback.
                             handled = true;
                         });
    // The fourth map has no members in this system: its walk (and the routes' check) is skipped then.
    if (groupId != GroupId_ProgramSource && groupId != 10 && !otherControllers_.empty())
    {
        walkControllerRoutes(control, state, 1u << ControllerMap_Other,
                             [&](PhysycalControllerBase* controller)
                             {
                                 (void)controller->paramChange(value, groupId, ch, state);
                                 handled = true;
                             });
    }
    // Reached with handled still false only if control is not 1 and no walk found a controller for
    // it.
    if (!handled)
        standard();
    groupId_.returns();
    return ModelSrv::ModelRes_Success;
}

} // namespace CMA
