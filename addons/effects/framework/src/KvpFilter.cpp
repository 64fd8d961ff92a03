/*
 * Designs and runs recursive audio filters, and builds a level meter on top of them. A FILTER is a
 * chain of second-order sections followed by an optional first-order one. The design methods
 * compute analogue-style terms from a prewarped frequency, convert them with the bilinear
 * transform and store them as coefficients; cal then runs samples through, and power and phase
 * evaluate the same coefficients. Changing a design without changing its order keeps the delays,
 * so a running filter carries on. The meter smooths its input with three such filters and works in
 * blocks, at whose end it updates its average and its held peak.
 */
#include "effectframework/KvpFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>

namespace kvpfilter_detail
{

constexpr double kPi = 3.14159265358979323846;
// This is 1 / sqrt(2), the Q at which a second-order low-pass is a Butterworth one.
constexpr double kVuQ = 0.707106781;
constexpr double kAttack = 1.0;
constexpr double kRelease = 0.08;

double Prewarp(double fc, double fs)
{
    // Bilinear prewarping: fc at a quarter of fs gives tan(pi / 4) = 1. The value grows without
    // bound towards fs / 2, so fc has to stay below that.
    return std::tan(kPi * fc / fs);
}

// The chebyshev mu of a ripple factor 1/eps: ln(1/eps + sqrt(1/eps^2 + 1)) / n.
double Mu(double inverseEps, long n)
{
    // The logarithm is asinh(inverseEps) written out.
    return std::log(inverseEps + std::sqrt(inverseEps * inverseEps + 1.0)) / static_cast<double>(n);
}

} // namespace kvpfilter_detail

void* GetMem(std::size_t bytes)
{
    // Returns null on failure, as malloc does; the block has to go back through ReleaseMem, not
    // delete.
    return std::malloc(bytes);
}

void ReleaseMem(void* memory)
{
    std::free(memory);
}

FILTER::FILTER()
{
    setOrder(2);
}

FILTER::FILTER(long n)
{
    setOrder(n);
}

FILTER::~FILTER() = default;

void FILTER::setOrder(long n)
{
    order = n;
    // Order 5 splits into an evenOrder of 4, which makes two sections, and an oddOrder of 1. Each
    // section takes five coefficients and four delays.
    evenOrder = n >= 2 ? (n / 2) * 2 : 0;
    oddOrder = n - evenOrder;
    const std::size_t count = static_cast<std::size_t>(evenOrder / 2);
    coef.assign(count * 5, 0.0);
    state.assign(count * 4, 0.0);
}

void FILTER::clear()
{
    // With all coefficients at zero the filter gives silence until a design method runs.
    std::fill(coef.begin(), coef.end(), 0.0);
    std::fill(state.begin(), state.end(), 0.0);
    x1 = y1 = b0 = b1 = a1 = 0.0;
}

void FILTER::clearDelay()
{
    // Only the signal history goes; the design stays usable.
    std::fill(state.begin(), state.end(), 0.0);
    x1 = y1 = 0.0;
}

void FILTER::setDelay(double v)
{
    // Makes the filter act as if its input and output had both been v for a long time. A design
    // with a gain of 1 at zero frequency then starts out settled at v.
    std::fill(state.begin(), state.end(), v);
    x1 = y1 = v;
}

double FILTER::cal(double x)
{
    return cal(order, x);
}

double FILTER::cal(long x)
{
    // The argument is a whole-number sample, not an order.
    return cal(static_cast<double>(x));
}

double FILTER::cal(long n, double x)
{
    // A smaller n runs only the first n / 2 sections, and a larger one is capped to those that
    // exist. The first-order part doesn't depend on n: an order 5 design called with n = 3 runs
    // one section and then the first-order part.
    long count = n / 2;
    if (count > sections())
        count = sections();
    for (long i = 0; i < count; ++i)
    {
        const double* c = &coef[static_cast<std::size_t>(i) * 5];
        double* s = &state[static_cast<std::size_t>(i) * 4];
        // The delays hold the last two inputs and then the last two outputs. The feedback terms
        // c[3] and c[4] are stored with their sign already turned, so they are added here.
        const double y = c[0] * x + c[1] * s[0] + c[2] * s[1] + c[3] * s[2] + c[4] * s[3];
        // The older value has to move before the newer one overwrites it.
        s[1] = s[0];
        s[0] = x;
        s[3] = s[2];
        s[2] = y;
        // The output of one section is the input of the next.
        x = y;
    }
    if (oddOrder == 1)
    {
        const double y = b0 * x + b1 * x1 + a1 * y1;
        x1 = x;
        y1 = y;
        x = y;
    }
    return x;
}

namespace kvpfilter_detail
{

std::complex<double> Response(const std::vector<double>& coef, long sections, long oddOrder, double b0,
                              double b1, double a1, double f, double fs)
{
    const double w = 2.0 * kPi * f / fs;
    // z1 is a delay of one sample at frequency f, a point on the unit circle.
    const std::complex<double> z1(std::cos(w), -std::sin(w));
    const std::complex<double> z2 = z1 * z1;
    std::complex<double> h(1.0, 0.0);
    for (long i = 0; i < sections; ++i)
    {
        const double* c = &coef[static_cast<std::size_t>(i) * 5];
        // The minus signs in the denominator match the turned feedback signs that cal adds.
        h *= (c[0] + c[1] * z1 + c[2] * z2) / (1.0 - c[3] * z1 - c[4] * z2);
    }
    if (oddOrder == 1)
        h *= (b0 + b1 * z1) / (1.0 - a1 * z1);
    return h;
}

} // namespace kvpfilter_detail

