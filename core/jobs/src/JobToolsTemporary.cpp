// Temporary models: creating and initialising them, and moving whole multi, voice, master and remote blocks
// between them and content data.
#include <cstring>

#include "cma/AdditionalModel.h"
#include "contsrv/Constants.h"
#include "contsrv/DataFile.h"
#include "contsrv/File.h"
#include "contsrv/Result.h"
#include "contsrv/Work.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/JobToolsNodes.h"
#include "jobs/NodeRecord.h"
#include "jobs/TemporaryCoreModel.h"
#include "message/JobResult.h"
#include "stmcsrv/StateTypes.h"

namespace CMA
{

namespace job_tools_temporary
{

// Builds temporary parameter models sized after the live core model, initialises their sections,
// and turns them into content blocks and back. Writing puts out records in a fixed order, with a
// count word ahead of each repeated group's first use, then moves the block to just behind its
// header. Reading first collects a block's records against a layout and touches the model only if
// that succeeds. Storing serialises into a local block, replaces the content file's payload, and
// sets the content's name only once the data is stored. The record functions share recordLength_,
// so it changes with the records being handled.
constexpr unsigned short partInsertionSwitchLeaf = 54;
constexpr unsigned short audioInputInsertionSwitchLeaf = 7;
// The same index selects the switch in the arpeggio common and in the arpeggio parts.
constexpr unsigned short arpeggioSwitchLeaf = 0;
constexpr unsigned short arpeggioReflectFlag = 0;
// In the Performance state parts 0 to 3 keep the insertion switch their initialisation gave them,
// and clearing starts at part 4.
constexpr unsigned short firstPerformancePartOff = 4;
// Both category indexes are used on the param8 of the multi common and of the voice common alike.
constexpr unsigned short categoryMainLeaf = 0;
constexpr unsigned short categorySubLeaf = 1;

// Reads a text leaf into a buffer of the leaf's own size. The result of the read is not looked at:
// if nothing is written, the zeroed buffer gives an empty string.
template <unsigned int N> std::string textOf(ModelSrv::ModelLeafString<N>& leaf)
{
    char text[N] = {};
    (void)leaf.getFromServer(text, ModelSrv::ModelPartIndex_All, leaf.getRoot(), false);
    // Forces an end even when the text fills the buffer. With N = 21 the result holds at most 20
    // characters.
    text[N - 1] = '\0';
    return text;
}

// The arpeggio model takes a common record as a reflect while its "Reflect" flag is 1.
void loadArpeggioCommon(ContSrv::Data& data, const Record::Item& item, ArpeggioParameterModel& arpeggio)
{
    // The flag has to be up before the record is applied, because the model looks at it while
    // taking the record.
    Record::set(arpeggio.commonFlag.param8, arpeggioReflectFlag, static_cast<unsigned char>(1), false);
    Record::apply(data, item.image, item.value, arpeggio.common);
    // Lowered again at once, so that later changes to the arpeggio common are not taken as a
    // reflect too.
    Record::set(arpeggio.commonFlag.param8, arpeggioReflectFlag, static_cast<unsigned char>(0), false);
}

// Maps a part number to its voice: numbers below MetronomePart go to the voice parts,
// MetronomePart itself to the metronome, and anything higher gives null. Callers use that one null
// to reject both a missing model and a part out of range.
VoiceParameterModel* temporaryVoice(TemporaryCoreModel* model, unsigned short part)
{
    if (model == nullptr)
        return nullptr;
    if (part < JobTools::MetronomePart)
        return model->voice(part);
    return part == JobTools::MetronomePart ? model->metronome() : nullptr;
}

// Initialises a temporary model when there is one, and hands it back.
template <class Model, class... Args> Model* initialized(Model* model, Args... args)
{
    if (model != nullptr)
        model->initialize(args...);
    // Null passes straight through, so a caller can chain a getter and an initialiser without
    // testing the model in between.
    return model;
}

// Hands the records of a multi block to `record` (a node), `count` (the part count word) and `empty` (an
// empty record for a missing node), in block order. A block names no more parts than the models have.
template <class OnRecord, class OnCount, class OnEmpty>
void writeMultiRecords(TemporaryCoreModel& model, unsigned int partCount, OnRecord&& record, OnCount&& count,
                       OnEmpty&& empty)
{
    MultiParameterModel* multi = model.multi();
    ArpeggioParameterModel* arpeggio = model.arpeggio();
    // The clamp comes before anything is written, so the count word and both part loops agree.
    // Asked for 32 parts on a model with 16, the block says 16 and holds 16 parts and 16 arpeggio
    // parts.
    partCount = std::min<unsigned int>(partCount, multi->getPartSum());
    record(multi->common);
    record(multi->reverb);
    record(multi->chorus);
    record(multi->adInsertion);
    record(multi->masterEq);
    record(multi->masterEffect);
    // A reader needs this number before the part records. It also covers the arpeggio parts
    // further down, which have no count word of their own.
    count(partCount);
    for (unsigned int part = 0; part < partCount; ++part)
        record(*multi->part(static_cast<unsigned short>(part)));
    // Both audio inputs take a place in the block whether or not the model has them. The reader
    // tells them apart by position, so leaving one out would shift every record behind it.
    for (unsigned short input = 0; input < 2; ++input)
    {
        if (ModelSrv::ModelPart* node = Nodes::audioInputPart(multi, input))
            record(*node);
        else
            empty();
    }
    record(arpeggio->common);
    for (unsigned int part = 0; part < partCount; ++part)
    {
        // The arpeggio may have fewer parts than the multi; the empty record keeps the number of
        // records equal to the count word.
        if (ModelSrv::ModelPart* node = Nodes::arpeggioPart(arpeggio, part))
            record(*node);
        else
            empty();
    }
}

// Writes the record of a node that may be missing; an empty record stands in for a missing one.
void writeOrEmpty(ContSrv::Data& block, ModelSrv::ModelPart* node, unsigned int& length)
{
    // Either branch puts out one record, so the records that follow keep their positions in the
    // layout.
    if (node != nullptr)
        (void)Record::write(block, *node, length);
    else
        (void)Record::writeEmpty(block, length);
}

// Gives writeList and readList a plain function to pass as their child argument, so that both walk
// the zones the same way.
ModelSrv::ModelPart& masterZone(MasterParameterModel& master, unsigned short zone)
{
    return master.zoneNode(zone);
}

// Plays the same role for the remote model's controllers as masterZone does for zones.
ModelSrv::ModelPart& remoteController(RemoteParameterModel& remote, unsigned short controller)
{
    return remote.controller(controller);
}

} // namespace job_tools_temporary
using job_tools_temporary::arpeggioSwitchLeaf;
using job_tools_temporary::audioInputInsertionSwitchLeaf;
using job_tools_temporary::firstPerformancePartOff;
using job_tools_temporary::initialized;
using job_tools_temporary::partInsertionSwitchLeaf;
using job_tools_temporary::temporaryVoice;
using job_tools_temporary::writeOrEmpty;

// --- temporary models ---

TemporaryCoreModel* JobTools::createTemporaryModel()
{
    // Value-initialised, so a field not assigned below starts at zero instead of holding an
    // undefined value.
    CoreModelSpec spec{};
    // Most counts are taken from the live model, so that part, zone and controller numbers valid
    // there also exist in the temporary one.
    MultiParameterModel* multi = coreModel_->multi();
    spec.multi = {multi->getPartSum(), multi->getAudioInputPartSum(),
                  multi->getAudioInputInsertionBlockSum()};
    VoiceParameterModelMap* voices = coreModel_->voice();
    spec.voice = {voices->getPartSum(), voices->getInsBlockSum(), voices->getElementSum()};
    // The metronome's counts are fixed here and do not follow the live model.
    spec.metronome = {1, 2, 1};
    WaveParameterModel* waveform = coreModel_->waveform();
    spec.waveform = {waveform->getPartSum(), waveform->getElementSum(), waveform->getKeybankSum()};
    SystemParameterModel* system = coreModel_->system();
    spec.system = {1, system->getAudioInputPartSum(), 2, system->getMicroTuningSum(), 1};
    spec.master = {coreModel_->master()->getZoneSum()};
    spec.remote = {coreModel_->remote()->getControllerSum()};
    spec.serveInProcess = 0;
    // The caller owns the result and gives it back through destroyTemporaryModel.
    return new TemporaryCoreModel(manager_, spec);
}

// Ends the ownership handed out by createTemporaryModel. A null model is allowed, since delete
// ignores it.
void JobTools::destroyTemporaryModel(TemporaryCoreModel* model)
{
    delete model;
}

// Like the other section getters below, turns a missing model into a missing section. The
// initialisers build on this and return null in that case.
MultiParameterModel* JobTools::getTemporaryMultiModel(TemporaryCoreModel* model)
{
    return model != nullptr ? model->multi() : nullptr;
}
VoiceParameterModelMap* JobTools::getTemporaryVoiceModels(TemporaryCoreModel* model)
{
    return model != nullptr ? model->voice() : nullptr;
}
// Follows temporaryVoice's part rule, so MetronomePart returns the metronome here as well and a
// higher number returns null.
VoiceParameterModel* JobTools::getTemporaryVoiceModel(TemporaryCoreModel* model, unsigned short part)
{
    return temporaryVoice(model, part);
}
VoiceParameterModel* JobTools::getTemporaryMetronomeModel(TemporaryCoreModel* model)
{
    return model != nullptr ? model->metronome() : nullptr;
}
WaveParameterModel* JobTools::getTemporaryWaveformModel(TemporaryCoreModel* model)
{
    return model != nullptr ? model->waveform() : nullptr;
}
ArpeggioParameterModel* JobTools::getTemporaryArpeggioModel(TemporaryCoreModel* model)
{
    return model != nullptr ? model->arpeggio() : nullptr;
}
SystemParameterModel* JobTools::getTemporarySystemModel(TemporaryCoreModel* model)
{
    return model != nullptr ? model->system() : nullptr;
}
MasterParameterModel* JobTools::getTemporaryMasterModel(TemporaryCoreModel* model)
{
    return model != nullptr ? model->master() : nullptr;
}
RemoteParameterModel* JobTools::getTemporaryRemoteModel(TemporaryCoreModel* model)
{
    return model != nullptr ? model->remote() : nullptr;
}

// --- initialisers ---

MultiParameterModel* JobTools::initTemporaryMultiModel(TemporaryCoreModel* model, unsigned int state)
{
    MultiParameterModel* multi = getTemporaryMultiModel(model);
    if (multi == nullptr)
        return nullptr;
    // The whole multi is initialised first; the state only adjusts insertion switches afterwards.
    // In the other order the initialisation would overwrite them.
    multi->initialize(true);
    // First part whose insertion switch is cleared. Voice starts at 1 and so spares part 0,
    // Performance starts at 4 and spares parts 0 to 3, and any other state returns with the plain
    // initial values.
    unsigned short first = 0;
    if (state == StmcSrv::StateTyp_GeneralVoice)
        first = 1;
    else if (state == StmcSrv::StateTyp_GeneralPerformance)
        first = firstPerformancePartOff;
    else
        return multi;
    // The parts go off first: the audio input's switch counts against the same limit of switches that are on.
    for (unsigned short part = first; part < multi->getPartSum(); ++part)
        Record::set(multi->part(part)->param8, partInsertionSwitchLeaf, static_cast<unsigned char>(0), false);
    // Only the first audio input is switched on; the second keeps its initial value. A model
    // without that input is left as it is.
    if (MultiParameterModel::AudioInputPartNode* input = Nodes::audioInputPart(multi, 0))
        Record::set(input->param8, audioInputInsertionSwitchLeaf, static_cast<unsigned char>(1), false);
    return multi;
}

// Initialises one voice part; normal selects the argument 0, anything else 1. The return value is
// null only when temporaryVoice finds no voice for the part.
VoiceParameterModel* JobTools::initTemporaryVoiceModel(TemporaryCoreModel* model, unsigned short part,
                                                       bool normal)
{
    VoiceParameterModel* voice = temporaryVoice(model, part);
    // The metronome is returned but not initialised here, since initTemporaryMetronomeModel does
    // that with its own call.
    if (voice != nullptr && part < MetronomePart)
        voice->initialize(normal ? 0 : 1);
    return voice;
}

VoiceParameterModelMap* JobTools::initTemporaryVoiceModels(TemporaryCoreModel* model)
{
    return initialized(getTemporaryVoiceModels(model));
}

VoiceParameterModel* JobTools::initTemporaryMetronomeModel(TemporaryCoreModel* model)
{
    // Passes the same 0 that a normal voice part gets in initTemporaryVoiceModel.
    return initialized(getTemporaryMetronomeModel(model), 0);
}

WaveParameterModel* JobTools::initTemporaryWaveformModel(TemporaryCoreModel* model)
{
    return initialized(getTemporaryWaveformModel(model));
}

ArpeggioParameterModel* JobTools::initTemporaryArpeggioModel(TemporaryCoreModel* model)
{
    return initialized(getTemporaryArpeggioModel(model), false, false, false);
}

// With single set, prepares the arpeggio for one part: the common is reset, all part switches go
// off, the chosen part is initialised and the common switch goes on. Without single, part and
// normal are ignored and the whole arpeggio is initialised.
ArpeggioParameterModel* JobTools::initTemporaryArpeggioModel(TemporaryCoreModel* model, bool single,
                                                             unsigned short part, bool normal)
{
    if (!single)
        return initTemporaryArpeggioModel(model);
    ArpeggioParameterModel* arpeggio = getTemporaryArpeggioModel(model);
    if (arpeggio == nullptr)
        return nullptr;
    arpeggio->common.initialize(false);
    // Clears the switches before the chosen part is initialised; done afterwards, this loop would
    // wipe whatever switch value that initialisation sets. Apart from the switch, the other parts
    // keep their settings.
    for (unsigned short p = 0; p < ArpeggioParameterModel::partSum; ++p)
        Record::set(arpeggio->part(p).param8, arpeggioSwitchLeaf, static_cast<unsigned char>(0), false);
    // If there is no node for the part number, the part switches all stay off, while the common
    // switch is still set below.
    if (ArpeggioParameterModel::PartNode* node = Nodes::arpeggioPart(arpeggio, part))
        node->initialize(normal ? 0 : 1, false);
    // Has to come after the common's own initialisation, which could otherwise overwrite the
    // switch.
    Record::set(arpeggio->common.param8, arpeggioSwitchLeaf, static_cast<unsigned char>(1), false);
    return arpeggio;
}

SystemParameterModel* JobTools::initTemporarySystemModel(TemporaryCoreModel* model)
{
    return initialized(getTemporarySystemModel(model), false);
}

MasterParameterModel* JobTools::initTemporaryMasterModel(TemporaryCoreModel* model)
{
    return initialized(getTemporaryMasterModel(model), false);
}

RemoteParameterModel* JobTools::initTemporaryRemoteModel(TemporaryCoreModel* model)
{
    return initialized(getTemporaryRemoteModel(model), false);
}

// --- writing blocks ---

unsigned int JobTools::serializeMultiDataFromTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data,
                                                            unsigned int partCount)
{
    if (model == nullptr || data == nullptr)
        return JOB::Result_UnknownError;
    ContSrv::Data& block = *data;
    // Writing starts at the block's current position, so the caller hands over a block already
    // placed where its records begin. The seek afterwards leaves it at the first record, ready for
    // reading.
    job_tools_temporary::writeMultiRecords(
        *model, partCount,
        [&](ModelSrv::ModelPart& node) { (void)Record::write(block, node, recordLength_); },
        [&](unsigned int count) { (void)Record::writeCount(block, count); },
        [&] { (void)Record::writeEmpty(block, recordLength_); });
    (void)block.seek(ContSrv::Data::HeaderSize, 0);
    return JOB::Result_Success;
}

