/*
 * Numeric helpers for the sliders. stepsFrom counts a value in steps from min, and both
 * algorithmSliderDivisions and movesByAStep compare through it. kWholeStepTolerance absorbs
 * floating-point error in decimal steps.
 */
#include "zr_components_package/SliderValues.h"

#include <algorithm>
#include <cmath>

#include "model/NumberText.h"
#include "model/ValueDisplay.h"

namespace {

// Quotients of decimal steps in doubles land a few units of the last place
// off a whole number.
constexpr double kWholeStepTolerance = 1e-9;

double stepsFrom(double min, double value, double step) { return (value - min) / step; }

}  // namespace

double roundToPrecision(double value, int precision) { return readNumber(setValuePrecision(value, precision)); }

int stepPrecision(double step) { return getValuePrecision(stepText(step)); }

int algorithmSliderDivisions(double min, double max, double step) {
  if (!(step > 0) || !(max > min)) return 0;
  // Range 0 to 0.3, step 0.1: the quotient is just under 3, and adding the tolerance makes floor
  // give 3.
  const double steps = std::floor(stepsFrom(min, max, step) + kWholeStepTolerance);
  return steps >= 1 && steps <= 11 ? static_cast<int>(steps) : 0;
}

bool movesByAStep(double from, double to, double min, double step) {
  // A step that is zero, negative or NaN counts any change as a move.
  if (!(step > 0)) return from != to;
  return std::abs(stepsFrom(min, to, step) - stepsFrom(min, from, step)) >= 1.0 - kWholeStepTolerance;
}

double algorithmSliderWheelValue(double value, double min, double max, double step, double delta) {
  double change = 0;
  if (max > 300) {
    // Range 20 to 20000, delta 3: the change is 19980 * 0.01 * 3 = 599.4.
    change = (max - min) * 0.01 * std::clamp(delta, -10.0, 10.0);
  } else {
    const double held = std::clamp(delta, -0.1, 0.1);
    // Step 1, delta 0.05: the step is larger, so the value moves by 1. Step 0.01, delta 0.5: the
    // delta is held to 0.1 and the value moves by 0.1.
    if (step > std::abs(held)) {
      change = delta < 0 ? -step : step;
    } else {
      change = held;
    }
  }
  return std::clamp(value + change, min, max);
}

double committedValue(double typed, double min, double max, int precision) {
  // Out-of-range values return the bound itself, unrounded.
  if (typed < min) return min;
  if (typed > max) return max;
  return roundToPrecision(typed, precision);
}

double readCommittedValue(QStringView key, const QString& text, const QString& shownText, double current,
                          QStringView locale) {
  if (text == shownText) return current;
  return getControlsConversionValueNumber(key, text, locale);
}
