// Helpers shared by the tests that run inside the real-kernel guest.
#include "tests/vm/VmTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace keltrane::vmtest {

bool InGuest() {
  const char* flag = std::getenv("KELTRANE_IN_VM");
  return flag != nullptr && std::strcmp(flag, "1") == 0;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

host::KeyTable TableWith(int usage) {
  host::KeyTable table{};
  table[0] = static_cast<std::uint8_t>(usage);
  table[2] = host::kKeyTableEntryByte2;
  table[3] = host::kKeyTableEntryByte3;
  return table;
}

}  // namespace keltrane::vmtest
