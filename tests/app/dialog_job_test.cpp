// GO on the main dialog, against the emulated chip: the three ways a job
// ends, the progress windows over the disabled dialog, and a stop signal in
// the middle of a pass.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "app/file_name_edit.h"
#include "device/device_operations.h"
#include "job/stop_signals.h"
#include "sim/simulated_adapter.h"
#include "tests/app/dialog_bench.h"

namespace vestra {
namespace {

using testing::DialogBench;
using testing::Fixture;
using testing::ModalAnswer;
using testing::ProgressWatch;

constexpr std::uint8_t kLinesIdle = 0x0F;
constexpr int kCancelAfterWords = 100;

void ExpectLinesIdle(DialogBench& b) {
  EXPECT_EQ(b.state.lineShadow.value, kLinesIdle);
  EXPECT_EQ(b.adapter.DataRegister(), kLinesIdle);
  EXPECT_EQ(b.adapter.Chip()->CurrentMode(), EmulatedPic16F84::Mode::Off);
}

void ExpectChipHoldsTheImage(DialogBench& b) {
  for (std::uint32_t address = 0; address < kProgramWords; ++address) {
    ASSERT_EQ(b.adapter.Chip()->ProgramWord(address), b.state.programImage[address]) << address;
  }
}

// Clicks the progress window's Cancel once, in the pass with `status`, when
// it has done `words` words.
ProgressWatch::Step CancelIn(const char* status, int words, bool& clicked) {
  return [status, words, &clicked](ProgressDialog& window) {
    if (!clicked && window.Bar().value() >= words &&
        testing::ControlText(window, ProgressDialog::kStatusLineId) == QString::fromUtf8(status)) {
      clicked = true;
      testing::ClickControl(window, ProgressDialog::kCancelId);
    }
  };
}

TEST(DialogJobTest, ACompletedJobProgramsTheChipAndShowsNoMessage) {
  DialogBench b;
  b.Show();
  ProgressWatch watch(b.dialog);
  b.RunJob();

  ExpectChipHoldsTheImage(b);
  EXPECT_NE(b.state.programImage[0], kBlankWord) << "the fixture must hold a program";
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), 0x3FFDu);  // XT, watchdog on
  ExpectLinesIdle(b);
  EXPECT_EQ(watch.opened, 2);
  EXPECT_EQ(watch.statusTexts, (std::vector<std::string>{kProgrammingStatus, kVerifyStatus}));
  EXPECT_FALSE(watch.mainEnabledWhileOpen);
  EXPECT_TRUE(b.dialog.isEnabled());
  EXPECT_TRUE(b.dialog.isVisible()) << "the dialog stays open for the next job";
  EXPECT_FALSE(b.dialog.JobRunning());
}

TEST(DialogJobTest, ACancelConfirmedInAPassSkipsTheLaterPassesWithoutAMessage) {
  struct Case {
    const char* name;
    int modeButton;
    const char* pass;
    int windows;
  };
  const Case cases[] = {
      {"the programming pass", ProgrammerDialog::kProgrammingId, kProgrammingStatus, 1},
      {"the verify pass of PROGRAMMING", ProgrammerDialog::kProgrammingId, kVerifyStatus, 2},
      {"a VERIFY job", ProgrammerDialog::kVerifyId, kVerifyStatus, 1},
      {"the blank check of ERASE", ProgrammerDialog::kEraseId, kVerifyStatus, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench b;
    b.Show();
    const bool programmedFirst = c.modeButton != ProgrammerDialog::kProgrammingId;
    if (programmedFirst) {
      b.RunJob();  // something for VERIFY to pass on, and for ERASE to erase
    }
    const std::uint32_t configBefore = b.adapter.Chip()->ConfigWord();

    bool clicked = false;
    ProgressWatch watch(b.dialog, CancelIn(c.pass, kCancelAfterWords, clicked));
    ModalAnswer yes(QMessageBox::Yes);
    b.RunJob(c.modeButton);

    EXPECT_TRUE(clicked);
    EXPECT_TRUE(yes.Answered());
    EXPECT_EQ(yes.Text().toStdString(), kCancelQuestion);
    EXPECT_EQ(yes.Title(), QStringLiteral("vestra"));
    EXPECT_EQ(yes.Buttons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(yes.Icon(), QMessageBox::Warning);
    EXPECT_EQ(b.dialog.cancelFlag, 1);
    EXPECT_EQ(watch.opened, c.windows);
    ExpectLinesIdle(b);
    EXPECT_TRUE(b.dialog.isEnabled());
    if (c.modeButton == ProgrammerDialog::kEraseId) {
      // The erase sequence itself ran before the blank check was cancelled.
      EXPECT_EQ(b.adapter.Chip()->ProgramWord(0), kBlankWord);
      EXPECT_EQ(b.adapter.Chip()->ConfigWord(), kBlankWord);
    } else {
      EXPECT_EQ(b.adapter.Chip()->ConfigWord(), configBefore) << "no configuration pass";
    }
  }
}

TEST(DialogJobTest, CancelAnsweredNoGoesOn) {
  DialogBench b;
  b.Show();
  bool clicked = false;
  ProgressWatch watch(b.dialog, CancelIn(kProgrammingStatus, kCancelAfterWords, clicked));
  ModalAnswer no(QMessageBox::No);
  b.RunJob();
  EXPECT_TRUE(no.Answered());
  EXPECT_EQ(b.dialog.cancelFlag, 0);
  EXPECT_EQ(watch.opened, 2);
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), 0x3FFDu);
}

