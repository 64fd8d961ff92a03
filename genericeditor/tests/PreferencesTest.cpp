/*
 * Puts EditorIPrefsQuery through its defaults, its binary block, its settings file and its link to
 * the memory API. Prefs is a subclass whose memory API the test supplies, with Product providing a
 * recording double of a chosen host type; written and readBack turn a set of preferences into
 * bytes and back. The later fixtures use a whole CompIMPInitialise in a temporary settings folder,
 * first over the double and then over the product memory API itself. Preferences are addressed by
 * plain integer ids, and the host type decides which of some ids have defaults and which are
 * saved.
 */
#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <thread>

#include "GenericEditorTestSupport.h"
#include "PortTestSupport.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/EditorPrefs.h"
#include "platform/com/InterfaceIds.h"
#include "platform/testsupport/HeapMeter.h"
#include "r7q/R7QIMemAPI.h"

namespace PreferencesTest
{

using PortTestSupport::ProductDouble;
using PortTestSupport::SettingsHome;

// As an int this is -2147483640, so it compares equal to what the preference calls return on
// failure.
constexpr int kFailure = static_cast<int>(0x80000008u);
const QString kNullId = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

// Preferences over a memory API of the test's choosing (none: null).
class Prefs : public EditorIPrefsQuery
{
public:
    // setDefaults needs the call here because memApi() resolves to the override below only once
    // the base part is complete. With a null api no defaults are recorded.
    explicit Prefs(IMemAPI* api = nullptr) : EditorIPrefsQuery(nullptr), api(api) { setDefaults(); }
    // Not owned, and public so that a test can give preferences a memory API later; setDefaults
    // then has to be called again.
    IMemAPI* api;

protected:
    IMemAPI* memApi() const override { return api; }
};

// A product memory API of the given host type, released at the end.
struct Product
{
    explicit Product(int hostType = VSTHostType::kOtherHost) : api(new ProductDouble)
    {
        // The host type is set before any Prefs is built on the api, since the defaults are chosen
        // by it.
        api->hostType = hostType;
    }
    ~Product() { api->Release(); }
    Product(const Product&) = delete;
    Product& operator=(const Product&) = delete;
    ProductDouble* api;
};

// The bytes of the preferences block as the plug-in state carries it (version 7, big-endian).
QByteArray written(EditorIPrefsQuery& prefs)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Writer and reader must use the same stream version, because it decides how a QVariant is
    // laid out.
    stream.setVersion(7);
    EXPECT_EQ(0, prefs.writeToStream(stream));
    return bytes;
}

int readBack(EditorIPrefsQuery& prefs, const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(7);
    return prefs.readFromStream(stream);
}

TEST(PreferencesDefaultsTest, NothingIsRecordedBeforeAProductMemoryApiExists)
{
    Prefs prefs;
    EXPECT_FALSE(prefs.getProperty(531).isValid());
    EXPECT_FALSE(prefs.getProperty(0).isValid());
    // Stored like any other id without a memory API, mirrored ids included.
    EXPECT_EQ(0, prefs.setProperty(5, 12));
    // Id 5 normally reads and writes a model parameter; without a memory API there is none, so the
    // value stays in the preferences.
    EXPECT_EQ(12, prefs.getProperty(5).toInt());
    EXPECT_TRUE(prefs.getGUID(false).isNull());
}

TEST(PreferencesDefaultsTest, TheDefaultsOfBothHostKinds)
{
    struct Case
    {
        int id;
        QVariant plugIn;
        QVariant standalone;
    };
    // An invalid QVariant means that no default exists, which differs from a default of empty text
    // as for 537. The plug-in host has defaults for the port ids 8 and 9, the standalone host for
    // 569 and 570 and for 587. The ids 5 and 13 have none because the memory API holds them.
    const Case cases[] = {
        {0, 0, 0},
        {1, 1, 1},
        {10, 1, 1},
        {14, 0, 0},
        {15, 1, 1},
        {531, 100, 100},
        {567, 5, 5},
        {566, 1, 1},
        {519, 1, 1},
        {521, 0, 0},
        {568, 0, 0},
        {537, QStringLiteral(""), QStringLiteral("")},
        {557, QStringLiteral(""), QStringLiteral("")},
        {8, kNullId, QVariant()},
        {9, kNullId, QVariant()},
        {569, QVariant(), kNullId},
        {570, QVariant(), kNullId},
        {587, QVariant(), 0},
        {5, QVariant(), QVariant()},
        {13, QVariant(), QVariant()},
        {571, QVariant(), QVariant()},
        {522, QVariant(), QVariant()},
    };
    Product plugIn(VSTHostType::kOtherHost);
    Product standalone(VSTHostType::kStandaloneHost);
    Prefs inPlugIn(plugIn.api);
    Prefs inStandalone(standalone.api);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.plugIn, inPlugIn.getDefault(c.id));
        EXPECT_EQ(c.standalone, inStandalone.getDefault(c.id));
    }
}

