// Voice records: the reader and writer on records built by hand, and the voice library's copy, paste, drag
// and drop on a memory API of its own (offline, no main window), with the user banks compared byte for byte.
#include <QClipboard>
#include <QCoreApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "library/InWindowDrag.h"
#include "library/LibraryList.h"
#include "library/LibraryVoice.h"
#include "library/VoiceRecord.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

namespace VoiceTransferTest
{

using VoiceRecord::Fault;

// --- records built by hand
// ----------------------------------------------------------------------------------

void put32(QByteArray& out, quint32 value)
{
    // The lowest byte goes first: 1100 is 0x44C and becomes 4C 04 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

// A header: window id, whole-bank and mixed-banks bytes, drum, count; reserved bytes zero.
QByteArray header(quint64 windowId, quint8 wholeBank, quint8 mixedBanks, quint32 drum, quint32 count)
{
    // The parts add up to 24 bytes: 8 for the window id, 2 flag bytes, 2 reserved, 4 each for the
    // drum flag and the count, and 4 reserved.
    QByteArray out;
    put32(out, quint32(windowId));
    put32(out, quint32(windowId >> 32));
    out.append(char(wholeBank));
    out.append(char(mixedBanks));
    out.append(2, '\0');
    put32(out, drum);
    put32(out, count);
    out.append(4, '\0');
    return out;
}

// An entry whose length fields are given apart from what follows them.
QByteArray entry(quint32 bank, quint32 number, quint32 nameLength, quint32 dataLength, const QByteArray& name,
                 const QByteArray& data)
{
    // Four numbers make a fixed part of 16 bytes. The lengths are written as given and not checked
    // against the name or the data, so a test can make them lie.
    QByteArray out;
    put32(out, bank);
    put32(out, number);
    put32(out, nameLength);
    put32(out, dataLength);
    out.append(name);
    out.append(data);
    return out;
}

// A well-formed entry: the name with its zero byte.
QByteArray entry(quint32 bank, quint32 number, const QByteArray& name, const QByteArray& data)
{
    // The stored name length includes the zero byte, so "1:Ab" is written with length 5, and an
    // empty name still has length 1.
    return entry(bank, number, quint32(name.size() + 1), quint32(data.size()), name + '\0', data);
}

// A stand-in voice block of a size: the voice common record's size word (124, big-endian), then filler.
QByteArray voiceBlock(int size, char fill = 'v')
{
    // The four bytes of the size word are overwritten in place, so the size must be at least 4.
    // The smallest used here is 5.
    QByteArray block(size, fill);
    block[0] = 0;
    block[1] = 0;
    block[2] = 0;
    block[3] = char(0x7C);
    return block;
}

TEST(VoiceRecordCodec, TheWriterLaysOutHeaderAndEntriesLittleEndian)
{
    VoiceRecord::Record record;
    record.windowId = 0x0102030405060708ull;
    record.mixedBanks = true;
    record.entries.append({8, 3, "1:Ab", voiceBlock(1100)});
    // An empty name and no data make the smallest valid entry: 16 fixed bytes and the name's zero
    // byte, 17 in all.
    record.entries.append({9, 127, "", {}});
    const QByteArray bytes = VoiceRecord::write(record);

    // The bytes are spelled out instead of being built with the helpers above, so a mistake shared
    // by helper and writer cannot hide. The window id appears with its bytes reversed, the
    // mixed-banks flag is the second flag byte, and 4c040000 is the data length 1100.
    QByteArray expected = QByteArray::fromHex("0807060504030201"
                                              "00"
                                              "01"
                                              "0000"
                                              "00000000"
                                              "02000000"
                                              "00000000"
                                              "08000000"
                                              "03000000"
                                              "05000000"
                                              "4c040000");
    // Length 5 takes in the literal's own terminating zero.
    expected.append("1:Ab", 5);
    expected.append(voiceBlock(1100));
    expected.append(QByteArray::fromHex("09000000"
                                        "7f000000"
                                        "01000000"
                                        "00000000"
                                        "00"));
    EXPECT_EQ(bytes, expected);

    // The variable starts at a fault, so finding None afterwards proves that a successful read
    // sets it.
    Fault fault = Fault::TooShort;
    const std::optional<VoiceRecord::Record> back = VoiceRecord::read(bytes, &fault);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(fault, Fault::None);
    EXPECT_EQ(back->windowId, 0x0102030405060708ull);
    EXPECT_FALSE(back->wholeBank);
    EXPECT_TRUE(back->mixedBanks);
    EXPECT_FALSE(back->drum);
    ASSERT_EQ(back->entries.size(), 2);
    // The zero byte belongs to the stored form only; the name is handed back without it.
    EXPECT_EQ(back->entries[0].name, QByteArray("1:Ab"));
    EXPECT_EQ(back->entries[0].data, voiceBlock(1100));
    EXPECT_EQ(back->entries[1].bank, 9u);
    EXPECT_EQ(back->entries[1].number, 127u);
    EXPECT_TRUE(back->entries[1].data.isEmpty());
}

TEST(VoiceRecordCodec, AWholeDrumBankHeaderReadsItsFlags)
{
    // The fault pointer may be left out. A whole-bank record with just one entry is accepted: the
    // reader does not demand a full bank.
    const QByteArray bytes = header(7, 1, 0, 1, 1) + entry(15, 0, "192:Us Drum 01", voiceBlock(11296));
    const std::optional<VoiceRecord::Record> record = VoiceRecord::read(bytes);
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->wholeBank);
    EXPECT_TRUE(record->drum);
    EXPECT_EQ(record->windowId, 7u);
}

// One record and the fault the reader should report. The drop test further down adds cases with
// Fault::None, meaning a record that is well formed but must still be refused as a move.
struct BadRecord
{
    const char* name;
    QByteArray bytes;
    Fault fault;
};

// Records from anywhere, each broken in one way.
std::vector<BadRecord> badRecords()
{
    const QByteArray voice = voiceBlock(1676);
    const QByteArray good = entry(8, 4, "0:Pasted", voice);
    // The smallest possible record is 40 bytes, a 24-byte header and an entry's 16 fixed bytes, so
    // 39 is one too few. The "nameLength 0" case has exactly 40 and gets past that check to its
    // own fault. The lengths near 2^32 are there for sums that wrap: 40 + 0xFFFFFFF0 is 24 in 32
    // bits, which would seem to fit.
    std::vector<BadRecord> cases = {
        {"39 bytes", (header(1, 0, 0, 0, 1) + good).left(39), Fault::TooShort},
        {"no data at all", QByteArray(), Fault::TooShort},
        {"count 0", header(1, 0, 0, 0, 0) + good, Fault::NoEntries},
        {"count 5 with one entry", header(1, 0, 0, 0, 5) + good, Fault::EntryPastEnd},
        {"count 2^32 - 1", header(1, 0, 0, 0, 0xFFFFFFFFu) + good, Fault::EntryPastEnd},
        {"nameLength 0", header(1, 0, 0, 0, 1) + entry(8, 4, 0, 0, QByteArray(), QByteArray()),
         Fault::EmptyName},
        {"nameLength past the end", header(1, 0, 0, 0, 1) + entry(8, 4, 0xFFFFFFF0u, 0, "Ab", QByteArray()),
         Fault::EntryPastEnd},
        {"name without its zero byte", header(1, 0, 0, 0, 1) + entry(8, 4, 3, 0, "Abc", QByteArray()),
         Fault::UnterminatedName},
        {"name with a zero byte inside",
         header(1, 0, 0, 0, 1) + entry(8, 4, 4, 0, QByteArray("A\0c\0", 4), {}), Fault::BadNameCharacter},
        {"name with a control character", header(1, 0, 0, 0, 1) + entry(8, 4, "Pi\x01no", QByteArray()),
         Fault::BadNameCharacter},
        {"name with a colon after the code", header(1, 0, 0, 0, 1) + entry(8, 4, "1:Pi:no", QByteArray()),
         Fault::BadNameCharacter},
        {"name of 21 characters", header(1, 0, 0, 0, 1) + entry(8, 4, "ABCDEFGHIJKLMNOPQRSTU", QByteArray()),
         Fault::BadNameCharacter},
        {"dataLength past the end", header(1, 0, 0, 0, 1) + entry(8, 4, 3, 1676, QByteArray("Ab\0", 3), "x"),
         Fault::EntryPastEnd},
        {"dataLength 2^32 - 1",
         header(1, 0, 0, 0, 1) + entry(8, 4, 3, 0xFFFFFFFFu, QByteArray("Ab\0", 3), "x"),
         Fault::EntryPastEnd},
        {"five bytes of data", header(1, 0, 0, 0, 1) + entry(8, 4, "Ab", voiceBlock(5)),
         Fault::BadDataLength},
        {"data without the voice common record",
         header(1, 0, 0, 0, 1) + entry(8, 4, "Ab", QByteArray(1676, 'v')), Fault::BadDataLength},
        {"a drum voice in a normal record", header(1, 0, 0, 0, 1) + entry(8, 4, "Ab", voiceBlock(11296)),
         Fault::BadDataLength},
        {"a normal voice in a drum record", header(1, 0, 0, 1, 1) + entry(15, 4, "Ab", voice),
         Fault::BadDataLength},
        {"drum flag 2", header(1, 0, 0, 2, 1) + good, Fault::BadDrumFlag},
        {"bytes after the last entry", header(1, 0, 0, 0, 1) + good + "junk", Fault::TrailingBytes},
        {"second entry cut short", (header(1, 0, 0, 0, 2) + good + good).chopped(1), Fault::EntryPastEnd},
    };
    return cases;
}

TEST(VoiceRecordCodec, BrokenRecordsAreRefusedWithTheirReason)
{
    for (const BadRecord& c : badRecords())
    {
        // A copy of exactly the record's size, so that a read past its end is caught.
        const std::unique_ptr<char[]> exact(new char[size_t(std::max<qsizetype>(c.bytes.size(), 1))]);
        std::copy(c.bytes.cbegin(), c.bytes.cend(), exact.get());
        // Starting from None, a refusal that gives no reason fails the comparison below.
        Fault fault = Fault::None;
        // QByteArray::fromRawData wraps the buffer without copying it, so the reader works on the
        // exactly sized allocation itself. The buffer must outlive the call.
        EXPECT_FALSE(
            VoiceRecord::read(QByteArray::fromRawData(exact.get(), c.bytes.size()), &fault).has_value())
            << c.name;
        // Compared as integers so that a mismatch is printed as two readable numbers.
        EXPECT_EQ(int(fault), int(c.fault)) << c.name;
    }
}

TEST(VoiceRecordCodec, NamesKeepToTheNameEditorsCharacters)
{
    EXPECT_EQ(VoiceRecord::cleanName(QStringLiteral("33:Piano 1")), QByteArray("33:Piano 1"));
    // Blanks at both ends go before the code is looked for; otherwise "0:" would not be at the
    // start.
    EXPECT_EQ(VoiceRecord::cleanName(QStringLiteral("  0:Pr1 Voice 001  ")), QByteArray("0:Pr1 Voice 001"));
    EXPECT_EQ(VoiceRecord::cleanName(QStringLiteral("ab:Piano")), QByteArray("Piano")) << "not a code";
    // The tab and the accented letter each become one space, and the space that ends up last is
    // kept.
    EXPECT_EQ(VoiceRecord::cleanName(QStringLiteral("Pi\tan\u00e9")), QByteArray("Pi an "));
    // The limit of 20 characters applies to the name alone. The 23 letters are cut after T, and
    // the "12:" in front does not count.
    EXPECT_EQ(VoiceRecord::cleanName(QStringLiteral("12:ABCDEFGHIJKLMNOPQRSTUVW")),
              QByteArray("12:ABCDEFGHIJKLMNOPQRST"));
    EXPECT_TRUE(VoiceRecord::isValidName(""));
    EXPECT_TRUE(VoiceRecord::isValidName("272:Initialized Voice"));
    EXPECT_FALSE(VoiceRecord::isValidName(":Piano")) << "a colon without a code";
    EXPECT_FALSE(VoiceRecord::isValidName("123456:Piano")) << "six digits";
}

TEST(VoiceRecordCodec, AWindowsTokenIsMadeOnceAndDiffersBetweenWindows)
{
    QObject first;
    QObject second;
    const quint64 token = VoiceRecord::windowToken(&first);
    // Zero is what a null window gives, so no real window may have it.
    EXPECT_NE(token, 0u);
    EXPECT_EQ(VoiceRecord::windowToken(&first), token);
    EXPECT_NE(VoiceRecord::windowToken(&second), token);
    EXPECT_EQ(VoiceRecord::windowToken(nullptr), 0u);
}

TEST(VoiceRecordCodec, AStripTakesOnlyOneVoiceOfItsOwnWindow)
{
    const QByteArray one = entry(9, 101, "Ab", QByteArray());
    auto mime = [](const QByteArray& bytes)
    {
        auto data = std::make_unique<QMimeData>();
        // The format name is written out here, so a change of the name that the reader looks for
        // would make this test fail.
        data->setData(QStringLiteral("application/x-korvel-vst_tarnlow-voice"), bytes);
        return data;
    };
    // The temporary mime data lives until the end of the full expression, long enough for the
    // call. The result is read after it is gone, so it has to be a value of its own.
    const auto taken = VoiceRecord::singleVoiceFrom(mime(header(5, 0, 0, 0, 1) + one).get(), 5);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->bank, 9u);
    EXPECT_EQ(taken->number, 101u);
    // Each refusal changes one thing against the accepted record: the window id, the whole-bank
    // byte, the number of entries, a stray byte at the end, and no mime data at all.
    EXPECT_FALSE(VoiceRecord::singleVoiceFrom(mime(header(6, 0, 0, 0, 1) + one).get(), 5));
    EXPECT_FALSE(VoiceRecord::singleVoiceFrom(mime(header(5, 1, 0, 0, 1) + one).get(), 5));
    EXPECT_FALSE(VoiceRecord::singleVoiceFrom(mime(header(5, 0, 0, 0, 2) + one + one).get(), 5));
    EXPECT_FALSE(VoiceRecord::singleVoiceFrom(mime(header(5, 0, 0, 0, 1) + one + "x").get(), 5));
    EXPECT_FALSE(VoiceRecord::singleVoiceFrom(nullptr, 5));
}