TEST(DialogJobTest, AFailureIsShownInAPlainBoxOverTheEnabledDialog) {
  SimulatedAdapterOptions stuckCell;
  stuckCell.chip.stuckCells = {{5, 0x0000}};
  struct Case {
    const char* name;
    SimulatedAdapterOptions options;
    std::string fileName;
    const char* message;
    const char* detail;  // the box's informative text, under the message
    int windows;
  };
  const Case cases[] = {
      {"a file that does not open",
       {},
       "/nonexistent/program.hex",
       "The file was not opened ",
       "/nonexistent/program.hex: No such file or directory",
       0},
      {"a cell that will not program", stuckCell, Fixture("program_inh8m.hex"),
       "Verify failed during programming", "at 0x0005: expected 0x0186, read 0x0000", 1},
      {"no adapter", SimulatedAdapterOptions::NoAdapter(true), Fixture("program_inh8m.hex"),
       "Hardware fault.  Check power, connections and port used.",
       "first reading, data line released: status bit 6 is 1 where it should be 0\n"
       "The status line stays high: no adapter on this port, no power on it, or something "
       "holds the chip's data line (RB7) low.",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench b(c.options);
    b.dialog.Fields().fileName = c.fileName;
    b.Show();
    ProgressWatch watch(b.dialog);
    bool enabledUnderTheBox = false;
    bool progressOpenUnderTheBox = true;
    ModalAnswer ok([&](QWidget& box) {
      enabledUnderTheBox = b.dialog.isEnabled();
      progressOpenUnderTheBox = false;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<ProgressDialog*>(widget);
        progressOpenUnderTheBox = progressOpenUnderTheBox || (window && window->isVisible());
      }
      EXPECT_EQ(box.parentWidget(), &b.dialog) << "owned by the main dialog";
      testing::Click(*static_cast<QMessageBox&>(box).button(QMessageBox::Ok));
    });
    b.RunJob();

    EXPECT_TRUE(ok.Answered());
    EXPECT_EQ(ok.Text().toStdString(), c.message);
    EXPECT_EQ(ok.InformativeText().toStdString(), c.detail);
    if (*c.detail != '\0') {
      EXPECT_EQ(ok.InformativeFormat(), Qt::PlainText);
    }
    EXPECT_EQ(ok.Title(), QStringLiteral("vestra"));
    EXPECT_EQ(ok.Buttons(), QMessageBox::Ok);
    EXPECT_EQ(ok.Icon(), QMessageBox::NoIcon);
    EXPECT_TRUE(enabledUnderTheBox);
    EXPECT_FALSE(progressOpenUnderTheBox);
    EXPECT_FALSE(watch.mainEnabledWhileOpen);
    EXPECT_EQ(watch.opened, c.windows);
    EXPECT_TRUE(b.dialog.isEnabled());
    EXPECT_TRUE(b.dialog.isVisible());
  }
}

