/*
 * Builds the Global EQ page once and afterwards only updates it: a top row with the EQ switch and
 * volume slider, the graph area, and a table with one column per filter, all inside a scroll area.
 * The table's sliders are kept in sliders_ by filter and control, and the translated labels in
 * texts_ with their keys. This lets refreshControls() and retranslate() reach them without
 * rebuilding anything. Edits go to the model from ModelSource and are applied only while
 * devicePresent_ is true. Graph edits call back into refreshControls(); table edits call
 * refresh(), which also refreshes the graph.
 */
#include "pages/settings/global_eq/ZrEQSettingBody.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "common/l10n/localizations.h"
#include "common/style/ui/TextStyle.h"
#include "model/ZrGlobalEQModel.h"
#include "pages/settings/global_eq/ZrEQGraphArea.h"
#include "runtime/ControllerRegistry.h"
#include "runtime/Instance.h"
#include "widgets/common/ui/ScrollBarLook.h"
#include "widgets/globalEQPainter/GlobalEQModelFilters.h"
#include "widgets/settings_page_widgets/ZrSwitchController.h"
#include "widgets/settings_page_widgets/ui/global_widgets.h"
#include "widgets/ui/slider_eq_widget.h"

namespace {

constexpr QRgb kSliderColour = 0xFF333333;
constexpr QRgb kTableLineColour = 0xFF444547;
constexpr QRgb kScrollThumbColour = 0xFF404040;
const char16_t* const kSwitchLabel = u"ON/OFF";

constexpr int kTopGap = 10;
constexpr int kSwitchTextWidth = 60;
// Width of the switch's whole box. The volume name label gets kSwitchFieldWidth - kSwitchWidth =
// 60 pixels of it.
constexpr int kSwitchFieldWidth = 140;
// The switch field's own width: the rest of its box holds the volume's name.
constexpr int kSwitchWidth = 80;
constexpr int kVolumeNameGap = 8;
const char16_t* const kVolumeName = u"Volume";
constexpr int kVolumeWidth = 450;
constexpr int kVolumeHeight = 30;
constexpr int kGraphGap = 10;

// The table: a rounded box with three lines behind its rows.
constexpr int kTableWidth = 646;
constexpr int kTableHeight = 220;
constexpr double kTableRadius = 10;
// The y positions of the one-pixel row lines inside the table box. Each lies just above a row of
// sliders: 55 above 70, 111 above 126 and 167 above 180.
constexpr std::array<int, 3> kTableLines{55, 111, 167};
constexpr double kHeadingsLeft = 13.6;
constexpr int kHeadingsWidth = 68;
constexpr int kColumnGap = 10;
constexpr int kColumnWidth = 80;
constexpr int kTextBoxHeight = 30;
// Tops of the headings "Freq", "Q" and "Gain".
constexpr std::array<int, 3> kHeadingTops{80, 130, 180};
// A column: its title's box, then the sliders' boxes, top to bottom.
constexpr int kTitleTop = 5;
constexpr int kTitleHeight = 45;
constexpr std::array<int, 3> kSliderTops{70, 126, 180};
constexpr int kSliderHeight = 34;

// Indexed by filter number, in the same filter order as kFilterColours and the model's filter
// list.
constexpr std::array<const char16_t*, kEqFilterCount> kColumnTitles{u"Low Cut", u"Band 1", u"Band 2",
                                                                    u"Band 3",  u"Band 4", u"High Cut"};
constexpr std::array<const char16_t*, 3> kHeadings{u"Freq", u"Q", u"Gain"};

ZrTextStyle tableTextStyle() { return ZrTextStyle{QColor::fromRgba(0xFFCCCCCC), TextSizeScale::Step::s13}; }

struct SliderRange {
  double min;
  double max;
  double step;
  const char* codeing;
};

// Gives a slider's limits, step and value-text key. The two cut filters have their own frequency
// ranges; Q and gain each use one range for every filter. kGain, and any other value, reaches the
// final return.
SliderRange rangeOf(int filter, ZrEQSettingBody::Control control) {
  switch (control) {
    case ZrEQSettingBody::kFrequency:
      if (filter == kEqLowCut) return {19, 20000, 1, "ValToStr_022"};
      if (filter == kEqHighCut) return {20, 20001, 1, "ValToStr_023"};
      return {20, 20000, 1, "ValToStr_072"};
    case ZrEQSettingBody::kQ:
      return {0.1, 10, 0.1, "ValToStr_071"};
    case ZrEQSettingBody::kGain:
      break;
  }
  return {-20, 20, 1, "ValToStr_140"};
}

// Maps a filter and control to the model's parameter index through kEqParameterIndices. The filter
// must lie inside that table, since the index is not checked. As in rangeOf, anything other than
// frequency or Q yields gain.
int parameterIndex(int filter, ZrEQSettingBody::Control control) {
  const EqParameterIndices& indices = kEqParameterIndices[static_cast<std::size_t>(filter)];
  switch (control) {
    case ZrEQSettingBody::kFrequency:
      return indices.frequency;
    case ZrEQSettingBody::kQ:
      return indices.q;
    case ZrEQSettingBody::kGain:
      break;
  }
  return indices.gain;
}

// Reads the field for the control from one filter's values, falling back to gain the same way.
double valueOf(const EqFilterValues& filter, ZrEQSettingBody::Control control) {
  switch (control) {
    case ZrEQSettingBody::kFrequency:
      return filter.frequency;
    case ZrEQSettingBody::kQ:
      return filter.q;
    case ZrEQSettingBody::kGain:
      break;
  }
  return filter.gain;
}

// The table's box with its border and the lines between its rows.
class TableBox final : public QWidget {
 public:
  explicit TableBox(QWidget* parent) : QWidget(parent) { setFixedSize(kTableWidth, kTableHeight); }

