/*
 * Maps an editor server's whole-number values onto a host parameter between 0 and 1, and turns
 * them into text and back. The constructor reads the range from the server and caches one text per
 * value, so toString needs no call to the server later. m_lock guards the editor value and the
 * normalized value, which are stored apart: setting one through its setter leaves the other as it
 * was. The two free parsers return 0 on success, which is also what fromString expects of
 * m_parser.
 */
#include "vstplugin/EditorParameter.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "vstapi/EditorConnect.h"

using Steinberg::int32;
using Steinberg::String128;
using Steinberg::TChar;
using Steinberg::utf16ToUtf8;
using Steinberg::utf8ToUtf16;
using Steinberg::Vst::Parameter;
using Steinberg::Vst::ParamID;
using Steinberg::Vst::ParamValue;
using Steinberg::Vst::UnitID;

namespace editor_parameter
{

// Null becomes an empty string, which both parsers below refuse. The cut at 255 counts UTF-8
// bytes, not characters.
std::string eightBit(const TChar* text)
{
    std::string converted = text ? utf16ToUtf8(text) : std::string();
    if (converted.size() > 255)
        converted.resize(255);
    return converted;
}

// strtol in base 10, held within the 32-bit range so that a huge number stays out of every range.
std::int32_t decimal(const char* text)
{
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<std::int32_t>(value);
}

// Every character's code, as a signed byte, above `limit`.
bool allAbove(const std::string& text, std::size_t from, signed char limit)
{
    for (std::size_t i = from; i < text.size(); ++i)
        if (static_cast<signed char>(text[i]) <= limit)
            return false;
    return true;
}

} // namespace editor_parameter
using editor_parameter::allAbove;
using editor_parameter::decimal;
using editor_parameter::eightBit;

EditorParameter::EditorParameter(VstIEditorConnect* server, int32 flags, ParamID id, UnitID unitId,
                                 int32 stepCount, const char* title)
    : m_server(server)
{
    m_info.id = id;
    utf8ToUtf16(title ? title : "", m_info.title, 128);
    m_info.units[0] = 0;
    m_info.shortTitle[0] = 0;
    m_info.stepCount = stepCount;
    m_info.unitId = unitId;
    m_info.flags = flags;
    if (m_server)
    {
        m_maximum = m_server->getParamMax(id);
        m_minimum = m_server->getParamMin(id);
    }
    // Has to follow the reading of the range, because the conversion divides by maximum minus
    // minimum.
    updateParemeterInfo();
    if (m_server && m_maximum > m_minimum)
    {
        // One text per value, both ends included: a range of 0 to 127 gives 128 entries, and value
        // v lies at index v - m_minimum. The count is taken in 64 bits because the distance
        // between two 32-bit values may not fit in 32.
        m_texts.resize(std::size_t(std::int64_t(m_maximum) - m_minimum + 1));
        // The end is tested inside the loop, before the increment, so that a maximum of INT_MAX
        // does not overflow the counter.
        for (std::int32_t value = m_minimum;; ++value)
        {
            m_server->getDisplayStringForValue(id, value, m_texts[std::size_t(value - m_minimum)]);
            if (value == m_maximum)
                break;
        }
    }
}

void EditorParameter::updateParemeterInfo()
{
    // The server is asked first: no lock is held while it runs.
    const std::int32_t value = m_server ? m_server->getVSTValue(m_info.id) : 0;
    const double normalizedValue = convertToVSTParameter(value);
    std::lock_guard lock(m_lock);
    m_editorValue = value;
    m_info.defaultNormalizedValue = normalizedValue;
    // The base's method is named explicitly: this class's own setNormalized takes m_lock, which is
    // already held here.
    Parameter::setNormalized(normalizedValue);
}

// In a range of 0 to 127 the value 64 gives 64 / 127, about 0.504. A range of a single value gives
// 0 instead of a division by zero. The subtraction is done in double, where a wide range cannot
// overflow.
double EditorParameter::convertToVSTParameter(std::int32_t editorValue) const
{
    if (m_maximum == m_minimum)
        return 0;
    return (double(editorValue) - m_minimum) / (double(m_maximum) - m_minimum);
}