// Writes the multi block of a freshly initialised model without building that model each time. The
// first call for a state kind and part count records the block's pieces in initialMultiBlocks_;
// later calls replay them.
unsigned int JobTools::writeInitialMultiData(ContSrv::Data* data, unsigned int state, unsigned int partCount)
{
    if (data == nullptr)
        return JOB::Result_UnknownError;
    // initTemporaryMultiModel tells Voice and Performance apart from every other state.
    unsigned short kind = 0;
    if (state == StmcSrv::StateTyp_GeneralVoice)
        kind = 1;
    else if (state == StmcSrv::StateTyp_GeneralPerformance)
        kind = 2;
    // The key holds the part count as requested, before writeMultiRecords clamps it. On a model
    // with 16 parts, requests for 16 and 32 therefore make two entries with the same records.
    const auto key = std::make_pair(kind, partCount);
    auto kept = initialMultiBlocks_.find(key);
    if (kept == initialMultiBlocks_.end())
    {
        std::vector<KeptRecord> records;
        // Needed only to take the images, and destroyed before this branch ends, so the kept
        // records must own copies of their bytes.
        TemporaryCoreModel* initial = createTemporaryModel();
        (void)initTemporaryMultiModel(initial, state);
        (void)initTemporaryArpeggioModel(initial);
        // Goes through the same walk as serializeMultiDataFromTemporaryModel, with callbacks that
        // keep records instead of writing them. A change to the record order therefore reaches
        // both paths.
        job_tools_temporary::writeMultiRecords(
            *initial, partCount,
            [&](ModelSrv::ModelPart& node)
            {
                KeptRecord record;
                unsigned int length = 0;
                void* image = node.createMemoryImage(length, nullptr, ModelSrv::ModelPartIndex_All);
                // The word is what gets written ahead of the image: the image length for a node,
                // the part count for a count record and 0 for an empty one.
                record.word = length;
                // A node without an image still keeps its place and its length word; the kind
                // tells the replay that no bytes follow.
                record.kind = image != nullptr ? KeptRecord::Node : KeptRecord::NodeNoImage;
                if (image != nullptr)
                    record.image.assign(static_cast<const unsigned char*>(image),
                                        static_cast<const unsigned char*>(image) + length);
                // The image belongs to this callback once created, and can go now because its
                // bytes have been copied into the record.
                ModelSrv::ModelPart::destroyMemoryImage(image);
                records.push_back(std::move(record));
            },
            [&](unsigned int count) {
                records.push_back(KeptRecord{KeptRecord::Count, count, {}});
            },
            [&] {
                records.push_back(KeptRecord{KeptRecord::Empty, 0, {}});
            });
        destroyTemporaryModel(initial);
        // The entry stays for later calls with the same key; emplace returns its iterator, which
        // the replay below uses.
        kept = initialMultiBlocks_.emplace(key, std::move(records)).first;
    }
    // The same writes, in the same order, as Record::write, writeCount and writeEmpty make.
    ContSrv::Data& block = *data;
    for (const KeptRecord& record : kept->second)
    {
        const unsigned int written = block.write(record.word);
        // A count word has no image behind it and, unlike the other kinds, leaves recordLength_
        // alone.
        if (record.kind == KeptRecord::Count)
            continue;
        recordLength_ = record.word;
        // The image follows only if its length word was written, so a block never gets bytes
        // without a length in front of them.
        if (written == 1 && record.kind == KeptRecord::Node && record.word > 0)
            (void)block.write(record.image.data(), record.word);
    }
    (void)block.seek(ContSrv::Data::HeaderSize, 0);
    return JOB::Result_Success;
}

