// The context menu's extensions in the dialog: the whole file, and reading a
// chip back to a file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "app/adapter_menu.h"
#include "app/input_file_dialog.h"
#include "sim/ftdi_stand_in.h"
#include "tests/app/dialog_bench.h"

namespace vestra {
namespace {

using D = ProgrammerDialog;
using testing::ClickControl;
using testing::DialogBench;
using testing::Entry;
using testing::Fixture;
using testing::ModalAnswer;

bool Checked(ProgrammerDialog& dialog, int id) {
  return static_cast<QAbstractButton*>(testing::Control(dialog, id))->isChecked();
}

TEST(DialogExtensionsTest, EntriesAreOffByDefaultAndCheckable) {
  DialogBench b;
  b.Show();
  for (const char* text : {D::kWholeFileEntry, D::kUsedWordsEntry}) {
    QAction& entry = Entry(b.dialog, text);
    EXPECT_TRUE(entry.isCheckable()) << text;
    EXPECT_FALSE(entry.isChecked()) << text;
  }
  Entry(b.dialog, D::kWholeFileEntry).trigger();
  EXPECT_TRUE(b.dialog.Options().wholeFile);
  Entry(b.dialog, D::kWholeFileEntry).trigger();
  EXPECT_FALSE(b.dialog.Options().wholeFile);
}

TEST(DialogExtensionsTest, WithoutTheWholeFileARefusedRecordSaysWhichEntryTakesIt) {
  DialogBench b;
  b.dialog.Fields().fileName = Fixture("whole_chip_inhx32.hex");
  b.Show();
  ModalAnswer ok([](QWidget& box) { static_cast<QMessageBox&>(box).accept(); });
  b.RunJob();
  EXPECT_EQ(ok.Text(), QStringLiteral("Impossible address in file"));
  EXPECT_EQ(
      ok.InformativeText(),
      QStringLiteral(
          "at line 5: word address 0x2000; the PIC16F84/84A has 1024 program "
          "words; it is an ID location\nThe context-menu entry \"Use configuration, IDs and EEPROM "
          "data from the file\" programs it."));
}

TEST(DialogExtensionsTest, WholeFileProgramsItAndTheBoxesShowTheFilesWord) {
  DialogBench b;
  b.dialog.Fields().fileName = Fixture("whole_chip_inhx32.hex");
  b.Show();
  Entry(b.dialog, D::kWholeFileEntry).trigger();
  ASSERT_TRUE(Checked(b.dialog, D::kWatchdogId)) << "the bench starts with the watchdog on";
  b.RunJob();
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), 0x3FF1u);
  EXPECT_EQ(b.adapter.Chip()->IdLocation(3), 4u);
  EXPECT_EQ(b.adapter.Chip()->DataByte(1), 0xA5u);
  // 0x3FF1: XT, watchdog off, power-up timer on, not protected.
  EXPECT_TRUE(Checked(b.dialog, D::kXtId));
  EXPECT_FALSE(Checked(b.dialog, D::kWatchdogId));
  EXPECT_TRUE(Checked(b.dialog, D::kPowerUpId));
  EXPECT_FALSE(Checked(b.dialog, D::kProtectionId));
  EXPECT_EQ(b.dialog.Fields().watchdogTimer, 0) << "the fields follow, to be stored";
}

TEST(DialogExtensionsTest, ReadChipToFileAsksForANameAndWritesTheChip) {
  DialogBench b;
  b.Show();
  b.RunJob();  // the fixture's program, XT with the watchdog
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("chip"));
  ModalAnswer save([&](QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    auto* filters = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(filters->itemText(0), InputFileFilterTexts()[0]);
    EXPECT_EQ(filters->itemText(1), InputFileFilterTexts()[1]);
    dialog->setDirectory(folder.path());
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("chip");
    static_cast<QDialog*>(dialog)->accept();
  });
  Entry(b.dialog, D::kReadChipEntry).trigger();
  EXPECT_TRUE(save.Answered());
  std::ifstream in((path + ".hex").toStdString());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().substr(0, 11), ":1000000083") << "the program, from word 0";
  EXPECT_NE(text.str().find(":02400E00FD3F74\n"), std::string::npos) << "0x3FFD at 0x2007";
  EXPECT_EQ(b.state.lineShadow.value, 0x0Fu);
}

}  // namespace
}  // namespace vestra

