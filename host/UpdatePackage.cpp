#include "host/UpdatePackage.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "base/Text.h"
#include "platform/FileRead.h"

namespace keltrane::host {

namespace {

void InitSodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) std::fprintf(stderr, "update: libsodium failed to initialise\n");
  });
}

// A checksum or signature file beside a package: a regular file of a few bytes, never a FIFO or a device.
bool ReadSmallFile(const std::string& path, std::string& out) {
  return platform::ReadRegularFile(path, platform::kMaxUpdateNoteBytes, out).ok() && !out.empty();
}

}  // namespace

bool VerifyPackage(const std::string& packagePath, const std::string& publicKeyBase64, std::string& error) {
  InitSodium();
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
  std::size_t keyLength = 0;
  std::string keyText = text::TrimSpace(publicKeyBase64);
  if (sodium_base642bin(key, sizeof key, keyText.c_str(), keyText.size(), nullptr, &keyLength, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      keyLength != sizeof key) {
    error = "the public key is not base64 of 32 bytes";
    return false;
  }
  std::string digestText, signatureText;
  if (!ReadSmallFile(packagePath + ".sha256", digestText)) {
    error = "no checksum file";
    return false;
  }
  if (!ReadSmallFile(packagePath + ".sig", signatureText)) {
    error = "no signature file";
    return false;
  }
  // "<hex digest>[ <name>]": the first word.
  digestText = text::TrimSpace(digestText);
  std::string digestHex = digestText.substr(0, digestText.find_first_of(" \t\r\n"));
  unsigned char expected[crypto_hash_sha256_BYTES];
  std::size_t digestLength = 0;
  if (digestHex.size() != 2 * sizeof expected ||
      sodium_hex2bin(expected, sizeof expected, digestHex.c_str(), digestHex.size(), nullptr, &digestLength, nullptr) !=
          0 ||
      digestLength != sizeof expected) {
    error = "the checksum file holds no SHA-256 digest";
    return false;
  }
  signatureText = text::TrimSpace(signatureText);
  unsigned char signature[crypto_sign_BYTES];
  std::size_t signatureLength = 0;
  if (sodium_base642bin(signature, sizeof signature, signatureText.c_str(), signatureText.size(), nullptr,
                        &signatureLength, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      signatureLength != sizeof signature) {
    error = "the signature file holds no base64 Ed25519 signature";
    return false;
  }

  int fd = ::open(packagePath.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    if (fd >= 0) ::close(fd);
    error = "the package is missing or empty";
    return false;
  }
  std::size_t size = static_cast<std::size_t>(info.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) {
    error = "the package cannot be read";
    return false;
  }
  ::madvise(map, size, MADV_SEQUENTIAL);
  const auto* bytes = static_cast<const unsigned char*>(map);
  unsigned char actual[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(actual, bytes, size);
  bool ok = true;
  if (sodium_memcmp(actual, expected, sizeof actual) != 0) {
    error = "the package's SHA-256 digest does not match";
    ok = false;
  } else if (crypto_sign_verify_detached(signature, bytes, size, key) != 0) {
    error = "the package's signature does not match the key";
    ok = false;
  }
  ::munmap(map, size);
  return ok;
}

}  // namespace keltrane::host
