// Tests of the driver script (install and remove into a temporary root) and of
// the pkexec run around it: missing pkexec or script, refused consent.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestPaths.h"
#include "host/DriverSetup.h"

namespace keltrane::host {
namespace {

namespace fs = std::filesystem;

const std::string kScript = std::string(KELTRANE_SOURCE_DIR) + "/driver/keltrane-driver.sh";

struct TempRoot {
  fs::path path;
  TempRoot() {
    char pattern[] = "/tmp/keltrane-driver-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempRoot() { fs::remove_all(path); }
  // A stand-in for pkexec: runs its command, or exits with `status` without running it.
  std::string FakePkexec(int status = -1) const {
    const fs::path file = path / ("pkexec" + std::to_string(status));
    std::ofstream out(file);
    out << "#!/bin/sh\n" << (status < 0 ? "exec \"$@\"\n" : "exit " + std::to_string(status) + "\n");
    out.close();
    fs::permissions(file, fs::perms::owner_all);
    return file;
  }
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DriverSetupTest, ScriptInstallsAndRemovesTheRulesUnderARoot) {
  TempRoot temp;
  const fs::path root = temp.path / "root";
  const DriverSetupPaths paths{temp.FakePkexec(), kScript, root};
  ASSERT_EQ(RunDriverScript("install", paths), DriverScriptResult::kDone);
  const std::string rules = ReadFile(root / "etc/udev/rules.d/70-keltrane.rules");
  EXPECT_NE(rules.find("KERNEL==\"uinput\""), std::string::npos);
  EXPECT_NE(rules.find("SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1209\""), std::string::npos);
  EXPECT_NE(rules.find("SUBSYSTEM==\"input\""), std::string::npos);
  EXPECT_EQ(ReadFile(root / "etc/modules-load.d/keltrane-uinput.conf"), "uinput\n");
  struct stat info;
  ASSERT_EQ(stat((root / "etc/udev/rules.d/70-keltrane.rules").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  ASSERT_EQ(RunDriverScript("install", paths), DriverScriptResult::kDone) << "installing twice is fine";
  ASSERT_EQ(RunDriverScript("remove", paths), DriverScriptResult::kDone);
  EXPECT_FALSE(fs::exists(root / "etc/udev/rules.d/70-keltrane.rules"));
  EXPECT_FALSE(fs::exists(root / "etc/modules-load.d/keltrane-uinput.conf"));
  EXPECT_TRUE(RemoveDriver(paths)) << "removing what is not there succeeds";
  EXPECT_EQ(RunDriverScript("upgrade", paths), DriverScriptResult::kFailed);
}

TEST(DriverSetupTest, RunFailsWithoutPkexecScriptOrConsent) {
  TempRoot temp;
  const std::string root = temp.path / "root";
  struct Case {
    const char* name;
    DriverSetupPaths paths;
    DriverScriptResult result;
  };
  const Case cases[] = {
      {"no pkexec", {(temp.path / "missing-pkexec").string(), kScript, root}, DriverScriptResult::kNoPkexec},
      {"no script", {temp.FakePkexec(), (temp.path / "missing.sh").string(), root}, DriverScriptResult::kNoScript},
      {"dismissed", {temp.FakePkexec(126), kScript, root}, DriverScriptResult::kRefused},
      {"not authorised", {temp.FakePkexec(127), kScript, root}, DriverScriptResult::kRefused},
      {"script failed", {temp.FakePkexec(1), kScript, root}, DriverScriptResult::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunDriverScript("install", c.paths), c.result);
    EXPECT_FALSE(fs::exists(fs::path(root) / "etc/udev/rules.d/70-keltrane.rules"));
  }
}

TEST(DriverSetupTest, InstallReportsWhetherTheDeviceIsFoundAfterwards) {
  TempRoot temp;
  const DriverSetupPaths noPkexec{(temp.path / "missing-pkexec").string(), kScript, temp.path / "root"};
  {
    std::vector<std::unique_ptr<VirtualInputOutput>> outputs;
    outputs.push_back(std::make_unique<RecordingOutput>(ENOENT));
    VHidev device(std::move(outputs), nullptr);
    EXPECT_FALSE(InstallDriver(device, noPkexec)) << "no device and no way to install";
  }
  {
    std::vector<std::unique_ptr<VirtualInputOutput>> outputs;
    outputs.push_back(std::make_unique<RecordingOutput>());
    VHidev device(std::move(outputs), nullptr);
    EXPECT_TRUE(InstallDriver(device, noPkexec)) << "a found device needs no install";
  }
}

}  // namespace
}  // namespace keltrane::host
