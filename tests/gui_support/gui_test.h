#pragma once

// Helpers for the dialog tests. Link `vestra_gui_test_support`; it brings the
// test main (gui_test_main.cpp), which creates the QApplication on the
// offscreen platform (unless QT_QPA_PLATFORM says otherwise), fixes the locale
// (C) and the application name ("vestra"), and points XDG_CONFIG_HOME (and the
// other XDG folders) at a fresh temporary folder, so no test reads or writes
// the user's settings. A modal box that stays open for several seconds without
// an answer is closed by the main and fails the running test.
//
//   Looking at a dialog: controls are found by their template id (the
//   "controlId" property) or their object name.
//     ControlText(dialog, 1004), ControlEnabled(dialog, 1001),
//     ControlGeometry(dialog, 2), Control(dialog, 1003), Named(dialog, "bar")
//   Input, delivered at once to the widget as the user's would be:
//     PressKey(window, Qt::Key_Escape)  - to the window's focus widget
//     Click(widget), ClickControl(dialog, 2), CloseBox(window)
//   Events: ProcessEvents(); WaitUntil([&] { return ...; });
//   Answering a modal box the code under test opens (see modal_answer.h):
//     ModalAnswer yes(QMessageBox::Yes);   // before the code that opens it
//     RunTheCode();
//     EXPECT_EQ(yes.Text(), "Are you sure you want to Cancel?");
//   Settings: ConfigHome(), ClearConfigHome().

#include <QRect>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

#include "tests/gui_support/modal_answer.h"

namespace vestra::testing {

// The control with template id `id` below `root`; adds a test failure and
// returns nullptr when there is none.
QWidget* Control(const QWidget& root, int id);
// The widget below `root` with that object name; adds a failure when none.
QWidget* Named(const QWidget& root, const QString& objectName);

// The text a user reads on the widget: a label's or button's text, an edit's
// contents, a group box's title, a window's title.
QString TextOf(const QWidget& widget);
// The control's text, enabled state and geometry (in its parent's pixels).
// A missing control adds a failure and gives an empty text, false, an empty
// rectangle.
QString ControlText(const QWidget& root, int id);
bool ControlEnabled(const QWidget& root, int id);
QRect ControlGeometry(const QWidget& root, int id);

// Presses and releases `key` in `window`: the event goes to the window's focus
// widget and, when that ignores it, on to its parents, as typed keys do.
void PressKey(QWidget& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A left click in the middle of the widget. Like the mouse, it does nothing
// to a disabled widget. Adds a failure when the widget is not visible.
void Click(QWidget& widget);
void ClickControl(const QWidget& root, int id);
// What the title bar's close box does: asks the window to close through the
// window system; the window may refuse.
void CloseBox(QWidget& window);

// Handles every waiting event, deferred deletions included.
void ProcessEvents();
// Handles events until `condition` holds; false after `timeout`.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The temporary folder that XDG_CONFIG_HOME names for this test run, and a way
// to empty it between tests that store settings.
QString ConfigHome();
void ClearConfigHome();

}  // namespace vestra::testing
