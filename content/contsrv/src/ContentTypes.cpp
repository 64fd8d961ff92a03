/*
 * Answers questions about a content type from one constant table: its chunk code, directory,
 * catalogue, extension, file name and the name of an empty slot. Lookups go through a
 * bounds-checked row access, and the row's naming kind decides how a number becomes a file name
 * and how a file name is turned back into a number. The size table's fields can also be reached by
 * index here, which lets other code fill, send and receive them in one fixed order.
 */
#include "contsrv/ContentTypes.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ContSrv
{

namespace content_types
{

// How the data-file name of a type is made.
enum class Naming
{
    // The type has no data file name; both name makers return false.
    None,
    // At least three decimal digits; 999 is the number of the temporary file.
    Decimal3,
    // At least four decimal digits; 9999 is the number of the temporary file.
    Decimal4,
    // Six upper-case hexadecimal digits, which contentNumberFromFilename reads back digit by
    // digit.
    Hex6,
    // The pattern is the whole name and the number is ignored.
    Fixed
};

// One row per type value, so a new type needs its row at the matching position. The naming kind
// and the pattern must agree: a numbered pattern takes first the number and then the extension, in
// that order.
struct TypeRow
{
    const char* code;
    const char* subDirectory;
    const char* configuration;
    const char* extension;
    const char* pattern; // printf pattern of the numbered name, or the fixed name
    Naming naming;
    // What contentTypeEmptyName returns for a slot without content. The texts are handed out as
    // they stand, including a leading number and colon where a row has one.
    const char* emptyName;
};

// Indexed by the type value; rows 25..42 only carry their chunk code.
constexpr std::array<TypeRow, ContType_Max + 1> typeRows{{
    {"", "", "", "", "", Naming::None, ""},
    {"MLT", "template/", "template.cfg", ".mlt", "%03d-Template%s", Naming::Decimal3, "Initialized Multi"},
    {"MST", "master/", "master.cfg", ".mst", "%03d-Master%s", Naming::Decimal3, "Initialized Master"},
    {"PFM", "performance/", "performance.cfg", ".pfm", "%03d-Performance%s", Naming::Decimal3,
     "112:InitializedPerform"},
    {"VCE", "voice/", "voice.cfg", ".vce", "%06X-Voice%s", Naming::Hex6, "272:Initialized Voice"},
    {"WFM", "waveform/", "waveform.cfg", ".wfm", "%04d-Waveform%s", Naming::Decimal4, "0:"},
    {"ARP", "arpeggio/", "arpeggio.cfg", ".arp", "%03d-Arpeggio%s", Naming::Decimal3, "303:"},
    {"PTN", "pattern/", "pattern.cfg", ".ptn", "%03d-Pattern%s", Naming::Decimal3, ""},
    {"SNG", "song/", "song.cfg", ".sng", "%03d-Song%s", Naming::Decimal3, ""},
    {"RMT", "remote/", "remote.cfg", ".rmt", "%03d-Remote%s", Naming::Decimal3, "Init Template"},
    {"", "waveform/", "waveform.cfg", ".wfm", "", Naming::None, ""},
    {"", "arpeggio/", "arpeggio.cfg", ".arp", "", Naming::None, ""},
    {"", "song/", "song.cfg", ".sng", "", Naming::None, ""},
    {"", "pattern/", "pattern.cfg", ".ptn", "", Naming::None, ""},
    {"SYS", "", "", "", "system.sys", Naming::Fixed, ""},
    {"FVT", "", "", "", "favorite.fvt", Naming::Fixed, ""},
    {"SCH", "", "", "", "songchain.sch", Naming::Fixed, ""},
    {"SQC", "", "", "", "seqchain.sqc", Naming::Fixed, ""},
    {"PCH", "pattern/", "", ".pch", "%03d-Pattern%s", Naming::Decimal3, ""},
    {"PMT", "pattern/", "", ".pmt", "%03d-Pattern%s", Naming::Decimal3, ""},
    {"SMT", "song/", "", ".smt", "%03d-Song%s", Naming::Decimal3, ""},
    {"WIM", "", "", ".wim", "%04d-Waveform%s", Naming::Decimal4, ""},
    {"", "song/", "", ".smt", "", Naming::None, ""},
    {"", "template/", "template.cfg", ".mlt", "", Naming::None, ""},
    {"", "inittemplate/", "inittemplate.cfg", ".mlt", "", Naming::None, ""},
    {"MLM", "", "", "", "", Naming::None, ""},
    {"ARM", "", "", "", "", Naming::None, ""},
    {"PVX", "", "", "", "", Naming::None, ""},
    {"SYM", "", "", "", "", Naming::None, ""},
    {"EDT", "", "", "", "", Naming::None, ""},
    {"MTM", "", "", "", "", Naming::None, ""},
    {"MLV", "", "", "", "", Naming::None, ""},
    {"ARV", "", "", "", "", Naming::None, ""},
    {"VCV", "", "", "", "", Naming::None, ""},
    {"EQM", "", "", "", "", Naming::None, ""},
    {"FXM", "", "", "", "", Naming::None, ""},
    {"INM", "", "", "", "", Naming::None, ""},
    {"AIM", "", "", "", "", Naming::None, ""},
    {"BPM", "", "", "", "", Naming::None, ""},
    {"AMM", "", "", "", "", Naming::None, ""},
    {"FDT", "", "", "", "", Naming::None, ""},
    {"ACM", "", "", "", "", Naming::None, ""},
    {"APM", "", "", "", "", Naming::None, ""},
}};

const TypeRow& row(_ContType type)
{
    // The cast turns a negative value into a large one, so a single comparison catches both ends.
    // Anything out of range gets row 0, whose Naming::None makes the name makers return false.
    const auto index = static_cast<std::uint32_t>(type);
    return typeRows[index <= ContType_Max ? index : 0u];
}

bool formatNumbered(const TypeRow& r, std::uint32_t number, std::string& name)
{
    char buffer[64];
    int length = 0;
    // The argument type has to match the pattern: %06X takes an unsigned value, %03d and %04d take
    // an int. Number 5 of a song gives "005-Song.sng", voice 0x0A0010 gives "0A0010-Voice.vce";
    // the width is a minimum, so song 1234 gives "1234-Song.sng".
    if (r.naming == Naming::Hex6)
        length = std::snprintf(buffer, sizeof buffer, r.pattern, number, r.extension);
    else
        length = std::snprintf(buffer, sizeof buffer, r.pattern, static_cast<int>(number), r.extension);
    if (length < 0)
        return false;
    // snprintf returns the length the full text would have had, even when it was cut. Clamping to
    // 63 keeps assign from reading past the buffer.
    name.assign(buffer, static_cast<std::size_t>(length) < sizeof buffer ? length : sizeof buffer - 1);
    return true;
}

} // namespace content_types

namespace content_types
{

// The size table's fields in table order.
constexpr std::uint16_t _ContentsSizeTable::*kSizeFields[_ContentsSizeTable::Count] = {
    &_ContentsSizeTable::userMultiTemplateSum,
    &_ContentsSizeTable::userMasterSum,
    &_ContentsSizeTable::userPerformanceSum,
    &_ContentsSizeTable::normalVoiceSum,
    &_ContentsSizeTable::drumVoiceSum,
    &_ContentsSizeTable::mixingVoiceSum,
    &_ContentsSizeTable::sampleVoiceSum,
    &_ContentsSizeTable::userWaveformSum,
    &_ContentsSizeTable::userArpeggioSum,
    &_ContentsSizeTable::userPatternSum,
    &_ContentsSizeTable::userSongSum,
    &_ContentsSizeTable::userRemoteSum,
    &_ContentsSizeTable::clickVoiceSum,
    &_ContentsSizeTable::presetVoiceSum,
    &_ContentsSizeTable::presetWaveformSum,
    &_ContentsSizeTable::presetArpeggioSum,
    &_ContentsSizeTable::presetPatternSum,
    &_ContentsSizeTable::presetSongSum,
    &_ContentsSizeTable::presetMultiTemplateSum,
    &_ContentsSizeTable::initialMultiTemplateSum,
};

} // namespace content_types
using content_types::formatNumbered;
using content_types::kSizeFields;
using content_types::Naming;
using content_types::row;
using content_types::TypeRow;

std::uint16_t _ContentsSizeTable::get(unsigned index) const
{
    // An index of Count or more reads as 0, and set ignores it, so neither can reach past the list
    // of fields.
    return index < Count ? this->*kSizeFields[index] : 0;
}

void _ContentsSizeTable::set(unsigned index, std::uint16_t value)
{
    if (index < Count)
        this->*kSizeFields[index] = value;
}

// This accessor and the three after it return pointers to string literals, so the result is not
// freed and stays valid for the whole run.
const char* contentTypeChunkCode(_ContType type)
{
    return row(type).code;
}
const char* contentTypeSubDirectory(_ContType type)
{
    return row(type).subDirectory;
}
const char* contentTypeConfiguration(_ContType type)
{
    return row(type).configuration;
}
const char* contentTypeExtension(_ContType type)
{
    return row(type).extension;
}

const char* contentTypeEmptyName(_ContType type, bool drumVoice)
{
    // Drum voices share their type with the other voices, so the table cannot tell them apart and
    // the caller has to pass the flag. It has no effect for other types.
    if (type == ContType_Voice && drumVoice)
        return "272:Initialized Drum";
    return row(type).emptyName;
}

bool makeDataFilename(_ContType type, std::uint32_t number, std::string& name)
{
    const TypeRow& r = row(type);
    switch (r.naming)
    {
    // name keeps its old text when false is returned, so the result must be checked before name is
    // used.
    case Naming::None:
        return false;
    case Naming::Fixed:
        name = r.pattern;
        return true;
    default:
        return formatNumbered(r, number, name);
    }
}

bool makeTemporaryFilename(_ContType type, std::string& name)
{
    const TypeRow& r = row(type);
    switch (r.naming)
    {
    case Naming::None:
        return false;
    case Naming::Fixed:
        name = std::string("tmp_") + r.pattern;
        return true;
    // The temporary name uses the highest number of the type's digit width: "999-Song.sng",
    // "9999-Waveform.wfm" or "FFFFFF-Voice.vce". Fixed names get a prefix instead, as in
    // "tmp_system.sys".
    case Naming::Decimal3:
        return formatNumbered(r, 999, name);
    case Naming::Decimal4:
        return formatNumbered(r, 9999, name);
    case Naming::Hex6:
        return formatNumbered(r, 0xFFFFFF, name);
    }
    return false;
}

std::int32_t contentNumberFromFilename(_ContType type, const char* fileName)
{
    if (fileName == nullptr)
        return -1;
    const TypeRow& r = row(type);
    if (r.naming == Naming::Hex6)
    {
        // At most six characters are read, so the "-Voice" part is left out. '0' to '9' lose 48
        // and 'A' to 'F' lose 55, which makes 'A' 10; "0A0010-Voice.vce" gives 0x0A0010, or
        // 655376.
        std::int32_t value = 0;
        for (int i = 0; i < 6 && fileName[i] != '\0'; ++i)
        {
            const char c = fileName[i];
            value = value * 16 + (c > '9' ? c - 55 : c - 48);
        }
        return value;
    }
    // atoi works in base ten in spite of leading zeros and stops at the first character that is no
    // digit, so "012-Song.sng" gives 12.
    if (r.naming == Naming::Decimal3 || r.naming == Naming::Decimal4)
        return std::atoi(fileName);
    return -1;
}

void copyToField(char* field, std::size_t fieldSize, const std::string& text)
{
    // A size of 0 must be stopped here, because fieldSize - 1 below would wrap to a huge count.
    if (field == nullptr || fieldSize == 0)
        return;
    // Clearing the whole field first ends the text and leaves no bytes of an older one. With a
    // field of 32, a text of 40 characters keeps its first 31 and byte 31 stays zero.
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text.data(), text.size() < fieldSize - 1 ? text.size() : fieldSize - 1);
}

} // namespace ContSrv
