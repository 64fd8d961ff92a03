// The editor file (.T5E): its layout, the round trip through a fresh memory API, the modes, the refusal of a
// damaged file before anything changes, the plug-in state stream and the document commands (new, save over
// an old file, and the opening of the older sibling's multi-part file and of one multi of an all-data file).
// The older family's file builder of the station tests (it names a parameter as Qt's keyword macro does).
#pragma push_macro("slots")
#undef slots
#include "../../../appcs/station/tests/OlderFileBuilder.h"
#pragma pop_macro("slots")

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ConsoleTestSupport.h"
#include "contsrv/Data.h"
#include "contsrv/ProjectFile.h"
#include "contsrv/Result.h"
#include "contsrv/Server.h"
#include "contsrv/Work.h"
#include "memapi/HostInterfaces.h"
#include "memapi/ParamInfo.h"
#include "memapi/PreferencesBlock.h"
#include "r7q/BoundedRead.h"
#include "r7q/EditorProjectFile.h"
#include "r7q/ImportFiles.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QQObject.h"
#include "r7q/StorageAssistant.h"
#include "station/StationServer.h"
#include "utilities/AutoAdjustMessageBox.h"
// The content server's queue of running and cancelled requests: a test cancels the editor file's build.
#include "contsrv/RequestQueue.h"

namespace EditorFileTest
{

using ContSrv::ProjectFile;

std::unique_ptr<ContSrv::Data> record(const QByteArray& bytes)
{
    auto data =
        std::make_unique<ContSrv::Data>(ContSrv::OpenMode_Read, static_cast<unsigned int>(bytes.size()));
    if (!bytes.isEmpty())
        std::memcpy(data->payloadBytes(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    (void)data->seekPayload(0);
    return data;
}

// A container written by hand: the entries of a type with their bytes, for damaged files.
class HandWriter : public ProjectFile
{
public:
    HandWriter(ContSrv::Data* data, unsigned int& result)
        : ProjectFile(data, ContSrv::OpenMode_Write, nullptr, 1, result)
    {
    }
    void add(unsigned int type, unsigned int number, std::vector<unsigned char> bytes)
    {
        auto& info = m_catalogue[static_cast<ContSrv::_ContType>(type)];
        info.rewrite = true;
        EntryElement entry;
        entry.name = "Model";
        entry.fileName = "::Model";
        entry.number = number;
        entry.dataSize = static_cast<unsigned int>(bytes.size());
        info.entries.push_back(entry);
        m_bytes[{type, number}] = std::move(bytes);
    }
    unsigned int writeModelDataChunk(ContSrv::_ContType type, EntryElement& entry) override
    {
        const auto& bytes = m_bytes[{static_cast<unsigned int>(type), entry.number}];
        if (!bytes.empty())
            (void)m_data->write(bytes.data(), static_cast<unsigned int>(bytes.size()));
        return ContSrv::ContRes_Success;
    }

private:
    std::map<std::pair<unsigned int, unsigned int>, std::vector<unsigned char>> m_bytes;
};

// The preferences for the state stream: their block in the state's form, or a read that fails.
class StatePrefs : public IPrefsQuery
{
public:
    QVariant getProperty(int id) const override { return values.value(id); }
    QUuid getGUID(bool) const override { return {}; }
    int setProperty(int id, const QVariant& value) override
    {
        values.insert(id, value);
        return 0;
    }
    int getClientInfo(IMPClientInfo**) override { return 0; }
    int writeToStream(QDataStream& stream) override
    {
        (void)MemAPI::writePreferencesBlock(stream, values);
        return 0;
    }
    int readFromStream(QDataStream& stream) override
    {
        QMap<int, QVariant> read;
        if (!MemAPI::readPreferencesBlock(stream, read))
            return 1;
        if (readFails)
            return static_cast<int>(0x80004005);
        values = read;
        return 0;
    }
    int getDefaultPreferences(QSettings&) override { return 0; }
    int setDefaultPreferences(QSettings&) override { return 0; }
    int setClient(bool) override { return 0; }
    bool readFails = false;
    QMap<int, QVariant> values;
};

// The recording device link without a port-name manager (the state restore applies the ports).
class NoPortNames : public ConsoleTest::RecordingDeviceLink
{
public:
    IMidiPortNameManager* createPortNameManager(R7QIMemAPI&) override { return nullptr; }
    void destroy(IMidiPortNameManager*) override {}
};

class EditorFile : public ConsoleTest::MemApiTest
{
protected:
    void SetUp() override
    {
        ConsoleTest::MemApiTest::SetUp();
        m_previous = R7QDeviceLinkFactory::install(&m_link);
    }
    void TearDown() override
    {
        // The base fixture's factory goes back first; the base then restores the one before it.
        R7QDeviceLinkFactory::install(m_previous);
        ConsoleTest::MemApiTest::TearDown();
    }
    static int firstDifference(const QByteArray& a, const QByteArray& b)
    {
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i])
                return static_cast<int>(i);
        return a.size() == b.size() ? -1 : static_cast<int>(std::min(a.size(), b.size()));
    }
    static int get(R7QIMemAPI* api, short e, short p, short c)
    {
        return api->MAPI_getIndParam(e, p, c, false, nullptr);
    }
    static void set(R7QIMemAPI* api, short e, short p, short c, int v)
    {
        (void)api->MAPI_setIndParam(e, p, c, v, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    }
    static QByteArray multi(R7QIMemAPI* api)
    {
        QByteArray block;
        (void)api->MAPI_getMultiParam(block);
        return block;
    }
    static QByteArray voice(R7QIMemAPI* api, int part)
    {
        QByteArray block;
        (void)api->MAPI_getVoiceParam(block, part);
        return block;
    }

private:
    NoPortNames m_link;
    R7QDeviceLinkFactory* m_previous = nullptr;
};

TEST_F(EditorFile, AMultiModeFileHasEveryTypeInOrderWithTheEntriesOfTheLayout)
{
    R7QIMemAPI* api = make();
    ASSERT_NE(api, nullptr);
    QByteArray file;
    ASSERT_TRUE(api->getR7QEditorFileData(file));

    auto data = record(file);
    unsigned int result = 0;
    ProjectFile parsed(data.get(), ContSrv::OpenMode_Read, nullptr, 1, result);
    ASSERT_EQ(result, ContSrv::ContRes_Success);
    std::set<unsigned int> types;
    for (const auto& [type, info] : parsed.getCatalogue())
        types.insert(static_cast<unsigned int>(type));
    std::set<unsigned int> expected;
    for (unsigned int type = 25; type <= 42; ++type)
        if (type != 39)
            expected.insert(type);
    types.erase(types.begin(), types.lower_bound(25));
    EXPECT_EQ(types, expected);
    // In the file the chunks follow the type order: every entry chunk, then every data chunk (a catalogue
    // record without chunks has none to place).
    unsigned int lastEntryChunk = 0;
    unsigned int lastDataChunk = 0;
    unsigned int firstDataChunk = 0;
    for (const auto& [type, info] : parsed.getCatalogue())
    {
        if (info.entryChunkOffset == 0 && info.dataChunkOffset == 0)
            continue;
        EXPECT_GT(info.entryChunkOffset, lastEntryChunk) << type;
        EXPECT_GT(info.dataChunkOffset, lastDataChunk) << type;
        lastEntryChunk = info.entryChunkOffset;
        lastDataChunk = info.dataChunkOffset;
        if (firstDataChunk == 0)
            firstDataChunk = info.dataChunkOffset;
    }
    EXPECT_LT(lastEntryChunk, firstDataChunk);

    const std::map<unsigned int, std::size_t> counts{{25, 1}, {26, 1}, {27, 16}, {28, 1}, {29, 1}, {30, 8},
                                                     {31, 0}, {32, 0}, {33, 0},  {34, 1}, {35, 1}, {36, 1},
                                                     {37, 2}, {38, 1}, {40, 1},  {41, 1}, {42, 16}};
    for (const auto& [type, count] : counts)
        EXPECT_EQ(parsed.getCatalogue().at(static_cast<ContSrv::_ContType>(type)).entries.size(), count)
            << type;
    const auto& multiEntry = parsed.getCatalogue().at(static_cast<ContSrv::_ContType>(25)).entries.at(0);
    EXPECT_EQ(multiEntry.name, "MultiModel");
    EXPECT_EQ(multiEntry.fileName, "::MultiModel");
    const auto& part16 = parsed.getCatalogue().at(static_cast<ContSrv::_ContType>(42)).entries.at(15);
    EXPECT_EQ(part16.name, "AdditionalPartsModel");
    EXPECT_EQ(part16.number, 15u);

    auto editorRecord = record(file);
    CEditorProjectFile editor(editorRecord.get(), ContSrv::OpenMode_Read, nullptr, 1, result, nullptr,
                              nullptr);
    std::vector<char> editorData{'x', 'y'};
    EXPECT_EQ(editor.loadEditorData(editorData), ContSrv::ContRes_Success);
    EXPECT_EQ(editorData, std::vector<char>{5});
}

TEST_F(EditorFile, AFileReadIntoAFreshMemoryApiGivesEveryModelImageBack)
{
    R7QIMemAPI* source = make();
    set(source, 50, 12, 5, 33); // a part volume
    set(source, 1, 19, 0, 7);   // the device number of the system model
    QByteArray before = multi(source);
    QByteArray file;
    ASSERT_TRUE(source->getR7QEditorFileData(file));

    R7QIMemAPI* target = make();
    ASSERT_NE(multi(target), before);
    ASSERT_TRUE(target->setR7QEditorFileData(file));
    EXPECT_EQ(get(target, 50, 12, 5), 33);
    EXPECT_EQ(get(target, 1, 19, 0), 7);
    EXPECT_EQ(get(target, 220, 1, 0), 5);

    QByteArray arpeggio;
    QByteArray sourceArpeggio;
    (void)target->MAPI_getArpeggioParam(arpeggio);
    (void)source->MAPI_getArpeggioParam(sourceArpeggio);
    EXPECT_EQ(arpeggio, sourceArpeggio);

    // The core corrects a voice image against its ranges when it applies one: from then on the images go
    // through a file and back byte for byte.
    QByteArray again;
    ASSERT_TRUE(target->getR7QEditorFileData(again));
    R7QIMemAPI* third = make();
    ASSERT_TRUE(third->setR7QEditorFileData(again));
    for (int part : {0, 3, 15})
        EXPECT_EQ(voice(third, part), voice(target, part)) << part;
    EXPECT_EQ(multi(third), before);
}

namespace damage
{
QByteArray handMade(const std::function<void(HandWriter&)>& fill)
{
    ContSrv::Data data;
    unsigned int result = 0;
    {
        HandWriter writer(&data, result);
        fill(writer);
        EXPECT_EQ(writer.writeContainer(), ContSrv::ContRes_Success);
    }
    return QByteArray(reinterpret_cast<const char*>(data.payloadBytes()),
                      static_cast<qsizetype>(data.payloadSize()));
}
} // namespace damage

TEST_F(EditorFile, ADamagedFileIsRefusedWholeAndChangesNothing)
{
    R7QIMemAPI* source = make();
    set(source, 50, 12, 5, 33);
    QByteArray good;
    ASSERT_TRUE(source->getR7QEditorFileData(good));

    R7QIMemAPI* target = make();
    set(target, 50, 12, 5, 90);
    const QByteArray multiBefore = multi(target);
    const unsigned int multiSize = static_cast<unsigned int>(multiBefore.size());

    QByteArray wrongMagic = good;
    wrongMagic[0] = 'X';
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"wrong magic", wrongMagic},
        {"truncated catalogue", good.left(70)},
        {"cut inside the data", good.left(good.size() - 100)},
        {"short multi entry",
         damage::handMade([&](HandWriter& w)
                          { w.add(25, 0, std::vector<unsigned char>(multiSize - 1, 1)); })},
        {"long multi entry",
         damage::handMade([&](HandWriter& w)
                          { w.add(25, 0, std::vector<unsigned char>(multiSize + 1, 1)); })},
        {"unused number",
         damage::handMade(
             [&](HandWriter& w)
             { w.add(25, ContSrv::ContentNumber_Unused, std::vector<unsigned char>(multiSize, 1)); })},
        {"voice 17",
         damage::handMade(
             [&](HandWriter& w) {
                 w.add(27, 16,
                       std::vector<unsigned char>(static_cast<std::size_t>(voice(target, 0).size()), 1));
             })},
    };
    for (const Case& c : cases)
    {
        QByteArray stateBefore;
        ASSERT_TRUE(target->getR7QEditorFileData(stateBefore));
        EXPECT_FALSE(target->setR7QEditorFileData(c.bytes)) << c.what;
        EXPECT_EQ(multi(target), multiBefore) << c.what;
        QByteArray stateAfter;
        ASSERT_TRUE(target->getR7QEditorFileData(stateAfter));
        EXPECT_EQ(stateAfter, stateBefore) << c.what;

        // The same through the plug-in state.
        StatePrefs prefs;
        (void)target->MAPI_associate(nullptr, &prefs, 0, nullptr);
        QByteArray state;
        {
            QDataStream out(&state, QIODevice::WriteOnly);
            (void)MemAPI::writePreferencesBlock(out, {{7, 1}});
            out.writeRawData(c.bytes.constData(), static_cast<int>(c.bytes.size()));
        }
        QDataStream in(state);
        EXPECT_EQ(target->MAPI_loadViaStream(in), static_cast<int>(0x80000008)) << c.what;
        EXPECT_EQ(multi(target), multiBefore) << c.what;
        // The state's preferences were not taken either.
        EXPECT_TRUE(prefs.values.isEmpty()) << c.what;
        (void)target->MAPI_associate(nullptr, nullptr, 0, nullptr);
    }
}

TEST_F(EditorFile, AFileWrittenInVoiceModeCarriesTheVoiceSelectionAndComesBackInVoiceMode)
{
    R7QIMemAPI* source = make();
    set(source, 220, 1, 0, 0); // voice mode
    QCoreApplication::processEvents();
    ASSERT_TRUE(source->MAPI_isVoiceMode());
    QByteArray file;
    ASSERT_TRUE(source->getR7QEditorFileData(file));

    auto data = record(file);
    unsigned int result = 0;
    ProjectFile parsed(data.get(), ContSrv::OpenMode_Read, nullptr, 1, result);
    ASSERT_EQ(result, ContSrv::ContRes_Success);
    EXPECT_EQ(parsed.getCatalogue().at(static_cast<ContSrv::_ContType>(31)).entries.size(), 1u);
    EXPECT_EQ(parsed.getCatalogue().at(static_cast<ContSrv::_ContType>(33)).entries.size(), 1u);

    R7QIMemAPI* target = make();
    ASSERT_FALSE(target->MAPI_isVoiceMode());
    ASSERT_TRUE(target->setR7QEditorFileData(file));
    QCoreApplication::processEvents();
    EXPECT_EQ(get(target, 220, 1, 0), 0);
}