TEST(DialogJobTest, GoOpensTheFirstHundredCharactersOfALongerName) {
  // Browse may put a longer path into the control; the dialog's limit cuts it.
  const auto folder =
      std::filesystem::temp_directory_path() / ("vestra-dialog-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::size_t folderLength = folder.string().size() + 1;
  ASSERT_LT(folderLength, 90u);
  const std::string prefix = (folder / std::string(100 - folderLength, 'n')).string();
  std::filesystem::copy_file(Fixture("program_inh8m.hex"), prefix);
  std::filesystem::copy_file(Fixture("damaged_checksum_inh8m.hex"), prefix + ".hex");

  DialogBench b;
  b.Show();
  static_cast<FileNameEdit*>(testing::Control(b.dialog, ProgrammerDialog::kFileNameId))
      ->SetTextFromProgram(QString::fromStdString(prefix + ".hex"));
  // Both exchanges of the job refuse the long text, each with its message.
  int lengthMessages = 0;
  QTimer answerer;
  answerer.callOnTimeout([&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      lengthMessages += box->text() == QStringLiteral("Please enter no more than 100 characters.");
      box->button(QMessageBox::Ok)->click();
    }
  });
  answerer.start(5);
  b.RunJob();
  EXPECT_EQ(lengthMessages, 2);
  // The prefix was read and programmed; the damaged file would have failed.
  EXPECT_NE(b.state.programImage[0], kBlankWord);
  ExpectChipHoldsTheImage(b);
  std::filesystem::remove_all(folder);
}

// A keyboard user presses GO with Enter or Space and expects the next Enter
// to run the next job, not to press EXIT.
TEST(DialogKeyboardTest, TheFocusGoesBackWhereItWasWhenGoWasPressed) {
  enum class End { Completed, Cancelled, Failed };
  struct Case {
    const char* name;
    End end;
    int focusId;
  };
  const Case cases[] = {
      {"completed, GO had it", End::Completed, ProgrammerDialog::kGoId},
      {"completed, the file name had it", End::Completed, ProgrammerDialog::kFileNameId},
      {"cancelled", End::Cancelled, ProgrammerDialog::kGoId},
      {"failed", End::Failed, ProgrammerDialog::kFileNameId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench b;
    if (c.end == End::Failed) {
      b.dialog.Fields().fileName = Fixture("damaged_checksum_inh8m.hex");
    }
    b.Show();
    QWidget* control = testing::Control(b.dialog, c.focusId);
    b.dialog.activateWindow();
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testing::WaitUntil([&] { return QApplication::focusWidget() == control; }));

    bool clicked = false;
    ProgressWatch watch(b.dialog, c.end == End::Cancelled
                                      ? CancelIn(kProgrammingStatus, kCancelAfterWords, clicked)
                                      : ProgressWatch::Step{});
    std::optional<ModalAnswer> answer;
    if (c.end != End::Completed) {
      answer.emplace(c.end == End::Cancelled ? QMessageBox::Yes : QMessageBox::Ok);
    }
    // Enter presses the default button, GO, wherever the focus is.
    testing::PressKey(b.dialog, Qt::Key_Return);
    testing::ProcessEvents();

    EXPECT_EQ(b.dialog.cancelFlag, c.end == End::Cancelled ? 1 : 0);
    EXPECT_TRUE(!answer || answer->Answered());
    EXPECT_EQ(QApplication::activeWindow(), &b.dialog);
    EXPECT_EQ(QApplication::focusWidget(), control);
  }
}

TEST(DialogKeyboardTest, EnterAnswersTheCancelQuestionYes) {
  DialogBench b;
  b.Show();
  bool clicked = false;
  ProgressWatch watch(b.dialog, CancelIn(kProgrammingStatus, kCancelAfterWords, clicked));
  bool yesIsDefault = false;
  ModalAnswer enter([&](QWidget& modal) {
    auto& box = static_cast<QMessageBox&>(modal);
    yesIsDefault = box.defaultButton() == box.button(QMessageBox::Yes);
    testing::PressKey(box, Qt::Key_Return);
  });
  b.RunJob();
  EXPECT_TRUE(enter.Answered());
  EXPECT_TRUE(yesIsDefault);
  EXPECT_EQ(b.dialog.cancelFlag, 1);
}

TEST(DialogKeyboardTest, AfterNoTheProgressWindowHasTheKeyboardAndEscCancels) {
  DialogBench b;
  b.Show();
  bool clicked = false;
  ModalAnswer no(QMessageBox::No);
  std::optional<ModalAnswer> yes;
  bool progressHadTheKeyboard = false;
  int wordsAfterNo = 0;
  const auto cancelOnce = CancelIn(kProgrammingStatus, kCancelAfterWords, clicked);
  ProgressWatch watch(b.dialog, [&](ProgressDialog& window) {
    cancelOnce(window);
    // A moment later, as a person would press it.
    if (no.Answered() && !yes && ++wordsAfterNo == 20) {
      QWidget* active = QApplication::activeWindow();
      progressHadTheKeyboard = qobject_cast<ProgressDialog*>(active) != nullptr;
      yes.emplace(QMessageBox::Yes);
      if (active != nullptr) {
        testing::PressKey(*active, Qt::Key_Escape);
      }
    }
  });
  b.RunJob();

  EXPECT_TRUE(no.Answered());
  ASSERT_TRUE(yes.has_value());
  EXPECT_TRUE(progressHadTheKeyboard);
  EXPECT_TRUE(yes->Answered()) << "Esc asked again";
  EXPECT_EQ(b.dialog.cancelFlag, 1);
  ExpectLinesIdle(b);
}

