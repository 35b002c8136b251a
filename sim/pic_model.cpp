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
// The 12F629 family: CP at bit 7, below its band-gap bits.
constexpr std::uint32_t kCpBit7 = 0x0080;

// Device IDs with the revision the emulated part reports in the bits below the
// ID (4:0 on the 'F84A, 62xA and 12F629 family, 3:0 on the 87/88 and 87xA).
constexpr std::uint32_t kF84aDeviceId = 0x0560 | 0x02;
constexpr std::uint32_t kF627aDeviceId = 0x1040 | 0x04;
constexpr std::uint32_t kF628aDeviceId = 0x1060 | 0x06;
constexpr std::uint32_t kF648aDeviceId = 0x1100 | 0x01;
constexpr std::uint32_t kF87DeviceId = 0x0720 | 0x03;
constexpr std::uint32_t kF88DeviceId = 0x0760 | 0x08;
constexpr std::uint32_t kF629DeviceId = 0x0F80 | 0x03;
constexpr std::uint32_t kF675DeviceId = 0x0FC0 | 0x05;
constexpr std::uint32_t kF630DeviceId = 0x10C0 | 0x02;
constexpr std::uint32_t kF676DeviceId = 0x10E0 | 0x04;
constexpr std::uint32_t kF873aDeviceId = 0x0E40 | 0x03;
constexpr std::uint32_t kF874aDeviceId = 0x0E60 | 0x02;
constexpr std::uint32_t kF876aDeviceId = 0x0E00 | 0x07;
constexpr std::uint32_t kF877aDeviceId = 0x0E20 | 0x0A;

// Each model's chips leave the factory trimmed differently; none at the erased
// band gap (11), so that a lost trim shows.
constexpr PicCalibration kF629Calibration{0x3468, 0x2};
constexpr PicCalibration kF675Calibration{0x3454, 0x1};
constexpr PicCalibration kF630Calibration{0x3470, 0x2};
constexpr PicCalibration kF676Calibration{0x344C, 0x0};

constexpr PicFamily kF8x = PicFamily::Pic16F84;
constexpr PicFamily kF62xA = PicFamily::Pic16F62xA;
constexpr PicFamily kF8788 = PicFamily::Pic16F87_88;
constexpr PicFamily kF6xx = PicFamily::Pic12F6xx;
constexpr PicFamily kF87xa = PicFamily::Pic16F87xA;
constexpr std::nullopt_t kNone = std::nullopt;

constexpr PicModelFacts kF84{"PIC16F84",   kF8x, 1024,  64,   kFlashProtectionBits,
                             std::nullopt, 1,    false, kNone};
constexpr PicModelFacts kF84a{"PIC16F84A",   kF8x, 1024, 64,   kFlashProtectionBits,
                              kF84aDeviceId, 1,    true, kNone};
constexpr PicModelFacts kF83{"PIC16F83",   kF8x, 512,   64,   kFlashProtectionBits,
                             std::nullopt, 1,    false, kNone};
constexpr PicModelFacts kC84{"PIC16C84",   kF8x, 1024,  64,   kC84ProtectionBit,
                             std::nullopt, 1,    false, kNone};
constexpr PicModelFacts kF627a{"PIC16F627A",   kF62xA, 1024, 128,  kCpBit13,
                               kF627aDeviceId, 1,      true, kNone};
constexpr PicModelFacts kF628a{"PIC16F628A",   kF62xA, 2048, 128,  kCpBit13,
                               kF628aDeviceId, 1,      true, kNone};
constexpr PicModelFacts kF648a{"PIC16F648A",   kF62xA, 4096, 256,  kCpBit13,
                               kF648aDeviceId, 1,      true, kNone};
constexpr PicModelFacts kF87{"PIC16F87", kF8788, 4096, 256, kCpBit13, kF87DeviceId, 2, true, kNone};
constexpr PicModelFacts kF88{"PIC16F88", kF8788, 4096, 256, kCpBit13, kF88DeviceId, 2, true, kNone};
constexpr PicModelFacts kF629{"PIC12F629", kF6xx,           1024, 128, kCpBit7, kF629DeviceId, 1,
                              true,        kF629Calibration};
constexpr PicModelFacts kF675{"PIC12F675", kF6xx,           1024, 128, kCpBit7, kF675DeviceId, 1,
                              true,        kF675Calibration};
constexpr PicModelFacts kF630{"PIC16F630", kF6xx,           1024, 128, kCpBit7, kF630DeviceId, 1,
                              true,        kF630Calibration};
constexpr PicModelFacts kF676{"PIC16F676", kF6xx,           1024, 128, kCpBit7, kF676DeviceId, 1,
                              true,        kF676Calibration};
constexpr PicModelFacts kF873a{"PIC16F873A",   kF87xa, 4096, 128,  kCpBit13,
                               kF873aDeviceId, 1,      true, kNone};
constexpr PicModelFacts kF874a{"PIC16F874A",   kF87xa, 4096, 128,  kCpBit13,
                               kF874aDeviceId, 1,      true, kNone};
constexpr PicModelFacts kF876a{"PIC16F876A",   kF87xa, 8192, 256,  kCpBit13,
                               kF876aDeviceId, 1,      true, kNone};
constexpr PicModelFacts kF877a{"PIC16F877A",   kF87xa, 8192, 256,  kCpBit13,
                               kF877aDeviceId, 1,      true, kNone};

constexpr std::array kAllModels = {
    PicModel::Pic16F84,   PicModel::Pic16F84A,  PicModel::Pic16F83,   PicModel::Pic16C84,
    PicModel::Pic16F627A, PicModel::Pic16F628A, PicModel::Pic16F648A, PicModel::Pic16F87,
    PicModel::Pic16F88,   PicModel::Pic12F629,  PicModel::Pic12F675,  PicModel::Pic16F630,
    PicModel::Pic16F676,  PicModel::Pic16F873A, PicModel::Pic16F874A, PicModel::Pic16F876A,
    PicModel::Pic16F877A,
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
    case PicModel::Pic12F629:
      return kF629;
    case PicModel::Pic12F675:
      return kF675;
    case PicModel::Pic16F630:
      return kF630;
    case PicModel::Pic16F676:
      return kF676;
    case PicModel::Pic16F873A:
      return kF873a;
    case PicModel::Pic16F874A:
      return kF874a;
    case PicModel::Pic16F876A:
      return kF876a;
    case PicModel::Pic16F877A:
      return kF877a;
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