TEST(PreferencesDefaultsTest, AnIdWithAValueKeepsTheDefaultItHad)
{
    Product product;
    Prefs prefs(nullptr);
    prefs.setProperty(531, 70);
    // Giving the memory API afterwards makes the next setDefaults the first that can record
    // anything. It skips 531, which has a value, so getDefault stays invalid there, while 567,
    // without a value, gets its 5.
    prefs.api = product.api;
    prefs.setDefaults();
    EXPECT_FALSE(prefs.getDefault(531).isValid());
    EXPECT_EQ(70, prefs.getProperty(531).toInt());
    EXPECT_EQ(5, prefs.getDefault(567).toInt());
}

TEST(PreferencesMirrorTest, FiveSixSevenAndThirteenAreTheModelsParameters)
{
    struct Case
    {
        int id;
        short param;
    };
    // Pairs of preference id and parameter number under element 140 and channel 0. For id 5 the
    // parameter is 11, so the double is given 51 and getProperty must return 51.
    const Case cases[] = {{5, 11}, {6, 9}, {7, 10}, {13, 12}};
    Product product;
    Prefs prefs(product.api);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        product.api->values[{140, c.param, 0}] = 40 + c.param;
        EXPECT_EQ(40 + c.param, prefs.getProperty(c.id).toInt());
        EXPECT_EQ(PortTestSupport::ParamCall(140, c.param, 0, 0, 0u, 0), product.api->reads.back());
        // The double returns setResult from its write, so a result equal to the id shows that
        // setProperty passes on the memory API's answer and not a fixed 0.
        product.api->setResult = c.id;
        // Given as text: "6" for id 5 must reach the memory API as the number 6.
        EXPECT_EQ(c.id, prefs.setProperty(c.id, QStringLiteral("%1").arg(c.id + 1)));
        EXPECT_EQ(PortTestSupport::ParamCall(140, c.param, 0, c.id + 1, 0xFFFFFFFFu, 1),
                  product.api->writes.back());
        // The value was passed on and left no copy in the value set that could go stale.
        EXPECT_FALSE(prefs.propertyValueAvailable(c.id));
    }
    // Nothing mirrored is written into the saved state.
    EXPECT_EQ(QByteArray::fromHex("00000000"), written(prefs));
}

TEST(PreferencesPortTest, TheMidiPortIdsFollowTheHostKindAndThePortType)
{
    const QString a = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    const QString b = QStringLiteral("{66666666-7777-8888-9999-aaaaaaaaaaaa}");
    const QString d = QStringLiteral("{12345678-1234-1234-1234-123456789abc}");
    struct Case
    {
        int hostType;
        int typeId;
        QVariant type;
        int in;
        int out;
    };
    // The port type in 573 or 521 picks the pair of ids: in the standalone host "2" leads to 582
    // and 583 and "0" to 569 and 570; in a plug-in host 2 leads to 532 and 533, while 0 and 1 lead
    // to 8 and 9.
    const Case cases[] = {{VSTHostType::kStandaloneHost, 573, QStringLiteral("2"), 582, 583},
                          {VSTHostType::kStandaloneHost, 573, QStringLiteral("0"), 569, 570},
                          {VSTHostType::kOtherHost, 521, 2, 532, 533},
                          {VSTHostType::kOtherHost, 521, 0, 8, 9},
                          {VSTHostType::kDAWHost, 521, 1, 8, 9}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.in);
        Product product(k.hostType);
        Prefs prefs(product.api);
        // The eight candidates first get a valid id, so that reading from the wrong pair gives d,
        // which cannot be mistaken for a or b.
        for (int id : {8, 9, 532, 533, 569, 570, 582, 583})
            prefs.setProperty(id, d);
        prefs.setProperty(k.typeId, k.type);
        prefs.setProperty(k.in, a);
        prefs.setProperty(k.out, b);
        EXPECT_EQ(QUuid(a), prefs.getGUID(false));
        EXPECT_EQ(QUuid(b), prefs.getGUID(true));
        // Text that is no id gives a null QUuid, not the last good one.
        prefs.setProperty(k.out, QStringLiteral("no id"));
        EXPECT_TRUE(prefs.getGUID(true).isNull());
    }
}

