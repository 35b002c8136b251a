#include "app/differences_model.h"

#include "base/hex_value.h"
#include "device/instruction_set.h"

namespace vestra {

namespace {

QString Value(Memory memory, std::uint32_t value) {
  QString text = QString::fromStdString(HexValue(value, CellDigits(memory)));
  const std::string instruction = memory == Memory::Program ? Disassemble(value) : "";
  if (!instruction.empty()) {
    text += QStringLiteral("  %1").arg(QString::fromStdString(instruction));
  }
  return text;
}

}  // namespace

DifferencesModel::DifferencesModel(QObject* parent) : QAbstractTableModel(parent) {}

void DifferencesModel::SetContent(const ImageDifferences* differences) {
  beginResetModel();
  differences_ = differences;
  endResetModel();
}

int DifferencesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || differences_ == nullptr
             ? 0
             : static_cast<int>(differences_->List().size());
}

int DifferencesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QString DifferencesModel::Text(int row, int column) const {
  const Difference& difference = differences_->List()[static_cast<std::size_t>(row)];
  switch (column) {
    case kMemoryColumn:
      return QString::fromUtf8(MemoryName(difference.memory));
    case kAddressColumn:
      return QString::fromStdString(HexValue(CellAddress(difference.memory, difference.index)));
    case kFileColumn:
      return Value(difference.memory, difference.file);
    case kChipColumn:
      return Value(difference.memory, difference.chip);
    default:
      return {};
  }
}

QVariant DifferencesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      return Text(index.row(), index.column());
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
      return tr("%1 %2: file %3, chip %4")
          .arg(Text(index.row(), kMemoryColumn), Text(index.row(), kAddressColumn),
               Text(index.row(), kFileColumn), Text(index.row(), kChipColumn));
    default:
      return {};
  }
}

QVariant DifferencesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal ||
      (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
    return {};
  }
  switch (section) {
    case kMemoryColumn:
      return tr("Memory");
    case kAddressColumn:
      return tr("Address");
    case kFileColumn:
      return tr("File");
    case kChipColumn:
      return tr("Chip");
    default:
      return {};
  }
}

}  // namespace vestra
