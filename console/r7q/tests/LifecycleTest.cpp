// The life of a memory API: its identity, the objects its initialisation makes on and off the GUI thread,
// the instance's in-memory files, the assembly of the core and the tear-down.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "ConsoleTestSupport.h"
#include "assistant/Assistant.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "contsrv/File.h"
#include "r7q/MemContents.h"
#include "r7q/R7QQObject.h"
#include "station/StationServer.h"
#include "utilities/Help.h"
#include "utilities/Helpers.h"

namespace LifecycleTest
{

using ConsoleTest::instanceNumber;
using ConsoleTest::MemApiTest;

// An empty fixture that only gives these tests their own suite name; make(), release() and the
// link with its event log all come from the base class.
class Lifecycle : public MemApiTest
{
};

// Checks the two halves of the query contract: an answered id hands out the interface with one
// more reference, a refused id returns the error, nulls the output and leaves the count alone.
TEST_F(Lifecycle, QueryInterfaceAnswersTheUnknownAndMemoryApiIdsOnly)
{
    R7QIMemAPI* api = make();
    ASSERT_NE(api, nullptr);
    struct Case
    {
        CFUUIDBytes id;
        HRESULT result;
        bool answered;
    };
    // The third id differs from the memory API's own only in its last byte (05 against 04), so a
    // comparison that stops short of the full 16 bytes would wrongly answer it.
    const Case cases[] = {
        {PlatformCom::uuid("00000000-0000-0000-C000-000000000046"), 0, true},
        {PlatformCom::uuid("276D36C7-A738-442A-A2E4-A54D6C41E304"), 0, true},
        {PlatformCom::uuid("276D36C7-A738-442A-A2E4-A54D6C41E305"), static_cast<HRESULT>(0x80000004u), false},
        {PlatformCom::uuid("00000000-0000-0000-0000-000000000000"), static_cast<HRESULT>(0x80000004u),
         false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // Starts as a non-null dummy, so a null after a refused query proves that QueryInterface
        // wrote it.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(api->QueryInterface(c.id, &out), c.result);
        if (c.answered)
        {
            // The cast fixes which base address is expected: out is a void pointer, and an IMemAPI
            // base need not lie at the same address as the whole object.
            EXPECT_EQ(out, static_cast<IMemAPI*>(api));
            // The answered query raised the count from 1 to 2, so giving it back returns 1 and the
            // next case starts from the same count.
            EXPECT_EQ(api->Release(), 1u);
        }
        else
        {
            EXPECT_EQ(out, nullptr);
        }
    }
    // With the answered queries paid back, the count must still be 1. AddRef therefore gives 2; a
    // reference leaked by a refused query would show here as a higher number.
    EXPECT_EQ(api->AddRef(), 2u);
    EXPECT_EQ(api->Release(), 1u);
}

// The counterpart of the worker test below: here no event loop runs between construction and the
// checks, so whatever is found non-null was made inside the constructor call itself.
TEST_F(Lifecycle, BuiltOnTheGuiThreadTheDeviceLinkObjectsExistWhenTheConstructorReturns)
{
    R7QIMemAPI* api = make();
    ASSERT_NE(api, nullptr);
    EXPECT_NE(api->MAPI_getIdentityRequest(), nullptr);
    EXPECT_NE(api->MAPI_getAutoSyncManager(), nullptr);
    EXPECT_NE(api->MAPI_getDataSyncManager(), nullptr);
    EXPECT_NE(api->totalRecall(), nullptr);
    EXPECT_NE(api->MAPI_getMidiPortNameManager(), nullptr);
    ASSERT_NE(api->editorObject(), nullptr);
    EXPECT_TRUE(api->editorObject()->isInitialized());
    EXPECT_NE(api->editorObject()->activeSenseRequest(), nullptr);
    // installTranslator's objects in their order, then the editor QObject's initialisation.
    const int identity = link.log.position("create identity");
    EXPECT_LT(link.log.position("create ports"), identity);
    EXPECT_LT(identity, link.log.position("create auto sync"));
    EXPECT_LT(link.log.position("create auto sync"), link.log.position("create data sync"));
    EXPECT_LT(link.log.position("create data sync"), link.log.position("create total recall"));
    EXPECT_LT(link.log.position("create total recall"), link.log.position("create active sense"));
    EXPECT_LT(link.log.position("create active sense"), link.log.position("create receive"));
    // Its thread starts once the memory API is whole (it calls the object's virtual operations), after the
    // last object of the construction, and once only.
    EXPECT_LT(link.log.position("create bulk sender"), link.log.position("start active sense"));
    // The order checks compare positions and would not reveal a second start, so the whole event
    // list is counted as well.
    const std::vector<std::string> events = link.log.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "start active sense"), 1);
}

