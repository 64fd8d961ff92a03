// The metronome sound from a stored voice, and the reload of the user waveforms.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "VoiceLeaves.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/NodeRecord.h"
#include "jobs/VoiceJobs.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"
#include "message/SendMessageTools.h"

namespace CMA
{

namespace metronome_jobs
{

// The part of a voice record the metronome reads: common, insertion, reverb, chorus, the count, the elements.
constexpr Record::Step metronomeLayout[] = {Record::Step::Record, Record::Step::Record,
                                            Record::Step::Record, Record::Step::Record,
                                            Record::Step::Count,  Record::Step::Repeated};

} // namespace metronome_jobs
using CMA::VoiceLeaf::WaveNumber;
using CMA::VoiceLeaf::WaveSelect;
using metronome_jobs::metronomeLayout;

// --- MetronomeReflect ---

MetronomeReflect::MetronomeReflect(JobTools* tools, unsigned int type) : VoiceRecallBase(tools, type) {}
MetronomeReflect::~MetronomeReflect() = default;

// The argument holds the part as 16 bits, then bank MSB, bank LSB and program as bytes. The reads
// are chained with ||, so the order in the condition is the order in the argument and must not be
// rearranged.
unsigned int MetronomeReflect::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint16_t part = 0;
    std::uint8_t msb = 0;
    std::uint8_t lsb = 0;
    std::uint8_t program = 0;
    if (!argument->readU16(part) || !argument->readU8(msb) || !argument->readU8(lsb) ||
        !argument->readU8(program))
        return JOB::Result_ArgumentError;
    return reflectMetronomeContents(JobTools::getVoiceContentNumber(msb, lsb, program), part);
}

// The waveforms are loaded after the voice data and just when that succeeded, since they belong to
// the elements it brings. The status is lowered on both outcomes.
unsigned int MetronomeReflect::reflectMetronomeContents(unsigned int content, unsigned short part)
{
    if (jobTools == nullptr)
        return JOB::Result_UnknownError;
    jobTools->changeStatusReflectVoiceExecut(true);
    const unsigned int result = reflectMetronomeFile(content, part);
    if (result == JOB::Result_Success)
        reflectWaveformFiles(part);
    jobTools->changeStatusReflectVoiceExecut(false);
    return result;
}

unsigned int MetronomeReflect::reflectMetronomeFile(unsigned int content, unsigned short part)
{
    return Block::readContent(*jobTools, ContSrv::ContType_Voice, content,
                              [&](ContSrv::Data& data)
                              {
                                  // An empty payload is reported as unreadable content before the
                                  // position is moved to its start.
                                  if (data.payloadSize() == 0)
                                      return JOB::Result_OpenContentsError;
                                  (void)data.seekPayload(0);
                                  // Whatever the recall reports as a failure, a missing voice
                                  // model included, reaches the caller as
                                  // Result_OpenContentsError.
                                  const unsigned int r = recallMetronomeData(&data, part);
                                  return r == JOB::Result_Success ? r : JOB::Result_OpenContentsError;
                              });
}

