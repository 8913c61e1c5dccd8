#pragma once
// The model and parameter editor: the selected module's type, its models
// with a classification filter, and the chosen model's description and one
// control per parameter. A tap on a model sends it to the device; the
// controls send their own changes. While a chain module is dragged the page
// turns into a delete zone.
//
// The parameter column addresses the selected module by its slot id (the
// chain editor's currentSlotId). When the device confirms a value, the
// controls of the same model are updated in place, so a slider under the
// pointer keeps its drag.
//
// Threads: GUI thread only.

#include <QWidget>

#include <memory>
#include <tuple>
#include <vector>

#include "pages/main_window/effect_chain/ChainDrag.h"
#include "runtime/Subscription.h"
#include "widgets/common/ui/TapGesture.h"

namespace zr {
class Instance;
}

class ContextMenu;
class DropdownSearchField;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ZrAlgorithmSlider;
struct ZrAlgorithmModel;

// The red zone over the whole page while a chain module is dragged.
class ModelDeleteZone final : public QWidget, public ChainDropTarget {
  Q_OBJECT

 public:
  static constexpr QRgb kColour = 0xFFF44336;
  static constexpr double kOpacity = 0.3;
  static constexpr int kBottomGap = 16;

  ModelDeleteZone(zr::Instance& instance, QWidget* parent);
  bool acceptsDrag(const EffectDragingData& data) const override;
  void dragDrop(const EffectDragingData& data, const QRectF& picture) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  zr::Instance& instance_;
};

// The model list: rows of 32 px, the selected model's on a lighter fill.
class ModelList final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 32;
  static constexpr int kPadding = 8;
  // A model's name takes at most two lines of its row.
  static constexpr int kNameLines = 2;
  static constexpr QRgb kSelectedFill = 0xFF2B2C2E;

  ModelList(zr::Instance& instance, QWidget* parent);
  void setModels(std::vector<std::shared_ptr<ZrAlgorithmModel>> models, int selectedFxid, bool clones);
  const std::vector<std::shared_ptr<ZrAlgorithmModel>>& models() const { return models_; }
  QRect rowRect(int row) const { return QRect(0, row * kRowHeight, width(), kRowHeight); }
  std::function<void(int row)> onTap;
  std::function<void(int row, QPoint global)> onMenu;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  zr::Instance& instance_;
  std::vector<std::shared_ptr<ZrAlgorithmModel>> models_;
  int selectedFxid_ = -1;
  bool clones_ = false;
  TapGesture tap_;
};

class ZrAlgorithmModelEdit final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kPanel = 0xFF171717;
  static constexpr int kListWidth = 180;
  static constexpr QRgb kDivider = 0xFF2B2C2E;
  static constexpr QRgb kButtonFill = 0xFF333333;
  static constexpr QSize kButtonSize{160, 32};
  static constexpr double kMenuWidth = 180;

  explicit ZrAlgorithmModelEdit(zr::Instance& instance, QWidget* parent = nullptr);
  ~ZrAlgorithmModelEdit() override;

  ModelDeleteZone* deleteZone() const { return deleteZone_; }
  QLabel* title() const { return title_; }
  DropdownSearchField* classifyDropdown() const { return dropdown_; }
  ModelList* modelList() const { return list_; }
  const std::vector<QWidget*>& parameterControls() const { return controls_; }
  QWidget* importButton() const { return importButton_; }
  QLabel* description() const { return description_; }
  // The clone row menu of `row` at `global`; null for a row that is no
  // user clone slot.
  ContextMenu* openCloneMenu(int row, QPoint global);
  // The user clone slot of a model: its fxid from the first user clone's;
  // -1 for any other model.
  static int cloneSlotOf(const ZrAlgorithmModel& model);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void rebuildParameters();
  void chooseModel(int row);
  void renameClone(int slot);
  int selectedSlot() const;

  zr::Instance& instance_;
  QLabel* title_ = nullptr;
  QWidget* dropdownBox_ = nullptr;
  DropdownSearchField* dropdown_ = nullptr;
  ModelList* list_ = nullptr;
  QScrollArea* parameterArea_ = nullptr;
  QWidget* parameterColumn_ = nullptr;
  QVBoxLayout* parameterLayout_ = nullptr;
  QWidget* importButton_ = nullptr;
  QLabel* description_ = nullptr;
  std::vector<QWidget*> controls_;
  // What the parameter controls were built for: the same slot and model
  // are updated in place.
  static constexpr std::tuple<int, int, int, int> kNoParameters{-2, -2, -2, -2};
  std::tuple<int, int, int, int> parameterKey_ = kNoParameters;
  ModelDeleteZone* deleteZone_ = nullptr;
  std::vector<zr::Subscription> subscriptions_;
};
