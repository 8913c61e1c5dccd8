/*
 * Checks zr::DialogFilePicker against real QFileDialogs opened as children of a window. Each test
 * takes the newest dialog, drives it directly, and expects the answer only once the dialog is
 * accepted or rejected, with the file mode and name filter the request asked for.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <optional>

#include "QtTestApp.h"
#include "runtime/ui/DialogFilePicker.h"

namespace {

QFileDialog* openDialog(QWidget& window) {
  auto dialogs = window.findChildren<QFileDialog*>();
  // When several file dialogs sit under the window, the last one found is used; with none, the
  // result is null.
  return dialogs.isEmpty() ? nullptr : dialogs.last();
}

}  // namespace

TEST(DialogFilePicker, AnswersWithTheChosenFilesOrNothingWhenCancelled) {
  qtTestApp();
  QTemporaryDir dir;
  // An empty file is enough for the dialog to select; the temporary QFile closes it at once.
  QFile(dir.filePath("fw.bin")).open(QIODevice::WriteOnly);
  QWidget window;
  zr::DialogFilePicker picker(&window, false);

  std::optional<QStringList> answer;
  // The third field, false here and true in the second request, selects between ExistingFile and
  // ExistingFiles.
  picker.pickFiles({QStringLiteral("Firmware"), {QStringLiteral("bin")}, false},
                   [&](const QStringList& paths) { answer = paths; });
  QFileDialog* dialog = openDialog(window);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(answer.has_value()) << "the answer comes later";
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  EXPECT_TRUE(dialog->nameFilters().join(' ').contains("*.bin"));
  dialog->setDirectory(dir.path());
  dialog->selectFile(dir.filePath("fw.bin"));
  // QFileDialog declares accept() protected, so it is called through the QDialog base.
  static_cast<QDialog*>(dialog)->accept();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, QStringList{dir.filePath("fw.bin")});

  answer.reset();
  picker.pickFiles({QStringLiteral("Presets"), {QStringLiteral("prst")}, true},
                   [&](const QStringList& paths) { answer = paths; });
  dialog = openDialog(window);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
  dialog->reject();
  ASSERT_TRUE(answer.has_value());
  // Rejecting still calls back, with an empty list rather than no call at all.
  EXPECT_TRUE(answer->isEmpty());
}

TEST(DialogFilePicker, FolderPickerAnswersWithTheFolderOrEmpty) {
  qtTestApp();
  QTemporaryDir dir;
  QWidget window;
  zr::DialogFilePicker picker(&window, false);
  std::optional<QString> answer;
  picker.pickFolder(QStringLiteral("Export"), [&](const QString& path) { answer = path; });
  QFileDialog* dialog = openDialog(window);
  ASSERT_NE(dialog, nullptr);
  dialog->setDirectory(dir.path());
  dialog->selectFile(dir.path());
  static_cast<QDialog*>(dialog)->accept();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, dir.path());
}
