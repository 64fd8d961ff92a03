// The voice record: recall into and escape from the live models of a part, the stored or initial record, and
// the waveform reflect under every voice job.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "VoiceLeaves.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/WaveParameterModel.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/JobToolsNodes.h"
#include "jobs/NodeRecord.h"
#include "jobs/TemporaryCoreModel.h"
#include "jobs/VoiceJobs.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"
#include "message/SendMessageTools.h"
#include "stmcsrv/StateTypes.h"

namespace CMA
{

namespace voice_recall_base
{

using Record::Item;

// A node's full image size in bytes. collectVoice compares it with the length stored in the
// record, so both have to count the same bytes.
unsigned int imageSize(ModelSrv::ModelPart& node)
{
    return node.getMemorySize(ModelSrv::ModelPartIndex_All);
}

// The items of a whole record, by step. Every record is checked against the node it belongs to: a record
// that is read must hold exactly that node's image, one that is only passed over must not be longer. Nodes
// the part does not have (the metronome's part EQ and arpeggio part) take any record, which is passed over.
struct VoiceItems
{
    // Owns the items; the pointers below point into this vector. Once they are set it must not
    // grow, and a copied VoiceItems would still point into the source's vector.
    std::vector<Item> items;
    const Item* common = nullptr;
    const Item* insertion = nullptr;
    const Item* reverb = nullptr;
    const Item* chorus = nullptr;
    // In record order, so the index here is also the element number in the voice model.
    std::vector<const Item*> elements;
    const Item* partEq = nullptr;
    const Item* arpeggioCommon = nullptr;
    const Item* arpeggioPart = nullptr;
    const Item* audition = nullptr;
    // The furthest end offset of the items seen. recallVoiceData leaves the data there, so a
    // following record can be read next.
    unsigned int end = 0;
};

// A missing item or a missing node counts as fitting, since there is nothing to compare. With a
// node of 40 bytes, a block of 36 fails when it is to be read and passes when it is skipped; one
// of 44 fails both ways.
bool fits(const Item* item, ModelSrv::ModelPart* node, bool read)
{
    if (item == nullptr || node == nullptr)
        return true;
    const unsigned int size = imageSize(*node);
    return read ? item->value == size : item->value <= size;
}

// Walks the record and checks it without touching a model, so that a recall can refuse a bad
// record before it has changed anything. The optional models may be null; their blocks then pass
// unchecked.
bool collectVoice(ContSrv::Data& data, VoiceParameterModel& voice, MultiParameterModel* multi,
                  ArpeggioParameterModel* arpeggio, unsigned short part, bool voiceState, VoiceItems& out)
{
    if (!Record::collect(data, Record::voiceLayout, out.items))
        return false;
    for (const Item& item : out.items)
    {
        using namespace Record::VoiceStep;
        switch (item.stepIndex)
        {
        case Common:
            out.common = &item;
            break;
        case Insertion:
            out.insertion = &item;
            break;
        case Reverb:
            out.reverb = &item;
            break;
        case Chorus:
            out.chorus = &item;
            break;
        case ElementCount:
            // For a count item the value is the number of elements, not a length. A record with
            // more elements than the model holds is refused here, before the elements are matched
            // by index.
            if (item.value > voice.elements.getElementCount())
                return false;
            break;
        case Elements:
            // The address stays valid because out.items is already complete when this loop starts.
            out.elements.push_back(&item);
            break;
        case PartEq:
            out.partEq = &item;
            break;
        case ArpeggioCommon:
            out.arpeggioCommon = &item;
            break;
        case ArpeggioPart:
            out.arpeggioPart = &item;
            break;
        case Audition:
            out.audition = &item;
            break;
        default:
            break;
        }
        // A count item is just its 4-byte word, while a block runs to the end of its image. A
        // count at offset 100 ends at 104; a block of 40 bytes whose image begins at 108 ends at
        // 148.
        out.end =
            std::max(out.end, item.step == Record::Step::Count ? item.start + 4 : item.image + item.value);
    }
    // The metronome has no multi part, so the pointer stays null and its part EQ block is accepted
    // at whatever length.
    MultiParameterModel::PartNode* multiPart =
        part < JobTools::MetronomePart ? Nodes::multiPart(multi, part) : nullptr;
    ArpeggioParameterModel::PartNode* arpeggioPart = Nodes::arpeggioPart(arpeggio, part);
    // Reverb and chorus are applied in voice state alone, so they need the exact size there; in
    // the other states a shorter block is enough. Part EQ and arpeggio get the loose test here and
    // the exact one further down.
    bool whole = fits(out.common, &voice.common, true) && fits(out.insertion, &voice.insertion, true) &&
                 fits(out.reverb, Nodes::multiReverb(multi), voiceState) &&
                 fits(out.chorus, Nodes::multiChorus(multi), voiceState) &&
                 fits(out.partEq, multiPart != nullptr ? &multiPart->eq : nullptr, false) &&
                 fits(out.arpeggioCommon, arpeggio != nullptr ? &arpeggio->common : nullptr, false) &&
                 fits(out.arpeggioPart, arpeggioPart, false) && fits(out.audition, &voice.audition, true);
    // Matches the n-th element block with the n-th element node and stops at the first one that
    // differs in size.
    for (std::size_t e = 0; whole && e < out.elements.size(); ++e)
        whole = fits(out.elements[e], voice.element(static_cast<unsigned short>(e)), true);
    // A block that is read after all (part EQ and arpeggio depend on the state at the time) must be whole
    // too.
    whole = whole &&
            (out.partEq == nullptr || multiPart == nullptr || out.partEq->value == imageSize(multiPart->eq));
    whole = whole && (out.arpeggioCommon == nullptr || arpeggio == nullptr ||
                      out.arpeggioCommon->value == imageSize(arpeggio->common));
    whole = whole && (out.arpeggioPart == nullptr || arpeggioPart == nullptr ||
                      out.arpeggioPart->value == imageSize(*arpeggioPart));
    return whole;
}

// Goes to the item's start rather than to its image, because the deserialize methods read the
// length word themselves through Record::take.
void seekTo(ContSrv::Data& data, const Item& item)
{
    (void)data.seek(item.start, 0);
}

// A block's length word alone; the position moves past the node's size. Bytes the data holds there stay; a
// region past its end is zero-filled.
void writeLengthOnly(ContSrv::Data& data, ModelSrv::ModelPart* node)
{
    // Without a node the length is 0, so the block consists of its length word alone.
    const unsigned int size = node != nullptr ? imageSize(*node) : 0;
    (void)data.write(size);
    // The offset has already moved past the length word. If it stands at 104 and the node takes 40
    // bytes, the next block begins at 144.
    const unsigned int target = data.getOffset() + size;
    // Offsets and the used size include the header, but resizePayload takes the payload size, so
    // the header is subtracted. Without the resize the seek below could aim past the end of the
    // data.
    if (target > data.getUsedSize())
        data.resizePayload(target - ContSrv::Data::HeaderSize);
    (void)data.seek(target, 0);
}

// Keeps the block sequence intact when a model is absent: an empty block takes the node's place,
// so the blocks after it are still found in their step.
void writeOrEmpty(ContSrv::Data& data, ModelSrv::ModelPart* node)
{
    unsigned int length = 0;
    if (node != nullptr)
        (void)Record::write(data, *node, length);
    else
        (void)Record::writeEmpty(data, length);
}

} // namespace voice_recall_base

// --- JobTools: the voice records of the recall ---

namespace voice_recall_base
{
// The voice of a part; 16 is the metronome, also on a temporary set whose voice map does not hold it.
VoiceParameterModel* voiceOfPart(CoreModel& core, unsigned short part)
{
    return part == JobTools::MetronomePart ? core.metronome() : core.voice(part);
}
} // namespace voice_recall_base
using CMA::VoiceLeaf::ArpeggioReflect;
using CMA::VoiceLeaf::GroupKeepArpeggio;
using CMA::VoiceLeaf::KeybankTotalCount;
using CMA::VoiceLeaf::NumberOfElement;
using CMA::VoiceLeaf::ParamWithVoice;
using CMA::VoiceLeaf::WaveNumber;
using CMA::VoiceLeaf::WaveSelect;
using voice_recall_base::collectVoice;
using voice_recall_base::seekTo;
using voice_recall_base::VoiceItems;
using voice_recall_base::voiceOfPart;
using voice_recall_base::writeLengthOnly;
using voice_recall_base::writeOrEmpty;

// Reads one insertion block at the current position of the data, which the caller has to set
// first. The generator is sent the insertion category after the node has been loaded, so it gets
// the new values.
unsigned int JobTools::deserializeDataToVoiceInsertionNode(ContSrv::Data* data, unsigned short part)
{
    VoiceParameterModel* voice = voiceOfPart(*coreModel_, part);
    if (data == nullptr || voice == nullptr)
        return JOB::Result_UnknownError;
    unsigned int image = 0;
    // take delivers the image offset and stores the length in the member recordLength_, which the
    // load below uses. If it fails, the node has not been changed.
    if (!Record::take(*data, image, recordLength_))
        return JOB::Result_OpenContentsError;
    (void)Nodes::loadVoiceInsertion(*data, image, recordLength_, voice->insertion);
    sendTools_->sendTgBulkCategoryInsertion(part);
    return JOB::Result_Success;
}

// Reads one element block at the current position. An element number the voice does not have ends
// in an unknown error before the data is touched.
unsigned int JobTools::deserializeDataToVoiceElementNode(ContSrv::Data* data, unsigned short part,
                                                         unsigned short element)
{
    VoiceParameterModel* voice = voiceOfPart(*coreModel_, part);
    VoiceParameterModel::ElementNode* node = voice != nullptr ? voice->element(element) : nullptr;
    if (data == nullptr || node == nullptr)
        return JOB::Result_UnknownError;
    unsigned int image = 0;
    if (!Record::take(*data, image, recordLength_))
        return JOB::Result_OpenContentsError;
    // Both switches are off just while the image is applied and come back on in reverse order.
    // There is no return between them; an added early exit would have to switch them on again.
    node->param8.changeCorrectType(false);
    enableWaveformChangeFromParamUpdate(part, element, false);
    Record::apply(*data, image, recordLength_, *node);
    enableWaveformChangeFromParamUpdate(part, element, true);
    node->param8.changeCorrectType(true);
    sendTools_->sendTgBulkCategoryVoice(part);
    return JOB::Result_Success;
}

// --- WaveformReflect ---

WaveformReflect::WaveformReflect(JobTools* tools, unsigned int type) : JobReceiver(tools, type) {}
WaveformReflect::~WaveformReflect() = default;

// Unpacks the event and passes it on. The buffer must hold part, element and number as 16-bit
// values and then the kind as a byte, in that order; a short buffer gives an argument error and
// reflects nothing.
unsigned int WaveformReflect::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint16_t part = 0;
    std::uint16_t element = 0;
    std::uint16_t number = 0;
    std::uint8_t kind = 0;
    if (!argument->readU16(part) || !argument->readU16(element) || !argument->readU16(number) ||
        !argument->readU8(kind))
        return JOB::Result_ArgumentError;
    reflectWaveform(number, kind, part, element);
    return JOB::Result_Success;
}

