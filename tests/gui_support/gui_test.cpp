#include "tests/gui_support/gui_test.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include "progress/control_id.h"

namespace vestra::testing {
namespace {

std::string NameOf(const QWidget& root) {
  return root.objectName().isEmpty() ? root.metaObject()->className()
                                     : root.objectName().toStdString();
}

// The text a key produces, for the keys that produce one.
QString KeyText(int key, Qt::KeyboardModifiers modifiers) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QStringLiteral("\r");
    case Qt::Key_Escape:
      return QStringLiteral("\x1b");
    case Qt::Key_Tab:
      return QStringLiteral("\t");
    case Qt::Key_Space:
      return QStringLiteral(" ");
    default:
      break;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    const QChar letter(QLatin1Char(static_cast<char>('a' + (key - Qt::Key_A))));
    return (modifiers & Qt::ShiftModifier) ? QString(letter.toUpper()) : QString(letter);
  }
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    return QString(QLatin1Char(static_cast<char>('0' + (key - Qt::Key_0))));
  }
  return {};
}

}  // namespace

QWidget* Control(const QWidget& root, int id) {
  QWidget* control = FindControl(root, id);
  if (control == nullptr) {
    ADD_FAILURE() << "no control " << id << " in " << NameOf(root);
  }
  return control;
}

QWidget* Named(const QWidget& root, const QString& objectName) {
  auto* widget = root.findChild<QWidget*>(objectName);
  if (widget == nullptr) {
    ADD_FAILURE() << "no widget named " << objectName.toStdString() << " in " << NameOf(root);
  }
  return widget;
}

QString TextOf(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    return label->text();
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    return button->text();
  }
  if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
    return edit->text();
  }
  if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
    return group->title();
  }
  if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
    return combo->currentText();
  }
  if (widget.isWindow()) {
    return widget.windowTitle();
  }
  return widget.property("text").toString();
}

QString ControlText(const QWidget& root, int id) {
  const QWidget* control = Control(root, id);
  return control != nullptr ? TextOf(*control) : QString();
}

bool ControlEnabled(const QWidget& root, int id) {
  const QWidget* control = Control(root, id);
  return control != nullptr && control->isEnabled();
}

QRect ControlGeometry(const QWidget& root, int id) {
  const QWidget* control = Control(root, id);
  return control != nullptr ? control->geometry() : QRect();
}

void PressKey(QWidget& window, int key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = window.focusWidget() != nullptr ? window.focusWidget() : &window;
  const QString text = KeyText(key, modifiers);
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(target, &release);
}

void Click(QWidget& widget) {
  if (!widget.isVisible()) {
    ADD_FAILURE() << "clicked " << NameOf(widget) << ", which is not visible";
  }
  const QPointF local = QRectF(widget.rect()).center();
  const QPointF global = widget.mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &release);
}

void ClickControl(const QWidget& root, int id) {
  if (QWidget* control = Control(root, id)) {
    Click(*control);
  }
}

void CloseBox(QWidget& window) {
  if (QWindow* handle = window.windowHandle()) {
    handle->close();
  } else {
    window.close();
  }
}

void ProcessEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    ProcessEvents();
    QThread::msleep(1);
  }
  return true;
}

QString ConfigHome() {
  return qEnvironmentVariable("XDG_CONFIG_HOME");
}

void ClearConfigHome() {
  QDir home(ConfigHome());
  ASSERT_FALSE(home.path().isEmpty());
  const auto entries = home.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QString& entry : entries) {
    const QString path = home.filePath(entry);
    const bool removed =
        QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
    EXPECT_TRUE(removed) << "could not remove " << path.toStdString();
  }
}

}  // namespace vestra::testing
