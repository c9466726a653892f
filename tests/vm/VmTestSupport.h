// Helpers shared by the tests that run inside the real-kernel guest.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "host/KeyFilter.h"

namespace keltrane::vmtest {

// True inside the guest started by scripts/vm-test.sh.
bool InGuest();

// Polls `done` every few milliseconds until it is true or `timeoutMs` passed;
// returns its last value. The guest's clock is emulated and slow, so waits are generous.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

// A filter key table that takes the key of HID `usage` and no other.
host::KeyTable TableWith(int usage);

}  // namespace keltrane::vmtest

// Skips the current test outside the guest; inside, a missing kernel feature is a failure.
#define KELTRANE_REQUIRE_GUEST()                                                               \
  do {                                                                                         \
    if (!::keltrane::vmtest::InGuest()) GTEST_SKIP() << "runs only inside scripts/vm-test.sh"; \
  } while (0)
