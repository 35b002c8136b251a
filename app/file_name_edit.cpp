#include "app/file_name_edit.h"

#include <QValidator>

namespace vestra {

qsizetype CharacterCount(const QString& text) {
  qsizetype count = 0;
  for (const QChar unit : text) {
    // The second half of a surrogate pair belongs to the character before.
    if (!unit.isLowSurrogate()) {
      ++count;
    }
  }
  return count;
}

class FileNameEdit::LengthValidator final : public QValidator {
 public:
  explicit LengthValidator(FileNameEdit& edit) : QValidator(&edit), edit_(edit) {}

  // QLineEdit asks before it takes a change; an Invalid answer undoes it.
  State validate(QString& input, int& /*position*/) const override {
    if (edit_.settingFromProgram_) {
      return Acceptable;
    }
    const qsizetype length = CharacterCount(input);
    if (length > edit_.typingLimit_ && length > edit_.acceptedLength_) {
      return Invalid;
    }
    return Acceptable;
  }

 private:
  FileNameEdit& edit_;
};

FileNameEdit::FileNameEdit(int typingLimit, QWidget* parent)
    : QLineEdit(parent), typingLimit_(typingLimit) {
  setValidator(new LengthValidator(*this));
  // textChanged comes after the validator has accepted a change.
  connect(this, &QLineEdit::textChanged, this,
          [this](const QString& text) { acceptedLength_ = CharacterCount(text); });
}

void FileNameEdit::SetTextFromProgram(const QString& text) {
  // An Invalid answer here would not undo setText, but it would leave the edit
  // believing its input invalid, and it then stops undoing refused typing.
  settingFromProgram_ = true;
  setText(text);
  settingFromProgram_ = false;
}

}  // namespace vestra
