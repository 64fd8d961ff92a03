/*
 * Packs voice records into bytes, unpacks them again and wraps them as MIME data. The writer
 * checks nothing; the byte reader walks the data with one cursor and gives up the whole record at
 * the first broken rule. The MIME overload of read and singleVoiceFrom both end in that byte
 * reader, so their callers get records that passed the same checks. The only lasting state is the
 * token windowToken stores as a property of the window object, which singleVoiceFrom compares with
 * the id inside a record.
 */
#include "library/VoiceRecord.h"

#include <QMimeData>
#include <QObject>
#include <QRandomGenerator>
#include <QVariant>

namespace VoiceRecordDetail
{

constexpr int kWindowIdAt = 0;
constexpr int kWholeBankAt = 8;
constexpr int kMixedBanksAt = 9;
constexpr int kDrumAt = 12;
constexpr int kCountAt = 16;
constexpr char kTokenProperty[] = "tarnlowVoiceRecordToken";

// Reading through unsigned bytes keeps values above 0x7F from being sign-extended and works at any
// alignment and host byte order. The bytes 10 27 00 00 give 0x2710, which is 10000.
quint32 read32(const char* at)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(at);
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
}

quint64 read64(const char* at)
{
    return quint64(read32(at)) | quint64(read32(at + 4)) << 32;
}

void append32(QByteArray& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

// Overwrites four bytes that must already exist; write uses it on the zero-filled header, while
// append32 grows the array for the entries.
void put32(QByteArray& out, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((value >> (8 * i)) & 0xFF);
}

bool isNameCharacter(char c)
{
    return c >= 0x20 && c <= 0x7E && c != ':';
}

std::optional<VoiceRecord::Record> refuse(VoiceRecord::Fault why, VoiceRecord::Fault* fault)
{
    if (fault)
        *fault = why;
    return std::nullopt;
}

} // namespace VoiceRecordDetail

