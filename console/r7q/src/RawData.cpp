/*
 * Manages a byte buffer that is either owned or merely pointed to: alloc makes or resizes an owned
 * one, set copies into it, and the destructor frees only owned memory.
 */
#include <cstring>

#include "r7q/R7QTypes.h"

R7QRawData::~R7QRawData()
{
    if (owned)
        std::free(data);
}

char* R7QRawData::alloc(int length)
{
    if (length < 0)
        return nullptr;
    // Length 0 still takes one byte, so a null result means failure while size stays 0.
    const std::size_t bytes = length > 0 ? static_cast<std::size_t>(length) : 1u;
    void* buffer = owned ? std::realloc(data, bytes) : std::malloc(bytes);
    // On failure the members, and the old buffer, stay as they were.
    if (!buffer)
        return nullptr;
    data = static_cast<char*>(buffer);
    owned = true;
    size = length;
    return data;
}

bool R7QRawData::set(const void* source, int length)
{
    if (!alloc(length))
        return false;
    if (length > 0 && source)
        std::memcpy(data, source, static_cast<std::size_t>(length));
    return true;
}
