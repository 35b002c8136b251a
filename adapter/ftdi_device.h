#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vestra {

// libftdi's bit modes and the result code of a device that has gone away.
inline constexpr std::uint8_t kBitModeSyncBitBang = 0x04;
inline constexpr int kFtdiDeviceUnavailable = -666;
// libftdi's codes for a device that could not be opened or claimed.
inline constexpr int kFtdiOpenFailed = -4;
inline constexpr int kFtdiClaimFailed = -5;

// A device as the USB bus lists it.
struct FtdiDeviceInfo {
  std::string serial;
  std::string description;
  // 0 when the strings could be read; libftdi's negative code otherwise
  // (kFtdiOpenFailed when the user may not open the device).
  int stringsError = 0;
};

// The libftdi1 calls the USB adapter makes, one method each, with libftdi's
// results (negative on failure). The real one calls the library; a stand-in
// models an FT232R with a board behind it.
class FtdiDevice {
 public:
  virtual ~FtdiDevice() = default;

  // ftdi_usb_find_all for FTDI's own product IDs, then ftdi_usb_get_strings2 on
  // each. The count found, or a negative code.
  virtual int FindAll(std::vector<FtdiDeviceInfo>& found) = 0;
  // ftdi_usb_open_dev on the device at `index` of the last FindAll, detaching
  // the kernel's serial driver for as long as the device is open.
  virtual int OpenAt(std::size_t index) = 0;
  virtual int SetLatencyTimer(std::uint8_t ms) = 0;
  virtual int SetBaudRate(int baud) = 0;
  // ftdi_set_bitmode: `outputs` has a 1 for every pin to drive.
  virtual int SetBitMode(std::uint8_t outputs, std::uint8_t mode) = 0;
  // ftdi_tcioflush: drops what waits in either buffer.
  virtual int Purge() = 0;
  // ftdi_write_data_submit: starts sending `bytes`, which must stay as they are
  // until TransferDone.
  virtual int WriteSubmit(const std::vector<std::uint8_t>& bytes) = 0;
  // ftdi_read_data: what has arrived, up to `size` bytes; 0 when nothing yet.
  virtual int ReadData(std::uint8_t* buffer, int size) = 0;
  // ftdi_transfer_data_done for the last WriteSubmit.
  virtual int TransferDone() = 0;
  virtual void Close() = 0;
  virtual std::string ErrorString() = 0;
};

}  // namespace vestra
