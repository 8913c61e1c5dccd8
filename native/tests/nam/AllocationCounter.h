#pragma once
// Counts the heap allocations made on the calling thread while a counter is
// alive, and the bytes they asked for: operator new in every build, malloc
// too where no sanitizer owns it.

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
  // Whether malloc itself is counted in this build.
  static bool countsMalloc();

private:
  friend void noteAllocation(std::size_t size);
  long count_ = 0;
  std::size_t bytes_ = 0;
  AllocationCounter* previous_ = nullptr;
};

}  // namespace nam::test
