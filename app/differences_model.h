#pragma once

#include <QAbstractTableModel>

#include "job/image_differences.h"

namespace vestra {

// Every difference between the file and the chip, a row each: the memory, the
// address, the file's value and the chip's, program words with the
// instructions they encode.
class DifferencesModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kMemoryColumn, kAddressColumn, kFileColumn, kChipColumn, kColumnCount };

  explicit DifferencesModel(QObject* parent = nullptr);

  // `differences` must live until the next call; null shows none.
  void SetContent(const ImageDifferences* differences);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  QString Text(int row, int column) const;

  const ImageDifferences* differences_ = nullptr;
};

}  // namespace vestra
