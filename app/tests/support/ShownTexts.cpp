#include "ShownTexts.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionTab>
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
  if (w->objectName() == QLatin1String("parameterName")) return true;
  if (qobject_cast<const QLabel*>(w) != nullptr && qobject_cast<const ZrAlgorithmSlider*>(w->parentWidget()) != nullptr)
    return true;
  for (; w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<const ZrPresetItem*>(w) != nullptr) return true;
  }
  return false;
}

// The widget and its two nearest ancestors, by class and name.
QString whereIs(const QWidget& w) {
  QStringList path;
  const QWidget* at = &w;
  for (int i = 0; i < 3 && at != nullptr; ++i, at = at->parentWidget()) {
    QString step = QString::fromLatin1(at->metaObject()->className());
    if (!at->objectName().isEmpty()) step += QLatin1Char('#') + at->objectName();
    path << step;
  }
  return path.join(QLatin1String(" < "));
}

// The widgets on show under `root`, root included.
QList<QWidget*> onShow(const QWidget& root) {
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  widgets.prepend(const_cast<QWidget*>(&root));
  QList<QWidget*> shown;
  for (QWidget* w : widgets) {
    if (w->isVisible()) shown << w;
  }
  return shown;
}

// The part of `w` its holders leave on show, in `w`'s coordinates: each
// holder up to the window cuts what lies outside it, except that a scroll
// area's content is scrolled to, not cut.
QRect onShowOf(const QWidget& w) {
  QRect shown = w.rect();
  for (const QWidget* at = &w; !at->isWindow() && at->parentWidget() != nullptr; at = at->parentWidget()) {
    const QWidget* holder = at->parentWidget();
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(holder->parentWidget());
        area != nullptr && area->viewport() == holder) {
      break;
    }
    shown &= QRect(w.mapFrom(holder, QPoint(0, 0)), holder->size());
  }
  return shown;
}

// Where the glyphs of a line of text drawn in the line box `drawn` lie:
// from their top to their bottom, across the line's advance.
QRect inkOf(const QString& text, const QFont& font, const QRect& drawn) {
  const QFontMetrics metrics(font);
  const QRect ink = metrics.tightBoundingRect(text);
  return {drawn.left(), drawn.top() + metrics.ascent() + ink.top(), drawn.width(), ink.height()};
}

// The model description a language reads.
QString description(const ZrAlgorithmModel& model, QStringView locale) {
  return zrLocaleLanguage(locale) == u"zh" ? model.descriptionCN : model.descriptionEN;
}

