/*
 * Translates an older family's voice and performance category numbers and its sample-rate keys
 * into this model's values, and sets up the five parameter models a ContentConverter holds. The
 * three translations are table lookups that read no member, and each has an answer for every
 * input: an unlisted category falls back to a fixed one, an unlisted tuning to the row with the
 * nearest coarse value. The constructor takes the models through creation, start and
 * initialisation, and the destructor takes them down in reverse order of creation.
 */
#include "convert/ContentConverter.h"

#include <cstdlib>

#include "cma/ArpeggioParameterModel.h"
#include "cma/MasterParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"

namespace ContSrv
{

namespace
{

// Older voice category (main, sub) -> this model's (main, sub).
struct VoiceCategoryRow
{
    unsigned char oldMain;
    unsigned char oldSub;
    unsigned char newMain;
    unsigned char newSub;
};

// Each old pair stands here once, so the first match is the only one and the order of rows is
// free. New pairs do repeat, (16, 0) and (16, 1) both giving (17, 0), so the mapping cannot be run
// backwards.
constexpr VoiceCategoryRow kVoiceCategories[] = {
    {1, 0, 0, 5},   {1, 1, 0, 0},   {1, 2, 0, 3},   {1, 3, 0, 2},   {2, 0, 1, 5},   {2, 1, 1, 0},
    {2, 2, 1, 2},   {2, 3, 1, 3},   {3, 0, 2, 5},   {3, 1, 2, 0},   {3, 2, 2, 2},   {3, 3, 2, 3},
    {4, 0, 3, 5},   {4, 1, 3, 0},   {4, 2, 3, 2},   {4, 3, 15, 1},  {5, 0, 4, 4},   {5, 1, 4, 0},
    {5, 2, 4, 1},   {5, 3, 4, 2},   {6, 0, 5, 5},   {6, 1, 5, 0},   {6, 2, 5, 1},   {6, 3, 5, 3},
    {7, 0, 6, 5},   {7, 1, 6, 0},   {7, 2, 6, 1},   {7, 3, 6, 3},   {8, 0, 7, 5},   {8, 1, 7, 0},
    {8, 2, 7, 1},   {8, 3, 7, 3},   {9, 0, 8, 5},   {9, 1, 8, 1},   {9, 2, 8, 0},   {10, 0, 9, 5},
    {10, 1, 9, 2},  {10, 2, 9, 1},  {10, 3, 9, 3},  {11, 0, 10, 5}, {11, 1, 10, 1}, {11, 2, 10, 0},
    {12, 0, 11, 5}, {12, 1, 11, 0}, {12, 2, 11, 1}, {12, 3, 11, 3}, {13, 0, 12, 4}, {13, 1, 12, 0},
    {13, 2, 12, 1}, {14, 0, 13, 5}, {14, 1, 13, 0}, {14, 2, 13, 2}, {15, 0, 14, 5}, {15, 1, 14, 0},
    {15, 2, 14, 3}, {16, 0, 17, 0}, {16, 1, 17, 0}, {16, 2, 14, 4},
};
static_assert(std::size(kVoiceCategories) == 58);

// Older performance category 0-16 -> this model's (main, sub).
constexpr unsigned char kPerformanceCategories[17][2] = {
    {7, 0}, {5, 0},  {5, 11}, {5, 1}, {5, 7},  {5, 8}, {5, 4},  {5, 6}, {5, 5},
    {5, 2}, {5, 10}, {5, 2},  {5, 9}, {5, 11}, {5, 3}, {5, 11}, {7, 0},
};

// The main category takes the low byte and the sub category the high byte: (5, 11) packs to
// 0x0B05.
constexpr unsigned short packCategory(unsigned char main, unsigned char sub)
{
    return static_cast<unsigned short>(main | (sub << 8));
}

// Sampling rates of the older family's sample-rate keys (coarse, fine, rate in Hz).
struct FixedFsRow
{
    unsigned char coarse;
    unsigned char fine;
    unsigned int rate;
};

constexpr FixedFsRow FIXED_FS_TBL[] = {
    {65, 123, 48000}, {53, 123, 24000}, {41, 123, 12000}, {29, 123, 6000}, {64, 64, 44100},
    {52, 64, 22050},  {40, 64, 11025},  {28, 64, 5513},   {28, 63, 5512},  {58, 121, 32000},
    {46, 121, 16000}, {34, 121, 8000},  {22, 121, 4000},
};
// The 5512 Hz row is reached only by an exact match.
constexpr std::size_t kExactOnlyRow = 8;

} // namespace

ContentConverter::ContentConverter(EvtSrv::EventPortManager* manager, Server* server,
                                   const CMA::SystemModelSpec& systemSpec)
    : server_(server)
{
    // Built in this order; a failing construction unwinds the ones already built in reverse order.
    multi_ = std::make_unique<CMA::MultiParameterModel>(manager, CMA::MultiModelSpec{1, 1, 2});
    voice_ = std::make_unique<CMA::VoiceParameterModel>(manager, 0, CMA::VoiceModelSpec{1, 2, 1});
    arpeggio_ = std::make_unique<CMA::ArpeggioParameterModel>(manager);
    master_ = std::make_unique<CMA::MasterParameterModel>(manager, CMA::MasterModelSpec{4});
    system_ = std::make_unique<CMA::SystemParameterModel>(manager, systemSpec);

    // All five models exist before the first one starts, and all five are started before the first
    // one is initialised.
    multi_->startAsLocalServer("", false);
    voice_->startAsLocalServer("", false);
    arpeggio_->startAsLocalServer("", false);
    master_->startAsLocalServer("", false);
    system_->startAsLocalServer("", false);

    multi_->initialize(true);
    voice_->initialize(0, true);
    arpeggio_->initialize(false, true, false);
    master_->initialize(true);
    system_->initialize(true);
}

ContentConverter::~ContentConverter()
{
    // Explicit resets fix the order here, whatever order the header declares the members in.
    system_.reset();
    master_.reset();
    arpeggio_.reset();
    voice_.reset();
    multi_.reset();
}

unsigned short ContentConverter::getVoiceCategory(unsigned char main, unsigned char sub)
{
    for (const VoiceCategoryRow& row : kVoiceCategories)
    {
        if (row.oldMain == main && row.oldSub == sub)
            return packCategory(row.newMain, row.newSub);
    }
    // A pair without a row, such as (9, 3), gives 0x0011, the same value as the listed (16, 0), so
    // a caller cannot tell the two apart.
    return packCategory(17, 0);
}

unsigned short ContentConverter::getPerformanceCategory(unsigned char category)
{
    // Keeps the index inside the table: 17 and above use row 0, so 20 answers 0x0007.
    if (category >= std::size(kPerformanceCategories))
        category = 0;
    return packCategory(kPerformanceCategories[category][0], kPerformanceCategories[category][1]);
}

unsigned int ContentConverter::convertTuneToFs(unsigned char coarse, unsigned char fine,
                                               signed char& coarseOffset, signed char& fineOffset)
{
    coarseOffset = 0;
    fineOffset = 0;
    for (const FixedFsRow& row : FIXED_FS_TBL)
    {
        if (row.coarse == coarse && row.fine == fine)
            return row.rate;
    }
    std::size_t nearest = 0;
    int best = -1;
    for (std::size_t i = 0; i < std::size(FIXED_FS_TBL); ++i)
    {
        if (i == kExactOnlyRow)
            continue;
        // Only the coarse value decides, and a tie keeps the earlier row: 49 is 3 away from both
        // 52 and 46 and gets 22050 Hz.
        const int distance = std::abs(int(coarse) - int(FIXED_FS_TBL[i].coarse));
        if (best < 0 || distance < best)
        {
            best = distance;
            nearest = i;
        }
    }
    // The offsets are what remains to be tuned: (60, 64) is nearest to (58, 121), so it answers
    // 32000 with offsets 2 and -57. With inputs of 0 to 127 both differences fit a signed char.
    coarseOffset = static_cast<signed char>(coarse - FIXED_FS_TBL[nearest].coarse);
    fineOffset = static_cast<signed char>(fine - FIXED_FS_TBL[nearest].fine);
    return FIXED_FS_TBL[nearest].rate;
}

} // namespace ContSrv
