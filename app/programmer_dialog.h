#pragma once

#include <QDialog>
#include <QIcon>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/gui_operator.h"
#include "app/memory_sources.h"
#include "app/programmer_context.h"
#include "job/dialog_fields.h"
#include "job/input_file.h"
#include "job/job_controls.h"
#include "job/job_summary.h"

class QButtonGroup;
class QCheckBox;
class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QPushButton;
class QSocketNotifier;

namespace vestra {

class FileNameEdit;
class MemoryWindow;
class ProgrammingJob;

// The application's main window, built from dialog template 102: the input
// file, the oscillator, the three configuration boxes, the file layout, the
// operation, and GO, which runs the programming job inside its click.
//
// The settings live twice: in the controls, and in the fields (Fields()),
// which change only through DoDataExchange. Start-up sets the fields before
// exec() and saves them when exec() returns 2 (EXIT, Esc, the close box),
// which ends the dialog without an exchange: control changes made after the
// last GO are not kept.
//
// The window-menu entry "&About Vestra..." is in the dialog's context menu
// (right click, Shift+F10, the Menu key), since the window manager owns the
// title-bar menu. The same menu chooses the chip in the socket, so that the
// template itself stays as it is.
class ProgrammerDialog final : public QDialog, public JobControls, public MemorySources {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 102;
  static constexpr int kConfirmResult = 1;
  static constexpr int kCancelResult = 2;
  // System command of the About entry; 16 to 31 all open the About box.
  static constexpr int kAboutCommand = 16;
  // The job opens no more of the name than this; the dialog takes no more.
  static constexpr int kFileNameLimit = static_cast<int>(vestra::kFileNameLimit);

  // Control ids of template 102.
  static constexpr int kExitId = 2;
  static constexpr int kGoId = 1001;
  static constexpr int kLpId = 1002;
  static constexpr int kXtId = 1003;
  static constexpr int kHsId = 1004;
  static constexpr int kRcId = 1005;
  static constexpr int kWatchdogId = 1006;
  static constexpr int kPowerUpId = 1007;
  static constexpr int kProtectionId = 1008;
  static constexpr int kProgrammingId = 1009;
  static constexpr int kVerifyId = 1010;
  static constexpr int kInh8mId = 1011;
  static constexpr int kInh16mId = 1012;
  static constexpr int kEraseId = 1013;
  static constexpr int kFileNameId = 1019;
  static constexpr int kBrowseId = 1020;

  // Context-menu entries beside the About entry.
  static constexpr const char* kWholeFileEntry =
      "Use configuration, IDs and EEPROM data from the file";
  static constexpr const char* kUsedWordsEntry = "Write only the words the file uses";
  static constexpr const char* kReadChipEntry = "Read chip to file...";
  static constexpr const char* kDetectChipEntry = "Detect from the chip";
  static constexpr const char* kShowMemoryEntry = "Show memory...";

  explicit ProgrammerDialog(ProgrammerContext& context, QWidget* parent = nullptr);
  ~ProgrammerDialog() override;

  // What the job reads.
  std::string FileNameText() override;
  bool ExchangeFromControls() override { return DoDataExchange(true); }
  const DialogFields& Fields() const override { return fields; }
  DialogFields& Fields() { return fields; }
  // The chip and the extensions, chosen in the context menu; start-up sets
  // them from the stored settings and stores them again on the way out.
  JobOptions Options() const override { return options; }
  std::string WholeFileRemedy() const override;
  // Also tells the context which chip is chosen.
  void SetOptions(const JobOptions& chosen);

  // What the memory window reads; see MemorySources.
  std::optional<ChipImage> LoadFileImage() override;
  std::optional<ChipImage> ReadChipImage() override;
  const ChipDescription& ShownChip() const override { return *options.chip; }
  QString ShownFileName() const override;
  InputFormat ShownFormat() const override;
  // The memory window while it is open, else null.
  MemoryWindow* OpenMemoryWindow() const;

  // Copies the fields to the controls, or the controls to the fields. From
  // the controls it stops at a file name longer than kFileNameLimit (after
  // telling the person) and returns false; the items after it keep their
  // field values.
  bool DoDataExchange(bool fromControls);

  // A window-menu command; 16 to 31 open the About box.
  void SystemCommand(int id);
  bool JobRunning() const { return jobRunning; }
  // The stop signal that ended the dialog, 0 when the person did.
  int EndingSignal() const { return endingSignal; }
  const QIcon& AppIcon() const { return appIcon; }
  QMenu& SystemMenu() { return *systemMenu; }

  // Initialises the window when it is about to be shown.
  void setVisible(bool visible) override;
  // The confirm command: exchange, then end with 1 if it succeeded.
  void accept() override;
  // EXIT, Esc, the close box: end with 2, no exchange. Refused while a job runs.
  void reject() override;

  // The job's cancel flag (set to 1 when the person confirms a Cancel).
  std::int32_t cancelFlag = 0;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CreateControls();
  void LayOutFromTemplate();
  void InitialiseWindow();
  void UpdateRadioTabStops();
  QButtonGroup& GroupStartingAt(int firstId) const;
  void ExchangeFileName(bool fromControls);
  bool FileNameWithinLimit();
  void RunJob();
  void Browse();
  void ShowSystemMenu(const QPoint& globalPosition);
  void AddExtensionEntries();
  // Runs `run` on a job as GO does: one at a time, stop signals taken, the
  // notes shown and the focus given back afterwards.
  void RunGuarded(const std::function<void(ProgrammingJob&)>& run);
  void ReadChipToFile();
  // Opens the memory window, or brings the open one to the front.
  void ShowMemoryWindow();
  void ShowNotes(const JobSummary& summary);
  void ShowFileConfigWord(const JobSummary& summary);
  void RunAboutBox();
  void OnStopSignal();
  void EndByStopSignal(int signal);
  void PauseProcess(int signal);
  void CloseNestedModals();

  ProgrammerContext& context;
  DialogFields fields;
  JobOptions options;
  QIcon appIcon;
  GuiOperator person;
  bool jobRunning = false;
  int endingSignal = 0;

  QPushButton* exitButton = nullptr;
  QPushButton* goButton = nullptr;
  QPushButton* browseButton = nullptr;
  QCheckBox* watchdogBox = nullptr;
  QCheckBox* powerUpBox = nullptr;
  QCheckBox* protectionBox = nullptr;
  FileNameEdit* fileNameEdit = nullptr;
  // The radio groups in template order, each with the id of its first button.
  std::vector<std::pair<int, QButtonGroup*>> radioGroups;
  QMenu* systemMenu = nullptr;
  QSocketNotifier* stopNotifier = nullptr;
  QPointer<MemoryWindow> memoryWindow;
};

}  // namespace vestra
