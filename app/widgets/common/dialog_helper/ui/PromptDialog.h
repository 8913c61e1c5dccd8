#pragma once
// The one-button information dialog: a title with a close cross, a rule, the
// message and "OK". OK (also by Return or Enter) calls onOk and then closes
// the dialog; the cross and a tap anywhere else on the panel (or on the
// dimmed layer, which the route handles) close it without calling onOk.
//
// Threads: GUI thread only.

#include <functional>

#include "widgets/common/ui/DialogPanel.h"

namespace zr {
class Instance;
}

class PromptDialog final : public DialogPanel {
  Q_OBJECT

 public:
  static constexpr const char* kOkBackgroundImage = "assets/image/common/window_bg_ok.png";
  static constexpr int kTitleMaxLines = 3;

  PromptDialog(zr::Instance& instance, const QString& title, const QString& message, std::function<void()> onOk,
               QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onOk_;
  bool pressed_ = false;
};