double FILTER::power(double f, double fs) const
{
    const double m = std::norm(kvpfilter_detail::Response(coef, sections(), oddOrder, b0, b1, a1, f, fs));
    // Written as a negated test so that a NaN lands here too, as does a true zero, whose logarithm
    // would be minus infinity.
    if (!(m > 0.0))
        return -100.0;
    // The norm is already the squared magnitude, hence 10 and not 20: 0.25 gives about -6 dB.
    return 10.0 * std::log10(m);
}

double FILTER::phase(double f, double fs) const
{
    const std::complex<double> h = kvpfilter_detail::Response(coef, sections(), oddOrder, b0, b1, a1, f, fs);
    // The angle is in radians within -pi to pi and isn't unwrapped across frequencies.
    return std::atan2(h.imag(), h.real());
}

void FILTER::Prepare(long n)
{
    // Keeping the order keeps the delays, so a parameter can move while sound is running without a
    // restart from silence.
    if (n == order)
        return;
    setOrder(n);
    // setOrder leaves the first-order terms and delays alone, so clear is needed to drop those of
    // the previous design.
    clear();
}

void FILTER::ScaleNumerator(long i, double k)
{
    double* c = Section(i);
    // Only the gain changes; the feedback terms, and with them the stability, stay as they are.
    c[0] *= k;
    c[1] *= k;
    c[2] *= k;
}

void FILTER::Biquad(double n0, double n1, double n2, double d, double e1, double e2)
{
    // Fills section 0 alone, so callers run Prepare(2) first. The divisor d is the constant term
    // of the denominator, and e1 and e2 arrive with their sign already turned.
    double* c = Section(0);
    c[0] = n0 / d;
    c[1] = n1 / d;
    c[2] = n2 / d;
    c[3] = e1 / d;
    c[4] = e2 / d;
}

void FILTER::Shelf(double c0, double c1, double c3)
{
    double* c = Section(0);
    c[0] = c0;
    c[1] = c1;
    // A first-order shelf sits in a second-order section with zeros for the outer terms. The order
    // stays 2, so changing between shelves and peaks keeps the delays.
    c[2] = 0.0;
    c[3] = c3;
    c[4] = 0.0;
}

void FILTER::setCoef(double fc, double fs, double gain, double q)
{
    // Mind the argument order: this family takes fs before gain, while the shelf methods take gain
    // before fs.
    setCoefPDFPQ(fc, fs, gain, q);
}

void FILTER::setCoefPDFPQ(double fc, double fs, double gain, double q)
{
    Prepare(2);
    const double k = kvpfilter_detail::Prewarp(fc, fs);
    // The gain enters as a magnitude, and its sign picks the branch below: both 20 and -20 dB give
    // g = 10.
    const double g = std::pow(10.0, std::fabs(gain) / 20.0);
    const double kk = k * k;
    // A boost multiplies the damping term of the numerator by g, which gives a gain of g at fc and
    // 1 far away from it. The cut swaps numerator and denominator, so it undoes a boost of the
    // same size exactly. At 0 dB both are equal and the signal passes unchanged.
    if (gain >= 0.0)
        Biquad(1 + g * k / q + kk, -2 * (1 - kk), 1 - g * k / q + kk, 1 + k / q + kk, 2 * (1 - kk),
               -(1 - k / q + kk));
    else
        Biquad(1 + k / q + kk, -2 * (1 - kk), 1 - k / q + kk, 1 + g * k / q + kk, 2 * (1 - kk),
               -(1 - g * k / q + kk));
}

void FILTER::setCoefPDFCQ(double fc, double fs, double gain, double q)
{
    Prepare(2);
    const double k = kvpfilter_detail::Prewarp(fc, fs);
    const double g = std::pow(10.0, std::fabs(gain) / 20.0);
    const double kk = k * k;
    // Here the boost leaves the numerator at k / q and divides the damping of the denominator by g
    // instead. The gain at fc is still g, but with q = 1 and g = 10 the poles act like a Q of 10.
    // The cut is again the exact inverse.
    if (gain >= 0.0)
        Biquad(1 + k / q + kk, -2 * (1 - kk), 1 - k / q + kk, 1 + k / (q * g) + kk, 2 * (1 - kk),
               -(1 - k / (q * g) + kk));
    else
        Biquad(1 + k / (q * g) + kk, -2 * (1 - kk), 1 - k / (q * g) + kk, 1 + k / q + kk, 2 * (1 - kk),
               -(1 - k / q + kk));
}

void FILTER::setCoefLOWS_A(double fc, double gain, double fs)
{
    Prepare(2);
    const double k = kvpfilter_detail::Prewarp(fc, fs);
    const double g = std::pow(10.0, std::fabs(gain) / 20.0);
    // The boost puts the pole at k and the zero at g * k, so the gain is g at zero frequency and 1
    // at the top. The cut is the inverse.
    if (gain >= 0.0)
        Shelf((1 + g * k) / (1 + k), -(1 - g * k) / (1 + k), (1 - k) / (1 + k));
    else
        Shelf((1 + k) / (1 + g * k), -(1 - k) / (1 + g * k), (1 - g * k) / (1 + g * k));
}

