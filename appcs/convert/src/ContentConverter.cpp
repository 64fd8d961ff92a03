/*
 * Maps an older family's categories, sample-rate keys and waveform keybanks onto this model's
 * values, and edits names and waveform numbers inside this model's own voice and multi data.
 * Categories and rates are table lookups; keybanks flow header by header from a Data stream into a
 * WaveformData. The record services load one node record into a parameter model owned by the
 * converter, change or inspect it there, and the editing ones store it back. Those models are
 * shared scratch state: each service rewinds its Data and reinitializes the model it uses, so
 * calls may follow in any order but must not overlap on one converter.
 */
#include "convert/ContentConverter.h"

#include <cstdlib>
#include <cstring>

#include "NodeRecords.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MasterParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/MultiModelTables.h"
#include "cma/VoiceModel.h"
#include "contsrv/Data.h"

namespace ContSrv
{

namespace content_converter
{

// Older voice category (main, sub) -> this model's (main, sub).
struct VoiceCategoryRow
{
    unsigned char oldMain;
    unsigned char oldSub;
    unsigned char newMain;
    unsigned char newSub;
};

// Old pairs are unique, but several may share a target: 16/0 and 16/1 both become 17/0, so the
// table cannot be used backwards.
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
// Catches a row lost in an edit, which would otherwise go unnoticed because unlisted pairs quietly
// fall back to 17/0.
static_assert(std::size(kVoiceCategories) == 58);

// Older performance category 0-16 -> this model's (main, sub).
constexpr unsigned char kPerformanceCategories[17][2] = {
    {7, 0}, {5, 0},  {5, 11}, {5, 1}, {5, 7},  {5, 8}, {5, 4},  {5, 6}, {5, 5},
    {5, 2}, {5, 10}, {5, 2},  {5, 9}, {5, 11}, {5, 3}, {5, 11}, {7, 0},
};

// Main goes into the low byte and sub into the high byte: (5, 11) becomes 0x0B05. Both lookups
// return their categories in this form.
constexpr unsigned short packCategory(unsigned char main, unsigned char sub)
{
    return static_cast<unsigned short>(main | (sub << 8));
}

// Names a record's common node (20 characters at most); a record without node records stays as it is.
template <class Common> void renameRecord(Data& record, Common& common, const char* name)
{
    // The record is taken from the current read position, so callers seek to the payload first. A
    // failed take ends the call without reporting anything.
    unsigned int image = 0;
    unsigned int length = 0;
    if (NodeRecords::take(record, image, length) != ContRes_Success)
        return;
    NodeRecords::load(record, image, length, common);
    // One byte more than the 20 copied and zeroed beforehand, because strncpy adds no terminator
    // when the name fills all 20. A null name leaves the buffer empty, so the record gets an empty
    // name.
    char buffer[21] = {};
    if (name)
        std::strncpy(buffer, name, 20);
    (void)common.name.setText(buffer, true);
    NodeRecords::store(record, image, length, common);
}

// Sampling rates of the older family's sample-rate keys (coarse, fine, rate in Hz).
struct FixedFsRow
{
    unsigned char coarse;
    unsigned char fine;
    unsigned int rate;
};

// Row order matters twice: the first of equally near rows wins in the nearest search, and
// kExactOnlyRow refers to the 5512 Hz row by its position. Inserting a row before it means
// changing that index.
constexpr FixedFsRow FIXED_FS_TBL[] = {
    {65, 123, 48000}, {53, 123, 24000}, {41, 123, 12000}, {29, 123, 6000}, {64, 64, 44100},
    {52, 64, 22050},  {40, 64, 11025},  {28, 64, 5513},   {28, 63, 5512},  {58, 121, 32000},
    {46, 121, 16000}, {34, 121, 8000},  {22, 121, 4000},
};
// The 5512 Hz row is reached only by an exact match.
constexpr std::size_t kExactOnlyRow = 8;

} // namespace content_converter
using content_converter::FIXED_FS_TBL;
using content_converter::FixedFsRow;
using content_converter::kExactOnlyRow;
using content_converter::kPerformanceCategories;
using content_converter::kVoiceCategories;
using content_converter::packCategory;
using content_converter::VoiceCategoryRow;

// All five models share the one event port manager. They pass through three phases together: all
// are built, then all started as local servers, then all initialized.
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

    multi_->startAsLocalServer("", false);
    voice_->startAsLocalServer("", false);
    arpeggio_->startAsLocalServer("", false);
    master_->startAsLocalServer("", false);
    system_->startAsLocalServer("", false);

    // Puts the models into their starting state once every one of them runs as a server. The
    // record services repeat this step on the voice or multi model before each use.
    multi_->initialize(true);
    voice_->initialize(0, true);
    arpeggio_->initialize(false, true, false);
    master_->initialize(true);
    system_->initialize(true);
}

