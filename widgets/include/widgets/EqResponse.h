#pragma once

#include <cstdint>

#include "widgets/widgets_export.h"

// The magnitude response of an equaliser, for display: a curve sampled once per pixel column of a graph, in
// response units (512 per decibel) over a logarithmic frequency scale of 80 steps per decade. Each band adds
// its own curve, read from precomputed curve tables and shifted to the band's frequency and scaled to its
// gain; bands of one group are combined in parallel (summed as linear amplitudes), groups follow each other
// in series. Plain C++: nothing here uses Qt.
//
// The curve tables are computed from the analogue prototypes once, when the library is loaded (and again by
// NS_EqResponse::computeTables). Calc_EQGain and Calc_GEQGain are not reentrant (they share static scratch
// arrays): the EQ curves call them on the GUI thread only.
//
// Out-of-range input is clamped before any table is read: peaking and band-pass gains to -3200 .. 3200, shelf
// gains to -1800 .. 1800 (-3500 .. 3500 for the second-order set), Q codes to the rows their table has, curve
// variants above 1 to 1, band counts to 16; a band whose group is above 15 is left out, and a response of
// more than 571 columns (or with a span of no frequency steps) is not computed.

// The response: one value per pixel column; count at most kEqMaxColumns. The columns cover the frequency
// indices lowestIndex .. highestIndex evenly.
struct SEqResponse
{
    std::int32_t* values = nullptr;
    std::int32_t count = 0;
    std::uint16_t lowestIndex = 0;
    std::uint16_t highestIndex = 0;
};

// One band. gain in hundredths of a decibel (negative values cut); frequency a frequency index (centre,
// corner or cut-off); qCode the row of the curve tables; curveVariant 0 first-order, 1 second-order (high-
// and low-pass: resonance from the Q code; shelves: 1 the 70-row set of 0.5 to 35 dB, anything else the
// 36-row set of 0.5 to 18 dB); parallelContribution 1 adds the full linear response to its group, 0 the
// response minus 1; on 0 or bypass 1 leave the band out.
struct SEqBand
{
    std::uint8_t group = 0;
    std::uint8_t type = 0;
    std::int32_t gain = 0;
    std::uint16_t frequency = 0;
    std::uint8_t qCode = 0;
    std::uint8_t curveVariant = 0;
    std::uint8_t parallelContribution = 0;
    std::uint8_t on = 0;
    std::uint8_t bypass = 0;
};

inline constexpr int kEqMaxBands = 16;
inline constexpr int kEqMaxColumns = 571;
inline constexpr int kEqUnitsPerDecibel = 512;

// The bands. parallelMode 1: a parallel group's summed linear response is taken as a magnitude (a negative
// sum counts as positive); 0: a sum that is not positive shows as -65536.
struct SEqBands
{
    std::uint8_t count = 0;
    std::uint8_t parallelMode = 0;
    SEqBand bands[kEqMaxBands];
};

// What the EQ curves hand around: the response and the bands.
struct SEqData
{
    SEqResponse* response = nullptr;
    SEqBands* bands = nullptr;
};

// Band types: the order of the per-type functions.
enum EqBandType : std::uint8_t
{
    kEqThrough = 0,
    kEqPeaking = 1,
    kEqHighPass = 2,
    kEqLowPass = 3,
    kEqHighShelf = 4,
    kEqLowShelf = 5,
    kEqNotch = 6,
    kEqBandPass = 7
};

// The input and state of the graphic EQ: 7, 15 or 31 peaking bands at fixed frequencies, a first-order
// high-pass and low-pass and up to four notches. bandCode 7 or 15 selects that many bands, anything else 31.
struct SGeqRecord
{
    std::uint8_t bandCode = 0;
    std::uint8_t notchCount = 0;
    std::uint8_t bandBypass[31] = {};
    std::int32_t bandGain[31] = {};
    std::int16_t notchFrequency[4] = {};
    std::uint8_t notchQ[4] = {};
    std::uint8_t notchBypass[4] = {};
    std::int16_t highPassFrequency = 0;
    std::int16_t lowPassFrequency = 0;
    std::uint8_t highPassBypass = 0;
    std::uint8_t lowPassBypass = 0;
    std::uint8_t changeMarker = 0;
};

extern "C"
{

    // Zeroes the response and computes every band into it, group after group (groups are numbered from 0
    // without gaps: the first empty group ends the computation). False when a band of a computed group has a
    // type above 7 (the groups before it are in the response) or when the response cannot be computed; true
    // otherwise, also when a band's curve row does not exist (that band is left out).
    WIDGETS_EXPORT bool Calc_EQGain(SEqResponse* response, const SEqBands* bands);

    // The graphic EQ's response, kept up to date incrementally: with a state record and no reset, only the
    // bands, filters and notches whose settings differ from the state are taken out (as the state has them)
    // and put back (as the input has them); the state then holds the input. Without a state record, or with
    // reset 1, the response is zeroed and computed whole. A change of the band count recomputes everything
    // without zeroing first: pass reset 1 then. True when anything was taken out or put back, or the input's
    // change marker differs from the state's.
    WIDGETS_EXPORT bool Calc_GEQGain(SEqResponse* response, SGeqRecord* state, const SGeqRecord* input,
                                     int reset);

    // The curve tables. A row is two int16 header words and its values. Layout 0 (symmetric): the second word
    // s is the first stored index, values for s .. 240 (240 is the band's frequency, the curve mirrors around
    // it). Layout 2 (one-sided): the second word n counts the values, for indices 0 .. n - 1 (240 is the
    // corner; below 0 the value of index 0 holds, from n on the curve is 0). Layout 1: the second word s is
    // the first stored index, values for s .. 480. Index distance 80 is a decade. Filled when the library
    // loads; read only.
    //
    // peq_table[q * 32 + d]: peaking rows by Q code q (0 .. 61) and gain d + 1 dB (d 0 .. 31).
    WIDGETS_EXPORT extern const std::int16_t* const peq_table[62 * 32];
    // High-pass rows: entries 0 .. 88 the first-order row, 89 + q the second-order row of Q code q (0 .. 88).
    WIDGETS_EXPORT extern const std::int16_t* const hpf_table[178];
    // Notch rows by Q code 0 .. 112; entry 113 is null.
    WIDGETS_EXPORT extern const std::int16_t* const notch_table[114];
    // Band-pass rows (centre 1 dB, scaled by the gain) by Q code 0 .. 88; entry 89 is null.
    WIDGETS_EXPORT extern const std::int16_t* const bpf_parallel_table[90];
    // Low shelves of 0.5 x (k + 1) dB: first order (k 0 .. 35) and two first-order halves in series (k 0 ..
    // 69).
    WIDGETS_EXPORT extern const std::int16_t* const low_shelving_table[36];
    WIDGETS_EXPORT extern const std::int16_t* const low_shelving2_table[70];

} // extern "C"

namespace NS_EqResponse
{

// Computes every curve table again from the filter prototypes (as the library does when it loads). GUI
// thread, with no computation running.
WIDGETS_EXPORT void computeTables();

// The Q code of a graphic-EQ band: by band-count code (7, 15, anything else 31 bands) and the gain's size.
WIDGETS_EXPORT int Calc_QforGEQ(int bandCountCode, int gain);

// A value of a curve row at a frequency index, read as the EQ maths read it: symmetric rows mirrored around
// 240 and 0 before their first index, one-sided rows the value of index 0 below 0 and 0 from n on, layout-1
// rows 0 outside s .. 480. 0 for a null row.
WIDGETS_EXPORT int rowValue(const std::int16_t* row, int index);

} // namespace NS_EqResponse