// Works in two phases: everything that will be used is located and its size checked, and then it
// is written. A record that fails a check leaves the live voice unchanged.
unsigned int MetronomeReflect::recallMetronomeData(ContSrv::Data* data, unsigned short part)
{
    VoiceParameterModel* voice = getVceModel(part);
    if (data == nullptr || voice == nullptr || jobTools == nullptr)
        return JOB::Result_UnknownError;
    // Whatever the record holds past the elements the metronome can play is not read, but what is read must
    // be whole.
    std::vector<Record::Item> items;
    if (!Record::collect(*data, metronomeLayout, items))
        return JOB::Result_OpenContentsError;
    const Record::Item* common = nullptr;
    // Holds pointers into items, so items must not grow or be reordered from here on.
    std::vector<const Record::Item*> elements;
    const unsigned short sum = voice->elements.getElementCount();
    for (const Record::Item& item : items)
    {
        // Insertion, reverb, chorus and the count are collected because they lie in front of the
        // elements, but they are not applied. Elements past the live element count are left out:
        // with a count of 8, repetitions 0 to 7 are kept.
        if (item.stepIndex == Record::VoiceStep::Common)
            common = &item;
        else if (item.stepIndex == Record::VoiceStep::Elements && item.repetition < sum)
            elements.push_back(&item);
    }
    // The recorded size must match the node exactly; a shorter or longer common record is refused
    // and not partly applied.
    if (common == nullptr || common->value != voice->common.getMemorySize(ModelSrv::ModelPartIndex_All))
        return JOB::Result_OpenContentsError;
    for (std::size_t e = 0; e < elements.size(); ++e)
    {
        // The position in the list serves as the element number, both here and when the elements
        // are written below.
        if (elements[e]->value !=
            voice->element(static_cast<unsigned short>(e))->getMemorySize(ModelSrv::ModelPartIndex_All))
            return JOB::Result_OpenContentsError;
    }

    jobTools->changeStatusSendTgiType(true);
    CoreModel* core = jobTools->getCoreModel();
    // The voice type change is held off just while the common record is written. It must be on
    // again before the elements follow.
    core->enableVoiceTypeChange(false);
    Record::apply(*data, common->image, common->value, voice->common);
    core->enableVoiceTypeChange(true);
    // The order matters: the category bulk goes out once the common data is in place, the elements
    // are filled next, and the bulk of the whole voice is stored last.
    jobTools->getSendTools()->sendTgBulkCategoryVoice(part);
    for (std::size_t e = 0; e < elements.size(); ++e)
    {
        (void)data->seek(elements[e]->start, 0);
        (void)jobTools->deserializeDataToVoiceElementNode(data, part, static_cast<unsigned short>(e));
    }
    (void)jobTools->storeTgBulkVoice(part, false);
    jobTools->changeStatusSendTgiType(false);
    return JOB::Result_Success;
}

// --- UserWaveformReload ---

UserWaveformReload::UserWaveformReload(JobTools* tools, unsigned int type) : WaveformReflect(tools, type) {}
UserWaveformReload::~UserWaveformReload() = default;

// Takes no argument and reports success even if single waveforms could not be loaded; such
// failures are dealt with per element.
unsigned int UserWaveformReload::execEvent(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    reload();
    return JOB::Result_Success;
}

void UserWaveformReload::reload()
{
    // In the master state nothing is reloaded.
    if (isStateMaster())
        return;
    // The state decides how many parts are visited: 1 for a voice, 4 for a performance, 16 for a
    // multi or demo. In a state not listed the count stays 0 and the loop does not run.
    unsigned short parts = 0;
    if (isStateVoice())
        parts = 1;
    else if (isStatePerformance())
        parts = 4;
    else if (isStateMulti() || isStateDemo())
        parts = 16;
    for (unsigned short part = 0; part < parts; ++part)
        reloadOfPart(part);
}

void UserWaveformReload::reloadOfPart(unsigned short part)
{
    constexpr unsigned short normalElements = 8;
    constexpr unsigned short drumElements = 73;
    VoiceParameterModel* voice = getVceModel(part);
    if (voice == nullptr)
        return;
    // Type 0 asks for 8 elements and type 1 for 73; another type asks for none.
    const unsigned char type = voice->voiceType();
    unsigned short elements = 0;
    if (type == 0)
        elements = normalElements;
    else if (type == 1)
        elements = drumElements;
    // The live count is the upper bound, so a type that asks for 73 on a voice with 8 elements
    // visits 8.
    elements = std::min(elements, voice->elements.getElementCount());
    for (unsigned short e = 0; e < elements; ++e)
        reloadOfElement(part, e);
}

void UserWaveformReload::reloadOfElement(unsigned short part, unsigned short element)
{
    VoiceParameterModel* voice = getVceModel(part);
    VoiceParameterModel::ElementNode* node = voice != nullptr ? voice->element(element) : nullptr;
    // Elements whose wave select is not 1 are left alone, as is an element the voice does not
    // have.
    if (node == nullptr || Record::get(node->param8, WaveSelect) != 1)
        return;
    const unsigned short number = Record::get(node->param16, WaveNumber);
    // When the waveform cannot be loaded, the element's keybank count is set to 0 so that no count
    // from an earlier waveform stays behind.
    if (reflectUserWaveformFile(part, element, number) != JOB::Result_Success)
        setKeybankTotalCount(part, element, 0);
}

} // namespace CMA
