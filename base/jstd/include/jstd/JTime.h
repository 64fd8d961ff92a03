#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "jstd/jstd_export.h"

namespace JSTD
{

// Unit of a JTime. Values outside the table are kept as they are and shown without a unit text.
enum JTIME_UNIT : std::int32_t
{
    JTIME_UNIT_COUNT = 0, // plain count, "time(s)"
    JTIME_UNIT_USEC = 1,  // "us"
    JTIME_UNIT_MSEC = 2,  // "ms"
    JTIME_UNIT_SEC = 3,   // "sec"
    JTIME_UNIT_MIN = 4,   // "min"
    JTIME_UNIT_HOUR = 5   // "hour"
};

// JTime: a 32-bit time value tagged with a unit.
//
// Arithmetic saturates at 0 and 0xFFFFFFFF instead of wrapping, and reports overflow, underflow and mixed
// units on the error stream ("[JTime] ... : adr=%X" with the low 32 bits of the object's address). Values of
// different units are never converted: combining them reports "Different unit" and keeps the left operand.
// The results of the arithmetic operators are in milliseconds, whatever the operands' unit. Only getElapse
// works modulo 2^32, so that a clock that wrapped still gives the right difference. A value belongs to one
// thread at a time.
class JSTD_EXPORT JTime
{
public:
    JTime(unsigned int time, JTIME_UNIT unit);
    virtual ~JTime();
    JTime(const JTime&) = default;

    JTime& setTime(unsigned int time);
    // Copies only the value; the unit stays.
    JTime& setTime(const JTime& time);
    unsigned int getTime() const { return m_time; }
    JTIME_UNIT getUnit() const { return m_unit; }
    operator unsigned int() const { return m_time; }

    JTime& operator=(unsigned int time);
    JTime& operator=(const JTime& time);

    // 0 when done, 1 after saturating (and reporting).
    int add(unsigned int n);
    int sub(unsigned int n);
    // now minus the value, modulo 2^32.
    unsigned int getElapse(unsigned int now) const;
    std::string getString() const;

    JTime operator+(unsigned int n) const;
    JTime operator-(unsigned int n) const;
    JTime operator+(const JTime& time) const;
    JTime operator-(const JTime& time) const;
    bool operator<(const JTime& time) const;
    bool operator>(const JTime& time) const;
    bool operator==(const JTime& time) const;

    int dump() const;

private:
    unsigned int m_time;
    JTIME_UNIT m_unit;
};

JSTD_EXPORT JTime operator+(unsigned int n, const JTime& time);
JSTD_EXPORT JTime operator-(unsigned int n, const JTime& time);
JSTD_EXPORT std::ostream& operator<<(std::ostream& stream, const JTime& time);

// The wall clock in milliseconds (seconds x 1000 + microseconds / 1000, wrapping every 49.7 days).
JSTD_EXPORT JTime getMSecCount();

} // namespace JSTD
