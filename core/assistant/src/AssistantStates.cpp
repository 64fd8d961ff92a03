// The assistant's state changes: general (Main, Voice, Performance, Multi, Demo) and master, with the
// clean-up each state leaves behind and the mode change the instrument is told about.

#include <algorithm>
#include <array>
#include <cstring>

#include "assistant/Assistant.h"
#include "assistant/PerformanceJobs.h"
#include "cma/AdditionalModel.h"
#include "cma/EffectNode.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "jobs/JobTools.h"
#include "jobs/MasterJobs.h"
#include "jobs/MultiCompareJobs.h"
#include "jobs/MultiReflectJobs.h"
#include "jobs/VoiceCompareJobs.h"
#include "jobs/VoiceJobs.h"
#include "message/CoreModel.h"
#include "message/EffectBlockLeaves.h"
#include "message/EventTypes.h"
#include "message/JobReceiver.h"
#include "message/JobResult.h"
#include "message/SendMessageBridge.h"
#include "stmcsrv/StateTypes.h"

namespace CMA
{

namespace assistant_states
{

// Leaves of the additional model's "param8" arrays.
constexpr unsigned short commonSelectPart = 0;
constexpr unsigned short commonSelectAudioPart = 1;
// resetControllers clears these two leaves for each part it is given.
constexpr unsigned short partAssignSwitch1 = 5;
constexpr unsigned short partAssignSwitch2 = 6;
// voiceProgram and voiceCurrent are separate leaves. enterVoice builds the content number from
// voiceCurrent, while exitMaster writes voiceProgram.
constexpr unsigned short voiceMsb = 0, voiceLsb = 1, voiceProgram = 2, voiceCurrent = 3;
constexpr unsigned short voiceCategorySearchType = 5;
constexpr unsigned short perfMsb = 0, perfLsb = 1, perfProgram = 2, perfCurrent = 3;
constexpr unsigned short multiProgram = 0, multiCurrent = 1;
// Master leaves 4 to 10 hold a copy of the voice, performance and multi selection. enterMaster
// fills them and exitMaster copies them back, so a new leaf here needs a line in both.
constexpr unsigned short masterVoiceMsb = 4, masterVoiceLsb = 5, masterVoiceProgram = 6;
constexpr unsigned short masterPerfMsb = 7, masterPerfLsb = 8, masterPerfProgram = 9, masterMultiProgram = 10;

// Leaves of the multi and system models used on entering Voice.
constexpr unsigned short multiPartInsertionSwitch = 54;
constexpr unsigned short multiAudioInsertionSwitch = 7;
constexpr unsigned short multiPartSwitch = 0;
// The range is inclusive: 24 to 41 makes 18 switches, which enterVoice sets to 1 on part 0.
constexpr unsigned short multiPartFirstReceiveSwitch = 24;
constexpr unsigned short multiPartLastReceiveSwitch = 41;
constexpr unsigned short multiPartVoiceWithArp = 19;
constexpr unsigned short systemAdInsertionConnectType = 25;
// The resend loops test one bit of a 64-bit mask per leaf, so this count must not exceed 64.
constexpr unsigned short effectLeafCount = 21;
constexpr unsigned short masterEqLeafCount = 18;

constexpr unsigned int controllerResetCommand = 0x01000003;
constexpr unsigned char multiNameLength = 21;

// The result of get is dropped and value starts at 0, so a leaf that cannot be read counts as 0.
// Callers cannot tell that apart from a stored 0.
unsigned char read(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short index)
{
    unsigned char value = 0;
    (void)leaves.get(value, index, false);
    return value;
}

// Re-sends leaf k of an array to its first subscriber, or to all of them.
template <class T> void resend(ModelSrv::ModelParameters<T>& leaves, unsigned short index, bool all)
{
    // The array is moved to this leaf before the subscribers are told, and the function does not
    // put the former element back.
    leaves.currentElement = index;
    T value{};
    (void)leaves.get(value, index, false);
    const auto* list = leaves.getUpdaters();
    if (list == nullptr || list->empty())
        return;
    if (!all)
    {
        // The subscribers after the first hear nothing in this mode.
        list->front()->update(&leaves, value, index);
        return;
    }
    // A copy keeps the walk safe should an updater change the list while it is told; a short list is copied
    // onto the stack.
    constexpr std::size_t shortList = 8;
    // Eight subscribers still fit on the stack; a ninth takes the path through the vector below.
    if (list->size() <= shortList)
    {
        std::array<ModelSrv::ModelUpdater<T>*, shortList> updaters{};
        // The count is taken before the walk, so the loop covers the subscribers present at the
        // start even if the list grows or shrinks meanwhile. Just the pointers are copied, so the
        // updaters themselves must outlive the walk.
        const std::size_t count = list->size();
        std::copy(list->begin(), list->end(), updaters.begin());
        for (std::size_t k = 0; k < count; ++k)
            updaters[k]->update(&leaves, value, index);
        return;
    }
    const std::vector<ModelSrv::ModelUpdater<T>*> updaters(*list);
    for (ModelSrv::ModelUpdater<T>* updater : updaters)
        updater->update(&leaves, value, index);
}

} // namespace assistant_states

// The steps of a state change, with access to the assistant's own tools.
class StateTransition
{
public:
    // additional() and jobTools_ are dereferenced here, so both must exist before a state change
    // is requested.
    explicit StateTransition(Assistant& a)
        : a_(a), core_(a.coreModel_), add_(*a.coreModel_.additional()), send_(a.sendTools_),
          tools_(*a.jobTools_)
    {
    }

