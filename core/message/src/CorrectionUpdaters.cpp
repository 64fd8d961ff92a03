/*
 * Keeps dependent parameter leaves in step with the leaf that governs them. Constructors list the
 * trigger indexes in leaves_ and pass the leaf arrays to watch; exec then tests the index, casts
 * the reported part to an array of unsigned char leaves and writes the leaves that depend on it.
 * The part updater takes another path: it finds the voice at the part's position and hands values
 * to the first updater of that voice's common leaves, inside a temporary group id. The leaf
 * numbers below are positions in those arrays, so they have to match the layout of the models.
 */
#include "message/CorrectionUpdaters.h"

#include "cma/MultiModel.h"
#include "cma/MultiModelTables.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/ManagementTools.h"

namespace CMA
{

namespace correction_updaters
{

constexpr unsigned short categoryMain = 0;
constexpr unsigned short categorySub = 1;
constexpr unsigned short elementEqType = 119;
// The five EQ leaves are consecutive, 120 to 124, in the same order as the columns of
// elementEqPresets, so a preset can be written by counting up from here.
constexpr unsigned short elementEqFirst =
    120; // "EQ Q", then low frequency, low gain, high frequency, high gain
constexpr unsigned short eqLowFrequency = 1;
constexpr unsigned short eqLowShape = 3;
constexpr unsigned char eqLowShapePeak = 1;
constexpr unsigned char eqLowFrequencyPeakLeast = 10;
constexpr unsigned short partMode = 2;
constexpr unsigned short partReverbSend = 14;
constexpr unsigned short partChorusSend = 15;
constexpr unsigned short voiceMonoPoly = 25;
constexpr unsigned short voiceReverbSend = 35;
constexpr unsigned short voiceChorusSend = 36;
constexpr unsigned short commonReverbSend = 24;
constexpr unsigned short commonChorusSend = 25;
// The divisor that scales a part send by the common send: at a common send of 127 the part value
// comes out unchanged, at 0 it becomes 0.
constexpr unsigned char partSendMaximum = 127;
constexpr unsigned short quietGroup = 40;

// Element EQ presets by EQ type: Q, low frequency, low gain, high frequency, high gain.
constexpr unsigned char elementEqPresets[6][5] = {
    {0, 54, 64, 231, 64}, {0, 157, 64, 0, 0}, {0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0},      {0, 0, 0, 0, 0},    {0, 0, 0, 0, 0},
};

// The performance creator's bank leaves and the program leaf each one bounds.
struct CreatorVoice
{
    // The value held in the bank leaf is an index into voiceProgramNumberSum; the program leaf
    // must stay below the entry found there.
    unsigned short bank;
    unsigned short program;
};
// SysSystemCorrectUpdater's constructor names these three entries one by one as its triggers, so a
// further pair has to be added there as well as here.
constexpr CreatorVoice creatorVoices[] = {{39, 40}, {42, 43}, {46, 47}};

ModelSrv::ModelParameters<unsigned char>* leavesOf(ModelSrv::ModelPart* part)
{
    // The cast gives null for a null part and for a part of another type, so callers test the
    // result before they use it.
    return dynamic_cast<ModelSrv::ModelParameters<unsigned char>*>(part);
}

unsigned char leaf(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short index)
{
    // Starts at 0 so that the function returns a defined value even if get leaves it unwritten.
    unsigned char value = 0;
    (void)leaves.get(value, index, false);
    return value;
}

// Writes a leaf again without notice, so that its range rule (which may depend on another leaf) applies.
void rewrite(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short index)
{
    (void)setWithoutNotice(leaves, index, leaf(leaves, index));
}

} // namespace correction_updaters
using correction_updaters::categoryMain;
using correction_updaters::categorySub;
using correction_updaters::commonChorusSend;
using correction_updaters::commonReverbSend;
using correction_updaters::CreatorVoice;
using correction_updaters::creatorVoices;
using correction_updaters::elementEqFirst;
using correction_updaters::elementEqPresets;
using correction_updaters::elementEqType;
using correction_updaters::eqLowFrequency;
using correction_updaters::eqLowFrequencyPeakLeast;
using correction_updaters::eqLowShape;
using correction_updaters::eqLowShapePeak;
using correction_updaters::leaf;
using correction_updaters::leavesOf;
using correction_updaters::partChorusSend;
using correction_updaters::partMode;
using correction_updaters::partReverbSend;
using correction_updaters::partSendMaximum;
using correction_updaters::quietGroup;
using correction_updaters::rewrite;
using correction_updaters::voiceChorusSend;
using correction_updaters::voiceMonoPoly;
using correction_updaters::voiceReverbSend;

VoiceCommonCorrectUpdater::VoiceCommonCorrectUpdater(VoiceParameterModelMap& voices,
                                                     unsigned short voiceCount)
    : leaves_{categoryMain}
{
    // Both limits count: the loop ends at the smaller of the requested voice count and the number
    // of parts in the map.
    for (unsigned short part = 0; part < voiceCount && part < voices.getPartSum(); ++part)
    {
        if (VoiceParameterModel* voice = voices.parts(part))
            watch(voice->common.param8);
    }
}

// Stores the sub category again after the main category has changed. The value passed in is not
// needed, since rewrite reads leaf 1 itself and writes the same number back through the model's
// range rule.
void VoiceCommonCorrectUpdater::exec(ModelSrv::ModelPart* part, const unsigned char&, unsigned short index)
{
    if (index != categoryMain)
        return;
    if (ModelSrv::ModelParameters<unsigned char>* leaves = leavesOf(part))
        rewrite(*leaves, categorySub);
}

// Watches the leaves of every element of each voice that exists; gaps in the map are skipped.
VoiceElementCorrectUpdater::VoiceElementCorrectUpdater(VoiceParameterModelMap& voices,
                                                       unsigned short voiceCount)
    : leaves_{elementEqType}
{
    for (unsigned short part = 0; part < voiceCount && part < voices.getPartSum(); ++part)
    {
        VoiceParameterModel* voice = voices.parts(part);
        if (voice == nullptr)
            continue;
        for (unsigned short e = 0; e < voice->elements.getElementCount(); ++e)
            watch(voice->element(e)->param8);
    }
}

// Loads the preset that belongs to the new EQ type. Type 1, for example, writes 0, 157, 64, 0, 0
// to leaves 120 to 124, while types 2 to 5 set all five to 0.
void VoiceElementCorrectUpdater::exec(ModelSrv::ModelPart* part, const unsigned char& value,
                                      unsigned short index)
{
    ModelSrv::ModelParameters<unsigned char>* leaves = leavesOf(part);
    // The size test guards the table lookup below: a type of 6 or more leaves the EQ as it is.
    if (index != elementEqType || leaves == nullptr || value >= std::size(elementEqPresets))
        return;
    for (unsigned short i = 0; i < 5; ++i)
    {
        // The array's current element is moved to the leaf before it is written, the same order as
        // in AddCurrentNumberCorrectUpdater.
        leaves->currentElement = static_cast<unsigned short>(elementEqFirst + i);
        (void)leaves->set(elementEqPresets[value][i], static_cast<unsigned short>(elementEqFirst + i), false);
    }
}

MultiCommonCorrectUpdater::MultiCommonCorrectUpdater(MultiParameterModel& multi) : leaves_{categoryMain}
{
    watch(multi.common.param8);
}

// Applies the voice's category rule to the multi: a new main category, leaf 0, makes the sub
// category, leaf 1, pass its range rule again.
void MultiCommonCorrectUpdater::exec(ModelSrv::ModelPart* part, const unsigned char&, unsigned short index)
{
    if (index != categoryMain)
        return;
    if (ModelSrv::ModelParameters<unsigned char>* leaves = leavesOf(part))
        rewrite(*leaves, categorySub);
}

MultiPartCorrectUpdater::MultiPartCorrectUpdater(MultiParameterModel& multi, VoiceParameterModelMap& voices,
                                                 GeneralStateManagementTool& state,
                                                 GroupIdManagementTool& groupId)
    : leaves_{partMode, partReverbSend, partChorusSend}, multi_(multi), voices_(voices), state_(state),
      groupId_(groupId)
{
    for (unsigned short part = 0; part < multi.getPartSum(); ++part)
        watch(multi.part(part)->param8);
}

// Passes a part's mode or send level on to the voice that sounds in that part. The lookup runs
// from the leaf array to its part node, then by position to the voice; a miss at any step ends the
// call before the group id is touched.
void MultiPartCorrectUpdater::exec(ModelSrv::ModelPart* array, const unsigned char& value,
                                   unsigned short index)
{
    if (index != partMode && index != partReverbSend && index != partChorusSend)
        return;
    auto* node =
        array != nullptr ? dynamic_cast<MultiParameterModel::PartNode*>(array->getParentNode()) : nullptr;
    // Part and voice are paired by position alone: part 3 of the multi speaks to voice 3 of the
    // map.
    VoiceParameterModel* voice = node != nullptr ? voices_.parts(node->position()) : nullptr;
    if (voice == nullptr)
        return;
    ModelParams<unsigned char>& common = voice->common.param8;
    // The voice does not change: its first updater (the send updater) hears the part's value.
    auto tell = [&](unsigned short leafIndex, unsigned char told)
    {
        common.currentElement = leafIndex;
        // The list may be missing or empty, and just its front entry is called, so the order in
        // which updaters join the voice's common leaves matters here.
        const auto* list = common.getUpdaters();
        if (list != nullptr && !list->empty())
            list->front()->update(&common, told, leafIndex);
    };
    // Holds for the tell calls below and is ended by returns() at the bottom. Any early return
    // added in between would leave this group id set.
    groupId_.setup(quietGroup);
    if (index == partMode)
    {
        tell(voiceMonoPoly, value);
    }
    else
    {
        const bool reverb = index == partReverbSend;
        const unsigned short voiceLeaf = reverb ? voiceReverbSend : voiceChorusSend;
        tell(voiceLeaf, value);
        if (state_.isStatePerformance())
        {
            // In the performance state the part send is scaled by the common send: 100 with a
            // common send of 64 gives 6400 / 127, cut down to 50. The product is computed as int,
            // so it does not overflow a byte before the division.
            const unsigned char commonSend =
                leaf(multi_.common.param8, reverb ? commonReverbSend : commonChorusSend);
            tell(voiceLeaf, static_cast<unsigned char>(value * commonSend / partSendMaximum));
        }
        else
        {
            tell(voiceLeaf, value);
        }
    }
    groupId_.returns();
}

// The multi and the system each have a master EQ; either model may be absent, and the other is
// still watched.
MasterEqCorrectUpdater::MasterEqCorrectUpdater(CoreModel& core) : leaves_{eqLowShape}
{
    if (MultiParameterModel* multi = core.multi())
        watch(multi->masterEq.param8);
    if (SystemParameterModel* system = core.system())
        watch(system->masterEq.param8);
}

// Raises the low frequency to 10 when the low shape becomes 1. A stored 4 becomes 10, while 10 or
// more stays, and a change to another shape leaves the frequency alone.
void MasterEqCorrectUpdater::exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index)
{
    ModelSrv::ModelParameters<unsigned char>* leaves = leavesOf(part);
    if (index != eqLowShape || value != eqLowShapePeak || leaves == nullptr)
        return;
    if (leaf(*leaves, eqLowFrequency) < eqLowFrequencyPeakLeast)
        (void)setWithoutNotice(*leaves, eqLowFrequency, eqLowFrequencyPeakLeast);
}

