#include "app/adapter_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMessageBox>
#include <functional>
#include <string>
#include <vector>

#include "adapter/adapter_choice.h"
#include "app/message_box.h"
#include "app/programmer_context.h"
#include "base/failure_message.h"
#include "device/ppdev_port.h"
#include "sim/port_selection.h"

namespace vestra {

namespace {

struct Choice {
  QString text;
  std::string port;  // empty: an entry that only informs
};

std::vector<Choice> Choices(ProgrammerContext& context) {
  const std::string& current = context.choice->Current();
  const bool parallel = !IsSimulatedPort(current) && !IsFtdiPort(current);
  std::vector<Choice> choices;
  const std::string device = parallel ? current : kDefaultPortDevice;
  choices.push_back(
      {QStringLiteral("Parallel port (%1)").arg(QString::fromStdString(device)), device});
  std::vector<FtdiDeviceInfo> found;
  if (context.ftdiBus) {
    context.ftdiBus()->FindAll(found);
  }
  for (const FtdiDeviceInfo& info : found) {
    if (info.stringsError != 0) {
      choices.push_back({QStringLiteral("FTDI device this user may not open (see %1)")
                             .arg(QString::fromUtf8(kFtdiUdevRule)),
                         ""});
    } else {
      choices.push_back(
          {QStringLiteral("FTDI %1: %2")
               .arg(QString::fromStdString(info.serial), QString::fromStdString(info.description)),
           kFtdiPortPrefix + info.serial});
    }
  }
  if (found.empty()) {
    choices.push_back({QString::fromUtf8(kNoFtdiDeviceEntry), ""});
  }
  const std::string simulated = IsSimulatedPort(current) ? current : kSimulatedPortName;
  choices.push_back(
      {simulated == kSimulatedPortName
           ? QString::fromUtf8(kSimulatedAdapterEntry)
           : QStringLiteral("%1 (%2)").arg(QString::fromUtf8(kSimulatedAdapterEntry),
                                           QString::fromStdString(simulated.substr(
                                               std::string(kSimulatedChipFilePrefix).size()))),
       simulated});
  return choices;
}

// Runs a choice; one the port refuses is shown, and the choice stays as it was.
void Try(QWidget& owner, const std::function<void()>& choose) {
  try {
    choose();
  } catch (const FailureMessage& failure) {
    ShowMessageBox(&owner, QMessageBox::NoIcon, QString::fromStdString(failure.Text()),
                   QMessageBox::Ok, QString::fromStdString(failure.Detail()));
  }
}

void Fill(QMenu& menu, ProgrammerContext& context, QWidget& owner) {
  menu.clear();
  for (QActionGroup* old : menu.findChildren<QActionGroup*>()) {
    delete old;
  }
  auto* ports = new QActionGroup(&menu);
  ports->setExclusive(true);
  for (const Choice& choice : Choices(context)) {
    QAction* entry = menu.addAction(choice.text);
    if (choice.port.empty()) {
      entry->setEnabled(false);
      continue;
    }
    entry->setCheckable(true);
    entry->setChecked(choice.port == context.choice->Current());
    ports->addAction(entry);
    const std::string port = choice.port;
    QObject::connect(entry, &QAction::triggered, &owner, [&context, &owner, port] {
      Try(owner, [&] { context.choice->Choose(port); });
    });
  }
  menu.addSeparator();
  auto* wirings = new QActionGroup(&menu);
  wirings->setExclusive(true);
  for (const AdapterDescription& adapter : context.choice->Adapters()) {
    if (!AdapterFitsPort(context.choice->Current(), adapter)) {
      continue;
    }
    QAction* entry = menu.addAction(QString::fromUtf8(kWiringEntryPrefix) +
                                    QString::fromStdString(adapter.name));
    entry->setToolTip(QString::fromStdString(adapter.origin + ": " + PinMapText(adapter.pins)));
    entry->setCheckable(true);
    entry->setChecked(adapter.name == context.choice->CurrentWiring());
    wirings->addAction(entry);
    const std::string name = adapter.name;
    QObject::connect(entry, &QAction::triggered, &owner, [&context, &owner, name] {
      Try(owner, [&] { context.choice->ChooseWiring(name); });
    });
  }
}

}  // namespace

void AddAdapterMenu(QMenu& menu, ProgrammerContext& context, QWidget& owner) {
  if (context.choice == nullptr) {
    return;
  }
  QMenu* adapters = menu.addMenu(QString::fromUtf8(kAdapterMenuTitle));
  // The devices are looked for each time the menu opens: a board may have
  // been plugged in since.
  Fill(*adapters, context, owner);
  QObject::connect(adapters, &QMenu::aboutToShow, &owner,
                   [adapters, &context, &owner] { Fill(*adapters, context, owner); });
}

}  // namespace vestra