    // Cleans up after the old general state, switches, tells the instrument, sets up the new state
    // and finally asks for a stop. The order matters: the exit steps run while generalState_ still
    // holds the old state, and the entry steps see the new one. Asking for the current state does
    // nothing.
    void run(unsigned int next)
    {
        GeneralStateManagementTool& state = a_.generalState_;
        const unsigned int old = state.current();
        if (next == old)
            return;
        // The group id stays in force until returns() below. The early return for an unchanged
        // state comes before this line, so the pair stays balanced.
        a_.groupId_.setup(GroupId_Transition);
        switch (old)
        {
        case StmcSrv::StateTyp_GeneralVoice:
            exitVoice();
            break;
        case StmcSrv::StateTyp_GeneralPerformance:
            exitPerformance();
            break;
        case StmcSrv::StateTyp_GeneralMulti:
            exitMulti();
            break;
        // Demo has its own case so that it does not fall into the default, which would set the two
        // part selections back to 0.
        case StmcSrv::StateTyp_GeneralDemo:
            break;
        default:
            (void)add_.common.param8.set(0, assistant_states::commonSelectPart, false);
            (void)add_.common.param8.set(1, assistant_states::commonSelectAudioPart, false);
            break;
        }
        state.changeState(next);
        // With master on, the mode change messages below are skipped and the enter methods are
        // told, since they load or select differently then.
        const bool master = state.isStateMaster();
        switch (next)
        {
        case StmcSrv::StateTyp_GeneralVoice:
            if (!master)
                send_.sendSysExModeChangeVoice(false);
            enterVoice(master);
            break;
        case StmcSrv::StateTyp_GeneralPerformance:
            // The argument is true when the category search leaf holds 0 and false for any other
            // value.
            if (!master)
                send_.sendSysExModeChangePerf(
                    assistant_states::read(add_.voice.param8, assistant_states::voiceCategorySearchType) ==
                    0);
            enterPerformance(master);
            break;
        case StmcSrv::StateTyp_GeneralMulti:
            if (!master)
                send_.sendSysExModeChangeMulti(true);
            enterMulti(master);
            break;
        case StmcSrv::StateTyp_GeneralDemo:
            if (!master)
                send_.sendSysExModeChangeDemo(true);
            break;
        default:
            break;
        }
        a_.groupId_.returns();

        // The stop request goes out when one of the four general states was left. Coming from any
        // other value, nothing is sent. It follows returns(), so it lies outside the transition
        // group.
        const bool wasPlaying = old == StmcSrv::StateTyp_GeneralVoice ||
                                old == StmcSrv::StateTyp_GeneralPerformance ||
                                old == StmcSrv::StateTyp_GeneralMulti || old == StmcSrv::StateTyp_GeneralDemo;
        if (wasPlaying && a_.clientPort_ != nullptr)
        {
            JOB::ArgumentMemory argument;
            JOB::ArgumentMemory reply;
            (void)a_.clientPort_->sendClientPort(a_.clientPortIndex_, EvtTyp_StopAll, &argument, &reply,
                                                 EvtSrv::EvtBehave_Void);
        }
    }

