// The editor file (.T5E): its layout, the round trip through a fresh memory API, the modes, the refusal of a
// damaged file before anything changes, the plug-in state stream and the document commands.
#include <QBuffer>
#include <QDataStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "ConsoleTestSupport.h"
#include "contsrv/Data.h"
#include "contsrv/ProjectFile.h"
#include "contsrv/Result.h"
#include "memapi/HostInterfaces.h"
#include "r7q/EditorProjectFile.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QQObject.h"
#include "r7q/StorageAssistant.h"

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

// The preferences for the state stream: the block is a marker, or its read fails.
class StatePrefs : public IPrefsQuery
{
public:
    QVariant getProperty(int) const override { return {}; }
    QUuid getGUID(bool) const override { return {}; }
    int setProperty(int, const QVariant&) override { return 0; }
    int getClientInfo(IMPClientInfo**) override { return 0; }
    int writeToStream(QDataStream& stream) override
    {
        stream << quint32(0x50524546);
        return 0;
    }
    int readFromStream(QDataStream& stream) override
    {
        quint32 marker = 0;
        stream >> marker;
        return readFails ? static_cast<int>(0x80004005) : (marker == 0x50524546 ? 0 : 1);
    }
    int getDefaultPreferences(QSettings&) override { return 0; }
    int setDefaultPreferences(QSettings&) override { return 0; }
    int setClient(bool) override { return 0; }
    bool readFails = false;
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
            out << quint32(0x50524546);
            out.writeRawData(c.bytes.constData(), static_cast<int>(c.bytes.size()));
        }
        QDataStream in(state);
        EXPECT_EQ(target->MAPI_loadViaStream(in), static_cast<int>(0x80000008)) << c.what;
        EXPECT_EQ(multi(target), multiBefore) << c.what;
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

TEST_F(EditorFile, PathLoadsAreForTheStandaloneProgramAndItsTwoExtensionsOnly)
{
    R7QIMemAPI* api = make();
    R7QQObject* editor = api->editorObject();
    editor->setShowDialogs(false);
    QString path = QStringLiteral("x.t5e");
    EXPECT_EQ(editor->loadEditorFileFromPath(path), static_cast<int>(0x80000008));
    path = QStringLiteral("x.T5E");
    EXPECT_EQ(editor->loadEditorFileFromPath(path), static_cast<int>(0x80000008)); // host type 2
    EXPECT_EQ(editor->postLoadEditorFileFromPath(path), static_cast<int>(0x80000008));
    ConsoleTest::RecordingConnection standalone;
    standalone.hostType = VSTHostType::kStandaloneHost;
    api->MAPI_setVSTConnectInterface(&standalone);
    path = QStringLiteral("x.t5e");
    EXPECT_EQ(editor->loadEditorFileFromPath(path), static_cast<int>(0x80000008));
    api->MAPI_setVSTConnectInterface(nullptr);
}

TEST_F(EditorFile, CloseConfirmAsksNothingWhileThePlugInStateIsUnedited)
{
    R7QIMemAPI* api = make();
    ASSERT_EQ(get(api, 219, 5, 0), 0);
    EXPECT_EQ(api->editorObject()->closeConfirm(), 0);
}

} // namespace EditorFileTest