// Covers both sides of the hand-over: before the GUI thread processes events the GUI objects are
// absent, afterwards they exist and were made on that thread.
TEST_F(Lifecycle, BuiltOnAWorkerTheGuiObjectsFollowOnceTheGuiThreadRanBothPostedCalls)
{
    R7QIMemAPI* api = nullptr;
    // The factory is called directly instead of make(), so the test drops the reference itself at
    // its end. The join comes before api is read, which makes the plain pointer visible here
    // without a lock.
    std::thread worker([&] { api = ConsoleTest::makeMemoryApi(); });
    worker.join();
    ASSERT_NE(api, nullptr);
    // These nulls are stable, not a matter of timing: the posted calls need the GUI thread's event
    // loop, and this thread has not run it since the worker began.
    EXPECT_EQ(api->MAPI_getIdentityRequest(), nullptr);
    EXPECT_EQ(api->MAPI_getAutoSyncManager(), nullptr);
    EXPECT_EQ(api->MAPI_getDataSyncManager(), nullptr);
    EXPECT_EQ(api->totalRecall(), nullptr);
    ASSERT_NE(api->editorObject(), nullptr);
    EXPECT_FALSE(api->editorObject()->isInitialized());
    // The objects of the initialisation itself were made on the worker.
    EXPECT_TRUE(link.log.contains("create receive off GUI"));
    // The factory let the active-sense thread start, but there is no request to start yet.
    EXPECT_FALSE(link.log.contains("start active sense"));

    // Delivers the calls the worker posted to this thread; the objects checked below are made
    // during this one call.
    QCoreApplication::processEvents();

    EXPECT_NE(api->MAPI_getIdentityRequest(), nullptr);
    EXPECT_NE(api->MAPI_getAutoSyncManager(), nullptr);
    EXPECT_NE(api->MAPI_getDataSyncManager(), nullptr);
    EXPECT_NE(api->totalRecall(), nullptr);
    EXPECT_TRUE(api->editorObject()->isInitialized());
    EXPECT_TRUE(link.madeOnGuiThread("identity"));
    EXPECT_TRUE(link.madeOnGuiThread("active sense"));
    EXPECT_LT(link.log.position("create total recall"), link.log.position("create active sense"));
    EXPECT_LT(link.log.position("create active sense"), link.log.position("start active sense"))
        << "the request starts as the GUI thread makes it";
    api->Release();
}

// A memory API released before the GUI thread ran its two posted calls: the calls find their target gone and
// touch nothing (the address sanitizer reports any use of the freed objects).
TEST_F(Lifecycle, ReleasedOnAWorkerBeforeTheGuiLoopRunsThePostedCallsDoNothing)
{
    // Both construction and release happen on the worker, and the join ends before events are
    // processed, so the posted calls are certain to be delivered after the object is gone.
    std::thread worker(
        [&]
        {
            R7QIMemAPI* api = ConsoleTest::makeMemoryApi();
            // A fatal assertion leaves only the lambda, not the test; it keeps Release from being
            // called on a null pointer.
            ASSERT_NE(api, nullptr);
            // Zero means this was the last reference, so the object is destroyed here, on the
            // worker.
            EXPECT_EQ(api->Release(), 0u);
        });
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(link.log.contains("create identity"));
    EXPECT_FALSE(link.log.contains("create active sense"));
    EXPECT_FALSE(link.log.contains("start active sense"));
    // Shows that an API was really built and torn down; without it the three absences above would
    // also hold if nothing had been made.
    EXPECT_TRUE(link.log.contains("destroy receive"));
}

