#include "tests/gui_support/modal_answer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>

#include "tests/gui_support/gui_test.h"

namespace vestra::testing {
namespace {

constexpr std::chrono::milliseconds kAnswerPollInterval(10);
constexpr std::chrono::milliseconds kGuardPollInterval(100);

// Closes a modal widget the way Esc closes a dialog.
void Dismiss(QWidget& modal) {
  if (auto* dialog = qobject_cast<QDialog*>(&modal)) {
    dialog->reject();
  } else {
    modal.close();
  }
}

std::string Describe(const QWidget& modal) {
  QString text = modal.windowTitle();
  if (const auto* box = qobject_cast<const QMessageBox*>(&modal)) {
    text += QStringLiteral(": ") + box->text();
  }
  return QStringLiteral("%1 \"%2\"")
      .arg(QString::fromLatin1(modal.metaObject()->className()), text)
      .toStdString();
}

}  // namespace

ModalAnswer::ModalAnswer(QMessageBox::StandardButton button, std::chrono::milliseconds timeout)
    : ModalAnswer(
          [button](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            QAbstractButton* target = box != nullptr ? box->button(button) : nullptr;
            if (target == nullptr) {
              ADD_FAILURE() << "expected a message box with the button to press, got "
                            << Describe(modal);
              Dismiss(modal);
              return;
            }
            Click(*target);
          },
          timeout) {}

ModalAnswer::ModalAnswer(Answer answer, std::chrono::milliseconds timeout)
    : answer_(std::move(answer)), timeout_(timeout), start_(std::chrono::steady_clock::now()) {
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Poll(); });
  timer_.start(kAnswerPollInterval);
}

ModalAnswer::~ModalAnswer() {
  timer_.stop();
  if (!answered_ && !timedOut_) {
    ADD_FAILURE() << "the expected modal box never came";
  }
}

void ModalAnswer::Poll() {
  if (answered_ || timedOut_) {
    timer_.stop();
    return;
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && modal->isVisible()) {
    answered_ = true;
    timer_.stop();
    title_ = modal->windowTitle();
    if (const auto* box = qobject_cast<const QMessageBox*>(modal)) {
      text_ = box->text();
      informativeText_ = box->informativeText();
      if (const auto* label =
              box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informativeFormat_ = label->textFormat();
      }
      buttons_ = box->standardButtons();
      icon_ = box->icon();
    } else {
      text_ = title_;
    }
    answer_(*modal);
    return;
  }
  if (std::chrono::steady_clock::now() - start_ > timeout_) {
    timedOut_ = true;
    timer_.stop();
    ADD_FAILURE() << "no modal box came within " << timeout_.count() << " ms";
  }
}

UnansweredModalGuard::UnansweredModalGuard(std::chrono::milliseconds patience)
    : patience_(patience) {
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Poll(); });
  timer_.start(kGuardPollInterval);
}

void UnansweredModalGuard::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible()) {
    seen_ = nullptr;
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (modal != seen_) {
    seen_ = modal;
    seenSince_ = now;
    return;
  }
  if (now - seenSince_ < patience_) {
    return;
  }
  ADD_FAILURE() << "closed a modal box that nobody answered: " << Describe(*modal);
  seen_ = nullptr;
  Dismiss(*modal);
}

}  // namespace vestra::testing
