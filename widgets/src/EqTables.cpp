// The curve tables of the EQ response: every row sampled from its analogue filter prototype on the frequency
// scale of 80 steps per decade. At row index k the frequency relative to the band's is w = 10^((k - 240) /
// 80); a row stores 5120 x log10 |H(w)|^2 (512 units per decibel), rounded to the nearest integer, except the
// band-pass rows (512 x log2(1 + |H|), truncated). The rows are computed once, when the library loads.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "EqTableNames.h"
#include "widgets/EqResponse.h"

namespace eq_tables
{

// Symmetric rows hold indices s .. 240; one-sided rows at most 480 values (the longest has 468); layout-1
// rows indices s .. 480.
constexpr int kHeader = 2;
constexpr int kCentre = 240;
constexpr int kSymmetricSize = kHeader + kCentre + 1;
constexpr int kOneSidedCapacity = 480;
constexpr int kOneSidedSize = kHeader + kOneSidedCapacity;
constexpr int kLayout1Size = kHeader + 2 * kCentre + 1;

constexpr std::int16_t kSymmetric = 0;
constexpr std::int16_t kFromStart = 1;
constexpr std::int16_t kOneSided = 2;

} // namespace eq_tables

// The rows, under their own names; the families the Part keeps internal are not exported.
#define EQ_PEQ_ROW(q, d) WIDGETS_EXPORT std::int16_t peq_tbl_##q##_##d[eq_tables::kSymmetricSize];
#define EQ_HPF2_ROW(r) std::int16_t hpf2_tbl_##r[eq_tables::kOneSidedSize];
#define EQ_NOTCH_ROW(r) std::int16_t notch_tbl_##r[eq_tables::kSymmetricSize];
#define EQ_BPF_ROW(r) std::int16_t bpf_parallel_tbl_##r[eq_tables::kSymmetricSize];
#define EQ_LS_ROW(r) std::int16_t low_shelving_tbl_##r[eq_tables::kOneSidedSize];
#define EQ_LS2_ROW(r) WIDGETS_EXPORT std::int16_t low_shelving2_tbl_##r[eq_tables::kOneSidedSize];
#define EQ_HS2_ROW(r) WIDGETS_EXPORT std::int16_t high_shelving2_tbl_##r[eq_tables::kLayout1Size];

#define EQ_PEQ_POINTER(q, d) peq_tbl_##q##_##d,
#define EQ_HPF1_PAIR(r) hpf1_tbl, hpf1_tbl,
#define EQ_HPF2_PAIR(r) hpf2_tbl_##r, hpf2_tbl_##r,
#define EQ_NOTCH_PAIR(r) notch_tbl_##r, notch_tbl_##r,
#define EQ_BPF_PAIR(r) bpf_parallel_tbl_##r, bpf_parallel_tbl_##r,
#define EQ_HPF2_POINTER(r) hpf2_tbl_##r,
#define EQ_NOTCH_POINTER(r) notch_tbl_##r,
#define EQ_BPF_POINTER(r) bpf_parallel_tbl_##r,
#define EQ_LS_POINTER(r) low_shelving_tbl_##r,
#define EQ_LS2_POINTER(r) low_shelving2_tbl_##r,
#define EQ_HS2_POINTER(r) high_shelving2_tbl_##r,

extern "C"
{

    EQ_PEQ_ROWS(EQ_PEQ_ROW)
    std::int16_t hpf1_tbl[eq_tables::kOneSidedSize];
    EQ_EVEN_TO_88(EQ_HPF2_ROW)
    EQ_EVEN_TO_112(EQ_NOTCH_ROW)
    EQ_EVEN_TO_88(EQ_BPF_ROW)
    EQ_TO_35(EQ_LS_ROW)
    EQ_TO_69(EQ_LS2_ROW)
    EQ_TO_69(EQ_HS2_ROW)

    // An even-numbered row serves its own code and the odd code after it; the last entry of the notch and
    // band-pass tables has no row.
    const std::int16_t* const peq_table[62 * 32] = {EQ_PEQ_ROWS(EQ_PEQ_POINTER)};
    const std::int16_t* const hpf_table[178] = {EQ_EVEN_TO_86(EQ_HPF1_PAIR) hpf1_tbl,
                                                EQ_EVEN_TO_86(EQ_HPF2_PAIR) hpf2_tbl_88};
    const std::int16_t* const notch_table[114] = {EQ_EVEN_TO_110(EQ_NOTCH_PAIR) notch_tbl_112, nullptr};
    const std::int16_t* const bpf_parallel_table[90] = {EQ_EVEN_TO_86(EQ_BPF_PAIR) bpf_parallel_tbl_88,
                                                        nullptr};
    const std::int16_t* const low_shelving_table[36] = {EQ_TO_35(EQ_LS_POINTER)};
    const std::int16_t* const low_shelving2_table[70] = {EQ_TO_69(EQ_LS2_POINTER)};

} // extern "C"

