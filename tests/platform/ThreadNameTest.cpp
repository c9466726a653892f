#include "platform/ThreadName.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

namespace {

// The name the kernel shows for the calling thread.
std::string KernelName() {
  std::ifstream comm("/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

TEST(ThreadName, TheKernelShowsTheNameCutToFifteenBytes) {
  struct Case {
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {"worker", "worker"},
      {"key-filter", "key-filter"},
      {"exactly-15-byte", "exactly-15-byte"},
      {"a-name-much-longer-than-the-kernel-keeps", "a-name-much-lon"},
  };
  for (const Case& c : cases) {
    std::string shown;
    std::thread([&] {
      keltrane::platform::NameThisThread(c.name);
      shown = KernelName();
    }).join();
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

}  // namespace
