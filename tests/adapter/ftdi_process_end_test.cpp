// A job on the USB adapter that the process's end cuts short leaves the board
// idle, as the parallel port's does: the link is registered with the guard for
// as long as it lives.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <new>

#include "adapter/ftdi_port_connector.h"
#include "sim/ftdi_stand_in.h"
#include "tests/support/fake_clock.h"

namespace vestra {
namespace {

// The stand-in, with the last byte written to its pins kept in memory the
// test process shares with the child that ends.
class SharedPinsDevice final : public FtdiDevice {
 public:
  SharedPinsDevice(FtdiDevice& inner, std::atomic<int>& lastByte)
      : inner_(inner), lastByte_(lastByte) {}
  int FindAll(std::vector<FtdiDeviceInfo>& found) override { return inner_.FindAll(found); }
  int OpenAt(std::size_t index) override { return inner_.OpenAt(index); }
  int SetLatencyTimer(std::uint8_t ms) override { return inner_.SetLatencyTimer(ms); }
  int SetBaudRate(int baud) override { return inner_.SetBaudRate(baud); }
  int SetBitMode(std::uint8_t outputs, std::uint8_t mode) override {
    return inner_.SetBitMode(outputs, mode);
  }
  int Purge() override { return inner_.Purge(); }
  int WriteSubmit(const std::vector<std::uint8_t>& bytes) override {
    if (!bytes.empty()) {
      lastByte_ = bytes.back();
    }
    return inner_.WriteSubmit(bytes);
  }
  int ReadData(std::uint8_t* buffer, int size) override { return inner_.ReadData(buffer, size); }
  int TransferDone() override { return inner_.TransferDone(); }
  void Close() override { inner_.Close(); }
  std::string ErrorString() override { return inner_.ErrorString(); }

 private:
  FtdiDevice& inner_;
  std::atomic<int>& lastByte_;
};

// In a child: a link through the connector, in programming mode, then `ending`.
// The last byte the board was given, after the child is gone.
int LastByteAfter(const std::function<void()>& ending) {
  void* memory = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  auto* lastByte = new (memory) std::atomic<int>(-1);
  const pid_t child = ::fork();
  if (child == 0) {
    ProcessEndGuard guard;
    testing::FakeClock clock{0, 1};
    testing::FakeClockView view{clock};
    FtdiStandIn standIn(view, kClassicPins);
    FtdiPortConnector connector(
        [&] { return std::make_unique<SharedPinsDevice>(standIn, *lastByte); }, "", kClassicPins,
        guard);
    LineShadow unused;
    const auto link = connector.ConnectLink(clock, unused);
    link->EnterProgrammingMode();
    link->SendCommand(Command::ReadData);
    link->ReadDataWord();
    ending();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const int last = lastByte->load();
  ::munmap(memory, sizeof(std::atomic<int>));
  return last;
}

TEST(FtdiProcessEndTest, EveryEndingLeavesTheBoardIdle) {
  const int idle = OutputByte(kClassicPins, kIdleLevels);
  struct Ending {
    const char* name;
    std::function<void()> end;
  };
  const Ending endings[] = {
      {"exit", [] { std::exit(3); }},
      {"a signal whose default ends the process", [] { std::raise(SIGUSR1); }},
      {"an uncaught exception", [] { std::terminate(); }},
  };
  for (const Ending& ending : endings) {
    EXPECT_EQ(LastByteAfter(ending.end), idle) << ending.name;
  }
  // The control: a child that leaves without any of the guard's ways out keeps
  // the board where the job had it.
  EXPECT_NE(LastByteAfter([] { ::_exit(0); }), idle);
}

}  // namespace
}  // namespace vestra