namespace variants
{
// An editor file of the running models with changes of its catalogue: extra entries (written as zero bytes of
// their node's size), an editor data block and no favourite entry.
class VariantWriter : public CEditorProjectFile
{
public:
    VariantWriter(ContSrv::Data* data, unsigned int& result, CR7QStorageAssistant& storage)
        : CEditorProjectFile(data, ContSrv::OpenMode_Write, nullptr, 1, result, storage.core(),
                             storage.bridge())
    {
    }
    void extra(unsigned int type, unsigned int number, unsigned int size)
    {
        EntryElement entry;
        entry.name = "Extra";
        entry.fileName = "::Extra";
        entry.number = number;
        entry.dataSize = size;
        m_catalogue[static_cast<ContSrv::_ContType>(type)].entries.push_back(entry);
        m_catalogue[static_cast<ContSrv::_ContType>(type)].rewrite = true;
        m_extra.insert({type, number});
    }
    void dropFavorites() { m_catalogue.erase(static_cast<ContSrv::_ContType>(40)); }
    unsigned int writeModelDataChunk(ContSrv::_ContType type, EntryElement& entry) override
    {
        if (m_extra.count({static_cast<unsigned int>(type), entry.number}))
        {
            const std::vector<unsigned char> zeros(entry.dataSize, 0);
            return m_data->write(zeros.data(), entry.dataSize) == entry.dataSize
                       ? ContSrv::ContRes_Success
                       : ContSrv::ContRes_WriteError;
        }
        return CEditorProjectFile::writeModelDataChunk(type, entry);
    }

private:
    std::set<std::pair<unsigned int, unsigned int>> m_extra;
};

QByteArray write(R7QIMemAPI* api, const std::vector<char>& editorData,
                 const std::function<void(VariantWriter&, unsigned int voiceSize)>& change)
{
    CR7QStorageAssistant& storage = *api->MAPI_getR7QAssistant()->storageAssistant();
    ContSrv::Data data;
    unsigned int result = 0;
    {
        VariantWriter writer(&data, result, storage);
        for (ContSrv::_ContType type : CEditorProjectFile::kModelTypes)
            EXPECT_EQ(writer.saveModelData(type), ContSrv::ContRes_Success);
        EXPECT_EQ(writer.saveEditorData(editorData), ContSrv::ContRes_Success);
        EXPECT_EQ(writer.saveFavoriteData({}), ContSrv::ContRes_Success);
        QByteArray voice;
        (void)api->MAPI_getVoiceParam(voice, 0);
        change(writer, static_cast<unsigned int>(voice.size()));
        EXPECT_EQ(writer.writeContainer(), ContSrv::ContRes_Success);
    }
    return QByteArray(reinterpret_cast<const char*>(data.payloadBytes()),
                      static_cast<qsizetype>(data.payloadSize()));
}
} // namespace variants

TEST_F(EditorFile, IgnoredEntriesEmptyEditorDataAndAMissingFavouriteEntry)
{
    R7QIMemAPI* source = make();
    set(source, 50, 12, 5, 44);
    const QByteArray file = variants::write(source, {},
                                            [](variants::VariantWriter& w, unsigned int voiceSize)
                                            {
                                                w.extra(39, 0, 16); // a chunk the editor file does not have
                                                w.extra(33, 1, voiceSize); // a voice-mode voice other than 0
                                                w.dropFavorites();
                                            });

    R7QIMemAPI* target = make();
    (void)target->MAPI_setVoiceFavoritesFlag(0, 0, true);
    ASSERT_TRUE(target->setR7QEditorFileData(file));
    EXPECT_EQ(get(target, 50, 12, 5), 44);
    EXPECT_EQ(get(target, 220, 1, 0), 5); // empty editor data: the mode stays
    std::vector<char> favourites{'x'};
    (void)target->getFavoriteData(favourites);
    EXPECT_TRUE(favourites.empty());
    // The voice-mode snapshot stays as it was: 33's entry 1 went nowhere.
    EXPECT_FALSE(target->MAPI_isSavedParam());
}

TEST_F(EditorFile, ThePlugInStateIsThePreferencesThenTheFileAndAFailingPreferencesBlockKeepsTheDocument)
{
    R7QIMemAPI* source = make();
    StatePrefs prefs;
    (void)source->MAPI_associate(nullptr, &prefs, 0, nullptr);
    set(source, 50, 12, 5, 41);
    QByteArray state;
    {
        QDataStream out(&state, QIODevice::WriteOnly);
        ASSERT_EQ(source->MAPI_saveViaStream(out), 0);
    }
    QByteArray file;
    ASSERT_TRUE(source->getR7QEditorFileData(file));
    EXPECT_EQ(state.mid(4), file);

    R7QIMemAPI* target = make();
    StatePrefs targetPrefs;
    (void)target->MAPI_associate(nullptr, &targetPrefs, 0, nullptr);
    {
        targetPrefs.readFails = true;
        QDataStream in(state);
        EXPECT_EQ(target->MAPI_loadViaStream(in), static_cast<int>(0x80004005));
        EXPECT_NE(get(target, 50, 12, 5), 41);
    }
    targetPrefs.readFails = false;
    QDataStream in(state);
    EXPECT_EQ(target->MAPI_loadViaStream(in), 0);
    EXPECT_EQ(get(target, 50, 12, 5), 41);
    (void)source->MAPI_associate(nullptr, nullptr, 0, nullptr);
    (void)target->MAPI_associate(nullptr, nullptr, 0, nullptr);
}

TEST_F(EditorFile, SavingAsAnotherTypeFailsAndWritesNothing)
{
    R7QIMemAPI* api = make();
    for (int type : {1, 2})
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        EXPECT_EQ(api->editorObject()->DSL_saveViaStream(out, type), static_cast<int>(0x80000008));
        EXPECT_EQ(buffer.size(), 0);
    }
}

// In the standalone program only, a file handed to it is opened as an editor file or an all-data file by its
// extension in either case; any other is refused in words on standard error (the box is the seam's, off
// here), as is one that is not there.
TEST_F(EditorFile, PathLoadsAreForTheStandaloneProgramAndItsTwoKindsOfFileInEitherCase)
{
    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    editor->setShowDialogs(false);
    QString path = QStringLiteral("/x/missing.T5E");
    testing::internal::CaptureStderr();
    EXPECT_EQ(editor->loadEditorFileFromPath(path), static_cast<int>(0x80000008)); // host type 2
    EXPECT_EQ(editor->postLoadEditorFileFromPath(path), static_cast<int>(0x80000008));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "")
        << "outside the standalone program nothing is tried";
    ConsoleTest::RecordingConnection standalone;
    standalone.hostType = VSTHostType::kStandaloneHost;
    api->MAPI_setVSTConnectInterface(&standalone);
    const char* kNotOpened = "its name ends neither in .T5E (an editor file) nor in .T5A (an all-data file)";
    const char* kMissing = "the file does not exist";
    const std::pair<const char*, const char*> rows[] = {
        {"/x/missing.t5e", kMissing}, {"/x/missing.T5e", kMissing}, {"/x/missing.t5a", kMissing},
        {"/x/notes.txt", kNotOpened}, {"/x/multi.D7E", kNotOpened}, {"/x/song 0.5", kNotOpened},
    };
    for (const auto& [given, reason] : rows)
    {
        path = QString::fromLatin1(given);
        testing::internal::CaptureStderr();
        EXPECT_EQ(editor->loadEditorFileFromPath(path), static_cast<int>(0x80000008)) << given;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("!!! \"") + given + "\" was not opened: " + reason + ".\n")
            << given;
    }
    api->MAPI_setVSTConnectInterface(nullptr);
}

TEST_F(EditorFile, CloseConfirmAsksNothingWhileThePlugInStateIsUnedited)
{
    R7QIMemAPI* api = make();
    ASSERT_EQ(get(api, 219, 5, 0), 0);
    EXPECT_EQ(api->editorObject()->closeConfirm(), 0);
}

// --- the document commands with their dialogs -------------------------------------------------------------

namespace commands
{
constexpr int kFailure = static_cast<int>(0x80000008u);
constexpr int kCancelled = static_cast<int>(0x80000007u);

// The dialogs as the user would see them: each box's title and text, answered with a given button; the save
// dialog answers a given path.
class RecordingSeam : public NS_Utilities::DialogSeam
{
public:
    int execMessageBox(QMessageBox& box) override
    {
        boxes.push_back({box.windowTitle(), box.text()});
        return answer;
    }
    QString getSaveFileName(const QString&, const QString&, const QString&, QString*,
                            QFileDialog::Options) override
    {
        return savePath;
    }
    QString getOpenFileName(const QString&, const QString&, const QString&, QString* selected,
                            QFileDialog::Options) override
    {
        if (selected)
            *selected = QStringLiteral("Tarnlow A / Tarnlow B Editor Files (*.T5E)");
        return openPath;
    }
    std::vector<std::pair<QString, QString>> boxes;
    int answer = QMessageBox::Ok;
    QString savePath;
    QString openPath;
};

// The memory API with the multi number each load of an all-data file was asked for.
class SongRecordingMemAPI final : public R7QIMemAPI
{
public:
    SongRecordingMemAPI() : R7QIMemAPI(nullptr, J_GUID(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46), false) {}
    int MAPI_loadAllSongFile(QByteArray& file, int multi) override
    {
        loaded.push_back(multi);
        return R7QIMemAPI::MAPI_loadAllSongFile(file, multi);
    }
    std::vector<int> loaded;
};

int load(R7QQObject* editor, const QByteArray& bytes, int type)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    return editor->DSL_loadViaStream(in, type);
}

// Every voice the editor lists, the user voices among them, by content number with its name.
std::map<unsigned int, std::string> voiceNames(R7QIMemAPI* api)
{
    std::map<unsigned int, std::string> voices;
    api->MAPI_getR7QAssistant()->getVoiceList(voices);
    return voices;
}

QMap<unsigned int, QString> userMultis(R7QIMemAPI* api)
{
    QMap<unsigned int, QString> multis;
    (void)api->MAPI_getMultiList(multis);
    return multis;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An older sibling's multi-part editor file of the one length the converter takes: a voice container with
// every kind of voice chunk but no voice in them (an entry without data leaves its list), then the multi part
// data with part 1's volume (block 8, byte 13) at 99.
QByteArray multiPartEditorFile()
{
    StationTest::OlderFileBuilder older;
    older.modelCode = " 6C90";
    std::uint32_t link = 0;
    for (const char* kind : {"NVC", "DVC", "MXV", "PPT", "PST"})
        older.add(kind, {{"Empty", 0x10, {}, ++link, {}}});
    StationTest::Bytes bytes = older.build();
    bytes.resize(CR7QStorageAssistant::kD7EVoiceBytes, 0);
    bytes.resize(CMultiDataConverterD7ETOF5E::kFileLength, 0);
    bytes[CMultiDataConverterD7ETOF5E::kFileLength - 1614 + 365 + 13] = 99;
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// An all-data file of the project's own writer: the user voices and, when asked, the multis of the work.
QByteArray allDataFile(R7QIMemAPI* api, bool withMultis)
{
    R7QAssistant* product = api->MAPI_getR7QAssistant();
    std::vector<ContSrv::_ContentInfo> voices;
    std::vector<ContSrv::_ContentInfo> multis;
    (void)product->work()->getContentInfoList(ContSrv::ContType_Voice, voices);
    if (withMultis)
        (void)product->work()->getContentInfoList(ContSrv::ContType_MultiTemplate, multis);
    ContSrv::Data out;
    unsigned int result = 0;
    {
        ProjectFile file(&out, ContSrv::OpenMode_Write, product->stationServer(), 1, result);
        EXPECT_EQ(file.saveContentData(ContSrv::ContType_Voice, voices), ContSrv::ContRes_Success);
        if (withMultis)
        {
            EXPECT_EQ(file.saveContentData(ContSrv::ContType_MultiTemplate, multis),
                      ContSrv::ContRes_Success);
        }
        EXPECT_EQ(file.writeContainer(), ContSrv::ContRes_Success);
    }
    return QByteArray(reinterpret_cast<const char*>(out.payloadBytes()),
                      static_cast<qsizetype>(out.payloadSize()));
}
} // namespace commands

class Commands : public EditorFile
{
protected:
    void SetUp() override
    {
        EditorFile::SetUp();
        m_former = NS_Utilities::setDialogSeam(&seam);
    }
    void TearDown() override
    {
        NS_Utilities::setDialogSeam(m_former);
        EditorFile::TearDown();
    }
    commands::RecordingSeam seam;

private:
    NS_Utilities::DialogSeam* m_former = nullptr;
};

TEST_F(Commands, AMultiPartFileOfAnotherLengthChangesNothingAndOneOfItsLengthBringsItsVoicesAndMulti)
{
    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    // Voice mode, with a user voice of the editor's own.
    set(api, 220, 1, 0, 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(api->MAPI_isVoiceMode());
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser2, 4), 0);
    QByteArray own;
    ASSERT_EQ(api->MAPI_getBankVoiceParam(own, VoiceBank::kNormalUser2, 4), 0);
    ASSERT_FALSE(own.isEmpty());

    const QByteArray good = commands::multiPartEditorFile();
    // One byte short, and the other length a voice reader takes, which carries no multi part data here.
    for (const QByteArray& wrong : {good.left(good.size() - 1), good.left(524676)})
    {
        QByteArray before;
        ASSERT_TRUE(api->getR7QEditorFileData(before));
        EXPECT_EQ(commands::load(editor, wrong, 1), commands::kFailure) << wrong.size();
        QCoreApplication::processEvents();
        EXPECT_TRUE(api->MAPI_isVoiceMode()) << wrong.size();
        QByteArray slot;
        ASSERT_EQ(api->MAPI_getBankVoiceParam(slot, VoiceBank::kNormalUser2, 4), 0);
        EXPECT_EQ(slot, own) << wrong.size();
        QByteArray after;
        ASSERT_TRUE(api->getR7QEditorFileData(after));
        EXPECT_TRUE(after == before) << wrong.size() << ": first difference at "
                                     << firstDifference(after, before);
    }

    ASSERT_EQ(commands::load(editor, good, 1), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(api->MAPI_isVoiceMode());
    EXPECT_EQ(get(api, 220, 1, 0), 5);
    // kMultiPartParam8 (50) kVolume (12) of part 1.
    EXPECT_EQ(get(api, 50, 12, 0), 99);
    // The user voices are the file's: the editor's own is gone.
    QByteArray slot("kept");
    ASSERT_EQ(api->MAPI_getBankVoiceParam(slot, VoiceBank::kNormalUser2, 4), 0);
    EXPECT_TRUE(slot.isEmpty());
}

// File > Open of a multi-part file typed under the default filter, the editor files' (as the seam answers):
// its name makes it a multi-part file, and it is imported as one, not refused as no editor file.
TEST_F(Commands, AMultiPartFileTypedUnderTheEditorFilesFilterIsOpenedAsOne)
{
    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("older.D7E"));
    {
        QFile file(path);
        const QByteArray bytes = commands::multiPartEditorFile();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    seam.answer = QMessageBox::No;
    seam.openPath = path;
    EXPECT_EQ(editor->DSL_load(nullptr, 0), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(seam.boxes.empty());
    // kMultiPartParam8 (50) kVolume (12) of part 1, as the file holds it.
    EXPECT_EQ(get(api, 50, 12, 0), 99);
}

// A file of the multi part file's length whose voice part is not an older container is refused before the
// mode, the switches or the user voices change.
TEST_F(Commands, AMultiPartFileOfItsLengthWithoutAVoiceContainerChangesNothing)
{
    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    set(api, 220, 1, 0, 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(api->MAPI_isVoiceMode());
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser2, 4), 0);
    QByteArray own;
    ASSERT_EQ(api->MAPI_getBankVoiceParam(own, VoiceBank::kNormalUser2, 4), 0);
    QByteArray before;
    ASSERT_TRUE(api->getR7QEditorFileData(before));

    QByteArray noContainer = commands::multiPartEditorFile();
    noContainer.replace(0, 512, QByteArray(512, '\0'));
    EXPECT_EQ(commands::load(editor, noContainer, 1), commands::kFailure);
    QCoreApplication::processEvents();
    EXPECT_TRUE(api->MAPI_isVoiceMode());
    QByteArray slot;
    ASSERT_EQ(api->MAPI_getBankVoiceParam(slot, VoiceBank::kNormalUser2, 4), 0);
    EXPECT_EQ(slot, own);
    QByteArray after;
    ASSERT_TRUE(api->getR7QEditorFileData(after));
    EXPECT_TRUE(after == before) << "first difference at " << firstDifference(after, before);
}

TEST_F(Commands, AnAllDataFileWithoutMultisSaysSoAndAnswersOne)
{
    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    const QByteArray file = commands::allDataFile(api, false);
    bool asked = false;
    editor->setSongChooser(
        [&](const QStringList&, bool* chosen)
        {
            asked = true;
            *chosen = true;
            return QString();
        });
    const auto multis = commands::userMultis(api);
    EXPECT_EQ(commands::load(editor, file, 2), 1);
    EXPECT_FALSE(asked);
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].first, QStringLiteral("Multi data select"));
    EXPECT_EQ(seam.boxes[0].second, QStringLiteral("File open error.\nNo song data."));
    EXPECT_EQ(commands::userMultis(api), multis);
}

