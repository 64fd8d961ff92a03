/*
 * Reads a big-endian waveform file: it checks a tag, loads a table of wave blocks, then lists and
 * unpacks the waves of one block. The constructor does the first two steps and reports through
 * result. setWaveInfoList walks a block by its table index and fills an entry with offsets and
 * sizes; extractWaveImage walks the same block again from that entry, writing headers to image and
 * sending samples to the server's memory. Both walks step with waveStride, so they agree on where
 * a wave starts. Reads go through readAt, which moves the one file position, and outcomes are
 * stored through fail.
 */
#include "station/BrindleWaveformFile.h"

#include <algorithm>
#include <cstring>

#include "contsrv/ContainerServer.h"
#include "contsrv/Data.h"

namespace ContSrv
{

namespace brindle_waveform_file
{

constexpr unsigned int kTableEnd = 0xFFFFFFFF;
constexpr unsigned int kPiece = 4096;

unsigned int bigEndian32(const unsigned char* b)
{
    return (unsigned(b[0]) << 24) | (unsigned(b[1]) << 16) | (unsigned(b[2]) << 8) | unsigned(b[3]);
}

// Eight bytes of one 4-bit digit each, most significant first.
unsigned int nibbleWord(const unsigned char* b)
{
    // Digits are added without a mask, so each byte must already be 0 to 15. The bytes
    // 0,0,0,0,0,1,2,12 give 1 * 256 + 2 * 16 + 12 = 300.
    unsigned int value = 0;
    for (int i = 0; i < 8; ++i)
        value = value * 16 + b[i];
    return value;
}

unsigned int formatCode(const unsigned char* header)
{
    // Joins two single bits into a code from 0 to 3: bit 0 of byte 30 is the upper one, bit 6 of
    // byte 31 the lower one. Bytes 0x01 and 0x00 give 2, bytes 0x00 and 0x40 give 1.
    return ((header[30] & 1u) << 1) | ((header[31] >> 6) & 1u);
}

} // namespace brindle_waveform_file
using brindle_waveform_file::formatCode;
using brindle_waveform_file::kPiece;
using brindle_waveform_file::kTableEnd;
using brindle_waveform_file::nibbleWord;

BrindleWaveformFile::BrindleWaveformFile(const char* path, unsigned int mode, unsigned int& result)
    : DataFile(path, mode)
{
    // The object exists even when opening or parsing fails, so the caller has to look at result
    // before using it.
    if (!isOpen())
    {
        result = fail(ContRes_FileNotFound);
        return;
    }
    result = checkTesselFileHeader();
    if (result == ContRes_Success)
        result = readJSFCubeWaveformInformation();
}

BrindleWaveformFile::~BrindleWaveformFile() = default;

unsigned long long BrindleWaveformFile::waveStride(unsigned int sampleBytes)
{
    // Sample bytes are padded up to a multiple of 16: 20 take 32, 32 stay 32 and 0 take none. The
    // sum is done in 64 bits, so a count near the 32-bit limit cannot wrap to a short step.
    return WaveSamplesOffset + ((static_cast<unsigned long long>(sampleBytes) + 15) & ~15ull);
}

unsigned int BrindleWaveformFile::fail(unsigned int code)
{
    // Also called with ContRes_Success, so that a good outcome replaces an error left by an
    // earlier call.
    setLastResult(code);
    return code;
}

bool BrindleWaveformFile::readAt(unsigned long long position, unsigned char* to, unsigned int n)
{
    const unsigned long long size = length();
    // The room left is found by subtraction, once position is known to be inside the file, so
    // position + n is not formed and cannot overflow. A short read counts as failure.
    if (position > size || size - position < n || !setPosition(position))
        return false;
    unsigned long long copied = 0;
    return readBytes(to, n, copied) && copied == n;
}

bool BrindleWaveformFile::readU32At(unsigned long long position, unsigned int& value)
{
    unsigned char b[4];
    if (!readAt(position, b, 4))
        return false;
    value = brindle_waveform_file::bigEndian32(b);
    return true;
}

unsigned int BrindleWaveformFile::checkTesselFileHeader()
{
    if (!isOpen())
        return fail(ContRes_InvalidParameter);
    if (length() < 48)
        return fail(ContRes_BadFileFormat);
    unsigned char tag[4];
    if (!readAt(48, tag, 4))
        return fail(ContRes_ReadError);
    if (std::memcmp(tag, "JSFC", 4) != 0)
        return fail(ContRes_BadFileFormat);
    return fail(ContRes_Success);
}

unsigned int BrindleWaveformFile::readJSFCubeWaveformInformation()
{
    table.clear();
    if (!isOpen())
        return fail(ContRes_InvalidParameter);
    const unsigned long long size = length();
    if (size < TableOffset)
        return fail(ContRes_BadFileFormat);
    for (unsigned int record = 0; record < TableRecordMax; ++record)
    {
        const unsigned long long position =
            TableOffset + static_cast<unsigned long long>(record) * TableRecordSize;
        _WaveformInfo_t info{};
        if (!readU32At(position, info.blockOffset))
            return fail(ContRes_ReadError);
        // The end mark is tested before the rest of the record is read, so a closing record may be
        // just four bytes at the end of the file. A table without a mark ends after TableRecordMax
        // records and still succeeds.
        if (info.blockOffset == kTableEnd)
            return fail(ContRes_Success);
        if (!readU32At(position + 4, info.waveCount))
            return fail(ContRes_ReadError);
        // A record is kept only if all of it lies in the file. Records stored before a failure
        // stay in the table.
        if (position + TableRecordSize > size)
            return fail(ContRes_BadFileFormat);
        table.push_back(info);
    }
    return fail(ContRes_Success);
}

unsigned int BrindleWaveformFile::setWaveInfoList(unsigned int index, ProjectFile::EntryElement& entry)
{
    if (index >= table.size())
        return fail(ContRes_BadFileFormat);
    if (!isOpen())
        return fail(ContRes_InvalidParameter);
    const unsigned long long size = length();
    const _WaveformInfo_t& info = table[index];
    if (info.blockOffset > size)
        return fail(ContRes_BadFileFormat);
    entry.dataOffset = info.blockOffset;
    unsigned long long position = info.blockOffset;
    // Every wave takes at least 80 bytes, so the count read from the file cannot run the loop past the file.
    for (unsigned int wave = 0; wave < info.waveCount; ++wave)
    {
        unsigned int sampleBytes = 0;
        if (!readU32At(position, sampleBytes))
            return fail(ContRes_ReadError);
        // The position moves past the wave before the wave is listed, so one that runs over the
        // end of the file is refused and not added.
        position += waveStride(sampleBytes);
        if (position > size)
            return fail(ContRes_BadFileFormat);
        // Six bytes more than the file holds, the length of the tail that extractWaveImage can add
        // after a loop. The id is left void here; extractWaveImage passes on whatever id it finds
        // in the list.
        entry.waveInfos.push_back({sampleBytes + 6, WaveId_Void, WaveAddress_Void});
    }
    entry.dataSize = static_cast<unsigned int>(position - info.blockOffset);
    return fail(ContRes_Success);
}

unsigned int BrindleWaveformFile::extractWaveImage(const ProjectFile::EntryElement& waveInfoEntry,
                                                   ContainerServer* server, Data& image)
{
    if (!isOpen() || !server)
        return fail(ContRes_InvalidParameter);
    const unsigned long long size = length();
    if (waveInfoEntry.dataOffset > size)
        return fail(ContRes_BadFileFormat);
    const unsigned short count = static_cast<unsigned short>(waveInfoEntry.waveInfos.size());
    if (image.write(&count, 1) != 1)
        return fail(ContRes_WriteError);

    std::vector<unsigned char> piece(kPiece);
    unsigned long long position = waveInfoEntry.dataOffset;
    for (const ProjectFile::_WaveInfo& info : waveInfoEntry.waveInfos)
    {
        unsigned int sampleBytes = 0;
        if (!readU32At(position, sampleBytes))
            return fail(ContRes_ReadError);
        // Makes sure the entry still matches the file. The sum is done in 64 bits, so a huge count
        // cannot wrap round to a small listed size.
        if (sampleBytes + 6ull != info.size)
            return fail(ContRes_BadFileFormat);
        unsigned char header[WaveHeaderSize];
        if (!readAt(position + WaveHeaderOffset, header, WaveHeaderSize))
            return fail(ContRes_ReadError);
        const unsigned long long next = position + waveStride(sampleBytes);
        const unsigned int format = formatCode(header);
        if (format != 1)
        {
            if (image.write(header, WaveHeaderSize) != WaveHeaderSize)
                return fail(ContRes_WriteError);
            const unsigned long long samples = position + WaveSamplesOffset;
            for (unsigned int offset = 0; offset < sampleBytes;)
            {
                // 10000 sample bytes go out in pieces of 4096, 4096 and 1808.
                const unsigned int n = std::min(kPiece, sampleBytes - offset);
                if (!readAt(samples + offset, piece.data(), n))
                    return fail(ContRes_ReadError);
                // kPiece is even, so no byte pair is split between two pieces. If the count is
                // odd, the last byte is sent unswapped.
                for (unsigned int i = 0; i + 1 < n; i += 2)
                    std::swap(piece[i], piece[i + 1]);
                const unsigned int result =
                    server->sendWaveImageToMemory(piece.data(), n, info.waveId, offset);
                if (result != ContRes_Success)
                    return fail(result);
                offset += n;
            }
            // A loop that ends within three samples of the end: its first samples are repeated after the end.
            const unsigned int x = nibbleWord(header + 14);
            const unsigned int z = nibbleWord(header + 40);
            const unsigned int y = nibbleWord(header + 48);
            if (x + 3u > y)
            {
                // Header values are doubled for format 0 to give byte offsets, so a z of 40 reads
                // at byte 80. The six bytes come back from the server's memory and not from the
                // file, so the pieces must have been sent before this.
                const unsigned int factor = format == 0 ? 2 : 1;
                unsigned char tail[6] = {};
                unsigned int result = server->receiveWaveImageFromMemory(tail, 6, info.waveId, z * factor);
                if (result == ContRes_Success)
                    result = server->sendWaveImageToMemory(tail, 6, info.waveId, (x + z) * factor);
                if (result != ContRes_Success)
                    return fail(result);
            }
        }
        if (next > size)
            return fail(ContRes_BadFileFormat);
        position = next;
    }
    // Rewinds so that the caller reads image from the wave count on.
    image.seekPayload(0);
    return fail(ContRes_Success);
}

} // namespace ContSrv
