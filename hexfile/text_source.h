#pragma once

#include "hexfile/char_source.h"

namespace vestra {

// Reads a raw byte stream as a text file of the DOS tradition: CR LF reads as
// one LF, a CR followed by anything else reads as itself, and Ctrl-Z ends the
// file (nothing after it is read). Hex files written under DOS and Windows end
// with either or both, and must read the same as Unix ones.
class TextSource : public CharSource {
 public:
  static constexpr int kCtrlZ = 26;

  explicit TextSource(CharSource& raw) : raw_(raw) {}

  int Next() override;

 private:
  static constexpr int kNothingHeld = -2;

  CharSource& raw_;
  // After a CR the following byte has to be seen to know what the CR is; when
  // it is not an LF it is held here and comes next.
  int held_ = kNothingHeld;
  bool ended_ = false;
};

}  // namespace vestra
