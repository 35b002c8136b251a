// The memory window and its models, offscreen, on the simulated adapter.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QTableView>

#include <fstream>
#include <sstream>

#include "app/config_word_model.h"
#include "app/file_name_edit.h"
#include "app/input_file_dialog.h"
#include "app/memory_grid_model.h"
#include "app/memory_window.h"
#include "app/settings_store.h"
#include "job/file_image.h"
#include "tests/app/dialog_bench.h"
#include "tests/job/temp_file.h"

namespace vestra {
namespace {

using D = ProgrammerDialog;
using testing::DialogBench;
using testing::Entry;
using testing::ModalAnswer;
using testing::Named;
using testing::PressKey;

QString Cell(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole) {
  return model.data(model.index(row, column), role).toString();
}

// The words of tests/fixtures/program_inh8m.hex, three of them changed: what a
// chip holds after a programming that went wrong in three places.
SimulatedAdapterOptions ChipWithThreeWrongWords() {
  ProgramImage image;
  image.fill(kBlankWord);
  const std::uint32_t words[] = {0x1683, 0x0187, 0x1283, 0x2805, 0x3FFF, 0x0186, 0x0986, 0x2807};
  std::copy(std::begin(words), std::end(words), image.begin());
  return SimulatedAdapterOptions::ChipHolding(image, 0x3FF9);
}

TEST(MemoryGridModelTest, CellsBlankMarkingInstructionsAndDifferences) {
  ChipImage image;
  image.program[0] = 0x1683;
  image.program[1] = 0x2805;
  image.program[9] = 0x0062;  // no instruction of the 35
  image.ids[0] = 0x0001;
  image.eeprom[0] = 'H';
  image.eeprom[1] = 'i';
  image.eeprom[2] = 0x00;

  MemoryGridModel program(Memory::Program, 8, MemoryGridModel::RowSummary::Instructions);
  program.SetContent(&image, 0, 16);
  EXPECT_EQ(program.rowCount(), 2);
  EXPECT_EQ(program.columnCount(), 9);
  EXPECT_EQ(program.headerData(1, Qt::Vertical).toString(), "0x0008");
  EXPECT_EQ(Cell(program, 0, 0), "1683");
  EXPECT_EQ(Cell(program, 0, 8), "bsf 0x03, 5; goto 0x005");
  EXPECT_EQ(Cell(program, 1, 8), "?") << "a used word that is no instruction";
  EXPECT_EQ(Cell(program, 0, 1, Qt::AccessibleTextRole), "0x0001: 2805 (goto 0x005)");
  EXPECT_EQ(Cell(program, 0, 2, Qt::AccessibleTextRole), "0x0002: 3FFF (addlw 0xFF), blank");
  EXPECT_EQ(Cell(program, 0, 2, Qt::AccessibleDescriptionRole), "blank");
  // Blank cells faint in the palette's own colour; used ones as the view draws text.
  EXPECT_EQ(program.data(program.index(0, 2), Qt::ForegroundRole).value<QColor>(),
            QApplication::palette().color(QPalette::PlaceholderText));
  EXPECT_FALSE(program.data(program.index(0, 0), Qt::ForegroundRole).isValid());
  EXPECT_EQ(program.IndexOfCell(9), program.index(1, 1));
  EXPECT_EQ(program.CellAt(program.index(1, 1)), 9u);
  EXPECT_FALSE(program.CellAt(program.index(0, 8)).has_value()) << "the instructions column";

  // A file sets no ID 1: dashes, "not set".
  MemoryGridModel ids(Memory::IdLocations, 4, MemoryGridModel::RowSummary::None);
  ids.SetContent(&image, 0, 4);
  EXPECT_EQ(Cell(ids, 0, 0), "0001");
  EXPECT_EQ(Cell(ids, 0, 1), "----");
  EXPECT_EQ(Cell(ids, 0, 1, Qt::AccessibleTextRole), "0x2001: not set");

  MemoryGridModel eeprom(Memory::Eeprom, 8, MemoryGridModel::RowSummary::Characters);
  eeprom.SetContent(&image, 0, 64);
  EXPECT_EQ(eeprom.rowCount(), 8);
  EXPECT_EQ(eeprom.headerData(1, Qt::Vertical).toString(), "0x08");
  EXPECT_EQ(Cell(eeprom, 0, 0), "48");
  EXPECT_EQ(Cell(eeprom, 0, 3), "--");
  EXPECT_EQ(Cell(eeprom, 0, 8), "Hi......");

  // Against a file: the differing cell is marked and says both values.
  ChipImage file = image;
  file.program[1] = 0x2806;
  const ImageDifferences differences = CompareImages(file, image, DefaultChip());
  program.SetContent(&image, 0, 16, &differences);
  EXPECT_EQ(Cell(program, 0, 1, Qt::AccessibleTextRole),
            "0x0001: file 2806 (goto 0x006), chip 2805 (goto 0x005)");
  EXPECT_EQ(Cell(program, 0, 1, Qt::AccessibleDescriptionRole), "differs from the file");
  EXPECT_TRUE(program.data(program.index(0, 1), Qt::BackgroundRole).isValid());
  EXPECT_FALSE(program.data(program.index(0, 0), Qt::BackgroundRole).isValid());
}

TEST(MemoryGridModelTest, ConfigurationWordRowsInTheChipsLayoutMarkTheFieldsThatDiffer) {
  ConfigWordModel model;
  model.SetContent(0x3FF1, FindChip("16c84")->config, 0x3FF9);
  ASSERT_EQ(model.rowCount(), 4);
  EXPECT_EQ(Cell(model, 0, ConfigWordModel::kBitsColumn), "4");
  EXPECT_EQ(Cell(model, 0, ConfigWordModel::kNameColumn), "CP");
  EXPECT_EQ(Cell(model, 1, ConfigWordModel::kMeaningColumn), "power-up timer off");
  EXPECT_EQ(Cell(model, 1, 0, Qt::AccessibleTextRole), "PWRTE (bits 3) = 0: power-up timer off");
  EXPECT_EQ(Cell(model, 1, 0, Qt::AccessibleDescriptionRole), "differs from the file");
  EXPECT_EQ(Cell(model, 3, 0, Qt::AccessibleDescriptionRole), "");
  model.SetContent(std::nullopt, DefaultChip().config);
  EXPECT_EQ(model.rowCount(), 0);
}

TEST(MemoryWindowTest, OpensFromTheMenuShowsFileChipAndDifferencesAndStepsThroughThem) {
  DialogBench b(ChipWithThreeWrongWords());
  b.Show();
  Entry(b.dialog, D::kShowMemoryEntry).trigger();
  MemoryWindow* window = b.dialog.OpenMemoryWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Memory");
  EXPECT_EQ(window->Shown(), MemoryWindow::Source::File) << "the dialog's file, at once";
  auto* program = static_cast<QTableView*>(Named(*window, "programView"));
  EXPECT_EQ(Cell(*program->model(), 0, 1), "0186");
  // What a screen reader announces: every button, label and grid has a name
  // (Qt's own parts of them, the headers and scroll buttons, aside).
  for (QWidget* control : window->findChildren<QWidget*>()) {
    const bool label = qobject_cast<QLabel*>(control) != nullptr;
    const bool ours = label || (!control->objectName().isEmpty() &&
                                !control->objectName().startsWith(QStringLiteral("qt_")));
    if (ours && (label || qobject_cast<QAbstractButton*>(control) != nullptr ||
                 qobject_cast<QAbstractItemView*>(control) != nullptr)) {
      EXPECT_FALSE(testing::TextOf(*control).isEmpty() && control->accessibleName().isEmpty())
          << control->objectName().toStdString();
    }
  }

  // One window at a time: the entry brings the open one back.
  Entry(b.dialog, D::kShowMemoryEntry).trigger();
  EXPECT_EQ(b.dialog.OpenMemoryWindow(), window);
  EXPECT_EQ(b.dialog.findChildren<MemoryWindow*>().size(), 1u);

  testing::Click(*Named(*window, "readChipButton"));
  EXPECT_EQ(window->Shown(), MemoryWindow::Source::Chip);
  EXPECT_EQ(Cell(*program->model(), 0, 1), "0187");
  EXPECT_EQ(b.state.lineShadow.value, 0x0Fu) << "the read left the lines idle";

  testing::Click(*Named(*window, "compareButton"));
  EXPECT_EQ(window->Shown(), MemoryWindow::Source::Differences);
  EXPECT_EQ(window->Differences().Count(Memory::Program), 3u);
  EXPECT_EQ(testing::TextOf(*Named(*window, "countsLabel")),
            "Differences: program memory 3, ID locations 0, configuration word 0, data EEPROM 0");
  auto* list = static_cast<QTableView*>(Named(*window, "differencesView"));
  EXPECT_EQ(list->model()->rowCount(), 3);
  EXPECT_EQ(Cell(*list->model(), 1, 2), "0x0009  retfie");
  EXPECT_EQ(Cell(*list->model(), 1, 3), "0x3FFF  addlw 0xFF");

  // The first difference is current; F3 and Shift+F3 step, the arrows move.
  EXPECT_EQ(program->currentIndex(), program->model()->index(0, 1));
  EXPECT_EQ(testing::TextOf(*Named(*window, "detailLabel")),
            "0x0001: file 0186 (clrf 0x06), chip 0187 (clrf 0x07)");
  PressKey(*window, Qt::Key_F3);
  EXPECT_EQ(program->currentIndex(), program->model()->index(0, 4));
  PressKey(*window, Qt::Key_F3);
  EXPECT_EQ(program->currentIndex(), program->model()->index(0, 7));
  PressKey(*window, Qt::Key_F3);
  EXPECT_EQ(program->currentIndex(), program->model()->index(0, 7)) << "none after the last";
  PressKey(*window, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(program->currentIndex(), program->model()->index(0, 4));
  PressKey(*window, Qt::Key_Down);
  EXPECT_EQ(program->currentIndex(), program->model()->index(1, 4));
  EXPECT_EQ(testing::TextOf(*Named(*window, "detailLabel")), "0x000C: 3FFF (addlw 0xFF), blank");
  PressKey(*window, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(program->currentIndex(), program->model()->index(0, 7));

  // Copy: a line per row, headed by its address.
  program->selectionModel()->select(
      QItemSelection(program->model()->index(0, 0), program->model()->index(0, 2)),
      QItemSelectionModel::ClearAndSelect);
  PressKey(*window, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "0x0000: 1683 0187 1283\n");
  // The button copies from the grid the person was in, not from itself.
  program->selectionModel()->select(
      QItemSelection(program->model()->index(1, 0), program->model()->index(2, 1)),
      QItemSelectionModel::ClearAndSelect);
  testing::Click(*Named(*window, "copyButton"));
  EXPECT_EQ(QApplication::clipboard()->text(), "0x0008: 3FFF 3FFF\n0x0010: 3FFF 3FFF\n");

  PressKey(*window, Qt::Key_Escape);
  testing::ProcessEvents();
  EXPECT_EQ(b.dialog.OpenMemoryWindow(), nullptr);
}

TEST(MemoryWindowTest, AFailedVerifyShowsEveryDifferenceInTheOpenWindow) {
  DialogBench b(ChipWithThreeWrongWords());
  b.Show();
  Entry(b.dialog, D::kShowMemoryEntry).trigger();
  MemoryWindow* window = b.dialog.OpenMemoryWindow();
  ASSERT_NE(window, nullptr);
  ModalAnswer ok(QMessageBox::Ok);
  b.RunJob(D::kVerifyId);
  EXPECT_EQ(ok.Text(), "Verify failed");
  EXPECT_EQ(window->Shown(), MemoryWindow::Source::Differences);
  EXPECT_EQ(window->Differences().List().size(), 3u);
}

TEST(MemoryWindowTest, SavesWhatIsShownInTheChosenLayoutAndKeepsItsPlace) {
  testing::ClearConfigHome();
  const SettingsStore store(QStringLiteral("vestra"));
  DialogBench b(ChipWithThreeWrongWords());
  b.context.store = &store;
  b.Show();
  Entry(b.dialog, D::kShowMemoryEntry).trigger();
  MemoryWindow* window = b.dialog.OpenMemoryWindow();
  ASSERT_NE(window, nullptr);
  testing::Click(*Named(*window, "readChipButton"));

  const testing::TempFile scratch("");
  const std::string path = scratch.Folder() + "/copy.hex";
  ModalAnswer save([&](QWidget& modal) {
    auto& dialog = static_cast<QFileDialog&>(modal);
    EXPECT_EQ(dialog.windowTitle(), "Save Memory as Hex File");
    dialog.selectNameFilter(SaveLayoutFilterTexts()[1]);
    dialog.selectFile(QString::fromStdString(path));
    static_cast<QDialog&>(dialog).accept();
  });
  testing::Click(*Named(*window, "saveButton"));
  EXPECT_TRUE(save.Answered());
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // INH16M, as READ writes it: word addresses, the chip's words but the
  // blank one, then its IDs, configuration word and EEPROM.
  EXPECT_EQ(text.str().substr(0, 52), ":04000000168301871283280519\n:03000500018609862807B3\n");
  EXPECT_NE(text.str().find("\n:012007003FF9A0\n"), std::string::npos) << text.str();

  window->resize(700, 500);
  window->move(40, 30);
  const QRect placed = window->geometry();
  window->close();
  testing::ProcessEvents();
  Entry(b.dialog, D::kShowMemoryEntry).trigger();
  ASSERT_NE(b.dialog.OpenMemoryWindow(), nullptr);
  EXPECT_EQ(b.dialog.OpenMemoryWindow()->size(), placed.size());
}

TEST(MemoryWindowTest, AComparisonThatCannotReadTheChipLeavesWhatIsShownAsItWas) {
  SimulatedAdapterOptions noAdapter;
  noAdapter.board = SimulatedAdapterOptions::Board::NoAdapter;
  DialogBench b(noAdapter);
  b.Show();
  Entry(b.dialog, D::kShowMemoryEntry).trigger();
  MemoryWindow* window = b.dialog.OpenMemoryWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->Shown(), MemoryWindow::Source::File);
  auto* program = static_cast<QTableView*>(Named(*window, "programView"));
  ASSERT_EQ(Cell(*program->model(), 0, 1), "0186");

  // Another file named in the dialog, and no adapter to read the chip from.
  const testing::TempFile other(":020002000528CF\n:00000001FF\n");
  static_cast<FileNameEdit*>(testing::Control(b.dialog, D::kFileNameId))
      ->SetTextFromProgram(QString::fromStdString(other.Path()));
  ModalAnswer ok(QMessageBox::Ok);
  testing::Click(*Named(*window, "compareButton"));
  EXPECT_EQ(ok.Text(), "Hardware fault.  Check power, connections and port used.");
  EXPECT_EQ(window->Shown(), MemoryWindow::Source::File);
  EXPECT_EQ(Cell(*program->model(), 0, 1), "0186") << "the file shown, not the one never compared";
}

TEST(MemoryWindowTest, SavingAFileWhoseConfigurationProtectsTheChipKeepsItsCode) {
  // Two words and a configuration word with code protection on, INH8M.
  const testing::TempFile file(":040000008316052836\n:02400E000900A7\n:00000001FF\n");
  DialogBench b;
  b.dialog.Fields().fileName = file.Path();
  b.Show();
  Entry(b.dialog, D::kShowMemoryEntry).trigger();
  MemoryWindow* window = b.dialog.OpenMemoryWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->Shown(), MemoryWindow::Source::File);

  const std::string path = file.Folder() + "/copy.hex";
  ModalAnswer save([&](QWidget& modal) {
    auto& dialog = static_cast<QFileDialog&>(modal);
    dialog.selectNameFilter(SaveLayoutFilterTexts()[1]);
    dialog.selectFile(QString::fromStdString(path));
    static_cast<QDialog&>(dialog).accept();
  });
  testing::Click(*Named(*window, "saveButton"));
  ASSERT_TRUE(save.Answered());
  const ChipImage saved = ReadFileImage(path, InputFormat::Inh16m, DefaultChip());
  EXPECT_EQ(saved.program[0], 0x1683u);
  EXPECT_EQ(saved.program[1], 0x2805u);
  EXPECT_EQ(saved.config, 0x0009u);
}

}  // namespace
}  // namespace vestra
