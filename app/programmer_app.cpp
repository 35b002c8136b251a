#include "app/programmer_app.h"

#include <QApplication>
#include <QPointer>
#include <optional>

#include "adapter/adapters_file.h"
#include "adapter/libftdi_device.h"
#include "app/application_name.h"
#include "app/command_line.h"
#include "app/message_box.h"
#include "app/programmer_context.h"
#include "app/programmer_dialog.h"
#include "app/settings_store.h"
#include "app/stored_settings.h"
#include "base/failure_message.h"
#include "device/clock.h"
#include "job/programmer_state.h"
#include "sim/port_choice.h"

namespace vestra {

int ProgrammerApp::Run(const std::vector<std::string>& arguments) {
  const QString name = QString::fromStdString(
      ApplicationName(QCoreApplication::applicationFilePath().toStdString()));
  // Also the caption of every message box the application shows.
  QCoreApplication::setApplicationName(name);
  const SettingsStore store(name);

  const StartupArguments startup = ParseStartupArguments(arguments);
  const DialogFields stored = ReadStoredSettings(store, startup.fileName);
  const JobOptions storedOptions = ReadStoredOptions(store);

  MonotonicClock clock;
  // Where a simulated chip that could not be saved after a job is reported.
  QPointer<QWidget> owner;
  std::optional<PortChoice> port;
  try {
    // The port named on the command line, or the one the Adapter menu chose
    // last, wired as the menu said; the simulated socket holds the chip the
    // person last chose.
    const std::string portName =
        startup.portGiven ? startup.port : ReadStoredPort(store).value_or(startup.port);
    port.emplace(
        portName, ReadStoredWiring(store), clock,
        PicModelForChipName(storedOptions.chip->commandName).value_or(PicModel::Pic16F84A),
        [&owner](const std::string& message) {
          ShowMessageBox(owner, QMessageBox::NoIcon, QString::fromStdString(message),
                         QMessageBox::Ok);
        },
        guard_, LoadAdapters(UserAdaptersPath()));
  } catch (const FailureMessage& failure) {
    // A damaged chip file ends the program: going on with a blank chip would
    // overwrite the file after the first job. So does a damaged adapters.ini:
    // going on without the person's own wiring could drive their board with
    // another board's levels.
    ShowMessageBox(nullptr, QMessageBox::NoIcon, QString::fromStdString(failure.Text()),
                   QMessageBox::Ok, QString::fromStdString(failure.Detail()));
    return 1;
  }
  ProgrammerState state;
  // The simulated socket follows the chip chosen in the menu.
  ProgrammerContext context{*port,
                            clock,
                            state,
                            &stop_,
                            [&port](const ChipDescription& chip) {
                              if (const auto model = PicModelForChipName(chip.commandName)) {
                                port->FitChip(*model);
                              }
                            },
                            &store,
                            &*port,
                            MakeLibFtdiDevice};
  ProgrammerDialog dialog(context);
  owner = &dialog;
  // The stored settings; `mode` is not among them and keeps its initial value.
  dialog.Fields() = stored;
  dialog.SetOptions(storedOptions);

  // Every way the person leaves the dialog (EXIT, Esc, the close box), and a
  // stop signal.
  if (dialog.exec() == ProgrammerDialog::kCancelResult) {
    // A failed write leaves the file as it was; there is nobody left to tell.
    WriteStoredSettings(store, dialog.Fields());
    WriteStoredOptions(store, dialog.Options());
    WriteStoredPort(store, port->Current());
    WriteStoredWiring(store, port->WantedWiring());
  }
  // As a shell reports a process that a signal ended, so that a script can
  // tell; the settings are saved all the same.
  constexpr int kExitBySignal = 128;
  return dialog.EndingSignal() != 0 ? kExitBySignal + dialog.EndingSignal() : 0;
}

}  // namespace vestra
