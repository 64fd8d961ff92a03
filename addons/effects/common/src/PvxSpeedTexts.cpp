/*
 * Builds one frequency text per speed step from a few anchors, and holds helpers that cut float
 * values to table steps or 16-bit integers. The character rows get their final size before their
 * addresses are collected, since a later resize could move them.
 */
#include "effectaddon/PvxSpeedTexts.h"

#include <cmath>
#include <cstdio>

PvxSpeedTexts::PvxSpeedTexts(std::initializer_list<PvxSpeedAnchor> anchors)
{
    const PvxSpeedAnchor* a = anchors.begin();
    const auto n = static_cast<int>(anchors.size());
    // The last anchor fixes the table size, so anchors must come in rising step order. An empty
    // list leaves the single text "0.000".
    const int last = n > 0 ? a[n - 1].step : 0;
    m_texts.resize(static_cast<std::size_t>(last + 1));
    int k = 0;
    for (int step = 0; step <= last; ++step)
    {
        while (k + 1 < n && a[k + 1].step <= step)
            ++k;
        double hz = n > 0 ? a[k].hz : 0.0;
        if (k + 1 < n && step != a[k].step)
        {
            // Geometric interpolation: halfway between 1 Hz and 4 Hz gives 2 Hz.
            const double t = static_cast<double>(step - a[k].step) / (a[k + 1].step - a[k].step);
            hz = a[k].hz * std::pow(a[k + 1].hz / a[k].hz, t);
        }
        const double thousandths = std::round(hz * 1000.0);
        char* text = m_texts[static_cast<std::size_t>(step)].data();
        // Testing the rounded value makes 9.9996 Hz appear as "10.00" rather than "10.000".
        if (thousandths < 10000.0)
            std::snprintf(text, 8, "%5.3f", thousandths / 1000.0);
        else
            std::snprintf(text, 8, "%5.2f", hz);
    }
    m_pointers.reserve(m_texts.size() + 1);
    for (const auto& text : m_texts)
        m_pointers.push_back(text.data());
    m_pointers.push_back(nullptr);
}

const char* PvxSpeedTexts::text(int step) const
{
    const int last = count() - 1;
    return m_texts[static_cast<std::size_t>(step < 0 ? 0 : (step > last ? last : step))].data();
}

int PvxStepOf(float value, int last)
{
    // The negated test also sends NaN to step 0.
    if (!(value >= 0.0f))
        return 0;
    if (value >= static_cast<float>(last))
        return last;
    return static_cast<int>(value);
}

int PvxCut16(float value)
{
    if (std::isnan(value))
        return 0;
    if (value <= -32768.0f)
        return -32768;
    if (value >= 32767.0f)
        return 32767;
    return static_cast<int>(value);
}
