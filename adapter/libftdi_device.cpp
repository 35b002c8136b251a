#include "adapter/libftdi_device.h"

#include <ftdi.h>

#include <array>
#include <vector>

namespace vestra {

namespace {

constexpr int kStringLength = 128;

class LibFtdiDevice final : public FtdiDevice {
 public:
  LibFtdiDevice() : context_(ftdi_new()) {
    if (context_ != nullptr) {
      // The kernel's serial driver claims an FT232R as soon as it is plugged
      // in; it is detached while the device is open and bound again after, so
      // that /dev/ttyUSB0 comes back when the job is done.
      context_->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    }
  }
  ~LibFtdiDevice() override {
    Close();
    FreeList();
    if (context_ != nullptr) {
      ftdi_free(context_);
    }
  }
  LibFtdiDevice(const LibFtdiDevice&) = delete;
  LibFtdiDevice& operator=(const LibFtdiDevice&) = delete;

  int FindAll(std::vector<FtdiDeviceInfo>& found) override {
    found.clear();
    if (context_ == nullptr) {
      return -1;
    }
    FreeList();
    // Vendor and product 0: libftdi's list of FTDI's own IDs (FT232R,
    // FT2232, FT4232H, FT232H, FT230X).
    const int count = ftdi_usb_find_all(context_, &list_, 0, 0);
    if (count < 0) {
      return count;
    }
    for (ftdi_device_list* entry = list_; entry != nullptr; entry = entry->next) {
      std::array<char, kStringLength> description{};
      std::array<char, kStringLength> serial{};
      FtdiDeviceInfo info;
      info.stringsError =
          ftdi_usb_get_strings2(context_, entry->dev, nullptr, 0, description.data(), kStringLength,
                                serial.data(), kStringLength);
      info.description = description.data();
      info.serial = serial.data();
      found.push_back(info);
      devices_.push_back(entry->dev);
    }
    return count;
  }

  int OpenAt(std::size_t index) override {
    if (index >= devices_.size()) {
      return -3;
    }
    const int result = ftdi_usb_open_dev(context_, devices_[index]);
    open_ = result == 0;
    return result;
  }

  int SetLatencyTimer(std::uint8_t ms) override { return ftdi_set_latency_timer(context_, ms); }
  int SetBaudRate(int baud) override { return ftdi_set_baudrate(context_, baud); }
  int SetBitMode(std::uint8_t outputs, std::uint8_t mode) override {
    return ftdi_set_bitmode(context_, outputs, mode);
  }
  int Purge() override { return ftdi_tcioflush(context_); }

  int WriteSubmit(const std::vector<std::uint8_t>& bytes) override {
    // libftdi takes a non-const buffer but only reads it.
    pending_ = ftdi_write_data_submit(context_, const_cast<unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
    return pending_ == nullptr ? kFtdiDeviceUnavailable : static_cast<int>(bytes.size());
  }
  int ReadData(std::uint8_t* buffer, int size) override {
    return ftdi_read_data(context_, buffer, size);
  }
  int TransferDone() override {
    if (pending_ == nullptr) {
      return 0;
    }
    const int result = ftdi_transfer_data_done(pending_);
    pending_ = nullptr;
    return result;
  }

  void Close() override {
    if (pending_ != nullptr) {
      ftdi_transfer_data_done(pending_);
      pending_ = nullptr;
    }
    if (open_) {
      ftdi_usb_close(context_);
      open_ = false;
    }
  }

  std::string ErrorString() override {
    return context_ != nullptr ? ftdi_get_error_string(context_)
                               : "libusb could not be started: no USB support on this machine";
  }

 private:
  void FreeList() {
    devices_.clear();
    if (list_ != nullptr) {
      ftdi_list_free(&list_);
    }
  }

  ftdi_context* context_;
  ftdi_device_list* list_ = nullptr;
  std::vector<libusb_device*> devices_;
  ftdi_transfer_control* pending_ = nullptr;
  bool open_ = false;
};

}  // namespace

std::unique_ptr<FtdiDevice> MakeLibFtdiDevice() {
  return std::make_unique<LibFtdiDevice>();
}

}  // namespace vestra
