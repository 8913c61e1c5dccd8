/*
 * Gathers and checks the texts a widget tree puts on screen, for tests of the language switch.
 * shownTexts lists each visible widget's tooltip, accessible name and label, button, tab,
 * placeholder and dropdown texts, keyed by text, with where the widget sits. oldLanguageTexts
 * builds the set of strings that differ between two languages, from the localisation tables and
 * the model descriptions, so a caller can look for leftovers of the old language among the shown
 * texts. cutTexts measures labels, dropdown fields and effect items against the room they have and
 * reports each text that does not fit. onShow, isData and whereIs are shared by all three.
 */
#include "ShownTexts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>

#include "common/l10n/localizations.h"
#include "model/ZrModelManagerCenter.h"
#include "pages/main_window/effect_chain/EffectItem.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/ui/toggle_button.h"
#include "zr_components_package/ui/zr_algorithm_slider.h"

namespace zr::test {
namespace {

// Data shown as stored in every language: a preset row's name and style, a
// parameter's name from the catalogue.
bool isData(const QWidget* w) {
  // Widgets named parameterName show data.
  if (w->objectName() == QLatin1String("parameterName")) return true;
  // A label whose direct parent is a ZrAlgorithmSlider counts as data too.
  if (qobject_cast<const QLabel*>(w) != nullptr && qobject_cast<const ZrAlgorithmSlider*>(w->parentWidget()) != nullptr)
    return true;
  // Walks up through every ancestor, so the preset item itself and anything at any depth inside it
  // is skipped.
  for (; w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<const ZrPresetItem*>(w) != nullptr) return true;
  }
  return false;
}

// The widget and its two nearest ancestors, by class and name.
QString whereIs(const QWidget& w) {
  QStringList path;
  const QWidget* at = &w;
  // At most three steps, nearest first: a named label in an unnamed frame inside a named panel
  // gives "QLabel#title < QFrame < QWidget#panel".
  for (int i = 0; i < 3 && at != nullptr; ++i, at = at->parentWidget()) {
    QString step = QString::fromLatin1(at->metaObject()->className());
    if (!at->objectName().isEmpty()) step += QLatin1Char('#') + at->objectName();
    path << step;
  }
  return path.join(QLatin1String(" < "));
}

// The widgets on show under `root`, root included.
QList<QWidget*> onShow(const QWidget& root) {
  // findChildren searches at every depth; isVisible is false when any ancestor is hidden, so whole
  // hidden subtrees drop out.
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  widgets.prepend(const_cast<QWidget*>(&root));
  QList<QWidget*> shown;
  for (QWidget* w : widgets) {
    if (w->isVisible()) shown << w;
  }
  return shown;
}

// The model description a language reads.
QString description(const ZrAlgorithmModel& model, QStringView locale) {
  // Only a language whose base is zh reads the CN description; every other language, ja included,
  // reads the English one.
  return zrLocaleLanguage(locale) == u"zh" ? model.descriptionCN : model.descriptionEN;
}

// The part of a label its text may take.
QRect textRoom(const QLabel& label) {
  // Repeats the label's own layout: contents rect, less the margin on all four sides, less the
  // indent on the aligned side.
  QRect room = label.contentsRect();
  const int margin = label.margin();
  room.adjust(margin, margin, -margin, -margin);
  int indent = label.indent();
  // A negative indent on a framed label is taken as half the width of an 'x'; on an unframed one
  // it stays negative and takes nothing.
  if (indent < 0 && label.frameWidth() > 0) indent = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
  if (indent > 0) {
    // visualAlignment turns leading and trailing into left and right for the layout direction, so
    // in right-to-left the indent comes off the proper side.
    const Qt::Alignment align = QStyle::visualAlignment(label.layoutDirection(), label.alignment());
    if (align & Qt::AlignLeft) room.setLeft(room.left() + indent);
    if (align & Qt::AlignRight) room.setRight(room.right() - indent);
    if (align & Qt::AlignTop) room.setTop(room.top() + indent);
    if (align & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
  }
  return room;
}

// The size a label's text takes in its room.
QSize textSize(const QLabel& label, const QRect& room) {
  // AutoText is treated as rich only when Qt's guess finds markup in the text.
  const bool rich =
      label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
  if (rich) {
    QTextDocument document;
    document.setDefaultFont(label.font());
    // No document margin, so the measured size is the text alone, matching a room that already has
    // the label's margins removed.
    document.setDocumentMargin(0);
    document.setHtml(label.text());
    if (label.wordWrap()) document.setTextWidth(room.width());
    // With word wrap the text is laid out at the room's width; idealWidth still grows past it when
    // one word is longer than the room, which then reports as a cut.
    return QSize(qCeil(label.wordWrap() ? document.idealWidth() : document.size().width()),
                 qCeil(document.size().height()));
  }
  // Plain text is measured with the label's alignment and, when set, wrapping; a wrapped text that
  // needs more lines than fit reports as cut by height.
  const int flags = static_cast<int>(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
  return label.fontMetrics().boundingRect(room, flags, label.text()).size();
}

// One line per cut, e.g. "Load" in QLabel#title < QWidget needs 120 x 18, has 100 x 18.
QString cut(const QString& text, const QWidget& where, QSize needs, QSize has) {
  return QStringLiteral("\"%1\" in %2 needs %3 x %4, has %5 x %6")
      .arg(text, whereIs(where))
      .arg(needs.width())
      .arg(needs.height())
      .arg(has.width())
      .arg(has.height());
}

}  // namespace

// A multimap, since the same text may show in several widgets; each gives its own entry.
std::multimap<QString, QString> shownTexts(const QWidget& root) {
  std::multimap<QString, QString> texts;
  for (QWidget* w : onShow(root)) {
    if (isData(w)) continue;
    const QString where = whereIs(*w);
    const auto add = [&](const QString& text) {
      // Empty texts are left out.
      if (!text.isEmpty()) texts.emplace(text, where);
    };
    add(w->toolTip());
    add(w->accessibleName());
    if (auto* label = qobject_cast<QLabel*>(w)) add(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text());
    if (auto* field = qobject_cast<QLineEdit*>(w)) add(field->placeholderText());
    if (auto* tab = qobject_cast<ZrToggleButton*>(w)) add(tab->label());
    if (auto* tabs = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
    }
    if (auto* dropdown = qobject_cast<DropdownSearchField*>(w)) {
      add(dropdown->shownText());
      for (const QString& item : dropdown->menuTexts()) add(item);
    }
  }
  return texts;
}

// A string counts as old when the from language's text is not blank and the to language reads
// differently; a key that reads the same in both never appears, so it cannot be taken for a
// leftover.
std::set<QString> oldLanguageTexts(QStringView from, QStringView to, const ZrModelManagerCenter& catalogue) {
  std::set<QString> old;
  const auto& tables = ZrLocalizations::keys();
  for (auto table = tables.cbegin(); table != tables.cend(); ++table) {
    for (auto key = table->cbegin(); key != table->cend(); ++key) {
      const QString before = zrTr(from, key.key());
      if (!before.trimmed().isEmpty() && zrTr(to, key.key()) != before) old.insert(before);
    }
  }
  // Model descriptions follow the same rule: for zh to en, a model whose CN and EN descriptions
  // are equal adds nothing.
  for (const auto& category : catalogue.categoryList()) {
    for (const auto& model : *category->algList) {
      const QString before = description(*model, from);
      if (!before.isEmpty() && description(*model, to) != before) old.insert(before);
    }
  }
  return old;
}

QStringList cutTexts(const QWidget& root) {
  QStringList found;
  for (QWidget* w : onShow(root)) {
    // Only labels with text; each room comes from textRoom and the need from textSize, and either
    // dimension too small is a cut.
    if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && !label->text().isEmpty()) {
      const QRect room = textRoom(*label);
      const QSize needs = textSize(*label, room);
      if (needs.width() > room.width() || needs.height() > room.height()) {
        found << cut(label->text(), *label, needs, room.size());
      }
    }
    // The dropdown's drawn text is one line: its advance and the font height are set against
    // textRect.
    if (auto* dropdown = qobject_cast<DropdownSearchField*>(w); dropdown != nullptr && !dropdown->drawnText().isEmpty()) {
      const QRect room = dropdown->textRect();
      const QFontMetrics metrics(dropdown->font());
      const QSize needs(metrics.horizontalAdvance(dropdown->drawnText()), metrics.height());
      if (needs.width() > room.width() || needs.height() > room.height()) {
        found << cut(dropdown->drawnText(), *dropdown, needs, room.size());
      }
    }
    // An effect item is cut when its name rect is not wholly inside the item; the room reported
    // runs from the name's top to the item's bottom.
    if (auto* module = qobject_cast<EffectItem*>(w); module != nullptr && !module->rect().contains(module->nameRect())) {
      found << cut(module->effect()->name, *module, module->nameRect().size(),
                   QSize(module->width(), module->height() - module->nameRect().top()));
    }
  }
  return found;
}

}  // namespace zr::test
