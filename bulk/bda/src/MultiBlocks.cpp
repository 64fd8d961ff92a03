/*
 * Carries the blocks of a multi or performance between bulk data and the parameter models: the
 * common settings, effects, arpeggio settings, parts and audio input parts. Executers locate their
 * node, check it together with the block length, and then run layout tables or the base class's
 * effect, equalizer and audio input coders. With direction equal to IS_BULK_DUMP the block is
 * loaded into the model; otherwise the model fills the block. Performance blocks reuse the multi
 * code with extra entries. The part insertion switches travel in the common block, not in the part
 * blocks, so the common executer also writes to the parts.
 */
#include "bda/MultiBlocks.h"

#include "BlockModels.h"
#include "BlockTransfer.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"

namespace BDA
{

using Transfer::Coding;
using Transfer::Run;

namespace multi_blocks
{

constexpr const char* MultiFile = "BulkExecuterMulti";
constexpr const char* PerfFile = "BulkExecuterPerf";
constexpr const char* NullModel = "Temporary Model is NULL !!!\n";

using Transfer::Array;

// Common block, before and after the nibble pair of byte 30 (bytes 0-19: the name).
constexpr Run perfCommonHead[] = {{24, 0, 2, Coding::Byte}};
// A multi carries just these three leaves after the nibble pair. The performance table below holds
// the same entries among many more, so a change to one of them belongs in both tables.
constexpr Run multiCommonTail[] = {{63, 28, 2, Coding::Byte}, {76, 40, 1, Coding::Byte}};
// Gaps between runs, such as byte 32 or bytes 61 and 62, are carried by no entry. Leaf numbers
// skip as well: leaf 33 is missing because it shares byte 30 with leaf 2.
constexpr Run perfCommonTail[] = {
    {31, 3, 1, Coding::Byte},  {33, 4, 6, Coding::Byte},  {40, 10, 4, Coding::Byte},
    {46, 14, 2, Coding::Byte}, {49, 16, 3, Coding::Byte}, {53, 19, 2, Coding::Byte},
    {56, 21, 5, Coding::Byte}, {63, 28, 2, Coding::Byte}, {66, 31, 2, Coding::Byte},
    {76, 40, 1, Coding::Byte},
};

// Where a part's insertion switch travels in the common block's flag bytes: byte, bit.
struct InsertionFlag
{
    unsigned char part; // from 0
    unsigned short byte;
    unsigned char bit;
};
// Seven switches fit in a byte, counted backwards from byte 80: part p sits in byte 80 - p / 7 at
// bit p % 7. Part 9, for example, is in byte 79 at bit 2, and part 14 in byte 78 at bit 0.
constexpr InsertionFlag multiInsertionFlags[] = {
    {14, 78, 0}, {15, 78, 1}, {7, 79, 0}, {8, 79, 1}, {9, 79, 2}, {10, 79, 3}, {11, 79, 4}, {12, 79, 5},
    {13, 79, 6}, {0, 80, 0},  {1, 80, 1}, {2, 80, 2}, {3, 80, 3}, {4, 80, 4},  {5, 80, 5},  {6, 80, 6},
};
// Four parts have a flag here, at the same places as in the multi table. Bytes 78 and 79 carry no
// part flags for a performance.
constexpr InsertionFlag perfInsertionFlags[] = {{0, 80, 0}, {1, 80, 1}, {2, 80, 2}, {3, 80, 3}};
// The audio input part's switch shares byte 78 with the flags of parts 14 and 15, which use bits 0
// and 1, so bit 5 does not collide with them.
constexpr unsigned short AdInsertionByte = 78;
constexpr unsigned char AdInsertionBit = 5;
// Leaf 54 is left out of the part layouts below on purpose of the split: partHead ends at leaf 53,
// perfPartExtra takes 55 and partTail starts at 56.
constexpr unsigned short PartInsertionLeaf = 54;
constexpr unsigned short AdInsertionLeaf = 7;

// The effect coding takes the first 35 bytes, so each tail starts at byte 35. Its run length has
// to agree with the executer's block length: 35 + 2 = 37 for this one, 38 and 36 for the next two.
constexpr Run reverbTail[] = {{35, 0, 2, Coding::Byte}};
constexpr Run chorusTail[] = {{35, 0, 3, Coding::Byte}};
constexpr Run masterEffectTail[] = {{35, 0, 1, Coding::Byte}};

constexpr Run arpCommonLayout[] = {
    {0, 6, 1, Coding::Byte},
    {1, 0, 1, Coding::Pair14, 0, Array::Wide}, // Tempo
    {3, 0, 2, Coding::Byte},
    {5, 2, 4, Coding::Pair8},
};
// Pair8 and Pair14 each use two bytes per leaf. The last run therefore covers 5 + 4 * 2 = 13
// bytes, the length of the arpeggio common block.
static_assert(Transfer::extent(arpCommonLayout) == 13);

// Multi part: bytes 1-3 the voice (bank and program); 49-59 the part EQ.
constexpr Run partHead[] = {
    {4, 1, 12, Coding::Byte},     {17, 13, 1, Coding::Pair8},   {19, 14, 2, Coding::Byte},
    {22, 16, 2, Coding::Byte},    {25, 18, 5, Coding::Byte},    {31, 23, 1, Coding::Byte},
    {32, 24, 5, Coding::Flag, 2}, {33, 29, 4, Coding::Flag, 0}, {33, 33, 2, Coding::Flag, 5},
    {34, 35, 7, Coding::Flag, 0}, {35, 42, 10, Coding::Byte},   {46, 52, 2, Coding::Byte},
};
// These leaves belong to the part's separate equalizer node and are numbered from 0 again, which
// is why they cannot be merged into partHead.
constexpr Run partEq[] = {
    {49, 0, 1, Coding::Pair8}, {51, 1, 1, Coding::Byte},  {53, 2, 1, Coding::Pair8},
    {55, 3, 2, Coding::Byte},  {57, 5, 1, Coding::Pair8}, {59, 6, 1, Coding::Byte},
};
constexpr Run partTail[] = {{61, 56, 2, Coding::Byte}};
// The extent of 63 matches the block length of the multi part executer; bytes 61 and 62 are the
// last ones.
static_assert(Transfer::extent(partTail) == 63);
// Bytes 0 and 30 have meaning for a performance part only. The multi part layouts step over both.
constexpr Run perfPartExtra[] = {{0, 0, 1, Coding::Byte}, {30, 55, 1, Coding::Byte}};

// Entries marked Array::Wide number their leaves in the 16-bit array, the rest in the 8-bit array,
// so leaf 0 appears twice without a clash. Block order and leaf order differ: byte 3 goes to leaf
// 36, and leaves 18 and 19 follow 20 and 21.
constexpr Run partArpLayout[] = {
    {0, 0, 3, Coding::Byte},
    {3, 36, 1, Coding::Byte},
    {6, 3, 12, Coding::Byte},
    {18, 15, 1, Coding::Pair8},
    {20, 16, 1, Coding::Pair8},
    {26, 17, 1, Coding::Pair8},
    {28, 20, 2, Coding::Byte},
    {30, 18, 2, Coding::Byte},
    {32, 22, 4, Coding::Byte},
    {36, 26, 10, Coding::Pair8},
    {56, 0, 5, Coding::Pair14, 0, Array::Wide},
};
// Five two-byte values from byte 56 end at 56 + 10 = 66, the length of the part arpeggio block.
static_assert(Transfer::extent(partArpLayout) == 66);

// Selects the core model's multi or the job tools' temporary one for this executer. Callers must
// allow for null.
CMA::MultiParameterModel* multiModel(const BulkExecuter& executer)
{
    return Detail::chooseModel(executer, &CMA::CoreModel::multi, &CMA::JobTools::getTemporaryMultiModel);
}

// The arpeggio settings live in a model of their own, so the arpeggio executers go through this
// function and not through multiModel.
CMA::ArpeggioParameterModel* arpeggioModel(const BulkExecuter& executer)
{
    return Detail::chooseModel(executer, &CMA::CoreModel::arpeggio,
                               &CMA::JobTools::getTemporaryArpeggioModel);
}

// An effect node of the multi (reverb, chorus, master effect): its parameters through the effect coding,
// then its tail leaves.
template <class Node>
std::uint32_t execEffect(BulkExecuter& executer, Node CMA::MultiParameterModel::*node, Transfer::Layout tail,
                         unsigned char* data, std::uint32_t size, bool direction, int line,
                         const char* format)
{
    // The node comes as a pointer to member, so it can be applied only after the model has passed
    // the check. The line number is a parameter so that a report names the calling executer's
    // place and not this template.
    CMA::MultiParameterModel* model = multiModel(executer);
    if (const std::uint32_t checked =
            Detail::checkBlock(executer, model, data, size, MultiFile, line, format);
        checked != BDA_SUCCESS)
        return checked;
    Node& effect = model->*node;
    (void)executer.execBulkBlockFx(effect.param16, data, direction);
    Transfer::transfer(tail, effect.param8, data, direction);
    return BDA_SUCCESS;
}

// Fixes the coding to a single flag bit, so that the insertion switches, which the tables address
// by part, byte and bit, need no layout runs.
void carryFlag(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short leaf, unsigned char* byte,
               unsigned char bit, bool direction)
{
    Transfer::carry(leaves, leaf, Coding::Flag, bit, byte, direction);
}

} // namespace multi_blocks
using multi_blocks::AdInsertionBit;
using multi_blocks::AdInsertionByte;
using multi_blocks::AdInsertionLeaf;
using multi_blocks::arpCommonLayout;
using multi_blocks::arpeggioModel;
using multi_blocks::carryFlag;
using multi_blocks::chorusTail;
using multi_blocks::execEffect;
using multi_blocks::InsertionFlag;
using multi_blocks::masterEffectTail;
using multi_blocks::multiCommonTail;
using multi_blocks::MultiFile;
using multi_blocks::multiInsertionFlags;
using multi_blocks::multiModel;
using multi_blocks::NullModel;
using multi_blocks::partArpLayout;
using multi_blocks::partEq;
using multi_blocks::partHead;
using multi_blocks::PartInsertionLeaf;
using multi_blocks::partTail;
using multi_blocks::perfCommonHead;
using multi_blocks::perfCommonTail;
using multi_blocks::PerfFile;
using multi_blocks::perfInsertionFlags;
using multi_blocks::perfPartExtra;
using multi_blocks::reverbTail;

// --- common ---

BulkExecuterMultiCommon::BulkExecuterMultiCommon(const BulkExecuterContext& context)
    : BulkExecuter(context, 81)
{
}

std::uint32_t BulkExecuterMultiCommon::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    return exec(data, size, direction, false);
}

