// The multi copy jobs and the copy operations of the multi recall base.
#include "jobs/MultiCopyJobs.h"

#include <cstdint>
#include <vector>

#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/MultiModelTables.h"
#include "cma/SystemModel.h"
#include "contsrv/Constants.h"
#include "contsrv/Data.h"
#include "jobs/CompareBrackets.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/JobToolsNodes.h"
#include "jobs/MultiJobTools.h"
#include "jobs/MultiLeaves.h"
#include "jobs/NodeRecord.h"
#include "jobs/TemporaryCoreModel.h"
#include "message/JobResult.h"

namespace CMA
{

using MultiJobTools::loadRecord;
using MultiJobTools::setArpeggioReflect;

namespace multi_copy_jobs
{

// Part copy codes.
constexpr unsigned char CodeCommon = 0;
// Codes 1 to 16 are one-based part numbers. The copy subtracts CodeFirstPart before it touches a
// model, so code 1 is part index 0 and code 16 is part index 15.
constexpr unsigned char CodeFirstPart = 1;
constexpr unsigned char CodeLastPart = 16;
// The two audio codes must stay next to each other and in this order. The copy subtracts
// CodeAdPart from a destination code to get the audio-input part index, so 17 gives 0 and 18 gives
// 1.
constexpr unsigned char CodeAdPart = 17;
constexpr unsigned char CodeZNetPart = 18;

// Common leaves a copy takes one by one (0 to 39); leaf 40 is the A/D insertion's connection.
constexpr unsigned short copiedCommonLeafSum = 40;
// This sum and the two below are loop bounds of the performance copy: leaves 0 to 2 of a part's
// voice node, 0 to 6 of its eq node and 0 to 57 of its param8. A leaf past the bound keeps its
// live value.
constexpr unsigned short partVoiceLeafSum = 3;
constexpr unsigned short partEqLeafSum = 7;
constexpr unsigned short partLeafSum = 58;
// Audio-input part leaves "Mode" to "Output Select".
constexpr unsigned short audioPartLeafSum = 7;
// Bound for the index into voiceProgramNumberSum: bank indexes 0 to 15 pass, and the table then
// limits the program number within the bank.
constexpr unsigned short voiceBankSum = 16;

// A one-part multi of its own (1 part, 1 audio-input part, 2 insertion units), started as a local server,
// to read single leaves of stored records.
class ScratchMulti
{
public:
    // The model is started here, so a caller can load records into it as soon as the object
    // exists. Nothing written to it reaches the live multi.
    explicit ScratchMulti(EvtSrv::EventPortManager* manager)
        : model_(new MultiParameterModel(manager, MultiModelSpec{1, 1, 2}))
    {
        (void)model_->startAsLocalServer("", false);
    }
    // Tears down in the reverse order of the constructor: the server is stopped first, and only
    // then is the model released.
    ~ScratchMulti()
    {
        ModelSrv::ModelRoot* root = model_;
        (void)root->stop(true);
        ModelSrv::ModelRoot::releaseModel(root);
    }
    // The destructor releases the model, so a copy of this object would release the same model a
    // second time. Copying is therefore ruled out.
    ScratchMulti(const ScratchMulti&) = delete;
    ScratchMulti& operator=(const ScratchMulti&) = delete;

