#pragma once
// How a toolkit control writes a text: colour, size and weight, in the
// window's "Source" font for its locale. A size is either a step of the
// window's text-size scale (it follows the user's text-size preference) or
// a fixed number of pixels.
//
// Controls re-apply their fonts and translated texts when the window's
// locale or text size changes: followTextSettings() runs a callback then.
//
// Threads: GUI thread only.

#include <QColor>
#include <QFont>

#include <functional>
#include <variant>
#include <vector>

#include "common/style/TextSizeScale.h"
#include "runtime/Subscription.h"

namespace zr {
class Instance;
}

struct ZrTextStyle {
  QColor colour = QColor::fromRgba(0xFFCCCCCC);
  std::variant<TextSizeScale::Step, double> size = 14.0;
  QFont::Weight weight = QFont::Normal;

  double pixelSize(zr::Instance& instance) const;
  QFont font(zr::Instance& instance) const;
};

// Runs `apply` after each change of the window's locale or text size.
[[nodiscard]] std::vector<zr::Subscription> followTextSettings(zr::Instance& instance, std::function<void()> apply);
