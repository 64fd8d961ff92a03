#pragma once
// Small helpers shared by the content server's operations.
#include <cstdint>
#include <memory>
#include <string>

#include "contsrv/DataFile.h"
#include "contsrv/WaveformData.h"
#include "evtsrv/MemoryHolder.h"

namespace ContSrv::detail
{

// Reads a waveform's data file whole. ContRes_InvalidParameter when it does not open,
// ContRes_BadFileFormat when its length is beyond what a record holds, else the file's last result
// when no record could be made.
inline unsigned int readWaveformFile(const std::string& path, std::unique_ptr<WaveformData>& out)
{
    WaveformFile file(path.c_str(), OpenMode_Read);
    if (!file.isOpen())
        return ContRes_InvalidParameter;
    const unsigned long long size = file.length();
    if (size > 0x7FFFFFFFull)
        return ContRes_BadFileFormat;
    out.reset(file.makeData<WaveformData>(static_cast<unsigned int>(size), 0, 0));
    if (!out)
        return file.getLastResult() == ContRes_Success ? ContRes_ReadError : file.getLastResult();
    return ContRes_Success;
}

// The result of an operation that ended with a catalogue rewrite: the operation's own failure, else
// the rewrite's (a type without a catalogue has nothing to rewrite).
inline unsigned int withCatalogue(unsigned int result, unsigned int rewritten)
{
    if (result != ContRes_Success || rewritten == ContRes_DoNothing)
        return result;
    return rewritten;
}

// Answers a request: clears the return holder and writes the items in order, 32-bit values and
// single bytes each in its own slot. Nothing when the request came without a return holder.
inline void writeReplyItem(EvtSrv::MemoryHolder& reply, std::uint32_t value)
{
    reply.writeU32(value);
}
inline void writeReplyItem(EvtSrv::MemoryHolder& reply, std::uint8_t value)
{
    reply.writeU8(value);
}
template <class... Items> void writeReply(EvtSrv::MemoryHolder* reply, Items... items)
{
    if (reply == nullptr)
        return;
    reply->clear();
    (writeReplyItem(*reply, items), ...);
}

// The path with the first `from` replaced by `to` (unchanged when it has none).
inline std::string sibling(std::string path, const char* from, const char* to)
{
    const std::size_t at = path.find(from);
    if (at != std::string::npos)
        path.replace(at, std::string(from).size(), to);
    return path;
}

} // namespace ContSrv::detail
