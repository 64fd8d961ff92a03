/*
 * Steps the voice and performance selection through the bank tables and puts the rows of the
 * additional parameter tree back to their initial values. The voice and performance nodes share
 * one set of free functions; each passes its own param8 leaves and its own BankSet, so a change to
 * a stepping function affects both. A bank is named by its MSB/LSB pair, the pair is looked up to
 * get an index, and the index gives the number of programs. Stepping starts from the Current leaf
 * and writes the chosen number to Program. Initialization runs from the root down through the
 * nodes.
 */
#include "cma/AdditionalModel.h"

#include "NodeInit.h"
#include "cma/MultiModelTables.h"

namespace CMA
{

namespace additional_model
{

using ADD::BankLeaf::Current;
using ADD::BankLeaf::Lsb;
using ADD::BankLeaf::Msb;
using ADD::BankLeaf::Program;

// The mode leaf runs 0, 1, 2. The value 1 lies between these two, and a change from one to the
// other has to pass through it.
constexpr unsigned char ModeEdit = 0;
constexpr unsigned char ModeCompare = 2;

// The banks a selection node steps through.
struct BankSet
{
    // Both arrays are indexed by the same bank number and count bounds both, so each needs at
    // least count entries. The arrays are borrowed, not owned.
    const BankSelect* table;
    const unsigned short* programSum;
    unsigned short count;

