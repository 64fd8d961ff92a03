// The multi record and the reflect jobs: a stored multi, or its common block, or one part's voice, into the
// live models.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"
#include "contsrv/Constants.h"
#include "contsrv/DataFile.h"
#include "jobs/CompareBrackets.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/JobToolsNodes.h"
#include "jobs/MultiJobTools.h"
#include "jobs/MultiLeaves.h"
#include "jobs/MultiReflectJobs.h"
#include "jobs/MultiStoreJobs.h"
#include "jobs/NodeRecord.h"
#include "jobs/TemporaryCoreModel.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"
#include "message/ManagementTools.h"
#include "message/SendUpdater.h"

namespace CMA
{

// --- the checked record walk ---

namespace MultiRecord
{

// The number of parts that can really be loaded: the smallest of the stated count, the multi's
// parts, PartLimit and the arpeggio's parts. A stated count of 20 is cut to 16 or less, while 4
// stays 4 if the models have that many.
unsigned short loadedParts(unsigned int count, MultiParameterModel& multi)
{
    return static_cast<unsigned short>(std::min<unsigned int>(
        {count, multi.getPartSum(), MultiJobLeaf::PartLimit, ArpeggioParameterModel::partSum}));
}

// Maps one step of the record to the live node that takes it. A null answer is no error: it marks
// an item without a place in the models, which callers step over.
ModelSrv::ModelPart* nodeOf(const Record::Item& item, MultiParameterModel& multi,
                            ArpeggioParameterModel& arpeggio)
{
    using namespace Record::MultiStep;
    // Passing the largest count leaves just the limits of the models, so a part beyond them gets a
    // null node instead of an access outside the model.
    const unsigned int limit = loadedParts(0xFFFFFFFFu, multi);
    switch (item.stepIndex)
    {
    case Common:
        return &multi.common;
    case Reverb:
        return &multi.reverb;
    case Chorus:
        return &multi.chorus;
    case Insertion:
        return &multi.adInsertion;
    case MasterEq:
        return &multi.masterEq;
    case MasterEffect:
        return &multi.masterEffect;
    case Parts:
        return item.repetition < limit ? Nodes::multiPart(&multi, item.repetition) : nullptr;
    case AudioInputPart0:
        return Nodes::audioInputPart(&multi, 0);
    case AudioInputPart1:
        return Nodes::audioInputPart(&multi, 1);
    case ArpeggioCommon:
        return &arpeggio.common;
    case ArpeggioParts:
        return item.repetition < limit ? Nodes::arpeggioPart(&arpeggio, item.repetition) : nullptr;
    default:
        return nullptr;
    }
}

// Walks the record without writing to a model and compares each image size with the node it is
// meant for. The recall functions call it first, so that a damaged or foreign record is refused
// before the first live value changes.
bool collect(ContSrv::Data& data, unsigned short first, std::span<const Record::Step> layout,
             MultiParameterModel& multi, ArpeggioParameterModel& arpeggio, std::vector<Record::Item>& items)
{
    const unsigned int start = data.getOffset();
    if (!Record::collect(data, layout, items))
        return false;
    for (Record::Item& item : items)
    {
        // The walk numbers its steps from the start of the layout it was given. Adding first turns
        // them into positions in the full layout, which nodeOf expects: index 1 of a walk that
        // began at PartCount becomes PartCount + 1.
        item.stepIndex = static_cast<unsigned short>(item.stepIndex + first);
        // For a count item, value is the count itself and not an image size, so there is nothing
        // to compare.
        if (item.step == Record::Step::Count)
            continue;
        ModelSrv::ModelPart* node = nodeOf(item, multi, arpeggio);
        // An item without a node is accepted at any size, because it will not be applied. A
        // performance or multi with more parts than the models hold therefore still loads.
        if (node != nullptr && item.value != node->getMemorySize(ModelSrv::ModelPartIndex_All))
        {
            // On a size mismatch the caller gets an empty list and the offset it started with, as
            // if the walk had not taken place.
            items.clear();
            (void)data.seek(start, 0);
            return false;
        }
    }
    return true;
}

} // namespace MultiRecord

using MultiJobTools::setArpeggioReflect;

namespace multi_reflect_jobs
{

// A view into the full layout, not a copy. First plus count must not go beyond the layout's end,
// since subspan does not check this.
constexpr std::span<const Record::Step> multiSteps(unsigned short first, unsigned short count)
{
    return std::span<const Record::Step>(Record::multiLayout).subspan(first, count);
}

// The common block: common to master effect.
constexpr unsigned short commonBlockSteps = 6;
// The part block: the count, the parts and the two audio-input parts.
constexpr unsigned short partBlockSteps = 4;
// Common leaves a kept audio input takes one by one (0 to 39).
constexpr unsigned short keptCommonLeafSum = 40;
// A recalled name is cut to this many characters before it is put into the live multi.
constexpr unsigned int multiNameLength = 20;

// The buffer has the leaf's own size and starts filled with zeros.
template <unsigned int N> std::string textOf(ModelSrv::ModelLeafString<N>& leaf)
{
    char text[N] = {};
    (void)leaf.getText(text, false);
    return text;
}

// Leaves the offset after the last record walked.
void seekPast(ContSrv::Data& data, const std::vector<Record::Item>& items)
{
    // The list must not be empty. An image offset of 120 with a length of 16 moves the offset to
    // 136, the first byte after the record.
    const Record::Item& last = items.back();
    (void)data.seek(last.image + last.value, 0);
}

} // namespace multi_reflect_jobs
using CMA::MultiJobLeaf::PartLimit;
using CMA::MultiJobLeaf::PartSwitch;
using multi_reflect_jobs::commonBlockSteps;
using multi_reflect_jobs::keptCommonLeafSum;
using multi_reflect_jobs::multiNameLength;
using multi_reflect_jobs::multiSteps;
using multi_reflect_jobs::partBlockSteps;
using multi_reflect_jobs::seekPast;

// --- MultiRecallBase ---

MultiRecallBase::MultiRecallBase(JobTools* tools, unsigned int type) : VoiceReflect(tools, type) {}
MultiRecallBase::~MultiRecallBase() = default;

// Fetches a stored multi or performance into the given data object. The two functions passed on
// are the test a stored block has to pass and the writer of an initial block.
unsigned int MultiRecallBase::getMultiData(ContSrv::_ContType type, unsigned int number, ContSrv::Data& into,
                                           bool create)
{
    // Other content types are refused here, before storage is touched. Their blocks need not have
    // the record layout that the test below walks.
    if (type != ContSrv::ContType_MultiTemplate && type != ContSrv::ContType_Performance &&
        type != ContSrv::ContType_PresetMultiTemplate)
        return JOB::Result_ArgumentError;
    MultiParameterModel* multi = getMltModel();
    ArpeggioParameterModel* arpeggio = getArpModel();
    if (jobTools == nullptr || multi == nullptr || arpeggio == nullptr)
        return JOB::Result_UnknownError;
    return Block::getStoredData(
        *jobTools, type, number, into, create,
        [&](ContSrv::Data& data)
        {
            std::vector<Record::Item> items;
            // A block passes when it has a payload and each record fits its live node. The item
            // list is only a by-product of the test and is thrown away.
            return data.seekPayload(0) && data.payloadSize() > 0 &&
                   MultiRecord::collect(data, 0, Record::multiLayout, *multi, *arpeggio, items);
        },
        [&](ContSrv::Data& initialBlock)
        {
            // An initial performance has 4 parts, an initial multi or preset multi has 16.
            const unsigned int parts = type == ContSrv::ContType_Performance ? 4 : 16;
            return jobTools->writeInitialMultiData(&initialBlock, jobTools->currentState(), parts);
        });
}

// Loads a complete record into the live multi and arpeggio models. The whole record is checked
// first, then the common block, the part block and the arpeggio section are applied in that order.
unsigned int MultiRecallBase::recallMultiData(ContSrv::Data* data, unsigned int& partCount)
{
    MultiParameterModel* multi = getMltModel();
    ArpeggioParameterModel* arpeggio = getArpModel();
    if (data == nullptr || jobTools == nullptr || multi == nullptr || arpeggio == nullptr)
        return JOB::Result_UnknownError;
    const unsigned int start = data->getOffset();
    std::vector<Record::Item> items;
    // From here on a failure would leave the models half changed, so this check has to come before
    // the first reader.
    if (!MultiRecord::collect(*data, 0, Record::multiLayout, *multi, *arpeggio, items))
        return JOB::Result_OpenContentsError;
    // The record is whole: read it again from its start with the tool box's readers.
    (void)data->seek(start, 0);
    (void)jobTools->deserializeDataToMultiCommonNode(data);
    (void)jobTools->deserializeDataToMultiReverbNode(data, 0);
    (void)jobTools->deserializeDataToMultiChorusNode(data, 0);
    (void)jobTools->deserializeDataToMultiInsertionNode(data);
    (void)jobTools->deserializeDataToMultiMasterEqNode(data);
    (void)jobTools->deserializeDataToMultiMasterEffectNode(data);
    (void)recallMultiDataToPartBlock(data, partCount);

    // The arpeggio images are applied from the offsets found by the walk, so this step does not
    // depend on the offset left behind by the part block.
    setArpeggioReflect(*arpeggio, 1);
    for (const Record::Item& item : items)
    {
        // The other sections were loaded by the readers above. Applying them again here would also
        // bypass the program change handling of the parts.
        if (item.stepIndex != Record::MultiStep::ArpeggioCommon &&
            item.stepIndex != Record::MultiStep::ArpeggioParts)
            continue;
        if (ModelSrv::ModelPart* node = MultiRecord::nodeOf(item, *multi, *arpeggio))
            Record::apply(*data, item.image, item.value, *node);
    }
    setArpeggioReflect(*arpeggio, 0);
    // The offset ends after the record.
    seekPast(*data, items);
    return JOB::Result_Success;
}

// Expects the offset at the part count and loads the parts and both audio-input parts. It checks
// its own section again, so it can also be called without recallMultiData.
unsigned int MultiRecallBase::recallMultiDataToPartBlock(ContSrv::Data* data, unsigned int& partCount)
{
    MultiParameterModel* multi = getMltModel();
    ArpeggioParameterModel* arpeggio = getArpModel();
    if (data == nullptr || jobTools == nullptr || multi == nullptr || arpeggio == nullptr)
        return JOB::Result_UnknownError;
    using namespace Record::MultiStep;
    std::vector<Record::Item> items;
    if (!MultiRecord::collect(*data, PartCount, multiSteps(PartCount, partBlockSteps), *multi, *arpeggio,
                              items))
        return JOB::Result_OpenContentsError;
    for (const Record::Item& item : items)
    {
        if (item.step == Record::Step::Count)
        {
            // Reports the parts that were loaded, not the number stated in the record. On an error
            // partCount keeps the caller's value.
            partCount = MultiRecord::loadedParts(item.value, *multi);
            continue;
        }
        ModelSrv::ModelPart* node = MultiRecord::nodeOf(item, *multi, *arpeggio);
        if (node == nullptr)
            continue;
        if (item.stepIndex == Parts)
        {
            const auto part = static_cast<unsigned short>(item.repetition);
            // Turned off for this part just while its image goes in, and on again directly after.
            // Both calls must name the same part and enclose the apply, or the part would keep the
            // wrong setting after the recall.
            jobTools->enableProgramChangeFromParamUpdate(part, false);
            Record::apply(*data, item.image, item.value, *node);
            jobTools->enableProgramChangeFromParamUpdate(part, true);
        }
        else
        {
            Record::apply(*data, item.image, item.value, *node);
        }
    }
    // Moves past the section as a whole, including parts that had no node and were not applied, so
    // a reader of the next section finds its start.
    seekPast(*data, items);
    return JOB::Result_Success;
}

// Loads the sections from common to master effect. With keepAudioInput the live A/D insertion and
// the common leaves from 40 on stay, which is what a common copy needs.
unsigned int MultiRecallBase::recallMultiDataToCommonBlock(ContSrv::Data* data, bool keepAudioInput)
{
    MultiParameterModel* multi = getMltModel();
    ArpeggioParameterModel* arpeggio = getArpModel();
    if (data == nullptr || jobTools == nullptr || multi == nullptr || arpeggio == nullptr)
        return JOB::Result_UnknownError;
    const unsigned int start = data->getOffset();
    std::vector<Record::Item> items;
    // Only the six common sections are checked, so the data behind them has no influence on the
    // result.
    if (!MultiRecord::collect(*data, 0, multiSteps(0, commonBlockSteps), *multi, *arpeggio, items))
        return JOB::Result_OpenContentsError;
    (void)data->seek(start, 0);
    if (!keepAudioInput)
    {
        (void)jobTools->deserializeDataToMultiCommonNode(data);
    }
    else
    {
        // The common record goes through a scratch multi, from which the name and leaves 0 to 39 are taken.
        TemporaryCoreModel* scratch = jobTools->createTemporaryModel();
        MultiParameterModel* other = jobTools->getTemporaryMultiModel(scratch);
        // The walk began at step 0, so the first item is the common record.
        const Record::Item& common = items.front();
        Record::apply(*data, common.image, common.value, other->common);
        const std::string name = multi_reflect_jobs::textOf(other->common.name).substr(0, multiNameLength);
        (void)multi->common.name.setText(name.c_str(), false);
        // Copying leaf by leaf stops before leaf 40, the A/D insertion's connection, which belongs
        // to the audio input that is being kept.
        for (unsigned short leaf = 0; leaf < keptCommonLeafSum; ++leaf)
            Record::set(multi->common.param8, leaf, Record::get(other->common.param8, leaf), false);
        // The name and leaves have been copied out by now. The seek that follows is needed because
        // apply worked from an offset and the reverb reader expects to start right after the
        // common record.
        jobTools->destroyTemporaryModel(scratch);
        (void)data->seek(common.image + common.value, 0);
    }
    (void)jobTools->deserializeDataToMultiReverbNode(data, 0);
    (void)jobTools->deserializeDataToMultiChorusNode(data, 0);
    // The insertion record is stepped over, not ignored. Otherwise the master EQ reader would be
    // given the insertion's data.
    if (keepAudioInput)
        (void)MultiJobTools::loadRecord(*data, nullptr);
    else
    {
        (void)jobTools->deserializeDataToMultiInsertionNode(data);
    }
    (void)jobTools->deserializeDataToMultiMasterEqNode(data);
    (void)jobTools->deserializeDataToMultiMasterEffectNode(data);
    return JOB::Result_Success;
}

// Writes the live models as one record. The order of the calls is the record layout itself, so it
// must match the order in which the recall functions read it back.
void MultiRecallBase::escapeMultiData(ContSrv::Data* data, unsigned int partCount)
{
    MultiParameterModel* multi = getMltModel();
    ArpeggioParameterModel* arpeggio = getArpModel();
    if (data == nullptr || jobTools == nullptr || multi == nullptr || arpeggio == nullptr)
        return;
    // The count is cut to what the models hold, and the same number is written and used for both
    // part loops. The reader relies on this, since one count governs the parts and the arpeggio
    // parts.
    const unsigned short parts = MultiRecord::loadedParts(partCount, *multi);
    (void)jobTools->serializeDataFromMultiCommonNode(data);
    (void)jobTools->serializeDataFromMultiReverbNode(data);
    (void)jobTools->serializeDataFromMultiChorusNode(data);
    (void)jobTools->serializeDataFormMultiInsertionNode(data);
    (void)jobTools->serializeDataFromMultiMasterEqNode(data);
    (void)jobTools->serializeDataFromMultiMasterEffectNode(data);
    (void)Record::writeCount(*data, parts);
    for (unsigned short part = 0; part < parts; ++part)
        (void)jobTools->serializeDataFromMultiPartNode(data, part);
    unsigned int length = 0;
    for (unsigned short input = 0; input < 2; ++input)
    {
        // A missing audio-input part gets an empty record in its place, so the arpeggio section
        // still follows two records as the layout demands.
        if (Nodes::audioInputPart(multi, input) != nullptr)
            (void)jobTools->serializeDataFromMultiAudioInputPartNode(data, input);
        else
            (void)Record::writeEmpty(*data, length);
    }
    (void)jobTools->serializeDataFromArpeggioCommonNode(data);
    for (unsigned short part = 0; part < parts; ++part)
        (void)jobTools->serializeDataFromArpeggioPartNode(data, part);
}

// --- MultiReflect ---

MultiReflect::MultiReflect(JobTools* tools, unsigned int type) : MultiRecallBase(tools, type) {}
MultiReflect::~MultiReflect() = default;

// The argument is a 32-bit content type, a 32-bit content number and one byte that asks for the
// full preparation. Playback is stopped only after the argument has been read, so a bad one does
// not interrupt it.
unsigned int MultiReflect::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint32_t type = 0;
    std::uint32_t number = 0;
    std::uint8_t full = 0;
    if (!argument->readU32(type) || !argument->readU32(number) || !argument->readU8(full))
        return JOB::Result_ArgumentError;
    if (jobTools->isConnectMmsEventPort())
        jobTools->sendMmsEventPortStopAllPlay(false, nullptr);
    return reflectMultiContents(static_cast<ContSrv::_ContType>(type), number, full != 0);
}

