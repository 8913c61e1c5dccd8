#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#include "support/Sanitizers.h"

#if ZR_UNDER_ADDRESS_SANITIZER || ZR_UNDER_THREAD_SANITIZER
#define ZR_COUNT_MALLOC 0
#else
#define ZR_COUNT_MALLOC 1
#endif

namespace nam::test {
namespace {
thread_local AllocationCounter* active = nullptr;
}  // namespace

AllocationCounter::AllocationCounter() : previous_(active) { active = this; }

AllocationCounter::~AllocationCounter() { active = previous_; }

bool AllocationCounter::countsMalloc() { return ZR_COUNT_MALLOC != 0; }

void noteAllocation(std::size_t size) {
  if (active == nullptr) return;
  ++active->count_;
  active->bytes_ += size;
}

}  // namespace nam::test

#if ZR_COUNT_MALLOC
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size) {
  nam::test::noteAllocation(size);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  nam::test::noteAllocation(count * size);
  return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) {
  nam::test::noteAllocation(size);
  return __libc_realloc(pointer, size);
}
int posix_memalign(void** pointer, std::size_t alignment, std::size_t size) {
  nam::test::noteAllocation(size);
  *pointer = __libc_memalign(alignment, size);
  return *pointer != nullptr ? 0 : ENOMEM;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  nam::test::noteAllocation(size);
  return __libc_memalign(alignment, size);
}
}
#endif

namespace {
// Where malloc is counted, operator new is counted through it.
void* allocate(std::size_t size) {
  if (!ZR_COUNT_MALLOC) nam::test::noteAllocation(size);
  if (void* pointer = std::malloc(size == 0 ? 1 : size)) return pointer;
  throw std::bad_alloc();
}
void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  if (!ZR_COUNT_MALLOC) nam::test::noteAllocation(size);
  const auto align = static_cast<std::size_t>(alignment);
  if (void* pointer = std::aligned_alloc(align, (size + align - 1) / align * align)) return pointer;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void operator delete(void* pointer) noexcept { std::free(pointer); }
void operator delete[](void* pointer) noexcept { std::free(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { std::free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { std::free(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { std::free(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { std::free(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { std::free(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { std::free(pointer); }
