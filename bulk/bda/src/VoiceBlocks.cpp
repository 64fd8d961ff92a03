/*
 * Moves the blocks of a voice bulk message between raw bytes and the parameter models, with one
 * executor class per kind of block. The Run tables give a layout as first message byte, first
 * parameter, count and coding, and the same table serves both directions. Each execBulkBlock looks
 * up its node in the server's core or in a temporary model, has Detail::checkBlock judge node and
 * size, and then transfers. That check has to come before the transfers, because they dereference
 * the node without another test.
 */
#include "bda/VoiceBlocks.h"

#include "BlockModels.h"
#include "BlockTransfer.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"

namespace BDA
{

using Transfer::Coding;
using Transfer::Run;

namespace voice_blocks
{

constexpr const char* File = "BulkExecuterVoice";
constexpr const char* NullModel = "Temporary Model is NULL !!!\n";

using Transfer::Array;

// These two types mark the normal voice's forms of blocks whose executors serve other types as
// well. Any other type gets the drum layout in the common block and no LFO in the controller
// block.
constexpr BulkBlockType NormalCommonType = 61;
constexpr BulkBlockType NormalCtrlType = 67;

// Voice common: bytes 0-19 the name, byte 30 a nibble pair, bytes 45-55 the part EQ.
constexpr Run commonHead[] = {{24, 0, 2, Coding::Byte}};
// Bytes 31 to 38 go to leaves 5 to 12 and bytes 40 to 43 to leaves 13 to 16. Byte 39 is in no run
// and is skipped, so the two runs cannot be joined.
constexpr Run commonMiddle[] = {{31, 5, 8, Coding::Byte}, {40, 13, 4, Coding::Byte}};
// The parameter numbers here count within the multi part's eq array, not the voice's common
// leaves. A Pair8 takes two message bytes for one parameter: bytes 45 and 46 make parameter 0, and
// byte 47 is parameter 1.
constexpr Run commonEq[] = {
    {45, 0, 1, Coding::Pair8}, {47, 1, 1, Coding::Byte},  {49, 2, 1, Coding::Pair8},
    {51, 3, 2, Coding::Byte},  {53, 5, 1, Coding::Pair8}, {55, 6, 1, Coding::Byte},
};
constexpr Run commonTail[] = {{57, 17, 4, Coding::Byte}, {64, 23, 1, Coding::Byte}};
constexpr Run normalCommonRest[] = {{65, 24, 13, Coding::Byte}};
// Covers bytes 66 to 69. Byte 70 is left out because it holds the connect type, which lives in
// another array; drumCommonLast goes on at byte 71.
constexpr Run drumCommonRest[] = {{66, 28, 2, Coding::Byte}, {68, 35, 2, Coding::Byte}};
constexpr Run drumCommonLast[] = {{71, 37, 2, Coding::Byte}};
// normalCommonRest covers 13 bytes from 65, so it ends at 77 and the connect type follows directly
// at 78.
constexpr unsigned short NormalConnectTypeByte = 78;
constexpr unsigned short DrumConnectTypeByte = 70;

// Insertion L: parameters 17 to 32 after the effect block.
constexpr Run insertionLTail[] = {{35, 21, 16, Coding::Pair14, 0, Array::Wide}};
// Sixteen Pair14 values of two bytes each end the table at 35 + 32 = 67, the data size that
// BulkExecuterVoiceCommonInsL passes to its base. The two must change together.
static_assert(Transfer::extent(insertionLTail) == 67);

// Controllers: six sets of source, destination (two bytes), depth and an unused byte.
constexpr Run controllerSets[] = {
    {0, 39, 1, Coding::Byte},  {1, 40, 1, Coding::Pair8},  {3, 41, 1, Coding::Byte},
    {5, 42, 1, Coding::Byte},  {6, 43, 1, Coding::Pair8},  {8, 44, 1, Coding::Byte},
    {10, 45, 1, Coding::Byte}, {11, 46, 1, Coding::Pair8}, {13, 47, 1, Coding::Byte},
    {15, 48, 1, Coding::Byte}, {16, 49, 1, Coding::Pair8}, {18, 50, 1, Coding::Byte},
    {20, 51, 1, Coding::Byte}, {21, 52, 1, Coding::Pair8}, {23, 53, 1, Coding::Byte},
    {25, 54, 1, Coding::Byte}, {26, 55, 1, Coding::Pair8}, {28, 56, 1, Coding::Byte},
};
// Takes over where the controller sets stop. Set n, counted from 0, starts at byte 5n and leaf 39
// + 3n, so the last one reaches byte 28 and leaf 56, and the LFO begins at byte 30 with leaf 57.
constexpr Run normalLfo[] = {
    {30, 57, 13, Coding::Byte}, {44, 70, 2, Coding::Byte},  {47, 72, 2, Coding::Byte},
    {50, 74, 2, Coding::Byte},  {52, 76, 16, Coding::Byte}, {68, 92, 1, Coding::Byte},
};
static_assert(Transfer::extent(normalLfo) == 69);

// Array::Wide sends a run to the 16-bit array, which has its own numbering. Byte 0 fills leaf 6 of
// the 8-bit array, while bytes 1 and 2 together fill leaf 0 of the 16-bit one.
constexpr Run arpCommon[] = {{0, 6, 1, Coding::Byte}, {1, 0, 1, Coding::Pair14, 0, Array::Wide}};
// Message order and leaf order differ here: bytes 41 and 42 are leaves 20 and 21, but bytes 43 and
// 44 are leaves 18 and 19. The runs therefore cannot be merged into one.
constexpr Run arpPart[] = {
    {13, 0, 1, Coding::Byte},    {19, 3, 12, Coding::Byte},
    {31, 15, 1, Coding::Pair8},  {33, 16, 1, Coding::Pair8},
    {39, 17, 1, Coding::Pair8},  {41, 20, 2, Coding::Byte},
    {43, 18, 2, Coding::Byte},   {45, 22, 4, Coding::Byte},
    {49, 26, 10, Coding::Pair8}, {69, 0, 5, Coding::Pair14, 0, Array::Wide},
};
static_assert(Transfer::extent(arpPart) == 79);

// Fills leaves 0 to 83 of the element's 8-bit array and leaf 0 of its 16-bit array. Leaf 50 stands
// apart from its neighbours, at byte 64. Flag lets several leaves share a byte: leaves 28 to 30
// all come from byte 28, as byte 29 already starts the next run.
constexpr Run elementOsc[] = {
    {0, 0, 3, Coding::Byte},      {3, 0, 1, Coding::Pair14, 0, Array::Wide}, // Wave Number
    {5, 3, 17, Coding::Byte},     {23, 20, 2, Coding::Byte},
    {26, 22, 6, Coding::Flag, 0}, {28, 28, 3, Coding::Flag, 0},
    {29, 31, 2, Coding::Byte},    {32, 33, 4, Coding::Byte},
    {37, 37, 9, Coding::Byte},    {47, 46, 4, Coding::Byte},
    {51, 51, 4, Coding::Byte},    {55, 55, 4, Coding::Pair8},
    {63, 59, 1, Coding::Byte},    {64, 50, 1, Coding::Byte},
    {65, 60, 3, Coding::Byte},    {69, 63, 9, Coding::Byte},
    {78, 72, 5, Coding::Pair8},   {88, 77, 7, Coding::Byte},
};
static_assert(Transfer::extent(elementOsc) == 95);

// Continues in the same 8-bit array that elementOsc fills, at leaf 84, and ends at leaf 136. The
// byte offsets start again at 0 because this is a separate block. Bytes 4 and 9 are in no run.
constexpr Run elementFilter[] = {
    {0, 84, 1, Coding::Byte},    {1, 85, 1, Coding::Pair8},   {3, 86, 1, Coding::Byte},
    {5, 87, 2, Coding::Byte},    {7, 89, 1, Coding::Pair8},   {10, 90, 2, Coding::Pair8},
    {14, 92, 5, Coding::Byte},   {19, 97, 5, Coding::Pair8},  {29, 102, 11, Coding::Byte},
    {40, 113, 4, Coding::Pair8}, {48, 117, 4, Coding::Byte},  {52, 121, 1, Coding::Pair8},
    {54, 122, 1, Coding::Byte},  {55, 123, 1, Coding::Pair8}, {57, 124, 13, Coding::Byte},
};
static_assert(Transfer::extent(elementFilter) == 70);

// A drum key is stored in the same node type as a normal element but uses fewer of its leaves,
// hence the jumps in the second column. The numbers match the element tables: leaf 85 is at byte
// 32 here and at byte 1 in elementFilter.
constexpr Run drumKey[] = {
    {0, 0, 2, Coding::Byte},    {3, 3, 3, Coding::Byte},     {6, 0, 1, Coding::Pair14, 0, Array::Wide},
    {8, 6, 3, Coding::Byte},    {11, 18, 2, Coding::Byte},   {14, 20, 2, Coding::Byte},
    {16, 33, 2, Coding::Byte},  {19, 37, 3, Coding::Byte},   {25, 44, 1, Coding::Byte},
    {28, 60, 3, Coding::Byte},  {32, 85, 1, Coding::Pair8},  {34, 86, 2, Coding::Byte},
    {37, 89, 1, Coding::Pair8}, {39, 119, 2, Coding::Byte},  {41, 121, 1, Coding::Pair8},
    {43, 122, 1, Coding::Byte}, {44, 123, 1, Coding::Pair8}, {46, 124, 1, Coding::Byte},
};
static_assert(Transfer::extent(drumKey) == 47);

// Voices are looked up by part number in either source, the server's core or the executer's
// temporary model. Null means the tool box, the core or the temporary model is absent, so callers
// must be ready for it.
CMA::VoiceParameterModel* voiceModel(const BulkExecuter& executer)
{
    CMA::JobTools* tools = executer.getJobTools();
    if (tools == nullptr)
        return nullptr;
    const unsigned short part = executer.getVoicePartNum();
    if (executer.isServerModel())
    {
        CMA::CoreModel* core = tools->getCoreModel();
        return core != nullptr ? core->voice(part) : nullptr;
    }
    if (executer.getTemporaryModel() == nullptr)
        return nullptr;
    return tools->getTemporaryVoiceModel(executer.getTemporaryModel(), part);
}

CMA::MultiParameterModel* multiModel(const BulkExecuter& executer)
{
    return Detail::chooseModel(executer, &CMA::CoreModel::multi, &CMA::JobTools::getTemporaryMultiModel);
}

CMA::ArpeggioParameterModel* arpeggioModel(const BulkExecuter& executer)
{
    return Detail::chooseModel(executer, &CMA::CoreModel::arpeggio,
                               &CMA::JobTools::getTemporaryArpeggioModel);
}

} // namespace voice_blocks
using voice_blocks::arpCommon;
using voice_blocks::arpPart;
using voice_blocks::commonEq;
using voice_blocks::commonHead;
using voice_blocks::commonMiddle;
using voice_blocks::commonTail;
using voice_blocks::controllerSets;
using voice_blocks::drumCommonLast;
using voice_blocks::drumCommonRest;
using voice_blocks::DrumConnectTypeByte;
using voice_blocks::drumKey;
using voice_blocks::elementFilter;
using voice_blocks::elementOsc;
using voice_blocks::insertionLTail;
using voice_blocks::normalCommonRest;
using voice_blocks::NormalCommonType;
using voice_blocks::NormalConnectTypeByte;
using voice_blocks::NormalCtrlType;
using voice_blocks::normalLfo;
using voice_blocks::voiceModel;

// --- common ---

BulkExecuterVoiceCommon::BulkExecuterVoiceCommon(const BulkExecuterContext& context, std::uint32_t dataSize)
    : BulkExecuter(context, dataSize)
{
}

// One block fills three places: the voice's common node, the EQ of a multi part and the
// insertion's connect type. A missing multi part therefore stops the whole block, even if the
// voice itself exists.
std::uint32_t BulkExecuterVoiceCommon::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    CMA::VoiceParameterModel* voice = voiceModel(*this);
    CMA::MultiParameterModel* multi = voice != nullptr ? voice_blocks::multiModel(*this) : nullptr;
    // The EQ is the one of the voice's own multi part (part 0 for every group but a multi part's voice).
    CMA::MultiParameterModel::PartNode* part = multi != nullptr ? multi->part(getVoicePartNum()) : nullptr;
    // part can be non-null only when voice and multi were both found, so testing this one pointer
    // covers all three before they are used below.
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, part, data, size, voice_blocks::File, __LINE__,
                               "Wrong data length. (Voice Common): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    auto& leaves = voice->common.param8;
    (void)execParam<21>(voice->common.name, data, direction);
    // Byte 30 carries leaves 3 and 4 together, so it goes through execParam between the table
    // transfers instead of through a run.
    Transfer::transfer(commonHead, leaves, data, direction);
    (void)execParam(leaves, 4, leaves, 3, &data[30], direction);
    Transfer::transfer(commonMiddle, leaves, data, direction);
    Transfer::transfer(commonEq, part->eq.param8, data, direction);
    Transfer::transfer(commonTail, leaves, data, direction);
    const bool normal = getBulkBlockType() == NormalCommonType;
    // Built at run time because the byte depends on the block type: 78 for a normal voice, 70 for
    // a drum voice. The target is parameter 0 of the insertion's array in both cases.
    const Run connect[] = {{normal ? NormalConnectTypeByte : DrumConnectTypeByte, 0, 1, Coding::Byte}};
    if (normal)
    {
        Transfer::transfer(normalCommonRest, leaves, data, direction);
        Transfer::transfer(connect, voice->insertion.param8, data, direction);
    }
    else
    {
        Transfer::transfer(drumCommonRest, leaves, data, direction);
        Transfer::transfer(connect, voice->insertion.param8, data, direction);
        Transfer::transfer(drumCommonLast, leaves, data, direction);
    }
    return BDA_SUCCESS;
}