// Prepares the models for a new multi. Both forms turn off the insertion and arpeggio switches
// while MIDI output is suspended. The full form also saves an edited multi for recall, and clears
// mute and solo and the part selection.
unsigned int MultiReflect::preReflect(bool full)
{
    jobTools->suspendOutputMidi(GroupId_Transition);
    // The short form must resume the output itself before it returns, as the call at the end of
    // the full form is not reached.
    if (!full)
    {
        jobTools->turnoffAllInsertionSwitch();
        jobTools->turnoffAllArpeggioSwitch();
        jobTools->resumeOutputMidi();
        return JOB::Result_Success;
    }
    AdditionalParameterModel* additional = getAddModel();
    // Comparing and the master state are left out, and the edit index must be 1. The save has to
    // happen before the switches are turned off below, or the saved multi would hold the cleared
    // switches.
    if (!isStateCompare() && !isStateMaster() && additional != nullptr &&
        Record::get(additional->common.param8, ADD::ModeEditCompareIndex) == 1)
    {
        // The edited multi (or performance) is saved into its recall job's buffer first.
        unsigned int recallType = 0;
        if (isStateMulti())
            recallType = EvtTyp_JobMixRecall;
        else if (isStatePerformance())
            recallType = EvtTyp_JobPerfRecall;
        // No recall job is asked in states other than multi and performance, where recallType
        // stays 0.
        if (JobReceiver* recall = recallType != 0 ? getSubReceiver(recallType) : nullptr)
        {
            JOB::ArgumentMemory arguments;
            (void)arguments.writeU8(JOB::Operation_Escape);
            // The operation byte is written, then read back, so the recall job receives the
            // argument positioned behind it. The operation is also handed over as a parameter of
            // its own.
            arguments.rewind();
            std::uint8_t operation = 0;
            (void)arguments.readU8(operation);
            (void)recall->execOther(&arguments, nullptr, JOB::Operation_Escape);
        }
    }
    jobTools->turnoffAllInsertionSwitch();
    jobTools->turnoffAllArpeggioSwitch();
    jobTools->resumeOutputMidi();
    jobTools->turnoffMultiMuteSoloSwitch();
    // Selects part 0 for the new multi. During a compare the selection is left alone.
    if (isStateMulti() && !isStateCompare() && additional != nullptr)
        Record::set(additional->common.param8, MultiJobLeaf::CommonCurrentSelectPart,
                    static_cast<unsigned char>(0), false);
    return JOB::Result_Success;
}

