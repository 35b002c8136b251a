#include "app/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QSettings>
#include <QStringList>

#include <charconv>
#include <optional>
#include <utility>

namespace vestra {

namespace {

QString MakerName() {
  return QStringLiteral("Lod");
}
QString SectionName() {
  return QStringLiteral("ver 1.02");
}

// The section's header as QSettings writes it: every character of a section
// name but letters, digits, '_', '-' and '.' is written as %XX.
constexpr char kSectionHeader[] = "[ver%201.02]\n";

// The stored value as text. QSettings reads a value with unquoted commas as a
// list; a hand-edited file name may hold one, so the parts are joined again.
std::optional<QString> TextOf(const QVariant& value) {
  if (!value.isValid()) {
    return std::nullopt;
  }
  const int type = value.typeId();
  if (type == QMetaType::QStringList || type == QMetaType::QVariantList) {
    return value.toStringList().join(QStringLiteral(", "));
  }
  QVariant text = value;
  if (!text.convert(QMetaType::fromType<QString>())) {
    return std::nullopt;
  }
  return text.toString();
}

std::optional<std::int32_t> IntegerOf(const QVariant& value) {
  const int type = value.typeId();
  if (type == QMetaType::QStringList || type == QMetaType::QVariantList) {
    return std::nullopt;
  }
  const std::optional<QString> text = TextOf(value);
  if (!text) {
    return std::nullopt;
  }
  const QByteArray digits = text->toUtf8();
  const char* const end = digits.constData() + digits.size();
  std::int32_t number = 0;
  const auto [stop, error] = std::from_chars(digits.constData(), end, number);
  if (error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

SettingsStore::SettingsStore(QString applicationName)
    : applicationName_(std::move(applicationName)) {
  filePath_ = Open()->fileName();
}

std::unique_ptr<QSettings> SettingsStore::Open() const {
  auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                              MakerName(), applicationName_);
  // Only the user's own file counts: no maker-wide file, no system-wide one.
  settings->setFallbacksEnabled(false);
  settings->beginGroup(SectionName());
  return settings;
}

QString SettingsStore::ReadText(const QString& name, const QString& defaultText) const {
  return TextOf(Read(name)).value_or(defaultText);
}

std::int32_t SettingsStore::ReadInteger(const QString& name, std::int32_t defaultValue) const {
  return IntegerOf(Read(name)).value_or(defaultValue);
}

bool SettingsStore::WriteText(const QString& name, const QString& text) const {
  return Write(name, text);
}

bool SettingsStore::WriteInteger(const QString& name, std::int32_t value) const {
  return Write(name, QVariant(value));
}

QVariant SettingsStore::Read(const QString& name) const {
  CreateSection();
  // A file that cannot be read or parsed reads as one without the value.
  return Open()->value(name);
}

bool SettingsStore::Write(const QString& name, const QVariant& value) const {
  CreateSection();
  if (!MayReplaceFile()) {
    return false;
  }
  // A damaged line makes QSettings report a format error, and it keeps the
  // first error it meets. The file is parsed whole, every section, by a first
  // object; the second shares what was parsed, so its status tells of the
  // write alone: a damaged file written anew is a success.
  const std::unique_ptr<QSettings> parsed = Open();
  parsed->endGroup();
  parsed->allKeys();
  const std::unique_ptr<QSettings> settings = Open();
  settings->setValue(name, value);
  settings->sync();
  return settings->status() == QSettings::NoError;
}

// QSettings writes no empty section, so the file of a first run is made here,
// holding the section alone. The file is created only when there is none
// (another instance may be writing its settings at this very moment); a file
// that exists is left to QSettings, which adds the section with its first value.
void SettingsStore::CreateSection() const {
  const QFileInfo info(filePath_);
  if (info.exists() || info.isSymLink() || !QDir().mkpath(info.absolutePath())) {
    return;
  }
  QFile file(filePath_);
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    file.write(kSectionHeader, sizeof kSectionHeader - 1);
  }
}

// A settings file that its owner may not write was made read-only on purpose.
// It stays as it is even for root, whom the system would let replace it.
bool SettingsStore::MayReplaceFile() const {
  const QFileInfo info(filePath_);
  return !info.exists() || info.isDir() || (info.permissions() & QFile::WriteOwner);
}

}  // namespace vestra
