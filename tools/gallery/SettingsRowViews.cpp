// A section of the global settings page built from the toolkit's rows, in
// each of the three languages.

#include <QVBoxLayout>

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "common/l10n/localizations.h"
#include "widgets/settings_page_widgets/ui/border_text_container.h"
#include "widgets/settings_page_widgets/ui/global_widgets.h"

namespace {

// The locale is set first, so the rows and the bordered box are built in that language; the column
// then goes into the titled box, which the stage hosts at 640 by 300.
void settingsGroup(GalleryStage& stage, const QString& locale) {
  zr::Instance& instance = stage.instance();
  instance.locale().set(locale);
  // The page translates the labels it hands to the dropdown and slider rows.
  const auto tr = [&locale](const char16_t* key) { return zrTr(locale, key); };
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(10, 24, 10, 16);
  column->setSpacing(14);
  // The callbacks do nothing, so a change made on a row goes nowhere.
  column->addWidget(GlobalWidgets::getDownbox(instance, tr(u"Input Mode"),
                                              {QStringLiteral("TRS Only"), QString(), QStringLiteral("USB Only"),
                                               QStringLiteral("Mixed")},
                                              1, [](int, const QString&) {}));
  column->addWidget(GlobalWidgets::getDownbox(instance, tr(u"Clock Source"),
                                              {QStringLiteral("Internal"), QStringLiteral("External")}, 1,
                                              [](int, const QString&) {}));
  column->addWidget(GlobalWidgets::getParameSlider(instance, tr(u"Input Level"), -20, 20, -6, [](double) {}));
  // The switch labels are passed without `tr`, so they read the same in all three views.
  column->addWidget(GlobalWidgets::getSwitchBtn(instance, QStringLiteral("Auto CAB Match"), true, [](bool) {}));
  column->addWidget(GlobalWidgets::getSwitchBtn(instance, QStringLiteral("Global Tempo ON/OFF"), false, [](bool) {}));

  auto* page = new QWidget;
  auto* margin = new QVBoxLayout(page);
  margin->setContentsMargins(24, 24, 24, 24);
  // The box is aligned top-left, with a stretch below it, so it keeps its own size at the top of
  // the page.
  margin->addWidget(new ZrBorderTextWidget(instance, tr(u"Input / Output"), rows), 0, Qt::AlignLeft | Qt::AlignTop);
  margin->addStretch(1);
  stage.host(page);
  stage.window().resize(640, 300);
  stage.run(16);
}

}  // namespace

// The three views differ only in the locale they pass.
std::vector<GalleryView> settingsRowViews() {
  return {
      {"toolkit-settings-group-en", false, "", [](GalleryStage& stage) { settingsGroup(stage, "en_US"); }},
      {"toolkit-settings-group-zh", false, "", [](GalleryStage& stage) { settingsGroup(stage, "zh_CN"); }},
      {"toolkit-settings-group-ja", false, "", [](GalleryStage& stage) { settingsGroup(stage, "ja_JP"); }},
  };
}
