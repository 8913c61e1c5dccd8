#include "ShownTexts.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>

#include "common/l10n/localizations.h"
#include "model/ZrModelManagerCenter.h"
#include "pages/main_window/effect_chain/EffectItem.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "widgets/common/ui/BalancedLabel.h"
#include "widgets/common/ui/TextLines.h"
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
  // A label that lays its text out draws its own lines, unwrapped.
  if (auto* laidOut = qobject_cast<const BalancedLabel*>(&label)) {
    return label.fontMetrics().boundingRect(room, static_cast<int>(label.alignment()), laidOut->shownText()).size();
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


// ---- how a text is laid out --------------------------------------------------------------

constexpr QChar kEllipsis{0x2026};

bool isCjk(QChar::Script script) {
  return script == QChar::Script_Han || script == QChar::Script_Hiragana || script == QChar::Script_Katakana;
}

// The prolonged sound mark lengthens the kana before it.
QChar::Script scriptOf(QChar c) { return c == QChar(0x30FC) ? QChar::Script_Katakana : c.script(); }

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QChar(0x30FC); }

// Whether a line that ends on `before` and goes on with `after`, with no
// space between them, parts a word: a Latin word or number, or in Japanese
// a run of katakana or of kanji, or a word from the kana that end it. In
// Chinese any two characters may part; writings that meet may too.
bool partsAWord(QChar before, QChar after, bool japanese) {
  if (!isWordCharacter(before) || !isWordCharacter(after)) return false;
  const QChar::Script b = scriptOf(before);
  const QChar::Script a = scriptOf(after);
  if (!isCjk(b) && !isCjk(a)) return true;
  if (isCjk(b) != isCjk(a)) return false;
  if (!japanese) return false;
  return a == QChar::Script_Hiragana || a == b;
}

bool readsJapanese(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c.script() == QChar::Script_Hiragana || c.script() == QChar::Script_Katakana;
  });
}

// The lines a widget draws its text in, when it may take several: a label
// that lays its text out, a label Qt wraps, a chain module's name.
std::optional<QStringList> drawnLines(const QWidget& w, QString& text) {
  if (auto* module = qobject_cast<const EffectItem*>(&w)) {
    text = module->effect()->name;
    return module->nameLines();
  }
  auto* label = qobject_cast<const QLabel*>(&w);
  if (label == nullptr || label->text().isEmpty() || !label->wordWrap()) return std::nullopt;
  text = label->text();
  if (auto* laidOut = qobject_cast<const BalancedLabel*>(label)) return laidOut->shownLines();
  if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
    return std::nullopt;
  // As QLabel wraps it.
  QTextLayout layout(text, label->font());
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(textRoom(*label).width());
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

// Every line of `lines`, laid out from `text`, that ends inside a word.
void findWordsParted(const QString& text, const QStringList& lines, const QWidget& where, QStringList& found) {
  const bool japanese = readsJapanese(text);
  qsizetype at = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    // A line cut with an ellipsis ends where it was cut, not at a break.
    const bool cut = line.endsWith(kEllipsis) && !text.contains(line);
    if (cut) line.chop(1);
    if (line.isEmpty()) continue;
    const qsizetype start = text.indexOf(line, at);
    if (start < 0) return;
    const qsizetype end = start + line.size();
    if (!cut && i + 1 < lines.size() && end < text.size() && partsAWord(text[end - 1], text[end], japanese)) {
      found << QStringLiteral("\"%1\" in %2 ends a line inside a word: \"%3\" / \"%4\"")
                   .arg(text, whereIs(where), lines[i], lines[i + 1]);
    }
    at = end;
  }
}

// What the widgets beside `w` (and beside its holders, up to the window)
// leave unused along a row: a stretch's room, and a label's room beyond
// its text.
int roomBeside(const QWidget& w) {
  int room = 0;
  for (const QWidget* at = &w; !at->isWindow() && at->parentWidget() != nullptr; at = at->parentWidget()) {
    const QWidget* holder = at->parentWidget();
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(holder->parentWidget());
        area != nullptr && area->viewport() == holder) {
      break;
    }
    auto* row = qobject_cast<const QBoxLayout*>(holder->layout());
    if (row == nullptr || row->indexOf(const_cast<QWidget*>(at)) < 0 ||
        (row->direction() != QBoxLayout::LeftToRight && row->direction() != QBoxLayout::RightToLeft)) {
      continue;
    }
    for (int i = 0; i < row->count(); ++i) {
      QLayoutItem* item = row->itemAt(i);
      if (QSpacerItem* space = item->spacerItem(); space != nullptr) {
        if (space->expandingDirections() & Qt::Horizontal) room += space->geometry().width();
        continue;
      }
      auto* label = qobject_cast<const QLabel*>(item->widget());
      if (label == nullptr || label == at || !label->isVisible() || label->text().isEmpty()) continue;
      const QRect textRect = textRoom(*label);
      room += std::max(0, textRect.width() - textSize(*label, textRect).width());
    }
  }
  return room;
}