// The part of a label its text may take.
QRect textRoom(const QLabel& label) {
  QRect room = label.contentsRect();
  const int margin = label.margin();
  room.adjust(margin, margin, -margin, -margin);
  int indent = label.indent();
  if (indent < 0 && label.frameWidth() > 0) indent = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
  if (indent > 0) {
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
  const bool rich =
      label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
  if (rich) {
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setDocumentMargin(0);
    document.setHtml(label.text());
    if (label.wordWrap()) document.setTextWidth(room.width());
    return QSize(qCeil(label.wordWrap() ? document.idealWidth() : document.size().width()),
                 qCeil(document.size().height()));
  }
  const int flags = static_cast<int>(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
  return label.fontMetrics().boundingRect(room, flags, label.text()).size();
}

QString cut(const QString& text, const QWidget& where, QSize needs, QSize has) {
  return QStringLiteral("\"%1\" in %2 needs %3 x %4, has %5 x %6")
      .arg(text, whereIs(where))
      .arg(needs.width())
      .arg(needs.height())
      .arg(has.width())
      .arg(has.height());
}

// The part of tab `i` its text may take, as the bar's style (its style
// sheet's padding included) lays the tab out.
QRect tabTextRoom(const QTabBar& tabs, int i) {
  QStyleOptionTab option;
  option.initFrom(&tabs);
  option.rect = tabs.tabRect(i);
  option.text = tabs.tabText(i);
  option.shape = tabs.shape();
  option.iconSize = tabs.iconSize();
  option.documentMode = tabs.documentMode();
  if (i == tabs.currentIndex()) option.state |= QStyle::State_Selected;
  return tabs.style()->subElementRect(QStyle::SE_TabBarTabText, &option, &tabs);
}

}  // namespace

std::multimap<QString, QString> shownTexts(const QWidget& root) {
  std::multimap<QString, QString> texts;
  for (QWidget* w : onShow(root)) {
    if (isData(w)) continue;
    const QString where = whereIs(*w);
    const auto add = [&](const QString& text) {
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

std::set<QString> oldLanguageTexts(QStringView from, QStringView to, const ZrModelManagerCenter& catalogue) {
  std::set<QString> old;
  const auto& tables = ZrLocalizations::keys();
  for (auto table = tables.cbegin(); table != tables.cend(); ++table) {
    for (auto key = table->cbegin(); key != table->cend(); ++key) {
      const QString before = zrTr(from, key.key());
      if (!before.trimmed().isEmpty() && zrTr(to, key.key()) != before) old.insert(before);
    }
  }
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
  // `text`, its lines drawn at `drawn` in `w`, is cut unless they lie
  // inside the room `w` gives them and its glyphs inside what `w`'s holders
  // leave on show (a title may hang over its frame by its empty leading).
  const auto check = [&found](const QString& text, const QWidget& w, const QRect& room, const QRect& drawn,
                              const QFont& font, bool oneLine = true) {
    if (!room.contains(drawn)) {
      found << cut(text, w, drawn.size(), room.size());
      return;
    }
    const QRect shown = onShowOf(w);
    if (!shown.contains(oneLine ? inkOf(text, font, drawn) : drawn)) found << cut(text, w, drawn.size(), (room & shown).size());
  };
  for (QWidget* w : onShow(root)) {
    if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && !label->text().isEmpty()) {
      const QRect room = textRoom(*label);
      const QRect drawn = QStyle::alignedRect(label->layoutDirection(), label->alignment(), textSize(*label, room), room);
      const bool oneLine = !label->wordWrap() && !label->text().contains(QLatin1Char('\n')) &&
                           label->textFormat() != Qt::RichText &&
                           !(label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
      check(label->text(), *label, room, drawn, label->font(), oneLine);
    }
    if (auto* dropdown = qobject_cast<DropdownSearchField*>(w); dropdown != nullptr && !dropdown->drawnText().isEmpty()) {
      const QRect room = dropdown->textRect();
      const QFontMetrics metrics(dropdown->font());
      const QSize needs(metrics.horizontalAdvance(dropdown->drawnText()), metrics.height());
      check(dropdown->drawnText(), *dropdown, room,
            QStyle::alignedRect(dropdown->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, needs, room),
            dropdown->font());
      // Its arrow too: the box is not pushed out of what holds it.
      if (!onShowOf(*dropdown).contains(dropdown->rect())) {
        found << cut(dropdown->drawnText(), *dropdown, dropdown->size(), onShowOf(*dropdown).size());
      }
    }
    if (auto* tabs = qobject_cast<QTabBar*>(w)) {
      const QFontMetrics metrics(tabs->font());
      for (int i = 0; i < tabs->count(); ++i) {
        const QRect room = tabTextRoom(*tabs, i);
        // Drawn without its mnemonic marks ("&&" is a drawn "&").
        const QString shown = QString(tabs->tabText(i)).replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
        const QSize needs(metrics.horizontalAdvance(shown), metrics.height());
        check(shown, *tabs, room, QStyle::alignedRect(tabs->layoutDirection(), Qt::AlignCenter, needs, room),
              tabs->font());
      }
    }
    if (auto* module = qobject_cast<EffectItem*>(w)) {
      check(module->effect()->name, *module, module->rect(), module->nameRect(), module->font(), false);
    }
  }
  return found;
}

}  // namespace zr::test