// The chip must leave programming mode before the process ends: the port
// keeps its last value when a process dies.
TEST(DialogStopTest, AStopDuringAPassEndsTheJobSafelyThenTheDialog) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    StopSignals stop;
    ASSERT_GE(stop.Descriptor(), 0);
    DialogBench b({}, &stop);
    b.Show();
    bool raised = false;
    ProgressWatch watch(b.dialog, [&](ProgressDialog& window) {
      if (!raised && window.Bar().value() >= kCancelAfterWords) {
        raised = true;
        std::raise(signal);
      }
    });
    b.RunJob();  // nobody answers anything: an unexpected box fails the test

    EXPECT_TRUE(raised);
    EXPECT_EQ(b.dialog.cancelFlag, 1);
    EXPECT_EQ(watch.opened, 1);
    ExpectLinesIdle(b);
    EXPECT_EQ(b.adapter.Chip()->ConfigWord(), kBlankWord);
    EXPECT_FALSE(b.dialog.isVisible());
    EXPECT_EQ(b.dialog.result(), ProgrammerDialog::kCancelResult);
    EXPECT_EQ(b.dialog.EndingSignal(), signal);
  }
}

TEST(DialogStopTest, ABrokenPipeChangesNothing) {
  StopSignals stop;
  DialogBench b({}, &stop);
  b.Show();
  bool raised = false;
  ProgressWatch watch(b.dialog, [&](ProgressDialog& window) {
    if (!raised && window.Bar().value() >= kCancelAfterWords) {
      raised = true;
      std::raise(SIGPIPE);
    }
  });
  b.RunJob();
  EXPECT_TRUE(raised);
  EXPECT_EQ(b.dialog.cancelFlag, 0);
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), 0x3FFDu) << "the job ran to its end";
  EXPECT_TRUE(b.dialog.isVisible());
}

// Plays the shell while this process is stopped: a child process that waits
// for its parent to stop, notes the data register then and again a moment
// later, and continues it. The register is mirrored into memory the two
// processes share.
class StopWatcher {
 public:
  struct Shared {
    std::atomic<int> dataRegister{-1};
    std::atomic<int> atStop{-1};
    std::atomic<int> whileStopped{-1};
  };

  StopWatcher() {
    void* memory =
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    shared_ = new (memory) Shared;
    // A stop signal is dropped for an orphaned process group; a group of our
    // own under the test runner is not one.
    if (::getpgrp() != ::getpid()) {
      ::setpgid(0, 0);
    }
    const std::string stat = "/proc/" + std::to_string(::getpid()) + "/stat";
    const pid_t parent = ::getpid();
    child_ = ::fork();
    if (child_ == 0) {
      Watch(stat.c_str(), parent);
    }
  }
  ~StopWatcher() {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    ::munmap(shared_, sizeof(Shared));
  }

  std::atomic<int>& DataRegister() { return shared_->dataRegister; }
  // Waits for the child; the register when the process stopped and a while
  // later, -1 each when it never stopped.
  std::pair<int, int> Seen() {
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
    return {shared_->atStop.load(), shared_->whileStopped.load()};
  }

 private:
  // Only system calls from here: the child of a threaded process.
  [[noreturn]] void Watch(const char* stat, pid_t parent) {
    for (int i = 0; i < 3000 && !Stopped(stat); ++i) {
      Sleep(10);
    }
    if (Stopped(stat)) {
      shared_->atStop = shared_->dataRegister.load();
      Sleep(300);
      if (Stopped(stat)) {
        shared_->whileStopped = shared_->dataRegister.load();
      }
    }
    ::kill(parent, SIGCONT);
    ::_exit(0);
  }
  static bool Stopped(const char* stat) {
    char text[512] = {};
    const int fd = ::open(stat, O_RDONLY);
    const ssize_t length = fd >= 0 ? ::read(fd, text, sizeof text - 1) : -1;
    ::close(fd);
    const char* end = length > 0 ? std::strrchr(text, ')') : nullptr;
    return end != nullptr && end[1] == ' ' && end[2] == 'T';
  }
  static void Sleep(int ms) {
    const timespec time{0, ms * 1000000L};
    ::nanosleep(&time, nullptr);
  }