// Releases the models in the reverse of their construction order explicitly, so the order does not
// depend on how the members are declared in the class.
ContentConverter::~ContentConverter()
{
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
    // An unlisted pair gets the same result as old category 16/0. Callers therefore cannot tell an
    // unknown category from that one.
    return packCategory(17, 0);
}

unsigned short ContentConverter::getPerformanceCategory(unsigned char category)
{
    // Guards the array access: 17 and above are treated as category 0, which gives (7, 0), packed
    // as 7.
    if (category >= std::size(kPerformanceCategories))
        category = 0;
    return packCategory(kPerformanceCategories[category][0], kPerformanceCategories[category][1]);
}

// Returns a rate from the table and, through the offsets, how far the key lies from that row. An
// exact match leaves both offsets at 0; otherwise the caller must add them to the tuning to keep
// the pitch.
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
    // Only the coarse value decides the nearest row. Key (60, 100) is nearest to (58, 121), giving
    // 32000 Hz with offsets +2 and -21. Coarse 61 is equally far from 64 and 58, and the earlier
    // row, 44100 Hz, wins.
    std::size_t nearest = 0;
    // A negative best means no row has been measured yet, so the first one is accepted at whatever
    // distance.
    int best = -1;
    for (std::size_t i = 0; i < std::size(FIXED_FS_TBL); ++i)
    {
        if (i == kExactOnlyRow)
            continue;
        const int distance = std::abs(int(coarse) - int(FIXED_FS_TBL[i].coarse));
        if (best < 0 || distance < best)
        {
            best = distance;
            nearest = i;
        }
    }
    coarseOffset = static_cast<signed char>(coarse - FIXED_FS_TBL[nearest].coarse);
    fineOffset = static_cast<signed char>(fine - FIXED_FS_TBL[nearest].fine);
    return FIXED_FS_TBL[nearest].rate;
}

// ---------------------------------------------------------------------------------------------
// Waveform keybanks of the older family

namespace content_converter
{

constexpr unsigned int kWaveHeaderSize = 64;

// Eight bytes of one 4-bit digit each, most significant first.
unsigned int nibbleWord(const unsigned char* b)
{
    // The digits are not masked, so each byte must be 0-15; a larger one would carry into the
    // digits above. 0, 0, 0, 0, 1, 2, 3, 4 gives 0x1234.
    unsigned int value = 0;
    for (int i = 0; i < 8; ++i)
        value = value * 16 + b[i];
    return value;
}

// Element leaves: "Wave Select" (8-bit index 1) and "Wave Number" (16-bit index 0).
constexpr unsigned short kElementWaveSelect = 1;
constexpr unsigned short kElementWaveNumber = 0;

// Records before the element count of a voice (insertion, reverb, chorus after the common record) and before
// the part count of a multi.
constexpr int kVoiceRecordsBeforeElements = 3;
constexpr int kMultiRecordsBeforeParts = 6;

// Banks of user voices, as entries of the voice bank table.
constexpr unsigned short kUserVoiceBanks[] = {8, 9, 10, 11, 13};

} // namespace content_converter
using content_converter::kElementWaveNumber;
using content_converter::kElementWaveSelect;
using content_converter::kMultiRecordsBeforeParts;
using content_converter::kUserVoiceBanks;
using content_converter::kVoiceRecordsBeforeElements;
using content_converter::kWaveHeaderSize;
using content_converter::nibbleWord;
using content_converter::renameRecord;

