#pragma once

#include <memory>

#include "device/clock.h"
#include "device/frame_link.h"
#include "device/port.h"
#include "device/port_lines.h"
#include "device/process_end_guard.h"

namespace vestra {

// Where a job gets its port. A real port is opened and claimed for the length
// of one job and released when the returned object goes, so that other
// programs (a printer driver) can have it between jobs.
class PortConnector {
 public:
  virtual ~PortConnector() = default;
  // Throws FailureMessage when the port cannot be had, naming the reason.
  virtual std::unique_ptr<Port> Connect() = 0;
  // The frames of one job. A register port gets the port's lines with the
  // process's shadow of its data register, access for access; an adapter that
  // batches its frames brings its own link.
  virtual std::unique_ptr<FrameLink> ConnectLink(Clock& clock, LineShadow& shadow);
};

// Hands out a port that lives elsewhere (the simulated adapter, a test double):
// nothing to open, nothing to release.
class BorrowedPortConnector final : public PortConnector {
 public:
  explicit BorrowedPortConnector(Port& port) : port_(port) {}
  std::unique_ptr<Port> Connect() override;

 private:
  Port& port_;
};

// Claims through `inner` and keeps `idle` registered with the guard for as
// long as each claim lasts: for a port whose object outlives its claims (the
// simulated adapter).
class GuardedPortConnector final : public PortConnector {
 public:
  GuardedPortConnector(std::unique_ptr<PortConnector> inner, IdleOnEnd& idle,
                       ProcessEndGuard& guard)
      : inner_(std::move(inner)), idle_(idle), guard_(guard) {}
  std::unique_ptr<Port> Connect() override;

 private:
  std::unique_ptr<PortConnector> inner_;
  IdleOnEnd& idle_;
  ProcessEndGuard& guard_;
};

}  // namespace vestra
