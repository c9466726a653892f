// Key names from the X server's own keyboard layout.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/XkbKeyNames.h"

namespace keltrane::platform {
namespace {

TEST(XkbLayoutFromXServer, ReadsTheServersLayoutNames) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
  XkbLayoutNames names;
  ASSERT_TRUE(XkbLayoutNamesFromXServer(nullptr, &names));
  EXPECT_FALSE(names.rules.empty());
  EXPECT_FALSE(names.layout.empty());
  XkbKeyNames keyNames(names);
  ASSERT_TRUE(keyNames.IsValid());
  EXPECT_EQ(keyNames.KeyName(27), "Esc");
  EXPECT_FALSE(keyNames.KeyName(65).empty());
}

TEST(XkbLayoutFromXServer, AnUnreachableDisplayLeavesTheNamesAlone) {
  XkbLayoutNames names;
  names.layout = "keep";
  EXPECT_FALSE(XkbLayoutNamesFromXServer(":4711", &names));
  EXPECT_EQ(names.layout, "keep");
}

}  // namespace
}  // namespace keltrane::platform
