// Files of the instrument, the sibling family and the older sibling: the multi list and load of an all-data
// file, the voices of every kind of file, the readers' answers, the .D7E multi converter, and bad files that
// must cost the user nothing.
// The older family's file builder of the station tests (it names a parameter as Qt's keyword macro does).
#pragma push_macro("slots")
#undef slots
#include "../../../appcs/station/tests/OlderFileBuilder.h"
#pragma pop_macro("slots")

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ConsoleTestSupport.h"
#include "assistant/Assistant.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Data.h"
#include "contsrv/FileLayer.h"
#include "contsrv/ProjectFile.h"
#include "contsrv/Work.h"
#include "evtsrv/EventPortManager.h"
#include "message/CoreModel.h"
#include "message/SendMessageBridge.h"
#include "platform/testsupport/HeapMeter.h"
#include "r7q/ImportFiles.h"
#include "r7q/R7QAssistant.h"
#include "r7q/StorageAssistant.h"
#include "station/StationServer.h"

namespace ImportTest
{

using Bytes = std::vector<unsigned char>;
constexpr int kFailure = static_cast<int>(0x80000008u);

void putU32(Bytes& b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 4)
        b.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

void append(Bytes& b, const std::string& text, bool terminated)
{
    b.insert(b.end(), text.begin(), text.end());
    if (terminated)
        b.push_back(0);
}

struct Entry
{
    std::string name;
    std::uint32_t number;
    Bytes bytes;
};

// The entries of one content type of a container (its three letters).
struct TypeEntries
{
    std::string letters;
    std::vector<Entry> entries;
};

// A container of this product's format: header with the version, catalogue, the entry chunks of every type,
// then their data chunks.
Bytes container(const std::string& version, const std::vector<TypeEntries>& types)
{
    Bytes b;
    append(b, "KORVEL-JSFC", false);
    b.resize(16, 0);
    append(b, version, false);
    b.resize(32, 0);
    putU32(b, 32, static_cast<std::uint32_t>(16 * types.size()));
    b.resize(64, 0xFF);
    const std::size_t catalogue = b.size();
    b.resize(catalogue + 16 * types.size(), 0);
    std::vector<std::pair<std::string, std::size_t>> chunks;
    std::vector<std::uint32_t> dataSizes;
    for (const TypeEntries& type : types)
    {
        Bytes items;
        std::uint32_t relative = 12;
        for (const Entry& e : type.entries)
        {
            Bytes item = {0x03, 0xE8, 0x03, 0xE8};
            putU32(item, item.size(), static_cast<std::uint32_t>(e.bytes.size()));
            putU32(item, item.size(), 0);
            putU32(item, item.size(), relative);
            putU32(item, item.size(), e.number);
            item.push_back(0);
            append(item, e.name, true);
            // Appended in two steps: g++ 12 sees a false overlap in a literal plus a temporary string.
            std::string file(1, 'f');
            file += std::to_string(e.number);
            append(item, file, true);
            append(items, "Entr", false);
            putU32(items, items.size(), static_cast<std::uint32_t>(item.size()));
            items.insert(items.end(), item.begin(), item.end());
            relative += 8 + static_cast<std::uint32_t>(e.bytes.size());
        }
        chunks.emplace_back("E" + type.letters, b.size());
        append(b, "E" + type.letters, false);
        putU32(b, b.size(), static_cast<std::uint32_t>(4 + items.size()));
        putU32(b, b.size(), static_cast<std::uint32_t>(type.entries.size()));
        b.insert(b.end(), items.begin(), items.end());
        dataSizes.push_back(relative - 8);
    }
    for (std::size_t t = 0; t < types.size(); ++t)
    {
        chunks.emplace_back("D" + types[t].letters, b.size());
        append(b, "D" + types[t].letters, false);
        putU32(b, b.size(), dataSizes[t]);
        putU32(b, b.size(), static_cast<std::uint32_t>(types[t].entries.size()));
        for (const Entry& e : types[t].entries)
        {
            append(b, "Data", false);
            putU32(b, b.size(), static_cast<std::uint32_t>(e.bytes.size()));
            b.insert(b.end(), e.bytes.begin(), e.bytes.end());
        }
    }
    for (std::size_t c = 0; c < chunks.size(); ++c)
    {
        std::memcpy(&b[catalogue + 8 * c], chunks[c].first.c_str(), 4);
        putU32(b, catalogue + 8 * c + 4, static_cast<std::uint32_t>(chunks[c].second));
    }
    return b;
}

// The same with one type.
Bytes container(const std::string& version, const std::string& letters, const std::vector<Entry>& entries)
{
    return container(version, std::vector<TypeEntries>{{letters, entries}});
}

QByteArray bytesOf(const Bytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

std::unique_ptr<ContSrv::Data> dataOf(const Bytes& b)
{
    auto data = std::make_unique<ContSrv::Data>(ContSrv::OpenMode_Read, static_cast<unsigned int>(b.size()));
    if (!b.empty())
        std::memcpy(data->payloadBytes(), b.data(), b.size());
    return data;
}

// A station server that records which conversion a reader chose and answers with one marker byte.
class RecordingStation : public ContSrv::StationServer
{
public:
    using ContSrv::StationServer::StationServer;
    unsigned int convertFromWendle(ContSrv::_ContType type, ContSrv::Data& in, ContSrv::Data& out) override
    {
        return record("Wendle " + std::to_string(type), in, out);
    }
    unsigned int convertFromFerruleV100(ContSrv::_ContType, ContSrv::Data& in, ContSrv::Data& out) override
    {
        return record("V100", in, out);
    }
    unsigned int convertFromFerruleV110(ContSrv::_ContType, ContSrv::Data& in, ContSrv::Data& out) override
    {
        return record("V110", in, out);
    }
    unsigned int convertFromFerruleModule(ContSrv::_ContType, ContSrv::Data& in, ContSrv::Data& out) override
    {
        return record("Module", in, out);
    }
    std::vector<std::string> calls;
    unsigned int sourceSize = 0;

private:
    unsigned int record(const std::string& call, ContSrv::Data& in, ContSrv::Data& out)
    {
        calls.push_back(call);
        sourceSize = in.payloadSize();
        const unsigned char marker = 0x5A;
        (void)out.write(&marker, 1);
        return ContSrv::ContRes_Success;
    }
};

class Readers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string root = "/import-test/" + std::to_string(++s_count);
        station = ContSrv::startServer<RecordingStation>(&manager, ContSrv::StationSizes{},
                                                         (root + "/p").c_str(), (root + "/u").c_str());
    }
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    ContSrv::ServerHandle<RecordingStation> station;
    static inline int s_count = 0;
};

// --- a load that fails after the user's contents went -----------------------------------------------------