// --- insertions ---

BulkExecuterVoiceCommonInsAB::BulkExecuterVoiceCommonInsAB(const BulkExecuterContext& context)
    : BulkExecuter(context, 35)
{
}

std::uint32_t BulkExecuterVoiceCommonInsAB::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                          bool direction)
{
    CMA::VoiceParameterModel* voice = voiceModel(*this);
    // Tested apart from the block below, so that a missing voice and an unknown insertion type are
    // reported with different messages.
    if (voice == nullptr)
    {
        Detail::report(voice_blocks::File, __LINE__, voice_blocks::NullModel);
        return BDA_ERROR_ALL;
    }
    const BulkBlockType type = getBulkBlockType();
    // Types 64 and 75 select block 0, types 65 and 76 block 1. Any other type leaves this null,
    // which checkBlock is given a message of its own for.
    CMA::BlockNode* block = nullptr;
    if (type == 64 || type == 75)
        block = voice->insertion.block(0);
    else if (type == 65 || type == 76)
        block = voice->insertion.block(1);
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, block, data, size, voice_blocks::File, __LINE__,
                               "Wrong data length. (normal Voice Ins AB): Correct = [%02x], Data = [%02x]\n",
                               "Ins Block Error !\n");
        checked != BDA_SUCCESS)
        return checked;
    (void)execBulkBlockFx(block->param16, data, direction);
    return BDA_SUCCESS;
}

