// The JSFC container of all-data and editor files: opened, and every type it holds unpacked into
// an in-memory work tree through a stand-in content server with a wave memory.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "contsrv/ContainerServer.h"
#include "contsrv/Data.h"
#include "contsrv/File.h"
#include "contsrv/ProjectFile.h"
#include "contsrv/WaveformData.h"

using namespace ContSrv;
using Entry = ProjectFile::EntryElement;

namespace
{

// Seeds are built by writing files under fz/ and having a ProjectFile in write mode pack them into
// a Data buffer; a run goes the other way, opening the input as a container and loading its
// entries by type. Both directions are given a FuzzServer, which names files, gives the work
// directory and answers wave memory requests without any device. The paths under fz/ connect the
// stored seed files with getWorkDirectory. A container that fails to open is not loaded, and load
// results are ignored.
class FuzzServer : public ContainerServer
{
public:
    unsigned int setEntryInformation(_ContType type, Entry& entry) override
    {
        // A name that came with the entry is kept; only an empty one is made from type and number.
        if (entry.fileName.empty())
            makeDataFilename(type, entry.number, entry.fileName);
        return ContRes_Success;
    }
    void getWorkDirectory(std::string& path, _ContType type) override
    {
        // Has to agree with the paths seeds() stores under, such as fz/voice/, or the write-mode
        // container would not find its files.
        path = std::string("fz/") + contentTypeSubDirectory(type);
    }
    bool getCancelFlag(unsigned int) override { return false; }
    void sendSaveProgress(unsigned int, unsigned int, unsigned int, unsigned int, bool) override {}
    unsigned int exchangeWaveformNumber(Data&, const std::map<unsigned int, unsigned int>&) override
    {
        return ContRes_Success;
    }
    unsigned int setWaveInfoToKeybank(WaveformData&, const std::vector<ProjectFile::_WaveInfo>&) override
    {
        return ContRes_Success;
    }
    unsigned int getWaveInfoFromKeybank(WaveformData& waveform,
                                        std::vector<ProjectFile::_WaveInfo>& images) override
    {
        // Appends one item for each keybank in index order and stops at the first that cannot be
        // read, leaving the items already added in images.
        for (unsigned short i = 0; i < waveform.getKeybankSum(); ++i)
        {
            WaveformData::Keybank keybank;
            if (waveform.getKeybank(keybank, i) != ContRes_Success)
                return ContRes_BadFileFormat;
            images.push_back({keybank.sampleLength, keybank.waveStartAddressL, 0});
        }
        return ContRes_Success;
    }
    // The wave memory takes what it is sent and gives back a pattern; sizes are bounded by the
    // container, which holds the images.
    unsigned int sendWaveImageToMemory(const unsigned char*, unsigned int, unsigned int,
                                       unsigned int) override
    {
        return ContRes_Success;
    }
    unsigned int receiveWaveImageFromMemory(unsigned char* buffer, unsigned int length, unsigned int waveId,
                                            unsigned int offset) override
    {
        // The bytes depend on waveId and position alone: waveId 1 at offset 2 gives 3, 4, 5 and so
        // on, wrapping to 0 after 255, so repeated reads of the same span agree.
        for (unsigned int i = 0; i < length; ++i)
            buffer[i] = static_cast<unsigned char>(waveId + offset + i);
        return ContRes_Success;
    }
};

void store(const std::string& path, const TarnlowFuzz::Bytes& bytes)
{
    File::remove(path.c_str());
    File::setFile(path.c_str(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

_ContentInfo content(unsigned int number, const std::string& name, const std::string& file,
                     std::vector<std::string> related = {})
{
    _ContentInfo info;
    info.contentNumber = number;
    info.contentName = name;
    info.fileName = file;
    info.relatedFiles = std::move(related);
    return info;
}

TarnlowFuzz::Bytes writeContainer(const std::vector<std::pair<_ContType, std::vector<_ContentInfo>>>& types)
{
    FuzzServer server;
    Data data;
    unsigned int opened = 0;
    {
        // The container works on data through a pointer, so the inner scope destroys it before the
        // payload is copied out.
        ProjectFile container(&data, OpenMode_Write, &server, 1, opened);
        for (const auto& [type, contents] : types)
            (void)container.saveContentData(type, contents);
        (void)container.writeContainer();
    }
    return TarnlowFuzz::Bytes(data.payloadBytes(), data.payloadBytes() + data.payloadSize());
}

TarnlowFuzz::Seeds seeds()
{
    // The tree is emptied and filled before any writeContainer call, because the content lists
    // carry file names, not bytes.
    File::remove("fz/*");
    store("fz/voice/3F0800-Piano.vce", TarnlowFuzz::Bytes(2052, 0x11));
    store("fz/voice/3F2800-Kit.vce", TarnlowFuzz::Bytes(2052, 0x22));
    store("fz/performance/0000-Perf.pfm", TarnlowFuzz::Bytes(300, 0x33));
    store("fz/arpeggio/0001-Arp.arp", TarnlowFuzz::Bytes(128, 0x44));
    WaveformData waveform;
    // Gives two keybanks with lengths 64 and 128 and start addresses 10 and 11, so that they can
    // be told apart.
    for (unsigned short i = 0; i < 2; ++i)
    {
        WaveformData::Keybank keybank;
        keybank.sampleBlockCount = 1;
        keybank.sampleLength = 64u * (i + 1);
        keybank.waveStartAddressL = 10u + i;
        (void)waveform.addKeybank(keybank);
    }
    store("fz/waveform/0001-Wave.wfm",
          TarnlowFuzz::Bytes(waveform.payloadBytes(), waveform.payloadBytes() + waveform.payloadSize()));
    const std::vector<_ContentInfo> voices = {
        content(0x3F0800, "Piano", "3F0800-Piano.vce", {"0001-Wave.wfm"}),
        content(0x3F2800, "Kit", "3F2800-Kit.vce")};
    return {
        {"empty", writeContainer({})},
        {"voices", writeContainer({{ContType_Voice, voices}})},
        {"mixed", writeContainer({{ContType_Voice, voices},
                                  {ContType_Performance, {content(0, "Perf", "0000-Perf.pfm")}},
                                  {ContType_Arpeggio, {content(1, "Arp", "0001-Arp.arp")}}})},
        {"waveform", writeContainer({{ContType_Waveform, {content(1, "Wave", "0001-Wave.wfm")}},
                                     {ContType_WaveImage, {content(1, "Wave", "0001-Wave.wfm")}},
                                     {ContType_Voice, voices}})},
    };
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
    FuzzServer server;
    Data bytes(OpenMode_Read, static_cast<unsigned int>(size));
    // An empty input may come with a null data pointer, and there is nothing to copy.
    if (size)
        std::copy(data, data + size, bytes.payloadBytes());
    unsigned int result = 0;
    {
        ProjectFile container(&bytes, OpenMode_Read, &server, 1, result);
        if (result == ContRes_Success)
        {
            // Indexing the map creates a list for each type from 1 to 42, even when the container
            // has no entries for it, so the loads below find a list, possibly empty.
            std::map<_ContType, std::vector<Entry>> lists;
            for (unsigned int type = 1; type <= 42; ++type)
                (void)container.getEntryList(lists[static_cast<_ContType>(type)],
                                             static_cast<_ContType>(type), ContentNumber_All);
            (void)container.loadWaveData(lists[ContType_Waveform], lists[ContType_WaveImage]);
            (void)container.loadVoiceData(lists[ContType_Voice], {});
            (void)container.loadPerformanceData(lists[ContType_Performance]);
            for (auto& [type, entries] : lists)
            {
                // These four types went through their own loaders above; the rest share
                // loadContentData.
                if (type != ContType_Waveform && type != ContType_WaveImage && type != ContType_Voice &&
                    type != ContType_Performance)
                    (void)container.loadContentData(type, entries);
            }
        }
    }
    // Done after the container is destroyed, so that files unpacked by one input are not there for
    // the next.
    File::remove("fz/*");
    return 0;
}