    // The operators hand out the model without giving up ownership. A node pointer taken through
    // them, such as part(0), must not outlive the scratch object.
    MultiParameterModel& operator*() { return *model_; }
    MultiParameterModel* operator->() { return model_; }

private:
    // Owned by this object from construction until the destructor releases it.
    MultiParameterModel* model_;
};

} // namespace multi_copy_jobs
using CMA::MultiJobLeaf::AudioInsertionSwitch;
using CMA::MultiJobLeaf::CommonAdInsertionConnectType;
using CMA::MultiJobLeaf::PartInsertionSwitch;
using CMA::MultiJobLeaf::PartLimit;
using CMA::MultiJobLeaf::PartProgram;
using CMA::MultiJobLeaf::PartReceiveChannel;
using CMA::MultiJobLeaf::PartSwitch;
using multi_copy_jobs::audioPartLeafSum;
using multi_copy_jobs::CodeAdPart;
using multi_copy_jobs::CodeCommon;
using multi_copy_jobs::CodeFirstPart;
using multi_copy_jobs::CodeLastPart;
using multi_copy_jobs::CodeZNetPart;
using multi_copy_jobs::copiedCommonLeafSum;
using multi_copy_jobs::partEqLeafSum;
using multi_copy_jobs::partLeafSum;
using multi_copy_jobs::partVoiceLeafSum;
using multi_copy_jobs::ScratchMulti;
using multi_copy_jobs::voiceBankSum;

// --- the copy operations of the multi recall base ---

unsigned int MultiRecallBase::copyCommonToCommon(ContSrv::Data* data)
{
    // The arpeggio model is checked before the first write, so that a missing one ends the copy
    // before the multi's common block has been changed.
    ArpeggioParameterModel* arpeggio = getArpModel();
    if (data == nullptr || jobTools == nullptr || arpeggio == nullptr)
        return JOB::Result_UnknownError;
    // The common block is recalled with the audio input kept: the live A/D insertion record and
    // the leaf with its connection stay as they are. The arpeggio common is not part of that block
    // and needs its own search below.
    if (!jobTools->multiSearchHead(data, JobTools::SearchPos_Common, 0))
        return JOB::Result_ArgumentError;
    (void)recallMultiDataToCommonBlock(data, true);
    if (!jobTools->multiSearchHead(data, JobTools::SearchPos_ArpeggioCommon, 0))
        return JOB::Result_ArgumentError;
    // The arpeggio's reflect state is 1 only while the record goes in. The outcome is held in a
    // variable rather than returned at once, so that the state goes back to 0 on failure too.
    setArpeggioReflect(*arpeggio, 1);
    const bool loaded = loadRecord(*data, &arpeggio->common);
    setArpeggioReflect(*arpeggio, 0);
    return loaded ? JOB::Result_Success : JOB::Result_ArgumentError;
}

// Source and destination are zero-based part indexes. The source counts within the stored or
// snapshot record, the destination within the live multi. The part record and the arpeggio part
// record are copied separately, the part first.
unsigned int MultiRecallBase::copyPartToPart(ContSrv::Data* data, unsigned short source,
                                             unsigned short destination)
{
    // The range is tested before the node lookup, so a destination of PartLimit or more becomes a
    // null node and is answered as an argument error together with the missing models.
    MultiParameterModel::PartNode* part =
        destination < PartLimit ? Nodes::multiPart(getMltModel(), destination) : nullptr;
    ArpeggioParameterModel* arpeggio = getArpModel();
    if (data == nullptr || jobTools == nullptr || part == nullptr || arpeggio == nullptr)
        return JOB::Result_ArgumentError;
    if (!jobTools->multiSearchHead(data, JobTools::SearchPos_Part, source))
        return JOB::Result_ArgumentError;
    (void)jobTools->deserializeDataToMultiPartNode(data, destination);
    // The record brought the source part's receive channel along. It is replaced by the
    // destination's own index, so copying index 2 onto index 5 leaves channel value 5. This has to
    // follow the part's deserialization, which would otherwise overwrite it.
    Record::set(part->param8, PartReceiveChannel, static_cast<unsigned char>(destination), false);
    // The search starts again because the arpeggio parts stand in a later section of the record,
    // behind the audio-input parts. When it fails, the part itself has already been copied.
    if (!jobTools->multiSearchHead(data, JobTools::SearchPos_ArpeggioPart, source))
        return JOB::Result_ArgumentError;
    setArpeggioReflect(*arpeggio, 1);
    const bool loaded = loadRecord(*data, Nodes::arpeggioPart(arpeggio, destination));
    setArpeggioReflect(*arpeggio, 0);
    return loaded ? JOB::Result_Success : JOB::Result_ArgumentError;
}

// Takes the stored audio-input part 0. Destination 1 receives the part record alone, while
// destination 0 also receives the A/D insertion and its connection, which belong to the A/D input
// and have no counterpart for the other one.
unsigned int MultiRecallBase::copyADPartToAudioPart(ContSrv::Data* data, unsigned short destination)
{
    MultiParameterModel* multi = getMltModel();
    if (data == nullptr || jobTools == nullptr || multi == nullptr)
        return JOB::Result_UnknownError;
    if (destination == 1)
    {
        if (!jobTools->multiSearchHead(data, JobTools::SearchPos_AudioInputPart, 0))
            return JOB::Result_ArgumentError;
        (void)jobTools->deserializeDataToMultiAudioInputPartNode(data, 1);
        return JOB::Result_Success;
    }
    if (destination != 0)
        return JOB::Result_ArgumentError;
    // The connection is one leaf inside the common record. Loading that record straight into the
    // live multi would replace the other common leaves too, so it goes into a temporary model and
    // the one leaf is carried over.
    if (jobTools->multiSearchHead(data, JobTools::SearchPos_Common, 0))
    {
        // The stored A/D insertion's connection, read through a temporary set.
        TemporaryCoreModel* scratch = jobTools->createTemporaryModel();
        MultiParameterModel* other = jobTools->getTemporaryMultiModel(scratch);
        if (other != nullptr && loadRecord(*data, &other->common))
            Record::set(multi->common.param8, CommonAdInsertionConnectType,
                        Record::get(other->common.param8, CommonAdInsertionConnectType), false);
        // Runs whether or not the record could be loaded, so the temporary set is given back on
        // both paths.
        jobTools->destroyTemporaryModel(scratch);
    }
    if (!jobTools->multiSearchHead(data, JobTools::SearchPos_AudioInputPart, 0))
        return JOB::Result_ArgumentError;
    (void)jobTools->deserializeDataToMultiAudioInputPartNode(data, 0);
    // Each section is searched for on its own, so the steps here do not depend on where the
    // previous reader left the offset.
    if (!jobTools->multiSearchHead(data, JobTools::SearchPos_Insertion, 0))
        return JOB::Result_ArgumentError;
    (void)jobTools->deserializeDataToMultiInsertionNode(data);
    return JOB::Result_Success;
}

// Takes the stored audio-input part 1 into either audio-input part. Unlike the A/D copy it leaves
// the insertion and the common leaves alone, also when the destination is 0.
unsigned int MultiRecallBase::copyZNetPartToAudioPart(ContSrv::Data* data, unsigned short destination)
{
    if (data == nullptr || jobTools == nullptr || destination > 1 ||
        !jobTools->multiSearchHead(data, JobTools::SearchPos_AudioInputPart, 1))
        return JOB::Result_ArgumentError;
    (void)jobTools->deserializeDataToMultiAudioInputPartNode(data, destination);
    return JOB::Result_Success;
}

// --- the compare bracket of the copy jobs ---

MixCopyBase::MixCopyBase(JobTools* tools, unsigned int type) : MixRecallCompare(tools, type) {}
MixCopyBase::~MixCopyBase() = default;

// Escape and recall work as a pair through inCompare_, the same flag that inBracket passes on, so
// the compare state of the job is held in one place for all three.
unsigned int MixCopyBase::execEscape(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return CompareBrackets::openCopy(*this, inCompare_);
}

unsigned int MixCopyBase::execRecall(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return CompareBrackets::closeCopy(*this, inCompare_);
}

// Runs the given copy inside the compare bracket and hands back the bracket's result. The template
// is defined in this source file, so a copy job placed elsewhere could not instantiate it without
// moving the definition to a header.
template <class Copy> unsigned int MixCopyBase::inBracket(Copy copy)
{
    return CompareBrackets::copyInBracket(*this, inCompare_, copy);
}

// --- JobMixCopyPart ---

JobMixCopyPart::JobMixCopyPart(JobTools* tools, unsigned int type) : MixCopyBase(tools, type) {}
JobMixCopyPart::~JobMixCopyPart() = default;

// The argument holds four bytes in this order: whether the source is a stored multi, its content
// number, the source code and the destination code. They are read before the bracket opens, so a
// malformed argument is refused without touching the compare state.
unsigned int JobMixCopyPart::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    std::uint8_t cells[4] = {};
    if (const unsigned int checked = MultiJobTools::readStateCells(isStateMulti(), argument, cells);
        checked != JOB::Result_Success)
        return checked;
    return inBracket(
        [&]
        { return execCopyPart(cells[0], cells[1], cells[2], cells[3], ContSrv::ContType_MultiTemplate); });
}

