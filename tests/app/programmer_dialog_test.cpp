// The main dialog as the person sees it: template 102, the data exchange,
// the ways out, the About box and Browse.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "app/about_dialog.h"
#include "app/file_name_edit.h"
#include "app/input_file_dialog.h"
#include "progress/dialog_units.h"
#include "tests/app/dialog_bench.h"

namespace vestra {
namespace {

using D = ProgrammerDialog;
using testing::Click;
using testing::ClickControl;
using testing::CloseBox;
using testing::Control;
using testing::ControlGeometry;
using testing::ControlText;
using testing::DialogBench;
using testing::ModalAnswer;
using testing::PressKey;

bool Checked(const QWidget& root, int id) {
  const auto* button = qobject_cast<const QAbstractButton*>(Control(root, id));
  return button != nullptr && button->isChecked();
}

std::vector<int> CheckedIds(const QWidget& root, const std::vector<int>& ids) {
  std::vector<int> checked;
  for (const int id : ids) {
    if (Checked(root, id)) {
      checked.push_back(id);
    }
  }
  return checked;
}

const std::vector<int> kOscillatorIds = {D::kLpId, D::kXtId, D::kHsId, D::kRcId};
const std::vector<int> kFormatIds = {D::kInh8mId, D::kInh16mId};
const std::vector<int> kModeIds = {D::kProgrammingId, D::kVerifyId, D::kEraseId};

FileNameEdit& Edit(const QWidget& root) {
  return *static_cast<FileNameEdit*>(Control(root, D::kFileNameId));
}

TEST(ProgrammerDialogTest, IsBuiltFromTemplate102) {
  DialogBench b;
  b.Show();
  const QWidget& d = b.dialog;
  const DialogUnits units(d.font());
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Vestra"));
  EXPECT_EQ(d.size(), units.ToPixels(QSize(300, 201)));
  EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);

  struct Expected {
    int id;
    const char* className;
    const char* text;
    QRect rect;
  };
  const Expected controls[] = {
      {D::kExitId, "QPushButton", "EXIT", {210, 170, 50, 14}},
      {D::kGoId, "QPushButton", "GO", {40, 170, 50, 14}},
      {D::kLpId, "QRadioButton", "LP", {25, 75, 25, 10}},
      {D::kXtId, "QRadioButton", "XT", {25, 86, 25, 10}},
      {D::kHsId, "QRadioButton", "HS", {25, 97, 25, 10}},
      {D::kRcId, "QRadioButton", "RC", {25, 108, 25, 10}},
      {D::kWatchdogId, "QCheckBox", "Watchdog timer", {114, 75, 66, 10}},
      {D::kPowerUpId, "QCheckBox", "Power-up timer", {114, 92, 63, 10}},
      {D::kProtectionId, "QCheckBox", "Code protection", {114, 110, 66, 10}},
      {D::kInh8mId, "QRadioButton", "INH8M", {210, 75, 39, 10}},
      {D::kInh16mId, "QRadioButton", "INH16M", {210, 90, 43, 10}},
      {D::kFileNameId, "vestra::FileNameEdit", "", {18, 25, 203, 14}},
      {D::kBrowseId, "QPushButton", "Browse...", {227, 25, 50, 14}},
      {D::kProgrammingId, "QRadioButton", "PROGRAMMING", {20, 140, 71, 10}},
      {D::kVerifyId, "QRadioButton", "VERIFY", {130, 140, 41, 10}},
      {D::kEraseId, "QRadioButton", "ERASE", {220, 140, 40, 10}},
  };
  b.dialog.Fields().fileName.clear();
  b.dialog.DoDataExchange(false);
  for (const Expected& e : controls) {
    const QWidget* control = Control(d, e.id);
    ASSERT_NE(control, nullptr) << e.id;
    EXPECT_STREQ(control->metaObject()->className(), e.className) << e.id;
    EXPECT_EQ(ControlText(d, e.id), QString::fromUtf8(e.text)) << e.id;
    EXPECT_EQ(control->geometry(), units.ToPixels(e.rect)) << e.id;
  }
  // Clicks reach the buttons, not the group boxes drawn around them.
  for (const Expected& e : controls) {
    QWidget* control = Control(d, e.id);
    EXPECT_EQ(d.childAt(control->geometry().center()), control) << e.id;
  }
  // GO is the default button whenever the focus is not on another button.
  Edit(d).setFocus();
  EXPECT_TRUE(static_cast<QPushButton*>(Control(d, D::kGoId))->isDefault());

