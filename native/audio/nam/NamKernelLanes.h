#pragma once
// Lanes of floats as the renderer's kernels compute on them: one AVX
// register where the path has AVX, one SSE register otherwise. Include it
// only from a kernel source (*Kernels.cpp): everything here lives in the
// path's own namespace, so the baseline and x86-64-v3 copies never share
// code.

#include <cstring>

#if defined(__SSE__)
#include <immintrin.h>
#endif

#ifndef ZR_KERNEL_NAMESPACE
#error "NamKernelLanes.h belongs to a kernel source compiled per CPU path"
#endif

namespace zr::ZR_KERNEL_NAMESPACE {
namespace {

#if defined(__AVX__)
using Lane = float __attribute__((vector_size(32)));
constexpr int kLane = 8;
#else
using Lane = float __attribute__((vector_size(16)));
constexpr int kLane = 4;
#endif

inline Lane loadLane(const float* p) {
  Lane v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void storeLane(float* p, Lane v) { std::memcpy(p, &v, sizeof v); }

inline Lane splat(float x) {
#if defined(__AVX__)
  return reinterpret_cast<Lane>(_mm256_set1_ps(x));
#elif defined(__SSE__)
  return reinterpret_cast<Lane>(_mm_set1_ps(x));
#else
  return Lane{} + x;
#endif
}

// acc + w x, fused where the path has FMA (both paths keep their own order).
inline Lane multiplyAdd(Lane w, Lane x, Lane acc) {
#if defined(__FMA__)
  return reinterpret_cast<Lane>(_mm256_fmadd_ps(reinterpret_cast<__m256>(w), reinterpret_cast<__m256>(x),
                                                reinterpret_cast<__m256>(acc)));
#else
  return acc + w * x;
#endif
}

inline float multiplyAdd(float w, float x, float acc) {
#if defined(__FMA__)
  return __builtin_fmaf(w, x, acc);
#else
  return acc + w * x;
#endif
}

inline float absolute(float x) { return __builtin_fabsf(x); }

inline Lane absolute(Lane x) {
  using Bits = int __attribute__((vector_size(sizeof(Lane))));
  return reinterpret_cast<Lane>(reinterpret_cast<Bits>(x) & 0x7FFFFFFF);
}

// The format's rational approximation of tanh.
template <typename T>
T fastTanh(T x) {
  const T ax = absolute(x);
  const T x2 = x * x;
  return x * (2.45550750702956f + 2.45550750702956f * ax + (0.893229853513558f + 0.821226666969744f * ax) * x2) /
         (2.44506634652299f + (2.44506634652299f + x2) * absolute(x + 0.814642734961073f * x * ax));
}

}  // namespace
}  // namespace zr::ZR_KERNEL_NAMESPACE