// A station that refuses to take one multi number while told to, as a content server that fails half-way
// does.
class RefusingStation : public ContSrv::StationServer
{
public:
    using ContSrv::StationServer::StationServer;
    unsigned int setEntryInformation(ContSrv::_ContType type,
                                     ContSrv::ProjectFile::EntryElement& entry) override
    {
        if (type == ContSrv::ContType_MultiTemplate && entry.number == refusedMulti)
            return ContSrv::ContRes_WriteError;
        return ContSrv::StationServer::setEntryInformation(type, entry);
    }
    static constexpr unsigned int kNone = 0xFFFFFFFFu;
    unsigned int refusedMulti = kNone;
};

// The storage assistant over a station and a core of its own.
class LateFailure : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string root = "/late-failure-test/" + std::to_string(++s_count);
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        station = ContSrv::startServer<RefusingStation>(&manager, ContSrv::StationSizes{},
                                                        (root + "/p").c_str(), (root + "/u").c_str());
        core = std::make_unique<CMA::Assistant>(&manager, CMA::editorCoreModelSpec,
                                                new CMA::SendMessageBridge, nullptr, nullptr, nullptr, true);
        storage = std::make_unique<CR7QStorageAssistant>(station.get(), core.get(), nullptr);
    }
    void TearDown() override
    {
        storage.reset();
        core.reset();
        station.reset();
    }
    // Every user content of the type: number, name and the bytes of its data file.
    std::map<unsigned int, std::pair<std::string, Bytes>> contents(ContSrv::_ContType type)
    {
        std::vector<ContSrv::_ContentInfo> list;
        (void)station->getContentInfoList(type, list);
        std::string folder;
        station->getWorkDirectory(folder, type);
        std::map<unsigned int, std::pair<std::string, Bytes>> out;
        for (const ContSrv::_ContentInfo& content : list)
        {
            std::vector<unsigned char> bytes;
            (void)ContSrv::FileLayer::standard().readFile((folder + content.fileName).c_str(), bytes);
            out[content.contentNumber] = {content.contentName, Bytes(bytes.begin(), bytes.end())};
        }
        return out;
    }
    bool load(const Bytes& file)
    {
        std::unique_ptr<ContSrv::Data> data = dataOf(file);
        return storage->loadAllSongFileData(*data);
    }

    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    ContSrv::ServerHandle<RefusingStation> station;
    std::unique_ptr<CMA::Assistant> core;
    std::unique_ptr<CR7QStorageAssistant> storage;
    static inline int s_count = 0;
};

// The file's voices are taken, then its multi 0 is refused: the user's voices and multis come back whole, and
// none of the file's stays.
TEST_F(LateFailure, TheUserVoicesAndMultisComeBackWhenALaterStepFails)
{
    const Bytes mine =
        container("3.0.0", {{"VCE", {{"Mine A", 0x3F0800, {1, 2, 3}}, {"Mine B", 0x3F0805, {4, 5}}}},
                            {"MLT", {{"My Multi", 9, {6, 7, 8, 9}}}}});
    const Bytes theirs = container(
        "3.0.0", {{"VCE", {{"Theirs", 0x3F0801, {10, 11}}}}, {"MLT", {{"Their Multi", 0, {12, 13}}}}});
    using Content = std::pair<std::string, Bytes>;
    ASSERT_TRUE(load(mine));
    // Every voice slot is listed: the empty ones with the name of an initialised voice and no data.
    const auto voices = contents(ContSrv::ContType_Voice);
    const auto multis = contents(ContSrv::ContType_MultiTemplate);
    EXPECT_EQ(voices.at(0x3F0800), (Content{"Mine A", {1, 2, 3}}));
    EXPECT_EQ(voices.at(0x3F0805), (Content{"Mine B", {4, 5}}));
    EXPECT_TRUE(voices.at(0x3F0801).second.empty());
    ASSERT_EQ(multis.size(), 1u);
    EXPECT_EQ(multis.at(9), (Content{"My Multi", {6, 7, 8, 9}}));

    station->refusedMulti = 0;
    EXPECT_FALSE(load(theirs));
    EXPECT_EQ(contents(ContSrv::ContType_Voice), voices);
    EXPECT_EQ(contents(ContSrv::ContType_MultiTemplate), multis);

    // Without the refusal the same file loads and replaces them.
    station->refusedMulti = RefusingStation::kNone;
    ASSERT_TRUE(load(theirs));
    const auto loaded = contents(ContSrv::ContType_Voice);
    EXPECT_EQ(loaded.at(0x3F0801), (Content{"Theirs", {10, 11}}));
    EXPECT_NE(loaded.at(0x3F0800).first, "Mine A");
    EXPECT_EQ(contents(ContSrv::ContType_MultiTemplate),
              (std::map<unsigned int, Content>{{0, {"Their Multi", {12, 13}}}}));
}

TEST_F(Readers, TheSiblingsVersionChoosesTheConversion)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1.0.0", "V100"}, {"1.0.1", "V110"}, {"2.0.0", "Module"}, {"3.0.0", ""}};
    for (const auto& [version, call] : cases)
    {
        station->calls.clear();
        auto data = dataOf(container(version, "VCE", {{"Pad", 0x3F0801, Bytes(40, 7)}}));
        unsigned int result = 0;
        CImportFerruleProjectFile file(data.get(), station.get(), 1, result);
        ASSERT_EQ(result, ContSrv::ContRes_Success) << version;
        ContSrv::Data out;
        const unsigned int loaded = file.loadVoiceData(out, 0x3F0801);
        if (*call == '\0')
        {
            EXPECT_EQ(loaded, ContSrv::ContRes_DoNothing) << version;
            EXPECT_TRUE(station->calls.empty()) << version;
        }
        else
        {
            EXPECT_EQ(loaded, ContSrv::ContRes_Success) << version;
            EXPECT_EQ(station->calls, std::vector<std::string>{call}) << version;
            EXPECT_EQ(station->sourceSize, 40u);
        }
    }
}

TEST_F(Readers, NumbersWithoutAVoiceAndEntriesOfSizeZero)
{
    auto data = dataOf(container("3.0.0", "VCE", {{"Pad", 0x3F0801, Bytes(40, 7)}, {"Empty", 0x3F0802, {}}}));
    unsigned int result = 0;
    CImportProjectFile own(data.get(), station.get(), 1, result);
    ASSERT_EQ(result, ContSrv::ContRes_Success);
    ContSrv::Data out;
    EXPECT_EQ(own.loadVoiceData(out, 0x3F0900), ContSrv::ContRes_DoNothing);
    EXPECT_EQ(own.loadVoiceData(out, 0x3F0802), ContSrv::ContRes_Success);
    EXPECT_EQ(out.payloadSize(), 0u);
    EXPECT_EQ(own.loadVoiceData(out, 0x3F0801), ContSrv::ContRes_Success);
    EXPECT_EQ(out.payloadSize(), 40u);

    auto sibling = dataOf(container("1.0.0", "VCE", {{"Empty", 0x3F0802, {}}}));
    CImportFerruleProjectFile ferrule(sibling.get(), station.get(), 1, result);
    ContSrv::Data none;
    ContSrv::ProjectFile::EntryElement entry;
    entry.number = 0x3F0802;
    EXPECT_EQ(ferrule.loadVoiceData(none, 0x3F0802),
              station->setEntryInformation(ContSrv::ContType_Voice, entry));
    EXPECT_TRUE(station->calls.empty());
}

