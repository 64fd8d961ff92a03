#pragma once
// Checks on whole SysEx messages, from their F0 byte: which part a composed parameter change belongs to, and
// the checksum of a bulk dump block.

#include <cstddef>

#include "cma/cma_export.h"

namespace CMA
{

// Writes the part a parameter change addresses: the mid byte for the part areas 31, 34, 35, 37, 38 and 39,
// 0 for the voice areas 40-44 and 46-4A, else FF (also for anything that is not a parameter change). Always
// answers false: every parameter change of the core goes out as a common message.
CMA_EXPORT bool checkSysExPartIndx(const unsigned char* message, unsigned char& part);

// The one bulk checksum of the editor, which the core and the bulk dump engine share. A block is F0 43 0n 7F
// 0D bh bl ah am al, then bh * 128 + bl data bytes, the checksum byte and F7; `length` is the whole message.

// True when the message is exactly as long as its byte count says (so its checksum and F7 lie inside it).
CMA_EXPORT bool fitsBulkBlock(const unsigned char* message, std::size_t length);
// The checksum a block with this header and data must carry: (0 - s) AND 7F, s the sum of the bytes from bh
// through the last data byte; 0 for a message that does not fit its byte count, read no further than
// `length` bytes.
CMA_EXPORT unsigned char getBulkSumValue(const unsigned char* message, std::size_t length);
// True when the message fits its byte count and carries that checksum behind its data.
CMA_EXPORT bool bulkCheckSum(const unsigned char* message, std::size_t length);

} // namespace CMA