TEST(VoiceRecordCodec, MoveOrdersPutTheMovedVoicesInFrontOfTheTarget)
{
    const QList<quint32> folder{0, 1, 2, 3, 4, 5};
    int insert = -1;
    // The target is named by voice number, and the insert position is counted after the moved
    // voices are taken out. Moving 3 in front of 1 inserts at position 1.
    EXPECT_EQ(LibraryVoice::moveOrder(folder, {3}, 1, &insert), (QList<quint32>{0, 3, 1, 2, 4, 5}));
    EXPECT_EQ(insert, 1);
    // Taking out voice 1 shifts the target 3 from position 3 to position 2, which is why the
    // insert position is 2.
    EXPECT_EQ(LibraryVoice::moveOrder(folder, {1}, 3, &insert), (QList<quint32>{0, 2, 1, 3, 4, 5}));
    EXPECT_EQ(insert, 2);
    // The moved voices keep the order in which they were given, 5 before 0. Without them the
    // folder is 1, 2, 3, 4, so the target 2 is at position 1.
    EXPECT_EQ(LibraryVoice::moveOrder(folder, {5, 0}, 2, &insert), (QList<quint32>{1, 5, 0, 2, 3, 4}));
    EXPECT_EQ(insert, 1);
    // Refused: repeated numbers, a number outside the folder, a folder with a gap, a target outside it.
    EXPECT_TRUE(LibraryVoice::moveOrder(folder, {3, 3}, 1, &insert).isEmpty());
    EXPECT_TRUE(LibraryVoice::moveOrder(folder, {6}, 1, &insert).isEmpty());
    EXPECT_TRUE(LibraryVoice::moveOrder({0, 1, 3}, {1}, 0, &insert).isEmpty());
    EXPECT_TRUE(LibraryVoice::moveOrder(folder, {1}, 6, &insert).isEmpty());
}