// Gathers everything one voice needs into a single block: its own nodes, the shared effects, the
// part's EQ and the arpeggio. The order has to match Record::voiceLayout, which
// deserializeVoiceDataToTemporaryModel reads by.
unsigned int JobTools::serializeVoiceDataFromTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data,
                                                            unsigned short part)
{
    VoiceParameterModel* voice = temporaryVoice(model, part);
    if (voice == nullptr || data == nullptr)
        return JOB::Result_UnknownError;
    // Reverb, chorus and part EQ are taken from the multi section of the same temporary model, so
    // that section must be set up before a voice is written.
    MultiParameterModel* multi = model->multi();
    ArpeggioParameterModel* arpeggio = model->arpeggio();
    ContSrv::Data& block = *data;
    (void)Record::write(block, voice->common, recordLength_);
    (void)Record::write(block, voice->insertion, recordLength_);
    (void)Record::write(block, multi->reverb, recordLength_);
    (void)Record::write(block, multi->chorus, recordLength_);
    // One count serves both the count word and the loop, so the word always matches the number of
    // element records behind it.
    const unsigned short elements = Nodes::elementCount(*voice);
    (void)Record::writeCount(block, elements);
    for (unsigned short element = 0; element < elements; ++element)
        (void)Record::write(block, *voice->element(element), recordLength_);
    // The metronome has no multi part and no arpeggio part: empty records stand in their places.
    if (MultiParameterModel::PartNode* node = Nodes::multiPart(multi, part);
        node != nullptr && part < MetronomePart)
        (void)Record::write(block, node->eq, recordLength_);
    else
        (void)Record::writeEmpty(block, recordLength_);
    (void)Record::write(block, arpeggio->common, recordLength_);
    writeOrEmpty(block, Nodes::arpeggioPart(arpeggio, part), recordLength_);
    (void)Record::write(block, voice->audition, recordLength_);
    (void)block.seek(ContSrv::Data::HeaderSize, 0);
    return JOB::Result_Success;
}

