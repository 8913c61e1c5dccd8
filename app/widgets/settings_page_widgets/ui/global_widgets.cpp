/*
 * Builds the rows of a settings page: a fixed-width label aligned to its trailing side, a gap, a
 * field and a trailing stretch. The field is a dropdown, an ON/OFF switch or a slider. Every row
 * refreshes its label's font when the text settings change, and the dropdown and switch rows also
 * translate their texts again. A switch's state lives in a ZrSwitchController taken from the
 * instance's controller registry under the row's name. The field toggles that controller and
 * repaints whenever its value changes.
 */
#include "widgets/settings_page_widgets/ui/global_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "common/l10n/localizations.h"
#include "common/style/ui/TextStyle.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/common/ui/StyledLabel.h"
#include "widgets/common/ui/TapGesture.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/settings_page_widgets/DownboxItems.h"
#include "widgets/settings_page_widgets/ZrSwitchController.h"
#include "zr_components_package/ui/zr_slider.h"

// The switch pictures are compiled into the library; a static build must ask
// for them explicitly (outside any namespace).
static void initSettingsRowResources() { Q_INIT_RESOURCE(settings_page_widgets); }

namespace {

const QColor kLabelColour = QColor::fromRgba(0xFFCCCCCC);
const QColor kFieldBackground = QColor::fromRgba(0xFF444547);
constexpr qreal kFieldRadius = 2;
const ZrTextStyle kEntryStyle{QColor::fromRgba(0xFFCECECE), 13.0};
const ZrTextStyle kChoiceStyle{QColor::fromRgba(0xFFCCCCCC), 14.0};
constexpr int kSwitchTextGap = 10;

QFont labelFont(zr::Instance& instance) {
  // Built on each call, so the font always reflects the current text settings.
  return ZrTextStyle{kLabelColour, TextSizeScale::kThemeTextSize}.font(instance);
}

QLabel* rowLabel(const QString& text, int width, QWidget* parent) {
  auto* label = new BalancedLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFixedWidth(width);
  label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
  // A label longer than its box goes on to a second line, broken between
  // words.
  label->setWordWrap(true);
  setTextColour(*label, kLabelColour);
  return label;
}

QHBoxLayout* rowLayout(QWidget* row) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

void paintField(QWidget& widget) {
  QPainter painter(&widget);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kFieldBackground);
  // The whole widget is painted as the field, so the widget's size sets the field's size.
  painter.drawRoundedRect(QRectF(widget.rect()), kFieldRadius, kFieldRadius);
}

// The grey rounded box a dropdown sits in.
class FieldBox final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override { paintField(*this); }
};

class DownboxRow final : public QWidget {
 public:
  // index_ counts entries, with the empty keys already dropped, not items; downboxChoice reads it
  // against the entries.
  DownboxRow(zr::Instance& instance, const QString& name, QStringList items, int index,
             std::function<void(int, const QString&)> onChanged, std::optional<QString> selectName)
      : instance_(instance),
        items_(std::move(items)),
        index_(index),
        selectName_(std::move(selectName)),
        onChanged_(std::move(onChanged)) {
    QHBoxLayout* row = rowLayout(this);
    label_ = rowLabel(name, GlobalWidgets::kLabelWidth, this);
    row->addWidget(label_);
    row->addSpacing(GlobalWidgets::kGap);
    auto* box = new FieldBox(this);
    box->setFixedSize(GlobalWidgets::kDownboxWidth, GlobalWidgets::kFieldHeight);
    DropdownSearchOptions options;
    options.dfTextStyle = kChoiceStyle;
    options.maxHeight = GlobalWidgets::kDownboxMenuHeight;
    // The arrow at the box's right edge leaves room for "プリセットモード".
    DropdownDecoration decoration;
    decoration.contentPadding.setRight(0);
    options.dropdownSearchDecoration = decoration;
    dropdown_ = new DropdownSearch<QString>(
        instance_, DropdownSearchIcon(instance_.assets()), {}, kEntryStyle,
        [this](const QString& entry) { picked(entry); }, std::nullopt, options, {}, box);
    dropdown_->setGeometry(box->rect());
    row->addWidget(box);
    row->addStretch(1);
    // Subscribed first, then translate runs once, so the row starts out with its translated
    // entries and choice.
    subscriptions_ = followTextSettings(instance_, [this] { translate(); });
    translate();
  }

