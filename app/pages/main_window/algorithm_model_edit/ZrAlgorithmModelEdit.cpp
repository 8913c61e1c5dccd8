/*
 * Builds the model editor page. It has a title in the module type's colour, a classification
 * dropdown above a scrollable ModelList, and a parameter column of sliders, switches and value
 * lists made from the chosen algorithm's knob controls. rebuild runs on updates from the chain
 * controller and the editor controller and on a locale change. It recreates the dropdown and the
 * list, then rebuildParameters either updates the existing controls in place, when the (slot,
 * module, fxid, knob count) key still matches, or builds them anew. A row tap goes through
 * chooseModel to the device and back as a rebuild. A right-click on a clone row opens import and
 * rename entries, and ModelDeleteZone covers the page during a chain drag.
 */
#include "pages/main_window/algorithm_model_edit/ZrAlgorithmModelEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include "common/l10n/localizations.h"
#include "common/style/ui/TextStyle.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrKnobControl.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "pages/main_window/algorithm_model_edit/ZrAlgorithmController.h"
#include "pages/main_window/effect_chain/ChainMenuEntry.h"
#include "pages/main_window/effect_chain/EffectController.h"
#include "pages/main_window/preset_list/PresetListLook.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "runtime/ui/ReleaseWidget.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"
#include "widgets/common/ui/ScrollBarLook.h"
#include "widgets/common/ui/StyledLabel.h"
#include "widgets/common/ui/TextLines.h"
#include "widgets/common/zr_AlertWidget/ui/ZrAlertWidget.h"
#include "widgets/contextmenu/ui/context_menu.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "zr_components_package/ui/zr_algorithm_slider.h"

namespace {

constexpr QRgb kText = 0xFFCCCCCC;
constexpr QRgb kAccent = 0xFFF4B755;
constexpr QRgb kScrollThumb = 0xFF404040;
constexpr int kIrModule = ZrModelManagerCenter::kUserIRCategory;
constexpr int kCloneModule = ZrModelManagerCenter::kUserCloneCategory;

// Returns null when no EffectController is registered, so every caller checks the result before
// using it.
EffectController* effectController(zr::Instance& instance) {
  return instance.controllers().isRegistered<EffectController>() ? &instance.controllers().find<EffectController>()
                                                                  : nullptr;
}

ZrAlgorithmController* algorithmController(zr::Instance& instance) {
  return instance.controllers().isRegistered<ZrAlgorithmController>()
             ? &instance.controllers().find<ZrAlgorithmController>()
             : nullptr;
}

// full picks the last of the type's progress colours and otherwise the first; a type with no
// colours falls back to kText.
QColor typeColour(const QString& type, bool full) {
  const std::vector<uint32_t> colours = getProgressColor(type);
  if (colours.empty()) return QColor::fromRgba(kText);
  return QColor::fromRgba(full ? colours.back() : colours.front());
}

// A parameter's on/off switch: its name and the switch picture; a tap
// flips it.
class KnobSwitch final : public QWidget {
 public:
  KnobSwitch(zr::Instance& instance, const ZrKnobControl& control, QWidget* parent)
      : QWidget(parent), instance_(instance), control_(control), on_(control.on) {
    setFixedHeight(30);
  }
  void setOn(bool on) {
    on_ = on;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QColor::fromRgba(kText));
    painter.setFont(ZrTextStyle{QColor::fromRgba(kText), 12.0}.font(instance_));
    painter.drawText(QRect(0, 0, ZrAlgorithmSlider::kTitleWidth, height()), Qt::AlignVCenter | Qt::AlignRight,
                     control_.label);
    const QPixmap picture =
        zr::assetPixmap(instance_.assets(), on_ ? control_.onImage : control_.offImage, QSize(60, 30));
    // The picture starts after the title width plus the gap, the same offsets a slider row uses,
    // so switches line up with sliders.
    painter.drawPixmap(QRect(ZrAlgorithmSlider::kTitleWidth + ZrAlgorithmSlider::kTitleGap, 0, 60, 30), picture);
  }
  void mousePressEvent(QMouseEvent* event) override { tap_.press(*event); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Only a press and release that TapGesture counts as a tap inside the widget flips the switch.
    if (!tap_.release(*event, rect())) return;
    on_ = !on_;
    update();
    // The picture changes before the new state is reported, so the switch does not wait for the
    // device; an empty callback is skipped.
    if (control_.onChanged) control_.onChanged(on_);
  }