namespace job_tools_temporary
{

// Writes the shape shared by master and remote blocks: the common record, a count word, then one
// record per child. With 8 zones that makes the common, the word 8 and 8 zone records. The child
// argument turns an index into its node.
template <class Model, class Child>
void writeList(ContSrv::Data& block, ModelSrv::ModelPart& common, unsigned short count, Model& model,
               Child child, unsigned int& length)
{
    (void)Record::write(block, common, length);
    (void)Record::writeCount(block, count);
    for (unsigned short i = 0; i < count; ++i)
        (void)Record::write(block, child(model, i), length);
    (void)block.seek(ContSrv::Data::HeaderSize, 0);
}

} // namespace job_tools_temporary
using job_tools_temporary::loadArpeggioCommon;
using job_tools_temporary::masterZone;
using job_tools_temporary::remoteController;
using job_tools_temporary::temporaryVoice;
using job_tools_temporary::writeList;

unsigned int JobTools::serializeMasterDataFromTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data)
{
    if (model == nullptr || data == nullptr)
        return JOB::Result_UnknownError;
    MasterParameterModel* master = model->master();
    // The count comes from the model, so the block holds all its zones; the same goes for the
    // controllers of a remote block.
    writeList(*data, master->common, master->getZoneSum(), *master, masterZone, recordLength_);
    return JOB::Result_Success;
}

