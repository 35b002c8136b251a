#include "app/memory_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "app/config_word_model.h"
#include "app/differences_model.h"
#include "app/input_file_dialog.h"
#include "app/memory_grid_model.h"
#include "app/memory_sources.h"
#include "app/message_box.h"
#include "app/settings_store.h"
#include "base/failure_message.h"
#include "base/hex_value.h"
#include "job/file_image.h"

namespace vestra {

namespace {

constexpr std::size_t kWordsPerRow = 8;
constexpr std::size_t kBytesPerRow = 8;
constexpr int kProgramTab = 0;
constexpr int kConfigurationTab = 1;
constexpr int kEepromTab = 2;
// A first size that shows a row of eight words with its header and a useful
// number of rows; afterwards the person's own size is kept.
constexpr QSize kFirstSize(640, 560);

QString PlacementValue() {
  return QStringLiteral("MemoryWindow");
}

// Makes a small grid exactly as tall as its rows, so that the grids of the
// configuration tab stand one under the other without empty space.
void FitHeightToRows(QTableView& view) {
  int height = view.horizontalHeader()->sizeHint().height() + 2 * view.frameWidth();
  for (int row = 0; row < view.model()->rowCount(); ++row) {
    height += view.verticalHeader()->sectionSizeHint(row);
  }
  view.setFixedHeight(height);
}

}  // namespace

MemoryWindow::MemoryWindow(MemorySources& sources, const SettingsStore* store, QWidget* parent)
    : QWidget(parent, Qt::Window), sources_(sources), store_(store) {
  setObjectName(QStringLiteral("MemoryWindow"));
  setWindowTitle(tr("Memory"));
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  RestorePlacement();
}

MemoryWindow::~MemoryWindow() {
  // Also when the dialog ends with the window open.
  StorePlacement();
}

template <typename Read>
auto MemoryWindow::WhileReading(Read read) {
  reading_ = true;
  auto result = read();
  reading_ = false;
  return result;
}

QTableView* MemoryWindow::NewGrid(const QString& name, const QString& accessibleName,
                                  QAbstractItemModel* model) {
  auto* view = new QTableView(this);
  view->setObjectName(name);
  view->setAccessibleName(accessibleName);
  view->setModel(model);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Tab leaves the grid for the next control; the arrows move between cells.
  view->setTabKeyNavigation(false);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setWordWrap(false);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  view->installEventFilter(this);
  if (view->selectionModel() != nullptr) {
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateDetail(); });
  }
  return view;
}

