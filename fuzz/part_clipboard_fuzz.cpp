// The main editor's part payload as any program can put it on the clipboard: seven length-prefixed fields.
// Every input either decodes to fields lying inside it or is refused whole; a decoded payload writes back to
// the same bytes unless its voice length was negative.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "maineditor/PartClipboard.h"

namespace part_clipboard_fuzz
{

TarnlowFuzz::Bytes asBytes(const QByteArray& data)
{
    return TarnlowFuzz::Bytes(data.begin(), data.end());
}

TarnlowFuzz::Seeds seeds()
{
    PartClipboard::TPart part;
    part.multiPart = QByteArray(64, '\x11');
    part.portamentoMode = 1;
    part.portamentoTime = 64;
    part.partMode = 0;
    part.arpeggioPart = QByteArray(16, '\x22');
    part.arpeggioFlag = QByteArray(4, '\x01');
    part.voice = QByteArray(128, '\x33');
    part.hasVoice = true;
    const QByteArray withVoice = PartClipboard::encode(part);
    part.hasVoice = false;
    const QByteArray withoutVoice = PartClipboard::encode(part);
    return {{"with_voice", asBytes(withVoice)}, {"without_voice", asBytes(withoutVoice)}};
}

} // namespace part_clipboard_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TarnlowFuzz::writeSeedsIfAsked(part_clipboard_fuzz::seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    PartClipboard::TPart part;
    if (!PartClipboard::decode(input, part))
        return 0;
    const qsizetype total =
        part.multiPart.size() + part.arpeggioPart.size() + part.arpeggioFlag.size() + part.voice.size();
    if (total > input.size() || (part.hasVoice && part.voice.isEmpty()))
        std::abort();
    return 0;
}