TEST_F(Commands, TheChosenItemsNumberNamesTheMultiOfTheAllDataFile)
{
    auto* api = new commands::SongRecordingMemAPI;
    R7QQObject* editor = api->editorObject();
    R7QAssistant* product = api->MAPI_getR7QAssistant();
    ASSERT_TRUE(product->copySong(0, 0));
    ASSERT_TRUE(product->copySong(0, 11));
    ASSERT_TRUE(product->setUserMultiContentName(0, "Zero"));
    ASSERT_TRUE(product->setUserMultiContentName(11, "Twelve"));
    const QByteArray file = commands::allDataFile(api, true);
    ASSERT_TRUE(product->setUserMultiContentName(0, "Mine"));
    set(api, 220, 1, 0, 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(api->MAPI_isVoiceMode());

    QStringList offered;
    QString choice;
    editor->setSongChooser(
        [&](const QStringList& items, bool* chosen)
        {
            offered = items;
            *chosen = true;
            return choice;
        });
    // Numbers outside 1 to 128, or none: refused before anything is loaded; the multis stay the user's.
    for (const char* bad : {"0 : Zero", "129 : x", "x : 5"})
    {
        choice = QString::fromLatin1(bad);
        EXPECT_EQ(commands::load(editor, file, 2), commands::kFailure) << bad;
    }
    EXPECT_TRUE(api->loaded.empty());
    EXPECT_TRUE(commands::userMultis(api).values().contains(QStringLiteral("Mine")));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("1 : Zero"), QStringLiteral("12 : Twelve")}));

    // "12 : ..." is the file's multi 11; the editor is in multi mode for it.
    choice = QStringLiteral("12 : Twelve");
    EXPECT_EQ(commands::load(editor, file, 2), 0);
    EXPECT_EQ(api->loaded, std::vector<int>{11});
    QCoreApplication::processEvents();
    EXPECT_FALSE(api->MAPI_isVoiceMode());
    // The file's multis replaced the user's.
    EXPECT_FALSE(commands::userMultis(api).values().contains(QStringLiteral("Mine")));

    // Cancelled in the dialog: 1, nothing loaded.
    editor->setSongChooser(
        [](const QStringList&, bool* chosen)
        {
            *chosen = false;
            return QString();
        });
    EXPECT_EQ(commands::load(editor, file, 2), 1);
    EXPECT_EQ(api->loaded.size(), 1u);
    api->Release();
}

TEST_F(Commands, AFailedSaveLeavesTheOldFileAsItWas)
{
    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("song.T5E"));
    const QByteArray old("the old document, byte for byte");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old), old.size());
    }
    editor->DSL_updateDocumentStatus(path);

    // The content server cancels the build of the editor file (its request 1).
    ContSrv::RequestQueue& requests = api->MAPI_getR7QAssistant()->stationServer()->getRequestQueue();
    requests.addRunning(1);
    ASSERT_TRUE(requests.markCancel(1));
    EXPECT_EQ(editor->DSL_save(nullptr, 0), commands::kFailure);
    requests.endRequest(1);
    EXPECT_EQ(commands::fileBytes(path), old);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("song.T5E")});
    EXPECT_TRUE(editor->DSL_documentDirty());
    ASSERT_EQ(seam.boxes.size(), 1u);

    // Not cancelled: the file is the editor file.
    editor->DSL_updateDocumentStatus(path);
    ASSERT_EQ(editor->DSL_save(nullptr, 0), 0);
    QByteArray file;
    ASSERT_TRUE(api->getR7QEditorFileData(file));
    EXPECT_EQ(commands::fileBytes(path), file);
}

TEST_F(Commands, ANewDocumentStartsFromTheTemplatesUnlessTheUserKeepsTheChangedOne)
{
    R7QIMemAPI* fresh = make();
    const int templateVolume = get(fresh, 50, 12, 5);
    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    ConsoleTest::RecordingConnection standalone;
    standalone.hostType = VSTHostType::kStandaloneHost;
    api->MAPI_setVSTConnectInterface(&standalone);
    QStringList titles;
    QObject::connect(editor, &R7QQObject::setWindowTitleWithFileName,
                     [&](const QString& name) { titles.append(name); });
    set(api, 50, 12, 5, templateVolume == 17 ? 18 : 17);
    editor->setFreshDocument(false);

    // A changed document and Cancel: nothing happens.
    editor->dirty = true;
    seam.answer = QMessageBox::Cancel;
    EXPECT_EQ(editor->DSL_newSession(), commands::kCancelled);
    EXPECT_NE(get(api, 50, 12, 5), templateVolume);
    EXPECT_FALSE(editor->freshDocument());
    EXPECT_TRUE(titles.isEmpty());

    // No: the changes go, the editor data start from the templates. (The answer is the sync dialog's, which
    // has no window to open here.)
    seam.answer = QMessageBox::No;
    (void)editor->DSL_newSession();
    EXPECT_EQ(get(api, 50, 12, 5), templateVolume);
    EXPECT_TRUE(editor->freshDocument());
    EXPECT_FALSE(editor->DSL_documentDirty());
    EXPECT_EQ(titles, QStringList{QString()});
    api->MAPI_setVSTConnectInterface(nullptr);
}

TEST_F(EditorFile, UserVoicesGoIntoTheFileAndComeBackByteForByte)
{
    R7QIMemAPI* source = make();
    ASSERT_EQ(source->MAPI_storeVoice(VoiceBank::kNormalUser1, 0), 0);
    QByteArray voice;
    ASSERT_EQ(source->MAPI_getBankVoiceParam(voice, VoiceBank::kNormalUser1, 0), 0);
    ASSERT_EQ(source->MAPI_setBankVoiceParam("Copied", voice, VoiceBank::kNormalUser3, 127), 0);
    QByteArray file;
    ASSERT_TRUE(source->getR7QEditorFileData(file));
    // Type 4 holds the user voices by content number: MSB 63, LSB 8 (user bank 1) program 0 and LSB 10 (user
    // bank 3) program 127 among them.
    {
        auto data = record(file);
        unsigned int result = 0;
        ProjectFile parsed(data.get(), ContSrv::OpenMode_Read, nullptr, 1, result);
        ASSERT_EQ(result, ContSrv::ContRes_Success);
        std::set<unsigned int> numbers;
        for (const auto& entry : parsed.getCatalogue().at(ContSrv::ContType_Voice).entries)
            numbers.insert(entry.number);
        EXPECT_EQ(numbers.count(0x3F0800u), 1u);
        EXPECT_EQ(numbers.count(0x3F0A7Fu), 1u);
    }

    // The target has a voice of its own in a slot: after the read the slot holds what the source's held.
    R7QIMemAPI* target = make();
    set(target, 62, 5, 0, get(target, 62, 5, 0) > 0 ? get(target, 62, 5, 0) - 1 : 1);
    ASSERT_EQ(target->MAPI_storeVoice(VoiceBank::kNormalUser2, 9), 0);
    QByteArray own;
    ASSERT_EQ(target->MAPI_getBankVoiceParam(own, VoiceBank::kNormalUser2, 9), 0);
    QByteArray sourceSlot;
    ASSERT_EQ(source->MAPI_getBankVoiceParam(sourceSlot, VoiceBank::kNormalUser2, 9), 0);
    ASSERT_NE(own, sourceSlot);
    ASSERT_TRUE(target->setR7QEditorFileData(file));
    EXPECT_EQ(commands::voiceNames(target), commands::voiceNames(source));
    using Slot = std::pair<VoiceBank::Bank, int>;
    for (const auto& [bank, number] : {Slot{VoiceBank::kNormalUser1, 0}, Slot{VoiceBank::kNormalUser3, 127}})
    {
        QByteArray back;
        ASSERT_EQ(target->MAPI_getBankVoiceParam(back, bank, number), 0);
        EXPECT_TRUE(back == voice) << bank << "/" << number << ": " << firstDifference(back, voice);
    }
    QByteArray slot;
    ASSERT_EQ(target->MAPI_getBankVoiceParam(slot, VoiceBank::kNormalUser2, 9), 0);
    EXPECT_EQ(slot, sourceSlot);
    QString name;
    ASSERT_EQ(target->MAPI_getVoiceName(VoiceBank::kNormalUser3, 127, &name), 0);
    EXPECT_EQ(name.trimmed(), QStringLiteral("Copied"));

    // Written again, read into a third, written again: the same bytes.
    QByteArray again;
    ASSERT_TRUE(target->getR7QEditorFileData(again));
    R7QIMemAPI* third = make();
    ASSERT_TRUE(third->setR7QEditorFileData(again));
    QByteArray onceMore;
    ASSERT_TRUE(third->getR7QEditorFileData(onceMore));
    EXPECT_TRUE(onceMore == again) << firstDifference(onceMore, again);
}