void MemoryWindow::BuildControls() {
  using Summary = MemoryGridModel::RowSummary;
  programModel_ = new MemoryGridModel(Memory::Program, kWordsPerRow, Summary::Instructions, this);
  idModel_ = new MemoryGridModel(Memory::IdLocations, kIdLocationCount, Summary::None, this);
  calibrationModel_ =
      new MemoryGridModel(Memory::Program, kWordsPerRow, Summary::Instructions, this);
  eepromModel_ = new MemoryGridModel(Memory::Eeprom, kBytesPerRow, Summary::Characters, this);
  configModel_ = new ConfigWordModel(this);
  differencesModel_ = new DifferencesModel(this);

  auto* layout = new QVBoxLayout(this);

  auto* sourceRow = new QHBoxLayout;
  const auto addButton = [this](QBoxLayout* row, const QString& text, const char* name,
                                void (MemoryWindow::*action)()) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromUtf8(name));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, action);
    row->addWidget(button);
    return button;
  };
  addButton(sourceRow, tr("Show &file"), "showFileButton", &MemoryWindow::ShowFile);
  addButton(sourceRow, tr("Read &chip"), "readChipButton", &MemoryWindow::ShowChip);
  addButton(sourceRow, tr("Co&mpare file and chip"), "compareButton",
            &MemoryWindow::ShowDifferences);
  sourceLabel_ = new QLabel(this);
  sourceLabel_->setObjectName(QStringLiteral("sourceLabel"));
  sourceLabel_->setAccessibleName(tr("Shown"));
  sourceRow->addWidget(sourceLabel_, 1);
  layout->addLayout(sourceRow);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("memoryTabs"));
  programView_ = NewGrid(QStringLiteral("programView"), tr("Program memory"), programModel_);
  // The instructions take the room left beside the words, cut short where
  // the window is narrow (the tooltip has them whole).
  programView_->horizontalHeader()->setSectionResizeMode(static_cast<int>(kWordsPerRow),
                                                         QHeaderView::Stretch);
  tabs_->addTab(programView_, tr("&Program memory"));

  auto* configPage = new QWidget(this);
  auto* configLayout = new QVBoxLayout(configPage);
  const auto addLabelled = [&](QLabel*& label, const QString& text, QTableView* view) {
    label = new QLabel(text, configPage);
    label->setBuddy(view);
    configLayout->addWidget(label);
    configLayout->addWidget(view);
  };
  QLabel* idLabel = nullptr;
  idView_ = NewGrid(QStringLiteral("idView"), tr("ID locations"), idModel_);
  addLabelled(idLabel, tr("I&D locations"), idView_);
  configView_ = NewGrid(QStringLiteral("configView"), tr("Configuration word"), configModel_);
  configView_->setFont(font());
  configView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  configView_->horizontalHeader()->setStretchLastSection(true);
  addLabelled(configLabel_, tr("C&onfiguration word"), configView_);
  calibrationView_ =
      NewGrid(QStringLiteral("calibrationView"), tr("Calibration words"), calibrationModel_);
  addLabelled(calibrationLabel_, tr("Ca&libration words"), calibrationView_);
  configLayout->addStretch(1);
  tabs_->addTab(configPage, tr("&IDs and configuration"));

  eepromView_ = NewGrid(QStringLiteral("eepromView"), tr("Data EEPROM"), eepromModel_);
  tabs_->addTab(eepromView_, tr("Data &EEPROM"));
  layout->addWidget(tabs_, 3);

  detailLabel_ = new QLabel(this);
  detailLabel_->setObjectName(QStringLiteral("detailLabel"));
  detailLabel_->setAccessibleName(tr("Current cell"));
  detailLabel_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  detailLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(detailLabel_);

  differencesPanel_ = new QWidget(this);
  differencesPanel_->setObjectName(QStringLiteral("differencesPanel"));
  auto* panelLayout = new QVBoxLayout(differencesPanel_);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  auto* stepRow = new QHBoxLayout;
  countsLabel_ = new QLabel(differencesPanel_);
  countsLabel_->setObjectName(QStringLiteral("countsLabel"));
  countsLabel_->setAccessibleName(tr("Differences per memory"));
  stepRow->addWidget(countsLabel_, 1);
  addButton(stepRow, tr("P&revious difference"), "previousDifferenceButton",
            &MemoryWindow::PreviousDifference)
      ->setToolTip(tr("Shift+F3"));
  addButton(stepRow, tr("&Next difference"), "nextDifferenceButton", &MemoryWindow::NextDifference)
      ->setToolTip(tr("F3"));
  panelLayout->addLayout(stepRow);
  differencesView_ =
      NewGrid(QStringLiteral("differencesView"), tr("Differences"), differencesModel_);
  differencesView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  differencesView_->setSelectionMode(QAbstractItemView::SingleSelection);
  differencesView_->horizontalHeader()->setSectionResizeMode(DifferencesModel::kFileColumn,
                                                             QHeaderView::Stretch);
  differencesView_->horizontalHeader()->setSectionResizeMode(DifferencesModel::kChipColumn,
                                                             QHeaderView::Stretch);
  connect(differencesView_, &QTableView::activated, this, [this](const QModelIndex& index) {
    GoToDifference(static_cast<std::size_t>(index.row()));
  });
  panelLayout->addWidget(differencesView_);
  differencesPanel_->hide();
  layout->addWidget(differencesPanel_, 1);

  auto* bottomRow = new QHBoxLayout;
  saveButton_ = addButton(bottomRow, tr("&Save as..."), "saveButton", &MemoryWindow::SaveAs);
  addButton(bottomRow, tr("Cop&y"), "copyButton", &MemoryWindow::CopySelection)
      ->setToolTip(tr("Ctrl+C"));
  bottomRow->addStretch(1);
  auto* closeButton = new QPushButton(tr("Close"), this);
  closeButton->setObjectName(QStringLiteral("closeButton"));
  closeButton->setAutoDefault(false);
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  bottomRow->addWidget(closeButton);
  layout->addLayout(bottomRow);

  ShowImage(nullptr, nullptr, Source::Nothing);
}

