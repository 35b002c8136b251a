#include "job/stop_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <array>

namespace vestra {

namespace {

constexpr std::array kEndSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array kPauseSignals = {SIGTSTP, SIGTTIN, SIGTTOU};

bool StartedIgnored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndSignals) {
    if (!StartedIgnored(signal)) {
      sigaddset(&set, signal);
    }
  }
  for (const int signal : kPauseSignals) {
    if (!StartedIgnored(signal)) {
      sigaddset(&set, signal);
    }
  }
  return set;
}

}  // namespace

StopSignals::StopSignals() : set_(StopSet()) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &brokenPipe_);

  if (pthread_sigmask(SIG_BLOCK, &set_, nullptr) != 0) {
    return;
  }
  fd_ = signalfd(-1, &set_, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) {
    pthread_sigmask(SIG_UNBLOCK, &set_, nullptr);
  }
}

StopSignals::~StopSignals() {
  if (fd_ >= 0) {
    // Drain what is queued so that unblocking does not deliver it after all.
    while (Take() != 0) {
    }
    ::close(fd_);
    pthread_sigmask(SIG_UNBLOCK, &set_, nullptr);
  }
  sigaction(SIGPIPE, &brokenPipe_, nullptr);
}

int StopSignals::Take() {
  if (fd_ < 0) {
    return 0;
  }
  int taken = 0;
  signalfd_siginfo info{};
  while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    const int signal = static_cast<int>(info.ssi_signo);
    if (taken == 0 || IsPause(taken)) {
      taken = signal;
    }
  }
  return taken;
}

bool StopSignals::IsPause(int signal) {
  for (const int pause : kPauseSignals) {
    if (signal == pause) {
      return true;
    }
  }
  return false;
}

void StopSignals::PauseProcess(int signal) {
  // Sent again while blocked, the signal waits; let through for a moment, it
  // takes its default action and stops the whole process right here. The
  // kernel drops it instead when no shell could continue the process (an
  // orphaned process group), and then there is nothing to wait for.
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  ::kill(::getpid(), signal);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  pthread_sigmask(SIG_BLOCK, &one, nullptr);
}

}  // namespace vestra