// Gets the source data and leaves the choice of the copy operation to the overload below. The data
// is either a stored content or a snapshot of the live multi, and both have the same record
// layout.
unsigned int JobMixCopyPart::execCopyPart(unsigned char fromStored, unsigned char number,
                                          unsigned char source, unsigned char destination,
                                          ContSrv::_ContType type)
{
    // Within the live multi, a copy onto the same code would change nothing and is refused. With a
    // stored source the same codes are valid: part 3 of a stored multi may replace the live part
    // 3.
    if (fromStored == 0 && source == destination)
        return JOB::Result_ArgumentError;
    Block::Local local;
    if (fromStored != 0)
    {
        const unsigned int result = getMultiData(type, number, local.data, true);
        if (result != JOB::Result_Success)
            return result;
    }
    else
    {
        // A snapshot of the live multi, so that the copy reads what stood there before it began.
        escapeMultiData(&local.data, PartLimit);
        (void)local.data.seekPayload(0);
    }
    // The result is kept until the change message has been sent, which therefore goes out for a
    // refused code pair as well.
    const unsigned int result = execCopyPart(&local.data, source, destination);
    (void)jobTools->sendSysExGeneralOperateChangeMulti();
    return result;
}

// Allowed pairs are common to common, part to part, and either audio code to either audio code. A
// mixed pair, for example common (0) to part 1, falls through to the argument error.
unsigned int JobMixCopyPart::execCopyPart(ContSrv::Data* data, unsigned char source,
                                          unsigned char destination)
{
    const auto isPart = [](unsigned char code) { return code >= CodeFirstPart && code <= CodeLastPart; };
    const auto isAudio = [](unsigned char code) { return code == CodeAdPart || code == CodeZNetPart; };
    if (source == CodeCommon && destination == CodeCommon)
        return copyCommonToCommon(data);
    // The codes become zero-based here: source 3 and destination 16 call copyPartToPart with 2 and
    // 15.
    if (isPart(source) && isPart(destination))
        return copyPartToPart(data, static_cast<unsigned short>(source - CodeFirstPart),
                              static_cast<unsigned short>(destination - CodeFirstPart));
    if (source == CodeAdPart && isAudio(destination))
        return copyADPartToAudioPart(data, static_cast<unsigned short>(destination - CodeAdPart));
    if (source == CodeZNetPart && isAudio(destination))
        return copyZNetPartToAudioPart(data, static_cast<unsigned short>(destination - CodeAdPart));
    return JOB::Result_ArgumentError;
}

