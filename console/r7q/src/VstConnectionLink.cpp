/*
 * Lends out a connection pointer as counted uses, so that whoever swaps the pointer can wait until
 * the borrowers are done. use() counts up under the mutex, and the end of a Use counts down and
 * wakes the waiter at zero. replace() puts the new pointer in first and then waits a bounded time
 * for the count to fall to zero.
 */
#include "r7q/VstConnectionLink.h"

#include <chrono>
#include <utility>

VstConnectionLink::Use::Use(const VstConnectionLink* link, VstIVstConnect* connection)
    : m_link(link), m_connection(connection)
{
}

VstConnectionLink::Use::~Use()
{
    end();
}

VstConnectionLink::Use::Use(Use&& other) noexcept
    : m_link(std::exchange(other.m_link, nullptr)), m_connection(std::exchange(other.m_connection, nullptr))
{
}

VstConnectionLink::Use& VstConnectionLink::Use::operator=(Use&& other) noexcept
{
    if (this != &other)
    {
        end();
        m_link = std::exchange(other.m_link, nullptr);
        m_connection = std::exchange(other.m_connection, nullptr);
    }
    return *this;
}

void VstConnectionLink::Use::end()
{
    // Emptying the link first makes a second end(), or that of a moved-from Use, return before the
    // count is touched.
    const VstConnectionLink* link = std::exchange(m_link, nullptr);
    m_connection = nullptr;
    if (!link)
        return;
    std::lock_guard lock(link->m_mutex);
    if (--link->m_uses == 0)
        link->m_idle.notify_all();
}

VstConnectionLink::Use VstConnectionLink::use() const
{
    std::lock_guard lock(m_mutex);
    if (!m_connection)
        return Use();
    ++m_uses;
    return Use(this, m_connection);
}

bool VstConnectionLink::replace(VstIVstConnect* connection, int waitMs)
{
    std::unique_lock lock(m_mutex);
    VstIVstConnect* const former = std::exchange(m_connection, connection);
    if (!former)
        return true;
    // Uses of a new interface count too (at the server's release there is none).
    return m_idle.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_uses == 0; });
}

bool VstConnectionLink::isSet() const
{
    std::lock_guard lock(m_mutex);
    return m_connection != nullptr;
}
