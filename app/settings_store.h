#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

class QSettings;

namespace vestra {

// The per-user settings of the application: the section "ver 1.02" of the INI
// file $XDG_CONFIG_HOME/Lod/<application name>.ini, kept through QSettings.
//
// Every operation opens the section on its own; the first one on a machine
// creates the folder and the file holding the empty section. Reading never
// fails: a value that is missing or cannot be read gives the default.
// A write reports whether the value reached the file; a write that fails
// leaves the file as it was, because QSettings replaces the file through a
// temporary file and a rename, never by rewriting it in place. A file whose
// owner may not write it is left alone even for root. A damaged file gives
// what can be read of it, and a write rewrites it without the damaged lines.
//
// QSettings shares what it has read of a file within the process. After a
// failed write it keeps the value pending there: reads in this process then
// give that value, and a later write that succeeds stores it too.
class SettingsStore {
 public:
  explicit SettingsStore(QString applicationName);

  // The stored text; `defaultText` when the value is missing or unreadable.
  QString ReadText(const QString& name, const QString& defaultText) const;
  // The stored value, when it is a 32-bit integer; `defaultValue` otherwise.
  // An INI file holds every value as text, so "a 32-bit integer" means the
  // decimal form of one: an optional '-' and digits, nothing else. Other text,
  // a number beyond the 32-bit range, a list or an empty value give the
  // default, as a stored value of any size but 4 bytes would. Whatever type
  // the value was written with plays no part.
  std::int32_t ReadInteger(const QString& name, std::int32_t defaultValue) const;
  // False when the value could not be stored; the file is then unchanged.
  bool WriteText(const QString& name, const QString& text) const;
  bool WriteInteger(const QString& name, std::int32_t value) const;

  // The INI file behind the store.
  const QString& FilePath() const { return filePath_; }

 private:
  QVariant Read(const QString& name) const;
  bool Write(const QString& name, const QVariant& value) const;
  void CreateSection() const;
  bool MayReplaceFile() const;
  std::unique_ptr<QSettings> Open() const;

  QString applicationName_;
  QString filePath_;
};

}  // namespace vestra
