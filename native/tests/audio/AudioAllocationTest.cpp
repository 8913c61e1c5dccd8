// The audio kernels' real-time contract: processing never touches the heap.
// This binary replaces the global allocation functions to count every call.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <cstdlib>
#include <new>
#include <vector>

#include "KernelPaths.h"
#include "audio/HalfBandIir.h"
#include "audio/PartitionedConvolver.h"

namespace {
// Counts every replaced allocation in the process, from any thread.
std::atomic<long> allocations{0};

void* countedAllocation(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, so a zero-size request is turned into 1 byte so that operator new
  // does not throw for it.
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = countedAllocation(size)) return p;
  throw std::bad_alloc();
}
// The array and nothrow forms also go through countedAllocation, so every form of new is counted
// once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
// Every delete form frees with std::free to match the malloc above. Frees are not counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace zr {
namespace {

// Counts the allocations made while `work` runs.
template <typename Work>
long allocationsDuring(Work&& work) {
  // The counter is process-wide, so allocations made by other threads while `work` runs are
  // counted too.
  const long before = allocations.load();
  work();
  return allocations.load() - before;
}

TEST(AudioAllocationCount, SeesAnAllocation) {
  // The volatile pointer keeps the allocation from being optimised away, so this test shows that
  // the replaced operator new is actually in use.
  int* volatile p = nullptr;
  EXPECT_EQ(allocationsDuring([&] { p = new int(1); }), 1);
  delete p;
}

using AudioAllocation = test::KernelPathTest;
ZR_INSTANTIATE_FOR_KERNEL_PATHS(AudioAllocation);

TEST_P(AudioAllocation, FourTimesMapNeverAllocates) {
  OverSampler overSampler;
  overSampler.reset();
  std::vector<float> samples(4096, 0.25f);
  // Chooses the oversampler entry point for the kernel path this test instance is running.
  const auto overSample = ZR_PICK_KERNEL(path(), overSample4x);
  EXPECT_EQ(allocationsDuring([&] { overSample(overSampler, samples.data(), static_cast<int>(samples.size())); }), 0);
}

}  // namespace
}  // namespace zr

namespace zr {
namespace {

TEST_P(AudioAllocation, ConvolverProcessNeverAllocates) {
  // The convolver is created and initialised before measuring, so setup allocations are left out
  // of the count.
  auto convolver = std::make_unique<vmo_ir_instance_f32>();
  std::vector<float> ir(kConvolverMaxIrLength, 0.001f);
  ASSERT_TRUE(convolverInit(convolver.get(), ir.data(), static_cast<int>(ir.size())));
  float block[kConvolverBlockLength] = {};
  block[0] = 1.0f;
  const auto process = ZR_PICK_KERNEL(path(), convolverProcessMono);
  // A hundred blocks must make no allocation, not only the first one.
  EXPECT_EQ(allocationsDuring([&] {
              for (int i = 0; i < 100; ++i) process(convolver.get(), block);
            }),
            0);
  convolverFree(convolver.get());
}

}  // namespace
}  // namespace zr
