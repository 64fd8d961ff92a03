/*
 * Small helpers without a common flow: an atomic add on a plain int, a GUID value with its byte
 * forms, and simple process-wide questions. The Japanese-language flag is the one piece of state
 * kept here, and it may be read and set from different threads.
 */
#include "utilities/Helpers.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

int InterlockedExchangeAdd(int* target, int addend)
{
    // The result is the value before the addition: a target of 5 and an addend of 3 leave 8 and
    // return 5.
    return std::atomic_ref<int>(*target).fetch_add(addend, std::memory_order_seq_cst);
}

J_GUID::J_GUID(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3, std::uint8_t b0,
               std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5,
               std::uint8_t b6, std::uint8_t b7)
    : Data1(data1), Data2(data2), Data3(data3), Data4{b0, b1, b2, b3, b4, b5, b6, b7}
{
}

J_GUID J_GUID::byteSwapped() const
{
    // Only the three integers have a byte order, Data4 is a plain run of bytes. 0x12345678 becomes
    // 0x78563412, and swapping twice restores the value.
    J_GUID swapped = *this;
    swapped.Data1 = __builtin_bswap32(Data1);
    swapped.Data2 = __builtin_bswap16(Data2);
    swapped.Data3 = __builtin_bswap16(Data3);
    return swapped;
}

CFUUIDBytes J_GUID::memoryBytes() const
{
    CFUUIDBytes bytes;
    std::memcpy(bytes.bytes, this, sizeof bytes.bytes);
    return bytes;
}

bool operator==(const J_GUID& a, const J_GUID& b)
{
    // Comparing raw memory relies on the fields lying without padding between them.
    return std::memcmp(&a, &b, sizeof(J_GUID)) == 0;
}

namespace NS_Utilities
{

namespace utilities_helpers
{

std::atomic<bool> s_isLanguageJp{false};

} // namespace utilities_helpers
using utilities_helpers::s_isLanguageJp;

bool aborted(int result)
{
    return result == kResultCancelled || result == kResultCancelledByUser;
}

bool mainThreadRunning()
{
    const QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no main thread to compare with, so the answer is
    // false.
    return application && QThread::currentThread() == application->thread();
}

int wideStrLen(const unsigned short* text)
{
    int length = 0;
    if (text)
        while (text[length] != 0)
            ++length;
    return length;
}

// Sleeps for a fixed time: for a pause whose length is the point, never as a wait for something to happen
// (those wait on the event itself).
void milisecondDelay(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool isLanguageJp()
{
    // Relaxed order is enough because the flag announces no other data.
    return s_isLanguageJp.load(std::memory_order_relaxed);
}

void setIsLanguageJp(bool japanese)
{
    s_isLanguageJp.store(japanese, std::memory_order_relaxed);
}

const char* settingsOrganization()
{
    return "Korvel";
}

} // namespace NS_Utilities
