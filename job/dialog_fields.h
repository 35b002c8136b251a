#pragma once

#include <cstdint>
#include <string>

namespace vestra {

// The settings of the main dialog as plain values. Check boxes hold 0 or 1,
// radio groups the index of the checked button or -1 when none is checked.
struct DialogFields {
  std::int32_t powerUpTimer = 0;
  std::int32_t watchdogTimer = 0;
  std::string fileName;
  std::int32_t codeProtection = 0;
  std::int32_t oscillator = -1;    // 0 LP, 1 XT, 2 HS, 3 RC
  std::int32_t formatChoice = -1;  // 0 INH8M, 1 INH16M
  std::int32_t mode = -1;          // an OperationMode
};

// Index of the checked button of the operation group.
enum OperationMode : std::int32_t {
  kProgramming = 0,
  kVerify = 1,
  kErase = 2,
};

}  // namespace vestra
