// Storing the live multi, and resetting it to its initial values (also with General MIDI voices).
#include <algorithm>
#include <cstdint>
#include <string>

#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/EffectNode.h"
#include "cma/MultiModel.h"
#include "contsrv/Constants.h"
#include "evtsrv/MemoryHolder.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/JobToolsNodes.h"
#include "jobs/MultiJobTools.h"
#include "jobs/MultiLeaves.h"
#include "jobs/MultiStoreJobs.h"
#include "jobs/NodeRecord.h"
#include "jobs/VoiceJobs.h"
#include "message/JobResult.h"
#include "message/ManagementTools.h"

namespace CMA
{

using MultiJobTools::readCells;
using MultiJobTools::setArpeggioReflect;

namespace multi_store_jobs
{

// These sums are end indexes for initLeaves, which starts at leaf 0: a sum of 41 resets leaves 0
// to 40. Any leaf at or past the sum keeps its value unless it is written separately.
constexpr unsigned short commonLeafSum = 41;
constexpr unsigned short partLeafSum = 58;
constexpr unsigned short partEqLeafSum = 7;
constexpr unsigned short masterEqLeafSum = 18;
constexpr unsigned short chorusLeafSum = 3;
constexpr unsigned short reverbLeafSum = 2;
constexpr unsigned short arpeggioCommonLeafSum = 7;
constexpr unsigned short arpeggioPartLeaf8Sum = 37;
constexpr unsigned short arpeggioPartLeaf16Sum = 5;
constexpr unsigned short arpeggioPartFlagSum = 2;
constexpr unsigned short audioPartModeLeafSum = 7;
// Parts count from 0, so 9 is the tenth part, which General MIDI reserves for drums.
constexpr unsigned short gmDrumPart = 9;
constexpr unsigned char gmDrumBankMsb = 127;
constexpr unsigned int multiNameLength = 20;
// Compared with the fourth argument cell of a store; postStore sends the stored number to the
// instrument only for this value.
constexpr unsigned char originByNumber = 2;

// Sets leaf i to its initial value.
template <class T> void initLeaf(ModelSrv::ModelParameters<T>& leaves, unsigned short index, bool force)
{
    Record::set(leaves, index, Record::initial(leaves, index), force);
}

// Resets leaves first to end - 1. If first is not below the clamped end, nothing is written.
template <class T>
void initLeaves(ModelSrv::ModelParameters<T>& leaves, unsigned short first, unsigned short end, bool force)
{
    // The end is a fixed sum and the block may hold fewer leaves, so the smaller of the two wins:
    // with end 7 and 5 elements, the loop stops after leaf 4.
    const unsigned short last = std::min<unsigned short>(end, leaves.getElementSum());
    for (unsigned short i = first; i < last; ++i)
        initLeaf(leaves, i, force);
}

// Setting an effect's "Type" re-initialises the type's parameters.
template <class Node> void initEffectType(Node& node, bool force)
{
    initLeaf(node.param16, EffectLeaf_Type, force);
}

// Cuts the name to its first 20 bytes; a shorter or empty name passes unchanged. The temporary
// string behind c_str() lives until setText returns, so the pointer is valid only during that
// call.
void setName(MultiParameterModel& multi, const std::string& name, bool force)
{
    (void)multi.common.name.setText(name.substr(0, multiNameLength).c_str(), force);
}

} // namespace multi_store_jobs
using CMA::MultiJobLeaf::ArpeggioCounter;
using CMA::MultiJobLeaf::ArpeggioTempo;
using CMA::MultiJobLeaf::AudioInsertionSwitch;
using CMA::MultiJobLeaf::DialogExecute;
using CMA::MultiJobLeaf::MultiCurrentNumber;
using CMA::MultiJobLeaf::MultiProgramNumber;
using CMA::MultiJobLeaf::PartInsertionSwitch;
using CMA::MultiJobLeaf::PartLimit;
using CMA::MultiJobLeaf::PartProgram;
using multi_store_jobs::arpeggioCommonLeafSum;
using multi_store_jobs::arpeggioPartFlagSum;
using multi_store_jobs::arpeggioPartLeaf16Sum;
using multi_store_jobs::arpeggioPartLeaf8Sum;
using multi_store_jobs::audioPartModeLeafSum;
using multi_store_jobs::chorusLeafSum;
using multi_store_jobs::commonLeafSum;
using multi_store_jobs::gmDrumBankMsb;
using multi_store_jobs::gmDrumPart;
using multi_store_jobs::initEffectType;
using multi_store_jobs::initLeaf;
using multi_store_jobs::initLeaves;
using multi_store_jobs::masterEqLeafSum;
using multi_store_jobs::originByNumber;
using multi_store_jobs::reverbLeafSum;
using multi_store_jobs::setName;

// --- MultiStoreBase ---

MultiStoreBase::MultiStoreBase(JobTools* tools, unsigned int type) : MultiRecallBase(tools, type) {}
MultiStoreBase::~MultiStoreBase() = default;

// Packs the live multi into a local block and hands it to storeBlock under the given type and
// number. It sets no content name; callers do that once they see success.
unsigned int MultiStoreBase::storeMultiFile(ContSrv::_ContType type, unsigned int number,
                                            unsigned int partCount)
{
    // A null jobTools ends here with an error, so callers may use jobTools without their own check
    // once they have seen Result_Success.
    if (jobTools == nullptr || getMltModel() == nullptr)
        return JOB::Result_UnknownError;
    // The whole record is made first; the old content is replaced by it only when it is complete.
    Block::Local local;
    escapeMultiData(&local.data, partCount);
    return jobTools->storeBlock(type, number, local.data);
}

// Stores first and names second, so a failed store leaves the content name untouched. The result
// is that of the store alone; a failure to set the name is not reported.
unsigned int MultiStoreBase::storeMultiContents(ContSrv::_ContType type, unsigned int number,
                                                unsigned int partCount)
{
    const unsigned int result = storeMultiFile(type, number, partCount);
    if (result != JOB::Result_Success)
        return result;
    // Every type other than Performance is named as a template, so a new content type with its own
    // naming needs a branch here.
    if (type == ContSrv::ContType_Performance)
        (void)jobTools->setPerformanceContentName(number, nullptr, 0, 0);
    else
        (void)jobTools->setTemplateName(number, nullptr);
    return result;
}

// --- JobMixStore ---

JobMixStore::JobMixStore(JobTools* tools, unsigned int type) : MultiStoreBase(tools, type) {}
JobMixStore::~JobMixStore() = default;

// Runs a store in two stages. The data, name and voice copies are handled here, while postStore
// updates the dialog and current number. On success postStore is not called from here, so number,
// select and origin wait in members; on failure it is called at once, just to clear them.
unsigned int JobMixStore::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t cells[4] = {};
    if (!readCells(*argument, cells, 4))
        return JOB::Result_ArgumentError;
    // The cells arrive in the order number, copy, select, origin. Only copy is a local, because
    // postStore has no use for it.
    multiNumber_ = cells[0];
    const bool copy = cells[1] != 0;
    select_ = cells[2];
    origin_ = cells[3];

