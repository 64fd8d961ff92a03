#pragma once
// FILTER: a recursive filter of any order, held as a cascade of second-order sections plus one optional
// first-order section, with its coefficient designs (Butterworth, Chebyshev and inverse Chebyshev low-,
// high-, band-pass and band-stop; second-order designs with a Q; shelving, peaking and one-pole DC filters)
// and its response (magnitude in dB and phase) at a frequency. MyVuMater: the level meter of the
// modelled-effect cores, three FILTER stages and attack/release ballistics that turn samples into one level
// per block.
//
// Everything is 64-bit floating point; frequencies in hertz, gains in dB. A second-order section computes
// y = c0 x + c1 x1 + c2 x2 + c3 y1 + c4 y2 (c3, c4 are the denominator's coefficients with their signs
// changed); the first-order section y = b0 x + b1 x1 + a1 y1. A design that needs another order than the
// filter has re-sizes it and zeroes every coefficient and all state; one of the same order changes only the
// coefficients, so a running filter is re-tuned without a click. The sections live in owned arrays that only
// a change of order re-allocates; cal allocates nothing. One filter belongs to one thread.

#include <cstddef>
#include <vector>

// Raw memory of the system allocator, and its release; kept for callers that size their own buffers.
void* GetMem(std::size_t bytes);
void ReleaseMem(void* memory);

class FILTER
{
public:
    // One second-order section with zero coefficients: every input gives 0.
    FILTER();
    explicit FILTER(long order);
    virtual ~FILTER();

    // Re-sizes to n / 2 second-order sections (none below 2), all zero; the first-order fields stay.
    void setOrder(long n);
    long getOrder() const { return order; }
    // Zeroes coefficients and state of every section and the first-order section.
    void clear();
    // Zeroes the state only.
    void clearDelay();
    // Primes every state word with v, as if input and output had always been v.
    void setDelay(double v);

    double cal(double x);
    double cal(long x);
    // Through the first n / 2 sections, then the first-order section when the order is odd.
    double cal(long n, double x);
    // Magnitude at f in dB (-100 where the response is 0), and phase in radians.
    double power(double f, double fs) const;
    double phase(double f, double fs) const;

    // Peaking filters: proportional Q (setCoef is the same) and constant Q.
    void setCoef(double fc, double fs, double gain, double q);
    void setCoefPDFPQ(double fc, double fs, double gain, double q);
    void setCoefPDFCQ(double fc, double fs, double gain, double q);
    // First-order shelves in a second-order slot; the plain forms are the B variants, the forms with a
    // variant choose B for 1 and A otherwise.
    void setCoefLOWS_A(double fc, double gain, double fs);
    void setCoefLOWS_B(double fc, double gain, double fs);
    void setCoefLOWS(double fc, double gain, double fs);
    void setCoefLOWS(double fc, double gain, double fs, short variant);
    void setCoefHIGS_A(double fc, double gain, double fs);
    void setCoefHIGS_B(double fc, double gain, double fs);
    void setCoefHIGS(double fc, double gain, double fs);
    void setCoefHIGS(double fc, double gain, double fs, short variant);
    // Second-order shelves.
    void setCoefLOWS_2A(double fc, double gain, double fs);
    void setCoefLOWS_2B(double fc, double gain, double fs);
    void setCoefLOWS_2(double fc, double gain, double fs);
    void setCoefLOWS_2(double fc, double gain, double fs, short variant);
    void setCoefHIGS_2A(double fc, double gain, double fs);
    void setCoefHIGS_2B(double fc, double gain, double fs);
    void setCoefHIGS_2(double fc, double gain, double fs);
    void setCoefHIGS_2(double fc, double gain, double fs, short variant);
    // Butterworth low- and high-pass, of order 2 or n.
    void setCoefLPF(double fc, double fs);
    void setCoefHPF(double fc, double fs);
    void setCoefLPF(long n, double fc, double fs);
    void setCoefHPF(long n, double fc, double fs);
    // Chebyshev (pass-band ripple in dB) and inverse Chebyshev (stop band 96 - a / 10 dB down).
    void setCoefLPFChev(long n, double fc, double ripple, double fs);
    void setCoefHPFChev(long n, double fc, double ripple, double fs);
    void setCoefLPFIChev(long n, double fc, double a, double fs);
    void setCoefHPFIChev(long n, double fc, double a, double fs);
    // Second-order low-pass and band-pass with a Q (gain Q at fc, and gain 1 at fc).
    void setCoefLPFQfct(double fc, double q, double fs);
    void setCoefBPFQfct(double fc, double q, double fs);
    void setCoefBPF_Q(double fc, double q, double fs);
    // Band-pass and band-stop between f1 and f2 from a prototype of order n (filter order 2n).
    void setCoefBPF(long n, double f1, double f2, double fs);
    void setCoefBEF(long n, double f1, double f2, double fs);
    void setCoefBPFChev(long n, double f1, double f2, double ripple, double fs);
    void setCoefBEFChev(long n, double f1, double f2, double ripple, double fs);
    void setCoefBPFIChev(long n, double f1, double f2, double a, double fs);
    void setCoefBEFIChev(long n, double f1, double f2, double a, double fs);
    // One-pole DC filters (order 1), by cutoff or by coefficient.
    void setDcfLPF(double fc, double fs);
    void setDcfLPF(double k);
    void setDcfHPF(double fc, double fs);
    void setDcfHPF(double k);

