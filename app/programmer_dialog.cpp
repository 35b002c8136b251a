#include "app/programmer_dialog.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QSize>
#include <QSocketNotifier>

#include <cctype>
#include <cstdlib>

#include "app/about_dialog.h"
#include "app/adapter_menu.h"
#include "app/app_icon.h"
#include "app/file_name_edit.h"
#include "app/input_file_dialog.h"
#include "app/memory_window.h"
#include "app/message_box.h"
#include "base/failure_message.h"
#include "job/config_word.h"
#include "job/file_image.h"
#include "job/image_differences.h"
#include "job/programming_job.h"
#include "job/stop_signals.h"
#include "progress/control_id.h"
#include "progress/dialog_units.h"
#include "progress/static_text.h"
#include "progress/window_placement.h"
#include "resources/string_table.h"

namespace vestra {
namespace {

constexpr unsigned kAboutTextId = 101;
constexpr int kSystemCommandMask = 0xFFF0;
constexpr int kNoId = -1;

// Template 102 in dialog units: the client area, then the controls in
// template order, which is their creation order and so their tab order.
constexpr QSize kTemplateSize(300, 201);

enum class Kind { PushButton, DefaultPushButton, RadioButton, CheckBox, GroupBox, Edit, Text };

struct TemplateControl {
  int id;
  Kind kind;
  const char* text;
  const char* name;
  bool startsGroup;
  bool tabStop;
  QRect rect;
};

constexpr TemplateControl kControls[] = {
    {ProgrammerDialog::kExitId, Kind::PushButton, "EXIT", "exitButton", false, true,
     QRect(210, 170, 50, 14)},
    {ProgrammerDialog::kGoId, Kind::DefaultPushButton, "GO", "goButton", false, true,
     QRect(40, 170, 50, 14)},
    {ProgrammerDialog::kLpId, Kind::RadioButton, "LP", "lpButton", true, true,
     QRect(25, 75, 25, 10)},
    {ProgrammerDialog::kXtId, Kind::RadioButton, "XT", "xtButton", false, false,
     QRect(25, 86, 25, 10)},
    {ProgrammerDialog::kHsId, Kind::RadioButton, "HS", "hsButton", false, false,
     QRect(25, 97, 25, 10)},
    {ProgrammerDialog::kRcId, Kind::RadioButton, "RC", "rcButton", false, false,
     QRect(25, 108, 25, 10)},
    {kNoId, Kind::GroupBox, "Oscillator", "oscillatorFrame", false, false, QRect(15, 60, 75, 65)},
    {ProgrammerDialog::kWatchdogId, Kind::CheckBox, "Watchdog timer", "watchdogBox", false, true,
     QRect(114, 75, 66, 10)},
    {ProgrammerDialog::kPowerUpId, Kind::CheckBox, "Power-up timer", "powerUpBox", false, true,
     QRect(114, 92, 63, 10)},
    {ProgrammerDialog::kProtectionId, Kind::CheckBox, "Code protection", "protectionBox", false,
     true, QRect(114, 110, 66, 10)},
    {kNoId, Kind::GroupBox, "", "configurationFrame", false, false, QRect(110, 60, 74, 65)},
    {ProgrammerDialog::kInh8mId, Kind::RadioButton, "INH8M", "inh8mButton", true, true,
     QRect(210, 75, 39, 10)},
    {ProgrammerDialog::kInh16mId, Kind::RadioButton, "INH16M", "inh16mButton", false, false,
     QRect(210, 90, 43, 10)},
    {kNoId, Kind::GroupBox, "Input format", "formatFrame", false, false, QRect(200, 60, 80, 65)},
    {ProgrammerDialog::kFileNameId, Kind::Edit, "", "fileNameEdit", false, true,
     QRect(18, 25, 203, 14)},
    {ProgrammerDialog::kBrowseId, Kind::PushButton, "Browse...", "browseButton", false, true,
     QRect(227, 25, 50, 14)},
    {kNoId, Kind::Text, "Input File Name:", "fileNameLabel", true, false, QRect(20, 15, 55, 10)},
    {ProgrammerDialog::kProgrammingId, Kind::RadioButton, "PROGRAMMING", "programmingButton", true,
     true, QRect(20, 140, 71, 10)},
    {ProgrammerDialog::kVerifyId, Kind::RadioButton, "VERIFY", "verifyButton", false, false,
     QRect(130, 140, 41, 10)},
    {ProgrammerDialog::kEraseId, Kind::RadioButton, "ERASE", "eraseButton", false, false,
     QRect(220, 140, 40, 10)},
    {kNoId, Kind::GroupBox, "", "modeFrame", false, false, QRect(15, 132, 270, 21)},
    {kNoId, Kind::GroupBox, "Program memory", "fileFrame", false, false, QRect(10, 5, 275, 45)},
};

QWidget* CreateControl(const TemplateControl& control, QWidget& parent) {
  const QString text = QString::fromUtf8(control.text);
  switch (control.kind) {
    case Kind::PushButton:
    case Kind::DefaultPushButton: {
      auto* button = new QPushButton(text, &parent);
      button->setDefault(control.kind == Kind::DefaultPushButton);
      return button;
    }
    case Kind::RadioButton:
      return new QRadioButton(text, &parent);
    case Kind::CheckBox:
      return new QCheckBox(text, &parent);
    case Kind::GroupBox: {
      auto* frame = new QGroupBox(text, &parent);
      // A group box only frames the controls around it: it takes no clicks,
      // so right clicks on it reach the dialog.
      frame->setAttribute(Qt::WA_TransparentForMouseEvents);
      return frame;
    }
    case Kind::Edit:
      return new FileNameEdit(ProgrammerDialog::kFileNameLimit, &parent);
    case Kind::Text:
      return new StaticText(text, &parent);
  }
  return nullptr;
}

// Check box items of the data exchange. A value the box cannot show (only a
// hand-edited settings store holds one) becomes 0 first; 2, the third state
// of a three-state box, shows as checked and stays 2 until the next exchange
// from the controls.
void ExchangeCheck(bool fromControls, QCheckBox& box, std::int32_t& field) {
  if (fromControls) {
    field = box.isChecked() ? 1 : 0;
    return;
  }
  if (field < 0 || field > 2) {
    field = 0;
  }
  box.setChecked(field != 0);
}

// Radio group items: the field is the index of the checked button in template
// order, -1 when none is; any other value shows the whole group unchecked.
void ExchangeRadio(bool fromControls, QButtonGroup& group, std::int32_t& field) {
  const QList<QAbstractButton*> buttons = group.buttons();
  if (fromControls) {
    field = -1;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
      if (buttons[i]->isChecked()) {
        field = static_cast<std::int32_t>(i);
      }
    }
    return;
  }
  // An exclusive group refuses to uncheck its last checked button.
  group.setExclusive(false);
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    buttons[i]->setChecked(i == field);
  }
  group.setExclusive(true);
}

