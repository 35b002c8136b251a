// Runs a whole programming sequence (program, verify, configuration word)
// through the simulated adapter on the real clock and prints what it cost:
// port accesses per word, wall time against the waits the chip needs, and one
// verify pass on its own. Prints figures; never fails on speed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "device/device_operations.h"
#include "hexfile/file_source.h"
#include "hexfile/hex_reader.h"
#include "hexfile/text_source.h"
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

// Nobody watching: no window, no cancel.
class Unattended final : public OperatorInterface {
  class NoWindow final : public ProgressWindow {
   public:
    bool Open() override { return true; }
    void SetStatusText(const std::string&) override {}
    void SetBarRange(std::int32_t, std::int32_t) override {}
    std::int32_t SetBarStep(std::int32_t) override { return 0; }
    int TakeCancelRequest() override { return 0; }
    int StepProgress() override { return 0; }
    void Close() override {}
  };

 public:
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override {
    return std::make_unique<NoWindow>();
  }
  bool AskYesNo(const std::string&) override { return false; }
  void ShowFailure(const std::string&, const std::string&) override {}
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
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

  bool chipMatches = true;
  for (std::size_t i = 0; i < kProgramWords; ++i) {
    chipMatches = chipMatches &&
                  adapter.Chip()->ProgramWord(static_cast<std::uint32_t>(i)) == (image[i] & 0x3FFF);
  }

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
  return chipMatches ? 0 : 1;
}