void FILTER::setCoefLOWS_B(double fc, double gain, double fs)
{
    Prepare(2);
    const double k = kvpfilter_detail::Prewarp(fc, fs);
    // The sign stays in g, unlike in setCoefLOWS_A, so a cut has g below 1: -20 dB gives 0.1.
    // Taking the magnitude here would turn the cut branch into a boost.
    const double g = std::pow(10.0, gain / 20.0);
    // The boost has its zero at k and its pole at k / g; the cut has its zero at g * k and its
    // pole at k.
    if (gain >= 0.0)
        Shelf(g * (1 + k) / (g + k), -g * (1 - k) / (g + k), (g - k) / (g + k));
    else
        Shelf((1 + g * k) / (1 + k), -(1 - g * k) / (1 + k), (1 - k) / (1 + k));
}

void FILTER::setCoefLOWS(double fc, double gain, double fs)
{
    setCoefLOWS_B(fc, gain, fs);
}

void FILTER::setCoefLOWS(double fc, double gain, double fs, short variant)
{
    // Variant 1 is also what the overload without a variant uses; other values select the A form.
    if (variant == 1)
        setCoefLOWS_B(fc, gain, fs);
    else
        setCoefLOWS_A(fc, gain, fs);
}

void FILTER::setCoefHIGS_A(double fc, double gain, double fs)
{
    Prepare(2);
    const double k = kvpfilter_detail::Prewarp(fc, fs);
    // g keeps the sign of the gain, so both branches reach g at the top of the band and 1 at zero
    // frequency.
    const double g = std::pow(10.0, gain / 20.0);
    if (gain >= 0.0)
        Shelf((g + k) / (1 + k), -(g - k) / (1 + k), (1 - k) / (1 + k));
    else
        Shelf(g * (1 + k) / (1 + g * k), -g * (1 - k) / (1 + g * k), (1 - g * k) / (1 + g * k));
}

void FILTER::setCoefHIGS_B(double fc, double gain, double fs)
{
    Prepare(2);
    const double k = kvpfilter_detail::Prewarp(fc, fs);
    const double g = std::pow(10.0, std::fabs(gain) / 20.0);
    // With g taken as a magnitude, the cut has to divide by g itself to end at 1 / g at the top.
    if (gain >= 0.0)
        Shelf(g * (1 + k) / (1 + g * k), -g * (1 - k) / (1 + g * k), (1 - g * k) / (1 + g * k));
    else
        Shelf((1 + g * k) / (g * (1 + k)), -(1 - g * k) / (g * (1 + k)), (1 - k) / (1 + k));
}

void FILTER::setCoefHIGS(double fc, double gain, double fs)
{
    setCoefHIGS_B(fc, gain, fs);
}

void FILTER::setCoefHIGS(double fc, double gain, double fs, short variant)
{
    if (variant == 1)
        setCoefHIGS_B(fc, gain, fs);
    else
        setCoefHIGS_A(fc, gain, fs);
}

namespace kvpfilter_detail
{

// The shelf designs unpack these fields by position, so their order has to match [g, v, r, s, kk]
// there.
struct ShelfTerms
{
    double g, v, r, s, kk;
};

ShelfTerms Terms(double fc, double gain, double fs)
{
    const double k = Prewarp(fc, fs);
    const double g = std::pow(10.0, std::fabs(gain) / 20.0);
    // r is the Butterworth damping for corner k, and s is the same for a corner moved up by
    // sqrt(g). At 12 dB g is about 4, so that corner lies at about twice k.
    return ShelfTerms{g, std::sqrt(g), std::sqrt(2.0) * k, std::sqrt(2.0 * g) * k, k * k};
}

} // namespace kvpfilter_detail

void FILTER::setCoefLOWS_2A(double fc, double gain, double fs)
{
    Prepare(2);
    const auto [g, v, r, s, kk] = kvpfilter_detail::Terms(fc, gain, fs);
    // The poles stay at k and the zeros move up to sqrt(g) * k. The ratio of the constant terms, g
    // * kk to kk, gives the gain at zero frequency.
    if (gain >= 0.0)
        Biquad(1 + s + g * kk, -2 * (1 - g * kk), 1 - s + g * kk, 1 + r + kk, 2 * (1 - kk), -(1 - r + kk));
    else
        Biquad(1 + r + kk, -2 * (1 - kk), 1 - r + kk, 1 + s + g * kk, 2 * (1 - g * kk), -(1 - s + g * kk));
}

void FILTER::setCoefLOWS_2B(double fc, double gain, double fs)
{
    Prepare(2);
    const auto [g, v, r, s, kk] = kvpfilter_detail::Terms(fc, gain, fs);
    // The mirror arrangement: the zeros stay at k and the poles move down to k / sqrt(g), so kk
    // over kk / g again gives g at zero frequency.
    if (gain >= 0.0)
        Biquad(1 + r + kk, -2 * (1 - kk), 1 - r + kk, 1 + r / v + kk / g, 2 * (1 - kk / g),
               -(1 - r / v + kk / g));
    else
        Biquad(1 + r / v + kk / g, -2 * (1 - kk / g), 1 - r / v + kk / g, 1 + r + kk, 2 * (1 - kk),
               -(1 - r + kk));
}

