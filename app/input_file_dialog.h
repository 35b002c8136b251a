#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "hexfile/input_format.h"

class QFileDialog;
class QWidget;

namespace vestra {

// The filters of the open-file dialog as the person reads them, in order:
// hex files first (selected), then all files.
QStringList InputFileFilterTexts();

// Sets `dialog` up to choose the input file: titled "Open File", an Open
// dialog for an existing file, with the two filters, no initial name and no
// initial directory.
void SetUpInputFileDialog(QFileDialog& dialog);

// Runs that dialog modally over `owner`. The full path of the chosen file, or
// an empty text when the person cancelled.
QString AskForInputFile(QWidget* owner);

// Sets `dialog` up to name the file a chip is read into: a Save dialog titled
// "Read Chip to File" with the same two filters, asking before it replaces a
// file, ".hex" added to a name without a suffix.
void SetUpOutputFileDialog(QFileDialog& dialog);
QString AskForOutputFile(QWidget* owner);

// The memory window's "Save as...": a Save dialog titled "Save Memory as Hex
// File" whose two filters choose the layout (INH8M, INH16M; `layout` selected
// first), asking before it replaces a file, ".hex" added to a bare name.
struct SaveTarget {
  QString path;
  InputFormat layout;
};
QStringList SaveLayoutFilterTexts();
std::optional<SaveTarget> AskForSaveTarget(QWidget* owner, InputFormat layout);

}  // namespace vestra