  // The five group boxes and the label, which have no id.
  QStringList frames;
  for (const QGroupBox* frame : d.findChildren<QGroupBox*>()) {
    frames << frame->title();
  }
  frames.sort();
  EXPECT_EQ(frames, (QStringList{"", "", "Input format", "Oscillator", "Program memory"}));
  const auto* label = d.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Input File Name:"));
  EXPECT_EQ(label->pos(), units.ToPixels(QRect(20, 15, 55, 10)).topLeft());
}

TEST(ProgrammerDialogTest, TabFollowsTheTemplateAndEntersARadioGroupAtItsCheckedButton) {
  DialogBench b;
  b.dialog.Fields().formatChoice = 1;
  b.Show();
  EXPECT_EQ(b.dialog.focusWidget(), Control(b.dialog, D::kExitId));
  std::vector<int> order;
  for (int i = 0; i < 11; ++i) {
    order.push_back(ControlId(*b.dialog.focusWidget()));
    PressKey(b.dialog, Qt::Key_Tab);
  }
  EXPECT_EQ(order, (std::vector<int>{D::kExitId, D::kGoId, D::kXtId, D::kWatchdogId, D::kPowerUpId,
                                     D::kProtectionId, D::kInh16mId, D::kFileNameId, D::kBrowseId,
                                     D::kProgrammingId, D::kExitId}));
}

TEST(ProgrammerDialogTest, EachRadioGroupExcludesOnlyItsOwnButtons) {
  DialogBench b;
  b.Show();
  ClickControl(b.dialog, D::kRcId);
  ClickControl(b.dialog, D::kInh16mId);
  ClickControl(b.dialog, D::kEraseId);
  EXPECT_EQ(CheckedIds(b.dialog, kOscillatorIds), std::vector<int>{D::kRcId});
  EXPECT_EQ(CheckedIds(b.dialog, kFormatIds), std::vector<int>{D::kInh16mId});
  EXPECT_EQ(CheckedIds(b.dialog, kModeIds), std::vector<int>{D::kEraseId});
  ClickControl(b.dialog, D::kRcId);  // a checked button stays checked
  EXPECT_EQ(CheckedIds(b.dialog, kOscillatorIds), std::vector<int>{D::kRcId});
}

TEST(ProgrammerDialogTest, StartsWithProgrammingCheckedWhateverModeHeld) {
  for (const std::int32_t mode : {-1, 0, 1, 2, 7}) {
    DialogBench b;
    b.dialog.Fields().mode = mode;
    b.Show();
    EXPECT_EQ(CheckedIds(b.dialog, kModeIds), std::vector<int>{D::kProgrammingId}) << mode;
    EXPECT_EQ(b.dialog.Fields().mode, 0) << mode;
  }
}

TEST(ProgrammerDialogTest, IsCentredOnTheWorkArea) {
  DialogBench b;
  b.Show();
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((b.dialog.frameGeometry().center() - work.center()).manhattanLength(), 2);
}

// Fields to controls, as the window opens, and back.
TEST(DataExchangeTest, CheckBoxValuesOutsideTheirRangeBecomeZero) {
  struct Case {
    std::int32_t stored;
    bool shownChecked;
    std::int32_t fieldAfterwards;
  };
  const Case cases[] = {{-1, false, 0}, {0, false, 0},
                        {1, true, 1},   {2, true, 2},  // the third state shows as checked
                        {3, false, 0},  {5, false, 0}};
  for (const Case& c : cases) {
    DialogBench b;
    DialogFields& fields = b.dialog.Fields();
    fields.powerUpTimer = fields.watchdogTimer = fields.codeProtection = c.stored;
    b.Show();
    for (const int id : {D::kPowerUpId, D::kWatchdogId, D::kProtectionId}) {
      EXPECT_EQ(Checked(b.dialog, id), c.shownChecked) << c.stored << " in " << id;
    }
    EXPECT_EQ(fields.powerUpTimer, c.fieldAfterwards) << c.stored;
    EXPECT_EQ(fields.watchdogTimer, c.fieldAfterwards) << c.stored;
    EXPECT_EQ(fields.codeProtection, c.fieldAfterwards) << c.stored;

    ASSERT_TRUE(b.dialog.DoDataExchange(true));
    EXPECT_EQ(fields.codeProtection, c.shownChecked ? 1 : 0) << c.stored;
  }
}

TEST(DataExchangeTest, RadioGroupsShowTheirIndexAndNoButtonForAnyOtherValue) {
  struct Case {
    std::int32_t oscillator;
    std::vector<int> oscillatorShown;
    std::int32_t format;
    std::vector<int> formatShown;
  };
  const Case cases[] = {
      {-1, {}, -1, {}},
      {0, {D::kLpId}, 0, {D::kInh8mId}},
      {3, {D::kRcId}, 1, {D::kInh16mId}},
      {4, {}, 2, {}},
      {7, {}, -5, {}},
  };
  for (const Case& c : cases) {
    DialogBench b;
    DialogFields& fields = b.dialog.Fields();
    fields.oscillator = c.oscillator;
    fields.formatChoice = c.format;
    b.Show();
    EXPECT_EQ(CheckedIds(b.dialog, kOscillatorIds), c.oscillatorShown) << c.oscillator;
    EXPECT_EQ(CheckedIds(b.dialog, kFormatIds), c.formatShown) << c.format;
    EXPECT_EQ(fields.oscillator, c.oscillator) << "kept until an exchange from the controls";

    // Another exchange to the controls shows the fields again over clicks.
    ClickControl(b.dialog, D::kXtId);
    ClickControl(b.dialog, D::kInh16mId);
    b.dialog.DoDataExchange(false);
    EXPECT_EQ(CheckedIds(b.dialog, kOscillatorIds), c.oscillatorShown) << c.oscillator;
    EXPECT_EQ(CheckedIds(b.dialog, kFormatIds), c.formatShown) << c.format;

    ASSERT_TRUE(b.dialog.DoDataExchange(true));
    EXPECT_EQ(fields.oscillator, c.oscillatorShown.empty() ? -1 : c.oscillator);
    EXPECT_EQ(fields.formatChoice, c.formatShown.empty() ? -1 : c.format);
  }
}

TEST(DataExchangeTest, GoWithNoOscillatorCheckedTakesMinusOne) {
  DialogBench b;
  b.dialog.Fields().oscillator = 7;
  b.Show();
  b.RunJob();
  EXPECT_EQ(b.dialog.Fields().oscillator, -1);
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), 0x3FFCu) << "LP, watchdog on";
}

