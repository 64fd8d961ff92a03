#pragma once
// Checks on whole SysEx messages, from their F0 byte: which part a composed parameter change belongs to, and
// the checksum of a bulk dump block (F0 43 0n 7F 0D bh bl ah am al, bl data bytes, checksum, F7).

#include <cstddef>

#include "cma/cma_export.h"

namespace CMA
{

// Writes the part a parameter change addresses: the mid byte for the part areas 31, 34, 35, 37, 38 and 39,
// 0 for the voice areas 40-44 and 46-4A, else FF (also for anything that is not a parameter change). Always
// answers false: every parameter change of the core goes out as a common message.
CMA_EXPORT bool checkSysExPartIndx(const unsigned char* message, unsigned char& part);

// The checksum a block with this header and data must carry: (256 - s) AND 7F, s the sum of the bytes from
// bh through the last data byte, modulo 256.
CMA_EXPORT unsigned char getBulkSumValue(const unsigned char* message);
// True when the block carries that checksum behind its data.
CMA_EXPORT bool bulkCheckSum(const unsigned char* message);

// The same for a message of `length` bytes: a block too short for the count it declares answers 0 or false
// without reading past its end.
CMA_EXPORT unsigned char getBulkSumValue(const unsigned char* message, std::size_t length);
CMA_EXPORT bool bulkCheckSum(const unsigned char* message, std::size_t length);

} // namespace CMA