    unsigned int result =
        storeMultiFile(ContSrv::ContType_MultiTemplate, multiNumber_, MultiJobLeaf::PartLimit);
    if (result == JOB::Result_Success)
        (void)jobTools->setTemplateName(multiNumber_, nullptr);
    AdditionalParameterModel* additional = getAddModel();
    // Without the additional model the current number falls back to the target number, which makes
    // the copy condition below false.
    const unsigned char current =
        additional != nullptr ? Record::get(additional->multi.param8, MultiCurrentNumber) : multiNumber_;
    // Mixing voices belong to a multi number, so they are copied only when the target differs.
    // Storing multi 5 to 12 with copy set copies the voices of 5 to 12; storing 5 to 5 skips the
    // step.
    if (result == JOB::Result_Success && copy && current != multiNumber_)
    {
        const unsigned int copied = jobTools->copyMixingVoiceAll(
            ContSrv::ContType_MultiTemplate, current, ContSrv::ContType_MultiTemplate, multiNumber_);
        // Result_DoNothing counts as success here; any other failure becomes the result of the
        // whole store.
        if (copied != JOB::Result_Success && copied != JOB::Result_DoNothing)
            result = copied;
    }
    // Only a store that succeeded whole shows the edits as saved; a failed one leaves them to be stored
    // again.
    if (result == JOB::Result_Success)
        jobTools->clearEditFlagToMulti();
    // The reply carries the store's own result, since a successful call returns Result_Void
    // instead. The reply holder is optional.
    if (reply != nullptr)
        (void)reply->writeU32(result);
    if (result == JOB::Result_Success)
    {
        // The store completes when the content service has checked the copied voices.
        (void)jobTools->checkCopyVoiceInMultiStore();
        return JOB::Result_Void;
    }
    (void)postStore(result);
    // The value of postStore is dropped above because after a failure it is Result_Success; the
    // caller must get the original error.
    return result;
}

