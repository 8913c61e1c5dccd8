/*
 * Implements the file picker with heap-allocated QFileDialogs over the stored window. Each call
 * sets the dialog's mode and opens it with open(), so control returns at once. The answer comes
 * back through a finished handler, and the dialog deletes itself once it closes.
 */
#include "runtime/ui/DialogFilePicker.h"

#include <QFileDialog>

namespace zr {

namespace {

// Builds a space-separated pattern list: for example, {"png","jpg"} gives "*.png *.jpg". No
// extensions gives an empty string, and the dialog then keeps its default filter.
QString nameFilter(const QStringList& extensions) {
  if (extensions.isEmpty()) return {};
  QStringList patterns;
  for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
  return patterns.join(' ');
}

}  // namespace

DialogFilePicker::DialogFilePicker(QWidget* window, bool nativeDialogs)
    : window_(window), nativeDialogs_(nativeDialogs) {}

void DialogFilePicker::pickFiles(const Request& request, FilesChosen done) {
  auto* dialog = new QFileDialog(window_, request.title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOption(QFileDialog::DontUseNativeDialog, !nativeDialogs_);
  dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  if (const QString filter = nameFilter(request.extensions); !filter.isEmpty()) dialog->setNameFilter(filter);
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    // A cancelled dialog reports an empty list.
    done(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
  });
  dialog->open();
}

void DialogFilePicker::pickFolder(const QString& title, FolderChosen done) {
  auto* dialog = new QFileDialog(window_, title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOption(QFileDialog::DontUseNativeDialog, !nativeDialogs_);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly, true);
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    const QStringList chosen = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    // value(0) gives an empty string when nothing was chosen or the dialog was cancelled.
    done(chosen.value(0));
  });
  dialog->open();
}

}  // namespace zr
