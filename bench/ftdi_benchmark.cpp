// Runs the fast job (one erase, the used words, a verify of every word, the
// configuration word) through the FTDI adapter on a stand-in FT232R with the
// emulated chip, for programs of 16, 148 and 1024 used words, and prints what
// crosses the USB bus: transfers and bytes per programmed word and per
// verified word, and the job's time on real hardware estimated at 1 ms per
// transfer beside the waits the chip is owed. Prints figures and targets; fails
// only when the chip ends up holding something other than the image.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "adapter/ftdi_port_connector.h"
#include "device/device_operations.h"
#include "sim/ftdi_stand_in.h"

namespace {

using namespace vestra;

// A millisecond clock that moves on by one at every read: the waits end at
// once, and the chip's cycles still see their time pass.
class SteppingClock final : public Clock {
 public:
  std::uint32_t timeGetTime() override { return now_++; }

 private:
  std::uint32_t now_ = 0;
};

// The chip's clock: reads the stepping clock without moving it.
class ClockView final : public Clock {
 public:
  explicit ClockView(const std::uint32_t& now) : now_(now) {}
  std::uint32_t timeGetTime() override { return now_; }

 private:
  const std::uint32_t& now_;
};

// Where the bus counters stood at a pass's first and last step.
struct BusMarks {
  std::uint64_t steps = 0;
  std::uint64_t firstTransfers = 0, lastTransfers = 0;
  std::uint64_t firstBytes = 0, lastBytes = 0;
};

class Unattended final : public OperatorInterface {
  class Window final : public ProgressWindow {
   public:
    Window(const FtdiStandIn& device, BusMarks& marks) : device_(device), marks_(marks) {
      marks_ = {};
    }
    bool Open() override { return true; }
    void SetStatusText(const std::string&) override {}
    void SetBarRange(std::int32_t, std::int32_t) override {}
    std::int32_t SetBarStep(std::int32_t) override { return 0; }
    int TakeCancelRequest() override { return 0; }
    int StepProgress() override {
      if (marks_.steps++ == 0) {
        marks_.firstTransfers = device_.Transfers();
        marks_.firstBytes = device_.BytesOut();
      }
      marks_.lastTransfers = device_.Transfers();
      marks_.lastBytes = device_.BytesOut();
      return 0;
    }
    void Close() override {}

   private:
    const FtdiStandIn& device_;
    BusMarks& marks_;
  };

 public:
  Unattended(const FtdiStandIn& device, BusMarks& marks) : device_(device), marks_(marks) {}
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override {
    return std::make_unique<Window>(device_, marks_);
  }
  bool AskYesNo(const std::string&) override { return false; }
  void ShowFailure(const std::string&, const std::string&) override {}

 private:
  const FtdiStandIn& device_;
  BusMarks& marks_;
};

// The job's own figures, without the device set-up.
struct JobFigures {
  double transfersPerWritten = 0, bytesPerWritten = 0;
  double transfersPerVerified = 0, bytesPerVerified = 0;
  std::uint64_t transfers = 0, bytes = 0;
  double waitsMs = 0;
  bool chipHoldsImage = false;
};

double Per(std::uint64_t first, std::uint64_t last, const BusMarks& marks) {
  return marks.steps < 2 ? 0.0
                         : static_cast<double>(last - first) / static_cast<double>(marks.steps - 1);
}

ProgramImage ImageOfUsedWords(std::size_t used) {
  ProgramImage image;
  image.fill(kBlankWord);
  for (std::size_t i = 0; i < used; ++i) {
    image[i] = static_cast<std::uint32_t>(0x2800 + i * 7) & 0x37FF;
  }
  return image;
}

JobFigures RunFastJob(std::size_t used) {
  SteppingClock clock;
  std::uint32_t chipNow = 0;
  ClockView view(chipNow);
  FtdiStandInOptions options;
  options.chip.model = PicModel::Pic16F84A;
  for (std::uint32_t address = 0; address < kProgramWords; ++address) {
    options.chip.program[address] = 0x1000 | address;  // older code to erase
  }
  FtdiStandIn device(view, kClassicPins, options);
  ProcessEndGuard guard;
  FtdiPortConnector connector(LendingMaker(device), "", kClassicPins, guard);
  // The chip's clock follows the stepping one; this clock reads it first.
  class Follower final : public Clock {
   public:
    Follower(SteppingClock& clock, std::uint32_t& now) : clock_(clock), now_(now) {}
    std::uint32_t timeGetTime() override { return now_ = clock_.timeGetTime(); }

   private:
    SteppingClock& clock_;
    std::uint32_t& now_;
  } follower(clock, chipNow);

  const ProgramImage image = ImageOfUsedWords(used);
  LineShadow unused;
  const auto link = connector.ConnectLink(follower, unused);
  const std::uint64_t setUpTransfers = device.Transfers();
  const std::uint64_t setUpBytes = device.BytesOut();
  BusMarks marks;
  Unattended person(device, marks);
  std::int32_t cancelFlag = 0;
  constexpr std::uint32_t kConfigWord = 0x3FF9;
  DeviceOperations operations(*link, person, DefaultChip(), image, kConfigWord, cancelFlag);

  JobFigures figures;
  ProgramImage blank;
  link->PrepareProgrammer(blank);
  operations.ProgramUsedWords();
  figures.transfersPerWritten = Per(marks.firstTransfers, marks.lastTransfers, marks);
  figures.bytesPerWritten = Per(marks.firstBytes, marks.lastBytes, marks);
  operations.VerifyDevice();
  figures.transfersPerVerified = Per(marks.firstTransfers, marks.lastTransfers, marks);
  figures.bytesPerVerified = Per(marks.firstBytes, marks.lastBytes, marks);
  operations.ProgramConfiguration();
  link->LeaveProgrammingMode();
  figures.transfers = device.Transfers() - setUpTransfers;
  figures.bytes = device.BytesOut() - setUpBytes;
  // The adapter check and its leave; enter, enter again at address 0, the bulk
  // erase, the used words and leave; verify's enter and leave; the
  // configuration word's enter, cycle and leave; the job's final leave.
  // The erase and the cycles are the chip table's: the 'F84A's bulk erase
  // command and its program-only cycle, as the job chose them.
  const ChipDescription& chip = DefaultChip();
  const WriteCycle cycle = chip.fastCycle.value_or(chip.family->programCycle);
  figures.waitsMs = 2 * kTransitionMs +
                    (3 * kTransitionMs + kBulkEraseCommand.waitMs +
                     static_cast<double>(used) * CycleWaitMs(cycle)) +
                    2 * kTransitionMs + (2 * kTransitionMs + CycleWaitMs(chip.family->configCycle)) +
                    kTransitionMs;
  figures.chipHoldsImage = true;
  for (std::uint32_t address = 0; address < kProgramWords; ++address) {
    figures.chipHoldsImage =
        figures.chipHoldsImage && device.Chip()->ProgramWord(address) == image[address];
  }
  figures.chipHoldsImage = figures.chipHoldsImage && device.Chip()->ConfigWord() == kConfigWord;
  return figures;
}

// The real USB round trip, and the pin update period at the slow end of what
// the bit-bang rate gives (the fast end is 1 us).
constexpr double kTransferMs = 1.0;
constexpr double kSlowUpdateUs = 4.0;
constexpr double kFastUpdateUs = 1.0;

}  // namespace