// Finishes a store from the members that execEvent filled. With a failed result it skips every
// update and only resets them. The return value is that of the last leaf set, or success if none
// was set.
unsigned int JobMixStore::postStore(unsigned int result)
{
    unsigned int written = JOB::Result_Success;
    AdditionalParameterModel* additional = getAddModel();
    if (result == JOB::Result_Success && additional != nullptr)
    {
        // The result dialog is raised and flushed before the current number changes below.
        additional->dialogResult.param8.currentElement = DialogExecute;
        written = additional->dialogResult.param8.set(static_cast<unsigned char>(1), DialogExecute, true);
        (void)additional->flush(0);
    }
    // A failed store tells the instrument nothing and leaves the multi in use where it was.
    if (result == JOB::Result_Success && origin_ == originByNumber)
        (void)jobTools->sendSysExGeneralOperateStoreMultiNumber(multiNumber_);
    if (result == JOB::Result_Success && additional != nullptr)
    {
        additional->multi.param8.currentElement = MultiCurrentNumber;
        written = additional->multi.param8.set(multiNumber_, MultiCurrentNumber, true);
        // The current number follows the store in any case; the program number moves too only when
        // the request asked for the stored multi to be selected.
        if (select_ != 0)
        {
            additional->multi.param8.currentElement = MultiProgramNumber;
            written = additional->multi.param8.set(multiNumber_, MultiProgramNumber, true);
        }
    }
    // This reset must stay last, as the steps above read all three members. It runs after success
    // and failure alike, so nothing of this store is left for the next one.
    multiNumber_ = 255;
    select_ = 0;
    origin_ = 0;
    return written;
}

// --- MultiInitBase ---

MultiInitBase::MultiInitBase(JobTools* tools, unsigned int type) : JobReceiver(tools, type) {}
MultiInitBase::~MultiInitBase() = default;

void MultiInitBase::initPartBlockParam8(unsigned short, MultiParameterModel::PartNode& node, bool force)
{
    initLeaves(node.param8, 0, multi_store_jobs::partLeafSum, force);
}

// At 17 characters this fits the 20 that setName keeps. For a General MIDI reset, initMix replaces
// it with "GM" afterwards.
std::string MultiInitBase::getCommonDefaultName()
{
    return "Initialized Multi";
}

// Resets everything that is not tied to a part: name, common leaves, effects, master EQ and the
// common arpeggio. If either model is missing it returns before changing anything.
void MultiInitBase::initCommonBlock(bool initTempo, bool force)
{
    MultiParameterModel* multi = getMltModel();
    ArpeggioParameterModel* arpeggio = getArpModel();
    if (multi == nullptr || arpeggio == nullptr)
        return;
    setName(*multi, getCommonDefaultName(), force);
    initLeaves(multi->common.param8, 0, commonLeafSum, force);
    // Parameters that depend on the effect type have no lines here, because writing the type
    // resets them; only the param8 leaves need their own call.
    initEffectType(multi->reverb, force);
    initLeaves(multi->reverb.param8, 0, reverbLeafSum, force);
    initEffectType(multi->chorus, force);
    initLeaves(multi->chorus.param8, 0, chorusLeafSum, force);
    initLeaves(multi->masterEq.param8, 0, masterEqLeafSum, force);
    initLeaf(multi->masterEffect.param8, 0, force);
    initEffectType(multi->masterEffect, force);

    initLeaf(arpeggio->commonFlag.param8, MultiJobLeaf::ArpeggioReflect, force);
    initLeaf(arpeggio->commonFlag.param8, ArpeggioCounter, force);
    // Common arpeggio leaves are written between this call and the matching one with 0. Put new
    // arpeggio writes inside the pair, and add no return between the two calls.
    setArpeggioReflect(*arpeggio, 1);
    initLeaves(arpeggio->common.param8, 0, arpeggioCommonLeafSum, force);
    // initMix passes false for General MIDI, so the current tempo survives that reset.
    if (initTempo)
        initLeaf(arpeggio->common.param16, ArpeggioTempo, force);
    setArpeggioReflect(*arpeggio, 0);
}

