/*
 * Exercises the alert sheets that ZrAlertWidget opens as routes on the ToolkitWindow fixture's
 * navigator, with the fixture's virtual clock driving every animation. Each test opens a sheet,
 * advances the clock through its slide, finds its parts by object name and drives them with QTest
 * mouse and key events. The sheets report through callbacks that the fixture records in saves or
 * renames, so a test can check both what was reported and whether the route closed. The tests
 * cover the slide-in, the progress binding, choosing a save slot, the ways a sheet closes, input
 * filtering and length limits, refusing an empty name, label layout across locales and closing
 * only the sheet's own route.
 */
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "ToolkitWindow.h"
#include "common/l10n/localizations.h"
#include "runtime/ui/Route.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/toasat/ui/ToastWidget.h"
#include "widgets/common/ui/ImageButton.h"
#include "widgets/common/ui/SliderTrack.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/common/zr_AlertWidget/ui/AlertSheets.h"
#include "widgets/common/zr_AlertWidget/ui/ZrAlertWidget.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/dropdown_search/ui/popupMenu.h"
#include "widgets/dropdown_search/ui/selection_widget.h"
#include "widgets/ui/slider_eq_widget.h"

namespace {

struct AlertSheetsTest : ToolkitWindow {
  // Advances the clock through the whole slide so that parts sit in their final places before they
  // are clicked. The route's content is taken to be the AlertSheet.
  AlertSheet& sheet(zr::Route* route) {
    clock.advance(AlertSheet::kSlideMs);
    return *static_cast<AlertSheet*>(route->content());
  }
  template <class T = QWidget>
  T& part(zr::Route* route, const char* name) {
    // Searches all descendants of the route's content by object name, and a miss is reported with
    // that name.
    T* found = route->content()->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  void click(zr::Route* route, const char* button) {
    QTest::mouseClick(&part<ImageButton>(route, button), Qt::LeftButton);
  }
  void tapLayer() {
    // The click lands at (5, 5) on the route itself, so it hits the layer around the centred sheet
    // and not the sheet.
    QTest::mouseClick(navigator.currentRoute(), Qt::LeftButton, {}, QPoint(5, 5));
  }
  void escape() { QTest::keyClick(navigator.currentRoute(), Qt::Key_Escape); }
  // Selecting all first makes the typed text replace the field's contents. With empty text, the
  // contents are only left selected.
  void typeInto(ZrTextField& field, const QString& text) {
    field.setFocus(Qt::MouseFocusReason);
    field.selectAll();
    QTest::keyClicks(&field, text);
  }
  // A QPointer turns null once the route is deleted, so a deleted route and an inactive one both
  // count as closed.
  static bool isOpen(const QPointer<zr::Route>& route) { return route && route->isActive(); }

  std::vector<std::pair<int, QString>> saves;
  std::vector<QStringList> renames;
};

TEST_F(AlertSheetsTest, ASheetSlidesInFromBelowTheWindowToItsCentre) {
  zr::Observable<double> progress{0.0};
  zr::Route* route = ZrAlertWidget::getProgressAlert(instance, "Importing", "Please wait", progress);
  QWidget* body = route->content();
  // The sheet starts at the bottom edge or below it, with one pixel of tolerance.
  EXPECT_GE(body->y(), kHeight - 1);
  clock.advance(AlertSheet::kSlideMs / 2);
  EXPECT_LT(body->y(), kHeight);
  clock.advance(AlertSheet::kSlideMs / 2);
  // After the full slide the sheet is centred vertically.
  EXPECT_EQ(body->y(), (kHeight - body->height()) / 2);
  EXPECT_EQ(body->width(), AlertSheet::kWidth);
}

TEST_F(AlertSheetsTest, TheProgressSheetFollowsItsObservablesAndOnlyItsOwnerClosesIt) {
  zr::Observable<double> progress{0.0};
  zr::Observable<QString> message{QStringLiteral("1 / 3")};
  QPointer<zr::Route> route = ZrAlertWidget::getProgressAlert(instance, "Import IR", message, progress);
  sheet(route);
  auto& bar = part<EQSliderWidget>(route, "bar");
  EXPECT_EQ(bar.field().text(), "0%");
  progress.set(37);
  message.set(QStringLiteral("2 / 3"));
  // Both observables update the sheet as soon as they are set: 37 shows as "37%".
  EXPECT_EQ(bar.field().text(), "37%");
  EXPECT_EQ(part<QLabel>(route, "message").text(), "2 / 3");
  progress.set(100);
  // At 100 the thumb's centre sits on the right end of the progress track.
  EXPECT_EQ(bar.track().thumbCentre(), bar.track().trackRect(EQSliderWidget::kProgressTrackHeight).right());
  tapLayer();
  escape();
  // Neither a layer tap nor Escape closes a progress sheet; only remove() does.
  EXPECT_TRUE(isOpen(route));
  route->remove();
  EXPECT_FALSE(isOpen(route));
}

TEST_F(AlertSheetsTest, TheSaveSheetShowsTheCurrentSlotAndSavesWhatIsChosen) {
  auto onSave = [this](int slot, const QString& name) { saves.emplace_back(slot, name); };
  QPointer<zr::Route> route = ZrAlertWidget::showPresetSaveWindow(instance, "Save As", "Crunch", 17, onSave);
  sheet(route);
  // Slot 17 is shown as "05-B".
  EXPECT_EQ(part<DropdownSearchField>(route, "slot").shownText(), "05-B");
  EXPECT_EQ(part<ZrTextField>(route, "name").text(), "Crunch");
  click(route, "save");
  EXPECT_EQ(saves, (std::vector<std::pair<int, QString>>{{17, "Crunch"}}));
  EXPECT_FALSE(isOpen(route));

  route = ZrAlertWidget::showPresetSaveWindow(instance, "Save As", "Crunch", 17, onSave);
  sheet(route);
  auto& slot = part<DropdownSearchField>(route, "slot");
  // The click opens the slot popup, and the popup only takes clicks once its transition has run.
  QTest::mouseClick(&slot, Qt::LeftButton, {}, QPoint(20, 20));
  clock.advance(PopupMenuPanel::kTransitionMs);
  auto& rows = *static_cast<SelectionWidget*>(slot.menu()->content());
  // The list opens at the shown slot; the one above it is in view.
  ASSERT_TRUE(rows.viewport()->rect().contains(rows.rowRect(16)));
  // Picking row 16 chooses slot 16, which is reported together with the new name.
  QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.rowRect(16).center());
  typeInto(part<ZrTextField>(route, "name"), QStringLiteral("Lead"));
  click(route, "save");
  EXPECT_EQ(saves.back(), std::make_pair(16, QStringLiteral("Lead")));
}

TEST_F(AlertSheetsTest, ANameSheetClosesWithoutAReportOnCancelALayerTapOrEscape) {
  auto onOk = [this](const QString& name, const QString& style) { renames.push_back({name, style}); };
  for (int way = 0; way < 3; ++way) {
    QPointer<zr::Route> route = ZrAlertWidget::showReNameAlert(instance, "05-B", "Rename", "Crunch", "Rock", onOk);
    sheet(route);
    if (way == 0) click(route, "cancel");
    if (way == 1) tapLayer();
    if (way == 2) escape();
    EXPECT_FALSE(isOpen(route)) << way;
  }
  EXPECT_TRUE(renames.empty());
  // Only the base route remains, so none of the three closes left a route behind.
  EXPECT_EQ(navigator.routeCount(), 1);
}

TEST_F(AlertSheetsTest, ThePresetNameAndStyleTakePrintableAsciiUpToTheirLimits) {
  QPointer<zr::Route> route = ZrAlertWidget::showReNameAlert(
      instance, "05-B", "Rename", "Crunch", "Rock",
      [this](const QString& name, const QString& style) { renames.push_back({name, style}); });
  sheet(route);
  auto& name = part<ZrTextField>(route, "name");
  // Pasting goes through the clipboard and Ctrl+V, so the filter also applies to pasted text.
  const auto paste = [&name](const QString& text) {
    name.setFocus(Qt::MouseFocusReason);
    name.selectAll();
    QApplication::clipboard()->setText(text);
    QTest::keyClick(&name, Qt::Key_V, Qt::ControlModifier);
  };
  paste(QStringLiteral("Caf\u00e9\tLead"));
  // The accented letter and the tab are dropped, and the printable ASCII around them is kept.
  EXPECT_EQ(name.text(), "CafLead");
  paste(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
  // Twenty letters are cut to the first 16.
  EXPECT_EQ(name.text(), "ABCDEFGHIJKLMNOP");
  auto& style = part<ZrTextField>(route, "style");
  typeInto(style, QStringLiteral("Blues Rock"));
  // The style limit is 9: "Blues Rock" has 10 characters and loses its last.
  EXPECT_EQ(style.text(), "Blues Roc");
  click(route, "ok");
  EXPECT_EQ(renames, (std::vector<QStringList>{{"ABCDEFGHIJKLMNOP", "Blues Roc"}}));
  EXPECT_FALSE(isOpen(route));
}

TEST_F(AlertSheetsTest, AStartingNameIsPassedOnUnchangedWhenNotEdited) {
  const QString odd = QStringLiteral("Caf\u00e9 \u00fcber long name!");
  QPointer<zr::Route> route = ZrAlertWidget::showReNameAlert(
      instance, "05-B", "Rename", odd, QString(),
      [this](const QString& name, const QString& style) { renames.push_back({name, style}); });
  sheet(route);
  click(route, "ok");
  // The filter acts only on input, so a starting name over the limit and with non-ASCII letters is
  // reported unchanged, along with an empty style.
  EXPECT_EQ(renames, (std::vector<QStringList>{{odd, QString()}}));
}

// An empty name is a refusal: the warning toast, the sheet stays with what
// was typed, and nothing is reported.
TEST_F(AlertSheetsTest, OkWithAnEmptyNameWarnsAndKeepsTheSheetOpen) {
  std::vector<QString> irNames;
  QPointer<zr::Route> preset = ZrAlertWidget::showReNameAlert(
      instance, "05-B", "Rename", "", "Rock",
      [this](const QString& name, const QString& style) { renames.push_back({name, style}); });
  sheet(preset);
  click(preset, "ok");
  EXPECT_TRUE(isOpen(preset));
  EXPECT_TRUE(renames.empty());
  ASSERT_NE(Toast::current(instance), nullptr);
  // The refusal is shown as a warning toast whose text is the length hint.
  EXPECT_EQ(Toast::current(instance)->message(), "Max. 16 characters");
  EXPECT_EQ(Toast::typeOf(*Toast::current(instance)), ToastMessageType::warning);
  EXPECT_EQ(part<ZrTextField>(preset, "style").text(), "Rock");
  preset->remove();

  QPointer<zr::Route> ir = ZrAlertWidget::getIRReName(instance, "IR file name", "Rename IR", "Cab 1", "IR file number",
                                                     "3", [&irNames](const QString& name) { irNames.push_back(name); });
  sheet(ir);
  // Typing nothing only selects the text, and Backspace then clears it.
  typeInto(part<ZrTextField>(ir, "name"), QString());
  QTest::keyClick(&part<ZrTextField>(ir, "name"), Qt::Key_Backspace);
  click(ir, "ok");
  EXPECT_TRUE(isOpen(ir));
  EXPECT_TRUE(irNames.empty());
}

TEST_F(AlertSheetsTest, TheSlotNameTakesTheFileNameCharacters) {
  std::vector<QString> irNames;
  QPointer<zr::Route> route =
      ZrAlertWidget::getIRReName(instance, "IR file name", "Rename IR", "Cab 1", "IR file number", "3",
                                 [&irNames](const QString& name) { irNames.push_back(name); });
  sheet(route);
  EXPECT_EQ(part<QLabel>(route, "number").text(), "3");
  EXPECT_EQ(part<QLabel>(route, "hint").text(), "Max. 16 characters");
  typeInto(part<ZrTextField>(route, "name"), QStringLiteral("My$Cab/[v2]"));
  click(route, "ok");
  // "$" and "/" are removed while the brackets are kept.
  EXPECT_EQ(irNames, std::vector<QString>{"MyCab[v2]"});
  EXPECT_FALSE(isOpen(route));
}

// The slot rename's two labels keep their widths (110 and 100) where their
// texts fit; a longer pair stands in one column as wide as the longer text
// and 10 px of room, the number and the field beside it lined up and the
// sheet wide enough to keep its padding on their right.
TEST_F(AlertSheetsTest, TheSlotRenameLabelsWidenIntoOneColumnWhereTheyDoNotFit) {
  struct Case {
    const char* locale;
    const char16_t* numberLabel;
    const char16_t* nameLabel;
    bool fits;
  };
  for (const Case& c : {Case{"en_US", u"IR file number", u"IR file name", true},
                        Case{"en_US", u"Clone file number", u"Clone file name", false},
                        Case{"ja_JP", u"Clone file number", u"Clone file name", false}}) {
    const QString locale = QString::fromLatin1(c.locale);
    SCOPED_TRACE(zrTr(locale, c.numberLabel).toStdString());
    // The locale is set before the sheet opens, so the sheet is built with the translated labels.
    instance.locale().set(locale);
    zr::Route* route = ZrAlertWidget::getIRReName(instance, zrTr(locale, c.nameLabel), "Rename", "Cab 1",
                                                  zrTr(locale, c.numberLabel), "03", {});
    const AlertSheet& body = sheet(route);
    const auto labelOf = [&](const char16_t* key) -> const QLabel* {
      for (const QLabel* label : body.findChildren<QLabel*>()) {
        if (label->text() == zrTr(locale, key)) return label;
      }
      return nullptr;
    };
    const QLabel* numberLabel = labelOf(c.numberLabel);
    const QLabel* nameLabel = labelOf(c.nameLabel);
    ASSERT_NE(numberLabel, nullptr);
    ASSERT_NE(nameLabel, nullptr);
    const QRect number = part<QLabel>(route, "number").geometry();
    const QRect field = part<ZrTextField>(route, "name").geometry();
    const auto textWidth = [](const QLabel* label) {
      return label->fontMetrics().boundingRect(QRect(), Qt::AlignLeft, label->text()).width();
    };
    // The text ends at the number label's left edge plus the wider of the two label texts.
    const int textEnd = numberLabel->x() + std::max(textWidth(numberLabel), textWidth(nameLabel));
    if (c.fits) {
      EXPECT_EQ(numberLabel->width(), 110);
      EXPECT_EQ(nameLabel->width(), 100);
      EXPECT_EQ(body.width(), AlertSheet::kWidth);
      // Where the texts fit there are at least 10 px before the number; where they do not, exactly
      // 10.
      EXPECT_GE(number.left() - textEnd, 10);
    } else {
      EXPECT_EQ(nameLabel->width(), numberLabel->width());
      EXPECT_EQ(number.left(), field.left());
      EXPECT_EQ(number.left() - textEnd, 10);
    }
    // QRect::right() is inclusive, so 1 is added to get the edge that the padding is measured
    // from.
    EXPECT_LE(std::max(number.right(), field.right()) + 1, body.width() - AlertSheet::kPadding);
    route->remove();
  }
}

TEST_F(AlertSheetsTest, ASheetClosesOnlyItsOwnRoute) {
  QPointer<zr::Route> route = ZrAlertWidget::getIRReName(instance, "IR file name", "Rename IR", "Cab 1",
                                                       "IR file number", "3", [](const QString&) {});
  sheet(route);
  zr::RouteOptions over;
  over.barrierColor = QColor(0, 0, 0, 128);
  // A dialog pushed over the sheet becomes the current route.
  zr::Route* dialog = navigator.push(new QLabel(QStringLiteral("dialog")), over);
  // Closing from the sheet removes its own route and leaves the dialog current.
  static_cast<AlertSheet*>(route->content())->closeRoute();
  EXPECT_FALSE(isOpen(route));
  EXPECT_EQ(navigator.currentRoute(), dialog);
}

}  // namespace
