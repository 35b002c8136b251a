#pragma once

// Ends a child process in a chosen way while it holds a claimed port, and
// tells what the port's data register held after the child was gone: the
// register lives in memory the two processes share, as a parallel port's
// register outlives the process that wrote it.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <new>

#include "device/port.h"
#include "device/port_lines.h"
#include "device/process_end_guard.h"

namespace vestra::testing {

// In the middle of a job: supply and programming voltage on, clock low.
inline constexpr std::uint8_t kLinesInProgrammingMode = 0x02;
// What the child exits with when the ending did not end it.
inline constexpr int kChildStillAlive = 42;

// A port whose data register is the shared memory.
class SharedRegisterPort final : public Port, public IdleOnEnd {
 public:
  explicit SharedRegisterPort(std::atomic<int>& data) : data_(data) {}
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    if (address == kDataRegister) {
      data_ = value;
    }
  }
  std::uint8_t PortIn(std::uint16_t /*address*/) override { return 0; }
  void SetLinesIdleNow() noexcept override { data_ = kLinesIdle; }

 private:
  std::atomic<int>& data_;
};

struct ChildEnd {
  int status = 0;         // as waitpid gives it
  int dataRegister = -1;  // what the port held afterwards
};

struct EndingSetup {
  // Runs in the child before the guard is made (a signal ignored from the start).
  std::function<void()> beforeGuard = [] {};
  // The port is released again before the ending.
  bool releasedFirst = false;
};

// In a child: makes a guard, claims the port, takes it into programming
// mode and runs `ending`.
inline ChildEnd EndChildWhileClaimed(const std::function<void()>& ending,
                                     const EndingSetup& setup = {}) {
  void* memory = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  auto* data = new (memory) std::atomic<int>(-1);
  const pid_t child = ::fork();
  if (child == 0) {
    setup.beforeGuard();
    ProcessEndGuard guard;
    SharedRegisterPort port(*data);
    {
      const auto claim = guard.Register(port);
      port.PortOut(kDataRegister, kLinesInProgrammingMode);
      if (!setup.releasedFirst) {
        ending();
      }
    }
    if (setup.releasedFirst) {
      ending();
    }
    ::_exit(kChildStillAlive);
  }
  ChildEnd end;
  ::waitpid(child, &end.status, 0);
  end.dataRegister = data->load();
  ::munmap(memory, sizeof(std::atomic<int>));
  return end;
}

}  // namespace vestra::testing