// Keeps two instances alive together to show that their files are kept apart by root: every table
// entry must open under both roots, and releasing one instance must remove the entries under its
// root alone.
TEST_F(Lifecycle, EachInstanceHasItsOwnRootAndFilesAndTheFirstTakesOnlyItsOwnAway)
{
    R7QIMemAPI* first = make();
    R7QIMemAPI* second = make();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->instanceRoot().startsWith(QStringLiteral("/Tarnlow AB VST")));
    // Numbered by the process's count of memory APIs, which starts at 0: the first of a process is 1.
    EXPECT_EQ(instanceNumber(*second), instanceNumber(*first) + 1);
    // The count equals the number of the newest instance, which holds as long as nothing else
    // builds a memory API between the two lines.
    EXPECT_EQ(instanceNumber(*second), R7QIMemAPI::instanceCount());

    const R7Q_MemContents::Table preset = R7Q_MemContents::presetContents();
    const R7Q_MemContents::Table user = R7Q_MemContents::userTemplateContents();
    ASSERT_EQ(preset.count, 1255u);
    // The user template: the catalogue, the four normal user banks and the drum user bank.
    ASSERT_EQ(user.count, 1u + 4 * 128 + 32);
    const QString firstRoot = first->instanceRoot();
    const QString secondRoot = second->instanceRoot();
    // Joins root, slash and table name into the key of an in-memory file, for example the root
    // followed by /Preset/contents/voice.cfg.
    auto path = [](const QString& root, const R7Q_MemContents::Entry& entry)
    { return (root + QLatin1Char('/') + QString::fromLatin1(entry.name)).toStdString(); };
    // Tallied over both instances. The expected totals are the table sizes taken twice: 2 * 1255 =
    // 2510 borrowed for the presets and 2 * 545 = 1090 owned for the user templates.
    int borrowed = 0;
    int owned = 0;
    for (const QString& root : {firstRoot, secondRoot})
    {
        for (const auto* table : {&preset, &user})
        {
            for (std::size_t i = 0; i < table->count; ++i)
            {
                ContSrv::File file(path(root, table->entries[i]).c_str(), ContSrv::OpenMode_Read);
                ASSERT_TRUE(file.isOpen()) << table->entries[i].name;
                // Both branches of the conditional are int variables, so it yields the variable
                // itself and the increment lands on the chosen counter.
                ++(file.isBorrowed() ? borrowed : owned);
            }
        }
    }
    EXPECT_EQ(borrowed, 2 * 1255);
    EXPECT_EQ(owned, 2 * (1 + 4 * 128 + 32));

    // The second instance stays alive through the checks that follow, so a removal that went by
    // entry name without the root would make its files vanish too.
    release(first);
    for (const auto* table : {&preset, &user})
    {
        for (std::size_t i = 0; i < table->count; ++i)
        {
            const std::string name = table->entries[i].name;
            EXPECT_FALSE(ContSrv::File::exists(path(firstRoot, table->entries[i]).c_str())) << name;
            EXPECT_TRUE(ContSrv::File::exists(path(secondRoot, table->entries[i]).c_str())) << name;
        }
    }
}