TEST_F(Readers, AnOlderSampleVoiceIsBuiltFromItsEntryAlone)
{
    StationTest::OlderFileBuilder file;
    file.modelCode = " 6C90";
    Bytes table(256, 0xFF);
    table[4] = 0;
    table[5] = 4;
    file.add("PST", {{"Song", 0, table, 5, {}}});
    const Bytes bytes = file.build();
    auto data = dataOf(bytes);
    unsigned int result = 0;
    CImportBrindleProjectFile reader(data.get(), station.get(), 1, result);
    ASSERT_EQ(result, ContSrv::ContRes_Success);
    ContSrv::Data out;
    EXPECT_EQ(reader.loadVoiceData(out, 0x3F8002), ContSrv::ContRes_Success);
    EXPECT_EQ(station->calls, std::vector<std::string>{"Wendle 28"});
    EXPECT_EQ(out.payloadSize(), 1u);
}

TEST_F(Readers, DamagedContainersAnswerFalseWithoutReadingOutside)
{
    const Bytes good = container("3.0.0", "VCE", {{"Pad", 0x3F0801, Bytes(40, 7)}});
    std::vector<Bytes> bad;
    for (std::size_t cut : {std::size_t(10), std::size_t(70), good.size() - 20})
        bad.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
    Bytes magic = good;
    magic[0] = 'X';
    bad.push_back(magic);
    Bytes oversized = good;
    // The entry's data size (after "Entr", its size and the two ids) says far more than the file holds.
    const std::size_t entr = 64 + 16 + 12;
    putU32(oversized, entr + 8 + 4, 0x7FFFFFF0);
    bad.push_back(oversized);
    CR7QStorageAssistant storage(station.get(), nullptr, nullptr);
    for (const Bytes& bytes : bad)
    {
        for (R7QFile::Type kind :
             {R7QFile::kTarnlowHardware, R7QFile::kFerruleEditor, R7QFile::kWendleVoiceEditor})
        {
            auto data = dataOf(bytes);
            ContSrv::Data out;
            std::map<unsigned int, std::string> voices;
            (void)storage.getVoiceListFromFileData(kind, *data, voices);
            EXPECT_FALSE(storage.getVoiceDataFromFileData(kind, *data, 0x3F0801, out) &&
                         out.payloadSize() > 40)
                << kind;
        }
    }
}

TEST_F(Readers, AD7EListsTheVoicesOfItsFirstPartAndOnlyAtItsTwoLengths)
{
    StationTest::OlderFileBuilder file;
    file.modelCode = " 6C90";
    file.add("NVC", {{"Normal", 0x10, Bytes(32, 0x11), 1, {}}});
    file.add("DVC", {{"Drum", 0x02, Bytes(32, 0x11), 2, {}}});
    Bytes voicePart = file.build();
    voicePart.resize(CR7QStorageAssistant::kD7EVoiceBytes, 0);
    CR7QStorageAssistant storage(station.get(), nullptr, nullptr);
    std::map<unsigned int, std::string> asKind6;
    auto part = dataOf(voicePart);
    ASSERT_TRUE(storage.getVoiceListFromFileData(R7QFile::kWendleVoiceEditor, *part, asKind6));
    ASSERT_EQ(asKind6.size(), 2u);
    for (unsigned int fileLength : {524676u, 524750u, 524675u, 524677u, 524749u})
    {
        Bytes whole = voicePart;
        whole.resize(fileLength, 0x33);
        auto data = dataOf(whole);
        std::map<unsigned int, std::string> voices;
        const bool accepted = fileLength == 524676u || fileLength == 524750u;
        EXPECT_EQ(storage.getVoiceListFromFileData(R7QFile::kWendleMultiEditor, *data, voices), accepted)
            << fileLength;
        if (accepted)
            EXPECT_EQ(voices, asKind6);
        else
            EXPECT_TRUE(voices.empty());
    }
}

// --- through the memory API ------------------------------------------------------------------------------

class Files : public ConsoleTest::MemApiTest
{
protected:
    void SetUp() override
    {
        MemApiTest::SetUp();
        api = make();
        ASSERT_NE(api, nullptr);
    }
    std::map<unsigned int, std::string> userVoices() const
    {
        std::map<unsigned int, std::string> voices;
        api->MAPI_getR7QAssistant()->getVoiceList(voices);
        return voices;
    }
    QMap<unsigned int, QString> userMultis() const
    {
        QMap<unsigned int, QString> multis;
        (void)api->MAPI_getMultiList(multis);
        return multis;
    }
    // The contents of the user tables, number to name, as the content server keeps them.
    std::map<unsigned int, std::string> catalogue(ContSrv::_ContType type) const
    {
        std::vector<ContSrv::_ContentInfo> list;
        (void)api->MAPI_getR7QAssistant()->stationServer()->getContentInfoList(type, list);
        std::map<unsigned int, std::string> names;
        for (const ContSrv::_ContentInfo& content : list)
            names[content.contentNumber] = content.contentName;
        return names;
    }
    // The data of every user voice (banks 63/8 to 63/11 and the drum bank 63/40), as the bank-voice read
    // gives them.
    std::map<unsigned int, QByteArray> userVoiceData() const
    {
        const std::map<unsigned int, VoiceBank::Bank> banks = {{8, VoiceBank::kNormalUser1},
                                                               {9, VoiceBank::kNormalUser2},
                                                               {10, VoiceBank::kNormalUser3},
                                                               {11, VoiceBank::kNormalUser4},
                                                               {40, VoiceBank::kDrumUser}};
        std::map<unsigned int, QByteArray> data;
        for (const auto& [number, name] : catalogue(ContSrv::ContType_Voice))
        {
            const auto bank = banks.find(number >> 8 & 0xFF);
            if ((number >> 16) != 63 || bank == banks.end())
                continue;
            QByteArray voice;
            EXPECT_EQ(api->MAPI_getBankVoiceParam(voice, bank->second, static_cast<int>(number & 0xFF)), 0)
                << std::hex << number;
            data[number] = voice;
        }
        return data;
    }
    // An all-data file of the project's own writer, from the user tables as the content server saves them;
    // with presets in front, from the work's list, which puts the preset voices (numbers without a user
    // slot, no data) before the user's.
    Bytes allDataFile(bool withMultis, bool presetsInFront = false)
    {
        R7QAssistant* product = api->MAPI_getR7QAssistant();
        std::vector<ContSrv::_ContentInfo> voices;
        std::vector<ContSrv::_ContentInfo> multis;
        if (presetsInFront)
            (void)product->work()->getContentInfoList(ContSrv::ContType_Voice, voices);
        else
            (void)product->stationServer()->getContentInfoList(ContSrv::ContType_Voice, voices);
        if (withMultis)
            (void)product->stationServer()->getContentInfoList(ContSrv::ContType_MultiTemplate, multis);
        ContSrv::Data out;
        unsigned int result = 0;
        {
            ContSrv::ProjectFile file(&out, ContSrv::OpenMode_Write, product->stationServer(), 1, result);
            EXPECT_EQ(file.saveContentData(ContSrv::ContType_Voice, voices), ContSrv::ContRes_Success);
            if (withMultis)
            {
                EXPECT_EQ(file.saveContentData(ContSrv::ContType_MultiTemplate, multis),
                          ContSrv::ContRes_Success);
            }
            EXPECT_EQ(file.writeContainer(), ContSrv::ContRes_Success);
        }
        return Bytes(out.payloadBytes(), out.payloadBytes() + out.payloadSize());
    }
    int volume(short part) const
    {
        short element = 0;
        short param = 0;
        EXPECT_TRUE(api->searchNamedAddress(QStringLiteral("kMultiPartParam8"), QStringLiteral("kVolume"), 0,
                                            element, param));
        return api->MAPI_getIndParam(element, param, part, false, nullptr);
    }
    R7QIMemAPI* api = nullptr;
};

