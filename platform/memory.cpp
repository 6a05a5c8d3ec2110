/*
 * Forwards memory advice to the system: madvise for large pages, glibc's malloc_trim, and
 * anonymous private mappings whose pages are populated up front.
 */
#include "platform/memory.h"

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>

namespace platform {

void AdviseLargeBlock(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // Rounds the start up and the end down to 2 MB: begin 0x100000 with 4 MB gives first 0x200000
  // and last 0x400000, so one large page is advised.
  const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kLargePage - 1);
  if (data == nullptr || last <= first) return;
  ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

void* MapPopulated(std::size_t bytes) {
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_POPULATE
  flags |= MAP_POPULATE;
#endif
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, -1, 0);
  // mmap signals failure with MAP_FAILED rather than null.
  return p == MAP_FAILED ? nullptr : p;
}

void Unmap(void* data, std::size_t bytes) { ::munmap(data, bytes); }

}  // namespace platform