 protected:
  // The lines are filled first and the rounded border is stroked over them. The rect is inset half
  // a pixel so the 1-pixel antialiased pen falls inside the widget and is not cut at its edge.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromRgba(kTableLineColour);
    for (int y : kTableLines) painter.fillRect(QRect(0, y, kTableWidth, 1), colour);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTableRadius, kTableRadius);
  }
};

// A widget `height` high (more when its content needs it) centred on the box
// from `top` of that height.
void placeCentred(QWidget& widget, int left, int top, int width, int height) {
  // Example: a slider whose size hint is 40 high in a 34-high box gets h = 40, and its top moves
  // by (34 - 40) / 2 = -3, so it spreads evenly above and below the box. A smaller hint is
  // stretched to 34.
  const int h = std::max(height, widget.sizeHint().height());
  widget.setGeometry(left, top + (height - h) / 2, width, h);
}

}  // namespace

ZrEQSettingBody::ZrEQSettingBody(zr::Instance& instance, double width, double height, ModelSource eqModel,
                                 QWidget* parent)
    : QWidget(parent), instance_(instance), model_(std::move(eqModel)) {
  // Rounded up so that a fractional page size still gets whole pixels without cutting off content.
  resize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
  content_ = new QWidget;
  // A tap anywhere on the page takes the focus from a field being typed in,
  // which commits its value.
  content_->setFocusPolicy(Qt::ClickFocus);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, kTopGap, 0, 0);
  column->setSpacing(0);
  // topRow(), table() and column() fill texts_ and sliders_. They run before retranslate() and
  // refresh() below, which depend on those being filled.
  top_ = topRow();
  column->addWidget(top_, 0, Qt::AlignHCenter);
  column->addSpacing(kGraphGap);
  graph_ = new ZrEQGraphArea(instance_, model_);
  // A drag in the graph has already changed the model. Only refreshControls() is called here, not
  // refresh(), which would also refresh the graph.
  graph_->setOnModelEdited([this] { refreshControls(); });
  column->addWidget(graph_, 0, Qt::AlignHCenter);
  table_ = table();
  column->addWidget(table_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  scroll_ = pageScrollArea(content_, QColor::fromRgba(kScrollThumbColour));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);

  // Starts inert. This call uses graph_, top_ and table_, so it must come after they are built.
  setDevicePresent(false);
  retranslate();
  // A change in text settings re-applies fonts, colour and translations to every label in texts_.
  subscriptions_ = followTextSettings(instance_, [this] { retranslate(); });
  refresh();
}

ZrEQSettingBody::~ZrEQSettingBody() = default;