unsigned int JobTools::serializeRemoteDataFromTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data)
{
    if (model == nullptr || data == nullptr)
        return JOB::Result_UnknownError;
    RemoteParameterModel* remote = model->remote();
    writeList(*data, remote->common, remote->getControllerSum(), *remote, remoteController, recordLength_);
    return JOB::Result_Success;
}

// --- reading blocks ---

unsigned int JobTools::deserializeMultiDataToTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data,
                                                            unsigned int& partCount)
{
    if (model == nullptr || data == nullptr)
        return JOB::Result_UnknownError;
    std::vector<Record::Item> items;
    // Collecting comes before the first change, so a block that does not match the layout leaves
    // both the model and partCount as they were.
    if (!Record::collect(*data, Record::multiLayout, items))
        return JOB::Result_OpenContentsError;
    MultiParameterModel* multi = model->multi();
    ArpeggioParameterModel* arpeggio = model->arpeggio();
    unsigned int loaded = 0;
    for (const Record::Item& item : items)
    {
        recordLength_ = item.value;
        using namespace Record::MultiStep;
        // The step index is the record's place in the layout, and item.repetition counts within a
        // repeated step.
        switch (item.stepIndex)
        {
        case Common:
            Record::apply(*data, item.image, item.value, multi->common);
            break;
        case Reverb:
            (void)Nodes::loadEffect(*data, item.image, item.value, &multi->reverb);
            break;
        case Chorus:
            (void)Nodes::loadEffect(*data, item.image, item.value, &multi->chorus);
            break;
        case Insertion:
            (void)Nodes::loadInsertion(*data, item.image, item.value, &multi->adInsertion);
            break;
        case MasterEq:
            (void)Nodes::loadMasterEq(*data, item.image, item.value, &multi->masterEq);
            break;
        case MasterEffect:
            (void)Nodes::loadEffect(*data, item.image, item.value, &multi->masterEffect);
            break;
        case PartCount:
            // Capped to the parts the model has. A block with 32 parts read into a model with 16
            // gives loaded = 16, and repetitions 16 to 31 are passed over. Until this step has
            // run, loaded is 0 and no part would be taken, so the count must precede the parts.
            loaded = std::min<unsigned int>(item.value, multi->getPartSum());
            break;
        case Parts:
            if (item.repetition < loaded)
                (void)Nodes::loadPlain(*data, item.image, item.value,
                                       Nodes::multiPart(multi, item.repetition));
            break;
        // Both inputs share one branch: subtracting AudioInputPart0 gives the input number, which
        // relies on the two steps being neighbours.
        case AudioInputPart0:
        case AudioInputPart1:
            (void)Nodes::loadPlain(*data, item.image, item.value,
                                   Nodes::audioInputPart(multi, item.stepIndex - AudioInputPart0));
            break;
        case ArpeggioCommon:
            loadArpeggioCommon(*data, item, *arpeggio);
            break;
        case ArpeggioParts:
            // The arpeggio parts have no count of their own in the block and are limited by the
            // multi's part count.
            if (item.repetition < loaded)
                (void)Nodes::loadPlain(*data, item.image, item.value,
                                       Nodes::arpeggioPart(arpeggio, item.repetition));
            break;
        default:
            break;
        }
    }
    // Reports the number of parts taken over, after the cap; it is set only on success.
    partCount = loaded;
    return JOB::Result_Success;
}

