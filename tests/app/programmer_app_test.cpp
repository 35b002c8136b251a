// Start-up as a whole: the command line and the stored settings into the
// dialog, and the dialog's fields back into the store when the person leaves.
#include "app/programmer_app.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "app/application_name.h"
#include "app/programmer_dialog.h"
#include "app/settings_store.h"
#include "tests/gui_support/gui_test.h"
#include "tests/support/fixtures.h"

namespace vestra {
namespace {

using D = ProgrammerDialog;
using testing::ClickControl;
using testing::Control;
using testing::ModalAnswer;

// The settings as start-up stores them, in the store's own words.
struct Stored {
  std::string file;
  std::int32_t gener, inFormat, wdt, cp, pwt;
  bool operator==(const Stored&) const = default;
};

// What the dialog showed when it came up.
struct Shown {
  std::string file;
  std::vector<int> checked;  // ids of the checked buttons and boxes
  bool operator==(const Shown&) const = default;
};

class ProgrammerAppTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::ClearConfigHome(); }
  void TearDown() override { testing::ClearConfigHome(); }

  static SettingsStore Store() {
    return SettingsStore(QString::fromStdString(
        ApplicationName(QCoreApplication::applicationFilePath().toStdString())));
  }
  static void Preset(const Stored& values) {
    const auto store = Store();
    store.WriteText("File", QString::fromStdString(values.file));
    store.WriteInteger("Gener", values.gener);
    store.WriteInteger("InFormat", values.inFormat);
    store.WriteInteger("WDT", values.wdt);
    store.WriteInteger("CP", values.cp);
    store.WriteInteger("PWT", values.pwt);
  }
  static Stored Read() {
    const auto store = Store();
    return {store.ReadText("File", "<none>").toStdString(),
            store.ReadInteger("Gener", -99),
            store.ReadInteger("InFormat", -99),
            store.ReadInteger("WDT", -99),
            store.ReadInteger("CP", -99),
            store.ReadInteger("PWT", -99)};
  }

  // Runs start-up with the arguments; `drive` gets the dialog once it is up
  // and must end it. Returns what the dialog showed first.
  Shown Start(std::vector<std::string> arguments, const std::function<void(QWidget&)>& drive,
              int exitStatus = 0) {
    StopSignals stop;
    ProcessEndGuard guard;
    ProgrammerApp app(stop, guard);
    Shown shown;
    ModalAnswer answer([&](QWidget& dialog) {
      shown.file = static_cast<QLineEdit*>(Control(dialog, D::kFileNameId))->text().toStdString();
      for (int id :
           {D::kLpId, D::kXtId, D::kHsId, D::kRcId, D::kWatchdogId, D::kPowerUpId, D::kProtectionId,
            D::kProgrammingId, D::kVerifyId, D::kInh8mId, D::kInh16mId, D::kEraseId}) {
        if (static_cast<QAbstractButton*>(Control(dialog, id))->isChecked()) {
          shown.checked.push_back(id);
        }
      }
      drive(dialog);
    });
    EXPECT_EQ(app.Run(arguments), exitStatus);
    EXPECT_TRUE(answer.Answered());
    return shown;
  }

  static void Exit(QWidget& dialog) { ClickControl(dialog, D::kExitId); }
};

TEST_F(ProgrammerAppTest, FirstRunShowsTheDefaultsAndStoresThemOnExit) {
  const Shown shown = Start({}, Exit);
  EXPECT_EQ(shown, (Shown{"", {D::kXtId, D::kProgrammingId, D::kInh8mId}}));
  EXPECT_EQ(Read(), (Stored{"", 1, 0, 0, 0, 0}));
  QFile file(Store().FilePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("[ver%201.02]"));
}

// The chip entries of the context menu, by their text: which one is checked.
std::vector<std::string> CheckedChips(QWidget& dialog) {
  std::vector<std::string> checked;
  for (QAction* entry : static_cast<ProgrammerDialog&>(dialog).SystemMenu().actions()) {
    if (entry->isCheckable() && entry->isChecked() && entry->text().startsWith("PIC")) {
      checked.push_back(entry->text().toStdString());
    }
  }
  return checked;
}

QAction* MenuEntry(QWidget& dialog, const QString& text) {
  for (QAction* entry : static_cast<ProgrammerDialog&>(dialog).SystemMenu().actions()) {
    if (entry->text() == text) {
      return entry;
    }
  }
  return nullptr;
}