TEST(DataExchangeTest, ControlsReachTheFieldsOnlyThroughTheExchange) {
  DialogBench b;
  b.Show();
  ClickControl(b.dialog, D::kProtectionId);
  ClickControl(b.dialog, D::kHsId);
  ClickControl(b.dialog, D::kInh16mId);
  ClickControl(b.dialog, D::kVerifyId);
  Edit(b.dialog).SetTextFromProgram(QStringLiteral("other.hex"));
  const DialogFields& fields = b.dialog.Fields();
  EXPECT_EQ(fields.codeProtection, 0);
  EXPECT_EQ(fields.oscillator, 1);

  ASSERT_TRUE(b.dialog.DoDataExchange(true));
  EXPECT_EQ(fields.codeProtection, 1);
  EXPECT_EQ(fields.oscillator, 2);
  EXPECT_EQ(fields.formatChoice, 1);
  EXPECT_EQ(fields.mode, 1);
  EXPECT_EQ(fields.fileName, "other.hex");
  EXPECT_EQ(fields.watchdogTimer, 1);
}

TEST(DataExchangeTest, ALongFileNameFromTheControlsIsRefusedAndStopsTheExchange) {
  const std::string longName = "/tmp/" + std::string(145, 'n');  // 150 characters
  DialogBench b;
  b.dialog.Fields().fileName = longName;
  b.Show();
  // Put there by the program, the name is kept whole.
  EXPECT_EQ(Edit(b.dialog).text().size(), 150);

  ClickControl(b.dialog, D::kWatchdogId);    // item 2: exchanged
  ClickControl(b.dialog, D::kProtectionId);  // items after the limit: not
  ClickControl(b.dialog, D::kHsId);
  ClickControl(b.dialog, D::kInh16mId);
  ClickControl(b.dialog, D::kEraseId);
  ModalAnswer ok(QMessageBox::Ok);
  EXPECT_FALSE(b.dialog.DoDataExchange(true));

  EXPECT_EQ(ok.Text(), QStringLiteral("Please enter no more than 100 characters."));
  EXPECT_EQ(ok.Title(), QStringLiteral("vestra"));
  EXPECT_EQ(ok.Icon(), QMessageBox::Warning);
  EXPECT_EQ(ok.Buttons(), QMessageBox::Ok);
  EXPECT_EQ(b.dialog.focusWidget(), &Edit(b.dialog));
  EXPECT_EQ(Edit(b.dialog).selectedText().size(), 150);

  const DialogFields& fields = b.dialog.Fields();
  EXPECT_EQ(fields.watchdogTimer, 0);
  EXPECT_EQ(fields.fileName, longName);
  EXPECT_EQ(fields.codeProtection, 0);
  EXPECT_EQ(fields.oscillator, 1);
  EXPECT_EQ(fields.formatChoice, 0);
  EXPECT_EQ(fields.mode, 0);
}

