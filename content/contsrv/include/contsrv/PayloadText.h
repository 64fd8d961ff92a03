#pragma once
// Texts and text lists inside content-service payloads.
//
// A text is a u32 byte count (the writer's order, read by the payload's byte-order mark) followed
// by the bytes without terminator, padded to a multiple of 4; a text list is its texts followed by
// an empty text as end mark (so a list cannot carry an empty text). These are the event service's
// payload texts (MemoryHolder::writeText, readText, writeTextList, readTextList) with their rules:
// a decode is bounded by the payload, and one that fails takes nothing and leaves the offset where
// the text or the list began. The content interface's encodeStringList and decodeStringList are
// these.
#include <string>
#include <vector>

#include "contsrv/contsrv_export.h"
#include "evtsrv/MemoryHolder.h"

namespace ContSrv
{

CONTSRV_EXPORT void encodeText(EvtSrv::MemoryHolder& payload, const std::string& text);
[[nodiscard]] CONTSRV_EXPORT bool decodeText(EvtSrv::MemoryHolder& payload, std::string& text);
// Appends every text that is not empty, then the empty end mark.
CONTSRV_EXPORT void encodeStringList(EvtSrv::MemoryHolder& payload, const std::vector<std::string>& list);
// Appends the texts to `list` (not cleared first) up to the end mark, which is consumed. False when
// the payload ends or a count is bad before the end mark: then `list` is unchanged and the offset
// is back at the list's start.
[[nodiscard]] CONTSRV_EXPORT bool decodeStringList(EvtSrv::MemoryHolder& payload,
                                                   std::vector<std::string>& list);

} // namespace ContSrv
