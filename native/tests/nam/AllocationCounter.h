#pragma once
// Counts the heap allocations made on the calling thread while a counter is
// alive: operator new in every build, malloc too where no sanitizer owns it.

namespace nam::test {

class AllocationCounter {
public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  long count() const { return count_; }
  // Whether malloc itself is counted in this build.
  static bool countsMalloc();

private:
  long count_ = 0;
  long* previous_ = nullptr;
};

}  // namespace nam::test