  Shared* shared_ = nullptr;
  pid_t child_ = -1;
};

// The simulated adapter, with every write to the data register also put
// where the watcher sees it.
class MirroredPort final : public Port {
 public:
  MirroredPort(Port& inner, std::atomic<int>& dataRegister)
      : inner_(inner), dataRegister_(dataRegister) {}
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    inner_.PortOut(address, value);
    if (address == kDataRegister) {
      dataRegister_ = value;
    }
  }
  std::uint8_t PortIn(std::uint16_t address) override { return inner_.PortIn(address); }

 private:
  Port& inner_;
  std::atomic<int>& dataRegister_;
};

TEST(DialogStopTest, APauseSignalCancelsThenStopsWithTheLinesIdleAndTheDialogGoesOn) {
  for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(strsignal(signal));
    StopSignals stop;
    StopWatcher watcher;
    testing::FakeClock clock{0, 1};
    testing::FakeClockView view{clock};
    SimulatedAdapter adapter(view);
    MirroredPort mirrored(adapter, watcher.DataRegister());
    BorrowedPortConnector connector(mirrored);
    ProgrammerState state;
    ProgrammerContext context{connector, clock, state, &stop, {}};
    ProgrammerDialog dialog(context);
    dialog.Fields().fileName = Fixture("program_inh8m.hex");
    dialog.show();
    testing::ProcessEvents();

    bool raised = false;
    ProgressWatch watch(dialog, [&](ProgressDialog& window) {
      if (!raised && window.Bar().value() >= kCancelAfterWords) {
        raised = true;
        std::raise(signal);
      }
    });
    testing::ClickControl(dialog, ProgrammerDialog::kGoId);

    EXPECT_TRUE(raised);
    EXPECT_EQ(watcher.Seen(), std::make_pair(int{kLinesIdle}, int{kLinesIdle}));
    EXPECT_EQ(dialog.cancelFlag, 1);
    EXPECT_EQ(adapter.DataRegister(), kLinesIdle);
    EXPECT_EQ(adapter.Chip()->ConfigWord(), kBlankWord);
    EXPECT_TRUE(dialog.isVisible()) << "continued, the dialog is there for the next job";
    EXPECT_EQ(dialog.EndingSignal(), 0);
  }
}

TEST(DialogStopTest, AStopWhileTheCancelQuestionIsOpenAnswersIt) {
  StopSignals stop;
  DialogBench b({}, &stop);
  b.Show();
  bool clicked = false;
  ProgressWatch watch(b.dialog, CancelIn(kProgrammingStatus, kCancelAfterWords, clicked));
  // The box is closed by the stop, not by the answer.
  ModalAnswer signal([](QWidget& /*question*/) { std::raise(SIGTERM); });
  b.RunJob();

  EXPECT_TRUE(signal.Answered());
  EXPECT_EQ(b.dialog.cancelFlag, 1);
  EXPECT_EQ(watch.opened, 1);
  ExpectLinesIdle(b);
  EXPECT_EQ(b.dialog.result(), ProgrammerDialog::kCancelResult);
}

TEST(DialogStopTest, AFailureAfterAStopGoesToStandardError) {
  StopSignals stop;
  DialogBench b(SimulatedAdapterOptions::NoAdapter(false), &stop);
  b.Show();
  std::raise(SIGTERM);  // taken by the job before any event is handled
  ::testing::internal::CaptureStderr();
  b.RunJob();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("vestra: Hardware fault.  Check power, connections and port used.\n"
                        "second reading, data line pulled low by D0"),
            std::string::npos)
      << errors;
  EXPECT_EQ(b.dialog.result(), ProgrammerDialog::kCancelResult);
  EXPECT_FALSE(b.dialog.isVisible());
}

TEST(DialogStopTest, AStopWithoutAJobEndsTheDialogAsExitDoes) {
  StopSignals stop;
  DialogBench b({}, &stop);
  QTimer::singleShot(0, [] { std::raise(SIGINT); });
  EXPECT_EQ(b.dialog.exec(), ProgrammerDialog::kCancelResult);
  EXPECT_EQ(b.dialog.Fields().oscillator, 1);
}

}  // namespace
}  // namespace vestra