QWidget* ZrEQSettingBody::topRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The switch starts from the model. Its callback writes to the model only while a device is
  // present; otherwise the click changes nothing in the model.
  switch_ = GlobalWidgets::getSwitchBtn(
      instance_, QString::fromUtf16(kSwitchLabel), model_().globalEQSwitch == 1,
      [this](bool on) {
        if (devicePresent_) model_().setEQSwitch(instance_, on ? 1 : 0, true);
      },
      kSwitchWidth, kSwitchTextWidth);
  layout->addWidget(switch_, 0, Qt::AlignVCenter);
  // The switch's box keeps its width; what the switch leaves of it names
  // the slider beside it, which would otherwise show a bare number.
  auto* volumeName = new QLabel(row);
  volumeName->setObjectName(QStringLiteral("volumeName"));
  // 60 pixels: the part of the switch's box that the switch itself leaves free.
  volumeName->setFixedWidth(kSwitchFieldWidth - kSwitchWidth);
  volumeName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  volumeName->setContentsMargins(0, 0, kVolumeNameGap, 0);
  // Only the translation key is stored. retranslate() sets the text, font and colour.
  texts_.emplace_back(volumeName, kVolumeName);
  layout->addWidget(volumeName, 0, Qt::AlignVCenter);

  EQSliderSettings volume;
  volume.alignment = EQSliderAlignment::LeftAndRight;
  volume.inactiveColor = QColor::fromRgba(kSliderColour);
  volume.codeing = QStringLiteral("ValToStr_021");
  volume.height = kVolumeHeight;
  volume.index = 0;
  volume.min = 0;
  volume.max = 100;
  volume.step = 1;
  volume.fontSize = 15;
  volume.width = kVolumeWidth;
  // Initial value only; refreshControls() keeps the slider in line with the model afterwards.
  volume.value = model_().globalEQVolume;
  volume.onChanged = [this](double value) {
    // kVolumeIndex is the model's parameter index for the volume. It is stored and sent in the
    // same way as a table edit.
    if (devicePresent_) model_().setEQValue(instance_, kVolumeIndex, value, true);
  };
  volume_ = new EQSliderWidget(instance_, std::move(volume));
  // Pinned to its own hint width, so the layout's stretch factor cannot widen or narrow it.
  volume_->setFixedWidth(volume_->sizeHint().width());
  layout->addWidget(volume_, 1, Qt::AlignVCenter);
  return row;
}

QWidget* ZrEQSettingBody::table() {
  // Created without a parent; the constructor adds it to the content's layout.
  auto* box = new TableBox(nullptr);
  const int headingsLeft = static_cast<int>(std::lround(kHeadingsLeft));
  for (std::size_t i = 0; i < kHeadings.size(); ++i) {
    auto* heading = new QLabel(box);
    heading->setAlignment(Qt::AlignCenter);
    heading->setGeometry(headingsLeft, kHeadingTops[i], kHeadingsWidth, kTextBoxHeight);
    texts_.emplace_back(heading, kHeadings[i]);
  }
  for (int filter = 0; filter < kEqFilterCount; ++filter) {
    // The column's x for filter f is 13.6 + 68 + 10 + f × 90. Filter 0 starts at 91.6, and filter
    // 5 starts at 541.6 and ends at 621.6, inside the 646-wide box.
    const double left = kHeadingsLeft + kHeadingsWidth + kColumnGap + filter * (kColumnGap + kColumnWidth);
    QWidget* c = column(filter);
    c->setParent(box);
    // The column reaches into the gaps beside it by the room its sliders'
    // thumbs need at their ends.
    const int room = EQSliderWidget::kThumbRoom;
    // lround(91.6) = 92, so filter 0's column starts at 92 - room and is 80 + 2 × room wide. The
    // 80-pixel column itself stays where the arithmetic above puts it.
    c->setGeometry(static_cast<int>(std::lround(left)) - room, 0, kColumnWidth + 2 * room, kTableHeight);
  }
  return box;
}

// The column widget is 2 × room wider than kColumnWidth. Its title is placed at x = room, so the
// title lines up with the 80-pixel column.
QWidget* ZrEQSettingBody::column(int filter) {
  auto* c = new QWidget;
  const int room = EQSliderWidget::kThumbRoom;
  auto* title = new QLabel(c);
  title->setAlignment(Qt::AlignCenter);
  title->setGeometry(room, kTitleTop, kColumnWidth, kTitleHeight);
  texts_.emplace_back(title, kColumnTitles[static_cast<std::size_t>(filter)]);
  // The cuts show their frequency only: their Q and gain take no room.
  const int rows = isEqCut(filter) ? 1 : 3;
  for (int row = 0; row < rows; ++row) {
    // The row number doubles as the Control value. This relies on kFrequency, kQ and kGain being
    // 0, 1 and 2, in table order.
    EQSliderWidget* slider = tableSlider(filter, static_cast<Control>(row), c);
    placeCentred(*slider, 0, kSliderTops[static_cast<std::size_t>(row)], kColumnWidth + 2 * room, kSliderHeight);
  }
  return c;
}

