/*
 * Shows the slot-choice alert for imports and drives it from an ImportSelection. openSlotImport
 * asks the file picker for .wav or .nam files. openChosen checks the picked names, their count and
 * whether they can be read, then opens an ImportAlertSheet; its import callback starts the
 * catalogue's import and a progress alert. In the sheet, each row tick and the All Select box go
 * through selection_. showSelection then redraws the rows, the header count and the Import button
 * from selection_. The preset kind shares this sheet with another look, and scrolls its first
 * chosen row into view the first time it is shown.
 */
#include "widgets/common/zr_AlertWidget/ui/ImportAlertSheet.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

#include "common/l10n/localizations.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrModelManagerCenter.h"
#include "runtime/AppLog.h"
#include "runtime/ControllerRegistry.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "runtime/ui/Route.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/ui/DialogPanel.h"
#include "widgets/common/ui/ImageButton.h"
#include "widgets/common/ui/ScrollBarLook.h"
#include "widgets/common/ui/StyledLabel.h"
#include "widgets/common/ui/list_checkBox.h"
#include "widgets/common/zr_AlertWidget/ImportPresetRows.h"
#include "widgets/common/zr_AlertWidget/ui/SheetLayout.h"
#include "widgets/common/zr_AlertWidget/ui/ZrAlertWidget.h"

namespace {

using Step = TextSizeScale::Step;
using namespace sheet;

const QColor kGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kScrollThumb = QColor::fromRgba(0xFF404040);
// The "All Select" row's label room, right of its box.
constexpr int kAllSelectWidth = 130;

// The two looks: the IR and clone alerts, and the preset alert.
struct AlertLook {
  int width;
  int listWidth;
  int listHeight;
  int rowWidth;
  int rowGap;
  int scrollBar;
  QSize cancel;
  QSize import;
  QColor cancelText;
};

const AlertLook& lookOf(ImportAlertSheet::Kind kind) {
  // slotLook is 490 wide (a 450 px list plus padding on both sides), with a 450×400 list, rows 300
  // wide and 1 px apart, a 4 px scroll bar, and 100×40 buttons. presets is 440 wide, with a
  // 350×300 list, rows 250 wide and 5 px apart, a 6 px bar, an 86×40 Cancel and a 90×40 Import.
  static const AlertLook slotLook{450 + 2 * AlertSheet::kPadding, 450, 400, 300, 1, 4, {100, 40}, {100, 40}, kDim};
  static const AlertLook presets{440, 350, 300, 250, 5, 6, {86, 40}, {90, 40}, kLight};
  // IR and clone both get slotLook; only the preset kind differs.
  return kind == ImportAlertSheet::Kind::preset ? presets : slotLook;
}

// The list's frame: a border of 1 with corners of `radius`.
class BorderBox final : public QWidget {
 public:
  BorderBox(qreal radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kDim, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1 px pen on whole pixels, so the border draws crisp and
    // stays inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
  }

 private:
  qreal radius_;
};

// The disabled button's picture: a silhouette in black at half opacity.
// The enabled one shows the picture as it is; filtering it through fully
// transparent black, taken literally, would wipe it and leave the usable
// button as bare text, with less shape than the disabled one.
QPixmap dimmed(const QPixmap& picture) {
  QPixmap out(picture.size());
  out.setDevicePixelRatio(picture.devicePixelRatio());
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.drawPixmap(0, 0, picture);
  // SourceIn keeps the picture's alpha and replaces its colour. The fill therefore gives black at
  // half the picture's own opacity wherever the picture was drawn.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(out.rect(), QColor(0, 0, 0, 128));
  return out;
}

}  // namespace

ImportAlertSheet::KindTexts ImportAlertSheet::textsOf(Kind kind) {
  // Returns the title, header and refusal keys for each kind; IR and clone differ only in their
  // title. The preset case breaks out to the return below.
  switch (kind) {
    case Kind::ir:
      return {u"Import IR", u"Select Location",
              u"The selected locations are already more than the IR files your selected."};
    case Kind::clone:
      return {u"Import Clone", u"Select Location",
              u"The selected locations are already more than the IR files your selected."};
    case Kind::preset:
      break;
  }
  return {u"Import Preset", u"Select Preset import Location",
          u"The selected locations are already more than the preset files your selected."};
}

QStringList ImportAlertSheet::userSlotLabels(const ZrModelManagerCenter& catalogue, bool clone) {
  QStringList labels;
  // One label per user slot, counted from the clone list or the IR list.
  const int count = static_cast<int>(clone ? catalogue.userCloneList.size() : catalogue.userIRList.size());
  for (int slot = 0; slot < count; ++slot) {
    const QString name = clone ? catalogue.userCloneName(slot) : catalogue.userIRName(slot);
    // An unnamed slot shows its number, so no row is left blank.
    labels << (name.isEmpty() ? userSlotNumber(slot) : name);
  }
  return labels;
}

