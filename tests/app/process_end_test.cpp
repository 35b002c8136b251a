// Qt's own ways of ending the process, with a port claimed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process_ending.h"

namespace vestra {
namespace {

TEST(ProcessEndTest, QFatalLeavesAClaimedPortIdle) {
  const auto end = testing::EndChildWhileClaimed([] { qFatal("the display went away"); });
  ASSERT_TRUE(WIFSIGNALED(end.status));
  EXPECT_EQ(WTERMSIG(end.status), SIGABRT);
  EXPECT_EQ(end.dataRegister, kLinesIdle);
}

// Runs `command` (the program, then its arguments) with nothing but
// `environment`, its standard output into `outputFd` unless that is -1, its
// standard error nowhere. Descriptors without close-on-exec are inherited.
pid_t Start(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            int outputFd) {
  std::vector<char*> argv;
  for (const auto& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& entry : environment) {
    envp.push_back(const_cast<char*>(entry.c_str()));
  }
  envp.push_back(nullptr);
  // Only system calls between fork and exec: this process has threads.
  const pid_t child = ::fork();
  if (child == 0) {
    const int nowhere = ::open("/dev/null", O_WRONLY);
    ::dup2(nowhere, STDERR_FILENO);
    if (outputFd >= 0) {
      ::dup2(outputFd, STDOUT_FILENO);
    }
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return child;
}

// A line from `fd`, empty when it closed first.
std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') {
    line += c;
  }
  return line;
}

// How `child` ended; -1 when it was still running after half a minute (then
// it is killed).
int WaitEnded(pid_t child) {
  int status = 0;
  for (int i = 0; i < 300; ++i) {
    if (::waitpid(child, &status, WNOHANG) == child) {
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return -1;
}

// Logging out or an X server that crashes: Qt finds the connection broken in
// its event loop and calls exit(1), from under whatever the job was doing.
TEST(ProcessEndTest, TheXDisplayGoingAwayLeavesAClaimedPortIdle) {
  const std::string path =
      QFile::encodeName(
          QDir::temp().filePath(QStringLiteral("vestra-display-loss-%1").arg(::getpid())))
          .toStdString();
  const std::vector<std::string> environment = {"PATH=" +
                                                qEnvironmentVariable("PATH").toStdString()};

  // A server of the test's own, on a display number it picks and tells.
  int displayPipe[2];
  ASSERT_EQ(::pipe2(displayPipe, 0), 0);
  const pid_t server = Start(
      {"Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-nolisten", "tcp"}, environment, -1);
  ::close(displayPipe[1]);
  const std::string display = ReadLine(displayPipe[0]);
  ::close(displayPipe[0]);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";

  int readyPipe[2];
  ASSERT_EQ(::pipe2(readyPipe, O_CLOEXEC), 0);
  std::vector<std::string> clientEnvironment = environment;
  clientEnvironment.push_back("DISPLAY=:" + display);
  clientEnvironment.push_back("QT_QPA_PLATFORM=xcb");
  // Qt ends the process from deep inside its event loop, so what the stack
  // still holds is no leak; in the sanitizer build the leak check must not
  // turn Qt's exit status into its own.
  clientEnvironment.push_back("ASAN_OPTIONS=detect_leaks=0");
  clientEnvironment.push_back("XDG_RUNTIME_DIR=" +
                              qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString());
  const pid_t client = Start({DISPLAY_LOSS_CHILD, path}, clientEnvironment, readyPipe[1]);
  ::close(readyPipe[1]);
  const std::string ready = ReadLine(readyPipe[0]);
  ::close(readyPipe[0]);

  // Ended, not killed, so that it takes its socket and lock file along; the
  // client sees the same broken connection.
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
  const int status = WaitEnded(client);

  QFile registerFile(QFile::decodeName(path.c_str()));
  ASSERT_TRUE(registerFile.open(QIODevice::ReadOnly));
  const QByteArray data = registerFile.readAll();
  registerFile.remove();
  ASSERT_EQ(ready, "ready");
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1) << "Qt's own exit status when the display breaks";
  ASSERT_EQ(data.size(), 1);
  EXPECT_EQ(static_cast<std::uint8_t>(data[0]), kLinesIdle);
}

}  // namespace
}  // namespace vestra
