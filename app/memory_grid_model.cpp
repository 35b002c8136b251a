#include "app/memory_grid_model.h"

#include <QApplication>
#include <QPalette>

#include "app/difference_marking.h"
#include "base/hex_value.h"
#include "device/instruction_set.h"

namespace vestra {

namespace {

QString Hex(std::uint32_t value, int digits) {
  return QString::fromStdString(HexValue(value, digits));
}

// "2805 (goto 0x005)" for a program word, "48" for a byte.
QString ValueWithMeaning(Memory memory, std::uint32_t value) {
  QString text = Hex(value, CellDigits(memory)).mid(2);
  const std::string instruction = memory == Memory::Program ? Disassemble(value) : "";
  if (!instruction.empty()) {
    text += QStringLiteral(" (%1)").arg(QString::fromStdString(instruction));
  }
  return text;
}

}  // namespace

MemoryGridModel::MemoryGridModel(Memory memory, std::size_t columns, RowSummary summary,
                                 QObject* parent)
    : QAbstractTableModel(parent), memory_(memory), columns_(columns), summary_(summary) {}

void MemoryGridModel::SetContent(const ChipImage* shown, std::size_t first, std::size_t count,
                                 const ImageDifferences* differences) {
  beginResetModel();
  shown_ = shown;
  first_ = first;
  count_ = shown != nullptr ? count : 0;
  differences_ = differences;
  endResetModel();
}

QModelIndex MemoryGridModel::IndexOfCell(std::size_t cell) const {
  if (cell < first_ || cell >= first_ + count_) {
    return {};
  }
  const std::size_t offset = cell - first_;
  return index(static_cast<int>(offset / columns_), static_cast<int>(offset % columns_));
}

std::optional<std::size_t> MemoryGridModel::CellAt(const QModelIndex& index) const {
  if (!index.isValid() || static_cast<std::size_t>(index.column()) >= columns_) {
    return std::nullopt;
  }
  const std::size_t offset =
      static_cast<std::size_t>(index.row()) * columns_ + static_cast<std::size_t>(index.column());
  if (offset >= count_) {
    return std::nullopt;
  }
  return first_ + offset;
}

int MemoryGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>((count_ + columns_ - 1) / columns_);
}

int MemoryGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_) + (summary_ != RowSummary::None ? 1 : 0);
}

bool MemoryGridModel::Differs(std::size_t cell) const {
  return differences_ != nullptr && differences_->Differs(memory_, cell);
}

QString MemoryGridModel::CellText(std::size_t cell) const {
  const auto value = CellValue(*shown_, memory_, cell);
  // A cell the file does not set: dashes, as many as a value has digits.
  return value ? Hex(*value, CellDigits(memory_)).mid(2)
               : QString(CellDigits(memory_), QLatin1Char('-'));
}

QString MemoryGridModel::CellDescription(std::size_t cell) const {
  if (shown_ == nullptr || cell < first_ || cell >= first_ + count_) {
    return {};
  }
  const QString address = Hex(CellAddress(memory_, cell), 4);
  if (Differs(cell)) {
    for (const Difference& difference : differences_->List()) {
      if (difference.memory == memory_ && difference.index == cell) {
        return tr("%1: file %2, chip %3")
            .arg(address, ValueWithMeaning(memory_, difference.file),
                 ValueWithMeaning(memory_, difference.chip));
      }
    }
  }
  const auto value = CellValue(*shown_, memory_, cell);
  if (!value) {
    return tr("%1: not set").arg(address);
  }
  QString text = QStringLiteral("%1: %2").arg(address, ValueWithMeaning(memory_, *value));
  if (IsBlankCell(*shown_, memory_, cell)) {
    text += tr(", blank");
  }
  return text;
}

QString MemoryGridModel::RowSummaryText(int row) const {
  QString text;
  for (std::size_t column = 0; column < columns_; ++column) {
    const std::size_t offset = static_cast<std::size_t>(row) * columns_ + column;
    if (offset >= count_) {
      break;
    }
    const auto value = CellValue(*shown_, memory_, first_ + offset);
    if (summary_ == RowSummary::Characters) {
      text += QLatin1Char(ShownCharacter(value));
    } else if (!IsBlankCell(*shown_, memory_, first_ + offset)) {
      const std::string instruction = Disassemble(*value);
      text += (text.isEmpty() ? QString() : QStringLiteral("; ")) +
              (instruction.empty() ? QStringLiteral("?") : QString::fromStdString(instruction));
    }
  }
  return text;
}

QVariant MemoryGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || shown_ == nullptr) {
    return {};
  }
  if (static_cast<std::size_t>(index.column()) == columns_) {
    const QString summary = RowSummaryText(index.row());
    if (role == Qt::DisplayRole) {
      return summary;
    }
    if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) {
      return (summary_ == RowSummary::Characters ? tr("characters from %1: %2")
                                                 : tr("instructions from %1: %2"))
          .arg(headerData(index.row(), Qt::Vertical).toString(),
               summary.isEmpty() ? tr("none") : summary);
    }
    return {};
  }
  const auto cell = CellAt(index);
  if (!cell) {
    return {};
  }
  const QPalette palette = QApplication::palette();
  switch (role) {
    case Qt::DisplayRole:
      return CellText(*cell);
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
      return CellDescription(*cell);
    case Qt::AccessibleDescriptionRole:
      return Differs(*cell)                         ? tr("differs from the file")
             : IsBlankCell(*shown_, memory_, *cell) ? tr("blank")
                                                    : tr("used");
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignCenter);
    case Qt::ForegroundRole:
      if (Differs(*cell)) {
        return palette.color(QPalette::Text);
      }
      if (IsBlankCell(*shown_, memory_, *cell)) {
        return palette.color(QPalette::PlaceholderText);
      }
      return {};
    case Qt::BackgroundRole:
      if (Differs(*cell)) {
        return DifferenceBackground(palette);
      }
      return {};
    case Qt::FontRole:
      if (Differs(*cell)) {
        return DifferenceFont();
      }
      return {};
    default:
      return {};
  }
}

QVariant MemoryGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
    return {};
  }
  if (orientation == Qt::Vertical) {
    const std::size_t cell = first_ + static_cast<std::size_t>(section) * columns_;
    return Hex(CellAddress(memory_, cell), memory_ == Memory::Eeprom ? 2 : 4);
  }
  if (static_cast<std::size_t>(section) == columns_) {
    return summary_ == RowSummary::Characters ? tr("Characters") : tr("Instructions");
  }
  return QStringLiteral("+%1").arg(section);
}

Qt::ItemFlags MemoryGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace vestra