 private:
  zr::Instance& instance_;
  ZrKnobControl control_;
  bool on_;
  TapGesture tap_;
};

// "Import IR" / "Import Clone" above an IR or CLONE module's parameters.
class ImportButton final : public QLabel {
 public:
  ImportButton(const QString& text, std::function<void()> onTap, QWidget* parent)
      : QLabel(text, parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { tap_.press(*event); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (tap_.release(*event, rect()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
  TapGesture tap_;
};

// A user clone row's "Import Clone": the clone import dialog with that slot
// ticked, after the overwrite warning unless the device said the slot is
// empty.
void importCloneAt(zr::Instance& instance, int slot) {
  // A slot the device reports as empty skips the overwrite warning and opens the import dialog for
  // that slot directly.
  if (instance.singletons().get<ZrModelManagerCenter>().userCloneSlotEmpty(slot)) {
    ZrAlertWidget::getCloneManageView(instance, slot);
    return;
  }
  const QString locale = instance.locale().value();
  WarningDialogOptions options;
  options.onCancel = [] {};
  // The slot whose menu was used, not the one drawn selected.
  options.subject = userSlotTitle(slot, instance.singletons().get<ZrModelManagerCenter>().userCloneName(slot));
  DialogHelper::showWarningDialog(
      instance,
      zrTr(locale, u"This operation will overwrite the currently selected Clone file. Do you want to continue?"),
      [instance = &instance, slot] { ZrAlertWidget::getCloneManageView(*instance, slot); },
      zrTr(locale, u"Import Clone"), std::move(options));
}

// A parameter's value list: its name and the dropdown.
QWidget* knobList(zr::Instance& instance, const ZrKnobControl& control, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(ZrAlgorithmSlider::kTitleGap);
  auto* label = new QLabel(control.label, row);
  label->setObjectName(QStringLiteral("parameterName"));
  label->setFixedWidth(ZrAlgorithmSlider::kTitleWidth);
  label->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
  applyTextStyle(*label, ZrTextStyle{QColor::fromRgba(kText), 12.0}, instance);
  layout->addWidget(label);
  // The dropdown text uses the control's last colour, or kText when the control has none.
  const QRgb textColour = control.colours.empty() ? kText : control.colours.back();
  std::vector<QString> items(control.items.begin(), control.items.end());
  DropdownSearchOptions options;
  options.popupMenuWidth = ZrKnobControl::kListBoxWidth;
  options.maxHeight = ZrKnobControl::kListMaxHeight;
  auto* dropdown = new DropdownSearch<QString>(
      instance, DropdownSearchIcon(instance.assets()), std::move(items),
      ZrTextStyle{QColor::fromRgba(textColour), 12.0},
      [control](const QString& item) {
        // A pick is turned into a value through valueOfItem; if either callback is missing, the
        // pick is ignored.
        if (control.onChanged && control.valueOfItem) control.onChanged(control.valueOfItem(item));
      },
      control.selectedItem, options, {}, row);
  dropdown->setFixedSize(ZrKnobControl::kListBoxWidth, ZrKnobControl::kListBoxHeight);
  layout->addWidget(dropdown);
  layout->addStretch(1);
  return row;
}

}  // namespace

// ---- delete zone -----------------------------------------------------------------------------

ModelDeleteZone::ModelDeleteZone(zr::Instance& instance, QWidget* parent) : QWidget(parent), instance_(instance) {
  setObjectName(QStringLiteral("deleteZone"));
  hide();
}

// Only a drag that carries an effect and is a move can be dropped here.
bool ModelDeleteZone::acceptsDrag(const EffectDragingData& data) const { return data.effect && data.isMove; }

void ModelDeleteZone::dragDrop(const EffectDragingData& data, const QRectF&) {
  // The dropped effect is removed through the chain controller; with no controller registered, the
  // drop does nothing.
  if (EffectController* chain = effectController(instance_)) chain->removeEffect(data.effect);
}

void ModelDeleteZone::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(kOpacity);
  painter.fillRect(rect(), QColor::fromRgba(kColour));
  painter.setOpacity(1.0);
  QFont font = ZrTextStyle{QColor::fromRgba(kColour), 14.0, QFont::Bold}.font(instance_);
  const QString text = zrTr(instance_.locale().value(), u"Delete");
  const int textWidth = QFontMetrics(font).horizontalAdvance(text);
  constexpr int kIcon = 20;
  // The icon, a 6 px gap and the text are centred together near the bottom. With a text width of
  // 40, the row is 66 px; in a 300 × 400 zone, left = 117 and top = 400 − 16 − 20 = 364.
  const int rowWidth = kIcon + 6 + textWidth;
  const int top = height() - kBottomGap - kIcon;
  const int left = (width() - rowWidth) / 2;
  painter.drawPixmap(QRect(left, top, kIcon, kIcon),
                     tintedIcon(instance_.assets(), QString::fromLatin1(kDeleteIcon), kIcon, QColor::fromRgba(kColour)));
  painter.setFont(font);
  painter.setPen(QColor::fromRgba(kColour));
  painter.drawText(QRect(left + kIcon + 6, top, textWidth, kIcon), Qt::AlignVCenter, text);
}

// ---- model list -------------------------------------------------------------------------------

ModelList::ModelList(zr::Instance& instance, QWidget* parent) : QWidget(parent), instance_(instance) {
  setObjectName(QStringLiteral("modelList"));
}

void ModelList::setModels(std::vector<std::shared_ptr<ZrAlgorithmModel>> models, int selectedFxid, bool clones) {
  models_ = std::move(models);
  selectedFxid_ = selectedFxid;
  clones_ = clones;
  // The height is the row count times 32, and never below 1 px. For example, 5 models give 160 px
  // and an empty list gives 1 px; this fixed height is what makes the enclosing scroll area
  // scroll.
  setFixedHeight(std::max(1, static_cast<int>(models_.size()) * kRowHeight));
  update();
}

void ModelList::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFont font = ZrTextStyle{QColor::fromRgba(kText), 12.0}.font(instance_);
  painter.setFont(font);
  for (int r = 0; r < static_cast<int>(models_.size()); ++r) {
    const QRect row = rowRect(r);
    // The highlight matches by fxid, not by row, so the chosen model stays highlighted across
    // filters whenever it is in the shown list.
    if (models_[static_cast<size_t>(r)]->fxid == selectedFxid_) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor::fromRgba(kSelectedFill));
      painter.drawRoundedRect(row, 2, 2);
    }
    painter.setPen(QColor::fromRgba(kText));
    const QRect text = row.adjusted(kPadding, 0, -kPadding, 0);
    // The name is wrapped to at most kNameLines lines within the padded width and joined with
    // newlines, so one drawText centres the whole block vertically.
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     text_lines::lines(models_[static_cast<size_t>(r)]->name, font, text.width(), kNameLines, this)
                         .join(QLatin1Char('\n')));
  }
}

