#pragma once
// Reproducible test signals for the audio tests and benchmarks.

#include <cstddef>
#include <random>
#include <vector>

namespace zr::test {

// `n` samples of white noise, uniform in [-1, 1], the same for every seed.
inline std::vector<float> noise(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float& x : v) x = dist(rng);
  return v;
}

}  // namespace zr::test