// Announces the value 0 for each part's switch. The switch leaf itself is not set here;
// reflectMultiPartContents later announces the real value, part by part, once the part's voice is
// loaded.
unsigned int MultiReflect::postReflect(bool)
{
    MultiParameterModel* multi = getMltModel();
    if (multi == nullptr)
        return JOB::Result_Success;
    jobTools->suspendOutputMidi(GroupId_Transition);
    for (unsigned short part = 0; part < std::min<unsigned short>(multi->getPartSum(), PartLimit); ++part)
        Record::announce<unsigned char>(multi->part(part)->param8, PartSwitch, 0);
    jobTools->resumeOutputMidi();
    return JOB::Result_Success;
}

// Uses a JobMixInit that exists only for this call to bring the models to the initial multi. It
// runs directly as a function, not as an event.
unsigned int MultiReflect::initialize()
{
    JobMixInit scratch(jobTools, eventType);
    return scratch.initMix(1, 0, 0, 0, 0, 0);
}

// Reads through Block::readContent and not through getMultiData, so the type check there does not
// apply. This is how the demo job's ContType_PresetSongMulti can be loaded.
unsigned int MultiReflect::reflectMultiFile(ContSrv::_ContType type, unsigned int number,
                                            unsigned int& partCount)
{
    return Block::readContent(*jobTools, type, number,
                              [&](ContSrv::Data& data)
                              {
                                  if (data.payloadSize() == 0 || !data.seekPayload(0))
                                      return JOB::Result_OpenContentsError;
                                  // Each kind of failed recall is reported as OpenContentsError,
                                  // because that is the one code for which the caller falls back
                                  // to the initial multi.
                                  return recallMultiData(&data, partCount) == JOB::Result_Success
                                             ? JOB::Result_Success
                                             : JOB::Result_OpenContentsError;
                              });
}

