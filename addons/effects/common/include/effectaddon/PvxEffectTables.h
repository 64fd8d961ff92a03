#pragma once
// The constant tables every modelled effect's editor unit holds, in the one layout they share, and what the
// editor widgets build from them for the framework's parameter storage.
//
// KVP_VSTParam: one row per effect parameter (88 bytes): kind (0 a value between minimum and maximum shown
// through the row's conversion table, 1 a choice from the item table), minimum, maximum and resolution, name
// and label, the conversion table, the item table (null-ended, or null) and flags. A parameter's starting
// value comes from the programs, not from its row.
//
// KVP_ProgramDefault<N>: one program, its name and room for N values in the effect's own units, one per
// parameter in index order (the places after the effect's last parameter are 0).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "effectframework/JParameterStorage.h"

struct KVP_VSTParam
{
    std::int16_t kind;
    std::uint8_t padding[2];
    float min;
    float max;
    float resolution;
    char name[32];
    char label[16];
    const KVP_ConvProcTable* convTable;
    const char* const* itemTable;
    std::int64_t flags;
};

static_assert(sizeof(KVP_VSTParam) == 88 && offsetof(KVP_VSTParam, min) == 4 &&
                  offsetof(KVP_VSTParam, name) == 16 && offsetof(KVP_VSTParam, label) == 48 &&
                  offsetof(KVP_VSTParam, convTable) == 64 && offsetof(KVP_VSTParam, itemTable) == 72 &&
                  offsetof(KVP_VSTParam, flags) == 80,
              "the parameter row layout of the effect units");

template <int N> struct KVP_ProgramDefault
{
    const char* name;
    float values[N];
};

// The framework's definitions of the rows: the kind widened, the texts and tables pointed to, not copied.
std::vector<KVP_ParameterDefine> PvxParameterDefines(const KVP_VSTParam* rows, int count);

template <int N> std::vector<KVP_BankDefine> PvxBankDefines(const KVP_ProgramDefault<N>* rows, int count)
{
    std::vector<KVP_BankDefine> banks;
    banks.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        banks.push_back(KVP_BankDefine{rows[i].name, rows[i].values});
    return banks;
}

// The MIDI controller names shared by the effects' "Midi" parameters: 128 entries, the entry's index being
// the controller number, null-ended. Controllers without a name of their own are "No." and the number.
const char* const* PvxControllerNames();