std::int32_t EditorParameter::editorValueOf(double normalizedValue) const
{
    const double value = m_minimum + (double(m_maximum) - m_minimum) * normalizedValue + 0.5;
    // Converting a double that lies outside the 32-bit range to an integer is undefined, so both
    // ends are caught before the cast.
    if (value >= INT_MAX)
        return INT_MAX;
    if (value <= INT_MIN)
        return INT_MIN;
    return static_cast<std::int32_t>(value);
}

std::int32_t EditorParameter::getEditorParameter() const
{
    std::lock_guard lock(m_lock);
    return m_editorValue;
}

void EditorParameter::setEditorParameter(std::int32_t value)
{
    std::lock_guard lock(m_lock);
    m_editorValue = value;
}

bool EditorParameter::exchangeEditorParameter(std::int32_t value)
{
    // Comparison and store happen under one lock, so of two threads bringing the same new value
    // only one gets true.
    std::lock_guard lock(m_lock);
    if (m_editorValue == value)
        return false;
    m_editorValue = value;
    return true;
}

bool EditorParameter::setNormalized(ParamValue value)
{
    std::lock_guard lock(m_lock);
    return Parameter::setNormalized(value);
}

ParamValue EditorParameter::normalized() const
{
    std::lock_guard lock(m_lock);
    return getNormalized();
}

void EditorParameter::toString(ParamValue normalizedValue, String128 string) const
{
    if (!string)
        return;
    if (!m_showsTexts)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.4f", normalizedValue);
        utf8ToUtf16(text, string, 128);
        return;
    }
    // With a range of 1 to 128, normalized 0 gives value 1 and index 0, and normalized 1 gives
    // value 128 and index 127. A value without a cached text shows as an empty string.
    const std::int64_t index = std::int64_t(editorValueOf(normalizedValue)) - m_minimum;
    const char* text =
        index >= 0 && index < std::int64_t(m_texts.size()) ? m_texts[std::size_t(index)].c_str() : "";
    utf8ToUtf16(text, string, 128);
}

bool EditorParameter::fromString(const TChar* string, ParamValue& normalizedValue) const
{
    if (!m_parser)
        return false;
    std::int32_t parsed = 0;
    if (m_parser(string, parsed) != 0)
        return false;
    // The offset shifts the number as typed to the editor's value: with an offset of 64 and a
    // range of 0 to 127, a parsed -5 becomes 59 and is returned as 59 / 127. The sum is 64-bit
    // because the parser may deliver INT_MAX. On failure normalizedValue stays untouched.
    const std::int64_t value = std::int64_t(parsed) + m_textOffset;
    if (value < m_minimum || value > m_maximum)
        return false;
    normalizedValue = convertToVSTParameter(static_cast<std::int32_t>(value));
    return true;
}

int parsePlusMinusValue(const TChar* text, std::int32_t& value)
{
    const std::string s = eightBit(text);
    if (s.empty())
        return 1;
    const std::size_t first = s[0] == '+' || s[0] == '-' ? 1 : 0;
    // Codes below '0' are refused, among them the space, the point and a second sign. Non-ASCII
    // characters fail too, since their UTF-8 bytes are negative as signed bytes.
    if (!allAbove(s, first, '0' - 1))
        return 1;
    value = decimal(s.c_str());
    return 0;
}

int parseLRPanValue(const TChar* text, std::int32_t& value)
{
    const std::string s = eightBit(text);
    if (s.empty())
        return 1;
    if (s == "C" || s == "c")
    {
        value = 0;
        return 0;
    }
    if (s.size() < 2)
        return 1;
    const bool left = s[0] == 'L' || s[0] == 'l';
    const bool right = s[0] == 'R' || s[0] == 'r';
    if ((!left && !right) || !allAbove(s, 1, '/'))
        return 1;
    const std::int32_t n = decimal(s.c_str() + 1);
    // The centre is written as "C", so "L0" and "R0" are refused, as is text with no digit after
    // the letter, for which strtol gives 0.
    if (n == 0)
        return 1;
    // "L64" gives -64 and "R64" gives 64. No minus sign gets past the check above, so n is
    // positive and its negation cannot overflow.
    value = left ? -n : n;
    return 0;
}
