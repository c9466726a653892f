// The words refused in profile and macro names, and the media keys the key capture skips.
#include <gtest/gtest.h>

#include "app/NameFilter.h"

namespace {

using keltrane::ContainsFilteredWord;

TEST(NameFilter, FindsAWordAnywhereAndInAnyCase) {
  struct Case {
    const char* name;
    bool refused;
  };
  const Case cases[] = {
      {"Gaming", false},        {"", false},
      {"my idiot macro", true}, {"IDIOTS", true},  // ASCII case
      {"DESGRAÇADO 2", true},                      // a non-ASCII capital
      {"白痴の設定", true},     {"Profile 白", false},
      {"\xff\xfe idiot", true}, {"\xff\xfe ok", false},  // invalid UTF-8 is compared byte-wise
  };
  for (const Case& c : cases) EXPECT_EQ(ContainsFilteredWord(c.name), c.refused) << c.name;
  EXPECT_EQ(keltrane::NameFilterWords().size(), 15u);
}

TEST(NameFilter, MediaKeyMapHoldsTheEighteenMediaAndLaunchKeys) {
  const auto& keys = keltrane::MultimediaKeyMap();
  EXPECT_EQ(keys.size(), 18u);
  for (int vk = 166; vk <= 183; ++vk) EXPECT_EQ(keys.count(vk), 1u) << vk;
  EXPECT_EQ(keys.count(165), 0u);
  EXPECT_EQ(keys.count(184), 0u);
}

}  // namespace