void ModelList::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // The row is y divided by 32: a press at y = 70 gives row 2. Rows past the last model are
    // filtered out below.
    const int row = event->position().toPoint().y() / kRowHeight;
    // The menu opens only for clone lists, only for a real mouse rather than touch or pen input,
    // and only on an existing row.
    const bool mouse = event->pointingDevice() && event->pointingDevice()->type() == QInputDevice::DeviceType::Mouse;
    if (clones_ && mouse && row < static_cast<int>(models_.size()) && onMenu) {
      onMenu(row, event->globalPosition().toPoint());
    }
    // A right press returns before tap_.press, so it never starts a tap.
    return;
  }
  tap_.press(*event);
}

void ModelList::mouseReleaseEvent(QMouseEvent* event) {
  if (!tap_.release(*event, rect())) return;
  const int row = event->position().toPoint().y() / kRowHeight;
  // A tap below the last row, such as on the 1 px strip of an empty list, does nothing.
  if (row < static_cast<int>(models_.size()) && onTap) onTap(row);
}

// ---- the page ----------------------------------------------------------------------------------

ZrAlgorithmModelEdit::ZrAlgorithmModelEdit(zr::Instance& instance, QWidget* parent)
    : QWidget(parent), instance_(instance) {
  setObjectName(QStringLiteral("ZrAlgorithmModelEdit"));
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("panel"));
  panel->setStyleSheet(QStringLiteral("#panel { background: #171717; border-radius: 4px; }"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(panel);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(12, 12, 12, 8);
  column->setSpacing(0);
  title_ = new QLabel(panel);
  title_->setObjectName(QStringLiteral("title"));
  title_->setFixedSize(200, 30);
  title_->setContentsMargins(5, 0, 0, 0);
  column->addWidget(title_);

  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  auto* listColumn = new QVBoxLayout;
  listColumn->setSpacing(3);
  dropdownBox_ = new QWidget(panel);
  dropdownBox_->setObjectName(QStringLiteral("classifyBox"));
  dropdownBox_->setFixedSize(kListWidth, 34);
  dropdownBox_->setStyleSheet(
      QStringLiteral("#classifyBox { background: #080808; border: 1px solid #2B2C2E; border-radius: 4px; }"));
  auto* boxLayout = new QHBoxLayout(dropdownBox_);
  boxLayout->setContentsMargins(3, 0, 0, 0);
  listColumn->addWidget(dropdownBox_);
  auto* listArea = new QScrollArea(panel);
  listArea->setFixedWidth(kListWidth);
  listArea->setFrameShape(QFrame::NoFrame);
  listArea->setWidgetResizable(true);
  listArea->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  listArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  listArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  applyScrollBarLook(*listArea->verticalScrollBar(), QColor::fromRgba(kScrollThumb));
  // list_ sets its own fixed height in setModels; the always-on vertical bar scrolls it when that
  // height exceeds the area.
  list_ = new ModelList(instance, listArea);
  listArea->setWidget(list_);
  listColumn->addWidget(listArea, 1);
  row->addLayout(listColumn);
  auto* divider = new QWidget(panel);
  divider->setFixedWidth(2);
  divider->setStyleSheet(QStringLiteral("background: #2B2C2E;"));
  row->addSpacing(10);
  row->addWidget(divider);
  row->addSpacing(10);
  parameterArea_ = new QScrollArea(panel);
  parameterArea_->setFrameShape(QFrame::NoFrame);
  parameterArea_->setWidgetResizable(true);
  parameterArea_->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  parameterArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  applyScrollBarLook(*parameterArea_->verticalScrollBar(), QColor::fromRgba(kScrollThumb));
  parameterColumn_ = new QWidget(parameterArea_);
  parameterLayout_ = new QVBoxLayout(parameterColumn_);
  parameterLayout_->setContentsMargins(0, 0, 0, 0);
  parameterLayout_->setSpacing(10);
  parameterArea_->setWidget(parameterColumn_);
  row->addWidget(parameterArea_, 1);
  column->addLayout(row, 1);

  // The delete zone is a direct child of the page and not in any layout, so resizeEvent sizes it
  // to the whole page and rebuild raises it above the panel.
  deleteZone_ = new ModelDeleteZone(instance, this);

  list_->onTap = [this](int r) { chooseModel(r); };
  list_->onMenu = [this](int r, QPoint global) { openCloneMenu(r, global); };
  // The page subscribes only here, so a controller registered after construction does not drive
  // its rebuilds.
  if (EffectController* chain = effectController(instance)) subscriptions_.push_back(chain->onUpdate([this] { rebuild(); }));
  if (ZrAlgorithmController* editor = algorithmController(instance)) {
    subscriptions_.push_back(editor->onUpdate([this] { rebuild(); }));
  }
  // The description, the classifications, the button and the value lists
  // are in the window's language: a switch builds the parameter column anew,
  // even for the same model.
  subscriptions_.push_back(instance.locale().onChanged([this](const QString&) {
    // Resetting the key stops rebuildParameters from updating controls in place, so every label is
    // recreated in the new language.
    parameterKey_ = kNoParameters;
    rebuild();
  }));
  // The first build happens here; until a controller update arrives, this is what the page shows.
  rebuild();
}

ZrAlgorithmModelEdit::~ZrAlgorithmModelEdit() = default;

void ZrAlgorithmModelEdit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  deleteZone_->setGeometry(rect());
}