namespace vestra {
namespace {

TEST(DialogExtensionsTest, UsedWordsEntryWritesOnlyTheFilesWordsAfterOneErase) {
  SimulatedAdapterOptions oldCode;
  oldCode.chip.program.fill(0x0123);
  DialogBench b(oldCode);
  b.Show();
  Entry(b.dialog, D::kUsedWordsEntry).trigger();
  b.RunJob();
  EXPECT_EQ(b.adapter.Chip()->ProgramWord(0), 0x1683u);
  EXPECT_EQ(b.adapter.Chip()->ProgramWord(500), kBlankWord) << "no old word survives";
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), 0x3FFDu);
  EXPECT_EQ(b.state.lineShadow.value, 0x0Fu);
}

TEST(DialogExtensionsTest, AProtectedChipErasedWholeIsSaid) {
  SimulatedAdapterOptions protectedChip;
  protectedChip.chip.configWord = 0x000F;
  DialogBench b(protectedChip);
  b.Show();
  Entry(b.dialog, D::kUsedWordsEntry).trigger();
  ModalAnswer ok([](QWidget& box) { static_cast<QMessageBox&>(box).accept(); });
  b.RunJob();
  EXPECT_EQ(ok.Text(), QStringLiteral("The chip was code-protected, so it was erased whole: its "
                                      "data EEPROM, ID locations and configuration word too"));
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), 0x3FFDu);
}

TEST(DialogExtensionsTest, TheAdapterMenuListsTheFtdiDevicesFoundAndChoosesOneAndItsWiring) {
  testing::FakeClock clock;
  ProcessEndGuard guard;
  // The person last chose a board without inverting drivers: it cannot be the
  // simulated one, which is the classic board, so that starts wired as parallel.
  PortChoice choice(
      "sim", kFt232rDirectAdapterName, clock, PicModel::Pic16F84A, [](const std::string&) {},
      guard);
  ProgrammerState state;
  FtdiStandInOptions bus;
  bus.devices.push_back({"", "", kFtdiOpenFailed});
  ProgrammerContext context{
      choice,  clock,
      state,   nullptr,
      {},      nullptr,
      &choice, [&] { return std::make_unique<FtdiStandIn>(clock, kClassicPins, bus); }};
  ProgrammerDialog dialog(context);
  // The context menu is filled when the window is first shown.
  dialog.show();
  QApplication::processEvents();
  QMenu* adapters = nullptr;
  for (QAction* entry : dialog.SystemMenu().actions()) {
    if (entry->text() == QString::fromUtf8(kAdapterMenuTitle)) {
      adapters = entry->menu();
    }
  }
  ASSERT_NE(adapters, nullptr);
  const auto texts = [adapters] {
    emit adapters->aboutToShow();
    QStringList shown;
    for (QAction* entry : adapters->actions()) {
      shown << (entry->isChecked() ? "*" : "") + entry->text() + (entry->isEnabled() ? "" : " -");
    }
    return shown;
  };
  const auto trigger = [adapters](const QString& text) {
    for (QAction* entry : adapters->actions()) {
      if (entry->text() == text) {
        entry->trigger();
      }
    }
  };
  const QStringList ports = {"Parallel port (/dev/parport0)", "FTDI VS000001: FT232R USB UART",
                             "FTDI device this user may not open (see "
                             "/usr/lib/udev/rules.d/70-vestra-ftdi.rules) -"};
  EXPECT_EQ(texts(), ports + QStringList({"*Simulated adapter", "", "*Wired as parallel",
                                          "Wired as ft232r"}));
  trigger("FTDI VS000001: FT232R USB UART");
  EXPECT_EQ(choice.Current(), "ftdi:VS000001");
  EXPECT_EQ(choice.CurrentWiring(), kFt232rDirectAdapterName) << "the wiring asked for fits now";
  QStringList onFtdi = ports;
  onFtdi[1] = "*" + onFtdi[1];
  EXPECT_EQ(texts(), onFtdi + QStringList({"Simulated adapter", "", "Wired as ft232r",
                                           "*Wired as ft232r-direct"}));
  trigger("Wired as ft232r");
  EXPECT_EQ(choice.CurrentWiring(), kFt232rAdapterName);
  trigger("Parallel port (/dev/parport0)");
  EXPECT_EQ(choice.CurrentWiring(), kParallelAdapterName) << "an FTDI wiring never drives a port";
  dialog.hide();
}