TEST_F(Files, SongListOfAnAllDataFile)
{
    R7QAssistant* product = api->MAPI_getR7QAssistant();
    ASSERT_TRUE(product->copySong(0, 0));
    ASSERT_TRUE(product->copySong(0, 127));
    ASSERT_TRUE(product->setUserMultiContentName(0, "Live Set"));
    ASSERT_TRUE(product->setUserMultiContentName(127, "Last"));
    QByteArray file = bytesOf(allDataFile(true));
    // The caller keeps the file while the list is read (the load reads it again after the choice): reading
    // the list makes no copy of it, so that a file near its kind's bound does not need twice its size.
    const QByteArray kept = file;
    QStringList names;
    ASSERT_EQ(api->MAPI_getSongListFromFile(file, names), 0);
    EXPECT_EQ(file.constData(), kept.constData()) << "the list's read copied the file";
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0], QStringLiteral("1 : Live Set"));
    EXPECT_TRUE(names[1].startsWith(QStringLiteral("128 : "))) << names[1].toStdString();

    QByteArray noMultis = bytesOf(allDataFile(false));
    QStringList none{QStringLiteral("kept")};
    EXPECT_EQ(api->MAPI_getSongListFromFile(noMultis, none), 0);
    EXPECT_TRUE(none.isEmpty());

    QByteArray damaged = file.left(40);
    QStringList untouched{QStringLiteral("kept")};
    EXPECT_EQ(api->MAPI_getSongListFromFile(damaged, untouched), kFailure);
    EXPECT_EQ(untouched, QStringList{QStringLiteral("kept")});
}

TEST_F(Files, LoadingAnAllDataFileBringsBackItsVoicesByteForByteAndAppliesItsMultiZero)
{
    R7QAssistant* product = api->MAPI_getR7QAssistant();
    // Voice 63/9/7 holds the data of 63/8/0 under a name of its own in the catalogue: the names after the
    // load are the file's catalogue's, not the voice data's.
    QByteArray first;
    ASSERT_EQ(api->MAPI_getBankVoiceParam(first, VoiceBank::kNormalUser1, 0), 0);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_EQ(api->MAPI_setBankVoiceParam("From File", first, VoiceBank::kNormalUser2, 7), 0);
    ASSERT_FALSE(first.contains("From File"));
    short element = 0;
    short param = 0;
    ASSERT_TRUE(api->searchNamedAddress(QStringLiteral("kMultiPartParam8"), QStringLiteral("kVolume"), 0,
                                        element, param));
    ASSERT_TRUE(product->copySong(0, 0));
    // The live multi is multi 0 now; the load must bring this volume back.
    const int stored = volume(0);
    ASSERT_TRUE(product->setUserMultiContentName(0, "Live Set"));
    const auto voiceData = userVoiceData();
    const auto voiceNames = catalogue(ContSrv::ContType_Voice);
    ASSERT_GE(voiceData.size(), 416u);
    ASSERT_EQ(voiceData.at(0x3F0907), first);
    ASSERT_EQ(QString::fromStdString(voiceNames.at(0x3F0907)).trimmed(), QStringLiteral("From File"));

    // As the content server saves it, and with preset voices in front, which the load passes over.
    for (const bool presetsInFront : {false, true})
    {
        QByteArray file = bytesOf(allDataFile(true, presetsInFront));
        // The work changes after the file was written: the load brings back the file's state.
        QByteArray empty;
        ASSERT_EQ(api->MAPI_setBankVoiceParam("x", empty, VoiceBank::kNormalUser1, 0), 0);
        QByteArray other;
        ASSERT_EQ(api->MAPI_getBankVoiceParam(other, VoiceBank::kNormalUser1, 1), 0);
        ASSERT_EQ(api->MAPI_setBankVoiceParam("Changed", other, VoiceBank::kNormalUser2, 7), 0);
        ASSERT_TRUE(product->copySong(0, 9));
        ASSERT_EQ(api->MAPI_setIndParam(element, param, 0, stored == 20 ? 21 : 20, 0xFFFFFFFFu,
                                        IMemAPI::ePostUpdate),
                  0);

        EXPECT_EQ(api->MAPI_loadAllSongFile(file, 0), 0) << presetsInFront;
        EXPECT_EQ(userVoiceData(), voiceData) << presetsInFront;
        // Every user voice is back under the name the file's catalogue gives it.
        const auto names = catalogue(ContSrv::ContType_Voice);
        for (const auto& [number, voiceName] : voiceNames)
        {
            const auto found = names.find(number);
            ASSERT_NE(found, names.end()) << std::hex << number;
            EXPECT_EQ(found->second, voiceName) << std::hex << number;
        }
        if (!presetsInFront)
        {
            EXPECT_EQ(names.size(), voiceNames.size());
        }
        QString name;
        ASSERT_EQ(api->MAPI_getVoiceName(VoiceBank::kNormalUser2, 7, &name), 0);
        EXPECT_EQ(name.trimmed(), QStringLiteral("From File"));
        // Multi 0 of the file is applied; it is not copied anywhere.
        const auto multis = userMultis();
        ASSERT_EQ(multis.size(), 1) << presetsInFront;
        EXPECT_EQ(multis.firstKey(), 0u);
        EXPECT_EQ(multis.first().trimmed(), QStringLiteral("Live Set"));
        EXPECT_EQ(volume(0), stored) << presetsInFront;
    }
}