namespace VoiceRecord
{

QString mimeType()
{
    return QStringLiteral("application/x-korvel-vst_tarnlow-voice");
}

bool isVoiceBlock(const char* data, qsizetype size, bool drum)
{
    const qsizetype minimum = drum ? kDrumVoiceMinimum : kNormalVoiceMinimum;
    const qsizetype maximum = drum ? kDrumVoiceMaximum : kNormalVoiceMaximum;
    if (!data || size < minimum || size > maximum)
        return false;
    // The minimum length tested before guarantees these four bytes. This word is big-endian,
    // unlike the record's own fields: 00 00 00 7C is 124.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const quint32 common =
        quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
    return common == kCommonRecordSize;
}

bool isValidName(const QByteArray& name)
{
    qsizetype start = 0;
    const qsizetype colon = name.indexOf(':');
    if (colon >= 0)
    {
        // A colon must have one to five digits before it. A second colon is caught by the
        // character test further down, and an empty name part, as in "12:", passes.
        if (colon == 0 || colon > kMaximumCodeDigits)
            return false;
        for (qsizetype i = 0; i < colon; ++i)
            if (name[i] < '0' || name[i] > '9')
                return false;
        start = colon + 1;
    }
    if (name.size() - start > kMaximumNameLength)
        return false;
    for (qsizetype i = start; i < name.size(); ++i)
        if (!VoiceRecordDetail::isNameCharacter(name[i]))
            return false;
    return true;
}

QByteArray cleanName(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Without a colon this is -1, so mid(colon + 1) further down takes the whole text. "35:Pad"
    // keeps its code, while "ab:Pad" and "123456:Pad" both become "Pad". The result always
    // satisfies isValidName, so read accepts what was packed with it.
    const qsizetype colon = trimmed.lastIndexOf(QLatin1Char(':'));
    QByteArray code;
    if (colon > 0 && colon <= kMaximumCodeDigits)
    {
        code = trimmed.left(colon).toLatin1();
        for (char c : code)
            if (c < '0' || c > '9')
            {
                code.clear();
                break;
            }
    }
    QByteArray name;
    for (QChar c : trimmed.mid(colon + 1).left(kMaximumNameLength))
    {
        const char16_t u = c.unicode();
        // The range test comes before the narrowing cast, which would otherwise turn U+0141 into
        // "A". Each UTF-16 unit gives exactly one byte, so the length limit still holds and a
        // surrogate pair becomes two blanks.
        name.append(u < 0x80 && VoiceRecordDetail::isNameCharacter(char(u)) ? char(u) : ' ');
    }
    return code.isEmpty() ? name : code + ':' + name;
}

QByteArray write(const Record& record)
{
    using namespace VoiceRecordDetail;
    qsizetype total = kHeaderSize;
    for (const Entry& entry : record.entries)
        total += kEntryHeaderSize + entry.name.size() + 1 + entry.data.size();
    // The zero fill supplies the reserved bytes; only the named fields are overwritten afterwards.
    QByteArray out(kHeaderSize, '\0');
    out.reserve(total);
    const quint64 id = record.windowId;
    put32(out, kWindowIdAt, quint32(id & 0xFFFFFFFFu));
    put32(out, kWindowIdAt + 4, quint32(id >> 32));
    out[kWholeBankAt] = char(record.wholeBank ? 1 : 0);
    out[kMixedBanksAt] = char(record.mixedBanks ? 1 : 0);
    put32(out, kDrumAt, record.drum ? 1 : 0);
    put32(out, kCountAt, quint32(record.entries.size()));
    for (const Entry& entry : record.entries)
    {
        append32(out, entry.bank);
        append32(out, entry.number);
        // The stored length counts the zero byte, so an empty name has length 1 and 0 can be
        // refused by the reader.
        append32(out, quint32(entry.name.size() + 1));
        append32(out, quint32(entry.data.size()));
        out.append(entry.name);
        out.append('\0');
        out.append(entry.data);
    }
    return out;
}

std::optional<Record> read(const QByteArray& bytes, Fault* fault)
{
    using namespace VoiceRecordDetail;
    if (fault)
        *fault = Fault::None;
    const qsizetype size = bytes.size();
    // This one test covers all the fixed header offsets read below. A bare header of 24 bytes
    // already fails here, whatever its count says.
    if (size < kMinimumSize)
        return refuse(Fault::TooShort, fault);
    const char* base = bytes.constData();
    Record record;
    record.windowId = read64(base + kWindowIdAt);
    // Any non-zero byte counts as true for these two flags, while the drum field must be exactly 0
    // or 1.
    record.wholeBank = base[kWholeBankAt] != 0;
    record.mixedBanks = base[kMixedBanksAt] != 0;
    const quint32 drum = read32(base + kDrumAt);
    if (drum > 1)
        return refuse(Fault::BadDrumFlag, fault);
    record.drum = drum == 1;
    const quint32 count = read32(base + kCountAt);
    if (count == 0)
        return refuse(Fault::NoEntries, fault);
    // Every entry takes at least its header: a count the data cannot hold is refused before anything is
    // reserved for it.
    if (quint64(count) * kEntryHeaderSize > quint64(size - kHeaderSize))
        return refuse(Fault::EntryPastEnd, fault);
    record.entries.reserve(qsizetype(count));
    quint64 at = kHeaderSize;
    for (quint32 i = 0; i < count; ++i)
    {
        // The cursor never passes the end, so the remaining length is found by subtraction without
        // wrapping, and the entry header can be read after this test.
        if (quint64(size) - at < kEntryHeaderSize)
            return refuse(Fault::EntryPastEnd, fault);
        Entry entry;
        entry.bank = read32(base + at);
        entry.number = read32(base + at + 4);
        const quint64 nameLength = read32(base + at + 8);
        const quint64 dataLength = read32(base + at + 12);
        at += kEntryHeaderSize;
        if (nameLength == 0)
            return refuse(Fault::EmptyName, fault);
        // Name and data are tested one after the other against what is left. With 20 bytes left, a
        // name of 6 leaves 14, so a data length of 20 is refused.
        if (quint64(size) - at < nameLength || quint64(size) - at - nameLength < dataLength)
            return refuse(Fault::EntryPastEnd, fault);
        if (base[at + nameLength - 1] != '\0')
            return refuse(Fault::UnterminatedName, fault);
        entry.name = QByteArray(base + at, qsizetype(nameLength - 1));
        // A name or category code that is too long is reported as BadNameCharacter too, since
        // isValidName gives only one answer.
        if (!isValidName(entry.name))
            return refuse(Fault::BadNameCharacter, fault);
        at += nameLength;
        // The permitted size depends on the drum flag, so the header must be decoded before the
        // entries.
        if (dataLength != 0 && !isVoiceBlock(base + at, qsizetype(dataLength), record.drum))
            return refuse(Fault::BadDataLength, fault);
        entry.data = QByteArray(base + at, qsizetype(dataLength));
        at += dataLength;
        record.entries.append(std::move(entry));
    }
    if (at != quint64(size))
        return refuse(Fault::TrailingBytes, fault);
    return record;
}

std::optional<Record> read(const QMimeData* mime, Fault* fault)
{
    // Missing MIME data and a missing format are both reported as TooShort.
    if (!mime || !mime->hasFormat(mimeType()))
        return VoiceRecordDetail::refuse(Fault::TooShort, fault);
    return read(mime->data(mimeType()), fault);
}

QMimeData* toMimeData(const Record& record)
{
    auto* mime = new QMimeData;
    mime->setData(mimeType(), write(record));
    return mime;
}

quint64 windowToken(QObject* window)
{
    if (!window)
        return 0;
    const QVariant kept = window->property(VoiceRecordDetail::kTokenProperty);
    if (kept.isValid())
        return kept.toULongLong();
    quint64 token = 0;
    // Zero is drawn again because it is the answer for a null window and must not belong to a real
    // one.
    while (token == 0)
        token = QRandomGenerator::system()->generate64();
    window->setProperty(VoiceRecordDetail::kTokenProperty, QVariant::fromValue<qulonglong>(token));
    return token;
}

std::optional<SingleVoice> singleVoiceFrom(const QMimeData* mime, quint64 token)
{
    const std::optional<Record> record = read(mime);
    // The zero token is refused explicitly: a record may carry windowId 0, which would otherwise
    // match the token of a null window.
    if (!record || token == 0 || record->windowId != token || record->wholeBank ||
        record->entries.size() != 1)
        return std::nullopt;
    return SingleVoice{record->entries.front().bank, record->entries.front().number};
}

} // namespace VoiceRecord