BulkExecuterVoiceCommonInsL::BulkExecuterVoiceCommonInsL(const BulkExecuterContext& context)
    : BulkExecuter(context, 67)
{
}

std::uint32_t BulkExecuterVoiceCommonInsL::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                         bool direction)
{
    CMA::VoiceParameterModel* voice = voiceModel(*this);
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, voice, data, size, voice_blocks::File, __LINE__,
                               "Wrong data length. (normal Voice Ins L): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    (void)execBulkBlockFx(voice->insertion.param16, data, direction);
    // The table starts at byte 35, directly behind the effect block, which is as long as a whole
    // insertion A or B block. The 8-bit array may be null here because the single run is marked
    // Wide.
    Transfer::transfer(insertionLTail, nullptr, &voice->insertion.param16, data, direction);
    return BDA_SUCCESS;
}

// --- controllers and arpeggio ---

BulkExecuterVoiceCommonCtrl::BulkExecuterVoiceCommonCtrl(const BulkExecuterContext& context,
                                                         std::uint32_t dataSize)
    : BulkExecuter(context, dataSize)
{
}

std::uint32_t BulkExecuterVoiceCommonCtrl::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                         bool direction)
{
    CMA::VoiceParameterModel* voice = voiceModel(*this);
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, voice, data, size, voice_blocks::File, __LINE__,
                               "Wrong data length. (Voice Common Ctrl): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    // These 18 leaves are common to normal and drum voices, so they move whatever the block type
    // is.
    Transfer::transfer(controllerSets, voice->common.param8, data, direction);
    // A normal voice's block also carries the LFO; it is long enough only when its size says so.
    if (getBulkBlockType() == NormalCtrlType && size >= Transfer::extent(normalLfo))
        Transfer::transfer(normalLfo, voice->common.param8, data, direction);
    return BDA_SUCCESS;
}

