#pragma once
// The arithmetic of the toolkit's sliders, apart from their widgets.
//
// Threads: pure functions; any thread.

#include <QString>
#include <QStringView>

// `value` rounded to `precision` decimals as the value display writes it
// (setValuePrecision) and read back; -1 rounds to a whole number.
double roundToPrecision(double value, int precision);

// The decimals a parameter step shows: getValuePrecision of the step's text
// form (1.0 gives -1, 0.1 gives 1, 0.01 gives 2).
int stepPrecision(double step);

// The snapped positions of an effect parameter's slider: the whole steps
// from min to max when there are 1 to 11 of them, else 0 (the slider moves
// continuously). A range that is a whole number of steps counts as such
// although its quotient in doubles falls just below (0.3 / 0.1).
int algorithmSliderDivisions(double min, double max, double step);

// Whether a move from `from` to `to` is at least one whole step, both
// counted in steps from `min` (so 0.2 to 0.3 with step 0.1 is one step,
// although 0.3 - 0.2 is just below 0.1 in doubles).
bool movesByAStep(double from, double to, double min, double step);

// An effect parameter's value after a wheel turn of `delta` (positive for
// wheel up): for a range above 300 one unit of delta (at most 10) moves
// 1 % of the range; otherwise the delta, held to +-0.1, moves by itself
// when the step is no larger, else by one step in its direction (up for 0).
// Clamped to min .. max; not rounded to the step.
double algorithmSliderWheelValue(double value, double min, double max, double step, double delta);

// A committed number held to the range: a number outside it becomes the
// bound it passed, one inside is rounded to `precision` decimals.
double committedValue(double typed, double min, double max, int precision);

// The value a committed value field stands for: the current value when the
// field still shows the current value's display text (a unit or a word of
// it may not read back, "120Hz" of a cut-off frequency reads 0), else what
// the display key reads from the text.
double readCommittedValue(QStringView key, const QString& text, const QString& shownText, double current,
                          QStringView locale);
