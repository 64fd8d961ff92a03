#pragma once
// Small arithmetic shared by the framework's sources: truncation that never overflows and the clamps and item
// indexes of normalized values.

#include <climits>

namespace kvp_math
{

// v truncated toward zero; a NaN gives 0 and a value beyond the range of long its nearest end.
inline long Trunc(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.2e18)
        return LONG_MAX;
    if (v <= -9.2e18)
        return LONG_MIN;
    return static_cast<long>(v);
}

// v held to 0.0 .. 1.0; a NaN passes unchanged.
inline float Clamp01(float v)
{
    if (v < 0.0f)
        return 0.0f;
    if (v > 1.0f)
        return 1.0f;
    return v;
}

// The item that a normalized value falls in, for items of the given normalized width: the truncation of
// value / resolution, raised to 0 and lowered to the last item, trunc(1 / resolution + 0.5 - 1).
inline long ItemIndex(float value, float resolution)
{
    long k = Trunc(value / resolution);
    if (k < 0)
        k = 0;
    const long last = Trunc(1.0f / resolution + 0.5 - 1.0);
    if (k > last)
        k = last;
    return k;
}

// The normalized centre of item n, (n + 0.5) x resolution, held to 0.0 .. 1.0.
inline float ItemCentre(double n, float resolution)
{
    return Clamp01(static_cast<float>((n + 0.5) * resolution));
}

} // namespace kvp_math
