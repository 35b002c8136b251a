#include "adapter/ftdi_port_connector.h"

#include <string_view>

#include "adapter/ftdi_frame_link.h"
#include "base/failure_message.h"

namespace vestra {

namespace {

std::string DeviceLine(const FtdiDeviceInfo& info) {
  if (info.stringsError != 0) {
    return "  (a device this user may not open: install the udev rule, see below)";
  }
  return "  " + std::string(kFtdiPortPrefix) + info.serial + "  " + info.description;
}

std::string AccessRemedy() {
  return std::string("This user may not open the device. Install the udev rule ") + kFtdiUdevRule +
         " (the Debian package does; copy it from the source's packaging/ folder otherwise), "
         "then unplug the board and plug it in again. The rule gives the person logged in at "
         "the seat access.";
}

}  // namespace

bool IsFtdiPort(const std::string& name) {
  return name == kFtdiPortName || name.starts_with(kFtdiPortPrefix);
}

std::unique_ptr<Port> FtdiPortConnector::Connect() {
  throw FailureMessage("The FTDI adapter has no parallel port registers.");
}

std::unique_ptr<FrameLink> FtdiPortConnector::ConnectLink(Clock& clock, LineShadow& /*shadow*/) {
  std::unique_ptr<FtdiDevice> device = makeDevice_();
  std::vector<FtdiDeviceInfo> found;
  const int count = device->FindAll(found);
  if (count < 0) {
    throw FailureMessage(kNoFtdiDevice, "looking for USB devices failed: " + device->ErrorString());
  }
  if (found.empty()) {
    throw FailureMessage(kNoFtdiDevice,
                         "no FT232R, FT2232 or FT232H is connected. Plug the board in; "
                         "'vestra-cli adapters' lists what is connected.");
  }
  std::size_t index = found.size();
  if (serial_.empty()) {
    if (found.size() > 1) {
      std::string list;
      for (const FtdiDeviceInfo& info : found) {
        list += "\n" + DeviceLine(info);
      }
      throw FailureMessage(kSeveralFtdiDevices, "choose one with --port ftdi:SERIAL:" + list);
    }
    index = 0;
  } else {
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (found[i].stringsError == 0 && found[i].serial == serial_) {
        index = i;
      }
    }
    if (index == found.size()) {
      bool unreadable = false;
      std::string list;
      for (const FtdiDeviceInfo& info : found) {
        unreadable = unreadable || info.stringsError != 0;
        list += "\n" + DeviceLine(info);
      }
      throw FailureMessage(unreadable ? kFtdiAccessDenied : kNoFtdiDevice,
                           "none with serial number " + serial_ + " among:" + list +
                               (unreadable ? "\n" + AccessRemedy() : ""));
    }
  }
  if (found[index].stringsError == kFtdiOpenFailed) {
    throw FailureMessage(kFtdiAccessDenied, AccessRemedy());
  }
  const int opened = device->OpenAt(index);
  if (opened == kFtdiOpenFailed) {
    throw FailureMessage(kFtdiAccessDenied, AccessRemedy());
  }
  if (opened == kFtdiClaimFailed) {
    throw FailureMessage(kFtdiAccessDenied,
                         "the device is in use: another program has it open, or the kernel's "
                         "serial driver could not be detached from it (" +
                             device->ErrorString() +
                             "). Close the program that uses /dev/ttyUSB*, or unplug the board "
                             "and plug it in again.");
  }
  if (opened < 0) {
    throw FailureMessage(kFtdiAccessDenied, "libftdi: " + device->ErrorString());
  }
  auto link = std::make_unique<FtdiFrameLink>(std::move(device), pins_, clock);
  link->GuardWith(guard_);
  return link;
}

std::string FtdiDevicesText(FtdiDevice& device) {
  std::vector<FtdiDeviceInfo> found;
  const int count = device.FindAll(found);
  if (count < 0) {
    return "  (looking for USB devices failed: " + device.ErrorString() + ")\n";
  }
  if (found.empty()) {
    return "  (none connected)\n";
  }
  std::string text;
  bool unreadable = false;
  for (const FtdiDeviceInfo& info : found) {
    text += DeviceLine(info) + "\n";
    unreadable = unreadable || info.stringsError != 0;
  }
  if (unreadable) {
    text += AccessRemedy() + "\n";
  }
  return text;
}

}  // namespace vestra
