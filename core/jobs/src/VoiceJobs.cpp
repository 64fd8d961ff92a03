// Loading a voice into a part, the initial normal and drum voices, and storing a voice.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "VoiceLeaves.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/MultiModelTables.h"
#include "cma/SystemModel.h"
#include "contsrv/Constants.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/JobToolsNodes.h"
#include "jobs/NodeRecord.h"
#include "jobs/VoiceJobs.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"

namespace CMA
{

namespace voice_jobs
{

// Arpeggio leaves announced by a skip of the second common block.
constexpr unsigned short arpeggioCommonLeaf8Sum = 7;
// These sums are upper limits for announceFirst, which also clamps to the block's own element sum,
// so a shorter block is not overrun.
constexpr unsigned short arpeggioCommonLeaf16Sum = 1;
constexpr unsigned short arpeggioPartLeaf8Sum = 37;
constexpr unsigned short arpeggioPartLeaf16Sum = 5;
constexpr unsigned short partEqLeafSum = 7;
// Elements a normal voice's one-byte mask can select, one bit each for elements 0 to 7.
constexpr unsigned short normalElementSum = 8;

// Writes a leaf's own value back with the last argument of set true, so the stored value stays the
// same. preReflect and postReflect use it on the program change leaves at the two ends of a voice
// load.
template <class T> void touch(ModelSrv::ModelParameters<T>& leaves, unsigned short index)
{
    Record::set(leaves, index, Record::get(leaves, index), true);
}

// Passes the leading leaves to announceAll with the values they already hold; nothing is reset.
// With a count of 7 and a block of 5 leaves, the clamp stops the loop after index 4.
template <class T> void announceFirst(ModelSrv::ModelParameters<T>& leaves, unsigned short count)
{
    const unsigned short sum = std::min<unsigned short>(count, leaves.getElementSum());
    for (unsigned short i = 0; i < sum; ++i)
        Record::announceAll(leaves, i, Record::get(leaves, i));
}

// Fills the cells in argument order and stops at the first failed read. The array length sets how
// many bytes the argument must hold, so a caller changes its event layout by resizing its array.
template <std::size_t N> bool readCells(EvtSrv::MemoryHolder& argument, std::uint8_t (&cells)[N])
{
    for (std::uint8_t& cell : cells)
    {
        if (!argument.readU8(cell))
            return false;
    }
    return true;
}

// Gives null when there is no additional model or the part is out of range, so callers test the
// node instead of checking the part themselves.
AdditionalParameterModel::PartNode* additionalPart(JobReceiver& job, unsigned short part)
{
    AdditionalParameterModel* additional = job.getAddModel();
    return additional != nullptr && part < AdditionalParameterModel::partSum ? additional->part(part)
                                                                             : nullptr;
}

// The bank lookup must come first: it fills bank, which then indexes the program table, and the &&
// keeps the table from being read after a failed lookup. A program is valid from 0 up to one below
// the bank's sum. The count from the lookup is not used.
bool voiceBank(unsigned char msb, unsigned char lsb, unsigned char program, bool withMixing,
               unsigned short& bank)
{
    unsigned short count = 0;
    return MultiParameterModel::getBankSelectIndx(msb, lsb, bank, count, withMixing) &&
           program < voiceProgramNumberSum[bank];
}

} // namespace voice_jobs
using CMA::VoiceLeaf::ArpeggioReflect;
using CMA::VoiceLeaf::ArpeggioSwitch;
using CMA::VoiceLeaf::CommonCurrentSelectPart;
using CMA::VoiceLeaf::ControllerReset;
using CMA::VoiceLeaf::GroupKeepArpeggio;
using CMA::VoiceLeaf::NumberOfElement;
using CMA::VoiceLeaf::ParamWithVoice;
using CMA::VoiceLeaf::PartProgramChangeBegins;
using CMA::VoiceLeaf::PartProgramChangeFinish;
using CMA::VoiceLeaf::WaveNumber;
using CMA::VoiceLeaf::WaveSelect;
using voice_jobs::announceFirst;
using voice_jobs::arpeggioCommonLeaf16Sum;
using voice_jobs::arpeggioCommonLeaf8Sum;
using voice_jobs::arpeggioPartLeaf16Sum;
using voice_jobs::arpeggioPartLeaf8Sum;
using voice_jobs::normalElementSum;
using voice_jobs::partEqLeafSum;
using voice_jobs::readCells;
using voice_jobs::touch;
using voice_jobs::voiceBank;

// --- VoiceReflect ---

VoiceReflect::VoiceReflect(JobTools* tools, unsigned int type) : VoiceRecallBase(tools, type) {}
VoiceReflect::~VoiceReflect() = default;

// The argument holds a 32-bit content number, a 16-bit part and one byte for pre, read in that
// order. Any non-zero pre byte counts as true.
unsigned int VoiceReflect::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint32_t content = 0;
    std::uint16_t part = 0;
    std::uint8_t pre = 0;
    if (!argument->readU32(content) || !argument->readU16(part) || !argument->readU8(pre))
        return JOB::Result_ArgumentError;
    return reflectVoiceContents(content, part, pre != 0);
}