    // Bilinear conversions of the analog section s^2 + A s + B into c0 .. c4 (five doubles), with numerator
    // zeros Z where given; and the split of one prototype section or zero into two band sections or zeros.
    static void HpfCoefToZet(double a, double b, double* c);
    static void LpfCoefToZet(double a, double b, double* c);
    static void BpfCoefToZet(double a, double b, double* c);
    static void IChevHpfCoefToZet(double a, double b, double z, double* c);
    static void IChevLpfCoefToZet(double a, double b, double z, double* c);
    static void BefCoefToZet(double a, double b, double z, double* c);
    static void BpfCoefTrans(double a, double b, double k1, double k2, double& a1, double& b1, double& a2,
                             double& b2);
    static void BuboCoefTrans(double k1, double k2, double z, double& z1, double& z2);

    // The five coefficients of section i (for tests and the response graphs).
    const double* section(long i) const { return &coef[static_cast<std::size_t>(i) * 5]; }
    long sections() const { return evenOrder / 2; }

private:
    // Re-sizes and zeroes everything when the order differs; otherwise keeps the state.
    void Prepare(long n);
    double* Section(long i) { return &coef[static_cast<std::size_t>(i) * 5]; }
    void ScaleNumerator(long i, double k);
    void Butterworth(long n, double fc, double fs, bool high);
    void Chebyshev(long n, double fc, double ripple, double fs, bool high);
    void InverseChebyshev(long n, double fc, double a, double fs, bool high);
    // type 0 Butterworth, 1 Chebyshev, 2 inverse Chebyshev.
    void Band(long n, double f1, double f2, double fs, double parameter, int type, bool stop);
    void Shelf(double c0, double c1, double c3);
    void Biquad(double n0, double n1, double n2, double d, double e1, double e2);

    std::vector<double> state;
    std::vector<double> coef;
    double x1 = 0.0;
    double y1 = 0.0;
    double b0 = 0.0;
    double b1 = 0.0;
    double a1 = 0.0;
    long evenOrder = 0;
    long oddOrder = 0;
    long order = 0;
};

class MyVuMater
{
public:
    MyVuMater();
    explicit MyVuMater(double sampleRate);
    MyVuMater(double cutoff, double sampleRate);
    virtual ~MyVuMater();
    MyVuMater(const MyVuMater&) = delete;
    MyVuMater& operator=(const MyVuMater&) = delete;

    void setSampleRate(double rate);
    void setVUcutoff(double cutoff);
    // Starts a block of n samples.
    void setSampleframes(long n);
    // One sample: the RMS path and the rectified-average path; the forms with `remaining` count the block
    // themselves and end it when remaining is 0.
    void setValue(double x);
    void setValue(double x, long remaining);
    void setValueQ(double x);
    void setValueQ(double x, long remaining);
    // The ballistics applied to x directly; true when x was above the held level.
    bool peakDCF(double x);
    void clearVu();
    void setVuDelay();

    double getLevel() const { return level; }
    double getRms() const { return rms; }

    double sampleRate = 44100.0;
    double rms = 0.0;
    double sum = 0.0;
    double cutoff = 2.0;
    long count = 0;
    long framesLeft = 0;
    long blockFrames = 0;
    FILTER* stage1 = nullptr;
    FILTER* stage2 = nullptr;
    FILTER* stage3 = nullptr;
    double level = 0.0;
    double peak = 0.0;
    double held = 0.0;
    double attack = 1.0;
    double release = 0.08;

private:
    void Build();
    void Redesign();
    void Peak(double x);
    void EndBlock(long divisor);
};
