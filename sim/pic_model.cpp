#include "sim/pic_model.h"

#include <string_view>
#include <utility>

namespace vestra {

namespace {
// 'F8x: bits 13:4 are one code-protection field, all of them 1 when off.
constexpr std::uint32_t kFlashProtectionBits = 0x3FF0;
// 'C84: bit 4 alone.
constexpr std::uint32_t kC84ProtectionBit = 0x10;
// The 'F84A's ID: 0x0560 with a 5-bit revision below it.
constexpr std::uint32_t kF84aDeviceId = 0x0560 | 0x02;

constexpr PicModelFacts kF84{"PIC16F84", 1024, kFlashProtectionBits, std::nullopt, false};
constexpr PicModelFacts kF84a{"PIC16F84A", 1024, kFlashProtectionBits, kF84aDeviceId, true};
constexpr PicModelFacts kF83{"PIC16F83", 512, kFlashProtectionBits, std::nullopt, false};
constexpr PicModelFacts kC84{"PIC16C84", 1024, kC84ProtectionBit, std::nullopt, false};
}  // namespace

const PicModelFacts& FactsOf(PicModel model) {
  switch (model) {
    case PicModel::Pic16F84:
      return kF84;
    case PicModel::Pic16F84A:
      return kF84a;
    case PicModel::Pic16F83:
      return kF83;
    case PicModel::Pic16C84:
      return kC84;
  }
  return kF84a;
}

std::optional<PicModel> PicModelNamed(const std::string& name) {
  for (const PicModel model :
       {PicModel::Pic16F84, PicModel::Pic16F84A, PicModel::Pic16F83, PicModel::Pic16C84}) {
    if (name == FactsOf(model).name) {
      return model;
    }
  }
  return std::nullopt;
}

std::optional<PicModel> PicModelForChipName(const std::string& name) {
  static constexpr std::pair<std::string_view, PicModel> kSocketFor[] = {
      {"16f84", PicModel::Pic16F84A},
      {"16f84a", PicModel::Pic16F84A},
      {"16f83", PicModel::Pic16F83},
      {"16c84", PicModel::Pic16C84},
  };
  for (const auto& [chipName, model] : kSocketFor) {
    if (name == chipName) {
      return model;
    }
  }
  return std::nullopt;
}

}  // namespace vestra
