// A parallel port with a board wired by another pin map: the classic map
// changes nothing, access for access, and another map carries a whole job to
// a board wired that way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adapter/adapter_table.h"
#include "adapter/mapped_port.h"
#include "job/programming_job.h"
#include "sim/simulated_adapter.h"
#include "tests/job/chip_job_bench.h"
#include "tests/support/fixtures.h"
#include "tests/support/recorded_sequence.h"

namespace vestra {
namespace {

using ::testing::IsEmpty;

// A board wired by `pins` in front of the classic simulated one: each line is
// taken from its own pin, with its own sense. The status register reads as a
// real port's does, with bit 7 (BUSY) the complement of its pin.
class RewiredBoard final : public Port {
 public:
  static constexpr std::uint8_t kBusyComplemented = 0x80;
  RewiredBoard(Port& classic, const PinMap& pins) : classic_(classic), pins_(pins) {}
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    if (address == kDataRegister) {
      const auto bit = [value](const PinLine& line) {
        return ((value >> line.bit) & 1) != (line.inverted ? 1 : 0);
      };
      // Classic bits are set for a line low or off.
      value = static_cast<std::uint8_t>((bit(pins_.dataOut) ? 0 : 1) | (bit(pins_.clock) ? 0 : 2) |
                                        (bit(pins_.supply) ? 0 : 4) | (bit(pins_.vpp) ? 0 : 8));
    }
    classic_.PortOut(address, value);
  }
  std::uint8_t PortIn(std::uint16_t address) override {
    const std::uint8_t value = classic_.PortIn(address);
    if (address != kStatusRegister) {
      return value;
    }
    const bool lineHigh = (value & kStatusDataBit) == 0;
    const std::uint8_t pin = lineHigh != pins_.dataIn.inverted ? 1 : 0;
    return static_cast<std::uint8_t>((pin << pins_.dataIn.bit) ^ kBusyComplemented);
  }

 private:
  Port& classic_;
  PinMap pins_;
};

class LentPort final : public PortConnector {
 public:
  explicit LentPort(Port& port) : port_(port) {}
  std::unique_ptr<Port> Connect() override { return BorrowedPortConnector(port_).Connect(); }

 private:
  Port& port_;
};

void RunsAWholeJob(const PinMap& pins) {
  testing::ChipJobBench b;
  RewiredBoard board(b.adapter, pins);
  MappedPortConnector mapped(std::make_unique<LentPort>(board), pins);
  ProgrammingJob job(b.controls, b.person, mapped, b.clock, b.state, b.cancelFlag);
  b.controls.controls.mode = kProgramming;
  b.controls.controls.fileName = testing::FixturePath("program_inh8m.hex");
  EXPECT_EQ(job.Run(), JobOutcome::Completed);
  EXPECT_THAT(b.person.Failures(), IsEmpty());
  for (std::uint32_t address = 0; address < kProgramWords; ++address) {
    ASSERT_EQ(b.adapter.Chip()->ProgramWord(address), b.state.programImage[address]) << address;
  }
  EXPECT_EQ(b.adapter.DataRegister(), kLinesIdle);
  // What the process's end writes straight to the port, past the map, is this
  // board's idle register: through the board it reaches the chip as idle.
  board.PortOut(kDataRegister, MappedDataRegister(pins, kLinesIdle));
  EXPECT_EQ(b.adapter.DataRegister(), kLinesIdle);
}

TEST(MappedPortTest, AnotherMapCarriesAWholeJobToABoardWiredThatWay) {
  // The last two read the data line back on BUSY, as it is and inverted.
  for (const PinMap& pins : {PinMap{{5, false}, {4, true}, {7, false}, {6, true}, {3, false}},
                             PinMap{{0, true}, {1, true}, {2, true}, {3, true}, {7, false}},
                             PinMap{{0, true}, {1, true}, {2, true}, {3, true}, {7, true}}}) {
    SCOPED_TRACE(PinMapText(pins));
    RunsAWholeJob(pins);
  }
}

TEST(MappedPortTest, TheClassicMapKeepsTheRecordedSequenceAccessForAccess) {
  testing::FakeControls controls;
  controls.options.chip = FindChip("16c84");
  controls.controls = testing::RecordedJobFields();
  testing::FakeClock clock{0, 1};
  testing::FakeClockView view{clock};
  SimulatedAdapterOptions options;
  options.chip.model = PicModel::Pic16C84;
  SimulatedAdapter adapter(view, options);
  testing::DigestPort port(adapter, clock);
  MappedPortConnector mapped(std::make_unique<LentPort>(port), kClassicPins);
  ProgrammerState state;
  testing::ScriptedOperator person{&state.lineShadow};
  std::int32_t cancelFlag = 0;
  ProgrammingJob job(controls, person, mapped, clock, state, cancelFlag);
  EXPECT_EQ(job.Run(), JobOutcome::Completed);
  EXPECT_EQ(port.Accesses(), testing::kRecordedAccesses);
  EXPECT_EQ(port.Digest(), testing::kRecordedDigest);
}

}  // namespace
}  // namespace vestra