TEST(VoiceRecordCodec, TheDragPictureFadesRowByRow)
{
    const QImage one = LibraryVoice::dragPixmap({QStringLiteral("Piano")}).toImage();
    ASSERT_FALSE(one.isNull());
    EXPECT_EQ(one.pixelColor(0, 0).alpha(), 192);
    EXPECT_EQ(one.pixelColor(0, one.height() - 1).alpha(), 192) << "one row fills the picture";

    // Twenty names are more than the fifteen rows the picture holds, so the picture's height also
    // shows that the surplus is left out.
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(QStringLiteral("Voice %1").arg(i));
    const QImage many = LibraryVoice::dragPixmap(twenty).toImage();
    ASSERT_EQ(many.height() % 15, 0) << "fifteen rows of one height";
    const int row = many.height() / 15;
    EXPECT_EQ(row, one.height());
    // Row i has alpha 192 * (15 - i) / 15, rounded down: row 1 gives 179.2, so 179, and row 14
    // gives 12.8, so 12.
    const int alphas[15] = {192, 179, 166, 153, 140, 128, 115, 102, 89, 76, 64, 51, 38, 25, 12};
    for (int i = 0; i < 15; ++i)
    {
        // The first and last pixel lines of a row have the same alpha, so the fade goes in steps
        // and is no smooth gradient.
        EXPECT_EQ(many.pixelColor(0, i * row).alpha(), alphas[i]) << i;
        EXPECT_EQ(many.pixelColor(0, i * row + row - 1).alpha(), alphas[i]) << i;
    }
}

// --- the voice library
// ----------------------------------------------------------------------------------------