void FILTER::setCoefLOWS_2(double fc, double gain, double fs)
{
    setCoefLOWS_2B(fc, gain, fs);
}

void FILTER::setCoefLOWS_2(double fc, double gain, double fs, short variant)
{
    if (variant == 1)
        setCoefLOWS_2B(fc, gain, fs);
    else
        setCoefLOWS_2A(fc, gain, fs);
}

void FILTER::setCoefHIGS_2A(double fc, double gain, double fs)
{
    Prepare(2);
    const auto [g, v, r, s, kk] = kvpfilter_detail::Terms(fc, gain, fs);
    // The factor g lifts the top of the band, and the kk / g inside the numerator cancels it at
    // zero frequency, where the gain is 1.
    if (gain >= 0.0)
        Biquad(g * (1 + r / v + kk / g), -2 * g * (1 - kk / g), g * (1 - r / v + kk / g), 1 + r + kk,
               2 * (1 - kk), -(1 - r + kk));
    else
        Biquad((1 + r + kk) / g, -2 * (1 - kk) / g, (1 - r + kk) / g, 1 + r / v + kk / g, 2 * (1 - kk / g),
               -(1 - r / v + kk / g));
}

void FILTER::setCoefHIGS_2B(double fc, double gain, double fs)
{
    Prepare(2);
    const auto [g, v, r, s, kk] = kvpfilter_detail::Terms(fc, gain, fs);
    // The numerator keeps its corner at k and the poles move up to sqrt(g) * k. The gain is 1 at
    // zero frequency and g at the top.
    if (gain >= 0.0)
        Biquad(g * (1 + r + kk), -2 * g * (1 - kk), g * (1 - r + kk), 1 + s + g * kk, 2 * (1 - g * kk),
               -(1 - s + g * kk));
    else
        Biquad((1 + s + g * kk) / g, -2 * (1 - g * kk) / g, (1 - s + g * kk) / g, 1 + r + kk, 2 * (1 - kk),
               -(1 - r + kk));
}

void FILTER::setCoefHIGS_2(double fc, double gain, double fs)
{
    setCoefHIGS_2B(fc, gain, fs);
}

void FILTER::setCoefHIGS_2(double fc, double gain, double fs, short variant)
{
    if (variant == 1)
        setCoefHIGS_2B(fc, gain, fs);
    else
        setCoefHIGS_2A(fc, gain, fs);
}

void FILTER::setCoefLPF(double fc, double fs)
{
    setCoefLPF(2, fc, fs);
}

void FILTER::setCoefHPF(double fc, double fs)
{
    setCoefHPF(2, fc, fs);
}

void FILTER::setCoefLPF(long n, double fc, double fs)
{
    Butterworth(n, fc, fs, false);
}

void FILTER::setCoefHPF(long n, double fc, double fs)
{
    Butterworth(n, fc, fs, true);
}

void FILTER::Butterworth(long n, double fc, double fs, bool high)
{
    Prepare(n);
    const double k = kvpfilter_detail::Prewarp(fc, fs);
    for (long i = 0; i < n / 2; ++i)
    {
        // The cosine is negative for these m, which makes the damping positive. Order 2 gives m =
        // 3 and a = 1.414 * k; order 4 gives m = 5 and 7, with 0.765 * k and 1.848 * k.
        const long m = n + 1 + 2 * i;
        const double c =
            std::cos(static_cast<double>(m) * kvpfilter_detail::kPi / (2.0 * static_cast<double>(n)));
        const double a = -2.0 * c * k;
        const double b = k * k;
        if (high)
        {
            HpfCoefToZet(a, b, Section(i));
        }
        else
        {
            LpfCoefToZet(a, b, Section(i));
            // LpfCoefToZet leaves a gain of 1 / b at zero frequency, and this brings it back to 1.
            // The high-pass form already has a gain of 1 at the top.
            ScaleNumerator(i, k * k);
        }
    }
    // An odd order has one real pole left over, which goes into the first-order part that cal runs
    // last.
    if (n % 2 == 1)
    {
        if (high)
        {
            b0 = 1.0 / (1.0 + k);
            b1 = -1.0 / (1.0 + k);
        }
        else
        {
            b0 = b1 = k / (1.0 + k);
        }
        a1 = (1.0 - k) / (1.0 + k);
    }
}

void FILTER::setCoefLPFChev(long n, double fc, double ripple, double fs)
{
    Chebyshev(n, fc, ripple, fs, false);
}

void FILTER::setCoefHPFChev(long n, double fc, double ripple, double fs)
{
    Chebyshev(n, fc, ripple, fs, true);
}