// Loads a stored voice into a part, or builds the initial voice when the content cannot be opened.
// Both argument checks come before preReflect, so a rejected call changes no status. After them
// there is no early return: the execution status is lowered and postReflect runs whether the load
// worked or not.
unsigned int VoiceReflect::reflectVoiceContents(unsigned int content, unsigned short part, bool pre)
{
    if (jobTools == nullptr || getVceModel(part) == nullptr)
        return JOB::Result_ArgumentError;
    preReflect(part, pre);
    jobTools->changeStatusReflectVoiceExecut(true);
    unsigned int result = reflectVoiceFile(content, part);
    // A voice never stored is the initial voice of its bank; a temporary content that cannot be read is a
    // damaged file, not a voice to replace.
    if (result == JOB::Result_OpenContentsError && content != ContSrv::ContentNumber_Temporary)
    {
        if (traceVoiceType(content) == 1)
        {
            // The scratch job's initialize is called directly instead of its execEvent, because
            // the event route works on part 0 only and sets the edit flag.
            JobVoiceInitDrum scratch(jobTools, EvtTyp_JobVoiceInit_Drum);
            // A typed unsigned char selects the one-key overload; a literal 0 could also convert
            // to the keys pointer of the other overload. As all is 1, each element is initialized
            // and the key itself has no effect.
            constexpr unsigned char firstKey = 0;
            result = scratch.initialize(part, 1, 1, 1, 1, firstKey);
        }
        else
        {
            JobVoiceInitNormal scratch(jobTools, EvtTyp_JobVoiceInit_Normal);
            // With all at 1 the mask is not decisive; 255 has the bits of all eight maskable
            // elements set as well.
            result = scratch.initialize(part, 1, 1, 1, 255);
        }
    }
    // Both initialize calls return success, so a voice built as a replacement also gets its
    // waveform files reflected and its edit flag handled like a loaded one.
    if (result == JOB::Result_Success)
    {
        reflectWaveformFiles(part);
        // A try keeps the edit flag, and so does the reload of the instrument's multi before a store.
        if (eventType != EvtTyp_TryComparisonOfVoice && eventType != EvtTyp_ReflectOfMultiAtPreStore)
            jobTools->clearEditFlagToVoice(part);
    }
    jobTools->changeStatusReflectVoiceExecut(false);
    postReflect(part, pre);
    return result;
}

