// The import dialog over the editor's own memory API (the core and its factory content behind it, no
// instrument), with files its own writers make: an all-data file of the user voices as the content server
// saves it, the editor file as the document saves it, and damaged copies of them.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "ImportStoreTestSupport.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Data.h"
#include "contsrv/ProjectFile.h"
#include "importstore/Import.h"
#include "importstore/ImportList.h"
#include "importstore/ImportStoreIEditorExtensions.h"
#include "importstore/UserBankList.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "r7q/R7QAssistant.h"
#include "station/StationServer.h"
#include "vst3lite/PresetFile.h"
#include "vst3lite/Streams.h"

namespace RealImportTest
{
using namespace ImportStoreTestSupport;

class RealImport : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = CAppServer::Instance();
        api = AddOnTesting::makeProductMemAPI();
    }
    static void TearDownTestSuite()
    {
        if (api)
            api->Release();
        api = nullptr;
        QCoreApplication::processEvents();
        if (server)
            server->release();
    }

    void SetUp() override
    {
        ASSERT_NE(api, nullptr);
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<ImportStoreIEditorExtensions<Import>>(nullptr, nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->EX_postInitialize(api);
    }

    // An all-data file of the user voices, written as the content server writes one.
    static QByteArray allDataFile()
    {
        R7QAssistant* product = api->MAPI_getR7QAssistant();
        std::vector<ContSrv::_ContentInfo> voices;
        (void)product->stationServer()->getContentInfoList(ContSrv::ContType_Voice, voices);
        ContSrv::Data out;
        unsigned int result = 0;
        {
            ContSrv::ProjectFile file(&out, ContSrv::OpenMode_Write, product->stationServer(), 1, result);
            EXPECT_EQ(file.saveContentData(ContSrv::ContType_Voice, voices), ContSrv::ContRes_Success);
            EXPECT_EQ(file.writeContainer(), ContSrv::ContRes_Success);
        }
        return QByteArray(reinterpret_cast<const char*>(out.payloadBytes()),
                          static_cast<qsizetype>(out.payloadSize()));
    }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The bank view's item of a content number, -1 when it is not listed.
    int itemOf(unsigned int number) const
    {
        const QList<ImportList::VoiceProgram>& voices =
            window->importList()->getVoiceProgramList(ImportList::bankView);
        for (qsizetype i = 0; i < voices.size(); ++i)
            if (voices.at(i).contentNumber == number)
                return static_cast<int>(i);
        return -1;
    }
    // The target list's row of a bank place.
    int rowOf(VoiceBank::Bank bank, int number) const
    {
        const QList<ImportUserBankList::VoiceProgram>& rows = window->userBankList()->programList();
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows.at(i).bank == bank && rows.at(i).number == number)
                return static_cast<int>(i);
        return -1;
    }

    static inline R7QIMemAPI* api = nullptr;
    static inline CAppServer* server = nullptr;
    QTemporaryDir dir;
    RecordingSeam seam;
    std::unique_ptr<ImportStoreIEditorExtensions<Import>> window;
};

TEST_F(RealImport, AnAllDataFileListsFullUserBanksAndAnImportWritesTheVoiceByteForByte)
{
    const QString path = write(QStringLiteral("all.t5a"), allDataFile());
    ASSERT_TRUE(window->openFile(path)) << seam.messages.join(QLatin1Char('\n')).toStdString();
    window->buttonBank->click();
    const CLibraryList* bankList = window->importList()->currentList();
    // Every place of the four normal user banks and of the drum user bank is in the file.
    QMap<QString, int> perBank;
    for (const CLibraryList::Item& item : bankList->items())
        ++perBank[bankList->folder(item.folder)->name];
    EXPECT_EQ(perBank.value(QStringLiteral("Normal User 1")), 128);
    EXPECT_EQ(perBank.value(QStringLiteral("Normal User 4")), 128);
    EXPECT_EQ(perBank.value(QStringLiteral("Drum User")), 32);

    const int source = itemOf(content(63, 8, 5));
    const int target = rowOf(VoiceBank::kNormalUser2, 16);
    ASSERT_GE(source, 0);
    ASSERT_GE(target, 0);
    QByteArray fromFile;
    ASSERT_EQ(api->MAPI_getVoiceDataFromFile(path, content(63, 8, 5), fromFile), 0);
    ASSERT_FALSE(fromFile.isEmpty());
    QString entryText;
    QString name;
    ASSERT_TRUE(window->importList()->getVoiceName(source, &entryText, &name));

    ASSERT_TRUE(window->doImport(QList<int>{source}, target));
    QByteArray stored;
    ASSERT_EQ(api->MAPI_getBankVoiceParam(stored, VoiceBank::kNormalUser2, 16), 0);
    EXPECT_EQ(stored, fromFile);
    QMap<unsigned int, QMap<unsigned int, QString>> voices;
    api->MAPI_getVoiceList(voices);
    EXPECT_EQ(voices.value(VoiceBank::kNormalUser2).value(16), entryText);
    EXPECT_EQ(window->userBankList()->libraryList()->items().at(target).subTexts,
              QStringList{QStringLiteral("17  (B-01)")});
    // Offline: the model is written and the document marked edited.
    EXPECT_NE(api->MAPI_getIndParam(220, 4, 0, false, nullptr), 2);
    EXPECT_EQ(api->MAPI_getIndParam(219, 1, 0, false, nullptr), 1);
}

