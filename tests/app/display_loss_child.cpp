// Stands for vestra in the middle of a job when the X display goes away: a
// Qt application on the display of its environment, holding a claimed port
// whose data register is the first byte of the file named on its command
// line (a port's register outlives the process that wrote it; so does a
// file). Prints "ready" once it is up.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "device/port.h"
#include "device/port_lines.h"
#include "device/process_end_guard.h"
#include "tests/support/process_ending.h"

namespace {

class FileRegisterPort final : public vestra::Port, public vestra::IdleOnEnd {
 public:
  explicit FileRegisterPort(int descriptor) : descriptor_(descriptor) {}
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    if (address == vestra::kDataRegister) {
      Put(value);
    }
  }
  std::uint8_t PortIn(std::uint16_t /*address*/) override { return 0; }
  void SetLinesIdleNow() noexcept override { Put(vestra::kLinesIdle); }

 private:
  void Put(std::uint8_t value) const noexcept {
    static_cast<void>(::pwrite(descriptor_, &value, 1, 0));
  }
  int descriptor_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: display_loss_child REGISTER-FILE\n", stderr);
    return 2;
  }
  const int registerFile = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (registerFile < 0) {
    std::perror(argv[1]);
    return 2;
  }
  vestra::ProcessEndGuard guard;
  FileRegisterPort port(registerFile);
  const auto claim = guard.Register(port);
  port.PortOut(vestra::kDataRegister, vestra::testing::kLinesInProgrammingMode);

  int qtArgumentCount = 1;
  QApplication application(qtArgumentCount, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("display loss"));
  window.show();
  QTimer::singleShot(0, [] {
    std::puts("ready");
    std::fflush(stdout);
  });
  return application.exec();
}