// The factory content: the folders and file sizes of the instrument's layout.
TEST(FactoryContent, HasTheLayoutOfTheInstrumentsFolders)
{
    struct Kind
    {
        int count = 0;
        std::size_t bytes = 0;
    };
    // Each entry is counted in exactly one kind. Whatever matches no rule stays in other, so the
    // zero expected there catches a misplaced file or a wrong size.
    Kind catalogues, normal, drum, multis, other;
    const R7Q_MemContents::Table preset = R7Q_MemContents::presetContents();
    for (std::size_t i = 0; i < preset.count; ++i)
    {
        const std::string name = preset.entries[i].name;
        const std::size_t size = preset.entries[i].size;
        Kind* kind = &other;
        // rfind with position 0 is a starts-with test. A .vce file is told apart by size alone:
        // 1676 bytes is normal, 11296 is drum, another size falls to other. In the next branch the
        // prefix is 29 characters long, so index 29 is the first character of the file name and
        // index 32 the fourth, as in 001- with its hyphen.
        if (name.rfind("Preset/contents/voice/", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".vce") == 0)
            kind = size == 1676 ? &normal : size == 11296 ? &drum : &other;
        else if (name.rfind("Preset/contents/inittemplate/", 0) == 0 && size == 2500 &&
                 std::isdigit(static_cast<unsigned char>(name[29])) && name[32] == '-')
            kind = &multis;
        else if (name == "Preset/contents/voice.cfg" || name == "Preset/contents/arpeggio.cfg" ||
                 name == "Preset/contents/waveform.cfg" || name == "Preset/contents/inittemplate.cfg")
            kind = &catalogues;
        ++kind->count;
    }
    // The kinds add up to the whole table: 4 + 1154 + 65 + 32 = 1255, the preset count the
    // two-instance test asserts.
    EXPECT_EQ(catalogues.count, 4);
    EXPECT_EQ(normal.count, 1154);
    EXPECT_EQ(drum.count, 65);
    EXPECT_EQ(multis.count, 32);
    EXPECT_EQ(other.count, 0);

    Kind userNormal, userDrum, userOther;
    const R7Q_MemContents::Table user = R7Q_MemContents::userTemplateContents();
    for (std::size_t i = 0; i < user.count; ++i)
    {
        const std::string name = user.entries[i].name;
        const std::size_t size = user.entries[i].size;
        // The catalogue is the single 1 in the table's 1 + 4 * 128 + 32 entries; it is skipped so
        // that it does not count as other.
        if (name == "UserTemplate/contents/current/voice.cfg")
            continue;
        // The prefix is 36 characters long, so index 42 is the hyphen after the first six
        // characters of the file name.
        const bool voice = name.rfind("UserTemplate/contents/current/voice/", 0) == 0 && name[42] == '-';
        // The nested conditional picks one of three Kind variables and the increment goes to its
        // count; a name of the wrong form lands in other whatever its size.
        ++(voice && size == 1676 ? userNormal : voice && size == 11296 ? userDrum : userOther).count;
    }
    EXPECT_EQ(userNormal.count, 4 * 128);
    EXPECT_EQ(userDrum.count, 32);
    EXPECT_EQ(userOther.count, 0);
}

// Resolves the mode parameter's text to its numeric address, reads the value there and compares it
// with what the assistant reports, so the parameter and the state object must agree.
TEST_F(Lifecycle, TheCoreStartsInMultiMode)
{
    R7QIMemAPI* api = make();
    ASSERT_NE(api, nullptr);
    IMemAPI::TCompleteAddress address;
    const QString text = QStringLiteral("00kEditorState/kMode");
    ASSERT_EQ(api->MAPI_parse(address, &text), 0);
    ASSERT_EQ(address.count, 1);
    EXPECT_EQ(address.entries[0].element, 220);
    EXPECT_EQ(address.entries[0].param, 1);
    EXPECT_EQ(address.entries[0].channel, 0);
    // After a parse the caller owns the entries array. The checks on its fields are non-fatal, so
    // a wrong value still reaches this delete.
    delete[] address.entries;
    // Starts at -1 so that the 0 expected later can only have been written by the call. The read
    // uses the address parsed above: element 220, parameter 1, channel 0.
    int error = -1;
    EXPECT_EQ(api->MAPI_getIndParam(220, 1, 0, false, &error), 5);
    EXPECT_EQ(error, 0);
    ASSERT_NE(api->MAPI_getR7QAssistant(), nullptr);
    EXPECT_TRUE(api->MAPI_getR7QAssistant()->coreAssistant()->isStateMulti());
    EXPECT_FALSE(api->MAPI_isVoiceMode());
}

// The three event-service variables become "0" only where they are unset.
TEST_F(Lifecycle, TheEventServiceVariablesAreSetOnlyWhereUnset)
{
    // The value is copied into a string because a later setenv may invalidate the pointer from
    // getenv; present tells an unset variable from an empty one.
    struct Saved
    {
        const char* name;
        std::string value;
        bool present;
    };
    std::vector<Saved> saved;
    for (const char* name : {"EVTSRV_STOP_FIFO", "EVTSRV_STOP_SOCKET", "EVTSRV_STOP_THREAD"})
    {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? value : "", value != nullptr});
    }
    // One construction covers both outcomes: two variables are unset and must become 0, the middle
    // one already has a value and must keep it.
    unsetenv("EVTSRV_STOP_FIFO");
    setenv("EVTSRV_STOP_SOCKET", "kept", 1);
    unsetenv("EVTSRV_STOP_THREAD");

    R7QIMemAPI* api = make();
    ASSERT_NE(api, nullptr);
    EXPECT_STREQ(std::getenv("EVTSRV_STOP_FIFO"), "0");
    EXPECT_STREQ(std::getenv("EVTSRV_STOP_SOCKET"), "kept");
    EXPECT_STREQ(std::getenv("EVTSRV_STOP_THREAD"), "0");

    // The environment belongs to the whole process, so the values found at the start are put back
    // for the tests that run later.
    for (const Saved& s : saved)
    {
        if (s.present)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    }
}

