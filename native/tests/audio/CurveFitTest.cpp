/*
 * Tests the static curve fit on captures built so that every block's levels are known, comparing
 * its peaks with the output's extremes and its slopes with a double-precision reference fit. It
 * also checks that only the first 50 blocks are read and that a silent output yields non-finite
 * slopes. A last check covers the slope-factor search over 0.8 to 1.2: it takes the smallest
 * error, the later factor on a tie, and 1 when no error compares.
 */
#include "audio/CurveFit.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace zr {
namespace {

constexpr float kRate = 44100.0f;
// 4410 samples, a tenth of a second at kRate.
constexpr int kBlock = 4410;

// Per block: the input level p, the output's highest value clamped to at least 0, and its lowest
// value clamped to at most 0.
struct Levels {
  std::vector<double> p, hi, lo;
};

// 50 blocks whose input alternates +P and -P, P rising, and whose output is
// `curve` of it: every block's peak, highest and lowest are known exactly.
struct Capture {
  std::vector<float> input, output;
  Levels levels;
};

template <typename Curve>
Capture construct(Curve curve) {
  Capture c{std::vector<float>(50 * kBlock), std::vector<float>(50 * kBlock), {}};
  for (int k = 0; k < 50; ++k) {
    // Levels grow by 10% per block, from 0.01 at block 0 to about 1.07 at block 49.
    const float p = 0.01f * std::pow(1.1f, static_cast<float>(k));
    for (int i = 0; i < kBlock; ++i) {
      const float x = i % 2 == 0 ? p : -p;
      c.input[k * kBlock + i] = x;
      c.output[k * kBlock + i] = curve(x);
    }
    c.levels.p.push_back(p);
    c.levels.hi.push_back(std::max(0.0f, curve(p)));
    c.levels.lo.push_back(std::min(0.0f, curve(-p)));
  }
  return c;
}

// The fit, recomputed in double precision: the gains over the quiet blocks
// and the factor h with the smallest squared error (a tie to the later h).
struct Reference {
  double aPlus, aMinus, kPlus, kMinus;
};

// The peaks are the largest hi and the largest -lo; the quiet gain is a least-squares fit of level
// against p over the blocks up to the first whose level reaches half the peak.
Reference referenceFit(const Levels& l) {
  Reference r{};
  for (std::size_t k = 0; k < l.p.size(); ++k) {
    r.aPlus = std::max(r.aPlus, l.hi[k]);
    r.aMinus = std::max(r.aMinus, -l.lo[k]);
  }
  auto gain = [&](const std::vector<double>& level, bool positive) {
    double cross = 0.0, power = 0.0;
    for (std::size_t k = 0; k < level.size(); ++k) {
      cross += l.p[k] * level[k];
      power += l.p[k] * l.p[k];
      // The break comes after the block is summed, so the crossing block counts.
      if (positive ? level[k] >= r.aPlus * 0.5 : level[k] <= -r.aMinus * 0.5) break;
    }
    return cross / power;
  };
  // A curve a(1 - e^-kx) has slope a*k at zero, so dividing the gain by the peak gives the
  // starting k.
  const double g = gain(l.hi, true) / r.aPlus;
  const double fn = -gain(l.lo, false) / r.aMinus;
  auto error = [&](double kp, double kn) {
    double e = 0.0;
    for (std::size_t k = 0; k < l.p.size(); ++k) {
      e += std::pow(l.hi[k] - r.aPlus * (1.0 - std::exp(-kp * l.p[k])), 2);
      e += std::pow(l.lo[k] - r.aMinus * (std::exp(-kn * l.p[k]) - 1.0), 2);
    }
    return e;
  };
  auto best = [&](auto errorOf) {
    // Starting at DBL_MAX with <= lets the later of equal errors win; a NaN error never compares,
    // which leaves 1.
    double bestError = DBL_MAX, winner = 1.0;
    for (int i = 0; i < 9; ++i) {
      const double h = 0.8 + 0.05 * i;
      if (errorOf(h) <= bestError) bestError = errorOf(h), winner = h;
    }
    return winner;
  };
  // The positive slope is fitted first, with the negative side at its starting value; the negative
  // fit then uses the finished kPlus, so the order matters.
  r.kPlus = g * best([&](double h) { return error(h * g, fn); });
  r.kMinus = fn * best([&](double h) { return error(r.kPlus, h * fn); });
  return r;
}

TEST(CurveFit, PeaksAreTheOutputsExtremesAndSlopesTheBestFactorOfTheQuietGain) {
  const Capture c = construct([](float x) {
    return x > 0.0f ? 0.8f * (1.0f - std::exp(-3.0f * x)) : 0.6f * (std::exp(2.0f * x) - 1.0f);
  });
  const StaticCurve fit = fitStaticCurve(c.input.data(), c.output.data(), kRate);
  const Reference r = referenceFit(c.levels);
  // Both peaks must equal the capture's extremes exactly, the negative one as a positive
  // magnitude.
  EXPECT_EQ(fit.positivePeak, *std::max_element(c.output.begin(), c.output.end()));
  EXPECT_EQ(fit.negativePeak, -*std::min_element(c.output.begin(), c.output.end()));
  EXPECT_NEAR(fit.positiveSlope, r.kPlus, 1e-4 * r.kPlus);
  EXPECT_NEAR(fit.negativeSlope, r.kMinus, 1e-4 * r.kMinus);
}

TEST(CurveFit, LooksAtTheFirst50BlocksOnly) {
  Capture c = construct([](float x) { return 0.5f * x; });
  // Anything beyond the 50 blocks is not looked at.
  c.input.resize(c.input.size() + kBlock, 1.0f);
  // If these samples were read, they would raise the peak to 9, and the input of 1 would add a new
  // level.
  c.output.resize(c.output.size() + kBlock, 9.0f);
  const StaticCurve fit = fitStaticCurve(c.input.data(), c.output.data(), kRate);
  // The peak equals the curve at the last of the 50 levels: 0.5 times about 1.07.
  EXPECT_EQ(fit.positivePeak, 0.5f * static_cast<float>(c.levels.p.back()));
}

TEST(CurveFit, ASilentOutputGivesNoFiniteCurve) {
  // With a zero output both peaks are 0, and the slope, a gain divided by the peak, has no finite
  // value.
  const Capture c = construct([](float) { return 0.0f; });
  const StaticCurve fit = fitStaticCurve(c.input.data(), c.output.data(), kRate);
  EXPECT_EQ(fit.positivePeak, 0.0f);
  EXPECT_FALSE(std::isfinite(fit.positiveSlope));
  EXPECT_FALSE(std::isfinite(fit.negativeSlope));
}

struct FactorCase {
  const char* name;
  std::vector<float> errors;  // for h = 0.80, 0.85, ..., 1.20
  int winner;                 // index into those h, -1 for the starting 1
};

class SlopeFactor : public ::testing::TestWithParam<FactorCase> {};

TEST_P(SlopeFactor, PicksTheSmallestErrorAndOnATieTheLaterH) {
  const FactorCase& c = GetParam();
  std::vector<float> seen;
  // Each call records its factor and gets the error at its call index, so errors are matched to
  // factors in the order the search tries them.
  const float h = bestSlopeFactor([&](float factor) {
    seen.push_back(factor);
    return c.errors[seen.size() - 1];
  });
  // The search evaluates each of the nine factors exactly once.
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_NEAR(seen.front(), 0.8f, 1e-7f);
  EXPECT_NEAR(seen.back(), 1.2f, 1e-6f);
  // In the all-NaN case no comparison succeeds, so the starting 1 survives.
  EXPECT_EQ(h, c.winner < 0 ? 1.0f : seen[c.winner]);
}

INSTANTIATE_TEST_SUITE_P(
    , SlopeFactor,
    ::testing::Values(FactorCase{"Smallest", {9, 8, 7, 3, 5, 6, 7, 8, 9}, 3},
                      FactorCase{"TieGoesToTheLater", {9, 2, 7, 2, 5, 6, 7, 8, 9}, 3},
                      FactorCase{"AllEqualGivesTheLast", {4, 4, 4, 4, 4, 4, 4, 4, 4}, 8},
                      FactorCase{"AllNaNKeepsOne", {NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zr
