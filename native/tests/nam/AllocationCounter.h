#pragma once
// Counts the heap allocations made on the calling thread while a counter is
// alive, the bytes they asked for, and the most the thread held at once:
// operator new in every build, malloc too where no sanitizer owns it.

#include <cstddef>

namespace nam::test {

class AllocationCounter {
public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  long count() const { return count_; }
  std::size_t bytes() const { return bytes_; }
  // The most the thread held at once above what it held when the counter
  // started, as the allocator sizes its blocks: what a reading needs, where
  // bytes() adds up every buffer it grows through.
  std::size_t peakBytes() const { return peak_; }
  // Whether malloc itself is counted in this build.
  static bool countsMalloc();

private:
  friend void noteAllocation(std::size_t size, void* block);
  friend void noteRelease(void* block);
  long count_ = 0;
  std::size_t bytes_ = 0;
  long long held_ = 0;  // below 0 when the thread frees what it held before
  std::size_t peak_ = 0;
  AllocationCounter* previous_ = nullptr;
};

}  // namespace nam::test