// Shared by the multi and performance executers. The performance flag selects the file name used
// in reports, the extra head run, the tail layout and the insertion flag table; length, name and
// nibble pair are common to both.
std::uint32_t BulkExecuterMultiCommon::exec(unsigned char* data, std::uint32_t size, bool direction,
                                            bool performance)
{
    const char* file = performance ? PerfFile : MultiFile;
    CMA::MultiParameterModel* model = multiModel(*this);
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, model, data, size, file, __LINE__,
                               "Wrong data length. (Multi Common): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    auto& leaves = model->common.param8;
    (void)execParam<21>(model->common.name, data, direction);
    if (performance)
        Transfer::transfer(perfCommonHead, leaves, data, direction);
    (void)execParam(leaves, 2, leaves, 33, &data[30], direction);
    // The two tails are arrays of different lengths, so both are converted to Layout to give the
    // conditional one type.
    Transfer::transfer(performance ? Transfer::Layout(perfCommonTail) : Transfer::Layout(multiCommonTail),
                       leaves, data, direction);
    // The flags name the switches that are on; every other one ends off.
    if (direction == IS_BULK_DUMP)
        model->insertionSwitchAllOff();
    // This has to come after the switches are cleared, or a loaded flag would be lost. With byte
    // 78 equal to 0x21, bit 5 sets the audio input switch, and bit 0 sets part 14's switch in a
    // multi; a performance ignores bit 0.
    if (CMA::MultiParameterModel::AudioInputPartNode* ad = model->audioInputPart(0))
        carryFlag(ad->param8, AdInsertionLeaf, &data[AdInsertionByte], AdInsertionBit, direction);
    const std::span<const InsertionFlag> flags = performance
                                                     ? std::span<const InsertionFlag>(perfInsertionFlags)
                                                     : std::span<const InsertionFlag>(multiInsertionFlags);
    for (const InsertionFlag& flag : flags)
    {
        // A part the model does not have is skipped without an error, so the remaining flags are
        // still carried.
        if (CMA::MultiParameterModel::PartNode* part = model->part(flag.part))
            carryFlag(part->param8, PartInsertionLeaf, &data[flag.byte], flag.bit, direction);
    }
    return BDA_SUCCESS;
}