// The product memory API, offline, that records the voice changes and the bulk sends the panel starts.
class TransferMemAPI : public R7QIMemAPI
{
public:
    TransferMemAPI() : R7QIMemAPI(nullptr, J_GUID(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46), false)
    {
        if (R7QQObject* editor = editorObject())
            editor->setShowDialogs(false);
    }
    using Change = std::tuple<int, unsigned int, unsigned int, unsigned int>;
    int MAPI_voiceChange(int part, unsigned int msb, unsigned int lsb, unsigned int number, bool wait,
                         bool force) override
    {
        // Recorded before the call is passed on, so an attempt counts even if the product refuses
        // it. The product still carries the change out, because later steps depend on its state.
        changes.emplace_back(part, msb, lsb, number);
        return R7QIMemAPI::MAPI_voiceChange(part, msb, lsb, number, wait, force);
    }
    int MAPI_synchronousBulkSendStart() override
    {
        ++bulkStarts;
        return R7QIMemAPI::MAPI_synchronousBulkSendStart();
    }
    QByteArray block(int bank, int number)
    {
        // The status is dropped on purpose; the caller gets whatever the call left in the buffer.
        // The tests take an empty block as an empty slot.
        QByteArray out;
        (void)MAPI_getBankVoiceParam(out, static_cast<VoiceBank::Bank>(bank), number);
        return out;
    }
    QString name(int bank, int number)
    {
        QString out;
        (void)MAPI_getVoiceName(quint32(bank), quint32(number), &out);
        return out;
    }
    // Every voice and name of the user banks.
    std::vector<std::pair<QByteArray, QString>> userBanks()
    {
        // The pairs stand in bank order: four banks of 128, then 32 and 16, 560 in all. Bank 10,
        // number 0 is therefore at index 2 * 128, which a paste test relies on.
        std::vector<std::pair<QByteArray, QString>> out;
        for (int bank : {8, 9, 10, 11, 15, 16})
            for (int number = 0; number < (bank == 15 ? 32 : bank == 16 ? 16 : 128); ++number)
                out.emplace_back(block(bank, number), name(bank, number));
        return out;
    }

    // In order of the calls, so back() is the voice auditioned last.
    std::vector<Change> changes;
    int bulkStarts = 0;
};

void settle()
{
    // An event handled in one round may post another, which the next round then delivers.
    for (int i = 0; i < 3; ++i)
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Sets up a library panel on an API of its own, in multi mode, in the bank view and with part 2 as
// target, which is why the expected voice changes begin with part 2. The helpers turn bank and
// number into list rows and make records by way of the panel's own copy.
class VoiceTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new TransferMemAPI();
        // A failed assertion leaves SetUp at once while TearDown still runs, so the panel may be
        // null there. Deleting a null pointer does nothing.
        ASSERT_TRUE(api->changeMode(Mode::kMulti));
        panel = new LibraryVoice(nullptr, nullptr);
        panel->resize(515, 540);
        panel->initialize(api);
        panel->setPart(2);
        panel->doBank();
        ASSERT_EQ(panel->view, 2);
        // The clipboard is shared by the whole process, so whatever an earlier test left there
        // would count as something to paste.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        // The panel was initialised with the API, so it goes first, before the API is released.
        delete panel;
        api->Release();
        settle();
        if (server)
            server->release();
    }
    int row(int bank, int number) const
    {
        // Found in the programs of the bank view, so the panel must have filled that view. A voice
        // that is not listed gives -1.
        return int(panel->bankPrograms.indexOf(LibraryVoice::VoiceProgram{quint32(bank), quint32(number)}));
    }
    CLibraryList* bank() const { return panel->bankList; }
    // The record of the rows, selected in the bank list.
    std::unique_ptr<QMimeData> copyRows(const QList<int>& rows)
    {
        bank()->allOpen();
        bank()->selectItems(rows);
        QMimeData* mime = nullptr;
        // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value. The panel hands the new mime data over, and the returned pointer
        // owns it.
        EXPECT_EQ(panel->createMimeData(&mime, nullptr), rows.size());
        return std::unique_ptr<QMimeData>(mime);
    }
    std::unique_ptr<QMimeData> copyBank(int bankIndex)
    {
        // A whole bank is copied when the cursor is on its folder and no rows are selected, so an
        // earlier selection has to be cleared first.
        bank()->clearSelect();
        bank()->selectFolder(row(bankIndex, 0));
        QMimeData* mime = nullptr;
        (void)panel->createMimeData(&mime, nullptr);
        return std::unique_ptr<QMimeData>(mime);
    }
    static VoiceRecord::Record recordOf(const QMimeData* mime)
    {
        const std::optional<VoiceRecord::Record> record = VoiceRecord::read(mime);
        EXPECT_TRUE(record.has_value());
        // An unreadable record has already failed the expectation; the empty record merely lets
        // the test run on without touching a missing value.
        return record.value_or(VoiceRecord::Record{});
    }
    // The record as written by another editor window.
    static std::unique_ptr<QMimeData> fromOtherWindow(const QMimeData* mime)
    {
        VoiceRecord::Record record = recordOf(mime);
        // XOR with a constant that is not zero always gives a different id, and everything else in
        // the record stays the same.
        record.windowId ^= 0x5A5A5A5A5A5A5A5Aull;
        return std::unique_ptr<QMimeData>(VoiceRecord::toMimeData(record));
    }
    void toClipboard(const QMimeData* mime)
    {
        // The clipboard takes ownership of what it is given, and the caller keeps its own mime
        // data, so a copy is made.
        auto* copy = new QMimeData;
        copy->setData(VoiceRecord::mimeType(), mime->data(VoiceRecord::mimeType()));
        QGuiApplication::clipboard()->setMimeData(copy);
    }

    CAppServer* server = nullptr;
    TransferMemAPI* api = nullptr;
    LibraryVoice* panel = nullptr;
};

