#pragma once
// How much heap a piece of work takes at its height beside what was there before, for the tests of the loads
// that must not copy what the caller holds.
//
// In a sanitizer build the allocator's hooks count every allocation and release of the calling thread while
// the work runs, byte for byte. Elsewhere the work runs in a child process whose address space may grow by
// the limit and a little more (what the allocator maps for its own pages): a larger request fails there, and
// so does the work.
#include <cstddef>
#include <functional>
#include <string>

namespace ConsoleTest
{

// Whether the work succeeds (answers true) with its heap, at its height, exceeding what it had at its start
// by at most `limit` bytes; `how` says what was measured. The work must not start threads or wait for other
// threads, and it may run in another process: what it changes is not to be looked at afterwards.
bool heapStaysWithin(std::size_t limit, const std::function<bool()>& work, std::string& how);

} // namespace ConsoleTest
