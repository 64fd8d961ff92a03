// What every job has from its base: the live models, the device state and the voice a part plays.
#include "cma/AdditionalModel.h"
#include "cma/MultiModel.h"
#include "cma/MultiModelTables.h"
#include "jobs/JobTools.h"
#include "jobs/NodeRecord.h"
#include "message/CoreModel.h"
#include "message/JobReceiver.h"
#include "message/JobResult.h"
#include "stmcsrv/StateTypes.h"

namespace CMA
{

namespace job_receiver_base
{

// Additional model leaves.
constexpr unsigned short commonCompareState = 6;
constexpr unsigned short voiceBankMsb = 0;
constexpr unsigned short voiceBankLsb = 1;
constexpr unsigned short voiceCurrentNumber = 3;

// Where a part's voice is kept in the current mode: the additional voice node in Voice, the part's multi
// voice leaves in Performance, Multi and Demo, nowhere otherwise.
struct VoicePlace
{
    // Set only when voicePlace answers Found. With the other two answers it stays null, so callers
    // must look at the answer before they dereference it.
    ModelParams<unsigned char>* leaves = nullptr;
    unsigned short msb = 0;
    unsigned short lsb = 0;
    unsigned short program = 0;
};

// The two failures are kept apart because callers treat them differently:
// setCurrentVoiceContentNumber takes OtherMode as nothing to write and still succeeds, but refuses
// NoSuchPart, while the getter has a separate error for each.
enum class PlaceFound
{
    Found,
    OtherMode,
    NoSuchPart,
};

// Fills `place` only on Found. The master and remote test has to stay first, since the general
// mode underneath would otherwise still match one of the later branches.
PlaceFound voicePlace(const JobReceiver& job, unsigned short part, VoicePlace& place)
{
    // The master and remote modes stand above the general mode, which they leave in place underneath.
    if (job.getJobTools() == nullptr || job.isStateMaster() || job.isStateRemote())
        return PlaceFound::OtherMode;
    if (job.isStateVoice())
    {
        AdditionalParameterModel* additional = job.getAddModel();
        if (additional == nullptr)
            return PlaceFound::OtherMode;
        // Voice has a single voice node, so `part` is not looked at here and any part number leads
        // to the same leaves.
        place = {&additional->voice.param8, voiceBankMsb, voiceBankLsb, voiceCurrentNumber};
        return PlaceFound::Found;
    }
    if (job.isStatePerformance() || job.isStateMulti() || job.isStateDemo())
    {
        // The part is compared with the part sum before it is used as an index. A missing multi
        // model counts as a missing part, not as another mode.
        MultiParameterModel* multi = job.getMltModel();
        MultiParameterModel::PartNode* node =
            multi != nullptr && part < multi->getPartSum() ? multi->part(part) : nullptr;
        if (node == nullptr)
            return PlaceFound::NoSuchPart;
        place = {&node->voice, MultiLeaf::VoiceBankMsb, MultiLeaf::VoiceBankLsb, MultiLeaf::VoiceProgram};
        return PlaceFound::Found;
    }
    return PlaceFound::OtherMode;
}

} // namespace job_receiver_base
using job_receiver_base::commonCompareState;
using job_receiver_base::PlaceFound;
using job_receiver_base::VoicePlace;
using job_receiver_base::voicePlace;

// --- the live models ---

AdditionalParameterModel* JobReceiver::getAddModel() const
{
    // Null when the job has no tool box, as with the other model getters below, so callers test
    // the pointer. The core model itself is taken as present once there is a tool box.
    return jobTools != nullptr ? jobTools->getCoreModel()->additional() : nullptr;
}
SystemParameterModel* JobReceiver::getSysModel() const
{
    return jobTools != nullptr ? jobTools->getCoreModel()->system() : nullptr;
}
MultiParameterModel* JobReceiver::getMltModel() const
{
    return jobTools != nullptr ? jobTools->getCoreModel()->multi() : nullptr;
}
ArpeggioParameterModel* JobReceiver::getArpModel() const
{
    return jobTools != nullptr ? jobTools->getCoreModel()->arpeggio() : nullptr;
}
VoiceParameterModel* JobReceiver::getVceModel(unsigned short part) const
{
    if (jobTools == nullptr)
        return nullptr;
    // Asked by its own name, so that every core model hands out the same metronome voice.
    CoreModel* model = jobTools->getCoreModel();
    // The metronome is addressed as a part with a number of its own, which must be caught here
    // before it is used as an ordinary voice index.
    return part == JobTools::MetronomePart ? model->metronome() : model->voice(part);
}
MasterParameterModel* JobReceiver::getMstModel() const
{
    return jobTools != nullptr ? jobTools->getCoreModel()->master() : nullptr;
}
RemoteParameterModel* JobReceiver::getRmtModel() const
{
    return jobTools != nullptr ? jobTools->getCoreModel()->remote() : nullptr;
}
WaveParameterModel* JobReceiver::getWvfModel() const
{
    return jobTools != nullptr ? jobTools->getCoreModel()->waveform() : nullptr;
}
VoiceParameterModel* JobReceiver::getMtrModel() const
{
    return jobTools != nullptr ? jobTools->getCoreModel()->metronome() : nullptr;
}

// --- device state ---

unsigned int JobReceiver::currentState() const
{
    // Without a tool box the state is void and every mode query below is false, which makes
    // voicePlace answer OtherMode.
    return jobTools != nullptr ? jobTools->currentState() : StmcSrv::StateTyp_Void;
}
bool JobReceiver::isStateVoice() const
{
    return jobTools != nullptr && jobTools->isStateVoice();
}
bool JobReceiver::isStatePerformance() const
{
    return jobTools != nullptr && jobTools->isStatePerformance();
}
bool JobReceiver::isStateMulti() const
{
    return jobTools != nullptr && jobTools->isStateMulti();
}
bool JobReceiver::isStateDemo() const
{
    return jobTools != nullptr && jobTools->isStateDemo();
}
bool JobReceiver::isStateMaster() const
{
    return jobTools != nullptr && jobTools->isStateMaster();
}
bool JobReceiver::isStateRemote() const
{
    return jobTools != nullptr && jobTools->isStateRemote();
}
bool JobReceiver::isStateCompare() const
{
    // Compare is not one of the modes kept by the state management. It is a leaf of the additional
    // model, and any value but 0 counts as set.
    AdditionalParameterModel* additional = getAddModel();
    return additional != nullptr && Record::get(additional->common.param8, commonCompareState) != 0;
}

// --- the voice a part plays ---

unsigned int JobReceiver::setCurrentVoiceContentNumber(unsigned short part, unsigned char msb,
                                                       unsigned char lsb, unsigned char program,
                                                       bool keepProgramChange)
{
    unsigned short bank = 0;
    unsigned short count = 0;
    // `bank` is used as an index only after the lookup has succeeded, so the order of the two
    // tests matters. The program counts from 0: in a bank with 64 programs, 63 passes and 64 is
    // refused.
    if (!MultiParameterModel::getBankSelectIndx(msb, lsb, bank, count, isStateMulti()) ||
        program >= voiceProgramNumberSum[bank])
        return JOB::Result_ArgumentError;
    VoicePlace place;
    const PlaceFound found = voicePlace(*this, part, place);
    if (found == PlaceFound::NoSuchPart)
        return JOB::Result_ArgumentError;
    // voicePlace has answered OtherMode in this case, so the numbers have been checked but there
    // is nothing to write them to.
    if (jobTools == nullptr)
        return JOB::Result_Success;

    // Unless the caller keeps it, the part's program change from parameter updates is off while
    // the three leaves are written. It must be turned on again below on every path that gets past
    // this line, so do not return in between.
    if (!keepProgramChange)
        jobTools->enableProgramChangeFromParamUpdate(part, false);
    if (found == PlaceFound::Found)
    {
        // The bank goes in before the program, so that the program leaf is the last to change and
        // is written when its bank is already in place. The last argument forces each write.
        Record::set(*place.leaves, place.msb, msb, true);
        Record::set(*place.leaves, place.lsb, lsb, true);
        Record::set(*place.leaves, place.program, program, true);
    }
    if (!keepProgramChange)
        jobTools->enableProgramChangeFromParamUpdate(part, true);
    // Also reached with OtherMode, so success does not prove that a voice was written.
    return JOB::Result_Success;
}

unsigned int JobReceiver::getCurrentVoiceContentNumber(unsigned short part, unsigned char& msb,
                                                       unsigned char& lsb, unsigned char& program)
{
    VoicePlace place;
    const PlaceFound found = voicePlace(*this, part, place);
    if (found != PlaceFound::Found)
    {
        // The outputs are cleared on failure, so a caller that drops the result reads 0, 0, 0 and
        // not old values.
        msb = 0;
        lsb = 0;
        program = 0;
        return found == PlaceFound::NoSuchPart ? JOB::Result_ArgumentError : JOB::Result_CurrentStateError;
    }
    msb = Record::get(*place.leaves, place.msb);
    lsb = Record::get(*place.leaves, place.lsb);
    program = Record::get(*place.leaves, place.program);
    return JOB::Result_Success;
}

// Packs the part's bank and program into one content number. The result of the lookup is dropped,
// so a failure gives 0, the same number as bank 0/0 with program 0. A caller that must tell them
// apart needs the overload above.
unsigned int JobReceiver::getCurrentVoiceContentNumber(unsigned short part)
{
    unsigned char msb = 0;
    unsigned char lsb = 0;
    unsigned char program = 0;
    (void)getCurrentVoiceContentNumber(part, msb, lsb, program);
    return JobTools::getVoiceContentNumber(msb, lsb, program);
}

} // namespace CMA