TEST_F(VoiceTransferTest, RowsOfTwoUserBanksGiveAMixedRecordThatIsCopiedNotMoved)
{
    const auto mime = copyRows({row(8, 3), row(9, 7)});
    ASSERT_TRUE(mime);
    const VoiceRecord::Record record = recordOf(mime.get());
    EXPECT_EQ(record.windowId, panel->windowId());
    EXPECT_FALSE(record.wholeBank);
    EXPECT_TRUE(record.mixedBanks);
    EXPECT_FALSE(record.drum);
    ASSERT_EQ(record.entries.size(), 2);
    EXPECT_EQ(record.entries[0].bank, 8u);
    EXPECT_EQ(record.entries[0].number, 3u);
    EXPECT_EQ(record.entries[0].name, api->name(8, 3).trimmed().toLatin1());
    EXPECT_TRUE(record.entries[0].name.endsWith("Us1 Voice 004"));
    EXPECT_EQ(record.entries[0].data, api->block(8, 3));
    EXPECT_EQ(record.entries[1].bank, 9u);

    Qt::DropAction action = Qt::IgnoreAction;
    EXPECT_TRUE(panel->canItemDrop(row(8, 20), mime.get(), &action));
    // One row lies in the target's own bank, yet the action is a copy, because a record of several
    // banks cannot be a reordering of one.
    EXPECT_EQ(action, Qt::CopyAction);
    const QByteArray moved = api->block(8, 3);
    // The last argument is false for a drop and true for a paste.
    panel->setMimeData(mime.get(), row(8, 20), false);
    EXPECT_EQ(api->block(8, 20), moved);
    EXPECT_EQ(api->block(8, 3), moved) << "the source stays: a copy";
    // The second voice lands on the row after the first, although it came from another bank.
    EXPECT_EQ(api->name(8, 21), api->name(9, 7));
}

TEST_F(VoiceTransferTest, ACopyInTheCategoryViewHoldsOneVoice)
{
    panel->doCategory();
    ASSERT_EQ(panel->view, 1);
    const int cursor = panel->categoryList->getCursorItem();
    ASSERT_GE(cursor, 0);
    panel->categoryList->selectItems({cursor});
    QMimeData* mime = nullptr;
    // The return value is the number of voices in the record, and the mime data is the caller's to
    // delete, hence the owning pointer below.
    EXPECT_EQ(panel->createMimeData(&mime, nullptr), 1);
    std::unique_ptr<QMimeData> owned(mime);
    EXPECT_EQ(recordOf(mime).entries.size(), 1);
    EXPECT_FALSE(panel->canPaste()) << "paste needs the bank view";
}

TEST_F(VoiceTransferTest, TheCursorOnABankFolderCopiesTheWholeBankAndNoCursorCopiesNothing)
{
    const auto mime = copyBank(9);
    ASSERT_TRUE(mime);
    const VoiceRecord::Record record = recordOf(mime.get());
    EXPECT_TRUE(record.wholeBank);
    EXPECT_FALSE(record.mixedBanks);
    ASSERT_EQ(record.entries.size(), 128);
    EXPECT_EQ(record.entries[127].number, 127u);
    EXPECT_EQ(record.entries[127].data, api->block(9, 127));
    QStringList names;
    QMimeData* again = nullptr;
    EXPECT_EQ(panel->createMimeData(&again, &names), 128);
    delete again;
    // For a whole bank the name list holds the folder's name once, not the 128 voice names.
    EXPECT_EQ(names, QStringList{QStringLiteral("Normal User 2")});

    // The cursor on a voice row, nothing selected.
    bank()->moveCursor(row(9, 5));
    bank()->clearSelect();
    EXPECT_FALSE(panel->canCopy());
    QMimeData* none = nullptr;
    EXPECT_EQ(panel->createMimeData(&none, nullptr), 0);
    // With nothing to copy no mime data is made, so there is nothing to delete.
    EXPECT_EQ(none, nullptr);
}

TEST_F(VoiceTransferTest, AWholeBankPasteReplacesTheTargetBankAndRefusesTheOtherKind)
{
    // The drum user bank is refused on a normal user bank.
    toClipboard(copyBank(15).get());
    bank()->selectFolder(row(10, 0));
    const auto before = api->userBanks();
    EXPECT_FALSE(panel->canPaste());
    // Called although canPaste has just said no, to show that the paste does its own check and
    // does not depend on the caller.
    panel->doPaste();
    EXPECT_EQ(api->userBanks(), before);

    // The preset drum bank (64 voices) on the drum user bank (32): the first 32 land, the rest is dropped.
    toClipboard(copyBank(14).get());
    bank()->selectFolder(row(15, 0));
    ASSERT_TRUE(panel->canPaste());
    panel->doPaste();
    for (int number = 0; number < 32; ++number)
    {
        EXPECT_EQ(api->block(15, number), api->block(14, number)) << number;
        EXPECT_EQ(api->name(15, number), api->name(14, number)) << number;
    }
    // Thirty-two voices go out in one bulk send. The count also covers the refused paste above,
    // which sent nothing.
    EXPECT_EQ(api->bulkStarts, 1);
    EXPECT_TRUE(api->changes.empty()) << "a whole bank auditions nothing";
}

TEST_F(VoiceTransferTest, ThreeVoicesPastedAtABanksLastRowWriteOneSelectAndAuditionIt)
{
    toClipboard(copyRows({row(8, 0), row(8, 1), row(8, 2)}).get());
    bank()->moveCursor(row(9, 127));
    // Taken before the paste, so that the first voice of the following bank can be compared with
    // its earlier state.
    const auto before = api->userBanks();
    ASSERT_TRUE(panel->canPaste());
    panel->doPaste();
    // Row 127 is the last of the bank, so only the first of the three voices finds a place.
    EXPECT_EQ(api->block(9, 127), api->block(8, 0));
    EXPECT_EQ(api->name(9, 127), api->name(8, 0));
    EXPECT_EQ(api->block(10, 0), before[size_t(2 * 128)].first) << "nothing spills into the next bank";
    EXPECT_EQ(bank()->getSelectItemList(), QList<int>{row(9, 127)});
    ASSERT_FALSE(api->changes.empty());
    // The fields are part 2, bank select 63 and 9, and number 127, the one row that was written.
    EXPECT_EQ(api->changes.back(), (TransferMemAPI::Change{2, 63, 9, 127}));
    EXPECT_TRUE(panel->auditioned);
}

TEST_F(VoiceTransferTest, WithSearchTextOnlyOneVoiceRecordsAreTaken)
{
    // Both records are made before the search text is set, so the text can only affect whether
    // they are taken.
    const auto two = copyRows({row(8, 0), row(8, 1)});
    const auto one = copyRows({row(8, 2)});
    panel->searchWord->setText(QStringLiteral("Us2"));
    bank()->moveCursor(row(9, 4));
    toClipboard(two.get());
    EXPECT_FALSE(panel->canPaste());
    EXPECT_FALSE(panel->canItemDrop(row(9, 4), two.get(), nullptr));
    toClipboard(one.get());
    EXPECT_TRUE(panel->canPaste());
    EXPECT_TRUE(panel->canItemDrop(row(9, 4), one.get(), nullptr));
}