  DropdownSearch<QString>& dropdown() const { return *dropdown_; }

 private:
  QString tr(const QString& key) const { return zrTr(instance_.locale().value(), key); }

  void translate() {
    label_->setFont(labelFont(instance_));
    const Translate translateKey = [this](const QString& key) { return tr(key); };
    const QStringList entries = downboxEntries(items_, translateKey);
    dropdown_->setItems(std::vector<QString>(entries.begin(), entries.end()));
    const QString choice = downboxChoice(entries, index_, selectName_);
    // An empty choice clears the selection instead of selecting an empty entry.
    dropdown_->setSelectedItem(choice.isEmpty() ? std::nullopt : std::optional<QString>(choice));
  }

  void picked(const QString& entry) {
    // Maps the picked text back to a position in items_, raw or translated. An entry that matches
    // no item is ignored.
    const std::optional<int> i = downboxItemIndex(items_, entry, [this](const QString& key) { return tr(key); });
    if (!i) return;
    // The row shows the pick from now on, also after a change of language.
    index_ = static_cast<int>(downboxEntries(items_.mid(0, *i), [](const QString& key) { return key; }).size());
    // Cleared so that index_ alone chooses what translate shows from now on.
    selectName_.reset();
    // Reports the position in items_ and the raw key, not the translated text.
    if (onChanged_) onChanged_(*i, items_.at(*i));
  }

  zr::Instance& instance_;
  QStringList items_;
  int index_;
  std::optional<QString> selectName_;
  std::function<void(int, const QString&)> onChanged_;
  QLabel* label_ = nullptr;
  DropdownSearch<QString>* dropdown_ = nullptr;
  std::vector<zr::Subscription> subscriptions_;
};

// The ON/OFF field: text, a gap, the picture and a gap, at its right end.
class SwitchField final : public QWidget {
 public:
  SwitchField(zr::Instance& instance, ZrSwitchController& controller, std::function<void(bool)> onChanged,
              QWidget* parent)
      : QWidget(parent), instance_(instance), controller_(controller), onChanged_(std::move(onChanged)) {
    setFixedSize(GlobalWidgets::kSwitchWidth, GlobalWidgets::kFieldHeight);
    setCursor(Qt::PointingHandCursor);
    initSettingsRowResources();
    const QSize image(GlobalWidgets::kSwitchImageSize, GlobalWidgets::kSwitchImageSize);
    on_ = zr::assetPixmap(instance.assets(), QStringLiteral("assets/image/settings/settings_btn_on.png"), image);
    off_ = zr::assetPixmap(instance.assets(), QStringLiteral("assets/image/settings/settings_btn_off.png"), image);
    // Repaints on every change to the shared controller, including changes made outside this
    // field.
    subscription_ = controller_.isOn.onChanged([this](const bool&) { update(); });
  }

  QRect imageRect() const {
    const int size = GlobalWidgets::kSwitchImageSize;
    // The image's right edge sits kSwitchTextGap from the field's right edge, centred vertically.
    // For example, a 24-px image in a 32-px field has its top at 4.
    return {width() - kSwitchTextGap - size, (height() - size) / 2, size, size};
  }
  QString text() const {
    const QString locale = instance_.locale().value();
    return controller_.isOn.value() ? zrTr(locale, u"ON") : zrTr(locale, u"OFF");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    paintField(*this);
    QPainter painter(this);
    const QRect image = imageRect();
    painter.drawPixmap(image, controller_.isOn.value() ? on_ : off_);
    const QFont font = labelFont(instance_);
    painter.setFont(font);
    painter.setPen(kLabelColour);
    // The text is aligned to the right and ends kSwitchTextGap left of the image.
    painter.drawText(QRect(0, 0, image.left() - kSwitchTextGap, height()), Qt::AlignRight | Qt::AlignVCenter,
                     text());
  }
  void mousePressEvent(QMouseEvent* event) override {
    // A press the tap gesture does not take goes on to the base handler.
    if (!tap_.press(*event)) QWidget::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!tap_.release(*event, rect())) {
      QWidget::mouseReleaseEvent(event);
      return;
    }
    // The controller is toggled first, so the callback receives the new value.
    controller_.toggleSwitch();
    if (onChanged_) onChanged_(controller_.isOn.value());
  }

 private:
  zr::Instance& instance_;
  ZrSwitchController& controller_;
  std::function<void(bool)> onChanged_;
  QPixmap on_;
  QPixmap off_;
  TapGesture tap_;
  zr::Subscription subscription_;
};