ImportAlertSheet::ImportAlertSheet(zr::Instance& instance, Kind kind, QStringList slotLabels, int fileCount,
                                   const std::vector<int>& preselected,
                                   std::function<void(const std::vector<int>&)> onImport)
    : AlertSheet(instance, lookOf(kind).width),
      kind_(kind),
      selection_(static_cast<int>(slotLabels.size()), fileCount, preselected, kind != Kind::preset),
      onImport_(std::move(onImport)) {
  const AlertLook& look = lookOf(kind);
  const KindTexts texts = textsOf(kind);
  QVBoxLayout* layout = column(this, kPadding);
  layout->addWidget(named(label(zrTr(locale(), texts.title), {kWhite, Step::s16}), "title"));
  // Empty here; showSelection fills it at the end of the constructor.
  header_ = named(label(QString(), {kDim, Step::s14}), "header");
  if (kind == Kind::preset) {
    // The preset header has a fixed 50 px height and no divider under it.
    header_->setFixedHeight(50);
    layout->addWidget(header_);
  } else {
    layout->addWidget(header_);
    layout->addSpacing(20);
    layout->addWidget(dividerLine(kDim, this));
    layout->addSpacing(20);
  }

  auto* box = named(new BorderBox(kind == Kind::preset ? 6 : 4, this), "list");
  box->setFixedSize(look.listWidth, look.listHeight);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(1, 1, 1, 1);
  list_ = new QScrollArea(box);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setWidgetResizable(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The vertical bar is always shown, so the room left for the rows does not depend on how many
  // there are.
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  applyScrollBarLook(*list_->verticalScrollBar(), kScrollThumb, look.scrollBar);
  auto* rows = new QWidget;
  auto* rowsLayout = new QVBoxLayout(rows);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(look.rowGap);
  for (int slot = 0; slot < slotLabels.size(); ++slot) {
    auto* row = new List_checkBox(
        instance, selection_.isSelected(slot), [this, slot](bool selected) { tick(slot, selected); },
        slotLabels[slot], look.rowWidth, rows);
    rowsLayout->addWidget(row, 0, Qt::AlignLeft);
    rows_.push_back(row);
  }
  rowsLayout->addStretch(1);
  list_->setWidget(rows);
  // Neither the rows nor the viewport fill their background, so the dark panel shows through the
  // list.
  rows->setAutoFillBackground(false);
  list_->viewport()->setAutoFillBackground(false);
  boxLayout->addWidget(list_);
  layout->addWidget(box, 0, Qt::AlignLeft);
  layout->addSpacing(kind == Kind::preset ? 20 : 15);

  QHBoxLayout* buttons = row(layout);
  // The check box row brings its own leading gap.
  buttons->addSpacing((kind == Kind::preset ? 20 : 23) - List_checkBox::kGap);
  allSelect_ = named(new List_checkBox(
                         instance, selection_.allSelect(),
                         [this](bool on) {
                           // On, this ticks the lowest clear slots until there are n; off clears
                           // every slot. showSelection then redraws every row to match.
                           selection_.setAllSelect(on);
                           if (kind_ != Kind::preset)
                             qInfo().noquote() << QStringLiteral("files: ") + QString::number(selection_.fileCount());
                           showSelection();
                         },
                         zrTr(locale(), u"All Select"), kAllSelectWidth, this),
                     "allSelect");
  buttons->addWidget(allSelect_);
  if (kind == Kind::preset) {
    // The preset look uses a fixed 80 px gap before Cancel; the others push the buttons to the
    // right with a stretch.
    buttons->addSpacing(80);
  } else {
    buttons->addStretch(1);
  }
  initSheetResources();
  const zr::AssetLoader& assets = instance.assets();
  ImageButton* cancel = named(button(zrTr(locale(), u"Cancel"), {look.cancelText, Step::s14}, look.cancel,
                                     zr::assetPixmap(assets, QString::fromLatin1(kCancelPicture), look.cancel)),
                              "cancel");
  // Created without a picture; showSelection sets it according to whether Import is allowed.
  import_ = named(button(zrTr(locale(), u"Import"), {kGold, Step::s14}, look.import), "import");
  buttons->addWidget(cancel);
  buttons->addSpacing(kind == Kind::preset ? 10 : 20);
  buttons->addWidget(import_);
  if (kind == Kind::preset) buttons->addStretch(1);
  connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(); });
  connect(import_, &QAbstractButton::clicked, this, [this] { importPressed(); });

  if (kind == Kind::preset) {
    // The preset sheet's own close button, in its corner.
    auto* close = named(new ImageButton(crossIcon(24, kLight), QSize(24, 24), this), "close");
    // Placed by hand outside the layout, with half the padding as margin: x = 440 − 10 − 24 = 406,
    // y = 10.
    close->move(look.width - kPadding / 2 - 24, kPadding / 2);
    connect(close, &QAbstractButton::clicked, this, [this] { closeRoute(); });
  }
  // Draws the starting state: the preselected rows, the header count and the look of Import.
  showSelection();
}