// Loads the multi without its voices. The preparation comes first, then the load between the
// status and updater switches, and the announcements last. This order holds for the fallback too.
unsigned int MultiReflect::reflectMultiCommonContents(ContSrv::_ContType type, unsigned int number, bool full)
{
    (void)preReflect(full);
    jobTools->changeStatusReflectMultiExecut(true);
    // The updater may be absent. It is off for the load and the possible fallback, and is enabled
    // again before postReflect makes its announcements.
    if (convertUpdater_ != nullptr)
        convertUpdater_->setEnabled(false);
    unsigned int parts = 0;
    unsigned int result = reflectMultiFile(type, number, parts);
    // A multi that does not exist, or whose record is not whole, is the initial multi.
    if (result == JOB::Result_OpenContentsError)
        result = initialize();
    if (convertUpdater_ != nullptr)
        convertUpdater_->setEnabled(true);
    jobTools->changeStatusReflectMultiExecut(false);
    (void)postReflect(full);
    return result;
}

// Loads the voice that the live part currently names, so the common contents must have been
// reflected before. The part index is zero-based.
unsigned int MultiReflect::reflectMultiPartContents(unsigned char part)
{
    MultiParameterModel* multi = getMltModel();
    MultiParameterModel::PartNode* node = Nodes::multiPart(multi, part);
    if (node == nullptr || part >= PartLimit)
        return JOB::Result_ArgumentError;
    jobTools->changeStatusReflectMultiExecut(true);
    const unsigned int result = reflectVoiceContents(getCurrentVoiceContentNumber(part), part, true);
    // Announces the switch with its own stored value. It counters the 0 that postReflect
    // announced, and does so after the voice is in place.
    Record::announce(node->param8, PartSwitch, Record::get<unsigned char>(node->param8, PartSwitch));
    jobTools->changeStatusReflectMultiExecut(false);
    return result;
}

