/*
 * Turns a parameter list into one flat byte array and back, and picks the clipboard type it
 * travels under. writePayload puts the entries it can express behind a fixed header, and
 * readPayload rebuilds a list from such bytes. Both clipboard queries, isEnableMimeData and
 * parseMimeData, go through readPayload, so a single parser decides what counts as a payload.
 * mimeTypeFor gives each kind of page its own type text, so a paste that asks for one kind does
 * not find a copy of another. The functions keep no state between calls.
 */
#include "panels/PageClipboard.h"

#include <QMimeData>

#include <cstdint>
#include <cstring>

namespace PageClipboard
{

// These texts are the lookup keys in the clipboard data and must match exactly between copy and
// paste; data stored under a changed text is no longer found.
const char* const PartCommonMimeSignature = "application/x-korvel-vst_tarnlow-part-common";
const char* const PartCommonGeneralMimeSignature = "application/x-korvel-vst_tarnlow-part-common-general";
const char* const PartCommonArpeggiatorMimeSignature =
    "application/x-korvel-vst_tarnlow-part-common-arpeggiator";
const char* const PartCommonControlSetMimeSignature =
    "application/x-korvel-vst_tarnlow-part-common-controlset";
const char* const PartCommonLFOMimeSignature = "application/x-korvel-vst_tarnlow-part-common-lfo";
const char* const PartCommonEffectMimeSignature = "application/x-korvel-vst_tarnlow-part-common-effect";
const char* const PartElementMimeSignature = "application/x-korvel-vst_tarnlow-part-element";
const char* const PartElementOscillatorPitchMimeSignature =
    "application/x-korvel-vst_tarnlow-part-element-oscillator-pitch";
const char* const PartElementFilterTypeFEGMimeSignature =
    "application/x-korvel-vst_tarnlow-part-element-filter-type-feg";
const char* const PartElementFilterScaleMimeSignature =
    "application/x-korvel-vst_tarnlow-part-element-filter-scale";
const char* const PartElementAmplitudeLevelPanAEGMimeSignature =
    "application/x-korvel-vst_tarnlow-part-element-amplitude-level-pan-aeg";
const char* const PartElementAmplitudeScaleMimeSignature =
    "application/x-korvel-vst_tarnlow-part-element-amplitude-scale";
const char* const PartElementLFOEQMimeSignature = "application/x-korvel-vst_tarnlow-part-element-lfo-eq";
const char* const PartElementAllMimeSignature = "application/x-korvel-vst_tarnlow-part-element-all";

namespace PageClipboardDetail
{

// These two tags are part of the byte format. The writer and the reader share them, so a new value
// type needs a tag here and a branch in both.
constexpr std::uint32_t kIntType = 2;
constexpr std::uint32_t kTextType = 10;
// Three words of four bytes: mode, voice type and entry count.
constexpr qsizetype kHeader = 12;
// The smallest entry: its type and key length.
constexpr qsizetype kSmallestEntry = 8;

// Copies the word as it lies in memory, so the reader has to run with the same byte order.
void appendWord(QByteArray& out, std::uint32_t word)
{
    char bytes[4];
    std::memcpy(bytes, &word, 4);
    out.append(bytes, 4);
}

// Converts before measuring, so the length word counts the bytes that follow: "ab" takes 4 + 2 = 6
// bytes. Characters outside Latin-1 do not survive the trip.
void appendText(QByteArray& out, const QString& text)
{
    const QByteArray latin = text.toLatin1();
    appendWord(out, static_cast<std::uint32_t>(latin.size()));
    out.append(latin);
}

// Reads over the data, never past its end: each read answers false when the bytes left are too few.
class Reader
{
public:
    // Keeps a reference to the array, not a copy, so the array has to outlive the reader.
    explicit Reader(const QByteArray& data) : m_data(data) {}
    qsizetype left() const { return m_data.size() - m_at; }
    bool word(std::uint32_t& value)
    {
        if (left() < 4)
            return false;
        // Byte by byte into the word's own storage: g++ cannot tell that an empty array (a one-byte shared
        // object) never gets here and would warn of a four-byte copy out of it.
        const char* at = m_data.constData() + m_at;
        char bytes[4] = {at[0], at[1], at[2], at[3]};
        std::memcpy(&value, bytes, 4);
        m_at += 4;
        return true;
    }
    bool text(std::uint32_t length, QString& value)
    {
        // Compared as 64-bit unsigned values, so a huge length such as 4294967295 stays huge
        // instead of turning negative and passing. left() cannot be negative, because the position
        // moves only after a check.
        if (static_cast<std::uint64_t>(length) > static_cast<std::uint64_t>(left()))
            return false;
        const char* start = m_data.constData() + m_at;
        // 8-bit text, ending early at a zero byte.
        const void* zero = std::memchr(start, 0, length);
        const qsizetype used = zero ? static_cast<const char*>(zero) - start : static_cast<qsizetype>(length);
        value = QString::fromLatin1(start, used);
        // Steps over the full stored length even when a zero byte ended the text early. Five bytes
        // holding "ab", a zero and "cd" give "ab" but move by 5, which keeps the next read on its
        // boundary.
        m_at += length;
        return true;
    }

private:
    const QByteArray& m_data;
    qsizetype m_at = 0;
};

} // namespace PageClipboardDetail

const char* mimeTypeFor(int copyScope, int partCommonEditor, int elementEditor, int filterEditor,
                        int amplitudeEditor, bool drumVoice)
{
    // Indexed by the part-common page number, so the order here must follow the tree's pages: page
    // 3 gives the LFO type. The range check below has to grow along with the table.
    static const char* const* const partCommonPages[] = {
        &PartCommonGeneralMimeSignature, &PartCommonArpeggiatorMimeSignature,
        &PartCommonControlSetMimeSignature, &PartCommonLFOMimeSignature, &PartCommonEffectMimeSignature};
    switch (copyScope)
    {
    case 0:
        return PartCommonMimeSignature;
    case 1:
        return partCommonEditor >= 0 && partCommonEditor < 5 ? *partCommonPages[partCommonEditor] : nullptr;
    case 2:
        return PartElementMimeSignature;
    case 3:
        switch (elementEditor)
        {
        case 0:
            return PartElementOscillatorPitchMimeSignature;
        case 1:
            // The filter and amplitude pages are split once more, each half with its own type; a
            // sub-page other than 0 or 1 has none.
            return filterEditor == 0   ? PartElementFilterTypeFEGMimeSignature
                   : filterEditor == 1 ? PartElementFilterScaleMimeSignature
                                       : nullptr;
        case 2:
            return amplitudeEditor == 0   ? PartElementAmplitudeLevelPanAEGMimeSignature
                   : amplitudeEditor == 1 ? PartElementAmplitudeScaleMimeSignature
                                          : nullptr;
        case 3:
            return PartElementLFOEQMimeSignature;
        default:
            return nullptr;
        }
    case 4:
        // The only scope where the drum flag matters here. The others return the same type for
        // both voice kinds, and isEnableMimeData tells them apart by the voice type in the
        // payload.
        return drumVoice ? nullptr : PartElementAllMimeSignature;
    default:
        return nullptr;
    }
}

// Collects the entries in a buffer of their own, because the header in front of them needs a count
// that is known only after each value's type was examined. The hash has no fixed order, so equal
// lists may give different bytes; the reader does not depend on the order.
QByteArray writePayload(const ParameterList& list, bool voiceMode, int voiceType)
{
    using namespace PageClipboardDetail;
    QByteArray entries;
    std::int32_t count = 0;
    for (auto it = list.constBegin(); it != list.constEnd(); ++it)
    {
        // The exact stored type decides, without conversion: a bool or a double is left out rather
        // than written as an integer.
        const int type = it.value().typeId();
        if (type == QMetaType::Int)
        {
            appendWord(entries, kIntType);
            appendText(entries, it.key());
            appendWord(entries, static_cast<std::uint32_t>(it.value().toInt()));
        }
        else if (type == QMetaType::QString)
        {
            appendWord(entries, kTextType);
            appendText(entries, it.key());
            appendText(entries, it.value().toString());
        }
        else
        {
            // Skips the increment below too, so the count in the header matches the entries
            // written.
            continue;
        }
        ++count;
    }
    if (count == 0)
        return {};
    QByteArray out;
    // One integer entry with the key "ab" makes 12 + (4 + 4 + 2 + 4) = 26 bytes.
    out.reserve(kHeader + entries.size());
    appendWord(out, voiceMode ? 1u : 0u);
    appendWord(out, static_cast<std::uint32_t>(voiceType));
    appendWord(out, static_cast<std::uint32_t>(count));
    out.append(entries);
    return out;
}

Payload readPayload(const QByteArray& data)
{
    using namespace PageClipboardDetail;
    Payload payload;
    // After this check the three header reads below cannot fail, which is why their results are
    // dropped.
    if (data.size() < kHeader)
        return payload;
    Reader reader(data);
    std::uint32_t mode = 0;
    std::uint32_t type = 0;
    std::uint32_t countWord = 0;
    (void)reader.word(mode);
    (void)reader.word(type);
    (void)reader.word(countWord);
    // Validity rests on the header alone: a payload cut off among its entries is still valid and
    // holds the entries read before the cut.
    payload.valid = true;
    payload.voiceMode = mode != 0;
    payload.voiceType = static_cast<std::int32_t>(type);
    const auto count = static_cast<std::int32_t>(countWord);
    // Bounds the loop by the data instead of the stated count. With 40 bytes, (40 - 12) / 8 = 3,
    // so a count of 1000 gives at most 3 passes; a zero or negative count gives none.
    const qsizetype fits = (data.size() - kHeader) / kSmallestEntry;
    const qsizetype entries = count <= 0 ? 0 : std::min<qsizetype>(count, fits);
    for (qsizetype n = 0; n < entries; ++n)
    {
        std::uint32_t valueType = 0;
        std::uint32_t keyLength = 0;
        QString key;
        if (!reader.word(valueType) || !reader.word(keyLength) || !reader.text(keyLength, key))
            break;
        if (valueType == kIntType)
        {
            std::uint32_t value = 0;
            if (!reader.word(value))
                break;
            // The signed cast brings negative values back: the word 0xFFFFFFFF becomes -1. If a
            // key occurs twice, the later entry replaces the earlier one.
            payload.list.insert(key, QVariant(static_cast<int>(static_cast<std::int32_t>(value))));
        }
        else if (valueType == kTextType)
        {
            std::uint32_t length = 0;
            QString text;
            if (!reader.word(length) || !reader.text(length, text))
                break;
            payload.list.insert(key, QVariant(text));
        }
    }
    return payload;
}

// A type absent from the clipboard yields an empty array, which is shorter than the header and so
// answers false. Any nonzero voice type counts as drum; the mode is not compared.
bool isEnableMimeData(const QMimeData* data, const char* type, bool drumVoice)
{
    if (!data || !type)
        return false;
    const QByteArray bytes = data->data(QString::fromLatin1(type));
    const Payload payload = readPayload(bytes);
    return payload.valid && (payload.voiceType != 0) == drumVoice;
}

ParameterList parseMimeData(const QMimeData* data, const char* type, bool voiceModeNow, bool* modeDiffers)
{
    // Set before the early returns, so a caller that passes a pointer gets a defined answer even
    // without a payload. The voice type is not compared here; isEnableMimeData does that.
    if (modeDiffers)
        *modeDiffers = false;
    if (!data || !type)
        return {};
    const Payload payload = readPayload(data->data(QString::fromLatin1(type)));
    if (!payload.valid)
        return {};
    if (modeDiffers)
        *modeDiffers = payload.voiceMode != voiceModeNow;
    return payload.list;
}

} // namespace PageClipboard