void ImportAlertSheet::tick(int slot, bool selected) {
  // A refusal leaves selection_ unchanged and shows the kind's tooManySlots toast; only an
  // accepted change redraws.
  if (!selection_.setSelected(slot, selected)) {
    Toast::showToast(instance(), zrTr(locale(), textsOf(kind_).tooManySlots), ToastMessageType::warning);
    return;
  }
  showSelection();
}

void ImportAlertSheet::importPressed() {
  // Pressing while too few slots are ticked does nothing; only the button's text colour, picture
  // and cursor show that it is disabled.
  if (!selection_.canImport()) return;
  if (selection_.getSelectLenght() > selection_.fileCount()) {
    // Only the preset alert can get here: its preselection had more rows.
    DialogHelper::textPromptDialog(
        instance(), {}, zrTr(locale(), u"The selected locations are already more than the preset files your selected."),
        zrTr(locale(), u"Warning"));
    return;
  }
  // Passes the ticked slots in ascending order. The sheet does not close itself here.
  if (onImport_) onImport_(selection_.getSelectLocation());
}

void ImportAlertSheet::showSelection() {
  // Every row, the All Select box and the header are reset from selection_, so one call after any
  // change brings all of them into line.
  for (std::size_t slot = 0; slot < rows_.size(); ++slot) rows_[slot]->setSelected(selection_.isSelected(static_cast<int>(slot)));
  allSelect_->setSelected(selection_.allSelect());
  // For example, 2 ticked slots with 3 files give the translated header followed by " (2 / 3)".
  header_->setText(zrTr(locale(), textsOf(kind_).header) + QStringLiteral(" (%1 / %2)")
                                                               .arg(selection_.getSelectLenght())
                                                               .arg(selection_.fileCount()));
  const bool enabled = selection_.canImport();
  setTextColour(*import_, enabled ? kGold : kGrey);
  const QSize size = lookOf(kind_).import;
  initSheetResources();
  // Loaded at the import button's size on each call, then dimmed when Import is not allowed.
  const QPixmap picture = zr::assetPixmap(instance().assets(), QString::fromLatin1(kOkPicture), size);
  import_->setPicture(enabled ? picture : dimmed(picture));
  import_->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ImportAlertSheet::showEvent(QShowEvent* event) {
  AlertSheet::showEvent(event);
  // Scrolls only once, on the first show of a preset sheet; later shows keep the user's scroll
  // position.
  if (kind_ != Kind::preset || scrolledToChoice_) return;
  scrolledToChoice_ = true;
  // The first chosen row at the top of the list.
  const std::vector<int> chosen = selection_.getSelectLocation();
  if (chosen.empty()) return;
  // Activates the rows' layout first, so the chosen row's geometry is current before its y is
  // read.
  list_->widget()->layout()->activate();
  list_->verticalScrollBar()->setValue(slotRow(chosen.front()).y());
}

namespace {

struct SlotImportKind {
  const char16_t* extension;
  int maxFiles;
  const char16_t* tooManyFiles;
};

// A warning dialog with the translated text and a translated OK button.
void warn(zr::Instance& instance, const char16_t* key) {
  const QString& locale = instance.locale().value();
  DialogHelper::showWarningDialog(instance, zrTr(locale, key), {}, QString(),
                                  {.confirmTitle = zrTr(locale, u"OK")});
}

// The files' contents (IR) or only whether each opens (clone); nothing when
// one cannot be read.
std::optional<std::vector<std::vector<uint8_t>>> readFiles(const QStringList& paths, bool keepContent) {
  // For a clone, only whether each file opens is checked, and contents stays empty. For an IR,
  // each file's bytes are copied. The first failure logs the path and error and returns nullopt.
  std::vector<std::vector<uint8_t>> contents;
  for (const QString& path : paths) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      qCWarning(zrLog).noquote() << QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
      return std::nullopt;
    }
    if (!keepContent) continue;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
      qCWarning(zrLog).noquote() << QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
      return std::nullopt;
    }
    contents.emplace_back(bytes.begin(), bytes.end());
  }
  return contents;
}