// Runs both halves in one go: the common contents, then the voice of each part. The separate
// common and part jobs do the same in steps.
unsigned int MultiReflect::reflectMultiContents(ContSrv::_ContType type, unsigned int number, bool full)
{
    const unsigned int result = reflectMultiCommonContents(type, number, full);
    // Before a store the edit flags are kept, since this job type reloads the multi without
    // declaring it unedited.
    const bool keepFlags = eventType == EvtTyp_ReflectOfMultiAtPreStore;
    if (!keepFlags)
        jobTools->clearEditFlagToMulti();
    if (result != JOB::Result_Success)
        return result;
    unsigned int answer = JOB::Result_Success;
    for (unsigned char part = 0; part < PartLimit; ++part)
    {
        const unsigned int r = reflectMultiPartContents(part);
        // A part that fails does not stop the others. If parts 3 and 9 fail, the answer is the
        // code of part 9, the last one.
        if (r != JOB::Result_Success)
            answer = r;
        if (!keepFlags)
            jobTools->clearEditFlagToVoice(part);
    }
    return answer;
}

// Passes one lock state to the multi, the arpeggio, the 16 part voices and two nodes of the
// additional model. True lets updates through, false makes the models ignore them. Models that do
// not exist are passed over.
void MultiReflect::changeModelsSetting(bool unlock)
{
    if (MultiParameterModel* multi = getMltModel())
        multi->enableUpdate(unlock);
    if (ArpeggioParameterModel* arpeggio = getArpModel())
        arpeggio->enableUpdate(unlock);
    for (unsigned short part = 0; part < PartLimit; ++part)
    {
        if (VoiceParameterModel* voice = getVceModel(part))
            voice->enableUpdate(unlock);
    }
    if (AdditionalParameterModel* additional = getAddModel())
    {
        additional->performance.enableUpdate(unlock);
        additional->multi.enableUpdate(unlock);
    }
}

