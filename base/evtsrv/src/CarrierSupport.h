#pragma once

// Helpers the carriers between processes and hosts share: the private service directory, the names
// that may become file names in it, and writes that must not raise SIGPIPE.

#include <signal.h>

#include <string>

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

} // namespace EvtSrv::CarrierSupport
