// Online update figures: a 50 MB signed package downloaded over loopback HTTPS
// from the test update server, then checked and unpacked.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "UpdateServer.h"
#include "host/Update.h"
#include "host/UpdateUnpack.h"

using namespace keltrane;
namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A free TCP port on 127.0.0.1 (closed again; a short race is acceptable in a bench).
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Download rate of `url` in MB/s, the best of `runs`; 0 when a download failed.
double BestRate(host::UpdateClient& client, const std::string& url, const std::string& path, double mb, int runs) {
  double best = 0;
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    if (client.Download(url, path, [](int) {}) != 1) return 0;
    best = std::max(best, mb / Seconds(start));
  }
  return best;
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

  // The same file from openssl's own web server (C, no length header), which
  // separates the client's rate from the Python test server's.
  const int port = FreePort();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(server.Root().c_str()) != 0) ::_exit(127);
    std::string accept = "127.0.0.1:" + std::to_string(port), cert = server.CertFile(), key = server.KeyFile();
    ::execlp("openssl", "openssl", "s_server", "-accept", accept.c_str(), "-cert", cert.c_str(), "-key", key.c_str(),
             "-WWW", "-quiet", nullptr);
    ::_exit(127);
  }
  ::usleep(500000);
  test::ScratchFolder temp;
  double rate = BestRate(client, "https://127.0.0.1:" + std::to_string(port) + "/" + package.filename().string(),
                         temp / "p.zip", packageMb, runs);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  std::printf("download MB/s from openssl s_server (best): %.0f\n", rate);
  return 0;
}