// Prepares the part before its data is replaced. MIDI output is suspended for the whole method and
// resumed at its single exit, so a new early return would have to resume it too. The begin leaf is
// touched on each load, the rest only when pre is set.
void VoiceReflect::preReflect(unsigned short part, bool pre)
{
    jobTools->suspendOutputMidi(40);
    if (AdditionalParameterModel::PartNode* node = voice_jobs::additionalPart(*this, part))
        touch(node->param8, PartProgramChangeBegins);
    if (pre)
    {
        // The compare leaf is read from part 0 whatever part is being loaded, and the escape is
        // sent only in the voice state, when this is not the master state and that leaf is 1.
        AdditionalParameterModel::PartNode* first = voice_jobs::additionalPart(*this, 0);
        if (!isStateMaster() && isStateVoice() && first != nullptr &&
            Record::get(first->param8, ADD::ModeEditCompareIndex) == 1)
        {
            if (JobReceiver* recall = getSubReceiver(EvtTyp_JobVoiceRecall))
            {
                // The recall job's escape takes a memory block laid out as operation, then part.
                JOB::ArgumentMemory arguments;
                (void)arguments.writeU8(JOB::Operation_Escape);
                (void)arguments.writeU16(part);
                arguments.rewind();
                // Reading the operation back moves the position on to the part. execOther receives
                // the operation as its own parameter, so the block has to stand at the part when
                // it is handed over.
                std::uint8_t operation = 0;
                (void)arguments.readU8(operation);
                JOB::ArgumentMemory reply;
                (void)recall->execOther(&arguments, &reply, JOB::Operation_Escape);
            }
        }
        // The function switches are turned off only if the system leaf holds 1; the mute and solo
        // switches below are turned off for any load with pre set.
        SystemParameterModel* system = getSysModel();
        if (system != nullptr && Record::get(system->system.param8, ControllerReset) == 1)
            jobTools->turnoffAssignableFuncSwitch(part);
        jobTools->turnoffVoiceMuteSoloSwitch(part);
    }
    jobTools->resumeOutputMidi();
}

// Counterpart of the begin touch in preReflect. It does not depend on pre, so the finish leaf is
// touched on each load that touched the begin leaf.
void VoiceReflect::postReflect(unsigned short part, bool)
{
    if (AdditionalParameterModel::PartNode* node = voice_jobs::additionalPart(*this, part))
        touch(node->param8, PartProgramChangeFinish);
}

// Opens the content through readContent and lets recallVoiceData take the record from the start of
// its payload.
unsigned int VoiceReflect::reflectVoiceFile(unsigned int content, unsigned short part)
{
    return Block::readContent(*jobTools, ContSrv::ContType_Voice, content,
                              [&](ContSrv::Data& data)
                              {
                                  // An empty payload is reported as a content that could not be
                                  // opened, which lets reflectVoiceContents fall back to the
                                  // initial voice.
                                  if (data.payloadSize() == 0)
                                      return JOB::Result_OpenContentsError;
                                  (void)data.seekPayload(0);
                                  const unsigned int r = recallVoiceData(&data, part);
                                  // Any recall failure is folded into the same code, so the caller
                                  // has one result to test before choosing the initial voice.
                                  return r == JOB::Result_Success ? r : JOB::Result_OpenContentsError;
                              });
}

// --- JobVoiceInitBase ---

JobVoiceInitBase::JobVoiceInitBase(JobTools* tools, unsigned int type) : VoiceRecallBase(tools, type) {}
JobVoiceInitBase::~JobVoiceInitBase() = default;

// Common sequence of the normal and drum initial voices: first common block, elements, bulk
// storage, second common block. The caller passes type 0 for normal or 1 for drum and decides in
// the callback whether each element is initialized or skipped. A missing model or tools ends it
// before any status is raised.
void JobVoiceInitBase::initializeVoice(unsigned short part, bool common, unsigned char type,
                                       const std::function<void(unsigned short)>& element)
{
    VoiceParameterModel* voice = getVceModel(part);
    if (voice == nullptr || jobTools == nullptr)
        return;
    // Stays raised across the blocks, the elements and the bulk call, and is lowered at the end;
    // there is no return in between.
    jobTools->changeStatusSendTgiType(true);
    if (common)
        initializeToCommon1Block(part, type);
    else
        skipToCommon1Block(part);
    // Read after the first common block has been handled, so the loop uses the element count that
    // block leaves behind. The clamp keeps the index inside the model: a leaf of 10 with 8
    // elements present runs 0 to 7.
    const unsigned short count =
        std::min<unsigned short>(Record::get(voice->common.param8, NumberOfElement), voice->getElementSum());
    for (unsigned short e = 0; e < count; ++e)
        element(e);
    (void)jobTools->storeTgBulkVoice(part, false);
    // The second block comes after storeTgBulkVoice, so the effect, arpeggio and audition steps
    // are not part of what precedes that call.
    if (common)
        initializeToCommon2Block(part);
    else
        skipToCommon2Block(part);
    jobTools->changeStatusSendTgiType(false);
}

