// zr-gallery: renders the application's views into PNG files.
//
//   zr-gallery --list                      the views' names, one a line
//   zr-gallery --out DIR NAME...           renders the named views
//   zr-gallery --out DIR --without-device-link
//                                          renders every view that needs no
//                                          device link
//
// The native library chooses its MIDI ports once per process, so views that
// run the device link with different backends are rendered by separate runs
// (scripts/screenshots.sh runs one view per process).

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTextStream>

#include "GalleryStage.h"
#include "GalleryViews.h"

namespace {

std::vector<GalleryView> allViews() {
  std::vector<GalleryView> views = connectionViews();
  for (GalleryView& view : settingsWindowViews()) views.push_back(std::move(view));
  for (GalleryView& view : dialogViews()) views.push_back(std::move(view));
  for (GalleryView& view : toolkitViews()) views.push_back(std::move(view));
  for (GalleryView& view : sliderViews()) views.push_back(std::move(view));
  for (GalleryView& view : settingsRowViews()) views.push_back(std::move(view));
  for (GalleryView& view : sheetViews()) views.push_back(std::move(view));
  for (GalleryView& view : globalEQViews()) views.push_back(std::move(view));
  for (GalleryView& view : mainWindowViews()) views.push_back(std::move(view));
  for (GalleryView& view : importViews()) views.push_back(std::move(view));
  for (GalleryView& view : chainEditorViews()) views.push_back(std::move(view));
  for (GalleryView& view : importAlertViews()) views.push_back(std::move(view));
  for (GalleryView& view : appBarViews()) views.push_back(std::move(view));
  for (GalleryView& view : presetSettingsViews()) views.push_back(std::move(view));
  return views;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QStringList arguments = application.arguments().mid(1);
  QTextStream out(stdout);
  QTextStream err(stderr);
  const std::vector<GalleryView> views = allViews();

  if (arguments == QStringList{QStringLiteral("--list")}) {
    for (const GalleryView& view : views) out << view.name << '\n';
    return 0;
  }
  if (arguments.size() < 3 || arguments.first() != QLatin1String("--out")) {
    err << "usage: zr-gallery --list | --out DIR (NAME... | --without-device-link)\n";
    return 2;
  }
  const QDir outDir(arguments.at(1));
  if (!QDir().mkpath(outDir.path())) {
    err << "cannot create " << outDir.path() << '\n';
    return 1;
  }
  const QStringList names = arguments.mid(2);
  const bool withoutDeviceLink = names == QStringList{QStringLiteral("--without-device-link")};

  std::vector<const GalleryView*> chosen;
  for (const GalleryView& view : views) {
    if (withoutDeviceLink ? !view.usesDeviceLink : names.contains(view.name)) chosen.push_back(&view);
  }
  if (!withoutDeviceLink && static_cast<qsizetype>(chosen.size()) != names.size()) {
    err << "unknown view among: " << names.join(' ') << " (see --list)\n";
    return 2;
  }

  const GalleryView* linked = nullptr;
  for (const GalleryView* view : chosen) {
    if (!view->usesDeviceLink) continue;
    if (linked != nullptr && linked->midiBackend != view->midiBackend) {
      err << view->name << " and " << linked->name << " need different MIDI backends: render them in separate runs\n";
      return 2;
    }
    linked = view;
  }
  // Before the native library is first used.
  if (linked != nullptr) {
    if (linked->midiBackend.isEmpty()) {
      qunsetenv("ZR_MIDI_BACKEND");
    } else {
      qputenv("ZR_MIDI_BACKEND", linked->midiBackend.toUtf8());
    }
  }

  for (const GalleryView* view : chosen) {
    QImage image;
    {
      GalleryStage stage(view->usesDeviceLink);
      view->show(stage);
      image = stage.render();
    }
    const QString path = outDir.filePath(view->name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path, "PNG")) {
      err << "cannot render " << view->name << " into " << path << '\n';
      return 1;
    }
    out << path << '\n';
  }
  return 0;
}