TEST_F(RealImport, TheEditorFileOfTheDocumentListsTheUserVoices)
{
    QByteArray bytes;
    ASSERT_TRUE(api->getR7QEditorFileData(bytes));
    const QString path = write(QStringLiteral("mine.t5e"), bytes);
    ASSERT_TRUE(window->openFile(path)) << seam.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(itemOf(content(63, 8, 0)), 0);
    EXPECT_GE(itemOf(content(63, 40, 31)), 0);
    EXPECT_EQ(window->lblFileName->text(), QStringLiteral("mine.t5e"));
}

TEST_F(RealImport, DamagedAndForeignFilesAreNamedAndChangeNothing)
{
    const QByteArray good = allDataFile();
    QByteArray wrongMagic = good;
    wrongMagic.replace(0, 6, "NOTJSF");
    struct Case
    {
        QString name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("cut.t5a"), good.left(40)},
        {QStringLiteral("magic.t5a"), wrongMagic},
        {QStringLiteral("empty.t5a"), QByteArray()},
        {QStringLiteral("text.t5e"), QByteArray("not an editor file at all")},
        {QStringLiteral("foreign.wav"), good},
    };
    QMap<unsigned int, QMap<unsigned int, QString>> before;
    api->MAPI_getVoiceList(before);
    const int edited = api->MAPI_getIndParam(219, 1, 0, false, nullptr);
    for (const Case& bad : cases)
    {
        seam.messages.clear();
        const QString path = write(bad.name, bad.bytes);
        EXPECT_FALSE(window->openFile(path)) << bad.name.toStdString();
        ASSERT_EQ(seam.messages.size(), 1) << bad.name.toStdString();
        EXPECT_TRUE(seam.messages[0].contains(bad.name)) << seam.messages[0].toStdString();
        EXPECT_TRUE(seam.messages[0].contains(QStringLiteral("80000008"))) << seam.messages[0].toStdString();
        EXPECT_TRUE(window->importList()->getVoiceProgramList(ImportList::bankView).isEmpty());
        EXPECT_TRUE(window->lblFileName->text().isEmpty());
    }
    seam.messages.clear();
    EXPECT_FALSE(window->openFile(dir.filePath(QStringLiteral("missing.t5a"))));
    EXPECT_EQ(seam.messages.size(), 1);
    QMap<unsigned int, QMap<unsigned int, QString>> after;
    api->MAPI_getVoiceList(after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(api->MAPI_getIndParam(219, 1, 0, false, nullptr), edited);
}

// A host preset of a user voice, laid out as the voice library's Save VST Preset writes one: the preset
// header, the controller state (kind 2, bank 9, number 4, three data bytes), the meta information, the list.
QByteArray hostPresetOfAUserVoice()
{
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    auto stream = IPtr<MemoryStream>::adopt(new MemoryStream);
    PresetFile preset(stream);
    preset.setClassID(FUID(0x659A6D1C, 0xD0FE46A0, 0xBE55A481, 0xBE5E591F));
    PresetFile::Entry entry{};
    IBStreamer out(preset.getStream(), kLittleEndian);
    const bool written = preset.writeHeader() && preset.beginChunk(entry, kControllerState) &&
                         out.writeInt32(2) && out.writeInt32(9) && out.writeInt32(4) && out.writeInt32(3) &&
                         out.writeInt8('x') && out.writeInt8('y') && out.writeInt8('z') &&
                         preset.endChunk(entry) && preset.writeMetaInfo("<MetaInfo/>") &&
                         preset.writeChunkList();
    EXPECT_TRUE(written);
    return QByteArray(stream->getData(), static_cast<qsizetype>(stream->getSize()));
}

// File > Import of a host preset (what Save VST Preset writes): refused in words that say what it is and
// where it is loaded, not as a fault with a code.
TEST_F(RealImport, AHostPresetIsRefusedAsOneToLoadFromTheHostsPresetMenu)
{
    const QString path = write(QStringLiteral("Lib Two.vstpreset"), hostPresetOfAUserVoice());
    EXPECT_FALSE(window->openFile(path));
    ASSERT_EQ(seam.messages.size(), 1);
    EXPECT_EQ(
        seam.messages[0],
        QStringLiteral("The file \"Lib Two.vstpreset\" could not be read as a voice file.\n\n%1\n\nIt is a "
                       "host preset of a voice (as the voice library's Save VST Preset writes one), not a "
                       "voice file: load it from the host's preset menu.")
            .arg(path));
    EXPECT_TRUE(window->importList()->getVoiceProgramList(ImportList::bankView).isEmpty());
    EXPECT_TRUE(window->lblFileName->text().isEmpty());
}

