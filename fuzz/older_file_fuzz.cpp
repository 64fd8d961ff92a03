// The older family's all-data file as the editor imports it: read from memory by the station server's
// older-family reader, every list taken and every entry extracted through the station server's conversion
// slots into an in-memory work tree.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "OlderFileBuilder.h"
#include "contsrv/Data.h"
#include "contsrv/File.h"
#include "evtsrv/EventPortManager.h"
#include "station/BrindleProjectFile.h"
#include "station/StationServer.h"

using namespace ContSrv;
using Entry = ProjectFile::EntryElement;

namespace
{

// One StationServer is built at start-up and reused for the whole process. Each input is opened as
// a BrindleProjectFile over a memory buffer, its catalogue decides which types are listed, and the
// listed entries are then extracted one at a time with the station passed in as the server. Seeds
// come from OlderFileBuilder and need no station. A file that fails to open is left alone, and
// extraction results are ignored.
struct Station
{
    Station()
    {
        server = startServer<StationServer>(&manager, StationSizes{}, "fz-older/preset", "fz-older/user");
    }
    // Declared before server so that it is constructed first and destroyed last, as the server is
    // started on its address.
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    ServerHandle<StationServer> server;
};

Station& station()
{
    static Station* instance = new Station; // lives to the end of the process, as the fuzzer does
    return *instance;
}

TarnlowFuzz::Bytes toBytes(const StationTest::Bytes& b)
{
    return TarnlowFuzz::Bytes(b.begin(), b.end());
}

// Fills the voice with 0x11 and sets only bytes 12 and 13, so size must be at least 14.
StationTest::Bytes voice(std::size_t size, std::uint8_t main, std::uint8_t sub)
{
    StationTest::Bytes b(size, 0x11);
    b[12] = main;
    b[13] = sub;
    return b;
}

TarnlowFuzz::Seeds seeds()
{
    using namespace StationTest;
    OlderFileBuilder voices;
    voices.add("NVC", {{"Piano", 0x80001, voice(948, 1, 1), 1, {{"ENVC", 2, 1}}},
                       {"Strings", 0x90002, voice(948, 3, 3), 2, {}}});
    voices.add("DVC", {{"Kit", 1, voice(3915, 16, 2), 3, {}}});
    voices.add("MXV", {{"Mix", 0x101, voice(948, 2, 0), 4, {}}});
    voices.add("PFM", {{"Perf", 0x410001, voice(64, 2, 0), 5, {}}});

    // Copies the builder, so mixed starts with the same voice sections and voices itself stays as
    // it was for its own seed.
    OlderFileBuilder mixed = voices;
    mixed.add("PPT", {{"Pattern", 1, StationTest::Bytes(256, 0xFF), 6, {}}});
    mixed.add("SCH", {{"Chain", 0, StationTest::Bytes(16, 1), 7, {}}});
    mixed.addArpeggios({{0, 2, "Arp     ", {3, 2, 0, 1}}, {17, 3, "Seq     ", {4, 0, 0, 0}}});

    // Same sections as voices, with only the model code changed.
    OlderFileBuilder wendle = voices;
    wendle.modelCode = " 6C90";
    return {{"voices", toBytes(voices.build())},
            {"mixed", toBytes(mixed.build())},
            {"wendle", toBytes(wendle.build())}};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TarnlowFuzz::quietServices();
    TarnlowFuzz::writeSeedsIfAsked(seeds);
    (void)station();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StationServer* server = station().server.get();
    Data bytes(OpenMode_Read, static_cast<unsigned int>(size));
    if (size)
        std::copy(data, data + size, bytes.payloadBytes());
    unsigned int result = 0;
    {
        BrindleProjectFile file(&bytes, OpenMode_Read, server, 1, result);
        if (result == ContRes_Success)
        {
            std::map<_ContType, std::vector<Entry>> lists;
            // Only types the file's own catalogue names get a list, so nothing is asked for that
            // it does not claim to hold.
            for (const auto& [type, info] : file.getCatalogue())
                (void)file.getEntryList(lists[type], type, ContentNumber_All);
            for (auto& [type, entries] : lists)
            {
                for (Entry& entry : entries)
                {
                    // Voices and performances have their own extractors. Waveforms and wave images
                    // are listed but not extracted here, and the remaining types go through
                    // extractDataFile.
                    if (type == ContType_Voice)
                        (void)file.extractVoice(entry, {});
                    else if (type == ContType_Performance)
                        (void)file.extractPerformance(entry);
                    else if (type != ContType_Waveform && type != ContType_WaveImage)
                        (void)file.extractDataFile(type, entry);
                }
            }
        }
    }
    return 0;
}
