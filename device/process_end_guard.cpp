#include "device/process_end_guard.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "base/failure_message.h"

namespace vestra {

namespace {

// The one exception to "no mutable globals": a signal handler, a function
// given to atexit() and a terminate handler receive no argument, so what
// they need must sit in static storage. It is kept to the ports claimed at
// this moment and the terminate handler to hand on to; the rest belongs to
// the guard object. Lock-free atomics, since a handler may interrupt a
// registration on its own thread.
constexpr std::size_t kSlots = 8;
std::array<std::atomic<IdleOnEnd*>, kSlots> claimedPorts;
std::atomic<std::terminate_handler> previousTerminate{nullptr};
std::atomic<bool> guardExists{false};
static_assert(std::atomic<IdleOnEnd*>::is_always_lock_free);

// Default action "terminate" or "core" and not taken by StopSignals (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT); the real-time signals are added at run time.
constexpr std::array kEndingSignals = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                       SIGXFSZ, SIGPOLL, SIGPIPE, SIGSTKFLT, SIGPWR,
                                       // A fault of the program itself, and abort().
                                       SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

void SetClaimedPortsIdle() noexcept {
  for (auto& slot : claimedPorts) {
    if (IdleOnEnd* port = slot.load()) {
      port->SetLinesIdleNow();
    }
  }
}

void OnEndingSignal(int signal) {
  SetClaimedPortsIdle();
  // Then the signal's own effect, as if nobody had caught it: raised again
  // with the default action it waits until this handler returns (every
  // signal is blocked in here) and ends the process with the status a shell
  // reports for it. A fault is raised again by its instruction anyway.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

[[noreturn]] void OnTerminate() {
  SetClaimedPortsIdle();
  if (const std::terminate_handler previous = previousTerminate.load()) {
    previous();  // prints what was thrown, then aborts
  }
  std::abort();
}

void OnExit() {
  SetClaimedPortsIdle();
}

// atexit() cannot be undone, so it is asked once for the whole process; with
// no port claimed the function does nothing.
void HookExitOnce() {
  static const bool hooked = std::atexit(OnExit) == 0 && std::at_quick_exit(OnExit) == 0;
  if (!hooked) {
    throw FailureMessage(
        "Cannot arrange for the adapter's lines to be switched off when "
        "the program ends: out of memory.");
  }
}

}  // namespace

ProcessEndGuard::ProcessEndGuard() {
  if (guardExists.exchange(true)) {
    throw std::logic_error("a second ProcessEndGuard in one process");
  }
  try {
    HookExitOnce();
  } catch (...) {
    guardExists = false;
    throw;
  }

  std::vector<int> signals(kEndingSignals.begin(), kEndingSignals.end());
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    signals.push_back(signal);
  }
  struct sigaction ours {};
  ours.sa_handler = OnEndingSignal;
  sigfillset(&ours.sa_mask);
  for (const int signal : signals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0) {
      continue;
    }
    // Ignored (nohup) or someone else's (a sanitizer's fault handler): theirs.
    const bool byDefault = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
    if (byDefault && sigaction(signal, &ours, nullptr) == 0) {
      taken_.push_back({signal, current});
    }
  }

  previousTerminate = std::set_terminate(OnTerminate);
}

ProcessEndGuard::~ProcessEndGuard() {
  for (const TakenSignal& taken : taken_) {
    sigaction(taken.signal, &taken.previous, nullptr);
  }
  std::set_terminate(previousTerminate.exchange(nullptr));
  guardExists = false;
}

ProcessEndGuard::Registration ProcessEndGuard::Register(IdleOnEnd& port) {
  for (std::size_t slot = 0; slot < kSlots; ++slot) {
    IdleOnEnd* free = nullptr;
    if (claimedPorts[slot].compare_exchange_strong(free, &port)) {
      return Registration(static_cast<int>(slot));
    }
  }
  throw FailureMessage("Too many ports are claimed at once.");
}

ProcessEndGuard::Registration::Registration(Registration&& other) noexcept : slot_(other.slot_) {
  other.slot_ = -1;
}

ProcessEndGuard::Registration::~Registration() {
  if (slot_ >= 0) {
    claimedPorts[static_cast<std::size_t>(slot_)].store(nullptr);
  }
}

}  // namespace vestra