TEST_F(EditorFile, AMultiModeFileReadInVoiceModeFillsTheVoiceModeAndGoesBackToMultiMode)
{
    // The source was in voice mode with an attack time of its own, then went to multi mode: its file holds
    // the voice-mode snapshot in 31 to 33 and the live multi in 25 to 27.
    R7QIMemAPI* source = make();
    ASSERT_TRUE(source->changeMode(::Mode::kVoice));
    const int attack = get(source, 62, 5, 0) > 0 ? get(source, 62, 5, 0) - 1 : 1;
    set(source, 62, 5, 0, attack);
    ASSERT_TRUE(source->changeMode(::Mode::kMulti));
    set(source, 50, 12, 5, 33);
    ASSERT_FALSE(source->MAPI_isVoiceMode());
    QByteArray file;
    ASSERT_TRUE(source->getR7QEditorFileData(file));

    R7QIMemAPI* target = make();
    set(target, 220, 1, 0, 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(target->MAPI_isVoiceMode());
    ASSERT_NE(get(target, 62, 5, 0), attack);
    ASSERT_TRUE(target->setR7QEditorFileData(file));
    QCoreApplication::processEvents();
    // The file's mode byte: multi mode, with the file's multi live.
    EXPECT_FALSE(target->MAPI_isVoiceMode());
    EXPECT_EQ(get(target, 220, 1, 0), 5);
    EXPECT_EQ(get(target, 50, 12, 5), 33);
    // The voice mode left behind holds the file's voice-mode voice.
    ASSERT_TRUE(target->changeMode(::Mode::kVoice));
    EXPECT_EQ(get(target, 62, 5, 0), attack);
}

// --- documents that follow one another, and files refused over an edited document -----------------------

namespace refused
{

int open(R7QQObject* editor, const QByteArray& bytes)
{
    const int result = commands::load(editor, bytes, 0);
    QCoreApplication::processEvents();
    return result;
}

// A model type's entries in an editor file.
std::size_t entries(const QByteArray& file, unsigned int type)
{
    auto data = record(file);
    unsigned int result = 0;
    ProjectFile parsed(data.get(), ContSrv::OpenMode_Read, nullptr, 1, result);
    EXPECT_EQ(result, ContSrv::ContRes_Success);
    const auto found = parsed.getCatalogue().find(static_cast<ContSrv::_ContType>(type));
    return found == parsed.getCatalogue().end() ? 0 : found->second.entries.size();
}

// Where the data item of a model type's first entry begins.
unsigned int dataItem(const QByteArray& file, unsigned int type)
{
    auto data = record(file);
    unsigned int result = 0;
    ProjectFile parsed(data.get(), ContSrv::OpenMode_Read, nullptr, 1, result);
    return parsed.getCatalogue().at(static_cast<ContSrv::_ContType>(type)).entries.at(0).dataOffset;
}

std::uint32_t bigEndian32(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t value = 0;
    for (qsizetype i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The file with the first entry of a type claiming `extra` bytes more than its data item holds: the record
// in the entry chunk says so, the data item (tag, size, bytes) stays as it was.
QByteArray claimingMore(const QByteArray& file, unsigned int type, std::uint32_t extra)
{
    auto data = record(file);
    unsigned int result = 0;
    ProjectFile parsed(data.get(), ContSrv::OpenMode_Read, nullptr, 1, result);
    EXPECT_EQ(result, ContSrv::ContRes_Success);
    // The chunk's tag, size and entry count; the entry's tag, size and two 16-bit ids; then its data size.
    const qsizetype at =
        parsed.getCatalogue().at(static_cast<ContSrv::_ContType>(type)).entryChunkOffset + 12 + 8 + 4;
    const std::uint32_t claimed = bigEndian32(file, at) + extra;
    QByteArray bytes = file;
    for (qsizetype i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(claimed >> (24 - 8 * i));
    return bytes;
}

QByteArray noise(int size, unsigned int seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// All that makes the open document what it is for the user.
struct Document
{
    QByteArray data;
    QString name;
    bool dirty = false;
    bool saved = false;
    std::vector<int> editFlags;
    int undoDepth = 0;
    bool operator==(const Document&) const = default;
};

Document documentOf(R7QIMemAPI* api)
{
    Document document;
    EXPECT_TRUE(api->getR7QEditorFileData(document.data));
    R7QQObject* editor = api->editorObject();
    document.name = editor->DSL_documentName();
    document.dirty = editor->dirty;
    document.saved = editor->saved;
    for (short flag : {1, 2, 3, 5})
        document.editFlags.push_back(api->MAPI_getIndParam(219, flag, 0, false, nullptr));
    for (short part = 0; part < 16; ++part)
        document.editFlags.push_back(api->MAPI_getIndParam(219, 4, part, false, nullptr));
    document.undoDepth = api->undoDepth(true);
    return document;
}

QBuffer* undoRecord(short element, short param, short channel, int value)
{
    auto* buffer = new QBuffer;
    buffer->open(QIODevice::WriteOnly);
    {
        QDataStream stream(buffer);
        TParamInfo info;
        info.element = element;
        info.param = param;
        info.channel = channel;
        info.value = value;
        info.variant = value;
        TParamInfoWriter(info, &stream);
    }
    buffer->close();
    return buffer;
}

// File > Open of this path through the dialogs of `seam`, the question before it answered No: it fails, its
// box says it was not opened for these words, and the open document is still `before`.
void expectOpenRefused(commands::RecordingSeam& seam, R7QIMemAPI* api, const QString& path,
                       const QString& why, const Document& before)
{
    seam.answer = QMessageBox::No;
    seam.openPath = path;
    EXPECT_EQ(api->editorObject()->DSL_load(nullptr, 0), commands::kFailure);
    QCoreApplication::processEvents();
    ASSERT_FALSE(seam.boxes.empty());
    EXPECT_EQ(seam.boxes.back().second,
              QStringLiteral("\"%1\" was not opened: %2.\n\nThe open document is unchanged.").arg(path, why));
    EXPECT_TRUE(documentOf(api) == before);
}

} // namespace refused

TEST_F(EditorFile, AMultiModeDocumentOpenedAfterAVoiceModeOneHoldsNothingOfIt)
{
    // A multi-mode document that never was in voice mode, and a voice-mode document with an edited voice.
    R7QIMemAPI* multiSource = make();
    QByteArray multiDocument;
    ASSERT_TRUE(multiSource->getR7QEditorFileData(multiDocument));
    ASSERT_EQ(refused::entries(multiDocument, 33), 0u);
    R7QIMemAPI* voiceSource = make();
    set(voiceSource, 220, 1, 0, 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(voiceSource->MAPI_isVoiceMode());
    set(voiceSource, 67, 7, 0, 11); // element 1's pan
    set(voiceSource, 50, 12, 0, 3); // part 1's volume, of the voice mode's multi
    QByteArray voiceDocument;
    ASSERT_TRUE(voiceSource->getR7QEditorFileData(voiceDocument));

    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    ASSERT_EQ(refused::open(editor, voiceDocument), 0);
    ASSERT_TRUE(api->MAPI_isVoiceMode());
    ASSERT_EQ(refused::open(editor, multiDocument), 0);
    EXPECT_FALSE(api->MAPI_isVoiceMode());
    QByteArray saved;
    ASSERT_TRUE(api->getR7QEditorFileData(saved));
    // Nothing of the voice-mode document is kept for the voice mode: the file is the multi-mode one.
    for (unsigned int type : {31u, 32u, 33u})
        EXPECT_EQ(refused::entries(saved, type), 0u) << type;
    EXPECT_TRUE(saved == multiDocument) << "first difference at " << firstDifference(saved, multiDocument);
    // And the voice mode the user switches to starts afresh.
    set(api, 220, 1, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_NE(get(api, 67, 7, 0), 11);
}

struct BrokenFile
{
    const char* name;
    std::function<QByteArray(const QByteArray& good)> bytes; // null: no file
    std::function<QString(const QByteArray& good)> reason;
};

// A row whose file has the first entry of a type claiming 2,048 bytes more than its data holds.
BrokenFile claimingMoreRow(const char* name, unsigned int type)
{
    return BrokenFile{
        name, [type](const QByteArray& good) { return refused::claimingMore(good, type, 2048); },
        [type](const QByteArray& good)
        { return QStringLiteral("the file is damaged at byte %1").arg(refused::dataItem(good, type)); }};
}

class BrokenFiles : public Commands, public testing::WithParamInterface<BrokenFile>
{
};

TEST_P(BrokenFiles, LeaveTheEditedDocumentAsItWasAndNameTheFileAndTheReasonInOneBox)
{
    const BrokenFile& row = GetParam();
    R7QIMemAPI* source = make();
    QByteArray good;
    ASSERT_TRUE(source->getR7QEditorFileData(good));

    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    ConsoleTest::RecordingConnection standalone;
    standalone.hostType = VSTHostType::kStandaloneHost;
    api->MAPI_setVSTConnectInterface(&standalone);
    QTemporaryDir folder;
    // The open document has a file of its own, edits with their undo steps and changed voice-mode data.
    QString mine = folder.filePath(QStringLiteral("mine.T5E"));
    editor->DSL_updateDocumentStatus(mine);
    // From here on the window keeps the open document's title.
    QStringList titles;
    QObject::connect(editor, &R7QQObject::setWindowTitleWithFileName,
                     [&](const QString& name) { titles.append(name); });
    set(api, 50, 12, 5, 21);
    set(api, 1, 19, 0, 9);
    set(api, 219, 1, 0, 1);
    set(api, 219, 5, 0, 1);
    set(api, 219, 4, 5, 1);
    editor->dirty = true;
    ASSERT_EQ(api->MAPI_pushUndoObject(refused::undoRecord(50, 12, 5, 20)), 0);
    ASSERT_EQ(api->MAPI_pushUndoObject(refused::undoRecord(50, 12, 5, 21)), 0);
    const refused::Document before = refused::documentOf(api);
    ASSERT_EQ(before.undoDepth, 2);

    const QString path = folder.filePath(QStringLiteral("broken.T5E"));
    if (row.bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = row.bytes(good);
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const QString box = QStringLiteral("\"%1\" was not opened: %2.\n\nThe open document is unchanged.")
                            .arg(path, row.reason(good));

    // File > Open, with No to the question about the changes; then the file handed to the standalone program.
    seam.answer = QMessageBox::No;
    seam.openPath = path;
    // Each refusal is said once on standard error too, in the box's words.
    const std::string line =
        "!!! " + QStringLiteral("\"%1\" was not opened: %2.").arg(path, row.reason(good)).toStdString() +
        "\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(editor->DSL_load(nullptr, 0), commands::kFailure);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find("!!! "), said.rfind("!!! ")) << said;
    EXPECT_TRUE(refused::documentOf(api) == before);
    ASSERT_EQ(seam.boxes.size(), 2u);
    EXPECT_EQ(seam.boxes[1].first, QStringLiteral("Tarnlow A / Tarnlow B Editor"));
    EXPECT_EQ(seam.boxes[1].second, box);

    seam.boxes.clear();
    QString handed = path;
    testing::internal::CaptureStderr();
    EXPECT_EQ(editor->loadEditorFileFromPath(handed), commands::kFailure);
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find("!!! "), said.rfind("!!! ")) << said;
    EXPECT_TRUE(refused::documentOf(api) == before);
    ASSERT_EQ(seam.boxes.size(), 2u);
    EXPECT_EQ(seam.boxes[1].first, QStringLiteral("Tarnlow A / Tarnlow B Editor"));
    EXPECT_EQ(seam.boxes[1].second, box);
    EXPECT_TRUE(titles.isEmpty());
    api->MAPI_setVSTConnectInterface(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BrokenFiles,
    testing::Values(
        BrokenFile{"Missing", nullptr,
                   [](const QByteArray&) { return QStringLiteral("the file does not exist"); }},
        BrokenFile{"Empty", [](const QByteArray&) { return QByteArray(); },
                   [](const QByteArray&) { return QStringLiteral("the file is empty"); }},
        BrokenFile{"RandomBytes", [](const QByteArray&) { return refused::noise(4096, 7); },
                   [](const QByteArray&)
                   { return QStringLiteral("it is not a Tarnlow A / Tarnlow B editor file"); }},
        BrokenFile{"HalfASavedFile", [](const QByteArray& good) { return good.left(good.size() / 2); },
                   [](const QByteArray& good)
                   {
                       return QStringLiteral(
                                  "the file is cut short: it ends after %1 bytes, before its contents do")
                           .arg(good.size() / 2);
                   }},
        // The header (magic, version, catalogue size: 64 bytes) of a saved file, then noise where its
        // catalogue should be.
        BrokenFile{"AValidHeaderWithGarbageAfterIt",
                   [](const QByteArray& good) { return good.left(64) + refused::noise(200000, 11); },
                   [](const QByteArray&) { return QStringLiteral("the file is damaged at byte 64"); }},
        BrokenFile{
            "DamagedInTheMiddle",
            [](const QByteArray& good)
            {
                // The "Data" tag of the system model's image.
                QByteArray bytes = good;
                bytes[refused::dataItem(good, 28) + 1] = 'x';
                return bytes;
            },
            [](const QByteArray& good)
            { return QStringLiteral("the file is damaged at byte %1").arg(refused::dataItem(good, 28)); }},
        // Each kind of entry the load reads claiming more bytes than its data holds (the user voice
        // first: the check made before anything changes once left it out).
        claimingMoreRow("AUserVoiceClaimingMoreThanItHolds", 4),
        claimingMoreRow("TheEditorDataClaimingMoreThanItHolds", 29),
        claimingMoreRow("TheFavouritesClaimingMoreThanTheyHold", 40),
        claimingMoreRow("AVoiceModelClaimingMoreThanItHolds", 27),
        BrokenFile{"OfANewerVersion",
                   [](const QByteArray& good)
                   {
                       QByteArray bytes = good;
                       bytes.replace(16, 5, "4.0.0");
                       return bytes;
                   },
                   [](const QByteArray&)
                   {
                       return QStringLiteral(
                           "it was saved by a newer version of the editor (file format 4.0.0; "
                           "this version reads files up to 3.0.0)");
                   }}),
    [](const testing::TestParamInfo<BrokenFile>& info) { return info.param.name; });

namespace claims
{

// What a refused load must leave as it was beyond the document: the preferences (the device number and the
// ports among them), the device number in use and the online state.
struct Surroundings
{
    QMap<int, QVariant> preferences;
    int deviceNumber = 0;
    int online = 0;
    bool operator==(const Surroundings&) const = default;
};

// A memory API with a document of its own: an edit, edit marks, a device number of 16, ports in its
// preferences, and online.
class Target
{
public:
    explicit Target(R7QIMemAPI* api) : m_api(api)
    {
        prefs.values = {{0, 16},
                        {570, QStringLiteral("{00000000-0000-0000-0000-000000000570}")},
                        {572, QStringLiteral("Synth Port1")},
                        {558, QStringLiteral("Synth Port2")}};
        (void)api->MAPI_associate(nullptr, &prefs, 0, nullptr);
        struct Edit
        {
            short element, param, channel;
            int value;
        };
        // The device number, an edit, the edit marks (global, the plug-in's, part 6's voice) and online.
        const Edit edits[] = {{1, 19, 0, 16}, {50, 12, 5, 21}, {219, 1, 0, 1},
                              {219, 5, 0, 1}, {219, 4, 5, 1},  {220, 4, 0, 2}};
        for (const Edit& edit : edits)
            (void)api->MAPI_setIndParam(edit.element, edit.param, edit.channel, edit.value, 0xFFFFFFFFu,
                                        IMemAPI::ePostUpdate);
        QCoreApplication::processEvents();
    }
    ~Target() { (void)m_api->MAPI_associate(nullptr, nullptr, 0, nullptr); }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    Surroundings surroundings() const
    {
        return {prefs.values, m_api->MAPI_getIndParam(1, 19, 0, false, nullptr),
                m_api->MAPI_getIndParam(220, 4, 0, false, nullptr)};
    }
    // A saved state in the form the server hands to the component: the preferences block (device number 0,
    // other ports), then the document.
    static QByteArray state(const QByteArray& document)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(kStateVersion);
        out.setByteOrder(QDataStream::BigEndian);
        (void)MemAPI::writePreferencesBlock(
            out, {{0, 0}, {570, QStringLiteral("{00000000-0000-0000-0000-0000000000ff}")}});
        out.writeRawData(document.constData(), static_cast<int>(document.size()));
        return bytes;
    }
    int load(QIODevice& device) const
    {
        QDataStream in(&device);
        in.setVersion(kStateVersion);
        in.setByteOrder(QDataStream::BigEndian);
        return m_api->MAPI_loadViaStream(in);
    }
    int load(const QByteArray& state) const
    {
        QBuffer buffer;
        buffer.setData(state);
        buffer.open(QIODevice::ReadOnly);
        return load(buffer);
    }

    static constexpr int kStateVersion = 7; // the component's state stream
    StatePrefs prefs;

private:
    R7QIMemAPI* m_api;
};

// A device over a file that counts the bytes read from it.
class CountingDevice : public QIODevice
{
public:
    explicit CountingDevice(const QString& path) : m_file(path) {}
    bool open(OpenMode mode) override { return m_file.open(mode) && QIODevice::open(mode); }
    bool isSequential() const override { return m_file.isSequential(); }
    qint64 size() const override { return m_file.size(); }
    qint64 read = 0;

protected:
    qint64 readData(char* data, qint64 most) override
    {
        const qint64 got = m_file.read(data, most);
        read += std::max<qint64>(got, 0);
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile m_file;
};

} // namespace claims

// Through the load a host's saved state takes (the server's setLoadData hands it on): a state whose document
// has an entry of any kind claiming more bytes than it holds is refused whole, and changes nothing.
TEST_F(EditorFile, AStateWithAnEntryClaimingMoreThanItHoldsIsRefusedAndChangesNothing)
{
    R7QIMemAPI* source = make();
    ASSERT_EQ(source->MAPI_storeVoice(VoiceBank::kNormalUser1, 0), 0);
    QByteArray good;
    ASSERT_TRUE(source->getR7QEditorFileData(good));

    R7QIMemAPI* api = make();
    claims::Target target(api);
    const refused::Document before = refused::documentOf(api);
    const claims::Surroundings around = target.surroundings();
    ASSERT_EQ(around.deviceNumber, 16);
    ASSERT_EQ(around.online, 2);
    struct Claim
    {
        const char* kind;
        unsigned int type;
    };
    const Claim rows[] = {{"user voice", 4},    {"multi", 25},       {"voice model", 27},
                          {"system model", 28}, {"editor data", 29}, {"favourites", 40}};
    for (const Claim& row : rows)
    {
        const QByteArray document = refused::claimingMore(good, row.type, 2048);
        EXPECT_EQ(target.load(claims::Target::state(document)), commands::kFailure) << row.kind;
        QCoreApplication::processEvents();
        EXPECT_EQ(api->stateLoadFailure(),
                  QStringLiteral("its document is refused: the file is damaged at byte %1")
                      .arg(refused::dataItem(good, row.type)))
            << row.kind;
        EXPECT_TRUE(refused::documentOf(api) == before) << row.kind;
        EXPECT_TRUE(target.surroundings() == around) << row.kind;
    }
    // The sound document in the same state is taken, with its preferences.
    EXPECT_EQ(target.load(claims::Target::state(good)), 0);
    EXPECT_EQ(target.prefs.values.value(0).toInt(), 0);
}

namespace claims
{
// A memory API whose look at a saved state stops after the preferences, so that a document the load finds
// wrong is found only after the preferences were taken.
class PreferencesOnlyCheck final : public R7QIMemAPI
{
public:
    PreferencesOnlyCheck() : R7QIMemAPI(nullptr, J_GUID(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46), false) {}
    QString checkSavedState(const QByteArray& state, int version, QDataStream::ByteOrder order,
                            qsizetype* documentStart) override
    {
        QDataStream in(state);
        in.setVersion(version);
        in.setByteOrder(order);
        QMap<int, QVariant> preferences;
        if (!MemAPI::readPreferencesBlock(in, preferences))
            return QStringLiteral("its preferences are refused");
        if (documentStart)
            *documentStart = static_cast<qsizetype>(in.device()->pos());
        return QString();
    }
};
} // namespace claims

// Should the document of a state still fail after its preferences were taken, the preferences, the ports
// and the device number they set go back to what they were, with the document.
TEST_F(EditorFile, AStateWhoseDocumentFailsAfterItsPreferencesWereTakenPutsThemBack)
{
    R7QIMemAPI* source = make();
    QByteArray good;
    ASSERT_TRUE(source->getR7QEditorFileData(good));
    auto* api = new claims::PreferencesOnlyCheck;
    {
        claims::Target target(api);
        const refused::Document before = refused::documentOf(api);
        const claims::Surroundings around = target.surroundings();
        EXPECT_EQ(target.load(claims::Target::state(refused::claimingMore(good, 4, 2048))),
                  commands::kFailure);
        QCoreApplication::processEvents();
        EXPECT_TRUE(refused::documentOf(api) == before);
        EXPECT_TRUE(target.surroundings() == around);
        EXPECT_EQ(target.surroundings().deviceNumber, 16);
    }
    api->Release();
}

// The server's own saved state with one byte changed, so that a user-voice entry claims 2,048 bytes more
// than it holds: refused through the state's load and, its document alone, through File > Open, before
// the editor goes offline or anything else changes.
TEST_F(EditorFile, TheServersStateWithAUserVoiceClaimingMoreIsRefusedBeforeAnythingChanges)
{
    QFile fixture(QStringLiteral(TARNLOW_CONSOLE_TEST_DATA "/server-state-user-voice-overrun.bin"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly)) << fixture.fileName().toStdString();
    // The state's length field, then its payload: the preferences block and the document.
    const QByteArray payload = fixture.readAll().mid(4);
    const qsizetype documentStart = payload.indexOf(QByteArray(ProjectFile::Magic));
    ASSERT_GT(documentStart, 0);

    R7QIMemAPI* api = make();
    claims::Target target(api);
    const refused::Document before = refused::documentOf(api);
    const claims::Surroundings around = target.surroundings();

    const QString why = api->checkSavedState(payload, claims::Target::kStateVersion, QDataStream::BigEndian);
    EXPECT_TRUE(why.startsWith(QStringLiteral("its document is refused: the file is damaged at byte ")))
        << why.toStdString();
    EXPECT_EQ(target.load(payload), commands::kFailure);
    QCoreApplication::processEvents();
    EXPECT_TRUE(refused::documentOf(api) == before);
    EXPECT_TRUE(target.surroundings() == around);

    EXPECT_EQ(commands::load(api->editorObject(), payload.mid(documentStart), 0), commands::kFailure);
    QCoreApplication::processEvents();
    EXPECT_TRUE(api->editorObject()->DSL_loadFailureReason().startsWith(
        QStringLiteral("the file is damaged at byte ")));
    EXPECT_TRUE(refused::documentOf(api) == before);
    EXPECT_TRUE(target.surroundings() == around);
}

// A document larger than any editor file (32 MiB: a saved state carries at most 16 MiB, and a margin) is
// refused with its size in words (3.0 GB, 32 MB) and not a byte of it read; a device without a size
// (/dev/zero) is read no further than the bound. The same for a saved state.
TEST_F(Commands, AFileLargerThanAnyEditorFileIsRefusedUnreadAndADeviceNoFurtherThanTheBound)
{
    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    claims::Target target(api);
    const refused::Document before = refused::documentOf(api);
    const claims::Surroundings around = target.surroundings();

    QTemporaryDir folder;
    const QString huge = folder.filePath(QStringLiteral("huge.T5E"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(3) << 30)); // sparse: no room on the disk is taken
    }
    const QString sizeReason =
        QStringLiteral("the file is 3.0 GB long, more than any editor file (at most 32 MB)");
    {
        claims::CountingDevice device(huge);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        QDataStream in(&device);
        EXPECT_EQ(editor->DSL_loadViaStream(in, 0), commands::kFailure);
        EXPECT_EQ(device.read, 0);
        EXPECT_EQ(editor->DSL_loadFailureReason(), sizeReason);
    }
    {
        claims::CountingDevice device(huge);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.load(device), commands::kFailure);
        EXPECT_EQ(device.read, 0);
        EXPECT_EQ(
            api->stateLoadFailure(),
            QStringLiteral("the file is 3.0 GB long, more than any saved editor state (at most 32 MB)"));
    }
    // File > Open shows the reason in its box.
    seam.openPath = huge;
    seam.answer = QMessageBox::No;
    EXPECT_EQ(editor->DSL_load(nullptr, 0), commands::kFailure);
    ASSERT_FALSE(seam.boxes.empty());
    EXPECT_EQ(seam.boxes.back().second,
              QStringLiteral("\"%1\" was not opened: %2.\n\nThe open document is unchanged.")
                  .arg(huge, sizeReason));

    // The other types have bounds of their own: the multi-part file its one length, the all-data file the
    // instrument's wave memory (1 GiB) and 64 MiB.
    struct Other
    {
        int type;
        qint64 size;
        const char* reason;
    };
    const Other others[] = {
        {1, 524751,
         "the file is 524751 bytes long, more than any multi-part editor file (at most 524750 bytes)"},
        {2, 1140850689,
         "the file is 1140850689 bytes long, more than any all-data file (at most 1140850688 bytes)"}};
    for (const Other& other : others)
    {
        const QString path = folder.filePath(QStringLiteral("other%1").arg(other.type));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(other.size));
        }
        claims::CountingDevice device(path);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        QDataStream in(&device);
        EXPECT_EQ(editor->DSL_loadViaStream(in, other.type), commands::kFailure) << other.type;
        EXPECT_EQ(device.read, 0) << other.type;
        EXPECT_EQ(editor->DSL_loadFailureReason(), QString::fromLatin1(other.reason));
    }

    for (const bool state : {false, true})
    {
        claims::CountingDevice device(QStringLiteral("/dev/zero"));
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        ASSERT_TRUE(device.isSequential());
        QDataStream in(&device);
        EXPECT_EQ(state ? target.load(device) : editor->DSL_loadViaStream(in, 0), commands::kFailure);
        EXPECT_LE(device.read, (qint64(32) << 20) + (qint64(128) << 10)) << state;
        EXPECT_GT(device.read, qint64(32) << 20) << state;
        const QString reason = state ? api->stateLoadFailure() : editor->DSL_loadFailureReason();
        EXPECT_EQ(reason,
                  QStringLiteral("it goes on past 32 MB, more than any %1")
                      .arg(state ? QStringLiteral("saved editor state") : QStringLiteral("editor file")));
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(refused::documentOf(api) == before);
    EXPECT_TRUE(target.surroundings() == around);
}

namespace snapshot
{
// A fixture of tests/data whole.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(TARNLOW_CONSOLE_TEST_DATA "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The server's saved states taken in voice mode, each with three bytes changed: the mode byte makes the
// document a multi-mode one that keeps a voice-mode snapshot, the snapshot's voice entry is numbered 1, and
// that entry's data item is tagged "Dxta". The second is of a document whose part 3 voice was edited. Both
// have the same preferences; the damaged item is at the same place in the document.
struct DamagedSnapshot
{
    const char* file;
    int itemAt;
};
const DamagedSnapshot kDamagedSnapshots[] = {{"server-state-voice-snapshot-damaged.bin", 225810},
                                             {"server-state-voice-snapshot-damaged-edited.bin", 227492}};

// A memory API whose look at a document passes any document that parses as a multi-mode one, as the look
// did when it skipped a snapshot's entries numbered other than 0: such a document fails part way.
class SkippingCheck final : public R7QIMemAPI
{
public:
    SkippingCheck() : R7QIMemAPI(nullptr, J_GUID(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46), false) {}
    EditorFileVerdict inspectEditorFile(const QByteArray& file) override
    {
        EditorFileVerdict verdict = R7QIMemAPI::inspectEditorFile(file);
        if (verdict.kind == EditorFileVerdict::kDamaged)
        {
            verdict = EditorFileVerdict();
            verdict.mode = 5;
        }
        return verdict;
    }
};
} // namespace snapshot

// Through the state's load (what the server's setLoadData runs) and, their documents alone, through File >
// Open: refused before anything is applied, since the look reads every entry the load reads, the snapshot's
// entries of any number included. The device number "all", the preferences with the ports, the edit marks
// (part 3's voice unmarked) and the user voice the editor holds stay.
TEST_F(Commands, AMultiModeDocumentWhoseVoiceModeSnapshotEntryIsDamagedIsRefusedBeforeAnythingChanges)
{
    R7QIMemAPI* api = make();
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser1, 0), 0);
    claims::Target target(api);
    const refused::Document before = refused::documentOf(api);
    const claims::Surroundings around = target.surroundings();
    ASSERT_EQ(around.deviceNumber, 16);
    ASSERT_EQ(before.editFlags.at(4 + 2), 0);
    QTemporaryDir folder;
    for (const snapshot::DamagedSnapshot& row : snapshot::kDamagedSnapshots)
    {
        SCOPED_TRACE(row.file);
        const QByteArray state = snapshot::fixture(row.file);
        const QByteArray payload = state.mid(4);
        const qsizetype documentStart = payload.indexOf(QByteArray(ProjectFile::Magic));
        ASSERT_GT(documentStart, 0);
        const QString damaged = QStringLiteral("the file is damaged at byte %1").arg(row.itemAt);

        EXPECT_EQ(target.load(payload), commands::kFailure);
        QCoreApplication::processEvents();
        EXPECT_EQ(api->stateLoadFailure(), QStringLiteral("its document is refused: ") + damaged);
        EXPECT_TRUE(refused::documentOf(api) == before);
        EXPECT_TRUE(target.surroundings() == around);

        const QString path = folder.filePath(QStringLiteral("snapshot.T5E"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(payload.mid(documentStart)), payload.size() - documentStart);
        }
        seam.boxes.clear();
        ASSERT_NO_FATAL_FAILURE(refused::expectOpenRefused(seam, api, path, damaged, before));
        EXPECT_TRUE(target.surroundings() == around);
    }
}

// Should such a state still fail part way (here a look that passes it, as the look once did), the document
// comes back with its edit marks, and the device number and the ports with the preferences, as they were
// before the state's preferences were taken, with the user voice the editor held, and online as it was; the
// same for its document alone through File > Open.
TEST_F(Commands, AStateOrDocumentFailingPartWayPutsBackTheDeviceNumberPreferencesAndEditMarks)
{
    // The editor in multi mode, and in voice mode with an edited part 1 voice kept for multi mode.
    for (const bool voiceMode : {false, true})
    {
        SCOPED_TRACE(voiceMode ? "from voice mode" : "from multi mode");
        auto* api = new snapshot::SkippingCheck;
        R7QQObject* editor = api->editorObject();
        {
            ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser1, 0), 0);
            claims::Target target(api);
            if (voiceMode)
            {
                set(api, 219, 4, 0, 1);
                set(api, 220, 1, 0, 0);
                QCoreApplication::processEvents();
                ASSERT_TRUE(api->MAPI_isVoiceMode());
            }
            const refused::Document before = refused::documentOf(api);
            const claims::Surroundings around = target.surroundings();
            ASSERT_EQ(around.deviceNumber, 16);
            QTemporaryDir folder;
            // The state of the document with an edited part 3 voice.
            {
                const QByteArray payload = snapshot::fixture(snapshot::kDamagedSnapshots[1].file).mid(4);
                const qsizetype documentStart = payload.indexOf(QByteArray(ProjectFile::Magic));
                ASSERT_GT(documentStart, 0);

                EXPECT_EQ(target.load(payload), commands::kFailure);
                QCoreApplication::processEvents();
                EXPECT_EQ(api->stateLoadFailure(),
                          QStringLiteral("the editor could not apply it, and kept its document"));
                EXPECT_EQ(refused::documentOf(api).editFlags, before.editFlags);
                EXPECT_EQ(firstDifference(refused::documentOf(api).data, before.data), -1);
                EXPECT_EQ(api->MAPI_isVoiceMode(), voiceMode);
                EXPECT_EQ(target.surroundings().preferences, around.preferences);
                EXPECT_EQ(target.surroundings().deviceNumber, 16);
                EXPECT_EQ(target.surroundings().online, around.online);
                EXPECT_TRUE(refused::documentOf(api) == before);

                const QString path = folder.filePath(QStringLiteral("snapshot.T5E"));
                {
                    QFile file(path);
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                    ASSERT_EQ(file.write(payload.mid(documentStart)), payload.size() - documentStart);
                }
                seam.answer = QMessageBox::No;
                seam.openPath = path;
                EXPECT_EQ(editor->DSL_load(nullptr, 0), commands::kFailure);
                QCoreApplication::processEvents();
                EXPECT_EQ(refused::documentOf(api).editFlags, before.editFlags);
                EXPECT_EQ(firstDifference(refused::documentOf(api).data, before.data), -1);
                EXPECT_TRUE(refused::documentOf(api) == before);
                EXPECT_EQ(api->MAPI_isVoiceMode(), voiceMode);
                EXPECT_EQ(target.surroundings().preferences, around.preferences);
                EXPECT_EQ(target.surroundings().deviceNumber, 16);
                EXPECT_EQ(target.surroundings().online, around.online);
            }
            // Back in multi mode the part 1 voice mark kept for it is there again.
            if (voiceMode)
            {
                set(api, 220, 1, 0, 5);
                QCoreApplication::processEvents();
                EXPECT_EQ(get(api, 219, 4, 0), 1);
            }
        }
        api->Release();
    }
}

// An editor file whose first user-voice entry is numbered FF FF FF FD (no voice's number): File > Open
// refused it in words, before the user voices of the open document go; the load itself no longer takes the
// server's "nothing done" for an entry it could not place as success.
TEST_F(Commands, AnEditorFileWithAUserVoiceEntryTheEditorCannotPlaceIsRefusedAndTheUserVoicesStay)
{
    R7QIMemAPI* api = make();
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser1, 0), 0);
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser3, 9), 0);
    const refused::Document before = refused::documentOf(api);
    const QString path = QStringLiteral(TARNLOW_CONSOLE_TEST_DATA "/user-voice-entry-number-damaged.T5E");

    ASSERT_NO_FATAL_FAILURE(refused::expectOpenRefused(
        seam, api, path, QStringLiteral("the file is damaged at byte 388"), before));

    // The same bytes past the look: the load fails on the entry, and the document comes back whole.
    const QByteArray file = snapshot::fixture("user-voice-entry-number-damaged.T5E");
    EXPECT_FALSE(api->loadEditorFile(file, 5));
    QCoreApplication::processEvents();
    const refused::Document after = refused::documentOf(api);
    EXPECT_EQ(firstDifference(after.data, before.data), -1);
    EXPECT_EQ(after.editFlags, before.editFlags);

    // With the entry's number mended (its data file names it: 3F0800, user bank 1's first voice) the file
    // opens with its two user voices, the second 3F0907.
    QByteArray mended = file;
    mended.replace(388, 4, QByteArray::fromHex("003f0800"));
    EXPECT_TRUE(api->checkR7QEditorFileData(mended));
    EXPECT_TRUE(api->setR7QEditorFileData(mended));
    std::vector<ContSrv::_ContentInfo> voices;
    ASSERT_EQ(api->MAPI_getR7QAssistant()->storageAssistant()->server()->getContentInfoList(
                  ContSrv::ContType_Voice, voices),
              ContSrv::ContRes_Success);
    std::set<unsigned int> named;
    for (const ContSrv::_ContentInfo& voice : voices)
        if (voice.contentName == "0:Pr1 Voice 001")
            named.insert(voice.contentNumber);
    EXPECT_EQ(named, (std::set<unsigned int>{0x3F0800, 0x3F0907}));
}