TEST_F(ProgrammerAppTest, DetectionChosenInTheMenuIsRememberedPerUser) {
  Start({}, [&](QWidget& dialog) {
    QAction* detect = MenuEntry(dialog, ProgrammerDialog::kDetectChipEntry);
    ASSERT_NE(detect, nullptr);
    detect->trigger();
    EXPECT_TRUE(CheckedChips(dialog).empty()) << "no chip by name beside detection";
    Exit(dialog);
  });
  EXPECT_EQ(Store().ReadText("Chip", "<none>"), QStringLiteral("auto"));
  bool detectShown = false;
  Start({}, [&](QWidget& dialog) {
    detectShown = MenuEntry(dialog, ProgrammerDialog::kDetectChipEntry)->isChecked();
    MenuEntry(dialog, "PIC16F88")->trigger();
    Exit(dialog);
  });
  EXPECT_TRUE(detectShown);
  EXPECT_EQ(Store().ReadText("Chip", "<none>"), QStringLiteral("16f88"));
}

TEST_F(ProgrammerAppTest, ChipAndExtensionsChosenInTheMenuAreRememberedPerUser) {
  std::vector<std::string> firstShown, secondShown;
  Start({}, [&](QWidget& dialog) {
    firstShown = CheckedChips(dialog);
    QAction* f83 = MenuEntry(dialog, "PIC16F83");
    ASSERT_NE(f83, nullptr);
    EXPECT_EQ(f83->text(), f83->iconText()) << "the entry's text is its accessible name";
    f83->trigger();
    EXPECT_EQ(CheckedChips(dialog), std::vector<std::string>{"PIC16F83"}) << "one at a time";
    MenuEntry(dialog, ProgrammerDialog::kWholeFileEntry)->trigger();
    Exit(dialog);
  });
  EXPECT_EQ(firstShown, std::vector<std::string>{"PIC16F84/84A"});
  EXPECT_EQ(Store().ReadText("Chip", "<none>"), QStringLiteral("16f83"));
  EXPECT_EQ(Store().ReadInteger("WholeFile", -1), 1);
  EXPECT_EQ(Store().ReadInteger("UsedWordsOnly", -1), 0);

  bool wholeFileShown = false;
  Start({}, [&](QWidget& dialog) {
    secondShown = CheckedChips(dialog);
    wholeFileShown = MenuEntry(dialog, ProgrammerDialog::kWholeFileEntry)->isChecked();
    Exit(dialog);
  });
  EXPECT_EQ(secondShown, std::vector<std::string>{"PIC16F83"});
  EXPECT_TRUE(wholeFileShown);

  Store().WriteText("Chip", "16f877");
  Start({}, [&](QWidget& dialog) {
    secondShown = CheckedChips(dialog);
    Exit(dialog);
  });
  EXPECT_EQ(secondShown, std::vector<std::string>{"PIC16F84/84A"}) << "unknown: the default";
}

// The entries of the context menu's Adapter submenu, checked ones marked "*".
std::vector<std::string> AdapterEntries(QWidget& dialog) {
  std::vector<std::string> entries;
  QAction* submenu = MenuEntry(dialog, "Adapter");
  if (submenu == nullptr || submenu->menu() == nullptr) {
    ADD_FAILURE() << "no Adapter submenu";
    return entries;
  }
  emit submenu->menu()->aboutToShow();
  for (QAction* entry : submenu->menu()->actions()) {
    entries.push_back((entry->isChecked() ? "*" : "") + entry->text().toStdString() +
                      (entry->isEnabled() ? "" : " (disabled)"));
  }
  return entries;
}

QAction* AdapterEntry(QWidget& dialog, const QString& text) {
  for (QAction* entry : MenuEntry(dialog, "Adapter")->menu()->actions()) {
    if (entry->text() == text) {
      return entry;
    }
  }
  return nullptr;
}

TEST_F(ProgrammerAppTest, TheAdapterChosenInTheMenuIsRememberedAndTheCommandLineWins) {
  std::vector<std::string> first, second, named;
  Start({}, [&](QWidget& dialog) {
    first = AdapterEntries(dialog);
    AdapterEntry(dialog, "Simulated adapter")->trigger();
    Exit(dialog);
  });
  // No USB here: the real library finds no FTDI device. The wirings listed
  // are those that fit the port in use.
  EXPECT_EQ(first, (std::vector<std::string>{"*Parallel port (/dev/parport0)",
                                             "No FTDI device found (disabled)", "Simulated adapter",
                                             "", "*Wired as parallel"}));
  EXPECT_EQ(Store().ReadText("Port", "<none>"), QStringLiteral("sim"));
  Start({}, [&](QWidget& dialog) {
    second = AdapterEntries(dialog);
    AdapterEntry(dialog, "Wired as ft232r")->trigger();
    Exit(dialog);
  });
  EXPECT_EQ(second, (std::vector<std::string>{
                        "Parallel port (/dev/parport0)", "No FTDI device found (disabled)",
                        "*Simulated adapter", "", "*Wired as parallel", "Wired as ft232r"}));
  EXPECT_EQ(Store().ReadText("Adapter", "<none>"), QStringLiteral("ft232r"));
  Start({"--port=/dev/parport1"}, [&](QWidget& dialog) {
    named = AdapterEntries(dialog);
    Exit(dialog);
  });
  EXPECT_EQ(named.front(), "*Parallel port (/dev/parport1)");
  EXPECT_EQ(named.back(), "*Wired as parallel") << "an FTDI wiring never drives a parallel port";
  EXPECT_EQ(Store().ReadText("Port", "<none>"), QStringLiteral("/dev/parport1"));
  EXPECT_EQ(Store().ReadText("Adapter", "<none>"), QStringLiteral("ft232r"))
      << "the wiring chosen stays for when its kind of port comes back";
}