// --- JobMixCopyVoice ---

JobMixCopyVoice::JobMixCopyVoice(JobTools* tools, unsigned int type) : MixCopyBase(tools, type) {}
JobMixCopyVoice::~JobMixCopyVoice() = default;

unsigned int JobMixCopyVoice::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    // The cells are bank index, program, and the flags for chorus, reverb, master effect and
    // master EQ. A flag counts as set for any value other than zero.
    std::uint8_t cells[6] = {};
    if (const unsigned int checked = MultiJobTools::readStateCells(isStateMulti(), argument, cells);
        checked != JOB::Result_Success)
        return checked;
    return inBracket(
        [&] {
            return execCopyVoice(cells[0], cells[1], cells[2] != 0, cells[3] != 0, cells[4] != 0,
                                 cells[5] != 0);
        });
}

// Takes the reverb and chorus from a stored voice, but the master EQ and master effect from the
// live system model. The two halves are independent, so a call may ask for the master nodes alone.
unsigned int JobMixCopyVoice::execCopyVoice(unsigned char bankIndex, unsigned char program, bool chorus,
                                            bool reverb, bool masterEffect, bool masterEq)
{
    MultiParameterModel* multi = getMltModel();
    SystemParameterModel* system = getSysModel();
    if (jobTools == nullptr || multi == nullptr || system == nullptr)
        return JOB::Result_UnknownError;
    unsigned int result = JOB::Result_Success;
    if (!chorus && !reverb)
    {
        // The voice is not read: bank and program are not looked at.
        result = JOB::Result_DoNothing;
    }
    else
    {
        // The bank is tested first because it indexes the table that holds the bank's program
        // count. A bad pair returns before the master nodes are copied.
        if (bankIndex >= voiceBankSum || program >= voiceProgramNumberSum[bankIndex])
            return JOB::Result_ArgumentError;
        result = MultiJobTools::loadStoredVoiceEffects(
            *this, JobTools::getVoiceContentNumber(static_cast<unsigned short>(bankIndex), program), reverb,
            chorus);
    }

    // Reached even when loading the voice's effects failed. The master nodes do not come from the
    // voice, and the failure is still returned below.
    MultiJobTools::copyMasterNodes(*system, *multi, masterEq, masterEffect);
    // DoNothing only means that no voice effect had to be copied, so the caller gets it as a
    // success.
    return result == JOB::Result_DoNothing ? JOB::Result_Success : result;
}

