#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapter/ftdi_device.h"
#include "adapter/ftdi_port_connector.h"
#include "adapter/pin_map.h"
#include "device/clock.h"
#include "sim/emulated_pic.h"

namespace vestra {

// What is plugged in, and how it misbehaves.
struct FtdiStandInOptions {
  // What the bus lists; the first one is the FT232R with the board on it.
  std::vector<FtdiDeviceInfo> devices{{"VS000001", "FT232R USB UART", 0}};
  // What opening the device answers: 0, kFtdiOpenFailed (no permission),
  // kFtdiClaimFailed (in use).
  int openResult = 0;
  // False: the FT232R with nothing on its pins.
  bool boardFitted = true;
  // The level a pin shows while it is not an output: the FT232R's weak
  // pull-ups make it high unless the board pulls it down.
  bool undrivenHigh = true;
  // The cable is pulled once this many bytes have gone out in bit-bang mode:
  // the chip loses its supply and every call fails from then on.
  std::optional<std::uint64_t> unplugAfterBytes;
  PicOptions chip;
};

// An FT232R as libftdi1 sees it, with a programming board wired to its DBUS
// pins by `board` and an emulated chip in the board's socket. Synchronous
// bit-bang mode as the chip does it: for each byte written, the pins are read
// first and the byte put out after, so a byte's own effect comes back with the
// next one. Pins that are not in the direction mask float.
//
// The clock is the one the chip's cycle times are measured on: read, never
// waited on.
class FtdiStandIn final : public FtdiDevice {
 public:
  FtdiStandIn(Clock& clock, const PinMap& board, FtdiStandInOptions options = {});

  int FindAll(std::vector<FtdiDeviceInfo>& found) override;
  int OpenAt(std::size_t index) override;
  int SetLatencyTimer(std::uint8_t ms) override;
  int SetBaudRate(int baud) override;
  int SetBitMode(std::uint8_t outputs, std::uint8_t mode) override;
  int Purge() override;
  int WriteSubmit(const std::vector<std::uint8_t>& bytes) override;
  int ReadData(std::uint8_t* buffer, int size) override;
  int TransferDone() override;
  void Close() override;
  std::string ErrorString() override;

  EmulatedPic* Chip() { return chip_.get(); }
  // Write transfers, and bytes each way, since the stand-in was made.
  std::uint64_t Transfers() const { return transfers_; }
  std::uint64_t BytesOut() const { return bytesOut_; }
  std::uint64_t BytesIn() const { return bytesIn_; }
  // Every state the board's lines have been in, in order, from plug-in on.
  const std::vector<LineLevels>& BoardStates() const { return states_; }
  bool IsOpen() const { return open_; }
  bool Unplugged() const { return unplugged_; }

 private:
  // The byte on the pins as the FT232R drives them: the latch where a pin is
  // an output, the pull level elsewhere.
  std::uint8_t Driven() const;
  // The same with the board's answer on the data-in pin.
  std::uint8_t Pins() const;
  bool DataLineHigh() const;
  void ShowBoard();

  PinMap board_;
  FtdiStandInOptions options_;
  std::unique_ptr<EmulatedPic> chip_;
  bool open_ = false;
  bool unplugged_ = false;
  bool bitBang_ = false;
  std::uint8_t outputs_ = 0;
  std::uint8_t latch_ = 0;  // all zeros after power-up
  std::deque<std::uint8_t> received_;
  std::uint64_t transfers_ = 0;
  std::uint64_t bytesOut_ = 0;
  std::uint64_t bytesIn_ = 0;
  std::vector<LineLevels> states_;
  std::string error_;
};

// A maker for FtdiPortConnector that hands `device` to every job, each job
// closing it as it would a real one; the stand-in stays with its owner, so
// that the chip can be looked at afterwards.
FtdiDeviceMaker LendingMaker(FtdiDevice& device);

}  // namespace vestra
