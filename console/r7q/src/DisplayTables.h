#pragma once
// The fixed name tables of the product memory API's display texts, names and lists: voice categories,
// controller sources and destinations, the effect destinations of each insertion type, the marks font, and
// the names of banks and categories. Every table carries its length.

#include <cstddef>
#include <span>

namespace R7QTables
{

// A destination of an insertion type: its short name (null: unnamed, shown as "--- (prm n)") and the
// insertion block's parameter number (kParameter n is n + 5).
struct DestinationPair
{
    const char* name;
    int param;
};

extern const std::span<const char* const> VoiceCategoryName;
// Main category x 6 + sub-category; "" marks an empty slot.
extern const std::span<const char* const> VoiceSubCategoryName;
extern const std::span<const char* const> VoiceCategoryMediumName;
extern const std::span<const char* const> VoiceCategoryShortName;
extern const std::span<const char* const> ControlSourceName;
// The kSystemParam8 parameter holding the controller number of each source; 0 for sources without one.
extern const std::span<const int> ControlSourceSystemParam;
// The pairs of each insertion type (index kTypeIndex): 16 for insertion A and B, 32 for the voice's own.
extern const std::span<const std::span<const DestinationPair>> InsABDestinationTable;
extern const std::span<const std::span<const DestinationPair>> InsLDestinationTable;
extern const char* const DestinationInsAPrefix;
extern const char* const DestinationInsBPrefix;
extern const char* const DestinationInsLPrefix;
extern const std::span<const char* const> DrumDestinationName;
// ASCII code to the marks font's code point; 0 keeps the character.
extern const std::span<const char16_t> MarksFontTable;

extern const std::span<const char* const> VoiceBankName;
extern const std::span<const char* const> VoiceBankShortName;
extern const std::span<const char* const> ArpeggioBankName;
extern const std::span<const char* const> ArpeggioCategoryName;
extern const std::span<const char* const> ArpeggioSubCategoryName;
extern const std::span<const char* const> WaveBankName;
extern const std::span<const char* const> WaveCategoryName;

// The pair of a type's table for a parameter number; null when the type lies outside the table or has no
// such parameter.
const DestinationPair* findDestination(std::span<const std::span<const DestinationPair>> table, int type,
                                       int param);

} // namespace R7QTables
