#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <cstddef>
#include <optional>

#include "hexfile/chip_image.h"
#include "job/chip_memories.h"
#include "job/image_differences.h"

namespace vestra {

// A run of cells of one memory as a grid: a row per `columns` cells, headed
// by the address of its first cell, each cell in hex. Program words carry the
// instruction they encode (tooltip and accessible text), and a row may end in
// a column that sums it up: the instructions of its words that are not blank,
// or the characters of its bytes. Blank cells are drawn faint, cells that
// differ from the file are marked in the palette's highlight colour.
class MemoryGridModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum class RowSummary { None, Instructions, Characters };

  MemoryGridModel(Memory memory, std::size_t columns, RowSummary summary,
                  QObject* parent = nullptr);

  // Shows cells first to first + count - 1 of `shown` (nothing when null),
  // marking those that `differences` lists (none when null). Both must live
  // until the next call.
  void SetContent(const ChipImage* shown, std::size_t first, std::size_t count,
                  const ImageDifferences* differences = nullptr);

  // The model index of a cell (its index within the memory), invalid when it
  // is not shown; and back.
  QModelIndex IndexOfCell(std::size_t cell) const;
  std::optional<std::size_t> CellAt(const QModelIndex& index) const;
  Memory ShownMemory() const { return memory_; }
  // "0x0005: 2805 goto 0x005", what a person reads about the cell.
  QString CellDescription(std::size_t cell) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QString CellText(std::size_t cell) const;
  QString RowSummaryText(int row) const;
  bool Differs(std::size_t cell) const;

  Memory memory_;
  std::size_t columns_;
  RowSummary summary_;
  const ChipImage* shown_ = nullptr;
  const ImageDifferences* differences_ = nullptr;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace vestra
