// Runs programming sequences through the simulated adapter on the real clock
// and prints what they cost. First a whole sequence (program, verify,
// configuration word) of a hex file: port accesses per word, wall time against
// the waits the chip needs, and one verify pass on its own. Then, for images
// of 16, 148 and 1024 used words, the fast sequence (one erase, the used words,
// verify) beside the every-word one (every word, verify). Prints figures and
// the targets beside them. Last, per family, the fast sequence for a 148-word
// image and a full one. Never fails on speed, only when a chip ends up holding
// something other than the image.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "device/chip_table.h"
#include "device/device_operations.h"
#include "hexfile/file_source.h"
#include "hexfile/hex_reader.h"
#include "hexfile/text_source.h"
#include "sim/pic_model.h"
#include "sim/simulated_adapter.h"

namespace {

using namespace vestra;

// Counts every access on its way to the adapter.
class CountingPort final : public Port {
 public:
  explicit CountingPort(Port& inner) : inner_(inner) {}
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    ++accesses;
    inner_.PortOut(address, value);
  }
  std::uint8_t PortIn(std::uint16_t address) override {
    ++accesses;
    return inner_.PortIn(address);
  }
  std::uint64_t accesses = 0;

 private:
  Port& inner_;
};

// Where a pass's bar stood against the port's access count: at its first and
// last step, and when its window closed (after the pass left programming mode).
struct StepMarks {
  std::uint64_t steps = 0;
  std::uint64_t firstStep = 0;
  std::uint64_t lastStep = 0;
  std::uint64_t closed = 0;
};

// Nobody watching: no window, no cancel. When given a port to count on, each
// window notes its marks in `marks`, the last window's last.
class Unattended final : public OperatorInterface {
  class NoWindow final : public ProgressWindow {
   public:
    NoWindow(const CountingPort* port, StepMarks* marks) : port_(port), marks_(marks) {
      if (marks_ != nullptr) {
        *marks_ = {};
      }
    }
    bool Open() override { return true; }
    void SetStatusText(const std::string&) override {}
    void SetBarRange(std::int32_t, std::int32_t) override {}
    std::int32_t SetBarStep(std::int32_t) override { return 0; }
    int TakeCancelRequest() override { return 0; }
    int StepProgress() override {
      if (marks_ != nullptr) {
        if (marks_->steps++ == 0) {
          marks_->firstStep = port_->accesses;
        }
        marks_->lastStep = port_->accesses;
      }
      return 0;
    }
    void Close() override {
      if (marks_ != nullptr) {
        marks_->closed = port_->accesses;
      }
    }

   private:
    const CountingPort* port_;
    StepMarks* marks_;
  };

 public:
  Unattended() = default;
  Unattended(const CountingPort& port, StepMarks& marks) : port_(&port), marks_(&marks) {}

  std::unique_ptr<ProgressWindow> CreateProgressWindow() override {
    return std::make_unique<NoWindow>(port_, marks_);
  }
  bool AskYesNo(const std::string&) override { return false; }
  void ShowFailure(const std::string&, const std::string&) override {}

