// Large blocks in transparent huge pages, for the two programs alone.
//
// A big job's buffers (a file's bytes, its records, its points, the table's
// row list) are written once from start to end. On a virtual machine every
// fresh 4 KB page costs microseconds to map, and the misses of a 4 KB TLB
// cost as much again: a million observations spent over half their time
// there. Blocks of 2 MB and more therefore start and end on huge-page
// boundaries and are advised as huge pages before their first touch; where
// the kernel grants huge pages only to advised memory (Debian's default)
// they are mapped 2 MB at a time. The blocks stay malloc's own, so the usual
// operator delete frees them.
//
// The core allocates as any C++ does; only the executables link this, and
// not under the sanitizers, which keep their own operator new.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define QUORVANE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORVANE_SANITIZED 1
#endif

#if defined(__linux__) && !defined(QUORVANE_SANITIZED)
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kAdvisedFrom = kHugePage;

// A large block starts and ends on huge-page boundaries, so none of it is
// left to small pages; free() takes it back as any other.
void* AllocateLarge(std::size_t size) {
  if (size > SIZE_MAX - kHugePage) return nullptr;  // no such block, and rounding up would wrap
  const std::size_t whole = (size + kHugePage - 1) & ~(kHugePage - 1);
  void* block = std::aligned_alloc(kHugePage, whole);
  // Only advice: where it is refused the pages are simply small.
  if (block) madvise(block, whole, MADV_HUGEPAGE);
  return block;
}

void* Allocate(std::size_t size) {
  if (size == 0) size = 1;
  for (;;) {
    if (void* block = size >= kAdvisedFrom ? AllocateLarge(size) : std::malloc(size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }

#endif