    // Unlike run, this has no early return for an unchanged state: going from on to on skips
    // exitMaster but runs enterMaster again, which takes a fresh copy of the selection.
    void runMaster(unsigned int next)
    {
        GeneralStateManagementTool& state = a_.generalState_;
        a_.groupId_.setup(GroupId_Transition);
        // This must come before changeStateMaster, because the test needs the old master state.
        if (state.masterState() == StmcSrv::StateTyp_MasterOn && next == StmcSrv::StateTyp_MasterOff)
            exitMaster();
        state.changeStateMaster(next);
        if (next == StmcSrv::StateTyp_MasterOn)
        {
            // Here the mode change message follows the set-up, whereas run sends it before
            // entering. Switching master off sends no mode change from this method.
            enterMaster();
            send_.sendSysExModeChangeMaster(true);
        }
        a_.groupId_.returns();
    }

private:
    // --- shared steps ---

    void resetControllers(unsigned char part)
    {
        // This is the MIDI control change 121, Reset All Controllers, on the part's own channel.
        // Part 9 gives the bytes B9 79 00. The mask keeps the channel within 0 to 15.
        unsigned char bytes[3] = {static_cast<unsigned char>(0xB0 | (part & 0x0F)), 0x79, 0x00};
        // Without a bridge just this message is left out; the RPN reset and the two switches below
        // are still handled.
        if (SendMessageBridge* bridge = send_.bridge())
            bridge->sendTgCommand(assistant_states::controllerResetCommand, bytes);
        send_.sendRPNReset(part);
        ModelSrv::ModelParameters<unsigned char>& leaves = add_.part(part)->param8;
        (void)leaves.set(0, assistant_states::partAssignSwitch1, false);
        (void)leaves.set(0, assistant_states::partAssignSwitch2, false);
    }

    // Hands operation 3 (escape) of a recall job to the assistant, as a client would. Only a job that is
    // registered is asked: an unknown type would make the dispatcher report an error for every part.
    void escape(unsigned int type, int part)
    {
        // The list serves only to learn whether a receiver exists; the job itself goes through
        // receiveMain.
        std::vector<JobReceiver*> found;
        if (!a_.getJobReceiver(type, found))
            return;
        // The argument holds the operation as one byte, followed by the part as 16 bits when there
        // is one. A part of -1 means the job takes no part, and the second field is left out.
        JOB::ArgumentMemory argument;
        (void)argument.writeU8(JOB::Operation_Escape);
        if (part >= 0)
            (void)argument.writeU16(static_cast<unsigned short>(part));
        // Writing has moved the position to the end, so it goes back to the start for the receiver
        // to read.
        argument.rewind();
        (void)a_.receiveMain("", type, &argument, nullptr);
    }

    // Ends an edit or compare on a "Mode Edit/Compare" leaf: 2 goes to 1, and 1 escapes the recall job (when
    // there is one) and goes to 0.
    void endEditCompare(ModelSrv::ModelParameters<unsigned char>& leaves, bool force, unsigned int recall,
                        int part)
    {
        // The leaf is read again after each step, so one call can walk the whole way. From 2 it is
        // set to 1, read as 1, escaped and set to 0. From 1 it starts at the escape, and from 0 it
        // returns untouched.
        if (assistant_states::read(leaves, ADD::ModeEditCompareIndex) == 2)
            (void)leaves.set(1, ADD::ModeEditCompareIndex, force);
        if (assistant_states::read(leaves, ADD::ModeEditCompareIndex) != 1)
            return;
        // The escape goes out while the leaf still holds 1; the 0 is written afterwards. A recall
        // of 0 means no job is told and the leaf is simply cleared.
        if (recall != 0)
            escape(recall, part);
        (void)leaves.set(0, ADD::ModeEditCompareIndex, force);
    }