TEST_F(Files, ADamagedAllDataFileLeavesTheUserVoicesAndMultis)
{
    R7QAssistant* product = api->MAPI_getR7QAssistant();
    ASSERT_TRUE(product->copySong(0, 3));
    const Bytes good = allDataFile(true);
    const auto voices = userVoices();
    const auto multis = userMultis();
    std::vector<Bytes> bad;
    for (std::size_t cut :
         {std::size_t(0), std::size_t(30), std::size_t(100), good.size() / 2, good.size() - 1})
        bad.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
    Bytes magic = good;
    magic[3] = '?';
    bad.push_back(magic);
    for (const Bytes& bytes : bad)
    {
        QByteArray file = bytesOf(bytes);
        EXPECT_EQ(api->MAPI_loadAllSongFile(file, 0), kFailure) << bytes.size();
        EXPECT_EQ(userVoices(), voices) << bytes.size();
        EXPECT_EQ(userMultis(), multis) << bytes.size();
    }
}

// The multi chosen from an all-data file must be one the file holds: any other number is refused before the
// user's voices and multis go, and the live multi (with its unsaved edit) stays; a number the file holds
// loads and replaces the edit.
TEST_F(Files, AnAllDataFileLoadsOnlyAMultiItHolds)
{
    R7QAssistant* product = api->MAPI_getR7QAssistant();
    ASSERT_TRUE(catalogue(ContSrv::ContType_MultiTemplate).empty());
    ASSERT_TRUE(product->copySong(0, 127));
    ASSERT_TRUE(product->setUserMultiContentName(127, "Last"));
    const Bytes only127 = allDataFile(true);
    ASSERT_TRUE(product->copySong(0, 0));
    ASSERT_TRUE(product->setUserMultiContentName(0, "Live Set"));
    const Bytes both = allDataFile(true);
    // A multi 0 in the catalogue without data: there is nothing of it to apply.
    const Bytes emptyZero = container("3.0.0", "MLT", {{"Empty", 0, {}}});
    const auto fileVoices = userVoices();
    short element = 0;
    short param = 0;
    ASSERT_TRUE(api->searchNamedAddress(QStringLiteral("kMultiPartParam8"), QStringLiteral("kVolume"), 0,
                                        element, param));
    constexpr int kEdited = 37;
    struct Case
    {
        const char* file;
        const Bytes& bytes;
        int multi;
        bool loads;
    };
    const Case cases[] = {
        {"both", both, 127, true},         {"both", both, 0, true},
        {"both", both, 5, false},          {"both", both, 128, false},
        {"both", both, -1, false},         {"127 alone", only127, 0, false},
        {"127 alone", only127, 127, true}, {"empty multi 0", emptyZero, 0, false},
    };
    for (const Case& c : cases)
    {
        const std::string what = std::string(c.file) + " / " + std::to_string(c.multi);
        // The user's state differs from the file's: a renamed voice, a multi 9 of their own, and an unsaved
        // volume on the live multi.
        QByteArray other;
        ASSERT_EQ(api->MAPI_getBankVoiceParam(other, VoiceBank::kNormalUser1, 1), 0) << what;
        ASSERT_EQ(api->MAPI_setBankVoiceParam("Changed", other, VoiceBank::kNormalUser2, 7), 0) << what;
        ASSERT_TRUE(product->copySong(0, 9)) << what;
        ASSERT_EQ(api->MAPI_setIndParam(element, param, 0, kEdited, 0xFFFFFFFFu, IMemAPI::ePostUpdate), 0)
            << what;
        ASSERT_EQ(volume(0), kEdited) << what;
        const auto voices = userVoices();
        const auto multis = catalogue(ContSrv::ContType_MultiTemplate);
        ASSERT_NE(voices, fileVoices) << what;

        QByteArray file = bytesOf(c.bytes);
        if (c.loads)
        {
            EXPECT_EQ(api->MAPI_loadAllSongFile(file, c.multi), 0) << what;
            EXPECT_EQ(userVoices(), fileVoices) << what;
            // The chosen multi is multi 0 now, beside the file's own; the user's multi 9 is gone.
            std::vector<unsigned int> loaded;
            for (const auto& [number, name] : catalogue(ContSrv::ContType_MultiTemplate))
                loaded.push_back(number);
            EXPECT_EQ(loaded, (std::vector<unsigned int>{0u, 127u})) << what;
            EXPECT_NE(volume(0), kEdited) << what;
        }
        else
        {
            EXPECT_EQ(api->MAPI_loadAllSongFile(file, c.multi), kFailure) << what;
            EXPECT_EQ(userVoices(), voices) << what;
            EXPECT_EQ(catalogue(ContSrv::ContType_MultiTemplate), multis) << what;
            EXPECT_EQ(volume(0), kEdited) << what;
        }
    }
}

// The three steps of an all-data load (the list of its multis, the check of the chosen one, the load of it)
// read the caller's bytes where they lie: beside them each step takes no more heap than the contents it takes
// and the user's voices and multis it keeps aside, whatever the file's size; so the load's peak is the file's
// size and that bound. Each step copied the whole file, so that a file at its kind's bound of about a
// gigabyte held twice its size. The bulk of a real all-data file is its waveforms, which this load leaves
// where they are: 32 MB of them lie behind its chunks here.
TEST_F(Files, AnAllDataLoadTakesNoCopyOfTheFileBesideTheCallersBytes)
{
    R7QAssistant* product = api->MAPI_getR7QAssistant();
    ASSERT_TRUE(product->copySong(0, 0));
    ASSERT_TRUE(product->setUserMultiContentName(0, "Live Set"));
    Bytes bytes = allDataFile(true);
    const auto fileVoices = userVoices();
    bytes.resize(bytes.size() + (32u << 20), 0x5A);
    const R7QRawData file(bytes.data(), static_cast<int>(bytes.size()));
    // What the steps may take beside the caller's bytes: the voices and multis kept aside and loaded, and the
    // entries read, far less than the file.
    constexpr std::size_t kBound = 8u << 20;

    std::list<std::string> names;
    ASSERT_TRUE(product->getSongListFromFileData(file, names));
    EXPECT_EQ(names, (std::list<std::string>{"1 : Live Set"}));
    ASSERT_TRUE(product->checkAllSongFileData(file, 0));
    ASSERT_TRUE(product->loadAllSongFileData(file, 0));
    EXPECT_EQ(userVoices(), fileVoices);

    const std::pair<const char*, std::function<bool()>> steps[] = {
        {"list", [&] { return product->getSongListFromFileData(file, names); }},
        {"check", [&] { return product->checkAllSongFileData(file, 0); }},
        {"load", [&] { return product->loadAllSongFileData(file, 0); }},
    };
    for (const auto& [step, work] : steps)
    {
        std::string how;
        EXPECT_TRUE(TestSupport::HeapMeter::staysWithin(kBound, work, how)) << step << ": " << how;
    }
    EXPECT_EQ(userVoices(), fileVoices);
}