    // Linear search; the first match wins if a pair occurs twice. An unlisted pair gives count,
    // one past the last valid index, so callers have to compare before they index.
    unsigned short find(unsigned char msb, unsigned char lsb) const
    {
        for (unsigned short i = 0; i < count; ++i)
        {
            if (table[i].msb == msb && table[i].lsb == lsb)
            {
                return i;
            }
        }
        return count;
    }
};

// The voice search ends at voiceBankSelCountNoMix, so a pair that stands only in a later row of
// the voice table counts as unlisted.
constexpr BankSet voiceBanks{voiceBankSelTable, voiceProgramNumberSum, voiceBankSelCountNoMix};
constexpr BankSet performanceBanks{multiBankSelTable, multiProgramNumberSum, multiBankSelCount};

// Index of the bank that the stored pair names, or banks.count if it is unlisted.
unsigned short currentBank(ModelParams<unsigned char>& leaves, const BankSet& banks)
{
    return banks.find(NodeInit::read(leaves, Msb), NodeInit::read(leaves, Lsb));
}

// Same lookup, but an unlisted pair becomes bank 0, so the result can be used as an index at once.
// The caller cannot tell that case from a real first bank.
unsigned short currentIndex(ModelParams<unsigned char>& leaves, const BankSet& banks, unsigned short& count)
{
    count = banks.count;
    const unsigned short index = currentBank(leaves, banks);
    return index < banks.count ? index : 0;
}

// Corrects a requested selection in place and writes no leaf. An unlisted pair is replaced by the
// stored one, then the program is limited to the resulting bank: with 64 programs a request for
// 100 becomes 63. The result is true in every case, so the caller must compare the three
// references to learn whether something changed.
bool correctSelection(ModelParams<unsigned char>& leaves, const BankSet& banks, unsigned char& msb,
                      unsigned char& lsb, unsigned char& program)
{
    if (banks.find(msb, lsb) >= banks.count)
    {
        msb = NodeInit::read(leaves, Msb);
        lsb = NodeInit::read(leaves, Lsb);
    }
    // Looked up again because the pair may just have been replaced. The stored pair can be
    // unlisted too; then there is no program count to limit against and the program falls back to
    // 0.
    const unsigned short index = banks.find(msb, lsb);
    if (index >= banks.count)
    {
        program = 0;
    }
    else if (program >= banks.programSum[index])
    {
        // Programs count from 0, so the last one is the sum minus 1. This relies on every listed
        // bank having at least one program.
        program = static_cast<unsigned char>(banks.programSum[index] - 1);
    }
    return true;
}

// Moves the stored pair by one table row. There is no wrap at either end, and false means that no
// leaf was written.
bool stepBank(ModelParams<unsigned char>& leaves, const BankSet& banks, bool up, bool adjustProgram)
{
    const unsigned short found = currentBank(leaves, banks);
    unsigned short next = 0;
    if (up)
    {
        // From an unlisted pair the step up counts from bank 0 and so lands on bank 1.
        next = static_cast<unsigned short>((found < banks.count ? found : 0) + 1);
        if (next >= banks.count)
        {
            return false;
        }
    }
    else
    {
        // A step down from an unlisted pair is refused, unlike the step up.
        if (found >= banks.count || found == 0)
        {
            return false;
        }
        next = static_cast<unsigned short>(found - 1);
    }
    (void)leaves.set(banks.table[next].msb, Msb, true);
    (void)leaves.set(banks.table[next].lsb, Lsb, true);
    // The number is read from Current, limited to the new bank and written to Program; Current
    // itself stays. With Current at 100 and a new bank of 64 programs, Program becomes 63. Without
    // adjustProgram the Program leaf is not touched at all.
    if (adjustProgram)
    {
        unsigned char program = NodeInit::read(leaves, Current);
        if (program >= banks.programSum[next])
        {
            program = static_cast<unsigned char>(banks.programSum[next] - 1);
        }
        (void)leaves.set(program, Program, true);
    }
    return true;
}

// Moves the program by step, counted from Current and not from Program, and carries into
// neighbouring banks if crossBanks is set. The three references receive the target even when the
// result is false. An unlisted stored pair is treated as bank 0.
bool stepProgram(ModelParams<unsigned char>& leaves, const BankSet& banks, bool up, unsigned short step,
                 bool crossBanks, bool writeCurrent, unsigned char& msb, unsigned char& lsb,
                 unsigned char& program)
{
    unsigned short count = 0;
    unsigned short bank = currentIndex(leaves, banks, count);
    const unsigned char start = NodeInit::read(leaves, Current);
    // Signed and wider than the leaf, so the loops below can see a result under 0 or over 255: 3
    // minus 10 stays -7 instead of wrapping.
    int p = up ? static_cast<int>(start) + step : static_cast<int>(start) - step;
    bool bankChanged = false;
    if (up)
    {
        // Each pass takes off one whole bank, so a large step may cross several. With 128 programs
        // in the bank, 120 plus 10 gives 130, which is program 2 of the next bank. In the last
        // bank, or without crossBanks, the step stops on the last program.
        while (p >= banks.programSum[bank])
        {
            const int n = banks.programSum[bank];
            if (!crossBanks || bank + 1 >= count)
            {
                p = n - 1;
                break;
            }
            p -= n;
            ++bank;
            bankChanged = true;
        }
    }
    else
    {
        // Going down, the size to add is that of the bank being entered, so the index has to drop
        // first. With 128 programs in the previous bank, -7 becomes program 121.
        while (p < 0)
        {
            if (!crossBanks || bank == 0)
            {
                p = 0;
                break;
            }
            --bank;
            p += banks.programSum[bank];
            bankChanged = true;
        }
    }
    msb = banks.table[bank].msb;
    lsb = banks.table[bank].lsb;
    program = static_cast<unsigned char>(p);
    // Nothing moved, for example on a step up from the last program of the last bank, so the
    // leaves are left alone.
    if (!bankChanged && program == start)
    {
        return false;
    }
    (void)leaves.set(msb, Msb, true);
    (void)leaves.set(lsb, Lsb, true);
    (void)leaves.set(program, Program, true);
    // The performance node passes true, the voice node false. Where Current is left alone, the
    // next step counts from the old number again until something else writes that leaf.
    if (writeCurrent)
    {
        (void)leaves.set(program, Current, true);
    }
    return true;
}

} // namespace additional_model
using additional_model::correctSelection;
using additional_model::currentIndex;
using additional_model::ModeCompare;
using additional_model::ModeEdit;
using additional_model::performanceBanks;
using additional_model::stepBank;
using additional_model::stepProgram;
using additional_model::voiceBanks;

// ---------------------------------------------------------------------------------------------------------------

ModeEditCompareParam8::~ModeEditCompareParam8() = default;

// Refuses a direct change of the mode leaf between 0 and 2; a caller has to go by way of 1. The
// other leaves get the base correction and nothing more.
bool ModeEditCompareParam8::correctMemoryChild(void* element, unsigned short index)
{
    // The base goes first because it may change the value behind element, and the comparison below
    // must see the corrected one.
    if (!ModelParams<unsigned char>::correctMemoryChild(element, index))
    {
        return false;
    }
    if (index != ADD::ModeEditCompareIndex)
    {
        return true;
    }
    const unsigned char next = *static_cast<unsigned char*>(element);
    const unsigned char current = NodeInit::read(*this, index);
    // Keeping the same mode passes, and so does a change to or from 1.
    const bool jump =
        (current == ModeEdit && next == ModeCompare) || (current == ModeCompare && next == ModeEdit);
    return !jump;
}

void ModeEditCompareParam8::initializeLeaves(bool force)
{
    const unsigned short count = getElementSum();
    for (unsigned short i = 0; i < count; ++i)
    {
        // The mode row starts at 0, and a jump there from 2 would be refused by
        // correctMemoryChild, so the leaf goes to 1 first.
        if (i == ADD::ModeEditCompareIndex && NodeInit::read(*this, i) == ModeCompare)
        {
            (void)set(1, i, force);
        }
        // initial() takes no index and answers for the leaf in currentElement, so this has to be
        // set before the call.
        currentElement = i;
        const unsigned char value = initial();
        (void)set(value, i, force);
    }
}

AdditionalParameterModel::CommonNode::CommonNode(ModelSrv::ModelPart* parent, const char* name)
    : ModelSrv::ModelNode(parent, name), spec(), param8(spec, this, "param8")
{
}

AdditionalParameterModel::CommonNode::~CommonNode() = default;

void AdditionalParameterModel::CommonNode::initialize(bool force)
{
    param8.initializeLeaves(force);
}

AdditionalParameterModel::PartNode::ElementNode::~ElementNode() = default;

AdditionalParameterModel::PartNode::PartNode(ModelSrv::ModelPart* parent, const char* name)
    : ModelSrv::ModelNode(parent, name), spec(), param8(spec, this, "param8"),
      elements(this, "elements", AdditionalParameterModel::elementSum)
{
}

AdditionalParameterModel::PartNode::~PartNode() = default;

void AdditionalParameterModel::PartNode::initialize(bool force)
{
    param8.initializeLeaves(force);
    for (unsigned short i = 0; i < elements.getElementCount(); ++i)
    {
        elements[i].initialize(force);
    }
}

AdditionalParameterModel::VoiceNode::VoiceNode(ModelSrv::ModelPart* parent, const char* name)
    : PlainParam8Node(parent, name)
{
}

AdditionalParameterModel::VoiceNode::~VoiceNode() = default;

// count is output only: it receives the number of voice banks that the index runs over.
unsigned short AdditionalParameterModel::VoiceNode::currentBankSelectIndx(unsigned short& count)
{
    return currentIndex(param8, voiceBanks, count);
}

bool AdditionalParameterModel::VoiceNode::correctBankSelAndProgramNum(unsigned char& msb, unsigned char& lsb,
                                                                      unsigned char& program)
{
    return correctSelection(param8, voiceBanks, msb, lsb, program);
}

bool AdditionalParameterModel::VoiceNode::incrementBankSelect(bool adjustProgram)
{
    return stepBank(param8, voiceBanks, true, adjustProgram);
}

bool AdditionalParameterModel::VoiceNode::decrementBankSelect(bool adjustProgram)
{
    return stepBank(param8, voiceBanks, false, adjustProgram);
}

bool AdditionalParameterModel::VoiceNode::incrementProgramNumber(unsigned char& msb, unsigned char& lsb,
                                                                 unsigned char& program, unsigned short step,
                                                                 bool crossBanks)
{
    return stepProgram(param8, voiceBanks, true, step, crossBanks, false, msb, lsb, program);
}

bool AdditionalParameterModel::VoiceNode::decrementProgramNumber(unsigned char& msb, unsigned char& lsb,
                                                                 unsigned char& program, unsigned short step,
                                                                 bool crossBanks)
{
    return stepProgram(param8, voiceBanks, false, step, crossBanks, false, msb, lsb, program);
}

// For callers that do not need the target. The locals are thrown away, and the new selection can
// be read from the leaves.
bool AdditionalParameterModel::VoiceNode::incrementProgramNumber(unsigned short step, bool crossBanks)
{
    unsigned char msb = 0, lsb = 0, program = 0;
    return incrementProgramNumber(msb, lsb, program, step, crossBanks);
}

bool AdditionalParameterModel::VoiceNode::decrementProgramNumber(unsigned short step, bool crossBanks)
{
    unsigned char msb = 0, lsb = 0, program = 0;
    return decrementProgramNumber(msb, lsb, program, step, crossBanks);
}

AdditionalParameterModel::PerformanceNode::PerformanceNode(ModelSrv::ModelPart* parent, const char* name)
    : PlainParam8Node(parent, name), tryComparison(this, "Try Comparison", ModelSrv::ModelLimitPolicy_Limit)
{
}

AdditionalParameterModel::PerformanceNode::~PerformanceNode() = default;

// tryComparison is a leaf of its own outside param8, so it is cleared separately, and without
// force whatever the caller passed.
void AdditionalParameterModel::PerformanceNode::initialize(bool force)
{
    PlainParam8Node::initialize(force);
    (void)tryComparison.set(0, false);
}

unsigned short AdditionalParameterModel::PerformanceNode::currentBankSelectIndx(unsigned short& count)
{
    return currentIndex(param8, performanceBanks, count);
}

bool AdditionalParameterModel::PerformanceNode::correctBankSelAndProgramNum(unsigned char& msb,
                                                                            unsigned char& lsb,
                                                                            unsigned char& program)
{
    return correctSelection(param8, performanceBanks, msb, lsb, program);
}

bool AdditionalParameterModel::PerformanceNode::incrementBankSelect(bool adjustProgram)
{
    return stepBank(param8, performanceBanks, true, adjustProgram);
}

bool AdditionalParameterModel::PerformanceNode::decrementBankSelect(bool adjustProgram)
{
    return stepBank(param8, performanceBanks, false, adjustProgram);
}

// Unlike the voice node this also writes Current, so repeated calls keep moving on from the last
// target.
bool AdditionalParameterModel::PerformanceNode::incrementProgramNumber(unsigned char& msb, unsigned char& lsb,
                                                                       unsigned char& program,
                                                                       unsigned short step, bool crossBanks)
{
    return stepProgram(param8, performanceBanks, true, step, crossBanks, true, msb, lsb, program);
}

bool AdditionalParameterModel::PerformanceNode::decrementProgramNumber(unsigned char& msb, unsigned char& lsb,
                                                                       unsigned char& program,
                                                                       unsigned short step, bool crossBanks)
{
    return stepProgram(param8, performanceBanks, false, step, crossBanks, true, msb, lsb, program);
}

bool AdditionalParameterModel::PerformanceNode::incrementProgramNumber(unsigned short step, bool crossBanks)
{
    unsigned char msb = 0, lsb = 0, program = 0;
    return incrementProgramNumber(msb, lsb, program, step, crossBanks);
}

bool AdditionalParameterModel::PerformanceNode::decrementProgramNumber(unsigned short step, bool crossBanks)
{
    unsigned char msb = 0, lsb = 0, program = 0;
    return decrementProgramNumber(msb, lsb, program, step, crossBanks);
}

AdditionalParameterModel::MultiNode::MultiNode(ModelSrv::ModelPart* parent, const char* name)
    : PlainParam8Node(parent, name), tryComparison(this, "Try Comparison", ModelSrv::ModelLimitPolicy_Limit)
{
}

AdditionalParameterModel::MultiNode::~MultiNode() = default;

void AdditionalParameterModel::MultiNode::initialize(bool force)
{
    PlainParam8Node::initialize(force);
    (void)tryComparison.set(0, false);
}

AdditionalParameterModel::PvxNode::MonitorNode::~MonitorNode() = default;

AdditionalParameterModel::PvxNode::PvxNode(ModelSrv::ModelPart* parent, const char* name)
    : PlainParam8Node(parent, name), monitor(this, "monitor", AdditionalParameterModel::monitorSum)
{
}

AdditionalParameterModel::PvxNode::~PvxNode() = default;

void AdditionalParameterModel::PvxNode::initialize(bool force)
{
    PlainParam8Node::initialize(force);
    for (unsigned short i = 0; i < monitor.getElementCount(); ++i)
    {
        monitor[i].initialize(force);
    }
}

AdditionalParameterModel::TempoNode::TempoNode(ModelSrv::ModelPart* parent, const char* name)
    : PlainParam8Node(parent, name), spec16(), param16(spec16, this, "param16")
{
}

AdditionalParameterModel::TempoNode::~TempoNode() = default;

// The rows come in two widths: the base call covers the 8-bit ones, and the 16-bit tempo needs its
// own pass.
void AdditionalParameterModel::TempoNode::initialize(bool force)
{
    PlainParam8Node::initialize(force);
    NodeInit::initializeLeaves(param16, force);
}

// ---------------------------------------------------------------------------------------------------------------

AdditionalParameterModel::AdditionalParameterModel(EvtSrv::EventPortManager* manager)
    : CustomModelRoot(manager), common(this, "common"), parts(this, "parts", partSum), voice(this, "voice"),
      performance(this, "performance"), multi(this, "multi"), demo(this, "demo"), master(this, "master"),
      remote(this, "remote"), utility(this, "utility"), system(this, "system"), pvx(this, "pvx"),
      bypass(this, "bypass"), dialogResult(this, "dialogResult"), tempo(this, "tempo"),
      favorite(this, "favorite")
{
    // Links between siblings, set in the body because all members exist by now. They are addresses
    // inside this model and own nothing, so they hold only while it lives. parts needs at least
    // one entry for parts[0].
    voice.firstPart = &parts[0];
    voice.firstPartElements = &parts[0].elements;
    performance.commonNode = &common;
    performance.partNodes = &parts;
    multi.commonNode = &common;
    multi.partNodes = &parts;
}

AdditionalParameterModel::~AdditionalParameterModel() = default;

// Each node is reset by name, so a node added to the model has to be added here too, or it keeps
// its old values.
void AdditionalParameterModel::initialize(bool force)
{
    common.initialize(force);
    for (unsigned short i = 0; i < partSum; ++i)
    {
        parts[i].initialize(force);
    }
    voice.initialize(force);
    performance.initialize(force);
    multi.initialize(force);
    demo.initialize(force);
    master.initialize(force);
    remote.initialize(force);
    utility.initialize(force);
    system.initialize(force);
    pvx.initialize(force);
    bypass.initialize(force);
    dialogResult.initialize(force);
    tempo.initialize(force);
    favorite.initialize(force);
}

} // namespace CMA
