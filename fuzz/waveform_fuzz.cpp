// Waveform data files: a record read whole from the file, checked, and then edited keybank by keybank.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "contsrv/DataFile.h"
#include "contsrv/File.h"
#include "contsrv/WaveformData.h"

using namespace ContSrv;

namespace
{

TarnlowFuzz::Bytes bytesOf(const WaveformData& waveform)
{
    // Builds the result from a begin and an end pointer, so payloadSize() must count bytes from
    // payloadBytes().
    return TarnlowFuzz::Bytes(waveform.payloadBytes(), waveform.payloadBytes() + waveform.payloadSize());
}

TarnlowFuzz::Seeds seeds()
{
    TarnlowFuzz::Seeds out;
    // A count of 0 gives a seed without added keybanks; 3 gives note limits 40, 41 and 42 with
    // sample lengths 1000, 2000 and 3000.
    for (unsigned short count : {0, 1, 3})
    {
        WaveformData waveform;
        for (unsigned short i = 0; i < count; ++i)
        {
            WaveformData::Keybank keybank;
            keybank.noteLimitHigh = static_cast<unsigned char>(40 + i);
            keybank.sampleBlockCount = 1;
            keybank.sampleLength = 1000u * (i + 1);
            (void)waveform.addKeybank(keybank);
        }
        out.push_back({"keybanks" + std::to_string(count), bytesOf(waveform)});
    }
    return out;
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
    // Every input reuses this one name, so the file of the preceding run is removed first.
    File::remove("fuzz.wfm");
    File::setFile("fuzz.wfm", reinterpret_cast<const char*>(data), size);
    WaveformFile file("fuzz.wfm", OpenMode_ReadWrite);
    std::unique_ptr<WaveformData> waveform(
        file.makeData<WaveformData>(static_cast<unsigned int>(file.length()), 0, 0));
    // The edits below run only on a payload that passed the format check; a refused one ends the
    // run normally.
    if (!waveform || waveform->checkFormat() != ContRes_Success)
        return 0;
    // Taken before the insertion and not refreshed: a count of 3 makes the removal below use index
    // 1, and a count of 0 uses index 0.
    const unsigned short count = waveform->getKeybankSum();
    std::vector<WaveformData::Keybank> keybanks;
    (void)waveform->getKeybanks(keybanks, 0, count);
    WaveformData::Keybank keybank;
    keybank.sampleLength = 64;
    (void)waveform->insertKeybank(keybank, 0);
    (void)waveform->removeKeybank(static_cast<unsigned short>(count / 2));
    (void)waveform->copyKeybanks(0, 1, 2);
    waveform->adjustMemorySize();
    return 0;
}