unsigned int JobTools::deserializeVoiceDataToTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data,
                                                            unsigned short part)
{
    VoiceParameterModel* voice = temporaryVoice(model, part);
    if (voice == nullptr || data == nullptr)
        return JOB::Result_UnknownError;
    std::vector<Record::Item> items;
    if (!Record::collect(*data, Record::voiceLayout, items))
        return JOB::Result_OpenContentsError;
    MultiParameterModel* multi = model->multi();
    ArpeggioParameterModel* arpeggio = model->arpeggio();
    // The metronome's block has the same layout as a voice part's, but its part EQ and arpeggio
    // part records are placeholders and must not be loaded.
    const bool metronome = part == MetronomePart;
    // Stays false when no audition record turns up. The initial values are then set after the
    // loop, because they depend on the voice type, which the common record may change.
    bool audition = false;
    for (const Record::Item& item : items)
    {
        recordLength_ = item.value;
        using namespace Record::VoiceStep;
        switch (item.stepIndex)
        {
        case Common:
            // The image's type would otherwise reset the element count the image itself carries.
            model->enableVoiceTypeChange(false);
            // This correction is switched on the live core model, while the type change is
            // switched on the temporary one. Both are turned back on right after the record, in
            // reverse order, so that they stay off for this one image only.
            coreModel_->enableVoiceCommonParamCorrect(false);
            Record::apply(*data, item.image, item.value, voice->common);
            coreModel_->enableVoiceCommonParamCorrect(true);
            model->enableVoiceTypeChange(true);
            break;
        case Insertion:
            (void)Nodes::loadVoiceInsertion(*data, item.image, item.value, voice->insertion);
            break;
        case Reverb:
            (void)Nodes::loadEffect(*data, item.image, item.value, &multi->reverb);
            break;
        case Chorus:
            (void)Nodes::loadEffect(*data, item.image, item.value, &multi->chorus);
            break;
        // Relies on the common record having been applied, since that sets the element count
        // tested here. With a count of 4, repetitions 0 to 3 get their element and repetition 4
        // gets null.
        case Elements:
            (void)Nodes::loadElement(*data, item.image, item.value,
                                     item.repetition < voice->elements.getElementCount()
                                         ? voice->element(static_cast<unsigned short>(item.repetition))
                                         : nullptr);
            break;
        case PartEq:
            if (!metronome)
            {
                // The EQ belongs to the multi part with the voice's own part number; a missing
                // part is passed on as null.
                MultiParameterModel::PartNode* node = Nodes::multiPart(multi, part);
                (void)Nodes::loadPlain(*data, item.image, item.value, node != nullptr ? &node->eq : nullptr);
            }
            break;
        case ArpeggioCommon:
            loadArpeggioCommon(*data, item, *arpeggio);
            break;
        case ArpeggioPart:
            if (!metronome)
                (void)Nodes::loadPlain(*data, item.image, item.value, Nodes::arpeggioPart(arpeggio, part));
            break;
        case Audition:
            Record::apply(*data, item.image, item.value, voice->audition);
            audition = true;
            break;
        default:
            break;
        }
    }
    // A block that ends after its arpeggio part leaves the audition at its initial values.
    if (!audition)
        voice->audition.initialize(voice->voiceType(), true);
    return JOB::Result_Success;
}

