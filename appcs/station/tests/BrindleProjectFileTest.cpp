#include "station/BrindleProjectFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "StationTestSupport.h"
#include "contsrv/Data.h"
#include "contsrv/FileLayer.h"
#include "station/BrindleWaveformFile.h"

namespace brindle_project_file_test
{

using namespace ContSrv;
using namespace StationTest;
using Entry = ProjectFile::EntryElement;

namespace
{

// A voice's bytes: the older main and sub category at 12 and 13.
Bytes voiceBytes(std::uint8_t main, std::uint8_t sub, std::size_t size = 32)
{
    Bytes b(size, 0x11);
    b[12] = main;
    b[13] = sub;
    return b;
}

// 128 waveform numbers of a pattern or song: all unused but the given slots.
Bytes sampleTable(const std::map<unsigned int, std::uint16_t>& used)
{
    Bytes b(256, 0xFF);
    for (const auto& [slot, waveform] : used)
    {
        b[2 * slot] = static_cast<std::uint8_t>(waveform >> 8);
        b[2 * slot + 1] = static_cast<std::uint8_t>(waveform);
    }
    return b;
}

// The bytes as a record in OpenMode_Read.
std::unique_ptr<Data> asData(const Bytes& bytes)
{
    auto data = std::make_unique<Data>(OpenMode_Read, static_cast<unsigned int>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(data->payloadBytes(), bytes.data(), bytes.size());
    return data;
}

std::vector<Entry> list(ProjectFile& file, _ContType type)
{
    std::vector<Entry> entries;
    (void)file.getEntryList(entries, type, ContentNumber_All);
    return entries;
}

} // namespace

class BrindleProjectFileTest : public StationFixture
{
protected:
    unsigned int open(const Bytes& bytes)
    {
        data = asData(bytes);
        unsigned int result = ContRes_Void;
        reader = std::make_unique<BrindleProjectFile>(data.get(), OpenMode_Read, server.get(), 1, result);
        return result;
    }

    std::unique_ptr<Data> data;
    std::unique_ptr<BrindleProjectFile> reader;
};

TEST_F(BrindleProjectFileTest, VoicesAndPerformancesGetCategoryPrefixesAndNumbers)
{
    OlderFileBuilder file;
    file.add("PFM", {{"Perf One", 0x410005, voiceBytes(2, 0), 7, {}},
                     {"Perf Two", 0x400003, voiceBytes(20, 0), 8, {}},
                     {"Perf Three", 7, voiceBytes(0, 0), 9, {}}});
    file.add("NVC", {{"Strings/Pad:X", 0x8FFFF, voiceBytes(3, 3), 1, {}},
                     {"Bass", 0x90005, voiceBytes(16, 0), 2, {}},
                     {"Empty", 0x90006, {}, 3, {}}});
    ASSERT_EQ(open(file.build()), ContRes_Success);
    EXPECT_EQ(reader->getModelType(), BrindleProjectFile::ModelType_Brindle);

    const std::vector<Entry> voices = list(*reader, ContType_Voice);
    // The entry without data leaves the list.
    ASSERT_EQ(voices.size(), 2u);
    // Older 3/3 is this model's 2/3: 2 x 16 + 3.
    EXPECT_EQ(voices[0].name, "35:Strings_Pad_X");
    EXPECT_EQ(voices[0].number, 0x3F087Fu);
    // Older 16/0 has no category here: 17/0.
    EXPECT_EQ(voices[1].name, "272:Bass");
    EXPECT_EQ(voices[1].number, 0x3F0905u);
    EXPECT_FALSE(voices[0].fileName.empty());
    EXPECT_EQ(voices[0].dataSize, 32u);

    const std::vector<Entry> performances = list(*reader, ContType_Performance);
    ASSERT_EQ(performances.size(), 3u);
    // Older performance category 2 is 5/11; 20 counts as 0, which is 7/0.
    EXPECT_EQ(performances[0].name, "91:Perf One");
    EXPECT_EQ(performances[0].number, 0x85u);
    EXPECT_EQ(performances[1].name, "112:Perf Two");
    EXPECT_EQ(performances[1].number, 3u);
    EXPECT_EQ(performances[2].number, 7u);

    // The data offsets point at the entries' bytes.
    const Bytes bytes = file.build();
    EXPECT_EQ(bytes[voices[0].dataOffset + 12], 3);
    EXPECT_EQ(bytes[voices[0].dataOffset + 13], 3);
}

TEST_F(BrindleProjectFileTest, VoiceListsHoldEveryVoiceKindInOrder)
{
    OlderFileBuilder file;
    file.add("NVC", {{"Normal", 0x10, voiceBytes(1, 1), 1, {}}});
    file.add("DVC", {{"Drum", 0x02, voiceBytes(1, 1), 2, {}}});
    file.add("MXV", {{"Mixing", 0x0101, voiceBytes(1, 1), 3, {}}});
    file.add("PPT", {{"Pattern", 1, sampleTable({{0, 0}}), 4, {}}});
    file.add("PST", {{"Song", 0, sampleTable({{2, 4}}), 5, {}}});
    ASSERT_EQ(open(file.build()), ContRes_Success);

    const std::vector<Entry> voices = list(*reader, ContType_Voice);
    ASSERT_EQ(voices.size(), 5u);
    EXPECT_EQ(voices[0].number, 0x3F0810u);
    EXPECT_EQ(voices[1].number, 0x3F2802u);
    EXPECT_EQ(voices[2].number, 0x3F8181u);
    // Pattern 1, slot 0: 1 x 256 + 0x3FC000; song 0, slot 2: 2 + 0x3F8000.
    EXPECT_EQ(voices[3].number, 0x3FC100u);
    EXPECT_EQ(voices[4].number, 0x3F8002u);
    const _ContType kinds[] = {ContType_Voice, static_cast<_ContType>(25), static_cast<_ContType>(26),
                               static_cast<_ContType>(27), static_cast<_ContType>(28)};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(reader->getVoiceType(voices[i]), kinds[i]) << i;

    // Sample voices have no data of their own: they are made from their waveform and name.
    EXPECT_EQ(voices[4].dataOffset, 0xFFFFFFFFu);
    EXPECT_EQ(voices[4].linkId, 5u);
    EXPECT_EQ(voices[4].name, "272:Waveform 0005");
    std::unique_ptr<Data> sample(reader->makeSampleVoiceData(voices[4]));
    ASSERT_TRUE(sample);
    const unsigned char* p = sample->payloadBytes();
    ASSERT_EQ(sample->payloadSize(), 2u + 4u + 18u);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 5);
    EXPECT_EQ(p[5], 18);
    EXPECT_STREQ(reinterpret_cast<const char*>(p + 6), "272:Waveform 0005");

