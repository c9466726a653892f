// Test support for the online update: a private certificate authority made with
// the openssl tool, the HTTPS update server (scripts/update-server.py) as a
// child process on 127.0.0.1, signed packages and ZIP files made with minizip.
#pragma once

#include <minizip/zip.h>
#include <signal.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestPaths.h"

namespace keltrane::test {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteAll(const fs::path& path, const std::string& data) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

// A folder under /tmp removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "keltrane-update-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    m_path = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  const fs::path& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return (m_path / name).string(); }

 private:
  fs::path m_path;
};

// The update server serving `Root()` over HTTPS with a certificate of its own
// test authority (CaFile()).
class UpdateServer {
 public:
  UpdateServer() {
    fs::create_directories(Root());
    const std::string d = m_certs.Path().string();
    WriteAll(d + "/ext.cnf", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    Run("openssl req -x509" + ec + " -keyout " + d + "/ca.key -out " + d +
        "/ca.pem -subj /CN=Keltrane-Test-CA -days 2 -addext basicConstraints=critical,CA:TRUE"
        " -addext keyUsage=critical,keyCertSign");
    Run("openssl req -new" + ec + " -keyout " + d + "/server.key -out " + d + "/server.csr -subj /CN=127.0.0.1");
    Run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
        "/ca.key -CAcreateserial -out " + d + "/server.pem -days 2 -extfile " + d + "/ext.cnf");

    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      std::string script = std::string(KELTRANE_SOURCE_DIR) + "/scripts/update-server.py";
      std::string root = Root().string(), cert = d + "/server.pem", key = d + "/server.key";
      ::execlp("python3", "python3", script.c_str(), root.c_str(), cert.c_str(), key.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    m_port = std::atoi(line.c_str());
    if (m_port <= 0) throw std::runtime_error("the update server did not start");
  }
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;
  ~UpdateServer() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
    }
  }

  fs::path Root() const { return m_files.Path() / "www"; }
  std::string CaFile() const { return (m_certs.Path() / "ca.pem").string(); }
  std::string CertFile() const { return (m_certs.Path() / "server.pem").string(); }
  std::string KeyFile() const { return (m_certs.Path() / "server.key").string(); }
  int Port() const { return m_port; }
  // "https://127.0.0.1:<port>/<path>".
  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(m_port) + "/" + path; }

 private:
  static void Run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
  }

  ScratchFolder m_certs;
  ScratchFolder m_files;
  pid_t m_pid = -1;
  int m_port = 0;
};

struct ZipEntry {
  std::string name;
  std::string data;
  bool symlink = false;  // a Unix symbolic link whose target is `data`
  bool stored = false;   // no compression (the bytes appear as they are in the file)
};

// Writes a ZIP file with minizip's writer.
inline void MakeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) throw std::runtime_error("zipOpen64");
  for (const auto& e : entries) {
    zip_fileinfo info{};
    unsigned long mode = e.symlink ? (S_IFLNK | 0777) : (S_IFREG | 0644);
    info.external_fa = mode << 16;
    const int madeByUnix = 3 << 8 | 20;
    if (zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, e.stored ? 0 : Z_DEFLATED,
                                e.stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                nullptr, 0, madeByUnix, 0, 1) != ZIP_OK ||
        zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) != ZIP_OK ||
        zipCloseFileInZip(zip) != ZIP_OK)
      throw std::runtime_error("zip entry " + e.name);
  }
  zipClose(zip, nullptr);
}

// An Ed25519 key pair made at test time.
struct SigningKey {
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
  unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
  SigningKey() {
    if (sodium_init() < 0) throw std::runtime_error("sodium_init");
    crypto_sign_keypair(publicKey, secretKey);
  }
  std::string PublicBase64() const {
    char text[sodium_base64_ENCODED_LEN(crypto_sign_PUBLICKEYBYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(text, sizeof text, publicKey, sizeof publicKey, sodium_base64_VARIANT_ORIGINAL);
    return text;
  }
  // Base64 of the detached signature of `data`.
  std::string Sign(const std::string& data) const {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                         secretKey);
    char text[sodium_base64_ENCODED_LEN(crypto_sign_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(text, sizeof text, signature, sizeof signature, sodium_base64_VARIANT_ORIGINAL);
    return text;
  }
};

inline std::string Sha256Hex(const std::string& data) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  char hex[2 * sizeof digest + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// Writes "<package>.sha256" ("<digest>  <name>") and "<package>.sig" beside the package.
inline void SignPackage(const fs::path& package, const SigningKey& key) {
  std::string data = ReadAll(package);
  WriteAll(package.string() + ".sha256", Sha256Hex(data) + "  " + package.filename().string() + "\n");
  WriteAll(package.string() + ".sig", key.Sign(data) + "\n");
}

}  // namespace keltrane::test