// Fills a keybank from one header and returns whether it is stereo. On true the caller must read a
// second header and pass it to setDetaToWaveformKeybankStereoR, since the right channel's address
// is left at 0 here.
bool ContentConverter::setDetaToWaveformKeybank(WaveformData::Keybank& keybank, const unsigned char* header)
{
    const bool stereo = header[59] != 0;
    keybank.noteLimitLow = header[33];
    keybank.noteLimitHigh = header[35];
    // A lower velocity limit of 0 is raised to 1.
    keybank.velocityLimitLow = header[36] == 0 ? 1 : header[36];
    keybank.velocityLimitHigh = header[37];
    // Turns an attenuation of 0-63 into a volume: 0 gives 126, then 127 with the low bit set; 10
    // gives 107; 63 gives 0. The low bit lets the range reach 127, while 0 stays exactly 0.
    unsigned char volume = static_cast<unsigned char>((63 - int(header[0])) * 2);
    if (volume != 0)
        volume |= 1;
    keybank.volume = volume;
    // A stereo pair is centred at 64 and its header's pan byte ignored; only a mono keybank uses
    // that byte.
    keybank.pan = stereo ? 64 : header[58];
    keybank.reserved = header[60];
    keybank.pitchFixed = 0;
    keybank.centerNote = header[1];
    keybank.sampleBlockCount = stereo ? 2 : 1;
    keybank.loopTune = header[4];
    keybank.format = header[56];
    keybank.loopFraction = static_cast<unsigned char>(header[32] >> 5);
    // Two single bits from different bytes form a value of 0-3: bit 0 of byte 30 counts 2 and bit
    // 6 of byte 31 counts 1.
    keybank.playMode = static_cast<unsigned char>(2 * (header[30] & 1) + ((header[31] >> 6) & 1));
    keybank.lpcCoef = static_cast<unsigned char>((header[31] >> 1) & 0x1F);
    keybank.pitchUpLimit = 0;
    keybank.wxcWaveLoop = 0;
    keybank.padding = 255;
    keybank.wxcZ1 = keybank.wxcZ2 = keybank.wxcZ3 = 0;
    keybank.wxcCoef1 = keybank.wxcCoef2 = keybank.wxcCoef3 = 0;

    signed char coarse = 0;
    signed char fine = 0;
    // The offsets returned here are folded into the tuning below, so a rate taken from a
    // neighbouring row does not change the pitch.
    keybank.sampleRate = convertTuneToFs(header[38], header[39], coarse, fine);
    const int raw = (header[2] & 127) * 128 + (header[3] & 127);
    // The 14-bit tune is halved around its centre: bytes 1 and 0 give raw 128 and base 64.
    const int base = static_cast<unsigned char>((raw - 128) / 2 + 64);
    // The rate's fine offset is halved too, to match the scale of base. An offset of -21
    // contributes -10, so base 64 gives t = 54.
    const int t = base + fine / 2;
    if (t < 0)
    {
        // Borrows one coarse step to bring the fine tune back into range: t = -20 becomes fine 108
        // with coarse one lower. The next branch carries the other way, so t = 140 becomes fine 12
        // with coarse one higher.
        keybank.tuneCoarse = static_cast<unsigned char>(coarse + 63);
        keybank.tuneFine = static_cast<unsigned char>(t + 128);
    }
    else if (t >= 128)
    {
        keybank.tuneCoarse = static_cast<unsigned char>(coarse + 65);
        keybank.tuneFine = static_cast<unsigned char>(t - 128);
    }
    else
    {
        keybank.tuneCoarse = static_cast<unsigned char>(coarse + 64);
        keybank.tuneFine = static_cast<unsigned char>(t);
    }

    const unsigned int a = nibbleWord(header + 6);
    const unsigned int l = nibbleWord(header + 14);
    const unsigned int w = nibbleWord(header + 22);
    const unsigned int s = nibbleWord(header + 40);
    const unsigned int e = nibbleWord(header + 48);
    // The header stores distances from the loop start s, while the keybank wants positions. With s
    // = 1000, a = 200, l = 500 and e = 600, the start is 800, the loop runs from 1000 to 1500 and
    // the length is 1600.
    keybank.startSamplePoint = s - a;
    keybank.loopStartSamplePoint = s;
    keybank.loopEndSamplePoint = s + l;
    keybank.sampleLength = s + e;
    keybank.waveStartAddressL = w;
    keybank.waveStartAddressR = 0;
    keybank.wmdIdStartAddressL = 0;
    keybank.wmdIdStartAddressR = 0;
    return stereo;
}

void ContentConverter::setDetaToWaveformKeybankStereoR(WaveformData::Keybank& keybank,
                                                       const unsigned char* header)
{
    keybank.waveStartAddressR = nibbleWord(header + 22);
}

// Reads a 16-bit header count, then that many 64-byte headers, and adds one keybank for each mono
// header or stereo pair. On an error the keybanks already added remain in the target.
unsigned int ContentConverter::convertWaveformForBrindle(Data& source, WaveformData& target)
{
    unsigned short count = 0;
    if (source.read(&count, 1) != 1)
        return ContRes_ReadError;
    unsigned char header[kWaveHeaderSize];
    unsigned char right[kWaveHeaderSize];
    // The count covers headers, not keybanks: 3 may be a stereo pair and a mono header. The
    // counter is signed because a pair lowers it twice and can take it to -1, which must still end
    // the loop.
    for (int remaining = count; remaining > 0; --remaining)
    {
        // A header cut short ends the conversion: the keybanks before it stay.
        if (source.read(header, kWaveHeaderSize) != kWaveHeaderSize)
            return ContRes_ReadError;
        WaveformData::Keybank keybank;
        if (setDetaToWaveformKeybank(keybank, header))
        {
            if (source.read(right, kWaveHeaderSize) != kWaveHeaderSize)
                return ContRes_ReadError;
            setDetaToWaveformKeybankStereoR(keybank, right);
            --remaining;
        }
        const unsigned int result = target.addKeybank(keybank);
        if (result != ContRes_Success)
            return result;
    }
    return ContRes_Success;
}