// Kind 1 is a user waveform looked up as a file, kind 0 a preset handed to the tool box. Other
// kinds do nothing.
void WaveformReflect::reflectWaveform(unsigned short number, unsigned char kind, unsigned short part,
                                      unsigned short element)
{
    if (jobTools == nullptr)
        return;
    if (kind == 1)
    {
        // If the user waveform cannot be opened or holds no data, the element is given a keybank
        // count of 0 instead of keeping the count of its former waveform.
        if (reflectUserWaveformFile(part, element, number) != JOB::Result_Success)
            setKeybankTotalCount(part, element, 0);
    }
    else if (kind == 0)
    {
        jobTools->storeTgPresetWaveform(part, element, number);
    }
}

// Selects part, element and keybank 0 in the waveform model and leaves them selected, so a caller
// that relied on an earlier selection has to select again.
void WaveformReflect::setKeybankTotalCount(unsigned short part, unsigned short element, unsigned int count)
{
    WaveParameterModel* wave = getWvfModel();
    if (wave == nullptr)
        return;
    (void)wave->setCurrentPart(part);
    (void)wave->setCurrentElement(element);
    (void)wave->setCurrentKeybank(0);
    // The waveform model is a window on the selected element.
    WaveParameterModel::PartNode::ElementNode* selected = wave->element(0, 0);
    if (selected == nullptr)
        return;
    // The count is cut to 16 bits, so 65536 would be stored as 0. The note pitch offset table is
    // set to 0 whatever the count is.
    Record::set(selected->common.param16, KeybankTotalCount, static_cast<unsigned short>(count), true);
    Record::set(selected->common.param16, VoiceLeaf::NotePitchOffsetTable, static_cast<unsigned short>(0),
                true);
}

