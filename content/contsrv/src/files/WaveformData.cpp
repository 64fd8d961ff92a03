/*
 * Keeps a waveform record as one flat payload: a common block of CommonSize bytes followed by
 * keybanks of KeybankSize bytes, packed without gaps. The first two bytes of the common block hold
 * the keybank count, and the keybank methods read it from the payload again whenever they need it.
 * Inserting and removing copy the records behind the changed slot out and back, then bring the
 * count into line. The write helpers work at the current payload position, so a seek has to come
 * before them.
 */
#include "contsrv/WaveformData.h"

#include <cstring>

namespace ContSrv
{

namespace waveform_data
{
// Index 0 gives CommonSize and index 2 gives CommonSize + 2 * KeybankSize. Called with the keybank
// count, it gives the end of the last record, which is also the payload size needed.
constexpr unsigned int keybankOffset(unsigned int index)
{
    return WaveformData::CommonSize + WaveformData::KeybankSize * index;
}
} // namespace waveform_data
using waveform_data::keybankOffset;

WaveformData::WaveformData() : Data(OpenMode_Write, 992)
{
    writeInitializedCommon();
}

WaveformData::WaveformData(unsigned int mode, unsigned int size) : Data(mode, size)
{
    // ReadWrite with size 0 counts as a new record. ReadWrite with a size keeps its payload, since
    // zeroing the common block would wipe the count of existing keybanks.
    if (mode == OpenMode_Write || (mode == OpenMode_ReadWrite && size == 0))
    {
        // A fresh record: only the common values, nothing the maker must fill in.
        writeInitializedCommon();
    }
}

WaveformData::~WaveformData() = default;

// Bytes beyond the last counted keybank are accepted. The size test comes first because the count
// itself lies in the common block.
unsigned int WaveformData::checkFormat() const
{
    if (payloadSize() < CommonSize)
        return ContRes_BadFileFormat;
    const unsigned short count = getKeybankSum();
    if (count > MaxOfKeybankSum || payloadSize() < keybankOffset(count))
        return ContRes_BadFileFormat;
    return ContRes_Success;
}

unsigned int WaveformData::writeInitializedCommon()
{
    if (!seekPayload(0))
        return ContRes_SeekError;
    const unsigned char zeros[CommonSize] = {};
    if (write(zeros, CommonSize) != CommonSize)
        return ContRes_WriteError;
    return ContRes_Success;
}

// Writes at the current position without seeking. The first two bytes of common become the keybank
// count when this lands at offset 0.
unsigned int WaveformData::writeCommon(const Common& common)
{
    unsigned char bytes[CommonSize];
    std::memcpy(bytes, &common, CommonSize);
    if (write(bytes, CommonSize) != CommonSize)
        return ContRes_WriteError;
    return ContRes_Success;
}

// A payload too short to hold the count reads as having no keybanks. The bytes are copied with
// memcpy because they need not be aligned for a short.
unsigned short WaveformData::getKeybankSum() const
{
    if (payloadSize() < 2)
        return 0;
    unsigned short count;
    std::memcpy(&count, payloadBytes(), 2);
    return count;
}

// A stored count above the limit gives 0 rather than a negative difference wrapped to a large
// unsigned short.
unsigned short WaveformData::getFreeKeybankSum() const
{
    if (payloadSize() < 2)
        return MaxOfKeybankSum;
    const unsigned short count = getKeybankSum();
    return count > MaxOfKeybankSum ? 0 : static_cast<unsigned short>(MaxOfKeybankSum - count);
}

// Changes the number alone; records and payload size stay, so callers append the record before
// raising the count and shrink the payload after lowering it.
unsigned int WaveformData::setKeybankSum(unsigned short count)
{
    if (payloadSize() < 2)
        return ContRes_SeekError;
    std::memcpy(payloadBytes(), &count, 2);
    return ContRes_Success;
}

unsigned int WaveformData::incrementKeybankSum()
{
    if (payloadSize() < 2)
        return ContRes_SeekError;
    const unsigned short count = getKeybankSum();
    if (count >= MaxOfKeybankSum)
        return ContRes_KeybankFull;
    return setKeybankSum(static_cast<unsigned short>(count + 1));
}

unsigned int WaveformData::decrementKeybankSum()
{
    if (payloadSize() < 2)
        return ContRes_SeekError;
    const unsigned short count = getKeybankSum();
    // Without this test a count of 0 would wrap to 65535.
    if (count == 0)
        return ContRes_DoNothing;
    return setKeybankSum(static_cast<unsigned short>(count - 1));
}

unsigned short WaveformData::getPitchOffsetTableNumber() const
{
    if (payloadSize() < 4)
        return 0;
    unsigned short number;
    std::memcpy(&number, payloadBytes() + 2, 2);
    return number;
}

unsigned int WaveformData::setPitchOffsetTableNumber(unsigned short number)
{
    if (payloadSize() < 4)
        return ContRes_SeekError;
    std::memcpy(payloadBytes() + 2, &number, 2);
    return ContRes_Success;
}

unsigned int WaveformData::seekCommon(long long offset)
{
    // The range is tested before the cast, because -1 would become 4294967295. An offset equal to
    // the payload size is allowed and means its end.
    if (offset < 0 || offset > payloadSize() || !seekPayload(static_cast<unsigned int>(offset)))
        return ContRes_SeekError;
    return ContRes_Success;
}

// Fits the payload to the stored count. A count above the limit is cut for the size calculation,
// not in the payload.
void WaveformData::adjustMemorySize()
{
    unsigned short count = getKeybankSum();
    if (count > MaxOfKeybankSum)
        count = MaxOfKeybankSum;
    resizePayload(keybankOffset(count));
}

bool WaveformData::keybankInPayload(unsigned int index) const
{
    return keybankOffset(index + 1) <= payloadSize();
}

// An index past the count answers ContRes_DoNothing; a counted record that the payload is too
// short to hold answers ContRes_SeekError.
unsigned int WaveformData::seekKeybank(unsigned short index)
{
    if (index >= getKeybankSum())
        return ContRes_DoNothing;
    if (!keybankInPayload(index) || !seekPayload(keybankOffset(index)))
        return ContRes_SeekError;
    return ContRes_Success;
}

unsigned int WaveformData::seekKeybankEnd()
{
    const unsigned int count = getKeybankSum();
    if (count > MaxOfKeybankSum || !seekPayload(keybankOffset(count)))
        return ContRes_SeekError;
    return ContRes_Success;
}

// An index equal to the count is the append position, which seekKeybank() would refuse.
unsigned int WaveformData::seekKeybankWritePoint(unsigned short index)
{
    return index != getKeybankSum() ? seekKeybank(index) : seekKeybankEnd();
}

unsigned int WaveformData::writeKeybank(const Keybank& keybank)
{
    unsigned char bytes[KeybankSize];
    std::memcpy(bytes, &keybank, KeybankSize);
    if (write(bytes, KeybankSize) != KeybankSize)
        return ContRes_WriteError;
    return ContRes_Success;
}

unsigned int WaveformData::getKeybank(Keybank& to, unsigned short index)
{
    const unsigned int result = seekKeybank(index);
    if (result != ContRes_Success)
        return result;
    std::memcpy(&to, payloadBytes() + keybankOffset(index), KeybankSize);
    return ContRes_Success;
}

unsigned int WaveformData::setKeybank(const Keybank& from, unsigned short index)
{
    const unsigned int result = seekKeybank(index);
    if (result != ContRes_Success)
        return result;
    std::memcpy(payloadBytes() + keybankOffset(index), &from, KeybankSize);
    return ContRes_Success;
}

// The count rises after the record is written, so a failed write leaves it unchanged.
unsigned int WaveformData::addKeybank(const Keybank& keybank)
{
    if (getKeybankSum() > MaxOfKeybankSum - 1)
        return ContRes_DoNothing;
    unsigned int result = seekKeybankEnd();
    if (result != ContRes_Success)
        return result;
    result = writeKeybank(keybank);
    if (result != ContRes_Success)
        return result;
    return incrementKeybankSum();
}

// With 5 keybanks and index 2, records 2 to 4 are copied out, setKeybanks() overwrites 3 and 4 and
// appends the last as 5, and the new record then replaces 2.
unsigned int WaveformData::insertKeybank(const Keybank& keybank, unsigned short index)
{
    const unsigned short count = getKeybankSum();
    if (count > MaxOfKeybankSum - 1 || index > count)
        return ContRes_DoNothing;
    // The records would be shifted in place before the append fails: refuse up front.
    if (getMode() == OpenMode_Read)
        return ContRes_WriteError;
    if (index != count)
    {
        // The count is at least 1 here, as index is below it. Checking the last record first means
        // nothing has moved when the payload turns out too short.
        if (!keybankInPayload(count - 1u))
            return ContRes_BadFileFormat;
        std::vector<Keybank> moved;
        unsigned int result = getKeybanks(moved, index, static_cast<unsigned short>(count - index));
        if (result == ContRes_Success)
            result = setKeybanks(static_cast<unsigned short>(index + 1), moved);
        if (result != ContRes_Success)
            return result;
    }
    unsigned int result = seekKeybankWritePoint(index);
    if (result != ContRes_Success)
        return result;
    result = writeKeybank(keybank);
    if (result != ContRes_Success)
        return result;
    // When records were shifted, addKeybank() has already raised the count inside setKeybanks();
    // raising it again would count a record that does not exist.
    if (index == count)
        return incrementKeybankSum();
    return ContRes_Success;
}

// With 5 keybanks and index 1, records 2 to 4 move to 1 to 3, the count becomes 4 and the payload
// is cut to keybankOffset(4).
unsigned int WaveformData::removeKeybank(unsigned short index)
{
    const unsigned short count = getKeybankSum();
    if (payloadSize() < 2 || index >= count)
        return ContRes_DoNothing;
    if (!keybankInPayload(count - 1u))
        return ContRes_BadFileFormat;
    if (index != count - 1)
    {
        std::vector<Keybank> moved;
        unsigned int result = getKeybanks(moved, static_cast<unsigned short>(index + 1),
                                          static_cast<unsigned short>(count - 1 - index));
        if (result == ContRes_Success)
            result = setKeybanks(index, moved);
        if (result != ContRes_Success)
            return result;
    }
    const unsigned int result = decrementKeybankSum();
    if (result != ContRes_Success)
        return result;
    resizePayload(keybankOffset(count - 1u));
    return ContRes_Success;
}

// The vector gets n elements even when fewer keybanks exist; the elements past the count are not
// filled from the payload, and the result is still success.
unsigned int WaveformData::getKeybanks(std::vector<Keybank>& to, unsigned short first, unsigned short n)
{
    to.resize(n);
    const unsigned int count = getKeybankSum();
    for (unsigned int k = 0; k < n; ++k)
    {
        const unsigned int index = first + k;
        if (index >= count)
            break;
        if (!keybankInPayload(index))
            return ContRes_BadFileFormat;
        std::memcpy(&to[k], payloadBytes() + keybankOffset(index), KeybankSize);
    }
    return ContRes_Success;
}

unsigned int WaveformData::setKeybanks(unsigned short first, const std::vector<Keybank>& from)
{
    if (first > getKeybankSum() || from.empty())
        return ContRes_DoNothing;
    unsigned int result = ContRes_Success;
    for (size_t k = 0; k < from.size(); ++k)
    {
        const unsigned int target = first + static_cast<unsigned int>(k);
        // Read again for each record, because an append raises it. With 3 keybanks and first 2,
        // record 0 overwrites keybank 2 and record 1 is appended as keybank 3.
        const unsigned int count = getKeybankSum();
        if (target < count)
        {
            if (!keybankInPayload(target))
                return ContRes_BadFileFormat;
            std::memcpy(payloadBytes() + keybankOffset(target), &from[k], KeybankSize);
            result = ContRes_Success;
        }
        else if (target == count)
        {
            result = addKeybank(from[k]);
        }
        else
        {
            // Reached when an earlier append did not raise the count, for example because the
            // limit was met, so the next target lies beyond the end.
            return ContRes_DoNothing;
        }
    }
    return result;
}

unsigned int WaveformData::copyKeybanks(unsigned short to, unsigned short from, unsigned short n)
{
    if (n == 0)
        return ContRes_Success;
    // The detour through a vector keeps overlapping ranges right: the source is read whole before
    // the first target is written.
    std::vector<Keybank> moved;
    const unsigned int result = getKeybanks(moved, from, n);
    if (result != ContRes_Success)
        return result;
    return setKeybanks(to, moved);
}

} // namespace ContSrv