TEST(PreferencesStreamTest, IdsAreWrittenFromTheHighestDownWithoutTheUnrecordedOnes)
{
    Product product;
    Prefs prefs(product.api);
    prefs.setProperty(1, 1);
    prefs.setProperty(600, 1);
    prefs.setProperty(14, 0);
    prefs.setProperty(537, QStringLiteral("/music")); // unrecorded, as are 531 and 517
    prefs.setProperty(531, 50);
    prefs.setProperty(517, 1);
    prefs.setProperty(587, 1); // recorded outside the standalone host
    // Version 7: a QVariant is its 32-bit type (2 int) and its value.
    EXPECT_EQ(QByteArray::fromHex("00000004"
                                  "00000258"
                                  "00000002"
                                  "00000001"
                                  "0000024b"
                                  "00000002"
                                  "00000001"
                                  "0000000e"
                                  "00000002"
                                  "00000000"
                                  "00000001"
                                  "00000002"
                                  "00000001"),
              written(prefs));

    Prefs empty(product.api);
    // The defaults set in the constructor are not part of the block: without a value of its own,
    // an editor writes just the count 0.
    EXPECT_EQ(QByteArray::fromHex("00000000"), written(empty));
}

TEST(PreferencesStreamTest, TheStandaloneHostLeavesMidiThruOut)
{
    Product product(VSTHostType::kStandaloneHost);
    Prefs prefs(product.api);
    prefs.setProperty(587, 1);
    // Only 3 is written, so the count is 1; 587 has a value but stays out in this host type.
    prefs.setProperty(3, 0);
    EXPECT_EQ(QByteArray::fromHex("00000001"
                                  "00000003"
                                  "00000002"
                                  "00000000"),
              written(prefs));

    // Loading keeps this editor's 587.
    Product plugIn;
    Prefs source(plugIn.api);
    // The plug-in host does write 587, so the block carries a 0 that the load in the standalone
    // host has to pass over.
    source.setProperty(587, 0);
    EXPECT_EQ(0, readBack(prefs, written(source)));
    EXPECT_EQ(1, prefs.getProperty(587).toInt());
}

TEST(PreferencesStreamTest, AStateLoadedKeepsTheUnrecordedValuesOfThisEditor)
{
    Product product;
    Prefs source(product.api);
    source.setProperty(531, 50);
    source.setProperty(2, 0);
    source.setProperty(546, QStringLiteral("Audio In 1"));
    QByteArray state;
    {
        QDataStream stream(&state, QIODevice::WriteOnly);
        stream.setVersion(7);
        // An older writer that recorded 531 as well.
        QMap<int, QVariant> all{{531, 50}, {2, 0}, {546, QStringLiteral("Audio In 1")}};
        // Built by hand, as the writer here would leave 531 out: the count, then id and value from
        // the highest id down, 546, 531, 2.
        stream << quint32(3);
        for (auto entry = all.constEnd(); entry != all.constBegin();)
        {
            --entry;
            stream << qint32(entry.key()) << entry.value();
        }
    }

    Prefs target(product.api);
    target.setProperty(531, 70);
    target.setProperty(2, 1);
    target.setProperty(17, 1); // recorded, absent from the state: gone
    EXPECT_EQ(0, readBack(target, state));
    // The state's 50 for 531 is ignored in favour of the 70 set here, whereas 2 is taken from the
    // state.
    EXPECT_EQ(70, target.getProperty(531).toInt());
    EXPECT_EQ(0, target.getProperty(2).toInt());
    EXPECT_EQ(QStringLiteral("Audio In 1"), target.getProperty(546).toString());
    EXPECT_FALSE(target.propertyValueAvailable(17));
    EXPECT_EQ(0, target.getProperty(17).toInt()); // its default

    // An unrecorded id this editor had no value for falls back to its default, not to nothing.
    Prefs fresh(product.api);
    EXPECT_EQ(0, readBack(fresh, state));
    EXPECT_EQ(100, fresh.getProperty(531).toInt());
}

TEST(PreferencesStreamTest, ABlockCutShortOrCorruptChangesNothing)
{
    Product product;
    Prefs source(product.api);
    source.setProperty(1, 0);
    source.setProperty(600, QStringLiteral("kept"));
    // Holds two pairs with 600 first: 4 bytes of count, 20 for the text "kept" (id, type, length,
    // 8 bytes of text) and 12 for the integer. The cases below cut or recount these 36 bytes.
    const QByteArray whole = written(source);
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"nothing", QByteArray()},
        {"the count alone", whole.left(4)},
        {"an id without value", whole.left(8)},
        {"a value cut short", whole.left(whole.size() - 2)},
        {"a count past the pairs", QByteArray::fromHex("00000003") + whole.mid(4)},
        {"a count of 2^32 - 1", QByteArray::fromHex("ffffffff") + whole.mid(4)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Prefs target(product.api);
        target.setProperty(1, 1);
        target.setProperty(3, 0);
        EXPECT_EQ(kFailure, readBack(target, c.bytes));
        EXPECT_EQ(1, target.getProperty(1).toInt());
        EXPECT_EQ(0, target.getProperty(3).toInt());
        EXPECT_TRUE(target.propertyValueAvailable(3));
        // In the case of the value cut short, 600 could be read whole before the failure. It must
        // still be absent: the values change only when the entire block has been read.
        EXPECT_FALSE(target.propertyValueAvailable(600));
    }
}

