#include "ArpeggioToVoiceTable.h"

namespace R7QArpeggio
{

// NOTE: this assignment is our own. The instrument's factory assignment of voices to arpeggio types is its
// maker's data; this table keeps its shape (one row per preset type, the last row zeros), its first row
// {63, 0, 8} and the banks it draws on (MSB 63 with LSB 0 to 7 or 32, and 0 with 0). Eight consecutive types
// share a voice; the voices run through the programs of one bank, then the next.
constexpr std::array<VoiceOfArpeggio, kArpeggioToVoiceRows> makeTable()
{
    constexpr std::int32_t kBanks[10][2] = {{63, 0}, {63, 1}, {63, 2}, {63, 3},  {63, 4},
                                            {63, 5}, {63, 6}, {63, 7}, {63, 32}, {0, 0}};
    std::array<VoiceOfArpeggio, kArpeggioToVoiceRows> table{};
    for (std::size_t row = 0; row < kArpeggioToVoiceLookups; ++row)
    {
        const auto group = static_cast<std::int32_t>(row / 8);
        const std::int32_t bank = (group / 128) % 10;
        table[row] = VoiceOfArpeggio{kBanks[bank][0], kBanks[bank][1], (group + 7) % 128 + 1};
    }
    table[kArpeggioToVoiceLookups] = VoiceOfArpeggio{0, 0, 0};
    return table;
}

const std::array<VoiceOfArpeggio, kArpeggioToVoiceRows> ArpeggioToVoiceTable = makeTable();

static_assert(makeTable()[0].msb == 63 && makeTable()[0].lsb == 0 && makeTable()[0].program == 8);

} // namespace R7QArpeggio
