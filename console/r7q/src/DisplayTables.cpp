/*
 * Holds the fixed names and numbers used for display, and finds the destination that belongs to a
 * parameter of an insertion type. The arrays defined here are constants local to the file; the
 * spans further down hand them out with their lengths, without copying. The name tables are plain
 * lists, so an entry's index is its key. The insertion tables work in two steps: findDestination
 * picks the row by type, then searches that row for the parameter number. A pair may have a null
 * name and still be found.
 */
#include "DisplayTables.h"

#include "memapi/VoiceCategories.h"

namespace R7QTables
{

// Runs parallel to kVoiceCategoryShortName: index 12 is "Dr/Pc" here and "Dr" there, so an entry
// added, removed or moved in one list needs the same change in the other. The fixed size of 18
// rejects a name too many when compiling, but a name too few compiles and leaves a null pointer at
// the end.
constexpr const char* kVoiceCategoryMediumName[18] = {
    "Piano", "Keys",  "Organ", "Guitar", "Bass",  "String", "Brass",  "SaxWW",   "SynLd",
    "Pads",  "SyCmp", "CPerc", "Dr/Pc",  "S.EFX", "M.EFX",  "Ethnic", "Vocoder", "No Assign"};
constexpr const char* kVoiceCategoryShortName[18] = {"Pn", "Kb", "Or", "Gt", "Bs", "St", "Br", "SW", "Ld",
                                                     "Pd", "Sc", "Cp", "Dr", "Se", "Me", "Et", "Vc", ""};

constexpr const char* kControlSourceName[12] = {"PitchBend", "ModWheel",  "AfterTch", "FootCtrl",
                                                "FootSw",    "Ribbon",    "Breath",   "Assign1",
                                                "Assign2",   "FootCtrl2", "A.Func 1", "A.Func 2"};
// Gives each source of kControlSourceName its number at the same index: index 3, "FootCtrl", has
// 15 and index 9, "FootCtrl2", has 16. The first three sources have 0. The other nine use 10 to 18
// once each but not in ascending order, so the number can't be worked out from the index and the
// two lists have to be changed together.
constexpr int kControlSourceSystemParam[12] = {0, 0, 0, 15, 11, 10, 14, 12, 13, 16, 17, 18};

// NOTE: the pairs of the insertion types are our own beyond the rows the product is known to show: type 0 of
// both tables names every parameter "--- (prm n)"; insertion type 1, the voice's insertion type 1 (its first
// eight pairs) and type 8's "FB Hi Damp" on parameter 9 are the instrument's; the other types draw their
// short names from the instrument's list of destination names.
constexpr DestinationPair kInsABType0[16] = {{nullptr, 6},  {nullptr, 7},  {nullptr, 8},  {nullptr, 9},
                                             {nullptr, 10}, {nullptr, 11}, {nullptr, 12}, {nullptr, 13},
                                             {nullptr, 14}, {nullptr, 15}, {nullptr, 16}, {nullptr, 17},
                                             {nullptr, 18}, {nullptr, 19}, {nullptr, 20}, {nullptr, 21}};
// The pairs don't follow the parameter numbers: the second is parameter 8, the third parameter 16,
// and parameter 7 comes seventh. That is why a row is searched and not indexed with param - 6: for
// parameter 10 that would give index 4, which is parameter 19, while "LPF Cutoff" stands at index
// 8. Sorting this row would change which pairs are the first eight.
constexpr DestinationPair kInsABType1[16] = {
    {nullptr, 6},  {nullptr, 8},     {nullptr, 16},      {"ER/Rev", 18},    {nullptr, 19},    {nullptr, 17},
    {nullptr, 7},  {"FB Level", 20}, {"LPF Cutoff", 10}, {"HPF Cutoff", 9}, {"Dry/Wet ", 15}, {nullptr, 11},
    {nullptr, 12}, {nullptr, 13},    {nullptr, 14},      {nullptr, 21}};
// From here to type 54 a row lists its named pairs in ascending order, then its unnamed ones. A
// parameter is unnamed when type + param leaves 1 on division by 4: here 2 + 7 = 9, so 7, 11, 15
// and 19 have no name. Type 8 has one exception. findDestination doesn't rely on this order, but
// keeping to it makes a missing number easy to spot.
constexpr DestinationPair kInsABType2[16] = {
    {"Divide Hi", 6}, {"EQ Freq", 8},    {"EQ MidGain", 9}, {"EQ5 Gain", 10},
    {"Gate Atk", 12}, {"Hi Ratio", 13},  {"HpfLvl", 14},    {"Manual", 16},
    {"Mix", 17},      {"Mod Speed", 18}, {"Pan 1", 20},     {"Presence", 21},
    {nullptr, 7},     {nullptr, 11},     {nullptr, 15},     {nullptr, 19}};
// Parameter 6 has no name here and therefore stands thirteenth, after the twelve named pairs. The
// first pair belongs to parameter 7, so the start of a row says nothing about its lowest
// parameter.
constexpr DestinationPair kInsABType3[16] = {
    {"EQ LoFreq", 7},  {"EQ2 Gain", 8},    {"FB Hi Damp", 9}, {"HPF Cutoff", 11},
    {"Horn Fast", 12}, {"LFO Speed", 13},  {"Mid Mute", 15},  {"Mod FB", 16},
    {"Noise LPF", 17}, {"Pedal Ctrl", 19}, {"Rel Time", 20},  {"Sample Frq", 21},
    {nullptr, 6},      {nullptr, 10},      {nullptr, 14},     {nullptr, 18}};
// Sixteen pairs have to cover the sixteen numbers 6 to 21, so a number entered twice pushes
// another one out, and a search for that one then returns null. A quick check after an edit is the
// sum of the numbers: here the named pairs give 156 and the unnamed 60, together 216, as in every
// complete row.
constexpr DestinationPair kInsABType4[16] = {
    {"EQ MidWidth", 6}, {"ER/Rev", 7},  {"FB Lvl 2", 8},    {"HiThr", 10},
    {"In Level", 11},   {"Lo Atk", 12}, {"Mix Level", 14},  {"Move Spd", 15},
    {"Out Level", 16},  {"R/H ", 18},   {"Rotor Slow", 19}, {"Stage", 20},
    {nullptr, 9},       {nullptr, 13},  {nullptr, 17},      {nullptr, 21}};
// "LPF Cutoff" on parameter 10 occurs in type 1 too, as a literal of its own. Whether equal
// literals share an address is left to the compiler, so names have to be compared by their
// characters, not by their pointers.
constexpr DestinationPair kInsABType5[16] = {
    {"FB Hi DampR", 6}, {"FrmOffs", 7},      {"Horn Slow", 9},  {"LPF Cutoff", 10},
    {"Low Level", 11},  {"Mod Gain", 13},    {"Noise Lvl", 14}, {"Overdrive", 15},
    {"Release", 17},    {"Sensitivity", 18}, {"Top", 19},       {"Coarse", 21},
    {nullptr, 8},       {nullptr, 12},       {nullptr, 16},     {nullptr, 20}};
constexpr DestinationPair kInsABType6[16] = {
    {"Gate Thrsh", 6}, {"L/R Depth", 8},   {"Lo Gain", 9},     {"Mid Gain", 10},
    {"NoisLvl", 12},   {"Out Lvl 1", 13},  {"Pan AEGLvl", 14}, {"Rotor Time", 16},
    {"Switch", 17},    {"Word Lngth", 18}, {"Comp Ratio", 20}, {"Delay Mix", 21},
    {nullptr, 7},      {nullptr, 11},      {nullptr, 15},      {nullptr, 19}};
constexpr DestinationPair kInsABType7[16] = {
    {"LPF Reso", 7},  {"Low Mute", 8},   {"Mid Thr", 9},     {"Noise Spd", 11},
    {"PM Depth", 12}, {"PreReso", 13},   {"Speed", 15},      {"VocoAtk", 16},
    {"Atk Time", 17}, {"Ctrl Type", 19}, {"Divide Lvl", 20}, {"Dry Send", 21},
    {nullptr, 6},     {nullptr, 10},     {nullptr, 14},      {nullptr, 18}};
// The one row with thirteen named pairs. By the rule of the other rows parameter 9 would have no
// name, as 8 + 9 = 17 leaves 1, but it is "FB Hi Damp" here; so just 13, 17 and 21 are left
// unnamed at the end.
constexpr DestinationPair kInsABType8[16] = {
    {"Lo Ratio", 6},    {"Mid Level", 7},  {"Mod Dpth R", 8}, {"FB Hi Damp", 9},
    {"Out Lvl 2", 10},  {"Pan Depth", 11}, {"Ratio", 12},     {"Threshold", 14},
    {"AM Depth", 15},   {"Bottom", 16},    {"Depth", 18},     {"Dry LPF ", 19},
    {"Dyna Thrsh", 20}, {nullptr, 13},     {nullptr, 17},     {nullptr, 21}};
// A space at the end of a name is part of it: "Reso " has one here while type 22 has "Reso", and
// "Dry/Wet" has none here while type 1 has "Dry/Wet ". A comparison with such a name fails unless
// it has the same space or both sides are trimmed first.
constexpr DestinationPair kInsABType9[16] = {
    {"Mix", 6},     {"Mod Speed", 7}, {"Pan 1", 9},  {"Presence", 10}, {"Reso ", 11},     {"VocoRel", 13},
    {"Attack", 14}, {"Comp Atk", 15}, {"Drive", 17}, {"Dry/Wet", 18},  {"EQ HiGain", 19}, {"F/R Depth", 21},
    {nullptr, 8},   {nullptr, 12},    {nullptr, 16}, {nullptr, 20}};
constexpr DestinationPair kInsABType10[16] = {
    {"Noise LPF", 6}, {"Pedal Ctrl", 8},  {"Rel Time", 9},    {"Sample Frq", 10},
    {"AM Speed", 12}, {"ClickLevel", 13}, {"Comp Thrsh", 14}, {"Dry Level", 16},
    {"EQ Freq", 17},  {"EQ MidGain", 18}, {"FB Level 1", 20}, {"Gate Atk", 21},
    {nullptr, 7},     {nullptr, 11},      {nullptr, 15},      {nullptr, 19}};
constexpr DestinationPair kInsABType11[16] = {
    {"R/H ", 7},         {"Rotor Slow", 8}, {"Stage", 9},       {"Attack ", 11},
    {"Comp OutLvl", 12}, {"Delay Lvl", 13}, {"Dry/Wet ", 15},   {"EQ LoFreq", 16},
    {"EQ2 Gain", 17},    {"Fine", 19},      {"HPF Cutoff", 20}, {"Horn Fast", 21},
    {nullptr, 6},        {nullptr, 10},     {nullptr, 14},      {nullptr, 18}};
constexpr DestinationPair kInsABType12[16] = {
    {"Release", 6},   {"Sensitivity", 7}, {"Top", 8},      {"Coarse", 10},
    {"Compress", 11}, {"Divide Lo", 12},  {"EQ Gain", 14}, {"EQ MidWidth", 15},
    {"ER/Rev", 16},   {"Gate Rel", 18},   {"HiThr", 19},   {"In Level", 20},
    {nullptr, 9},     {nullptr, 13},      {nullptr, 17},   {nullptr, 21}};
constexpr DestinationPair kInsABType13[16] = {
    {"Switch", 6},   {"Word Lngth", 7}, {"Comp Ratio", 9},  {"Delay Mix", 10},
    {"Drive R", 11}, {"EQ LoGain", 13}, {"EQ3 Gain", 14},   {"FB Hi DampR", 15},
    {"Hi Atk", 17},  {"Horn Slow", 18}, {"LPF Cutoff", 19}, {"Mid Ratio", 21},
    {nullptr, 8},    {nullptr, 12},     {nullptr, 16},      {nullptr, 20}};
constexpr DestinationPair kInsABType14[16] = {
    {"Atk Time", 6},   {"Ctrl Type", 8}, {"Divide Lvl", 9}, {"Dry Send", 10},
    {"EQ Width", 12},  {"Edge", 13},     {"FB Lvl R", 14},  {"High Level", 16},
    {"L/R Depth", 17}, {"Lo Gain", 18},  {"Mod Depth", 20}, {"NoisLvl", 21},
    {nullptr, 7},      {nullptr, 11},    {nullptr, 15},     {nullptr, 19}};
// The same name moves between parameters: "FB Level" is 12 here and 20 in type 1. A name alone
// therefore doesn't identify a parameter; it takes the type and the number together.
constexpr DestinationPair kInsABType15[16] = {
    {"Depth", 7},     {"Dry LPF ", 8}, {"Dyna Thrsh", 9}, {"EQ4 Gain", 11},
    {"FB Level", 12}, {"Gain", 13},    {"Horn Time", 15}, {"LPF Reso", 16},
    {"Low Mute", 17}, {"Mod Mix", 19}, {"Noise Spd", 20}, {"PM Depth", 21},
    {nullptr, 6},     {nullptr, 10},   {nullptr, 14},     {nullptr, 18}};
constexpr DestinationPair kInsABType16[16] = {
    {"Drive", 6},      {"Dry/Wet", 7},     {"EQ HiGain", 8},  {"F/R Depth", 10},
    {"Feedback", 11},  {"Gate Time", 12},  {"LFO Depth", 14}, {"Lo Ratio", 15},
    {"Mid Level", 16}, {"Noise Dpth", 18}, {"Out Lvl 2", 19}, {"Pan Depth", 20},
    {nullptr, 9},      {nullptr, 13},      {nullptr, 17},     {nullptr, 21}};
constexpr DestinationPair kInsABType17[16] = {
    {"EQ Freq", 6}, {"EQ MidGain", 7}, {"FB Level 1", 9}, {"Gate Atk", 10}, {"Hi Ratio", 11}, {"Level C", 13},
    {"Manual", 14}, {"Mix", 15},       {"NoiseLPFQ", 17}, {"Pan 1", 18},    {"Presence", 19}, {"Spread", 21},
    {nullptr, 8},   {nullptr, 12},     {nullptr, 16},     {nullptr, 20}};
constexpr DestinationPair kInsABType18[16] = {
    {"EQ2 Gain", 6}, {"Fine", 8},    {"HPF Cutoff", 9},  {"Horn Fast", 10}, {"Lo Thr", 12}, {"Mid Mute", 13},
    {"Mod FB", 14},  {"Output", 16}, {"Pedal Ctrl", 17}, {"Rel Time", 18},  {"Time", 20},   {"AM Speed", 21},
    {nullptr, 7},    {nullptr, 11},  {nullptr, 15},      {nullptr, 19}};
constexpr DestinationPair kInsABType19[16] = {
    {"Gate Rel", 7},    {"HiThr", 8},     {"In Level", 9}, {"Mid Atk", 11},
    {"Mix Level", 12},  {"Move Spd", 13}, {"Pan 2", 15},   {"R/H ", 16},
    {"Rotor Slow", 17}, {"Vowel", 19},    {"Attack ", 20}, {"Comp OutLvl", 21},
    {nullptr, 6},       {nullptr, 10},    {nullptr, 14},   {nullptr, 18}};
constexpr DestinationPair kInsABType20[16] = {
    {"Hi Atk", 6},       {"Horn Slow", 7},  {"LPF Cutoff", 8}, {"Mid Ratio", 10},
    {"Mod Gain", 11},    {"Noise Lvl", 12}, {"PreCutoff", 14}, {"Release", 15},
    {"Sensitivity", 16}, {"Analog", 18},    {"Coarse", 19},    {"Compress", 20},
    {nullptr, 9},        {nullptr, 13},     {nullptr, 17},     {nullptr, 21}};
constexpr DestinationPair kInsABType21[16] = {
    {"L/R Depth", 6},  {"Lo Gain", 7},     {"Mod Depth", 9},   {"NoisLvl", 10},
    {"Out Lvl 1", 11}, {"Rate", 13},       {"Rotor Time", 14}, {"Switch", 15},
    {"AttckTime", 17}, {"Comp Ratio", 18}, {"Delay Mix", 19},  {"Dyna Level", 21},
    {nullptr, 8},      {nullptr, 12},      {nullptr, 16},      {nullptr, 20}};
constexpr DestinationPair kInsABType22[16] = {
    {"Low Mute", 6},   {"Mod Mix", 8},     {"Noise Spd", 9},  {"PM Depth", 10},
    {"Reso", 12},      {"Speed", 13},      {"VocoAtk", 14},   {"Color", 16},
    {"Ctrl Type", 17}, {"Divide Lvl", 18}, {"EQ HiFreq", 20}, {"EQ Width", 21},
    {nullptr, 7},      {nullptr, 11},      {nullptr, 15},     {nullptr, 19}};
constexpr DestinationPair kInsABType23[16] = {
    {"Noise Dpth", 7}, {"Out Lvl 2", 8},   {"Pan Depth", 9}, {"RotorFast", 11},
    {"Threshold", 12}, {"AM Depth", 13},   {"Comp Rel", 15}, {"Depth", 16},
    {"Dry LPF ", 17},  {"EQ MidFreq", 19}, {"EQ4 Gain", 20}, {"FB Level", 21},
    {nullptr, 6},      {nullptr, 10},      {nullptr, 14},    {nullptr, 18}};
constexpr DestinationPair kInsABType24[16] = {
    {"NoiseLPFQ", 6}, {"Pan 1", 7},  {"Presence", 8}, {"Spread", 10},   {"VocoRel", 11},   {"Attack", 12},
    {"Damper", 14},   {"Drive", 15}, {"Dry/Wet", 16}, {"EQ1 Gain", 18}, {"F/R Depth", 19}, {"Feedback", 20},
    {nullptr, 9},     {nullptr, 13}, {nullptr, 17},   {nullptr, 21}};
constexpr DestinationPair kInsABType25[16] = {
    {"Pedal Ctrl", 6},  {"Rel Time", 7},    {"Time", 9},       {"AM Speed", 10},
    {"ClickLevel", 11}, {"Divide Hi", 13},  {"Dry Level", 14}, {"EQ Freq", 15},
    {"EQ5 Gain", 17},   {"FB Level 1", 18}, {"Gate Atk", 19},  {"HpfLvl", 21},
    {nullptr, 8},       {nullptr, 12},      {nullptr, 16},     {nullptr, 20}};
constexpr DestinationPair kInsABType26[16] = {
    {"Rotor Slow", 6}, {"Vowel", 8},       {"Attack ", 9},    {"Comp OutLvl", 10},
    {"Drive H", 12},   {"Dry/Wet ", 13},   {"EQ LoFreq", 14}, {"FB Hi Damp", 16},
    {"Fine", 17},      {"HPF Cutoff", 18}, {"LFO Speed", 20}, {"Lo Thr", 21},
    {nullptr, 7},      {nullptr, 11},      {nullptr, 15},     {nullptr, 19}};
constexpr DestinationPair kInsABType27[16] = {
    {"Analog", 7},   {"Coarse", 8},       {"Compress", 9},  {"Dry Mix Lvl", 11},
    {"EQ Gain", 12}, {"EQ MidWidth", 13}, {"FB Lvl 2", 15}, {"Gate Rel", 16},
    {"HiThr", 17},   {"Lo Atk", 19},      {"Mid Atk", 20},  {"Mix Level", 21},
    {nullptr, 6},    {nullptr, 10},       {nullptr, 14},    {nullptr, 18}};
constexpr DestinationPair kInsABType28[16] = {
    {"AttckTime", 6},  {"Comp Ratio", 7}, {"Delay Mix", 8},  {"Dyna Level", 10},
    {"EQ LoGain", 11}, {"EQ3 Gain", 12},  {"FrmOffs", 14},   {"Hi Atk", 15},
    {"Horn Slow", 16}, {"Low Level", 18}, {"Mid Ratio", 19}, {"Mod Gain", 20},
    {nullptr, 9},      {nullptr, 13},     {nullptr, 17},     {nullptr, 21}};
constexpr DestinationPair kInsABType29[16] = {
    {"Ctrl Type", 6}, {"Divide Lvl", 7},  {"EQ HiFreq", 9},   {"EQ Width", 10},
    {"Edge", 11},     {"Gate Thrsh", 13}, {"High Level", 14}, {"L/R Depth", 15},
    {"Mid Gain", 17}, {"Mod Depth", 18},  {"NoisLvl", 19},    {"Pan AEGLvl", 21},
    {nullptr, 8},     {nullptr, 12},      {nullptr, 16},      {nullptr, 20}};
constexpr DestinationPair kInsABType30[16] = {
    {"Dry LPF ", 6}, {"EQ MidFreq", 8}, {"EQ4 Gain", 9},  {"FB Level", 10},
    {"Hi Gain", 12}, {"Horn Time", 13}, {"LPF Reso", 14}, {"Mid Thr", 16},
    {"Mod Mix", 17}, {"Noise Spd", 18}, {"PreReso", 20},  {"Reso", 21},
    {nullptr, 7},    {nullptr, 11},     {nullptr, 15},    {nullptr, 19}};
constexpr DestinationPair kInsABType31[16] = {
    {"EQ1 Gain", 7},   {"F/R Depth", 8}, {"Feedback", 9},    {"High Mute", 11},
    {"LFO Depth", 12}, {"Lo Ratio", 13}, {"Mod Dpth R", 15}, {"Noise Dpth", 16},
    {"Out Lvl 2", 17}, {"Ratio", 19},    {"RotorFast", 20},  {"Threshold", 21},
    {nullptr, 6},      {nullptr, 10},    {nullptr, 14},      {nullptr, 18}};
constexpr DestinationPair kInsABType32[16] = {
    {"EQ5 Gain", 6},   {"FB Level 1", 7}, {"Gate Atk", 8}, {"HpfLvl", 10}, {"Level C", 11}, {"Manual", 12},
    {"Mod Speed", 14}, {"NoiseLPFQ", 15}, {"Pan 1", 16},   {"Reso ", 18},  {"Spread", 19},  {"VocoRel", 20},
    {nullptr, 9},      {nullptr, 13},     {nullptr, 17},   {nullptr, 21}};
// Parameter 5 or 22 is in no row of this table, and a search for it ends with null. Parameter 8 is
// in this row without a name, and a search for it returns its pair.
constexpr DestinationPair kInsABType33[16] = {
    {"Fine", 6},        {"HPF Cutoff", 7}, {"LFO Speed", 9}, {"Lo Thr", 10},
    {"Mid Mute", 11},   {"Noise LPF", 13}, {"Output", 14},   {"Pedal Ctrl", 15},
    {"Sample Frq", 17}, {"Time", 18},      {"AM Speed", 19}, {"Comp Thrsh", 21},
    {nullptr, 8},       {nullptr, 12},     {nullptr, 16},    {nullptr, 20}};
constexpr DestinationPair kInsABType34[16] = {
    {"HiThr", 6}, {"Lo Atk", 8}, {"Mid Atk", 9}, {"Mix Level", 10}, {"Out Level", 12}, {"Pan 2", 13},
    {"R/H ", 14}, {"Stage", 16}, {"Vowel", 17},  {"Attack ", 18},   {"Delay Lvl", 20}, {"Drive H", 21},
    {nullptr, 7}, {nullptr, 11}, {nullptr, 15},  {nullptr, 19}};
constexpr DestinationPair kInsABType35[16] = {
    {"Low Level", 7},  {"Mid Ratio", 8},  {"Mod Gain", 9},     {"Overdrive", 11},
    {"PreCutoff", 12}, {"Release", 13},   {"Top", 15},         {"Analog", 16},
    {"Coarse", 17},    {"Divide Lo", 19}, {"Dry Mix Lvl", 20}, {"EQ Gain", 21},
    {nullptr, 6},      {nullptr, 10},     {nullptr, 14},       {nullptr, 18}};
constexpr DestinationPair kInsABType36[16] = {
    {"Mid Gain", 6},    {"Mod Depth", 7},   {"NoisLvl", 8},     {"Pan AEGLvl", 10},
    {"Rate", 11},       {"Rotor Time", 12}, {"Word Lngth", 14}, {"AttckTime", 15},
    {"Comp Ratio", 16}, {"Drive R", 18},    {"Dyna Level", 19}, {"EQ LoGain", 20},
    {nullptr, 9},       {nullptr, 13},      {nullptr, 17},      {nullptr, 21}};
constexpr DestinationPair kInsABType37[16] = {
    {"Mod Mix", 6},   {"Noise Spd", 7},  {"PreReso", 9},   {"Reso", 10},
    {"Speed", 11},    {"Atk Time", 13},  {"Color", 14},    {"Ctrl Type", 15},
    {"Dry Send", 17}, {"EQ HiFreq", 18}, {"EQ Width", 19}, {"FB Lvl R", 21},
    {nullptr, 8},     {nullptr, 12},     {nullptr, 16},    {nullptr, 20}};
constexpr DestinationPair kInsABType38[16] = {
    {"Out Lvl 2", 6},   {"Ratio", 8},     {"RotorFast", 9}, {"Threshold", 10},
    {"Bottom", 12},     {"Comp Rel", 13}, {"Depth", 14},    {"Dyna Thrsh", 16},
    {"EQ MidFreq", 17}, {"EQ4 Gain", 18}, {"Gain", 20},     {"Hi Gain", 21},
    {nullptr, 7},       {nullptr, 11},    {nullptr, 15},    {nullptr, 19}};
constexpr DestinationPair kInsABType39[16] = {
    {"Reso ", 7},      {"Spread", 8},     {"VocoRel", 9},    {"Comp Atk", 11},
    {"Damper", 12},    {"Drive", 13},     {"EQ HiGain", 15}, {"EQ1 Gain", 16},
    {"F/R Depth", 17}, {"Gate Time", 19}, {"High Mute", 20}, {"LFO Depth", 21},
    {nullptr, 6},      {nullptr, 10},     {nullptr, 14},     {nullptr, 18}};
constexpr DestinationPair kInsABType40[16] = {
    {"Sample Frq", 6},  {"Time", 7},       {"AM Speed", 8},    {"Comp Thrsh", 10},
    {"Divide Hi", 11},  {"Dry Level", 12}, {"EQ MidGain", 14}, {"EQ5 Gain", 15},
    {"FB Level 1", 16}, {"Hi Ratio", 18},  {"HpfLvl", 19},     {"Level C", 20},
    {nullptr, 9},       {nullptr, 13},     {nullptr, 17},      {nullptr, 21}};
constexpr DestinationPair kInsABType41[16] = {
    {"Vowel", 6},      {"Attack ", 7},    {"Delay Lvl", 9},   {"Drive H", 10},
    {"Dry/Wet ", 11},  {"EQ2 Gain", 13},  {"FB Hi Damp", 14}, {"Fine", 15},
    {"Horn Fast", 17}, {"LFO Speed", 18}, {"Lo Thr", 19},     {"Mod FB", 21},
    {nullptr, 8},      {nullptr, 12},     {nullptr, 16},      {nullptr, 20}};
constexpr DestinationPair kInsABType42[16] = {
    {"Coarse", 6},  {"Divide Lo", 8}, {"Dry Mix Lvl", 9}, {"EQ Gain", 10},
    {"ER/Rev", 12}, {"FB Lvl 2", 13}, {"Gate Rel", 14},   {"In Level", 16},
    {"Lo Atk", 17}, {"Mid Atk", 18},  {"Move Spd", 20},   {"Out Level", 21},
    {nullptr, 7},   {nullptr, 11},    {nullptr, 15},      {nullptr, 19}};
constexpr DestinationPair kInsABType43[16] = {
    {"Drive R", 7},    {"Dyna Level", 8}, {"EQ LoGain", 9},   {"FB Hi DampR", 11},
    {"FrmOffs", 12},   {"Hi Atk", 13},    {"LPF Cutoff", 15}, {"Low Level", 16},
    {"Mid Ratio", 17}, {"Noise Lvl", 19}, {"Overdrive", 20},  {"PreCutoff", 21},
    {nullptr, 6},      {nullptr, 10},     {nullptr, 14},      {nullptr, 18}};
constexpr DestinationPair kInsABType44[16] = {
    {"Dry Send", 6},    {"EQ HiFreq", 7},   {"EQ Width", 8},    {"FB Lvl R", 10},
    {"Gate Thrsh", 11}, {"High Level", 12}, {"Lo Gain", 14},    {"Mid Gain", 15},
    {"Mod Depth", 16},  {"Out Lvl 1", 18},  {"Pan AEGLvl", 19}, {"Rate", 20},
    {nullptr, 9},       {nullptr, 13},      {nullptr, 17},      {nullptr, 21}};
constexpr DestinationPair kInsABType45[16] = {
    {"EQ MidFreq", 6}, {"EQ4 Gain", 7},  {"Gain", 9},     {"Hi Gain", 10},
    {"Horn Time", 11}, {"Low Mute", 13}, {"Mid Thr", 14}, {"Mod Mix", 15},
    {"PM Depth", 17},  {"PreReso", 18},  {"Reso", 19},    {"VocoAtk", 21},
    {nullptr, 8},      {nullptr, 12},    {nullptr, 16},   {nullptr, 20}};
constexpr DestinationPair kInsABType46[16] = {
    {"F/R Depth", 6},  {"Gate Time", 8},   {"High Mute", 9},   {"LFO Depth", 10},
    {"Mid Level", 12}, {"Mod Dpth R", 13}, {"Noise Dpth", 14}, {"Pan Depth", 16},
    {"Ratio", 17},     {"RotorFast", 18},  {"AM Depth", 20},   {"Bottom", 21},
    {nullptr, 7},      {nullptr, 11},      {nullptr, 15},      {nullptr, 19}};
// Both spellings can meet in one row: "Reso " on 16 ends in a space and "Attack" on 19 does not,
// whereas type 49 to its neighbours in the table shows no rule that would tell which to expect.
constexpr DestinationPair kInsABType47[16] = {
    {"Hi Ratio", 7},  {"HpfLvl", 8}, {"Level C", 9}, {"Mix", 11},    {"Mod Speed", 12}, {"NoiseLPFQ", 13},
    {"Presence", 15}, {"Reso ", 16}, {"Spread", 17}, {"Attack", 19}, {"Comp Atk", 20},  {"Damper", 21},
    {nullptr, 6},     {nullptr, 10}, {nullptr, 14},  {nullptr, 18}};
constexpr DestinationPair kInsABType48[16] = {
    {"Horn Fast", 6},  {"LFO Speed", 7},   {"Lo Thr", 8},      {"Mod FB", 10},
    {"Noise LPF", 11}, {"Output", 12},     {"Rel Time", 14},   {"Sample Frq", 15},
    {"Time", 16},      {"ClickLevel", 18}, {"Comp Thrsh", 19}, {"Divide Hi", 20},
    {nullptr, 9},      {nullptr, 13},      {nullptr, 17},      {nullptr, 21}};
constexpr DestinationPair kInsABType49[16] = {
    {"Lo Atk", 6},       {"Mid Atk", 7},     {"Move Spd", 9}, {"Out Level", 10},
    {"Pan 2", 11},       {"Rotor Slow", 13}, {"Stage", 14},   {"Vowel", 15},
    {"Comp OutLvl", 17}, {"Delay Lvl", 18},  {"Drive H", 19}, {"EQ LoFreq", 21},
    {nullptr, 8},        {nullptr, 12},      {nullptr, 16},   {nullptr, 20}};
constexpr DestinationPair kInsABType50[16] = {
    {"Mid Ratio", 6},    {"Noise Lvl", 8},    {"Overdrive", 9},    {"PreCutoff", 10},
    {"Sensitivity", 12}, {"Top", 13},         {"Analog", 14},      {"Compress", 16},
    {"Divide Lo", 17},   {"Dry Mix Lvl", 18}, {"EQ MidWidth", 20}, {"ER/Rev", 21},
    {nullptr, 7},        {nullptr, 11},       {nullptr, 15},       {nullptr, 19}};
constexpr DestinationPair kInsABType51[16] = {
    {"Out Lvl 1", 7},   {"Pan AEGLvl", 8}, {"Rate", 9},         {"Switch", 11},
    {"Word Lngth", 12}, {"AttckTime", 13}, {"Delay Mix", 15},   {"Drive R", 16},
    {"Dyna Level", 17}, {"EQ3 Gain", 19},  {"FB Hi DampR", 20}, {"FrmOffs", 21},
    {nullptr, 6},       {nullptr, 10},     {nullptr, 14},       {nullptr, 18}};
constexpr DestinationPair kInsABType52[16] = {
    {"PM Depth", 6},   {"PreReso", 7}, {"Reso", 8},        {"VocoAtk", 10},
    {"Atk Time", 11},  {"Color", 12},  {"Divide Lvl", 14}, {"Dry Send", 15},
    {"EQ HiFreq", 16}, {"Edge", 18},   {"FB Lvl R", 19},   {"Gate Thrsh", 20},
    {nullptr, 9},      {nullptr, 13},  {nullptr, 17},      {nullptr, 21}};
constexpr DestinationPair kInsABType53[16] = {
    {"Ratio", 6},     {"RotorFast", 7}, {"AM Depth", 9},    {"Bottom", 10},
    {"Comp Rel", 11}, {"Dry LPF ", 13}, {"Dyna Thrsh", 14}, {"EQ MidFreq", 15},
    {"FB Level", 17}, {"Gain", 18},     {"Hi Gain", 19},    {"LPF Reso", 21},
    {nullptr, 8},     {nullptr, 12},    {nullptr, 16},      {nullptr, 20}};
// The last type. A further one needs its own row, its place at the end of kInsABTypes and a size
// of 56 there; findDestination takes its limit from the length of the table and needs no change.
constexpr DestinationPair kInsABType54[16] = {
    {"Spread", 6},     {"Attack", 8},     {"Comp Atk", 9},  {"Damper", 10},
    {"Dry/Wet", 12},   {"EQ HiGain", 13}, {"EQ1 Gain", 14}, {"Feedback", 16},
    {"Gate Time", 17}, {"High Mute", 18}, {"Lo Ratio", 20}, {"Mid Level", 21},
    {nullptr, 7},      {nullptr, 11},     {nullptr, 15},    {nullptr, 19}};
// The position is the type: the rows don't carry their number, so two entries swapped here would
// compile and show the names of the wrong effect. A row left out shifts the later types down by
// one and leaves an empty span at index 54, for which findDestination returns null.
constexpr std::span<const DestinationPair> kInsABTypes[55] = {
    kInsABType0,  kInsABType1,  kInsABType2,  kInsABType3,  kInsABType4,  kInsABType5,  kInsABType6,
    kInsABType7,  kInsABType8,  kInsABType9,  kInsABType10, kInsABType11, kInsABType12, kInsABType13,
    kInsABType14, kInsABType15, kInsABType16, kInsABType17, kInsABType18, kInsABType19, kInsABType20,
    kInsABType21, kInsABType22, kInsABType23, kInsABType24, kInsABType25, kInsABType26, kInsABType27,
    kInsABType28, kInsABType29, kInsABType30, kInsABType31, kInsABType32, kInsABType33, kInsABType34,
    kInsABType35, kInsABType36, kInsABType37, kInsABType38, kInsABType39, kInsABType40, kInsABType41,
    kInsABType42, kInsABType43, kInsABType44, kInsABType45, kInsABType46, kInsABType47, kInsABType48,
    kInsABType49, kInsABType50, kInsABType51, kInsABType52, kInsABType53, kInsABType54};
// Here position and parameter go together: entry i is parameter i + 6, from 6 at index 0 to 37 at
// index 31. These rows are twice as long as the others, so parameter 30, say, is found here but in
// no row of kInsABTypes.
constexpr DestinationPair kInsLType0[32] = {
    {nullptr, 6},  {nullptr, 7},  {nullptr, 8},  {nullptr, 9},  {nullptr, 10}, {nullptr, 11}, {nullptr, 12},
    {nullptr, 13}, {nullptr, 14}, {nullptr, 15}, {nullptr, 16}, {nullptr, 17}, {nullptr, 18}, {nullptr, 19},
    {nullptr, 20}, {nullptr, 21}, {nullptr, 22}, {nullptr, 23}, {nullptr, 24}, {nullptr, 25}, {nullptr, 26},
    {nullptr, 27}, {nullptr, 28}, {nullptr, 29}, {nullptr, 30}, {nullptr, 31}, {nullptr, 32}, {nullptr, 33},
    {nullptr, 34}, {nullptr, 35}, {nullptr, 36}, {nullptr, 37}};
// Ten of the 32 parameters have names: 7 to 9 and 13 to 19. The others stay in the row with a null
// name, so that a search still finds them and a caller can tell a parameter without a name from
// one that doesn't exist.
constexpr DestinationPair kInsLType1[32] = {
    {nullptr, 6},      {"FrmOffs", 7},    {"VocoAtk", 8},    {"VocoRel", 9},    {nullptr, 10},
    {nullptr, 11},     {nullptr, 12},     {"HpfLvl", 13},    {"NoisLvl", 14},   {"Vowel", 15},
    {"Noise LPF", 16}, {"NoiseLPFQ", 17}, {"Out Level", 18}, {"Dry Level", 19}, {nullptr, 20},
    {nullptr, 21},     {nullptr, 22},     {nullptr, 23},     {nullptr, 24},     {nullptr, 25},
    {nullptr, 26},     {nullptr, 27},     {nullptr, 28},     {nullptr, 29},     {nullptr, 30},
    {nullptr, 31},     {nullptr, 32},     {nullptr, 33},     {nullptr, 34},     {nullptr, 35},
    {nullptr, 36},     {nullptr, 37}};
// There are two types here, against 55 in the other table, so a search for type 2 or above in this
// one returns null.
constexpr std::span<const DestinationPair> kInsLTypes[2] = {kInsLType0, kInsLType1};

constexpr const char* kDrumDestinationName[3] = {"volume", "reverb send", "chorus send"};

// Maps a code from 0 to 127 to a UTF-16 unit. Each group of 16 takes two source lines, nine
// entries and then seven, and the remark at its end is the code of its first entry in hexadecimal.
// So code 0x21 is the second entry of the group marked 20 and gives 0x00C5, and 0x7B gives 0x20AC.
// Twenty codes have a value; the rest hold 0, which a reader has to test for before using the
// result as a character.
constexpr char16_t kMarksFontTable[128] = {0,      0,      0,      0,      0,      0,      0,      0,      0,
                                           0,      0,      0,      0,      0,      0,      0, // 00
                                           0,      0,      0,      0,      0,      0,      0,      0,      0,
                                           0,      0,      0,      0,      0,      0,      0, // 10
                                           0,      0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0,
                                           0,      0,      0,      0,      0,      0,      0, // 20
                                           0,      0,      0,      0,      0,      0,      0,      0,      0,
                                           0,      0x00F6, 0x00F5, 0x00FA, 0,      0x00FB, 0x00FC, // 30
                                           0x2020, 0,      0,      0,      0,      0,      0,      0,      0,
                                           0,      0,      0,      0,      0,      0,      0, // 40
                                           0,      0,      0,      0,      0,      0,      0,      0,      0,
                                           0,      0,      0,      0x00BA, 0,      0x00E6, 0, // 50
                                           0x00BF, 0,      0,      0,      0,      0,      0,      0,      0,
                                           0,      0,      0,      0,      0,      0,      0, // 60
                                           0,      0,      0,      0,      0,      0,      0,      0,      0,
                                           0,      0,      0x20AC, 0x2039, 0x203A, 0xFB01, 0}; // 70

// Shares its index with kVoiceBankShortName: 0 to 7 are the normal presets, 8 to 11 the normal
// user banks, then come two GM banks, the two drum banks and the mixing voices. Index 13, for
// example, is "Drum GM" here and "GD" there.
constexpr const char* kVoiceBankName[17] = {
    "Normal Preset 1", "Normal Preset 2", "Normal Preset 3", "Normal Preset 4", "Normal Preset 5",
    "Normal Preset 6", "Normal Preset 7", "Normal Preset 8", "Normal User 1",   "Normal User 2",
    "Normal User 3",   "Normal User 4",   "Normal GM",       "Drum GM",         "Drum Preset",
    "Drum User",       "Mixing"};
constexpr const char* kVoiceBankShortName[17] = {"PR1", "PR2", "PR3", "PR4", "PR5", "PR6",
                                                 "PR7", "PR8", "US1", "US2", "US3", "US4",
                                                 "GM",  "GD",  "PD",  "UD",  "MV"};
constexpr const char* kArpeggioBankName[2] = {"Preset", "User"};
// The category without an assignment comes last, at index 18; in kArpeggioSubCategoryName the same
// "NoAsg" is at index 15. The two lists differ in length, so an index checked against one isn't
// valid for the other.
constexpr const char* kArpeggioCategoryName[19] = {"ApKb",  "Organ", "GtPl", "GtMG",  "Bass", "BaMG", "Strng",
                                                   "Brass", "RdPp",  "Lead", "PdMe",  "CPrc", "DrPc", "Seq",
                                                   "Chord", "Hybrd", "Cntr", "DrEnd", "NoAsg"};
constexpr const char* kArpeggioSubCategoryName[16] = {"Rock", "R&B",   "Elect", "Jazz",  "World", "Genrl",
                                                      "Comb", "Zone",  "Z.Pad", "Filtr", "Exprs", "Pan",
                                                      "Mod",  "Pbend", "Asign", "NoAsg"};
constexpr const char* kWaveBankName[2] = {"Preset", "User Wave"};
// Has 18 entries like the voice categories, but in another order: "Or" is index 5 here and index 2
// in kVoiceCategoryShortName. The entry for no category, "--", comes first here and not last, so
// an index can't be carried over from one list to the other.
constexpr const char* kWaveCategoryName[18] = {"--", "Ap", "Ep", "Kb", "Cp", "Or", "Gt", "Ba", "St",
                                               "Br", "Rd", "Pi", "Vo", "Wv", "Me", "Se", "Pc", "Dr"};

// The main and sub names are taken from VoiceCategories and not repeated here; the medium and
// short forms are this file's own lists.
const std::span<const char* const> VoiceCategoryName = VoiceCategories::kMainName;
const std::span<const char* const> VoiceSubCategoryName = VoiceCategories::kSubName;
// The spans over the arrays above are set by constant initialization, before any code runs, so the
// initializers of other static objects may already read them. The arrays live as long as the
// program, so a copy of a span stays valid too.
const std::span<const char* const> VoiceCategoryMediumName = kVoiceCategoryMediumName;
const std::span<const char* const> VoiceCategoryShortName = kVoiceCategoryShortName;
const std::span<const char* const> ControlSourceName = kControlSourceName;
const std::span<const int> ControlSourceSystemParam = kControlSourceSystemParam;
// One table serves insertion A and insertion B alike; the prefixes "InsA " and "InsB " tell the
// two apart in the text.
const std::span<const std::span<const DestinationPair>> InsABDestinationTable = kInsABTypes;
const std::span<const std::span<const DestinationPair>> InsLDestinationTable = kInsLTypes;
// Each of the three prefixes ends in a space, so a name can be appended to it directly: "InsA "
// and "FB Level" give "InsA FB Level".
const char* const DestinationInsAPrefix = "InsA ";
const char* const DestinationInsBPrefix = "InsB ";
const char* const DestinationInsLPrefix = "Voco ";
const std::span<const char* const> DrumDestinationName = kDrumDestinationName;
const std::span<const char16_t> MarksFontTable = kMarksFontTable;
const std::span<const char* const> VoiceBankName = kVoiceBankName;
const std::span<const char* const> VoiceBankShortName = kVoiceBankShortName;
const std::span<const char* const> ArpeggioBankName = kArpeggioBankName;
const std::span<const char* const> ArpeggioCategoryName = kArpeggioCategoryName;
const std::span<const char* const> ArpeggioSubCategoryName = kArpeggioSubCategoryName;
const std::span<const char* const> WaveBankName = kWaveBankName;
const std::span<const char* const> WaveCategoryName = kWaveCategoryName;

// Returns the pair for a parameter of a type, or null when the type is outside the table or its
// row lacks the parameter. A pair that is found may still have a null name, so a caller has two
// things to test: in InsABDestinationTable type 0 with parameter 9 gives a pair without a name,
// and type 0 with parameter 22 gives null. The table has to be the right one: type 1 with
// parameter 18 is "ER/Rev" there but "Out Level" in InsLDestinationTable.
const DestinationPair* findDestination(std::span<const std::span<const DestinationPair>> table, int type,
                                       int param)
{
    // The type comes from the model: one outside the table finds nothing rather than reading past it.
    if (type < 0 || static_cast<std::size_t>(type) >= table.size())
        return nullptr;
    // Goes through the row by reference, because the address of the pair is returned: a copy would
    // be gone when the function ends. The result points into the table, so it lasts as long as the
    // table's data and is not the caller's to delete.
    for (const DestinationPair& pair : table[static_cast<std::size_t>(type)])
    {
        // The first match ends the search. In the rows above each number occurs once, so their
        // order doesn't affect the result; with a number entered twice the later pair would never
        // be reached.
        if (pair.param == param)
            return &pair;
    }
    // Reached when the type is valid but its row is empty or doesn't hold the parameter.
    return nullptr;
}

} // namespace R7QTables
