/*
 * Maps graph positions to filter types and computes one filter's magnitude response. Cookbook
 * biquad coefficients are rewritten in bilinear form, evaluated at each grid point's tabled
 * tangent and converted to dB. Every input that cannot give finite coefficients returns a flat 0
 * dB list, and each list carries the grid's x values.
 */
#include "widgets/globalEQPainter/GlobalEQFilter.h"

#include <cmath>
#include <optional>

#include "widgets/globalEQPainter/GlobalEQFilters.h"

int eqFilterType(int position) {
  if (position == kEqLowCut) return kEqLowCutType;
  if (position == kEqHighCut) return kEqHighCutType;
  // Positions 1 to 4 map in order to types 2 to 5; every other position gives -1, which
  // cookbookBiquad rejects.
  if (position >= kEqBand1 && position <= kEqBand4) return kEqBand1Type + (position - kEqBand1);
  return -1;
}

namespace {

struct Biquad {
  double b0, b1, b2, a0, a1, a2;
};

std::optional<Biquad> cookbookBiquad(int filterType, double gain, double frequency, double q) {
  // A = 10^(gain/40) is the peaking amplitude, and w0 is the angular frequency as a fraction of
  // the sample rate. alpha = sin(w0) / 2Q, which is why Q must be positive before this is called.
  const double A = std::pow(10.0, gain / 40.0);
  const double w0 = kEqTwoPi * frequency / kEqSampleRate;
  const double cosW0 = std::cos(w0);
  const double alpha = std::sin(w0) / (2.0 * q);
  if (filterType == kEqLowCutType)
    return Biquad{(1 + cosW0) / 2, -(1 + cosW0), (1 + cosW0) / 2, 1 + alpha, -2 * cosW0, 1 - alpha};
  if (filterType == kEqHighCutType)
    return Biquad{(1 - cosW0) / 2, 1 - cosW0, (1 - cosW0) / 2, 1 + alpha, -2 * cosW0, 1 - alpha};
  if (filterType >= kEqBand1Type && filterType <= kEqBand4Type)
    return Biquad{1 + alpha * A, -2 * cosW0, 1 - alpha * A, 1 + alpha / A, -2 * cosW0, 1 - alpha / A};
  return std::nullopt;
}

// A polynomial b0 + b1 z^-1 + b2 z^-2 rewritten for z = (1 + jt) / (1 - jt),
// with t = tan(w / 2): there it is (c2 - c0 t^2) + j c1 t, up to conjugation
// and a factor shared by numerator and denominator, neither of which changes
// the magnitude of their ratio.
struct BilinearForm {
  double c0, c1, c2;

  // Substituting z^-1 = (1 - jt)/(1 + jt) and multiplying by (1 + jt)^2 gives a real part of (b0 +
  // b1 + b2) - (b0 - b1 + b2)t^2 and an imaginary part of 2(b0 - b2)t. Here they are scaled by 4
  // with the imaginary sign flipped.
  BilinearForm(double b0, double b1, double b2) : c0(4 * (b0 - b1 + b2)), c1(8 * (b2 - b0)), c2(4 * (b0 + b1 + b2)) {}
  bool isFinite() const { return std::isfinite(c0) && std::isfinite(c1) && std::isfinite(c2); }
};

EqResponseList flatResponse() {
  EqResponseList list{};
  const auto& grid = eqFrequencyGrid();
  for (int j = 0; j < kEqGridSize; ++j) list[j] = {grid[j].x, 0.0};
  return list;
}

}  // namespace

EqResponseList globelEQFilter(int filterType, double gain, double frequency, double q) {
  // Checked first, so a cut's off frequency returns flat even when its type or Q is invalid.
  if (frequency == kEqLowCutOffFrequency || frequency == kEqHighCutOffFrequency) return flatResponse();
  // A Q of zero or below would divide by zero in alpha. A non-finite input would make every point
  // non-finite.
  if (!std::isfinite(gain) || !std::isfinite(frequency) || !std::isfinite(q) || q <= 0) return flatResponse();
  const std::optional<Biquad> biquad = cookbookBiquad(filterType, gain, frequency, q);
  // Types 1, 6 and -1 produce no biquad.
  if (!biquad) return flatResponse();
  const BilinearForm n(biquad->b0, biquad->b1, biquad->b2);
  const BilinearForm d(biquad->a0, biquad->a1, biquad->a2);
  // Finite inputs can still overflow, since a huge gain makes A infinite and with it b0, so the
  // coefficients are checked after they are built.
  if (!n.isFinite() || !d.isFinite()) return flatResponse();

  EqResponseList list{};
  const auto& grid = eqFrequencyGrid();
  for (int j = 0; j < kEqGridSize; ++j) {
    const double t = grid[j].tangent;
    const double nr = n.c2 - n.c0 * t * t;
    const double ni = n.c1 * t;
    const double dr = d.c2 - d.c0 * t * t;
    const double di = d.c1 * t;
    // Complex division N/D: multiply by the conjugate of D and divide by |D|^2.
    const double dd = dr * dr + di * di;
    const double re = (nr * dr + ni * di) / dd;
    const double im = (ni * dr - nr * di) / dd;
    const double m = std::sqrt(re * re + im * im);
    // A magnitude of 0 gives -infinity dB, which the curve treats as out of range.
    list[j] = {grid[j].x, 20.0 * eqLog10(m)};
  }
  return list;
}
