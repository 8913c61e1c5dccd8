/*
 * Records which shown slider's value field holds its window's focus, by the slider's object name
 * and its rank among shown sliders of that name, then finds the same name and rank in rebuilt
 * content to give the focus back. Ranking by name lets several sliders share one name.
 */
#include "widgets/common/ui/ValueFieldFocus.h"

#include <QWidget>

#include <algorithm>
#include <vector>

#include "widgets/common/ui/SliderControl.h"
#include "widgets/common/ui/ZrTextField.h"

namespace {

// The sliders of `content` in its order, those being released (hidden with
// their old rows) left out.
std::vector<SliderControl*> sliders(const QWidget& content) {
  std::vector<SliderControl*> shown;
  for (SliderControl* control : content.findChildren<SliderControl*>()) {
    // isVisibleTo(&content) leaves out sliders hidden relative to the content, so released rows
    // neither count in a rank nor take the focus.
    if (control->isVisibleTo(&content)) shown.push_back(control);
  }
  return shown;
}

}  // namespace

ValueFieldFocus ValueFieldFocus::of(const QWidget* content) {
  ValueFieldFocus taken;
  if (content == nullptr) return taken;
  // The window's focus widget, also while another window is the active one.
  const QWidget* focus = content->window()->focusWidget();
  if (focus == nullptr || !content->isAncestorOf(focus)) return taken;
  const std::vector<SliderControl*> shown = sliders(*content);
  const auto held =
      std::find_if(shown.begin(), shown.end(), [focus](const SliderControl* c) { return &c->field() == focus; });
  if (held == shown.end()) return taken;
  const ZrTextField& field = (*held)->field();
  taken.held_ = true;
  taken.name_ = (*held)->objectName();
  // The rank counts earlier shown sliders with the same name: the third slider named "gain" gets
  // 2.
  taken.ordinal_ = static_cast<int>(std::count_if(
      shown.begin(), held, [&taken](const SliderControl* c) { return c->objectName() == taken.name_; }));
  // A selection as long as the text covers all of it; an empty field has no selection, so this is
  // false.
  taken.wholeSelected_ = field.hasSelectedText() && field.selectedText().size() == field.text().size();
  return taken;
}

void ValueFieldFocus::restore(QWidget& content) const {
  if (!held_) return;
  int ordinal = 0;
  for (SliderControl* control : sliders(content)) {
    if (control->objectName() != name_) continue;
    // Each match advances the count; only the match at the stored rank takes the focus. With fewer
    // matches nothing happens.
    if (ordinal++ != ordinal_) continue;
    ZrTextField& field = control->field();
    field.setFocus(Qt::OtherFocusReason);
    if (wholeSelected_) field.selectAll();
    return;
  }
}