unsigned int WaveformReflect::reflectUserWaveformFile(unsigned short, unsigned short, unsigned short number)
{
    if (jobTools == nullptr)
        return JOB::Result_OpenContentsError;
    ContSrv::WaveformFile* file = jobTools->openWaveformDataFile(number, ContSrv::OpenMode_Read);
    if (file == nullptr)
        return JOB::Result_OpenContentsError;
    ContSrv::WaveformData* data = jobTools->catchWaveformData(file);
    // Noted before the release, since the data pointer should not be relied on after it. The
    // release and the close run whether or not data was found.
    const bool found = data != nullptr;
    (void)jobTools->releaseWaveformData(file, data);
    jobTools->closeWaveformDataFile(file);
    return found ? JOB::Result_Success : JOB::Result_OpenContentsError;
}

// --- VoiceRecallBase ---

VoiceRecallBase::VoiceRecallBase(JobTools* tools, unsigned int type) : WaveformReflect(tools, type) {}
VoiceRecallBase::~VoiceRecallBase() = default;

// Checks the whole record first and then applies it block by block: common, insertion, elements,
// effects, arpeggio, audition. A refused record leaves the models as they were and the data at its
// starting position.
unsigned int VoiceRecallBase::recallVoiceData(ContSrv::Data* data, unsigned short part)
{
    VoiceParameterModel* voice = getVceModel(part);
    if (data == nullptr || voice == nullptr || jobTools == nullptr)
        return JOB::Result_UnknownError;
    MultiParameterModel* multi = getMltModel();
    ArpeggioParameterModel* arpeggio = getArpModel();
    // Read once, so the checks in collectVoice and the choice of blocks below go by the same
    // state.
    const bool voiceState = isStateVoice();
    VoiceItems record;
    const unsigned int start = data->getOffset();
    if (!collectVoice(*data, *voice, multi, arpeggio, part, voiceState, record))
    {
        (void)data->seek(start, 0);
        return JOB::Result_OpenContentsError;
    }

    CoreModel* core = jobTools->getCoreModel();
    // Opens a section that ends with the matching call before the success return. There is no
    // return in between, and a new one would have to reset the status too.
    jobTools->changeStatusSendTgiType(true);

    // Voice type changes are held off while the common image is written, and allowed again before
    // the bulk of the voice category is sent.
    core->enableVoiceTypeChange(false);
    Record::apply(*data, record.common->image, record.common->value, voice->common);
    core->enableVoiceTypeChange(true);
    jobTools->getSendTools()->sendTgBulkCategoryVoice(part);

    seekTo(*data, *record.insertion);
    (void)jobTools->deserializeDataToVoiceInsertionNode(data, part);
    // Runs over the elements of the record, not of the model. With 4 recorded elements, this loop
    // loads elements 0 to 3 and leaves higher ones alone.
    for (std::size_t e = 0; e < record.elements.size(); ++e)
    {
        seekTo(*data, *record.elements[e]);
        (void)jobTools->deserializeDataToVoiceElementNode(data, part, static_cast<unsigned short>(e));
    }
    (void)jobTools->storeTgBulkVoice(part, false);

    // In voice state the record also supplies the effects the voice shares with the multi model.
    // In other states these blocks are skipped, which is why collectVoice let them be shorter.
    if (voiceState)
    {
        seekTo(*data, *record.reverb);
        (void)jobTools->deserializeDataToMultiReverbNode(data, part);
        seekTo(*data, *record.chorus);
        (void)jobTools->deserializeDataToMultiChorusNode(data, part);
        // Reverb and chorus are loaded for the metronome as well, but it has no part EQ to load.
        if (part < JobTools::MetronomePart)
        {
            seekTo(*data, *record.partEq);
            (void)jobTools->deserializeDataToMultiPartEqNode(data, part);
        }
    }

    if (arpeggio != nullptr && jobTools->currentGroupId() != GroupKeepArpeggio)
    {
        ArpeggioParameterModel::PartNode* arpeggioPart = Nodes::arpeggioPart(arpeggio, part);
        // Voice state takes both arpeggio blocks. Performance, multi and demo take at most the
        // part block, and states outside these take neither.
        bool readCommon = false;
        bool readPart = false;
        if (voiceState)
        {
            readCommon = true;
            readPart = true;
        }
        else if (isStatePerformance() || isStateMulti() || isStateDemo())
        {
            MultiParameterModel::PartNode* node = Nodes::multiPart(multi, part);
            // The part's arpeggio follows the voice if the part's ParamWithVoice leaf is 1 and no
            // multi reflect is running.
            readPart = !jobTools->isStatusReflectMultiExecut() && node != nullptr &&
                       Record::get(node->param8, ParamWithVoice) == 1;
        }
        // The flag is 1 while the arpeggio blocks are applied and 0 afterwards. It is raised and
        // lowered even when neither block is read.
        Record::set(arpeggio->commonFlag.param8, ArpeggioReflect, static_cast<unsigned char>(1), false);
        if (readCommon)
            Record::apply(*data, record.arpeggioCommon->image, record.arpeggioCommon->value,
                          arpeggio->common);
        if (readPart && arpeggioPart != nullptr)
            Record::apply(*data, record.arpeggioPart->image, record.arpeggioPart->value, *arpeggioPart);
        Record::set(arpeggio->commonFlag.param8, ArpeggioReflect, static_cast<unsigned char>(0), false);
    }

    // A record without an audition block gets the default for the voice type. This comes after the
    // common block has been applied, so the type is asked of the recalled voice.
    if (record.audition != nullptr)
        Record::apply(*data, record.audition->image, record.audition->value, voice->audition);
    else
        voice->audition.initialize(voice->voiceType(), true);

    (void)data->seek(record.end, 0);
    jobTools->changeStatusSendTgiType(false);
    return JOB::Result_Success;
}