    // Ends the edit of one part. With bracketVoice, updates of that part's voice model are off
    // while the leaf changes and the escape runs. They are switched on afterwards regardless of
    // how they stood before.
    void endEditComparePart(unsigned short part, unsigned int recall, bool bracketVoice)
    {
        VoiceParameterModel* voice = bracketVoice ? core_.voice(part) : nullptr;
        if (voice != nullptr)
            voice->enableUpdate(false);
        // With recall 0 no escape is sent, so the part number is not needed and -1 stands in for
        // it.
        endEditCompare(add_.part(part)->param8, false, recall, recall != 0 ? part : -1);
        if (voice != nullptr)
            voice->enableUpdate(true);
    }

    void clearMultiName()
    {
        MultiParameterModel* multi = core_.multi();
        if (multi == nullptr)
            return;
        // All 21 bytes are zero, so the whole field is blanked rather than just its first
        // character.
        char name[assistant_states::multiNameLength] = {};
        (void)multi->common.name.setToServer(name, ModelSrv::ModelPartIndex_All, multi, false);
    }

    // --- general states ---

    void exitVoice()
    {
        // Voice works on part 0 alone, so the mute and solo switches, the edit state and the model
        // switch are handled for that part.
        tools_.turnoffVoiceMuteSoloSwitch(0);
        endEditCompare(add_.part(0)->param8, true, EvtTyp_JobVoiceRecall, 0);
        // The job object is built just to reach its changeModelsSetting and is gone when the
        // method ends.
        VoiceTryComparison scratch(&tools_, EvtTyp_TryComparisonOfVoice);
        scratch.changeModelsSetting(true, 0);
    }

    void exitPerformance()
    {
        tools_.turnoffMultiMuteSoloSwitch();
        endEditCompare(add_.common.param8, true, EvtTyp_JobPerfRecall, -1);
        // The four parts pass recall 0: their leaves fall to 0 without an escape of their own, as
        // the performance recall above has been escaped for the whole.
        for (unsigned short part = 0; part < 4; ++part)
            endEditComparePart(part, 0, true);
        {
            // The inner block ends the job object's life before the tryComparison leaf is cleared.
            PerfTryComparison scratch(&tools_, EvtTyp_TryComparisonOfPerf);
            scratch.changeModelsSetting(true);
        }
        (void)add_.performance.tryComparison.set(0, false);
        clearMultiName();
    }

    void exitMulti()
    {
        tools_.turnoffMultiMuteSoloSwitch();
        endEditCompare(add_.common.param8, false, EvtTyp_JobMixRecall, -1);
        // In Multi each of the 16 parts can have its own voice edit, so each gets its own escape
        // with its part number. The voice updates are not held back here, unlike in
        // exitPerformance.
        for (unsigned short part = 0; part < 16; ++part)
            endEditComparePart(part, EvtTyp_JobMixVoiceRecall, false);
        {
            // The models' switch is the multi reflect's own: the try job's compare buffers are not needed.
            MultiReflect scratch(&tools_, EvtTyp_TryComparisonOfMulti);
            // As in exitPerformance, the object is destroyed before tryComparison is cleared.
            scratch.changeModelsSetting(true);
        }
        (void)add_.multi.tryComparison.set(0, false);
        clearMultiName();
    }

    template <class Node> void resendEffect(Node& node)
    {
        // Initialising on a type change is held off during the walk, so re-sending a type does not
        // start it. It must be switched on again at the end, or later type changes would go
        // without it.
        node.spec.enableInitAtChangeType(false);
        // Bit k of the mask stands for leaf k. A mask of binary 101 re-sends leaves 0 and 2 and
        // skips leaf 1.
        const std::uint64_t sent = effectLeavesSent(node.spec, assistant_states::effectLeafCount);
        for (unsigned short k = 0; k < assistant_states::effectLeafCount; ++k)
            if ((sent >> k) & 1u)
                assistant_states::resend(node.param16, k, true);
        (void)node.param16.sendInitialize(node.getRoot());
        node.spec.enableInitAtChangeType(true);
    }