// --- MultiReflectAtPreStore ---

MultiReflectAtPreStore::MultiReflectAtPreStore(JobTools* tools, unsigned int type) : MultiReflect(tools, type)
{
}
MultiReflectAtPreStore::~MultiReflectAtPreStore() = default;

unsigned int MultiReflectAtPreStore::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint32_t number = 0;
    if (!argument->readU32(number))
        return JOB::Result_ArgumentError;
    if (jobTools->isConnectMmsEventPort())
        jobTools->sendMmsEventPortStopAllPlay(false, nullptr);
    // The models are locked again only when they were locked (the compare state): a reload outside it must
    // not leave the editor's models ignoring every later edit.
    MultiParameterModel* multi = getMltModel();
    // The multi's common node stands for all the models here, since changeModelsSetting switches
    // them together. It has to be asked before the unlock below changes the answer.
    const bool wasLocked = multi != nullptr && !multi->common.param8.isUpdate();
    // Without this a reload in the compare state would have no effect, because locked models
    // ignore the values written to them.
    changeModelsSetting(true);
    (void)jobTools->setCurrentMultiNumber(number);
    const unsigned int result = reflectMultiContents(ContSrv::ContType_MultiTemplate, number, true);
    if (wasLocked)
        changeModelsSetting(false);
    return result;
}

