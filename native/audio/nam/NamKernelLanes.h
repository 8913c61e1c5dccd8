#pragma once
// Lanes of floats as the renderer's kernels compute on them: one AVX
// register where the path has AVX, one SSE register otherwise. Include it
// only from a kernel source (*Kernels.cpp): everything here lives in the
// path's own namespace, so the baseline and x86-64-v3 copies never share
// code.

#include <cstddef>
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

using Bits = int __attribute__((vector_size(sizeof(Lane))));

inline float absolute(float x) { return __builtin_fabsf(x); }

inline Lane absolute(Lane x) {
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

// tanh and exp of whole lanes. An LSTM waits for every tanh and exp of a
// frame before the next one starts, so these evaluate their polynomials in
// parallel halves (Estrin) rather than one long chain (Horner); elsewhere
// that costs nothing.

// a held to [lo, hi] by one min and one max (a compare and a blend take
// longer, and an LSTM's every frame waits for them).
inline Lane clamped(Lane a, float lo, float hi) {
#if defined(__AVX__)
  const __m256 below = _mm256_min_ps(reinterpret_cast<__m256>(a), reinterpret_cast<__m256>(splat(hi)));
  return reinterpret_cast<Lane>(_mm256_max_ps(below, reinterpret_cast<__m256>(splat(lo))));
#else
  const __m128 below = _mm_min_ps(reinterpret_cast<__m128>(a), reinterpret_cast<__m128>(splat(hi)));
  return reinterpret_cast<Lane>(_mm_max_ps(below, reinterpret_cast<__m128>(splat(lo))));
#endif
}

// tanh: Eigen's rational approximation of float tanh, a few ulp. Eigen
// returns x itself below |x| = 0.0004; the quotient is within an ulp of it
// there, and the select would cost an LSTM's every frame.
[[gnu::always_inline]] inline Lane exactTanh(Lane a) {
#if defined(__FMA__)
  const float clamp = 7.99881172180175781f;
#else
  const float clamp = 7.90531110763549805f;
#endif
  const Lane x = clamped(a, -clamp, clamp);
  const Lane y = x * x;
  const Lane y2 = y * y;
  const Lane y4 = y2 * y2;
  const Lane n01 = multiplyAdd(y, splat(6.37261928875436e-04f), splat(4.89352455891786e-03f));
  const Lane n23 = multiplyAdd(y, splat(5.12229709037114e-08f), splat(1.48572235717979e-05f));
  const Lane n45 = multiplyAdd(y, splat(2.00018790482477e-13f), splat(-8.60467152213735e-11f));
  const Lane n46 = multiplyAdd(y2, splat(-2.76076847742355e-16f), n45);
  const Lane n03 = multiplyAdd(y2, n23, n01);
  const Lane d01 = multiplyAdd(y, splat(2.26843463243900e-03f), splat(4.89352518554385e-03f));
  const Lane d23 = multiplyAdd(y, splat(1.19825839466702e-06f), splat(1.18534705686654e-04f));
  const Lane q = multiplyAdd(y2, d23, d01);
  // x / q starts while the numerator is still being summed.
  return multiplyAdd(y4, n46, n03) * (x / q);
}

// exp: the Cephes polynomial on x - m ln 2, times 2^m built in the exponent
// bits; within an ulp or two. Clamped so that 2^m stays a normal number
// (exp(88) is near the largest float, exp(-87) near the smallest normal).
[[gnu::always_inline]] inline Lane exactExp(Lane a) {
  const Lane x = clamped(a, -87.0f, 88.0f);
  // 1.5 * 2^23 + 127: adding it rounds x / ln 2 to an integer m and leaves
  // m + 127 in the low mantissa bits.
  const float shifter = 12582912.0f + 127.0f;
  const Lane shifted = multiplyAdd(x, splat(1.44269504088896341f), splat(shifter));
  const Lane m = shifted - shifter;
#if defined(__FMA__)
  // A fused step keeps m ln 2 exact enough in one go (|m| <= 127).
  const Lane r = multiplyAdd(m, splat(-0.693147180559945309f), x);
#else
  Lane r = multiplyAdd(m, splat(-0.693359375f), x);
  r = multiplyAdd(m, splat(2.12194440e-4f), r);
#endif
  // exp(r) = 1 + r + r^2 (c0 + c1 r + ... + c5 r^5), summed in pairs.
  const Lane r2 = r * r;
  const Lane r4 = r2 * r2;
  const Lane u23 = multiplyAdd(r, splat(1.6666665459E-1f), splat(5.0000001201E-1f));
  const Lane u45 = multiplyAdd(r, splat(8.3334519073E-3f), splat(4.1665795894E-2f));
  const Lane u67 = multiplyAdd(r, splat(1.9875691500E-4f), splat(1.3981999507E-3f));
  const Lane v03 = multiplyAdd(r2, u23, r + 1.0f);
  const Lane v47 = multiplyAdd(r2, u67, u45);
  const Lane expR = multiplyAdd(r4, v47, v03);
  const Lane twoToM = reinterpret_cast<Lane>(reinterpret_cast<Bits>(shifted) << 23);
  return expR * twoToM;
}


// 1 / (1 + exp(-x)) as it stands: an LSTM's forget gate a hair below 1 sets
// how slowly a unit's cell forgets, and that rounding must be the plain
// formula's.
[[gnu::always_inline]] inline Lane exactSigmoid(Lane x) { return 1.0f / (1.0f + exactExp(-x)); }

// The first `count` (< kLane) values of p as a lane, the rest zero, and
// back: the values past the end of a run are never touched.
inline Lane loadPartLane(const float* p, int count) {
  Lane v{};
  std::memcpy(&v, p, static_cast<std::size_t>(count) * sizeof(float));
  return v;
}

inline void storePartLane(float* p, Lane v, int count) {
  std::memcpy(p, &v, static_cast<std::size_t>(count) * sizeof(float));
}

// p[i] = f(p[i]) for i < n, a lane at a time: an elementwise f gives every
// value the same bits wherever it falls. With `sum`, also sum[i] += p[i].
template <typename F>
[[gnu::always_inline]] inline void eachLane(float* p, int n, F f, float* sum = nullptr) {
  int i = 0;
  if (sum == nullptr) {
    for (; i + kLane <= n; i += kLane) storeLane(p + i, f(loadLane(p + i)));
    if (i < n) storePartLane(p + i, f(loadPartLane(p + i, n - i)), n - i);
    return;
  }
  for (; i + kLane <= n; i += kLane) {
    const Lane v = f(loadLane(p + i));
    storeLane(p + i, v);
    storeLane(sum + i, loadLane(sum + i) + v);
  }
  if (i < n) {
    const int rest = n - i;
    const Lane v = f(loadPartLane(p + i, rest));
    storePartLane(p + i, v, rest);
    storePartLane(sum + i, loadPartLane(sum + i, rest) + v, rest);
  }
}

}  // namespace
}  // namespace zr::ZR_KERNEL_NAMESPACE