// Wraps an initialization asked for by an event, always on part 0. Waveform files are reflected
// after init because they depend on the elements it leaves. The edit flag is set here, whereas a
// load through VoiceReflect clears it, since this voice has not been stored.
unsigned int JobVoiceInitBase::runAsEvent(const std::function<void()>& init)
{
    jobTools->changeStatusReflectVoiceExecut(true);
    init();
    reflectWaveformFiles(0);
    jobTools->setEditFlagToVoice(0);
    jobTools->changeStatusReflectVoiceExecut(false);
    (void)jobTools->sendSysExGeneralOperateChangeVoice();
    return JOB::Result_Success;
}

void JobVoiceInitBase::initializeToCommon1Block(unsigned short part, unsigned char type)
{
    jobTools->initializeDataToVoiceCommonNode(part, type);
    jobTools->initializeDataToVoiceInsertionNode(part);
}

// Reverb and chorus are skipped here, before the elements, while the initializing route handles
// them in the second common block. No source record is passed, hence the null first argument.
void JobVoiceInitBase::skipToCommon1Block(unsigned short part)
{
    (void)jobTools->skipDataToVoiceCommonNode(nullptr, part);
    (void)jobTools->skipDataToVoiceInsertionNode(nullptr, part);
    (void)jobTools->skipDataToMultiReverbNode(nullptr, part);
    (void)jobTools->skipDataToMultiChorusNode(nullptr, part);
}

void JobVoiceInitBase::initializeToElementBlock(unsigned short part, unsigned short element, bool withWave)
{
    jobTools->initializeDataToVoiceElementNode(part, element, withWave);
}

void JobVoiceInitBase::skipToElementBlock(unsigned short part, unsigned short element)
{
    (void)jobTools->skipDataToVoiceElementNode(nullptr, part, element);
}

// Resets what follows the elements. Reverb, chorus and the part's EQ are reset only in the voice
// state; outside it they keep their values. The audition is reset in any state as long as the part
// has a voice model.
void JobVoiceInitBase::initializeToCommon2Block(unsigned short part)
{
    VoiceParameterModel* voice = getVceModel(part);
    MultiParameterModel::PartNode* multiPart = Nodes::multiPart(getMltModel(), part);
    ArpeggioParameterModel* arpeggio = getArpModel();
    if (isStateVoice())
    {
        jobTools->initializeDataToMultiReverbNode(part);
        jobTools->initializeDataToMultiChorusNode(part);
        if (multiPart != nullptr)
            multiPart->eq.initialize(false);
    }
    ArpeggioParameterModel::PartNode* arpeggioPart = Nodes::arpeggioPart(arpeggio, part);
    // While the current group is GroupKeepArpeggio the whole arpeggio section is passed over, so
    // its present settings survive the new voice.
    if (arpeggio != nullptr && jobTools->currentGroupId() != GroupKeepArpeggio)
    {
        const unsigned char type = voice != nullptr ? voice->voiceType() : 0;
        // ArpeggioReflect is 1 only while the arpeggio leaves are being rewritten and goes back to
        // 0 afterwards. Steps that change these leaves belong between the two writes.
        Record::set(arpeggio->commonFlag.param8, ArpeggioReflect, static_cast<unsigned char>(1), false);
        if (isStateVoice())
        {
            arpeggio->common.initialize(false);
            if (arpeggioPart != nullptr)
                arpeggioPart->initialize(type, false);
            // Comes after the common block was initialized, so the switch ends at 1 whatever that
            // initialization put there. It is also the one write here with the last argument true.
            Record::set(arpeggio->common.param8, ArpeggioSwitch, static_cast<unsigned char>(1), true);
        }
        else if (!jobTools->isStatusReflectMultiExecut() && multiPart != nullptr &&
                 Record::get(multiPart->param8, ParamWithVoice) == 1 && arpeggioPart != nullptr)
        {
            // Outside the voice state the common arpeggio block is left alone. Only the part's own
            // block is reset, and only if no multi is being reflected and the part's
            // ParamWithVoice leaf is 1.
            arpeggioPart->initialize(type, false);
        }
        Record::set(arpeggio->commonFlag.param8, ArpeggioReflect, static_cast<unsigned char>(0), false);
    }
    if (voice != nullptr)
        voice->audition.initialize(0, false);
}