int ZrAlgorithmModelEdit::selectedSlot() const {
  const EffectController* chain = effectController(instance_);
  // Returns -1 when there is no chain controller.
  return chain ? chain->currentSlotId : -1;
}

int ZrAlgorithmModelEdit::cloneSlotOf(const ZrAlgorithmModel& model) {
  // The slot is the fxid minus the first user clone fxid: with first F, fxid F + 3 gives slot 3.
  // Any result outside [0, kUserCloneSlots) gives -1.
  const int slot = model.fxid - ZrModelManagerCenter::kUserCloneFirstFxid;
  return slot >= 0 && slot < ZrModelManagerCenter::kUserCloneSlots ? slot : -1;
}

void ZrAlgorithmModelEdit::rebuild() {
  EffectController* chain = effectController(instance_);
  ZrAlgorithmController* editor = algorithmController(instance_);
  // An open classification popup is closed before its dropdown is replaced.
  if (dropdown_) dropdown_->closeDropDownSearch();
  // The zone is shown only while the chain reports a drag in progress, and it is raised each time
  // to stay above the panel.
  deleteZone_->setVisible(chain && chain->isDragging);
  deleteZone_->raise();
  // Without both controllers, only the delete zone is updated; the title, list and parameters keep
  // their last content.
  if (!chain || !editor) return;
  const ZrModelManagerCenter& catalogue = instance_.singletons().get<ZrModelManagerCenter>();
  const std::shared_ptr<Effect> current = chain->getCurrentEffect();
  // With no current effect, the catalogue is queried with module -1 and the title text is empty.
  const int moduleId = current ? editor->moduleId : -1;
  const QString type = current ? current->type : QString();
  title_->setText(type);
  title_->setFont(ZrTextStyle{typeColour(type, true), 18.0, QFont::Bold}.font(instance_));
  QPalette palette = title_->palette();
  palette.setColor(QPalette::WindowText, typeColour(type, true));
  title_->setPalette(palette);

  // The dropdown may be the one whose pick is being reported.
  zr::releaseWidget(dropdown_);
  // A new dropdown is made on each rebuild, so its entries and its shown pick follow moduleId and
  // editor->classify.
  const QStringList names = catalogue.getAllClassifyName(moduleId);
  std::vector<QString> items(names.begin(), names.end());
  DropdownSearchOptions options;
  options.popupMenuWidth = kListWidth;
  dropdown_ = new DropdownSearch<QString>(
      instance_, DropdownSearchIcon(instance_.assets()), std::move(items),
      ZrTextStyle{QColor::fromRgba(kAccent), TextSizeScale::Step::s12},
      [this](const QString& name) {
        // A pick goes through the controller. selectedClassic clears pickedSlot and calls update,
        // which comes back here through onUpdate to rebuild with the new filter.
        if (ZrAlgorithmController* controller = algorithmController(instance_)) controller->selectedClassic(name);
      },
      editor->classify, options, [this](const QString& name) { return zrTr(instance_.locale().value(), name); },
      dropdownBox_);
  dropdownBox_->layout()->addWidget(dropdown_);

  // A null result from getModels empties the list.
  const auto models = catalogue.getModels(moduleId, editor->classify);
  list_->setModels(models ? *models : std::vector<std::shared_ptr<ZrAlgorithmModel>>{}, editor->algId,
                   moduleId == kCloneModule);
  rebuildParameters();
}