TEST_F(VoiceTransferTest, AVoiceDroppedOnItsOwnRowIsRefusedHereAndCopiedInAnotherEditor)
{
    const auto mime = copyRows({row(8, 5)});
    Qt::DropAction action = Qt::IgnoreAction;
    // The callback would carry the drop out as well if it were allowed, while canItemDrop further
    // down only asks.
    EXPECT_FALSE(itemDropCallback(bank(), row(8, 5), mime.get(), &action));
    // A different window id turns the same bank and number into a voice of another editor, for
    // which "onto itself" has no meaning.
    const auto foreign = fromOtherWindow(mime.get());
    EXPECT_TRUE(panel->canItemDrop(row(8, 5), foreign.get(), &action));
    EXPECT_EQ(action, Qt::CopyAction);
    // Onto another row of the same bank in this editor it is a move.
    EXPECT_TRUE(panel->canItemDrop(row(8, 9), mime.get(), &action));
    EXPECT_EQ(action, Qt::MoveAction);
    // Selected voices are not dropped on a folder, nor anything on a preset bank.
    EXPECT_FALSE(panel->canFolderDrop(row(9, 0), mime.get(), &action));
    EXPECT_FALSE(panel->canItemDrop(row(0, 5), foreign.get(), &action));
}

TEST_F(VoiceTransferTest, AWholeBankIsNotDroppedOnItselfButOnAnotherUserBank)
{
    const auto mime = copyBank(8);
    Qt::DropAction action = Qt::IgnoreAction;
    EXPECT_FALSE(panel->canFolderDrop(row(8, 0), mime.get(), &action));
    EXPECT_FALSE(panel->canItemDrop(row(9, 0), mime.get(), &action)) << "a whole bank on a row";
    // An accepted callback has already done the drop when it returns, so the target bank can be
    // compared straight away.
    ASSERT_TRUE(folderDropCallback(bank(), row(10, 0), mime.get(), &action));
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_EQ(api->block(10, 77), api->block(8, 77));
    EXPECT_EQ(api->name(10, 0), api->name(8, 0));
}

TEST_F(VoiceTransferTest, DraggingAVoiceWithinItsBankReordersTheBank)
{
    struct Case
    {
        int from;
        int onto;
        std::vector<int> order; // the old numbers of the first positions afterwards
    };
    // Both cases put the voice in front of the row it is dropped on. Dragging 3 onto 1 gives 0, 3,
    // 1, 2; dragging 1 onto 3 gives 0, 2, 1, 3, since taking 1 out moves the target up one place.
    const Case cases[] = {{3, 1, {0, 3, 1, 2, 4, 5}}, {1, 3, {0, 2, 1, 3, 4, 5}}};
    for (const Case& c : cases)
    {
        // Read again for each case, because the second one starts from the order that the first
        // one left behind.
        std::vector<QString> names;
        std::vector<QByteArray> blocks;
        for (int number = 0; number < 128; ++number)
        {
            names.push_back(api->name(8, number));
            blocks.push_back(api->block(8, number));
        }
        const auto mime = copyRows({row(8, c.from)});
        Qt::DropAction action = Qt::IgnoreAction;
        ASSERT_TRUE(itemDropCallback(bank(), row(8, c.onto), mime.get(), &action)) << c.from;
        EXPECT_EQ(action, Qt::MoveAction);
        for (size_t k = 0; k < c.order.size(); ++k)
        {
            EXPECT_EQ(api->name(8, int(k)), names[size_t(c.order[k])]) << c.from << " position " << k;
            EXPECT_EQ(api->block(8, int(k)), blocks[size_t(c.order[k])]) << c.from << " position " << k;
        }
        // Every position behind the ones listed in the case must keep its voice.
        for (int number = 6; number < 128; ++number)
            EXPECT_EQ(api->name(8, number), names[size_t(number)]) << number;
    }
}

TEST_F(VoiceTransferTest, EmptySlotsTravelAndEmptyTheSlotsTheyLandOn)
{
    // The first two slots of Normal User 4 emptied.
    QByteArray none;
    for (int number : {0, 1})
        ASSERT_EQ(api->MAPI_setBankVoiceParam("", none, VoiceBank::kNormalUser4, number), 0);
    // Lets the events posted by emptying the slots be handled before anything is copied.
    settle();
    ASSERT_TRUE(api->block(11, 0).isEmpty());
    const auto mime = copyRows({row(11, 0), row(11, 1)});
    ASSERT_TRUE(mime);
    const VoiceRecord::Record record = recordOf(mime.get());
    ASSERT_EQ(record.entries.size(), 2);
    // An empty slot travels as an entry without data; it is not skipped, or the voices after it
    // would land one row too early.
    EXPECT_TRUE(record.entries[0].data.isEmpty());
    ASSERT_FALSE(api->block(8, 40).isEmpty());
    // Pasted at row 40, the two entries empty rows 40 and 41, and row 42 is checked to be
    // untouched.
    panel->setMimeData(mime.get(), row(8, 40), true);
    EXPECT_TRUE(api->block(8, 40).isEmpty());
    EXPECT_TRUE(api->block(8, 41).isEmpty());
    EXPECT_FALSE(api->block(8, 42).isEmpty());
}