namespace places
{
// The first voice number past the four normal user banks (3F0800 to 3F0B7F): such a voice takes a free place
// of the 256 mixing voices, the only places a load that empties the user voices leaves free.
constexpr unsigned int kPastTheBanks = 0x3F0C00;

// The first of the source's stored voices whose data lies in a file (a failure recorded when none does).
std::optional<ContSrv::_ContentInfo> firstStoredVoice(R7QIMemAPI* source)
{
    CR7QStorageAssistant* storage = source->MAPI_getR7QAssistant()->storageAssistant();
    std::vector<ContSrv::_ContentInfo> stored;
    EXPECT_EQ(storage->server()->getContentInfoList(ContSrv::ContType_Voice, stored),
              ContSrv::ContRes_Success);
    const auto withData =
        std::find_if(stored.begin(), stored.end(),
                     [](const ContSrv::_ContentInfo& voice) { return !voice.fileName.empty(); });
    EXPECT_NE(withData, stored.end());
    if (withData == stored.end())
        return std::nullopt;
    return *withData;
}

// An editor file of the source's document with these user voices.
QByteArray editorFileOf(R7QIMemAPI* source, const std::vector<ContSrv::_ContentInfo>& voices)
{
    CR7QStorageAssistant* storage = source->MAPI_getR7QAssistant()->storageAssistant();
    ContSrv::Data out;
    unsigned int result = 0;
    {
        CEditorProjectFile file(&out, ContSrv::OpenMode_Write, storage->server(), 1, result, storage->core(),
                                storage->bridge());
        EXPECT_EQ(file.saveContentData(ContSrv::ContType_Voice, voices), ContSrv::ContRes_Success);
        for (ContSrv::_ContType type : CEditorProjectFile::kModelTypes)
            EXPECT_EQ(file.saveModelData(type), ContSrv::ContRes_Success);
        EXPECT_EQ(file.saveEditorData({static_cast<char>(source->MAPI_isVoiceMode() ? 0 : 5)}),
                  ContSrv::ContRes_Success);
        EXPECT_EQ(file.saveFavoriteData({}), ContSrv::ContRes_Success);
        EXPECT_EQ(file.writeContainer(), ContSrv::ContRes_Success);
    }
    return QByteArray(reinterpret_cast<const char*>(out.payloadBytes()),
                      static_cast<qsizetype>(out.payloadSize()));
}

// An editor file of the source's document whose user voices are `count` copies of its first stored voice,
// numbered from `first` on.
QByteArray withUserVoices(R7QIMemAPI* source, unsigned int first, unsigned int count)
{
    const std::optional<ContSrv::_ContentInfo> stored = firstStoredVoice(source);
    if (!stored)
        return {};
    std::vector<ContSrv::_ContentInfo> voices(count, *stored);
    for (unsigned int i = 0; i < count; ++i)
        voices[i].contentNumber = first + i;
    return editorFileOf(source, voices);
}

// An editor file of the source's document whose user voices are these, each with the data of the source's
// first stored voice.
QByteArray withVoices(R7QIMemAPI* source, std::vector<ContSrv::_ContentInfo> voices)
{
    const std::optional<ContSrv::_ContentInfo> stored = firstStoredVoice(source);
    if (!stored)
        return {};
    for (ContSrv::_ContentInfo& voice : voices)
        voice.fileName = stored->fileName;
    return editorFileOf(source, voices);
}

// Where the number of the user voice entry at `index` lies: the entry chunk's tag, size and entry count,
// then each entry's tag and size, its two 16-bit ids and its data size; the number follows.
unsigned int numberOffset(const QByteArray& file, std::size_t index)
{
    auto data = record(file);
    unsigned int result = 0;
    ProjectFile parsed(data.get(), ContSrv::OpenMode_Read, nullptr, 1, result);
    EXPECT_EQ(result, ContSrv::ContRes_Success);
    qsizetype item = parsed.getCatalogue().at(ContSrv::ContType_Voice).entryChunkOffset + 12;
    for (std::size_t i = 0; i < index; ++i)
        item += 8 + refused::bigEndian32(file, item + 4);
    return static_cast<unsigned int>(item + 8 + 16);
}

// The numbers of the user voices the editor holds from `first` on.
std::set<unsigned int> userVoicesFrom(R7QIMemAPI* api, unsigned int first)
{
    std::vector<ContSrv::_ContentInfo> voices;
    EXPECT_EQ(api->MAPI_getR7QAssistant()->storageAssistant()->server()->getContentInfoList(
                  ContSrv::ContType_Voice, voices),
              ContSrv::ContRes_Success);
    std::set<unsigned int> numbers;
    for (const ContSrv::_ContentInfo& voice : voices)
        if (voice.contentNumber >= first && voice.contentNumber < 0x3F2800)
            numbers.insert(voice.contentNumber);
    return numbers;
}

std::set<unsigned int> range(unsigned int first, unsigned int count)
{
    std::set<unsigned int> numbers;
    for (unsigned int i = 0; i < count; ++i)
        numbers.insert(first + i);
    return numbers;
}
} // namespace places