EQSliderWidget* ZrEQSettingBody::tableSlider(int filter, Control control, QWidget* parent) {
  const SliderRange range = rangeOf(filter, control);
  // This filter's current values are used only for the initial settings; later changes arrive
  // through refreshControls().
  const EqFilterValues values = eqFiltersOf(model_()).filter[static_cast<std::size_t>(filter)];
  EQSliderSettings s;
  s.alignment = EQSliderAlignment::UpAndDown;
  s.inactiveColor = QColor::fromRgba(kSliderColour);
  s.codeing = QString::fromLatin1(range.codeing);
  s.height = kSliderHeight;
  s.index = control;
  s.min = range.min;
  s.max = range.max;
  s.step = range.step;
  s.fontSize = 10;
  s.width = kColumnWidth;
  s.value = valueOf(values, control);
  s.sizeBoxHeight = 10;
  s.lineColor = QColor::fromRgba(kFilterColours[static_cast<std::size_t>(filter)]);
  // An off filter's slider starts greyed and disabled. refreshControls() updates both as the
  // device turns filters on and off.
  s.operation = values.isOn();
  s.enabled = values.isOn();
  s.onChanged = [this, filter, control](double value) { edited(filter, control, value); };
  auto* slider = new EQSliderWidget(instance_, std::move(s), parent);
  // Recorded so that refreshControls() and slider() can find it later.
  sliders_[static_cast<std::size_t>(filter)][static_cast<std::size_t>(control)] = slider;
  return slider;
}

// Both checks read the model at the moment of the edit. When they pass, the value is stored and
// sent. refresh() then brings every control, the reporting slider included, and the graph in line
// with the model.
void ZrEQSettingBody::edited(int filter, Control control, double value) {
  // An off filter's field still commits what it shows when it loses the
  // focus: the filter takes no change at all.
  if (!devicePresent_) return;
  ZrGlobalEQModel& model = model_();
  if (!eqFiltersOf(model).filter[static_cast<std::size_t>(filter)].isOn()) return;
  model.setEQValue(instance_, parameterIndex(filter, control), value, true);
  refresh();
}

// at() throws std::out_of_range for a filter outside 0 to kEqFilterCount - 1 or a control outside
// 0 to 2. It returns null for a cut filter's Q and gain.
EQSliderWidget* ZrEQSettingBody::slider(int filter, Control control) const {
  return sliders_.at(static_cast<std::size_t>(filter)).at(static_cast<std::size_t>(control));
}

// The graph gets the flag too. top_ and table_ are disabled as whole widgets, which disables their
// children, and the edit callbacks also check devicePresent_.
void ZrEQSettingBody::setDevicePresent(bool present) {
  devicePresent_ = present;
  graph_->setDevicePresent(present);
  top_->setEnabled(present);
  table_->setEnabled(present);
}

// Controls first, then the graph.
void ZrEQSettingBody::refresh() {
  refreshControls();
  graph_->refresh();
}

void ZrEQSettingBody::refreshControls() {
  const ZrGlobalEQModel& model = model_();
  // The switch is reached through the controller registry by its label, not through switch_. The
  // label here must match the one given in topRow().
  instance_.controllers().find<ZrSwitchController>(QString::fromUtf16(kSwitchLabel)).isOn.set(model.globalEQSwitch == 1);
  volume_->setValue(model.globalEQVolume);
  const GlobalEQFilters filters = eqFiltersOf(model);
  for (int filter = 0; filter < kEqFilterCount; ++filter) {
    const EqFilterValues& values = filters.filter[static_cast<std::size_t>(filter)];
    for (int control = 0; control < 3; ++control) {
      EQSliderWidget* s = slider(filter, static_cast<Control>(control));
      // Skips the null Q and gain entries of the cut filters.
      if (s == nullptr) continue;
      // Both flags follow the filter's switch, just like operation and enabled at creation.
      s->setOperable(values.isOn(), values.isOn());
      s->setValue(valueOf(values, static_cast<Control>(control)));
    }
  }
}

// Builds the font and palette once and applies them to every label, with its text looked up for
// the current locale. Labels are added in topRow(), table() and column() and are never removed.
void ZrEQSettingBody::retranslate() {
  const QString& locale = instance_.locale().value();
  const QFont font = tableTextStyle().font(instance_);
  QPalette palette;
  palette.setColor(QPalette::WindowText, tableTextStyle().colour);
  for (const auto& [label, key] : texts_) {
    label->setFont(font);
    label->setPalette(palette);
    label->setText(zrTr(locale, key));
  }
}
