#pragma once

#include <csignal>
#include <vector>

namespace vestra {

// What a claimed port does to switch its adapter off while the process ends
// under it. It is called from a signal handler, from exit() or from
// std::terminate, on whichever thread that happens, possibly while the same
// port is in the middle of a write: it must be async-signal-safe (system
// calls on state prepared beforehand; no allocation, no locks, no throw).
class IdleOnEnd {
 public:
  virtual void SetLinesIdleNow() noexcept = 0;

 protected:
  ~IdleOnEnd() = default;
};

// Takes every claimed port's lines to idle (programming voltage and supply
// off) on each way the process can end without the job's own way out:
//
//  - a signal whose default action ends the process and that StopSignals
//    does not take (SIGUSR1, SIGALRM, SIGXCPU, the real-time signals and the
//    like), and the faults of the program itself (SIGSEGV, SIGBUS, ...);
//  - abort(), hence std::terminate (an uncaught exception), qFatal and a
//    failed assert, all of which end in SIGABRT; std::terminate is hooked as
//    well, in case SIGABRT is not ours;
//  - exit() and quick_exit() from anywhere, Qt's own when the display goes
//    away (logging out, a crashed X server) included.
//
// The port's lines are set idle, then the ending goes on as it would have:
// a signal is raised again with its default action, so the exit status still
// says which one it was. A signal that is ignored or handled by someone else
// when the guard is made is left alone (nohup stays in force). SIGKILL and
// _exit() cannot be caught; `vestra-cli off` is the way out after those.
//
// The lines are set from whichever thread the ending comes on. Linux gives a
// signal sent to the process to its main thread, the one that writes the
// port, unless that thread blocks it; a fault is taken on the thread that
// made it, and a write of the main thread's own could then still follow the
// idle one in the moment before the process is gone.
//
// One guard for the process, owned by main() and passed by reference to
// whatever claims a port. A port registers for exactly as long as it is
// claimed and must unregister before its descriptor goes.
class ProcessEndGuard {
 public:
  // While it lives, `port` is set idle if the process ends. Unregisters when
  // it goes.
  class Registration {
   public:
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&&) = delete;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration();

   private:
    friend class ProcessEndGuard;
    explicit Registration(int slot) : slot_(slot) {}
    int slot_;
  };

  // Throws std::logic_error when a guard exists already.
  ProcessEndGuard();
  // Gives the signals and std::terminate back what they had before.
  ~ProcessEndGuard();
  ProcessEndGuard(const ProcessEndGuard&) = delete;
  ProcessEndGuard& operator=(const ProcessEndGuard&) = delete;

  // Throws FailureMessage when too many ports are claimed at once.
  [[nodiscard]] Registration Register(IdleOnEnd& port);

 private:
  struct TakenSignal {
    int signal;
    struct sigaction previous;
  };
  std::vector<TakenSignal> taken_;
};

}  // namespace vestra