TEST_F(ProgrammerAppTest, AStopSignalSavesTheSettingsAndEndsWith128PlusItsNumber) {
  for (const int signal : {SIGTERM, SIGQUIT}) {
    Start(
        {"new.hex"}, [signal](QWidget& /*dialog*/) { std::raise(signal); }, 128 + signal);
    EXPECT_EQ(Read().file, "new.hex");
  }
}

// Through the executable, since Qt reads its options where the process starts.
TEST_F(ProgrammerAppTest, QtSeesNoneOfTheArguments) {
  // For Qt, -reverse mirrors the dialog and -stylesheet takes the next
  // argument as its style sheet; here both are unknown switches, ignored.
  const QString errors = testing::ConfigHome() + QStringLiteral("/errors");
  const pid_t child = ::fork();
  if (child == 0) {
    const int err = ::open(QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT, 0600);
    ::dup2(err, STDERR_FILENO);
    ::execl(VESTRA_GUI, "vestra", "--port=sim", "-reverse", "-stylesheet", "new.hex", nullptr);
    ::_exit(127);
  }
  // Once the stop signals are blocked, SIGTERM waits for the dialog to take it.
  const std::string status = "/proc/" + std::to_string(child) + "/status";
  ASSERT_TRUE(testing::WaitUntil([&] {
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line)) {
      if (line.starts_with("SigBlk:")) {
        return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGTERM - 1))) != 0;
      }
    }
    return false;
  }));
  ::kill(child, SIGTERM);
  int exit = 0;
  ::waitpid(child, &exit, 0);
  ASSERT_TRUE(WIFEXITED(exit));
  EXPECT_EQ(WEXITSTATUS(exit), 128 + SIGTERM);
  EXPECT_EQ(SettingsStore(QStringLiteral("vestra")).ReadText("File", "<none>"),
            QStringLiteral("new.hex"));
  QFile log(errors);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_FALSE(log.readAll().contains("tyle")) << "no style sheet was looked at";
}

TEST_F(ProgrammerAppTest, CommandLineAndStoredSettingsMeetInTheDialog) {
  const Stored before{"/stored/old.hex", 2, 1, 1, 0, 1};
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string shownFile;
  };
  const Case cases[] = {
      {"a file argument replaces the stored name", {"new.hex"}, "new.hex"},
      {"a switch is ignored", {"--whatever"}, "/stored/old.hex"},
      {"an absolute path is a file, not a switch", {"/home/me/blink.hex"}, "/home/me/blink.hex"},
      {"the first of two files", {"", "first.hex", "second.hex"}, "first.hex"},
      {"the port switch is no file", {"--port=sim"}, "/stored/old.hex"},
  };
  for (const auto& c : cases) {
    Preset(before);
    const Shown shown = Start(c.arguments, Exit);
    EXPECT_EQ(shown,
              (Shown{c.shownFile,
                     {D::kHsId, D::kWatchdogId, D::kPowerUpId, D::kProgrammingId, D::kInh16mId}}))
        << c.name;
    Stored after = before;
    after.file = c.shownFile;  // saved on EXIT even though no job ran
    EXPECT_EQ(Read(), after) << c.name;
  }
}

TEST_F(ProgrammerAppTest, OnlyWhatAJobTookFromTheControlsIsStored) {
  const std::string good = testing::FixturePath("program_inh8m.hex");
  struct Case {
    const char* name;
    std::string file;
    bool pressGo;
    std::optional<std::string> failure;
    std::int32_t storedWatchdog;
  };
  const Case cases[] = {
      {"changed and left without GO", good, false, std::nullopt, 0},
      {"GO with a file that opens, the job failing at the port", good, true,
       "Cannot open the parallel port /nonexistent/parport5", 1},
      {"GO with a file that does not open", "/nonexistent/x.hex", true, "The file was not opened ",
       0},
  };
  for (const auto& c : cases) {
    Preset({c.file, 1, 0, 0, 0, 0});
    std::string shownFailure;
    Start({"--port=/nonexistent/parport5"}, [&](QWidget& dialog) {
      ClickControl(dialog, D::kWatchdogId);
      if (c.pressGo) {
        ModalAnswer ok(QMessageBox::Ok);
        ClickControl(dialog, D::kGoId);
        shownFailure = ok.Text().toStdString();
      }
      Exit(dialog);
    });
    if (c.failure) {
      EXPECT_EQ(shownFailure.substr(0, c.failure->size()), *c.failure) << c.name;
    }
    EXPECT_EQ(Read().wdt, c.storedWatchdog) << c.name;
  }
}