void ZrAlgorithmModelEdit::rebuildParameters() {
  EffectController* chain = effectController(instance_);
  ZrAlgorithmController* editor = algorithmController(instance_);
  // This is reached only from rebuild after both controllers were found, so editor is not null
  // when dereferenced here.
  const int moduleId = chain && chain->getCurrentEffect() ? editor->moduleId : -1;
  const int slot = selectedSlot();
  const ZrModelManagerCenter& catalogue = instance_.singletons().get<ZrModelManagerCenter>();
  // With no module there is no algorithm and no knobs, so the column holds at most the stretch.
  const auto algorithm = moduleId >= 0 ? catalogue.getAlgorithm(moduleId, editor->algId) : nullptr;
  const std::vector<ZrKnobControl> knobs =
      algorithm ? algorithm->getKnobWidgets(instance_, slot) : std::vector<ZrKnobControl>{};
  // For example, slot 2, module 5, fxid 130 and 4 knobs give the key (2, 5, 130, 4); a locale
  // switch sets the key to kNoParameters first.
  const auto key = std::make_tuple(slot, moduleId, algorithm ? algorithm->fxid : -1, static_cast<int>(knobs.size()));
  // The size check ties controls_[i] to knobs[i] for the index-based pass below.
  if (key == parameterKey_ && controls_.size() == knobs.size()) {
    // The same model: its controls take the new values where they are.
    bool inPlace = true;
    for (size_t i = 0; i < knobs.size() && inPlace; ++i) {
      // A slider takes the new value in place, so a drag that is under way continues.
      if (auto* slider = qobject_cast<ZrAlgorithmSlider*>(controls_[i])) {
        slider->setValue(knobs[i].value);
      } else if (knobs[i].kind == ZrKnobControl::Kind::switchButton) {
        // The cast relies on the same key yielding the same knob kinds at each index as when the
        // controls were built.
        static_cast<KnobSwitch*>(controls_[i])->setOn(knobs[i].on);
      } else {
        auto* dropdown = controls_[i]->findChild<DropdownSearchField*>();
        // A list row left with its menu closed is kept as it is; an open menu or a missing
        // dropdown stops the pass and forces a full rebuild.
        inPlace = dropdown && !dropdown->isMenuOpen();
      }
    }
    if (inPlace) return;
  }
  parameterKey_ = key;
  // Everything in the column, including the previous stretch, is released before the new widgets
  // go in.
  zr::releaseLayoutItems(*parameterLayout_);
  controls_.clear();
  // These pointers are reset so the accessors never return released widgets.
  importButton_ = nullptr;
  description_ = nullptr;
  if (moduleId == kIrModule || moduleId == kCloneModule) {
    const bool ir = moduleId == kIrModule;
    // The callback captures a plain pointer and the flag, because the button outlives this call.
    zr::Instance* instance = &instance_;
    auto* button = new ImportButton(zrTr(instance_.locale().value(), ir ? u"Import IR" : u"Import Clone"),
                                    [instance, ir] {
                                      if (ir) {
                                        ZrAlertWidget::getIrManageView(*instance);
                                      } else {
                                        ZrAlertWidget::getCloneManageView(*instance);
                                      }
                                    },
                                    parameterColumn_);
    button->setObjectName(QStringLiteral("importButton"));
    button->setFixedSize(kButtonSize);
    button->setAlignment(Qt::AlignCenter);
    // The button text uses the first IR or CLONE colour, whereas the title uses the type's last
    // colour.
    const QColor colour = typeColour(ir ? QStringLiteral("IR") : QStringLiteral("CLONE"), false);
    button->setStyleSheet(QStringLiteral("#importButton { background: #333333; border-radius: 4px; color: %1; }")
                              .arg(colour.name(QColor::HexArgb)));
    importButton_ = button;
    parameterLayout_->addWidget(button);
  }
  if (algorithm) {
    const QString text = algorithm->description(instance_.locale().value());
    // The description appears only while a row is selected (listIndex above -1) and the current
    // locale's text is not empty.
    if (editor->listIndex > -1 && !text.isEmpty()) {
      description_ = new BalancedLabel(text, parameterColumn_);
      description_->setObjectName(QStringLiteral("description"));
      description_->setWordWrap(true);
      applyTextStyle(*description_, ZrTextStyle{QColor::fromRgba(kText), 12.0}, instance_);
      parameterLayout_->addWidget(description_);
    }
    for (const ZrKnobControl& knob : knobs) {
      QWidget* control = nullptr;
      if (knob.kind == ZrKnobControl::Kind::switchButton) {
        control = new KnobSwitch(instance_, knob, parameterColumn_);
      } else if (knob.kind == ZrKnobControl::Kind::list) {
        control = knobList(instance_, knob, parameterColumn_);
      } else {
        ZrAlgorithmSliderSettings settings;
        settings.title = knob.label;
        settings.min = knob.min;
        settings.max = knob.max;
        settings.value = knob.value;
        settings.step = knob.step;
        settings.codeing = knob.key;
        settings.moduleName = knob.moduleName;
        // The wrapper holds a copy of the knob's callback and skips it when it is empty.
        settings.onChanged = [onChanged = knob.onChanged](double value) {
          if (onChanged) onChanged(value);
        };
        control = new ZrAlgorithmSlider(instance_, settings, parameterColumn_);
      }
      // Controls are pushed in knob order, which the in-place pass depends on.
      controls_.push_back(control);
      parameterLayout_->addWidget(control);
    }
  }
  // The trailing stretch keeps the controls packed at the top of the scroll area.
  parameterLayout_->addStretch(1);
}