// --- JobMixCopyPerf ---

JobMixCopyPerf::JobMixCopyPerf(JobTools* tools, unsigned int type) : MixCopyBase(tools, type) {}
JobMixCopyPerf::~JobMixCopyPerf() = default;

unsigned int JobMixCopyPerf::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    // Bank index, program and six flags, followed by a 16-bit start part. The start is read from
    // the same argument after the cells, so the reading order must match the sender's.
    std::uint8_t cells[8] = {};
    if (const unsigned int checked = MultiJobTools::readStateCells(isStateMulti(), argument, cells);
        checked != JOB::Result_Success)
        return checked;
    std::uint16_t start = 0;
    if (!argument->readU16(start))
        return JOB::Result_ArgumentError;
    return inBracket(
        [&]
        {
            return execCopyPerf(cells[0], cells[1], cells[2] != 0, cells[3] != 0, cells[4] != 0,
                                cells[5] != 0, cells[6] != 0, cells[7] != 0, start);
        });
}

// Lays a stored performance over the live multi, its parts going to consecutive parts from start
// on. The record is read strictly front to back, and each section is either loaded or stepped over
// according to its flag.
unsigned int JobMixCopyPerf::execCopyPerf(unsigned char bankIndex, unsigned char program, bool chorus,
                                          bool reverb, bool masterEffect, bool masterEq, bool insertion,
                                          bool insertionSwitch, unsigned short start)
{
    MultiParameterModel* multi = getMltModel();
    ArpeggioParameterModel* arpeggio = getArpModel();
    if (jobTools == nullptr || multi == nullptr || arpeggio == nullptr)
        return JOB::Result_UnknownError;
    if (bankIndex >= multiBankSelCount || program >= multiProgramNumberSum[bankIndex] || start >= PartLimit)
        return JOB::Result_ArgumentError;
    Block::Local block;
    const unsigned int result = getMultiData(
        ContSrv::ContType_Performance, JobTools::getPerfContentNumber(bankIndex, program), block.data, true);
    if (result != JOB::Result_Success)
        return result;
    ContSrv::Data& data = block.data;

    // The part count, before anything is written: the copied parts must all be parts of the multi.
    std::vector<Record::Item> items;
    // This first walk only looks at the layout. It lets the part count be checked while the live
    // multi is still unchanged, after which the data is rewound for the real reading.
    if (!Record::collect(data, Record::multiLayout, items))
        return JOB::Result_OpenContentsError;
    unsigned int count = 0;
    for (const Record::Item& item : items)
    {
        if (item.step == Record::Step::Count)
            count = item.value;
    }
    // With start 14 and 4 parts, 4 exceeds the 2 places left and the copy is refused. The first
    // test also keeps count small enough that start + count cannot overflow in the second.
    if (count > static_cast<unsigned int>(PartLimit - start) || start + count > multi->getPartSum())
        return JOB::Result_ArgumentError;
    (void)data.seekPayload(0);

    ScratchMulti scratch(jobTools->getEventPortManager());
    // One scratch part and one scratch audio-input part are enough, since each record is copied
    // out before the next one is loaded over it.
    MultiParameterModel::PartNode* from = scratch->part(0);
    MultiParameterModel::AudioInputPartNode* fromAudio = scratch->audioInputPart(0);

    // Common: leaves 0 to 39 (and with insertion the A/D connection); the name stays.
    (void)loadRecord(data, &scratch->common);
    for (unsigned short leaf = 0; leaf < copiedCommonLeafSum; ++leaf)
        Record::set(multi->common.param8, leaf, Record::get(scratch->common.param8, leaf), false);
    if (insertion)
        Record::set(multi->common.param8, CommonAdInsertionConnectType,
                    Record::get(scratch->common.param8, CommonAdInsertionConnectType), false);

    // Both branches consume exactly this one record: loadRecord with a null node moves past it
    // without storing it. Dropping a skip branch would make the following reader take the wrong
    // record. The four sections below follow the same pattern.
    if (reverb)
        (void)jobTools->deserializeDataToMultiReverbNode(&data, 0);
    else
        (void)loadRecord(data, nullptr);
    if (chorus)
        (void)jobTools->deserializeDataToMultiChorusNode(&data, 0);
    else
        (void)loadRecord(data, nullptr);
    if (insertion)
        (void)jobTools->deserializeDataToMultiInsertionNode(&data);
    else
        (void)loadRecord(data, nullptr);
    if (masterEq)
        (void)jobTools->deserializeDataToMultiMasterEqNode(&data);
    else
        (void)loadRecord(data, nullptr);
    if (masterEffect)
        (void)jobTools->deserializeDataToMultiMasterEffectNode(&data);
    else
        (void)loadRecord(data, nullptr);
    // The switches are turned off before the parts are copied, because the loop below sets those
    // of the copied parts again. Done afterwards, it would undo them.
    if (insertionSwitch)
        jobTools->turnoffAllInsertionSwitch();

    // Reads past the count that stands before the parts. The value is not used again, since count
    // was already taken from the layout walk.
    unsigned int stated = 0;
    (void)data.read(&stated);
    // Remembers which stored parts are on. The arpeggio parts come much later in the record, when
    // the scratch part no longer holds this information.
    std::vector<unsigned char> switches(count, 0);
    for (unsigned int k = 0; k < count; ++k)
    {
        (void)loadRecord(data, from);
        switches[k] = Record::get(from->param8, PartSwitch);
        // A stored part that is off leaves its live counterpart as it was, although its record has
        // been consumed.
        if (switches[k] == 0)
            continue;
        MultiParameterModel::PartNode* to = multi->part(static_cast<unsigned short>(start + k));
        for (unsigned short leaf = 0; leaf < partVoiceLeafSum; ++leaf)
            Record::set(to->voice, leaf, Record::get(from->voice, leaf), true);
        for (unsigned short leaf = 0; leaf < partEqLeafSum; ++leaf)
            Record::set(to->eq.param8, leaf, Record::get(from->eq.param8, leaf), true);
        for (unsigned short leaf = 0; leaf < partLeafSum; ++leaf)
        {
            // Only parts that are on get this far, so the switch is written as 1 rather than
            // copied. This also turns on a live part that was off before.
            if (leaf == PartSwitch)
                Record::set(to->param8, leaf, static_cast<unsigned char>(1), false);
            else if (leaf == PartReceiveChannel)
                Record::set(to->param8, leaf, static_cast<unsigned char>(start), false);
            else if (leaf == PartInsertionSwitch)
            {
                // Without the flag the live part's own insertion switch stays, which is why this
                // leaf is kept out of the plain copy below.
                if (insertionSwitch)
                    Record::set(to->param8, leaf, Record::get(from->param8, leaf), true);
            }
            else
                Record::set(to->param8, leaf, Record::get(from->param8, leaf), false);
        }
    }

    if (!insertion && !insertionSwitch)
    {
        (void)loadRecord(data, nullptr);
        (void)loadRecord(data, nullptr);
    }
    else
    {
        // The record is loaded before the nodes are tested, so a multi that lacks an audio-input
        // part still moves past it and the arpeggio section is found where it is expected.
        for (unsigned short k = 0; k < 2; ++k)
        {
            (void)loadRecord(data, fromAudio);
            MultiParameterModel::AudioInputPartNode* to = Nodes::audioInputPart(multi, k);
            if (to == nullptr || fromAudio == nullptr)
                continue;
            if (insertion)
            {
                for (unsigned short leaf = 0; leaf < audioPartLeafSum; ++leaf)
                    Record::set(to->param8, leaf, Record::get(fromAudio->param8, leaf), false);
            }
            if (insertionSwitch)
                Record::set(to->param8, AudioInsertionSwitch,
                            Record::get(fromAudio->param8, AudioInsertionSwitch), false);
        }
    }

    // The arpeggio common is taken whatever the flags say. The part loop must run over count and
    // not just the parts that are on, because the parts that are off have a record to step over as
    // well.
    setArpeggioReflect(*arpeggio, 1);
    (void)loadRecord(data, &arpeggio->common);
    for (unsigned int k = 0; k < count; ++k)
        (void)loadRecord(data, switches[k] != 0 ? Nodes::arpeggioPart(arpeggio, start + k) : nullptr);
    setArpeggioReflect(*arpeggio, 0);
    return JOB::Result_Success;
}

