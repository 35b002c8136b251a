#pragma once

namespace vestra {

// A stream of characters taken one at a time, with no way to look ahead or to
// put a character back. The end is a result of its own so that every byte
// value, NUL included, stays an ordinary character.
class CharSource {
 public:
  static constexpr int kEndOfFile = -1;

  virtual ~CharSource() = default;

  // The next character as 0 to 255, or kEndOfFile. Once kEndOfFile has been
  // returned, every later call returns it again.
  virtual int Next() = 0;
};

}  // namespace vestra
