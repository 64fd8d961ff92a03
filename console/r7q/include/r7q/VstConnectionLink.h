#pragma once

#include <condition_variable>
#include <mutex>

#include "console/console_export.h"

class VstIVstConnect;

// The memory API's link to the editor server's callback interface (VstIVstConnect), which the memory API
// calls on any of its threads while the server may leave at any time (its release). Every call into the
// server goes through a Use, which counts itself for as long as it lives; replacing the interface waits until
// no Use of the former one is left, so that the server is never deleted under a call into it.
//
// Threads: any thread. m_mutex guards the interface and the count of uses; it is a leaf, held only to read or
// change them, never during a call into the server. A Use taken while the interface is being replaced sees
// the new one.
class CONSOLE_EXPORT VstConnectionLink
{
public:
    // The time replace waits at most for the calls under way into the former interface.
    static constexpr int kLeaveWaitMs = 10000;

    // The interface for one call or a few in a row (null when there is none); the server stays until it ends.
    class CONSOLE_EXPORT Use
    {
    public:
        Use() = default;
        ~Use();
        Use(Use&& other) noexcept;
        Use& operator=(Use&& other) noexcept;
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

        VstIVstConnect* operator->() const { return m_connection; }
        VstIVstConnect* get() const { return m_connection; }
        explicit operator bool() const { return m_connection != nullptr; }

    private:
        friend class VstConnectionLink;
        Use(const VstConnectionLink* link, VstIVstConnect* connection);
        void end();

        const VstConnectionLink* m_link = nullptr;
        VstIVstConnect* m_connection = nullptr;
    };

    VstConnectionLink() = default;
    VstConnectionLink(const VstConnectionLink&) = delete;
    VstConnectionLink& operator=(const VstConnectionLink&) = delete;

    Use use() const;
    // Sets the interface (null: none); when there was one, then waits at most waitMs for its uses to end.
    // False when some were still under way: then the former interface must not go.
    bool replace(VstIVstConnect* connection, int waitMs = kLeaveWaitMs);
    // Whether an interface is set (it may be replaced the moment after).
    bool isSet() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_idle;
    VstIVstConnect* m_connection = nullptr; // guarded by m_mutex
    mutable int m_uses = 0;                 // guarded by m_mutex: the uses alive, of any interface
};