    // Tells the subscribers the stored system values again without changing them. enterVoice calls
    // it after setting the insertion switches.
    void resendSystem()
    {
        SystemParameterModel* system = core_.system();
        if (system == nullptr)
            return;
        if (system->getAudioInputPartSum() > 0)
            for (unsigned short k = 0; k <= 6; ++k)
                assistant_states::resend(system->audioInputPart(0)->param8, k, false);
        assistant_states::resend(system->system.param8, assistant_states::systemAdInsertionConnectType, true);
        // At most two blocks are sent, and fewer when the model holds fewer.
        for (unsigned short block = 0; block < 2 && block < system->adInsertion.getBlockSum(); ++block)
            resendEffect(*system->adInsertion.block(block));
        for (unsigned short k = 0; k < assistant_states::masterEqLeafCount; ++k)
            assistant_states::resend(system->masterEq.param8, k, false);
        // The same steps as resendEffect, written out because this node also has a param8 leaf to
        // send first and takes the system model as the root.
        MasterEffectNode& effect = system->masterEffect;
        effect.spec.enableInitAtChangeType(false);
        assistant_states::resend(effect.param8, 0, true);
        const std::uint64_t sent = effectLeavesSent(effect.spec, assistant_states::effectLeafCount);
        for (unsigned short k = 0; k < assistant_states::effectLeafCount; ++k)
            if ((sent >> k) & 1u)
                assistant_states::resend(effect.param16, k, true);
        (void)effect.param16.sendInitialize(system);
        effect.spec.enableInitAtChangeType(true);
    }

    void enterVoice(bool master)
    {
        // Part 0 is left out because Voice plays on it; the other 15 parts are damped.
        for (unsigned char part = 1; part < 16; ++part)
            send_.sendDamp(part);
        // This has to come before the two insertion switches below are set to 1, or it would turn
        // them off again.
        tools_.turnoffAllInsertionSwitch();
        if (MultiParameterModel* multi = core_.multi())
        {
            ModelSrv::ModelParameters<unsigned char>& part0 = multi->part(0)->param8;
            (void)part0.set(1, assistant_states::multiPartInsertionSwitch, true);
            if (multi->getAudioInputPartSum() > 0)
                (void)multi->audioInputPart(0)->param8.set(1, assistant_states::multiAudioInsertionSwitch,
                                                           true);
            (void)part0.set(1, assistant_states::multiPartSwitch, true);
            // Opens 18 receive switches, leaves 24 to 41, so that settings left over from a multi
            // do not keep part 0 from receiving.
            for (unsigned short k = assistant_states::multiPartFirstReceiveSwitch;
                 k <= assistant_states::multiPartLastReceiveSwitch; ++k)
                (void)part0.set(1, k, true);
        }
        resendSystem();
        if (MultiParameterModel* multi = core_.multi())
            (void)multi->part(0)->param8.set(0, assistant_states::multiPartVoiceWithArp, false);
        tools_.turnoffAllArpeggioSwitch();
        tools_.turnoffMultiMuteSoloSwitch();
        // Drops a bank select half received in the former state, so that it cannot combine with
        // the next program change.
        a_.voiceMidiBankSelect_.reset();
        a_.voiceSysExBankSelect_.reset();
        // With master on, no voice is loaded here; the rest applies to plain Voice.
        if (master)
            return;
        // Controller reset is held off while the voice is reflected and switched back on below. An
        // early return added in between would leave it off.
        tools_.changeoverControllerReset(false);
        const unsigned int content = JobTools::getVoiceContentNumber(
            assistant_states::read(add_.voice.param8, assistant_states::voiceMsb),
            assistant_states::read(add_.voice.param8, assistant_states::voiceLsb),
            assistant_states::read(add_.voice.param8, assistant_states::voiceCurrent));
        {
            // The inner block destroys the reflect job before controller reset is switched on
            // again.
            VoiceReflect reflect(&tools_, EvtTyp_ReflectOfVoice);
            (void)reflect.reflectVoiceContents(content, 0, true);
        }
        tools_.changeoverControllerReset(true);
    }