// Counterpart of initializeToCommon2Block for a voice whose common part is kept: leaves are
// announced with their present values instead of being reset. The EQ goes first, and the arpeggio
// is left out under GroupKeepArpeggio.
void JobVoiceInitBase::skipToCommon2Block(unsigned short part)
{
    MultiParameterModel::PartNode* multiPart = Nodes::multiPart(getMltModel(), part);
    if (multiPart != nullptr)
        announceFirst(multiPart->eq.param8, partEqLeafSum);
    ArpeggioParameterModel* arpeggio = getArpModel();
    if (arpeggio == nullptr || jobTools->currentGroupId() == GroupKeepArpeggio)
        return;
    ArpeggioParameterModel::PartNode* arpeggioPart = Nodes::arpeggioPart(arpeggio, part);
    Record::set(arpeggio->commonFlag.param8, ArpeggioReflect, static_cast<unsigned char>(1), false);
    const bool voiceState = isStateVoice();
    if (voiceState)
    {
        announceFirst(arpeggio->common.param8, arpeggioCommonLeaf8Sum);
        announceFirst(arpeggio->common.param16, arpeggioCommonLeaf16Sum);
    }
    // The part's arpeggio leaves are announced in the voice state, or elsewhere when no multi is
    // being reflected; the common ones above need the voice state.
    if ((voiceState || !jobTools->isStatusReflectMultiExecut()) && arpeggioPart != nullptr)
    {
        announceFirst(arpeggioPart->param8, arpeggioPartLeaf8Sum);
        announceFirst(arpeggioPart->param16, arpeggioPartLeaf16Sum);
    }
    Record::set(arpeggio->commonFlag.param8, ArpeggioReflect, static_cast<unsigned char>(0), false);
}

// --- JobVoiceInitNormal ---

JobVoiceInitNormal::JobVoiceInitNormal(JobTools* tools, unsigned int type) : JobVoiceInitBase(tools, type) {}
JobVoiceInitNormal::~JobVoiceInitNormal() = default;

// Accepted only in the voice state. The four argument bytes are all, withWave, common and mask, in
// that order, and they are passed to initialize for part 0.
unsigned int JobVoiceInitNormal::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (!isStateVoice())
        return JOB::Result_CurrentStateError;
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t cells[4] = {};
    if (!readCells(*argument, cells))
        return JOB::Result_ArgumentError;
    return runAsEvent([&] { (void)initialize(0, cells[0], cells[1], cells[2], cells[3]); });
}

// The common blocks are initialized when either common or all is exactly 1. Elements follow the
// mask unless all is 1: a mask of 5, binary 101, initializes elements 0 and 2 and skips the
// others.
unsigned int JobVoiceInitNormal::initialize(unsigned short part, unsigned char all, unsigned char withWave,
                                            unsigned char common, unsigned char mask)
{
    initializeVoice(part, common == 1 || all == 1, 0,
                    [&](unsigned short e)
                    {
                        // The range test comes before the shift because the mask has only eight
                        // bits; an element from 8 up can be reached only through all.
                        const bool selected = e < normalElementSum && ((mask >> e) & 1) != 0;
                        if (all == 1 || selected)
                            initializeToElementBlock(part, e, withWave != 0);
                        else
                            skipToElementBlock(part, e);
                    });
    return JOB::Result_Success;
}

