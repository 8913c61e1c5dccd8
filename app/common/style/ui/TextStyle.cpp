/*
 * Turns a text style into a pixel size and a font from the instance's scale and locale, and ties a
 * callback to the change notices of both.
 */
#include "common/style/ui/TextStyle.h"

#include "common/style/ui/SourceFont.h"
#include "runtime/Instance.h"

double ZrTextStyle::pixelSize(zr::Instance& instance) const {
  // A step follows the window's current offset; a fixed double is returned unchanged.
  if (const auto* step = std::get_if<TextSizeScale::Step>(&size)) return instance.textSizeScale().size(*step);
  return std::get<double>(size);
}

QFont ZrTextStyle::font(zr::Instance& instance) const {
  QFont font = sourceFont(instance.locale().value(), pixelSize(instance));
  font.setWeight(weight);
  return font;
}

std::vector<zr::Subscription> followTextSettings(zr::Instance& instance, std::function<void()> apply) {
  std::vector<zr::Subscription> subscriptions;
  subscriptions.push_back(instance.locale().onChanged([apply](const QString&) { apply(); }));
  subscriptions.push_back(instance.textSizeScale().onChanged(apply));
  return subscriptions;
}