 private:
  const CountingPort* port_ = nullptr;
  StepMarks* marks_ = nullptr;
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

bool ChipHolds(SimulatedAdapter& adapter, const ProgramImage& image,
               std::size_t words = kProgramWords) {
  for (std::size_t i = 0; i < words; ++i) {
    if (adapter.Chip()->ProgramWord(static_cast<std::uint32_t>(i)) != (image[i] & 0x3FFF)) {
      return false;
    }
  }
  return true;
}

// The waits the chip is owed, in milliseconds.
constexpr double kCycleMs = kProgrammingWaitMs;
constexpr double kTransitionWaitMs = kTransitionMs;

// A program of `used` words from address 0, as a linker lays code out.
ProgramImage ImageOfUsedWords(std::size_t used) {
  ProgramImage image;
  image.fill(kBlankWord);
  for (std::size_t i = 0; i < used; ++i) {
    image[i] = static_cast<std::uint32_t>(0x2800 + i * 7) & 0x37FF;
  }
  return image;
}

struct SequenceFigures {
  double wallSeconds = 0;
  double mandatedSeconds = 0;
  double accessesPerWrittenWord = 0;
  double accessesPerSkippedWord = 0;  // 0 when no word was skipped
  double accessesPerVerifiedWord = 0;
  bool chipHoldsImage = false;
};

// Accesses per word between a pass's first and last step: the words in between
// follow one another, with nothing skipped.
double PerStep(const StepMarks& marks) {
  return marks.steps < 2 ? 0.0
                         : static_cast<double>(marks.lastStep - marks.firstStep) /
                               static_cast<double>(marks.steps - 1);
}

enum class Sequence { Fast, EveryWord };

// One programming pass and a verify pass on a chip full of older code.
SequenceFigures RunSequence(const ProgramImage& image, std::size_t used, Sequence sequence) {
  const bool fast = sequence == Sequence::Fast;
  MonotonicClock clock;
  SimulatedAdapterOptions options;
  for (std::uint32_t address = 0; address < kProgramWords; ++address) {
    options.chip.program[address] = 0x1000 | address;
  }
  options.chip.configWord = 0x3FF9;
  SimulatedAdapter adapter(clock, options);
  CountingPort port(adapter);
  LineShadow shadow;
  PortLines lines(port, clock, shadow);
  StepMarks marks;
  Unattended person(port, marks);
  std::int32_t cancelFlag = 0;
  DeviceOperations operations(lines, person, DefaultChip(), image, 0x3FF9, cancelFlag);
  lines.WriteLines(0, kLinesIdle);

  SequenceFigures figures;
  const auto start = std::chrono::steady_clock::now();
  if (fast) {
    operations.ProgramUsedWords();
  } else {
    operations.ProgramDevice();
  }
  const StepMarks programMarks = marks;
  operations.VerifyDevice();
  figures.wallSeconds = Seconds(std::chrono::steady_clock::now() - start);
  figures.accessesPerWrittenWord = PerStep(programMarks);
  figures.accessesPerVerifiedWord = PerStep(marks);
  if (fast && used < kProgramWords) {
    // After the last written word: the blank words stepped over, then the two
    // writes that leave programming mode.
    figures.accessesPerSkippedWord =
        static_cast<double>(programMarks.closed - programMarks.lastStep - 2) /
        static_cast<double>(kProgramWords - used);
  }
  // Fast: enter, enter again at address 0, leave, each 10 ms, the bulk erase
  // (12 ms) and every used word one program-only cycle of the 'F84A (4 ms).
  // Every word: enter, leave and 1024 erase/program cycles of 12 ms. Verify:
  // enter and leave.
  const double fastCycleMs = DefaultChip().fastCycle->waitMs;
  const double programMs =
      fast ? 3 * kTransitionWaitMs + kCycleMs + static_cast<double>(used) * fastCycleMs
           : 2 * kTransitionWaitMs + kProgramWords * kCycleMs;
  figures.mandatedSeconds = (programMs + 2 * kTransitionWaitMs) / 1000.0;
  figures.chipHoldsImage = ChipHolds(adapter, image);
  return figures;
}

// The fast sequence beside the every-word one for a few sizes of program.
bool CompareFastWithEveryWord() {
  bool allHeld = true;
  std::printf("\nfast (erase once, used words, verify) against every word (all words, verify)\n");
  std::printf(
      "       ----------- fast -----------  -------- every word --------  every/  "
      "port accesses per word\n");
  std::printf("%5s  %8s %8s %8s  %8s %8s %8s  %6s  %7s %7s %7s\n", "used", "wall s", "waits s",
              "x waits", "wall s", "waits s", "x waits", "fast", "written", "skipped", "verify");
  double wall148 = 0;
  double waits148 = 0;
  double wall16 = 0;
  for (const std::size_t used : {std::size_t{16}, std::size_t{148}, kProgramWords}) {
    const ProgramImage image = ImageOfUsedWords(used);
    const SequenceFigures fast = RunSequence(image, used, Sequence::Fast);
    const SequenceFigures every = RunSequence(image, used, Sequence::EveryWord);
    allHeld = allHeld && fast.chipHoldsImage && every.chipHoldsImage;
    char skipped[16] = "-";
    if (used < kProgramWords) {
      std::snprintf(skipped, sizeof skipped, "%.2f", fast.accessesPerSkippedWord);
    }
    std::printf("%5zu  %8.3f %8.3f %8.3f  %8.3f %8.3f %8.3f  %6.2f  %7.2f %7s %7.2f%s\n", used,
                fast.wallSeconds, fast.mandatedSeconds, fast.wallSeconds / fast.mandatedSeconds,
                every.wallSeconds, every.mandatedSeconds, every.wallSeconds / every.mandatedSeconds,
                every.wallSeconds / fast.wallSeconds, fast.accessesPerWrittenWord, skipped,
                fast.accessesPerVerifiedWord,
                fast.chipHoldsImage && every.chipHoldsImage ? "" : "  CHIP DIFFERS");
    if (every.accessesPerWrittenWord != fast.accessesPerWrittenWord ||
        every.accessesPerVerifiedWord != fast.accessesPerVerifiedWord) {
      std::printf("       every word: %.2f per written word, %.2f per verified word\n",
                  every.accessesPerWrittenWord, every.accessesPerVerifiedWord);
    }
    if (used == 148) {
      wall148 = fast.wallSeconds;
      waits148 = fast.mandatedSeconds;
    } else if (used == 16) {
      wall16 = fast.wallSeconds;
    }
  }
  std::printf("port accesses: written word expected 176, word stepped over 20, verified word 88\n");
  std::printf("target: 148 used words within 1.05 x the fast waits: %.3f x  %s\n",
              wall148 / waits148, wall148 <= 1.05 * waits148 ? "met" : "MISSED");
  std::printf("target: 16 used words under 0.5 s: %.3f s  %s\n", wall16,
              wall16 < 0.5 ? "met" : "MISSED");
  return allHeld;
}

// The published waits of a family's fast job (one erase, the used words from
// address 0, a verify pass), in milliseconds, from the chip table: every
// entry's settling and hold, the erase, one write cycle per latch group, every
// leave.
double FastJobWaitsMs(const ChipDescription& chip, const BulkEraseProcedure& erase,
                      const WriteCycle& cycle, std::size_t used) {
  const ChipFamily& family = *chip.family;
  const double entry =
      kTransitionWaitMs + (family.entry == EntryOrder::VddFirst ? 0.0 : kEntryHoldMs);
  const double leave = kTransitionWaitMs;
  const double entries = 2 + (erase.fromConfigMemory ? 1 : 0);
  // A calibrated part's OSCCAL word and band-gap bits go back right after the
  // erase, with an entry of their own; the calibration word is never one of
  // the file's.
  const bool calibrated = chip.calibrationWords > 0;
  const std::size_t written = calibrated ? std::min(used, chip.programWords - 1) : used;
  const double calibration =
      calibrated ? entry + CycleWaitMs(cycle) + CycleWaitMs(family.configCycle) : 0.0;
  const double groups = static_cast<double>((written + family.latchWords - 1) / family.latchWords);
  const double eraseWait = erase.waitMs + (erase.hostTimed ? kHostTimedMarginMs : 0);
  const double program = entries * entry + eraseWait + erase.dataWaitMs + calibration +
                         groups * CycleWaitMs(cycle) + leave;
  return program + entry + leave;
}

// Per family, the fast job on the part in the socket for a 148-word file and
// for a file that fills program memory.
bool CompareFamilies() {
  struct Part {
    const char* row;
    PicModel model;
  };
  const Part parts[] = {
      {"16f84", PicModel::Pic16F84A},    {"16f628a", PicModel::Pic16F628A},
      {"16f648a", PicModel::Pic16F648A}, {"16f88", PicModel::Pic16F88},
      {"12f675", PicModel::Pic12F675},   {"16f873a", PicModel::Pic16F873A},
      {"16f877a", PicModel::Pic16F877A},
  };
  bool allHeld = true;
  bool ratiosMet = true;
  double wall84A148 = 0;
  std::printf(
      "\nthe fast job per family (erase once, used words, verify) on a chip full of older "
      "code\n");
  std::printf("%-12s %5s  %8s %8s %8s  %7s %7s\n", "part", "used", "wall s", "waits s", "x waits",
              "written", "verify");
  for (const Part& part : parts) {
    const ChipDescription& chip = *FindChip(part.row);
    for (const std::size_t used : {std::size_t{148}, chip.programWords}) {
      const ProgramImage image = ImageOfUsedWords(used);
      MonotonicClock clock;
      SimulatedAdapterOptions options;
      options.chip = PicOptions::FactoryNew(part.model);
      // Older code everywhere but in the factory's calibration word.
      const std::size_t codeWords = chip.programWords - chip.calibrationWords;
      for (std::uint32_t address = 0; address < codeWords; ++address) {
        options.chip.program[address] = 0x1000 | address;
      }
      SimulatedAdapter adapter(clock, options);
      CountingPort port(adapter);
      LineShadow shadow;
      PortLines lines(port, clock, shadow);
      StepMarks marks;
      Unattended person(port, marks);
      std::int32_t cancelFlag = 0;
      DeviceOperations operations(lines, person, chip, image, 0x3FFF, cancelFlag);
      lines.WriteLines(0, kLinesIdle);
      const auto start = std::chrono::steady_clock::now();
      operations.ProgramUsedWords();
      const StepMarks programMarks = marks;
      operations.VerifyDevice();
      const double wall = Seconds(std::chrono::steady_clock::now() - start);
      const std::uint32_t deviceId = FactsOf(part.model).deviceId.value_or(0);
      const WriteCycle& cycle = chip.fastCycle && AnswersDeviceId(chip, deviceId)
                                    ? *chip.fastCycle
                                    : chip.family->programCycle;
      const double waits = FastJobWaitsMs(chip, BulkEraseFor(chip, deviceId), cycle, used) / 1000.0;
      const bool held = ChipHolds(adapter, image, codeWords) &&
                        (chip.calibrationWords == 0 ||
                         adapter.Chip()->ProgramWord(static_cast<std::uint32_t>(codeWords)) ==
                             options.chip.program[codeWords]);
      allHeld = allHeld && held;
      ratiosMet = ratiosMet && wall <= 1.05 * waits;
      if (part.model == PicModel::Pic16F84A && used == 148) {
        wall84A148 = wall;
      }
      std::printf("%-12s %5zu  %8.3f %8.3f %8.3f  %7.2f %7.2f%s\n", FactsOf(part.model).name, used,
                  wall, waits, wall / waits, PerStep(programMarks), PerStep(marks),
                  held ? "" : "  CHIP DIFFERS");
    }
  }
  std::printf(
      "port accesses: per written word (a latch group's cycle shared by its words) and "
      "per verified word\n");
  std::printf("target: every family within 1.05 x its waits  %s\n", ratiosMet ? "met" : "MISSED");
  std::printf("target: 148 words on the PIC16F84A under 0.8 s: %.3f s  %s\n", wall84A148,
              wall84A148 < 0.8 ? "met" : "MISSED");
  return allHeld;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string hexPath = argc > 1 ? argv[1] : VESTRA_BENCH_HEX;
  ProgramImage image;
  image.fill(kBlankWord);
  std::FILE* file = std::fopen(hexPath.c_str(), "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", hexPath.c_str());
    return 2;
  }
  FileSource bytes(file);
  TextSource text(bytes);
  ReadHexFile(text, image, static_cast<int>(kProgramWords), InputFormat::Inh8m);
  std::fclose(file);