// --- JobVoiceInitDrum ---

JobVoiceInitDrum::JobVoiceInitDrum(JobTools* tools, unsigned int type) : JobVoiceInitBase(tools, type) {}
JobVoiceInitDrum::~JobVoiceInitDrum() = default;

// Reads five bytes in the order all, withWave, common, single and key. The one-key overload of
// initialize is the one called, again for part 0.
unsigned int JobVoiceInitDrum::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    if (!isStateVoice())
        return JOB::Result_CurrentStateError;
    std::uint8_t cells[5] = {};
    if (!readCells(*argument, cells))
        return JOB::Result_ArgumentError;
    return runAsEvent([&] { (void)initialize(0, cells[0], cells[1], cells[2], cells[3], cells[4]); });
}

// The key is an element index. With all at 0, single at 1 and key at 5, element 5 is initialized
// and the rest are skipped; a key at or above the element count matches nothing, and with single
// at 0 the key is ignored.
unsigned int JobVoiceInitDrum::initialize(unsigned short part, unsigned char all, unsigned char withWave,
                                          unsigned char common, unsigned char single, unsigned char key)
{
    initializeVoice(part, common == 1 || all == 1, 1,
                    [&](unsigned short e)
                    {
                        if (all == 1 || (single == 1 && e == key))
                            initializeToElementBlock(part, e, withWave != 0);
                        else
                            skipToElementBlock(part, e);
                    });
    return JOB::Result_Success;
}

// Variant for a set of keys. The array must hold at least keyCount entries, as the index is
// checked against keyCount only; a null array selects no key.
unsigned int JobVoiceInitDrum::initialize(unsigned short part, unsigned char all, unsigned char withWave,
                                          unsigned char common, unsigned char keyCount, const bool keys[])
{
    initializeVoice(part, common == 1 || all == 1, 1,
                    [&](unsigned short e)
                    {
                        if (all == 1)
                            initializeToElementBlock(part, e, true);
                        if (keys != nullptr && e < keyCount && keys[e])
                            initializeToElementBlock(part, e, withWave != 0);
                        else
                            skipToElementBlock(part, e);
                    });
    return JOB::Result_Success;
}

// --- JobVoiceStore ---

JobVoiceStore::JobVoiceStore(JobTools* tools, unsigned int type) : VoiceRecallBase(tools, type) {}
JobVoiceStore::~JobVoiceStore() = default;

// Stores part 0 under the bank and program given by the first three bytes. The fourth byte is only
// a flag handed to setCurrentVoiceContentNumber. Name, waveform relation, edit flag and current
// voice are updated after the record is stored, never before.
unsigned int JobVoiceStore::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t cells[4] = {};
    if (!readCells(*argument, cells))
        return JOB::Result_ArgumentError;
    const unsigned char msb = cells[0];
    const unsigned char lsb = cells[1];
    const unsigned char program = cells[2];
    unsigned short bank = 0;
    // The bank lookup is made with withMixing false, while JobMixVoiceStore passes true. The tools
    // pointer is tested first, so the calls below can use it.
    if (jobTools == nullptr || !voiceBank(msb, lsb, program, false, bank))
        return JOB::Result_ArgumentError;
    const unsigned int content = JobTools::getVoiceContentNumber(msb, lsb, program);
    const unsigned int result = storeVoiceFile(content, 0);
    // A store that failed leaves the voice edited and the current voice where it was.
    if (result != JOB::Result_Success)
        return result;
    (void)jobTools->setVoiceContentName(content, 0, nullptr, 0, 0);
    (void)setRelatedWaveform(content, 0);
    jobTools->clearEditFlagToVoice(0);
    (void)jobTools->sendSysExGeneralOperateStoreInformationMessage(0, lsb, program);
    (void)setCurrentVoiceContentNumber(0, msb, lsb, program, cells[3] != 0);
    return result;
}