// Checks that the sizes chosen for the editor arrive in both places that use them: the station
// server's table and the models of the core.
TEST_F(Lifecycle, TheCoreAndTheStationServerHaveTheEditorsSizes)
{
    R7QIMemAPI* api = make();
    ASSERT_NE(api, nullptr);
    R7QAssistant* assistant = api->MAPI_getR7QAssistant();
    ASSERT_NE(assistant, nullptr);
    ContSrv::StationServer* station = assistant->stationServer();
    ASSERT_NE(station, nullptr);
    const ContSrv::_ContentsSizeTable& sizes = station->getSizeTable();
    // The position ties each number to the field at the same place in the list below, and a
    // failure names that index. Index 3, for instance, is 512 normal voices, the four banks of
    // 128, and index 4 the 32 drum voices.
    const std::uint16_t expected[12] = {128, 128, 512, 512, 32, 256, 0, 1, 256, 0, 0, 30};
    const std::uint16_t actual[12] = {
        sizes.userMultiTemplateSum, sizes.userMasterSum,  sizes.userPerformanceSum, sizes.normalVoiceSum,
        sizes.drumVoiceSum,         sizes.mixingVoiceSum, sizes.sampleVoiceSum,     sizes.userWaveformSum,
        sizes.userArpeggioSum,      sizes.userPatternSum, sizes.userSongSum,        sizes.userRemoteSum};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(actual[i], expected[i]) << "setting " << i;
    // The presets were read from the instance's folders.
    EXPECT_EQ(sizes.presetVoiceSum, 1219);

    CMA::CoreModelServer& models = assistant->coreAssistant()->getCoreModel();
    EXPECT_EQ(models.multi()->getPartSum(), 16);
    EXPECT_EQ(models.multi()->getAudioInputPartSum(), 2);
    EXPECT_EQ(models.multi()->getAudioInputInsertionBlockSum(), 2);
    for (unsigned short part = 0; part < 16; ++part)
    {
        ASSERT_NE(models.voice(part), nullptr);
        EXPECT_EQ(models.voice(part)->getElementSum(), 73);
        EXPECT_EQ(models.voice(part)->getInsBlockSum(), 2);
    }
    // Parts run from 0 to 15; index 16, one past the last, is answered with the metronome's voice
    // model.
    EXPECT_EQ(models.voice(16), models.metronome());
    EXPECT_EQ(models.system()->getAudioInputPartSum(), 2);
    EXPECT_EQ(models.system()->adInsertion.getBlockSum(), 2);
    EXPECT_EQ(models.system()->getMicroTuningSum(), 8);
    EXPECT_EQ(models.system()->getQuickSetupSum(), 3);
}

// The last release tears down in order: the receive workers, then under the mutex the total recall, the
// sync managers, the dispatcher, the bulk sender and the identity request, then the port names, then the
// assistant with the bulk assistant and the core, and the send bridge after the core.
TEST_F(Lifecycle, TheLastReleaseTearsDownInOrderAndFreesTheSendBridgeAfterTheCore)
{
    R7QIMemAPI* api = make();
    ASSERT_NE(api, nullptr);
    // Drops the events of the construction, so the log holds only what the release causes.
    link.log.clear();
    release(api);
    // Compared as a complete list, so a missing, repeated or additional destroy event fails the
    // test just as a swapped pair does.
    const std::vector<std::string> order = {
        "destroy worker",    "destroy pre-worker",     "destroy total recall",     "destroy auto sync",
        "destroy data sync", "destroy receive",        "destroy bulk sender",      "destroy identity",
        "destroy ports",     "destroy bulk assistant", "destroy bridge after core"};
    std::vector<std::string> destroyed;
    for (const std::string& event : link.log.events())
    {
        // The active-sense request is left out of the sequence, as its place in it is not fixed
        // here; the last check only demands that it was destroyed.
        if (event.rfind("destroy", 0) == 0 && event != "destroy active sense")
            destroyed.push_back(event);
    }
    EXPECT_EQ(destroyed, order);
    EXPECT_TRUE(link.log.contains("destroy active sense"));
}