TEST(DataExchangeTest, TheLimitCountsCharactersNotBytes) {
  struct Case {
    QString name;
    bool accepted;
  };
  const Case cases[] = {
      {QString(100, QLatin1Char('a')), true},
      {QString(101, QLatin1Char('a')), false},
      {QString(100, QChar(0x0444)), true},  // 200 bytes of UTF-8
      {QString(50, QChar(0x0444)) + QString::fromUtf8("\U0001F4BE").repeated(50), true},
  };
  for (const Case& c : cases) {
    DialogBench b;
    b.Show();
    Edit(b.dialog).SetTextFromProgram(c.name);
    if (c.accepted) {
      EXPECT_TRUE(b.dialog.DoDataExchange(true)) << c.name.size();
      EXPECT_EQ(QString::fromStdString(b.dialog.Fields().fileName), c.name);
    } else {
      ModalAnswer ok(QMessageBox::Ok);
      EXPECT_FALSE(b.dialog.DoDataExchange(true)) << c.name.size();
    }
  }
}

TEST(FileNameEditTest, LimitsTypingButNotTheProgram) {
  FileNameEdit edit(100);
  edit.SetTextFromProgram(QString(98, QLatin1Char('a')));
  for (int i = 0; i < 4; ++i) {
    PressKey(edit, Qt::Key_B);
  }
  EXPECT_EQ(edit.text(), QString(98, QLatin1Char('a')) + QStringLiteral("bb"));

  edit.SetTextFromProgram(QString(150, QLatin1Char('a')));
  EXPECT_EQ(edit.text().size(), 150);
  PressKey(edit, Qt::Key_B);
  EXPECT_EQ(edit.text().size(), 150);
  PressKey(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text().size(), 149);
  PressKey(edit, Qt::Key_B);
  EXPECT_EQ(edit.text().size(), 149) << "still over the limit";
  edit.selectAll();
  PressKey(edit, Qt::Key_B);
  EXPECT_EQ(edit.text(), QStringLiteral("b"));
}

