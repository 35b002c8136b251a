#include "app/config_word_model.h"

#include <QApplication>
#include <QPalette>

#include "app/difference_marking.h"

namespace vestra {

ConfigWordModel::ConfigWordModel(QObject* parent) : QAbstractTableModel(parent) {}

void ConfigWordModel::SetContent(std::optional<std::uint32_t> word, const ConfigLayout& layout,
                                 std::optional<std::uint32_t> fileWord) {
  beginResetModel();
  fields_.clear();
  differs_.clear();
  if (word) {
    fields_ = DecodeConfigWord(*word, layout);
    for (const ConfigField& field : layout.fields) {
      differs_.push_back(fileWord && ((*fileWord ^ *word) & field.mask & layout.implementedBits));
    }
  }
  endResetModel();
}

int ConfigWordModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

int ConfigWordModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QString ConfigWordModel::Text(int row, int column) const {
  const ConfigFieldValue& field = fields_[static_cast<std::size_t>(row)];
  switch (column) {
    case kBitsColumn:
      return field.highBit == field.lowBit
                 ? QString::number(field.lowBit)
                 : QStringLiteral("%1-%2").arg(field.highBit).arg(field.lowBit);
    case kNameColumn:
      return QString::fromUtf8(field.name);
    case kValueColumn:
      return QString::fromStdString(field.bits);
    case kMeaningColumn:
      return QString::fromStdString(field.meaning);
    default:
      return {};
  }
}

QVariant ConfigWordModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  const bool differs = differs_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return Text(index.row(), index.column());
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
      return tr("%1 (bits %2) = %3: %4")
          .arg(Text(index.row(), kNameColumn), Text(index.row(), kBitsColumn),
               Text(index.row(), kValueColumn), Text(index.row(), kMeaningColumn));
    case Qt::AccessibleDescriptionRole:
      return differs ? tr("differs from the file") : QString();
    case Qt::BackgroundRole:
      if (differs) {
        return DifferenceBackground(QApplication::palette());
      }
      return {};
    case Qt::FontRole:
      if (differs) {
        return DifferenceFont();
      }
      return {};
    default:
      return {};
  }
}

QVariant ConfigWordModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal ||
      (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
    return {};
  }
  switch (section) {
    case kBitsColumn:
      return tr("Bits");
    case kNameColumn:
      return tr("Name");
    case kValueColumn:
      return tr("Value");
    case kMeaningColumn:
      return tr("Meaning");
    default:
      return {};
  }
}

}  // namespace vestra
