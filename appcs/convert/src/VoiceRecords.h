#pragma once
// Reading foreign structures and writing node records, shared by the voice conversions.
#include "contsrv/Data.h"
#include "contsrv/Result.h"
#include "contsrv/Server.h"
#include "modelsrv/ModelPart.h"

namespace ContSrv::VoiceRecords
{

// The payload bytes left after the read position.
inline unsigned int bytesLeft(const Data& data)
{
    return data.payloadSize() - data.payloadOffset();
}

// Takes the next sized record of a sibling voice: its big-endian size word, which must equal `size`, then the
// structure's bytes in place (`bytes` points into the source, the position moves past them).
// ContRes_ReadError when the size word cannot be read; ContRes_BadFileFormat for another size or a record
// that runs past the end of the data.
inline unsigned int takeRecord(Data& source, unsigned int size, const unsigned char*& bytes)
{
    unsigned int length = 0;
    if (source.read(&length) != 1)
        return ContRes_ReadError;
    if (length != size || bytesLeft(source) < size)
        return ContRes_BadFileFormat;
    bytes = source.payloadBytes() + source.payloadOffset();
    (void)source.seekPayload(source.payloadOffset() + size);
    return ContRes_Success;
}

// Appends a node as a record: the image size as a big-endian 32-bit value, then the image, which follows only
// when the size was written. Answers whether the size was written.
inline bool appendRecord(Data& target, ModelSrv::ModelPart& node)
{
    unsigned int length = 0;
    void* image = node.createMemoryImage(length, nullptr, ModelSrv::ModelPartIndex_All);
    const bool written = target.write(length) == 1;
    if (written && image != nullptr && length > 0)
        (void)target.write(static_cast<const unsigned char*>(image), length);
    ModelSrv::ModelPart::destroyMemoryImage(image);
    return written;
}

// The content server's number of user waveforms (none without a server).
inline unsigned short userWaveformSum(const Server* server)
{
    return server != nullptr ? server->getSizeTable().userWaveformSum : static_cast<unsigned short>(0);
}

// 16-bit values of the sibling structures: least significant byte first.
inline unsigned short le16(const unsigned char* at)
{
    return static_cast<unsigned short>(at[0] | (at[1] << 8));
}

} // namespace ContSrv::VoiceRecords
