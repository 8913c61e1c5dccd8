#pragma once
// The text-size scale of one window: seven text sizes (12, 13, 14, 16, 20,
// 22, 26 logical pixels), each shifted by one offset taken from the
// "font_size" preference: 0 (larger) gives +2, 1 (normal) gives 0, 2
// (smaller) gives -2, any other value 0. Until the preference has been
// applied the offset is 0. Each window's instance owns one
// (Instance::textSizeScale()); pages size their texts from it and redraw on
// onChanged.
//
// Threads: GUI thread only.

#include <array>
#include <functional>

#include "runtime/Observable.h"
#include "runtime/Subscription.h"

class TextSizeScale {
 public:
  // One step of the scale, named after its base size.
  enum class Step { s12, s13, s14, s16, s20, s22, s26 };

  static constexpr std::array<double, 7> kBaseSizes{12, 13, 14, 16, 20, 22, 26};
  // The theme's default size, for a text that names no step of the scale; it
  // does not follow the offset.
  static constexpr double kThemeTextSize = 14;

  // `fontSizePreference` as Preferences::fontSize() reads it.
  void applyFontSizePreference(int fontSizePreference);
  int offset() const { return offset_.value(); }
  double size(Step step) const;

  // Runs `listener` after each change of the offset.
  [[nodiscard]] zr::Subscription onChanged(std::function<void()> listener);

 private:
  zr::Observable<int> offset_{0};
};