void FILTER::Chebyshev(long n, double fc, double ripple, double fs, bool high)
{
    Prepare(n);
    // Comes before the divisions by n, and before section 0 is scaled, which doesn't exist for
    // order 0.
    if (n < 1)
        return;
    const double k = kvpfilter_detail::Prewarp(fc, fs);
    // The ripple is in dB and has to be above 0, since eps is inverted below. 1 dB gives an eps of
    // about 0.509.
    const double eps = std::sqrt(std::pow(10.0, ripple / 10.0) - 1.0);
    const double mu = kvpfilter_detail::Mu(1.0 / eps, n);
    long i = 0;
    // j takes the odd numbers, one for each pole pair: order 5 uses 1 and 3, and the real pole is
    // handled after the loop.
    for (long j = 1; j <= n - 1; j += 2, ++i)
    {
        const double theta = static_cast<double>(j) * kvpfilter_detail::kPi / (2.0 * static_cast<double>(n));
        const double sigma = std::sin(theta) * std::sinh(mu);
        const double omega = std::cos(theta) * std::cosh(mu);
        const double p = sigma * sigma + omega * omega;
        if (high)
        {
            // The high-pass uses the reciprocal of each low-pass pole, hence the division by p,
            // its squared distance from the origin.
            HpfCoefToZet(2.0 * sigma * k / p, k * k / p, Section(i));
        }
        else
        {
            const double b = p * k * k;
            LpfCoefToZet(2.0 * sigma * k, b, Section(i));
            ScaleNumerator(i, b);
        }
    }
    if (n % 2 == 1)
    {
        if (high)
        {
            const double p = k / std::sinh(mu);
            b0 = 1.0 / (1.0 + p);
            b1 = -1.0 / (1.0 + p);
            a1 = (1.0 - p) / (1.0 + p);
        }
        else
        {
            const double p = k * std::sinh(mu);
            b0 = b1 = p / (1.0 + p);
            a1 = (1.0 - p) / (1.0 + p);
        }
    }
    else
    {
        // With an even order the pass band begins at the bottom of a ripple, so the whole chain is
        // lowered once, by 1 dB for a ripple of 1 dB. Without this the peaks would rise above 1.
        ScaleNumerator(0, 1.0 / std::sqrt(1.0 + eps * eps));
    }
}

void FILTER::setCoefLPFIChev(long n, double fc, double a, double fs)
{
    InverseChebyshev(n, fc, a, fs, false);
}

void FILTER::setCoefHPFIChev(long n, double fc, double a, double fs)
{
    InverseChebyshev(n, fc, a, fs, true);
}

void FILTER::InverseChebyshev(long n, double fc, double a, double fs, bool high)
{
    Prepare(n);
    if (n < 1)
        return;
    const double k = kvpfilter_detail::Prewarp(fc, fs);
    // a counts tenths of a dB down from 96, so 200 asks for a stop band of 76 dB. It has to stay
    // below 960, or the root in the next line has nothing positive to work on.
    const double as = 96.0 - a / 10.0;
    const double mu = kvpfilter_detail::Mu(std::sqrt(std::pow(10.0, as / 10.0) - 1.0), n);
    long i = 0;
    // The loop stops short of theta = pi / 2, which an odd order would reach next and where the
    // division by c * c would fail.
    for (long j = 1; j <= n - 1; j += 2, ++i)
    {
        const double theta = static_cast<double>(j) * kvpfilter_detail::kPi / (2.0 * static_cast<double>(n));
        const double sigma = std::sin(theta) * std::sinh(mu);
        const double c = std::cos(theta);
        const double p = (std::cosh(mu) * c) * (std::cosh(mu) * c) + sigma * sigma;
        if (high)
        {
            IChevHpfCoefToZet(2.0 * sigma * k, k * k * p, k * k * c * c, Section(i));
        }
        else
        {
            // The poles are the reciprocals of the Chebyshev ones, and the third argument is the
            // squared frequency of the zeros. As c is below 1, the zeros lie above k, inside the
            // stop band.
            IChevLpfCoefToZet(2.0 * sigma * k / p, k * k / p, k * k / (c * c), Section(i));
            // Sets the gain at zero frequency to 1, since the section gives p / (c * c) there.
            ScaleNumerator(i, c * c / p);
        }
    }
    if (n % 2 == 1)
    {
        if (high)
        {
            const double p = k * std::sinh(mu);
            b0 = 1.0 / (1.0 + p);
            b1 = -1.0 / (1.0 + p);
            a1 = (1.0 - p) / (1.0 + p);
        }
        else
        {
            const double p = k / std::sinh(mu);
            b0 = b1 = p / (1.0 + p);
            a1 = (1.0 - p) / (1.0 + p);
        }
    }
}

void FILTER::setCoefLPFQfct(double fc, double q, double fs)
{
    Prepare(2);
    const double k = kvpfilter_detail::Prewarp(fc, fs);
    const double kk = k * k;
    Biquad(kk, 2 * kk, kk, 1 + k / q + kk, 2 * (1 - kk), -(1 - k / q + kk));
}

void FILTER::setCoefBPFQfct(double fc, double q, double fs)
{
    Prepare(2);
    const double k = kvpfilter_detail::Prewarp(fc, fs);
    const double kk = k * k;
    // The gain at fc equals q, so a q of 4 gives a peak of about 12 dB.
    Biquad(k, 0.0, -k, 1 + k / q + kk, 2 * (1 - kk), -(1 - k / q + kk));
}

void FILTER::setCoefBPF_Q(double fc, double q, double fs)
{
    Prepare(2);
    const double k = kvpfilter_detail::Prewarp(fc, fs);
    const double kk = k * k;
    // Dividing by q holds the gain at fc at 1 for any q.
    Biquad(k / q, 0.0, -k / q, 1 + k / q + kk, 2 * (1 - kk), -(1 - k / q + kk));
}

void FILTER::setCoefBPF(long n, double f1, double f2, double fs)
{
    Band(n, f1, f2, fs, 0.0, 0, false);
}

void FILTER::setCoefBEF(long n, double f1, double f2, double fs)
{
    Band(n, f1, f2, fs, 0.0, 0, true);
}