// The counterpart of recallVoiceData: writes the blocks from the current position on, in the order
// in which collectVoice lists them. Blocks that are not to be saved still get their length and
// space, so the layout is the same in every state.
void VoiceRecallBase::escapeVoiceData(ContSrv::Data* data, unsigned short part)
{
    VoiceParameterModel* voice = getVceModel(part);
    if (data == nullptr || voice == nullptr || jobTools == nullptr)
        return;
    MultiParameterModel* multi = getMltModel();
    ArpeggioParameterModel* arpeggio = getArpModel();
    const bool voiceState = isStateVoice();
    ContSrv::Data& block = *data;

    writeOrEmpty(block, &voice->common);
    writeOrEmpty(block, &voice->insertion);
    if (voiceState)
    {
        writeOrEmpty(block, Nodes::multiReverb(multi));
        writeOrEmpty(block, Nodes::multiChorus(multi));
    }
    else
    {
        writeLengthOnly(block, Nodes::multiReverb(multi));
        writeLengthOnly(block, Nodes::multiChorus(multi));
    }
    // The count goes ahead of the elements and is also the loop limit, so the number announced and
    // the number of blocks written agree.
    const unsigned short elements = Nodes::elementCount(*voice);
    (void)Record::writeCount(block, elements);
    for (unsigned short e = 0; e < elements; ++e)
        writeOrEmpty(block, voice->element(e));

    MultiParameterModel::PartNode* multiPart =
        part < JobTools::MetronomePart ? Nodes::multiPart(multi, part) : nullptr;
    ModelSrv::ModelPart* eq = multiPart != nullptr ? &multiPart->eq : nullptr;
    if (voiceState)
        writeOrEmpty(block, eq);
    else
        writeLengthOnly(block, eq);

    ModelSrv::ModelPart* arpeggioCommon = arpeggio != nullptr ? &arpeggio->common : nullptr;
    ModelSrv::ModelPart* arpeggioPart = Nodes::arpeggioPart(arpeggio, part);
    // Tested before the state, so under this group the arpeggio contents are left out even in
    // voice state, just as the recall then skips them.
    if (jobTools->currentGroupId() == GroupKeepArpeggio)
    {
        writeLengthOnly(block, arpeggioCommon);
        writeLengthOnly(block, arpeggioPart);
    }
    else if (voiceState)
    {
        writeOrEmpty(block, arpeggioCommon);
        writeOrEmpty(block, arpeggioPart);
    }
    else if (isStatePerformance() || isStateMulti() || isStateDemo())
    {
        // The common arpeggio is reserved by length and the part's own is saved whole.
        // ParamWithVoice is not asked here; the recall decides by it whether the saved part is
        // used.
        writeLengthOnly(block, arpeggioCommon);
        writeOrEmpty(block, arpeggioPart);
    }
    else
    {
        writeLengthOnly(block, arpeggioCommon);
        writeLengthOnly(block, arpeggioPart);
    }
    writeOrEmpty(block, &voice->audition);
}

