#include "device/process_end_guard.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "tests/support/process_ending.h"

namespace vestra {
namespace {

using testing::EndChildWhileClaimed;
using testing::kChildStillAlive;
using testing::kLinesInProgrammingMode;

// "USR1"; a real-time signal by its number.
std::string SignalName(int signal) {
  const char* name = sigabbrev_np(signal);
  return name != nullptr ? name : std::to_string(signal);
}

std::string HowItEnded(int status) {
  if (WIFSIGNALED(status)) {
    return "killed by " + SignalName(WTERMSIG(status));
  }
  return "exit " + std::to_string(WEXITSTATUS(status));
}

// The port keeps its last value after the process has gone: each way out
// that no job sees must find the lines idle first, and then end the process
// as it would have ended anyway.
TEST(ProcessEndGuardTest, EveryEndingLeavesAClaimedPortIdle) {
  struct Case {
    const char* ending;
    std::function<void()> provoke;
    std::string ended;
  };
  const Case cases[] = {
      {"a signal whose default ends the process", [] { std::raise(SIGUSR1); }, "killed by USR1"},
      {"a timer running out", [] { ::alarm(1), ::pause(); }, "killed by ALRM"},
      {"the CPU limit", [] { ::kill(::getpid(), SIGXCPU); }, "killed by XCPU"},
      {"a real-time signal", [] { std::raise(SIGRTMIN + 2); },
       "killed by " + SignalName(SIGRTMIN + 2)},
      {"an exception nobody catches, on another thread",
       [] { std::thread([] { throw std::runtime_error("nobody catches this"); }).join(); },
       "killed by ABRT"},
      {"abort()", [] { std::abort(); }, "killed by ABRT"},
      {"exit() from a library", [] { std::exit(3); }, "exit 3"},
      {"quick_exit()", [] { std::quick_exit(4); }, "exit 4"},
  };
  for (const Case& c : cases) {
    const auto end = EndChildWhileClaimed(c.provoke);
    EXPECT_EQ(HowItEnded(end.status), c.ended) << c.ending;
    EXPECT_EQ(end.dataRegister, kLinesIdle) << c.ending;
  }
}

TEST(ProcessEndGuardTest, LeavesIgnoredSignalsAndReleasedPortsAlone) {
  // A signal ignored from the start (nohup, a background job of a script)
  // stays ignored.
  const auto ignored = EndChildWhileClaimed([] { std::raise(SIGUSR2); },
                                            {.beforeGuard = [] { std::signal(SIGUSR2, SIG_IGN); }});
  EXPECT_EQ(HowItEnded(ignored.status), "exit " + std::to_string(kChildStillAlive));
  EXPECT_EQ(ignored.dataRegister, kLinesInProgrammingMode);

  // Once released, the port is none of the guard's business: its
  // descriptor may belong to another file by then.
  const auto released = EndChildWhileClaimed([] { std::raise(SIGUSR1); }, {.releasedFirst = true});
  EXPECT_EQ(HowItEnded(released.status), "killed by USR1");
  EXPECT_EQ(released.dataRegister, kLinesInProgrammingMode);
}

TEST(ProcessEndGuardTest, GivesTheSignalsBackWhenItGoes) {
  const auto handler = [](int signal) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
  };
  const auto ignoredBefore = std::signal(SIGPROF, SIG_IGN);
  {
    ProcessEndGuard guard;
    EXPECT_NE(handler(SIGUSR1), SIG_DFL);
    EXPECT_EQ(handler(SIGPROF), SIG_IGN);
    EXPECT_THROW(ProcessEndGuard(), std::logic_error) << "one per process";
  }
  EXPECT_EQ(handler(SIGUSR1), SIG_DFL);
  EXPECT_EQ(handler(SIGPROF), SIG_IGN);
  std::signal(SIGPROF, ignoredBefore);
}

}  // namespace
}  // namespace vestra