BulkExecuterPerfCommon::BulkExecuterPerfCommon(const BulkExecuterContext& context)
    : BulkExecuterMultiCommon(context)
{
}

// Differs from the multi version just in the last argument; the 81-byte length comes from the base
// constructor.
std::uint32_t BulkExecuterPerfCommon::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    return exec(data, size, direction, true);
}

// --- effects ---

BulkExecuterVoiceCommonRev::BulkExecuterVoiceCommonRev(const BulkExecuterContext& context)
    : BulkExecuter(context, 37)
{
}

std::uint32_t BulkExecuterVoiceCommonRev::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                        bool direction)
{
    return execEffect(*this, &CMA::MultiParameterModel::reverb, reverbTail, data, size, direction, __LINE__,
                      "Wrong data length. (normal Voice Common Rev): Correct = [%02x], Data = [%02x]\n");
}

BulkExecuterVoiceCommonCho::BulkExecuterVoiceCommonCho(const BulkExecuterContext& context)
    : BulkExecuter(context, 38)
{
}

std::uint32_t BulkExecuterVoiceCommonCho::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                        bool direction)
{
    return execEffect(*this, &CMA::MultiParameterModel::chorus, chorusTail, data, size, direction, __LINE__,
                      "Wrong data length. (normal Voice Common Cho): Correct = [%02x], Data = [%02x]\n");
}