SysSystemCorrectUpdater::SysSystemCorrectUpdater(ModelSrv::ModelParameters<unsigned char>& system)
    : leaves_{creatorVoices[0].bank, creatorVoices[1].bank, creatorVoices[2].bank}
{
    watch(system);
}

// Pulls the program back into range after its bank has changed. If the new bank holds 16 programs,
// a stored 20 becomes 15 and a stored 15 stays. Bank values outside the table are ignored, which
// also protects the lookup.
void SysSystemCorrectUpdater::exec(ModelSrv::ModelPart* part, const unsigned char& value,
                                   unsigned short index)
{
    ModelSrv::ModelParameters<unsigned char>* leaves = leavesOf(part);
    if (leaves == nullptr || value >= voiceBankSelCount)
        return;
    for (const CreatorVoice& creator : creatorVoices)
    {
        if (creator.bank != index)
            continue;
        const unsigned short sum = voiceProgramNumberSum[value];
        if (leaf(*leaves, creator.program) >= sum)
            (void)setWithoutNotice(*leaves, creator.program, static_cast<unsigned char>(sum - 1));
    }
}

// One object serves one pair of leaves in the same node: the program leaf that triggers it and the
// leaf that receives the copy.
AddCurrentNumberCorrectUpdater::AddCurrentNumberCorrectUpdater(ModelSrv::ModelParameters<unsigned char>& node,
                                                               unsigned short program, unsigned short current)
    : leaves_{program}, program_(program), current_(current)
{
    watch(node);
}

void AddCurrentNumberCorrectUpdater::exec(ModelSrv::ModelPart* part, const unsigned char& value,
                                          unsigned short index)
{
    ModelSrv::ModelParameters<unsigned char>* leaves = leavesOf(part);
    if (index != program_ || leaves == nullptr)
        return;
    // Selects the receiving leaf before the new program value is copied into it.
    leaves->currentElement = current_;
    (void)leaves->set(value, current_, false);
}

} // namespace CMA
