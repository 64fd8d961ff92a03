#pragma once
// The clipboard form of one multi part, as the main window's Copy writes it and its Paste reads it: seven
// fields, each a 4-byte signed little-endian length followed by that many bytes, in this order:
//   1 the part's multi-part block, 2 portamento mode, 3 portamento time, 4 part mode (2-4 as decimal text,
//   optional minus sign, no terminator), 5 the arpeggio part block, 6 the arpeggio flag block, 7 the voice
//   block (a length of 0 or less: the part's voice is not in the payload).
// The clipboard is open to every program, so the reader checks every length before anything is applied: a
// payload that is not exactly seven fields is refused whole.

#include <QByteArray>

namespace PartClipboard
{

inline constexpr char kMimeType[] = "application/x-korvel-vst_tarnlow-part";

struct TPart
{
    QByteArray multiPart;
    int portamentoMode = 0;
    int portamentoTime = 0;
    int partMode = 0;
    QByteArray arpeggioPart;
    QByteArray arpeggioFlag;
    // Empty with hasVoice false when field 7's length is 0 or less.
    QByteArray voice;
    bool hasVoice = false;
};

QByteArray encode(const TPart& part);

// True, with the fields in part, when data is exactly seven fields: the lengths of fields 1-6 lie between 0
// and what remains after them, field 7's at most what remains (0 or less: no voice), and nothing follows
// field 7. Otherwise false and part is left as it was. Decimal fields that are no number read as 0.
bool decode(const QByteArray& data, TPart& part);

} // namespace PartClipboard
