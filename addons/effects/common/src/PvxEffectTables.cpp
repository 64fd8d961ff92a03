/*
 * Turns static parameter rows into the framework's define records and supplies one shared list of
 * 128 controller texts. The records go into a vector that belongs to the caller, while the
 * controller list is built on first use and then lives until the program ends.
 */
#include "effectaddon/PvxEffectTables.h"

#include <array>
#include <cstdio>

std::vector<KVP_ParameterDefine> PvxParameterDefines(const KVP_VSTParam* rows, int count)
{
    std::vector<KVP_ParameterDefine> defines;
    // count must not be negative: the cast would turn it into a huge size.
    defines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const KVP_VSTParam& row = rows[i];
        // The values are matched by position, so their order must follow the members of
        // KVP_ParameterDefine.
        defines.push_back(KVP_ParameterDefine{static_cast<long>(row.kind), row.min, row.max, row.resolution,
                                              row.name, row.label, row.convTable, row.itemTable,
                                              static_cast<long>(row.flags)});
    }
    return defines;
}

namespace pvx_effect_tables
{

struct ControllerNames
{
    std::array<std::array<char, 32>, 128> texts{};
    // These point into texts of the same object, so a copied object would still refer to the
    // original's characters. The extra element holds the closing null.
    std::array<const char*, 129> pointers{};

    ControllerNames()
    {
        static const struct
        {
            int number;
            const char* name;
        } kNamed[] = {
            {0, "Bank Select MSB"},
            {1, "Modulation"},
            {5, "Portamento Time"},
            {6, "Data Entry MSB"},
            {7, "Main Volume"},
            {10, "Pan"},
            {11, "Expression"},
            {32, "Bank Select LSB"},
            {38, "Data Entry LSB"},
            {64, "Hold1"},
            {65, "Portamento"},
            {66, "Sostenuto"},
            {67, "Soft Pedal"},
            {71, "Harmonic Content"},
            {72, "Release Time"},
            {73, "Attack Time"},
            {74, "Brightness"},
            {75, "Decay Time"},
            {76, "Vibrato Rate"},
            {77, "Vibrato Depth"},
            {78, "Vibrato Delay"},
            {84, "Portamento Control"},
            {91, "Effect1 Depth"},
            {93, "Effect2 Depth"},
            {94, "Effect3 Depth"},
            {96, "RPN Increment"},
            {97, "RPN Decrement"},
            {98, "NRPN LSB"},
            {99, "NRPN MSB"},
            {100, "RPN LSB"},
            {101, "RPN MSB"},
            {120, "All Sound Off"},
            {121, "Reset All Controllers"},
            {123, "All Note Off"},
            {124, "Omni Off"},
            {125, "Omni On"},
            {126, "Mono"},
            {127, "Poly"},
        };
        for (int i = 0; i < 128; ++i)
            std::snprintf(texts[static_cast<std::size_t>(i)].data(), 32, "No.%d", i);
        // Listed numbers replace their default text: 7 becomes "Main Volume", while 2, which is
        // not listed, keeps "No.2".
        for (const auto& named : kNamed)
            std::snprintf(texts[static_cast<std::size_t>(named.number)].data(), 32, "%s", named.name);
        for (std::size_t i = 0; i < 128; ++i)
            pointers[i] = texts[i].data();
        pointers[128] = nullptr;
    }
};

} // namespace pvx_effect_tables

const char* const* PvxControllerNames()
{
    // The list is handed out from the static object itself, never from a copy, which keeps its
    // inner pointers valid.
    static const pvx_effect_tables::ControllerNames names;
    return names.pointers.data();
}
