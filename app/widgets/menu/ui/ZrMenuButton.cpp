/*
 * Shows a fixed-size tap box with the menu icon. A tap toggles a cascade menu opened under the
 * box. The menu is built afresh from menuItems each time it opens, so its labels follow the
 * current locale. menu_ is a guarded pointer, and menu() also checks isOpen, so a menu that has
 * closed or been destroyed reads as none. Each leaf calls a menu action: a settings window, a web
 * page by key, or saving a chosen language.
 */
#include "widgets/menu/ui/ZrMenuButton.h"

#include <QHBoxLayout>
#include <QLabel>

#include "common/l10n/localizations.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/common/ui/TapBox.h"
#include "widgets/menu/ZrMenuActions.h"

// Kept at file scope because Q_INIT_RESOURCE cannot be used inside a namespace. It is called
// before the icon is loaded from the assets.
static void initMenuResources() { Q_INIT_RESOURCE(menu); }

namespace {

constexpr qreal kMenuCornerRadius = 2;

}  // namespace

ZrMenuButton::ZrMenuButton(zr::Instance& instance, QWidget* parent) : QWidget(parent), instance_(instance) {
  initMenuResources();
  setObjectName(QStringLiteral("ZrMenuButton"));
  setFixedSize(kSize);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  button_ = new TapBox(QColor::fromRgba(kColour), kMenuCornerRadius, [this] { toggleMenu(); }, this);
  button_->setObjectName(QStringLiteral("menuButton"));
  auto* inner = new QHBoxLayout(button_);
  inner->setContentsMargins(0, 0, 0, 0);
  auto* icon = new QLabel(button_);
  icon->setAlignment(Qt::AlignCenter);
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  icon->setPixmap(zr::assetPixmap(instance_.assets(), QString::fromLatin1(kIcon), kIconSize));
  inner->addWidget(icon);
  layout->addWidget(button_);
}

ZrMenuButton::~ZrMenuButton() {
  // Closes every level, so no menu panel stays up after its button is gone.
  if (menu_) menu_->closeAll();
}

ZrCascadeMenu* ZrMenuButton::menu() const { return menu_ && menu_->isOpen() ? menu_.data() : nullptr; }

void ZrMenuButton::toggleMenu() {
  // Only an open menu counts; a closed one falls through and a new menu opens.
  if (ZrCascadeMenu* open = menu()) {
    open->closeAll();
    return;
  }
  menu_ = ZrCascadeMenu::open(instance_, *button_, menuItems(), CascadeMenuLook{});
}

std::vector<CascadeMenuItem> ZrMenuButton::menuItems() {
  const QString& locale = instance_.locale().value();
  zr::Instance* instance = &instance_;
  // The factories capture the instance pointer, not the button, and each returns the callable
  // stored as a leaf's action.
  const auto window = [instance](WindowKey key) {
    return [instance, key] { menu_actions::showSettingsWindow(*instance, key); };
  };
  const auto page = [instance](const char* key) {
    return [instance, key] { menu_actions::openWebPage(*instance, QString::fromLatin1(key)); };
  };
  // The language the window reads: a locale without a table of its own
  // (the system's, before any choice) reads English.
  const QStringView shown = ZrLocalizations::tableFor(locale) != nullptr
                                ? zrLocaleLanguage(locale)
                                : zrLocaleLanguage(ZrLocalizations::kFallbackLocale);
  std::vector<CascadeMenuItem> languages;
  for (const MenuLanguage& language : menu_actions::languages()) {
    // Only the first language gets a least width. naturalSize takes the widest entry, so this one
    // width sets the floor for the whole submenu.
    languages.push_back({language.label, languages.empty() ? std::optional<int>(kLanguageLabelWidth) : std::nullopt,
                         [instance, language] { menu_actions::saveLocale(*instance, language); },
                         {},
                         shown == language.language});
  }
  return {
      {zrTr(locale, u"Global Settings"), kFirstLabelWidth, window(WindowKey::globalSettings), {}},
      {zrTr(locale, u"Global EQ"), std::nullopt, window(WindowKey::globalEQ), {}},
      {zrTr(locale, u"Firmware Update"), std::nullopt, window(WindowKey::globalFW), {}},
      {zrTr(locale, u"Help"),
       std::nullopt,
       {},
       {{zrTr(locale, u"Read Manual"), kHelpLabelWidth, page(menu_actions::kManualPageKey), {}},
        {zrTr(locale, u"Feedback"), std::nullopt, page(menu_actions::kContactPageKey), {}}}},
      {zrTr(locale, u"About"), std::nullopt, window(WindowKey::globalAbout), {}},
      {zrTr(locale, u"Language"), std::nullopt, {}, std::move(languages)},
  };
}
