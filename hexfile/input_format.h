#pragma once

namespace vestra {

// Layout of the hex file, held as the number the job stores: INH8M counts and
// addresses bytes and gives each word low byte first; INH16M counts and
// addresses words and gives each word high byte first.
enum class InputFormat : int { Inh8m = 8, Inh16m = 16 };

}  // namespace vestra
