/*
 * Gathers the groundwork that several carriers need: preparing the private service directory,
 * vetting port names, keeping SIGPIPE away during writes, and packing or unpacking event bytes.
 * The directory and name checks report failure through their return value. The framing helpers
 * work on a MemoryHolder whose payload starts behind a fixed header, and stampFrame comes last
 * because it measures what was written before.
 */
#include "CarrierSupport.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "evtsrv/MemoryPool.h"

namespace EvtSrv::CarrierSupport
{

bool prepareServiceDirectory(std::string& directory)
{
    directory = MappedMemoryAdapter::getServiceDirectory();
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st
    {
    };
    // lstat does not follow a link, so a link to a directory fails the S_ISDIR test below instead
    // of passing as its target.
    if (lstat(directory.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
    {
        // The lstat succeeded and left no error code of its own, so one is set for the caller
        // here.
        errno = EPERM;
        return false;
    }
    // Another user must not reach the pipes and links inside, whatever mask made the directory.
    if ((st.st_mode & 0777) != 0700 && chmod(directory.c_str(), 0700) != 0)
        return false;
    return true;
}

bool isSafePortName(const char* name)
{
    if (!name || name[0] == '\0')
        return false;
    // A name of 240 characters plus the five of ".fifo" makes 245, within the usual 255-byte limit
    // of a file name.
    const std::size_t length = std::strlen(name);
    // Room for ".fifo" within one file-name component.
    if (length > 240 || std::strchr(name, '/'))
        return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

SigpipeGuard::SigpipeGuard()
{
    sigset_t pipeSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    // Remembers a SIGPIPE that was pending before the guard, so that the destructor leaves it for
    // its owner.
    m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    m_blocked = pthread_sigmask(SIG_BLOCK, &pipeSet, &m_old) == 0;
}

SigpipeGuard::~SigpipeGuard()
{
    // If blocking failed, the mask was never changed and m_old holds nothing to restore.
    if (!m_blocked)
        return;
    sigset_t pipeSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    if (!m_wasPending)
    {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1)
        {
            // The zero timeout makes this a poll that takes the pending signal without waiting;
            // only an interruption repeats it. It must happen before the mask is restored, or the
            // signal would be delivered at that moment.
            const timespec now{0, 0};
            while (sigtimedwait(&pipeSet, nullptr, &now) < 0 && errno == EINTR)
            {
            }
        }
    }
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}

int pid()
{
    return static_cast<int>(getpid());
}

void appendPayload(MemoryHolder& to, const MemoryHolder* payload)
{
    if (payload && payload->getBuffer() && payload->getUsedSize() > MemoryHolder::HeaderSize)
        to.writeRawBytes(payload->getBuffer() + MemoryHolder::HeaderSize,
                         payload->getUsedSize() - MemoryHolder::HeaderSize);
}

unsigned int takeConnectAnswer(unsigned int result, MemoryHolder& answer, std::uint64_t& first,
                               std::uint64_t& second, unsigned int shortAnswer)
{
    if (result != EvtRes_Success)
        return result;
    // Both words are read into locals first, so an answer that holds only one leaves the caller's
    // values untouched.
    std::uint64_t one = 0;
    std::uint64_t two = 0;
    if (!answer.readU64(one) || !answer.readU64(two))
        return shortAnswer;
    first = one;
    second = two;
    return EvtRes_Success;
}

std::vector<unsigned char> remainingBytes(const MemoryHolder& holder)
{
    // An offset at or past the used size yields an empty vector; the holder's offset is not moved.
    if (!holder.getBuffer() || holder.getUsedSize() <= holder.getOffset())
        return {};
    return std::vector<unsigned char>(holder.getBuffer() + holder.getOffset(),
                                      holder.getBuffer() + holder.getUsedSize());
}

bool isWireKind(unsigned short kind)
{
    // The comparison relies on the numeric order of the kinds: one added behind EvtKind_AsyncEvent
    // is refused until this test changes.
    return kind <= EvtKind_AsyncEvent && kind != EvtKind_DelayedConnect && kind != EvtKind_DelayedDisconnect;
}

void stampFrame(MemoryHolder& frame, unsigned char byteOrderMark, unsigned short kind, unsigned int behave,
                std::uint64_t destination, std::uint64_t source, unsigned int type)
{
    frame.setByteOrderMark(byteOrderMark);
    frame.setHeaderU16(MemoryHolder::Header_Command, kind);
    frame.setHeaderU32(MemoryHolder::Header_Behave, behave);
    frame.setHeaderU64(MemoryHolder::Header_Destination, destination);
    frame.setHeaderU64(MemoryHolder::Header_Source, source);
    // Taken from the used size at this moment, so the payload must already be in the frame: with
    // the 32-byte header, 40 used bytes give a length of 8.
    frame.setHeaderU32(MemoryHolder::Header_Length, frame.getUsedSize() - MemoryHolder::HeaderSize);
    frame.setHeaderU32(MemoryHolder::Header_Type, type);
}

} // namespace EvtSrv::CarrierSupport
