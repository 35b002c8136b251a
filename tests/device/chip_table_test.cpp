#include "device/chip_table.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "base/hex_value.h"

namespace vestra {
namespace {

TEST(ChipTableTest, TheDeviceIdChoosesTheBulkEraseWithinARow) {
  struct Case {
    const char* chip;
    std::uint32_t deviceIdRead;
    const BulkEraseProcedure* erase;
  };
  const Case cases[] = {
      // The 'F84A answers 0x0560 with a revision in its low five bits.
      {"16f84", 0x0560, &kBulkEraseCommand},
      {"16f84", 0x0562, &kBulkEraseCommand},
      {"16f84", 0x057F, &kBulkEraseCommand},
      // The 'F84 reads 0 there; anything else is not an 'A either.
      {"16f84", 0x0000, &kBulkEraseBySetupCommands},
      {"16f84", 0x0580, &kBulkEraseBySetupCommands},
      {"16f84", 0x3FFF, &kBulkEraseBySetupCommands},
      {"16f83", 0x0560, &kBulkEraseBySetupCommands},
      {"16c84", 0x0560, &kBulkEraseBySetupCommands},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(&BulkEraseFor(*FindChip(c.chip), c.deviceIdRead), c.erase)
        << c.chip << " answering " << HexValue(c.deviceIdRead);
  }
}

}  // namespace
}  // namespace vestra

namespace vestra {
namespace {

// An erase the host ends (End Programming after the wait) is timed by the host
// from a published minimum, which the passes wait one count longer on a
// millisecond clock; the table must say which erases those are.
TEST(ChipTableTest, EveryEraseTheHostEndsIsMarkedHostTimed) {
  const auto endsWithEnd = [](std::span<const Command> after) {
    for (const Command code : after) {
      if (code == Command::EndProgramming || code == Command::EndProgrammingShortCycle) {
        return true;
      }
    }
    return false;
  };
  for (const ChipDescription& chip : ChipTable()) {
    SCOPED_TRACE(chip.name);
    for (const BulkEraseProcedure* erase :
         {chip.erase, chip.eraseWithoutId, chip.family->chipErase}) {
      if (erase != nullptr) {
        EXPECT_EQ(erase->hostTimed, endsWithEnd(erase->afterCycle)) << erase->name;
      }
    }
  }
}

}  // namespace
}  // namespace vestra
