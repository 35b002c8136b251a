#include "sim/pic_model.h"

#include <array>
#include <cctype>

namespace vestra {

namespace {
// 'F8x: bits 13:4 are one code-protection field, all of them 1 when off.
constexpr std::uint32_t kFlashProtectionBits = 0x3FF0;
// 'C84: bit 4 alone.
constexpr std::uint32_t kC84ProtectionBit = 0x10;
// The later parts: CP, bit 13, alone.
constexpr std::uint32_t kCpBit13 = 0x2000;

// Device IDs with the revision the emulated part reports in the bits below the
// ID (4:0 on the 'F84A and 62xA, 3:0 on the 87/88).
constexpr std::uint32_t kF84aDeviceId = 0x0560 | 0x02;
constexpr std::uint32_t kF627aDeviceId = 0x1040 | 0x04;
constexpr std::uint32_t kF628aDeviceId = 0x1060 | 0x06;
constexpr std::uint32_t kF648aDeviceId = 0x1100 | 0x01;
constexpr std::uint32_t kF87DeviceId = 0x0720 | 0x03;
constexpr std::uint32_t kF88DeviceId = 0x0760 | 0x08;

constexpr PicFamily kF8x = PicFamily::Pic16F84;
constexpr PicFamily kF62xA = PicFamily::Pic16F62xA;
constexpr PicFamily kF8788 = PicFamily::Pic16F87_88;

constexpr PicModelFacts kF84{"PIC16F84",           kF8x,         1024, 64,
                             kFlashProtectionBits, std::nullopt, 1,    false};
constexpr PicModelFacts kF84a{"PIC16F84A",          kF8x,          1024, 64,
                              kFlashProtectionBits, kF84aDeviceId, 1,    true};
constexpr PicModelFacts kF83{"PIC16F83",           kF8x,         512, 64,
                             kFlashProtectionBits, std::nullopt, 1,   false};
constexpr PicModelFacts kC84{"PIC16C84", kF8x, 1024, 64, kC84ProtectionBit, std::nullopt, 1, false};
constexpr PicModelFacts kF627a{"PIC16F627A", kF62xA, 1024, 128, kCpBit13, kF627aDeviceId, 1, true};
constexpr PicModelFacts kF628a{"PIC16F628A", kF62xA, 2048, 128, kCpBit13, kF628aDeviceId, 1, true};
constexpr PicModelFacts kF648a{"PIC16F648A", kF62xA, 4096, 256, kCpBit13, kF648aDeviceId, 1, true};
constexpr PicModelFacts kF87{"PIC16F87", kF8788, 4096, 256, kCpBit13, kF87DeviceId, 2, true};
constexpr PicModelFacts kF88{"PIC16F88", kF8788, 4096, 256, kCpBit13, kF88DeviceId, 2, true};

constexpr std::array kAllModels = {
    PicModel::Pic16F84,   PicModel::Pic16F84A,  PicModel::Pic16F83,
    PicModel::Pic16C84,   PicModel::Pic16F627A, PicModel::Pic16F628A,
    PicModel::Pic16F648A, PicModel::Pic16F87,   PicModel::Pic16F88,
};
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
    case PicModel::Pic16F627A:
      return kF627a;
    case PicModel::Pic16F628A:
      return kF628a;
    case PicModel::Pic16F648A:
      return kF648a;
    case PicModel::Pic16F87:
      return kF87;
    case PicModel::Pic16F88:
      return kF88;
  }
  return kF84a;
}

std::span<const PicModel> AllPicModels() {
  return kAllModels;
}

std::optional<PicModel> PicModelNamed(const std::string& name) {
  for (const PicModel model : kAllModels) {
    if (name == FactsOf(model).name) {
      return model;
    }
  }
  return std::nullopt;
}

std::optional<PicModel> PicModelForChipName(const std::string& name) {
  if (name == "16f84") {
    return PicModel::Pic16F84A;
  }
  for (const PicModel model : kAllModels) {
    // "PIC16F628A" is "16f628a" on the command line.
    std::string chipName = FactsOf(model).name + 3;
    for (char& c : chipName) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (name == chipName) {
      return model;
    }
  }
  return std::nullopt;
}

}  // namespace vestra
