// Work client: copy, remove, undo, and the mixing and sample voices of multis, songs and patterns.
#include "contsrv/Constants.h"
#include "contsrv/Result.h"
#include "contsrv/Utility.h"
#include "contsrv/Work.h"
#include "evtsrv/MemoryHolder.h"
#include "modelsrv/ModelDefs.h"

namespace ContSrv
{

using ModelSrv::ModelPartId_Void;

namespace work_copy_remove
{

// Turns copy, remove, undo and voice-count calls on a Work object into requests packed in an
// EvtSrv::MemoryHolder. The calls for contents and voices check type and number first and mostly
// answer ContRes_DoNothing when there is nothing to act on; small send helpers then write the
// fields and pick the event. The mixing and sample variants share one routine selected by a bool,
// so a change there reaches both. After a synchronous send the reply is read from the same holder
// that carried the request. Successful voice removals also go through forgetRemovedVoice, which
// keeps the client's own view in step with the requests.
constexpr unsigned int RequestHolderSize = 992;

// The voice kind whose number range one content of a type covers.
_VoiceType voiceKindOf(_ContType type)
{
    switch (type)
    {
    case ContType_MultiTemplate:
        return VoiceType_MultiTemplate;
    case ContType_Song:
        return VoiceType_Song;
    case ContType_Pattern:
        return VoiceType_Pattern;
    // Types outside the three sequencer types have no kind here, so zero comes back and a caller
    // has to treat it as such.
    default:
        return static_cast<_VoiceType>(0);
    }
}

// Covers exactly the types that voiceKindOf maps; copyPartVoice asks it before it trusts the
// destination type to name a number range.
bool isSequencerType(_ContType type)
{
    return type == ContType_MultiTemplate || type == ContType_Pattern || type == ContType_Song;
}

} // namespace work_copy_remove
using work_copy_remove::isSequencerType;
using work_copy_remove::voiceKindOf;

// ---------------------------------------------------------------------------------------------
// Request senders

unsigned int Work::sendCopyContentSync(_ContType type, std::uint32_t source, std::uint32_t destination)
{
    // The fields go out as type, source, destination. sendCopyContentAsync sends the same event,
    // so the two must keep one order.
    EvtSrv::MemoryHolder holder(work_copy_remove::RequestHolderSize);
    holder.writeU32(type);
    holder.writeU32(source);
    holder.writeU32(destination);
    return sendSyncForResult(EvtTyp_CopyContent, holder);
}

// The result is that of sendAsync: it speaks for handing the request over, not for the outcome of
// the copy, which is not read back here.
unsigned int Work::sendCopyContentAsync(_ContType type, std::uint32_t source, std::uint32_t destination)
{
    EvtSrv::MemoryHolder holder(work_copy_remove::RequestHolderSize);
    holder.writeU32(type);
    holder.writeU32(source);
    holder.writeU32(destination);
    return sendAsync(EvtTyp_CopyContent, holder);
}

// Undo and plain removal carry the same two fields and differ in the event alone. The number may
// also be ContentNumber_All, as removeContent and moveContentToUndo pass it.
unsigned int Work::sendRemoveContentSync(_ContType type, std::uint32_t number, bool toUndo)
{
    EvtSrv::MemoryHolder holder(work_copy_remove::RequestHolderSize);
    holder.writeU32(type);
    holder.writeU32(number);
    const unsigned int result =
        sendSyncForResult(toUndo ? EvtTyp_MoveContentToUndo : EvtTyp_RemoveContent, holder);
    // Local bookkeeping follows a successful answer; after a failure the voice stays known to the
    // client.
    if (result == ContRes_Success && type == ContType_Voice)
        forgetRemovedVoice(number);
    return result;
}

unsigned int Work::sendRemoveContentAsync(_ContType type, std::uint32_t number, bool toUndo)
{
    EvtSrv::MemoryHolder holder(work_copy_remove::RequestHolderSize);
    holder.writeU32(type);
    holder.writeU32(number);
    const unsigned int result = sendAsync(toUndo ? EvtTyp_MoveContentToUndo : EvtTyp_RemoveContent, holder);
    // There is no answer to wait for, so the voice is forgotten as soon as the request is
    // accepted, possibly before the removal itself has happened.
    if (result == ContRes_Success && type == ContType_Voice)
        forgetRemovedVoice(number);
    return result;
}

// Sends one request for the whole list instead of one per content. Unlike the single removal, undo
// is a byte in the request here and not a separate event.
unsigned int Work::sendRemoveContentsSync(_ContType type, std::vector<std::uint32_t>& numbers, bool toUndo)
{
    EvtSrv::MemoryHolder holder(work_copy_remove::RequestHolderSize);
    holder.writeU32(type);
    holder.writeU8(toUndo ? 1 : 0);
    for (std::uint32_t number : numbers)
        holder.writeU32(number);
    // The list carries no count; this value ends it, so it cannot stand for a content itself. For
    // the numbers 4 and 9 the tail of the request is 4, 9, 0xFFFFFFFF.
    holder.writeU32(0xFFFFFFFF);
    const unsigned int result = sendSyncForResult(EvtTyp_RemoveContents, holder);
    if (result == ContRes_Success && type == ContType_Voice)
    {
        // The answer covers the list as a whole, so on success each listed voice is forgotten, and
        // on failure none is.
        for (std::uint32_t number : numbers)
            forgetRemovedVoice(number);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Copy

unsigned int Work::copyContent(_ContType type, std::uint32_t source, std::uint32_t destination)
{
    // A void source names nothing to read, and preset types are refused before any lookup.
    if (source == ContentNumber_Void || isPresetType(type))
        return ContRes_DoNothing;
    if (!contentExists(type, source))
        return ContRes_DoNothing;
    // A void destination passes through unchanged and is accepted for voices alone, since
    // targetHasId then stays false.
    std::uint32_t target = destination;
    bool targetHasId = false;
    if (destination != ContentNumber_Void)
    {
        targetHasId = contentExists(type, target);
        // A voice may be copied to a place that holds none yet; its number is then worked out by
        // getVoiceContentNumber instead of coming from an existing content.
        if (type == ContType_Voice && !targetHasId)
            target = getVoiceContentNumber(destination);
    }
    // Other types can only replace an existing content: a song copied to a number without a song
    // ends in ContRes_DoNothing.
    if (targetHasId || type == ContType_Voice)
        return sendCopyContentSync(type, source, target);
    return ContRes_DoNothing;
}

// Copies one voice, or the voices of a whole content when either part is ContentNumber_All; in
// that case the other part number is ignored. Whole copies check the voice budget first and then
// send one request per part, while a single copy leaves that check out and waits for its result.
unsigned int Work::copyPartVoice(bool sample, _ContType sourceType, std::uint32_t sourceContent,
                                 std::uint32_t sourcePart, _ContType destinationType,
                                 std::uint32_t destinationContent, std::uint32_t destinationPart)
{
    if (!contentExists(sourceType, sourceContent) || !contentExists(destinationType, destinationContent))
        return ContRes_DoNothing;
    // One lookup serves both voice families, so the rest of the routine need not branch on sample
    // when it turns a part into a voice number.
    auto voiceOf = [&](_ContType type, std::uint32_t content, std::uint32_t part) {
        return sample ? getSampleVoiceNumber(type, content, part) : getMixingVoiceNumber(type, content, part);
    };
    if (sourcePart != ContentNumber_All && destinationPart != ContentNumber_All)
        return sendCopyContentSync(ContType_Voice, voiceOf(sourceType, sourceContent, sourcePart),
                                   voiceOf(destinationType, destinationContent, destinationPart));
    // The budget below is counted from the model's voice table, which the single-part path above
    // does not need.
    if (model == nullptr)
        return ContRes_ModelError;

    // The budget: the source's voices count twice (old and new), voices of other contents once, the
    // destination's own voices not at all (the copy replaces them).
    const _VoiceType sourceKind = voiceKindOf(sourceType);
    // A destination that is not a sequencer type has no kind of its own, so the source's kind
    // stands in for the range lookup.
    const _VoiceType destinationKind =
        isSequencerType(destinationType) ? voiceKindOf(destinationType) : sourceKind;
    std::uint32_t sourceMin = 0, sourceMax = 0, destinationMin = 0, destinationMax = 0;
    getVoiceContentNumberLimit(sourceKind, sourceContent, sourceMin, sourceMax);
    getVoiceContentNumberLimit(destinationKind, destinationContent, destinationMin, destinationMax);
    // The user voice table is laid out as normal, drum, mixing, sample. With sums of 400, 50, 100
    // and 200, mixing voices take ids 450 to 549 and sample voices 550 to 749.
    const std::uint32_t nd = static_cast<std::uint32_t>(sizeTable.normalVoiceSum) + sizeTable.drumVoiceSum;
    const std::uint32_t first = sample ? nd + sizeTable.mixingVoiceSum : nd;
    const std::uint32_t end = first + (sample ? sizeTable.sampleVoiceSum : sizeTable.mixingVoiceSum);
    std::uint32_t total = 0;
    // The second bound keeps the scan inside the table when the model holds fewer elements than
    // the size table allows for.
    for (std::uint32_t id = first; id < end && id < model->userVoices.getElementCount(); ++id)
    {
        std::uint32_t number = ContentNumber_Void;
        (void)model->userVoices[static_cast<unsigned short>(id)].contentNumber.get(number, false);
        // A slot without a content number is free and uses none of the budget.
        if (number == ContentNumber_Void)
            continue;
        // The source test comes first, so a voice that lies in both ranges counts as a source
        // voice. With 10 source voices, 5 in the destination and 20 elsewhere, the total is 2 * 10
        // + 20 = 40.
        if (number >= sourceMin && number <= sourceMax)
            total += 2;
        else if (number < destinationMin || number > destinationMax)
            total += 1;
    }
    // ContType_Void asks for the capacity shared by the contents together, not that of one
    // content.
    const std::uint32_t whole =
        sample ? getSampleVoiceCapacity(ContType_Void) : getMixingVoiceCapacity(ContType_Void);
    // Checked before the first request goes out, so a copy that cannot fit leaves the destination
    // untouched. A total equal to the capacity still fits.
    if (total > whole)
        return sample ? ContRes_SampleVoiceFull : ContRes_MixingVoiceFull;

    // The source's capacity sets how many parts are walked, and the same part index is used on
    // both sides.
    const std::uint32_t parts =
        sample ? getSampleVoiceCapacity(sourceType) : getMixingVoiceCapacity(sourceType);
    for (std::uint32_t part = 0; part < parts; ++part)
    {
        const std::uint32_t from = voiceOf(sourceType, sourceContent, part);
        const std::uint32_t to = voiceOf(destinationType, destinationContent, part);
        unsigned int result = ContRes_Success;
        // Makes the destination mirror the source part by part. A voice in the source is copied
        // over; where the source has none but the destination does, the old one is removed; where
        // neither has one, nothing is sent.
        if (workVoiceMap.count(getVoiceContentNumber(from)) != 0)
            result = sendCopyContentAsync(ContType_Voice, from, to);
        else if (workVoiceMap.count(getVoiceContentNumber(to)) != 0)
            result = sendRemoveContentAsync(ContType_Voice, to, false);
        // Stops at the first request that could not be sent. Requests for earlier parts are
        // already out and are not taken back, so the destination may be partly changed.
        if (result != ContRes_Success)
            return result;
    }
    return ContRes_Success;
}

unsigned int Work::copyMixingVoice(_ContType sourceType, std::uint32_t sourceContent,
                                   std::uint32_t sourcePart, _ContType destinationType,
                                   std::uint32_t destinationContent, std::uint32_t destinationPart)
{
    return copyPartVoice(false, sourceType, sourceContent, sourcePart, destinationType, destinationContent,
                         destinationPart);
}

unsigned int Work::copySampleVoice(_ContType sourceType, std::uint32_t sourceContent,
                                   std::uint32_t sourcePart, _ContType destinationType,
                                   std::uint32_t destinationContent, std::uint32_t destinationPart)
{
    return copyPartVoice(true, sourceType, sourceContent, sourcePart, destinationType, destinationContent,
                         destinationPart);
}

// ---------------------------------------------------------------------------------------------
// Remove and undo

unsigned int Work::removeContent(_ContType type, std::uint32_t number)
{
    // The special numbers are handled before the void and preset checks, because they stand for no
    // single content that contentExists could find.
    if (number == ContentNumber_All)
    {
        if (type == ContType_Voice || type == ContType_Pattern || type == ContType_Song)
            return sendRemoveContentSync(type, ContentNumber_All, false);
        return ContRes_DoNothing;
    }
    // A temporary content is just a file in the work directory, so it is deleted directly and no
    // request is sent.
    if (number == ContentNumber_Temporary)
    {
        std::string name;
        const unsigned int made = createTemporaryFilename(type, name);
        if (made != ContRes_Success)
            return made;
        const std::string path = workDirectory + getSubDirectoryName(type) + name;
        return Utility::remove(path.c_str());
    }
    if (number == ContentNumber_Void || isPresetType(type))
        return ContRes_DoNothing;
    std::uint32_t resolved = number;
    if (contentExists(type, resolved))
        return sendRemoveContentSync(type, resolved, false);
    // The dummy waveform is reached only when the lookup above did not find it. Its file name is
    // built from number 0, as in getDataFilePath and openWaveformFile.
    if (type == ContType_Waveform && number == ContentNumber_DummyWaveform)
    {
        std::string name;
        const unsigned int made = createDataFilename(ContType_Waveform, 0, name);
        if (made != ContRes_Success)
            return made;
        const std::string path = workDirectory + "waveform/" + name;
        return Utility::remove(path.c_str());
    }
    return ContRes_DoNothing;
}

// Filters the caller's list and removes what is left in one request. The list is changed in place:
// if 3 exists and 9 does not, then 3, void, 9 comes back as 3.
unsigned int Work::removeContents(_ContType type, std::vector<std::uint32_t>& numbers, bool toUndo)
{
    if (type != ContType_MultiTemplate && type != ContType_Performance && type != ContType_Voice)
        return ContRes_DoNothing;
    std::vector<std::uint32_t> kept;
    kept.reserve(numbers.size());
    for (std::uint32_t number : numbers)
    {
        if (number == ContentNumber_Void)
            continue;
        std::uint32_t resolved = number;
        if (contentExists(type, resolved))
            kept.push_back(resolved);
    }
    // Swapped before sending, so the caller can see which contents the request covered even when
    // it fails.
    numbers.swap(kept);
    // Nothing left to remove counts as success here, unlike the single removal, which answers
    // ContRes_DoNothing.
    if (numbers.empty())
        return ContRes_Success;
    return sendRemoveContentsSync(type, numbers, toUndo);
}

// Removes a pattern or song through the undo event, so that executeUndoContent can be asked for it
// later. ContentNumber_All skips the existence check, since it names no single content.
unsigned int Work::moveContentToUndo(_ContType type, std::uint32_t number)
{
    if (type != ContType_Pattern && type != ContType_Song)
        return ContRes_DoNothing;
    if (number == ContentNumber_All)
        return sendRemoveContentSync(type, ContentNumber_All, true);
    if (number == ContentNumber_Void || Interface::getContentId(type, number) == ModelPartId_Void)
        return ContRes_DoNothing;
    return sendRemoveContentSync(type, number, true);
}

// The number is passed on unchecked: after moveContentToUndo the content may no longer be found by
// the usual lookups, so the answer to the request decides.
unsigned int Work::executeUndoContent(_ContType type, std::uint32_t number)
{
    if (type != ContType_Pattern && type != ContType_Song)
        return ContRes_DoNothing;
    EvtSrv::MemoryHolder holder(work_copy_remove::RequestHolderSize);
    holder.writeU32(type);
    holder.writeU32(number);
    return sendSyncForResult(EvtTyp_ExecuteUndoContent, holder);
}

// Takes no number, since the request applies to the type as a whole. It is sent without waiting,
// so the result tells nothing about the disposal itself.
unsigned int Work::destroyUndoContent(_ContType type)
{
    if (type != ContType_Pattern && type != ContType_Song)
        return ContRes_DoNothing;
    EvtSrv::MemoryHolder holder(work_copy_remove::RequestHolderSize);
    holder.writeU32(type);
    return sendAsync(EvtTyp_DestroyUndoContent, holder);
}

// Removes one voice or, with ContentNumber_All, those of every part of the content.
// ContRes_DoNothing means that no voice was there to remove.
unsigned int Work::removePartVoice(bool sample, _ContType type, std::uint32_t content, std::uint32_t part)
{
    if (!contentExists(type, content))
        return ContRes_DoNothing;
    auto voiceOf = [&](std::uint32_t p)
    { return sample ? getSampleVoiceNumber(type, content, p) : getMixingVoiceNumber(type, content, p); };
    if (part != ContentNumber_All)
    {
        const std::uint32_t voice = voiceOf(part);
        // Two ways of being absent: the part has no voice number at all, or it has one but no user
        // voice is stored under it.
        if (voice == 0xFFFFFFFF || userVoiceId(voice) == ModelPartId_Void)
            return ContRes_DoNothing;
        return sendRemoveContentSync(ContType_Voice, voice, false);
    }
    const std::uint32_t parts = sample ? getSampleVoiceCapacity(type) : getMixingVoiceCapacity(type);
    if (parts == 0)
        return ContRes_DoNothing;
    bool removed = false;
    for (std::uint32_t p = 0; p < parts; ++p)
    {
        const std::uint32_t voice = voiceOf(p);
        // Empty parts are skipped instead of ending the walk, since voices need not lie in a row.
        // With voices in parts 0 and 2 of 3, two requests are sent.
        if (voice == 0xFFFFFFFF || userVoiceId(voice) == ModelPartId_Void)
            continue;
        // Waits for each answer, so a failure stops the loop at once; voices removed before it
        // stay removed.
        const unsigned int result = sendRemoveContentSync(ContType_Voice, voice, false);
        if (result != ContRes_Success)
            return result;
        removed = true;
    }
    return removed ? ContRes_Success : ContRes_DoNothing;
}

unsigned int Work::removeMixingVoice(_ContType type, std::uint32_t content, std::uint32_t part)
{
    return removePartVoice(false, type, content, part);
}

unsigned int Work::removeSampleVoice(_ContType type, std::uint32_t content, std::uint32_t part)
{
    return removePartVoice(true, type, content, part);
}

// Removes the sample voices that use a given waveform, found by the files they refer to. Having no
// such voice is a success, since nothing then points at the waveform.
unsigned int Work::removeSampleVoice(std::uint32_t waveform)
{
    if (waveform == 0xFFFFFFFF)
        return ContRes_DoNothing;
    if (model == nullptr)
        return ContRes_ModelError;
    // Index 0 is not a user waveform, so valid numbers run from 1 to the element count less one.
    if (waveform < 1 || waveform >= model->userWaveforms.getElementCount())
        return ContRes_DoNothing;
    // The list is taken before the first removal, so the loop does not walk a table that its own
    // requests may change.
    std::vector<_ContentInfo> voices;
    (void)getSampleVoiceInfoList(model->userVoices, voices);
    for (const _ContentInfo& voice : voices)
    {
        bool uses = false;
        for (const std::string& file : voice.relatedFiles)
        {
            // The link between voice and waveform is the number held in the file name; one
            // matching file is enough to select the voice.
            if (static_cast<std::uint32_t>(getContentNumberFromFilename(ContType_Waveform, file.c_str())) ==
                waveform)
                uses = true;
        }
        if (!uses)
            continue;
        // A voice left behind would point at a waveform that is gone: the caller must hear of it.
        const unsigned int result = sendRemoveContentSync(ContType_Voice, voice.contentNumber, false);
        if (result != ContRes_Success)
            return result;
    }
    return ContRes_Success;
}

// ---------------------------------------------------------------------------------------------
// Counting and numbering

unsigned int Work::sequencerVoiceSum(bool sample, _ContType type, std::uint32_t content, std::uint32_t& used,
                                     std::uint32_t& capacity)
{
    // One query yields both counts, and the flag picks which to hand out. The capacity is set even
    // when the query fails, whereas used is written on success alone.
    std::uint32_t mixings = 0, samples = 0;
    unsigned int result;
    if (content == ContentNumber_All)
    {
        // For the whole client the limits come from the size table; for one content they come from
        // the capacity of its type.
        capacity = sample ? sizeTable.sampleVoiceSum : sizeTable.mixingVoiceSum;
        result = getSequencerVoiceSum(mixings, samples, ContentNumber_Void);
    }
    else
    {
        capacity = sample ? getSampleVoiceCapacity(type) : getMixingVoiceCapacity(type);
        result = getSequencerVoiceSum(mixings, samples, type, content);
    }
    if (result == ContRes_Success)
        used = sample ? samples : mixings;
    return result;
}

unsigned int Work::getMixingVoiceSum(_ContType type, std::uint32_t content, std::uint32_t& used,
                                     std::uint32_t& capacity)
{
    return sequencerVoiceSum(false, type, content, used, capacity);
}

unsigned int Work::getSampleVoiceSum(_ContType type, std::uint32_t content, std::uint32_t& used,
                                     std::uint32_t& capacity)
{
    return sequencerVoiceSum(true, type, content, used, capacity);
}

// Asks for the count with a request instead of the local query used by getMixingVoiceSum. The
// capacity needs no request and is filled in even on failure.
unsigned int Work::getMixingVoiceSumSync(std::uint32_t& used, std::uint32_t& capacity)
{
    capacity = sizeTable.mixingVoiceSum;
    EvtSrv::MemoryHolder holder(work_copy_remove::RequestHolderSize);
    const unsigned int sent = sendSync(EvtTyp_GetSequencerVoiceSum, holder);
    if (sent != ContRes_Success)
        return sent;
    // The reply holds the result, then the sample count, then the mixing count. The sample count
    // must be read although it is unused, or its value would be taken for the mixing count.
    std::uint32_t result = ContRes_UnknownError, sample = 0, mixing = 0;
    if (!holder.readU32(result) || !holder.readU32(sample) || !holder.readU32(mixing))
        return ContRes_UnknownError;
    used = mixing;
    return result;
}

// Wraps the list form with a vector of one element; part keeps its old value unless the search
// succeeds.
unsigned int Work::getUnusedSampleVoiceNumber(_ContType type, std::uint32_t content, std::uint32_t& part)
{
    std::vector<std::uint32_t> one(1, 0);
    const unsigned int result = Interface::getUnusedSampleVoiceNumber(type, content, one);
    if (result == ContRes_Success)
        part = one.front();
    return result;
}

unsigned int Work::getUnusedSampleVoiceNumberList(_ContType type, std::uint32_t content,
                                                  std::vector<std::uint32_t>& parts)
{
    return Interface::getUnusedSampleVoiceNumber(type, content, parts);
}

unsigned int Work::setLastSampleVoice(std::uint32_t number)
{
    EvtSrv::MemoryHolder holder(work_copy_remove::RequestHolderSize);
    holder.writeU32(number);
    return sendAsync(EvtTyp_SetLastSampleVoice, holder);
}

// The reply is a bare number without a result field, so the outcome of sending is also the outcome
// of the call.
unsigned int Work::getLastSampleVoice(std::uint32_t& number)
{
    EvtSrv::MemoryHolder holder(work_copy_remove::RequestHolderSize);
    const unsigned int sent = sendSync(EvtTyp_RequestLastSampleVoice, holder);
    if (sent != ContRes_Success)
        return sent;
    std::uint32_t value = 0;
    if (!holder.readU32(value))
        return ContRes_UnknownError;
    // Assigned only after a full read, so a failed call leaves the caller's number as it was.
    number = value;
    return sent;
}

// The event alone is the message, so the holder goes out empty; no verdict of the check comes back
// through this call.
unsigned int Work::checkCopyVoiceInMultiStore()
{
    EvtSrv::MemoryHolder holder(work_copy_remove::RequestHolderSize);
    return sendAsync(EvtTyp_CheckCopyVoiceInMultiStore, holder);
}

} // namespace ContSrv
