#include "device/device_operations.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "base/failure_message.h"
#include "base/hex_value.h"
#include "device/mismatch_detail.h"

namespace vestra {

namespace {
// Written as the load-configuration data word of the erase sequence; the chip
// ignores it there.
constexpr std::uint32_t kEraseLoadWord = 0x00FF;
}  // namespace

void DeviceOperations::SendWithWord(Command command, std::uint32_t word) {
  serial_.SendCommand(command);
  serial_.WriteDataWord(word);
}

std::uint32_t DeviceOperations::ReadWord() {
  serial_.SendCommand(Command::ReadData);
  return serial_.ReadDataWord();
}

void DeviceOperations::Enter() {
  lines_.EnterProgrammingMode(chip_.family->entry);
}

void DeviceOperations::RunCycle(const WriteCycle& cycle) {
  serial_.SendCommand(cycle.begin);
  lines_.WaitMs(CycleWaitMs(cycle));
  if (cycle.end) {
    serial_.SendCommand(*cycle.end);
  }
}

void DeviceOperations::InProgrammingMode(const std::function<void()>& body) {
  try {
    body();
  } catch (...) {
    // The error that got here is the one worth reporting; should the port fail
    // again on the way out, that second error adds nothing.
    try {
      lines_.LeaveProgrammingMode();
    } catch (...) {
    }
    throw;
  }
}

void DeviceOperations::RunWordLoop(const char* status, const char* failure, Hints hints,
                                   const WordStep& step, Entry entry, const WordFilter& takesPart) {
  std::size_t words = chip_.programWords;
  if (takesPart) {
    std::size_t taking = 0;
    for (std::size_t address = 0; address < chip_.programWords; ++address) {
      taking += takesPart(address) ? 1 : 0;
    }
    words = taking;
  }
  // The window is destroyed on every way out of this function; on a failure
  // that happens as the exception leaves, after the chip has left programming mode.
  const auto window = person_.CreateProgressWindow();
  window->Open();
  window->SetStatusText(status);
  window->SetBarRange(kBarLower, static_cast<std::int32_t>(words));
  window->SetBarStep(kBarStep);

  bool failed = false;
  std::string detail;
  std::string mismatchNote;
  ReadHistory history;
  // The words stepped and not yet judged, oldest first, each with its report
  // once it has come. A link that batches hands a word's read-back over during
  // the next word's step, so the next word (one whose latch group is still
  // open) can report first; judging from the front keeps the address order.
  // Kept out here: a late answer may still be on its way when the pass stops.
  std::deque<std::optional<std::pair<std::size_t, WordRead>>> owed;
  std::size_t firstOwed = 0;
  std::size_t stepped = 0;
  std::size_t judged = 0;
  std::size_t shown = 0;
  const auto judge = [&] {
    while (!failed && !owed.empty() && owed.front()) {
      const auto [address, word] = *owed.front();
      owed.pop_front();
      ++firstOwed;
      history.Add(word.read);
      if (word.read != word.expected) {
        const auto at = static_cast<std::uint32_t>(address);
        detail = hints == Hints::Given ? MismatchDetail(at, word.expected, word.read, history)
                                       : MismatchDetail(at, word.expected, word.read);
        mismatchNote = "FIRST MISMATCH " + MismatchDetail(at, word.expected, word.read);
        failed = true;
        return;
      }
      ++judged;
    }
  };
  // The bar counts words read back right, so it may trail the chip by a word.
  const auto showProgress = [&] {
    for (; shown < judged; ++shown) {
      window->StepProgress();
    }
  };
  const auto stopped = [&] {
    if (failed) {
      // The words before the bad one count, whichever transfer they came in.
      showProgress();
      // Marked before the leave sequence, so a trace shows it beside the read.
      lines_.Annotate(mismatchNote);
    }
    return failed;
  };
  InProgrammingMode([&] {
    if (entry == Entry::Enters) {
      Enter();
    }
    for (std::size_t address = 0; address < chip_.programWords; ++address) {
      if (takesPart && !takesPart(address)) {
        serial_.SendCommand(Command::IncrementAddress);
        continue;
      }
      if (window->TakeCancelRequest() != 0) {
        // A word whose read-back is still owed is judged before the question:
        // a failure found first is reported, as where it is judged at once.
        serial_.SettleReads();
        if (stopped()) {
          return;
        }
        showProgress();
        if (person_.AskYesNo(kCancelQuestion)) {
          cancelFlag_ = 1;
          return;
        }
      }
      const std::size_t slot = firstOwed + owed.size();
      owed.emplace_back();
      step(address, [&, slot, address](const WordRead& word) {
        if (slot >= firstOwed) {
          owed[slot - firstOwed] = std::make_pair(address, word);
          judge();
        }
      });
      // On a batching link a mismatch found here can be the word before's: the
      // failure names that word, with what it read. This word has then been
      // loaded and its cycle begun with the file's own data. That is harmless:
      // the chip's contents after a failed write are unknown in any case, and
      // nothing but the file's own words reached it.
      if (stopped()) {
        return;
      }
      serial_.SendCommand(Command::IncrementAddress);
      if (++stepped == words) {
        // The last word's read-back is judged now, not after the increments
        // past the words left out.
        serial_.SettleReads();
        if (stopped()) {
          return;
        }
      }
      showProgress();
    }
    serial_.SettleReads();
    if (stopped()) {
      return;
    }
    showProgress();
  });
  lines_.LeaveProgrammingMode();
  if (failed) {
    throw FailureMessage(failure, detail);
  }
  window->Close();
}

void DeviceOperations::ReadBackLater(std::uint32_t wanted, const WordReport& report) {
  serial_.SendCommand(Command::ReadData);
  // The whole image word is compared: a word above 14 bits cannot be
  // programmed and must fail here rather than pass truncated.
  serial_.ReadDataWordLater([wanted, report](std::uint32_t read) {
    report(WordRead{wanted, read});
  });
}

void DeviceOperations::ProgramWordAt(std::size_t address, const WordReport& report) {
  const std::uint32_t wanted = image_[address];
  SendWithWord(Command::LoadData, wanted);
  RunCycle(chip_.family->programCycle);
  ReadBackLater(wanted, report);
}

void DeviceOperations::MoveToConfigWord() {
  // Load configuration only moves the address here: its data word stays in the
  // latch, as nothing begins a programming cycle.
  SendWithWord(Command::LoadConfiguration, kBlankWord);
  for (int i = 0; i < kStepsToConfigWord; ++i) {
    serial_.SendCommand(Command::IncrementAddress);
  }
}

void DeviceOperations::WriteWordAt(std::size_t address, const WriteCycle& cycle,
                                   const WordFilter& takesPart, const WordReport& report) {
  const std::uint32_t wanted = image_[address];
  SendWithWord(Command::LoadData, wanted);
  const std::size_t latch = chip_.family->latchWords;
  if (latch > 1) {
    // The cycle writes the group the address is in; slots left unloaded hold
    // all ones, which a program-only write leaves as the erase made them.
    const std::size_t groupEnd = std::min((address | (latch - 1)) + 1, chip_.programWords);
    for (std::size_t next = address + 1; next < groupEnd; ++next) {
      if (!takesPart || takesPart(next)) {
        report(WordRead{wanted, wanted});
        return;
      }
    }
  }
  RunCycle(cycle);
  ReadBackLater(wanted, report);
}

void DeviceOperations::RunErase(const BulkEraseProcedure& procedure) {
  if (procedure.fromConfigMemory) {
    SendWithWord(Command::LoadConfiguration, kEraseLoadWord);
    for (int i = 0; i < kStepsToConfigWord; ++i) {
      serial_.SendCommand(Command::IncrementAddress);
    }
  } else {
    SendWithWord(Command::LoadData, kBlankWord);
  }
  for (const Command code : procedure.beforeCycle) {
    serial_.SendCommand(code);
  }
  if (procedure.beginsCycle) {
    serial_.SendCommand(Command::BeginProgramming);
  }
  lines_.WaitMs(procedure.waitMs + (procedure.hostTimed ? kHostTimedMarginMs : 0));
  for (const Command code : procedure.afterCycle) {
    serial_.SendCommand(code);
  }
  if (!procedure.dataCommands.empty()) {
    for (const Command code : procedure.dataCommands) {
      serial_.SendCommand(code);
    }
    lines_.WaitMs(procedure.dataWaitMs);
  }
}

void DeviceOperations::EraseWholeChip() {
  // Erases program memory, the configuration word, the ID locations and the
  // data EEPROM whether or not the chip was protected, which makes it the one
  // erase that always works.
  RunErase(*chip_.family->chipErase);
}

void DeviceOperations::BulkEraseProgramMemory(const BulkEraseProcedure& procedure) {
  lines_.Annotate(std::string("BULK ERASE by ") + procedure.name);
  RunErase(procedure);
}

void DeviceOperations::ProgramDevice() {
  if (!chip_.family->writeErases) {
    EraseThenWrite({}, false);
    return;
  }
  RunWordLoop(
      kProgrammingStatus, kProgrammingVerifyFailed, Hints::Given,
      [this](std::size_t address, const WordReport& report) { ProgramWordAt(address, report); });
}

EraseUsed DeviceOperations::ProgramUsedWords() {
  return EraseThenWrite([this](std::size_t address) { return image_[address] != kBlankWord; },
                        true);
}

std::uint32_t DeviceOperations::ReadOsccalFromZero() {
  for (std::size_t address = 0; address < CalibrationAddress(); ++address) {
    serial_.SendCommand(Command::IncrementAddress);
  }
  return ReadWord();
}

void DeviceOperations::TakeCalibration(std::uint32_t osccalRead, std::uint32_t configRead) {
  const std::uint32_t inFile = image_[CalibrationAddress()];
  KeptCalibration kept;
  kept.osccalRead = osccalRead;
  kept.bandGapBits = configRead & chip_.config.calibrationBits;
  kept.osccalWritten =
      ChooseOsccal(calibrationChoice_, osccalRead,
                   inFile != kBlankWord ? std::optional<std::uint32_t>(inFile) : std::nullopt);
  lines_.Annotate("CALIBRATION read OSCCAL " + HexValue(osccalRead) + ", band gap " +
                  HexValue(kept.bandGapBits));
  calibration_ = kept;
}

void DeviceOperations::WriteBackCalibration() {
  const KeptCalibration& kept = *calibration_;
  if (kept.osccalWritten) {
    const std::uint32_t at = static_cast<std::uint32_t>(CalibrationAddress());
    for (std::size_t address = 0; address < at; ++address) {
      serial_.SendCommand(Command::IncrementAddress);
    }
    SendWithWord(Command::LoadData, *kept.osccalWritten);
    RunCycle(chip_.family->programCycle);
    const std::uint32_t read = ReadWord();
    if (read != *kept.osccalWritten) {
      throw FailureMessage(kProgrammingVerifyFailed,
                           MismatchDetail(at, *kept.osccalWritten, read, "wrote"));
    }
  }
  // Every other bit stays erased: the configuration word the job programs
  // later can only clear bits.
  const std::uint32_t word = (kBlankWord & ~chip_.config.calibrationBits) | kept.bandGapBits;
  SendWithWord(Command::LoadConfiguration, word);
  for (int i = 0; i < kStepsToConfigWord; ++i) {
    serial_.SendCommand(Command::IncrementAddress);
  }
  SendWithWord(Command::LoadData, word);
  RunCycle(chip_.family->configCycle);
  const std::uint32_t read = ReadWord();
  if ((read & chip_.config.calibrationBits) != kept.bandGapBits) {
    throw FailureMessage(
        kFuseProgrammingFailure,
        "configuration word " + MismatchDetail(kConfigWordLocation, word, read, "wrote"));
  }
}

std::optional<std::uint32_t> DeviceOperations::ExpectedWord(std::size_t address) const {
  if (Calibrated() && address == CalibrationAddress()) {
    if (!calibration_) {
      return std::nullopt;
    }
    return calibration_->osccalWritten.value_or(kBlankWord);
  }
  return image_[address];
}

std::uint32_t DeviceOperations::ConfigWordToWrite() const {
  if (!calibration_) {
    return configWord_;
  }
  return (configWord_ & ~chip_.config.calibrationBits) | calibration_->bandGapBits;
}

EraseUsed DeviceOperations::EraseThenWrite(const WordFilter& wanted, bool fast) {
  EraseUsed erase = EraseUsed::ProgramMemory;
  // The calibration word is written back with the band-gap bits, right after
  // the erase, and never from the image.
  const std::size_t calibrationAt = Calibrated() ? CalibrationAddress() : chip_.programWords;
  const WordFilter takesPart = Calibrated() ? WordFilter([&](std::size_t address) {
    return address != calibrationAt && (!wanted || wanted(address));
  })
                                            : wanted;
  // Where the erase of program memory takes the ID locations with it, the
  // ones the file leaves alone are read on the way to the device ID and
  // written back after.
  const bool erasesIds = chip_.deviceId && chip_.erase->fromConfigMemory;
  InProgrammingMode([&] {
    Enter();
    const std::uint32_t osccal = Calibrated() ? ReadOsccalFromZero() : 0;
    // The device ID tells the parts of a row apart where they erase differently;
    // it is read on the way to the configuration word.
    std::uint32_t deviceId = 0;
    if (chip_.deviceId) {
      SendWithWord(Command::LoadConfiguration, kBlankWord);
      for (int i = 0; i < kStepsToDeviceId; ++i) {
        if (erasesIds && static_cast<std::size_t>(i) < kIdLocationCount) {
          keptIds_[static_cast<std::size_t>(i)] = ReadWord();
        }
        serial_.SendCommand(Command::IncrementAddress);
      }
      deviceId = ReadWord();
      serial_.SendCommand(Command::IncrementAddress);
    } else {
      MoveToConfigWord();
    }
    const BulkEraseProcedure& procedure = BulkEraseFor(chip_, deviceId);
    const std::uint32_t configRead = ReadWord();
    if (Calibrated()) {
      TakeCalibration(osccal, configRead);
    }
    const bool isProtected = IsCodeProtected(configRead, chip_.config);
    if (isProtected) {
      erase = EraseUsed::WholeChip;
      EraseWholeChip();
    }
    // Entering again without leaving first drops the programming voltage for
    // the transition, and the chip starts over at address 0: the only way back
    // from configuration memory. The bulk erase waits until then: on the 'A'
    // part, a bulk erase given with the address in configuration memory clears
    // the ID locations as well.
    Enter();
    if (!isProtected) {
      BulkEraseProgramMemory(procedure);
      if (procedure.fromConfigMemory) {
        Enter();
      }
    }
    if (Calibrated()) {
      WriteBackCalibration();
      Enter();
    }
    const WriteCycle& cycle = fast && chip_.fastCycle && AnswersDeviceId(chip_, deviceId)
                                  ? *chip_.fastCycle
                                  : chip_.family->programCycle;
    // Only the wanted words are written: the erase has blanked the others. The
    // hints stay on, unlike after ERASE: every word read here was just
    // written, so a chip that answers them all alike is telling something.
    RunWordLoop(
        kProgrammingStatus, kProgrammingVerifyFailed, Hints::Given,
        [&](std::size_t address, const WordReport& report) {
          WriteWordAt(address, cycle, takesPart, report);
        },
        Entry::AtAddressZero, takesPart);
  });
  if (erasesIds && erase == EraseUsed::ProgramMemory && cancelFlag_ != 1) {
    RestoreKeptIds();
  }
  return erase;
}

void DeviceOperations::RestoreKeptIds() {
  bool any = false;
  for (std::size_t n = 0; n < kIdLocationCount; ++n) {
    any = any || (!idsFromFile_[n] && keptIds_[n] != kBlankWord);
  }
  if (!any) {
    return;
  }
  InProgrammingMode([&] {
    Enter();
    SendWithWord(Command::LoadConfiguration, kBlankWord);
    for (std::size_t n = 0; n < kIdLocationCount; ++n) {
      if (!idsFromFile_[n] && keptIds_[n] != kBlankWord) {
        SendWithWord(Command::LoadData, keptIds_[n]);
        RunCycle(chip_.family->configCycle);
        const std::uint32_t read = ReadWord();
        if (read != keptIds_[n]) {
          const auto at = static_cast<std::uint32_t>(kIdLocationsAddress + n);
          throw FailureMessage(kIdLocationVerifyFailed,
                               MismatchDetail(at, keptIds_[n], read, "wrote"));
        }
      }
      serial_.SendCommand(Command::IncrementAddress);
    }
  });
  lines_.LeaveProgrammingMode();
}

void DeviceOperations::VerifyDevice() {
  lines_.ExpectSequentialReads(chip_.programWords);
  RunWordLoop(kVerifyStatus, kVerifyFailed, Hints::Given,
              [this](std::size_t address, const WordReport& report) {
                const std::uint32_t read = ReadWord();
                report(WordRead{ExpectedWord(address).value_or(read), read});
              });
}

void DeviceOperations::EraseDevice() {
  InProgrammingMode([&] {
    Enter();
    if (Calibrated()) {
      const std::uint32_t osccal = ReadOsccalFromZero();
      MoveToConfigWord();
      TakeCalibration(osccal, ReadWord());
    }
    EraseWholeChip();
    if (Calibrated()) {
      Enter();
      WriteBackCalibration();
    }
    // The blank check enters programming mode again without leaving it first:
    // the programming voltage drops for the transition and the chip starts
    // over at address 0. Until it has entered, the chip is still in
    // programming mode from the erase, so its window is opened inside this
    // guard too.
    lines_.ExpectSequentialReads(chip_.programWords);
    RunWordLoop(
        kVerifyStatus, kVerifyFailed, Hints::Withheld,
        [this](std::size_t address, const WordReport& report) {
          const bool calibration = Calibrated() && address == CalibrationAddress();
          const std::uint32_t read = ReadWord();
          report(WordRead{calibration ? ExpectedWord(address).value_or(read) : kBlankWord, read});
        });
  });
}

void DeviceOperations::ProgramConfiguration() {
  bool failed = false;
  const std::uint32_t configWord = ConfigWordToWrite();
  std::uint32_t location = kConfigWordLocation;
  std::uint32_t wrote = configWord;
  std::uint32_t read = 0;
  InProgrammingMode([&] {
    Enter();
    SendWithWord(Command::LoadConfiguration, configWord);
    // Past the ID locations, which are left as they are.
    for (int i = 0; i < kStepsToConfigWord; ++i) {
      serial_.SendCommand(Command::IncrementAddress);
    }
    SendWithWord(Command::LoadData, configWord);
    RunCycle(chip_.family->configCycle);
    read = ReadWord();
    const std::uint32_t checked =
        chip_.config.implementedBits | (calibration_ ? chip_.config.calibrationBits : 0);
    failed = (read & checked) != (configWord & checked);
    if (!failed && chip_.family->HasSecondConfigWord()) {
      serial_.SendCommand(Command::IncrementAddress);
      SendWithWord(Command::LoadData, configWord2_);
      RunCycle(chip_.family->configCycle);
      location = kConfigWordLocation + 1;
      wrote = configWord2_;
      read = ReadWord();
      const std::uint32_t implemented2 = chip_.family->config2Implemented;
      failed = (read & implemented2) != (configWord2_ & implemented2);
    }
    if (failed) {
      lines_.Annotate("FIRST MISMATCH " + MismatchDetail(location, wrote, read, "wrote"));
    }
  });
  lines_.LeaveProgrammingMode();
  if (failed) {
    throw FailureMessage(kFuseProgrammingFailure,
                         "configuration word " + MismatchDetail(location, wrote, read, "wrote"));
  }
}

}  // namespace vestra
