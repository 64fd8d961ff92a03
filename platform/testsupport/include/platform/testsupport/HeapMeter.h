#pragma once
// How much heap a piece of work takes at its height beside what was there before: for the tests of readers
// that must not copy what the caller holds, nor ask for what a few bytes of outside input declare, and for
// the benchmarks that report it.
//
// In a sanitizer build the allocator's hooks count every allocation and release of the calling thread while
// the work runs, byte for byte. Elsewhere nothing is counted: staysWithin runs the work in a child process
// whose address space may grow by the limit and a little more (what the allocator maps for its own pages),
// where a larger request fails, and so does the work.
//
// Built with the tests and the benchmarks; not part of the product.
#include <cstddef>
#include <functional>
#include <string>

namespace TestSupport::HeapMeter
{

// Runs the work and answers the most heap the calling thread held while it ran beside what it held at its
// start, in bytes; -1 where nothing is counted (the work still runs). The work must not hand its allocations
// to other threads.
long long peakOf(const std::function<void()>& work);

// Whether the work succeeds (answers true) with its heap, at its height, exceeding what it had at its start
// by at most `limit` bytes; `how` says what was measured. The work must not start threads or wait for other
// threads, and it may run in another process: what it changes is not to be looked at afterwards.
bool staysWithin(std::size_t limit, const std::function<bool()>& work, std::string& how);

} // namespace TestSupport::HeapMeter
