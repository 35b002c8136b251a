#pragma once

#include <QWidget>

#include <cstddef>
#include <optional>
#include <utility>

#include "hexfile/chip_image.h"
#include "job/image_differences.h"

class QAbstractItemModel;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace vestra {

class ConfigWordModel;
class DifferencesModel;
class MemoryGridModel;
class MemorySources;
class SettingsStore;

// The "Memory" window beside the main dialog: what the file sets, what the
// chip holds, or both as differences. Program memory eight words a row with
// the instruction each encodes, the ID locations, the configuration word
// field by field, the calibration words of a chip that has them, and data
// EEPROM with its characters. Non-modal; its size and place are kept per
// user. Every read goes through `sources`, never to the port from here.
class MemoryWindow final : public QWidget {
  Q_OBJECT

 public:
  enum class Source { Nothing, File, Chip, Differences };

  // `store` may be null (tests): then nothing is remembered.
  MemoryWindow(MemorySources& sources, const SettingsStore* store, QWidget* parent);
  ~MemoryWindow() override;

  Source Shown() const { return source_; }
  const ImageDifferences& Differences() const { return differences_; }

  // The three sources; each reads anew.
  void ShowFile();
  void ShowChip();
  void ShowDifferences();
  // Moves the current cell to the next or previous difference, from the
  // current cell of the tab shown (or from the start or end).
  void NextDifference();
  void PreviousDifference();
  // Writes what is shown (the chip's content when differences are) to a hex
  // file in the layout the person chooses, as READ writes a chip.
  void SaveAs();
  // The selected cells of the focused grid to the clipboard, a line per row
  // headed by the address of its first selected cell.
  void CopySelection();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // F3, Shift+F3 and Copy in the grids, before the grids take the keys.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  QTableView* NewGrid(const QString& name, const QString& accessibleName,
                      QAbstractItemModel* model);
  void ShowImage(const ChipImage* image, const ChipImage* file, Source source);
  void CopyFrom(QTableView& view);
  void UpdateCounts();
  void UpdateDetail();
  void GoToDifference(std::optional<std::size_t> position);
  // The memory and cell the person is on, if any.
  std::optional<std::pair<Memory, std::size_t>> CurrentCell() const;
  QTableView* GridOf(Memory memory) const;
  void RestorePlacement();
  void StorePlacement() const;
  // Runs a read through the sources; the window cannot be closed meanwhile,
  // since the read runs inside this window's call.
  template <typename Read>
  auto WhileReading(Read read);

  MemorySources& sources_;
  const SettingsStore* store_;
  Source source_ = Source::Nothing;
  bool reading_ = false;
  // The grid the person was last in, which Copy copies from.
  QTableView* lastGrid_ = nullptr;
  std::optional<ChipImage> file_;
  std::optional<ChipImage> chip_;
  ImageDifferences differences_;

  MemoryGridModel* programModel_ = nullptr;
  MemoryGridModel* idModel_ = nullptr;
  MemoryGridModel* calibrationModel_ = nullptr;
  MemoryGridModel* eepromModel_ = nullptr;
  ConfigWordModel* configModel_ = nullptr;
  DifferencesModel* differencesModel_ = nullptr;

  QLabel* sourceLabel_ = nullptr;
  QLabel* detailLabel_ = nullptr;
  QLabel* configLabel_ = nullptr;
  QLabel* calibrationLabel_ = nullptr;
  QLabel* countsLabel_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QTableView* programView_ = nullptr;
  QTableView* idView_ = nullptr;
  QTableView* configView_ = nullptr;
  QTableView* calibrationView_ = nullptr;
  QTableView* eepromView_ = nullptr;
  QTableView* differencesView_ = nullptr;
  QWidget* differencesPanel_ = nullptr;
  QPushButton* saveButton_ = nullptr;
};

}  // namespace vestra