// Builds the record in a local block and hands it to storeBlock in one call, so the stored content
// is not touched while the record is still being assembled.
unsigned int JobVoiceStore::storeVoiceFile(unsigned int content, unsigned short part)
{
    if (jobTools == nullptr || getVceModel(part) == nullptr)
        return JOB::Result_UnknownError;
    // The record is made whole before the old content is replaced. What the escape writes as lengths only
    // keeps the bytes of the record it starts from: in Multi the selected part's stored voice, elsewhere the
    // content's own stored record.
    Block::Local local;
    // If the base record cannot be fetched, the block is cleared so that no partial data lies
    // under the new record.
    if (isStateMulti())
        serializeVoiceData(&local.data);
    else if (getVoiceData(content, local.data, false) != JOB::Result_Success)
        Block::clear(local.data);
    (void)local.data.seekPayload(0);
    // The position after the escape marks the end of the new record. If the base held 1000 bytes
    // and the escape stops at 900, the resize drops the last 100, which would otherwise be stored
    // as a stale tail. The block is then rewound for storeBlock.
    escapeVoiceData(&local.data, part);
    local.data.resizePayload(local.data.payloadOffset());
    (void)local.data.seekPayload(0);
    return jobTools->storeBlock(ContSrv::ContType_Voice, content, local.data);
}

// Copies the stored voice of the selected part into data and rewinds it. Without an additional
// model, or if that voice yields no bytes, data stays as it was passed in.
void JobVoiceStore::serializeVoiceData(ContSrv::Data* data)
{
    AdditionalParameterModel* additional = getAddModel();
    if (data == nullptr || additional == nullptr)
        return;
    const unsigned short selected = Record::get(additional->common.param8, CommonCurrentSelectPart);
    Block::Local scratch;
    (void)getVoiceData(getCurrentVoiceContentNumber(selected), scratch.data, true);
    // The result of getVoiceData is ignored, so the payload size decides whether there is anything
    // to copy.
    if (scratch.data.payloadSize() > 0)
        (void)data->write(scratch.data.payloadBytes(), scratch.data.payloadSize());
    (void)data->seekPayload(0);
}

// Collects the wave numbers of the elements whose WaveSelect leaf is 1 and links them to the
// content. Order and duplicates are kept: selects 1, 0, 1 with waves 12, 40, 12 give the list 12,
// 12. An empty list is passed on too.
unsigned int JobVoiceStore::setRelatedWaveform(unsigned int content, unsigned short part)
{
    VoiceParameterModel* voice = getVceModel(part);
    if (voice == nullptr || jobTools == nullptr)
        return JOB::Result_UnknownError;
    std::vector<unsigned int> waves;
    const unsigned short count =
        std::min<unsigned short>(Record::get(voice->common.param8, NumberOfElement), voice->getElementSum());
    for (unsigned short e = 0; e < count; ++e)
    {
        VoiceParameterModel::ElementNode* element = voice->element(e);
        if (element != nullptr && Record::get(element->param8, WaveSelect) == 1)
            waves.push_back(Record::get(element->param16, WaveNumber));
    }
    return jobTools->setRelatedWaveformFile(content, waves);
}

// Stores with name and waveform relation but, unlike execEvent, leaves the edit flag and the
// current voice number alone and sends no store message. A caller that needs those must do them
// itself.
unsigned int JobVoiceStore::storeVoiceContents(unsigned int content, unsigned short part)
{
    const unsigned int result = storeVoiceFile(content, part);
    if (result == JOB::Result_Success)
    {
        (void)jobTools->setVoiceContentName(content, part, nullptr, 0, 0);
        (void)setRelatedWaveform(content, part);
    }
    return result;
}

// --- JobMixVoiceStore ---

JobMixVoiceStore::JobMixVoiceStore(JobTools* tools, unsigned int type) : JobVoiceStore(tools, type) {}
JobMixVoiceStore::~JobMixVoiceStore() = default;

