#include "job/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "base/failure_message.h"
#include "tests/job/temp_file.h"

namespace vestra {
namespace {

using testing::TempFile;

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Carriage returns, a NUL and a byte above 127 show any rewriting of the old file.
const std::string kOldContents = std::string(":00000001FF\r\n\0\xFF old", 20);

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

mode_t Mode(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

// The message the first failure of `act` throws; nothing when none does.
template <typename Act>
std::optional<std::string> FailureOf(Act act) {
  try {
    act();
  } catch (const FailureMessage& failure) {
    return failure.Text();
  }
  return std::nullopt;
}

TEST(OutputFileTest, CommitReplacesTheFileWholeAndLeavesNothingElse) {
  TempFile old(kOldContents, "chip.hex");
  // Another link to the old file shows that it is replaced, not rewritten.
  const std::string link = old.Folder() + "/link.hex";
  ASSERT_EQ(::link(old.Path().c_str(), link.c_str()), 0);

  OutputFile out(old.Path());
  out.Write(":020000000528D1\n");
  out.Write(":00000001FF\n");
  EXPECT_EQ(Contents(old.Path()), kOldContents) << "replaced before the commit";
  out.Commit();

  EXPECT_EQ(Contents(old.Path()), ":020000000528D1\n:00000001FF\n");
  EXPECT_EQ(Contents(link), kOldContents);
  EXPECT_EQ(Entries(old.Folder()), (std::set<std::string>{"chip.hex", "link.hex"}));
}

TEST(OutputFileTest, WithoutCommitTheOldFileStaysAndNoTemporaryFileIsLeft) {
  TempFile old(kOldContents, "chip.hex");
  const std::string fresh = old.Folder() + "/new.hex";
  {
    OutputFile replacing(old.Path());
    replacing.Write("half a file");
    OutputFile creating(fresh);
    creating.Write("half a file");
  }
  EXPECT_EQ(Contents(old.Path()), kOldContents);
  EXPECT_EQ(Entries(old.Folder()), std::set<std::string>{"chip.hex"});
}

TEST(OutputFileTest, NewFileHonoursTheUmaskAndAReplacedFileKeepsItsMode) {
  TempFile old(kOldContents, "chip.hex");
  ASSERT_EQ(::chmod(old.Path().c_str(), 0604), 0);
  const std::string fresh = old.Folder() + "/new.hex";
  const mode_t saved = ::umask(027);
  {
    OutputFile creating(fresh);
    creating.Commit();
    OutputFile replacing(old.Path());
    replacing.Commit();
  }
  ::umask(saved);
  EXPECT_EQ(Mode(fresh), 0640u);
  EXPECT_EQ(Mode(old.Path()), 0604u);
}

TEST(OutputFileTest, SymbolicLinkIsWrittenThrough) {
  TempFile old(kOldContents, "chip.hex");
  const std::string link = old.Folder() + "/link.hex";
  ASSERT_EQ(::symlink("chip.hex", link.c_str()), 0);

  OutputFile out(link);
  out.Write("new");
  out.Commit();

  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Contents(old.Path()), "new");
  EXPECT_EQ(Entries(old.Folder()), (std::set<std::string>{"chip.hex", "link.hex"}));
}

TEST(OutputFileTest, RefusalsNameTheFileAndTheReasonAndTouchNothing) {
  TempFile folder(kOldContents, "chip.hex");
  const std::string readOnly = folder.Add("read-only.hex", kOldContents);
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  const std::string missing = folder.Folder() + "/missing/chip.hex";
  const std::string aFolder = folder.Folder() + "/sub";
  fs::create_directory(aFolder);

  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {missing, "No such file or directory"},
      {aFolder, "Is a directory"},
      {readOnly, "Permission denied"},
      {"/dev/null", "Not a regular file"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FailureOf([&] { OutputFile out(c.path); }),
              "The file was not written: " + c.path + ": " + c.reason);
  }
  EXPECT_EQ(Contents(readOnly), kOldContents);
  EXPECT_EQ(Mode(readOnly), 0444u);
  EXPECT_EQ(Entries(folder.Folder()), (std::set<std::string>{"chip.hex", "read-only.hex", "sub"}));
}

// Runs in a death test's child: printing the message and leaving with 0 lets
// the parent match it.
[[noreturn]] void ReportFailureOf(void (*act)(const std::string&), const std::string& path) {
  const auto message = FailureOf([&] { act(path); });
  std::fputs(message.value_or("no failure").c_str(), stderr);
  std::_Exit(message ? 0 : 1);
}

TEST(OutputFileDeathTest, UnwritableFolderIsRefused) {
  TempFile old(kOldContents, "chip.hex");
  ASSERT_EQ(::chmod(old.Folder().c_str(), 0555), 0);
  EXPECT_EXIT(ReportFailureOf(
                  [](const std::string& path) {
                    // Root writes into any folder: the child gives that up first.
                    if (::geteuid() == 0 && ::setuid(kNobody) != 0) {
                      std::_Exit(2);
                    }
                    OutputFile out(path);
                  },
                  old.Path()),
              ::testing::ExitedWithCode(0),
              "^The file was not written: " + old.Path() + ": Permission denied$");
  ASSERT_EQ(::chmod(old.Folder().c_str(), 0755), 0);
  EXPECT_EQ(Contents(old.Path()), kOldContents);
}

// A file size limit stands in for a full disk: the write fails part-way.
TEST(OutputFileDeathTest, WriteThatFailsPartWayLeavesTheOldFile) {
  TempFile old(kOldContents, "chip.hex");
  EXPECT_EXIT(ReportFailureOf(
                  [](const std::string& path) {
                    OutputFile out(path);
                    std::signal(SIGXFSZ, SIG_IGN);
                    // Above the length of the message, which the child writes to a file too.
                    const rlimit limit{4096, 4096};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                    out.Write(std::string(10000, 'x'));
                    out.Commit();
                  },
                  old.Path()),
              ::testing::ExitedWithCode(0),
              "^The file was not written: " + old.Path() + ": File too large$");
  EXPECT_EQ(Contents(old.Path()), kOldContents);
  EXPECT_EQ(Entries(old.Folder()), std::set<std::string>{"chip.hex"});
}

}  // namespace
}  // namespace vestra
