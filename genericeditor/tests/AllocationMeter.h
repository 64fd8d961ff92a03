#pragma once
// How much heap a piece of work takes at its height, for the tests of readers of outside bytes: a few bytes
// that declare a huge count must not make the reader ask for the count.
//
// In a sanitizer build the allocator's hooks count every allocation and release of the calling thread while
// the work runs, byte for byte. Elsewhere the work runs in a child process whose address space may grow by
// the limit and a little more (what the allocator needs for its own pages): a larger request fails there,
// and the child ends without success.
#include <cstddef>
#include <functional>
#include <string>

namespace AllocationMeter
{

// Whether the work's heap, at its height, exceeds what it had at its start by at most `limit` bytes; *how
// (when given) says what was measured. The work must not start threads or wait for other threads, and it may
// run in another process: what it changes is not to be looked at afterwards.
bool staysWithin(std::size_t limit, const std::function<void()>& work, std::string* how = nullptr);

} // namespace AllocationMeter
