// Skin images are read only from regular files of bounded size.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "TestPaths.h"
#include "lumoui/MImage.h"

namespace {

TEST(ToolkitFiles, ImagesFromDevicesFifosFoldersAndOversizedFilesAreRefusedAtOnce) {
  char pattern[] = "/tmp/lumoui-files-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  ASSERT_EQ(::mkfifo((dir + "/fifo.png").c_str(), 0600), 0);
  // Sparse, one byte past the limit: a reader ignoring it would allocate 8 MiB and more.
  const int fd = ::open((dir + "/big.png").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, (8 << 20) + 1), 0);
  ::close(fd);
  for (const std::string& path : {std::string("/dev/zero"), dir + "/fifo.png", dir, dir + "/big.png"}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LumoUI::MImage::FromFile(path), nullptr) << path;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250)) << path;
  }
  // A skin image that ships still loads.
  EXPECT_NE(LumoUI::MImage::FromFile(std::string(KELTRANE_DATA_DIR) + "/skins/theme1/keyboard/k7pro.png"), nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