BulkExecuterVoiceCommonArp::BulkExecuterVoiceCommonArp(const BulkExecuterContext& context)
    : BulkExecuter(context, 79)
{
}

std::uint32_t BulkExecuterVoiceCommonArp::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                        bool direction)
{
    CMA::ArpeggioParameterModel* arpeggio = voice_blocks::arpeggioModel(*this);
    // A part found here implies that arpeggio is not null, which is why the check below names only
    // part although arpeggio->common is used too.
    CMA::ArpeggioParameterModel::PartNode* part =
        arpeggio != nullptr ? arpeggio->parts.getElement(getVoicePartNum()) : nullptr;
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, part, data, size, voice_blocks::File, __LINE__,
                               "Wrong data length. (normal Voice Arp): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    // Both tables count from the start of the same data. The first takes bytes 0 to 2 for the
    // common node, the second bytes 13 to 78 for the part's node.
    Transfer::transfer(arpCommon, &arpeggio->common.param8, &arpeggio->common.param16, data, direction);
    Transfer::transfer(arpPart, &part->param8, &part->param16, data, direction);
    return BDA_SUCCESS;
}

// --- elements and keys ---

BulkExecuterNormalVoiceElmOsc::BulkExecuterNormalVoiceElmOsc(const BulkExecuterContext& context)
    : BulkExecuter(context, 95)
{
}

