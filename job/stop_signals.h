#pragma once

#include <csignal>

namespace vestra {

// The signals a terminal, a pipe or a desktop sends, turned from "die now" or
// "stop now" into requests that the program takes when it is safe. The
// parallel port keeps its last value after a process dies or while it is
// stopped, so either in the middle of a pass would leave the programming
// voltage on the chip. While an object of this class lives:
//
//  - SIGINT, SIGTERM, SIGHUP and SIGQUIT (requests to end) and SIGTSTP,
//    SIGTTIN and SIGTTOU (requests to pause) are blocked and queue up on a
//    descriptor; the job polls it between words. A signal that the process
//    was started with ignored (nohup, a background job of a script) stays
//    ignored.
//  - SIGPIPE is ignored: a write to a closed pipe fails with EPIPE instead of
//    ending the process, and the writer decides what that means.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that asked for a stop since the last call, 0 when none (never
  // waits). When several came, a request to end wins over one to pause.
  int Take();
  // Readable when a stop is waiting, for an event loop to watch; -1 when the
  // signals could not be redirected (they then keep their usual effect).
  int Descriptor() const { return fd_; }

  // True for the signals that ask the process to pause rather than to end.
  static bool IsPause(int signal);
  // Stops the process as `signal` (one of the pause signals) would have, and
  // returns once it is continued. Only for when the lines are idle.
  void PauseProcess(int signal);

 private:
  sigset_t set_{};
  int fd_ = -1;
  struct sigaction brokenPipe_ {};
};

}  // namespace vestra
