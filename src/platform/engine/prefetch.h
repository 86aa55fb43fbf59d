#pragma once
// Asking the memory ahead for a line that a loop will read soon.

namespace Pelmora::Platform {

// Starts loading the cache line of `address` (any address: nothing is read). GCC drops some
// __builtin_prefetch calls once they are inlined into a loop, so on x86 this is the instruction
// itself.
[[gnu::always_inline]] inline void Prefetch(const void* address) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
  __builtin_prefetch(address);
#endif
}

}  // namespace Pelmora::Platform
