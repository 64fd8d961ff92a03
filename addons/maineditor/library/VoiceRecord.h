#pragma once
// The voice record: whole voices (name and voice data) with where they came from, as they travel on the
// clipboard and in drags under the MIME type "application/x-korvel-vst_tarnlow-voice". One writer and one
// reader; every user of the record (the voice library's copy, paste, drag and drop, the mixer strips' drop of
// one voice) goes through them.
//
// Layout, all integers unsigned little-endian. Header of 24 bytes: windowId (8), wholeBank (1), mixedBanks
// (1), 2 reserved, drum (4), count (4), 4 reserved. Then count entries, each: bank (4), number (4),
// nameLength (4, the terminating zero byte included), dataLength (4), the name with its zero byte, the voice
// data.
//
// A record may come from any program, and what the reader passes on is written into the user banks and sent
// to the instrument, so the reader takes nothing on trust: the record is refused as a whole unless every one
// of its count entries lies inside the data and the data ends with the last of them, every name is ASCII of
// the name editor's characters (a decimal category code and ":" may come first) ending with its one zero
// byte, every voice block is empty (an empty slot) or one voice block of the kind the drum flag names, and
// the drum flag is 0 or 1.
//
// windowId tells records of this editor window from those of another: a random token made once per editor
// window (windowToken) and compared only for equality. Pure functions apart from windowToken; any thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class QMimeData;
class QObject;

namespace VoiceRecord
{

// The MIME type of the record, the only one written or read.
QString mimeType();

inline constexpr int kHeaderSize = 24;
inline constexpr int kEntryHeaderSize = 16;
// One header and one entry header: anything shorter is refused by every check.
inline constexpr int kMinimumSize = kHeaderSize + kEntryHeaderSize;
// A voice block as the memory API hands it out is a chain of records, each a big-endian 32-bit size and its
// bytes, led by the voice common record of kCommonRecordSize bytes; its length depends on the voice's
// optional records but stays within the bounds of its kind (normal voices about 1.7 kB, drum voices, with
// their 73 keys, about 11 kB).
inline constexpr quint32 kCommonRecordSize = 124;
inline constexpr int kNormalVoiceMinimum = 1024;
inline constexpr int kNormalVoiceMaximum = 4096;
inline constexpr int kDrumVoiceMinimum = 8192;
inline constexpr int kDrumVoiceMaximum = 16384;
// The longest name part a voice has (the name editor's limit), and the longest category code in front.
inline constexpr int kMaximumNameLength = 20;
inline constexpr int kMaximumCodeDigits = 5;

struct Entry
{
    quint32 bank = 0;   // VoiceBank::Bank index of the source voice
    quint32 number = 0; // program number in that bank, from 0
    QByteArray name;    // the voice's name text, without the zero byte
    QByteArray data;    // the voice block; empty for an empty slot
};

struct Record
{
    quint64 windowId = 0;
    bool wholeBank = false;
    bool mixedBanks = false;
    bool drum = false;
    QList<Entry> entries;
};

// Why a record was refused.
enum class Fault
{
    None,
    TooShort,         // fewer than 40 bytes
    BadDrumFlag,      // drum neither 0 nor 1
    NoEntries,        // count 0
    EntryPastEnd,     // an entry header, name or data reaches past the end of the record
    TrailingBytes,    // bytes after the last entry
    EmptyName,        // nameLength 0
    UnterminatedName, // the name's last byte is not its zero byte
    BadNameCharacter, // a byte outside the name editor's characters (or a second zero byte)
    BadDataLength     // data neither empty nor a voice block of the drum flag's kind
};

// Whether a name text (without its zero byte) is one the record may carry: an optional decimal category
// code of at most kMaximumCodeDigits digits and ":", then at most kMaximumNameLength of printable ASCII
// without ":".
bool isValidName(const QByteArray& name);
// A voice name as the record carries it: a leading category code (decimal digits before the last ":") is
// kept, any other text before that ":" dropped; characters outside the name editor's become blanks, and the
// name is cut to kMaximumNameLength.
QByteArray cleanName(const QString& text);
// Whether the bytes are one voice block of the kind (normal or drum): a length within the kind's bounds,
// led by the size word of the voice common record.
bool isVoiceBlock(const char* data, qsizetype size, bool drum);

// The record's bytes (count is the number of entries; the reserved bytes are zero).
QByteArray write(const Record& record);
// The record, or nothing (with the reason in *fault when given) when the bytes break any rule above.
std::optional<Record> read(const QByteArray& bytes, Fault* fault = nullptr);
// The record carried by MIME data under mimeType(); nothing without such data.
std::optional<Record> read(const QMimeData* mime, Fault* fault = nullptr);
// MIME data holding the record, owned by the caller.
QMimeData* toMimeData(const Record& record);

// The token of an editor window: made at the first call for that object and kept with it, never 0.
quint64 windowToken(QObject* window);

// The bank and number of a single voice dropped from this editor window (a mixer strip's drop): a record
// from window token, of selected voices (not a whole bank), holding exactly one voice.
struct SingleVoice
{
    quint32 bank = 0;
    quint32 number = 0;
};
std::optional<SingleVoice> singleVoiceFrom(const QMimeData* mime, quint64 token);

} // namespace VoiceRecord
