// Online update: version rules, progress values, unpack and package checks, the
// HTTPS client against a misbehaving local server, and the update tasks.
#include "TestPaths.h"
#include "host/Update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include "UpdateServer.h"
#include "host/UpdateUnpack.h"
#include "model/LanguageKeys.h"

namespace keltrane::host {
namespace {

using test::MakeZip;
using test::ReadAll;
using test::ScratchFolder;
using test::SigningKey;
using test::UpdateServer;
using test::WriteAll;
using test::ZipEntry;
namespace fs = std::filesystem;

// --- Version rules --------------------------------------------------------------

TEST(UpdateVersions, CompareVersionsFollowsThePartRule) {
  struct Case {
    const char* local;
    const char* latest;
    int expected;
  } cases[] = {
      {"1.0.1", "1.0.2", 1}, {"1.0.2", "1.0.1", -1}, {"1.0", "1.0.1", 2}, {"1.0.1", "1.0", 2},
      {"1.0.1", "1.0.1", 0}, {"1.9", "1.10", 1},     {"2.0", "10.0", 1},  {"1.01", "1.1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CompareVersions(c.local, c.latest), c.expected) << c.local << " " << c.latest;
}

TEST(UpdateVersions, NewerVersionCountsMissingPartsAsZero) {
  struct Case {
    const char* local;
    const char* latest;
    bool newer;
  } cases[] = {
      {"1.0.1", "1.0.2", true}, {"1.0.2", "1.0.1", false}, {"1.0", "1.0.1", true},
      {"1.0.1", "1.0", false},  // the part-count rule would offer this downgrade
      {"1.0", "1.0.0", false},  {"1.9", "1.10", true},     {"1.0.1", "2", true},
      {"1.0.1", "", false},     {"1.0.1", "1.0.x", false}, {"1.0.1", "99999999999", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNewerVersion(c.local, c.latest), c.newer) << c.local << " " << c.latest;
}

TEST(UpdateVersions, VersionTextIsOneToTenDigitsAndDots) {
  for (const char* good : {"1", "1.0.2", "1234567890", "0.0"}) EXPECT_TRUE(IsVersionText(good)) << good;
  for (const char* bad : {"", "12345678901", "1..2", ".1", "1.", "1.0a", " 1", "1.0\n", "<html>", "-1"})
    EXPECT_FALSE(IsVersionText(bad)) << bad;
}

TEST(UpdateVersions, FirmwareNumberIsReadAsDecimalDigitsOfItsHex) {
  struct Case {
    int keyboard;
    const char* latest;
    bool newer;
  } cases[] = {
      {0x0105, "106", true},  {0x0105, "105", false},  {0x0105, "104", false},
      {0x0105, "1.06", true}, {0x0105, "1.05", false}, {0x0105, "2.0", true},
      {0x0005, "0.06", true}, {-1, "999", false},      {0x010a, "200", false},  // hex letters: no decimal value
      {0x0105, "abc", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsNewerFirmware(c.keyboard, c.latest), c.newer) << std::hex << c.keyboard << " " << c.latest;
}

TEST(UpdateVersions, JoinUrlNeverDoublesTheSlash) {
  EXPECT_EQ(JoinUrl("https://h/u/", "version"), "https://h/u/version");
  EXPECT_EQ(JoinUrl("https://h/u", "version"), "https://h/u/version");
  EXPECT_EQ(JoinUrl("", "version"), "version");
}

// --- Progress ------------------------------------------------------------------

std::vector<int> ProgressOf(std::int64_t length, const std::vector<std::uint64_t>& totals, int lastPosted = -1) {
  std::vector<int> posted;
  DownloadProgress progress([&](int p) { posted.push_back(p); }, lastPosted);
  progress.Start();
  progress.HandleOpened();
  progress.Answered(length);
  for (auto total : totals) progress.Received(total);
  progress.Finished();
  return posted;
}

TEST(UpdateProgress, PostsFixedStepsThenOneValuePerBlock) {
  const std::uint64_t b = DownloadProgress::kBlockSize;
  // Without a length only the fixed steps.
  EXPECT_EQ(ProgressOf(0, {b, 2 * b, 2 * b + 7}), (std::vector<int>{0, 2, 8, 10, 100}));
  EXPECT_EQ(ProgressOf(-1, {b}), (std::vector<int>{0, 2, 8, 10, 100}));
  // Five whole blocks: 10 + 90 * n / 5.
  EXPECT_EQ(ProgressOf(5 * b, {b, 2 * b, 3 * b, 4 * b, 5 * b}), (std::vector<int>{0, 2, 8, 10, 28, 46, 64, 82, 100}));
  // Below one block the divisor would be 0: counted as one block, clamped to 100.
  EXPECT_EQ(ProgressOf(5000, {3000, 5000}), (std::vector<int>{0, 2, 8, 10, 100}));
  // A last partial block past the announced whole blocks stays at 100.
  EXPECT_EQ(ProgressOf(2 * b + 100, {b, 2 * b, 2 * b + 100}), (std::vector<int>{0, 2, 8, 10, 55, 100}));
  // 0 is not posted again when the last download left it there.
  EXPECT_EQ(ProgressOf(0, {}, 0), (std::vector<int>{2, 8, 10, 100}));
}

TEST(UpdateProgress, ABigDownloadPostsAtMost101RisingValues) {
  const std::uint64_t length = 50ull << 20;
  std::vector<std::uint64_t> totals;
  for (std::uint64_t t = 16384; t < length; t += 16384) totals.push_back(t);
  totals.push_back(length);
  std::vector<int> posted = ProgressOf(static_cast<std::int64_t>(length), totals);
  EXPECT_LE(posted.size(), 101u);
  EXPECT_TRUE(std::is_sorted(posted.begin(), posted.end()));
  EXPECT_EQ(std::adjacent_find(posted.begin(), posted.end()), posted.end());
  EXPECT_EQ(posted.back(), 100);
}

// --- Unpack --------------------------------------------------------------------

TEST(UpdateUnpack, EntryNamesLoseDriveAndLeadingSlashesAndRefuseParentParts) {
  struct Case {
    const char* name;
    const char* path;  // null: refused
  } cases[] = {
      {"a/b.txt", "a/b.txt"},
      {"C:\\dir\\f.deb", "dir/f.deb"},
      {"/etc/passwd", "etc/passwd"},
      {"\\\\srv\\x", "srv/x"},
      {"./a//b", "a/b"},
      {"..foo", "..foo"},
      {"../x", nullptr},
      {"a/../../x", nullptr},
      {"a\\..\\x", nullptr},
      {"a/..", nullptr},
      {"", nullptr},
      {"C:", nullptr},
  };
  for (const auto& c : cases) {
    auto path = EntryPath(c.name);
    if (c.path) {
      ASSERT_TRUE(path.has_value()) << c.name;
      EXPECT_EQ(*path, c.path) << c.name;
    } else {
      EXPECT_FALSE(path.has_value()) << c.name;
    }
  }
}

TEST(UpdateUnpack, ExtractsFilesAndFolders) {
  ScratchFolder tmp;
  MakeZip(tmp / "p.zip",
          {{"top.txt", "hello"}, {"sub/", ""}, {"sub/deep/x.bin", std::string(100000, 'x')}, {"/abs.txt", "stripped"}});
  fs::create_directory(tmp / "out");
  ASSERT_EQ(Unpack(tmp / "p.zip", tmp / "out"), UnpackResult::Ok);
  EXPECT_EQ(ReadAll(tmp / "out/top.txt"), "hello");
  EXPECT_EQ(ReadAll(tmp / "out/sub/deep/x.bin"), std::string(100000, 'x'));
  EXPECT_EQ(ReadAll(tmp / "out/abs.txt"), "stripped");
}

TEST(UpdateUnpack, RefusesUnsafeOrOversizedPackagesAndWritesNothing) {
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    UnpackLimits limits;
    UnpackResult expected;
  } cases[] = {
      {"zip slip", {{"ok.txt", "a"}, {"../evil.txt", "x"}}, {}, UnpackResult::BadEntry},
      {"deep zip slip", {{"ok.txt", "a"}, {"a/b/../../../evil.txt", "x"}}, {}, UnpackResult::BadEntry},
      {"symlink", {{"ok.txt", "a"}, {"link", "/etc/passwd", true}}, {}, UnpackResult::BadEntry},
      {"size cap", {{"ok.txt", "a"}, {"bomb", std::string(4 << 20, '\0')}}, {1 << 20, 10}, UnpackResult::TooLarge},
      {"entry cap", {{"1", "a"}, {"2", "b"}, {"3", "c"}}, {1 << 20, 2}, UnpackResult::TooLarge},
  };
  for (const auto& c : cases) {
    ScratchFolder tmp;
    MakeZip(tmp / "p.zip", c.entries);
    fs::create_directory(tmp / "out");
    EXPECT_EQ(Unpack(tmp / "p.zip", tmp / "out", c.limits), c.expected) << c.what;
    EXPECT_TRUE(fs::is_empty(tmp.Path() / "out")) << c.what;
    EXPECT_FALSE(fs::exists(tmp.Path() / "evil.txt")) << c.what;
  }
}

TEST(UpdateUnpack, ADamagedEntryRemovesWhatWasAlreadyWritten) {
  ScratchFolder tmp;
  MakeZip(tmp / "p.zip", {{"first.txt", "good data", false, true}, {"second.txt", "MARKER-DATA", false, true}});
  std::string bytes = ReadAll(tmp / "p.zip");
  auto at = bytes.find("MARKER-DATA");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'm';  // the stored bytes no longer match the entry's CRC
  WriteAll(tmp / "p.zip", bytes);
  fs::create_directory(tmp / "out");
  EXPECT_EQ(Unpack(tmp / "p.zip", tmp / "out"), UnpackResult::BadEntry);
  EXPECT_FALSE(fs::exists(tmp.Path() / "out/first.txt"));
  EXPECT_FALSE(fs::exists(tmp.Path() / "out/second.txt"));
}

TEST(UpdateUnpack, ALinkAlreadyInTheFolderIsReplacedNotFollowed) {
  ScratchFolder tmp;
  WriteAll(tmp / "outside.txt", "keep");
  fs::create_directory(tmp / "out");
  fs::create_symlink(tmp / "outside.txt", tmp.Path() / "out/f.txt");
  fs::create_directory_symlink(tmp.Path(), tmp.Path() / "out/d");
  MakeZip(tmp / "p.zip", {{"f.txt", "new"}});
  ASSERT_EQ(Unpack(tmp / "p.zip", tmp / "out"), UnpackResult::Ok);
  EXPECT_EQ(ReadAll(tmp / "outside.txt"), "keep");
  EXPECT_FALSE(fs::is_symlink(tmp.Path() / "out/f.txt"));
  EXPECT_EQ(ReadAll(tmp / "out/f.txt"), "new");
  // A folder part that is a link is refused.
  MakeZip(tmp / "q.zip", {{"d/x.txt", "x"}});
  EXPECT_EQ(Unpack(tmp / "q.zip", tmp / "out"), UnpackResult::WriteFailed);
  EXPECT_FALSE(fs::exists(tmp.Path() / "x.txt"));
}

TEST(UpdateUnpack, ANonZipCannotBeOpened) {
  ScratchFolder tmp;
  WriteAll(tmp / "p.zip", "not a zip file at all");
  EXPECT_EQ(Unpack(tmp / "p.zip", tmp.Path()), UnpackResult::CannotOpen);
  EXPECT_EQ(Unpack(tmp / "missing.zip", tmp.Path()), UnpackResult::CannotOpen);
}

// --- Package check -------------------------------------------------------------

TEST(UpdateVerify, ChecksDigestAndSignatureBesideThePackage) {
  SigningKey key, other;
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;
    bool ok;
    const char* reason;
  } cases[] = {
      {"good", [](const fs::path&) {}, true, ""},
      {"signed with another key", [&](const fs::path& p) { WriteAll(p.string() + ".sig", other.Sign(ReadAll(p))); },
       false, "signature"},
      {"bad sha256", [](const fs::path& p) { WriteAll(p.string() + ".sha256", std::string(64, '0')); }, false,
       "SHA-256"},
      {"package changed after signing", [](const fs::path& p) { WriteAll(p, "changed"); }, false, "SHA-256"},
      {"changed and digest renewed",
       [](const fs::path& p) {
         WriteAll(p, "changed");
         WriteAll(p.string() + ".sha256", test::Sha256Hex("changed"));
       },
       false, "signature"},
      {"no signature", [](const fs::path& p) { fs::remove(p.string() + ".sig"); }, false, "signature"},
      {"no digest", [](const fs::path& p) { fs::remove(p.string() + ".sha256"); }, false, "checksum"},
      {"garbage signature", [](const fs::path& p) { WriteAll(p.string() + ".sig", "!!!"); }, false, "signature"},
      // A FIFO in place of the signature is refused, not waited on for ever.
      {"signature is a FIFO",
       [](const fs::path& p) {
         fs::remove(p.string() + ".sig");
         ASSERT_EQ(::mkfifo((p.string() + ".sig").c_str(), 0600), 0);
       },
       false, "signature"},
      {"oversized digest file",
       [](const fs::path& p) {
         WriteAll(p.string() + ".sha256", test::Sha256Hex(ReadAll(p)) + std::string(8192, ' '));
       },
       false, "checksum"},
  };
  for (const auto& c : cases) {
    ScratchFolder tmp;
    fs::path package = tmp.Path() / "Keyboard-Software-1.0.2.zip";
    WriteAll(package, "package bytes");
    test::SignPackage(package, key);
    c.spoil(package);
    std::string error;
    EXPECT_EQ(VerifyPackage(package, key.PublicBase64(), error), c.ok) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
  ScratchFolder tmp;
  WriteAll(tmp / "p.zip", "x");
  test::SignPackage(tmp.Path() / "p.zip", key);
  std::string error;
  EXPECT_FALSE(VerifyPackage(tmp / "p.zip", "short", error));
  EXPECT_NE(error.find("public key"), std::string::npos);
}

TEST(UpdateVerify, PackagesSignedByTheReleaseScriptPassTheCheck) {
  ScratchFolder tmp;
  const std::string key = tmp / "key.pem", package = tmp / "Quillon-106.zip";
  ASSERT_EQ(std::system(("openssl genpkey -algorithm ed25519 -out " + key + " 2>/dev/null").c_str()), 0);
  ASSERT_EQ(std::system(
                ("openssl pkey -in " + key + " -pubout -outform DER | tail -c 32 | base64 > " + (tmp / "pub")).c_str()),
            0);
  WriteAll(package, std::string(100000, 'p'));
  std::string script = std::string(KELTRANE_SOURCE_DIR) + "/scripts/sign-update.sh";
  ASSERT_EQ(std::system(("bash " + script + " " + package + " " + key).c_str()), 0);
  std::string error;
  EXPECT_TRUE(VerifyPackage(package, ReadAll(tmp / "pub"), error)) << error;
  WriteAll(package, std::string(100000, 'q'));
  EXPECT_FALSE(VerifyPackage(package, ReadAll(tmp / "pub"), error));
}

// --- HTTPS client ----------------------------------------------------------------

class UpdateClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_data = std::string(300000, '\0');
    for (std::size_t i = 0; i < m_data.size(); ++i) m_data[i] = static_cast<char>(i * 7 + i / 251);
    WriteAll(m_server.Root() / "file.bin", m_data);
    WriteAll(m_server.Root() / "version", "1.0.2");
    WriteAll(m_server.Root() / "small.txt", std::string(30000, 't'));
  }
  UpdateHttpSettings Settings() const {
    UpdateHttpSettings s;
    s.caFile = m_server.CaFile();
    s.stallTimeoutS = 2;
    return s;
  }

  UpdateServer m_server;
  ScratchFolder m_out;
  std::string m_data;
};

TEST_F(UpdateClientTest, FetchesTextAndDownloadsWithProgress) {
  UpdateClient client(Settings());
  std::string text;
  ASSERT_EQ(client.FetchText(m_server.Url("version"), text), 1);
  EXPECT_EQ(text, "1.0.2");

  WriteAll(m_out / "file.bin", "old content");
  std::vector<int> posted;
  ASSERT_EQ(client.Download(m_server.Url("file.bin"), m_out / "file.bin", [&](int p) { posted.push_back(p); }), 1);
  EXPECT_EQ(ReadAll(m_out / "file.bin"), m_data);
  ASSERT_GE(posted.size(), 6u);
  EXPECT_EQ(std::vector<int>(posted.begin(), posted.begin() + 4), (std::vector<int>{0, 2, 8, 10}));
  EXPECT_EQ(posted.back(), 100);
  EXPECT_TRUE(std::is_sorted(posted.begin(), posted.end()));
  EXPECT_EQ(std::adjacent_find(posted.begin(), posted.end()), posted.end());
}

TEST_F(UpdateClientTest, WithoutALengthOnlyTheFixedStepsArePosted) {
  UpdateClient client(Settings());
  std::vector<int> posted;
  ASSERT_EQ(client.Download(m_server.Url("no-length/file.bin"), m_out / "f", [&](int p) { posted.push_back(p); }), 1);
  EXPECT_EQ(ReadAll(m_out / "f"), m_data);
  EXPECT_EQ(posted, (std::vector<int>{0, 2, 8, 10, 100}));
}

TEST_F(UpdateClientTest, BrokenTransfersFailAndLeaveNoFile) {
  struct Case {
    const char* what;
    std::string url;
    bool sayHttps;  // the refusal names the https-only rule on stderr
  } cases[] = {
      {"plain http", "http://127.0.0.1:" + std::to_string(m_server.Port()) + "/file.bin", true},
      {"redirect to http", m_server.Url("redirect-http/file.bin"), false},
      {"wrong content length", m_server.Url("bad-length/file.bin"), false},
      {"dropped halfway", m_server.Url("drop-half/file.bin"), false},
      {"stalled", m_server.Url("stall/file.bin"), false},
      {"not found", m_server.Url("missing.bin"), false},
  };
  UpdateClient client(Settings());
  for (const auto& c : cases) {
    WriteAll(m_out / "f", "old");
    ::testing::internal::CaptureStderr();
    int result = client.Download(c.url, m_out / "f", [](int) {});
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, -1) << c.what;
    EXPECT_FALSE(fs::exists(m_out.Path() / "f")) << c.what;
    EXPECT_FALSE(log.empty()) << c.what;
    if (c.sayHttps) {
      EXPECT_NE(log.find("https://"), std::string::npos) << log;
    }
    // The same misbehaviour on a text answer small enough for FetchText.
    std::string textUrl = c.url;
    if (auto at = textUrl.find("file.bin"); at != std::string::npos) textUrl.replace(at, 8, "small.txt");
    std::string text = "x";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(client.FetchText(textUrl, text), -1) << c.what;
    EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty()) << c.what;
    EXPECT_EQ(text, "") << c.what;
  }
}

TEST_F(UpdateClientTest, AServerOutsideTheTrustedAuthoritiesIsRefused) {
  UpdateClient client;  // system store only: the test authority is unknown
  std::string text;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(client.FetchText(m_server.Url("version"), text), -1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("SSL"), std::string::npos);
}

TEST_F(UpdateClientTest, TextAnswersAreCapped) {
  WriteAll(m_server.Root() / "big", std::string(UpdateClient::kMaxTextBytes + 1, '1'));
  UpdateClient client(Settings());
  std::string text;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(client.FetchText(m_server.Url("big"), text), -1);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(text.empty());
}

TEST_F(UpdateClientTest, CancelEndsASlowTransferAndDeletesThePartialFile) {
  UpdateClient client(Settings());
  std::atomic<int> blocks{0};
  std::thread canceller([&] {
    while (blocks.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    client.Cancel();
  });
  auto start = std::chrono::steady_clock::now();
  int result = client.Download(m_server.Url("trickle/file.bin"), m_out / "f", [&](int p) {
    if (p > 10) ++blocks;
  });
  canceller.join();
  EXPECT_EQ(result, -2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(fs::exists(m_out.Path() / "f"));
  // The next transfer runs normally.
  std::string text;
  EXPECT_EQ(client.FetchText(m_server.Url("version"), text), 1);
}

TEST_F(UpdateClientTest, AClosedClientEndsItsTransferAndStartsNoOther) {
  UpdateClient client(Settings());
  std::atomic<int> blocks{0};
  std::thread closer([&] {
    while (blocks.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    client.Close();
  });
  EXPECT_EQ(client.Download(m_server.Url("trickle/file.bin"), m_out / "f",
                            [&](int p) {
                              if (p > 10) ++blocks;
                            }),
            -2);
  closer.join();
  // Unlike a cancel, a close holds for every later transfer, even one to a server that answers at once.
  std::string text;
  EXPECT_EQ(client.FetchText(m_server.Url("version"), text), -2);
  EXPECT_TRUE(text.empty());
}

// --- Update tasks ------------------------------------------------------------------

class FakeUpdateHost : public UpdateHost {
 public:
  void PostProgress(int percent) override {
    progress.push_back(percent);
    if (percent > 10) ++blockPosts;
  }
  void SetUpgradeStatus(bool firmware, int status) override {
    calls.push_back(std::string(firmware ? "firmware" : "software") + " status " + std::to_string(status));
  }
  void ReportFailure(int textKey) override { calls.push_back("failure " + std::to_string(textKey)); }
  int ReadKeyboardFirmwareVersion() override { return firmwareVersion; }
  void CloseKeyboardHandles() override { calls.push_back("close"); }
  void RunDetection() override { calls.push_back("detect"); }
  bool OpenWithDefaultHandler(const std::string& path) override {
    calls.push_back("open " + path);
    opened = test::ReadAll(path);
    return startWorks;
  }
  bool StartProgram(const std::string& path) override {
    calls.push_back("start " + path);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) startedMode = info.st_mode & 0777;
    opened = test::ReadAll(path);
    return startWorks;
  }
  void EndProgram() override { calls.push_back("end"); }

  std::vector<std::string> calls;
  std::vector<int> progress;
  std::atomic<int> blockPosts{0};  // read by the cancelling thread
  std::string opened;
  unsigned startedMode = 0;
  int firmwareVersion = 0x0105;
  bool startWorks = true;
};

class UpdaterTest : public ::testing::Test {
 protected:
  UpdaterTest() : m_client(Settings()), m_updater(m_client, m_host) {
    UpdateSources s;
    s.softwareVersion = "1.0.1";
    s.softwareUrl = m_server.Url("sw/");
    s.publicKey = m_key.PublicBase64();
    s.firmwareUrl = m_server.Url("fw");  // without the closing slash: joined with one
    s.firmwareFile = "k7pro_fw_1.02.bin";
    s.tempFolder = (m_data.Path() / "temp").string() + "/";
    s.programFolder = (m_data.Path() / "program").string();
    m_sources = s;
    m_updater.SetSources(s);
    m_updater.SetRetryDelay(std::chrono::milliseconds(0));
  }
  UpdateHttpSettings Settings() const {
    UpdateHttpSettings s;
    s.caFile = m_server.CaFile();
    return s;
  }
  // Publishes a package in `folder` with its checksum and signature.
  void Publish(const std::string& folder, const std::string& version, const std::string& zipName,
               const std::vector<ZipEntry>& entries, const SigningKey& key) {
    fs::path dir = m_server.Root() / folder;
    WriteAll(dir / "version", version + "\n");
    MakeZip((dir / zipName).string(), entries);
    test::SignPackage(dir / zipName, key);
  }
  void PublishSoftware(const std::vector<ZipEntry>& entries) {
    Publish("sw", "1.0.2", "Keyboard-Software-1.0.2.zip", entries, m_key);
  }
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    if (fs::exists(m_data.Path() / "temp"))
      for (const auto& e : fs::recursive_directory_iterator(m_data.Path() / "temp"))
        names.push_back(fs::relative(e.path(), m_data.Path() / "temp").string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Temp(const std::string& name) const { return (m_data.Path() / "temp" / name).string(); }

  UpdateServer m_server;
  ScratchFolder m_data;
  SigningKey m_key;
  UpdateClient m_client;
  FakeUpdateHost m_host;
  Updater m_updater;
  UpdateSources m_sources;
};

TEST_F(UpdaterTest, SoftwareCheckOnlySetsTheBadgeForANewerValidVersion) {
  struct Case {
    const char* answer;
    std::vector<std::string> calls;
    const char* latest;
  } cases[] = {
      {"1.0.2\n", {"software status 1"}, "1.0.2"},
      {"1.0.1", {}, "1.0.1"},
      {"1.0", {}, "1.0"},  // shorter but older: no downgrade offered
      {"1.0.2-beta", {}, ""},
      {"12345678901", {}, ""},
      {"<html>error</html>", {}, ""},
  };
  for (const auto& c : cases) {
    UpdateClient client(Settings());
    FakeUpdateHost host;
    Updater updater(client, host);
    updater.SetSources(m_sources);
    WriteAll(m_server.Root() / "sw/version", c.answer);
    ::testing::internal::CaptureStderr();
    updater.CheckSoftware();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(host.calls, c.calls) << c.answer;
    EXPECT_EQ(updater.LatestSoftwareVersion(), c.latest) << c.answer;
    EXPECT_TRUE(host.progress.empty()) << c.answer;
  }
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(UpdaterTest, FirmwareCheckComparesTheKeyboardsNumberAndDownloadsNothing) {
  struct Case {
    int keyboard;
    const char* answer;
    bool badge;
  } cases[] = {{0x0105, "106", true}, {0x0105, "105", false}, {-1, "106", false}, {0x0105, "1.06", true}};
  for (const auto& c : cases) {
    FakeUpdateHost host;
    host.firmwareVersion = c.keyboard;
    Updater updater(m_client, host);
    updater.SetSources(m_sources);
    WriteAll(m_server.Root() / "fw/version", c.answer);
    updater.CheckFirmware();
    EXPECT_EQ(host.calls, c.badge ? std::vector<std::string>{"firmware status 1"} : std::vector<std::string>{})
        << c.answer;
    EXPECT_EQ(updater.LatestFirmwareVersion(), c.answer);
  }
  // A failed check forgets the previous answer.
  FakeUpdateHost host;
  Updater updater(m_client, host);
  updater.SetSources(m_sources);
  WriteAll(m_server.Root() / "fw/version", "106");
  updater.CheckFirmware();
  fs::remove(m_server.Root() / "fw/version");
  ::testing::internal::CaptureStderr();
  updater.CheckFirmware();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(updater.LatestFirmwareVersion(), "");
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(UpdaterTest, AGoodSoftwarePackageIsOpenedAndTheProgramEnds) {
  PublishSoftware({{"Keyboard-Software-1.0.2.deb", "debian package"}, {"readme.txt", "notes"}});
  m_updater.CheckSoftware();
  m_updater.DownloadSoftware();
  EXPECT_EQ(m_host.calls,
            (std::vector<std::string>{"software status 1", "open " + Temp("Keyboard-Software-1.0.2.deb"), "end"}));
  EXPECT_EQ(m_host.opened, "debian package");
  // The package and its checks are gone; only the unpacked files stay.
  EXPECT_EQ(TempFiles(), (std::vector<std::string>{"Keyboard-Software-1.0.2.deb", "readme.txt"}));
  ASSERT_FALSE(m_host.progress.empty());
  EXPECT_EQ(m_host.progress.front(), 0);
  EXPECT_EQ(m_host.progress.back(), 100);
}

TEST_F(UpdaterTest, ASoftwareDownloadWithoutAKnownVersionAsksTheServerFirst) {
  PublishSoftware({{"Keyboard-Software-1.0.2.deb", "debian package"}});
  m_updater.DownloadSoftware();
  EXPECT_EQ(m_host.calls, (std::vector<std::string>{"open " + Temp("Keyboard-Software-1.0.2.deb"), "end"}));
}

TEST_F(UpdaterTest, ASoftwareDownloadNeverInstallsAnOlderOrTheSameVersion) {
  for (const char* version : {"1.0.1", "1.0", "0.9.9"}) {
    Publish("sw", version, std::string("Keyboard-Software-") + version + ".zip",
            {{std::string("Keyboard-Software-") + version + ".deb", "old"}}, m_key);
    FakeUpdateHost host;
    Updater updater(m_client, host);
    updater.SetSources(m_sources);
    ::testing::internal::CaptureStderr();
    updater.DownloadSoftware();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(host.calls.empty()) << version;
    EXPECT_TRUE(host.progress.empty()) << version;
  }
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(UpdaterTest, ABadPackageStartsNothingAndTellsTheUser) {
  SigningKey other;
  struct Case {
    const char* what;
    std::function<void()> publish;
    int failure;
  } cases[] = {
      {"signed with another key",
       [&] {
         Publish("sw", "1.0.2", "Keyboard-Software-1.0.2.zip", {{"Keyboard-Software-1.0.2.deb", "x"}}, other);
       },
       lang::kUpdateNotVerified},
      {"bad sha256",
       [&] {
         PublishSoftware({{"Keyboard-Software-1.0.2.deb", "x"}});
         WriteAll(m_server.Root() / "sw/Keyboard-Software-1.0.2.zip.sha256", std::string(64, 'a') + "\n");
       },
       lang::kUpdateNotVerified},
      {"no signature",
       [&] {
         PublishSoftware({{"Keyboard-Software-1.0.2.deb", "x"}});
         fs::remove(m_server.Root() / "sw/Keyboard-Software-1.0.2.zip.sig");
       },
       lang::kUpdateNotVerified},
      {"zip slip",
       [&] {
         PublishSoftware({{"Keyboard-Software-1.0.2.deb", "x"}, {"../../evil", "x"}});
       },
       lang::kUpdateUnpackFailed},
      {"symlink",
       [&] {
         PublishSoftware({{"Keyboard-Software-1.0.2.deb", "/usr/bin/true", true}});
       },
       lang::kUpdateUnpackFailed},
      {"zip bomb",
       [&] {
         PublishSoftware({{"Keyboard-Software-1.0.2.deb", std::string(8 << 20, '\0')}});
       },
       lang::kUpdateUnpackFailed},
      {"installer missing",
       [&] {
         PublishSoftware({{"other.deb", "x"}});
       },
       lang::kUpdateStartFailed},
      {"package missing",
       [&] {
         PublishSoftware({{"Keyboard-Software-1.0.2.deb", "x"}});
         fs::remove(m_server.Root() / "sw/Keyboard-Software-1.0.2.zip");
       },
       lang::kUpdateDownloadFailed},
  };
  for (const auto& c : cases) {
    fs::remove_all(m_server.Root() / "sw");
    fs::remove_all(m_data.Path() / "temp");
    c.publish();
    FakeUpdateHost host;
    Updater updater(m_client, host);
    updater.SetSources(m_sources);
    updater.SetUnpackLimits({1 << 20, 100});
    ::testing::internal::CaptureStderr();
    updater.DownloadSoftware();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"failure " + std::to_string(c.failure)})) << c.what;
    // The package is never left behind, and nothing lands outside the temporary folder.
    for (const auto& name : TempFiles()) EXPECT_EQ(name.find(".zip"), std::string::npos) << c.what << " " << name;
    EXPECT_FALSE(fs::exists(m_data.Path() / "evil")) << c.what;
    EXPECT_FALSE(fs::exists(m_server.Root() / "evil")) << c.what;
  }
}

TEST_F(UpdaterTest, AnInstallerThatDoesNotOpenKeepsTheProgramRunning) {
  PublishSoftware({{"Keyboard-Software-1.0.2.deb", "debian package"}});
  m_host.startWorks = false;
  m_updater.DownloadSoftware();
  EXPECT_EQ(m_host.calls, (std::vector<std::string>{"open " + Temp("Keyboard-Software-1.0.2.deb"),
                                                    "failure " + std::to_string(lang::kUpdateStartFailed)}));
}

TEST_F(UpdaterTest, AGoodFirmwareToolIsStartedDirectly) {
  Publish("fw", "106", "Quillon-106.zip", {{"Quillon-106", "#!/bin/sh\n"}}, m_key);
  m_updater.CheckFirmware();
  m_updater.DownloadFirmwareTool();
  EXPECT_EQ(m_host.calls,
            (std::vector<std::string>{"firmware status 1", "close", "start " + Temp("Quillon-106"), "end"}));
  EXPECT_EQ(m_host.opened, "#!/bin/sh\n");
  EXPECT_EQ(m_host.startedMode, 0755u);
}

TEST_F(UpdaterTest, AFirmwareToolThatDoesNotStartReconnectsTheKeyboard) {
  Publish("fw", "106", "Quillon-106.zip", {{"Quillon-106", "#!/bin/sh\n"}}, m_key);
  m_host.startWorks = false;
  m_updater.DownloadFirmwareTool();
  EXPECT_EQ(m_host.calls, (std::vector<std::string>{"close", "start " + Temp("Quillon-106"),
                                                    "failure " + std::to_string(lang::kUpdateStartFailed), "detect"}));
}

TEST_F(UpdaterTest, InstalledFirmwareToolStartsFromTheProgramFolder) {
  // Missing: nothing happens.
  m_updater.StartFirmwareTool();
  EXPECT_TRUE(m_host.calls.empty());
  std::string tool = (m_data.Path() / "program/firmware/k7pro_fw_1.02.bin").string();
  WriteAll(tool, "tool");
  m_updater.StartFirmwareTool();
  EXPECT_EQ(m_host.calls, (std::vector<std::string>{"close", "start " + tool, "end"}));
  m_host.calls.clear();
  m_host.startWorks = false;
  m_updater.StartFirmwareTool();
  EXPECT_EQ(m_host.calls, (std::vector<std::string>{"close", "start " + tool,
                                                    "failure " + std::to_string(lang::kUpdateStartFailed), "detect"}));
  // A file name that leaves the firmware folder is not used.
  m_host.calls.clear();
  UpdateSources s = m_sources;
  s.firmwareFile = "../firmware/k7pro_fw_1.02.bin";
  m_updater.SetSources(s);
  m_updater.StartFirmwareTool();
  EXPECT_TRUE(m_host.calls.empty());
}

TEST_F(UpdaterTest, CancelStopsADownloadWithoutStartingAnything) {
  Publish("sw", "1.0.2", "Keyboard-Software-1.0.2.zip",
          {{"Keyboard-Software-1.0.2.deb", std::string(200000, 'd'), false, true}}, m_key);
  UpdateSources s = m_sources;
  s.softwareUrl = m_server.Url("trickle/sw/");
  m_updater.SetSources(s);
  std::thread canceller([&] {
    // Cancel once the package transfer is under way.
    while (m_host.blockPosts.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_client.Cancel();
  });
  m_updater.DownloadSoftware();
  canceller.join();
  EXPECT_EQ(m_host.calls, (std::vector<std::string>{"failure " + std::to_string(lang::kUpdateDownloadFailed)}));
  EXPECT_TRUE(TempFiles().empty());
}

}  // namespace
}  // namespace keltrane::host