void openChosen(zr::Instance& instance, bool clone, std::optional<int> index, const QStringList& picked) {
  static constexpr SlotImportKind kIr{u"wav", ZrModelManagerCenter::kUserIRSlots,
                                      u"The number of files imported into IR cannot exceed 20"};
  static constexpr SlotImportKind kClone{u"nam", ZrModelManagerCenter::kUserCloneSlots,
                                         u"The number of Clone (.NAM) files imported cannot exceed 10"};
  const SlotImportKind& kind = clone ? kClone : kIr;
  // An empty answer from the picker opens nothing.
  if (picked.isEmpty()) return;
  qInfo().noquote() << QStringLiteral("Chose file:") << picked;
  QStringList paths;
  QStringList names;
  for (const QString& path : picked) {
    // Null paths are skipped, so paths and names stay the same length and in step.
    if (path.isNull()) continue;
    paths << path;
    names << QFileInfo(path).fileName();
  }
  // Checks run in order: extension, count, names, then readability. The first that fails shows its
  // warning and stops.
  if (!checkFileLegality(names, QString::fromUtf16(kind.extension))) return warn(instance, u"Wrong file type");
  // The limit is the IR or clone slot count from ZrModelManagerCenter.
  if (paths.size() > kind.maxFiles) return warn(instance, kind.tooManyFiles);
  for (const QString& name : names) {
    if (!isValidString(name))
      return warn(instance, u"The audio file name you selected contains unsupported characters. please try again.");
  }
  auto contents = readFiles(paths, !clone);
  if (!contents) return warn(instance, u"The file cannot be read. Please try again.");

  const QStringList labels = ImportAlertSheet::userSlotLabels(instance.singletons().get<ZrModelManagerCenter>(), clone);
  std::vector<int> preselected;
  // A given index becomes the single preselected slot.
  if (index) preselected.push_back(*index);
  const int n = static_cast<int>(paths.size());
  // The callback keeps its own paths, names and contents because it runs later, when Import is
  // pressed. It resets the progress and sets the text to "0/n" (for example "0/3") before showing
  // the progress alert.
  auto onImport = [&instance, clone, paths, names, contents = std::move(*contents), n](const std::vector<int>& chosen) {
    ZrModelManagerCenter& c = instance.singletons().get<ZrModelManagerCenter>();
    zr::Observable<double>& progress = clone ? c.cloneImportProgress : c.irImportProgress;
    zr::Observable<QString>& text = clone ? c.cloneImportText : c.irImportText;
    progress.set(0.0);
    text.set(QStringLiteral("0/%1").arg(n));
    ZrAlertWidget::getProgressAlert(instance, zrTr(instance.locale().value(), clone ? u"Import Clone" : u"Import IR"),
                                    text, progress);
    if (clone) {
      // The clone import receives only paths and names; the IR import also receives the bytes read
      // above.
      c.MODELMNAGE_StartCLONEImport(chosen, paths, names);
    } else {
      c.MODELMNAGE_StartIrImport(chosen, paths, contents, names);
    }
  };
  // Shown with closesOnLayerTap true, so a tap on the layer or Escape dismisses it.
  AlertSheet::show(instance,
                   new ImportAlertSheet(instance, clone ? ImportAlertSheet::Kind::clone : ImportAlertSheet::Kind::ir,
                                        labels, n, preselected, std::move(onImport)),
                   true);
}

}  // namespace

zr::Future<zr::Done> openSlotImport(zr::Instance& instance, bool clone, std::optional<int> index) {
  // The promise completes once the picker answers and openChosen has returned, not when any import
  // finishes.
  auto promise = std::make_shared<zr::Promise<zr::Done>>(QStringLiteral("the import alert"));
  zr::Future<zr::Done> future = promise->future();
  // The spinner goes when the picker answers, whatever the answer.
  QPointer<zr::Route> loading = DialogHelper::showLoading(instance);
  zr::FilePicker::Request request;
  request.title = zrTr(instance.locale().value(), clone ? u"Import Clone" : u"Import IR");
  request.extensions = {clone ? QStringLiteral("nam") : QStringLiteral("wav")};
  request.multiple = true;
  // loading is a QPointer, so if the spinner's route has already been destroyed it reads null and
  // remove is skipped.
  instance.filePicker().pickFiles(request, [&instance, clone, index, loading, promise](const QStringList& paths) {
    if (loading) loading->remove();
    openChosen(instance, clone, index, paths);
    promise->complete(zr::Done{});
  });
  return future;
}
