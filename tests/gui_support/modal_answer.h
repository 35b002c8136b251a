#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

namespace vestra::testing {

// Answers the next modal dialog or message box, from inside the event loop
// that the box runs. Create it before the code that opens the box; it watches
// QApplication::activeModalWidget() every few milliseconds while any event
// loop runs, and answers the first modal widget it sees.
//
// A box that does not come within `timeout`, or by the time the answer is
// destroyed, fails the test; so does a message box without the button to
// press, which is then closed with Esc's meaning so that the test goes on.
class ModalAnswer {
 public:
  using Answer = std::function<void(QWidget& modal)>;
  static constexpr std::chrono::milliseconds kDefaultTimeout = std::chrono::seconds(5);

  // Presses `button` on the next message box.
  explicit ModalAnswer(QMessageBox::StandardButton button,
                       std::chrono::milliseconds timeout = kDefaultTimeout);
  // Runs `answer` on the next modal widget; `answer` must close it.
  explicit ModalAnswer(Answer answer, std::chrono::milliseconds timeout = kDefaultTimeout);
  ~ModalAnswer();

  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  bool Answered() const { return answered_; }
  // What the answered box showed: its title (caption), its text (a message
  // box's message, else the window's title), a message box's buttons and icon.
  QString Title() const { return title_; }
  QString Text() const { return text_; }
  // A message box's informative text (under its text), and the format its
  // label shows it in.
  QString InformativeText() const { return informativeText_; }
  Qt::TextFormat InformativeFormat() const { return informativeFormat_; }
  QMessageBox::StandardButtons Buttons() const { return buttons_; }
  QMessageBox::Icon Icon() const { return icon_; }

 private:
  void Poll();

  Answer answer_;
  std::chrono::milliseconds timeout_;
  std::chrono::steady_clock::time_point start_;
  QTimer timer_;
  bool answered_ = false;
  bool timedOut_ = false;
  QString title_;
  QString text_;
  QString informativeText_;
  Qt::TextFormat informativeFormat_ = Qt::AutoText;
  QMessageBox::StandardButtons buttons_;
  QMessageBox::Icon icon_ = QMessageBox::NoIcon;
};

// Closes a modal box that nobody answers, so that a test which did not expect
// it fails instead of hanging. The test main owns one for the whole run.
class UnansweredModalGuard {
 public:
  explicit UnansweredModalGuard(std::chrono::milliseconds patience = std::chrono::seconds(5));

 private:
  void Poll();

  std::chrono::milliseconds patience_;
  QTimer timer_;
  QPointer<QWidget> seen_;
  std::chrono::steady_clock::time_point seenSince_;
};

}  // namespace vestra::testing
