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

void SetFilters(QFileDialog& dialog) {
  dialog.setNameFilters({kHexFilesFilter, kAllFilesPattern});
  if (auto* filterList = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    filterList->setItemText(kAllFilesIndex, kAllFilesFilter);
  }
  dialog.selectNameFilter(kHexFilesFilter);
}

QString RunForOneFile(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) {
    return {};
  }
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

}  // namespace

QStringList InputFileFilterTexts() {
  return {kHexFilesFilter, kAllFilesFilter};
}

void SetUpInputFileDialog(QFileDialog& dialog) {
  dialog.setWindowTitle(QStringLiteral("Open File"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  SetFilters(dialog);
}

QString AskForInputFile(QWidget* owner) {
  QFileDialog dialog(owner);
  SetUpInputFileDialog(dialog);
  return RunForOneFile(dialog);
}

void SetUpOutputFileDialog(QFileDialog& dialog) {
  dialog.setWindowTitle(QStringLiteral("Read Chip to File"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("hex"));
  SetFilters(dialog);
}

QString AskForOutputFile(QWidget* owner) {
  QFileDialog dialog(owner);
  SetUpOutputFileDialog(dialog);
  return RunForOneFile(dialog);
}

QStringList SaveLayoutFilterTexts() {
  return {QStringLiteral("INH8M hex file (*.hex)"), QStringLiteral("INH16M hex file (*.hex)")};
}

std::optional<SaveTarget> AskForSaveTarget(QWidget* owner, InputFormat layout) {
  QFileDialog dialog(owner);
  dialog.setWindowTitle(QStringLiteral("Save Memory as Hex File"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("hex"));
  const QStringList filters = SaveLayoutFilterTexts();
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(filters[layout == InputFormat::Inh16m ? 1 : 0]);
  const QString path = RunForOneFile(dialog);
  if (path.isEmpty()) {
    return std::nullopt;
  }
  return SaveTarget{
      path, dialog.selectedNameFilter() == filters[1] ? InputFormat::Inh16m : InputFormat::Inh8m};
}

}  // namespace vestra