std::uint32_t BulkExecuterNormalVoiceElmOsc::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                           bool direction)
{
    CMA::VoiceParameterModel* voice = voiceModel(*this);
    // A missing voice becomes a null element, so checkBlock handles both failures in one place.
    CMA::VoiceParameterModel::ElementNode* element = voice != nullptr ? voice->element(getElmNum()) : nullptr;
    if (const std::uint32_t checked = Detail::checkBlock(
            *this, element, data, size, voice_blocks::File, __LINE__,
            "Wrong data length. (normal Voice Elm Osc): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    // The guard needs its name: an unnamed temporary would be destroyed at the end of this line,
    // before any value had moved. It has to live until the transfer is done.
    const Detail::CorrectionOff off(element->param8);
    Transfer::transfer(elementOsc, &element->param8, &element->param16, data, direction);
    return BDA_SUCCESS;
}

BulkExecuterNormalVoiceElmFilter::BulkExecuterNormalVoiceElmFilter(const BulkExecuterContext& context)
    : BulkExecuter(context, 70)
{
}

std::uint32_t BulkExecuterNormalVoiceElmFilter::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                              bool direction)
{
    CMA::VoiceParameterModel* voice = voiceModel(*this);
    CMA::VoiceParameterModel::ElementNode* element = voice != nullptr ? voice->element(getElmNum()) : nullptr;
    if (const std::uint32_t checked = Detail::checkBlock(
            *this, element, data, size, voice_blocks::File, __LINE__,
            "Wrong data length. (normal Voice Elm Filter): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    const Detail::CorrectionOff off(element->param8);
    // elementFilter has no Wide run, so the 8-bit array is all that this transfer needs.
    Transfer::transfer(elementFilter, element->param8, data, direction);
    return BDA_SUCCESS;
}

BulkExecuterDrumVoiceKey::BulkExecuterDrumVoiceKey(const BulkExecuterContext& context)
    : BulkExecuter(context, 47)
{
}

std::uint32_t BulkExecuterDrumVoiceKey::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    CMA::VoiceParameterModel* voice = voiceModel(*this);
    // Keys sit in the voice's element list, so the key number is used as the element index.
    CMA::VoiceParameterModel::ElementNode* key = voice != nullptr ? voice->element(getKeyNum()) : nullptr;
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, key, data, size, voice_blocks::File, __LINE__,
                               "Wrong data length. (Drum Voice Key): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    // Both arrays are passed because bytes 6 and 7 make one 16-bit value, stored in the same wide
    // leaf 0 that elementOsc uses for the wave number.
    Transfer::transfer(drumKey, &key->param8, &key->param16, data, direction);
    return BDA_SUCCESS;
}

} // namespace BDA
