#pragma once
// Node records inside this model's content data: a big-endian 32-bit byte count, then a node's memory image.
// Shared by the converter's entry points; every read checks the bytes left before it touches them.
#include "contsrv/Data.h"
#include "contsrv/Result.h"
#include "modelsrv/ModelDefs.h"
#include "modelsrv/ModelPart.h"

namespace ContSrv::NodeRecords
{

// Takes the record at the data's offset: `image` is its first byte's buffer offset, `length` its byte count,
// and the offset moves past it. ContRes_ReadError (offset unchanged) when the count or the image is cut
// short.
inline unsigned int take(Data& data, unsigned int& image, unsigned int& length)
{
    const unsigned int start = data.getOffset();
    unsigned int count = 0;
    if (data.read(&count) != 1)
        return ContRes_ReadError;
    if (count > data.getRemainingSize())
    {
        (void)data.seek(start, 0);
        return ContRes_ReadError;
    }
    image = data.getOffset();
    length = count;
    (void)data.seek(static_cast<long>(image) + count, 0);
    return ContRes_Success;
}

// Skips one record: ContRes_ReadError when its count cannot be read, ContRes_SeekError when it runs past the
// end.
inline unsigned int skip(Data& data)
{
    unsigned int count = 0;
    if (data.read(&count) != 1)
        return ContRes_ReadError;
    if (count > data.getRemainingSize())
        return ContRes_SeekError;
    (void)data.seek(count, 1);
    return ContRes_Success;
}

// Loads a record's image into a node (forced, the whole node).
inline void load(Data& data, unsigned int image, unsigned int length, ModelSrv::ModelPart& node)
{
    if (length > 0)
        node.setMemoryImage(data.getBuffer() + image, length, true, ModelSrv::ModelPartIndex_All);
}

// Copies a node's image over a record's bytes when both have the same length.
inline void store(Data& data, unsigned int image, unsigned int length, ModelSrv::ModelPart& node)
{
    unsigned int size = 0;
    void* bytes = node.createMemoryImage(size, nullptr, ModelSrv::ModelPartIndex_All);
    if (bytes && size == length)
        std::memcpy(data.getBuffer() + image, bytes, size);
    ModelSrv::ModelPart::destroyMemoryImage(bytes);
}

// Appends a node as a record: the image's byte count, then the image. ContRes_WriteError when the count could
// not be written.
inline unsigned int append(Data& target, ModelSrv::ModelPart& node)
{
    unsigned int size = 0;
    void* bytes = node.createMemoryImage(size, nullptr, ModelSrv::ModelPartIndex_All);
    unsigned int result = ContRes_WriteError;
    if (target.write(size) == 1)
    {
        result = ContRes_Success;
        if (bytes && size > 0 && target.write(static_cast<const unsigned char*>(bytes), size) != size)
            result = ContRes_WriteError;
    }
    ModelSrv::ModelPart::destroyMemoryImage(bytes);
    return result;
}

} // namespace ContSrv::NodeRecords