  MonotonicClock clock;
  SimulatedAdapter adapter(clock);
  CountingPort port(adapter);
  LineShadow shadow;
  PortLines lines(port, clock, shadow);
  Unattended person;
  std::int32_t cancelFlag = 0;
  constexpr std::uint32_t kConfigWord = 0x3FF9;
  DeviceOperations operations(lines, person, DefaultChip(), image, kConfigWord, cancelFlag);

  ProgramImage dummy;
  lines.PrepareProgrammer(dummy);
  const std::uint64_t afterPrepare = port.accesses;

  const auto start = std::chrono::steady_clock::now();
  operations.ProgramDevice();
  const std::uint64_t afterProgram = port.accesses;
  operations.VerifyDevice();
  const std::uint64_t afterVerify = port.accesses;
  operations.ProgramConfiguration();
  lines.LeaveProgrammingMode();
  const auto end = std::chrono::steady_clock::now();

  // Enter and leave are two data-register writes each.
  constexpr std::uint64_t kEnterLeave = 4;
  const double perProgrammed =
      static_cast<double>(afterProgram - afterPrepare - kEnterLeave) / kProgramWords;
  const double perVerified =
      static_cast<double>(afterVerify - afterProgram - kEnterLeave) / kProgramWords;

  // What the chip needs: a 12 ms wait per programmed word and for the
  // configuration word, and 10 ms for each enter and leave of the three passes
  // plus the job's final leave.
  const double mandated = (kProgramWords * 12.0 + 12.0 + 7 * 10.0) / 1000.0;
  const double wall = Seconds(end - start);