// A text shown cut with "…", needing `needs` pixels more than it has: cut
// though the widgets beside it leave that room.
void findCutWithRoom(const QString& text, const QWidget& w, int needs, QStringList& found) {
  const int room = roomBeside(w);
  if (needs > 0 && needs <= room) {
    found << QStringLiteral("\"%1\" in %2 is cut though it needs %3 px more and %4 px lie unused beside it")
                 .arg(text, whereIs(w))
                 .arg(needs)
                 .arg(room);
  }
}

// Where the value beside a label begins to be drawn, in `holder`: its text,
// or its edge; and whether it is a text.
std::pair<int, bool> valueLeft(const QWidget& value, const QWidget& holder) {
  const int left = value.mapTo(&holder, QPoint(0, 0)).x();
  if (auto* field = qobject_cast<const DropdownSearchField*>(&value)) return {left + field->textRect().left(), true};
  if (auto* edit = qobject_cast<const QLineEdit*>(&value)) {
    return {left + edit->contentsRect().left() + edit->textMargins().left(), true};
  }
  if (auto* label = qobject_cast<const QLabel*>(&value); label != nullptr && !label->text().isEmpty()) {
    const QRect room = textRoom(*label);
    return {left + QStyle::alignedRect(label->layoutDirection(), label->alignment(), textSize(*label, room), room).left(),
            true};
  }
  return {left, false};
}

// A label whose text comes nearer than kTextValueGap to a text right of it
// on its row, or nearer than kValueGap to anything else there.
void findTouchingValue(const QLabel& label, QStringList& found) {
  const QWidget* holder = label.parentWidget();
  if (holder == nullptr || label.text().isEmpty()) return;
  const QRect room = textRoom(label);
  const QRect text = QStyle::alignedRect(label.layoutDirection(), label.alignment(), textSize(label, room), room)
                         .translated(label.pos());
  const QWidget* nearest = nullptr;
  for (QObject* child : holder->children()) {
    auto* other = qobject_cast<const QWidget*>(child);
    if (other == nullptr || other == &label || !other->isVisible() || other->isWindow()) continue;
    const QRect place = other->geometry();
    if (place.left() <= label.geometry().left() || place.bottom() < text.top() || place.top() > text.bottom()) continue;
    if (nearest == nullptr || place.left() < nearest->geometry().left()) nearest = other;
  }
  if (nearest == nullptr) return;
  const auto [left, isText] = valueLeft(*nearest, *holder);
  const int gap = left - (text.right() + 1);
  if (gap < (isText ? kTextValueGap : kValueGap)) {
    found << QStringLiteral("\"%1\" in %2 is %3 px from %4").arg(label.text(), whereIs(label)).arg(gap).arg(whereIs(*nearest));
  }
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

QStringList badlyLaidTexts(const QWidget& root) {
  QStringList found;
  for (QWidget* w : onShow(root)) {
    QString text;
    if (const std::optional<QStringList> lines = drawnLines(*w, text)) findWordsParted(text, *lines, *w, found);
    if (auto* label = qobject_cast<BalancedLabel*>(w); label != nullptr && label->isElided()) {
      // Made to wrap, it is cut where a word is wider than the label.
      const int needs = label->wordWrap() ? text_lines::widestWord(label->text(), label->font())
                                          : label->fontMetrics().horizontalAdvance(label->text());
      findCutWithRoom(label->text(), *label, needs - textRoom(*label).width(), found);
    }
    if (auto* field = qobject_cast<DropdownSearchField*>(w); field != nullptr && field->drawnText() != field->shownText()) {
      findCutWithRoom(field->shownText(), *field,
                      field->fontMetrics().horizontalAdvance(field->shownText()) - field->textRect().width(), found);
    }
    if (auto* tab = qobject_cast<ZrToggleButton*>(w); tab != nullptr && tab->shownLabel() != tab->label()) {
      findCutWithRoom(tab->label(), *tab, QFontMetrics(tab->labelFont()).horizontalAdvance(tab->label()) - tab->width(),
                      found);
    }
    if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && label->pixmap().isNull()) findTouchingValue(*label, found);
  }
  return found;
}

}  // namespace zr::test
