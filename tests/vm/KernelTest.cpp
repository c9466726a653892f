// The guest offers the kernel interfaces the host-input code is built on.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/vm/VmTestSupport.h"

namespace {

TEST(GuestKernel, OffersUhidAndUinputToRoot) {
  KELTRANE_REQUIRE_GUEST();
  EXPECT_EQ(geteuid(), 0u);
  for (const char* node : {"/dev/uhid", "/dev/uinput"}) {
    const int fd = open(node, O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0) << node << " cannot be opened";
    if (fd >= 0) close(fd);
  }
}

}  // namespace