namespace job_tools_temporary
{

// Counterpart of writeList for master and remote blocks. The common and the children are applied
// in block order, and length ends up with the value of the last item.
template <class Model, class Child>
unsigned int readList(ContSrv::Data& data, ModelSrv::ModelPart& common, unsigned short modelCount,
                      Model& model, Child child, unsigned int& length)
{
    std::vector<Record::Item> items;
    if (!Record::collect(data, Record::listLayout, items))
        return JOB::Result_OpenContentsError;
    for (const Record::Item& item : items)
    {
        length = item.value;
        // Items of other steps, such as the count word, change only length. Children beyond the
        // model are dropped: with 8 zones in the model and 10 in the block, repetitions 8 and 9
        // are ignored.
        if (item.step == Record::Step::Record)
            Record::apply(data, item.image, item.value, common);
        else if (item.step == Record::Step::Repeated && item.repetition < modelCount)
            Record::apply(data, item.image, item.value,
                          child(model, static_cast<unsigned short>(item.repetition)));
    }
    // A block with fewer children than the model also succeeds; the remaining children keep the
    // values they had before.
    return JOB::Result_Success;
}

} // namespace job_tools_temporary
using job_tools_temporary::masterZone;
using job_tools_temporary::readList;
using job_tools_temporary::remoteController;
using job_tools_temporary::temporaryVoice;

unsigned int JobTools::deserializeMasterDataToTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data)
{
    if (model == nullptr || data == nullptr)
        return JOB::Result_UnknownError;
    MasterParameterModel* master = model->master();
    return readList(*data, master->common, master->getZoneSum(), *master, masterZone, recordLength_);
}

unsigned int JobTools::deserializeRemoteDataToTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data)
{
    if (model == nullptr || data == nullptr)
        return JOB::Result_UnknownError;
    RemoteParameterModel* remote = model->remote();
    return readList(*data, remote->common, remote->getControllerSum(), *remote, remoteController,
                    recordLength_);
}

// --- storing as content ---

unsigned int JobTools::storeBlock(ContSrv::_ContType type, unsigned int number, const ContSrv::Data& block)
{
    // The file is opened without emptying it; its content is replaced whole when the block is given back.
    ContSrv::DataFile* file = openContentDataFile(type, number, ContSrv::OpenMode_ReadWrite);
    if (file == nullptr)
        return JOB::Result_OpenContentsError;
    // The created flag and the path are taken now, since the file object is no longer used after
    // it is closed and the removal below needs both.
    const bool created = file->isCreated();
    const std::string path = file->getPath();
    ContSrv::Data* data = catchContentData(file);
    if (data == nullptr)
    {
        // The file is closed before it is removed, so that no open handle remains on it.
        closeContentDataFile(file);
        // A file made by this open and never filled does not stay behind as an empty content.
        if (created)
            (void)ContSrv::File::remove(path.c_str());
        return JOB::Result_OpenContentsError;
    }
    // Drops the old payload first; otherwise a shorter block would leave the tail of the old
    // content behind the new one.
    data->resizePayload(0);
    (void)data->seekPayload(0);
    // An empty payload counts as written without a call to write; otherwise the full size has to
    // go in.
    const bool written = block.payloadSize() == 0 ||
                         data->write(block.payloadBytes(), block.payloadSize()) == block.payloadSize();
    // The data is given back before the file is closed and also after a short write, so neither
    // stays held whatever the outcome.
    const unsigned int released = releaseContentData(file, data);
    closeContentDataFile(file);
    // Success needs both a complete write and a successful release, because the content is
    // replaced only when the data is given back.
    return written && released == ContSrv::ContRes_Success ? JOB::Result_Success
                                                           : JOB::Result_OpenContentsError;
}

