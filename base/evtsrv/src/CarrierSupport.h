#pragma once

// Helpers the carriers between processes and hosts share: the private service directory, the names
// that may become file names in it, writes that must not raise SIGPIPE, and the framing of events.

#include <signal.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "evtsrv/EvtResult.h"
#include "evtsrv/EvtTypes.h"
#include "evtsrv/MemoryHolder.h"

namespace EvtSrv::CarrierSupport
{

// The service directory (MappedMemoryAdapter::getServiceDirectory) made ready for files of this
// user: created 0700 when missing; an existing one must be a real directory (not a link) owned by
// this user, and is narrowed to 0700 when it is wider. False, with errno set, when it cannot be used.
bool prepareServiceDirectory(std::string& directory);

// True for a port name that may stand in a file name of the service directory: not empty, no "/",
// not "." or "..", and short enough for the suffixes the carriers add.
bool isSafePortName(const char* name);

// Blocks SIGPIPE for the calling thread while it lives; a SIGPIPE that a write raised meanwhile is
// taken back before the old mask returns, so a reader that has gone turns into EPIPE, never into
// the end of the process. The process's own handling of the signal is left alone.
class SigpipeGuard
{
public:
    SigpipeGuard();
    ~SigpipeGuard();
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t m_old;
    bool m_wasPending = false;
    bool m_blocked = false;
};

// The size of the holders the carriers make for their own events (requests, answers, deferrals).
inline constexpr unsigned int HolderSize = 992;

int pid();

// Appends the caller's payload bytes (those behind its header) as they are.
void appendPayload(MemoryHolder& to, const MemoryHolder* payload);
// A connect's result with its answer read: after a success the answer's two words go to first and second,
// and an answer without both turns the success into shortAnswer (first and second then stay).
unsigned int takeConnectAnswer(unsigned int result, MemoryHolder& answer, std::uint64_t& first,
                               std::uint64_t& second, unsigned int shortAnswer);
// The bytes of the holder from its current offset to its used size.
std::vector<unsigned char> remainingBytes(const MemoryHolder& holder);
// The kinds a peer may send: up to the asynchronous event, less the two this process makes for itself
// (the delayed connect and disconnect).
bool isWireKind(unsigned short kind);
// Writes the 32-byte header of an outgoing frame: byte-order mark, kind, behave flags, destination and
// source words, the payload length (the holder's used size behind the header) and the type.
void stampFrame(MemoryHolder& frame, unsigned char byteOrderMark, unsigned short kind, unsigned int behave,
                std::uint64_t destination, std::uint64_t source, unsigned int type);

// A manager's carrier of the id, or null.
template <class Carriers> typename Carriers::mapped_type findById(const Carriers& carriers, std::uint64_t id)
{
    auto it = carriers.find(id);
    return it != carriers.end() ? it->second : nullptr;
}

// Whether a manager has a carrier of the name (null: the empty name).
template <class Carriers> bool hasCarrierNamed(const Carriers& carriers, const char* name)
{
    const char* wanted = name ? name : "";
    for (const auto& [id, carrier] : carriers)
        if (std::strcmp(carrier->getName(), wanted) == 0)
            return true;
    return false;
}

// An event other than a connect or disconnect that arrives while the port waits for an answer: with the
// discard flag a sync event is answered Discard (`answer(result)` sends the empty answer to its sender),
// with the bypass flag it is received now, a sync event is answered Retry, and anything else waits
// (EvtRes_Delay). An event for no carrier of ours does nothing.
template <class CarrierT, class Answer>
unsigned int whileWaiting(unsigned short kind, unsigned int behave, CarrierT* destination,
                          MemoryHolder& event, Answer answer)
{
    if (behave & EvtBehave_DiscardSync)
        return kind == EvtKind_SyncEvent && destination ? answer(EvtRes_Discard) : EvtRes_Discard;
    if (behave & EvtBehave_BypassSync)
        return destination ? destination->receive(event) : EvtRes_DoNothing;
    if (kind == EvtKind_SyncEvent)
        return destination ? answer(EvtRes_Retry) : EvtRes_DoNothing;
    return EvtRes_Delay;
}

} // namespace EvtSrv::CarrierSupport
