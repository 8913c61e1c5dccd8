#pragma once
// A module view of the signal chain: its on/off button, its picture and its
// model name; the picture is the drag source for moving the module, the
// whole view a drop target that places a dragged module before, after or in
// place of this one, and a right mouse press opens the module's menu (copy,
// paste over, delete). Made anew at every rebuild of the chain view.
//
// The zone of a drag is taken from where the module stands at each move,
// so a window resized after the view was made still places the drop right.
// While a drag hovers, the payload's picture shows as a ghost on the side
// it would go, or the picture rises to hint a replace; both animate on the
// instance's clock.
//
// Threads: GUI thread only.

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "pages/main_window/effect_chain/ChainDrag.h"
#include "pages/main_window/effect_chain/Effect.h"
#include "runtime/Animation.h"
#include "runtime/Subscription.h"
#include "widgets/common/ui/TapGesture.h"
#include "widgets/contextmenu/ui/context_menu.h"

namespace zr {
class Instance;
}

class EffectController;

class EffectItem final : public QWidget, public ChainDropTarget {
  Q_OBJECT

 public:
  static constexpr QSize kPictureSize{76, 54};
  static constexpr int kSwitchSize = 24;
  static constexpr int kGap = 10;
  static constexpr int kColumnPadding = 10;
  static constexpr int kNameMaxWidth = 80;
  static constexpr int kNamePadding = 5;
  static constexpr int kNameLines = 2;
  static constexpr int kGhostPadding = 10;
  static constexpr qint64 kAnimationMs = 200;
  static constexpr double kGhostOpacity = 0.5;
  static constexpr double kLeftBehindOpacity = 0.3;
  static constexpr double kHintShare = 0.2;
  static constexpr QRgb kSelectedFill = 0x33C0C0C0;
  static constexpr QRgb kNameColour = 0xFFCCCCCC;
  static constexpr QRgb kMenuText = 0xFFCCCCCC;
  static constexpr QRgb kMenuGreyed = 0xFF9E9E9E;
  static constexpr QRgb kMenuDelete = 0xFFF44336;
  static constexpr double kMenuWidth = 160;

  EffectItem(zr::Instance& instance, std::shared_ptr<Effect> effect, EffectController& controller, bool selected,
             QWidget* parent = nullptr);
  ~EffectItem() override;

  const std::shared_ptr<Effect>& effect() const { return effect_; }
  EffectOnWillAccptState acceptState() const { return acceptState_; }
  bool isHovered() const { return hovering_; }
  // In the view's coordinates: the on/off button and the resting picture.
  QRect switchRect() const;
  QRect pictureRect() const;
  // Where the model name's lines are drawn, in the window's current font,
  // and the lines drawn there.
  QRect nameRect() const;
  QStringList nameLines() const;
  // The module's left edge, global (without a ghost).
  double moduleLeft() const;
  // How far the picture stands raised now, in pixels.
  double hintShift() const;
  // The ghosts' sizes now (zero when not shown).
  QSizeF ghostSize(EffectOnWillAccptState side) const;
  // The menu on show, or null.
  ContextMenu* openMenu() const { return menu_; }

  bool acceptsDrag(const EffectDragingData& data) const override;
  void dragMove(const EffectDragingData& data, const QRectF& picture) override;
  void dragLeave() override;
  void dragDrop(const EffectDragingData& data, const QRectF& picture) override;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int columnLeft() const;
  int columnWidth() const;
  double ghostWidth(const zr::Animation& animation) const;
  void hover(EffectOnWillAccptState zone);
  void relayout();
  void showOpMenu(QPoint global);
  void startDrag(QPointF global);
  // A user IR or clone name changed: the module shows its model's new name.
  void refreshUserName(int64_t cmd);

  zr::Instance& instance_;
  std::shared_ptr<Effect> effect_;
  EffectController& controller_;
  bool selected_;
  QPixmap picture_;
  QPixmap switchPicture_;
  EffectOnWillAccptState acceptState_ = EffectOnWillAccptState::middle;
  bool hovering_ = false;
  QPixmap ghost_;
  zr::Animation leftGhost_;
  zr::Animation rightGhost_;
  zr::Animation hint_;
  std::vector<zr::Subscription> subscriptions_;
  TapGesture tap_;
  QPointF pressPos_;
  bool mayDrag_ = false;
  QPointer<ContextMenu> menu_;
};
