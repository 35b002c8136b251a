#include "sim/ftdi_stand_in.h"

#include <utility>

#include "sim/emulated_pic_factory.h"

namespace vestra {

namespace {
constexpr const char* kUnavailable = "USB device unavailable";
}  // namespace

FtdiStandIn::FtdiStandIn(Clock& clock, const PinMap& board, FtdiStandInOptions options)
    : board_(board), options_(std::move(options)) {
  if (options_.boardFitted) {
    chip_ = MakeEmulatedPic(clock, options_.chip);
  }
  ShowBoard();
}

std::uint8_t FtdiStandIn::Driven() const {
  const std::uint8_t floating = options_.undrivenHigh ? 0xFF : 0x00;
  const std::uint8_t driven = bitBang_ ? outputs_ : 0;
  return static_cast<std::uint8_t>((latch_ & driven) | (floating & ~driven));
}

std::uint8_t FtdiStandIn::Pins() const {
  std::uint8_t pins = Driven();
  const auto bit = static_cast<std::uint8_t>(1u << board_.dataIn.bit);
  const bool output = bitBang_ && (outputs_ & bit) != 0;
  if (options_.boardFitted && !output) {
    // The board drives the data-in pin with the data line, through its sense.
    pins = static_cast<std::uint8_t>(pins & ~bit);
    if (DataLineHigh() != board_.dataIn.inverted) {
      pins |= bit;
    }
  }
  return pins;
}

bool FtdiStandIn::DataLineHigh() const {
  // A wired AND: either side can pull the line low.
  return LevelsOfOutput(board_, Driven()).dataReleased &&
         (!chip_ || chip_->DataDrive() != PicDataDrive::DrivesLow);
}

void FtdiStandIn::ShowBoard() {
  const LineLevels levels = LevelsOfOutput(board_, Driven());
  if (states_.empty() || states_.back() != levels) {
    states_.push_back(levels);
  }
  if (chip_ && !unplugged_) {
    chip_->SetPins(PicPins{levels.supplyOn, levels.vppOn, levels.clockHigh, DataLineHigh()});
  }
}

int FtdiStandIn::FindAll(std::vector<FtdiDeviceInfo>& found) {
  found = unplugged_ ? std::vector<FtdiDeviceInfo>{} : options_.devices;
  return static_cast<int>(found.size());
}

int FtdiStandIn::OpenAt(std::size_t index) {
  if (unplugged_ || index >= options_.devices.size()) {
    error_ = "device not found";
    return -3;
  }
  if (options_.openResult < 0) {
    error_ = options_.openResult == kFtdiOpenFailed ? "libusb_open() failed"
                                                    : "unable to claim usb device";
    return options_.openResult;
  }
  open_ = true;
  return 0;
}

int FtdiStandIn::SetLatencyTimer(std::uint8_t /*ms*/) {
  return open_ && !unplugged_ ? 0 : kFtdiDeviceUnavailable;
}

int FtdiStandIn::SetBaudRate(int /*baud*/) {
  return open_ && !unplugged_ ? 0 : kFtdiDeviceUnavailable;
}

int FtdiStandIn::SetBitMode(std::uint8_t outputs, std::uint8_t mode) {
  if (!open_ || unplugged_) {
    return kFtdiDeviceUnavailable;
  }
  bitBang_ = mode == kBitModeSyncBitBang;
  outputs_ = outputs;
  ShowBoard();
  return 0;
}

int FtdiStandIn::Purge() {
  if (!open_ || unplugged_) {
    return kFtdiDeviceUnavailable;
  }
  received_.clear();
  return 0;
}

int FtdiStandIn::WriteSubmit(const std::vector<std::uint8_t>& bytes) {
  if (!open_ || unplugged_) {
    error_ = kUnavailable;
    return kFtdiDeviceUnavailable;
  }
  ++transfers_;
  if (!bitBang_) {
    return static_cast<int>(bytes.size());  // serial data on TXD: nothing to see here
  }
  for (const std::uint8_t byte : bytes) {
    if (options_.unplugAfterBytes && bytesOut_ >= *options_.unplugAfterBytes) {
      if (chip_) {
        chip_->SetPins(PicPins{});
      }
      unplugged_ = true;
      break;
    }
    ++bytesOut_;
    received_.push_back(Pins());
    latch_ = byte;
    ShowBoard();
  }
  return static_cast<int>(bytes.size());
}

int FtdiStandIn::ReadData(std::uint8_t* buffer, int size) {
  if (received_.empty() && unplugged_) {
    error_ = kUnavailable;
    return kFtdiDeviceUnavailable;
  }
  int n = 0;
  while (n < size && !received_.empty()) {
    buffer[n++] = received_.front();
    received_.pop_front();
  }
  bytesIn_ += static_cast<std::uint64_t>(n);
  return n;
}

int FtdiStandIn::TransferDone() {
  return unplugged_ ? kFtdiDeviceUnavailable : 0;
}

void FtdiStandIn::Close() {
  open_ = false;
}

std::string FtdiStandIn::ErrorString() {
  return error_;
}

namespace {

class LentDevice final : public FtdiDevice {
 public:
  explicit LentDevice(FtdiDevice& inner) : inner_(inner) {}
  int FindAll(std::vector<FtdiDeviceInfo>& found) override { return inner_.FindAll(found); }
  int OpenAt(std::size_t index) override { return inner_.OpenAt(index); }
  int SetLatencyTimer(std::uint8_t ms) override { return inner_.SetLatencyTimer(ms); }
  int SetBaudRate(int baud) override { return inner_.SetBaudRate(baud); }
  int SetBitMode(std::uint8_t outputs, std::uint8_t mode) override {
    return inner_.SetBitMode(outputs, mode);
  }
  int Purge() override { return inner_.Purge(); }
  int WriteSubmit(const std::vector<std::uint8_t>& bytes) override {
    return inner_.WriteSubmit(bytes);
  }
  int ReadData(std::uint8_t* buffer, int size) override { return inner_.ReadData(buffer, size); }
  int TransferDone() override { return inner_.TransferDone(); }
  void Close() override { inner_.Close(); }
  std::string ErrorString() override { return inner_.ErrorString(); }

 private:
  FtdiDevice& inner_;
};

}  // namespace

FtdiDeviceMaker LendingMaker(FtdiDevice& device) {
  return [&device] { return std::make_unique<LentDevice>(device); };
}

}  // namespace vestra