    void enterPerformance(bool master)
    {
        // Performance uses parts 0 to 3, so the other twelve are damped.
        for (unsigned char part = 4; part < 16; ++part)
            send_.sendDamp(part);
        a_.perfBankSelect_.reset();
        // The upper bound is inclusive, so five entries are reset, 0 to 4, while the controllers
        // below are reset for four parts.
        for (unsigned short part = 0; part <= 4; ++part)
        {
            a_.partMidiBankSelect_[part].reset();
            a_.partSysExBankSelect_[part].reset();
        }
        for (unsigned char part = 0; part < 4; ++part)
            resetControllers(part);
        // With master on, the current number is written to the program leaf, so the performance is
        // selected again. The third argument is true here, whereas exitMaster copies its leaves
        // with false.
        if (master)
            (void)add_.performance.param8.set(
                assistant_states::read(add_.performance.param8, assistant_states::perfCurrent),
                assistant_states::perfProgram, true);
    }

    // No part is damped here, since Multi uses all 16.
    void enterMulti(bool master)
    {
        for (unsigned short part = 0; part < 16; ++part)
        {
            a_.partMidiBankSelect_[part].reset();
            a_.partSysExBankSelect_[part].reset();
        }
        for (unsigned char part = 0; part < 16; ++part)
            resetControllers(part);
        if (master)
        {
            // As in enterVoice, controller reset is off just while the program is selected, and
            // both calls must stay paired.
            tools_.changeoverControllerReset(false);
            (void)add_.multi.param8.set(
                assistant_states::read(add_.multi.param8, assistant_states::multiCurrent),
                assistant_states::multiProgram, true);
            tools_.changeoverControllerReset(true);
        }
    }

    // --- master ---

    void exitMaster()
    {
        // The change handling is switched off first, so that copying the leaves one by one does
        // not act on a half-copied selection, such as a new bank with the old program.
        core_.enableMasterProgramChange(false);
        core_.enableProgramChange(false);
        core_.enablePerfChange(false);
        core_.enableMultiChange(false);
        // Undoes the copy made by enterMaster. If master leaves 4, 5 and 6 hold 63, 2 and 12, then
        // voice leaves 0, 1 and 2 receive 63, 2 and 12.
        auto& master = add_.master.param8;
        auto& voice = add_.voice.param8;
        auto& perf = add_.performance.param8;
        (void)voice.set(assistant_states::read(master, assistant_states::masterVoiceMsb),
                        assistant_states::voiceMsb, false);
        (void)voice.set(assistant_states::read(master, assistant_states::masterVoiceLsb),
                        assistant_states::voiceLsb, false);
        (void)voice.set(assistant_states::read(master, assistant_states::masterVoiceProgram),
                        assistant_states::voiceProgram, false);
        (void)perf.set(assistant_states::read(master, assistant_states::masterPerfMsb),
                       assistant_states::perfMsb, false);
        (void)perf.set(assistant_states::read(master, assistant_states::masterPerfLsb),
                       assistant_states::perfLsb, false);
        (void)perf.set(assistant_states::read(master, assistant_states::masterPerfProgram),
                       assistant_states::perfCurrent, false);
        (void)add_.multi.param8.set(assistant_states::read(master, assistant_states::masterMultiProgram),
                                    assistant_states::multiCurrent, false);
        // Three of the four switches come back on. The master program change stays off until
        // enterMaster enables it.
        core_.enableProgramChange(true);
        core_.enablePerfChange(true);
        core_.enableMultiChange(true);
    }