// User voices numbered past the banks fill the 256 mixing voice places. A file with more of them passed the
// look entry by entry, then failed part way after the editor went offline, with words that named nothing.
// It is refused in words before anything changes; a file of 256 such voices opens, also over a document
// holding 256 others (the look counts the places the load empties first).
TEST_F(Commands, AnEditorFileWithMoreUserVoicesThanTheirPlacesIsRefusedInWordsBeforeAnythingChanges)
{
    R7QIMemAPI* source = make();
    ASSERT_EQ(source->MAPI_storeVoice(VoiceBank::kNormalUser1, 0), 0);
    const QByteArray fits = places::withUserVoices(source, places::kPastTheBanks, 256);
    const QByteArray others = places::withUserVoices(source, places::kPastTheBanks + 0x1000, 256);
    const QByteArray oneMore = places::withUserVoices(source, places::kPastTheBanks, 257);
    const QByteArray threeHundred = places::withUserVoices(source, places::kPastTheBanks, 300);

    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser3, 9), 0);
    set(api, 220, 4, 0, 2);
    const refused::Document before = refused::documentOf(api);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("voices.T5E"));
    const auto open = [&](const QByteArray& bytes)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        file.close();
        seam.boxes.clear();
        const int result = editor->DSL_loadFile(nullptr, path, 0, 0);
        QCoreApplication::processEvents();
        return result;
    };
    const std::pair<const QByteArray*, const char*> tooMany[] = {{&oneMore, "257"}, {&threeHundred, "300"}};
    for (const auto& [bytes, count] : tooMany)
    {
        SCOPED_TRACE(count);
        EXPECT_EQ(open(*bytes), commands::kFailure);
        ASSERT_EQ(seam.boxes.size(), 1u);
        EXPECT_EQ(
            seam.boxes[0].second,
            QStringLiteral("\"%1\" was not opened: its user voices do not all fit into the editor: voice 257 "
                           "of its %2 (number 3F0D00, byte %3) finds every place for it taken by the "
                           "voices before it.\n\nThe open document is unchanged.")
                .arg(path, QLatin1String(count))
                .arg(places::numberOffset(*bytes, 256)));
        EXPECT_TRUE(refused::documentOf(api) == before);
        EXPECT_EQ(get(api, 220, 4, 0), 2) << "online";
    }

    EXPECT_EQ(open(fits), 0);
    EXPECT_EQ(places::userVoicesFrom(api, places::kPastTheBanks), places::range(places::kPastTheBanks, 256));
    EXPECT_EQ(open(others), 0);
    EXPECT_EQ(places::userVoicesFrom(api, places::kPastTheBanks),
              places::range(places::kPastTheBanks + 0x1000, 256));
}

namespace unchanged
{
// A multi-part file of its one length whose user bank 1 voice 6 is 20 bytes no reader converts.
QByteArray multiPartFileWithAnUnreadableVoice()
{
    StationTest::OlderFileBuilder older;
    older.modelCode = " 6C90";
    older.add("NVC", {{"Broken", 0x05, StationTest::Bytes(20, 0x55), 1, {}}});
    StationTest::Bytes bytes = older.build();
    bytes.resize(CR7QStorageAssistant::kD7EVoiceBytes, 0);
    bytes.resize(CMultiDataConverterD7ETOF5E::kFileLength, 0);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// An all-data file with the multis 1 "Zero" and 12 "Twelve".
QByteArray allDataFileWithTwoMultis()
{
    auto* source = new commands::SongRecordingMemAPI;
    R7QAssistant* product = source->MAPI_getR7QAssistant();
    EXPECT_TRUE(product->copySong(0, 0));
    EXPECT_TRUE(product->copySong(0, 11));
    EXPECT_TRUE(product->setUserMultiContentName(0, "Zero"));
    EXPECT_TRUE(product->setUserMultiContentName(11, "Twelve"));
    const QByteArray file = commands::allDataFile(source, true);
    source->Release();
    return file;
}

struct Row
{
    const char* name;
    const char* extension; // the file's; .T5E, .D7E or .T5A
    int type;              // 0 editor file, 1 multi-part file, 2 all-data file
    bool byPath;           // handed to the standalone program, else opened as File > Open does
    std::function<QByteArray()> bytes;
    const char* choice; // the item chosen in the multi list; null: the choice cancelled
    int result;         // the load's answer: kFailure, or 1 for a choice not made
    // The box's text for the file's path and bytes; empty: no box.
    std::function<QString(const QString& path, const QByteArray& bytes)> box;
    // The reason said on standard error beside a box in the loader's own words; null: that of the box.
    const char* ownBoxReason = nullptr;
};

QString refusal(const QString& path, const QString& reason)
{
    return QStringLiteral("\"%1\" was not opened: %2.\n\nThe open document is unchanged.").arg(path, reason);
}

std::function<QString(const QString&, const QByteArray&)> refusedFor(const char* reason)
{
    return [reason](const QString& path, const QByteArray&) { return refusal(path, QLatin1String(reason)); };
}

QString noBox(const QString&, const QByteArray&)
{
    return QString();
}

// The box of an all-data file without multis, in its own words.
QString noSongData(const QString&, const QByteArray&)
{
    return QStringLiteral("File open error.\nNo song data.");
}

QByteArray allDataFileWithoutMultis()
{
    auto* source = new commands::SongRecordingMemAPI;
    const QByteArray file = commands::allDataFile(source, false);
    source->Release();
    return file;
}

// The document of a fresh memory API with a user voice stored in user bank 1, as 300 user voices numbered
// past the banks.
QByteArray threeHundredVoicesPastTheBanks()
{
    auto* source = new commands::SongRecordingMemAPI;
    EXPECT_EQ(source->MAPI_storeVoice(VoiceBank::kNormalUser1, 0), 0);
    const QByteArray file = places::withUserVoices(source, places::kPastTheBanks, 300);
    source->Release();
    return file;
}

// The editor file of a fresh memory API, whole.
QByteArray anEditorFile()
{
    auto* source = new commands::SongRecordingMemAPI;
    QByteArray file;
    EXPECT_TRUE(source->getR7QEditorFileData(file));
    source->Release();
    return file;
}

// An all-data file holding the multis of a fresh memory API and these voices, each naming `naming[i]`
// related files ("r000000" on), of the numbers given.
QByteArray allDataFileNaming(const std::vector<std::pair<unsigned int, int>>& naming)
{
    auto* source = new commands::SongRecordingMemAPI;
    R7QAssistant* product = source->MAPI_getR7QAssistant();
    std::vector<ContSrv::_ContentInfo> voices;
    for (const auto& [number, names] : naming)
    {
        ContSrv::_ContentInfo voice;
        voice.contentNumber = number;
        voice.contentName = "Named";
        for (int i = 0; i < names; ++i)
            voice.relatedFiles.push_back("r" + std::to_string(1000000 + i).substr(1));
        voices.push_back(std::move(voice));
    }
    std::vector<ContSrv::_ContentInfo> multis;
    (void)product->work()->getContentInfoList(ContSrv::ContType_MultiTemplate, multis);
    ContSrv::Data out;
    unsigned int result = 0;
    {
        ProjectFile file(&out, ContSrv::OpenMode_Write, product->stationServer(), 1, result);
        EXPECT_EQ(file.saveContentData(ContSrv::ContType_Voice, voices), ContSrv::ContRes_Success);
        EXPECT_EQ(file.saveContentData(ContSrv::ContType_MultiTemplate, multis), ContSrv::ContRes_Success);
        EXPECT_EQ(file.writeContainer(), ContSrv::ContRes_Success);
    }
    source->Release();
    return QByteArray(reinterpret_cast<const char*>(out.payloadBytes()),
                      static_cast<qsizetype>(out.payloadSize()));
}

// 26 voices of user bank 1: 25 naming 256 related files and the last 33, one name past what the voices of
// the user banks may name together (6,432).
QByteArray allDataFilePastTheBankVoicesBound()
{
    std::vector<std::pair<unsigned int, int>> naming;
    for (unsigned int i = 0; i < 26; ++i)
        naming.push_back({0x3F0800 + i, i < 25 ? 256 : 33});
    return allDataFileNaming(naming);
}

// The mixing voices of multis 1 to 16, each naming 256 related files, and one of multi 17 naming one: one
// name past what the entries beside the user banks' voices may name together (65,536).
QByteArray allDataFilePastTheOthersBound()
{
    std::vector<std::pair<unsigned int, int>> naming;
    for (unsigned int i = 0; i < 256; ++i)
        naming.push_back({0x3F8080 + (i / 16) * 0x100 + i % 16, 256});
    naming.push_back({0x3F9080, 1});
    return allDataFileNaming(naming);
}

// Where the voice entry at `index` of a container starts, from the catalogue's record of its voice chunk.
unsigned int voiceEntryAt(const QByteArray& file, std::size_t index)
{
    qsizetype item = 0;
    for (qsizetype at = 64; at < 64 + static_cast<qsizetype>(refused::bigEndian32(file, 32)); at += 8)
        if (file.mid(at, 4) == "EVCE")
            item = refused::bigEndian32(file, at + 4) + 12;
    for (std::size_t i = 0; i < index; ++i)
        item += 8 + refused::bigEndian32(file, item + 4);
    return static_cast<unsigned int>(item);
}

QByteArray halfAnEditorFile()
{
    auto* source = new commands::SongRecordingMemAPI;
    QByteArray file;
    EXPECT_TRUE(source->getR7QEditorFileData(file));
    source->Release();
    return file.left(file.size() / 2);
}

// What a refused load must leave as it was: the document with its name, marks and undo history (its bytes,
// the file the editor would write), the mode, the online state, the switches and the compare.
struct Editor
{
    refused::Document document;
    bool voiceMode = false;
    int online = 0;
    int insertionSwitch = 0;
    int arpeggioSwitch = 0;
    bool comparing = false;
    bool operator==(const Editor&) const = default;
};

Editor editorOf(R7QIMemAPI* api)
{
    Editor editor;
    editor.document = refused::documentOf(api);
    editor.voiceMode = api->MAPI_isVoiceMode();
    editor.online = api->MAPI_getIndParam(220, 4, 0, false, nullptr);
    editor.insertionSwitch = api->MAPI_getIndParam(50, 55, 0, false, nullptr);
    editor.arpeggioSwitch = api->MAPI_getIndParam(56, 1, 0, false, nullptr);
    editor.comparing = api->isBusy();
    return editor;
}
} // namespace unchanged

class RefusedFromVoiceMode : public Commands, public testing::WithParamInterface<unchanged::Row>
{
};

// In voice mode, online, with the insertion effect and arpeggio switches of part 1 turned on and a compare of
// the voice running, each file is refused (or its choice cancelled): all stays as it was, the compare runs
// on and ends with the edits back, and the words are true.
TEST_P(RefusedFromVoiceMode, LeavesTheModeTheOnlineStateTheCompareAndTheDocument)
{
    const unchanged::Row& row = GetParam();
    const QByteArray bytes = row.bytes();
    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    ConsoleTest::RecordingConnection standalone;
    standalone.hostType = VSTHostType::kStandaloneHost;
    api->MAPI_setVSTConnectInterface(&standalone);
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser2, 4), 0);
    set(api, 220, 1, 0, 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(api->MAPI_isVoiceMode());
    set(api, 50, 55, 0, 1);
    set(api, 56, 1, 0, 1);
    set(api, 220, 4, 0, 2);
    ASSERT_EQ(api->MAPI_getIndParam(50, 55, 0, false, nullptr), 1);
    ASSERT_EQ(api->MAPI_getIndParam(56, 1, 0, false, nullptr), 1);
    // The compare plays the reference, with the switches as they were before the edits.
    ASSERT_EQ(api->MAPI_compareVoiceParam(0, true), 0);
    // The editor window ends a compare when asked to.
    int compareEnds = 0;
    QObject::connect(editor, &R7QQObject::cancelCompare,
                     [&]
                     {
                         ++compareEnds;
                         (void)api->MAPI_compareVoiceParam(0, false);
                     });
    QStringList offered;
    editor->setSongChooser(
        [&](const QStringList& items, bool* chosen)
        {
            offered = items;
            *chosen = row.choice != nullptr;
            return QString::fromLatin1(row.choice ? row.choice : "");
        });
    QCoreApplication::processEvents();
    const unchanged::Editor before = unchanged::editorOf(api);
    ASSERT_TRUE(before.comparing);
    ASSERT_EQ(before.online, 2);

    seam.answer = QMessageBox::No;
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("refused") + QLatin1String(row.extension));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    testing::internal::CaptureStderr();
    const int result = row.byPath ? editor->loadEditorFileFromPath(path)
                                  : editor->DSL_loadFile(nullptr, path, row.type, row.type);
    QCoreApplication::processEvents();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(compareEnds, 0);
    const unchanged::Editor after = unchanged::editorOf(api);
    EXPECT_EQ(after.voiceMode, before.voiceMode);
    EXPECT_EQ(after.online, before.online);
    EXPECT_EQ(after.comparing, before.comparing);
    EXPECT_EQ(after.insertionSwitch, before.insertionSwitch);
    EXPECT_EQ(after.arpeggioSwitch, before.arpeggioSwitch);
    EXPECT_EQ(firstDifference(after.document.data, before.document.data), -1);
    EXPECT_TRUE(after == before);
    // Beside the question about the edits a file handed to the program asks first (answered No), one box
    // names the file and the reason, or none comes.
    std::vector<QString> boxes;
    for (const auto& [title, text] : seam.boxes)
        if (!text.startsWith(QStringLiteral("Save changes to ")))
            boxes.push_back(text);
    const QString box = row.box(path, bytes);
    if (box.isEmpty())
        EXPECT_TRUE(boxes.empty());
    else
    {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], box);
    }
    // A refusal of any kind of file says on standard error what its box says, in the same words; one whose
    // box has words of its own says there what the others say.
    const QString unchanged = QStringLiteral("\n\nThe open document is unchanged.");
    if (box.endsWith(unchanged) || row.ownBoxReason)
    {
        const QString sentence =
            row.ownBoxReason ? unchanged::refusal(path, QLatin1String(row.ownBoxReason)) : box;
        const std::string line = "!!! " + sentence.chopped(unchanged.size()).toStdString() + "\n";
        EXPECT_NE(said.find(line), std::string::npos) << said;
        EXPECT_EQ(said.find("was not opened"), said.rfind("was not opened"))
            << "reported more than once: " << said;
    }
    else
        EXPECT_EQ(said.find("was not opened"), std::string::npos) << said;
    // The compare still ends as the user ends it, with the edited switches back.
    EXPECT_EQ(api->MAPI_compareVoiceParam(0, false), 0);
    EXPECT_FALSE(api->isBusy());
    EXPECT_EQ(api->MAPI_getIndParam(50, 55, 0, false, nullptr), 1);
    EXPECT_EQ(api->MAPI_getIndParam(56, 1, 0, false, nullptr), 1);
    api->MAPI_setVSTConnectInterface(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFromVoiceMode,
    testing::Values(
        unchanged::Row{"AMultiPartFileWithAnUnreadableVoice", ".D7E", 1, false,
                       unchanged::multiPartFileWithAnUnreadableVoice, "", commands::kFailure,
                       unchanged::refusedFor("its voices could not be read")},
        unchanged::Row{
            "AMultiPartFileOfAnotherLength", ".D7E", 1, false,
            [] { return commands::multiPartEditorFile().chopped(1); }, "", commands::kFailure,
            unchanged::refusedFor(
                "the file is 524749 bytes long, and a multi-part editor file is 524750 bytes long")},
        unchanged::Row{"AMultiPartFileOfItsLengthOfRandomBytes", ".D7E", 1, false,
                       [] { return refused::noise(CMultiDataConverterD7ETOF5E::kFileLength, 13); }, "",
                       commands::kFailure,
                       unchanged::refusedFor("it has the length of a multi-part editor file, but its "
                                             "contents cannot be read as one")},
        unchanged::Row{"AnAllDataFileOfGarbage", ".T5A", 2, false, [] { return refused::noise(4096, 5); }, "",
                       commands::kFailure,
                       unchanged::refusedFor("it is not an all-data file this editor reads")},
        unchanged::Row{"AnAllDataFileOfGarbageByPath", ".T5A", 2, true,
                       [] { return refused::noise(4096, 5); }, "", commands::kFailure,
                       unchanged::refusedFor("it is not an all-data file this editor reads")},
        // An all-data file whose voice entry 3F0801 was renumbered 3F0800; the voices of its user banks, or
        // its other entries, naming one related file more than a file's may together; and an editor file
        // under an all-data file's name: each refused in the words of its own fault, not as a file the
        // editor does not read.
        unchanged::Row{
            "AnAllDataFileRepeatingANumber", ".T5A", 2, false,
            [] { return snapshot::fixture("all-data-file-repeated-number.T5A"); }, "", commands::kFailure,
            unchanged::refusedFor("its entry at byte 77426 has the number 3F0800 of the entry at byte "
                                  "77364 before it")},
        unchanged::Row{
            "AnAllDataFileRepeatingANumberByPath", ".T5A", 2, true,
            [] { return snapshot::fixture("all-data-file-repeated-number.T5A"); }, "", commands::kFailure,
            unchanged::refusedFor("its entry at byte 77426 has the number 3F0800 of the entry at byte "
                                  "77364 before it")},
        unchanged::Row{"AnAllDataFilePastTheBankVoicesBound", ".T5A", 2, false,
                       unchanged::allDataFilePastTheBankVoicesBound, "", commands::kFailure,
                       [](const QString& path, const QByteArray& bytes)
                       {
                           return unchanged::refusal(
                               path,
                               QStringLiteral("the voices of its user banks name 6433 related files up to "
                                              "the entry at byte %1, and those of a file may name at "
                                              "most 6432 together")
                                   .arg(unchanged::voiceEntryAt(bytes, 25)));
                       }},
        unchanged::Row{"AnAllDataFilePastTheOthersBound", ".T5A", 2, false,
                       unchanged::allDataFilePastTheOthersBound, "", commands::kFailure,
                       [](const QString& path, const QByteArray& bytes)
                       {
                           return unchanged::refusal(
                               path,
                               QStringLiteral("its entries beside the voices of the user banks name 65537 "
                                              "related files up to the entry at byte %1, and those of a "
                                              "file may name at most 65536 together")
                                   .arg(unchanged::voiceEntryAt(bytes, 256)));
                       }},
        unchanged::Row{
            "AnEditorFileNamedAsAnAllDataFile", ".t5a", 2, false, unchanged::anEditorFile, "",
            commands::kFailure,
            unchanged::refusedFor("it is a Tarnlow A / Tarnlow B editor file, not an all-data file "
                                  "(an editor file's name ends in .T5E)")},
        unchanged::Row{
            "AnEditorFileNamedAsAnAllDataFileByPath", ".T5A", 2, true, unchanged::anEditorFile, "",
            commands::kFailure,
            unchanged::refusedFor("it is a Tarnlow A / Tarnlow B editor file, not an all-data file "
                                  "(an editor file's name ends in .T5E)")},
        unchanged::Row{"AnAllDataFileWhoseChoiceIsCancelled", ".T5A", 2, false,
                       unchanged::allDataFileWithTwoMultis, nullptr, 1, unchanged::noBox},
        unchanged::Row{"AnAllDataFileWhoseChoiceIsCancelledByPath", ".T5A", 2, true,
                       unchanged::allDataFileWithTwoMultis, nullptr, 1, unchanged::noBox},
        unchanged::Row{"AnAllDataFileWithoutTheChosenMulti", ".T5A", 2, false,
                       unchanged::allDataFileWithTwoMultis, "7 : Seven", commands::kFailure,
                       unchanged::refusedFor("its multi 7 could not be read")},
        unchanged::Row{"AnAllDataFileWithoutMultis", ".T5A", 2, false, unchanged::allDataFileWithoutMultis,
                       "", 1, unchanged::noSongData, "it holds no multis"},
        unchanged::Row{"AnAllDataFileWithoutMultisByPath", ".T5A", 2, true,
                       unchanged::allDataFileWithoutMultis, "", 1, unchanged::noSongData,
                       "it holds no multis"},
        unchanged::Row{"AnEditorFileCutShortByPath", ".T5E", 0, true, unchanged::halfAnEditorFile, "",
                       commands::kFailure,
                       [](const QString& path, const QByteArray& bytes)
                       {
                           return unchanged::refusal(
                               path,
                               QStringLiteral(
                                   "the file is cut short: it ends after %1 bytes, before its contents do")
                                   .arg(bytes.size()));
                       }},
        unchanged::Row{"AnEditorFileWithMoreUserVoicesThanPlacesByPath", ".T5E", 0, true,
                       unchanged::threeHundredVoicesPastTheBanks, "", commands::kFailure,
                       [](const QString& path, const QByteArray& bytes)
                       {
                           return unchanged::refusal(
                               path,
                               QStringLiteral("its user voices do not all fit into the editor: voice 257 of "
                                              "its 300 (number 3F0D00, byte %1) finds every place for it "
                                              "taken by the voices before it")
                                   .arg(places::numberOffset(bytes, 256)));
                       }}),
    [](const testing::TestParamInfo<unchanged::Row>& info) { return info.param.name; });