void ZrAlgorithmModelEdit::chooseModel(int row) {
  EffectController* chain = effectController(instance_);
  ZrAlgorithmController* editor = algorithmController(instance_);
  // Taps on rows outside the shown models are ignored.
  if (!chain || !editor || row < 0 || row >= static_cast<int>(list_->models().size())) return;
  const int fxid = list_->models()[static_cast<size_t>(row)]->fxid;
  const int slot = selectedSlot();
  const int moduleId = editor->moduleId;
  // The controller is written before selectItem triggers a rebuild, so that rebuild highlights the
  // new fxid and keeps the filter for this slot.
  editor->algId = fxid;
  editor->pickedSlot = slot;
  ZrModelPresetControl& model = instance_.singletons().get<ZrModelPresetControl>();
  // Both device calls get the same slot, module and fxid: the selection is recorded first, then
  // the model is changed.
  model.setSelectAlgor(slot, moduleId, fxid);
  model.changeAlgro(slot, moduleId, fxid);
  // selectItem with a row of 0 or more calls update, which rebuilds the page through onUpdate.
  editor->selectItem(row);
}

ContextMenu* ZrAlgorithmModelEdit::openCloneMenu(int row, QPoint global) {
  if (row < 0 || row >= static_cast<int>(list_->models().size())) return nullptr;
  // The row's own clone slot, whatever the filter shows above it.
  const int slot = cloneSlotOf(*list_->models()[static_cast<size_t>(row)]);
  if (slot < 0) return nullptr;
  // The QPointer lets the rename entry do nothing if the page is gone by the time it is picked;
  // the import entry needs only the instance and the slot.
  QPointer<ZrAlgorithmModelEdit> self = this;
  zr::Instance* instance = &instance_;
  return showContextMenu(
      instance_, global,
      [self, instance, slot] {
        QList<QWidget*> entries;
        entries << new ChainMenuEntry(*instance, QStringLiteral("Import Clone"), QString::fromLatin1(kImportIcon),
                                      kText, [instance, slot] { importCloneAt(*instance, slot); });
        entries << new ChainMenuEntry(*instance, QStringLiteral("Rename Clone"), QString::fromLatin1(kRenameIcon),
                                      kText, [self, slot] {
                                        if (self) self->renameClone(slot);
                                      });
        return entries;
      },
      kMenuWidth);
}

void ZrAlgorithmModelEdit::renameClone(int slot) {
  // The dialog opens with the slot's current clone name filled in.
  const QString name = instance_.singletons().get<ZrModelManagerCenter>().userCloneName(slot);
  const QString locale = instance_.locale().value();
  QPointer<ZrAlgorithmModelEdit> self = this;
  ZrAlertWidget::getIRReName(instance_, zrTr(locale, u"Clone file name"), zrTr(locale, u"Rename Clone"), name,
                             zrTr(locale, u"Clone file number"), userSlotNumber(slot),
                             [self, slot](const QString& newName) {
                               // The rename callback can run after the page is deleted; self
                               // guards against that.
                               if (!self) return;
                               self->instance_.singletons().get<ZrModelPresetControl>().renameUserClone(slot, newName);
                               // Rebuilding reloads the list from the catalogue, so the row shows
                               // whatever name it now holds.
                               self->rebuild();
                             });
}