TEST_F(Files, AnOlderEditorFileThatCannotBeReadLeavesTheUserVoices)
{
    R7QAssistant* product = api->MAPI_getR7QAssistant();
    const auto voices = userVoices();
    StationTest::OlderFileBuilder file;
    file.modelCode = " 6C90";
    file.tag = "JSFX";
    const Bytes bytes = file.build();
    R7QRawData damaged(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    EXPECT_FALSE(product->setBrindleEditorVoiceData(damaged));
    R7QRawData nothing;
    EXPECT_FALSE(product->setBrindleEditorVoiceData(nothing));
    EXPECT_EQ(userVoices(), voices);
}

// Older voices as the older sibling stores them: a normal voice of 956 bytes (name at 0, elements of 161
// bytes from 312, each switch at 0 and waveform word at 3) and a drum voice of 3915 bytes (keys of 50 bytes
// from 265, switch at 0, waveform word at 6).
Bytes olderVoice(const std::string& name, bool drum)
{
    Bytes b(drum ? 3915 : 956, 0);
    StationTest::putText(b, 0, name, 10, ' ');
    const std::size_t first = drum ? 265 : 312;
    const std::size_t size = drum ? 50 : 161;
    for (std::size_t i = 0; i < (drum ? 73u : 4u); ++i)
    {
        b[first + i * size] = 1;
        b[first + i * size + (drum ? 7 : 4)] = 3;
    }
    return b;
}

// The user banks from an older sibling's editor file, through the product's own station server: only the
// banks the file holds are filled, the voices are this model's after the conversion, and each is named as
// the file's catalogue names it.
TEST_F(Files, AnOlderEditorFileFillsOnlyTheBanksItHolds)
{
    R7QAssistant* product = api->MAPI_getR7QAssistant();
    struct Voice
    {
        VoiceBank::Bank bank;
        int program;
        std::string entryName;
        std::string dataName;
    };
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, StationTest::OlderEntry>> entries; // type letters, entry
        std::vector<Voice> expected;
    };
    const Case cases[] = {
        {"only the drum bank",
         {{"DVC", {"Kit A", 0x00, olderVoice("Kit Data", true), 1, {}}},
          {"DVC", {"Kit B", 0x1F, olderVoice("Kit Two", true), 2, {}}}},
         {{VoiceBank::kDrumUser, 0, "Kit A", "Kit Data"}, {VoiceBank::kDrumUser, 31, "Kit B", "Kit Two"}}},
        {"both normal banks",
         {{"NVC", {"Lead A", 0x05, olderVoice("Lead Data", false), 1, {}}},
          {"NVC", {"Pad B", 0x9007F, olderVoice("Pad Data", false), 2, {}}}},
         {{VoiceBank::kNormalUser1, 5, "Lead A", "Lead Data"},
          {VoiceBank::kNormalUser2, 127, "Pad B", "Pad Data"}}},
    };
    for (const Case& c : cases)
    {
        StationTest::OlderFileBuilder file;
        file.modelCode = " 6C90";
        std::map<std::string, std::vector<StationTest::OlderEntry>> byType;
        for (const auto& [letters, entry] : c.entries)
            byType[letters].push_back(entry);
        for (const auto& [letters, entries] : byType)
            file.add(letters, entries);
        const Bytes bytes = file.build();
        R7QRawData raw(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        ASSERT_TRUE(product->setBrindleEditorVoiceData(raw)) << c.what;

        std::map<std::pair<int, int>, const Voice*> expected;
        for (const Voice& v : c.expected)
            expected[{v.bank, v.program}] = &v;
        for (const auto& [bank, count] :
             {std::pair{VoiceBank::kNormalUser1, 128}, std::pair{VoiceBank::kNormalUser2, 128},
              std::pair{VoiceBank::kDrumUser, 32}})
        {
            for (int program = 0; program < count; ++program)
            {
                QByteArray voice;
                ASSERT_EQ(api->MAPI_getBankVoiceParam(voice, bank, program), 0);
                EXPECT_EQ(voice.isEmpty(), expected.count({bank, program}) == 0)
                    << c.what << ": " << bank << "/" << program;
            }
        }
        for (const Voice& v : c.expected)
        {
            QString name;
            ASSERT_EQ(api->MAPI_getVoiceName(v.bank, static_cast<unsigned int>(v.program), &name), 0);
            // The catalogue keeps its category in front of the name.
            EXPECT_EQ(name.section(QLatin1Char(':'), 1), QString::fromStdString(v.entryName)) << c.what;
            // Selected on part 0, the voice is this model's voice of its kind, with the name it carries.
            unsigned int msb = 0;
            unsigned int lsb = 0;
            ASSERT_EQ(api->MAPI_getVoiceMSBLSBFromBank(static_cast<unsigned int>(v.bank), &msb, &lsb), 0);
            ASSERT_EQ(api->MAPI_voiceChange(0, msb, lsb, static_cast<unsigned int>(v.program), false, false),
                      0);
            EXPECT_EQ(api->MAPI_getIndParam(61, 2, 0, false, nullptr), v.bank == VoiceBank::kDrumUser ? 1 : 0)
                << c.what << ": kVoiceCommon kType (61/2)";
            ASSERT_EQ(api->MAPI_getVoiceName(0u, &name), 0);
            EXPECT_EQ(name.trimmed(), QString::fromStdString(v.dataName)) << c.what;
        }
    }
}

// The import of single voices from the older sibling's files by path: a voice editor file and a multi part
// editor file holding it in its first bytes give the same voices, converted to this model.
TEST_F(Files, OlderVoicesOfAFileByPathAreThisModelsVoices)
{
    StationTest::OlderFileBuilder older;
    older.modelCode = " 6C90";
    older.add("NVC", {{"Lead A", 0x05, olderVoice("Lead Data", false), 1, {}}});
    older.add("DVC", {{"Kit A", 0x00, olderVoice("Kit Data", true), 2, {}}});
    Bytes voiceFile = older.build();
    Bytes multiFile = voiceFile;
    multiFile.resize(CR7QStorageAssistant::kD7EVoiceBytes, 0);
    multiFile.resize(CMultiDataConverterD7ETOF5E::kFileLength, 0);
    QTemporaryDir dir;
    QByteArray fromEach[2];
    int i = 0;
    for (const auto& [name, bytes] :
         {std::pair{"voices.D5E", &voiceFile}, std::pair{"multi.D7E", &multiFile}})
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytesOf(*bytes));
        }
        std::map<unsigned int, std::string> voices;
        ASSERT_EQ(api->MAPI_getVoiceListFromFile(path, voices), 0) << name;
        ASSERT_EQ(voices.size(), 2u) << name;
        EXPECT_EQ(QString::fromStdString(voices.at(0x3F0805)).section(QLatin1Char(':'), 1),
                  QStringLiteral("Lead A"));
        EXPECT_EQ(QString::fromStdString(voices.at(0x3F2800)).section(QLatin1Char(':'), 1),
                  QStringLiteral("Kit A"));
        ASSERT_EQ(api->MAPI_getVoiceDataFromFile(path, 0x3F0805, fromEach[i]), 0) << name;
        ++i;
    }
    EXPECT_EQ(fromEach[0], fromEach[1]);
    // Into a user bank and onto part 0, the converted voice is the file's.
    ASSERT_EQ(api->MAPI_setBankVoiceParam("Imported", fromEach[0], VoiceBank::kNormalUser3, 9), 0);
    ASSERT_EQ(api->MAPI_voiceChange(0, 63, 10, 9, false, false), 0);
    QString name;
    ASSERT_EQ(api->MAPI_getVoiceName(0u, &name), 0);
    EXPECT_EQ(name.trimmed(), QStringLiteral("Lead Data"));
}