    // Ends open edits, copies the current selection into the master leaves, resets the controllers
    // and only then enables master changes. The copy must be complete by then, because exitMaster
    // later restores from it.
    void enterMaster()
    {
        GeneralStateManagementTool& state = a_.generalState_;
        if (state.isStateVoice())
        {
            endEditCompare(add_.part(0)->param8, true, EvtTyp_JobVoiceRecall, 0);
        }
        else
        {
            // Both stay 0 in a state other than Performance or Multi, so the edit leaves are
            // cleared without any escape. In Performance just the common recall is escaped, and in
            // Multi the parts are escaped as well.
            unsigned int recall = 0;
            unsigned int partRecall = 0;
            if (state.isStatePerformance())
                recall = EvtTyp_JobPerfRecall;
            else if (state.isStateMulti())
            {
                recall = EvtTyp_JobMixRecall;
                partRecall = EvtTyp_JobMixVoiceRecall;
            }
            endEditCompare(add_.common.param8, true, recall, -1);
            // All 16 parts are walked even in Performance, where exitPerformance handles four. A
            // part whose leaf is already 0 is left as it is.
            for (unsigned short part = 0; part < 16; ++part)
                endEditComparePart(part, partRecall, true);
        }
        // The programs are taken from the current leaves of voice, performance and multi, not from
        // their program leaves.
        auto& master = add_.master.param8;
        auto& voice = add_.voice.param8;
        auto& perf = add_.performance.param8;
        (void)master.set(assistant_states::read(voice, assistant_states::voiceMsb),
                         assistant_states::masterVoiceMsb, false);
        (void)master.set(assistant_states::read(voice, assistant_states::voiceLsb),
                         assistant_states::masterVoiceLsb, false);
        (void)master.set(assistant_states::read(voice, assistant_states::voiceCurrent),
                         assistant_states::masterVoiceProgram, false);
        (void)master.set(assistant_states::read(perf, assistant_states::perfMsb),
                         assistant_states::masterPerfMsb, false);
        (void)master.set(assistant_states::read(perf, assistant_states::perfLsb),
                         assistant_states::masterPerfLsb, false);
        (void)master.set(assistant_states::read(perf, assistant_states::perfCurrent),
                         assistant_states::masterPerfProgram, false);
        (void)master.set(assistant_states::read(add_.multi.param8, assistant_states::multiCurrent),
                         assistant_states::masterMultiProgram, false);
        for (unsigned char part = 0; part < 16; ++part)
            resetControllers(part);
        // Marks the next master reflect as the first one. The search stops at the first receiver
        // with this event type, even if the cast fails.
        for (JobReceiver* receiver : a_.reflectReceivers_)
        {
            if (receiver != nullptr && receiver->getEventType() == EvtTyp_ReflectOfMaster)
            {
                if (auto* reflect = dynamic_cast<MasterReflect*>(receiver))
                    reflect->setFirstReflect(true);
                break;
            }
        }
        core_.enableMasterChange(true);
        core_.enableMasterProgramChange(true);
    }

    // These are references into the assistant, so a StateTransition must not outlive it. The
    // callers below use a temporary for one call.
    Assistant& a_;
    CoreModelServer& core_;
    AdditionalParameterModel& add_;
    SendMessageTools& send_;
    JobTools& tools_;
};

// The second argument is ignored, as it is in changeStateMaster.
void Assistant::changeState(unsigned int state, unsigned int)
{
    StateTransition(*this).run(state);
}

void Assistant::changeStateMaster(unsigned int state, unsigned int)
{
    StateTransition(*this).runMaster(state);
}

// Hands a cached state on to the manager if it is one of the four general states; otherwise the
// result is StateRes_DoNothing. The bool argument is not used.
unsigned int Assistant::changeCacheStateToManager(bool)
{
    const unsigned int cache = generalState_.getCacheState();
    unsigned int result = StmcSrv::StateRes_DoNothing;
    if (cache == StmcSrv::StateTyp_GeneralVoice || cache == StmcSrv::StateTyp_GeneralPerformance ||
        cache == StmcSrv::StateTyp_GeneralMulti || cache == StmcSrv::StateTyp_GeneralDemo)
        result = generalState_.changeStateToManager(cache, true);
    // The cache is emptied whatever the result, so a cached request is passed on once and is not
    // repeated if the manager turns it down.
    generalState_.setCacheState(StmcSrv::StateTyp_Void);
    return result;
}

} // namespace CMA