void FILTER::setCoefBPFChev(long n, double f1, double f2, double ripple, double fs)
{
    Band(n, f1, f2, fs, ripple, 1, false);
}

void FILTER::setCoefBEFChev(long n, double f1, double f2, double ripple, double fs)
{
    Band(n, f1, f2, fs, ripple, 1, true);
}

void FILTER::setCoefBPFIChev(long n, double f1, double f2, double a, double fs)
{
    Band(n, f1, f2, fs, a, 2, false);
}

void FILTER::setCoefBEFIChev(long n, double f1, double f2, double a, double fs)
{
    Band(n, f1, f2, fs, a, 2, true);
}

void FILTER::Band(long n, double f1, double f2, double fs, double parameter, int type, bool stop)
{
    // Turning a low-pass of order n into a band filter doubles the order. It is therefore even,
    // and the first-order part stays unused.
    Prepare(2 * n);
    if (n < 1)
        return;
    const double k1 = kvpfilter_detail::Prewarp(f1, fs);
    const double k2 = kvpfilter_detail::Prewarp(f2, fs);
    // f1 has to lie below f2: the width is a factor in the terms below and a divisor in
    // BuboCoefTrans.
    const double bw = k2 - k1;
    const double k12 = k1 * k2;
    double eps = 0.0;
    double mu = 0.0;
    // parameter means ripple in dB for type 1 and the a of the inverse design for type 2; type 0
    // doesn't use it.
    if (type == 1)
    {
        eps = std::sqrt(std::pow(10.0, parameter / 10.0) - 1.0);
        mu = kvpfilter_detail::Mu(1.0 / eps, n);
    }
    else if (type == 2)
    {
        mu = kvpfilter_detail::Mu(std::sqrt(std::pow(10.0, (96.0 - parameter / 10.0) / 10.0) - 1.0), n);
    }
    long i = 0;
    // Each pole pair of the prototype becomes two sections, so i moves on by 2. Order 3 fills
    // sections 0 and 1 here and leaves section 2 to the real pole.
    for (long j = 1; j <= n - 1; j += 2, i += 2)
    {
        const double theta = static_cast<double>(j) * kvpfilter_detail::kPi / (2.0 * static_cast<double>(n));
        double a = 0.0;
        double b = 1.0;
        double zero = 0.0;
        double gain = 1.0;
        if (type == 0)
        {
            // The Butterworth pole pairs, in the order of the low-pass design (m = n + 1 + 2i).
            const long m = n + 1 + (j - 1);
            a = -2.0 *
                std::cos(static_cast<double>(m) * kvpfilter_detail::kPi / (2.0 * static_cast<double>(n)));
            b = 1.0;
            gain = bw * bw;
        }
        else if (type == 1)
        {
            const double sigma = std::sin(theta) * std::sinh(mu);
            const double omega = std::cos(theta) * std::cosh(mu);
            const double p = sigma * sigma + omega * omega;
            a = 2.0 * sigma;
            b = p;
            gain = bw * bw * p;
        }
        else
        {
            const double sigma = std::sin(theta) * std::sinh(mu);
            const double c = std::cos(theta);
            const double p = (std::cosh(mu) * c) * (std::cosh(mu) * c) + sigma * sigma;
            a = 2.0 * sigma / p;
            b = 1.0 / p;
            zero = 1.0 / (c * c);
            gain = c * c / p;
        }
        if (stop)
        {
            // Taking reciprocals turns the low-pass prototype into a high-pass one, and the same
            // band mapping then yields a band-stop. a has to be divided before b is overwritten.
            a = a / b;
            b = 1.0 / b;
            zero = zero != 0.0 ? 1.0 / zero : 0.0;
        }
        double a1s = 0.0, b1s = 0.0, a2s = 0.0, b2s = 0.0;
        BpfCoefTrans(a, b, k1, k2, a1s, b1s, a2s, b2s);
        if (type == 2)
        {
            double z1 = 0.0, z2 = 0.0;
            BuboCoefTrans(k1, k2, zero, z1, z2);
            IChevLpfCoefToZet(a1s, b1s, z1, Section(i));
            IChevLpfCoefToZet(a2s, b2s, z2, Section(i + 1));
        }
        else if (stop)
        {
            BefCoefToZet(a1s, b1s, k12, Section(i));
            BefCoefToZet(a2s, b2s, k12, Section(i + 1));
        }
        else
        {
            BpfCoefToZet(a1s, b1s, Section(i));
            BpfCoefToZet(a2s, b2s, Section(i + 1));
        }
        // The gain for both sections goes into the first. A band-stop already has a gain of 1 far
        // away from the band and needs none.
        if (!stop)
            ScaleNumerator(i, gain);
    }
    if (type == 1 && n % 2 == 0)
        ScaleNumerator(0, 1.0 / std::sqrt(1.0 + eps * eps));
    if (n % 2 == 1)
    {
        // The real pole of the prototype: 1 for Butterworth, sinh(mu) for Chebyshev and its
        // reciprocal for the inverse kind.
        double p0 = 1.0;
        if (type == 1)
            p0 = std::sinh(mu);
        else if (type == 2)
            p0 = 1.0 / std::sinh(mu);
        if (stop)
            p0 = 1.0 / p0;
        const double d = 1.0 + bw * p0 + k12;
        // The real pole maps to one whole section, the last of the n.
        double* c = Section(n - 1);
        if (stop)
        {
            c[0] = c[2] = (1.0 + k12) / d;
            c[1] = -2.0 * (1.0 - k12) / d;
        }
        else
        {
            c[0] = bw * p0 / d;
            c[1] = 0.0;
            c[2] = -bw * p0 / d;
        }
        c[3] = 2.0 * (1.0 - k12) / d;
        c[4] = -(1.0 - bw * p0 + k12) / d;
    }
}