// Resets one part in order: bank, program, EQ, part leaves, arpeggio, then the voice contents. It
// needs a valid jobTools, which initMix checks before calling.
void MultiInitBase::initPartBlock(unsigned short part, bool gmVoice, bool force)
{
    MultiParameterModel::PartNode* node = Nodes::multiPart(getMltModel(), part);
    ArpeggioParameterModel* arpeggio = getArpModel();
    // A part at or above PartLimit is refused even if the multi has a node for it, since the
    // arpeggio part is looked up with the same index.
    if (node == nullptr || arpeggio == nullptr || part >= PartLimit)
        return;
    unsigned char msb = Record::initial(node->voice, MultiJobLeaf::PartBankMsb);
    unsigned char lsb = Record::initial(node->voice, MultiJobLeaf::PartBankLsb);
    if (gmVoice)
    {
        // General MIDI gives part 9 bank 127/0 and every other part 0/0. Both bytes stay in locals
        // because the voice lookup at the end needs them again.
        msb = part == gmDrumPart ? gmDrumBankMsb : 0;
        lsb = 0;
    }
    Record::set(node->voice, MultiJobLeaf::PartBankMsb, msb, force);
    Record::set(node->voice, MultiJobLeaf::PartBankLsb, lsb, force);
    // Program changes triggered by the parameter update are off for this part only while its
    // program is written; the voice is loaded explicitly at the end. The second call must always
    // follow.
    jobTools->enableProgramChangeFromParamUpdate(part, false);
    initLeaf(node->voice, PartProgram, force);
    jobTools->enableProgramChangeFromParamUpdate(part, true);
    // Read back after the write, so the voice lookup uses the program that the model really holds.
    const unsigned char program = Record::get(node->voice, PartProgram);

    initLeaves(node->eq.param8, 0, multi_store_jobs::partEqLeafSum, force);
    initPartBlockParam8(part, *node, force);

    setArpeggioReflect(*arpeggio, 1);
    ArpeggioParameterModel::PartNode& arpeggioPart = arpeggio->part(part);
    initLeaves(arpeggioPart.param8, 0, arpeggioPartLeaf8Sum, force);
    initLeaves(arpeggioPart.param16, 0, arpeggioPartLeaf16Sum, force);
    initLeaves(arpeggio->partFlag(part).param8, 0, arpeggioPartFlagSum, force);
    setArpeggioReflect(*arpeggio, 0);

    // A common-block reflect keeps the part voices.
    if (eventType == EvtTyp_ReflectOfMultiCommonBlock || eventType == EvtTyp_ReflectOfDemoCommonBlock)
        return;
    // Loads the voice that the bank and program now point to, through a nested job that lives only
    // for this call. Its result is ignored, so a failed load does not stop the other parts from
    // being reset.
    VoiceReflect voice(jobTools, EvtTyp_ReflectOfVoice);
    (void)voice.reflectVoiceContents(JobTools::getVoiceContentNumber(msb, lsb, program), part, false);
}

void MultiInitBase::initAudioPartBlock(unsigned short audioPart, bool force)
{
    MultiParameterModel* multi = getMltModel();
    MultiParameterModel::AudioInputPartNode* node = Nodes::audioInputPart(multi, audioPart);
    if (node == nullptr)
        return;
    initLeaves(node->param8, 0, audioPartModeLeafSum, force);
    // In the multi state the insertion switch takes its initial value; in any other state it is
    // set to 1.
    if (isStateMulti())
        initLeaf(node->param8, AudioInsertionSwitch, force);
    else
        Record::set(node->param8, AudioInsertionSwitch, static_cast<unsigned char>(1), force);
    // The two insertion blocks hang on the multi, not on an audio part, so they are reset once,
    // along with part 0. Resetting only part 1 leaves them alone.
    if (audioPart == 0)
    {
        for (unsigned short unit = 0; unit < 2; ++unit)
        {
            if (BlockNode* block = multi->adInsertion.block(unit))
                Record::set(block->param16, EffectLeaf_Type, static_cast<unsigned short>(0), force);
        }
    }
}

// --- JobMixInit ---

JobMixInit::JobMixInit(JobTools* tools, unsigned int type) : MultiInitBase(tools, type) {}
JobMixInit::~JobMixInit() = default;

