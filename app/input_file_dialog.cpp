#include "app/input_file_dialog.h"

#include <QComboBox>
#include <QFileDialog>

namespace vestra {
namespace {

// The all-files filter is shown with the pattern "*.*", which on Linux would
// hide every name without a dot (Makefile-style names, extensionless dumps).
// The dialog is given the pattern "*" instead and its filter list is relabelled
// so the person still reads "*.*". The list is the widget dialog's own combo
// box; a native dialog, which has none, shows the real pattern.
const QString kHexFilesFilter = QStringLiteral("Файлы для программирования (*.hex)");
const QString kAllFilesFilter = QStringLiteral("Все файлы (*.*)");
const QString kAllFilesPattern = QStringLiteral("Все файлы (*)");
constexpr int kAllFilesIndex = 1;

}  // namespace

QStringList InputFileFilterTexts() {
  return {kHexFilesFilter, kAllFilesFilter};
}

void SetUpInputFileDialog(QFileDialog& dialog) {
  dialog.setWindowTitle(QStringLiteral("Open File"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({kHexFilesFilter, kAllFilesPattern});
  if (auto* filterList = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    filterList->setItemText(kAllFilesIndex, kAllFilesFilter);
  }
  dialog.selectNameFilter(kHexFilesFilter);
}

QString AskForInputFile(QWidget* owner) {
  QFileDialog dialog(owner);
  SetUpInputFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted) {
    return {};
  }
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

}  // namespace vestra