QString FromFileName(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string ToFileName(const QString& name) {
  return QFile::encodeName(name).toStdString();
}

}  // namespace

ProgrammerDialog::ProgrammerDialog(ProgrammerContext& programmerContext, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      context(programmerContext),
      appIcon(LoadAppIcon()),
      person(*this, programmerContext.stop) {
  setObjectName(QStringLiteral("ProgrammerDialog"));
  setWindowTitle(QStringLiteral("Vestra"));
  CreateControls();
  LayOutFromTemplate();

  systemMenu = new QMenu(this);
  systemMenu->setObjectName(QStringLiteral("systemMenu"));

  connect(goButton, &QPushButton::clicked, this, &ProgrammerDialog::RunJob);
  connect(exitButton, &QPushButton::clicked, this, &ProgrammerDialog::reject);
  connect(browseButton, &QPushButton::clicked, this, &ProgrammerDialog::Browse);

  if (context.stop != nullptr && context.stop->Descriptor() >= 0) {
    stopNotifier = new QSocketNotifier(context.stop->Descriptor(), QSocketNotifier::Read, this);
    connect(stopNotifier, &QSocketNotifier::activated, this, &ProgrammerDialog::OnStopSignal);
  }
}

ProgrammerDialog::~ProgrammerDialog() = default;

void ProgrammerDialog::CreateControls() {
  QButtonGroup* currentGroup = nullptr;
  for (const TemplateControl& control : kControls) {
    QWidget* widget = CreateControl(control, *this);
    widget->setObjectName(QString::fromLatin1(control.name));
    if (control.id != kNoId) {
      SetControlId(*widget, control.id);
    }
    if (control.startsGroup) {
      currentGroup = nullptr;
    }
    if (control.kind == Kind::RadioButton) {
      // Radio buttons of one template group exclude each other, and only them.
      if (currentGroup == nullptr) {
        currentGroup = new QButtonGroup(this);
        radioGroups.emplace_back(control.id, currentGroup);
      }
      currentGroup->addButton(static_cast<QRadioButton*>(widget));
    }
    if (widget->focusPolicy() != Qt::NoFocus) {
      widget->setFocusPolicy(control.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
    if (control.kind == Kind::GroupBox) {
      // Beneath the controls it frames, whatever the creation order.
      widget->lower();
    }
  }

  exitButton = static_cast<QPushButton*>(FindControl(*this, kExitId));
  goButton = static_cast<QPushButton*>(FindControl(*this, kGoId));
  browseButton = static_cast<QPushButton*>(FindControl(*this, kBrowseId));
  watchdogBox = static_cast<QCheckBox*>(FindControl(*this, kWatchdogId));
  powerUpBox = static_cast<QCheckBox*>(FindControl(*this, kPowerUpId));
  protectionBox = static_cast<QCheckBox*>(FindControl(*this, kProtectionId));
  fileNameEdit = static_cast<FileNameEdit*>(FindControl(*this, kFileNameId));

  for (const auto& [firstId, group] : radioGroups) {
    connect(group, &QButtonGroup::buttonToggled, this, &ProgrammerDialog::UpdateRadioTabStops);
  }
  UpdateRadioTabStops();
}

void ProgrammerDialog::LayOutFromTemplate() {
  const DialogUnits units(font());
  setFixedSize(units.ToPixels(kTemplateSize));
  const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (const TemplateControl& control : kControls) {
    const QString name = QString::fromLatin1(control.name);
    for (QWidget* child : children) {
      if (child->objectName() == name) {
        child->setGeometry(units.ToPixels(control.rect));
        if (control.kind == Kind::Text) {
          static_cast<StaticText*>(child)->KeepOnOneLine(width());
        }
      }
    }
  }
}

// Tab enters a radio group at its checked button, or at its first when none
// is checked; the arrow keys move among the group's buttons.
void ProgrammerDialog::UpdateRadioTabStops() {
  for (const auto& [firstId, group] : radioGroups) {
    const QList<QAbstractButton*> buttons = group->buttons();
    QAbstractButton* stop =
        group->checkedButton() != nullptr ? group->checkedButton() : buttons.first();
    for (QAbstractButton* button : buttons) {
      button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
  }
}

QButtonGroup& ProgrammerDialog::GroupStartingAt(int firstId) const {
  for (const auto& [id, group] : radioGroups) {
    if (id == firstId) {
      return *group;
    }
  }
  // The ids are those of the table above.
  std::abort();
}

std::string ProgrammerDialog::FileNameText() {
  // The dialog's own limit: a longer path put there by Browse is cut, and
  // the job opens what remains.
  return FirstCharacters(ToFileName(fileNameEdit->text()), vestra::kFileNameLimit);
}

bool ProgrammerDialog::DoDataExchange(bool fromControls) {
  ExchangeCheck(fromControls, *powerUpBox, fields.powerUpTimer);
  ExchangeCheck(fromControls, *watchdogBox, fields.watchdogTimer);
  ExchangeFileName(fromControls);
  if (fromControls && !FileNameWithinLimit()) {
    return false;
  }
  ExchangeCheck(fromControls, *protectionBox, fields.codeProtection);
  ExchangeRadio(fromControls, GroupStartingAt(kLpId), fields.oscillator);
  ExchangeRadio(fromControls, GroupStartingAt(kInh8mId), fields.formatChoice);
  ExchangeRadio(fromControls, GroupStartingAt(kProgrammingId), fields.mode);
  return true;
}

void ProgrammerDialog::ExchangeFileName(bool fromControls) {
  if (fromControls) {
    fields.fileName = ToFileName(fileNameEdit->text());
    return;
  }
  // Set only when it differs, so that an unchanged name keeps its cursor.
  const QString name = FromFileName(fields.fileName);
  if (fileNameEdit->text() != name) {
    fileNameEdit->SetTextFromProgram(name);
  }
}

bool ProgrammerDialog::FileNameWithinLimit() {
  if (CharacterCount(FromFileName(fields.fileName)) <= kFileNameLimit) {
    return true;
  }
  ShowMessageBox(this, QMessageBox::Warning,
                 QStringLiteral("Please enter no more than %1 characters.").arg(kFileNameLimit),
                 QMessageBox::Ok);
  fileNameEdit->setFocus(Qt::OtherFocusReason);
  fileNameEdit->selectAll();
  return false;
}

void ProgrammerDialog::setVisible(bool visible) {
  if (visible && !isVisible()) {
    InitialiseWindow();
  }
  QDialog::setVisible(visible);
}

void ProgrammerDialog::InitialiseWindow() {
  DoDataExchange(false);

  const QString aboutText = QString::fromUtf8(StringTableText(kAboutTextId));
  systemMenu->clear();
  if (!aboutText.isEmpty()) {
    QAction* about = systemMenu->addAction(aboutText);
    connect(about, &QAction::triggered, this, [this] { SystemCommand(kAboutCommand); });
  }
  AddExtensionEntries();

  setWindowIcon(appIcon);

  // Every run starts with PROGRAMMING, whatever the field held.
  fields.mode = kProgramming;
  DoDataExchange(false);

  exitButton->setFocus(Qt::OtherFocusReason);
  // Created first, so that the platform can tell the size of the frame.
  create();
  CentreDialog(*this, parentWidget(), parentWidget());
}

void ProgrammerDialog::accept() {
  if (DoDataExchange(true)) {
    done(kConfirmResult);
  }
}

void ProgrammerDialog::reject() {
  // While a job runs the dialog is disabled; the window manager's close box
  // still reaches it, and the job's own Cancel is the way to stop.
  if (jobRunning) {
    return;
  }
  done(kCancelResult);
}

void ProgrammerDialog::RunJob() {
  bool chipDiffers = false;
  RunGuarded([&](ProgrammingJob& job) {
    const JobOutcome outcome = job.Run();
    if (outcome == JobOutcome::Completed) {
      ShowFileConfigWord(job.Summary());
    }
    chipDiffers = outcome == JobOutcome::Failed && fields.mode == kVerify &&
                  IsDifferenceFailure(person.LastFailure());
  });
  // VERIFY names the first difference only; the open window shows them all.
  if (chipDiffers && endingSignal == 0 && memoryWindow != nullptr && memoryWindow->isVisible()) {
    memoryWindow->ShowDifferences();
  }
}

void ProgrammerDialog::RunGuarded(const std::function<void(ProgrammingJob&)>& run) {
  if (jobRunning) {
    return;
  }
  // Disabled while the progress windows are open, the dialog loses its focus
  // widget; the person's next Enter or Space belongs where it was.
  const QPointer<QWidget> focusBefore = focusWidget();
  jobRunning = true;
  ProgrammingJob job(*this, person, context.ports, context.clock, context.state, cancelFlag);
  run(job);
  jobRunning = false;

  const int signal = person.StopSignal();
  if (signal != 0 && !StopSignals::IsPause(signal)) {
    EndByStopSignal(signal);
    return;
  }
  if (signal != 0) {
    PauseProcess(signal);
  }
  ShowNotes(job.Summary());
  if (focusBefore != nullptr && focusBefore->isEnabled() && focusBefore->isVisible()) {
    activateWindow();
    focusBefore->setFocus(Qt::OtherFocusReason);
  }
}

void ProgrammerDialog::Browse() {
  const QString path = AskForInputFile(this);
  if (!path.isEmpty()) {
    // The control only: the field follows at the next exchange.
    fileNameEdit->SetTextFromProgram(path);
  }
}

void ProgrammerDialog::SystemCommand(int id) {
  if ((id & kSystemCommandMask) == kAboutCommand) {
    RunAboutBox();
  }
}

void ProgrammerDialog::RunAboutBox() {
  AboutDialog about(this);
  about.exec();
}

void ProgrammerDialog::ShowSystemMenu(const QPoint& globalPosition) {
  // The Menu key may arrive both as a key and as a context-menu event.
  if (systemMenu->isEmpty() || systemMenu->isVisible()) {
    return;
  }
  systemMenu->popup(globalPosition);
}

void ProgrammerDialog::AddExtensionEntries() {
  systemMenu->addSeparator();
  const auto addToggle = [this](const char* text, bool JobOptions::*option) {
    QAction* entry = systemMenu->addAction(QString::fromUtf8(text));
    entry->setCheckable(true);
    entry->setChecked(options.*option);
    connect(entry, &QAction::toggled, this, [this, option](bool on) { options.*option = on; });
  };
  addToggle(kWholeFileEntry, &JobOptions::wholeFile);
  addToggle(kUsedWordsEntry, &JobOptions::onlyUsedWords);

  systemMenu->addSeparator();
  auto* chips = new QActionGroup(systemMenu);
  chips->setExclusive(true);
  const bool detecting = options.chipChoice == ChipChoice::Detected;
  QAction* detect = systemMenu->addAction(QString::fromUtf8(kDetectChipEntry));
  detect->setCheckable(true);
  detect->setChecked(detecting);
  chips->addAction(detect);
  connect(detect, &QAction::triggered, this, [this] {
    JobOptions chosen = options;
    chosen.chip = &DefaultChip();
    chosen.chipChoice = ChipChoice::Detected;
    SetOptions(chosen);
  });
  for (const ChipDescription& chip : ChipTable()) {
    QAction* entry = systemMenu->addAction(QString::fromUtf8(chip.name));
    entry->setCheckable(true);
    entry->setChecked(!detecting && &chip == options.chip);
    chips->addAction(entry);
    connect(entry, &QAction::triggered, this, [this, &chip] {
      JobOptions chosen = options;
      chosen.chip = &chip;
      chosen.chipChoice = ChipChoice::Given;
      SetOptions(chosen);
    });
  }
  AddAdapterMenu(*systemMenu, context, *this);

  systemMenu->addSeparator();
  QAction* read = systemMenu->addAction(QString::fromUtf8(kReadChipEntry));
  connect(read, &QAction::triggered, this, &ProgrammerDialog::ReadChipToFile);
  QAction* memory = systemMenu->addAction(QString::fromUtf8(kShowMemoryEntry));
  connect(memory, &QAction::triggered, this, &ProgrammerDialog::ShowMemoryWindow);
}

void ProgrammerDialog::SetOptions(const JobOptions& chosen) {
  options = chosen;
  if (context.chipChosen) {
    context.chipChosen(*options.chip);
  }
}

std::string ProgrammerDialog::WholeFileRemedy() const {
  return std::string("The context-menu entry \"") + kWholeFileEntry + "\" programs it.";
}

void ProgrammerDialog::ReadChipToFile() {
  const QString path = AskForOutputFile(this);
  if (path.isEmpty()) {
    return;
  }
  RunGuarded([&](ProgrammingJob& job) { job.RunRead(path.toStdString()); });
}

void ProgrammerDialog::ShowMemoryWindow() {
  if (memoryWindow == nullptr) {
    // A child of the dialog, so that the dialog's modality leaves it usable.
    memoryWindow = new MemoryWindow(*this, context.store, this);
    memoryWindow->show();
    if (!FileNameText().empty()) {
      memoryWindow->ShowFile();
    }
  }
  memoryWindow->show();
  memoryWindow->raise();
  memoryWindow->activateWindow();
}

MemoryWindow* ProgrammerDialog::OpenMemoryWindow() const {
  return memoryWindow;
}

std::optional<ChipImage> ProgrammerDialog::LoadFileImage() {
  // As GO takes them: the controls into the fields, then the file's name
  // from its control.
  if (!DoDataExchange(true)) {
    return std::nullopt;
  }
  try {
    return ReadFileImage(FileNameText(), InputFormatFromFields(fields), *options.chip);
  } catch (const FailureMessage& failure) {
    person.ShowFailure(failure.Text(), failure.Detail());
  }
  return std::nullopt;
}

std::optional<ChipImage> ProgrammerDialog::ReadChipImage() {
  std::optional<ChipImage> read;
  RunGuarded([&](ProgrammingJob& job) {
    if (job.RunRead("") == JobOutcome::Completed) {
      read = job.LastRead();
    }
  });
  return read;
}

QString ProgrammerDialog::ShownFileName() const {
  return QString::fromStdString(fields.fileName);
}

InputFormat ProgrammerDialog::ShownFormat() const {
  return InputFormatFromFields(fields);
}

void ProgrammerDialog::ShowNotes(const JobSummary& summary) {
  std::vector<std::string> notes = summary.notes;
  if (!summary.detectedChip.empty()) {
    notes.insert(notes.begin(), "the chip detected: " + summary.detectedChip);
  }
  if (notes.empty()) {
    return;
  }
  std::string text;
  for (const std::string& note : notes) {
    text += (text.empty() ? "" : "\n") + note;
  }
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  ShowMessageBox(this, QMessageBox::Warning, QString::fromStdString(text), QMessageBox::Ok);
}

void ProgrammerDialog::ShowFileConfigWord(const JobSummary& summary) {
  if (!summary.fileConfigWord) {
    return;
  }
  // The boxes show the word that went onto the chip, which came from the file.
  const DialogFields shown = FieldsFromConfigWord(*summary.fileConfigWord, summary.configLayout);
  fields.oscillator = shown.oscillator;
  fields.watchdogTimer = shown.watchdogTimer;
  fields.powerUpTimer = shown.powerUpTimer;
  fields.codeProtection = shown.codeProtection;
  DoDataExchange(false);
}

void ProgrammerDialog::contextMenuEvent(QContextMenuEvent* event) {
  ShowSystemMenu(event->globalPos());
  event->accept();
}

void ProgrammerDialog::keyPressEvent(QKeyEvent* event) {
  const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
  const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
  if (menuKey || shiftF10) {
    const QWidget* anchor = focusWidget() != nullptr ? focusWidget() : this;
    ShowSystemMenu(anchor->mapToGlobal(anchor->rect().center()));
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ProgrammerDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    LayOutFromTemplate();
  }
  QDialog::changeEvent(event);
}

void ProgrammerDialog::OnStopSignal() {
  const int signal = person.StopSignal();
  if (signal == 0) {
    return;
  }
  // A running job takes the stop as a confirmed Cancel at its next cancel
  // check (a question open over it is closed so that the check comes), and
  // RunJob ends the dialog or pauses the process once the job has left the
  // lines idle.
  if (jobRunning) {
    CloseNestedModals();
    return;
  }
  if (StopSignals::IsPause(signal)) {
    // Between jobs the lines are idle already; boxes open now stay open.
    PauseProcess(signal);
    return;
  }
  CloseNestedModals();
  EndByStopSignal(signal);
}

void ProgrammerDialog::EndByStopSignal(int signal) {
  endingSignal = signal;
  done(kCancelResult);
}

void ProgrammerDialog::PauseProcess(int signal) {
  if (context.stop != nullptr) {
    context.stop->PauseProcess(signal);
  }
  person.PauseTaken();
}

void ProgrammerDialog::CloseNestedModals() {
  // A box or dialog opened over this one would keep its own loop, and so the
  // dialog's, running until someone answered it.
  for (QPointer<QWidget> modal = QApplication::activeModalWidget();
       modal != nullptr && modal != this; modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal.data())) {
      dialog->reject();
    } else {
      modal->close();
    }
    if (modal != nullptr && modal->isVisible()) {
      break;
    }
  }
}

}  // namespace vestra
