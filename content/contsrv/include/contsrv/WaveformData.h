#pragma once
// The data record of one waveform: its common values followed by up to 256 keybank records.
//
// Payload layout: u16 keybank count at 0, u16 pitch offset table number at 2, then keybank i at
// 4 + 68 * i. Multi-byte values are kept in the host's byte order (this is the layout the
// instrument's waveform data files and container entries hold). The record moves keybanks whole.
//
// Every access is bounded by the payload: a position past the payload's end answers
// ContRes_SeekError, a keybank record cut short ContRes_BadFileFormat, and checkFormat() tells
// whether a record read from a file or container is sound (count <= 256, payload long enough)
// before anyone relies on it. Indexes at or past the count answer ContRes_DoNothing and change
// nothing. In OpenMode_Read appends and inserts fail with ContRes_WriteError; setKeybank, the
// counters and the table number still change the payload in place.
//
// One thread at a time; the maker owns the record.
#include <vector>

#include "contsrv/Data.h"
#include "contsrv/contsrv_export.h"

namespace ContSrv
{

class CONTSRV_EXPORT WaveformData : public Data
{
public:
    static constexpr unsigned short MaxOfKeybankSum = 256;
    static constexpr unsigned int CommonSize = 4;
    static constexpr unsigned int KeybankSize = 68;

    struct Common
    {
        unsigned short keybankSum = 0;
        unsigned short pitchOffsetTableNumber = 0;
    };

    struct Keybank
    {
        unsigned char noteLimitLow = 0;
        unsigned char noteLimitHigh = 0;
        unsigned char velocityLimitLow = 0;
        unsigned char velocityLimitHigh = 0;
        unsigned char volume = 0;
        unsigned char pan = 0;
        unsigned char reserved = 0;
        unsigned char pitchFixed = 0;
        unsigned char centerNote = 0;
        unsigned char tuneCoarse = 0;
        unsigned char tuneFine = 0;
        unsigned char sampleBlockCount = 0;
        unsigned char loopTune = 0;
        unsigned char format = 0;
        unsigned char playMode = 0;
        unsigned char loopFraction = 0;
        unsigned char lpcCoef = 0;
        unsigned char pitchUpLimit = 0;
        unsigned char wxcWaveLoop = 0;
        unsigned char padding = 0;
        unsigned short wxcZ1 = 0;
        unsigned short wxcZ2 = 0;
        unsigned short wxcZ3 = 0;
        unsigned short wxcCoef1 = 0;
        unsigned short wxcCoef2 = 0;
        unsigned short wxcCoef3 = 0;
        unsigned int sampleRate = 0;
        unsigned int startSamplePoint = 0;
        unsigned int loopStartSamplePoint = 0;
        unsigned int loopEndSamplePoint = 0;
        unsigned int sampleLength = 0;
        unsigned int waveStartAddressL = 0;
        unsigned int waveStartAddressR = 0;
        unsigned int wmdIdStartAddressL = 0;
        unsigned int wmdIdStartAddressR = 0;

        bool operator==(const Keybank&) const = default;
    };

    // An empty waveform in OpenMode_Write: count 0, table number 0, a 4-byte payload.
    WaveformData();
    // A record for `size` payload bytes in `mode`. In OpenMode_Write, and in OpenMode_ReadWrite with
    // size 0, the common record is written as four zero bytes; otherwise the payload is `size`
    // bytes long and its maker fills it in.
    WaveformData(unsigned int mode, unsigned int size);
    ~WaveformData() override;

    // ContRes_Success when the payload holds the common record, a count of at most 256 and that
    // many whole keybank records; ContRes_BadFileFormat otherwise.
    [[nodiscard]] unsigned int checkFormat() const;

    unsigned int writeInitializedCommon();
    unsigned int writeCommon(const Common& common);

    unsigned short getKeybankSum() const;
    unsigned short getFreeKeybankSum() const;
    unsigned int setKeybankSum(unsigned short count);
    unsigned int incrementKeybankSum();
    unsigned int decrementKeybankSum();
    unsigned short getPitchOffsetTableNumber() const;
    unsigned int setPitchOffsetTableNumber(unsigned short number);
    unsigned int seekCommon(long long offset);
    void adjustMemorySize();

    unsigned int seekKeybank(unsigned short index);
    unsigned int seekKeybankEnd();
    unsigned int seekKeybankWritePoint(unsigned short index);
    unsigned int writeKeybank(const Keybank& keybank);
    unsigned int getKeybank(Keybank& to, unsigned short index);
    unsigned int setKeybank(const Keybank& from, unsigned short index);
    unsigned int addKeybank(const Keybank& keybank);
    unsigned int insertKeybank(const Keybank& keybank, unsigned short index);
    unsigned int removeKeybank(unsigned short index);
    unsigned int getKeybanks(std::vector<Keybank>& to, unsigned short first, unsigned short n);
    unsigned int setKeybanks(unsigned short first, const std::vector<Keybank>& from);
    unsigned int copyKeybanks(unsigned short to, unsigned short from, unsigned short n);

private:
    // Whether keybank `index` lies wholly inside the payload.
    bool keybankInPayload(unsigned int index) const;
};

static_assert(sizeof(WaveformData::Keybank) == WaveformData::KeybankSize);
static_assert(sizeof(WaveformData::Common) == WaveformData::CommonSize);

} // namespace ContSrv
