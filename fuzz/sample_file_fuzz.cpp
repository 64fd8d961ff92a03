// WAV and AIFF sample files as a sample load reads them: the first byte chooses the format (even:
// WAV, odd: AIFF), the rest is the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "contsrv/AifFile.h"
#include "contsrv/DataFile.h"
#include "contsrv/File.h"
#include "contsrv/WavFile.h"

using namespace ContSrv;

namespace
{

// Seeds are made by the project's own writers: written() sets the format fields, writes a
// 16-sample image, closes the file and reads it back behind a selector byte. A run strips that
// byte, stores the rest as a file and opens it with the matching reader. It then calls the header
// getters, reads the image in small blocks and finally seeks to the middle for a playback read.
TarnlowFuzz::Bytes written(bool aif, std::uint16_t channels, bool loop)
{
    const char* path = aif ? "seed.aif" : "seed.wav";
    File::remove(path);
    // Leaves an empty file in place for the writer to open.
    File::setFile(path, nullptr, 0);
    {
        std::unique_ptr<GenericWaveFile> file;
        if (aif)
            file = std::make_unique<AifFile>(path, OpenMode_Write, 1);
        else
            file = std::make_unique<WavFile>(path, OpenMode_Write, 1);
        file->setSampleBlockCount(channels);
        file->setBitsPerSample(16);
        file->setSampleRate(44100);
        file->setNoteLow(24);
        file->setNoteHigh(100);
        file->setCenterNote(60);
        file->setFineTune(70);
        file->setLoopType(loop ? GenericWaveFile::LoopType_Forward : GenericWaveFile::LoopType_Off);
        file->setLoopStartPoint(2);
        file->setLoopEndPoint(10);
        file->setSampleLength(16);
        file->initImageReadWrite();
        // 16 samples of 2 bytes per channel, matching the length and bit depth set above: 32 bytes
        // for mono, 64 for stereo.
        std::vector<unsigned char> image(16u * 2 * channels);
        // Each value is cut to 8 bits, so index 7 gives 259 - 256 = 3.
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<unsigned char>(i * 37);
        unsigned int size = static_cast<unsigned int>(image.size());
        (void)file->writeImage(image.data(), size, Endian::host());
        (void)file->close();
    }
    // Opened only after the writer has been closed and destroyed, so the bytes read are the
    // finished file.
    DataFile stored(path, OpenMode_Read);
    std::unique_ptr<Data> bytes(stored.openData());
    TarnlowFuzz::Bytes out{static_cast<unsigned char>(aif ? 1 : 0)};
    // Without data the seed is just the selector byte.
    if (bytes)
        out.insert(out.end(), bytes->payloadBytes(), bytes->payloadBytes() + bytes->payloadSize());
    return out;
}

TarnlowFuzz::Seeds seeds()
{
    return {{"mono.wav", written(false, 1, true)},
            {"stereo.wav", written(false, 2, false)},
            {"mono.aif", written(true, 1, true)},
            {"stereo.aif", written(true, 2, false)}};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TarnlowFuzz::quietServices();
    TarnlowFuzz::writeSeedsIfAsked(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool aif = (data[0] & 1) != 0;
    const char* path = aif ? "fuzz.aif" : "fuzz.wav";
    File::remove(path);
    File::setFile(path, reinterpret_cast<const char*>(data + 1), size - 1);
    std::unique_ptr<GenericWaveFile> file;
    if (aif)
        file = std::make_unique<AifFile>(path, OpenMode_Read, 0);
    else
        file = std::make_unique<WavFile>(path, OpenMode_Read, 0);
    // Read even when isLoadableFormat says no, so the header fields of a rejected file are
    // exercised too; volatile keeps the sum from being dropped.
    volatile unsigned long sink = file->isLoadableFormat() + file->getSampleBlockCount() +
                                  file->getBitsPerSample() + file->getSampleRate() + file->getSampleLength() +
                                  file->getWaveMemorySize() + file->getLoopStartPoint() +
                                  file->getLoopEndPoint() + file->getNoteLow() + file->getNoteHigh() +
                                  file->getVolume() + file->getFineTune() + file->getCenterNote() +
                                  static_cast<unsigned long>(file->getLoopType());
    (void)sink;
    unsigned char buffer[64];
    file->initImageReadWrite();
    // At most 64 reads of 64 bytes, 4096 in all, so a header claiming a huge length does not add
    // further reads. n is reset each time because readImage may change it.
    for (int i = 0; i < 64; ++i)
    {
        unsigned int n = sizeof buffer;
        if (file->readImage(buffer, n, Endian::host()) != ContRes_Success || n == 0)
            break;
    }
    if (file->seekImage(file->getSampleLength() / 2) == ContRes_Success)
    {
        unsigned int n = sizeof buffer;
        (void)file->readImageForPlay(buffer, n, Endian::Big);
    }
    return 0;
}
