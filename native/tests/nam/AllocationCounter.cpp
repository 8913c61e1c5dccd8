/*
 * Counts one thread's heap traffic into the innermost live AllocationCounter on it, found through
 * a thread-local pointer that noteAllocation and noteRelease update. Where no sanitizer is built
 * in, malloc, calloc, realloc, posix_memalign, aligned_alloc and free are replaced and forward to
 * glibc's __libc_ functions, and operator new and delete reach them through std::malloc and
 * std::free. Under a sanitizer, only operator new and delete note their own blocks. Held bytes use
 * the allocator's block size, so a block's free removes what its allocation added.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "support/Sanitizers.h"

#if ZR_UNDER_ADDRESS_SANITIZER || ZR_UNDER_THREAD_SANITIZER
#define ZR_COUNT_MALLOC 0
// The sanitizers' runtimes give a block's size; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* block);
#else
#define ZR_COUNT_MALLOC 1
#include <malloc.h>
#endif

namespace nam::test {
namespace {
thread_local AllocationCounter* active = nullptr;
}  // namespace

// Counters nest. Each one saves the counter it hides and restores it when destroyed, so they must
// end in reverse order of their start. While an inner counter lives, the outer one sees none of
// the thread's allocations.
AllocationCounter::AllocationCounter() : previous_(active) { active = this; }

AllocationCounter::~AllocationCounter() { active = previous_; }

bool AllocationCounter::countsMalloc() { return ZR_COUNT_MALLOC != 0; }

namespace {
// A block's size as its allocator gives it, the same when it is made and
// when it is freed.
std::size_t blockSize(void* block) {
#if ZR_COUNT_MALLOC
  return malloc_usable_size(block);
#else
  return __sanitizer_get_allocated_size(block);
#endif
}
}  // namespace

void noteAllocation(std::size_t size, void* block) {
  if (active == nullptr) return;
  // count and bytes take every request at its asked size, failed ones too; only a block that was
  // made adds to what is held.
  ++active->count_;
  active->bytes_ += size;
  if (block == nullptr) return;
  active->held_ += static_cast<long long>(blockSize(block));
  // held_ may be below 0 after freeing blocks made before the counter began, so it is clamped at 0
  // before it can raise the peak.
  active->peak_ = std::max(active->peak_, static_cast<std::size_t>(std::max(active->held_, 0LL)));
}

void noteRelease(void* block) {
  if (active == nullptr || block == nullptr) return;
  active->held_ -= static_cast<long long>(blockSize(block));
}

}  // namespace nam::test

#if ZR_COUNT_MALLOC
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
  void* block = __libc_malloc(size);
  nam::test::noteAllocation(size, block);
  return block;
}
void* calloc(std::size_t count, std::size_t size) {
  void* block = __libc_calloc(count, size);
  nam::test::noteAllocation(count * size, block);
  return block;
}
void* realloc(void* pointer, std::size_t size) {
  // The old block leaves the held total first. The new block comes back in, or the kept old block
  // if the call fails. A realloc to 0 that returns null adds nothing back.
  nam::test::noteRelease(pointer);
  void* block = __libc_realloc(pointer, size);
  // A failed realloc keeps the old block.
  nam::test::noteAllocation(size, block != nullptr || size == 0 ? block : pointer);
  return block;
}
int posix_memalign(void** pointer, std::size_t alignment, std::size_t size) {
  *pointer = __libc_memalign(alignment, size);
  nam::test::noteAllocation(size, *pointer);
  // posix_memalign reports failure in its return value, not through errno.
  return *pointer != nullptr ? 0 : ENOMEM;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  void* block = __libc_memalign(alignment, size);
  nam::test::noteAllocation(size, block);
  return block;
}
void free(void* pointer) {
  nam::test::noteRelease(pointer);
  __libc_free(pointer);
}
}
#endif

namespace {
// Where malloc is counted, operator new and delete are counted through it.
void* allocate(std::size_t size) {
  // Size 0 asks for one byte, so that new still returns a distinct non-null block.
  if (void* pointer = std::malloc(size == 0 ? 1 : size)) {
    // With malloc counted, std::malloc has already noted this block; noting it here would count it
    // twice.
    if (!ZR_COUNT_MALLOC) nam::test::noteAllocation(size, pointer);
    return pointer;
  }
  throw std::bad_alloc();
}
void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc takes a whole multiple of the alignment, so 100 bytes at 64 become 128, while
  // bytes still records the 100 asked for.
  if (void* pointer = std::aligned_alloc(align, (size + align - 1) / align * align)) {
    if (!ZR_COUNT_MALLOC) nam::test::noteAllocation(size, pointer);
    return pointer;
  }
  throw std::bad_alloc();
}
void release(void* pointer) {
  if (!ZR_COUNT_MALLOC) nam::test::noteRelease(pointer);
  std::free(pointer);
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { release(pointer); }
