#include "app/stored_settings.h"

#include <QString>

namespace vestra {

namespace {

QString FileValue() {
  return QStringLiteral("File");
}
QString OscillatorValue() {
  return QStringLiteral("Gener");
}
QString FormatValue() {
  return QStringLiteral("InFormat");
}
QString WatchdogValue() {
  return QStringLiteral("WDT");
}
QString CodeProtectionValue() {
  return QStringLiteral("CP");
}
QString PowerUpTimerValue() {
  return QStringLiteral("PWT");
}

QString ChipValue() {
  return QStringLiteral("Chip");
}
QString WholeFileValue() {
  return QStringLiteral("WholeFile");
}
QString UsedWordsValue() {
  return QStringLiteral("UsedWordsOnly");
}

}  // namespace

DialogFields ReadStoredSettings(const SettingsStore& store,
                                const std::optional<std::string>& commandLineFile) {
  DialogFields fields;
  fields.fileName =
      commandLineFile ? *commandLineFile : store.ReadText(FileValue(), QString()).toStdString();
  fields.oscillator = store.ReadInteger(OscillatorValue(), 1);
  fields.formatChoice = store.ReadInteger(FormatValue(), 0);
  fields.watchdogTimer = store.ReadInteger(WatchdogValue(), 0);
  fields.codeProtection = store.ReadInteger(CodeProtectionValue(), 0);
  fields.powerUpTimer = store.ReadInteger(PowerUpTimerValue(), 0);
  return fields;
}

bool WriteStoredSettings(const SettingsStore& store, const DialogFields& fields) {
  bool stored = store.WriteText(FileValue(), QString::fromStdString(fields.fileName));
  stored &= store.WriteInteger(OscillatorValue(), fields.oscillator);
  stored &= store.WriteInteger(FormatValue(), fields.formatChoice);
  stored &= store.WriteInteger(WatchdogValue(), fields.watchdogTimer);
  stored &= store.WriteInteger(CodeProtectionValue(), fields.codeProtection);
  stored &= store.WriteInteger(PowerUpTimerValue(), fields.powerUpTimer);
  return stored;
}

namespace {
// The chip choice that reads the device ID, stored where a chip's name goes.
constexpr const char* kDetectedChipValue = "auto";
}  // namespace

JobOptions ReadStoredOptions(const SettingsStore& store) {
  JobOptions options;
  const std::string chip = store.ReadText(ChipValue(), QString()).toStdString();
  if (const ChipDescription* stored = FindChip(chip)) {
    options.chip = stored;
  } else if (chip == kDetectedChipValue) {
    options.chipChoice = ChipChoice::Detected;
  }
  // The extensions stay off unless the person turned them on.
  options.wholeFile = store.ReadInteger(WholeFileValue(), 0) == 1;
  options.onlyUsedWords = store.ReadInteger(UsedWordsValue(), 0) == 1;
  return options;
}

bool WriteStoredOptions(const SettingsStore& store, const JobOptions& options) {
  const bool detected = options.chipChoice == ChipChoice::Detected;
  bool stored = store.WriteText(
      ChipValue(), QString::fromUtf8(detected ? kDetectedChipValue : options.chip->commandName));
  stored &= store.WriteInteger(WholeFileValue(), options.wholeFile ? 1 : 0);
  stored &= store.WriteInteger(UsedWordsValue(), options.onlyUsedWords ? 1 : 0);
  return stored;
}

std::optional<std::string> ReadStoredPort(const SettingsStore& store) {
  const std::string port = store.ReadText(QStringLiteral("Port"), QString()).toStdString();
  if (port.empty()) {
    return std::nullopt;
  }
  return port;
}

bool WriteStoredPort(const SettingsStore& store, const std::string& port) {
  return store.WriteText(QStringLiteral("Port"), QString::fromStdString(port));
}

std::string ReadStoredWiring(const SettingsStore& store) {
  return store.ReadText(QStringLiteral("Adapter"), QString()).toStdString();
}

bool WriteStoredWiring(const SettingsStore& store, const std::string& adapterName) {
  return store.WriteText(QStringLiteral("Adapter"), QString::fromStdString(adapterName));
}

}  // namespace vestra
