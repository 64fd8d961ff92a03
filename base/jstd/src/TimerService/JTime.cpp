/*
 * Holds an unsigned 32-bit time value together with its unit and does arithmetic that stops at the
 * limits of the type instead of wrapping. Sums and differences go through two shared helpers,
 * which report to JDebug when they saturate. Operators on two JTime objects first compare the
 * units and refuse to combine or order different ones. getElapse() is the exception to saturation,
 * because it relies on wrapping.
 */
#include "jstd/JTime.h"

#include <cstdint>
#include <limits>
#include <ostream>

#include "jstd/JDebug.h"

namespace JSTD
{

namespace j_time
{

constexpr unsigned int kMax = std::numeric_limits<unsigned int>::max();

// Keeps the low 32 bits where pointers are wider, to match the unsigned int that %X expects.
unsigned int address(const void* object)
{
    return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(object));
}

// Saturating sum; reports when it saturates.
unsigned int saturatedSum(unsigned int a, unsigned int b, const void* object)
{
    // Comparing with the room left avoids a sum that wraps: for a = 4294967290 and b = 10 the room
    // is 5, so the result is kMax.
    if (b > kMax - a)
    {
        if (object)
            JDebug::dumpError("[JTime] Overflow : adr=%X\n", address(object));
        else
            JDebug::dumpError("[JTime] Overflow\n");
        return kMax;
    }
    return a + b;
}

// Saturating difference; reports when it saturates.
unsigned int saturatedDifference(unsigned int a, unsigned int b, const void* object)
{
    if (b > a)
    {
        if (object)
            JDebug::dumpError("[JTime] Underflow : adr=%X\n", address(object));
        else
            JDebug::dumpError("[JTime] Underflow\n");
        return 0;
    }
    return a - b;
}

const char* unitText(JTIME_UNIT unit)
{
    switch (unit)
    {
    case JTIME_UNIT_COUNT:
        return "time(s)";
    case JTIME_UNIT_USEC:
        return "us";
    case JTIME_UNIT_MSEC:
        return "ms";
    case JTIME_UNIT_SEC:
        return "sec";
    case JTIME_UNIT_MIN:
        return "min";
    case JTIME_UNIT_HOUR:
        return "hour";
    }
    // Reached for a value outside the listed units; getString() then reports it and returns the
    // number alone.
    return nullptr;
}

} // namespace j_time
using j_time::address;
using j_time::kMax;
using j_time::saturatedDifference;
using j_time::saturatedSum;
using j_time::unitText;

JTime::JTime(unsigned int time, JTIME_UNIT unit) : m_time(time), m_unit(unit) {}

JTime::~JTime() = default;

JTime& JTime::setTime(unsigned int time)
{
    m_time = time;
    return *this;
}

JTime& JTime::setTime(const JTime& time)
{
    // Takes only the number; m_unit stays as it is, unlike in the assignment from a JTime.
    m_time = time.m_time;
    return *this;
}

JTime& JTime::operator=(unsigned int time)
{
    m_time = time;
    return *this;
}

JTime& JTime::operator=(const JTime& time)
{
    m_time = time.m_time;
    m_unit = time.m_unit;
    return *this;
}

int JTime::add(unsigned int n)
{
    // Worked out before m_time changes, since a result of kMax does not show whether the limit was
    // passed or just met.
    const bool saturates = n > kMax - m_time;
    m_time = saturatedSum(m_time, n, this);
    return saturates ? 1 : 0;
}

int JTime::sub(unsigned int n)
{
    const bool saturates = n > m_time;
    m_time = saturatedDifference(m_time, n, this);
    return saturates ? 1 : 0;
}

unsigned int JTime::getElapse(unsigned int now) const
{
    // Unsigned subtraction gives the right distance across one wrap of the clock: m_time
    // 4294967290 and now 5 give 11.
    return now - m_time;
}

std::string JTime::getString() const
{
    std::string text = std::to_string(m_time);
    if (const char* unit = unitText(m_unit))
        text += unit;
    else
        JDebug::dumpError("[JTime] Unknown unit : adr=%X\n", address(this));
    return text;
}

JTime JTime::operator+(unsigned int n) const
{
    return JTime(saturatedSum(m_time, n, this), JTIME_UNIT_MSEC);
}

JTime JTime::operator-(unsigned int n) const
{
    return JTime(saturatedDifference(m_time, n, this), JTIME_UNIT_MSEC);
}

JTime JTime::operator+(const JTime& time) const
{
    if (m_unit != time.m_unit)
    {
        // No sum is made from mixed units: the left operand comes back unchanged, with its own
        // unit.
        JDebug::dumpError("[JTime] Different unit : adr=%X\n", address(this));
        return *this;
    }
    return JTime(saturatedSum(m_time, time.m_time, this), JTIME_UNIT_MSEC);
}

JTime JTime::operator-(const JTime& time) const
{
    if (m_unit != time.m_unit)
    {
        JDebug::dumpError("[JTime] Different unit : adr=%X\n", address(this));
        return *this;
    }
    return JTime(saturatedDifference(m_time, time.m_time, this), JTIME_UNIT_MSEC);
}

bool JTime::operator<(const JTime& time) const
{
    // Mixed units give false here and in operator>, so two false answers do not prove that the
    // values are equal.
    if (m_unit != time.m_unit)
    {
        JDebug::dumpError("[JTime] Different unit : adr=%X\n", address(this));
        return false;
    }
    return m_time < time.m_time;
}

bool JTime::operator>(const JTime& time) const
{
    if (m_unit != time.m_unit)
    {
        JDebug::dumpError("[JTime] Different unit : adr=%X\n", address(this));
        return false;
    }
    return m_time > time.m_time;
}

bool JTime::operator==(const JTime& time) const
{
    // Different units simply compare unequal, without a report.
    return m_unit == time.m_unit && m_time == time.m_time;
}

int JTime::dump() const
{
    return 0;
}

JTime operator+(unsigned int n, const JTime& time)
{
    // The left operand is a plain number, so there is no JTime address to put in a report.
    return JTime(saturatedSum(n, time.getTime(), nullptr), JTIME_UNIT_MSEC);
}

JTime operator-(unsigned int n, const JTime& time)
{
    return JTime(saturatedDifference(n, time.getTime(), nullptr), JTIME_UNIT_MSEC);
}

std::ostream& operator<<(std::ostream& stream, const JTime& time)
{
    return stream << time.getString();
}

} // namespace JSTD
