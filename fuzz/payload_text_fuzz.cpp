// Texts and text lists in content-service payloads, and the model codec's texts: the first byte is
// the payload's byte-order mark, the rest its bytes after the header.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "contsrv/PayloadText.h"
#include "evtsrv/MemoryHolder.h"
#include "modelsrv/ModelCodec.h"
#include "modelsrv/ModelDefs.h"

using EvtSrv::MemoryHolder;

namespace
{

// An input is copied behind the header of a MemoryHolder and decoded three ways from the same
// start: as a run of texts, as one string list, and as a run of model codec texts. asInput does
// the reverse for the seeds, putting the holder's byte-order mark in front of its used bytes
// without the header.
TarnlowFuzz::Bytes asInput(const MemoryHolder& holder)
{
    TarnlowFuzz::Bytes bytes{holder.getByteOrderMark()};
    bytes.insert(bytes.end(), holder.getBuffer() + MemoryHolder::HeaderSize,
                 holder.getBuffer() + holder.getUsedSize());
    return bytes;
}

TarnlowFuzz::Seeds seeds()
{
    MemoryHolder text(64);
    ContSrv::encodeText(text, "/user/voice/3F0800-Piano.vce");
    MemoryHolder list(64);
    ContSrv::encodeStringList(list, {"a", "bc", "0001-Waveform.wfm"});
    MemoryHolder both(64);
    ContSrv::encodeText(both, "x");
    ContSrv::encodeStringList(both, {"one", "two"});
    return {{"text", asInput(text)}, {"list", asInput(list)}, {"both", asInput(both)}};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TarnlowFuzz::quietServices();
    TarnlowFuzz::writeSeedsIfAsked(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    MemoryHolder holder(data[0], static_cast<unsigned int>(size - 1));
    // InvalidOffset means the holder has no room for the input, and the copy is skipped.
    const unsigned int at = holder.currentOffset(static_cast<unsigned int>(size - 1));
    if (at == MemoryHolder::InvalidOffset)
        return 0;
    if (size > 1)
        std::memcpy(holder.getBuffer() + at, data + 1, size - 1);
    // Each pass seeks back to the first byte after the header, since the one before moved the
    // position. The two text loops end at the first failed decode, so a successful one must
    // consume input.
    for (int pass = 0; pass < 3; ++pass)
    {
        (void)holder.seek(MemoryHolder::HeaderSize, 0);
        std::string text;
        std::vector<std::string> list;
        if (pass == 0)
            while (ContSrv::decodeText(holder, text))
            {
            }
        else if (pass == 1)
            (void)ContSrv::decodeStringList(holder, list);
        else
            while (ModelSrv::Codec::getString(holder, text) == ModelSrv::ModelRes_Success)
            {
            }
    }
    return 0;
}