// Fills out with the stored voice. If that fails and create is set, it builds an initial voice
// instead; without create the caller gets the open error.
unsigned int VoiceRecallBase::getVoiceData(unsigned int content, ContSrv::Data& out, bool create)
{
    if (jobTools == nullptr)
        return JOB::Result_UnknownError;
    unsigned int result = JOB::Result_OpenContentsError;
    if (ContSrv::DataFile* file =
            jobTools->openContentDataFile(ContSrv::ContType_Voice, content, ContSrv::OpenMode_Read))
    {
        ContSrv::Data* data = jobTools->catchContentData(file);
        // An empty payload counts as no stored voice, so it leads to the initial record just like
        // a file that cannot be opened.
        if (data != nullptr && data->payloadSize() > 0 && Block::copy(out, *data))
            result = JOB::Result_Success;
        (void)jobTools->releaseContentData(file, data);
        jobTools->closeContentDataFile(file);
    }
    if (result == JOB::Result_Success || !create)
        return result;

    // The initial record is serialized from temporary models, so the live ones stay untouched.
    // This method owns the set and destroys it after serializing. The voice is initialized by the
    // type that its content number implies.
    TemporaryCoreModel* initial = jobTools->createTemporaryModel();
    (void)jobTools->initTemporaryVoiceModel(initial, 0, traceVoiceType(content) == 0);
    (void)jobTools->initTemporaryMultiModel(initial, StmcSrv::StateTyp_GeneralVoice);
    (void)jobTools->initTemporaryArpeggioModel(initial, true, 0, true);
    // Drops whatever out held, including anything left by a copy that did not succeed.
    Block::clear(out);
    result = jobTools->serializeVoiceDataFromTemporaryModel(initial, &out, 0);
    jobTools->destroyTemporaryModel(initial);
    return result;
}

