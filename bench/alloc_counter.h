#pragma once
// Counts heap allocations: the benchmarks replace the global operator new once, here.

namespace Pelmora::Bench {

// Calls of the global operator new since the start of the process.
long AllocationCount();

}  // namespace Pelmora::Bench
