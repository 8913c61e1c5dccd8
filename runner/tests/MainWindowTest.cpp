// The program's main window offscreen (always: also when the test list is
// read), with the library on its virtual device: however it goes (the user closes it or it is deleted), its
// settings windows close first, while its own content and instance are
// still there.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "MainWindow.h"
#include "main/MyApp.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "multi_window/ui/QtMultiWindowService.h"

namespace {

struct OpenedMainWindow : ::testing::Test {
  std::vector<std::string> gone;  // outlives the window, whose content reports here
  std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
  MainWindow* const main = window.get();  // also while it is being deleted

  void SetUp() override {
    ASSERT_TRUE(window->hasContent());
    MyApp* content = window->findChild<MyApp*>();
    ASSERT_NE(content, nullptr);
    QObject::connect(content, &QObject::destroyed, [this] { gone.push_back("content"); });
    auto& manager = ZrMultiWindowManager::of(window->instance());
    for (const WindowKey key : {WindowKey::globalAbout, WindowKey::globalFW}) {
      manager.showWindow(key);
      const int id = manager.windowInfos().at(key).windowId;
      QWidget* settings = window->multiWindow().window(id);
      ASSERT_NE(settings, nullptr);
      QObject::connect(settings, &QObject::destroyed, [this, id] {
        // The main window is still whole while its settings windows go.
        const bool mainWhole = main->findChild<MyApp*>() != nullptr;
        gone.push_back("settings " + std::to_string(id) + (mainWhole ? "" : " late"));
      });
    }
    ASSERT_EQ(window->multiWindow().subWindowIds().size(), 2);
  }
};

TEST_F(OpenedMainWindow, ClosedByTheUserClosesItsSettingsWindowsBeforeItHides) {
  window->show();
  bool hiddenFirst = false;
  QObject::connect(window->multiWindow().window(1), &QObject::destroyed,
                   [this, &hiddenFirst] { hiddenFirst = !window->isVisible(); });
  // The close button as the window system reports it (QWidget::close()
  // would meet Qt's re-entry guard when the page closes the window inside).
  ASSERT_NE(window->windowHandle(), nullptr);
  QCloseEvent close;
  QCoreApplication::sendEvent(window->windowHandle(), &close);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(hiddenFirst);
  EXPECT_TRUE(window->multiWindow().subWindowIds().isEmpty());
  EXPECT_EQ(gone, (std::vector<std::string>{"settings 1", "settings 2"}));
}

TEST_F(OpenedMainWindow, DeletedClosesItsSettingsWindowsBeforeItsContent) {
  delete window.release();
  EXPECT_EQ(gone, (std::vector<std::string>{"settings 1", "settings 2", "content"}));
}

}  // namespace

int main(int argc, char** argv) {
  // Everything the program would keep in the user's folders stays in a
  // folder of the test's own, and no MIDI system is needed.
  const QTemporaryDir home;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
    qputenv(variable, home.path().toUtf8());
  qputenv("ZR_MIDI_BACKEND", "virtual");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
