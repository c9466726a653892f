// Online update figures: a 50 MB signed package downloaded over loopback HTTPS
// from the test update server, then checked and unpacked.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "UpdateServer.h"
#include "host/Update.h"
#include "host/UpdateUnpack.h"

using namespace keltrane;
namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::size_t size = 50u << 20;
  test::UpdateServer server;
  test::SigningKey key;
  // Installer packages are compressed already: the payload is noise, stored as it is.
  std::string payload(size, '\0');
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i < size; i += 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::memcpy(&payload[i], &x, std::min<std::size_t>(8, size - i));
  }
  const fs::path package = server.Root() / "Keyboard-Software-9.9.9.zip";
  test::MakeZip(package.string(), {{"Keyboard-Software-9.9.9.deb", payload, false, true}});
  test::SignPackage(package, key);
  const double packageMb = static_cast<double>(fs::file_size(package)) / (1 << 20);

  host::UpdateHttpSettings settings;
  settings.caFile = server.CaFile();
  host::UpdateClient client(settings);
  std::printf("update bench: package %.1f MB, %d runs\n", packageMb, runs);
  std::vector<double> rates, checks;
  std::size_t progressCalls = 0;
  for (int run = 0; run < runs; ++run) {
    test::ScratchFolder temp;
    const std::string local = temp / package.filename().string();
    std::size_t calls = 0;
    auto start = std::chrono::steady_clock::now();
    int result = client.Download(server.Url(package.filename().string()), local, [&](int) { ++calls; });
    double seconds = Seconds(start);
    if (result != 1) {
      std::printf("download failed: %d\n", result);
      return 1;
    }
    rates.push_back(packageMb / seconds);
    progressCalls = std::max(progressCalls, calls);
    fs::copy_file(package.string() + ".sha256", local + ".sha256");
    fs::copy_file(package.string() + ".sig", local + ".sig");

    start = std::chrono::steady_clock::now();
    std::string error;
    bool verified = host::VerifyPackage(local, key.PublicBase64(), error);
    double verifySeconds = Seconds(start);
    host::UnpackResult unpacked = host::Unpack(local, temp.Path().string());
    double checkSeconds = Seconds(start);
    if (!verified || unpacked != host::UnpackResult::Ok) {
      std::printf("check failed: %s / %d\n", error.c_str(), static_cast<int>(unpacked));
      return 1;
    }
    checks.push_back(checkSeconds);
    std::printf("  run %d: download %.3f s (%.0f MB/s), %zu progress calls; verify %.3f s, verify+unpack %.3f s\n",
                run + 1, seconds, packageMb / seconds, calls, verifySeconds, checkSeconds);
  }
  std::sort(rates.begin(), rates.end());
  std::sort(checks.begin(), checks.end());
  std::printf("download MB/s (median):       %.0f  (goal >= 200)\n", rates[rates.size() / 2]);
  std::printf("verify+unpack s (median):     %.3f  (goal <= 1)\n", checks[checks.size() / 2]);
  std::printf("progress calls (most in run): %zu  (goal <= 101)\n", progressCalls);
  return 0;
}