void MemoryWindow::ShowFile() {
  if (auto image = WhileReading([this] { return sources_.LoadFileImage(); })) {
    file_ = std::move(image);
    ShowImage(&*file_, nullptr, Source::File);
  }
}

void MemoryWindow::ShowChip() {
  if (auto image = WhileReading([this] { return sources_.ReadChipImage(); })) {
    chip_ = std::move(image);
    ShowImage(&*chip_, nullptr, Source::Chip);
  }
}

void MemoryWindow::ShowDifferences() {
  auto file = WhileReading([this] { return sources_.LoadFileImage(); });
  if (!file) {
    return;
  }
  auto chip = WhileReading([this] { return sources_.ReadChipImage(); });
  if (!chip) {
    return;
  }
  // Only now: the grids draw from these, and a comparison that did not come
  // about must leave them showing what they showed.
  file_ = std::move(file);
  chip_ = std::move(chip);
  ShowImage(&*chip_, &*file_, Source::Differences);
  if (!differences_.Empty()) {
    GoToDifference(0);
  }
}

void MemoryWindow::ShowImage(const ChipImage* image, const ChipImage* file, Source source) {
  source_ = source;
  const ChipDescription& chip = sources_.ShownChip();
  differences_ =
      file != nullptr && image != nullptr ? CompareImages(*file, *image, chip) : ImageDifferences();
  const ImageDifferences* marked = file != nullptr ? &differences_ : nullptr;

  const std::size_t words = CellCount(Memory::Program, chip);
  programModel_->SetContent(image, 0, words, marked);
  idModel_->SetContent(image, 0, kIdLocationCount, marked);
  eepromModel_->SetContent(image, 0, CellCount(Memory::Eeprom, chip), marked);
  const std::size_t calibration = std::min(chip.calibrationWords, words);
  calibrationModel_->SetContent(image, words - calibration, calibration, marked);
  calibrationLabel_->setVisible(calibration > 0);
  calibrationView_->setVisible(calibration > 0);

  const std::optional<std::uint32_t> config =
      image != nullptr ? image->config : std::optional<std::uint32_t>();
  configModel_->SetContent(config, chip.config,
                           file != nullptr ? file->config : std::optional<std::uint32_t>());
  FitHeightToRows(*idView_);
  FitHeightToRows(*configView_);
  FitHeightToRows(*calibrationView_);
  configLabel_->setText(
      config ? tr("C&onfiguration word %1").arg(QString::fromStdString(HexValue(*config)))
             : tr("C&onfiguration word: not set"));
  differencesModel_->SetContent(file != nullptr ? &differences_ : nullptr);
  differencesPanel_->setVisible(source == Source::Differences);
  saveButton_->setEnabled(image != nullptr);

  const QString chipName = QString::fromUtf8(chip.name);
  switch (source) {
    case Source::Nothing:
      sourceLabel_->setText(tr("Nothing shown yet"));
      break;
    case Source::File:
      sourceLabel_->setText(tr("File %1 as a %2").arg(sources_.ShownFileName(), chipName));
      break;
    case Source::Chip:
      sourceLabel_->setText(tr("The %1 in the socket").arg(chipName));
      break;
    case Source::Differences:
      sourceLabel_->setText(
          tr("The %1 in the socket against %2").arg(chipName, sources_.ShownFileName()));
      break;
  }
  UpdateCounts();
  UpdateDetail();
}

