#include "device/ppdev_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/failure_message.h"

namespace vestra {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

std::string FailureOpening(const std::string& device) {
  try {
    ProcessEndGuard guard;
    PpdevPort port(device, guard);
  } catch (const FailureMessage& failure) {
    return failure.what();
  }
  return "";
}

TEST(PpdevPortTest, MissingDeviceNamesItAndSaysWhatToDo) {
  EXPECT_THAT(FailureOpening("/nonexistent/parport9"),
              AllOf(HasSubstr("/nonexistent/parport9"), HasSubstr("No such file or directory"),
                    HasSubstr("modprobe ppdev"), HasSubstr("--port")));
}

TEST(PpdevPortTest, DeviceThatIsNotAParallelPortIsRefusedWithoutWritingToIt) {
  const auto path = std::filesystem::temp_directory_path() / "vestra-not-a-port";
  { std::ofstream(path) << "untouched"; }
  EXPECT_THAT(FailureOpening(path.string()),
              AllOf(HasSubstr(path.string()), HasSubstr("not a parallel port")));
  std::ifstream in(path);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "untouched");
  std::filesystem::remove(path);

  EXPECT_THAT(FailureOpening("/dev/null"), HasSubstr("not a parallel port"));
}

TEST(PpdevPortTest, EachOpenErrorSaysWhatToDo) {
  struct Case {
    int error;
    const char* advice;
  };
  for (const Case c : {Case{ENOENT, "modprobe ppdev"}, Case{EACCES, "group lp"},
                       Case{EPERM, "group lp"}, Case{ENXIO, "no port behind it"},
                       Case{EBUSY, "Another program holds it"}, Case{EIO, "--port"}}) {
    const auto message = PpdevOpenFailureMessage("/dev/parport0", c.error);
    EXPECT_THAT(message, AllOf(HasSubstr("/dev/parport0"), HasSubstr(std::strerror(c.error)),
                               HasSubstr(c.advice)))
        << c.error;
  }
}

}  // namespace
}  // namespace vestra