namespace unchanged
{
// A memory API whose load of an all-data file's multi fails once it has replaced the user voices and multis
// and reflected the multi.
class FailingSongLoad final : public R7QIMemAPI
{
public:
    FailingSongLoad() : R7QIMemAPI(nullptr, J_GUID(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46), false) {}
    int MAPI_loadAllSongFile(QByteArray& file, int multi) override
    {
        loaded = R7QIMemAPI::MAPI_loadAllSongFile(file, multi);
        return kFailure;
    }
    int loaded = -1;
};
} // namespace unchanged

// Should an import still fail part way, after the mode, the switches and the user voices changed, the
// document comes back in voice mode and the editor online, as the box says.
TEST_F(Commands, AnImportFailingPartWayPutsBackTheDocumentTheModeAndTheOnlineState)
{
    const QByteArray file = unchanged::allDataFileWithTwoMultis();
    auto* api = new unchanged::FailingSongLoad;
    R7QQObject* editor = api->editorObject();
    {
        ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser2, 4), 0);
        // A user multi of the person's own, where the file has none.
        R7QAssistant* product = api->MAPI_getR7QAssistant();
        ASSERT_TRUE(product->copySong(0, 3));
        ASSERT_TRUE(product->setUserMultiContentName(3, "Mine"));
        QMap<unsigned int, QString> multisBefore;
        ASSERT_EQ(api->MAPI_getMultiList(multisBefore), 0);
        ASSERT_TRUE(multisBefore.values().contains(QStringLiteral("Mine")));
        set(api, 220, 1, 0, 0);
        QCoreApplication::processEvents();
        ASSERT_TRUE(api->MAPI_isVoiceMode());
        set(api, 50, 55, 0, 1);
        set(api, 220, 4, 0, 2);
        editor->setSongChooser(
            [](const QStringList&, bool* chosen)
            {
                *chosen = true;
                return QStringLiteral("12 : Twelve");
            });
        const unchanged::Editor before = unchanged::editorOf(api);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("all.T5A"));
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_EQ(out.write(file), file.size());
        }
        EXPECT_EQ(editor->DSL_loadFile(nullptr, path, 2, 2), commands::kFailure);
        QCoreApplication::processEvents();
        ASSERT_EQ(api->loaded, 0) << "the load itself went through";
        const unchanged::Editor after = unchanged::editorOf(api);
        EXPECT_TRUE(after.voiceMode);
        EXPECT_EQ(after.online, 2);
        EXPECT_EQ(after.insertionSwitch, 1);
        EXPECT_EQ(firstDifference(after.document.data, before.document.data), -1);
        EXPECT_TRUE(after == before);
        QMap<unsigned int, QString> multisAfter;
        ASSERT_EQ(api->MAPI_getMultiList(multisAfter), 0);
        EXPECT_EQ(multisAfter, multisBefore) << "the user multis the file had replaced come back";
        ASSERT_EQ(seam.boxes.size(), 1u);
        EXPECT_EQ(
            seam.boxes[0].second,
            unchanged::refusal(path, QStringLiteral("its multi 12 could not be loaded; the editor kept its "
                                                    "document")));
    }
    api->Release();
}

// A file handed to the program during a compare: Yes to the question about the edits saves them (the compare
// ends first, or the reference it plays would be saved), then the file, once accepted, replaces the document.
TEST_F(Commands, AFileHandedOverDuringACompareSavesTheEditsNotTheReferenceAndThenOpens)
{
    auto* source = new commands::SongRecordingMemAPI;
    QByteArray incoming;
    ASSERT_TRUE(source->getR7QEditorFileData(incoming));
    source->Release();

    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    ConsoleTest::RecordingConnection standalone;
    standalone.hostType = VSTHostType::kStandaloneHost;
    api->MAPI_setVSTConnectInterface(&standalone);
    set(api, 220, 1, 0, 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(api->MAPI_isVoiceMode());
    const int reference = get(api, 67, 7, 0);
    set(api, 67, 7, 0, reference == 11 ? 12 : 11); // element 1's pan
    const int edited = get(api, 67, 7, 0);
    ASSERT_NE(edited, reference);
    editor->dirty = true;
    ASSERT_EQ(api->MAPI_compareVoiceParam(0, true), 0);
    ASSERT_EQ(get(api, 67, 7, 0), reference);
    int compareEnds = 0;
    QObject::connect(editor, &R7QQObject::cancelCompare,
                     [&]
                     {
                         ++compareEnds;
                         (void)api->MAPI_compareVoiceParam(0, false);
                     });

    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("incoming.T5E"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(incoming), incoming.size());
    }
    seam.answer = QMessageBox::Yes;
    seam.savePath = folder.filePath(QStringLiteral("mine.T5E"));
    (void)editor->loadEditorFileFromPath(path);
    QCoreApplication::processEvents();
    ASSERT_FALSE(seam.boxes.empty());
    EXPECT_TRUE(seam.boxes[0].second.startsWith(QStringLiteral("Save changes to ")));
    // Asked to end before the save, and again, with none running, once the file is accepted.
    EXPECT_EQ(compareEnds, 2);
    EXPECT_FALSE(api->isBusy());

    // The saved file holds the edit, and the open document is the file handed over.
    R7QIMemAPI* reader = make();
    ASSERT_EQ(reader->editorObject()->DSL_loadFile(nullptr, seam.savePath, 0, 0), 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(reader->MAPI_isVoiceMode());
    EXPECT_EQ(get(reader, 67, 7, 0), edited);
    QByteArray open;
    ASSERT_TRUE(api->getR7QEditorFileData(open));
    EXPECT_EQ(firstDifference(open, incoming), -1);
    api->MAPI_setVSTConnectInterface(nullptr);
}

namespace related_names
{
// The editor file of tests/data whose first user-voice entry (slot 3F0800, at byte 364) also names 1,500
// related files, r000000 to r001499, with the names after the first `keep` cut out of the entry (its size,
// its chunk's size and the chunk offsets after it made to agree).
QByteArray keeping(const QByteArray& file, int keep)
{
    constexpr int kEntry = 364;
    constexpr int kChunk = kEntry - 12;
    const auto u32 = [](const QByteArray& bytes, int at) { return refused::bigEndian32(bytes, at); };
    const auto put = [](QByteArray& bytes, int at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
    };
    EXPECT_EQ(file.mid(kChunk, 4), QByteArray("EVCE"));
    EXPECT_EQ(file.mid(kEntry, 4), QByteArray("Entr"));
    const int names = file.indexOf(QByteArray("r000000", 8), kEntry);
    const int cut = 8 * (1500 - keep);
    QByteArray kept = file;
    kept.remove(names + 8 * keep, cut);
    put(kept, kEntry + 4, u32(file, kEntry + 4) - cut);
    put(kept, kChunk + 4, u32(file, kChunk + 4) - cut);
    const std::uint32_t catalogue = u32(file, 32);
    for (int at = 64; at < 64 + static_cast<int>(catalogue); at += 8)
        if (u32(file, at + 4) > kChunk)
            put(kept, at + 4, u32(file, at + 4) - cut);
    return kept;
}

// A host's saved state holding this editor file is refused with these words, and its load changes neither
// the document nor what surrounds it.
void expectStateRefused(R7QIMemAPI* api, const QByteArray& file, const QString& why)
{
    claims::Target target(api);
    const claims::Surroundings around = target.surroundings();
    const refused::Document held = refused::documentOf(api);
    const QByteArray state = claims::Target::state(file);
    EXPECT_EQ(api->checkSavedState(state, claims::Target::kStateVersion, QDataStream::BigEndian),
              QStringLiteral("its document is refused: ") + why);
    EXPECT_EQ(target.load(state), commands::kFailure);
    QCoreApplication::processEvents();
    EXPECT_TRUE(refused::documentOf(api) == held);
    EXPECT_TRUE(target.surroundings() == around);
}
} // namespace related_names

// An editor file whose first user-voice entry names 1,500 related files: File > Open and a host's saved state
// refuse it in words before anything changes (registering that many names held the editor for minutes, and
// the document saved them back). With as many names as an entry may hold (256) it opens, and saves them back.
TEST_F(Commands, AnEditorFileWhoseEntryNamesMoreRelatedFilesThanAnEntryMayIsRefusedInWords)
{
    R7QIMemAPI* api = make();
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser1, 0), 0);
    const refused::Document before = refused::documentOf(api);
    const QString path = QStringLiteral(TARNLOW_CONSOLE_TEST_DATA "/editor-file-many-related-names.T5E");
    const QString why =
        QStringLiteral("its entry at byte 364 names 1500 related files, and an entry may name at most 256");

    ASSERT_NO_FATAL_FAILURE(refused::expectOpenRefused(seam, api, path, why, before));

    const QByteArray file = snapshot::fixture("editor-file-many-related-names.T5E");
    related_names::expectStateRefused(api, file, why);

    // One name more than an entry may hold is refused as well; as many as it may hold open.
    EXPECT_EQ(
        api->inspectEditorFile(related_names::keeping(file, 257)).reason(),
        QStringLiteral("its entry at byte 364 names 257 related files, and an entry may name at most 256"));
    const QByteArray full = related_names::keeping(file, 256);
    ASSERT_TRUE(api->checkR7QEditorFileData(full));
    ASSERT_TRUE(api->setR7QEditorFileData(full));
    std::vector<ContSrv::_ContentInfo> voices;
    ASSERT_EQ(api->MAPI_getR7QAssistant()->storageAssistant()->server()->getContentInfoList(
                  ContSrv::ContType_Voice, voices),
              ContSrv::ContRes_Success);
    std::vector<std::string> names;
    for (const ContSrv::_ContentInfo& voice : voices)
        if (voice.contentNumber == 0x3F0800)
            names = voice.relatedFiles;
    ASSERT_EQ(names.size(), 256u);
    EXPECT_EQ(names.front(), "r000000");
    EXPECT_EQ(names.back(), "r000255");
    QByteArray saved;
    ASSERT_TRUE(api->getR7QEditorFileData(saved));
    EXPECT_TRUE(api->checkR7QEditorFileData(saved));
    EXPECT_NE(saved.indexOf(QByteArray("r000255", 8)), -1);
}

