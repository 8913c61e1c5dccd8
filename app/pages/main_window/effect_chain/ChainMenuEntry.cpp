/*
 * Builds one menu row from an optional tinted icon label and a stretching text label, and turns a
 * press and release that TapGesture counts as a tap into a call of the stored action.
 */
#include "pages/main_window/effect_chain/ChainMenuEntry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "common/l10n/localizations.h"
#include "common/style/ui/TextStyle.h"
#include "pages/main_window/preset_list/PresetListLook.h"
#include "runtime/Instance.h"
#include "widgets/contextmenu/ui/context_menu.h"

ChainMenuEntry::ChainMenuEntry(zr::Instance& instance, const QString& key, const QString& icon, QRgb colour,
                               std::function<void()> action, QWidget* parent)
    : QWidget(parent), action_(std::move(action)), colour_(colour) {
  setObjectName(key);
  setFixedHeight(kHeight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 0, 12, 0);
  layout->setSpacing(kGap);
  // An empty icon path adds no picture, so the text starts right at the left margin.
  if (!icon.isEmpty()) {
    auto* picture = new QLabel(this);
    picture->setPixmap(tintedIcon(instance.assets(), icon, kIconSize, QColor::fromRgba(colour)));
    picture->setFixedSize(kIconSize, kIconSize);
    layout->addWidget(picture);
  }
  // The key is translated for the current locale, and the entry's colour goes into both the text
  // style's font and the label palette's WindowText.
  auto* text = new QLabel(zrTr(instance.locale().value(), key), this);
  text->setObjectName(QStringLiteral("text"));
  text->setFont(ZrTextStyle{QColor::fromRgba(colour), TextSizeScale::Step::s14}.font(instance));
  QPalette palette = text->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
  text->setPalette(palette);
  layout->addWidget(text, 1);
}

void ChainMenuEntry::mousePressEvent(QMouseEvent* event) { tap_.press(*event); }

void ChainMenuEntry::mouseReleaseEvent(QMouseEvent* event) {
  if (!tap_.release(*event, rect()) || !action_) return;
  // The action is copied to a local first, so the call below does not read this entry's member
  // after closeContextMenu has run.
  auto action = action_;
  closeContextMenu(this);
  action();
}
