/*
 * Packs a TPart into one byte string and unpacks it again. The encoder writes seven fields in a
 * fixed order, each behind a 4-byte little-endian length, with the numbers as decimal text. The
 * decoder reads them in that same order into local storage, and the part changes only once the
 * lengths have accounted for the data exactly.
 */
#include "maineditor/PartClipboard.h"

#include <QtEndian>

#include <cstdint>

namespace PartClipboard
{
namespace Detail
{

void appendField(QByteArray& out, const QByteArray& field)
{
    char length[4];
    qToLittleEndian<std::int32_t>(static_cast<std::int32_t>(field.size()), length);
    out.append(length, 4);
    out.append(field);
}

// Text that is not a decimal number gives 0, so a malformed number field does not make decode
// fail.
int decimal(const QByteArray& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Reads the length at offset; false when fewer than 4 bytes remain.
bool readLength(const QByteArray& data, qsizetype offset, std::int32_t& length)
{
    if (data.size() - offset < 4)
        return false;
    length = qFromLittleEndian<std::int32_t>(data.constData() + offset);
    return true;
}

} // namespace Detail

QByteArray encode(const TPart& part)
{
    QByteArray out;
    Detail::appendField(out, part.multiPart);
    Detail::appendField(out, QByteArray::number(part.portamentoMode));
    Detail::appendField(out, QByteArray::number(part.portamentoTime));
    Detail::appendField(out, QByteArray::number(part.partMode));
    Detail::appendField(out, part.arpeggioPart);
    Detail::appendField(out, part.arpeggioFlag);
    // An empty last field stands for "no voice", so a part with hasVoice set but no voice bytes
    // comes back with hasVoice false.
    Detail::appendField(out, part.hasVoice ? part.voice : QByteArray());
    return out;
}

bool decode(const QByteArray& data, TPart& part)
{
    constexpr int kFields = 7;
    QByteArray fields[kFields];
    bool hasVoice = false;
    qsizetype offset = 0;
    for (int index = 0; index < kFields; ++index)
    {
        std::int32_t length = 0;
        if (!Detail::readLength(data, offset, length))
            return false;
        offset += 4;
        const bool last = index == kFields - 1;
        if (last && length <= 0)
            break; // no voice in the payload
        // Measured against the bytes left after the length: with 10 left, 10 passes and 11 fails.
        if (length < 0 || length > data.size() - offset)
            return false;
        fields[index] = data.mid(offset, length);
        offset += length;
        hasVoice = last;
    }
    // Bytes left over are refused. The shortest encoded part, three one-digit numbers and the rest
    // empty, takes 7 * 4 + 3 = 31 bytes; one more fails here.
    if (offset != data.size())
        return false;

    part.multiPart = fields[0];
    part.portamentoMode = Detail::decimal(fields[1]);
    part.portamentoTime = Detail::decimal(fields[2]);
    part.partMode = Detail::decimal(fields[3]);
    part.arpeggioPart = fields[4];
    part.arpeggioFlag = fields[5];
    part.voice = hasVoice ? fields[6] : QByteArray();
    part.hasVoice = hasVoice;
    return true;
}

} // namespace PartClipboard
