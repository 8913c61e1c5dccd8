// Every sheet and dialog of the toolkit, opened as the application opens it
// in each of its languages, cuts none of its texts: the walk over a window
// that the language switch uses, over the dialog once it has slid in.

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../support/ShownTexts.h"
#include "WindowFixture.h"
#include "common/l10n/localizations.h"
#include "model/ZrCommonHelpers.h"
#include "runtime/Observable.h"
#include "runtime/ui/Route.h"
#include "pages/main_window/preset_list/ZrPresetListWidget.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"
#include "widgets/common/ui/BalancedLabel.h"
#include "widgets/common/zr_AlertWidget/ui/AlertSheet.h"
#include "widgets/common/zr_AlertWidget/ui/ImportAlertSheet.h"
#include "widgets/common/zr_AlertWidget/ui/ZrAlertWidget.h"

namespace {

struct DialogTextsFit : WindowFixture {
  QString tr(const char16_t* key) const { return zrTr(instance.locale().value(), key); }

  // What the progress sheet (0 to 100) and the progress dialog (0 to 1)
  // follow.
  zr::Observable<double> percent{45.0};
  zr::Observable<double> share{0.45};
  zr::Observable<QString> message{QStringLiteral("45%")};
};

// The rows of an import alert: the slots holding a name, then the empty ones
// by their numbers.
QStringList slotRows(const QStringList& named, int count) {
  QStringList rows = named;
  for (int slot = static_cast<int>(named.size()); slot < count; ++slot) rows << QString::asprintf("%02d", slot + 1);
  return rows;
}

zr::Route* importAlert(DialogTextsFit& t, ImportAlertSheet::Kind kind, QStringList rows, int files) {
  return AlertSheet::show(t.instance, new ImportAlertSheet(t.instance, kind, std::move(rows), files, {0}, {}), true);
}

struct OpenedDialog {
  const char* name;
  std::function<zr::Route*(DialogTextsFit&)> open;
};

const std::vector<OpenedDialog> kEveryDialog{
    {"Rename preset",
     [](DialogTextsFit& t) {
       return ZrAlertWidget::showReNameAlert(t.instance, getPresetNumberWithIndex(17), t.tr(u"Rename"), "Crunch Lead",
                                             "Rock", {});
     }},
    {"Rename IR",
     [](DialogTextsFit& t) {
       return ZrAlertWidget::getIRReName(t.instance, t.tr(u"IR file name"), t.tr(u"Rename IR"), "4x12 V30",
                                         t.tr(u"IR file number"), "03", {});
     }},
    {"Rename Clone",
     [](DialogTextsFit& t) {
       return ZrAlertWidget::getIRReName(t.instance, t.tr(u"Clone file name"), t.tr(u"Rename Clone"), "Plexi Crunch",
                                         t.tr(u"Clone file number"), "01", {});
     }},
    {"Save As",
     [](DialogTextsFit& t) {
       return ZrAlertWidget::showPresetSaveWindow(t.instance, t.tr(u"Save As"), "Crunch Lead", 17, {});
     }},
    {"progress sheet",
     [](DialogTextsFit& t) {
       return ZrAlertWidget::getProgressAlert(t.instance, t.tr(u"Import Preset"),
                                              t.tr(u"Importing presetes, please wait..."), t.percent);
     }},
    {"Import IR location",
     [](DialogTextsFit& t) {
       return importAlert(t, ImportAlertSheet::Kind::ir, slotRows({"4x12 V30", "2x12 Blue"}, 20), 3);
     }},
    {"Import Clone location",
     [](DialogTextsFit& t) {
       return importAlert(t, ImportAlertSheet::Kind::clone, slotRows({"Plexi Crunch"}, 10), 2);
     }},
    {"Import Preset location",
     [](DialogTextsFit& t) {
       QStringList rows;
       for (int i = 0; i < 240; ++i) rows << getPresetNumberWithIndex(i) + QStringLiteral("     Crunch Lead");
       return importAlert(t, ImportAlertSheet::Kind::preset, rows, 2);
     }},
    {"warning",
     [](DialogTextsFit& t) {
       return DialogHelper::showWarningDialog(t.instance, t.tr(u"Data transfer timeout. Please try again."), {},
                                              t.tr(u"Warning"), {.confirmTitle = t.tr(u"OK")});
     }},
    {"warning with Cancel",
     [](DialogTextsFit& t) {
       return DialogHelper::showWarningDialog(
           t.instance, t.tr(u"Previous preset has been changed, do you want to save the preset?"), {}, t.tr(u"Save"),
           {.onCancel = [] {}});
     }},
    {"text prompt",
     [](DialogTextsFit& t) {
       return DialogHelper::textPromptDialog(
           t.instance, {},
           t.tr(u"Wrong preset file. Please check the preset file type or make sure this file is compatible with "
                u"your device. "),
           t.tr(u"Warning"));
     }},
    {"progress dialog",
     [](DialogTextsFit& t) {
       return DialogHelper::linearProgressDialog(
           t.instance, t.share, t.message, t.tr(u"Updating, please keep the device connected and do not shut down"));
     }},
    {"loading dialog",
     [](DialogTextsFit& t) { return DialogHelper::showLoading(t.instance, t.tr(u"Loading data...")); }},
};

TEST_F(DialogTextsFit, EverySheetAndDialogCutsNoTextInAnyLanguage) {
  for (const char* locale : {"en_US", "zh_CN", "ja_JP"}) {
    instance.locale().set(QString::fromLatin1(locale));
    for (const OpenedDialog& dialog : kEveryDialog) {
      SCOPED_TRACE(std::string(dialog.name) + ", " + locale);
      zr::Route* route = dialog.open(*this);
      clock.advance(AlertSheet::kSlideMs);
      ASSERT_FALSE(zr::test::shownTexts(*route->content()).empty()) << "the walk must see the dialog's texts";
      const QStringList cut = zr::test::cutTexts(navigator);
      EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
      const QStringList badly = zr::test::badlyLaidTexts(navigator);
      EXPECT_TRUE(badly.isEmpty()) << badly.join(QLatin1Char('\n')).toStdString();
      route->remove();
    }
  }
  EXPECT_EQ(navigator.routeCount(), 1);
}

// The lines of ink a wrapped label shows, as its dialog draws it: rows of
// the label that hold ink, one line of text each, with each line's width.
std::vector<int> inkLineWidths(QWidget& dialog, const QLabel& label) {
  const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect area = QRect(label.mapTo(&dialog, QPoint(0, 0)), label.size()) & shot.rect();
  // The background is the commonest colour; ink is what stands out of it by
  // half as much as the strongest stroke.
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) ++counts[shot.pixel(x, y)];
  }
  const QRgb background =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
          ->first;
  const auto difference = [background](QRgb c) {
    return std::max({std::abs(qRed(c) - qRed(background)), std::abs(qGreen(c) - qGreen(background)),
                     std::abs(qBlue(c) - qBlue(background))});
  };
  int strongest = 0;
  for (const auto& [colour, count] : counts) strongest = std::max(strongest, difference(colour));
  const int pitch = label.fontMetrics().lineSpacing();
  struct Line {
    int top, left, right;
  };
  std::vector<Line> lines;
  int lastInk = INT_MIN;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    int left = INT_MAX;
    int right = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
      if (2 * difference(shot.pixel(x, y)) < strongest) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (right < 0) continue;
    // Ink after a blank row starts a line, unless it lies within half a
    // line of the last line's top (a glyph may leave gaps between strokes).
    if (lines.empty() || (y > lastInk + 1 && y - lines.back().top >= pitch / 2)) {
      lines.push_back({y, left, right});
    } else {
      lines.back().left = std::min(lines.back().left, left);
      lines.back().right = std::max(lines.back().right, right);
    }
    lastInk = y;
  }
  std::vector<int> widths;
  for (const Line& line : lines) widths.push_back(line.right - line.left + 1);
  return widths;
}