void FILTER::setDcfLPF(double fc, double fs)
{
    // Gives the step of a one-pole smoother: fc at a hundredth of fs gives a k of about 0.061.
    setDcfLPF(1.0 - std::exp(-2.0 * kvpfilter_detail::kPi * fc / fs));
}

void FILTER::setDcfLPF(double k)
{
    Prepare(1);
    // The output moves the fraction k of the way to the input on each sample, so the gain at zero
    // frequency is 1.
    b0 = k;
    b1 = 0.0;
    a1 = 1.0 - k;
}

void FILTER::setDcfHPF(double fc, double fs)
{
    setDcfHPF(1.0 - std::exp(-2.0 * kvpfilter_detail::kPi * fc / fs));
}

void FILTER::setDcfHPF(double k)
{
    Prepare(1);
    const double g = 1.0 - k / 2.0;
    b0 = g;
    b1 = -g;
    a1 = g;
}

void FILTER::LpfCoefToZet(double a, double b, double* c)
{
    // Bilinear transform of 1 / (s * s + a * s + b). With a = 1.414 and b = 1, d is 3.414, c[0] is
    // 0.293, c[3] is 0 and c[4] is -0.172.
    const double d = 1.0 + a + b;
    c[0] = 1.0 / d;
    c[1] = 2.0 / d;
    c[2] = 1.0 / d;
    c[3] = 2.0 * (1.0 - b) / d;
    c[4] = -(1.0 - a + b) / d;
}

void FILTER::HpfCoefToZet(double a, double b, double* c)
{
    const double d = 1.0 + a + b;
    c[0] = 1.0 / d;
    c[1] = -2.0 / d;
    c[2] = 1.0 / d;
    c[3] = 2.0 * (1.0 - b) / d;
    c[4] = -(1.0 - a + b) / d;
}

void FILTER::BpfCoefToZet(double a, double b, double* c)
{
    const double d = 1.0 + a + b;
    c[0] = 1.0 / d;
    // A numerator of s gives 1 and -1 with nothing between, so zero frequency and fs / 2 are both
    // blocked.
    c[1] = 0.0;
    c[2] = -1.0 / d;
    c[3] = 2.0 * (1.0 - b) / d;
    c[4] = -(1.0 - a + b) / d;
}

void FILTER::IChevHpfCoefToZet(double a, double b, double z, double* c)
{
    const double d = 1.0 + a + b;
    // z is the squared frequency of a zero pair on the frequency axis. With z = 0 this becomes the
    // plain high-pass form.
    c[0] = (1.0 + z) / d;
    c[1] = -2.0 * (1.0 - z) / d;
    c[2] = (1.0 + z) / d;
    c[3] = 2.0 * (1.0 - b) / d;
    c[4] = -(1.0 - a + b) / d;
}

void FILTER::BefCoefToZet(double a, double b, double z, double* c)
{
    IChevHpfCoefToZet(a, b, z, c);
}

void FILTER::IChevLpfCoefToZet(double a, double b, double z, double* c)
{
    const double d = 1.0 + a + b;
    c[0] = (z + 1.0) / d;
    c[1] = 2.0 * (z - 1.0) / d;
    c[2] = (z + 1.0) / d;
    c[3] = 2.0 * (1.0 - b) / d;
    c[4] = -(1.0 - a + b) / d;
}

void FILTER::BpfCoefTrans(double a, double b, double k1, double k2, double& a1, double& b1, double& a2,
                          double& b2)
{
    // Splits a prototype pair with terms a and b into two sections around the centre w0. The
    // results satisfy a1 + a2 = a * bw and b1 * b2 = (k1 * k2) squared, which is a quick check
    // after a change.
    const double w0 = std::sqrt(k1 * k2);
    const double bw = k2 - k1;
    const double u = (bw / w0) * a / 2.0;
    // The root needs 4 * b to be at least a * a, meaning a complex pole pair; real poles are
    // handled separately in Band.
    const double v = std::sqrt(4.0 * b - a * a) * (bw / w0) / 2.0;
    const double t = v * v + 4.0 - u * u;
    const double r = std::sqrt(std::sqrt(u * u * v * v + t * t / 4.0) + t / 2.0);
    const double w = u * v / r;
    a1 = w0 * (u + w);
    b1 = w0 * w0 * ((v + r) * (v + r) + (u + w) * (u + w)) / 4.0;
    a2 = w0 * (u - w);
    b2 = w0 * w0 * ((v - r) * (v - r) + (u - w) * (u - w)) / 4.0;
}