void MemoryWindow::UpdateCounts() {
  if (source_ != Source::Differences) {
    countsLabel_->clear();
    return;
  }
  QStringList counts;
  for (const Memory memory : kMemories) {
    counts << QStringLiteral("%1 %2")
                  .arg(QString::fromUtf8(MemoryName(memory)))
                  .arg(differences_.Count(memory));
  }
  countsLabel_->setText(differences_.Empty()
                            ? tr("No differences: the chip holds what the file sets")
                            : tr("Differences: %1").arg(counts.join(QStringLiteral(", "))));
}

QTableView* MemoryWindow::GridOf(Memory memory) const {
  switch (memory) {
    case Memory::Program:
      return programView_;
    case Memory::IdLocations:
      return idView_;
    case Memory::Config:
      return configView_;
    case Memory::Eeprom:
      return eepromView_;
  }
  return programView_;
}

std::optional<std::pair<Memory, std::size_t>> MemoryWindow::CurrentCell() const {
  if (differencesView_->hasFocus() && differencesView_->currentIndex().isValid()) {
    const Difference& at =
        differences_.List()[static_cast<std::size_t>(differencesView_->currentIndex().row())];
    return std::pair{at.memory, at.index};
  }
  const int tab = tabs_->currentIndex();
  const auto cellOf = [](MemoryGridModel* model,
                         QTableView* view) -> std::optional<std::pair<Memory, std::size_t>> {
    if (const auto cell = model->CellAt(view->currentIndex())) {
      return std::pair{model->ShownMemory(), *cell};
    }
    return std::nullopt;
  };
  if (tab == kProgramTab) {
    return cellOf(programModel_, programView_);
  }
  if (tab == kEepromTab) {
    return cellOf(eepromModel_, eepromView_);
  }
  if (configView_->hasFocus() && configView_->currentIndex().isValid()) {
    return std::pair{Memory::Config, std::size_t{0}};
  }
  if (calibrationView_->hasFocus()) {
    return cellOf(calibrationModel_, calibrationView_);
  }
  return cellOf(idModel_, idView_);
}

void MemoryWindow::NextDifference() {
  const auto current = CurrentCell();
  if (!current) {
    GoToDifference(differences_.Empty() ? std::nullopt : std::optional<std::size_t>(0));
    return;
  }
  GoToDifference(differences_.Next(current->first, current->second));
}

void MemoryWindow::PreviousDifference() {
  const auto current = CurrentCell();
  if (!current) {
    GoToDifference(differences_.Empty()
                       ? std::nullopt
                       : std::optional<std::size_t>(differences_.List().size() - 1));
    return;
  }
  GoToDifference(differences_.Previous(current->first, current->second));
}

void MemoryWindow::GoToDifference(std::optional<std::size_t> position) {
  if (!position || *position >= differences_.List().size()) {
    QApplication::beep();
    return;
  }
  const Difference& at = differences_.List()[*position];
  QTableView* view = GridOf(at.memory);
  QModelIndex index;
  switch (at.memory) {
    case Memory::Program:
      index = programModel_->IndexOfCell(at.index);
      break;
    case Memory::IdLocations:
      index = idModel_->IndexOfCell(at.index);
      break;
    case Memory::Config:
      index = configModel_->index(0, ConfigWordModel::kValueColumn);
      break;
    case Memory::Eeprom:
      index = eepromModel_->IndexOfCell(at.index);
      break;
  }
  tabs_->setCurrentIndex(at.memory == Memory::Program  ? kProgramTab
                         : at.memory == Memory::Eeprom ? kEepromTab
                                                       : kConfigurationTab);
  view->setCurrentIndex(index);
  view->scrollTo(index, QAbstractItemView::PositionAtCenter);
  view->setFocus(Qt::OtherFocusReason);
  const QSignalBlocker quiet(differencesView_->selectionModel());
  differencesView_->setCurrentIndex(differencesModel_->index(static_cast<int>(*position), 0));
  UpdateDetail();
}

