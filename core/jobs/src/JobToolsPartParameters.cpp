// A part's parameters when the part gets a new voice, and the voice's when it is stored from the part.
//
// Two kinds of step: set writes a leaf through its array (the model changes, every updater hears it);
// announce hands a value to the first updater subscribed to the array and leaves the model as it is.
#include <span>

#include "cma/AdditionalModel.h"
#include "jobs/JobTools.h"
#include "jobs/JobToolsNodes.h"
#include "jobs/NodeRecord.h"
#include "message/CoreModel.h"
#include "message/ManagementTools.h"
#include "message/SendMessageTools.h"

namespace CMA
{

namespace job_tools_part_parameters
{

// Part leaves.
constexpr unsigned short partReverbSend = 14;
constexpr unsigned short partChorusSend = 15;
// This leaf and the next are the two switches by which copyOnChange decides whether the wider set
// of voice settings reaches the part.
constexpr unsigned short partParamWithVoice = 18;
constexpr unsigned short partVoiceWithArp = 19;
constexpr unsigned short partKnob1 = 56;
constexpr unsigned short partKnob2 = 57;
// Common leaves of the voice.
constexpr unsigned short commonKnob1 = 17;
constexpr unsigned short commonKnob2 = 18;
constexpr unsigned short commonMonoPoly = 25;
constexpr unsigned short commonReverbSend = 35;
constexpr unsigned short commonChorusSend = 36;
// Multi common leaves.
constexpr unsigned short multiReverbSend = 24;
constexpr unsigned short multiChorusSend = 25;
constexpr unsigned short partPartMode = 2;
// Full scale of a send level: a multi send of 127 leaves the part's level unchanged.
constexpr unsigned int sendLevelDivisor = 127;

// Where a value comes from.
enum class From : unsigned char
{
    Value,      // the value given
    Common,     // the current value of a common leaf of the voice
    PartNumber, // the part's number
    Initial,    // the part leaf's own initial value
    Skip,       // nothing for this kind of voice
};

// The meaning of value depends on from: a literal for Value, a leaf number of the voice's common
// bytes for Common, and unused for the rest. storeRows is the exception, as its V entries hold
// part leaf numbers.
struct Source
{
    From from;
    unsigned char value;
};

constexpr Source V(unsigned char value)
{
    return {From::Value, value};
}
constexpr Source C(unsigned char leaf)
{
    return {From::Common, leaf};
}
constexpr Source PartNumber{From::PartNumber, 0};
constexpr Source Initial{From::Initial, 0};
constexpr Source Skip{From::Skip, 0};

// One destination leaf with a source for each kind of voice. The tables are applied from top to
// bottom, so their order is the order in which updaters hear the values.
struct Row
{
    unsigned char leaf;
    Source normal;
    Source drum;
};

// Announced to the part in Voice mode, in this order.
constexpr Row voiceModeRows[] = {
    {1, PartNumber, PartNumber}, {2, C(25), V(1)},     {3, V(1), V(1)},
    {4, V(127), V(127)},         {5, V(0), V(0)},      {6, V(127), V(127)},
    {7, C(28), C(28)},           {8, C(29), C(29)},    {9, V(64), V(64)},
    {10, V(64), V(64)},          {11, V(127), V(127)}, {13, V(128), V(128)},
    {14, C(35), C(35)},          {15, C(36), C(36)},   {16, V(127), V(127)},
    {17, Skip, V(64)},           {20, C(31), V(0)},    {21, C(32), V(64)},
    {22, C(30), V(0)},           {23, V(0), V(127)},   {42, V(1), V(1)},
    {49, V(64), V(64)},
};

// Set on the part from the voice on every voice change in a multi or performance.
constexpr Row copyRows[] = {
    {2, C(25), C(25)},
    {20, C(31), C(31)},
    {21, C(32), C(32)},
    {22, C(30), C(30)},
};

// Set on the part as well when "Param. with Voice" is 1.
constexpr Row paramWithVoiceRows[] = {
    {7, C(28), C(28)},    {8, C(29), C(29)},    {43, C(7), C(7)},     {44, C(8), C(8)},
    {45, C(9), Initial},  {46, C(10), Initial}, {47, C(11), Initial}, {48, C(12), Initial},
    {49, V(64), Initial}, {50, C(13), Initial}, {51, C(14), Initial}, {52, C(15), C(15)},
    {53, C(16), C(16)},   {17, C(6), Initial},  {56, C(17), C(17)},   {57, C(18), C(18)},
};

// Set on the voice's common leaf (the first column) from a part leaf before a store.
constexpr Row storeRows[] = {
    {25, V(2), V(2)},   {31, V(20), V(20)}, {32, V(21), V(21)}, {30, V(22), V(22)}, {28, V(7), V(7)},
    {29, V(8), V(8)},   {7, V(43), V(43)},  {8, V(44), V(44)},  {9, V(45), Skip},   {10, V(46), Skip},
    {11, V(47), Skip},  {12, V(48), Skip},  {13, V(50), Skip},  {14, V(51), Skip},  {15, V(52), V(52)},
    {16, V(53), V(53)}, {6, V(17), Skip},   {17, V(56), V(56)}, {18, V(57), V(57)},
};

// The part leaves a multi reflect announces again: normal voice, drum voice.
constexpr unsigned char rewriteNormal[] = {2, 20, 21, 22, 7, 8};
// Leaves 2, 20, 21 and 22 are left out for a drum voice, so a reflect does not announce them
// again.
constexpr unsigned char rewriteDrum[] = {7, 8};

// The two nodes one part works with. Both pointers are borrowed from the core model, and either
// may be null, so callers test both before use.
struct PartVoice
{
    MultiParameterModel::PartNode* part;
    VoiceParameterModel* voice;
};

PartVoice partVoice(CoreModel* model, unsigned short part)
{
    // An absent model or a part beyond partSum gives two null pointers, which makes the callers
    // return without doing anything.
    if (model == nullptr || part >= AdditionalParameterModel::partSum)
        return {nullptr, nullptr};
    return {Nodes::multiPart(model->multi(), part), model->voice(part)};
}

// Both pointers in pv must be non-null here. The leaf argument matters only for Initial, where the
// part's own array supplies the default of that destination leaf.
unsigned char valueOf(const Source& source, PartVoice& pv, unsigned short part, unsigned short leaf)
{
    switch (source.from)
    {
    case From::Value:
        return source.value;
    case From::Common:
        return Record::get(pv.voice->common.param8, source.value);
    case From::PartNumber:
        return static_cast<unsigned char>(part);
    case From::Initial:
        return Record::initial(pv.part->param8, leaf);
    case From::Skip:
        break;
    }
    return 0;
}

enum class Apply
{
    Announce,
    Set,
};

// For the row {2, C(25), V(1)} a normal voice passes on the current value of common leaf 25, while
// a drum voice passes on 1.
void applyRows(std::span<const Row> rows, bool drum, PartVoice& pv, unsigned short part, Apply how)
{
    for (const Row& row : rows)
    {
        const Source& source = drum ? row.drum : row.normal;
        // Has to come before valueOf, which would answer 0 for Skip and so overwrite or announce a
        // leaf that should be left alone.
        if (source.from == From::Skip)
            continue;
        const unsigned char value = valueOf(source, pv, part, row.leaf);
        if (how == Apply::Announce)
            Record::announce(pv.part->param8, row.leaf, value);
        else
            Record::set(pv.part->param8, row.leaf, value, false);
    }
}

} // namespace job_tools_part_parameters
using job_tools_part_parameters::Apply;
using job_tools_part_parameters::applyRows;
using job_tools_part_parameters::PartVoice;
using job_tools_part_parameters::partVoice;
using job_tools_part_parameters::voiceModeRows;

// The voice is sent first, and the part follows only if that succeeded. In Voice mode the part
// gets announced defaults, otherwise it gets copied or re-announced values, and the knobs come
// last. A type other than 0 or 1 skips the part parameters but still gets the knob step.
bool JobTools::storeTgBulkVoice(unsigned short part, unsigned char voiceType, bool)
{
    const bool stored = sendTools_->storeTgBulkVoice(part, voiceType);
    // The metronome part and those above it have no part parameters to adjust, so the send result
    // is the whole answer for them.
    if (part == MetronomePart || !stored || part > MetronomePart)
        return stored;
    if (isStateVoice())
    {
        if (voiceType == 1)
            initPartParameterWithDrumVoiceChange(part);
        else if (voiceType == 0)
            initPartParameterWithNormalVoiceChange(part);
        initPhysicalControllerForVoiceMode(part);
        return true;
    }
    // While a multi is being reflected the part's own settings must survive, so they are announced
    // again. At other times the new voice's settings are copied over them.
    const bool reflecting = actionState_->check(ActionStatus_Execut_ReflectMulti);
    if (voiceType == 1)
        reflecting ? rewritePartParamWithDrumVoiceChange(part) : copyPartParamWithDrumVoiceChange(part);
    else if (voiceType == 0)
        reflecting ? rewritePartParamWithNormalVoiceChange(part) : copyPartParamWithNormalVoiceChange(part);
    // Runs after the copy, because that may have set knob leaves 56 and 57 from the voice, and the
    // values announced here should be the new ones.
    initPhysicalControllerForMultiMode(part);
    return true;
}

// For callers that do not know the voice type: it is read from the part's voice. A part without a
// voice model returns false and nothing is sent.
bool JobTools::storeTgBulkVoice(unsigned short part, bool flag)
{
    VoiceParameterModel* voice = coreModel_->voice(part);
    if (voice == nullptr)
        return false;
    unsigned char type = 0;
    (void)voice->common.type.get(type, false);
    return storeTgBulkVoice(part, type, flag);
}

// Only announces, so the part's stored values stay as they are while updaters hear the Voice mode
// values.
void JobTools::initPartParameterWithNormalVoiceChange(unsigned short part)
{
    PartVoice pv = partVoice(coreModel_, part);
    if (pv.part != nullptr && pv.voice != nullptr)
        applyRows(voiceModeRows, false, pv, part, Apply::Announce);
}

void JobTools::initPartParameterWithDrumVoiceChange(unsigned short part)
{
    PartVoice pv = partVoice(coreModel_, part);
    if (pv.part != nullptr && pv.voice != nullptr)
        applyRows(voiceModeRows, true, pv, part, Apply::Announce);
}

namespace job_tools_part_parameters
{

// The part's send levels go into the voice; the tone-generator bulk is held off while they are told.
void announceSendLevels(JobTools& tools, ActionStateManagementTool& action, PartVoice& pv,
                        unsigned short part, bool normal)
{
    // Remembered so that the flag is switched back on at the end only if it was on at the start.
    const bool bulk = action.check(ActionStatus_Execut_SendTgiBulk);
    if (bulk)
        action.off(ActionStatus_Execut_SendTgiBulk);
    ModelParams<unsigned char>& common = pv.voice->common.param8;
    // Only a normal voice takes its mono/poly value from the part mode; for a drum voice that leaf
    // is not announced.
    if (normal)
        Record::announce(common, commonMonoPoly, Record::get(pv.part->param8, partPartMode));
    // The levels come from the getters and not straight from the part leaves, because in a
    // performance they are scaled by the multi's own send.
    Record::announce(common, commonChorusSend, tools.getPartChorusSendLevel(part));
    Record::announce(common, commonReverbSend, tools.getPartReverbSendLevel(part));
    if (bulk)
        action.on(ActionStatus_Execut_SendTgiBulk);
}

} // namespace job_tools_part_parameters
using job_tools_part_parameters::announceSendLevels;
using job_tools_part_parameters::PartVoice;
using job_tools_part_parameters::partVoice;
using job_tools_part_parameters::rewriteDrum;
using job_tools_part_parameters::rewriteNormal;

// Tells the updaters the values the part already holds, then the send levels. Nothing is taken
// from the voice, and no leaf of the part changes.
void JobTools::rewritePartParamWithNormalVoiceChange(unsigned short part)
{
    PartVoice pv = partVoice(coreModel_, part);
    if (pv.part == nullptr || pv.voice == nullptr)
        return;
    for (unsigned char leaf : rewriteNormal)
        Record::announce(pv.part->param8, leaf, Record::get(pv.part->param8, leaf));
    announceSendLevels(*this, *actionState_, pv, part, true);
}

void JobTools::rewritePartParamWithDrumVoiceChange(unsigned short part)
{
    PartVoice pv = partVoice(coreModel_, part);
    if (pv.part == nullptr || pv.voice == nullptr)
        return;
    for (unsigned char leaf : rewriteDrum)
        Record::announce(pv.part->param8, leaf, Record::get(pv.part->param8, leaf));
    announceSendLevels(*this, *actionState_, pv, part, false);
}

namespace job_tools_part_parameters
{

void copyOnChange(JobTools& tools, ActionStateManagementTool& action, PartVoice& pv, unsigned short part,
                  bool drum, unsigned short groupId)
{
    // The wider copy happens if leaf 18 is 1, or if leaf 19 is 1 and the change came from a
    // program change. With leaf 18 at 0 and leaf 19 at 1, a change from another group copies only
    // the basic rows.
    bool withVoice = Record::get(pv.part->param8, partParamWithVoice) == 1;
    // A program change (group id 43) of a part whose arpeggio follows the voice takes the voice's settings.
    if (Record::get(pv.part->param8, partVoiceWithArp) == 1 && groupId == GroupId_ProgramChange)
        withVoice = true;
    applyRows(copyRows, drum, pv, part, Apply::Set);
    // Rows with Initial reset leaves that a drum voice does not supply: leaf 45 takes common leaf
    // 9 from a normal voice but its own default for a drum voice.
    if (withVoice)
        applyRows(paramWithVoiceRows, drum, pv, part, Apply::Set);
    // Must follow the copy: the basic rows set the part mode from common leaf 25, and this step
    // announces that part mode to the voice. Run earlier, it would announce the previous voice's
    // mode.
    announceSendLevels(tools, action, pv, part, !drum);
}

} // namespace job_tools_part_parameters
using job_tools_part_parameters::copyOnChange;
using job_tools_part_parameters::PartVoice;
using job_tools_part_parameters::partVoice;

void JobTools::copyPartParamWithNormalVoiceChange(unsigned short part)
{
    PartVoice pv = partVoice(coreModel_, part);
    if (pv.part != nullptr && pv.voice != nullptr)
        copyOnChange(*this, *actionState_, pv, part, false, currentGroupId());
}

void JobTools::copyPartParamWithDrumVoiceChange(unsigned short part)
{
    PartVoice pv = partVoice(coreModel_, part);
    if (pv.part != nullptr && pv.voice != nullptr)
        copyOnChange(*this, *actionState_, pv, part, true, currentGroupId());
}

namespace job_tools_part_parameters
{

// Carries part values back into the voice, reversing the copies made on a voice change: part leaf
// 20 came from common leaf 31 and returns there. Part leaf 49 has no row, since it was filled with
// a constant. The switches in leaves 18 and 19 are not consulted, so the rows apply whatever they
// hold.
void copyOnStore(PartVoice& pv, bool drum)
{
    for (const Row& row : storeRows)
    {
        const Source& source = drum ? row.drum : row.normal;
        // A skipped row leaves the drum voice's common leaf at its present value.
        if (source.from == From::Skip)
            continue;
        // Here source.value is the number of a part leaf, not the value itself, which is why
        // applyRows cannot be used for this table.
        Record::set(pv.voice->common.param8, row.leaf, Record::get(pv.part->param8, source.value), false);
    }
}

} // namespace job_tools_part_parameters
using job_tools_part_parameters::commonKnob1;
using job_tools_part_parameters::commonKnob2;
using job_tools_part_parameters::copyOnStore;
using job_tools_part_parameters::partKnob1;
using job_tools_part_parameters::partKnob2;
using job_tools_part_parameters::PartVoice;
using job_tools_part_parameters::partVoice;

void JobTools::copyPartParamWithNormalVoiceStore(unsigned short part)
{
    PartVoice pv = partVoice(coreModel_, part);
    if (pv.part != nullptr && pv.voice != nullptr)
        copyOnStore(pv, false);
}

void JobTools::copyPartParamWithDrumVoiceStore(unsigned short part)
{
    PartVoice pv = partVoice(coreModel_, part);
    if (pv.part != nullptr && pv.voice != nullptr)
        copyOnStore(pv, true);
}

// Announces the voice's two knob values unchanged, so that listeners take them up after the voice
// change. The part's own knob leaves are not used in this mode.
void JobTools::initPhysicalControllerForVoiceMode(unsigned short part)
{
    // The range is tested before the lookup, and a missing voice returns before the flag below
    // goes on, so the flag cannot be left set.
    VoiceParameterModel* voice = part < AdditionalParameterModel::partSum ? coreModel_->voice(part) : nullptr;
    if (voice == nullptr)
        return;
    actionState_->on(ActionStatus_Execut_AsgnValFromPC);
    ModelParams<unsigned char>& common = voice->common.param8;
    Record::announce(common, commonKnob1, Record::get(common, commonKnob1));
    Record::announce(common, commonKnob2, Record::get(common, commonKnob2));
    // Switched off unconditionally, unlike the bulk flag in announceSendLevels, which is put back
    // to its earlier state.
    actionState_->off(ActionStatus_Execut_AsgnValFromPC);
}

// The part argument is ignored: a voice change on one part announces both knobs of each part in
// the multi. The flag stays on for the whole loop, so every announcement is made under it.
void JobTools::initPhysicalControllerForMultiMode(unsigned short)
{
    MultiParameterModel* multi = coreModel_->multi();
    actionState_->on(ActionStatus_Execut_AsgnValFromPC);
    for (unsigned short part = 0; part < AdditionalParameterModel::partSum; ++part)
    {
        MultiParameterModel::PartNode* node = Nodes::multiPart(multi, part);
        if (node == nullptr)
            continue;
        Record::announce(node->param8, partKnob1, Record::get(node->param8, partKnob1));
        Record::announce(node->param8, partKnob2, Record::get(node->param8, partKnob2));
    }
    actionState_->off(ActionStatus_Execut_AsgnValFromPC);
}

namespace job_tools_part_parameters
{

// Shared by both sends, which differ only in the leaf pair they pass. A part without a node has
// level 0.
unsigned char sendLevel(JobTools& tools, CoreModel* model, unsigned short part, unsigned short partLeaf,
                        unsigned short multiLeaf)
{
    MultiParameterModel* multi = model->multi();
    MultiParameterModel::PartNode* node = Nodes::multiPart(multi, part);
    if (node == nullptr)
        return 0;
    const unsigned int level = Record::get(node->param8, partLeaf);
    // Outside a performance the part's level is used directly and the multi's send has no
    // influence.
    if (!tools.isStatePerformance())
        return static_cast<unsigned char>(level);
    // Multiplying before dividing keeps the precision of the integer arithmetic: a multi send of
    // 100 and a part level of 64 give 6400 / 127 = 50, whereas 64 / 127 on its own would already
    // be 0. The fraction is dropped.
    return static_cast<unsigned char>(Record::get(multi->common.param8, multiLeaf) * level /
                                      sendLevelDivisor);
}

} // namespace job_tools_part_parameters
using job_tools_part_parameters::multiChorusSend;
using job_tools_part_parameters::multiReverbSend;
using job_tools_part_parameters::partChorusSend;
using job_tools_part_parameters::partReverbSend;
using job_tools_part_parameters::sendLevel;

// Chorus pairs part leaf 15 with multi leaf 25, and reverb pairs 14 with 24; mixing the pairs
// would scale one effect by the other's level.
unsigned char JobTools::getPartChorusSendLevel(unsigned short part)
{
    return sendLevel(*this, coreModel_, part, partChorusSend, multiChorusSend);
}

unsigned char JobTools::getPartReverbSendLevel(unsigned short part)
{
    return sendLevel(*this, coreModel_, part, partReverbSend, multiReverbSend);
}

} // namespace CMA