TEST(ProgrammerDialogTest, ExitEscAndTheCloseBoxEndWithTwoAndNoExchange) {
  struct Case {
    const char* name;
    std::function<void(ProgrammerDialog&)> leave;
  };
  const Case cases[] = {
      {"EXIT", [](ProgrammerDialog& d) { ClickControl(d, D::kExitId); }},
      {"Esc", [](ProgrammerDialog& d) { PressKey(d, Qt::Key_Escape); }},
      {"the close box", [](ProgrammerDialog& d) { CloseBox(d); }},
  };
  for (const Case& c : cases) {
    DialogBench b;
    const DialogFields before = b.dialog.Fields();
    QTimer::singleShot(0, [&] {
      ClickControl(b.dialog, D::kProtectionId);
      ClickControl(b.dialog, D::kRcId);
      Edit(b.dialog).SetTextFromProgram(QStringLiteral("chosen.hex"));
      c.leave(b.dialog);
    });
    EXPECT_EQ(b.dialog.exec(), D::kCancelResult) << c.name;
    const DialogFields& after = b.dialog.Fields();
    EXPECT_EQ(after.codeProtection, before.codeProtection) << c.name;
    EXPECT_EQ(after.oscillator, before.oscillator) << c.name;
    EXPECT_EQ(after.fileName, before.fileName) << c.name;
  }
}

TEST(ProgrammerDialogTest, TheConfirmCommandExchangesAndEndsWithOne) {
  DialogBench b;
  QTimer::singleShot(0, [&] {
    ClickControl(b.dialog, D::kRcId);
    b.dialog.accept();
  });
  EXPECT_EQ(b.dialog.exec(), D::kConfirmResult);
  EXPECT_EQ(b.dialog.Fields().oscillator, 3);
}

TEST(ProgrammerDialogTest, EnterInTheEditPressesGo) {
  DialogBench b;
  b.dialog.Fields().fileName = "/nonexistent/program.hex";
  b.Show();
  Edit(b.dialog).setFocus();
  ModalAnswer ok(QMessageBox::Ok);
  PressKey(b.dialog, Qt::Key_Return);
  EXPECT_EQ(ok.Text(), QStringLiteral("The file was not opened "));
  EXPECT_TRUE(b.dialog.isVisible());
}

// Opens the About box from the dialog's window menu, checks it, closes it.
void ExpectAboutFromTheMenu(ProgrammerDialog& dialog, const char* how) {
  QMenu& menu = dialog.SystemMenu();
  ASSERT_TRUE(menu.isVisible()) << how;
  ASSERT_FALSE(menu.actions().isEmpty()) << how;
  EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("&About Vestra...")) << how;
  ModalAnswer ok([&](QWidget& about) {
    EXPECT_EQ(qobject_cast<AboutDialog*>(&about)->parentWidget(), &dialog);
    ClickControl(about, AboutDialog::kOkId);
  });
  menu.actions().first()->trigger();
  menu.hide();
  EXPECT_EQ(ok.Text(), QStringLiteral("About Vestra")) << how;
}

TEST(AboutTest, TheContextMenuOpensTheAboutBox) {
  DialogBench b;
  b.Show();
  QWidget* go = Control(b.dialog, D::kGoId);
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(2, 2),
                               go->mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(go, &rightClick);
  ExpectAboutFromTheMenu(b.dialog, "right click");

  PressKey(b.dialog, Qt::Key_F10, Qt::ShiftModifier);
  ExpectAboutFromTheMenu(b.dialog, "Shift+F10");
  PressKey(b.dialog, Qt::Key_Menu);
  ExpectAboutFromTheMenu(b.dialog, "the Menu key");
}

TEST(AboutTest, SystemCommandsSixteenToThirtyOneOpenIt) {
  DialogBench b;
  b.Show();
  for (const int id : {16, 23, 31}) {
    ModalAnswer ok([](QWidget& about) { ClickControl(about, AboutDialog::kOkId); });
    b.dialog.SystemCommand(id);
    EXPECT_EQ(ok.Text(), QStringLiteral("About Vestra")) << id;
  }
  b.dialog.SystemCommand(32);      // nothing opens: the guard would fail the test
  b.dialog.SystemCommand(0xF060);  // the window manager's own commands are not ours
}

