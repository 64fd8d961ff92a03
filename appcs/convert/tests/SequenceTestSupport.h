#pragma once
// Byte builders and a chunk reader for the sequence conversion tests.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "contsrv/Constants.h"
#include "contsrv/Data.h"

namespace sequence_test_support
{

using Bytes = std::vector<unsigned char>;

// A read-only source record holding `bytes` as its payload, positioned at its start.
inline std::unique_ptr<ContSrv::Data> source(const Bytes& bytes)
{
    auto data =
        std::make_unique<ContSrv::Data>(ContSrv::OpenMode_Read, static_cast<unsigned int>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(data->payloadBytes(), bytes.data(), bytes.size());
    data->seekPayload(0);
    return data;
}

inline Bytes payload(const ContSrv::Data& data)
{
    return Bytes(data.payloadBytes(), data.payloadBytes() + data.payloadSize());
}

inline void append(Bytes& to, std::initializer_list<unsigned char> bytes)
{
    to.insert(to.end(), bytes);
}

inline void appendText(Bytes& to, const std::string& text)
{
    to.insert(to.end(), text.begin(), text.end());
}

inline void put16(Bytes& to, std::size_t at, unsigned int value)
{
    to[at] = static_cast<unsigned char>(value >> 8);
    to[at + 1] = static_cast<unsigned char>(value);
}

inline void append32(Bytes& to, unsigned int value)
{
    append(to, {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)});
}

struct Chunk
{
    std::string id;
    Bytes body;
};

// The chunks of a target's payload; a payload that does not divide into whole chunks fails the test.
inline std::vector<Chunk> chunks(const ContSrv::Data& data)
{
    const Bytes bytes = payload(data);
    std::vector<Chunk> list;
    std::size_t at = 0;
    while (at < bytes.size())
    {
        if (bytes.size() - at < 8)
        {
            ADD_FAILURE() << "a partial chunk head at " << at;
            break;
        }
        const std::size_t size =
            (std::size_t{bytes[at + 4]} << 24) | (bytes[at + 5] << 16) | (bytes[at + 6] << 8) | bytes[at + 7];
        if (bytes.size() - at - 8 < size)
        {
            ADD_FAILURE() << "chunk at " << at << " claims " << size << " bytes";
            break;
        }
        list.push_back({std::string(bytes.begin() + at, bytes.begin() + at + 4),
                        Bytes(bytes.begin() + at + 8, bytes.begin() + at + 8 + size)});
        at += 8 + size;
    }
    return list;
}

inline std::string ids(const std::vector<Chunk>& list)
{
    std::string text;
    for (const Chunk& chunk : list)
        text += chunk.id + " ";
    return text;
}

// The body of a "PHRa" chunk for `name` at `tick`.
inline Bytes phraBody(const std::string& name, unsigned int tick)
{
    Bytes body{0, 0, 0, 0};
    append32(body, static_cast<unsigned int>(name.size()));
    appendText(body, name);
    body.push_back(1);
    append32(body, tick);
    append(body, {0x01, 0xE0});
    return body;
}

// The body of a "TRKa" chunk.
inline Bytes trkaBody(unsigned char kind, unsigned char track)
{
    return {kind, 0x01, 0x01, track, 0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x00, 0x64, 0x00, 0x64, 0x64, 0x00};
}

// The phrase-name event at delta 0.
inline Bytes phraseNameEvent(const std::string& name)
{
    Bytes event{0x00, 0xFF, 0x03, static_cast<unsigned char>(name.size())};
    appendText(event, name);
    return event;
}

} // namespace sequence_test_support
