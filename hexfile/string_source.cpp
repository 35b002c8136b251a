#include "hexfile/string_source.h"

namespace vestra {

int StringSource::Next() {
  if (position_ >= bytes_.size()) {
    return kEndOfFile;
  }
  return static_cast<unsigned char>(bytes_[position_++]);
}

}  // namespace vestra