// A catalogue of another language leaves the Japanese-language flag alone; one of Japanese sets it.
class Translation : public MemApiTest
{
protected:
    // The root variable is changed before moduleLocation() is asked, and the folder for the
    // catalogues is created at the path it returns. The Japanese flag is shared by the process, so
    // it is cleared before each test.
    void SetUp() override
    {
        MemApiTest::SetUp();
        const char* root = std::getenv("TARNLOW_ROOT");
        m_root = root ? root : "";
        m_hadRoot = root != nullptr;
        ASSERT_TRUE(m_folder.isValid());
        setenv("TARNLOW_ROOT", m_folder.path().toLocal8Bit().constData(), 1);
        m_support = QDir(NS_Utilities::moduleLocation()).path();
        ASSERT_TRUE(QDir().mkpath(m_support));
        NS_Utilities::setIsLanguageJp(false);
    }
    // The base tears down first, while locale, variable and folder are still as the test set them;
    // only then are the process-wide settings restored.
    void TearDown() override
    {
        MemApiTest::TearDown();
        QLocale::setDefault(QLocale::system());
        NS_Utilities::setIsLanguageJp(false);
        if (m_hadRoot)
            setenv("TARNLOW_ROOT", m_root.c_str(), 1);
        else
            unsetenv("TARNLOW_ROOT");
    }
    // An empty catalogue: the 16 bytes that mark a compiled translation file.
    void writeCatalogue(const QString& locale)
    {
        static const unsigned char magic[16] = {0x3C, 0xB8, 0x64, 0x18, 0xCA, 0xEF, 0x9C, 0x95,
                                                0xCD, 0x21, 0x1C, 0xBF, 0x60, 0xA1, 0xBD, 0xDD};
        // The locale becomes part of the file name: de_DE gives vst_tarnlow_de_DE.qm.
        QFile file(m_support + QStringLiteral("/vst_tarnlow_") + locale + QStringLiteral(".qm"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(magic), sizeof magic);
    }

private:
    // Lives as long as the fixture and removes its directory from disk when destroyed, which is
    // after TearDown.
    QTemporaryDir m_folder;
    QString m_support;
    std::string m_root;
    bool m_hadRoot = false;
};

// The translator check matters as much as the flag: it proves the German catalogue was loaded, so
// the clear flag is due to the language and not to a missing file.
TEST_F(Translation, ACatalogueOfAnotherLanguageLeavesTheJapaneseFlagClear)
{
    writeCatalogue(QStringLiteral("de_DE"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    R7QIMemAPI* api = make();
    ASSERT_NE(api, nullptr);
    EXPECT_TRUE(api->hasTranslator());
    EXPECT_FALSE(NS_Utilities::isLanguageJp());
}

// SetUp cleared the flag, so finding it set means that building this API set it.
TEST_F(Translation, AJapaneseCatalogueSetsTheJapaneseFlag)
{
    writeCatalogue(QStringLiteral("ja_JP"));
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    R7QIMemAPI* api = make();
    ASSERT_NE(api, nullptr);
    EXPECT_TRUE(api->hasTranslator());
    EXPECT_TRUE(NS_Utilities::isLanguageJp());
}

// The locale is Japanese but no file was written: the flag follows a loaded catalogue, not the
// locale alone. The identity request shows that construction still ran on.
TEST_F(Translation, WithoutACatalogueTheEditorRunsUntranslated)
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    R7QIMemAPI* api = make();
    ASSERT_NE(api, nullptr);
    EXPECT_FALSE(api->hasTranslator());
    EXPECT_FALSE(NS_Utilities::isLanguageJp());
    EXPECT_NE(api->MAPI_getIdentityRequest(), nullptr);
}

} // namespace LifecycleTest