// ---------------------------------------------------------------------------------------------
// Services on this model's own content data

unsigned int ContentConverter::exchangeWaveformNumber(Data& voice,
                                                      const std::map<unsigned int, unsigned int>& numbers)
{
    // The payload is walked strictly in order: common record, three skipped records, element
    // count, then the elements. Each step relies on the previous one leaving the read position at
    // the next record.
    voice.seekPayload(0);
    voice_->initialize(0, true);
    unsigned int image = 0;
    unsigned int length = 0;
    unsigned int result = NodeRecords::take(voice, image, length);
    if (result != ContRes_Success)
        return result;
    NodeRecords::load(voice, image, length, voice_->common);
    for (int i = 0; i < kVoiceRecordsBeforeElements; ++i)
    {
        result = NodeRecords::skip(voice);
        if (result != ContRes_Success)
            return result;
    }
    unsigned int count = 0;
    if (voice.read(&count) != 1)
        return ContRes_ReadError;
    // Element 0 serves as the work area for every element record in turn; each load replaces the
    // previous one's values.
    CMA::VoiceParameterModel::ElementNode* element = voice_->element(0);
    if (!element)
        return ContRes_ModelError;
    for (unsigned int i = 0; i < count; ++i)
    {
        result = NodeRecords::take(voice, image, length);
        if (result != ContRes_Success)
            return result;
        // Correction is switched off only around the load and is back on before any value is read
        // or set.
        element->param8.changeCorrectType(false);
        NodeRecords::load(voice, image, length, *element);
        element->param8.changeCorrectType(true);
        unsigned char select = 0;
        (void)element->param8.get(select, kElementWaveSelect, false);
        // Only elements with a nonzero wave select have their number exchanged; the others stay as
        // stored.
        if (select == 0)
            continue;
        unsigned short number = 0;
        (void)element->param16.get(number, kElementWaveNumber, false);
        // Numbers missing from the map are kept. With a map of 5 to 130, an element using 5 is
        // rewritten to 130 and one using 6 is not stored at all. Targets are cut to 16 bits.
        auto found = numbers.find(number);
        if (found == numbers.end())
            continue;
        (void)element->param16.set(static_cast<unsigned short>(found->second), kElementWaveNumber, true);
        NodeRecords::store(voice, image, length, *element);
    }
    return ContRes_Success;
}

// Reports success even when the voice has no node record to rename, so the result does not prove
// that the name changed. exchangeMultiName behaves the same way.
unsigned int ContentConverter::exchangeVoiceName(Data& voice, const char* name)
{
    voice.seekPayload(0);
    voice_->initialize(0, true);
    renameRecord(voice, voice_->common, name);
    return ContRes_Success;
}

unsigned int ContentConverter::exchangeMultiName(Data& multi, const char* name)
{
    multi.seekPayload(0);
    multi_->initialize(true);
    renameRecord(multi, multi_->common, name);
    return ContRes_Success;
}

// Tells whether some part uses a voice from a user bank, stopping at the first one found.
// Unreadable or empty data also gives false, so false is no proof that the data was read through.
bool ContentConverter::isUserVoiceInPerformance(Data& multi)
{
    multi.seekPayload(0);
    multi_->initialize(true);
    for (int i = 0; i < kMultiRecordsBeforeParts; ++i)
    {
        if (NodeRecords::skip(multi) != ContRes_Success)
            return false;
    }
    unsigned int count = 0;
    if (multi.read(&count) != 1 || count == 0)
        return false;
    CMA::MultiParameterModel::PartNode* part = multi_->part(0);
    if (!part)
        return false;
    for (unsigned int i = 0; i < count; ++i)
    {
        unsigned int image = 0;
        unsigned int length = 0;
        if (NodeRecords::take(multi, image, length) != ContRes_Success)
            return false;
        NodeRecords::load(multi, image, length, *part);
        unsigned char msb = 0;
        unsigned char lsb = 0;
        (void)part->voice.get(msb, 0, false);
        (void)part->voice.get(lsb, 1, false);
        // A part matches only if both its MSB and LSB equal those of a listed bank; the entries of
        // kUserVoiceBanks are indexes into voiceBankSelTable, not bank numbers.
        for (unsigned short bank : kUserVoiceBanks)
        {
            if (CMA::voiceBankSelTable[bank].msb == msb && CMA::voiceBankSelTable[bank].lsb == lsb)
                return true;
        }
    }
    return false;
}

} // namespace ContSrv
