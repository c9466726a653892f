// Prints the cost of reloading 300 language texts, as a language change does to
// the main window: once with a cold cache (first read of the file) and warm.
#include "app/AppState.h"
#include "app/Language.h"
#include "platform/Paths.h"
#include "platform/PrivateProfile.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace keltrane;
using Clock = std::chrono::steady_clock;

int main() {
  // A language file shaped like the shipped ones: 600 entries, UTF-16 LE with mark.
  std::string dir = std::filesystem::temp_directory_path().string() + "/keltrane-bench-lang";
  std::filesystem::create_directories(dir + "/language");
  std::u16string text = u"[KB.DIALOG]\r\n";
  for (int key = 1; key <= 600; ++key) {
    std::string line = std::to_string(key) + "=Texto de exemplo número " + std::to_string(key) + " com acentuação\r\n";
    for (char c : line) text.push_back(static_cast<unsigned char>(c));
  }
  std::string bytes("\xFF\xFE", 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  std::ofstream(dir + "/language/1046.lan", std::ios::binary) << bytes;
  platform::SetModuleFolderForTesting(dir);
  SetCurrentLanguageId(1046);

  auto reload = [] {
    size_t total = 0;
    for (int key = 1; key <= 300; ++key) total += LanguageText(key * 2).size();
    return total;
  };
  const int rounds = 50;
  double coldSum = 0, warmSum = 0, coldMax = 0, warmMax = 0;
  size_t check = 0;
  for (int r = 0; r < rounds; ++r) {
    platform::ClearPrivateProfileCache();
    auto t0 = Clock::now();
    check += reload();
    auto t1 = Clock::now();
    check += reload();
    auto t2 = Clock::now();
    double cold = std::chrono::duration<double, std::milli>(t1 - t0).count();
    double warm = std::chrono::duration<double, std::milli>(t2 - t1).count();
    coldSum += cold;
    warmSum += warm;
    coldMax = std::max(coldMax, cold);
    warmMax = std::max(warmMax, warm);
  }
  std::printf("reload of 300 language texts (600-entry UTF-16 file), %d rounds\n", rounds);
  std::printf("  first reload after a change (file read and parsed): mean %.3f ms, max %.3f ms\n", coldSum / rounds,
              coldMax);
  std::printf("  reload with the file unchanged:                     mean %.3f ms, max %.3f ms\n", warmSum / rounds,
              warmMax);
  std::printf("  target: at most 5 ms in all (checksum %zu)\n", check);
  std::filesystem::remove_all(dir);
  return 0;
}
