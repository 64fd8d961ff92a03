// Node records on the live models: write, read, pass over while announcing the live node, initialise, and
// find a record in a multi or voice block.
#include "cma/ArpeggioParameterModel.h"
#include "cma/EffectNode.h"
#include "jobs/JobTools.h"
#include "jobs/JobToolsNodes.h"
#include "jobs/NodeRecord.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"
#include "message/SendMessageTools.h"

namespace CMA
{

namespace job_tools_records
{

using Record::MultiStep::AudioInputPart0;
using Record::MultiStep::AudioInputPart1;
using Record::MultiStep::Parts;

// The leaves a skip announces: effect blocks 0 to 20, the voice insertion's own array 0 to 36.

// Writes a node that may be missing; a missing node writes nothing.
unsigned int writeNode(ContSrv::Data* data, ModelSrv::ModelPart* node, unsigned int& length)
{
    // A lookup result can be passed in untested: a null block or a null node ends here with
    // UnknownError, before Record::write is reached and before the length is touched.
    if (data == nullptr || node == nullptr)
        return JOB::Result_UnknownError;
    return Record::write(*data, *node, length);
}

// Passes over one record (when a block is given); false when it is cut short.
bool passRecord(ContSrv::Data* data, unsigned int& length)
{
    // With no block there is nothing to pass over, and that counts as success, so a skip called
    // with a null block still goes on to announce the live node. readRecord treats the same null
    // block as an error.
    if (data == nullptr)
        return true;
    // The take call needs somewhere to put the image value; it is dropped here because nothing
    // from the record is loaded.
    unsigned int image = 0;
    return Record::take(*data, image, length);
}

// Announces the effect leaves 0 to 20 that the block's current type uses, with initialisation on a type
// change held off, then asks the root's mirrors to re-read the array.
template <class Node> void announceEffect(Node& node, unsigned short leafSum)
{
    // Held off so that announcing the leaves cannot start an initialisation that replaces the very
    // values being announced. It is switched on again after the last step, so a return added in
    // between would leave it off for later edits.
    node.spec.enableInitAtChangeType(false);
    // Both bounds count, and the smaller one wins: with a leafSum of 21 and an array of 16 leaves,
    // the loop would run over 0 to 15 and never read past the array.
    for (unsigned short i = 0; i < leafSum && i < node.param16.getElementSum(); ++i)
    {
        // Leaves the current type does not use are not announced one by one; the mirrors get them
        // through the sendInitialize call after the loop, which covers the array.
        if (node.spec.isEnableUpdate(i))
            Record::announceAll(node.param16, i, Record::get(node.param16, i));
    }
    (void)node.param16.sendInitialize(node.getRoot());
    node.spec.enableInitAtChangeType(true);
}

// Announces each leaf with the value it already holds, so the model itself is not changed. Unlike
// announceEffect it asks no spec which leaves are in use, and so suits arrays whose leaves all
// apply.
template <class Leaves> void announceEvery(Leaves& leaves)
{
    for (unsigned short i = 0; i < leaves.getElementSum(); ++i)
        Record::announceAll(leaves, i, Record::get(leaves, i));
}

} // namespace job_tools_records
using job_tools_records::writeNode;

// --- write ---

unsigned int JobTools::serializeDataFromMultiCommonNode(ContSrv::Data* data)
{
    // The node is looked up afresh in the live multi on each call, and the length goes into
    // recordLength_, which the other write and read methods share. The value therefore belongs to
    // the latest record only.
    return writeNode(data, Nodes::multiCommon(coreModel_->multi()), recordLength_);
}

unsigned int JobTools::serializeDataFromMultiReverbNode(ContSrv::Data* data)
{
    return writeNode(data, Nodes::multiReverb(coreModel_->multi()), recordLength_);
}

unsigned int JobTools::serializeDataFromMultiChorusNode(ContSrv::Data* data)
{
    return writeNode(data, Nodes::multiChorus(coreModel_->multi()), recordLength_);
}

unsigned int JobTools::serializeDataFormMultiInsertionNode(ContSrv::Data* data)
{
    return writeNode(data, Nodes::multiInsertion(coreModel_->multi()), recordLength_);
}

unsigned int JobTools::serializeDataFromMultiMasterEqNode(ContSrv::Data* data)
{
    return writeNode(data, Nodes::multiMasterEq(coreModel_->multi()), recordLength_);
}

unsigned int JobTools::serializeDataFromMultiMasterEffectNode(ContSrv::Data* data)
{
    return writeNode(data, Nodes::multiMasterEffect(coreModel_->multi()), recordLength_);
}

unsigned int JobTools::serializeDataFromMultiPartEqNode(ContSrv::Data* data, unsigned short part)
{
    // The test on the part node is needed because the address of a member taken through a null
    // pointer would not be a reliable null, and writeNode could not recognise it as missing. The
    // voice, arpeggio and system writers below test their parent for the same reason.
    MultiParameterModel::PartNode* node = Nodes::multiPart(coreModel_->multi(), part);
    return writeNode(data, node != nullptr ? &node->eq : nullptr, recordLength_);
}

unsigned int JobTools::serializeDataFromMultiPartNode(ContSrv::Data* data, unsigned short part)
{
    return writeNode(data, Nodes::multiPart(coreModel_->multi(), part), recordLength_);
}

unsigned int JobTools::serializeDataFromMultiAudioInputPartNode(ContSrv::Data* data, unsigned short index)
{
    // The index counts the audio-input parts from their own start and is separate from the part
    // numbers used by the two methods above.
    return writeNode(data, Nodes::audioInputPart(coreModel_->multi(), index), recordLength_);
}

unsigned int JobTools::serializeDataFromVoiceCommonNode(ContSrv::Data* data, unsigned short part)
{
    VoiceParameterModel* voice = coreModel_->voice(part);
    return writeNode(data, voice != nullptr ? &voice->common : nullptr, recordLength_);
}

unsigned int JobTools::serializeDataFromVoiceElementSum(ContSrv::Data* data, unsigned short part)
{
    VoiceParameterModel* voice = coreModel_->voice(part);
    if (data == nullptr || voice == nullptr)
        return JOB::Result_UnknownError;
    // This is a bare count and not a node record, so it goes through writeCount and leaves
    // recordLength_ as it was. A reader needs the count to know how many element records belong to
    // the voice.
    return Record::writeCount(*data, Nodes::elementCount(*voice));
}

unsigned int JobTools::serializeDataFromVoiceElementNode(ContSrv::Data* data, unsigned short part,
                                                         unsigned short element)
{
    VoiceParameterModel* voice = coreModel_->voice(part);
    // The lookup has two stages, voice and then element, and a miss at either one gives
    // UnknownError with nothing written.
    return writeNode(data, voice != nullptr ? voice->element(element) : nullptr, recordLength_);
}

unsigned int JobTools::serializeDataFromVoiceInsertionNode(ContSrv::Data* data, unsigned short part)
{
    VoiceParameterModel* voice = coreModel_->voice(part);
    return writeNode(data, voice != nullptr ? &voice->insertion : nullptr, recordLength_);
}

unsigned int JobTools::serializeDataFromVoiceAuditionNode(ContSrv::Data* data, unsigned short part)
{
    VoiceParameterModel* voice = coreModel_->voice(part);
    return writeNode(data, voice != nullptr ? &voice->audition : nullptr, recordLength_);
}

unsigned int JobTools::serializeDataFromArpeggioCommonNode(ContSrv::Data* data)
{
    ArpeggioParameterModel* arpeggio = coreModel_->arpeggio();
    return writeNode(data, arpeggio != nullptr ? &arpeggio->common : nullptr, recordLength_);
}

unsigned int JobTools::serializeDataFromArpeggioPartNode(ContSrv::Data* data, unsigned short part)
{
    // The arpeggio pointer is handed on as it is, since the lookup helper takes the model itself
    // and no member of it is touched here.
    return writeNode(data, Nodes::arpeggioPart(coreModel_->arpeggio(), part), recordLength_);
}

unsigned int JobTools::serializeDataFromSystemNode(ContSrv::Data* data)
{
    SystemParameterModel* system = coreModel_->system();
    return writeNode(data, system != nullptr ? &system->system : nullptr, recordLength_);
}

unsigned int JobTools::serializeDataFromSystemMasterEqNode(ContSrv::Data* data)
{
    SystemParameterModel* system = coreModel_->system();
    return writeNode(data, system != nullptr ? &system->masterEq : nullptr, recordLength_);
}

unsigned int JobTools::serializeDataFromSystemMasterEffectNode(ContSrv::Data* data)
{
    SystemParameterModel* system = coreModel_->system();
    return writeNode(data, system != nullptr ? &system->masterEffect : nullptr, recordLength_);
}

// --- read ---

namespace job_tools_records
{

// Takes one record and hands it to `load` with its image; a record cut short applies nothing.
template <class Load> unsigned int readRecord(ContSrv::Data* data, unsigned int& length, Load&& load)
{
    // Reading has to have a source, so a null block is refused before the loader runs and the live
    // node keeps its values.
    if (data == nullptr)
        return JOB::Result_UnknownError;
    unsigned int image = 0;
    // The take must come before the load because it supplies the image. The loaders below read
    // recordLength_ by reference when they run, not when the lambda is built, so they see the
    // length as it stands after this call.
    if (!Record::take(*data, image, length))
        return JOB::Result_OpenContentsError;
    // The two failures stay distinct: OpenContentsError means the record could not be taken whole,
    // while UnknownError here means the record was there but the loader returned false, for
    // instance for a node it could not fill.
    return load(image) ? JOB::Result_Success : JOB::Result_UnknownError;
}

template <class Node> unsigned int readEffectBlock(ContSrv::Data* data, unsigned int& length, Node* node)
{
    // One template serves node types with different specs, such as reverb and chorus. The node
    // pointer goes to loadEffect unchecked, so the decision about a missing node is left to the
    // loader's return value.
    return readRecord(data, length,
                      [&](unsigned int image) { return Nodes::loadEffect(*data, image, length, node); });
}

// A multi effect block that was read or announced sends its category; `result` is passed on.
unsigned int effectCategorySent(SendMessageTools* tools, unsigned short part, unsigned int result)
{
    // A failed read or skip sends no category.
    if (result == JOB::Result_Success)
        tools->sendTgBulkCategoryEffect(part);
    return result;
}

// Passes over a multi effect block's record and announces the live block.
template <class Node> unsigned int skipEffectBlock(ContSrv::Data* data, unsigned int& length, Node* node)
{
    // The record is passed over before the node is tested, so a block with further records stands
    // at the next one even when there is no live node to announce.
    if (!passRecord(data, length))
        return JOB::Result_OpenContentsError;
    if (node == nullptr)
        return JOB::Result_UnknownError;
    // The 16-bit leaves go out filtered by the current type, then the 8-bit ones go out without a
    // filter. Both come from the live node; nothing from the skipped record is used.
    announceEffect(*node, EffectLeaf_Sum);
    announceEvery(node->param8);
    return JOB::Result_Success;
}

} // namespace job_tools_records
using job_tools_records::announceEffect;
using job_tools_records::announceEvery;
using job_tools_records::effectCategorySent;
using job_tools_records::passRecord;
using job_tools_records::readEffectBlock;
using job_tools_records::readRecord;
using job_tools_records::skipEffectBlock;

unsigned int JobTools::deserializeDataToMultiCommonNode(ContSrv::Data* data)
{
    // The live node is looked up inside the lambda, so this happens only once the record has been
    // taken whole.
    return readRecord(
        data, recordLength_,
        [&](unsigned int image)
        { return Nodes::loadPlain(*data, image, recordLength_, Nodes::multiCommon(coreModel_->multi())); });
}

unsigned int JobTools::deserializeDataToMultiReverbNode(ContSrv::Data* data, unsigned short part)
{
    // The read is an argument of the call, so it has finished before the category can be sent. The
    // part number is used for that message alone; the reverb node belongs to the multi and not to
    // a part.
    return effectCategorySent(sendTools_, part,
                              readEffectBlock(data, recordLength_, Nodes::multiReverb(coreModel_->multi())));
}

unsigned int JobTools::deserializeDataToMultiChorusNode(ContSrv::Data* data, unsigned short part)
{
    return effectCategorySent(sendTools_, part,
                              readEffectBlock(data, recordLength_, Nodes::multiChorus(coreModel_->multi())));
}

unsigned int JobTools::deserializeDataToMultiInsertionNode(ContSrv::Data* data)
{
    const unsigned int result =
        readRecord(data, recordLength_,
                   [&](unsigned int image) {
                       return Nodes::loadInsertion(*data, image, recordLength_,
                                                   Nodes::multiInsertion(coreModel_->multi()));
                   });
    // The insertion block belongs to the multi as a whole, so the category goes out with a fixed
    // part of 0, while skipDataToVoiceInsertionNode sends the part it was given.
    if (result == JOB::Result_Success)
        sendTools_->sendTgBulkCategoryInsertion(0);
    return result;
}

unsigned int JobTools::deserializeDataToMultiMasterEqNode(ContSrv::Data* data)
{
    // No category message follows a master EQ read; the loader's outcome is returned as it is.
    return readRecord(data, recordLength_,
                      [&](unsigned int image) {
                          return Nodes::loadMasterEq(*data, image, recordLength_,
                                                     Nodes::multiMasterEq(coreModel_->multi()));
                      });
}

unsigned int JobTools::deserializeDataToMultiMasterEffectNode(ContSrv::Data* data)
{
    // The same effect loader as for reverb and chorus is used, but without effectCategorySent, so
    // a successful read sends no effect category from here.
    return readRecord(data, recordLength_,
                      [&](unsigned int image) {
                          return Nodes::loadEffect(*data, image, recordLength_,
                                                   Nodes::multiMasterEffect(coreModel_->multi()));
                      });
}

unsigned int JobTools::deserializeDataToMultiPartEqNode(ContSrv::Data* data, unsigned short part)
{
    return readRecord(data, recordLength_,
                      [&](unsigned int image)
                      {
                          // The part is looked up once the record has been taken. An unknown part
                          // hands a null to the loader, by way of the same member-address test as
                          // in the write method.
                          MultiParameterModel::PartNode* node = Nodes::multiPart(coreModel_->multi(), part);
                          return Nodes::loadPlain(*data, image, recordLength_,
                                                  node != nullptr ? &node->eq : nullptr);
                      });
}

unsigned int JobTools::deserializeDataToMultiPartNode(ContSrv::Data* data, unsigned short part)
{
    return readRecord(data, recordLength_,
                      [&](unsigned int image) {
                          return Nodes::loadPlain(*data, image, recordLength_,
                                                  Nodes::multiPart(coreModel_->multi(), part));
                      });
}

unsigned int JobTools::deserializeDataToMultiAudioInputPartNode(ContSrv::Data* data, unsigned short index)
{
    // As with the part records, only the node lookup depends on the index; the record is taken in
    // the same way for each one.
    return readRecord(data, recordLength_,
                      [&](unsigned int image) {
                          return Nodes::loadPlain(*data, image, recordLength_,
                                                  Nodes::audioInputPart(coreModel_->multi(), index));
                      });
}

// --- pass over and announce ---

unsigned int JobTools::skipDataToMultiReverbNode(ContSrv::Data* data, unsigned short part)
{
    // The stored reverb is passed over and the live one announced in its place. A null block also
    // counts as success here, so this can be used to announce the live reverb again without any
    // data.
    return effectCategorySent(sendTools_, part,
                              skipEffectBlock(data, recordLength_, Nodes::multiReverb(coreModel_->multi())));
}

unsigned int JobTools::skipDataToMultiChorusNode(ContSrv::Data* data, unsigned short part)
{
    return effectCategorySent(sendTools_, part,
                              skipEffectBlock(data, recordLength_, Nodes::multiChorus(coreModel_->multi())));
}

unsigned int JobTools::skipDataToVoiceCommonNode(ContSrv::Data* data, unsigned short part)
{
    // Passing over comes first, so the block moves on to the next record even if the voice is
    // missing.
    if (!passRecord(data, recordLength_))
        return JOB::Result_OpenContentsError;
    VoiceParameterModel* voice = coreModel_->voice(part);
    if (voice == nullptr)
        return JOB::Result_UnknownError;
    // Correction is held off so that announcing one leaf cannot adjust others halfway through the
    // loop. The missing-voice return stands above this line, so no path leaves the method with
    // correction still off.
    coreModel_->enableVoiceCommonParamCorrect(false);
    ModelParams<unsigned char>& common = voice->common.param8;
    for (unsigned short i = 0; i < common.getElementSum(); ++i)
    {
        // Only leaves the spec allows for update are announced; the others are passed over
        // silently.
        if (voice->common.spec.isEnableUpdate(i))
            Record::announceAll(common, i, Record::get(common, i));
    }
    // Correction is back on before the category goes out, so the hold covers the announcements and
    // nothing after them.
    coreModel_->enableVoiceCommonParamCorrect(true);
    sendTools_->sendTgBulkCategoryVoice(part);
    return JOB::Result_Success;
}

unsigned int JobTools::skipDataToVoiceInsertionNode(ContSrv::Data* data, unsigned short part)
{
    if (!passRecord(data, recordLength_))
        return JOB::Result_OpenContentsError;
    VoiceParameterModel* voice = coreModel_->voice(part);
    if (voice == nullptr)
        return JOB::Result_UnknownError;
    VoiceParameterModel::InsertionNode& insertion = voice->insertion;
    // Leaf 0 of the 8-bit array goes out by itself, ahead of the 16-bit leaves and outside the
    // hold on type-change initialisation set on the next line.
    Record::announceAll(insertion.param8, 0, Record::get(insertion.param8, 0));
    insertion.spec16.enableInitAtChangeType(false);
    // The insertion's own array is longer than that of an effect block, hence its own limit:
    // leaves 0 to 36, cut to the array's size if that is smaller.
    for (unsigned short i = 0; i < EffectLeaf_InsertionLSum && i < insertion.param16.getElementSum(); ++i)
    {
        if (insertion.spec16.isEnableUpdate(i))
            Record::announceAll(insertion.param16, i, Record::get(insertion.param16, i));
    }
    (void)insertion.param16.sendInitialize(insertion.getRoot());
    // This switch belongs to the insertion's own spec. The two blocks below each have one of their
    // own, which announceEffect turns off and on again, so the holds do not overlap.
    insertion.spec16.enableInitAtChangeType(true);
    for (unsigned short b = 0; b < 2; ++b)
    {
        // A block that is not there is passed over without an error, and the other one is still
        // announced.
        if (BlockNode* block = insertion.block(b))
            announceEffect(*block, EffectLeaf_Sum);
    }
    sendTools_->sendTgBulkCategoryInsertion(part);
    return JOB::Result_Success;
}

unsigned int JobTools::skipDataToVoiceElementNode(ContSrv::Data* data, unsigned short part,
                                                  unsigned short element)
{
    if (!passRecord(data, recordLength_))
        return JOB::Result_OpenContentsError;
    VoiceParameterModel* voice = coreModel_->voice(part);
    // The ternary keeps a missing voice from being dereferenced, and the single test below then
    // covers both a missing voice and a missing element.
    VoiceParameterModel::ElementNode* node = voice != nullptr ? voice->element(element) : nullptr;
    if (node == nullptr)
        return JOB::Result_UnknownError;
    // Three things are held off together: the array's own correction, the reaction to a waveform
    // change and the correction of element parameters. Without this, an announced leaf could set
    // off changes to the live values still to be announced.
    node->param8.changeCorrectType(false);
    coreModel_->enableWaveformChange(false);
    coreModel_->enableVoiceElementParamCorrect(false);
    announceEvery(node->param8);
    // Leaf 0 of the 16-bit array is the wave number, the same leaf that
    // initializeDataToVoiceElementNode sets apart. It goes out after the 8-bit leaves and under
    // the same hold.
    Record::announceAll(node->param16, 0, Record::get(node->param16, 0));
    coreModel_->enableWaveformChange(true);
    coreModel_->enableVoiceElementParamCorrect(true);
    // All three holds are released before the category is sent. An early return added above would
    // have to release them too.
    node->param8.changeCorrectType(true);
    sendTools_->sendTgBulkCategoryVoice(part);
    return JOB::Result_Success;
}

// --- initialise ---

void JobTools::initializeDataToMultiReverbNode(unsigned short part)
{
    // A missing reverb node is simply not initialised; the effect category is sent in either case.
    // The voice initialisers below differ, as they return without sending when their node is
    // missing.
    if (ReverbNode* node = Nodes::multiReverb(coreModel_->multi()))
        node->initialize(true);
    sendTools_->sendTgBulkCategoryEffect(part);
}

void JobTools::initializeDataToMultiChorusNode(unsigned short part)
{
    if (ChorusNode* node = Nodes::multiChorus(coreModel_->multi()))
        node->initialize(true);
    sendTools_->sendTgBulkCategoryEffect(part);
}

void JobTools::initializeDataToVoiceCommonNode(unsigned short part, unsigned char type)
{
    VoiceParameterModel* voice = coreModel_->voice(part);
    if (voice == nullptr)
        return;
    // The hold surrounds the whole initialisation, so correction does not act on a voice that is
    // only partly set. It starts after the null test, as in skipDataToVoiceCommonNode.
    coreModel_->enableVoiceCommonParamCorrect(false);
    voice->common.initialize(type, true);
    coreModel_->enableVoiceCommonParamCorrect(true);
    sendTools_->sendTgBulkCategoryVoice(part);
}

void JobTools::initializeDataToVoiceInsertionNode(unsigned short part)
{
    VoiceParameterModel* voice = coreModel_->voice(part);
    if (voice == nullptr)
        return;
    // The insertion node initialises itself, so no switches are held here; the category follows
    // once its values are in place.
    voice->insertion.initialize(true);
    sendTools_->sendTgBulkCategoryInsertion(part);
}

// Puts one element back to its initial values under the same three holds as
// skipDataToVoiceElementNode. When withWave is false the element keeps the wave it plays, which
// takes two leaves: the wave select in the 8-bit array and the wave number in the 16-bit one.
void JobTools::initializeDataToVoiceElementNode(unsigned short part, unsigned short element, bool withWave)
{
    constexpr unsigned short waveSelectLeaf = 1;
    constexpr unsigned short waveNumberLeaf = 0;
    VoiceParameterModel* voice = coreModel_->voice(part);
    VoiceParameterModel::ElementNode* node = voice != nullptr ? voice->element(element) : nullptr;
    if (node == nullptr)
        return;
    node->param8.changeCorrectType(false);
    coreModel_->enableWaveformChange(false);
    coreModel_->enableVoiceElementParamCorrect(false);
    // Every leaf its initial value, forced, in index order; without the wave the wave select keeps its value.
    node->param8.writeInitial(true, withWave ? ModelSrv::ModelPartIndex_Void : waveSelectLeaf);
    // Without the wave, the current number is read and written back: an element holding 120 gets
    // 120 again. With the wave, the leaf's initial value is used instead.
    const unsigned short wave = withWave ? Record::initial(node->param16, waveNumberLeaf)
                                         : Record::get(node->param16, waveNumberLeaf);
    // The store is forced because the value may equal the one already held, and a store that is
    // not forced can then do nothing. It comes after the 8-bit leaves, so the wave select is
    // settled before the number.
    Record::set(node->param16, waveNumberLeaf, wave, true);
    coreModel_->enableWaveformChange(true);
    coreModel_->enableVoiceElementParamCorrect(true);
    node->param8.changeCorrectType(true);
    sendTools_->sendTgBulkCategoryVoice(part);
}

// --- search ---

namespace job_tools_records
{

// Says where a search should stop: a position in the block's layout and, for a step that repeats,
// whether the repetition has to match as well.
struct Target
{
    unsigned short step;
    // When false, the index given to search is ignored and the first record of the step is the
    // match.
    bool indexed;
};

// Walks the block from just after its header and returns true when the wanted record is reached.
// The layout decides the meaning of the step number, so a target built for a multi must not be
// used with the voice layout.
bool search(ContSrv::Data* data, std::span<const Record::Step> layout, Target target, unsigned short index)
{
    // A seek result other than 0 is a failure. Starting from the header each time makes the search
    // independent of where an earlier read or write left the block.
    if (data == nullptr || data->seek(ContSrv::Data::HeaderSize, 0) != 0)
        return false;
    const Record::WalkEnd end =
        Record::walk(*data, layout,
                     [&](const Record::Item& item)
                     {
                         // Returning true means walk on and false means stop. A count item shares
                         // its step index with the records it counts, so it has to be passed over
                         // or the search would stop at the count.
                         if (item.step == Record::Step::Count || item.stepIndex != target.step)
                             return true;
                         // With a target of Parts and index 3, repetitions 0, 1 and 2 return true
                         // and walk on, and repetition 3 returns false and stops. An index beyond
                         // the last repetition never matches.
                         return target.indexed && item.repetition != index;
                     });
    // Only a stop asked for by the lambda counts as found. Reaching the end, or a walk that ends
    // in some other way, gives false.
    return end == Record::WalkEnd::Stopped;
}

} // namespace job_tools_records
using job_tools_records::search;

bool JobTools::multiSearchHead(ContSrv::Data* data, SearchPos position, unsigned short index)
{
    using namespace Record::MultiStep;
    // 0xFFFF stands for no step. A position that the switch does not map keeps it, so the walk
    // finds no match and the answer is false.
    job_tools_records::Target target{0xFFFF, false};
    switch (position)
    {
    case SearchPos_Common:
        target = {Common, false};
        break;
    case SearchPos_Reverb:
        target = {Reverb, false};
        break;
    case SearchPos_Chorus:
        target = {Chorus, false};
        break;
    case SearchPos_Insertion:
        target = {Insertion, false};
        break;
    case SearchPos_MasterEq:
        target = {MasterEq, false};
        break;
    case SearchPos_MasterEffect:
        target = {MasterEffect, false};
        break;
    case SearchPos_Part:
        // Part records repeat under one step, so the index picks the repetition.
        target = {Parts, true};
        break;
    // Index 0 gives step AudioInputPart0 and index 1 the step after it, which relies on the two
    // steps being neighbours in the layout. Any higher index keeps the 0xFFFF target and is not
    // found.
    case SearchPos_AudioInputPart:
        // The two audio-input parts are two steps of the layout.
        if (index < 2)
            target = {static_cast<unsigned short>(AudioInputPart0 + index), false};
        break;
    case SearchPos_ArpeggioCommon:
        target = {ArpeggioCommon, false};
        break;
    case SearchPos_ArpeggioPart:
        target = {ArpeggioParts, true};
        break;
    default:
        break; // not in a multi block: walk it all
    }
    return search(data, Record::multiLayout, target, index);
}

// Works like multiSearchHead but with the voice layout and its own step numbers. Only elements
// repeat here, so the index matters for SearchPos_Element and is ignored for the other positions.
bool JobTools::voiceSearchHead(ContSrv::Data* data, SearchPos position, unsigned short index)
{
    using namespace Record::VoiceStep;
    job_tools_records::Target target{0xFFFF, false};
    switch (position)
    {
    case SearchPos_Common:
        target = {Common, false};
        break;
    case SearchPos_Insertion:
        target = {Insertion, false};
        break;
    case SearchPos_Reverb:
        target = {Reverb, false};
        break;
    case SearchPos_Chorus:
        target = {Chorus, false};
        break;
    case SearchPos_Element:
        target = {Elements, true};
        break;
    case SearchPos_PartEq:
        target = {PartEq, false};
        break;
    case SearchPos_ArpeggioCommon:
        target = {ArpeggioCommon, false};
        break;
    // A voice block has a single arpeggio part, so this is a plain step, whereas the multi layout
    // repeats it and needs the index.
    case SearchPos_ArpeggioPart:
        target = {ArpeggioPart, false};
        break;
    default:
        break; // not in a voice block: walk it all
    }
    return search(data, Record::voiceLayout, target, index);
}

} // namespace CMA