TEST_F(VoiceTransferTest, BrokenRecordsLeaveTheUserBanksUnchangedByteForByte)
{
    const auto before = api->userBanks();
    const quint64 own = panel->windowId();
    // A real voice block, so the records added below are well formed and can only be refused for
    // what they would move.
    const QByteArray voice = api->block(8, 0);
    std::vector<BadRecord> cases = badRecords();
    // Moves of this window that would lose or double voices.
    cases.push_back({"a move with a repeated number",
                     header(own, 0, 0, 0, 2) + entry(8, 3, "Ab", voice) + entry(8, 3, "Ab", voice),
                     Fault::None});
    // The bank's numbers run from 0 to 127, so 128 is the first one outside.
    cases.push_back({"a move with a number outside the bank",
                     header(own, 0, 0, 0, 1) + entry(8, 128, "Ab", voice), Fault::None});
    // The header says the record is of one bank, while the second entry names bank 9.
    cases.push_back({"a move naming another bank",
                     header(own, 0, 0, 0, 2) + entry(8, 3, "Ab", voice) + entry(9, 3, "Ab", voice),
                     Fault::None});
    for (const BadRecord& c : cases)
    {
        QMimeData mime;
        mime.setData(VoiceRecord::mimeType(), c.bytes);
        // A row near the start, the last row of a bank and a row of the drum bank, so that both
        // the space left and the kind of bank vary.
        for (int target : {row(8, 1), row(8, 127), row(15, 0)})
        {
            Qt::DropAction action = Qt::IgnoreAction;
            EXPECT_FALSE(panel->canItemDrop(target, &mime, &action)) << c.name;
            // The drop is made although canItemDrop refused it, so the write path must turn the
            // record down by itself.
            panel->setMimeData(&mime, target, false);
            // Pasted, a well-formed record is a copy, not a move.
            if (c.fault != Fault::None)
                panel->setMimeData(&mime, target, true);
        }
        // Compared with == inside EXPECT_TRUE, so a failure does not print 560 voice blocks.
        EXPECT_TRUE(api->userBanks() == before) << c.name;
    }
    EXPECT_TRUE(api->changes.empty());
}

TEST_F(VoiceTransferTest, ADragThatEndsOnNoReceiverAuditionsTheCursorRow)
{
    bank()->selectItems({row(9, 12)});
    panel->dragVoice();
    // On this road the drag is over by the time dragVoice returns. The drag carried by the
    // editor's own widgets, tested below, runs on after its start.
    EXPECT_EQ(panel->drag, nullptr);
    ASSERT_FALSE(api->changes.empty());
    // The cursor row is auditioned because no receiver took the voice.
    EXPECT_EQ(api->changes.back(), (TransferMemAPI::Change{2, 63, 9, 12}));
}

// --- a drag carried by the editor's own widgets (the road of an editor inside a host's window)
// -------------------------------------------------------------------------------------------------

// A window of the editor that takes drops and notes what reaches it, as "enter", "move", "leave", "drop".
class DropSite : public QWidget
{
public:
    DropSite()
    {
        setAcceptDrops(true);
        resize(200, 100);
    }
    std::vector<std::string> seen;
    QByteArray dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        seen.emplace_back("enter");
        // Accepting the enter with a fixed action is the only answer this widget gives; the moves
        // only note whether it still stands.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        // The answer of the enter stands unless a move changes it.
        seen.emplace_back(event->isAccepted() ? "move" : "move refused before");
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { seen.emplace_back("leave"); }
    void dropEvent(QDropEvent* event) override
    {
        seen.emplace_back("drop");
        // The mime data belongs to the drag, so the bytes are copied out while the event is being
        // handled.
        dropped = event->mimeData()->data(VoiceRecord::mimeType());
        event->acceptProposedAction();
    }
};

class OwnWidgetsDragTest : public VoiceTransferTest
{
protected:
    void SetUp() override
    {
        VoiceTransferTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this check
        // the lines below would use a panel that may not exist.
        if (HasFatalFailure())
            return;
        // Chosen before the first drag, since it decides which kind of drag the panel starts.
        panel->dragRoad = LibraryVoice::DragRoad::editorWidgets;
        panel->move(0, 0);
        panel->show();
        settle();
        bank()->allOpen();
        // Scrolled so that the line above voice 0 of bank 8 comes first, which leaves the rows
        // used for pressing and dropping in view.
        bank()->setScrollOffset(bank()->getItemLine(row(8, 0)) - 1);
        settle();
    }
    void TearDown() override
    {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // A test that stopped halfway may leave a drag running, and with it the application's
        // override cursor. Escape ends it while the panel still exists.
        if (panel && panel->drag)
            QCoreApplication::sendEvent(bank(), &escape);
        VoiceTransferTest::TearDown();
    }
    // Where a row of the bank list lies on the screen.
    QPoint rowAt(int bankIndex, int number) const
    {
        // Lines count folder heads as well as voices, so a row number has to be turned into a line
        // before its rectangle is asked for.
        const int line = bank()->getItemLine(row(bankIndex, number));
        return bank()->mapToGlobal(bank()->getLineRect(line).center());
    }
    // The pointer as the window system reports it while the left button is down: the press, every move and
    // the release reach the widget that was pressed, wherever the pointer is.
    void mouse(QEvent::Type type, const QPoint& global)
    {
        // The held buttons are those after the event, so a release reports none. A move has no
        // button that changed, while press and release name the left one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(bank()->mapFromGlobal(global)), QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        // Sent to the bank list whatever the position, as a widget that was pressed keeps the
        // mouse until the release.
        QCoreApplication::sendEvent(bank(), &event);
    }
    // Presses on a selected row and moves far enough to start the drag; answers the drag.
    InWindowDrag* startOn(int bankIndex, int number)
    {
        bank()->selectItems({row(bankIndex, number)});
        const QPoint from = rowAt(bankIndex, number);
        mouse(QEvent::MouseButtonPress, from);
        // Twenty pixels exceed Qt's default start distance of 10, so this single move is enough to
        // begin the drag.
        mouse(QEvent::MouseMove, from + QPoint(0, 20));
        // Null if no drag started or if it is of another kind, so the callers assert on the
        // result.
        return qobject_cast<InWindowDrag*>(panel->drag.data());
    }
    QStringList names(int bankIndex, int count)
    {
        QStringList out;
        for (int number = 0; number < count; ++number)
            out.append(api->name(bankIndex, number));
        return out;
    }
};

