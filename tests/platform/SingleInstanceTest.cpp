#include "TempDir.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace keltrane::platform;
using keltrane::testing::ScopedEnv;
using keltrane::testing::TempDir;

namespace {
class SingleInstanceTest : public ::testing::Test {
 protected:
  TempDir tmp;
  ScopedEnv runtime{"XDG_RUNTIME_DIR", tmp.path()};
};

bool WaitFor(const std::atomic<int>& value, int expected) {
  for (int i = 0; i < 200 && value.load() < expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return value.load() >= expected;
}
}  // namespace

TEST_F(SingleInstanceTest, SecondCopyGivesWayAndAsksTheFirstToComeForward) {
  SingleInstance first;
  ASSERT_EQ(first.Acquire("Keltrane"), SingleInstance::Result::First);
  std::atomic<int> activations{0};
  ASSERT_TRUE(first.Listen([&] { ++activations; }));

  SingleInstance second;
  EXPECT_EQ(second.Acquire("Keltrane"), SingleInstance::Result::AlreadyRuns);
  EXPECT_TRUE(WaitFor(activations, 1));
  SingleInstance third;
  EXPECT_EQ(third.Acquire("Keltrane"), SingleInstance::Result::AlreadyRuns);
  EXPECT_TRUE(WaitFor(activations, 2));

  SingleInstance other;
  EXPECT_EQ(other.Acquire("Other"), SingleInstance::Result::First) << "another device name runs apart";
}

namespace {
// A raw client on the socket of "Keltrane": sends `bytes` and returns whatever came back before the peer closed.
std::string RawExchange(const std::string& bytes, bool closeWriting = true) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = SingleInstance::SocketPath("Keltrane");
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    if (!bytes.empty()) (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (closeWriting) ::shutdown(fd, SHUT_WR);
    char buf[512];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}
}  // namespace

TEST_F(SingleInstanceTest, ACommandLineGoesToTheFirstCopyAndItsAnswerComesBack) {
  SingleInstance first;
  ASSERT_EQ(first.Acquire("Keltrane"), SingleInstance::Result::First);
  std::atomic<int> activations{0};
  std::vector<std::string> seen;
  ASSERT_TRUE(first.Listen([&] { ++activations; },
                           [&](const std::vector<std::string>& words) {
                             seen = words;
                             CommandResponse response;
                             response.code = 3;
                             response.out = {"1\tProfile 1\t*", ""};
                             response.err = {"keltrane: no keyboard is connected"};
                             return response;
                           }));
  SingleInstance second;
  EXPECT_EQ(second.Acquire("Keltrane", false), SingleInstance::Result::AlreadyRuns);
  CommandResponse response;
  std::string error;
  const std::vector<std::string> words = {"profile", "use", "Gaming \xC3\xA9 mode", ""};
  ASSERT_TRUE(SingleInstance::SendCommand("Keltrane", words, response, error)) << error;
  EXPECT_EQ(seen, words);
  EXPECT_EQ(response.code, 3);
  EXPECT_EQ(response.out, (std::vector<std::string>{"1\tProfile 1\t*", ""}));
  EXPECT_EQ(response.err, (std::vector<std::string>{"keltrane: no keyboard is connected"}));
  // A copy that sends a command does not ask the first to come forward; a plain start still does.
  EXPECT_EQ(activations.load(), 0);
  SingleInstance third;
  EXPECT_EQ(third.Acquire("Keltrane"), SingleInstance::Result::AlreadyRuns);
  EXPECT_TRUE(WaitFor(activations, 1));
}

TEST_F(SingleInstanceTest, MalformedOversizedAndSilentRequestsAreDroppedWithoutReachingTheHandler) {
  SingleInstance first;
  ASSERT_EQ(first.Acquire("Keltrane"), SingleInstance::Result::First);
  std::atomic<int> activations{0}, commands{0};
  ASSERT_TRUE(first.Listen([&] { ++activations; },
                           [&](const std::vector<std::string>&) {
                             ++commands;
                             return CommandResponse{0, {}, {}};
                           }));
  EXPECT_EQ(RawExchange("hello\n"), "");
  EXPECT_EQ(RawExchange("command 2\nlist\n"), "") << "fewer words than announced";
  EXPECT_EQ(RawExchange("command 1\nlist\nextra\n"), "") << "more than announced";
  EXPECT_EQ(RawExchange("command 99999\n"), "") << "too many words";
  EXPECT_EQ(RawExchange("command 1\n" + std::string(instance_protocol::kMaxLineBytes + 10, 'x') + "\n"), "");
  EXPECT_EQ(RawExchange("command -1\n"), "");
  // A peer that connects and says nothing is let go after the read timeout; the listener serves the next one.
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(RawExchange("", false), "");
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
  EXPECT_EQ(commands.load(), 0);
  EXPECT_EQ(activations.load(), 0);
  EXPECT_EQ(RawExchange("command 1\nlist\n"), "exit 0 0\n");
  EXPECT_EQ(commands.load(), 1);
}

TEST(SingleInstanceProtocol, FramingRoundTripsAndRefusesWhatCannotBeFramed) {
  using namespace instance_protocol;
  std::vector<std::string> words;
  EXPECT_EQ(DecodeRequest(EncodeCommand({"light", "3", "--colour", "ff0000"}), words), Parse::Command);
  EXPECT_EQ(words, (std::vector<std::string>{"light", "3", "--colour", "ff0000"}));
  EXPECT_EQ(DecodeRequest("command 2\nlight\n", words), Parse::Incomplete);
  EXPECT_EQ(DecodeRequest("activate\n", words), Parse::Activate);
  EXPECT_EQ(EncodeCommand({"a\nb"}), "") << "a word with a line break cannot be framed";
  EXPECT_EQ(EncodeCommand({std::string("a\0b", 3)}), "");
  EXPECT_EQ(EncodeCommand(std::vector<std::string>(kMaxWords + 1, "x")), "");
  EXPECT_EQ(EncodeCommand({std::string(kMaxLineBytes + 1, 'x')}), "");

  CommandResponse in{2, {"a", "b\nc"}, {"keltrane: bad (see keltrane --help)"}};
  CommandResponse out;
  bool bad = false;
  const std::string bytes = EncodeResponse(in);
  EXPECT_TRUE(DecodeResponse(bytes, out, bad));
  EXPECT_EQ(out.code, 2);
  EXPECT_EQ(out.out, (std::vector<std::string>{"a", "b c"})) << "a line break inside a line cannot split it";
  EXPECT_EQ(out.err, in.err);
  EXPECT_FALSE(DecodeResponse(bytes.substr(0, bytes.size() - 1), out, bad));
  EXPECT_FALSE(bad) << "a cut answer is incomplete, not malformed";
  EXPECT_FALSE(DecodeResponse("exit 0 1\n3 x\n", out, bad));
  EXPECT_TRUE(bad);
  EXPECT_FALSE(DecodeResponse("exit 300 0\n", out, bad));
  EXPECT_TRUE(bad);

  // A flood of output is cut at the limit and says so; the answer stays decodable.
  CommandResponse flood;
  flood.code = 0;
  flood.out.assign(kMaxResponseLines * 2, std::string(100, 'y'));
  const std::string big = EncodeResponse(flood);
  EXPECT_LE(big.size(), kMaxResponseBytes);
  ASSERT_TRUE(DecodeResponse(big, out, bad));
  ASSERT_FALSE(out.err.empty());
  EXPECT_NE(out.err.back().find("cut"), std::string::npos);
}

TEST_F(SingleInstanceTest, SendingWithoutAListeningCopyFailsWithAReason) {
  CommandResponse response;
  std::string error;
  EXPECT_FALSE(SingleInstance::SendCommand("Keltrane", {"list"}, response, error));
  EXPECT_NE(error.find("does not listen"), std::string::npos) << error;
}

TEST_F(SingleInstanceTest, SecondCopyGivesWayWhenTheFirstDoesNotListenYet) {
  SingleInstance first;
  ASSERT_EQ(first.Acquire("Keltrane"), SingleInstance::Result::First);
  SingleInstance second;
  EXPECT_EQ(second.Acquire("Keltrane"), SingleInstance::Result::AlreadyRuns);
  EXPECT_FALSE(second.AskedToComeForward()) << "nobody listened";
  ASSERT_TRUE(first.Listen([] {}));
  EXPECT_EQ(second.Acquire("Keltrane"), SingleInstance::Result::AlreadyRuns);
  EXPECT_TRUE(second.AskedToComeForward());
}

TEST_F(SingleInstanceTest, ReleasingLetsTheNextCopyRunAndStaleSocketsAreReplaced) {
  {
    SingleInstance first;
    ASSERT_EQ(first.Acquire("Keltrane"), SingleInstance::Result::First);
    ASSERT_TRUE(first.Listen([] {}));
  }
  // A socket file left by a copy that crashed must not stop the next one listening.
  tmp.Write("Keltrane.sock", "stale");
  SingleInstance next;
  ASSERT_EQ(next.Acquire("Keltrane"), SingleInstance::Result::First);
  std::atomic<int> activations{0};
  EXPECT_TRUE(next.Listen([&] { ++activations; }));
  SingleInstance later;
  EXPECT_EQ(later.Acquire("Keltrane"), SingleInstance::Result::AlreadyRuns);
  EXPECT_TRUE(WaitFor(activations, 1));
}

TEST_F(SingleInstanceTest, EmptyNameTakesNoLock) {
  SingleInstance a, b;
  EXPECT_EQ(a.Acquire(""), SingleInstance::Result::NoName);
  EXPECT_EQ(b.Acquire(""), SingleInstance::Result::NoName);
  EXPECT_FALSE(a.Listen([] {}));
}

namespace {

// An unprivileged user id that is not ours, for the folders "another user" makes.
constexpr uid_t kOtherUid = 4242;

// Runs `plant` in a child that has become kOtherUid; false when it failed.
bool AsOtherUser(const std::function<bool()>& plant) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (::setgid(kOtherUid) != 0 || ::setuid(kOtherUid) != 0) ::_exit(2);
    ::umask(0);
    ::_exit(plant() ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Without XDG_RUNTIME_DIR the lock lives in a folder of the user's cache. A
// folder there that someone else made, that others may enter, or a link
// planted for the lock file, is refused (and said why) instead of being used.
TEST(SingleInstanceRuntimeFolder, OnlyAPrivateFolderOfTheUserIsUsed) {
  TempDir tmp;
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);  // another user may pass through
  // The cache folder as open as /tmp, so that another user can plant things in it.
  const std::string cache = tmp / "cache";
  ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(cache.c_str(), 0777), 0);
  ScopedEnv cacheHome("XDG_CACHE_HOME", cache);
  ScopedEnv runtime("XDG_RUNTIME_DIR", "");
  ::unsetenv("XDG_RUNTIME_DIR");
  const std::string folder = cache + "/keltrane-runtime";
  const std::string victim = tmp / "victim";
  const bool root = ::geteuid() == 0;