TEST_F(ProgrammerAppTest, DamagedChipFileIsShownAndEndsTheProgramLeavingTheFileAlone) {
  const std::string path = QDir::temp().filePath("vestra-app-chip.txt").toStdString();
  const QByteArray damaged = "config 12345\n";
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(damaged);
  file.close();

  StopSignals stop;
  ProcessEndGuard guard;
  ProgrammerApp app(stop, guard);
  ModalAnswer ok(QMessageBox::Ok);
  EXPECT_EQ(app.Run({"--port=sim:" + path}), 1);
  EXPECT_TRUE(ok.Answered()) << "the box comes before any dialog";
  EXPECT_EQ(ok.Title(), QCoreApplication::applicationName());
  EXPECT_EQ(ok.Text().toStdString(),
            "The simulated chip file " + path +
                " is damaged at line 1: '12345' is not a word (4 hex digits, at most 3FFF).");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), damaged);
  file.remove();
}

TEST_F(ProgrammerAppTest, ChipThatCannotBeSavedAfterAJobIsShownOverTheDialog) {
  const std::string path = "/nonexistent/vestra/chip.txt";
  Preset({testing::FixturePath("program_inh8m.hex"), 1, 0, 0, 0, 0});
  std::string shown, caption;
  Start({"--port=sim:" + path}, [&](QWidget& dialog) {
    ClickControl(dialog, D::kEraseId);
    // The main dialog is modal itself: a ModalAnswer would take it, so the
    // message box is looked for by its kind.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible() && shown.empty()) {
          shown = box->text().toStdString();
          caption = box->windowTitle().toStdString();
          box->button(QMessageBox::Ok)->click();
        }
      }
    });
    poll.start(10);
    ClickControl(dialog, D::kGoId);
    Exit(dialog);
  });
  EXPECT_EQ(shown, "The simulated chip was not saved to " + path + ": No such file or directory.");
  EXPECT_EQ(caption, QCoreApplication::applicationName().toStdString());
}

TEST_F(ProgrammerAppTest, SimulatedSocketHoldsTheChipChosenInTheMenu) {
  Preset({testing::FixturePath("program_inh8m.hex"), 1, 0, 0, 0, 0});
  std::vector<std::string> shown;
  Start({"--port=sim"}, [&](QWidget& dialog) {
    // The main dialog is modal itself: the boxes are looked for by their kind.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) {
          shown.push_back(box->text().toStdString());
          box->button(QMessageBox::Ok)->click();
        }
      }
    });
    poll.start(10);
    const auto run = [&](const QString& chip, int mode) {
      MenuEntry(dialog, chip)->trigger();
      ClickControl(dialog, mode);
      ClickControl(dialog, D::kGoId);
    };
    // Only the used words, to keep the real clock's waits short.
    MenuEntry(dialog, ProgrammerDialog::kUsedWordsEntry)->trigger();
    // A 'C84's configuration word in an 'F84A would protect it, and VERIFY
    // would read zeros.
    run("PIC16C84", D::kProgrammingId);
    run("PIC16C84", D::kVerifyId);
    // Each chip is its own: the 'F84A was never written, the 'C84 kept its code.
    run("PIC16F84/84A", D::kVerifyId);
    run("PIC16C84", D::kVerifyId);
    Exit(dialog);
  });
  EXPECT_EQ(shown, std::vector<std::string>{"Verify failed"});
}

TEST_F(ProgrammerAppTest, StoredValuesOutOfRangeGoBackUnchangedWithoutAJob) {
  Preset({"a.hex", 7, -1, 5, 0, 0});
  const Shown shown = Start({}, Exit);
  // No oscillator and no format checked; the check box's 5 shows unchecked.
  EXPECT_EQ(shown, (Shown{"a.hex", {D::kProgrammingId}}));
  EXPECT_EQ(Read(), (Stored{"a.hex", 7, -1, 0, 0, 0}));
}

TEST_F(ProgrammerAppTest, DamagedSettingsFileStartsWithDefaults) {
  const auto path = Store().FilePath();
  Preset({"a.hex", 2, 0, 0, 0, 0});
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QByteArray("\x00\xff[ver 1.02\nGener=\x01\x02", 20));
  file.close();
  const Shown shown = Start({}, Exit);
  EXPECT_EQ(shown, (Shown{"", {D::kXtId, D::kProgrammingId, D::kInh8mId}}));
  EXPECT_EQ(Read(), (Stored{"", 1, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace vestra