// The saved state from outside: a few bytes may declare any count or length. The reader refuses what the
// bytes cannot hold before it makes room for it, says why, and changes nothing.
namespace outside
{

// The bytes a file holds; empty when it cannot be read.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Refusal
{
    int result = 0;
    std::string errors;
    // Whether the second read stayed within the allocation limit; measured holds the text for the
    // failure message.
    bool within = false;
    std::string measured;
};

// Reads the block into preferences holding 1 = 1, then measures the allocations of the same read: at most the
// input's size, and a page for the words of the refusal.
Refusal readMeasured(const QByteArray& bytes)
{
    Product product;
    Prefs target(product.api);
    target.setProperty(1, 1);
    Refusal refusal;
    testing::internal::CaptureStderr();
    refusal.result = readBack(target, bytes);
    refusal.errors = testing::internal::GetCapturedStderr();
    // Refused or taken, the preferences the editor had are there unless the block brought its own.
    if (refusal.result != 0)
        EXPECT_EQ(1, target.getProperty(1).toInt());
    // A second, fresh set of preferences repeats the read, so the allocations of the first, with
    // its own capture and checks, stay out of the measurement.
    Prefs measured(product.api);
    testing::internal::CaptureStderr();
    // A 16-byte block may allocate 16 + 4096 = 4112 bytes. Making room for a declared count or
    // length of millions would go far beyond that.
    refusal.within = TestSupport::HeapMeter::staysWithin(
        static_cast<std::size_t>(bytes.size()) + 4096,
        [&]
        {
            (void)readBack(measured, bytes);
            return true;
        },
        refusal.measured);
    (void)testing::internal::GetCapturedStderr();
    return refusal;
}

} // namespace outside