// Every question and sheet text that wraps, in each language: the lines
// the label draws are as many as a label of its width needs, and the last
// one holds no lone syllable and mark ("か？") or word: it is at least a
// third as wide as the widest. Every dialog above, and the questions.
zr::Route* question(DialogTextsFit& t, const char16_t* title, const char16_t* text) {
  return DialogHelper::showWarningDialog(t.instance, t.tr(text), {}, t.tr(title), {.onCancel = [] {}});
}

const std::vector<OpenedDialog> kQuestions{
    {"Delete", [](DialogTextsFit& t) { return question(t, u"Delete", u"Are you sure to clear the selected preset?"); }},
    {"Paste",
     [](DialogTextsFit& t) { return question(t, u"Paste", u"Are you sure to overwrite the selected preset?"); }},
    {"Import IR",
     [](DialogTextsFit& t) {
       return question(t, u"Import IR",
                       u"This operation will overwrite the currently selected IR file. Do you want to continue?");
     }},
    {"Import Clone",
     [](DialogTextsFit& t) {
       return question(t, u"Import Clone",
                       u"This operation will overwrite the currently selected Clone file. Do you want to continue?");
     }},
    {"Export IR",
     [](DialogTextsFit& t) {
       return question(t, u"Export Preset",
                       u"The presets you selected contain 3rd party IR files, which won't be exported.");
     }},
    {"Import preset IR",
     [](DialogTextsFit& t) {
       return DialogHelper::showWarningDialog(
           t.instance, ZrPresetListWidget::thirdPartyIrImportText(t.instance.locale().value()), {},
           t.tr(u"Import Preset"), {.onCancel = [] {}});
     }},
};

