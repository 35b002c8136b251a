#include "hexfile/file_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/failure_message.h"
#include "hexfile/hex_reader.h"
#include "hexfile/program_image.h"
#include "hexfile/text_source.h"
#include "tests/support/fixtures.h"

namespace vestra {
namespace {

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

File OpenFixture(const char* name) {
  const std::string path = testing::FixturePath(name);
  File file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (file == nullptr) {
    ADD_FAILURE() << "cannot open " << path;
  }
  return file;
}

// Reads a fixture the way the job does: file, text layer, reader.
ProgramImage ReadFixture(const char* name, InputFormat format) {
  ProgramImage image;
  image.fill(kBlankWord);
  const File file = OpenFixture(name);
  if (file != nullptr) {
    FileSource raw(file.get());
    TextSource text(raw);
    ReadHexFile(text, image, 1024, format);
  }
  return image;
}

// The program every valid fixture holds.
ProgramImage ExpectedProgram() {
  ProgramImage image;
  image.fill(kBlankWord);
  const std::uint32_t words[] = {0x1683, 0x0186, 0x1283, 0x2805, 0x0009, 0x0186, 0x0986, 0x2806};
  std::copy(std::begin(words), std::end(words), image.begin());
  return image;
}

TEST(FileSourceTest, FixturesInEitherLayoutAndLineEndGiveTheSameProgram) {
  EXPECT_EQ(ReadFixture("program_inh8m.hex", InputFormat::Inh8m), ExpectedProgram());
  EXPECT_EQ(ReadFixture("program_inh16m.hex", InputFormat::Inh16m), ExpectedProgram());
  EXPECT_EQ(ReadFixture("program_inh8m_dos.hex", InputFormat::Inh8m), ExpectedProgram());
}

TEST(FileSourceTest, DamagedFixtureKeepsWordsUpToTheBadRecord) {
  ProgramImage image;
  image.fill(kBlankWord);
  const File file = OpenFixture("damaged_checksum_inh8m.hex");
  ASSERT_NE(file, nullptr);
  FileSource raw(file.get());
  TextSource text(raw);
  try {
    ReadHexFile(text, image, 1024, InputFormat::Inh8m);
    ADD_FAILURE() << "the damaged file read to its end";
  } catch (const FailureMessage& failure) {
    EXPECT_EQ(failure.Text(), "Checksum error in file");
  }
  ProgramImage expected = ExpectedProgram();
  std::fill(expected.begin() + 5, expected.end(), kBlankWord);  // the record after it
  EXPECT_EQ(image, expected);
}

TEST(FileSourceTest, GivesRawBytesFromTheCurrentPositionThenStaysEnded) {
  const File file(std::tmpfile(), &std::fclose);
  ASSERT_NE(file, nullptr);
  const unsigned char bytes[] = {'x', 0x00, '\r', '\n', 0x1A, 0xFF};
  ASSERT_EQ(std::fwrite(bytes, 1, sizeof bytes, file.get()), sizeof bytes);
  ASSERT_EQ(std::fseek(file.get(), 1, SEEK_SET), 0);
  FileSource raw(file.get());
  std::vector<int> read;
  for (int i = 0; i < 7; ++i) {
    read.push_back(raw.Next());
  }
  const int end = CharSource::kEndOfFile;
  EXPECT_EQ(read, (std::vector<int>{0x00, '\r', '\n', 0x1A, 0xFF, end, end}));
}

}  // namespace
}  // namespace vestra