  const auto verifyStart = std::chrono::steady_clock::now();
  operations.VerifyDevice();
  const double verifyWall = Seconds(std::chrono::steady_clock::now() - verifyStart);

  const bool chipMatches = ChipHolds(adapter, image);

  std::printf("image                          %s\n", hexPath.c_str());
  std::printf("port accesses per programmed word  %.2f (expected 176)\n", perProgrammed);
  std::printf("port accesses per verified word    %.2f (expected 88)\n", perVerified);
  std::printf("port accesses, whole sequence      %llu\n",
              static_cast<unsigned long long>(port.accesses - afterPrepare));
  std::printf("wall time, whole sequence          %.3f s\n", wall);
  std::printf("mandated waits                     %.3f s\n", mandated);
  std::printf("overhead                           %.2f %%\n", (wall - mandated) / mandated * 100);
  std::printf("one verify pass                    %.1f ms\n", verifyWall * 1000);
  std::printf("chip holds the image               %s\n", chipMatches ? "yes" : "NO");
  std::printf("configuration word                 0x%04X\n", adapter.Chip()->ConfigWord());

  const bool comparedHeld = CompareFastWithEveryWord();
  const bool familiesHeld = CompareFamilies();
  return chipMatches && comparedHeld && familiesHeld ? 0 : 1;
}