BulkExecuterMultiCommonInsAB::BulkExecuterMultiCommonInsAB(const BulkExecuterContext& context)
    : BulkExecuter(context, 35)
{
}

std::uint32_t BulkExecuterMultiCommonInsAB::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                          bool direction)
{
    CMA::MultiParameterModel* model = multiModel(*this);
    // Tested here and not left to checkBlock, because the insertion block below is looked up
    // through the model.
    if (model == nullptr)
    {
        Detail::report(MultiFile, __LINE__, NullModel);
        return BDA_ERROR_ALL;
    }
    // One executer serves both insertion blocks, and the block type tells which. Types 85 and 97
    // mean position 0, 86 and 98 mean position 1; anything else is reported and refused before the
    // model is touched.
    const BulkBlockType type = getBulkBlockType();
    unsigned short position = 0;
    if (type == 85 || type == 97)
        position = 0;
    else if (type == 86 || type == 98)
        position = 1;
    else
    {
        Detail::report(MultiFile, __LINE__, "Multi AD Part Ins Block Error !\n");
        return BDA_ERROR_ALL;
    }
    // The lookup may give null. That case gets its own message in the check, since the model
    // itself is known to exist by now.
    CMA::BlockNode* block = model->adInsertion.block(position);
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, block, data, size, MultiFile, __LINE__,
                               "Wrong data length. (Multi Common Ins AB): Correct = [%02x], Data = [%02x]\n",
                               "Multi AD Part Ins Block Error !\n");
        checked != BDA_SUCCESS)
        return checked;
    (void)execBulkBlockFx(block->param16, data, direction);
    return BDA_SUCCESS;
}

BulkExecuterMultiCommonMeq::BulkExecuterMultiCommonMeq(const BulkExecuterContext& context)
    : BulkExecuter(context, 20)
{
}

std::uint32_t BulkExecuterMultiCommonMeq::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                        bool direction)
{
    CMA::MultiParameterModel* model = multiModel(*this);
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, model, data, size, MultiFile, __LINE__,
                               "Wrong data length. (Multi Common MEQ): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    // The guard needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, before the equalizer values are carried.
    const Detail::CorrectionOff off(model->masterEq.param8);
    (void)execBulkBlockCommonMeq(model->masterEq.param8, data, direction);
    return BDA_SUCCESS;
}

BulkExecuterMultiCommonMef::BulkExecuterMultiCommonMef(const BulkExecuterContext& context)
    : BulkExecuter(context, 36)
{
}

std::uint32_t BulkExecuterMultiCommonMef::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                        bool direction)
{
    return execEffect(*this, &CMA::MultiParameterModel::masterEffect, masterEffectTail, data, size, direction,
                      __LINE__, "Wrong data length. (Multi Common MEF): Correct = [%02x], Data = [%02x]\n");
}

BulkExecuterMultiCommonArp::BulkExecuterMultiCommonArp(const BulkExecuterContext& context)
    : BulkExecuter(context, 13)
{
}

std::uint32_t BulkExecuterMultiCommonArp::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                        bool direction)
{
    CMA::ArpeggioParameterModel* model = arpeggioModel(*this);
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, model, data, size, MultiFile, __LINE__,
                               "Wrong data length. (Multi Common Arp): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    // The tempo goes to the 16-bit array and the other leaves to the 8-bit one, so both arrays are
    // passed and the layout entries pick between them.
    Transfer::transfer(arpCommonLayout, &model->common.param8, &model->common.param16, data, direction);
    return BDA_SUCCESS;
}

// --- parts ---