int main() {
  bool allHeld = true;
  std::printf("fast job through a stand-in FT232R (16F84A), at %.0f ms per USB transfer\n",
              kTransferMs);
  std::printf("%5s  %9s %9s  %9s %9s  %9s %9s  %9s %8s  %9s\n", "used", "xfer/wr", "bytes/wr",
              "xfer/ver", "bytes/ver", "transfers", "bytes", "waits s", "est. s", "x waits");
  double ratio148 = 0;
  double slowRatio148 = 0;
  double fastRatio148 = 0;
  JobFigures figures148;
  for (const std::size_t used : {std::size_t{16}, std::size_t{148}, kProgramWords}) {
    const JobFigures f = RunFastJob(used);
    allHeld = allHeld && f.chipHoldsImage;
    const double estimateMs = f.waitsMs + static_cast<double>(f.transfers) * kTransferMs;
    std::printf("%5zu  %9.2f %9.1f  %9.3f %9.1f  %9llu %9llu  %9.3f %8.3f  %9.3f%s\n", used,
                f.transfersPerWritten, f.bytesPerWritten, f.transfersPerVerified,
                f.bytesPerVerified, static_cast<unsigned long long>(f.transfers),
                static_cast<unsigned long long>(f.bytes), f.waitsMs / 1000, estimateMs / 1000,
                estimateMs / f.waitsMs, f.chipHoldsImage ? "" : "  CHIP DIFFERS");
    if (used == 148) {
      figures148 = f;
      ratio148 = estimateMs / f.waitsMs;
      slowRatio148 = (estimateMs + static_cast<double>(f.bytes) * kSlowUpdateUs / 1000) / f.waitsMs;
      fastRatio148 = (estimateMs + static_cast<double>(f.bytes) * kFastUpdateUs / 1000) / f.waitsMs;
    }
  }
  std::printf("target: at most 2 transfers per programmed word: %.2f  %s\n",
              figures148.transfersPerWritten,
              figures148.transfersPerWritten <= 2.0 ? "met" : "MISSED");
  std::printf("target: at most 1 transfer per 8 verified words: 1 per %.1f  %s\n",
              1.0 / figures148.transfersPerVerified,
              figures148.transfersPerVerified <= 1.0 / 8 ? "met" : "MISSED");
  std::printf("target: 148 used words within 1.3 x the waits: %.3f x  %s\n", ratio148,
              ratio148 <= 1.3 ? "met" : "MISSED");
  std::printf(
      "        with every byte's time on the pins as well: %.3f x at %.0f us, %.3f x at "
      "%.0f us\n",
      fastRatio148, kFastUpdateUs, slowRatio148, kSlowUpdateUs);
  return allHeld ? 0 : 1;
}
