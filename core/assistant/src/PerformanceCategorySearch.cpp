// A voice category search into a performance part: replace, layer, split or drum assign, also starting
// from the Voice state by building a new performance around the voice played there.
#include <cstdint>

#include "PerformanceLeaves.h"
#include "assistant/PerformanceJobs.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/EffectNode.h"
#include "cma/MultiModelTables.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "contsrv/Data.h"
#include "evtsrv/MemoryHolder.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/JobToolsNodes.h"
#include "jobs/MultiJobTools.h"
#include "jobs/MultiLeaves.h"
#include "jobs/NodeRecord.h"
#include "message/JobResult.h"
#include "message/ManagementTools.h"

namespace CMA
{

namespace performance_category_search
{

using MultiJobTools::copyNode;

// These values arrive as a byte in execEscape. Layer, split and drum must stay consecutive,
// because execRecall tests them as a range.
constexpr unsigned char TypeReplace = 0;
constexpr unsigned char TypeLayer = 1;
constexpr unsigned char TypeSplit = 2;
constexpr unsigned char TypeDrum = 3;
// Where the search was started. For layer, split and drum, another value builds nothing, though
// execEscape still succeeds.
constexpr unsigned char OriginVoice = 1;
constexpr unsigned char OriginPerformance = 2;

// The part leaves a part built around the voice-mode voice gets back at their initial values: "Receive
// Channel" through "Voice Element Pan", then "Insertion Switch" and "Split Hi/Lo".
constexpr unsigned short multiPartParam8Indx[] = {1,  3,  4,  5,  6,  9,  10, 13, 16, 19, 23,
                                                  24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
                                                  35, 36, 37, 38, 39, 40, 41, 42, 54, 55};
// Guards the hand-written list: adding or dropping an index by accident stops the build.
static_assert(sizeof multiPartParam8Indx / sizeof multiPartParam8Indx[0] == 32);

// T is deduced from both the leaves and the value, so callers with a 16-bit leaf name the type
// explicitly to avoid a conflict.
template <class T> void set(ModelSrv::ModelParameters<T>& leaves, unsigned short index, T value, bool force)
{
    Record::set(leaves, index, value, force);
}

// Not a template, so that plain literals such as 1 or 127 convert to unsigned char without a
// deduction conflict.
void set8(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short index, unsigned char value,
          bool force)
{
    Record::set(leaves, index, value, force);
}

} // namespace performance_category_search

// --- SplitHiLoUpdater ---

PerfTryComparisonOfVoiceCtgrySrch::SplitHiLoUpdater::SplitHiLoUpdater(
    ModelSrv::ModelParameters<unsigned char>* partner, JobTools* tools)
    : partner_(partner), tools_(tools)
{
}
// The partner leaves belong to the multi model and the tools to the job, so there is nothing to
// free here.
PerfTryComparisonOfVoiceCtgrySrch::SplitHiLoUpdater::~SplitHiLoUpdater() = default;

// Keeps two parts of a split on opposite sides: it listens to the target part's leaf and writes
// the complementary side to the partner.
void PerfTryComparisonOfVoiceCtgrySrch::SplitHiLoUpdater::update(ModelSrv::ModelPart*,
                                                                 const unsigned char& value,
                                                                 unsigned short index)
{
    // Changes of other leaves are ignored, and without a partner there is nothing to mirror.
    if (index != PerfLeaf::PartSplitHiLo || partner_ == nullptr)
        return;
    if (tools_ != nullptr)
        tools_->suspendOutputMidi(GroupId_NoSysEx);
    // 1 lower, 2 upper, 0 both.
    const unsigned char side = value == 2 ? 1 : value == 1 ? 2 : 0;
    // A target set to 2 (upper) gives the partner 1 (lower), 1 gives 2, and anything else gives 0
    // for both.
    performance_category_search::set8(*partner_, PerfLeaf::PartSplitHiLo, side, false);
    if (tools_ != nullptr)
        tools_->resumeOutputMidi();
}

// --- PerfTryComparisonOfVoiceCtgrySrch ---

PerfTryComparisonOfVoiceCtgrySrch::PerfTryComparisonOfVoiceCtgrySrch(JobTools* tools, unsigned int type)
    : PerformanceRecallCompare(tools, type)
{
}

// The updater is subscribed to leaves of the multi model, so it has to be taken off before this
// object goes away.
PerfTryComparisonOfVoiceCtgrySrch::~PerfTryComparisonOfVoiceCtgrySrch()
{
    removeSplitUpdater();
}

// Shared by the destructor, execEscape and execRecall. Both pointers are cleared at the end, so
// repeated calls are harmless.
void PerfTryComparisonOfVoiceCtgrySrch::removeSplitUpdater()
{
    if (splitUpdater_ == nullptr)
        return;
    // Unsubscribing comes before the delete; otherwise the leaves would keep a pointer to a
    // destroyed updater.
    if (splitWatched_ != nullptr)
        (void)splitWatched_->unsubscribe(splitUpdater_, false);
    delete splitUpdater_;
    splitUpdater_ = nullptr;
    splitWatched_ = nullptr;
}

// Begins a try. It checks the request, saves what execRecall needs to undo it, and prepares the
// part that execEvent will load candidate voices into.
unsigned int PerfTryComparisonOfVoiceCtgrySrch::execEscape(EvtSrv::MemoryHolder* argument,
                                                           EvtSrv::MemoryHolder*)
{
    if (!isStatePerformance())
        return JOB::Result_CurrentStateError;
    std::uint8_t flag = 0;
    std::uint8_t part = 0;
    std::uint8_t type = 0;
    std::uint8_t origin = 0;
    std::uint8_t target = 0;
    // The bytes are read in a fixed order: save flag, part, search type, origin, target. A short
    // argument is rejected before any state changes.
    if (!argument->readU8(flag) || !argument->readU8(part) || !argument->readU8(type) ||
        !argument->readU8(origin) || !argument->readU8(target))
        return JOB::Result_ArgumentError;
    MultiParameterModel* multi = getMltModel();
    AdditionalParameterModel* additional = getAddModel();
    if (multi == nullptr || additional == nullptr || jobTools == nullptr)
        return JOB::Result_UnknownError;
    // The part indexes voice buffers and models: only the sixteen parts, and a split from the Performance
    // state looks for its partner among the performance's four.
    if (part >= MultiJobLeaf::PartLimit || Nodes::multiPart(multi, part) == nullptr ||
        (type == performance_category_search::TypeSplit &&
         origin == performance_category_search::OriginPerformance && part >= PerfLeaf::PerformancePartSum))
        return JOB::Result_ArgumentError;
    // A split updater of an earlier begin goes first.
    removeSplitUpdater();
    // execEvent and execRecall work from these members. The target given here is provisional:
    // replace uses the part itself, and the builders for the other types choose their own.
    part_ = part;
    searchType_ = type;
    origin_ = origin;
    target_ = target;

    // Replace works in the part itself, so it needs only that part's voice saved, not the
    // performance.
    if (type == performance_category_search::TypeReplace)
    {
        target_ = part;
        ContSrv::Data* voice = getCompareBuffer(part, true);
        // Cleared even when nothing is saved, because execRecall takes an empty buffer as the sign
        // to reload the voice by its number.
        Block::clear(*voice);
        if (flag != 0)
        {
            AdditionalParameterModel::PartNode* node = additional->part(part);
            // The voice data is kept only if the part's edit/compare leaf is 1. Otherwise the bank
            // and program numbers saved below are enough to bring the voice back.
            if (node != nullptr && Record::get(node->param8, ADD::ModeEditCompareIndex) == 1)
                escapeVoiceData(voice, part);
            (void)escapeBankProgramNumber(part);
        }
        return JOB::Result_Success;
    }

    ContSrv::Data* buffer = getCompareBuffer(true);
    jobTools->suspendOutputMidi(GroupId_NoSysEx);
    // Must run before the builders below change the performance. A start from the Voice state
    // saves no contents here; initFromStateVoice keeps the old performance numbers instead.
    if (flag != 0 && origin != performance_category_search::OriginVoice)
    {
        Block::clear(*buffer);
        // The edit/compare value is appended after the contents of the four parts, and execRecall
        // reads it back in that same order.
        escapeMultiData(buffer, PerfLeaf::PerformancePartSum);
        (void)buffer->write(
            static_cast<unsigned int>(Record::get(additional->common.param8, ADD::ModeEditCompareIndex)));
    }
    // PartLimit stands for no partner: it fails the range test below until a builder puts in a
    // real part.
    unsigned char partner = MultiJobLeaf::PartLimit;
    switch (type)
    {
    case performance_category_search::TypeLayer:
        if (origin == performance_category_search::OriginPerformance)
            initTypeLayerFromStatePerf();
        else if (origin == performance_category_search::OriginVoice)
            initTypeLayerFromStateVoice();
        break;
    case performance_category_search::TypeSplit:
        // The builder sets both target_ and partner, so the link between the two parts can only be
        // made afterwards.
        if (origin == performance_category_search::OriginPerformance)
            initTypeSplitFromStatePerf(partner);
        else if (origin == performance_category_search::OriginVoice)
            initTypeSplitFromStateVoice(partner);
        else
            break;
        // A partner that is the target itself would feed its own side back into the leaf it listens to.
        if (partner < PerfLeaf::PerformancePartSum && partner != target_)
        {
            VoiceParameterModel* voice = getVceModel(partner);
            MultiParameterModel::PartNode* partnerNode = Nodes::multiPart(multi, partner);
            MultiParameterModel::PartNode* targetNode = Nodes::multiPart(multi, target_);
            // The mirror is set up only for a partner whose voice model reports type 0, and only
            // if both part nodes exist.
            if (voice != nullptr && voice->voiceType() == 0 && partnerNode != nullptr &&
                targetNode != nullptr)
            {
                // Subscribed after the builder has finished, so its own writes to the split leaf
                // are not mirrored.
                splitUpdater_ = new SplitHiLoUpdater(&partnerNode->param8, jobTools);
                splitWatched_ = &targetNode->param8;
                (void)splitWatched_->subscribe(splitUpdater_, true, PerfLeaf::PartSplitHiLo);
            }
        }
        break;
    case performance_category_search::TypeDrum:
        if (origin == performance_category_search::OriginPerformance)
            initTypeAutoDrumFromStatePerf();
        else if (origin == performance_category_search::OriginVoice)
            initTypeAutoDrumFromStateVoice();
        break;
    default:
        break;
    }
    // Every case leaves the switch with break, so this always pairs with the suspend above.
    jobTools->resumeOutputMidi();
    return JOB::Result_Success;
}

// Takes the lowest free part and needs no split partner.
void PerfTryComparisonOfVoiceCtgrySrch::initTypeLayerFromStatePerf()
{
    initFromStatePerf(false, false, nullptr);
}

// Chooses the target as layer does, but also reports which part is to take the other side of the
// split.
void PerfTryComparisonOfVoiceCtgrySrch::initTypeSplitFromStatePerf(unsigned char& partner)
{
    initFromStatePerf(false, true, &partner);
}

// Searches from the highest part down and turns the arpeggio on.
void PerfTryComparisonOfVoiceCtgrySrch::initTypeAutoDrumFromStatePerf()
{
    initFromStatePerf(true, false, nullptr);
}

// Adds a part to the running performance: it picks a target among the four parts, initialises that
// part alone and switches it on. With parts 0 and 1 on, a layer goes to part 2 and a drum to part
// 3.
void PerfTryComparisonOfVoiceCtgrySrch::initFromStatePerf(bool drum, bool split, unsigned char* partner)
{
    MultiParameterModel* multi = getMltModel();
    AdditionalParameterModel* additional = getAddModel();
    ArpeggioParameterModel* arpeggio = getArpModel();
    const unsigned char current =
        Record::get(additional->common.param8, MultiJobLeaf::CommonCurrentSelectPart);
    // The switches are read before anything is written, since the choices of target and partner
    // depend on the state before the try.
    bool on[PerfLeaf::PerformancePartSum] = {};
    bool someOn = false;
    for (unsigned short p = 0; p < PerfLeaf::PerformancePartSum; ++p)
    {
        MultiParameterModel::PartNode* node = Nodes::multiPart(multi, p);
        on[p] = node != nullptr && Record::get(node->param8, MultiJobLeaf::PartSwitch) != 0;
        someOn = someOn || on[p];
    }
    // For layer and drum, part_ may lie beyond the performance's four parts, so the range is
    // tested before indexing.
    const bool partWasOn = part_ < PerfLeaf::PerformancePartSum && on[part_];

    // Used when all four parts are on: part 3 is taken over, or part 2 if the current part is 3,
    // so the current part is kept.
    unsigned char target = current != 3 ? 3 : 2;
    for (unsigned short i = 0; i < PerfLeaf::PerformancePartSum; ++i)
    {
        // Drum walks the parts as 3, 2, 1, 0; the other types walk 0, 1, 2, 3.
        const unsigned short p = drum ? static_cast<unsigned short>(PerfLeaf::PerformancePartSum - 1 - i) : i;
        // With no part on, the current part is passed over because it is switched on below to
        // sound beside the target. With current part 0, a layer then lands on part 1.
        if (on[p] || (!someOn && p == current))
            continue;
        target = static_cast<unsigned char>(p);
        break;
    }
    // Replaces the target taken from the argument; execEvent loads the candidate voices here.
    target_ = target;
    performance_category_search::set8(additional->common.param8, MultiJobLeaf::CommonCurrentSelectPart,
                                      target, false);

    // Exactly one of the four part flags is true, so the other parts keep their settings.
    JobPerformanceInit scratch(jobTools);
    (void)scratch.initPerformance(false, false, target == 0, target == 1, target == 2, target == 3, false);
    if (drum && arpeggio != nullptr)
        performance_category_search::set8(arpeggio->common.param8, PerfLeaf::ArpCommonSwitch, 1, false);
    // With every part off, the new part would sound alone, so the current part is switched on as
    // its companion.
    if (!someOn)
    {
        if (MultiParameterModel::PartNode* node = Nodes::multiPart(multi, current))
            performance_category_search::set8(node->param8, MultiJobLeaf::PartSwitch, 1, false);
    }
    if (MultiParameterModel::PartNode* node = Nodes::multiPart(multi, target))
    {
        // Written after the initialisation so that these values are the ones that remain.
        performance_category_search::set8(node->param8, MultiJobLeaf::PartSwitch, 1, false);
        performance_category_search::set8(node->param8, PerfLeaf::PartParamWithVoice, 1, false);
    }
    if (split && partner != nullptr)
    {
        *partner = part_;
        // The partner is normally the part the search came from. If that part was off while others
        // were on, the lowest part that was on is used: with part_ 2 and parts 0 and 3 on, the
        // partner is 0.
        if (someOn && !partWasOn)
        {
            for (unsigned short p = 0; p < PerfLeaf::PerformancePartSum; ++p)
            {
                if (on[p])
                {
                    *partner = static_cast<unsigned char>(p);
                    break;
                }
            }
        }
    }
}

// The voice stays on part 0 and the layer is added on part 1.
void PerfTryComparisonOfVoiceCtgrySrch::initTypeLayerFromStateVoice()
{
    initFromStateVoice(false);
}

// Builds the same two-part performance as a layer, then turns the split on. The target is part 1,
// so execEscape makes no link if part_ is 1 as well.
void PerfTryComparisonOfVoiceCtgrySrch::initTypeSplitFromStateVoice(unsigned char& partner)
{
    initFromStateVoice(false);
    performance_category_search::set8(getMltModel()->common.param8, PerfLeaf::CommonSplitSwitch, 1, false);
    partner = part_;
}

// The voice stays on part 0 and the drum goes to part 3, with its arpeggio prepared.
void PerfTryComparisonOfVoiceCtgrySrch::initTypeAutoDrumFromStateVoice()
{
    initFromStateVoice(true);
}

// Builds a new performance with the voice of the Voice state on part 0 and an empty target part
// beside it. The steps depend on their order: blocks are initialised first, and the voice's own
// values are then written over them.
void PerfTryComparisonOfVoiceCtgrySrch::initFromStateVoice(bool drum)
{
    MultiParameterModel* multi = getMltModel();
    AdditionalParameterModel* additional = getAddModel();
    ArpeggioParameterModel* arpeggio = getArpModel();
    SystemParameterModel* system = getSysModel();
    // All four models are checked before the first write, so a missing one leaves the performance
    // untouched.
    if (multi == nullptr || additional == nullptr || arpeggio == nullptr || system == nullptr)
        return;
    auto& perf = additional->performance.param8;

    // 1. The performance numbers saved; the new performance is the first of the first user bank.
    jobTools->enablePerfChangeFromParamUpdate(false);
    // execRecall writes these three numbers back when a try begun from the Voice state is undone.
    savedPerfMsb_ = Record::get(perf, ADD::BankLeaf::Msb);
    savedPerfLsb_ = Record::get(perf, ADD::BankLeaf::Lsb);
    savedPerfNumber_ = Record::get(perf, ADD::BankLeaf::Current);
    // Performance changes from parameter updates are off around these writes, so that renumbering
    // does not itself recall the stored performance.
    performance_category_search::set8(perf, ADD::BankLeaf::Msb, multiBankSelTable[0].msb, false);
    performance_category_search::set8(perf, ADD::BankLeaf::Lsb, multiBankSelTable[0].lsb, false);
    performance_category_search::set8(perf, ADD::BankLeaf::Current, 0, true);
    jobTools->enablePerfChangeFromParamUpdate(true);

    // 2. The target.
    target_ = drum ? 3 : 1;
    // Part 0 is reserved for the voice, so the target is part 3 for a drum and part 1 otherwise.
    performance_category_search::set8(additional->common.param8, MultiJobLeaf::CommonCurrentSelectPart,
                                      target_, false);

    // 3. Everything but part 0 initialised.
    {
        JobPerformanceInit scratch(jobTools);
        jobTools->suspendOutputMidi(GroupId_Transition);
        scratch.initCommonBlock(true, true);
        // Starts at 1 because part 0 is set up separately in steps 8 and 9.
        for (unsigned short p = 1; p < PerfLeaf::PerformancePartSum; ++p)
            scratch.initPartBlock(p, false, true);
        scratch.initAudioPartBlock(0, true);
        jobTools->resumeOutputMidi();
    }

    // 4. The voice of the Voice state.
    savedVoiceMsb_ = Record::get(additional->voice.param8, ADD::BankLeaf::Msb);
    savedVoiceLsb_ = Record::get(additional->voice.param8, ADD::BankLeaf::Lsb);
    savedVoiceProgram_ = Record::get(additional->voice.param8, ADD::BankLeaf::Current);
    const unsigned int content =
        JobTools::getVoiceContentNumber(savedVoiceMsb_, savedVoiceLsb_, savedVoiceProgram_);

    // 5. Name, portamento, arpeggio.
    (void)multi->common.name.setText("New Performance", false);
    performance_category_search::set8(multi->common.param8, PerfLeaf::CommonPortamentoSwitch, 1, false);
    performance_category_search::set8(arpeggio->common.param8, PerfLeaf::ArpCommonSwitch, 1, false);

    // 6. and 7. The voice's tempo and effects from a temporary set; the system's master EQ, master effect,
    // audio inputs and A/D insertion.
    TemporaryCoreModel* temporary = jobTools->createTemporaryModel();
    (void)jobTools->loadVoiceFromTemporaryModel(temporary, content, 0);
    ArpeggioParameterModel* temporaryArpeggio = jobTools->getTemporaryArpeggioModel(temporary);
    // A layer or split keeps the tempo of the voice on part 0. For a drum the tempo is left to
    // execEvent, which takes it from the drum voice being tried.
    if (!drum && temporaryArpeggio != nullptr)
        performance_category_search::set<unsigned short>(
            arpeggio->common.param16, PerfLeaf::ArpCommonTempo,
            Record::get(temporaryArpeggio->common.param16, PerfLeaf::ArpCommonTempo), true);
    MultiJobTools::copyMasterNodes(*system, *multi, true, true);
    // Reverb and chorus come from the temporary set, where the voice was loaded. Each is copied as
    // an image that the callback loads into the live node.
    if (MultiParameterModel* temporaryMulti = jobTools->getTemporaryMultiModel(temporary))
    {
        MultiJobTools::copyNode(temporaryMulti->reverb,
                                [&](ContSrv::Data& data, unsigned int image, unsigned int length)
                                { (void)Nodes::loadEffect(data, image, length, &multi->reverb); });
        MultiJobTools::copyNode(temporaryMulti->chorus,
                                [&](ContSrv::Data& data, unsigned int image, unsigned int length)
                                { (void)Nodes::loadEffect(data, image, length, &multi->chorus); });
    }
    for (unsigned short input = 0; input < system->getAudioInputPartSum(); ++input)
    {
        auto* from = system->audioInputPart(input);
        auto* into = Nodes::audioInputPart(multi, input);
        // The system's and the multi's input parts are taken over only where their images agree in size.
        if (from != nullptr && into != nullptr &&
            from->getMemorySize(ModelSrv::ModelPartIndex_All) ==
                into->getMemorySize(ModelSrv::ModelPartIndex_All))
            MultiJobTools::copyNode(*from, [&](ContSrv::Data& data, unsigned int image, unsigned int length)
                                    { (void)Nodes::loadPlain(data, image, length, into); });
    }
    // The same size rule as for the input parts: images that differ in length are not copied.
    if (system->adInsertion.getMemorySize(ModelSrv::ModelPartIndex_All) ==
        multi->adInsertion.getMemorySize(ModelSrv::ModelPartIndex_All))
        MultiJobTools::copyNode(system->adInsertion,
                                [&](ContSrv::Data& data, unsigned int image, unsigned int length)
                                { (void)Nodes::loadInsertion(data, image, length, &multi->adInsertion); });
    // Only now, because the temporary arpeggio and multi models read above belong to this set.
    jobTools->destroyTemporaryModel(temporary);

    // 8. Part 0 plays the voice at full volume with the voice's own pan and sends.
    MultiParameterModel::PartNode* first = Nodes::multiPart(multi, 0);
    // Pan and sends are read from this model as it stands, before step 9 puts contents into the
    // part.
    VoiceParameterModel* voice = getVceModel(0);
    if (first != nullptr)
    {
        // The initial values go in first, so the explicit switch, volume, pan and send values that
        // follow are not overwritten.
        for (unsigned short leaf : performance_category_search::multiPartParam8Indx)
            performance_category_search::set8(first->param8, leaf, Record::initial(first->param8, leaf),
                                              true);
        performance_category_search::set8(first->param8, MultiJobLeaf::PartSwitch, 1, true);
        performance_category_search::set8(first->param8, PerfLeaf::PartParamWithVoice, 1, true);
        performance_category_search::set8(first->param8, PerfLeaf::PartVolume, 127, true);
        if (voice != nullptr)
        {
            performance_category_search::set8(first->param8, PerfLeaf::PartPan,
                                              Record::get(voice->common.param8, PerfLeaf::VoicePan), true);
            performance_category_search::set8(first->param8, PerfLeaf::PartReverbSend,
                                              Record::get(voice->common.param8, PerfLeaf::VoiceReverbSend),
                                              true);
            performance_category_search::set8(first->param8, PerfLeaf::PartChorusSend,
                                              Record::get(voice->common.param8, PerfLeaf::VoiceChorusSend),
                                              true);
        }

        // 9. The voice itself.
        jobTools->enableProgramChangeFromParamUpdate(0, false);
        performance_category_search::set8(first->voice, MultiJobLeaf::PartBankMsb, savedVoiceMsb_, false);
        performance_category_search::set8(first->voice, MultiJobLeaf::PartBankLsb, savedVoiceLsb_, false);
        performance_category_search::set8(first->voice, MultiJobLeaf::PartProgram, savedVoiceProgram_, false);
        (void)reflectVoiceContents(content, 0, true);
        jobTools->enableProgramChangeFromParamUpdate(0, true);
    }

    // 10. The target part on, the others off.
    auto switchPart = [&](unsigned short p, unsigned char value, bool withVoice)
    {
        // A part without a node is skipped. The with-voice leaf is written just for the target,
        // while parts being switched off keep theirs.
        if (MultiParameterModel::PartNode* node = Nodes::multiPart(multi, p))
        {
            performance_category_search::set8(node->param8, MultiJobLeaf::PartSwitch, value, false);
            if (withVoice)
                performance_category_search::set8(node->param8, PerfLeaf::PartParamWithVoice, 1, false);
        }
    };
    if (!drum)
    {
        // For a layer or split, parts 0 and 1 end up on and parts 2 and 3 off.
        switchPart(1, 1, true);
        switchPart(2, 0, false);
        switchPart(3, 0, false);
    }
    else
    {
        // For a drum, parts 0 and 3 end up on and parts 1 and 2 off.
        switchPart(1, 0, false);
        switchPart(2, 0, false);
        switchPart(3, 1, true);
        ArpeggioParameterModel::PartNode& arp = arpeggio->part(3);
        // The same three arpeggio settings are written again by execEvent for each drum voice
        // tried.
        performance_category_search::set8(arp.param8, PerfLeaf::ArpPartSwitch, 1, false);
        performance_category_search::set8(arp.param8, PerfLeaf::ArpPartHold, 2, false);
        performance_category_search::set8(arp.param8, PerfLeaf::ArpPartNoteMute, 1, false);
    }
}

// Puts one candidate voice on the target part. It can be called repeatedly between execEscape and
// execRecall, since it saves nothing and the data for undoing stays as execEscape left it.
unsigned int PerfTryComparisonOfVoiceCtgrySrch::execEvent(EvtSrv::MemoryHolder* argument,
                                                          EvtSrv::MemoryHolder*)
{
    // In order: bank MSB, bank LSB, program, split point and split side. The last two are used
    // just for a split.
    std::uint8_t cells[5] = {};
    if (const unsigned int checked = MultiJobTools::readStateCells(isStatePerformance(), argument, cells);
        checked != JOB::Result_Success)
        return checked;
    const unsigned short p = target_;
    MultiParameterModel* multi = getMltModel();
    // For a replace the target may be any of the sixteen parts, so the limit here is PartLimit and
    // not the performance's four.
    MultiParameterModel::PartNode* node = p < MultiJobLeaf::PartLimit ? Nodes::multiPart(multi, p) : nullptr;
    ArpeggioParameterModel* arpeggio = getArpModel();
    if (node == nullptr || arpeggio == nullptr)
        return JOB::Result_ArgumentError;
    const unsigned char msb = cells[0];
    const unsigned char lsb = cells[1];
    const unsigned char program = cells[2];
    const unsigned int content = JobTools::getVoiceContentNumber(msb, lsb, program);

    jobTools->suspendOutputMidi(GroupId_NoSysEx);
    // As in step 9 of initFromStateVoice: the numbers are written with program changes off, then
    // the contents are reflected once.
    jobTools->enableProgramChangeFromParamUpdate(p, false);
    performance_category_search::set8(node->voice, MultiJobLeaf::PartBankMsb, msb, false);
    performance_category_search::set8(node->voice, MultiJobLeaf::PartBankLsb, lsb, false);
    performance_category_search::set8(node->voice, MultiJobLeaf::PartProgram, program, false);
    (void)reflectVoiceContents(content, p, true);
    jobTools->enableProgramChangeFromParamUpdate(p, true);
    // A drum voice brings its own tempo, which is read from a temporary set so that no live part
    // has to hold the voice's arpeggio data.
    if (searchType_ == performance_category_search::TypeDrum)
    {
        TemporaryCoreModel* temporary = jobTools->createTemporaryModel();
        (void)jobTools->loadVoiceFromTemporaryModel(temporary, content, 0);
        if (ArpeggioParameterModel* temporaryArpeggio = jobTools->getTemporaryArpeggioModel(temporary))
            performance_category_search::set<unsigned short>(
                arpeggio->common.param16, PerfLeaf::ArpCommonTempo,
                Record::get(temporaryArpeggio->common.param16, PerfLeaf::ArpCommonTempo), true);
        // Set after the voice contents are in place, so the part's arpeggio is on for each new
        // candidate.
        ArpeggioParameterModel::PartNode& arp = arpeggio->part(p);
        performance_category_search::set8(arp.param8, PerfLeaf::ArpPartSwitch, 1, false);
        performance_category_search::set8(arp.param8, PerfLeaf::ArpPartHold, 2, false);
        performance_category_search::set8(arp.param8, PerfLeaf::ArpPartNoteMute, 1, false);
        jobTools->destroyTemporaryModel(temporary);
    }
    else if (searchType_ == performance_category_search::TypeSplit)
    {
        performance_category_search::set8(multi->common.param8, PerfLeaf::CommonSplitSwitch, 1, false);
        performance_category_search::set8(multi->common.param8, PerfLeaf::CommonSplitPoint, cells[3], false);
        // If a split updater is subscribed, this write also moves the partner: side 2 here gives
        // the partner side 1.
        performance_category_search::set8(node->param8, PerfLeaf::PartSplitHiLo, cells[4], false);
    }
    jobTools->resumeOutputMidi();
    return JOB::Result_Success;
}

// Ends the try. A nonzero first byte undoes it, and the second then says whether saved contents
// may be used. A zero first byte keeps what was tried and just drops the saved data.
unsigned int PerfTryComparisonOfVoiceCtgrySrch::execRecall(EvtSrv::MemoryHolder* argument,
                                                           EvtSrv::MemoryHolder*)
{
    // Done before the checks so the updater is gone even if the call is rejected, and so that
    // restoring the parts is not mirrored.
    removeSplitUpdater();
    if (!isStatePerformance())
        return JOB::Result_CurrentStateError;
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    if (!argument->readU8(a) || !argument->readU8(b))
        return JOB::Result_ArgumentError;
    AdditionalParameterModel* additional = getAddModel();
    if (additional == nullptr)
        return JOB::Result_UnknownError;
    unsigned int result = JOB::Result_Success;
    // Layer, split and drum changed the whole performance, so they share one way back; replace
    // touched a single voice and is handled below.
    if (searchType_ >= performance_category_search::TypeLayer &&
        searchType_ <= performance_category_search::TypeDrum)
    {
        ContSrv::Data* buffer = getCompareBuffer(true);
        if (a != 0)
        {
            // A start from the Voice state gave the performance new numbers, so the old ones are
            // written back, again without triggering a performance change.
            if (origin_ == performance_category_search::OriginVoice)
            {
                jobTools->enablePerfChangeFromParamUpdate(false);
                performance_category_search::set8(additional->performance.param8, ADD::BankLeaf::Msb,
                                                  savedPerfMsb_, false);
                performance_category_search::set8(additional->performance.param8, ADD::BankLeaf::Lsb,
                                                  savedPerfLsb_, false);
                performance_category_search::set8(additional->performance.param8, ADD::BankLeaf::Current,
                                                  savedPerfNumber_, false);
                jobTools->enablePerfChangeFromParamUpdate(true);
            }
            // The buffer holds something only if contents were saved, so an empty one leaves the
            // performance contents alone.
            if (b != 0 && !isEmpty(*buffer))
            {
                result = recallPerformanceContents(buffer);
                unsigned int mode = 0;
                // The value follows the contents in the buffer, so it can be read only after they
                // were recalled in full.
                if (result == JOB::Result_Success && buffer->read(&mode) == 1)
                    performance_category_search::set8(additional->common.param8, ADD::ModeEditCompareIndex,
                                                      static_cast<unsigned char>(mode), false);
            }
            // The builders moved the current part to the target; this returns it to the part the
            // search came from.
            performance_category_search::set8(additional->common.param8,
                                              MultiJobLeaf::CommonCurrentSelectPart, part_, false);
        }
        // The saved performance is dropped whether the try was kept or undone.
        delCompareBuffer();
    }
    else if (searchType_ == performance_category_search::TypeReplace)
    {
        if (a != 0)
        {
            ContSrv::Data* voice = getCompareBuffer(part_, true);
            // An edited voice cannot be reloaded by number, so the numbers are restored without
            // loading, the saved contents are put back and the edit flag is set again. Without
            // saved contents, the numbers alone bring the voice back.
            if (b != 0 && !isEmpty(*voice))
            {
                (void)recellBankProgramNumber(part_, false);
                (void)recallVoiceContents(voice, part_);
                jobTools->setEditFlagToVoice(part_);
            }
            else
            {
                (void)recellBankProgramNumber(part_, true);
            }
        }
        delCompareBuffer(part_);
    }
    searchType_ = 0;
    origin_ = 0;
    return result;
}

// Writes the saved numbers to the part. With load true, program changes stay enabled so the writes
// can load the voice; with false, the caller supplies the contents itself.
unsigned int PerfTryComparisonOfVoiceCtgrySrch::recellBankProgramNumber(unsigned short part, bool load)
{
    MultiParameterModel::PartNode* node =
        part < MultiJobLeaf::PartLimit ? Nodes::multiPart(getMltModel(), part) : nullptr;
    if (node == nullptr || jobTools == nullptr)
        return JOB::Result_ArgumentError;
    jobTools->enableProgramChangeFromParamUpdate(part, load);
    jobTools->suspendOutputMidi(GroupId_Request);
    performance_category_search::set8(node->voice, MultiJobLeaf::PartBankMsb, savedVoiceMsb_, true);
    performance_category_search::set8(node->voice, MultiJobLeaf::PartBankLsb, savedVoiceLsb_, true);
    performance_category_search::set8(node->voice, MultiJobLeaf::PartProgram, savedVoiceProgram_, true);
    jobTools->resumeOutputMidi();
    // Enabled again whatever load was, so later program changes on this part work as usual.
    jobTools->enableProgramChangeFromParamUpdate(part, true);
    return JOB::Result_Success;
}

// Counterpart of recellBankProgramNumber. There is one set of saved numbers, not one per part, so
// a later save replaces it.
unsigned int PerfTryComparisonOfVoiceCtgrySrch::escapeBankProgramNumber(unsigned short part)
{
    MultiParameterModel::PartNode* node =
        part < MultiJobLeaf::PartLimit ? Nodes::multiPart(getMltModel(), part) : nullptr;
    if (node == nullptr)
        return JOB::Result_ArgumentError;
    savedVoiceMsb_ = Record::get(node->voice, MultiJobLeaf::PartBankMsb);
    savedVoiceLsb_ = Record::get(node->voice, MultiJobLeaf::PartBankLsb);
    savedVoiceProgram_ = Record::get(node->voice, MultiJobLeaf::PartProgram);
    return JOB::Result_Success;
}

// Gives the part's own voice buffer, created on first use. The map keeps ownership, so the pointer
// is valid until delCompareBuffer is called for that part.
ContSrv::Data* PerfTryComparisonOfVoiceCtgrySrch::getCompareBuffer(unsigned short part, bool rewind)
{
    std::unique_ptr<ContSrv::Data>& buffer = voiceBuffers_[part];
    if (!buffer)
        buffer = PerfLeaf::newLocalBuffer();
    // Goes back to the start of the payload so that the next read or write begins there; without
    // rewind the position is left as it was.
    if (rewind)
        (void)buffer->seekPayload(0);
    return buffer.get();
}

// Erasing a part that has no buffer does nothing.
void PerfTryComparisonOfVoiceCtgrySrch::delCompareBuffer(unsigned short part)
{
    voiceBuffers_.erase(part);
}

// Puts saved voice data back into a part, with the reflect status raised and MIDI output suspended
// for the whole operation.
unsigned int PerfTryComparisonOfVoiceCtgrySrch::recallVoiceContents(ContSrv::Data* data, unsigned short part)
{
    if (data == nullptr || jobTools == nullptr)
        return JOB::Result_UnknownError;
    jobTools->changeStatusReflectVoiceExecut(true);
    jobTools->suspendOutputMidi(GroupId_Transition);
    const unsigned int result = recallVoiceData(data, part);
    // The waveform files are matched to the part only when its voice data was actually recalled.
    if (result == JOB::Result_Success)
        reflectWaveformFiles(part);
    // Reached on success and on failure alike, and undoes the two settings in the reverse of the
    // order they were made.
    jobTools->resumeOutputMidi();
    jobTools->changeStatusReflectVoiceExecut(false);
    return result;
}

} // namespace CMA