// --- GetVceContNumberFromMltCont ---

GetVceContNumberFromMltCont::GetVceContNumberFromMltCont(JobTools* tools, unsigned int type)
    : MultiRecallBase(tools, type)
{
}
GetVceContNumberFromMltCont::~GetVceContNumberFromMltCont() = default;

// The argument is a 32-bit content type, a 32-bit content number and a 16-bit zero-based part
// index.
unsigned int GetVceContNumberFromMltCont::execEvent(EvtSrv::MemoryHolder* argument,
                                                    EvtSrv::MemoryHolder* reply)
{
    if (argument == nullptr || reply == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint32_t type = 0;
    std::uint32_t number = 0;
    std::uint16_t part = 0;
    if (!argument->readU32(type) || !argument->readU32(number) || !argument->readU16(part))
        return JOB::Result_ArgumentError;
    // Stays 0xFFFFFFFF when the lookup fails. It is written to the reply in either case, so the
    // reader should go by the result code.
    unsigned int voiceNumber = 0xFFFFFFFFu;
    const unsigned int result =
        getContentsNumberFromContents(static_cast<ContSrv::_ContType>(type), number, part, voiceNumber);
    (void)reply->writeU32(voiceNumber);
    return result;
}

// Finds the part's record and loads it into a scratch part instead of decoding the bytes by hand,
// so the position of bank and program in the image stays the model's own business. The live multi
// is not changed.
unsigned int GetVceContNumberFromMltCont::getContentsNumberFromContents(ContSrv::_ContType type,
                                                                        unsigned int number,
                                                                        unsigned short part,
                                                                        unsigned int& voiceNumber)
{
    if (jobTools == nullptr)
        return JOB::Result_UnknownError;
    Block::Local block;
    const unsigned int result = getMultiData(type, number, block.data, true);
    if (result != JOB::Result_Success)
        return result;
    if (!jobTools->multiSearchHead(&block.data, JobTools::SearchPos_Part, part))
        return JOB::Result_ArgumentError;
    ScratchMulti scratch(jobTools->getEventPortManager());
    MultiParameterModel::PartNode* node = scratch->part(0);
    unsigned int image = 0;
    unsigned int length = 0;
    if (node == nullptr || !Record::take(block.data, image, length))
        return JOB::Result_ArgumentError;
    // Record::take yields an offset into the block, not a pointer, so the buffer's start is added
    // here. The block must stay alive until the image has been taken over.
    node->setMemoryImage(block.data.getBuffer() + image, length, false, ModelSrv::ModelPartIndex_All);
    // Bank MSB, bank LSB and program together name the voice content. This is the three-value form
    // of the function; the voice copy uses the form with a bank index.
    voiceNumber = JobTools::getVoiceContentNumber(Record::get(node->voice, MultiJobLeaf::PartBankMsb),
                                                  Record::get(node->voice, MultiJobLeaf::PartBankLsb),
                                                  Record::get(node->voice, PartProgram));
    return JOB::Result_Success;
}

} // namespace CMA