void FILTER::BuboCoefTrans(double k1, double k2, double z, double& z1, double& z2)
{
    // Splits a prototype zero pair in the same way, into two whose product is (k1 * k2) squared.
    // With k1 = 0.5, k2 = 2 and z = 1, s1 is 5 / 3 and s2 is 1, which gives z1 = 4 and z2 = 0.25.
    const double d = k1 * k2 / ((k2 - k1) * (k2 - k1));
    const double s1 = std::sqrt(z + 4.0 * d);
    const double s2 = std::sqrt(z);
    z1 = k1 * k2 * (s1 + s2) / (s1 - s2);
    z2 = k1 * k2 * (s1 - s2) / (s1 + s2);
}

MyVuMater::MyVuMater()
{
    Build();
}

MyVuMater::MyVuMater(double rate) : sampleRate(rate)
{
    Build();
}

MyVuMater::MyVuMater(double cut, double rate) : sampleRate(rate), cutoff(cut)
{
    Build();
}

MyVuMater::~MyVuMater()
{
    delete stage1;
    delete stage2;
    delete stage3;
}

void MyVuMater::Build()
{
    // The meter owns the three filters and deletes them in its destructor.
    stage1 = new FILTER();
    stage2 = new FILTER();
    stage3 = new FILTER();
    stage1->setDcfLPF(cutoff, sampleRate);
    stage2->setDcfLPF(cutoff, sampleRate);
    stage3->setCoefLPFQfct(cutoff, kvpfilter_detail::kVuQ, sampleRate);
}

void MyVuMater::Redesign()
{
    // The first-order design here is the bilinear one, while Build uses the exponential step. Both
    // have order 1, so the delays survive a change of rate or cutoff.
    stage1->setCoefLPF(1, cutoff, sampleRate);
    stage2->setCoefLPF(1, cutoff, sampleRate);
    stage3->setCoefLPFQfct(cutoff, kvpfilter_detail::kVuQ, sampleRate);
}

void MyVuMater::setSampleRate(double rate)
{
    sampleRate = rate;
    Redesign();
}

void MyVuMater::setVUcutoff(double cut)
{
    cutoff = cut;
    Redesign();
}

void MyVuMater::setSampleframes(long n)
{
    // Has to be called before each block fed through the one-argument calls: EndBlock reloads
    // neither the countdown nor the sum and the peak.
    blockFrames = framesLeft = n;
    sum = 0.0;
    peak = 0.0;
}

// The magnitude of every input counts: the meters are fed 0 .. 1, and a negative sample is as loud as a
// positive one.
void MyVuMater::Peak(double x)
{
    const double m = std::fabs(x);
    if (m > peak)
        peak = m;
}

// A block of no samples averages nothing.
void MyVuMater::EndBlock(long divisor)
{
    rms = divisor > 0 ? sum / static_cast<double>(divisor) : 0.0;
    attack = kvpfilter_detail::kAttack;
    release = kvpfilter_detail::kRelease;
    // A rise is taken over at once, and a fall covers 8 percent of the distance per block: from 1
    // with silent input, held goes to 0.92 and then 0.846.
    held += (peak - held) * (peak > held ? attack : release);
    level = held;
}

void MyVuMater::setValue(double x)
{
    const double m = stage1->cal(stage2->cal(x * x));
    // The average is taken over roots of the smoothed square. The test keeps a value just below
    // zero from rounding, or a NaN, out of the sum.
    sum += std::sqrt(m > 0.0 ? m : 0.0);
    Peak(x);
    if (--framesLeft == 0)
        EndBlock(blockFrames);
}

void MyVuMater::setValue(double x, long remaining)
{
    // A count of 0 means that no block is open. The first call of a block stores its remaining as
    // the divisor, and the call with remaining 0 closes the block.
    if (count == 0)
    {
        count = remaining;
        sum = 0.0;
        peak = 0.0;
    }
    const double m = stage1->cal(stage2->cal(x * x));
    sum += std::sqrt(m > 0.0 ? m : 0.0);
    Peak(x);
    if (remaining == 0)
    {
        EndBlock(count);
        count = 0;
    }
}

void MyVuMater::setValueQ(double x)
{
    // Averages the smoothed magnitude directly, without the square and root of setValue.
    sum += stage3->cal(std::fabs(x));
    Peak(x);
    if (--framesLeft == 0)
        EndBlock(blockFrames);
}

void MyVuMater::setValueQ(double x, long remaining)
{
    // count, sum and peak are shared with setValue, so a block begun with one of the two should be
    // finished with the same one.
    if (count == 0)
    {
        count = remaining;
        sum = 0.0;
        peak = 0.0;
    }
    sum += stage3->cal(std::fabs(x));
    Peak(x);
    if (remaining == 0)
    {
        EndBlock(count);
        count = 0;
    }
}

bool MyVuMater::peakDCF(double x)
{
    // Follows x sample by sample in the same held value that EndBlock moves per block. x keeps its
    // sign here, and the result tells whether it rose above the held value.
    const bool above = x > held;
    held += (x - held) * (above ? kvpfilter_detail::kAttack : kvpfilter_detail::kRelease);
    return above;
}

void MyVuMater::clearVu()
{
    // Coefficients stay, and so do the sum, peak and countdown of a block in progress.
    stage1->clearDelay();
    stage2->clearDelay();
    stage3->clearDelay();
    held = 0.0;
    level = 0.0;
}

void MyVuMater::setVuDelay()
{
    // Starts the smoothers as if a full-scale input had been running for long, so the reading
    // falls from 1 instead of climbing from 0.
    stage1->setDelay(1.0);
    stage2->setDelay(1.0);
    stage3->setDelay(1.0);
}
