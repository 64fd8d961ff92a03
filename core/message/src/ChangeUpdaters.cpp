/*
 * Watches single leaves of the parameter models and turns their changes into jobs, reflections or
 * further model changes. A constructor registers the leaf indices and arrays of interest, and exec
 * then filters by index, reads the companion values it needs from the model and passes the result
 * on. The receiver gets it either as a packed argument record through runJobDirectly or through a
 * reflector interface found by dynamic_cast. Bank and program leaves depend on order: the program
 * triggers the work and the bank is read at that moment, so the bank has to be written first.
 */
#include "message/ChangeUpdaters.h"

#include <algorithm>
#include <cstdint>

#include "cma/AdditionalModel.h"
#include "cma/MasterParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EvtTypes.h"
#include "message/EventTypes.h"
#include "message/GeneralStateManagementTool.h"
#include "message/JobReceiver.h"
#include "message/JobResult.h"

namespace CMA
{

namespace change_updaters
{

// Leaves of the watched arrays.
// "Control Template Number" of the remote node, "Program Number" of the master node.
constexpr unsigned short addFirstLeaf = 0;
constexpr unsigned short addMultiProgram = 0;
constexpr unsigned short masterModeChange = 0;
constexpr unsigned short masterBankMsb = 1;
constexpr unsigned short masterBankLsb = 2;
constexpr unsigned short masterProgram = 3;
constexpr unsigned short partBankMsb = 0;
constexpr unsigned short partBankLsb = 1;
constexpr unsigned short partProgram = 2;
constexpr unsigned short elementWaveNumber = 0;
constexpr unsigned short elementWaveSelect = 1;
constexpr unsigned short commonElementCount = 22;
constexpr unsigned short sequencerClickType = 3;
// The bank LSB that counts as performance bank 0; PerformanceChangeUpdater subtracts it.
constexpr unsigned char firstPerformanceLsb = 0x40;
// Uses the layout of voiceContent, with 0xFF as MSB and 0 as LSB, which leaves the low byte free
// for the click type.
constexpr unsigned int metronomeBank = 0xFF0000;
constexpr unsigned short metronomePart = 16;
constexpr unsigned int stopAllEvent = 0x70;

template <class T> T leaf(ModelSrv::ModelParameters<T>& leaves, unsigned short index)
{
    // Starts at zero because the result of get is ignored: if get writes nothing, the caller
    // receives zero.
    T value{};
    (void)leaves.get(value, index, false);
    return value;
}

unsigned int voiceContent(unsigned char msb, unsigned char lsb, unsigned char program)
{
    // One byte per field: MSB 0x3F, LSB 1 and program 5 give 0x3F0105. The fields are not masked,
    // so a program above 127 still stays within its own byte.
    return (static_cast<unsigned int>(msb) << 16) | (static_cast<unsigned int>(lsb) << 8) | program;
}

// The part and element of an element array of a part voice.
bool elementOf(ModelSrv::ModelPart* array, unsigned short& part, unsigned short& element)
{
    if (array == nullptr)
        return false;
    // The parent node tells the element and the root tells the part. Both casts must succeed
    // before anything is written, so part and element keep their old values when the result is
    // false.
    auto* node = dynamic_cast<VoiceParameterModel::ElementNode*>(array->getParentNode());
    auto* voice = dynamic_cast<VoiceParameterModel*>(array->getRoot());
    if (node == nullptr || voice == nullptr)
        return false;
    part = voice->getPartNumber();
    element = node->getId();
    return true;
}

// Carries both halves of a waveform choice, since each wave updater is notified of one half and
// has to read the other from the model.
struct WaveOf
{
    unsigned short number;
    unsigned char kind;
};

// The element's waveform reflected, when the array is an element array of a part voice; `wave` tells the
// waveform's number and kind from the element node.
template <class Wave> void reflectElementWave(JobReceiver& job, ModelSrv::ModelPart* array, Wave wave)
{
    unsigned short part = 0;
    unsigned short element = 0;
    if (!elementOf(array, part, element))
        return;
    // The same cast has already succeeded in elementOf, so the node can be dereferenced without
    // another check.
    auto* node = dynamic_cast<VoiceParameterModel::ElementNode*>(array->getParentNode());
    const WaveOf of = wave(*node);
    // A receiver that does not implement WaveformReflector is skipped silently.
    if (auto* reflect = dynamic_cast<WaveformReflector*>(&job))
        reflect->reflectWaveform(of.number, of.kind, part, element);
}

// Walks the elements of all existing part voices. The select function picks the array to watch,
// which lets the 8-bit and the 16-bit updater share the walk.
template <class T, class Select>
void watchElements(WatchingUpdater<T>& updater, VoiceParameterModelMap& voices, Select select)
{
    for (unsigned short part = 0; part < voices.getPartSum(); ++part)
    {
        VoiceParameterModel* voice = voices.parts(part);
        // A part number may have no voice, and its elements are then left out.
        if (voice == nullptr)
            continue;
        for (unsigned short e = 0; e < voice->elements.getElementCount(); ++e)
            updater.watch(select(*voice->element(e)));
    }
}

} // namespace change_updaters
using change_updaters::addFirstLeaf;
using change_updaters::addMultiProgram;
using change_updaters::commonElementCount;
using change_updaters::elementWaveNumber;
using change_updaters::elementWaveSelect;
using change_updaters::firstPerformanceLsb;
using change_updaters::leaf;
using change_updaters::masterBankLsb;
using change_updaters::masterBankMsb;
using change_updaters::masterModeChange;
using change_updaters::masterProgram;
using change_updaters::metronomeBank;
using change_updaters::metronomePart;
using change_updaters::partBankLsb;
using change_updaters::partBankMsb;
using change_updaters::partProgram;
using change_updaters::reflectElementWave;
using change_updaters::sequencerClickType;
using change_updaters::stopAllEvent;
using change_updaters::voiceContent;
using change_updaters::watchElements;
using change_updaters::WaveOf;

void runJobDirectly(JobReceiver& job, std::initializer_list<JobCell> cells)
{
    // Packs the cells in list order and runs the job by a direct call, so it has finished when
    // this function returns. Order and widths must match what the receiver reads, as the record
    // carries no field names.
    JOB::ArgumentMemory argument;
    for (const JobCell& cell : cells)
    {
        // Widths 4 and 2 are written as such, and any other width is written as one byte. Narrow
        // cells keep the low bits only: 300 with width 1 becomes 44.
        if (cell.width == 4)
            (void)argument.writeU32(cell.value);
        else if (cell.width == 2)
            (void)argument.writeU16(static_cast<std::uint16_t>(cell.value));
        else
            (void)argument.writeU8(static_cast<std::uint8_t>(cell.value));
    }
    // Writing has moved the position to the end, so without the rewind the job would not read from
    // the first cell.
    argument.rewind();
    // The call needs somewhere to put a reply, but its content and the job's result are dropped
    // here.
    JOB::ArgumentMemory reply;
    (void)job.execEvent(&argument, &reply);
}

// --- remote, master ---

FirstLeafChangeUpdater::FirstLeafChangeUpdater(ModelSrv::ModelParameters<unsigned char>& leaves,
                                               JobReceiver& job)
    : job_(job)
{
    leaves_.add(addFirstLeaf);
    watch(leaves);
}

void FirstLeafChangeUpdater::exec(ModelSrv::ModelPart*, const unsigned char& value, unsigned short index)
{
    // The record is a single byte holding the new value.
    if (index == addFirstLeaf)
        runJobDirectly(job_, {{value, 1}});
}

RemoteChangeUpdater::RemoteChangeUpdater(AdditionalParameterModel& additional, JobReceiver& job,
                                         GeneralStateManagementTool&)
    : FirstLeafChangeUpdater(additional.remote.param8, job)
{
}

MasterChangeUpdater::MasterChangeUpdater(AdditionalParameterModel& additional, JobReceiver& job,
                                         GeneralStateManagementTool&)
    : FirstLeafChangeUpdater(additional.master.param8, job)
{
}

MasterProgramChangeUpdater::MasterProgramChangeUpdater(MasterParameterModel& master,
                                                       AdditionalParameterModel& additional,
                                                       GeneralStateManagementTool& state)
    : master_(master), additional_(additional), state_(state)
{
    // The bank leaves are left out on purpose of the trigger list: a new bank takes effect with
    // the next program change.
    leaves_.add(masterModeChange);
    leaves_.add(masterProgram);
    watch(master.common.param8);
}

void MasterProgramChangeUpdater::exec(ModelSrv::ModelPart*, const unsigned char& value, unsigned short index)
{
    if (index == masterModeChange)
    {
        // Mode 0 requests Voice, 1 Performance and 3 Multi. Any other value, 2 included, leaves
        // the state alone.
        if (value == 0)
            (void)state_.changeStateVoiceToManager(false);
        else if (value == 1)
            (void)state_.changeStatePerformanceToManager(false);
        else if (value == 3)
            (void)state_.changeStateMultiToManager(false);
        // A mode change selects no program; that waits for a change of the program leaf.
        return;
    }
    if (index != masterProgram)
        return;
    // The master's bank is read now, so it must already be in the model when the program is set.
    const unsigned char msb = leaf(master_.common.param8, masterBankMsb);
    const unsigned char lsb = leaf(master_.common.param8, masterBankLsb);
    // The program goes last, so that whoever watches it sees the new bank.
    auto select = [&](ModelSrv::ModelParameters<unsigned char>& leaves)
    {
        (void)leaves.set(msb, 0, false);
        (void)leaves.set(lsb, 1, false);
        (void)leaves.set(value, 2, false);
    };
    // The current state decides which node receives the selection. Voice and Performance take bank
    // and program, while Multi takes the program alone. Setting these leaves is what sets off the
    // updaters that watch them, such as ProgramChangeUpdater.
    if (state_.isStateVoice())
        select(additional_.voice.param8);
    else if (state_.isStatePerformance())
        select(additional_.performance.param8);
    else if (state_.isStateMulti())
        (void)additional_.multi.param8.set(value, addMultiProgram, false);
}

// --- performance, multi, demo ---

PerformanceChangeUpdater::PerformanceChangeUpdater(AdditionalParameterModel& additional, JobReceiver& job,
                                                   GeneralStateManagementTool&)
    : additional_(additional), job_(job)
{
    leaves_.add(ADD::BankLeaf::Program);
    watch(additional.performance.param8);
}

void PerformanceChangeUpdater::exec(ModelSrv::ModelPart*, const unsigned char& value, unsigned short index)
{
    if (index != ADD::BankLeaf::Program)
        return;
    // The notification brings only the program, so the bank comes from the model.
    const unsigned char lsb = leaf(additional_.performance.param8, ADD::BankLeaf::Lsb);
    // Each bank holds 128 performances: LSB 0x41 with program 5 gives (1 << 7) + 5 = 133. An LSB
    // below 0x40 makes the difference wrap, and the mask then limits the bank bits to 0x7FFF80.
    const unsigned int number =
        ((static_cast<unsigned int>(lsb - firstPerformanceLsb) << 7) & 0x7FFF80u) + value;
    // Four bytes of number followed by one byte of 1, the same layout that MultiChangeUpdater
    // sends.
    runJobDirectly(job_, {{number, 4}, {1, 1}});
}

MultiChangeUpdater::MultiChangeUpdater(AdditionalParameterModel& additional, JobReceiver& job,
                                       GeneralStateManagementTool&)
    : MultiChangeUpdater(additional.multi.param8, job)
{
}

// Takes the array itself so that DemoChangeUpdater can reuse the whole class for the demo node.
MultiChangeUpdater::MultiChangeUpdater(ModelSrv::ModelParameters<unsigned char>& leaves, JobReceiver& job)
    : job_(job)
{
    leaves_.add(addMultiProgram);
    watch(leaves);
}

void MultiChangeUpdater::exec(ModelSrv::ModelPart*, const unsigned char& value, unsigned short index)
{
    // No bank is involved, so program 12 is sent as number 12, widened to four bytes.
    if (index == addMultiProgram)
        runJobDirectly(job_, {{value, 4}, {1, 1}});
}

DemoChangeUpdater::DemoChangeUpdater(AdditionalParameterModel& additional, JobReceiver& job,
                                     GeneralStateManagementTool&)
    : MultiChangeUpdater(additional.demo.param8, job)
{
}

// --- program changes ---

ProgramChangeUpdater::ProgramChangeUpdater(MultiParameterModel&, AdditionalParameterModel& additional,
                                           JobReceiver& job, GeneralStateManagementTool& state)
    : additional_(additional), job_(job), state_(state)
{
    leaves_.add(ADD::BankLeaf::Program);
    watch(additional.voice.param8);
}

void ProgramChangeUpdater::exec(ModelSrv::ModelPart*, const unsigned char& value, unsigned short index)
{
    // Outside Voice state the leaf may change without effect here; PartProgramChangeUpdater covers
    // Performance and Multi.
    if (index != ADD::BankLeaf::Program || !state_.isStateVoice())
        return;
    const unsigned int content = voiceContent(leaf(additional_.voice.param8, ADD::BankLeaf::Msb),
                                              leaf(additional_.voice.param8, ADD::BankLeaf::Lsb), value);
    // With a client port the change travels as an event; without one the job receiver is called
    // directly below.
    if (clientPort != nullptr)
    {
        // The client takes the reflect back as a postponed ReflectOfVoice.
        JOB::ArgumentMemory record;
        (void)record.writeU32(EvtTyp_ReflectOfVoice);
        (void)record.writeU32(content);
        (void)record.writeU16(0);
        (void)record.writeU8(1);
        // The receiver must read from the start: event type, content, part 0, then a byte of 1,
        // the same three values the direct call passes.
        record.rewind();
        (void)clientPort->sendClientPort(clientPortIndex, stopAllEvent, &record, nullptr,
                                         EvtSrv::EvtBehave_Void);
        // Leaving here keeps one change from being reflected twice.
        return;
    }
    if (auto* reflect = dynamic_cast<VoiceContentsReflector*>(&job_))
        (void)reflect->reflectVoiceContents(content, 0, true);
}

PartProgramChangeUpdater::PartProgramChangeUpdater(MultiParameterModel& multi, AdditionalParameterModel&,
                                                   JobReceiver& job, GeneralStateManagementTool& state)
    : job_(job), state_(state)
{
    leaves_.add(partProgram);
    // Watches at most 16 parts, even when the multi model has more.
    for (unsigned short part = 0; part < multi.getPartSum() && part < 16; ++part)
        watch(multi.part(part)->voice);
}

void PartProgramChangeUpdater::exec(ModelSrv::ModelPart* array, const unsigned char& value,
                                    unsigned short index)
{
    // The opposite condition to ProgramChangeUpdater, so in Voice state a part's program change is
    // ignored.
    if (index != partProgram || !(state_.isStatePerformance() || state_.isStateMulti()))
        return;
    // One updater watches all the parts, so the part is found from the parent of the array that
    // changed. A null array or one under another kind of node ends the call.
    auto* node =
        array != nullptr ? dynamic_cast<MultiParameterModel::PartNode*>(array->getParentNode()) : nullptr;
    if (node == nullptr)
        return;
    // Bank and program must belong to the same part, hence the read from the node just found.
    const unsigned int content =
        voiceContent(leaf(node->voice, partBankMsb), leaf(node->voice, partBankLsb), value);
    if (auto* reflect = dynamic_cast<VoiceContentsReflector*>(&job_))
        (void)reflect->reflectVoiceContents(content, node->position(), true);
}

// --- waveforms ---

WaveSelectChangeUpdater::WaveSelectChangeUpdater(VoiceParameterModelMap& voices, JobReceiver& job)
    : job_(job), leaves_{elementWaveSelect}
{
    watchElements<unsigned char>(
        *this, voices,
        [](VoiceParameterModel::ElementNode& e) -> ModelSrv::ModelParameters<unsigned char>&
        { return e.param8; });
}

void WaveSelectChangeUpdater::exec(ModelSrv::ModelPart* array, const unsigned char& value,
                                   unsigned short index)
{
    // The new kind comes from the notification and the wave number from the same element's 16-bit
    // array.
    if (index == elementWaveSelect)
        reflectElementWave(job_, array,
                           [&](VoiceParameterModel::ElementNode& node) {
                               return WaveOf{leaf(node.param16, elementWaveNumber), value};
                           });
}

WaveNumberChangeUpdater::WaveNumberChangeUpdater(VoiceParameterModelMap& voices, JobReceiver& job) : job_(job)
{
    leaves_.add(elementWaveNumber);
    watchElements<unsigned short>(
        *this, voices,
        [](VoiceParameterModel::ElementNode& e) -> ModelSrv::ModelParameters<unsigned short>&
        { return e.param16; });
}

void WaveNumberChangeUpdater::exec(ModelSrv::ModelPart* array, const unsigned short& value,
                                   unsigned short index)
{
    if (index == elementWaveNumber)
        reflectElementWave(job_, array,
                           [&](VoiceParameterModel::ElementNode& node) {
                               // The mirror case of WaveSelectChangeUpdater: the number is new and
                               // the kind is read from the 8-bit array.
                               return WaveOf{value, leaf<unsigned char>(node.param8, elementWaveSelect)};
                           });
}

// --- voice type ---

VoiceTypeChangeUpdater::VoiceTypeChangeUpdater(VoiceParameterModelMap& voices, unsigned short last)
{
    // The bound is inclusive, so the metronome voice is reached only if last is at least its part
    // number.
    for (unsigned short part = 0; part <= last; ++part)
    {
        // Numbers past the regular parts are skipped, except the metronome's, which lies outside
        // the normal count but may have a voice of its own.
        if (part >= voices.getPartSum() && part != VoiceParameterModelMap::metronomePart)
            continue;
        if (VoiceParameterModel* voice = voices.parts(part))
            subscribe(*voice);
    }
}

VoiceTypeChangeUpdater::~VoiceTypeChangeUpdater()
{
    // The type leaves were given a pointer to this object, so it must be withdrawn before the
    // object goes. The voices therefore have to outlive the updater.
    for (VoiceParameterModel* voice : voices_)
        (void)voice->common.type.unsubscribe(this, false);
}

void VoiceTypeChangeUpdater::subscribe(VoiceParameterModel& voice)
{
    // A voice already in the list is not subscribed a second time, which keeps subscribe and
    // unsubscribe calls paired.
    if (std::find(voices_.begin(), voices_.end(), &voice) != voices_.end())
        return;
    voices_.push_back(&voice);
    (void)voice.common.type.subscribe(this, false);
}

void VoiceTypeChangeUpdater::exec(ModelSrv::ModelPart* leafPart, const unsigned char&, unsigned short)
{
    for (VoiceParameterModel* voice : voices_)
    {
        // The leaf is recognised by address, because the notification does not name its voice.
        if (&voice->common.type != leafPart)
            continue;
        ModelParams<unsigned char>& common = voice->common.param8;
        // Must come before initial(), which takes no index and answers for the current element.
        // The selection stays on this leaf afterwards.
        common.currentElement = commonElementCount;
        // The type already selects the table the initial value comes from.
        (void)setWithoutNotice(common, commonElementCount, common.initial());
        return;
    }
}

// --- metronome ---

MetronomeChangeUpdater::MetronomeChangeUpdater(SystemParameterModel& system, JobReceiver& job) : job_(job)
{
    // Other sequencer leaves share this array, so the click type is singled out here and checked
    // again in exec.
    leaves_.add(sequencerClickType);
    watch(system.sequencer.param8);
}

void MetronomeChangeUpdater::exec(ModelSrv::ModelPart*, const unsigned char& value, unsigned short index)
{
    if (index != sequencerClickType)
        return;
    // Click type 2 becomes content 0xFF0002 for part 16. Since the low byte of the bank is zero,
    // the OR cannot disturb the upper bytes. A receiver without the metronome interface is left
    // alone.
    if (auto* metronome = dynamic_cast<MetronomeContentsReflector*>(&job_))
        (void)metronome->reflectMetronomeContents(metronomeBank | value, metronomePart);
}

} // namespace CMA