void MemoryWindow::UpdateDetail() {
  const auto current = CurrentCell();
  if (!current || current->first == Memory::Config) {
    detailLabel_->clear();
    return;
  }
  MemoryGridModel* model = current->first == Memory::Program  ? programModel_
                           : current->first == Memory::Eeprom ? eepromModel_
                                                              : idModel_;
  detailLabel_->setText(model->CellDescription(current->second));
}

void MemoryWindow::SaveAs() {
  const ChipImage* shown = source_ == Source::File ? (file_ ? &*file_ : nullptr)
                           : chip_                 ? &*chip_
                                                   : nullptr;
  if (shown == nullptr || source_ == Source::Nothing) {
    return;
  }
  const auto target = AskForSaveTarget(this, sources_.ShownFormat());
  if (!target) {
    return;
  }
  try {
    SaveImage(*shown, QFile::encodeName(target->path).toStdString(), target->layout,
              sources_.ShownChip(),
              source_ == Source::File ? ImageOrigin::File : ImageOrigin::Chip);
  } catch (const FailureMessage& failure) {
    ShowMessageBox(this, QMessageBox::NoIcon, QString::fromStdString(failure.Text()),
                   QMessageBox::Ok, QString::fromStdString(failure.Detail()));
  }
}

void MemoryWindow::CopySelection() {
  // The Copy button takes the focus when clicked: copy from the grid before it.
  CopyFrom(lastGrid_ != nullptr ? *lastGrid_ : *programView_);
}

void MemoryWindow::CopyFrom(QTableView& view) {
  QModelIndexList selected = view.selectionModel()->selectedIndexes();
  if (selected.isEmpty() && view.currentIndex().isValid()) {
    selected << view.currentIndex();
  }
  std::sort(selected.begin(), selected.end());
  std::map<int, QStringList> rows;
  for (const QModelIndex& index : selected) {
    rows[index.row()] << index.data(Qt::DisplayRole).toString();
  }
  QStringList lines;
  for (const auto& [row, cells] : rows) {
    const QString header = view.model()->headerData(row, Qt::Vertical).toString();
    lines << (header.isEmpty() ? cells.join(QLatin1Char(' '))
                               : header + QStringLiteral(": ") + cells.join(QLatin1Char(' ')));
  }
  QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

bool MemoryWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (auto* grid = qobject_cast<QTableView*>(watched)) {
      lastGrid_ = grid;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F3) {
      if ((key->modifiers() & Qt::ShiftModifier) != 0) {
        PreviousDifference();
      } else {
        NextDifference();
      }
      return true;
    }
    if (key->matches(QKeySequence::Copy)) {
      if (auto* grid = qobject_cast<QTableView*>(watched)) {
        CopyFrom(*grid);
      } else {
        CopySelection();
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MemoryWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  if (eventFilter(this, event)) {
    return;
  }
  QWidget::keyPressEvent(event);
}

void MemoryWindow::closeEvent(QCloseEvent* event) {
  // The window manager's close box still reaches a window disabled for a
  // read; the read's own Cancel is the way to stop it.
  if (reading_) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void MemoryWindow::RestorePlacement() {
  resize(kFirstSize);
  if (store_ == nullptr) {
    return;
  }
  const QString stored = store_->ReadText(PlacementValue(), QString());
  if (!stored.isEmpty()) {
    restoreGeometry(QByteArray::fromBase64(stored.toLatin1()));
  }
}

void MemoryWindow::StorePlacement() const {
  if (store_ != nullptr) {
    // A failed write only costs the person the size next time; nothing to tell.
    store_->WriteText(PlacementValue(), QString::fromLatin1(saveGeometry().toBase64()));
  }
}

}  // namespace vestra