// Stores the voice of any part below MetronomePart. The argument is a 16-bit part followed by msb,
// lsb and program. All checks on bank, voice type and space come before the part parameters are
// copied, so a refused request changes nothing in the voice.
unsigned int JobMixVoiceStore::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    constexpr unsigned short mixingBank = 16;
    constexpr unsigned short drumStoreBank = 13;
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint16_t part = 0;
    std::uint8_t cells[3] = {};
    if (!argument->readU16(part) || !readCells(*argument, cells))
        return JOB::Result_ArgumentError;
    const unsigned char msb = cells[0];
    const unsigned char lsb = cells[1];
    const unsigned char program = cells[2];
    unsigned short bank = 0;
    // An out-of-range part gives a null voice, which the next test turns into an argument error
    // together with a missing model.
    VoiceParameterModel* voice = part < JobTools::MetronomePart ? getVceModel(part) : nullptr;
    if (jobTools == nullptr || voice == nullptr || !voiceBank(msb, lsb, program, true, bank))
        return JOB::Result_ArgumentError;
    const unsigned int content = JobTools::getVoiceContentNumber(msb, lsb, program);
    const unsigned char type = voice->voiceType();
    // The bank index decides which voice type may be stored: 8 to 11 and 16 take type 0, 13 takes
    // type 1, and any other index is refused. A drum voice sent to bank 9 therefore ends in an
    // argument error.
    if (bank >= 8 && bank <= 11)
    {
        if (type != 0)
            return JOB::Result_ArgumentError;
    }
    else if (bank == drumStoreBank)
    {
        if (type != 1)
            return JOB::Result_ArgumentError;
    }
    else if (bank == mixingBank)
    {
        if (type != 0)
            return JOB::Result_ArgumentError;
        // Space is checked only when the content does not exist yet; replacing an existing mixing
        // voice needs no new place. The space check's own result goes back to the caller.
        if (jobTools->checkPresenceOfMixVoiceContent(content) != JOB::Result_Success)
        {
            const unsigned int space = jobTools->checkMixingVoiceStoreSpace(true);
            if (space != JOB::Result_Success)
                return space;
        }
    }
    else
    {
        return JOB::Result_ArgumentError;
    }

    // The copy has to run before storeVoiceFile so that what it changes in the voice gets into the
    // record. MIDI output is suspended just for the copy.
    jobTools->suspendOutputMidi(42);
    if (type == 1)
        jobTools->copyPartParamWithDrumVoiceStore(part);
    else
        jobTools->copyPartParamWithNormalVoiceStore(part);
    jobTools->resumeOutputMidi();

    const unsigned int result = storeVoiceFile(content, part);
    if (result != JOB::Result_Success)
        return result;
    (void)jobTools->setVoiceContentName(content, part, nullptr, 0, 0);
    (void)setRelatedWaveform(content, part);
    jobTools->clearEditFlagToVoice(part);
    // Looks for other parts whose current voice is the content just replaced. If part 2 was stored
    // and part 5 uses the same content, part 5's compare leaf goes from 0 to 1, because its loaded
    // voice may now differ from the stored one.
    for (unsigned short other = 0; other < AdditionalParameterModel::partSum; ++other)
    {
        if (other == part)
            continue;
        unsigned char otherMsb = 0;
        unsigned char otherLsb = 0;
        unsigned char otherProgram = 0;
        // The number is compared only if the lookup succeeded; a part without a current voice
        // number is passed over.
        if (getCurrentVoiceContentNumber(other, otherMsb, otherLsb, otherProgram) != JOB::Result_Success ||
            JobTools::getVoiceContentNumber(otherMsb, otherLsb, otherProgram) != content)
            continue;
        AdditionalParameterModel::PartNode* node = voice_jobs::additionalPart(*this, other);
        // Only a leaf at 0 is raised; any other value is left as it is.
        if (node != nullptr && Record::get(node->param8, ADD::ModeEditCompareIndex) == 0)
            Record::set(node->param8, ADD::ModeEditCompareIndex, static_cast<unsigned char>(1), false);
    }
    (void)jobTools->sendSysExGeneralOperateStoreInformationMessage(static_cast<unsigned char>(part), lsb,
                                                                   program);
    return result;
}

} // namespace CMA