BulkExecuterMultiPart::BulkExecuterMultiPart(const BulkExecuterContext& context) : BulkExecuter(context, 63)
{
}

std::uint32_t BulkExecuterMultiPart::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    CMA::MultiParameterModel* model = multiModel(*this);
    // A null model becomes a null part, so checkBlock refuses a missing model and a missing part
    // alike.
    CMA::MultiParameterModel::PartNode* part = model != nullptr ? model->part(getPartNum()) : nullptr;
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, part, data, size, MultiFile, __LINE__,
                               "Wrong data length. (Multi Part): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    // Loading needs more than a plain copy for the voice, because the bank and program have to be
    // checked against each other before any of the three leaves is set.
    if (direction == IS_BULK_DUMP)
    {
        // A bank the instrument's voice banks do not hold keeps the part's own; the program stays inside it.
        unsigned char msb = data[1];
        // Bank and program are copied to locals first, so the correction does not alter the
        // caller's block.
        unsigned char lsb = data[2];
        unsigned char program = data[3];
        (void)part->correctBankSelAndProgramNum(msb, lsb, program, true);
        // Built after the correction so that it picks up the adjusted values; its order matches
        // voice leaves 0, 1 and 2.
        const unsigned char voice[] = {msb, lsb, program};
        for (unsigned short leaf = 0; leaf < 3; ++leaf)
        {
            // The node's current element is moved along with the leaf before each set, so that
            // both name the same one.
            part->voice.currentElement = leaf;
            (void)part->voice.set(voice[leaf], leaf, true);
        }
    }
    else
    {
        // Filling a block needs no correction: the part's three voice leaves go straight to bytes
        // 1-3.
        static constexpr Run voiceLayout[] = {{1, 0, 3, Coding::Byte}};
        Transfer::transfer(voiceLayout, part->voice, data, direction);
    }
    Transfer::transfer(partHead, part->param8, data, direction);
    // Equalizer bytes 49-59 lie between the head and tail runs in the block but are kept in
    // another node, hence the three separate transfers.
    Transfer::transfer(partEq, part->eq.param8, data, direction);
    Transfer::transfer(partTail, part->param8, data, direction);
    return BDA_SUCCESS;
}

BulkExecuterPerfPart::BulkExecuterPerfPart(const BulkExecuterContext& context)
    : BulkExecuterMultiPart(context)
{
}

std::uint32_t BulkExecuterPerfPart::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    CMA::MultiParameterModel* model = multiModel(*this);
    CMA::MultiParameterModel::PartNode* part = model != nullptr ? model->part(getPartNum()) : nullptr;
    // The base class repeats this check, but only after the extra leaves have been carried, so the
    // part and length must be verified here first.
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, part, data, size, PerfFile, __LINE__,
                               "Wrong data length. (Perf Part): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    Transfer::transfer(perfPartExtra, part->param8, data, direction);
    // The rest of the block is the same as a multi part, including the voice correction on
    // loading.
    return BulkExecuterMultiPart::execBulkBlock(data, size, direction);
}

BulkExecuterMultiPartArp::BulkExecuterMultiPartArp(const BulkExecuterContext& context)
    : BulkExecuter(context, 66)
{
}

std::uint32_t BulkExecuterMultiPartArp::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    CMA::ArpeggioParameterModel* model = arpeggioModel(*this);
    // The part number indexes the arpeggio model's own part list, not the multi's parts.
    CMA::ArpeggioParameterModel::PartNode* part =
        model != nullptr ? model->parts.getElement(getPartNum()) : nullptr;
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, part, data, size, MultiFile, __LINE__,
                               "Wrong data length. (Multi Part Arp): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    Transfer::transfer(partArpLayout, &part->param8, &part->param16, data, direction);
    return BDA_SUCCESS;
}

BulkExecuterMultiPartAd::BulkExecuterMultiPartAd(const BulkExecuterContext& context)
    : BulkExecuter(context, 8)
{
}

std::uint32_t BulkExecuterMultiPartAd::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    CMA::MultiParameterModel* model = multiModel(*this);
    // Audio input parts have their own number and list, so getAdPartNum is used here and not
    // getPartNum.
    CMA::MultiParameterModel::AudioInputPartNode* part =
        model != nullptr ? model->audioInputPart(getAdPartNum()) : nullptr;
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, part, data, size, MultiFile, __LINE__,
                               "Wrong data length. (Multi Part AD): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    (void)execBulkBlockPartAd(part->param8, data, direction);
    return BDA_SUCCESS;
}

} // namespace BDA