namespace related_names
{
ContSrv::_ContentInfo voice(unsigned int number, std::vector<std::string> names)
{
    ContSrv::_ContentInfo info;
    info.contentNumber = number;
    info.contentName = "Named";
    info.relatedFiles = std::move(names);
    return info;
}

// Where the user voice entry at `index` starts, found from the catalogue's record of the voices' entry chunk
// (the file need not be one the editor reads).
unsigned int entryAt(const QByteArray& file, std::size_t index)
{
    qsizetype item = 0;
    for (qsizetype at = 64; at < 64 + static_cast<qsizetype>(refused::bigEndian32(file, 32)); at += 8)
        if (file.mid(at, 4) == "EVCE")
            item = refused::bigEndian32(file, at + 4) + 12;
    for (std::size_t i = 0; i < index; ++i)
        item += 8 + refused::bigEndian32(file, item + 4);
    return static_cast<unsigned int>(item);
}

// The numbers of the user banks' voices: the four normal banks of 128, then the drum bank of 32.
unsigned int bankVoice(unsigned int index)
{
    return index < 512 ? 0x3F0800 + (index / 128) * 0x100 + index % 128 : 0x3F2800 + (index - 512);
}

// 256 two-letter names, as a file of every entry naming as many as an entry may holds them.
std::vector<std::string> twoLetterNames()
{
    std::vector<std::string> names;
    for (char first = 'A'; names.size() < 256; ++first)
        for (char second = 'A'; second < 'A' + 16 && names.size() < 256; ++second)
            names.push_back({first, second});
    return names;
}

// The user voices the editor holds that name related files, by number.
std::map<unsigned int, std::vector<std::string>> namingVoices(R7QIMemAPI* api)
{
    std::vector<ContSrv::_ContentInfo> voices;
    EXPECT_EQ(api->MAPI_getR7QAssistant()->storageAssistant()->server()->getContentInfoList(
                  ContSrv::ContType_Voice, voices),
              ContSrv::ContRes_Success);
    std::map<unsigned int, std::vector<std::string>> naming;
    for (const ContSrv::_ContentInfo& held : voices)
        if (!held.relatedFiles.empty())
            naming[held.contentNumber] = held.relatedFiles;
    return naming;
}
} // namespace related_names

// An editor file whose first user voice names 256 related files, the most an entry may, and one whose drum
// voice names its 73 waveforms, each opened again and again in one program, by File > Open and as a host's
// saved state in turn: every open is taken, the voices name what the file names, and the document saved after
// each open is the one saved after the first, holding the file's names. Each name is a leaf its voice's list
// numbers, and every open took 768 numbers for the first file: they ran out after 42 to 85 opens, and the
// file was refused ("the editor could not apply it"). The content server's own test loads such voices a
// thousand times through the same registration and reloads; this is the whole road of the editor, as often as
// it takes the numbers past their end.
TEST_F(Commands, AnEditorFileNamingManyRelatedFilesOpensAgainAndAgainAndSavesBackTheSame)
{
    // Past the number of opens at which the numbers ran out for the first file; the drum voice took 219
    // numbers an open and ran out after about 300, which the content server's test reaches.
    const std::pair<int, int> opens{90, 4};
    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser1, 0), 0);
    const QByteArray many =
        related_names::keeping(snapshot::fixture("editor-file-many-related-names.T5E"), 256);
    std::vector<std::string> drumNames;
    for (int i = 1; i <= 73; ++i)
        drumNames.push_back(std::to_string(10000 + i).substr(1) + "-Waveform.wfm");
    const QByteArray drum = places::withVoices(api, {related_names::voice(0x3F2800, drumNames)});
    std::vector<std::string> manyNames;
    for (int i = 0; i < 256; ++i)
        manyNames.push_back("r" + std::to_string(1000000 + i).substr(1));

    const std::tuple<const QByteArray*, std::map<unsigned int, std::vector<std::string>>, int> files[] = {
        {&many, {{0x3F0800u, manyNames}}, opens.first}, {&drum, {{0x3F2800u, drumNames}}, opens.second}};
    claims::Target host(api);
    for (const auto& [file, naming, times] : files)
    {
        QByteArray first;
        for (int open = 0; open < times; ++open)
        {
            SCOPED_TRACE(open);
            if (open % 2 == 0)
                ASSERT_EQ(refused::open(editor, *file), 0);
            else
                ASSERT_EQ(host.load(claims::Target::state(*file)), 0);
            QCoreApplication::processEvents();
            ASSERT_EQ(related_names::namingVoices(api), naming);
            QByteArray saved;
            ASSERT_TRUE(api->getR7QEditorFileData(saved));
            if (open == 0)
                first = saved;
            ASSERT_EQ(firstDifference(saved, first), -1);
        }
        // The document saved holds the file's related names as the file does.
        EXPECT_NE(first.indexOf(QByteArray::fromStdString(naming.begin()->second.back())), -1);
    }
}

// Files the editor never writes, refused in words before anything changes, by File > Open and as a host's
// saved state: one whose every user voice names 256 related files (139,264 names, which took seconds to open,
// and every open after it seconds more), and one whose first 505 user voices carry one number, every second
// naming 256 (the look passed over repeated numbers; the first open registered 64,768 names into one voice,
// and the document it then saved was refused). Just inside the bound of the voices of the user banks, a file
// opens.
TEST_F(Commands, AnEditorFileNamingMoreRelatedFilesThanAFileMayOrRepeatingANumberIsRefusedInWords)
{
    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser3, 9), 0);
    const std::vector<std::string> names = related_names::twoLetterNames();
    std::vector<ContSrv::_ContentInfo> every, repeating, inside;
    for (unsigned int i = 0; i < 544; ++i)
    {
        every.push_back(related_names::voice(related_names::bankVoice(i), names));
        repeating.push_back(related_names::voice(i < 505 ? 0x3F0800 : related_names::bankVoice(i - 504),
                                                 i < 505 && i % 2 == 0 ? names : std::vector<std::string>{}));
    }
    for (unsigned int i = 0; i < 26; ++i)
        inside.push_back(related_names::voice(
            related_names::bankVoice(i),
            i < 25 ? names : std::vector<std::string>(names.begin(), names.begin() + 32)));
    const QByteArray everyFile = places::withVoices(api, every);
    const QByteArray repeatingFile = places::withVoices(api, repeating);
    const QByteArray insideFile = places::withVoices(api, inside);
    ASSERT_EQ(related_names::entryAt(repeatingFile, 0), 364u);

    set(api, 50, 12, 5, 21);
    ASSERT_EQ(api->MAPI_pushUndoObject(refused::undoRecord(50, 12, 5, 20)), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(refused::documentOf(api).undoDepth, 1);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("voices.T5E"));
    const std::pair<const QByteArray*, QString> rows[] = {
        {&everyFile,
         QStringLiteral("the voices of its user banks name 6656 related files up to the entry at byte "
                        "%1, and those of a file may name at most 6432 together")
             .arg(related_names::entryAt(everyFile, 25))},
        {&repeatingFile, QStringLiteral("its entry at byte %1 has the number 3F0800 of the entry at byte 364 "
                                        "before it")
                             .arg(related_names::entryAt(repeatingFile, 1))},
    };
    for (const auto& [bytes, why] : rows)
    {
        SCOPED_TRACE(why.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(*bytes), bytes->size());
        file.close();
        seam.boxes.clear();
        const refused::Document before = refused::documentOf(api);
        EXPECT_EQ(editor->DSL_loadFile(nullptr, path, 0, 0), commands::kFailure);
        QCoreApplication::processEvents();
        ASSERT_EQ(seam.boxes.size(), 1u);
        EXPECT_EQ(
            seam.boxes[0].second,
            QStringLiteral("\"%1\" was not opened: %2.\n\nThe open document is unchanged.").arg(path, why));
        EXPECT_TRUE(refused::documentOf(api) == before);
        related_names::expectStateRefused(api, *bytes, why);
    }

    ASSERT_EQ(refused::open(editor, insideFile), 0);
    EXPECT_EQ(related_names::namingVoices(api).size(), 26u);
}

// An editor file with two voice entries appended, both numbered FF FF FF FE ("every voice", no voice of its
// own), named "First" and "Second": it was taken, and the document then held "Second" alone under that
// number, "First" gone without a word. File > Open and a host's saved state refuse it as a repeat, before
// anything changes.
TEST_F(Commands, AnEditorFileWithTwoVoicesNumberedEveryVoiceIsRefusedAsARepeatAndChangesNothing)
{
    R7QIMemAPI* api = make();
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser2, 3), 0);
    const refused::Document before = refused::documentOf(api);
    const QString path =
        QStringLiteral(TARNLOW_CONSOLE_TEST_DATA "/editor-file-two-entries-numbered-all-voices.T5E");
    const QString why = QStringLiteral(
        "its entry at byte 35320 has the number FFFFFFFE of the entry at byte 35276 before it");

    ASSERT_NO_FATAL_FAILURE(refused::expectOpenRefused(seam, api, path, why, before));

    const QByteArray file = snapshot::fixture("editor-file-two-entries-numbered-all-voices.T5E");
    related_names::expectStateRefused(api, file, why);
}

namespace unchanged
{
// The boxes, each with what standard error held when it came up (read through the descriptor a capture of
// standard error writes to).
class SayingSeam final : public commands::RecordingSeam
{
public:
    int execMessageBox(QMessageBox& box) override
    {
        std::ifstream said("/proc/self/fd/2", std::ios::binary);
        saidBefore.emplace_back(std::istreambuf_iterator<char>(said), std::istreambuf_iterator<char>());
        return RecordingSeam::execMessageBox(box);
    }
    std::vector<std::string> saidBefore;
};
} // namespace unchanged

// An editor file named "editor.t5a", opened as an all-data file: its box (once titled "Multi data select",
// cut to "Mul...ect", saying only that there was no song data) is the refusal every file gets, titled with
// the editor's name, naming the file and saying what it is; its line on standard error comes before the box.
TEST_F(Commands, AnEditorFileNamedAsAnAllDataFileIsSaidToBeOneBeforeItsBoxComesUp)
{
    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    const refused::Document before = refused::documentOf(api);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("editor.t5a"));
    {
        QFile file(path);
        const QByteArray bytes = unchanged::anEditorFile();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    unchanged::SayingSeam saying;
    NS_Utilities::DialogSeam* former = NS_Utilities::setDialogSeam(&saying);
    const QString sentence =
        QStringLiteral("\"%1\" was not opened: it is a Tarnlow A / Tarnlow B editor file, not "
                       "an all-data file (an editor file's name ends in .T5E).")
            .arg(path);
    testing::internal::CaptureStderr();
    const int result = editor->DSL_loadFile(nullptr, path, 2, 2);
    const std::string said = testing::internal::GetCapturedStderr();
    NS_Utilities::setDialogSeam(former);
    EXPECT_EQ(result, commands::kFailure);
    ASSERT_EQ(saying.boxes.size(), 1u);
    EXPECT_EQ(saying.boxes[0].first, QStringLiteral("Tarnlow A / Tarnlow B Editor"));
    EXPECT_EQ(saying.boxes[0].second, sentence + QStringLiteral("\n\nThe open document is unchanged."));
    ASSERT_EQ(saying.saidBefore.size(), 1u);
    EXPECT_NE(saying.saidBefore[0].find("!!! " + sentence.toStdString()), std::string::npos)
        << saying.saidBefore[0];
    EXPECT_NE(said.find("!!! " + sentence.toStdString()), std::string::npos) << said;
    EXPECT_TRUE(refused::documentOf(api) == before);
}

// Sizes as the refusals say them: bytes below 1 KB, then KB, MB and GB of 1024, one decimal below 10.
TEST(SizeInWords, SaysSizesAsAMusicianReadsThem)
{
    const std::pair<qint64, const char*> rows[] = {{0, "0 bytes"},
                                                   {1, "1 byte"},
                                                   {1023, "1023 bytes"},
                                                   {1024, "1.0 KB"},
                                                   {1536, "1.5 KB"},
                                                   {10239, "10 KB"},
                                                   {524750, "512 KB"},
                                                   {1048575, "1.0 MB"},
                                                   {33554432, "32 MB"},
                                                   {104857600, "100 MB"},
                                                   {1140850688, "1.1 GB"},
                                                   {3000000000, "2.8 GB"},
                                                   {qint64(3) << 30, "3.0 GB"}};
    for (const auto& [bytes, words] : rows)
        EXPECT_EQ(R7QRead::sizeInWords(bytes), QString::fromLatin1(words)) << bytes;
}

} // namespace EditorFileTest