TEST_F(RealImport, AFileCutInItsVoiceDataListsButItsLostVoicesAreNotImported)
{
    const QByteArray good = allDataFile();
    const QString path = write(QStringLiteral("cut.t5a"), good.left(good.size() / 3));
    // The memory API reads the list from the file's catalogue, which is whole.
    ASSERT_TRUE(window->openFile(path));
    const int source = itemOf(content(63, 40, 31));
    const int target = rowOf(VoiceBank::kDrumUser, 0);
    ASSERT_GE(source, 0);
    ASSERT_GE(target, 0);
    QByteArray before;
    ASSERT_EQ(api->MAPI_getBankVoiceParam(before, VoiceBank::kDrumUser, 0), 0);
    EXPECT_FALSE(window->doImport(QList<int>{source}, target));
    ASSERT_EQ(seam.messages.size(), 1);
    EXPECT_TRUE(seam.messages[0].contains(QStringLiteral("cut.t5a"))) << seam.messages[0].toStdString();
    QByteArray after;
    ASSERT_EQ(api->MAPI_getBankVoiceParam(after, VoiceBank::kDrumUser, 0), 0);
    EXPECT_EQ(after, before);
}

// Bytes this process has read through read calls so far (the kernel's count).
long long bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// The file is read once, when it is opened: the 16 voices imported from it after are taken from those bytes,
// not from the file read again for each.
TEST_F(RealImport, AFileIsReadOnceForEveryVoiceImportedFromIt)
{
    const QByteArray bytes = allDataFile();
    const QString path = write(QStringLiteral("voices.T5V"), bytes);
    const long long before = bytesReadSoFar();
    ASSERT_GE(before, 0) << "no /proc/self/io";
    ASSERT_TRUE(window->openFile(path)) << seam.messages.join(QLatin1Char('\n')).toStdString();
    QList<int> sources;
    for (int number = 0; number < 16; ++number)
        sources.append(itemOf(content(63, 8, number)));
    ASSERT_FALSE(sources.contains(-1));
    const int target = rowOf(VoiceBank::kNormalUser3, 0);
    ASSERT_GE(target, 0);
    ASSERT_TRUE(window->doImport(sources, target));
    const long long read = bytesReadSoFar() - before;
    EXPECT_GE(read, bytes.size());
    EXPECT_LT(read, 2 * bytes.size()) << "the file was read " << read / bytes.size() << " times";
    // The voices are those of the file.
    for (int number = 0; number < 16; ++number)
    {
        QByteArray fromFile;
        QByteArray stored;
        ASSERT_EQ(api->MAPI_getVoiceDataFromFile(path, content(63, 8, number), fromFile), 0);
        ASSERT_EQ(api->MAPI_getBankVoiceParam(stored, VoiceBank::kNormalUser3, number), 0);
        EXPECT_EQ(stored, fromFile) << number;
    }
}

// A file larger than any of its kind is refused without being read, its size said in words in the box.
TEST_F(RealImport, AFileLargerThanAnyOfItsKindIsRefusedUnreadWithItsSizeInWords)
{
    struct Kind
    {
        const char* name;
        qint64 size;
        const char* reason;
    };
    const Kind kinds[] = {
        {"huge.T5E", qint64(3) << 30, "the file is 3.0 GB long, more than any editor file (at most 32 MB)"},
        {"huge.F5E", (qint64(32) << 20) + 1,
         "the file is 33554433 bytes long, more than any editor file (at most 33554432 bytes)"},
        {"huge.D7E", 600000,
         "the file is 586 KB long, more than any multi-part editor file (at most 512 KB)"},
        {"huge.T5A", qint64(2) << 30,
         "the file is 2.0 GB long, more than any all-data or voice file (at most 1.1 GB)"}};
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        const QString path = dir.filePath(QLatin1String(kind.name));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(kind.size)); // sparse: no room on the disk is taken
        }
        seam.messages.clear();
        const long long before = bytesReadSoFar();
        EXPECT_FALSE(window->openFile(path));
        EXPECT_LT(bytesReadSoFar() - before, 1 << 20) << "the file was read";
        ASSERT_EQ(seam.messages.size(), 1);
        EXPECT_TRUE(seam.messages[0].contains(QLatin1String(kind.reason))) << seam.messages[0].toStdString();
        EXPECT_TRUE(window->importList()->getVoiceProgramList(ImportList::bankView).isEmpty());
    }
}

} // namespace RealImportTest