TEST(AboutTest, IsBuiltFromTemplate100) {
  AboutDialog about;
  const DialogUnits units(about.font());
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About Vestra"));
  EXPECT_EQ(about.size(), units.ToPixels(QSize(235, 55)));
  auto* ok = static_cast<QPushButton*>(Control(about, AboutDialog::kOkId));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(ok->geometry(), units.ToPixels(QRect(178, 7, 50, 14)));
  EXPECT_EQ(testing::Named(about, QStringLiteral("iconLabel"))->geometry(),
            units.ToPixels(QRect(11, 17, 20, 20)));
  EXPECT_EQ(testing::TextOf(*testing::Named(about, QStringLiteral("versionLine"))),
            QStringLiteral("Vestra Version 1.02"));
  QTimer::singleShot(0, [&] { PressKey(about, Qt::Key_Return); });
  EXPECT_EQ(about.exec(), QDialog::Accepted);
  QTimer::singleShot(0, [&] { PressKey(about, Qt::Key_Escape); });
  EXPECT_EQ(about.exec(), QDialog::Rejected);
}

// The names the open-file dialog lists in `folder`, once it has read it.
QStringList Listed(QFileDialog& dialog, const QString& folder, int expected) {
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (model == nullptr) {
    ADD_FAILURE() << "no file system model";
    return {};
  }
  QStringList names;
  testing::WaitUntil([&] {
    names.clear();
    const QModelIndex parent = model->index(folder);
    for (int row = 0; row < model->rowCount(parent); ++row) {
      names << model->index(row, 0, parent).data().toString();
    }
    return names.size() == expected;
  });
  names.sort();
  return names;
}

// What the person types into the open-file dialog's name box.
void TypeName(QFileDialog& dialog, const QString& name) {
  auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr);
  edit->setText(name);
}

class BrowseTest : public ::testing::Test {
 protected:
  BrowseTest() {
    for (const char* name : {"blink.hex", "program", "notes.txt"}) {
      QFile file(folder.filePath(QString::fromLatin1(name)));
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    b.Show();
  }
  QTemporaryDir folder;
  DialogBench b;
};

TEST_F(BrowseTest, TheChosenPathGoesIntoTheControlNotTheField) {
  const std::string before = b.dialog.Fields().fileName;
  const QString chosen = folder.filePath(QStringLiteral("program"));
  ModalAnswer choose([&](QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open File"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    auto* filters = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(filters, nullptr);
    ASSERT_EQ(filters->count(), 2);
    EXPECT_EQ(filters->itemText(0), InputFileFilterTexts()[0]);
    EXPECT_EQ(filters->itemText(1), QStringLiteral("Все файлы (*.*)"));
    EXPECT_EQ(filters->currentIndex(), 0);

    dialog->setDirectory(folder.path());
    EXPECT_EQ(Listed(*dialog, folder.path(), 1), QStringList{"blink.hex"});
    // "*.*" means every file, also one without a dot.
    dialog->selectNameFilter(QStringLiteral("Все файлы (*.*)"));
    EXPECT_EQ(Listed(*dialog, folder.path(), 3),
              (QStringList{"blink.hex", "notes.txt", "program"}));
    TypeName(*dialog, QStringLiteral("program"));
    static_cast<QDialog*>(dialog)->accept();  // the Open button
  });
  ClickControl(b.dialog, D::kBrowseId);
  EXPECT_TRUE(choose.Answered());
  EXPECT_EQ(Edit(b.dialog).text(), chosen);
  EXPECT_EQ(b.dialog.Fields().fileName, before);
}

TEST_F(BrowseTest, CancelChangesNothingAndALongPathIsKeptWhole) {
  const QString before = Edit(b.dialog).text();
  ModalAnswer cancel([](QWidget& modal) { static_cast<QDialog&>(modal).reject(); });
  ClickControl(b.dialog, D::kBrowseId);
  EXPECT_EQ(Edit(b.dialog).text(), before);

  QDir deep(folder.path());
  const QString part(40, QLatin1Char('d'));
  ASSERT_TRUE(deep.mkpath(part + "/" + part));
  const QString path = deep.filePath(part + "/" + part + "/long.hex");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_GT(path.size(), 100);
  ModalAnswer choose([&](QWidget& modal) {
    auto& dialog = static_cast<QFileDialog&>(modal);
    TypeName(dialog, path);
    static_cast<QDialog&>(dialog).accept();
  });
  ClickControl(b.dialog, D::kBrowseId);
  EXPECT_EQ(Edit(b.dialog).text(), path);
}

}  // namespace
}  // namespace vestra
