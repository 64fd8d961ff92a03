#pragma once

#include <cstdint>

#include "platform/com/ComTypes.h"
#include "utilities/utilities_export.h"

// The small helpers every editor library shares: the atomic add that counts references, the GUID record, the
// result and thread tests, the sleep and the process-wide Japanese-language flag. None of them needs a Qt
// header here, so the libraries below the user interface (the MIDI transport, the memory API) include this
// alone.

// Adds addend to *target atomically, with a full memory barrier, and answers the value *target held before.
// Any thread may call. The reference counts of the editor's COM-style objects and the counters of the
// circular buffer change only through it.
UTILITIES_EXPORT int InterlockedExchangeAdd(int* target, int addend);

// A 16-byte identifier record: one 32-bit, two 16-bit and eight 8-bit fields, the integers in the machine's
// byte order. Class ids of the add-ons and editor entries are kept in it.
//
// The sixteen bytes of a record in memory order are not the id's text order on this (little-endian) machine
// unless the three leading fields were stored byte-swapped; byteSwapped gives that form, memoryBytes reads
// the bytes as they lie.
struct UTILITIES_EXPORT J_GUID
{
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    J_GUID() = default;
    J_GUID(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3, std::uint8_t b0, std::uint8_t b1,
           std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5, std::uint8_t b6,
           std::uint8_t b7);

    // The same record with Data1, Data2 and Data3 byte-swapped; Data4 as it is.
    J_GUID byteSwapped() const;
    // The record's sixteen bytes in memory order.
    CFUUIDBytes memoryBytes() const;
};

// Equal when all sixteen bytes are.
UTILITIES_EXPORT bool operator==(const J_GUID& a, const J_GUID& b);

static_assert(sizeof(J_GUID) == 16, "J_GUID is a 16-byte record");

namespace NS_Utilities
{

// Status codes of the editor's COM-style operations and dialogs.
inline constexpr int kResultOk = 0;
inline constexpr int kResultCancelled = static_cast<int>(0x80000007u);
inline constexpr int kResultFailed = static_cast<int>(0x80000008u);
// The other code a cancel by the user is reported with.
inline constexpr int kResultCancelledByUser = 1223;

// True for a cancel by the user (0x80000007 or 1223), false for every other result.
UTILITIES_EXPORT bool aborted(int result);

// True when a Qt application object exists and the calling thread is the thread it lives in (the GUI
// thread); false without an application. Any thread may call.
UTILITIES_EXPORT bool mainThreadRunning();

// The number of 16-bit units before the terminating 0; 0 for a null pointer. Any thread may call.
UTILITIES_EXPORT int wideStrLen(const unsigned short* text);

// Puts the calling thread to sleep for the given number of milliseconds; 0 or less returns at once.
UTILITIES_EXPORT void milisecondDelay(int milliseconds);

// The process-wide Japanese-language flag: false at load; the memory API sets it at start-up when it
// installs a translation catalogue for the user's locale, and menus and panels choose their fonts by it.
UTILITIES_EXPORT bool isLanguageJp();
UTILITIES_EXPORT void setIsLanguageJp(bool japanese);

// The organisation name under which the editor keeps its settings.
UTILITIES_EXPORT const char* settingsOrganization();

} // namespace NS_Utilities