  struct Case {
    const char* what;
    bool needsOtherUser;
    std::function<bool()> plant;  // prepares the folder; false when that failed
    const char* error;            // part of the message; null: the lock is taken
  } cases[] = {
      {"a fresh start", false, [] { return true; }, nullptr},
      {"folder made 0777 by another user, lock linked elsewhere", true,
       [&] {
         return ::mkdir(folder.c_str(), 0777) == 0 &&
                ::symlink(victim.c_str(), (folder + "/Keltrane.lock").c_str()) == 0;
       },
       "another user"},
      {"folder made 0700 by another user", true, [&] { return ::mkdir(folder.c_str(), 0700) == 0; }, "another user"},
      {"link to another user's folder in place of the folder", true,
       [&] {
         return ::mkdir((cache + "/theirs").c_str(), 0777) == 0 &&
                ::symlink((cache + "/theirs").c_str(), folder.c_str()) == 0;
       },
       "not a directory"},
      {"own folder open to others", false,
       [&] { return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), 0777) == 0; }, "open to other users"},
      {"own private folder with a planted lock link", false,
       [&] {
         return ::mkdir(folder.c_str(), 0700) == 0 &&
                ::symlink(victim.c_str(), (folder + "/Keltrane.lock").c_str()) == 0;
       },
       "Keltrane.lock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(cache + "/theirs");
    if (c.needsOtherUser) {
      if (!root) {
        std::printf("  skipped (needs root to act as another user): %s\n", c.what);
        continue;
      }
      ASSERT_TRUE(AsOtherUser(c.plant));
    } else {
      ASSERT_TRUE(c.plant());
    }
    SingleInstance instance;
    const SingleInstance::Result result = instance.Acquire("Keltrane");
    EXPECT_FALSE(std::filesystem::exists(victim)) << "a planted link was followed";
    if (c.error == nullptr) {
      EXPECT_EQ(result, SingleInstance::Result::First);
      struct stat st {};
      ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0700u);
      EXPECT_EQ(st.st_uid, ::geteuid());
      EXPECT_TRUE(instance.Listen([] {}));
      EXPECT_EQ(SingleInstance::SocketPath("Keltrane"), folder + "/Keltrane.sock");
    } else {
      EXPECT_EQ(result, SingleInstance::Result::Failed);
      EXPECT_NE(instance.Error().find(c.error), std::string::npos) << instance.Error();
      EXPECT_FALSE(instance.Listen([] {}));
    }
  }
}