TEST(PreferencesStreamTest, TheReproducersFromOutsideAreRefusedWithTheirReasonAndNoRoomForWhatTheyDeclare)
{
    struct Case
    {
        const char* file;
        const char* reason;
    };
    // Each file's first byte chooses the fuzz target's form (odd: a bare block); the block follows.
    const Case cases[] = {
        // 17 bytes whose count (0x09000000) and byte-array list (0x71FF06FF entries) once asked for 45 GB.
        {"genericeditor_state_fuzz-2.bin", "it declares 150994944 preferences, but only 12 bytes follow"},
        // A pixmap, a type the editor never writes, behind a count of 0xFFFFFEFF.
        {"genericeditor_state_fuzz-1.bin", "it declares 4294967039 preferences, but only 8 bytes follow"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const QByteArray input =
            outside::fileBytes(QStringLiteral(TARNLOW_REPRODUCERS "/") + QLatin1String(c.file));
        // An unreadable file comes back empty, so this tells a missing input from a refusal by the
        // reader.
        ASSERT_FALSE(input.isEmpty()) << "the reproducer is missing from " TARNLOW_REPRODUCERS;
        ASSERT_EQ(static_cast<unsigned char>(input[0]) % 2, 1) << "a bare preferences block";
        // The first byte is not part of the block. Of 17 bytes, 16 remain: 4 for the count and the
        // 12 the message names.
        const outside::Refusal refusal = outside::readMeasured(input.mid(1));
        EXPECT_EQ(kFailure, refusal.result);
        EXPECT_NE(refusal.errors.find(std::string("saved preferences refused: ") + c.reason),
                  std::string::npos)
            << refusal.errors;
        EXPECT_TRUE(refusal.within) << refusal.measured;
    }
}

TEST(PreferencesStreamTest, AValueOfATypeTheEditorNeverWritesIsRefused)
{
    struct Case
    {
        const char* what;
        const char* hex;
        const char* reason;
    };
    // Version 7: a count, then the id, the 32-bit type and the value.
    const Case cases[] = {
        {"a pixmap", "00000001 00000015 00000041 00000000", "preference 21 holds a value of type 65"},
        {"a list of byte arrays", "00000001 00000000 00000031 71ff06ff",
         "preference 0 holds a value of type 49"},
        {"a double", "00000001 00000002 00000006 4004000000000000", "preference 2 holds a value of type 6"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The blocks carry a count of 1 and at least 12 bytes after it, so they get past the count
        // and are refused at the type: 0x41 is 65, 0x31 is 49. In the byte-array case that happens
        // before its declared 0x71ff06ff entries are given any room.
        const outside::Refusal refusal =
            outside::readMeasured(QByteArray::fromHex(QByteArray(c.hex).replace(' ', "")));
        EXPECT_EQ(kFailure, refusal.result);
        EXPECT_NE(refusal.errors.find(c.reason), std::string::npos) << refusal.errors;
        EXPECT_NE(refusal.errors.find("which the editor never writes"), std::string::npos) << refusal.errors;
        EXPECT_TRUE(refusal.within) << refusal.measured;
    }
}

// Declared counts and lengths against the bytes that follow them.
struct DeclaredCount
{
    const char* name;
    const char* hex; // the block; "*" stands for the declared number, written as 8 hex digits
    quint32 declared;
    const char* reason; // empty: the block is taken
};

class PreferencesDeclaredCounts : public testing::TestWithParam<DeclaredCount>
{
};

TEST_P(PreferencesDeclaredCounts, AreHeldAgainstTheBytesLeftBeforeAnythingIsMade)
{
    const DeclaredCount& row = GetParam();
    QByteArray hex = QByteArray(row.hex).replace(' ', "");
    // The number is padded to eight hex digits, so 13 becomes 0000000d and fills one 32-bit word.
    hex.replace("*", QByteArray::number(row.declared, 16).rightJustified(8, '0'));
    const QByteArray input = QByteArray::fromHex(hex);
    const outside::Refusal refusal = outside::readMeasured(input);
    // An empty reason starts with the terminating zero, which selects the branch for blocks that
    // are taken.
    if (*row.reason)
    {
        EXPECT_EQ(kFailure, refusal.result);
        EXPECT_NE(refusal.errors.find(row.reason), std::string::npos) << refusal.errors;
    }
    else
    {
        EXPECT_EQ(0, refusal.result) << refusal.errors;
    }
    EXPECT_TRUE(refusal.within) << refusal.measured;
}

// The count of preferences; the block after it holds one integer preference (12 bytes).
constexpr const char* kOnePreference = "* 00000003 00000002 00000007";
// The length of a text; 4 bytes of text follow it.
constexpr const char* kOneText = "00000001 00000222 0000000a * 00410042";

// Thirteen preferences exceed even one byte apiece, while two are refused although 2 is below 12,
// so the check counts the bytes a pair needs. In the text block, 0x222 is 546 and the length is in
// bytes: 4 covers the two UTF-16 units, 6 runs past them and 5 cannot be split into units. Length
// 0 is taken though 4 bytes remain. The row names become part of the test names and so must
// differ.
INSTANTIATE_TEST_SUITE_P(
    Table, PreferencesDeclaredCounts,
    testing::Values(
        // No preferences: a block of its own, whatever follows it.
        DeclaredCount{"CountZero", kOnePreference, 0, ""}, DeclaredCount{"CountOne", kOnePreference, 1, ""},
        DeclaredCount{"CountOneMoreThanTheBytesLeft", kOnePreference, 13,
                      "it declares 13 preferences, but only 12 bytes follow"},
        DeclaredCount{"CountOneMoreThanFits", kOnePreference, 2,
                      "it declares 2 preferences, but only 12 bytes follow"},
        DeclaredCount{"CountLargestSigned", kOnePreference, 0x7FFFFFFF,
                      "it declares 2147483647 preferences, but only 12 bytes follow"},
        DeclaredCount{"TextLengthZero", kOneText, 0, ""},
        DeclaredCount{"TextLengthOfTheBytesLeft", kOneText, 4, ""},
        DeclaredCount{"TextLengthPastTheBytesLeft", kOneText, 6,
                      "the text of preference 546 declares 6 bytes, but only 4 follow"},
        DeclaredCount{"TextLengthOdd", kOneText, 5,
                      "the text of preference 546 has an odd length of 5 bytes"},
        DeclaredCount{"TextLengthLargestEven", kOneText, 0x7FFFFFFE,
                      "the text of preference 546 declares 2147483646 bytes, but only 4 follow"}),
    [](const testing::TestParamInfo<DeclaredCount>& info) { return info.param.name; });

TEST(PreferencesStreamTest, EachValueSetIsItsOwn)
{
    Product product;
    Prefs prefs(product.api);
    prefs.setProperty(2, 0);
    // Switches to a second set of values. Id 2 has none there and answers its default 1; the 5 set
    // next goes into that set, and switching back finds the 0 from before.
    EXPECT_EQ(0, prefs.setClient(true));
    EXPECT_EQ(1, prefs.getProperty(2).toInt()); // the default
    prefs.setProperty(2, 5);
    prefs.setClient(false);
    EXPECT_EQ(0, prefs.getProperty(2).toInt());
}

class PreferencesSettingsTest : public ::testing::Test
{
protected:
    SettingsHome m_home;
};

TEST_F(PreferencesSettingsTest, EmptySettingsGiveEveryPreferenceItsDefaultAndAllAreWrittenBack)
{
    Product product;
    Prefs prefs(product.api);
    {
        auto settings = m_home.settings();
        // Loading from empty settings turns the defaults into values, which is why
        // propertyValueAvailable holds below; setDefaults alone does not do that.
        EXPECT_EQ(0, prefs.getDefaultPreferences(*settings));
    }
    for (int id : {0, 1, 4, 10, 14, 21, 512, 521, 531, 541, 560, 566, 567, 568})
    {
        SCOPED_TRACE(id);
        EXPECT_TRUE(prefs.propertyValueAvailable(id));
    }
    EXPECT_EQ(100, prefs.getProperty(531).toInt());
    EXPECT_FALSE(prefs.propertyValueAvailable(5));
    EXPECT_EQ(QVariant(QStringLiteral("")), prefs.getProperty(537));
    EXPECT_EQ(QVariant(kNullId), prefs.getProperty(8));
    EXPECT_EQ(QVariant(QStringLiteral("")), prefs.getProperty(11));
    EXPECT_EQ(QVariant(QStringLiteral("")), prefs.getProperty(559));
    // 569 belongs to the standalone host, so it has neither default nor value here.
    EXPECT_FALSE(prefs.propertyValueAvailable(569));

    prefs.setProperty(546, QStringLiteral("In 5"));
    // Parameter 9 is preference 6, so saving must fetch this 3 from the memory API and store it as
    // enum6.
    product.api->values[{140, 9, 0}] = 3;
    {
        auto settings = m_home.settings();
        EXPECT_EQ(0, prefs.setDefaultPreferences(*settings));
    }
    auto settings = m_home.settings();
    EXPECT_EQ(100, settings->value(QStringLiteral("/preferences/enum531")).toInt());
    EXPECT_EQ(5, settings->value(QStringLiteral("/preferences/enum567")).toInt());
    EXPECT_EQ(3, settings->value(QStringLiteral("/preferences/enum6")).toInt());
    EXPECT_EQ(QStringLiteral("In 5"), settings->value(QStringLiteral("/preferences/enum546")).toString());
    EXPECT_EQ(kNullId, settings->value(QStringLiteral("/preferences/enum9")).toString());
    EXPECT_TRUE(settings->contains(QStringLiteral("/preferences/enum559")));
    EXPECT_FALSE(settings->contains(QStringLiteral("/preferences/enum569")));
    EXPECT_FALSE(settings->contains(QStringLiteral("/preferences/enum587")));
}

TEST_F(PreferencesSettingsTest, StoredValuesAreLoadedAndAValueThatIsNoNumberKeepsThePresentOne)
{
    {
        auto settings = m_home.settings();
        settings->setValue(QStringLiteral("/preferences/enum531"), 40);
        settings->setValue(QStringLiteral("/preferences/enum0"), QStringLiteral("seven"));
        settings->setValue(QStringLiteral("/preferences/enum2"), QString());
        settings->setValue(QStringLiteral("/preferences/enum587"), 1);
        settings->setValue(QStringLiteral("/preferences/enum571"),
                           QStringLiteral("USB MIDI Interface Port 1"));
        settings->setValue(QStringLiteral("/preferences/enum7"), 9);
        settings->setValue(QStringLiteral("/preferences/enum573"), QStringLiteral("2"));
    }
    Product product(VSTHostType::kStandaloneHost);
    Prefs prefs(product.api);
    // Present values for the two stored entries that are no numbers: "seven" must leave 0 at its
    // 3, and the empty text must leave 2 at its 0, where a fall back to the default would give 1.
    prefs.setProperty(0, 3);
    prefs.setProperty(2, 0);
    auto settings = m_home.settings();
    EXPECT_EQ(0, prefs.getDefaultPreferences(*settings));
    EXPECT_EQ(40, prefs.getProperty(531).toInt());
    EXPECT_EQ(3, prefs.getProperty(0).toInt());
    EXPECT_EQ(0, prefs.getProperty(2).toInt());
    EXPECT_EQ(1, prefs.getProperty(587).toInt());
    EXPECT_EQ(QStringLiteral("USB MIDI Interface Port 1"), prefs.getProperty(571).toString());
    EXPECT_EQ(QStringLiteral("2"), prefs.getProperty(573).toString());
    // Id 7 is parameter 10, so the stored 9 goes to the memory API. Index 2 fixes the order as
    // well: two other parameter writes come before it.
    EXPECT_EQ(PortTestSupport::ParamCall(140, 10, 0, 9, 0xFFFFFFFFu, 1), product.api->writes[2]);
}

TEST(PreferencesClientTest, TheClientInfoComesFromTheHostClientOnly)
{
    Prefs prefs;
    IMPClientInfo* info = nullptr;
    // Without a client there is nothing to hand out, and a null result pointer is answered with
    // the same failure.
    EXPECT_EQ(kFailure, prefs.getClientInfo(&info));
    EXPECT_EQ(kFailure, prefs.getClientInfo(nullptr));
}

TEST(PreferencesThreadTest, TransportThreadsReadWhileTheGuiThreadLoadsAndStores)
{
    Product product(VSTHostType::kStandaloneHost);
    Prefs prefs(product.api);
    prefs.setProperty(587, 1);
    Prefs source(product.api);
    // The block holds only 3, and the standalone host keeps its own 587 on loading. The reader
    // should therefore find 1 at each moment; a load that cleared the values before restoring 587
    // could be caught in between and counted in off.
    source.setProperty(3, 0);
    const QByteArray state = written(source);
    std::atomic<bool> stop{false};
    std::atomic<int> off{0};
    std::thread reader(
        [&]
        {
            while (!stop)
                if (prefs.getProperty(587).toInt() != 1)
                    ++off;
        });
    for (int i = 0; i < 200; ++i)
    {
        prefs.setProperty(2, i);
        EXPECT_EQ(0, readBack(prefs, state));
        prefs.setDefaults();
    }
    stop = true;
    reader.join();
    EXPECT_EQ(0, off.load());
}

} // namespace PreferencesTest

namespace PreferencesTest
{

using GenericEditorTesting::AddOnTree;
using PortTestSupport::Loopback;
using PortTestSupport::ProductFactoryScope;

class PreferencesComponentTest : public ::testing::Test
{
protected:
    void SetUp() override { m_tree.addFixture(QStringLiteral("editor.so")); }
    SettingsHome m_home;
    Loopback m_midi;
    AddOnTree m_tree;
    // Declared last and so destroyed first; the component must be released in the test body, while
    // the factory and settings folder are still there.
    ProductFactoryScope m_factory;
};

TEST_F(PreferencesComponentTest, ConnectingWithEmptySettingsRecordsTheDefaultsAndLoadsThem)
{
    auto* component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    EditorIPrefsQuery* prefs = component->prefs();
    ASSERT_NE(nullptr, prefs);
    EXPECT_FALSE(prefs->getProperty(531).isValid());
    ASSERT_EQ(S_OK, component->createMemAPI());
    // Creating the memory API is not enough; defaults and stored settings come in with
    // VST_MPConnect.
    EXPECT_FALSE(prefs->getProperty(531).isValid());
    ASSERT_EQ(S_OK, component->VST_MPConnect());
    EXPECT_EQ(100, prefs->getProperty(531).toInt());
    EXPECT_TRUE(prefs->propertyValueAvailable(531));
    EXPECT_EQ(static_cast<IPrefsQuery*>(prefs), component->memApi()->MAPI_prefs());

    // A second connect resets the defaults and does not read the settings again.
    m_home.settings()->setValue(QStringLiteral("/preferences/enum531"), 30);
    ASSERT_EQ(S_OK, component->VST_MPConnect());
    // The stored 30 is not picked up: an editor already running keeps its value, and only the
    // first connect reads the settings.
    EXPECT_EQ(100, prefs->getProperty(531).toInt());
    component->Release();
}

TEST_F(PreferencesComponentTest, AnUnreadableSettingsFileIsKeptAsideOnceAndTheEditorStarts)
{
    // The section header lacks its closing bracket, which QSettings reports as a format error
    // while the key after it can still be read.
    const QByteArray broken = "[preferences\nenum531=40\n";
    m_home.writeFile(broken);
    testing::internal::CaptureStderr();
    auto* component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    ASSERT_EQ(S_OK, component->createMemAPI());
    ASSERT_EQ(S_OK, component->VST_MPConnect());
    const std::string errors = testing::internal::GetCapturedStderr();
    // What could be read is used.
    EXPECT_EQ(40, component->prefs()->getProperty(531).toInt());
    EXPECT_EQ(1, TestSupport::occurrences(errors, m_home.file().toStdString() + "\""));
    const QStringList kept = m_home.keptCopies();
    ASSERT_EQ(1, kept.size());
    QFile copy(m_home.folder() + QLatin1Char('/') + kept.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(broken, copy.readAll());
    component->Release();
    // The editor wrote a file that reads again, with what it kept.
    auto settings = m_home.settings();
    EXPECT_EQ(40, settings->value(QStringLiteral("/preferences/enum531")).toInt());
    EXPECT_EQ(QSettings::NoError, settings->status());
    EXPECT_TRUE(settings->contains(TInputOutput::idsKey(0)));
}

} // namespace PreferencesTest

namespace PreferencesTest
{

// The component over the product memory API itself.
class PreferencesProductTest : public ::testing::Test
{
protected:
    void SetUp() override { m_tree.addFixture(QStringLiteral("editor.so")); }
    SettingsHome m_home;
    Loopback m_midi;
    // No ProductFactoryScope follows here, so the component makes its usual memory API instead of
    // the double.
    AddOnTree m_tree;
};

TEST_F(PreferencesProductTest, TheProductMemoryApiCarriesThePreferencesAndReadsTheSameSettings)
{
    testing::internal::CaptureStderr();
    auto* component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    ASSERT_EQ(S_OK, component->createMemAPI());
    ASSERT_EQ(S_OK, component->VST_MPConnect());
    testing::internal::GetCapturedStderr();
    // memApi() gives the general interface; the cast also proves that the product's own class was
    // made, before its methods are called.
    auto* api = dynamic_cast<R7QIMemAPI*>(component->memApi());
    ASSERT_NE(nullptr, api);
    EditorIPrefsQuery* prefs = component->prefs();
    EXPECT_EQ(100, prefs->getProperty(531).toInt());

    // The plug-in state: saved, changed, loaded back.
    prefs->setProperty(2, 0);
    // 531 is not part of the saved state, so after the load it must keep the 70 set later, while 2
    // goes back to 0.
    prefs->setProperty(531, 50);
    QByteArray state;
    {
        QDataStream stream(&state, QIODevice::WriteOnly);
        stream.setVersion(7);
        ASSERT_EQ(0, api->MAPI_saveViaStream(stream));
    }
    prefs->setProperty(2, 1);
    prefs->setProperty(531, 70);
    {
        QDataStream stream(state);
        stream.setVersion(7);
        EXPECT_EQ(0, api->MAPI_loadViaStream(stream));
    }
    EXPECT_EQ(0, prefs->getProperty(2).toInt());
    EXPECT_EQ(70, prefs->getProperty(531).toInt());

    // The memory API's port rescan reloads the preferences from the settings the component wrote.
    m_home.settings()->setValue(QStringLiteral("/preferences/enum531"), 30);
    // Unlike a second connect, the rescan does read the settings, and so replaces the 70 in memory
    // with the stored 30.
    api->MAPI_doPortRescan();
    EXPECT_EQ(30, prefs->getProperty(531).toInt());
    component->Release();
}

// The four mirrored preferences live in the product memory API: a change made there reads at once, a write
// changes it there and nothing of the value sets, and the settings carry them both ways.
TEST_F(PreferencesProductTest, TheMirroredPreferencesAreTheProductMemoryApisValues)
{
    testing::internal::CaptureStderr();
    auto* component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    ASSERT_EQ(S_OK, component->createMemAPI());
    ASSERT_EQ(S_OK, component->VST_MPConnect());
    testing::internal::GetCapturedStderr();
    auto* api = dynamic_cast<R7QIMemAPI*>(component->memApi());
    ASSERT_NE(nullptr, api);
    EditorIPrefsQuery* prefs = component->prefs();
    struct Case
    {
        int id;
        short param;
    };
    const Case cases[] = {{5, 11}, {6, 9}, {7, 10}, {13, 12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        // For id 5 this writes 205 to parameter 11 directly; the preference must show it without a
        // reload, and then carries 305 the other way.
        ASSERT_EQ(0, api->MAPI_setIndParam(140, c.param, 0, 200 + c.id, api->MAPI_dirtyAllFlags(nullptr),
                                           IMemAPI::ePostUpdate));
        EXPECT_EQ(200 + c.id, prefs->getProperty(c.id).toInt());
        EXPECT_EQ(0, prefs->setProperty(c.id, 300 + c.id));
        EXPECT_EQ(300 + c.id, api->MAPI_getIndParam(140, c.param, 0, false, nullptr));
        EXPECT_FALSE(prefs->propertyValueAvailable(c.id));
    }
    // Out to the settings and back in from them.
    {
        auto settings = m_home.settings();
        ASSERT_EQ(0, prefs->setDefaultPreferences(*settings));
        EXPECT_EQ(305, settings->value(QStringLiteral("/preferences/enum5")).toInt());
        EXPECT_EQ(313, settings->value(QStringLiteral("/preferences/enum13")).toInt());
        // Changed in the settings only. The load has to hand it to parameter 9 with its sign,
        // where the preference then finds it.
        settings->setValue(QStringLiteral("/preferences/enum6"), -42);
        ASSERT_EQ(0, prefs->getDefaultPreferences(*settings));
    }
    EXPECT_EQ(-42, api->MAPI_getIndParam(140, 9, 0, false, nullptr));
    EXPECT_EQ(-42, prefs->getProperty(6).toInt());
    component->Release();
}

} // namespace PreferencesTest