TEST_F(Files, VoicesOfAFileByPath)
{
    QTemporaryDir dir;
    const Bytes bytes =
        container("3.0.0", "VCE", {{"Pad", 0x3F0801, Bytes(40, 7)}, {"Lead", 0x3F0903, Bytes(20, 9)}});
    const QString path = dir.filePath(QStringLiteral("voices.T5V"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytesOf(bytes));
    }
    std::map<unsigned int, std::string> voices{{1, "gone"}};
    ASSERT_EQ(api->MAPI_getVoiceListFromFile(path, voices), 0);
    EXPECT_EQ(voices, (std::map<unsigned int, std::string>{{0x3F0801, "Pad"}, {0x3F0903, "Lead"}}));
    QByteArray voice;
    ASSERT_EQ(api->MAPI_getVoiceDataFromFile(path, 0x3F0903, voice), 0);
    EXPECT_EQ(voice, QByteArray(20, 9));
    QByteArray kept("kept");
    EXPECT_EQ(api->MAPI_getVoiceDataFromFile(path, 0x3F0A00, kept), kFailure);
    EXPECT_EQ(kept, QByteArray("kept"));
}

// --- the .D7E multi converter ------------------------------------------------------------------------------

class Converter : public Files
{
protected:
    int value(const char* block, const char* name, short channel) const
    {
        short element = 0;
        short param = 0;
        EXPECT_TRUE(
            api->searchNamedAddress(QString::fromLatin1(block), QString::fromLatin1(name), 0, element, param))
            << block << "/" << name;
        return api->MAPI_getIndParam(element, param, channel, false, nullptr);
    }
    // A .D7E of the one length the converter takes, its multi part data zero but what the test sets.
    QByteArray file() const { return QByteArray(CMultiDataConverterD7ETOF5E::kFileLength, '\0'); }
    // Byte n of block b of the multi part data.
    static char& at(QByteArray& file, int block, int n)
    {
        static const int offsets[] = {0, 101, 137, 174, 208, 242, 262, 297, 365};
        const int start = block <= 8 ? offsets[block] : 365 + 58 * (block - 8);
        return file[CMultiDataConverterD7ETOF5E::kFileLength - 1614 + start + n];
    }
};

TEST_F(Converter, AFileOfAnyOtherLengthIsRefusedBeforeAnythingIsWritten)
{
    const int before = value("kMultiPartParam8", "kVolume", 0);
    QByteArray shorter(524749, '\0');
    CMultiDataConverterD7ETOF5E converter(*api);
    EXPECT_FALSE(converter.convert(shorter));
    EXPECT_EQ(value("kMultiPartParam8", "kVolume", 0), before);
    EXPECT_FALSE(CMultiDataConverterD7ETOF5E::isConvertible(QByteArray(524676, '\0')));
}

