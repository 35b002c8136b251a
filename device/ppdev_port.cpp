#include "device/ppdev_port.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/failure_message.h"
#include "device/port_lines.h"

namespace vestra {

namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

}  // namespace

std::string PpdevOpenFailureMessage(const std::string& device, int error) {
  const std::string head = "Cannot open the parallel port " + device + ": " + Reason(error) + ". ";
  switch (error) {
    case ENOENT:
      return head +
             "Load the ppdev driver (sudo modprobe ppdev), check that the machine has a "
             "parallel port, or choose another port with --port.";
    case EACCES:
    case EPERM:
      return head +
             "Add your user to the group lp (sudo adduser $USER lp), then log out and in again.";
    case ENXIO:
    case ENODEV:
      return head + "The device has no port behind it; choose another port with --port.";
    case EBUSY:
      return head + "Another program holds it; close that program and try again.";
    default:
      return head + "Choose another port with --port.";
  }
}

PpdevPort::PpdevPort(std::string device, ProcessEndGuard& guard, std::uint8_t idleValue)
    : device_(std::move(device)), idleValue_(idleValue) {
  fd_ = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) {
    throw FailureMessage(PpdevOpenFailureMessage(device_, errno));
  }
  // Without PPEXCL a claim waits for whoever holds the port (the printer
  // driver, another programmer) and may never return; with it the claim fails
  // at once.
  if (::ioctl(fd_, PPEXCL) != 0) {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == ENOTTY || error == EINVAL) {
      throw FailureMessage(device_ + " is not a parallel port device (" + Reason(error) +
                           "). Choose a ppdev device such as " + kDefaultPortDevice +
                           " with --port.");
    }
    FailAccess("set exclusive access to", error);
  }
  if (::ioctl(fd_, PPCLAIM) != 0) {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    throw FailureMessage("The parallel port " + device_ +
                         " is in use by another program or driver (" + Reason(error) +
                         "). Close the other program, or unload the printer driver "
                         "(sudo modprobe -r lp), and try again.");
  }
  // Data lines as outputs: a port left in reverse mode would float D0 to D3.
  int forward = 0;
  if (::ioctl(fd_, PPDATADIR, &forward) != 0) {
    const int error = errno;
    ::ioctl(fd_, PPRELEASE);
    ::close(fd_);
    fd_ = -1;
    FailAccess("set the data direction of", error);
  }
  try {
    registration_.emplace(guard.Register(*this));
  } catch (...) {
    ::ioctl(fd_, PPRELEASE);
    ::close(fd_);
    fd_ = -1;
    throw;
  }
}

PpdevPort::~PpdevPort() {
  // Before the descriptor goes: a late ending must not write to whatever
  // file gets its number next.
  registration_.reset();
  if (fd_ >= 0) {
    // Nothing useful can be done if these fail: the descriptor goes either way
    // and closing it releases the claim too.
    ::ioctl(fd_, PPRELEASE);
    ::close(fd_);
  }
}

void PpdevPort::FailAccess(const char* what, int error) const {
  throw FailureMessage("Cannot " + std::string(what) + " the parallel port " + device_ + ": " +
                       Reason(error) + ".");
}

void PpdevPort::PortOut(std::uint16_t address, std::uint8_t value) {
  unsigned char byte = value;
  int request = 0;
  if (address == kDataRegister) {
    request = PPWDATA;
  } else if (address == kControlRegister) {
    request = PPWCONTROL;
  } else {
    FailAccess("write an unknown register of", EINVAL);
  }
  if (::ioctl(fd_, request, &byte) != 0) {
    FailAccess("write to", errno);
  }
}

void PpdevPort::SetLinesIdleNow() noexcept {
  // On the stack, not shared: the handler may have interrupted PortOut.
  unsigned char idle = idleValue_;
  // Nothing is left to tell if it fails; the process is ending either way.
  static_cast<void>(::ioctl(fd_, PPWDATA, &idle));
}

std::uint8_t PpdevPort::PortIn(std::uint16_t address) {
  if (address != kStatusRegister) {
    FailAccess("read an unknown register of", EINVAL);
  }
  unsigned char byte = 0;
  if (::ioctl(fd_, PPRSTATUS, &byte) != 0) {
    FailAccess("read from", errno);
  }
  return byte;
}

}  // namespace vestra
