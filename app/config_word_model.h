#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <optional>
#include <vector>

#include "device/chip_table.h"
#include "job/config_word_description.h"

namespace vestra {

// The configuration word field by field in the chip's layout, a row each:
// its bits, its name from the chip table, their values and what they mean.
// A field whose bits differ from the file's word is marked as the memory
// grids mark a cell.
class ConfigWordModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kBitsColumn, kNameColumn, kValueColumn, kMeaningColumn, kColumnCount };

  explicit ConfigWordModel(QObject* parent = nullptr);

  // Shows `word` in `layout` (no rows when empty); `fileWord`, when given,
  // is what the file sets, to mark the fields that differ from it.
  void SetContent(std::optional<std::uint32_t> word, const ConfigLayout& layout,
                  std::optional<std::uint32_t> fileWord = std::nullopt);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  QString Text(int row, int column) const;

  std::vector<ConfigFieldValue> fields_;
  std::vector<bool> differs_;
};

}  // namespace vestra