// --- MultiCommonReflect ---

MultiCommonReflect::MultiCommonReflect(JobTools* tools, unsigned int type) : MultiReflect(tools, type) {}
MultiCommonReflect::~MultiCommonReflect() = default;

// The argument is a 32-bit number and two bytes. The first byte is read only to reach the second,
// which asks for the full preparation.
unsigned int MultiCommonReflect::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint32_t number = 0;
    std::uint8_t unused = 0;
    std::uint8_t full = 0;
    if (!argument->readU32(number) || !argument->readU8(unused) || !argument->readU8(full))
        return JOB::Result_ArgumentError;
    return reflect(ContSrv::ContType_MultiTemplate, number, full != 0);
}

// Loads the common contents inside the compare bracket. Clearing the edit flag is handed over as a
// separate step, so the bracket decides when it takes place.
unsigned int MultiCommonReflect::reflect(ContSrv::_ContType type, unsigned int number, bool full)
{
    return CompareBrackets::reflectBracketed(
        *this, [&] { return reflectMultiCommonContents(type, number, full); },
        [this] { jobTools->clearEditFlagToMulti(); });
}

// --- MultiPartReflect ---

MultiPartReflect::MultiPartReflect(JobTools* tools, unsigned int type) : MultiReflect(tools, type) {}
MultiPartReflect::~MultiPartReflect() = default;

// The single byte is a zero-based part index, or PartLimit to say that the series of parts is
// finished.
unsigned int MultiPartReflect::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t part = 0;
    if (!argument->readU8(part))
        return JOB::Result_ArgumentError;
    return reflect(part);
}

// A sequence is therefore one call for each part from 0 to 15 and a closing call with 16. The
// function passed in sends the change message for the multi.
unsigned int MultiPartReflect::reflect(unsigned char part)
{
    // Part 16: every part is done.
    return CompareBrackets::reflectPartOrDone(
        *this, part, PartLimit, PartLimit, [this] { (void)jobTools->sendSysExGeneralOperateChangeMulti(); });
}

// --- the demo jobs ---

DemoCommonReflect::DemoCommonReflect(JobTools* tools, unsigned int type) : MultiCommonReflect(tools, type) {}
DemoCommonReflect::~DemoCommonReflect() = default;

// The argument is shorter than that of MultiCommonReflect: the full flag follows the number
// directly, with no unused byte in between. The two jobs cannot share one argument layout.
unsigned int DemoCommonReflect::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint32_t number = 0;
    std::uint8_t full = 0;
    if (!argument->readU32(number) || !argument->readU8(full))
        return JOB::Result_ArgumentError;
    // Only the content type differs from the normal common reflect; bracket, fallback and edit
    // flag handling are inherited.
    return reflect(ContSrv::ContType_PresetSongMulti, number, full != 0);
}

DemoPartReflect::DemoPartReflect(JobTools* tools, unsigned int type) : MultiPartReflect(tools, type) {}
DemoPartReflect::~DemoPartReflect() = default;

// Takes the same one-byte argument as MultiPartReflect. The content type plays no role here,
// because the voice is found through the live part.
unsigned int DemoPartReflect::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t part = 0;
    if (!argument->readU8(part))
        return JOB::Result_ArgumentError;
    return reflect(part);
}

} // namespace CMA