unsigned int JobTools::storeMultiFromTemporaryModel(TemporaryCoreModel* model, ContSrv::_ContType type,
                                                    unsigned int number, unsigned int partCount)
{
    if (model == nullptr)
        return JOB::Result_UnknownError;
    // The block is built in memory first, so the content file is opened only once there is
    // something to put in it.
    Block::Local local;
    (void)serializeMultiDataFromTemporaryModel(model, &local.data, partCount);
    const unsigned int result = storeBlock(type, number, local.data);
    if (result != JOB::Result_Success)
        return result;
    // Only a performance gets its name and categories set here; for other types only the block is
    // stored.
    if (type == ContSrv::ContType_Performance)
    {
        MultiParameterModel* multi = model->multi();
        const std::string name = job_tools_temporary::textOf(multi->common.name);
        (void)setPerformanceContentName(
            number, name.c_str(), Record::get(multi->common.param8, job_tools_temporary::categoryMainLeaf),
            Record::get(multi->common.param8, job_tools_temporary::categorySubLeaf));
    }
    return JOB::Result_Success;
}

unsigned int JobTools::storeVoiceFromTemporaryModel(TemporaryCoreModel* model, unsigned int number,
                                                    unsigned short part)
{
    // A part above the metronome's stores the metronome voice.
    const unsigned short stored = part > MetronomePart ? MetronomePart : part;
    // Uses the capped number, so the voice looked up, the block and the content name refer to the
    // same part.
    VoiceParameterModel* voice = temporaryVoice(model, stored);
    if (voice == nullptr)
        return JOB::Result_UnknownError;
    Block::Local local;
    (void)serializeVoiceDataFromTemporaryModel(model, &local.data, stored);
    const unsigned int result = storeBlock(ContSrv::ContType_Voice, number, local.data);
    if (result != JOB::Result_Success)
        return result;
    // The name is read from the model, not from the block, and is set only after the data is
    // stored, so a failed store leaves the old name in place.
    const std::string name = job_tools_temporary::textOf(voice->common.name);
    (void)setVoiceContentName(number, stored, name.c_str(),
                              Record::get(voice->common.param8, job_tools_temporary::categoryMainLeaf),
                              Record::get(voice->common.param8, job_tools_temporary::categorySubLeaf));
    return JOB::Result_Success;
}

unsigned int JobTools::storeMasterFromTemporaryModel(TemporaryCoreModel* model, unsigned int number)
{
    if (model == nullptr)
        return JOB::Result_UnknownError;
    Block::Local local;
    (void)serializeMasterDataFromTemporaryModel(model, &local.data);
    const unsigned int result = storeBlock(ContSrv::ContType_Master, number, local.data);
    if (result != JOB::Result_Success)
        return result;
    // As with voices, a failed store has returned by now and the content name is unchanged.
    const std::string name = job_tools_temporary::textOf(model->master()->common.nameLeaf);
    (void)setMasterContentName(number, name.c_str());
    return JOB::Result_Success;
}

unsigned int JobTools::storeRemoteFromTemporaryModel(TemporaryCoreModel* model, unsigned int number)
{
    if (model == nullptr)
        return JOB::Result_UnknownError;
    Block::Local local;
    (void)serializeRemoteDataFromTemporaryModel(model, &local.data);
    const unsigned int result = storeBlock(ContSrv::ContType_Remote, number, local.data);
    if (result != JOB::Result_Success)
        return result;
    RemoteParameterModel* remote = model->remote();
    // A remote content is named by two texts, which are both read from the common node before the
    // single call that sets them.
    const std::string templateName = job_tools_temporary::textOf(remote->common.templateName);
    const std::string vstiName = job_tools_temporary::textOf(remote->common.vstiName);
    (void)setRemoteContentName(number, templateName.c_str(), vstiName.c_str());
    return JOB::Result_Success;
}

} // namespace CMA
