#pragma once
// ContSrv::BrindleWaveformFile: the companion file that holds the sample data of an older-family all-data
// file (same name, ".B6A" beside ".B5A").
//
// Layout (big-endian): the container tag "JSFC" at offset 48; from offset 512 a table of 16-byte records
// (block offset, wave count, 8 bytes unread) ended by a first word 0xFFFFFFFF or after 1024 records; waveform
// blocks at the table's offsets. A wave is a 32-bit sample byte count L, 12 unread bytes, a 64-byte wave
// header and L bytes of 16-bit samples padded to a multiple of 16 bytes.
//
// Every offset and length read from the file is checked against the file's length before it is used. Results
// are content result codes, also kept as the file's last result. One thread at a time.
#include <vector>

#include "appcs/krvappcs_export.h"
#include "contsrv/DataFile.h"
#include "contsrv/ProjectFile.h"

namespace ContSrv
{

class ContainerServer;

class KRVAPPCS_EXPORT BrindleWaveformFile : public DataFile
{
public:
    struct _WaveformInfo_t
    {
        unsigned int blockOffset;
        unsigned int waveCount;
    };

    static constexpr unsigned int TableOffset = 512;
    static constexpr unsigned int TableRecordSize = 16;
    static constexpr unsigned int TableRecordMax = 1024;
    static constexpr unsigned int WaveHeaderOffset = 16;
    static constexpr unsigned int WaveHeaderSize = 64;
    static constexpr unsigned int WaveSamplesOffset = 80;

    BrindleWaveformFile(const char* path, unsigned int mode, unsigned int& result);
    ~BrindleWaveformFile() override;

    unsigned int checkTesselFileHeader();
    unsigned int readJSFCubeWaveformInformation();
    // Fills an all-data entry (data offset, size, one information record per wave) from table record `index`.
    unsigned int setWaveInfoList(unsigned int index, ProjectFile::EntryElement& entry);
    // Writes one waveform's image (a 16-bit wave count, then each wave's 64-byte header) and hands its
    // samples, as little-endian 16-bit words, to the server's wave memory.
    unsigned int extractWaveImage(const ProjectFile::EntryElement& waveInfoEntry, ContainerServer* server,
                                  Data& image);

    const std::vector<_WaveformInfo_t>& getTable() const { return table; }

    // The distance from one wave to the next for a sample byte count L.
    static unsigned long long waveStride(unsigned int sampleBytes);

private:
    // Reads exactly n bytes at a position; false (nothing read) when fewer are left.
    bool readAt(unsigned long long position, unsigned char* to, unsigned int n);
    bool readU32At(unsigned long long position, unsigned int& value);
    unsigned int fail(unsigned int code);

    std::vector<_WaveformInfo_t> table;
};

} // namespace ContSrv