TEST_F(DialogTextsFit, NoWrappedLineHoldsOnlyTheLastSyllable) {
  int wrapped = 0;
  for (const char* locale : {"en_US", "zh_CN", "ja_JP"}) {
    instance.locale().set(QString::fromLatin1(locale));
    std::vector<OpenedDialog> dialogs = kEveryDialog;
    dialogs.insert(dialogs.end(), kQuestions.begin(), kQuestions.end());
    for (const OpenedDialog& dialog : dialogs) {
      zr::Route* route = dialog.open(*this);
      clock.advance(AlertSheet::kSlideMs);
      QCoreApplication::sendPostedEvents();
      for (QLabel* label : route->content()->findChildren<QLabel*>()) {
        if (!label->isVisible() || !label->wordWrap() || label->text().isEmpty()) continue;
        SCOPED_TRACE(std::string(dialog.name) + ", " + locale + ": " + label->text().toStdString());
        const QFontMetrics metrics = label->fontMetrics();
        const int flags = static_cast<int>(label->alignment()) | Qt::TextWordWrap;
        const QRect natural =
            metrics.boundingRect(QRect(0, 0, label->contentsRect().width(), 2000), flags, label->text());
        const int lines = qRound(static_cast<double>(natural.height()) / metrics.lineSpacing());
        if (lines < 2) continue;
        ++wrapped;
        const std::vector<int> drawn = inkLineWidths(*route->content(), *label);
        ASSERT_EQ(static_cast<int>(drawn.size()), lines);
        EXPECT_GE(3 * drawn.back(), *std::max_element(drawn.begin(), drawn.end()))
            << "lines drawn " << ::testing::PrintToString(drawn);
      }
      route->remove();
    }
  }
  EXPECT_GE(wrapped, 10) << "the table must hold texts that wrap";
  EXPECT_EQ(navigator.routeCount(), 1);
}

// The Japanese Save and Paste questions break where a phrase ends, as the
// label draws them: each line's ink as wide as its text, less at most one
// character's blank (a "。" inks only its left half).
TEST_F(DialogTextsFit, TheJapaneseQuestionsBreakAfterAPhrase) {
  instance.locale().set(QStringLiteral("ja_JP"));
  const struct {
    const char* name;
    const char16_t* title;
    const char16_t* text;
    QStringList lines;
  } cases[] = {
      {"Save", u"Save", u"Previous preset has been changed, do you want to save the preset?",
       {QStringLiteral("前のプリセットが変更されています。"), QStringLiteral("保存しますか？")}},
      {"Paste", u"Paste", u"Are you sure to overwrite the selected preset?",
       {QStringLiteral("選択したプリセットを"), QStringLiteral("上書きしてもよろしいですか？")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zr::Route* route = question(*this, c.title, c.text);
    QCoreApplication::sendPostedEvents();
    auto* label = route->content()->findChild<BalancedLabel*>(QStringLiteral("content"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->shownText().toStdString(), c.lines.join(QLatin1Char('\n')).toStdString());
    const std::vector<int> drawn = inkLineWidths(*route->content(), *label);
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(c.lines.size()));
    const int character = QFontInfo(label->font()).pixelSize();
    for (qsizetype i = 0; i < c.lines.size(); ++i) {
      const int advance = label->fontMetrics().horizontalAdvance(c.lines[i]);
      EXPECT_LE(drawn[static_cast<std::size_t>(i)], advance + 2) << i;
      EXPECT_GE(drawn[static_cast<std::size_t>(i)], advance - character) << i;
    }
    route->remove();
  }
}

}  // namespace