TEST_F(Converter, PartBlocksTakeTheirVoicesAndParameters)
{
    QByteArray bytes = file();
    at(bytes, 8, 3) = 16; // part 1: receive channel 16 or more
    at(bytes, 9, 3) = 5;
    at(bytes, 8, 13) = 99; // volume
    // Part 1: 63/7/10 becomes 63/9/10; part 2: 63/40/4 stays; part 3: 0/0/0 stays; part 4: drum preset
    // 63/32/20.
    at(bytes, 8, 0) = 63;
    at(bytes, 8, 1) = 7;
    at(bytes, 8, 2) = 10;
    at(bytes, 9, 0) = 63;
    at(bytes, 9, 1) = 40;
    at(bytes, 9, 2) = 4;
    at(bytes, 11, 0) = 63;
    at(bytes, 11, 1) = 32;
    at(bytes, 11, 2) = 20;
    at(bytes, 8, 31) = 1 << 2; // receive control change
    CMultiDataConverterD7ETOF5E converter(*api);
    ASSERT_TRUE(converter.convert(bytes));
    EXPECT_EQ(value("kMultiPartParam8", "kReceiveChannel", 0), 16);
    EXPECT_EQ(value("kMultiPartParam8", "kReceiveChannel", 1), 5);
    EXPECT_EQ(value("kMultiPartParam8", "kVolume", 0), 99);
    EXPECT_EQ(value("kMultiPartParam8", "kReceiveControlChange", 0), 1);
    EXPECT_EQ(value("kMultiPartParam8", "kReceiveControlChange", 1), 0);
    const auto voice = [&](short part)
    {
        return std::vector<int>{value("kMultiPartVoice", "kBankSelectMsb", part),
                                value("kMultiPartVoice", "kBankSelectLsb", part),
                                value("kMultiPartVoice", "kProgramNumber", part)};
    };
    EXPECT_EQ(voice(0), (std::vector<int>{63, 9, 10}));
    EXPECT_EQ(voice(1), (std::vector<int>{63, 40, 4}));
    EXPECT_EQ(voice(2), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(voice(3), (std::vector<int>{63, 32, 0}));
}

TEST(ConverterTable, VoicesOfTheOlderSibling)
{
    struct Case
    {
        unsigned char from[3];
        unsigned char to[3];
    };
    // Programs as stored in the part block (counted from 0).
    const Case cases[] = {{{63, 7, 10}, {63, 9, 10}}, {{63, 6, 0}, {63, 8, 0}},   {{63, 40, 4}, {63, 40, 4}},
                          {{0, 0, 5}, {0, 0, 5}},     {{63, 0, 0}, {63, 0, 0}},   {{63, 0, 15}, {63, 0, 13}},
                          {{63, 1, 0}, {63, 0, 87}},  {{63, 2, 0}, {63, 3, 5}},   {{63, 3, 7}, {63, 5, 20}},
                          {{63, 32, 0}, {63, 32, 0}}, {{63, 32, 63}, {63, 32, 0}}};
    for (const Case& c : cases)
    {
        unsigned char msb = c.from[0];
        unsigned char lsb = c.from[1];
        unsigned char program = c.from[2];
        CMultiDataConverterD7ETOF5E::convertVoice(&msb, &lsb, &program);
        EXPECT_EQ((std::vector<int>{msb, lsb, program}), (std::vector<int>{c.to[0], c.to[1], c.to[2]}))
            << int(c.from[0]) << "/" << int(c.from[1]) << "/" << int(c.from[2]);
    }
    EXPECT_EQ(CMultiDataConverterD7ETOF5E::midiToInt(3, 5), 3 * 128 + 5);
    EXPECT_EQ(CMultiDataConverterD7ETOF5E::bit4ToInt(0x1F, 3), (0x1F * 16 + 3) % 256);
}

TEST_F(Converter, TheArpeggioGoesToTheLastFlaggedPartOnlyWhenTheCommonSwitchIsOn)
{
    QByteArray bytes = file();
    at(bytes, 8 + 2, 31) = 2;
    at(bytes, 8 + 6, 31) = 2;
    // Types 100, 200, 300, 400, 500; the selected type is the third.
    for (int i = 0; i < 5; ++i)
    {
        const int type = 100 * (i + 1);
        at(bytes, 0, 42 + 2 * i) = static_cast<char>(type / 128);
        at(bytes, 0, 43 + 2 * i) = static_cast<char>(type % 128);
    }
    at(bytes, 0, 20) = static_cast<char>(300 / 128);
    at(bytes, 0, 21) = static_cast<char>(300 % 128);
    const int switchBefore = value("kArpeggioPartParam8", "kSwitch", 6);
    CMultiDataConverterD7ETOF5E off(*api);
    ASSERT_TRUE(off.convert(bytes)); // byte 22 is 0
    EXPECT_EQ(value("kArpeggioPartParam8", "kSwitch", 6), switchBefore);

    at(bytes, 0, 22) = 1;
    CMultiDataConverterD7ETOF5E on(*api);
    ASSERT_TRUE(on.convert(bytes));
    EXPECT_EQ(value("kArpeggioPartParam8", "kSwitch", 6), 1);
    EXPECT_EQ(value("kArpeggioCommonParam8", "kIndex", 0), 2);
    EXPECT_EQ(value("kArpeggioPartParam16", "kAssignTypeSf1", 6), 100);
    EXPECT_EQ(value("kArpeggioPartParam16", "kAssignTypeSf3", 6), 300);

    // A selected type that is none of the five replaces the first.
    at(bytes, 0, 20) = static_cast<char>(700 / 128);
    at(bytes, 0, 21) = static_cast<char>(700 % 128);
    CMultiDataConverterD7ETOF5E none(*api);
    ASSERT_TRUE(none.convert(bytes));
    EXPECT_EQ(value("kArpeggioCommonParam8", "kIndex", 0), 0);
    EXPECT_EQ(value("kArpeggioPartParam16", "kAssignTypeSf1", 6), 700);
}

// A memory API whose core is not built answers failure to every file and voice-list call, and leaves what it
// was handed as it was.
TEST(FilesWithoutTheCore, EveryCallFailsAndKeepsItsOutput)
{
    struct WithoutCore : R7QIMemAPI
    {
        WithoutCore() : R7QIMemAPI(Bare{}) {}
    } api;
    ASSERT_EQ(api.MAPI_getR7QAssistant(), nullptr);
    QByteArray file("not read");
    EXPECT_EQ(api.MAPI_loadAllSongFile(file, 0), kFailure);
    QStringList names{QStringLiteral("kept")};
    EXPECT_EQ(api.MAPI_getSongListFromFile(file, names), kFailure);
    EXPECT_EQ(names, QStringList{QStringLiteral("kept")});
    std::map<unsigned int, std::string> voices{{1, "kept"}};
    EXPECT_EQ(api.MAPI_getVoiceListFromFile(QStringLiteral("/nowhere/file.T5A"), voices), kFailure);
    QByteArray voice("kept");
    EXPECT_EQ(api.MAPI_getVoiceDataFromFile(QStringLiteral("/nowhere/file.T5A"), 0x3F0800, voice), kFailure);
    EXPECT_EQ(voice, QByteArray("kept"));
    QMap<unsigned int, QMap<unsigned int, QString>> banks;
    EXPECT_EQ(api.MAPI_getVoiceList(banks), kFailure);
    EXPECT_TRUE(banks.isEmpty());
    EXPECT_EQ(api.MAPI_clearAllVoiceFavoritesFlag(), kFailure);
}

// A file of the converter's length is taken only when its voice part reads as an older container whose
// voices lie inside it: all zeros, a wrong container tag and a voice pointing past the part are refused.
TEST(ConverterCheck, AFileOfItsLengthIsTakenOnlyWithAnOlderVoiceContainer)
{
    StationTest::OlderFileBuilder older;
    older.modelCode = " 6C90";
    older.add("NVC", {{"Lead A", 0x05, olderVoice("Lead Data", false), 1, {}}});
    const Bytes voices = older.build();
    const auto whole = [](Bytes b)
    {
        b.resize(CR7QStorageAssistant::kD7EVoiceBytes, 0);
        b.resize(CMultiDataConverterD7ETOF5E::kFileLength, 0);
        return bytesOf(b);
    };
    EXPECT_TRUE(CMultiDataConverterD7ETOF5E::isConvertible(whole(voices)));
    EXPECT_FALSE(
        CMultiDataConverterD7ETOF5E::isConvertible(QByteArray(CMultiDataConverterD7ETOF5E::kFileLength, 0)));
    Bytes tag = voices;
    tag[48] = 'X';
    EXPECT_FALSE(CMultiDataConverterD7ETOF5E::isConvertible(whole(tag)));
    // The voice's data (offset in its data record, byte 8 of the data chunk's first record from its byte 32)
    // moved to 20 bytes before the end of the voice part: its 956 bytes run past it.
    Bytes outside = voices;
    const std::size_t dataChunk =
        static_cast<std::size_t>(outside[140]) << 24 | outside[141] << 16 | outside[142] << 8 | outside[143];
    putU32(outside, dataChunk + 32 + 8,
           static_cast<std::uint32_t>(CR7QStorageAssistant::kD7EVoiceBytes - 20 - dataChunk));
    EXPECT_FALSE(CMultiDataConverterD7ETOF5E::isConvertible(whole(outside)));
}

} // namespace ImportTest
