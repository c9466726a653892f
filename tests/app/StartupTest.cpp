// Starts the real executable twice and checks the single-instance hand-over.
#include "TempDir.h"
#include "TestPaths.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

using keltrane::testing::TempDir;

namespace {

struct Child {
  pid_t pid = -1;
  int stderrFd = -1;
};

Child Spawn(const std::vector<std::string>& env) {
  std::string exe = std::string(KELTRANE_BIN_DIR) + "/keltrane";
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> envStrings = env;
  for (char** e = environ; *e; ++e) {
    std::string s(*e);
    if (s.rfind("XDG_", 0) != 0) envStrings.push_back(s);
  }
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  char* argv[] = {exe.data(), nullptr};
  Child child;
  if (posix_spawn(&child.pid, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  child.stderrFd = pipeFds[0];
  return child;
}

int WaitExit(pid_t pid, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -2;
}

std::string ReadFor(int fd, int timeoutMs, const std::string& until) {
  std::string out;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end && out.find(until) == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
      char buf[256];
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
  }
  return out;
}

}  // namespace

TEST(Startup, SecondCopyExitsZeroAndTheFirstIsAskedToComeForward) {
  TempDir tmp;
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + tmp.path() + "/run", "XDG_DATA_HOME=" + tmp.path() + "/data",
                                  "XDG_CONFIG_HOME=" + tmp.path() + "/config"};
  // A runtime folder is private to its user, as XDG_RUNTIME_DIR always is.
  ASSERT_EQ(::mkdir((tmp.path() + "/run").c_str(), 0700), 0);

  Child first = Spawn(env);
  ASSERT_GT(first.pid, 0);
  // The first copy listens once its socket exists.
  std::string socket = tmp.path() + "/run/Keltrane.sock";
  for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(std::filesystem::exists(socket));
  EXPECT_TRUE(std::filesystem::is_directory(tmp.path() + "/data/Keltrane Files/db"));

  Child second = Spawn(env);
  ASSERT_GT(second.pid, 0);
  EXPECT_EQ(WaitExit(second.pid, 5000), 0);
  EXPECT_NE(ReadFor(first.stderrFd, 5000, "come forward").find("asked to come forward"), std::string::npos);

  ::kill(first.pid, SIGTERM);
  EXPECT_EQ(WaitExit(first.pid, 5000), 1) << "a normal run ends with 1";
  ::close(first.stderrFd);
  ::close(second.stderrFd);

  // With the first copy gone, a new start runs normally again.
  Child third = Spawn(env);
  for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(socket));
  ::kill(third.pid, SIGTERM);
  EXPECT_EQ(WaitExit(third.pid, 5000), 1);
  ::close(third.stderrFd);
}

// A runtime folder that is not private stops the start with a message and
// exit code 2, where it used to end the program silently as if a copy ran.
TEST(Startup, ARuntimeFolderOpenToOthersIsReportedNotSilentlyTakenForARunningCopy) {
  TempDir tmp;
  ASSERT_EQ(::mkdir((tmp.path() + "/run").c_str(), 0700), 0);
  ASSERT_EQ(::chmod((tmp.path() + "/run").c_str(), 0777), 0);
  Child child = Spawn({"XDG_RUNTIME_DIR=" + tmp.path() + "/run", "XDG_DATA_HOME=" + tmp.path() + "/data",
                       "XDG_CONFIG_HOME=" + tmp.path() + "/config"});
  ASSERT_GT(child.pid, 0);
  EXPECT_EQ(WaitExit(child.pid, 5000), 2);
  const std::string message = ReadFor(child.stderrFd, 2000, "\n");
  EXPECT_NE(message.find("single-instance lock"), std::string::npos) << message;
  EXPECT_NE(message.find("open to other users"), std::string::npos) << message;
  ::close(child.stderrFd);
  EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/run/Keltrane.lock"));
}

// A command carried out without a window holds the lock without listening; a window started meanwhile waits for
// it and then starts, where it used to give way to the command and show nothing.
TEST(Startup, AStartWaitsForACommandThatHoldsTheLockAndThenRuns) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set: the window cannot start";
  TempDir tmp;
  ASSERT_EQ(::mkdir((tmp.path() + "/run").c_str(), 0700), 0);
  const std::string runtime = tmp.path() + "/run";
  keltrane::platform::SingleInstance command;
  {
    keltrane::testing::ScopedEnv env("XDG_RUNTIME_DIR", runtime);
    ASSERT_EQ(command.Acquire("Keltrane"), keltrane::platform::SingleInstance::Result::First);
  }
  Child child = Spawn({"XDG_RUNTIME_DIR=" + runtime, "XDG_DATA_HOME=" + tmp.path() + "/data",
                       "XDG_CONFIG_HOME=" + tmp.path() + "/config"});
  ASSERT_GT(child.pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_EQ(::waitpid(child.pid, nullptr, WNOHANG), 0) << "the start gave way to a command";
  command.Release();
  const std::string socket = runtime + "/Keltrane.sock";
  for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(socket)) << "the window runs once the command let the lock go";
  ::kill(child.pid, SIGTERM);
  EXPECT_EQ(WaitExit(child.pid, 5000), 1);
  ::close(child.stderrFd);
}