TEST(DialogExtensionsTest, DetectionFromTheMenuProgramsTheChipFoundAndNamesIt) {
  SimulatedAdapterOptions socket;
  socket.chip.model = PicModel::Pic16F628A;
  DialogBench b(socket);
  b.Show();
  QAction& detect = Entry(b.dialog, D::kDetectChipEntry);
  EXPECT_FALSE(detect.isChecked()) << "the PIC16F84/84A stays the default";
  detect.trigger();
  EXPECT_EQ(b.dialog.Options().chipChoice, ChipChoice::Detected);
  ModalAnswer ok([](QWidget& box) { static_cast<QMessageBox&>(box).accept(); });
  b.RunJob();
  EXPECT_EQ(ok.Text(),
            QStringLiteral("The chip detected: PIC16F628A (device ID 0x1066, revision 6)"));
  EXPECT_EQ(b.adapter.Chip()->ProgramWord(0), 0x1683u);
  // XT, watchdog on as the bench sets it, in the 62xA's layout.
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), 0x3F6Du);
  EXPECT_EQ(b.state.lineShadow.value, 0x0Fu);
}

TEST(DialogExtensionsTest, TheCalibratedPartsKeepTheirCalibrationAndALostOneNamesItsRepair) {
  for (const char* name : {"PIC12F629", "PIC12F675", "PIC16F630", "PIC16F676", "PIC16F873A",
                           "PIC16F874A", "PIC16F876A", "PIC16F877A"}) {
    DialogBench b;
    b.Show();
    EXPECT_EQ(Entry(b.dialog, name).text(), QString::fromUtf8(name));
  }

  SimulatedAdapterOptions kept;
  kept.chip = PicOptions::FactoryNew(PicModel::Pic12F675);
  DialogBench good(kept);
  good.Show();
  Entry(good.dialog, "PIC12F675").trigger();
  ModalAnswer note([](QWidget& box) { static_cast<QMessageBox&>(box).accept(); });
  good.RunJob();
  EXPECT_EQ(note.Text(), QStringLiteral("Oscillator calibration kept: OSCCAL 0x3454 at 0x03FF, "
                                        "band gap 1"));
  EXPECT_EQ(good.adapter.Chip()->ProgramWord(0x3FF), 0x3454u);
  // XT, watchdog on as the bench sets it, below the chip's band gap.
  EXPECT_EQ(good.adapter.Chip()->ConfigWord(), 0x11F9u);

  SimulatedAdapterOptions lost = kept;
  lost.chip.program[0x3FF] = kBlankWord;
  DialogBench b(lost);
  b.Show();
  Entry(b.dialog, "PIC12F675").trigger();
  ModalAnswer failure([](QWidget& box) { static_cast<QMessageBox&>(box).accept(); });
  b.RunJob();
  EXPECT_EQ(failure.Text(), QStringLiteral("Oscillator calibration lost"));
  EXPECT_TRUE(failure.InformativeText().contains("vestra-cli --osccal 0x34NN"));
  EXPECT_EQ(b.adapter.Chip()->ProgramWord(0), kBlankWord) << "nothing erased or written";
  EXPECT_EQ(b.state.lineShadow.value, 0x0Fu);
}

}  // namespace
}  // namespace vestra