// Arguments are three bytes (all, gm, common), a 16-bit part mask and an audio mask byte. The
// arpeggio is stopped before they are read, so even a malformed request stops it. No reply is
// written.
unsigned int JobMixInit::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    jobTools->sendMmsEventPortStopArpeggio(false, nullptr);
    std::uint8_t cells[3] = {};
    std::uint16_t mask = 0;
    std::uint8_t audio = 0;
    // The || chain runs left to right, which matches the order of the fields in the argument; do
    // not reorder the reads.
    if (!readCells(*argument, cells, 3) || !argument->readU16(mask) || !argument->readU8(audio))
        return JOB::Result_ArgumentError;
    const unsigned char all = cells[0];
    const unsigned char gm = cells[1];
    jobTools->changeStatusReflectMultiExecut(true);
    // Mixing voices are removed only for a full reset without General MIDI: all 1 with gm 0 passes
    // 1, while all 1 with gm 1 passes 0.
    const unsigned int result =
        initMix(all, gm, cells[2], mask, audio, static_cast<unsigned char>(gm != 1 && all == 1 ? 1 : 0));
    jobTools->setEditFlagToMulti();
    jobTools->changeStatusReflectMultiExecut(false);
    (void)jobTools->sendSysExGeneralOperateChangeMulti();
    return result;
}

// Works in passes: common block, choice of parts with their switches turned off, reset of the
// chosen parts and inputs, then removal of mixing voices. Flags count as set only when they equal
// 1.
unsigned int JobMixInit::initMix(unsigned char all, unsigned char gm, unsigned char common,
                                 unsigned short partMask, unsigned char audioMask,
                                 unsigned char removeMixingVoices)
{
    MultiParameterModel* multi = getMltModel();
    ArpeggioParameterModel* arpeggio = getArpModel();
    if (jobTools == nullptr || multi == nullptr || arpeggio == nullptr)
        return JOB::Result_UnknownError;
    // MIDI output stays suspended until the end of the method. The null checks come earlier so
    // that no exit skips the resume; a new return below would have to resume output first.
    jobTools->suspendOutputMidi(GroupId_Transition);
    if (common == 1 || all == 1)
    {
        // The "GM" name must follow initCommonBlock, which writes the default name.
        initCommonBlock(gm != 1, true);
        if (gm == 1)
            setName(*multi, "GM", true);
    }
    // The smaller limit keeps the index inside both the model's parts and the partSelected array.
    const unsigned short parts = std::min<unsigned short>(multi->getPartSum(), PartLimit);
    bool partSelected[PartLimit] = {};
    bool audioSelected[2] = {};
    if (all == 1)
    {
        std::fill(std::begin(partSelected), std::end(partSelected), true);
        audioSelected[0] = audioSelected[1] = true;
        // Insertion and arpeggio switches go off for the whole selection before the first part is
        // reset, here in one call each and in the other branch part by part.
        jobTools->turnoffAllInsertionSwitch();
        jobTools->turnoffAllArpeggioSwitch();
    }
    else
    {
        for (unsigned short part = 0; part < parts; ++part)
        {
            // Bit n selects part n: mask 0x0005 selects parts 0 and 2. Bits at or above the part
            // count are never looked at.
            partSelected[part] = (partMask >> part & 1u) != 0;
            if (!partSelected[part])
                continue;
            Record::set(multi->part(part)->param8, PartInsertionSwitch, static_cast<unsigned char>(0), false);
            Record::set(arpeggio->part(part).param8, MultiJobLeaf::ArpeggioSwitch,
                        static_cast<unsigned char>(0), false);
        }
        for (unsigned short input = 0; input < 2; ++input)
        {
            // Only bits 0 and 1 count, one for each audio input.
            audioSelected[input] = (audioMask >> input & 1u) != 0;
            MultiParameterModel::AudioInputPartNode* node = Nodes::audioInputPart(multi, input);
            if (audioSelected[input] && node != nullptr)
                Record::set(node->param8, AudioInsertionSwitch, static_cast<unsigned char>(0), false);
        }
    }
    for (unsigned short part = 0; part < parts; ++part)
    {
        if (partSelected[part])
            initPartBlock(part, gm == 1, true);
    }
    for (unsigned short input = 0; input < 2; ++input)
    {
        if (audioSelected[input])
            initAudioPartBlock(input, true);
    }
    // Runs after the parts have been given their initial bank and program, and removes all mixing
    // voices stored under the current multi number.
    if (removeMixingVoices == 1)
    {
        AdditionalParameterModel* additional = getAddModel();
        const unsigned char current =
            additional != nullptr ? Record::get(additional->multi.param8, MultiCurrentNumber) : 0;
        (void)jobTools->removeMixingVoice(ContSrv::ContType_MultiTemplate, current,
                                          ContSrv::ContentNumber_All);
    }
    jobTools->resumeOutputMidi();
    return JOB::Result_Success;
}

} // namespace CMA
