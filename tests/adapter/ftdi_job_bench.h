#pragma once

#include <memory>
#include <string>
#include <vector>

#include "adapter/ftdi_port_connector.h"
#include "job/programming_job.h"
#include "sim/ftdi_stand_in.h"
#include "tests/job/fake_controls.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_operator.h"

namespace vestra::testing {

// Whole jobs through an FT232R stand-in with the emulated chip on the board:
// `board` is how the board is wired, `adapter` the map the job is told to use.
struct FtdiJobBench {
  FtdiJobBench(const PinMap& board, const PinMap& adapter, FtdiStandInOptions options = {},
               std::string serial = "")
      : device(view, board, std::move(options)),
        connector([this] { return std::make_unique<Borrowed>(device); }, std::move(serial),
                  adapter) {
    controls.controls.oscillator = 1;
    controls.controls.formatChoice = 0;
  }

  std::vector<std::string> RunJob(std::int32_t mode, const std::string& file) {
    controls.controls.mode = mode;
    controls.controls.fileName = file;
    person.log.clear();
    person.failureDetails.clear();
    ProgrammingJob job(controls, person, connector, clock, state, cancelFlag);
    outcome = job.Run();
    return person.Failures();
  }

  // The job owns the device it opens; the stand-in outlives it here so that
  // the test can look at the chip afterwards.
  class Borrowed final : public FtdiDevice {
   public:
    explicit Borrowed(FtdiDevice& inner) : inner_(inner) {}
    int FindAll(std::vector<FtdiDeviceInfo>& found) override { return inner_.FindAll(found); }
    int OpenAt(std::size_t index) override { return inner_.OpenAt(index); }
    int SetLatencyTimer(std::uint8_t ms) override { return inner_.SetLatencyTimer(ms); }
    int SetBaudRate(int baud) override { return inner_.SetBaudRate(baud); }
    int SetBitMode(std::uint8_t outputs, std::uint8_t mode) override {
      return inner_.SetBitMode(outputs, mode);
    }
    int Purge() override { return inner_.Purge(); }
    int WriteSubmit(const std::vector<std::uint8_t>& bytes) override {
      return inner_.WriteSubmit(bytes);
    }
    int ReadData(std::uint8_t* buffer, int size) override { return inner_.ReadData(buffer, size); }
    int TransferDone() override { return inner_.TransferDone(); }
    void Close() override { inner_.Close(); }
    std::string ErrorString() override { return inner_.ErrorString(); }

   private:
    FtdiDevice& inner_;
  };

  FakeClock clock{0, 1};
  FakeClockView view{clock};
  FtdiStandIn device;
  FtdiPortConnector connector;
  FakeControls controls;
  ProgrammerState state;
  ScriptedOperator person;
  std::int32_t cancelFlag = 0;
  JobOutcome outcome = JobOutcome::Completed;
};

}  // namespace vestra::testing
