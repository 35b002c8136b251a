#pragma once

#include <QLineEdit>
#include <QString>

namespace vestra {

// The number of characters (code points) in `text`, as the job counts them.
qsizetype CharacterCount(const QString& text);

// The single-line edit of the input file name. The person can type no more
// than `typingLimit` characters, but a text that the program puts in (from
// Browse, the stored settings or the command line) is kept whole, however
// long: the data exchange reports an over-long name, the edit never cuts it.
// QLineEdit::setMaxLength would cut both, so the limit is a validator that
// refuses an edit which makes the text longer than both the limit and the
// text before the edit. Deleting from an over-long text is always allowed.
class FileNameEdit : public QLineEdit {
  Q_OBJECT

 public:
  FileNameEdit(int typingLimit, QWidget* parent = nullptr);

  int TypingLimit() const { return typingLimit_; }
  // Replaces the text as the program does: whole, whatever its length.
  void SetTextFromProgram(const QString& text);

 private:
  class LengthValidator;

  int typingLimit_;
  // The length the text had after the last accepted change.
  qsizetype acceptedLength_ = 0;
  bool settingFromProgram_ = false;
};

}  // namespace vestra