namespace eq_tables
{

// The rows to fill, by row number within their family.
std::int16_t* const kPeqRows[62 * 32] = {EQ_PEQ_ROWS(EQ_PEQ_POINTER)};
std::int16_t* const kHpf2Rows[45] = {EQ_EVEN_TO_88(EQ_HPF2_POINTER)};
std::int16_t* const kNotchRows[57] = {EQ_EVEN_TO_112(EQ_NOTCH_POINTER)};
std::int16_t* const kBandPassRows[45] = {EQ_EVEN_TO_88(EQ_BPF_POINTER)};
std::int16_t* const kShelfRows[36] = {EQ_TO_35(EQ_LS_POINTER)};
std::int16_t* const kShelf2Rows[70] = {EQ_TO_69(EQ_LS2_POINTER)};
std::int16_t* const kHighShelf2Rows[70] = {EQ_TO_69(EQ_HS2_POINTER)};

// Q values of the peaking rows, by Q code 0 .. 61.
constexpr double kPeakingQ[62] = {0.1,  0.11, 0.12, 0.14, 0.16, 0.18, 0.2, 0.22, 0.25, 0.28, 0.32, 0.35, 0.4,
                                  0.45, 0.5,  0.56, 0.63, 0.7,  0.8,  0.9, 1.0,  1.1,  1.2,  1.4,  1.6,  1.8,
                                  2.0,  2.2,  2.5,  2.8,  3.2,  3.5,  4.0, 4.5,  5.0,  5.6,  6.3,  7.0,  8.0,
                                  9.0,  10,   11,   12,   13,   14,   15,  16,   17,   18,   19,   20,   21,
                                  22,   23,   24,   25,   26,   27,   28,  29,   30,   31};

// Q values of the second-order high-pass, notch and band-pass rows, by j = row number / 2 (0 .. 56): twenty
// values from 0.1, then the same times 10 and times 100.
constexpr double kFilterQBase[20] = {0.1,  0.11, 0.125, 0.14, 0.16, 0.18, 0.2,  0.22, 0.25, 0.28,
                                     0.32, 0.35, 0.4,   0.45, 0.5,  0.56, 0.63, 0.7,  0.8,  0.9};

double filterQ(int j)
{
    return kFilterQBase[j % 20] * (j < 20 ? 1.0 : j < 40 ? 10.0 : 100.0);
}

// w and w^2 at every index 0 .. 480 (and beyond, for the one-sided rows' ends).
struct Scale
{
    double w[kOneSidedCapacity + 1];
};

const Scale& scale()
{
    static const Scale made = []
    {
        Scale s{};
        for (int k = 0; k <= kOneSidedCapacity; ++k)
            s.w[k] = std::pow(10.0, (k - kCentre) / 80.0);
        return s;
    }();
    return made;
}

std::int16_t toUnits(double magnitudeSquared)
{
    if (!(magnitudeSquared > 0.0))
        return INT16_MIN;
    const double units = std::round(5120.0 * std::log10(magnitudeSquared));
    return static_cast<std::int16_t>(std::clamp(units, -32768.0, 32767.0));
}

using Magnitude = std::function<double(double w)>;

// A symmetric row from its first index whose value the start rule accepts (index 0 at the latest) to 240.
void fillSymmetric(std::int16_t* row, const std::function<std::int16_t(int)>& value,
                   const std::function<bool(int)>& starts)
{
    int first = 0;
    while (first < kCentre && !starts(first))
        ++first;
    row[0] = kSymmetric;
    row[1] = static_cast<std::int16_t>(first);
    for (int k = first; k <= kCentre; ++k)
        row[kHeader + k - first] = value(k);
}

// A one-sided row: indices from 0, ending before the first index above 240 whose value rounds to 0.
void fillOneSided(std::int16_t* row, const Magnitude& magnitude)
{
    const Scale& s = scale();
    int n = 0;
    for (; n < kOneSidedCapacity; ++n)
    {
        const std::int16_t v = toUnits(magnitude(s.w[n]));
        if (n > kCentre && v == 0)
            break;
        row[kHeader + n] = v;
    }
    row[0] = kOneSided;
    row[1] = static_cast<std::int16_t>(n);
}

void computePeaking()
{
    const Scale& s = scale();
    for (int q = 0; q < 62; ++q)
    {
        const double Q = kPeakingQ[q];
        for (int d = 0; d < 32; ++d)
        {
            const double K = std::pow(10.0, (d + 1) / 20.0);
            auto value = [&](int k)
            {
                const double w = s.w[k];
                const double a = (1.0 - w * w) * (1.0 - w * w);
                return toUnits((a + (w * K / Q) * (w * K / Q)) / (a + (w / Q) * (w / Q)));
            };
            // A boost rises steadily towards its centre: the first index of at least 1 is found by halving.
            int low = 0;
            int high = kCentre;
            while (low < high)
            {
                const int middle = (low + high) / 2;
                if (value(middle) >= 1)
                    high = middle;
                else
                    low = middle + 1;
            }
            std::int16_t* row = kPeqRows[q * 32 + d];
            row[0] = kSymmetric;
            row[1] = static_cast<std::int16_t>(low);
            for (int k = low; k <= kCentre; ++k)
                row[kHeader + k - low] = value(k);
        }
    }
}

void computeHighPass()
{
    fillOneSided(hpf1_tbl, [](double w) { return w * w / (1.0 + w * w); });
    for (int j = 0; j < 45; ++j)
    {
        const double Q = filterQ(j);
        fillOneSided(kHpf2Rows[j],
                     [Q](double w)
                     {
                         const double a = (1.0 - w * w) * (1.0 - w * w);
                         return w * w * w * w / (a + (w / Q) * (w / Q));
                     });
    }
}

void computeNotches()
{
    const Scale& s = scale();
    for (int j = 0; j < 57; ++j)
    {
        const double Q = filterQ(j);
        std::int16_t values[kCentre + 1];
        for (int k = 0; k <= kCentre; ++k)
        {
            const double w = s.w[k];
            const double a = (1.0 - w * w) * (1.0 - w * w);
            values[k] = k == kCentre ? INT16_MIN : toUnits(a / (a + (w / Q) * (w / Q)));
        }
        std::int16_t* row = kNotchRows[j];
        fillSymmetric(
            row, [&values](int k) { return values[k]; }, [&values](int k) { return values[k] <= -2; });
        // The row's edge is softened to -1, so the notch does not start with a step.
        row[kHeader] = -1;
    }
}

void computeBandPasses()
{
    const Scale& s = scale();
    for (int j = 0; j < 45; ++j)
    {
        const double Q = filterQ(j);
        double exact[kCentre + 1];
        for (int k = 0; k <= kCentre; ++k)
        {
            const double w = s.w[k];
            const double a = (1.0 - w * w) * (1.0 - w * w);
            const double h2 = (w / Q) * (w / Q) / (a + (w / Q) * (w / Q));
            exact[k] = 512.0 * std::log2(1.0 + std::sqrt(h2));
        }
        // A row starts where the curve has risen a little above one unit.
        fillSymmetric(
            kBandPassRows[j], [&exact](int k) { return static_cast<std::int16_t>(exact[k]); },
            [&exact](int k) { return exact[k] >= 1.025; });
    }
}

void computeShelves()
{
    for (int k = 0; k < 70; ++k)
    {
        const double G = std::pow(10.0, 0.5 * (k + 1) / 20.0);
        if (k < 36)
            fillOneSided(kShelfRows[k], [G](double w) { return (w * w + G * G) / (w * w + 1.0); });
        fillOneSided(kShelf2Rows[k],
                     [G](double w)
                     {
                         const double half = (w * w + G) / (w * w + 1.0);
                         return half * half;
                     });
        // The high shelf is the low shelf read backwards from 480.
        const std::int16_t* low = kShelf2Rows[k];
        std::int16_t* high = kHighShelf2Rows[k];
        int first = 0;
        while (first < 2 * kCentre && NS_EqResponse::rowValue(low, 2 * kCentre - first) == 0)
            ++first;
        high[0] = kFromStart;
        high[1] = static_cast<std::int16_t>(first);
        for (int i = first; i <= 2 * kCentre; ++i)
            high[kHeader + i - first] =
                static_cast<std::int16_t>(NS_EqResponse::rowValue(low, 2 * kCentre - i));
    }
}

// Fills the tables when the library loads.
struct LoadTimeFill
{
    LoadTimeFill() { NS_EqResponse::computeTables(); }
};

const LoadTimeFill kFillAtLoad;

} // namespace eq_tables

namespace NS_EqResponse
{

void computeTables()
{
    eq_tables::computePeaking();
    eq_tables::computeHighPass();
    eq_tables::computeNotches();
    eq_tables::computeBandPasses();
    eq_tables::computeShelves();
}

int rowValue(const std::int16_t* row, int index)
{
    using namespace eq_tables;
    if (!row)
        return 0;
    switch (row[0])
    {
    case kSymmetric:
    {
        const int k = index > kCentre ? 2 * kCentre - index : index;
        return k < row[1] ? 0 : row[kHeader + k - row[1]];
    }
    case kOneSided:
        if (index < 0)
            index = 0;
        return index < row[1] ? row[kHeader + index] : 0;
    case kFromStart:
        return index < row[1] || index > 2 * kCentre ? 0 : row[kHeader + index - row[1]];
    default:
        return 0;
    }
}

} // namespace NS_EqResponse
