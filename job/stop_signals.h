#pragma once

namespace vestra {

// SIGINT, SIGTERM and SIGHUP turned from "die now" into a request that the
// program takes when it is safe. The parallel port keeps its last value after a
// process dies, so dying in the middle of a pass would leave the programming
// voltage on the chip. While an object of this class lives, the three signals
// are blocked and queue up on a descriptor; the job polls it between words.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // True when a stop was asked for since the last call (never waits).
  bool Take();
  // Readable when a stop is waiting, for an event loop to watch; -1 when the
  // signals could not be redirected (they then keep their usual effect).
  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace vestra