// The bank is bits 8 to 23 of the content number. 0x3F203F gives bank 0x3F20 and type 1; 0x00007F
// gives bank 0 and type 0.
unsigned char VoiceRecallBase::traceVoiceType(unsigned int content)
{
    const unsigned int bank = (content >> 8) & 0xFFFF;
    return bank == 0x7F00 || bank == 0x3F20 || bank == 0x3F28 ? 1 : 0;
}

void VoiceRecallBase::reflectWaveformFiles(unsigned short part)
{
    VoiceParameterModel* voice = getVceModel(part);
    if (voice == nullptr)
        return;
    // The stored element count is limited to what the model holds: a leaf value of 10 on a voice
    // with 8 elements gives 8 rounds.
    const unsigned short count =
        std::min<unsigned short>(Record::get(voice->common.param8, NumberOfElement), voice->getElementSum());
    for (unsigned short e = 0; e < count; ++e)
    {
        VoiceParameterModel::ElementNode* element = voice->element(e);
        if (element == nullptr)
            break;
        // Selects the source of the waveform, while the 16-bit leaf below gives its number;
        // reflectWaveform needs the two together.
        const unsigned char kind = Record::get(element->param8, WaveSelect);
        const unsigned short number = Record::get(element->param16, WaveNumber);
        reflectWaveform(number, kind, part, e);
    }
}

} // namespace CMA
