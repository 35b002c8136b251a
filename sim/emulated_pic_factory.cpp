#include "sim/emulated_pic_factory.h"

#include <utility>

#include "sim/emulated_pic12f6xx.h"
#include "sim/emulated_pic16f62xa.h"
#include "sim/emulated_pic16f84.h"
#include "sim/emulated_pic16f87_88.h"
#include "sim/emulated_pic16f87xa.h"

namespace vestra {

std::unique_ptr<EmulatedPic> MakeEmulatedPic(Clock& clock, PicOptions options) {
  switch (FactsOf(options.model).family) {
    case PicFamily::Pic16F62xA:
      return std::make_unique<EmulatedPic16F62xA>(clock, options);
    case PicFamily::Pic16F87_88:
      return std::make_unique<EmulatedPic16F87_88>(clock, options);
    case PicFamily::Pic12F6xx:
      return std::make_unique<EmulatedPic12F6xx>(clock, options);
    case PicFamily::Pic16F87xA:
      return std::make_unique<EmulatedPic16F87xA>(clock, options);
    case PicFamily::Pic16F84:
      break;
  }
  return std::make_unique<EmulatedPic16F84>(clock, std::move(options));
}

}  // namespace vestra
