#pragma once
// Run-time choice between the CPU paths a hot kernel is compiled for.
//
// A kernel source (built by zr_add_cpu_kernels, see cmake/ZrCpuKernels.cmake)
// is compiled once per path, each time into its own namespace:
//
//   // FooKernels.cpp
//   namespace zr::ZR_KERNEL_NAMESPACE {
//   void fooBlock(float* samples, int count) { ... }
//   }
//
// Its header declares the function for both paths and callers pick one:
//
//   namespace zr {
//   ZR_DECLARE_KERNELS(void fooBlock(float* samples, int count);)
//   }
//   ZR_PICK_KERNEL(cpu::machinePath(), fooBlock)(samples, count);
//
// Everything a kernel calls must be inlined into it or live in its own
// namespace (or an unnamed one): an inline function or template from another
// namespace compiled here would be shared with baseline code by the linker.
// The paths do not give the same bits: the x86-64-v3 copy fuses the
// multiply-adds a kernel asks to fuse and works on wider lanes, so its sums
// round differently (the model renderer's outputs differ by up to about
// 1.6e-6), and the two paths agree only within the tolerance their tests
// allow. What holds on each path: it is deterministic, and its results do
// not depend on the alignment of the buffers it is given (kernels load
// lanes unaligned rather than peeling to an aligned start). Audio code is
// built with -ffp-contract=off, so the compiler never fuses a multiply and
// an add on its own.
//
// Thread safety: every function here may be called from any thread.

namespace zr::cpu {

enum class KernelPath {
  baseline,   // x86-64 as every 64-bit x86 processor runs it (or the native baseline elsewhere)
  x86_64_v3,  // AVX2, FMA, BMI1/2, F16C, LZCNT, MOVBE
};

inline constexpr KernelPath kAllKernelPaths[] = {KernelPath::baseline, KernelPath::x86_64_v3};

// Whether this build has `path` and this processor can run it.
bool canRun(KernelPath path);

// The fastest path this machine runs, decided on first use.
KernelPath machinePath();

const char* pathName(KernelPath path);

template <typename Fn>
Fn pick(KernelPath path, Fn baseline, Fn x86_64_v3) {
  return path == KernelPath::x86_64_v3 && canRun(path) ? x86_64_v3 : baseline;
}

}  // namespace zr::cpu

// Declares the same kernel functions in each path's namespace; use inside
// the namespace that the kernel source opens around ZR_KERNEL_NAMESPACE.
#define ZR_DECLARE_KERNELS(...)   \
  namespace kernels_baseline {    \
  __VA_ARGS__                     \
  }                               \
  namespace kernels_x86_64_v3 {   \
  __VA_ARGS__                     \
  }

// The variant of kernel `name` (declared in namespace zr) for `path`.
#define ZR_PICK_KERNEL(path, name) \
  ::zr::cpu::pick((path), &::zr::kernels_baseline::name, &::zr::kernels_x86_64_v3::name)
