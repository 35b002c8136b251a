#pragma once

#include <optional>
#include <string>

#include "app/settings_store.h"
#include "job/dialog_fields.h"
#include "job/job_options.h"

namespace vestra {

// What start-up takes from the store for the main dialog, read in this order:
// "File" (text, unless the command line named a file), then the integers
// "Gener" (default 1, XT), "InFormat" (0, INH8M), "WDT", "CP" and "PWT" (0).
// The operation is not stored: `mode` keeps its value at construction.
DialogFields ReadStoredSettings(const SettingsStore& store,
                                const std::optional<std::string>& commandLineFile);

// Writes the dialog's fields back in the order they were read, exactly as the
// fields hold them (-1 and values out of a group's range included). Every
// value is attempted; false when any of them could not be stored.
bool WriteStoredSettings(const SettingsStore& store, const DialogFields& fields);

// The choices of the context menu, kept in the same section beside the
// dialog's own values: "Chip" (text, the chip's command name; the default chip
// when missing or unknown), "WholeFile" and "UsedWordsOnly" (integers, 1 on,
// anything else off).
JobOptions ReadStoredOptions(const SettingsStore& store);
bool WriteStoredOptions(const SettingsStore& store, const JobOptions& options);

// The port the Adapter menu chose last, "Port" (text) in the same section;
// nothing when none was stored.
std::optional<std::string> ReadStoredPort(const SettingsStore& store);
bool WriteStoredPort(const SettingsStore& store, const std::string& port);
// How the board is wired, as an adapter name ("Adapter"); empty when none was
// chosen, which means the port's own default.
std::string ReadStoredWiring(const SettingsStore& store);
bool WriteStoredWiring(const SettingsStore& store, const std::string& adapterName);

}  // namespace vestra