    // A name of any voice kind finds its number through the voice type.
    EXPECT_EQ(reader->getContentNumber(ContType_Voice, voices[1].fileName.c_str()), 0x3F2802u);
    EXPECT_EQ(reader->getContentNumber(ContType_Voice, "no such file"), ContentNumber_Void);
}

TEST_F(BrindleProjectFileTest, ArpeggioSlotsNeedAHeaderAndASection)
{
    OlderFileBuilder file;
    file.addArpeggios({{17, 3, "SeqName ", {4, 0, 2, 0}},
                       {3, 1, "Headless", {4, 0, 0, 0}, true},
                       {5, 1, "NoSects ", {0, 0, 0, 0}},
                       {6, 40, "Odd     ", {1, 0, 0, 0}}});
    ASSERT_EQ(open(file.build()), ContRes_Success);
    const std::vector<Entry> arpeggios = list(*reader, ContType_Arpeggio);
    ASSERT_EQ(arpeggios.size(), 2u);
    EXPECT_EQ(arpeggios[0].number, 6u);
    // A category beyond the table is 18: 18 x 16 + 15.
    EXPECT_EQ(arpeggios[0].name, "303:Odd");
    EXPECT_EQ(arpeggios[1].number, 17u);
    // Older category 3 is 0 here: 0 x 16 + 15.
    EXPECT_EQ(arpeggios[1].name, "15:SeqName");
    EXPECT_EQ(arpeggios[1].dataOffset, 0xFFFFFFFEu);

    // The arpeggio's bytes: 53 and the header, then each section's length and bytes.
    std::unique_ptr<Data> built(reader->makeArpeggioData(arpeggios[1]));
    ASSERT_TRUE(built);
    const unsigned char* p = built->payloadBytes();
    ASSERT_EQ(built->payloadSize(), 4u + 53u + 4u + 4u + 4u + 4u + 2u + 4u);
    EXPECT_EQ(beU32(p), 53u);
    EXPECT_EQ(p[4], 3);
    EXPECT_EQ(beU32(p + 57), 4u);
    EXPECT_EQ(p[61], 0x10);
    EXPECT_EQ(p[64], 0x13);
    EXPECT_EQ(beU32(p + 65), 0u);
    EXPECT_EQ(beU32(p + 69), 2u);
    EXPECT_EQ(p[73], 0x30);
    EXPECT_EQ(beU32(p + 75), 0u);
}

TEST_F(BrindleProjectFileTest, DamagedHeadersAndCataloguesAreRefused)
{
    struct Case
    {
        const char* what;
        std::string code;
        std::string tag;
        unsigned int expected;
    };
    const Case cases[] = {
        {"model code", "R5528", "JSFC", ContRes_BadFileFormat},
        {"tag", "R5527", "JSFD", ContRes_BadFileFormat},
        {"Sennet", " 6C31", "JSFC", ContRes_Success},
        {"Wendle", " 6C90", "JSFC", ContRes_Success},
    };
    for (const Case& c : cases)
    {
        OlderFileBuilder file;
        file.modelCode = c.code;
        file.tag = c.tag;
        file.add("NVC", {{"Voice", 1, voiceBytes(1, 1), 1, {}}});
        EXPECT_EQ(open(file.build()), c.expected) << c.what;
    }

    // Waveforms in the in-memory form: no companion file can be found.
    OlderFileBuilder waves;
    waves.add("WFM", {{"0001Wave", 4, Bytes(16, 0), 1, {}, 0}});
    EXPECT_EQ(open(waves.build()), ContRes_BadFileFormat);

    // Too short for the catalogue, for the tag, for the code.
    Bytes shortFile = OlderFileBuilder{}.build();
    shortFile.resize(300);
    EXPECT_EQ(open(shortFile), ContRes_ReadError);
    shortFile.resize(50);
    EXPECT_EQ(open(shortFile), ContRes_ReadError);
    shortFile.resize(3);
    EXPECT_EQ(open(shortFile), ContRes_ReadError);

    // Opening for writing reads nothing.
    unsigned int result = ContRes_Void;
    Data empty;
    BrindleProjectFile writer(&empty, OpenMode_Write, server.get(), 1, result);
    EXPECT_EQ(result, ContRes_FileNotFound);
    EXPECT_EQ(writer.saveContentData(ContType_Voice, {}), ContRes_WriteError);
}

TEST_F(BrindleProjectFileTest, OffsetsAndLengthsFromTheFileAreBoundedByItsSize)
{
    OlderFileBuilder file;
    file.add("NVC", {{"Voice", 1, voiceBytes(1, 1), 1, {}}});
    const Bytes good = file.build();
    const std::size_t catalogue = 128;
    const std::uint32_t entryChunk = beU32(good.data() + catalogue + 4);
    const std::uint32_t dataChunk = beU32(good.data() + catalogue + 12);

    // An entry chunk smaller than its head holds no records (its record count does not wrap).
    Bytes small = good;
    putU32(small, entryChunk + 4, 8);
    ASSERT_EQ(open(small), ContRes_Success);
    EXPECT_TRUE(list(*reader, ContType_Voice).empty());

    // A chunk size of about 4 GB: the records end with the file.
    Bytes huge = good;
    putU32(huge, entryChunk + 4, 0xFFFFFFF0);
    EXPECT_EQ(open(huge), ContRes_ReadError);

    // Chunk offsets past the end of the file.
    Bytes farEntry = good;
    putU32(farEntry, catalogue + 4, 0xFFFFFFF0);
    EXPECT_EQ(open(farEntry), ContRes_SeekError);
    Bytes farData = good;
    putU32(farData, catalogue + 12, 0x7FFFFFFF);
    EXPECT_EQ(open(farData), ContRes_SeekError);

    // A data record whose offset sends the category read far away.
    Bytes farVoice = good;
    putU32(farVoice, dataChunk + 32 + 8, 0x7FFFFF00);
    EXPECT_EQ(open(farVoice), ContRes_SeekError);

    // A link id that does not match its entry.
    Bytes link = good;
    putU32(link, dataChunk + 32, 99);
    EXPECT_EQ(open(link), ContRes_BadFileFormat);

    // A pattern multi is read 184 bytes into its data; one shorter than that is refused, a longer one is
    // moved.
    OlderFileBuilder multis;
    multis.add("PMT", {{"Short", 1, Bytes(100, 0), 1, {}}});
    EXPECT_EQ(open(multis.build()), ContRes_BadFileFormat);
    OlderFileBuilder longer;
    longer.add("PMT", {{"Long", 1, Bytes(200, 0), 1, {}}});
    ASSERT_EQ(open(longer.build()), ContRes_Success);
    const std::vector<Entry> patternMultis = list(*reader, ContType_PatternMulti);
    ASSERT_EQ(patternMultis.size(), 1u);
    EXPECT_EQ(patternMultis[0].dataSize, 16u);

    // An entry whose data size reaches past the file: extraction copies nothing.
    Bytes longData = good;
    putU32(longData, entryChunk + 32 + 20, 0xFFFFFFF0);
    ASSERT_EQ(open(longData), ContRes_Success);
    std::vector<Entry> voices = list(*reader, ContType_Voice);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(reader->extractVoice(voices[0], {}), ContRes_ReadError);
}

TEST_F(BrindleProjectFileTest, ArpeggioAddressesThatWrapOrRunPastTheFileAreRefused)
{
    OlderFileBuilder file;
    file.addArpeggios({{1, 1, "Arp     ", {4, 0, 0, 0}}});
    const Bytes good = file.build();
    const std::uint32_t dataChunk = beU32(good.data() + 128 + 12);
    const std::size_t slot = dataChunk + 64 + 20;

    // A header address below the instrument's base wraps to a huge offset.
    Bytes below = good;
    putU32(below, slot + 16, 0x100);
    EXPECT_EQ(open(below), ContRes_ReadError);

    // A section address 2 GB before the header: the section would be about 2 GB long.
    Bytes far = good;
    const std::uint32_t header = beU32(good.data() + slot + 16);
    putU32(far, slot, header - 0x7FFFFFF0u);
    ASSERT_EQ(open(far), ContRes_Success);
    std::vector<Entry> arpeggios = list(*reader, ContType_Arpeggio);
    ASSERT_EQ(arpeggios.size(), 1u);
    EXPECT_EQ(reader->makeArpeggioData(arpeggios[0]), nullptr);
    EXPECT_EQ(reader->extractDataFile(ContType_Arpeggio, arpeggios[0]), ContRes_ReadError);
}

TEST_F(BrindleProjectFileTest, ASongChainIsExtractedUnchangedIntoAContentFile)
{
    const Bytes chain = {1, 2, 3, 4, 5, 6, 7};
    OlderFileBuilder file;
    file.add("SCH", {{"Chain", 0, chain, 1, {}}});
    ASSERT_EQ(open(file.build()), ContRes_Success);
    std::vector<Entry> chains = list(*reader, ContType_SongChain);
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_EQ(reader->extractDataFile(ContType_SongChain, chains[0]), ContRes_Success);

    std::string path;
    server->getWorkDirectory(path, ContType_SongChain);
    std::vector<unsigned char> written;
    ASSERT_EQ(FileLayer::standard().readFile((path + chains[0].fileName).c_str(), written), ContRes_Success);
    EXPECT_EQ(written, chain);
}

TEST_F(BrindleProjectFileTest, ThePathFormReadsTheFileAndItsWaveformCompanion)
{
    OlderFileBuilder file;
    file.add("NVC", {{"Voice", 1, voiceBytes(1, 1), 1, {{"EWFM", 9, 0}}}});
    file.add("WFM", {{"0001Piano Wave", 4, Bytes(16, 0), 9, {}, 0}});
    const std::string directory = root + "/import/";
    storeFile(directory + "ALL.B5A", file.build());
    storeFile(directory + "ALL.B6A", buildWaveformFile({{OlderWave{Bytes(10, 1)}, OlderWave{Bytes(17, 2)}}}));

    unsigned int result = ContRes_Void;
    std::unique_ptr<ProjectFile> opened(
        server->createProjectFile((directory + "ALL.B5A").c_str(), OpenMode_Read, 1, result));
    ASSERT_EQ(result, ContRes_Success);
    ASSERT_TRUE(opened);
    auto* older = dynamic_cast<BrindleProjectFile*>(opened.get());
    ASSERT_NE(older, nullptr);

    const std::vector<Entry> waveforms = list(*older, ContType_Waveform);
    ASSERT_EQ(waveforms.size(), 1u);
    // The first four characters of a waveform's name are not its name.
    EXPECT_EQ(waveforms[0].name, "Piano Wave");
    EXPECT_EQ(waveforms[0].number, 5u);
    const std::vector<Entry> images = list(*older, ContType_WaveImage);
    ASSERT_EQ(images.size(), 1u);
    ASSERT_EQ(images[0].waveInfos.size(), 2u);
    EXPECT_EQ(images[0].waveInfos[0].size, 16u);
    EXPECT_EQ(images[0].waveInfos[1].size, 23u);
    EXPECT_EQ(images[0].dataSize, 96u + 112u);

    // The voice names its waveform's data file.
    const std::vector<Entry> voices = list(*older, ContType_Voice);
    ASSERT_EQ(voices.size(), 1u);
    ASSERT_EQ(voices[0].relatedFiles.size(), 1u);
    EXPECT_EQ(voices[0].relatedFiles[0], waveforms[0].fileName);

    // Without the companion the file is refused with the companion's result.
    ContSrv::File::remove((directory + "ALL.B6A").c_str());
    std::unique_ptr<ProjectFile> without(
        server->createProjectFile((directory + "ALL.B5A").c_str(), OpenMode_Read, 1, result));
    EXPECT_FALSE(without);
    EXPECT_EQ(result, ContRes_FileNotFound);
}

// Random, cut and mutated files: the reader answers a result and never reads outside the bytes (the sanitizer
// build checks the reads); what it lists can be extracted without harm.
TEST_F(BrindleProjectFileTest, RandomTruncatedAndMutatedFilesAreReadSafely)
{
    OlderFileBuilder file;
    file.add("PFM", {{"Perf", 0x410001, voiceBytes(2, 0, 64), 7, {}}});
    file.add("NVC", {{"Voice A", 1, voiceBytes(3, 3, 64), 1, {{"ENVC", 2, 1}, {"EXXX", 0, 0}}},
                     {"Voice B", 0x90001, voiceBytes(4, 1, 64), 2, {}}});
    file.add("DVC", {{"Drum", 1, voiceBytes(1, 1, 64), 3, {}}});
    file.add("MXV", {{"Mix", 0x1000001, voiceBytes(1, 1, 64), 4, {}}});
    file.add("PPT", {{"Pattern", 0, sampleTable({{1, 2}}), 5, {}}});
    file.add("SCH", {{"Chain", 0, Bytes(8, 1), 8, {}}});
    file.addArpeggios({{0, 2, "Arp     ", {3, 2, 0, 1}}});
    const Bytes good = file.build();

    auto exercise = [&](const Bytes& bytes)
    {
        if (open(bytes) != ContRes_Success)
            return;
        for (const auto& [type, info] : reader->getCatalogue())
        {
            std::vector<Entry> entries = list(*reader, type);
            for (Entry& entry : entries)
            {
                if (type == ContType_Voice || type == static_cast<_ContType>(25) ||
                    type == static_cast<_ContType>(26))
                    (void)reader->extractVoice(entry, {});
                else if (type == ContType_Performance)
                    (void)reader->extractPerformance(entry);
                else if (type != ContType_System && type != ContType_MultiTemplate)
                    (void)reader->extractDataFile(type, entry);
            }
        }
    };

    ASSERT_EQ(open(good), ContRes_Success);
    exercise(good);
    for (std::size_t cut = 0; cut < good.size(); cut += 7)
        exercise(Bytes(good.begin(), good.begin() + cut));

    std::mt19937 random(20261214);
    for (int round = 0; round < 300; ++round)
    {
        Bytes mutated = good;
        const int flips = 1 + round % 8;
        for (int i = 0; i < flips; ++i)
        {
            const std::size_t at = random() % mutated.size();
            mutated[at] = static_cast<std::uint8_t>(random());
        }
        // Keep the header valid in half of the rounds, so the mutations reach the chunks.
        if (round % 2 == 0)
        {
            putText(mutated, 0, "R5527", 5);
            putText(mutated, 48, "JSFC", 4);
        }
        exercise(mutated);
    }
    for (int round = 0; round < 50; ++round)
    {
        Bytes noise(random() % 4096);
        for (auto& b : noise)
            b = static_cast<std::uint8_t>(random());
        if (noise.size() > 52)
        {
            putText(noise, 0, "R5527", 5);
            putText(noise, 48, "JSFC", 4);
        }
        exercise(noise);
    }
}

} // namespace brindle_project_file_test