TEST_F(OwnWidgetsDragTest, RowTwoDroppedOnRowSixOfAUserBankLandsInFrontOfItAndTheDragEndsWithTheRelease)
{
    const QStringList before = names(8, 7);
    // Numbers count from 0, so number 1 is the second row and number 5 the sixth.
    InWindowDrag* drag = startOn(8, 1);
    ASSERT_NE(drag, nullptr) << "the drag runs on after the press's move has returned";
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_NE(drag->pictureWindow(), nullptr);
    EXPECT_TRUE(drag->pictureWindow()->isVisible());

    mouse(QEvent::MouseMove, rowAt(8, 5));
    EXPECT_EQ(drag->target(), bank());
    EXPECT_EQ(bank()->dropLine(), bank()->getItemLine(row(8, 5))) << "the drop line shows";
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragMoveCursor);
    // Read just before the release, so that only sends caused by the drop are counted.
    const int bulks = api->bulkStarts;
    mouse(QEvent::MouseButtonRelease, rowAt(8, 5));
    settle();

    // 001 003 004 005 002 006 007.
    EXPECT_EQ(names(8, 7),
              (QStringList{before[0], before[2], before[3], before[4], before[1], before[5], before[6]}));
    EXPECT_EQ(api->bulkStarts, bulks + 1) << "one send of the changed bank";
    EXPECT_EQ(bank()->dropLine(), -1);
    EXPECT_EQ(panel->drag, nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(OwnWidgetsDragTest, EscapeEndsTheDragWithoutADropAndTheCursorRowIsAuditioned)
{
    const auto banks = api->userBanks();
    InWindowDrag* drag = startOn(8, 1);
    ASSERT_NE(drag, nullptr);
    mouse(QEvent::MouseMove, rowAt(8, 5));
    ASSERT_NE(bank()->dropLine(), -1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(bank(), &escape);
    EXPECT_EQ(bank()->dropLine(), -1) << "the row the drag left was told";
    // The release still arrives after Escape, as it would from a real mouse, and must not turn
    // into a drop.
    mouse(QEvent::MouseButtonRelease, rowAt(8, 5));
    settle();
    EXPECT_TRUE(api->userBanks() == banks);
    EXPECT_EQ(panel->drag, nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_FALSE(api->changes.empty());
    // The cursor is still on the row where the drag began, so bank 8, number 1 is heard and not
    // the row under the pointer.
    EXPECT_EQ(api->changes.back(), (TransferMemAPI::Change{2, 63, 8, 1}));
}

TEST_F(OwnWidgetsDragTest, AnotherWindowOfTheEditorGetsEnterMoveAndDropWithTheRecordOnce)
{
    DropSite site;
    // The panel is 515 wide at x 0, so the site at 700 leaves a gap between them in which the
    // pointer is over neither.
    site.move(700, 0);
    site.show();
    settle();
    InWindowDrag* drag = startOn(8, 3);
    ASSERT_NE(drag, nullptr);
    const QPoint inside = site.mapToGlobal(QPoint(50, 50));
    mouse(QEvent::MouseMove, inside);
    mouse(QEvent::MouseMove, inside + QPoint(5, 0));
    EXPECT_EQ(drag->target(), &site);
    // This is 40 pixels left of the site, at x 660 and thus in the gap, so the site gets its
    // leave.
    mouse(QEvent::MouseMove, site.mapToGlobal(QPoint(-40, 50)));
    mouse(QEvent::MouseMove, inside);
    mouse(QEvent::MouseButtonRelease, inside);
    settle();
    // The first move inside gives both enter and move, the second only a move. After the gap,
    // coming back gives enter and move again, and the release gives one drop with no leave after
    // it.
    EXPECT_EQ(site.seen,
              (std::vector<std::string>{"enter", "move", "move", "leave", "enter", "move", "drop"}));
    const std::optional<VoiceRecord::Record> record = [&]
    {
        // The bytes go back into mime data so that the reader finds them under the record's own
        // format, just as a receiver would.
        QMimeData mime;
        mime.setData(VoiceRecord::mimeType(), site.dropped);
        return VoiceRecord::read(&mime);
    }();
    ASSERT_TRUE(record.has_value());
    ASSERT_EQ(record->entries.size(), 1);
    EXPECT_EQ(record->entries.front().bank, 8u);
    EXPECT_EQ(record->entries.front().number, 3u);
    EXPECT_EQ(record->windowId, panel->windowId());
    EXPECT_EQ(panel->drag, nullptr);
}

TEST_F(OwnWidgetsDragTest, AReleaseOverNoSiteDropsNothingAndTheSourcesEndEndsTheDrag)
{
    const auto banks = api->userBanks();
    InWindowDrag* drag = startOn(8, 1);
    ASSERT_NE(drag, nullptr);
    // Far beyond the panel, the only window this test shows, so no widget can take the drop.
    mouse(QEvent::MouseMove, QPoint(3000, 3000));
    EXPECT_EQ(drag->target(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    mouse(QEvent::MouseButtonRelease, QPoint(3000, 3000));
    settle();
    EXPECT_TRUE(api->userBanks() == banks);
    EXPECT_EQ(panel->drag, nullptr);

    // The panel closed under a running drag: the drag goes with its source, and the cursor is the user's
    // again.
    ASSERT_NE(startOn(8, 1), nullptr);
    mouse(QEvent::MouseMove, rowAt(8, 5));
    // Deleted with the button still down and the drag under way. Were the drag to outlive its
    // source, the override cursor would stay set for the whole application.
    delete panel;
    panel = nullptr;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // TearDown expects a panel to look at and delete, so a fresh one takes the place of the
    // deleted one.
    panel = new LibraryVoice(nullptr, nullptr);
    EXPECT_TRUE(api->userBanks() == banks);
}

TEST(InWindowDragRoad, AWindowInsideAnotherProgramsWindowIsToldFromAnOrdinaryOne)
{
    QWidget ordinary;
    ordinary.show();
    EXPECT_FALSE(InWindowDrag::insideForeignWindow(&ordinary));
    EXPECT_FALSE(InWindowDrag::insideForeignWindow(nullptr));
    // Without a source widget no drag is started, and the caller gets null.
    EXPECT_EQ(InWindowDrag::start(nullptr, new QMimeData, QPixmap(), Qt::CopyAction, nullptr), nullptr);
}

} // namespace VoiceTransferTest
