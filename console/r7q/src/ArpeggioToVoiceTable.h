#pragma once
// The voice that suits each preset arpeggio type: the row of type n is n - 1; bank select MSB and LSB and a
// program number 1 to 128. Only rows 0 to kArpeggioToVoiceLookups - 1 are looked up; the last row is zeros.

#include <array>
#include <cstddef>
#include <cstdint>

namespace R7QArpeggio
{

struct VoiceOfArpeggio
{
    std::int32_t msb;
    std::int32_t lsb;
    std::int32_t program;
};

inline constexpr std::size_t kArpeggioToVoiceRows = 6780;
inline constexpr std::size_t kArpeggioToVoiceLookups = kArpeggioToVoiceRows - 1;

extern const std::array<VoiceOfArpeggio, kArpeggioToVoiceRows> ArpeggioToVoiceTable;

} // namespace R7QArpeggio