class SwitchRow final : public QWidget {
 public:
  SwitchRow(zr::Instance& instance, const QString& name, ZrSwitchController& controller,
            std::function<void(bool)> onChanged, int fieldWidth, int textWidth)
      : instance_(instance), name_(name) {
    QHBoxLayout* row = rowLayout(this);
    // Created empty; translate fills in the text.
    label_ = rowLabel(QString(), textWidth, this);
    row->addWidget(label_);
    row->addSpacing(GlobalWidgets::kGap);
    auto* box = new QWidget(this);
    box->setFixedWidth(fieldWidth);
    QHBoxLayout* inBox = rowLayout(box);
    field_ = new SwitchField(instance, controller, std::move(onChanged), box);
    inBox->addWidget(field_, 0, Qt::AlignLeading | Qt::AlignVCenter);
    inBox->addStretch(1);
    row->addWidget(box);
    row->addStretch(1);
    subscriptions_ = followTextSettings(instance_, [this] { translate(); });
    translate();
  }

 private:
  void translate() {
    label_->setFont(labelFont(instance_));
    label_->setText(zrTr(instance_.locale().value(), name_));
    // Repaints the field so its ON/OFF text is translated again.
    field_->update();
  }

  zr::Instance& instance_;
  QString name_;
  QLabel* label_ = nullptr;
  SwitchField* field_ = nullptr;
  std::vector<zr::Subscription> subscriptions_;
};

class SliderRow final : public QWidget {
 public:
  SliderRow(zr::Instance& instance, const QString& name, ZrSliderSettings settings) : instance_(instance) {
    QHBoxLayout* row = rowLayout(this);
    label_ = rowLabel(name, GlobalWidgets::kLabelWidth, this);
    row->addWidget(label_);
    row->addSpacing(GlobalWidgets::kGap);
    auto* slider = new ZrSlider(instance, std::move(settings), this);
    // Its field keeps the keyboard through the page's rebuilds by this name.
    slider->setObjectName(name);
    slider->setFixedSize(GlobalWidgets::kSliderWidth, GlobalWidgets::kFieldHeight);
    row->addWidget(slider);
    row->addStretch(1);
    // Only the font follows the text settings; the label's text is shown as given.
    subscriptions_ = followTextSettings(instance_, [this] { label_->setFont(labelFont(instance_)); });
    label_->setFont(labelFont(instance_));
  }

 private:
  zr::Instance& instance_;
  QLabel* label_ = nullptr;
  std::vector<zr::Subscription> subscriptions_;
};

}  // namespace

QWidget* GlobalWidgets::getDownbox(zr::Instance& instance, const QString& name, const QStringList& items, int index,
                                   std::function<void(int, const QString&)> onChanged,
                                   std::optional<QString> selectName) {
  return new DownboxRow(instance, name, items, index, std::move(onChanged), std::move(selectName));
}

QWidget* GlobalWidgets::getParameSlider(zr::Instance& instance, const QString& name, double min, double max,
                                        double value, std::function<void(double)> onChanged, const QString& codeing) {
  ZrSliderSettings settings;
  settings.min = min;
  settings.max = max;
  settings.value = value;
  settings.onChanged = std::move(onChanged);
  settings.codeing = codeing;
  // The rows of a page end their tracks at one x, whatever their values.
  settings.valueSlot = ZrSlider::kFieldWidth;
  return new SliderRow(instance, name, std::move(settings));
}

QWidget* GlobalWidgets::getSwitchBtn(zr::Instance& instance, const QString& name, bool value,
                                     std::function<void(bool)> onChanged, int fieldWidth, int textWidth) {
  // Each time a row is built, the controller under this name is taken from the registry and its
  // value is overwritten with `value`.
  auto& controller = instance.controllers().put(std::make_unique<ZrSwitchController>(), name);
  controller.isOn.set(value);
  return new SwitchRow(instance, name, controller, std::move(onChanged), fieldWidth, textWidth);
}
