#pragma once

#include <QString>

#include <optional>

#include "device/chip_table.h"
#include "hexfile/chip_image.h"
#include "hexfile/input_format.h"

namespace vestra {

// What the memory window asks of the main dialog. The dialog reads the chip
// as its jobs do (progress window, Cancel, the port held for that read only)
// and shows every failure itself; the window never touches the port.
class MemorySources {
 public:
  virtual ~MemorySources() = default;

  // The file named in the dialog, read whole-chip whatever the dialog's own
  // reading is; empty after a failure, which has been shown.
  virtual std::optional<ChipImage> LoadFileImage() = 0;
  // Everything the chip holds; empty when the read failed (shown) or was
  // cancelled.
  virtual std::optional<ChipImage> ReadChipImage() = 0;
  // The chip chosen in the dialog, whose memories and layout are shown.
  virtual const ChipDescription& ShownChip() const = 0;
  // The file's name as the dialog holds it, and the layout it is read in.
  virtual QString ShownFileName() const = 0;
  virtual InputFormat ShownFormat() const = 0;
};

}  // namespace vestra
