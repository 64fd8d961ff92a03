// The payload of page copy and paste: what a copy writes, word by word, and what the reader makes of payloads
// built by hand, the damaged and hostile ones included.

#include <QMimeData>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "panels/PageClipboard.h"

namespace PageClipboardTest
{

using PageClipboard::ParameterList;

// Builds a payload word by word.
class Bytes
{
public:
    // Appends the four bytes as they lie in this machine's memory, so hand-built payloads carry
    // the host's byte order. Like the other builder methods it returns *this, and the calls chain
    // in the order the bytes stand in the payload.
    Bytes& word(std::uint32_t value)
    {
        char raw[4];
        std::memcpy(raw, &value, 4);
        data.append(raw, 4);
        return *this;
    }
    // The length comes from strlen, so a zero byte would end the text here; a case that needs one
    // inside a key has to use raw() with an explicit size.
    Bytes& text(const char* chars)
    {
        data.append(chars, static_cast<qsizetype>(std::strlen(chars)));
        return *this;
    }
    Bytes& raw(const char* chars, int size)
    {
        data.append(chars, size);
        return *this;
    }
    Bytes& header(std::uint32_t mode, std::uint32_t type, std::uint32_t count)
    {
        return word(mode).word(type).word(count);
    }
    // An entry of type 2: type word, key length, the key without terminator or padding, then the
    // value. "FEkA/kB" with 7 therefore takes 4 + 4 + 7 + 4 = 19 bytes.
    Bytes& intEntry(const char* key, std::int32_t value)
    {
        return word(2)
            .word(static_cast<std::uint32_t>(std::strlen(key)))
            .text(key)
            .word(static_cast<std::uint32_t>(value));
    }
    // An entry of type 10 differs from type 2 only after its key: a second length word comes first
    // and the characters of the value follow it.
    Bytes& textEntry(const char* key, const char* value)
    {
        return word(10)
            .word(static_cast<std::uint32_t>(std::strlen(key)))
            .text(key)
            .word(static_cast<std::uint32_t>(std::strlen(value)))
            .text(value);
    }
    QByteArray data;
};

TEST(PageClipboardTest, ACopyWritesTheHeaderAndOneEntryPerValue)
{
    ParameterList list;
    list.insert(QStringLiteral("FEkMultiPartParam8/kVolume"), QVariant(100));
    // The second argument becomes the mode word (true gives 1) and the third goes out unchanged as
    // the voice type word. The second copy below swaps both, false and 1, so that a writer mixing
    // them up fails.
    const QByteArray out = PageClipboard::writePayload(list, true, 0);
    const QByteArray expected = Bytes().header(1, 0, 1).intEntry("FEkMultiPartParam8/kVolume", 100).data;
    EXPECT_EQ(out, expected);

    ParameterList named;
    named.insert(QStringLiteral("FEkVoiceCommon/kName"), QVariant(QStringLiteral("Bright")));
    EXPECT_EQ(PageClipboard::writePayload(named, false, 1),
              Bytes().header(0, 1, 1).textEntry("FEkVoiceCommon/kName", "Bright").data);
}

TEST(PageClipboardTest, ACopyRoundTripsAndANegativeValueStaysNegative)
{
    ParameterList list;
    // The value travels as an unsigned word, here 0xFFFFFFC0, and has to come back as -64. The key
    // with a semicolon in the next line checks that such a double address stays one key.
    list.insert(QStringLiteral("FCkVoiceElementParam8/kPan"), QVariant(-64));
    list.insert(QStringLiteral("FCkA/kB;FCkA/kC"), QVariant(3));
    list.insert(QStringLiteral("FEkVoiceCommon/kName"), QVariant(QStringLiteral("Init")));
    const PageClipboard::Payload in = PageClipboard::readPayload(PageClipboard::writePayload(list, false, 0));
    ASSERT_TRUE(in.valid);
    EXPECT_FALSE(in.voiceMode);
    EXPECT_EQ(in.voiceType, 0);
    EXPECT_EQ(in.list, list);
}

TEST(PageClipboardTest, NothingToWriteGivesNoPayload)
{
    EXPECT_TRUE(PageClipboard::writePayload({}, true, 0).isEmpty());
    ParameterList other;
    // The list is not empty, but its only value is a double. The result must then be no bytes at
    // all, not a header with count 0.
    other.insert(QStringLiteral("FEkA/kB"), QVariant(1.5));
    EXPECT_TRUE(PageClipboard::writePayload(other, true, 0).isEmpty())
        << "values of other types are not written";
}

TEST(PageClipboardTest, HandBuiltPayloadsAreReadWithinTheirBytes)
{
    struct Case
    {
        const char* what;
        QByteArray data;
        bool valid;
        ParameterList expected;
    };
    const auto list = [](std::initializer_list<std::pair<const char*, QVariant>> entries)
    {
        ParameterList out;
        for (const auto& [key, value] : entries)
            out.insert(QString::fromLatin1(key), value);
        return out;
    };
    // Two rules run through the table. Under 12 bytes there is no complete header and the payload
    // is invalid; from 12 bytes on it is valid, and damage further in only ends the reading, so
    // entries read before it stay. The count is an upper limit: 0x7FFFFFFF with one entry gives
    // that one, while 0 and -1 give none even though an entry follows. In the zero byte case the
    // key is cut to "FEkA/kB", yet the reader moves on by all nine bytes and finds the value 4
    // behind them.
    const Case cases[] = {
        {"8 bytes", Bytes().word(1).word(0).data, false, {}},
        {"11 bytes", Bytes().word(1).word(0).raw("\x01\x00\x00", 3).data, false, {}},
        {"a header and nothing more", Bytes().header(1, 0, 1).data, true, {}},
        {"count 0 with an entry", Bytes().header(1, 0, 0).intEntry("FEkA/kB", 7).data, true, {}},
        {"count -1 with an entry", Bytes().header(1, 0, 0xFFFFFFFFu).intEntry("FEkA/kB", 7).data, true, {}},
        {"count 0x7FFFFFFF and one entry", Bytes().header(1, 0, 0x7FFFFFFFu).intEntry("FEkA/kB", 7).data,
         true, list({{"FEkA/kB", 7}})},
        {"type 3 is skipped after its key",
         Bytes().header(1, 0, 2).word(3).word(7).text("FEkA/kX").intEntry("FEkA/kB", 9).data, true,
         list({{"FEkA/kB", 9}})},
        {"a repeated key takes the later value",
         Bytes().header(1, 0, 2).intEntry("FEkA/kB", 1).intEntry("FEkA/kB", 2).data, true,
         list({{"FEkA/kB", 2}})},
        {"a key length past the end",
         Bytes().header(1, 0, 2).intEntry("FEkA/kB", 5).word(2).word(400).text("FEkA/kC").word(1).data, true,
         list({{"FEkA/kB", 5}})},
        {"a key length of 0xFFFFFFFF",
         Bytes().header(1, 0, 1).word(2).word(0xFFFFFFFFu).text("FEkA/kB").data,
         true,
         {}},
        {"a value cut short",
         Bytes()
             .header(1, 0, 2)
             .intEntry("FEkA/kB", 5)
             .word(2)
             .word(7)
             .text("FEkA/kC")
             .raw("\x01\x02", 2)
             .data,
         true, list({{"FEkA/kB", 5}})},
        {"a text length past the end",
         Bytes()
             .header(1, 0, 2)
             .intEntry("FEkA/kB", 5)
             .word(10)
             .word(7)
             .text("FEkA/kC")
             .word(0x80000000u)
             .text("ab")
             .data,
         true, list({{"FEkA/kB", 5}})},
        {"a zero byte ends the key early",
         Bytes().header(1, 0, 1).word(2).word(9).raw("FEkA/kB\0z", 9).word(4).data, true,
         list({{"FEkA/kB", 4}})},
        {"a text value", Bytes().header(0, 0, 1).textEntry("FEkVoiceCommon/kName", "Pad").data, true,
         list({{"FEkVoiceCommon/kName", QStringLiteral("Pad")}})},
    };
    for (const Case& c : cases)
    {
        const PageClipboard::Payload payload = PageClipboard::readPayload(c.data);
        EXPECT_EQ(payload.valid, c.valid) << c.what;
        EXPECT_EQ(payload.list, c.expected) << c.what;
    }
}

TEST(PageClipboardTest, APayloadIsOfferedOnlyUnderItsTypeAndToItsVoiceType)
{
    const char* general = "application/x-korvel-vst_tarnlow-part-common-general";
    const char* arpeggiator = "application/x-korvel-vst_tarnlow-part-common-arpeggiator";
    QMimeData normal;
    // The second header word, the voice type, is 0 here for a normal voice; the drum payload below
    // has 2. Everything else is the same, so the type name and that word alone decide the answers.
    normal.setData(QString::fromLatin1(general), Bytes().header(1, 0, 1).intEntry("FEkA/kB", 1).data);
    EXPECT_TRUE(PageClipboard::isEnableMimeData(&normal, general, false));
    EXPECT_FALSE(PageClipboard::isEnableMimeData(&normal, general, true))
        << "a normal voice's copy on a drum voice";
    EXPECT_FALSE(PageClipboard::isEnableMimeData(&normal, arpeggiator, false));

    QMimeData drum;
    drum.setData(QString::fromLatin1(general), Bytes().header(1, 2, 1).intEntry("FEkA/kB", 1).data);
    EXPECT_TRUE(PageClipboard::isEnableMimeData(&drum, general, true));
    EXPECT_FALSE(PageClipboard::isEnableMimeData(&drum, general, false));

    QMimeData shortData;
    // The type name is right here; only the length, 8 bytes, makes the answer no.
    shortData.setData(QString::fromLatin1(general), Bytes().word(1).word(0).data);
    EXPECT_FALSE(PageClipboard::isEnableMimeData(&shortData, general, false))
        << "under 12 bytes is no payload";
    EXPECT_FALSE(PageClipboard::isEnableMimeData(nullptr, general, false));
}

TEST(PageClipboardTest, ThePasteTellsWhetherTheCopyWasMadeInTheOtherMode)
{
    const char* type = "application/x-korvel-vst_tarnlow-part-element";
    struct Case
    {
        std::uint32_t modeWord;
        bool voiceModeNow;
        bool differs;
    };
    // Any mode word other than 0 counts as voice mode, which the last row checks with 5.
    const Case cases[] = {
        {1, true, false}, {1, false, true}, {0, true, true}, {0, false, false}, {5, true, false}};
    for (const Case& c : cases)
    {
        QMimeData data;
        data.setData(QString::fromLatin1(type), Bytes().header(c.modeWord, 0, 1).intEntry("FCkA/kB", 3).data);
        // Starts as the wrong answer, so a parse that never sets the flag fails in each row.
        bool differs = !c.differs;
        const ParameterList list = PageClipboard::parseMimeData(&data, type, c.voiceModeNow, &differs);
        EXPECT_EQ(differs, c.differs) << c.modeWord << " " << c.voiceModeNow;
        EXPECT_EQ(list.value(QStringLiteral("FCkA/kB")).toInt(), 3);
    }
}

TEST(PageClipboardTest, EachSelectionHasItsType)
{
    struct Case
    {
        // The scope decides which of the other numbers count. Scope 1 looks at partCommon; scope 3
        // looks at element, and from there at filter when element is 1 or at amplitude when it is
        // 2.
        int scope, partCommon, element, filter, amplitude;
        bool drum;
        const char* type;
    };
    // The rows with nullptr are selections without a page to copy: partCommon 5 in scope 1, filter
    // 2 under element 1, amplitude 0 under element 2, element 4 in scope 3, and a scope of 5.
    // Scope 4 has a type for a normal voice and none for a drum voice. Numbers that a scope does
    // not use are filled in all the same, to show that they change nothing.
    const Case cases[] = {
        {0, 5, 4, 2, 2, false, "application/x-korvel-vst_tarnlow-part-common"},
        {1, 0, 4, 2, 2, false, "application/x-korvel-vst_tarnlow-part-common-general"},
        {1, 2, 4, 2, 2, true, "application/x-korvel-vst_tarnlow-part-common-controlset"},
        {1, 5, 4, 2, 2, false, nullptr},
        {2, 5, 4, 2, 2, true, "application/x-korvel-vst_tarnlow-part-element"},
        {3, 5, 1, 1, 2, false, "application/x-korvel-vst_tarnlow-part-element-filter-scale"},
        {3, 5, 1, 2, 0, false, nullptr},
        {3, 5, 2, 2, 0, false, "application/x-korvel-vst_tarnlow-part-element-amplitude-level-pan-aeg"},
        {3, 5, 3, 2, 2, false, "application/x-korvel-vst_tarnlow-part-element-lfo-eq"},
        {3, 5, 4, 0, 0, false, nullptr},
        {4, 5, 4, 2, 2, false, "application/x-korvel-vst_tarnlow-part-element-all"},
        {4, 5, 4, 2, 2, true, nullptr},
        {5, 0, 0, 0, 0, false, nullptr},
    };
    for (const Case& c : cases)
    {
        const char* type =
            PageClipboard::mimeTypeFor(c.scope, c.partCommon, c.element, c.filter, c.amplitude, c.drum);
        if (!c.type)
            EXPECT_EQ(type, nullptr) << c.scope << " " << c.partCommon << " " << c.element;
        else
            EXPECT_STREQ(type, c.type);
    }
}

} // namespace PageClipboardTest
