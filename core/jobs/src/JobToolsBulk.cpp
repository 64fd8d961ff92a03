// Received bulk: whether a block or request may be served in the current mode, and what the footer of a
// received group stores or reflects and what the header of a requested group loads.

#include "cma/AdditionalModel.h"
#include "cma/VoiceModel.h"
#include "contsrv/Constants.h"
#include "contsrv/Result.h"
#include "contsrv/Work.h"
#include "jobs/JobTools.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"
#include "message/ManagementTools.h"

namespace CMA
{

namespace job_tools_bulk
{

// Index of the leaf in the additional model's common bytes that isBulkCompareState reads; a
// nonzero value there counts as comparing.
constexpr unsigned short commonCompareState = 6;

// A bulk control target: the numbers it accepts and the state it needs.
enum class Need
{
    None,
    Voice,
    Multi,
    Performance,
    Master
};

// One row covers the targets from first to last inclusive and gives them a single rule, so targets
// with different limits need separate rows. checkBulkCtrlTarget tests the fields one after
// another, and the order of its tests decides which error wins.
struct Target
{
    unsigned char first;
    unsigned char last;
    // Inclusive limit: 0 means that the target takes number 0 alone.
    unsigned char maxNumber;
    Need mode;
    // 0 normal, 1 drum; other values ask nothing of part 0.
    unsigned char voiceType;
    bool noCompare;
};

// The rows do not overlap, so a target matches at most one of them, and numbers in the gaps, such
// as 8, 14 or 50, are unknown targets. A new target above 7 also needs a branch in
// storeForReceivedSysExBulk or loadForReceivedSysExBulk; without one both end in Result_DoNothing.
constexpr Target targets[] = {
    {0, 7, 127, Need::None, 2, false},     {9, 9, 127, Need::None, 2, false},
    {10, 13, 127, Need::None, 2, false},   {15, 15, 0, Need::Voice, 0, true},
    {32, 32, 63, Need::None, 2, false},    {33, 33, 0, Need::None, 2, false},
    {40, 40, 31, Need::None, 2, false},    {47, 47, 0, Need::Voice, 1, true},
    {48, 48, 15, Need::Multi, 2, true},    {49, 49, 15, Need::Multi, 2, false},
    {64, 67, 127, Need::None, 2, false},   {79, 79, 0, Need::Performance, 2, true},
    {95, 95, 0, Need::Multi, 2, true},     {96, 96, 49, Need::None, 2, false},
    {111, 111, 0, Need::None, 2, false},   {112, 112, 127, Need::None, 2, false},
    {127, 127, 0, Need::Master, 2, false},
};

// The result points into the constant table, so it stays valid and the caller must not free it.
// Null means that no row covers the target.
const Target* findTarget(unsigned char target)
{
    for (const Target& t : targets)
    {
        if (target >= t.first && target <= t.last)
            return &t;
    }
    return nullptr;
}

} // namespace job_tools_bulk
using job_tools_bulk::findTarget;
using job_tools_bulk::Need;
using job_tools_bulk::Target;

// Without a core model or an additional model the state counts as not comparing, so a missing
// model never causes an EditCompareModeError.
bool JobTools::isBulkCompareState() const
{
    CoreModel* core = coreModel_;
    AdditionalParameterModel* additional = core != nullptr ? core->additional() : nullptr;
    if (additional == nullptr)
        return false;
    // Starts at 0 because the result of get is ignored: if nothing is written, the answer is
    // false.
    unsigned char value = 0;
    // The array's cursor is moved to the same leaf that is read next, so calling this const method
    // still changes currentElement in the shared model.
    additional->common.param8.currentElement = job_tools_bulk::commonCompareState;
    (void)additional->common.param8.get(value, job_tools_bulk::commonCompareState, false);
    return value != 0;
}

// 0xFF stands for "no voice model". It equals neither 0 nor 1, so a target that demands a normal
// or a drum voice is then refused with VoiceTypeError.
unsigned char JobTools::liveVoiceType(unsigned short part) const
{
    VoiceParameterModel* voice = coreModel_ != nullptr ? coreModel_->voice(part) : nullptr;
    return voice != nullptr ? voice->voiceType() : 0xFF;
}

// The tests run from mode to voice type to compare flag to number, and the first failure is
// returned. Target 96 with number 50 passes the first three and fails on 50 > 49. Target 15 with
// number 5 during compare gives EditCompareModeError, because the flag is tested before the
// number. The headers, the footers, the stores and the loads all go through this check.
unsigned int JobTools::checkBulkCtrlTarget(unsigned char target, unsigned char number)
{
    const Target* t = findTarget(target);
    if (t == nullptr)
        return JOB::Result_UnknownError;
    bool modeOk = true;
    switch (t->mode)
    {
    case Need::Voice:
        modeOk = isStateVoice();
        break;
    case Need::Multi:
        modeOk = isStateMulti();
        break;
    case Need::Performance:
        modeOk = isStatePerformance();
        break;
    case Need::Master:
        modeOk = isStateMaster();
        break;
    case Need::None:
        break;
    }
    if (!modeOk)
        return JOB::Result_CurrentStateError;
    // Only 0 and 1 name a voice type, so rows holding 2 skip this test. Part 0 is the one
    // examined, which is also the part that targets 15 and 47 are reflected to.
    if (t->voiceType <= 1 && liveVoiceType(0) != t->voiceType)
        return JOB::Result_VoiceTypeError;
    // A multi part's number is tested before the compare flag.
    if (target == 48 && number > t->maxNumber)
        return JOB::Result_IllegalContentsNumberError;
    if (t->noCompare && isBulkCompareState())
        return JOB::Result_EditCompareModeError;
    if (number > t->maxNumber)
        return JOB::Result_IllegalContentsNumberError;
    return JOB::Result_Success;
}

// Judges a voice data block by the target its header announced: editBuffer is the target of the
// edit buffer for this kind of voice, and voiceType is the type part 0 must then have. Targets not
// handled here pass, as their rules were applied to the header and are applied again before a
// store.
unsigned int JobTools::checkVoiceBlockForBulk(unsigned char editBuffer, unsigned char voiceType)
{
    const unsigned char target = receivedMidiCtrl_->getBulkCtrlTarget();
    if (target == editBuffer)
    {
        if (!isStateVoice())
            return JOB::Result_CurrentStateError;
        if (liveVoiceType(0) != voiceType)
            return JOB::Result_VoiceTypeError;
        return isBulkCompareState() ? JOB::Result_EditCompareModeError : JOB::Result_Success;
    }
    // Mixing voices need room as well as Multi mode, so the verdict comes from the space check.
    if (target == 49)
        return isStateMulti() ? checkMixingVoiceStoreSpace(false) : JOB::Result_CurrentStateError;
    if (target == 48)
    {
        if (!isStateMulti())
            return JOB::Result_CurrentStateError;
        return isBulkCompareState() ? JOB::Result_EditCompareModeError : JOB::Result_Success;
    }
    return JOB::Result_Success;
}

// The high address byte selects the rule. A group is framed by 0x0E, which remembers middle and
// low as target and number, and 0x0F, which closes it; the data blocks between them are judged
// against the remembered target.
unsigned int JobTools::checkModeForReceivedSysExBulk(TemporaryCoreModel*, unsigned char high,
                                                     unsigned char middle, unsigned char low)
{
    // Read before the switch, because the header case replaces the remembered target and the
    // footer case clears it.
    const unsigned char target = receivedMidiCtrl_->getBulkCtrlTarget();
    switch (high)
    {
    case 0x0E:
    {
        const unsigned int verdict = checkBulkCtrlTarget(middle, low);
        // The target is remembered even when the verdict is an error, so later blocks are compared
        // with the refused target and not with the one from an earlier group.
        receivedMidiCtrl_->setBulkCtrlTarget(middle, low);
        return verdict;
    }
    case 0x0F:
    {
        unsigned int verdict = checkBulkCtrlTarget(middle, low);
        // A footer must repeat its header exactly. A header of 10, 5 followed by a footer of 10, 6
        // passes the target check but ends as ArgumentError. An error found by the target check is
        // kept and not replaced.
        if (verdict == JOB::Result_Success &&
            (target != middle || receivedMidiCtrl_->getBulkCtrlNumber() != low))
            verdict = JOB::Result_ArgumentError;
        // Cleared on failure too, so no group leaves its target behind for the next one.
        receivedMidiCtrl_->clearBulkCtrlTarget();
        return verdict;
    }
    case 0x00:
    case 0x01:
    case 0x0C:
    case 0x11:
    case 0x51:
    case 0x70:
    case 0x71:
        return JOB::Result_Success;
    case 0x0A:
    case 0x0D:
    case 0x61:
    case 0x62:
    case 0x63:
    case 0x64:
    case 0x65:
        return JOB::Result_DoNothing;
    case 0x30:
    case 0x31:
    case 0x34:
    case 0x35:
        // The state matters only when these blocks are bound for target 79; under another target
        // they pass.
        if (target != 79)
            return JOB::Result_Success;
        if (!isStatePerformance())
            return JOB::Result_CurrentStateError;
        return isBulkCompareState() ? JOB::Result_EditCompareModeError : JOB::Result_Success;
    case 0x32:
    case 0x33:
        if (target != 127)
            return JOB::Result_Success;
        return isStateMaster() ? JOB::Result_Success : JOB::Result_CurrentStateError;
    case 0x36:
    case 0x37:
    case 0x38:
    case 0x39:
        // Unlike the two cases above, these blocks are refused outright unless the target is 95.
        if (target != 95)
            return JOB::Result_UnknownError;
        if (!isStateMulti())
            return JOB::Result_CurrentStateError;
        return isBulkCompareState() ? JOB::Result_EditCompareModeError : JOB::Result_Success;
    case 0x40:
    case 0x41:
    case 0x42:
        return checkVoiceBlockForBulk(15, 0);
    case 0x46:
    case 0x47:
        return checkVoiceBlockForBulk(47, 1);
    default:
        return JOB::Result_UnknownError;
    }
}

// The target is checked again here, so the branches below can rely on the required mode and on a
// number within the row's limit.
unsigned int JobTools::storeForReceivedSysExBulk(TemporaryCoreModel* model, unsigned char target,
                                                 unsigned char number)
{
    const unsigned int verdict = checkBulkCtrlTarget(target, number);
    if (verdict != JOB::Result_Success)
        return verdict;
    // Subtracting 2 places the user banks right after preset banks 0 to 7: target 10 becomes bank
    // 8 and target 13 becomes bank 11.
    if (target >= 10 && target <= 13)
        return storeVoiceFromTemporaryModel(model, getVoiceContentNumber(0x3F, target - 2, number), 0);
    if (target == 40)
        return storeVoiceFromTemporaryModel(model, getVoiceContentNumber(0x3F, 0x28, number), 0);
    if (target == 49)
        return storeVoiceFromTemporaryModel(model, getVoiceContentNumber(0x3F, 0x3C, number), 0);
    // Four targets of 128 numbers form one continuous range: target 65 with number 5 gives 1 * 128
    // + 5 = 133.
    if (target >= 64 && target <= 67)
        return storeMultiFromTemporaryModel(model, ContSrv::ContType_Performance,
                                            (target - 64u) * 128u + number, 4);
    if (target == 15 || target == 47)
        return reflectVoiceFromTemporaryModel(model, 0);
    // For this target the number is a part, already limited to 0 to 15 by the check above.
    if (target == 48)
        return reflectVoiceFromTemporaryModel(model, number);
    if (target == 79)
        return reflectMultiFromTemporaryModel(model, 4);
    if (target == 95)
        return reflectMultiFromTemporaryModel(model, 16);
    if (target == 96)
        return storeRemoteFromTemporaryModel(model, number);
    if (target == 111)
        return reflectRemoteFromTemporaryModel(model);
    if (target == 112)
        return storeMasterFromTemporaryModel(model, number);
    if (target == 127)
        return reflectMasterFromTemporaryModel(model);
    // Preset banks are never written.
    return JOB::Result_DoNothing;
}

// The counterpart of the store above: the same check comes first, then stored content is fetched
// into the temporary model. It uses the same bank and number arithmetic, so a group loaded from a
// target goes back to the same place when it is stored.
unsigned int JobTools::loadForReceivedSysExBulk(TemporaryCoreModel* model, unsigned char target,
                                                unsigned char number)
{
    const unsigned int verdict = checkBulkCtrlTarget(target, number);
    if (verdict != JOB::Result_Success)
        return verdict;
    // The voice banks by target: preset 0-7 and user 10-13 in 3F, GM 00 00, the drum banks and mixing voices.
    if (target <= 7)
        return loadVoiceFromTemporaryModel(model, getVoiceContentNumber(0x3F, target, number), 0);
    if (target == 9)
        return loadVoiceFromTemporaryModel(model, getVoiceContentNumber(0x00, 0x00, number), 0);
    if (target >= 10 && target <= 13)
        return loadVoiceFromTemporaryModel(model, getVoiceContentNumber(0x3F, target - 2, number), 0);
    if (target == 32)
        return loadVoiceFromTemporaryModel(model, getVoiceContentNumber(0x3F, 0x20, number), 0);
    if (target == 33)
        return loadVoiceFromTemporaryModel(model, getVoiceContentNumber(0x7F, 0x00, number), 0);
    if (target == 40)
        return loadVoiceFromTemporaryModel(model, getVoiceContentNumber(0x3F, 0x28, number), 0);
    if (target == 49)
        return loadVoiceFromTemporaryModel(model, getVoiceContentNumber(0x3F, 0x3C, number), 0);
    if (target >= 64 && target <= 67)
        return loadMultiFromTemporaryModel(model, ContSrv::ContType_Performance,
                                           (target - 64u) * 128u + number);
    if (target == 96)
        return loadRemoteFromTemporaryModel(model, number);
    if (target == 112)
        return loadMasterFromTemporaryModel(model, number);
    // Edit buffers are sent from the live models.
    return JOB::Result_DoNothing;
}

} // namespace CMA
