// The per-user settings store: round trips, first use, values that cannot be
// read, and files that cannot be read or written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <unistd.h>
#include <climits>
#include <cstdint>
#include <string>

#include "app/settings_store.h"
#include "app/stored_settings.h"
#include "tests/gui_support/gui_test.h"

namespace vestra {
namespace {

using testing::ClearConfigHome;
using testing::ConfigHome;

QByteArray Contents(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

void Put(const QString& path, const QByteArray& contents) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(contents);
}

QString MakerFolder() {
  return ConfigHome() + QStringLiteral("/Lod");
}

// Each test has a settings file of its own, named after it: Qt keeps what it
// has read of a file for the process, and tells a changed file by its size
// and time, which a file of an earlier test may share.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearConfigHome(); }
  void TearDown() override { ClearConfigHome(); }

  static QString TestName() {
    return QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  QString SettingsFile() const { return store_.FilePath(); }

  SettingsStore store_{TestName()};
};

TEST(SettingsStorePathTest, IsTheMakerFolderAndTheApplicationName) {
  EXPECT_EQ(SettingsStore(QStringLiteral("vestra")).FilePath(),
            MakerFolder() + QStringLiteral("/vestra.ini"));
  EXPECT_EQ(SettingsStore(QStringLiteral("pic")).FilePath(),
            MakerFolder() + QStringLiteral("/pic.ini"));
}

TEST_F(SettingsStoreTest, FirstReadLeavesAnEmptySectionAndGivesTheDefaults) {
  EXPECT_EQ(store_.ReadText(QStringLiteral("File"), QStringLiteral("none")),
            QStringLiteral("none"));
  EXPECT_EQ(store_.ReadInteger(QStringLiteral("Gener"), 1), 1);
  EXPECT_EQ(store_.ReadInteger(QStringLiteral("InFormat"), -5), -5);
  EXPECT_EQ(Contents(SettingsFile()), "[ver%201.02]\n");

  // The section made at first use is the one QSettings then writes into.
  ASSERT_TRUE(store_.WriteInteger(QStringLiteral("WDT"), 1));
  EXPECT_EQ(Contents(SettingsFile()), "[ver%201.02]\nWDT=1\n");
}

TEST_F(SettingsStoreTest, ValuesComeBackExactlyAsWritten) {
  const QString texts[] = {
      QString(),
      QStringLiteral("/home/ann/pic projects/blink.hex"),
      QStringLiteral(" leading and trailing blank "),
      QStringLiteral("key=value;comment,list.hex"),
      QStringLiteral("Übersicht – ½ µs €.hex"),
      QStringLiteral("@Variant(looks like a Qt type)"),
      QStringLiteral("\"quoted\" \\back\\slash\ttab"),
  };
  const std::int32_t integers[] = {-1, 0, 7, INT_MIN, INT_MAX};

  int copies = 0;
  for (const QString& text : texts) {
    ASSERT_TRUE(store_.WriteText(QStringLiteral("File"), text));
    EXPECT_EQ(store_.ReadText(QStringLiteral("File"), QStringLiteral("default")), text);

    // The same bytes read by a store that has never seen them: a file of
    // another application name is parsed afresh.
    const QString copyName = QStringLiteral("copy%1").arg(copies++);
    Put(MakerFolder() + QStringLiteral("/%1.ini").arg(copyName), Contents(SettingsFile()));
    EXPECT_EQ(SettingsStore(copyName).ReadText(QStringLiteral("File"), {}), text)
        << Contents(SettingsFile()).toStdString();
  }
  for (const std::int32_t value : integers) {
    ASSERT_TRUE(store_.WriteInteger(QStringLiteral("Gener"), value));
    EXPECT_EQ(store_.ReadInteger(QStringLiteral("Gener"), 42), value);
    EXPECT_TRUE(Contents(SettingsFile()).contains("\nGener=" + QByteArray::number(value) + "\n"));
  }
}

// An INI file holds text: an integer is the decimal form of a 32-bit number,
// and anything else gives the default.
TEST_F(SettingsStoreTest, IntegersThatCannotBeReadGiveTheDefault) {
  Put(SettingsFile(),
      "[ver%201.02]\n"
      "Word=abc\n"
      "Empty=\n"
      "Above=2147483648\n"
      "Below=-2147483649\n"
      "Wide=4294967295\n"
      "Hex=0x10\n"
      "Plus=+7\n"
      "Fraction=1.5\n"
      "List=1, 2\n"
      "Blanks= 7 \n"
      "Quoted=\"-1\"\n");
  struct Case {
    const char* name;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"Word", 42},
      {"Empty", 42},
      {"Above", 42},
      {"Below", 42},
      {"Wide", 42},
      {"Hex", 42},
      {"Plus", 42},
      {"Fraction", 42},
      {"List", 42},
      {"Missing", 42},
      {"Blanks", 7},  // the INI format drops blanks around a
                      // value
      {"Quoted", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store_.ReadInteger(QString::fromLatin1(c.name), 42), c.expected) << c.name;
  }
  // Text reads whatever is there; a comma outside quotes splits a list.
  EXPECT_EQ(store_.ReadText(QStringLiteral("Above"), {}), QStringLiteral("2147483648"));
  EXPECT_EQ(store_.ReadText(QStringLiteral("List"), {}), QStringLiteral("1, 2"));
}

TEST_F(SettingsStoreTest, DamagedFileGivesWhatCanBeReadAndIsMendedByAWrite) {
  QByteArray garbage;
  for (int i = 0; i < 512; ++i) {
    garbage.append(static_cast<char>((i * 37 + 11) % 256));
  }
  const QByteArray damaged = garbage +
                             "\n[ver%201.02]\nGener=3\nno equals sign here\n[half a section\n"
                             "[ver%201.01]\nFile=old.hex\n";

  for (const QByteArray& contents : {garbage, damaged}) {
    Put(SettingsFile(), contents);
    EXPECT_EQ(store_.ReadInteger(QStringLiteral("WDT"), 0), 0);
    EXPECT_EQ(store_.ReadText(QStringLiteral("File"), QStringLiteral("none")),
              QStringLiteral("none"));
  }
  EXPECT_EQ(store_.ReadInteger(QStringLiteral("Gener"), 1), 3);

  // The write succeeds, and what could be read of the file stays.
  ASSERT_TRUE(store_.WriteInteger(QStringLiteral("WDT"), 1));
  EXPECT_EQ(store_.ReadInteger(QStringLiteral("WDT"), 0), 1);
  EXPECT_EQ(store_.ReadInteger(QStringLiteral("Gener"), 1), 3);
  const QByteArray mended = Contents(SettingsFile());
  EXPECT_TRUE(mended.contains("[ver%201.01]\nFile=old.hex\n")) << mended.toStdString();
}

// The cases emulate a file that cannot be read or written by what is in its
// place, which holds for root too.
TEST_F(SettingsStoreTest, FolderInPlaceOfTheFileGivesDefaultsAndRefusesWrites) {
  const QString marker = SettingsFile() + QStringLiteral("/marker");
  Put(marker, "kept");

  EXPECT_EQ(store_.ReadInteger(QStringLiteral("Gener"), 1), 1);
  EXPECT_EQ(store_.ReadText(QStringLiteral("File"), {}), QString());
  EXPECT_FALSE(store_.WriteInteger(QStringLiteral("Gener"), 2));
  EXPECT_FALSE(store_.WriteText(QStringLiteral("File"), QStringLiteral("a.hex")));

  EXPECT_TRUE(QFileInfo(SettingsFile()).isDir());
  EXPECT_EQ(Contents(marker), "kept");
  EXPECT_EQ(QDir(SettingsFile()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("marker")});
}

TEST_F(SettingsStoreTest, FileInPlaceOfTheFolderGivesDefaultsAndRefusesWrites) {
  Put(MakerFolder(), "Gener=3\n");

  EXPECT_EQ(store_.ReadInteger(QStringLiteral("Gener"), 1), 1);
  EXPECT_FALSE(store_.WriteInteger(QStringLiteral("Gener"), 2));
  EXPECT_EQ(Contents(MakerFolder()), "Gener=3\n");
}

// A file made read-only was made so on purpose: its values are read, and it
// is not replaced, whoever runs the program.
TEST_F(SettingsStoreTest, ReadOnlyFileIsReadButNeverReplaced) {
  const QByteArray before = "[ver%201.02]\nFile=/home/ann/keep.hex\nGener=2\n";
  Put(SettingsFile(), before);
  const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
  ASSERT_TRUE(QFile::setPermissions(SettingsFile(), readOnly));

  EXPECT_EQ(store_.ReadInteger(QStringLiteral("Gener"), 1), 2);
  EXPECT_FALSE(store_.WriteText(QStringLiteral("File"), QStringLiteral("other.hex")));
  EXPECT_FALSE(store_.WriteInteger(QStringLiteral("Gener"), 0));

  EXPECT_EQ(Contents(SettingsFile()), before);
  EXPECT_FALSE(QFileInfo(SettingsFile())
                   .permissions()
                   .testAnyFlags(QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
  ASSERT_TRUE(QFile::setPermissions(SettingsFile(), readOnly | QFile::WriteOwner));
}

// A write makes a new file and renames it over the old one: another link to
// the old file keeps the old contents, so a write that stops half-way can
// never leave a cut-off settings file.
TEST_F(SettingsStoreTest, WriteReplacesTheFileWholeAndLeavesNothingBehind) {
  ASSERT_TRUE(store_.WriteInteger(QStringLiteral("Gener"), 2));
  const QByteArray before = Contents(SettingsFile());
  const QString link = ConfigHome() + QStringLiteral("/link.ini");
  ASSERT_EQ(
      ::link(QFile::encodeName(SettingsFile()).constData(), QFile::encodeName(link).constData()),
      0);

  ASSERT_TRUE(store_.WriteInteger(QStringLiteral("Gener"), 3));
  EXPECT_EQ(Contents(link), before);
  EXPECT_TRUE(Contents(SettingsFile()).contains("Gener=3"));
  EXPECT_EQ(QDir(MakerFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QFileInfo(SettingsFile()).fileName()});
}

TEST_F(SettingsStoreTest, StartUpValuesHaveTheirDefaultsAndGoBackUnchanged) {
  DialogFields fields = ReadStoredSettings(store_, std::nullopt);
  EXPECT_EQ(fields.fileName, "");
  EXPECT_EQ(fields.oscillator, 1);
  EXPECT_EQ(fields.formatChoice, 0);
  EXPECT_EQ(fields.watchdogTimer, 0);
  EXPECT_EQ(fields.codeProtection, 0);
  EXPECT_EQ(fields.powerUpTimer, 0);
  EXPECT_EQ(fields.mode, DialogFields().mode);

  ASSERT_TRUE(WriteStoredSettings(store_, fields));
  EXPECT_EQ(Contents(SettingsFile()),
            "[ver%201.02]\nCP=0\nFile=\nGener=1\nInFormat=0\nPWT=0\nWDT=0\n");

  // Values out of a group's range, and "none checked", come back as they went.
  fields = {.powerUpTimer = 1,
            .watchdogTimer = 0,
            .fileName = "/home/ann/pic projects/blink.hex",
            .codeProtection = 1,
            .oscillator = 7,
            .formatChoice = -1};
  ASSERT_TRUE(WriteStoredSettings(store_, fields));
  const DialogFields back = ReadStoredSettings(store_, std::nullopt);
  EXPECT_EQ(back.fileName, fields.fileName);
  EXPECT_EQ(back.oscillator, 7);
  EXPECT_EQ(back.formatChoice, -1);
  EXPECT_EQ(back.powerUpTimer, 1);
  EXPECT_EQ(back.watchdogTimer, 0);
  EXPECT_EQ(back.codeProtection, 1);

  // A file named on the command line is taken instead of the stored one.
  EXPECT_EQ(ReadStoredSettings(store_, "counter.hex").fileName, "counter.hex");
}

TEST_F(SettingsStoreTest, WriteOfAllValuesReportsAFailure) {
  Put(SettingsFile() + QStringLiteral("/marker"), "");
  EXPECT_FALSE(WriteStoredSettings(store_, ReadStoredSettings(store_, std::nullopt)));
}

}  // namespace
}  // namespace vestra
