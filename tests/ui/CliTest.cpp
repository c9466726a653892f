// The command line: its parsing (a table of argument lists), then the real executable carrying the commands out
// without a window on the simulated keyboard, and handing them to a running window on the X server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestPaths.h"
#include "app/AppState.h"
#include "device/ProtocolB.h"
#include "model/Records.h"
#include "platform/Paths.h"
#include "sim/Simulation.h"
#include "store/ProfileStore.h"
#include "ui/Cli.h"
#include "ui/StandaloneCommands.h"

#include "SpawnProgram.h"

namespace {

using keltrane::LightSetting;
using keltrane::ProfileRecord;
using keltrane::ProfileStore;
using namespace keltrane::ui;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------------------------
// Parsing

struct GoodCase {
  std::vector<std::string> args;
  CliCommand command;
  std::function<void(const CliRequest&)> check;
};

TEST(CliParse, UnderstoodCommandLines) {
  const GoodCase cases[] = {
      {{}, CliCommand::Window, [](const CliRequest& r) { EXPECT_FALSE(r.simulate || r.minimized); }},
      {{"--simulate", "--minimized"},
       CliCommand::Window,
       [](const CliRequest& r) { EXPECT_TRUE(r.simulate && r.minimized); }},
      {{"list"}, CliCommand::List, [](const CliRequest& r) { EXPECT_FALSE(r.simulate); }},
      {{"--simulate", "list"}, CliCommand::List, [](const CliRequest& r) { EXPECT_TRUE(r.simulate); }},
      {{"profiles", "--simulate"}, CliCommand::Profiles, [](const CliRequest& r) { EXPECT_TRUE(r.simulate); }},
      {{"profile", "use", "Gaming mode"},
       CliCommand::ProfileUse,
       [](const CliRequest& r) { EXPECT_EQ(r.target, "Gaming mode"); }},
      {{"profile", "use", "2"}, CliCommand::ProfileUse, [](const CliRequest& r) { EXPECT_EQ(r.target, "2"); }},
      {{"light", "Wave"},
       CliCommand::Light,
       [](const CliRequest& r) {
         EXPECT_EQ(r.target, "Wave");
         EXPECT_FALSE(r.brightness || r.speed || r.colour);
       }},
      {{"light", "3", "--brightness", "2", "--speed=0", "--colour", "#12aB34"},
       CliCommand::Light,
       [](const CliRequest& r) {
         EXPECT_EQ(r.target, "3");
         EXPECT_EQ(r.brightness, 2);
         EXPECT_EQ(r.speed, 0);
         EXPECT_EQ(r.colour, 0x12AB34u);
       }},
      {{"light", "--color=FFFFFF", "1"},
       CliCommand::Light,
       [](const CliRequest& r) {
         EXPECT_EQ(r.target, "1");
         EXPECT_EQ(r.colour, 0xFFFFFFu);
       }},
      {{"export", "profile", "Profile 1", "/tmp/p.xml"},
       CliCommand::Export,
       [](const CliRequest& r) {
         EXPECT_EQ(r.target, "profile");
         EXPECT_EQ(r.name, "Profile 1");
         EXPECT_EQ(r.file, "/tmp/p.xml");
       }},
      {{"export", "macro", "7", "m.xml"},
       CliCommand::Export,
       [](const CliRequest& r) { EXPECT_EQ(r.target, "macro"); }},
      {{"import", "p.xml", "--simulate"}, CliCommand::Import, [](const CliRequest& r) { EXPECT_EQ(r.file, "p.xml"); }},
      {{"reset", "--yes"}, CliCommand::Reset, [](const CliRequest& r) { EXPECT_TRUE(r.confirmed); }},
      {{"--help"},
       CliCommand::Help,
       [](const CliRequest& r) {
         EXPECT_EQ(r.helpText, GlobalHelp());
         EXPECT_NE(r.helpText.find("--version"), std::string::npos);
       }},
      {{"light", "--help"},
       CliCommand::Help,
       [](const CliRequest& r) { EXPECT_EQ(r.helpText.rfind("Usage: keltrane light MODE", 0), 0u); }},
      {{"reset", "-h"},
       CliCommand::Help,
       [](const CliRequest& r) { EXPECT_EQ(r.helpText.rfind("Usage: keltrane reset", 0), 0u); }},
      // Help wins over what else is wrong, so `keltrane profile --help` explains the missing words.
      {{"profile", "--help"}, CliCommand::Help, [](const CliRequest&) {}},
  };
  for (const GoodCase& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const CliParse parse = ParseCommandLine(c.args);
    ASSERT_TRUE(parse.ok()) << parse.error;
    EXPECT_EQ(parse.request.command, c.command);
    c.check(parse.request);
  }
}

TEST(CliParse, BadUsageIsOneLineWithTheHint) {
  const std::vector<std::vector<std::string>> cases = {
      {"bogus"},
      {"--bogus"},
      {"list", "extra"},
      {"list", "--yes"},
      {"profiles", "x"},
      {"profile"},
      {"profile", "use"},
      {"profile", "drop", "x"},
      {"profile", "use", "a", "b"},
      {"light"},
      {"light", "1", "2"},
      {"light", "1", "--brightness"},
      {"light", "1", "--brightness", "-1"},
      {"light", "1", "--brightness", "two"},
      {"light", "1", "--brightness", "1001"},
      {"light", "1", "--speed", "1.5"},
      {"light", "1", "--colour", "12345"},
      {"light", "1", "--colour", "12345G"},
      {"light", "1", "--colour", "#1234567"},
      {"light", "1", "--yes"},
      {"export"},
      {"export", "profile", "x"},
      {"export", "layout", "x", "f"},
      {"export", "macro", "x", "f", "g"},
      {"import"},
      {"import", "a", "b"},
      {"reset"},
      {"reset", "--yes", "now"},
      {"reset", "--yes=1"},
      {"list", "--minimized"},
      {"--simulate=1"},
      {"profile", "use", "two\nlines"},
  };
  for (const auto& args : cases) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    SCOPED_TRACE(line);
    const CliParse parse = ParseCommandLine(args);
    ASSERT_FALSE(parse.ok());
    EXPECT_EQ(parse.error.find('\n'), std::string::npos);
    EXPECT_EQ(parse.error.rfind("keltrane: ", 0), 0u);
    EXPECT_NE(parse.error.find("see keltrane --help"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// The executable

struct RunResult {
  int code = -1;
  std::vector<std::string> out;
  std::vector<std::string> err;
};

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class CliProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = fs::temp_directory_path() / ("keltrane-cli-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_root);
    fs::create_directories(m_root / "config");
    fs::create_directories(m_root / "data");
    fs::create_directories(m_root / "run");
    fs::permissions(m_root / "run", fs::perms::owner_all, fs::perm_options::replace);
  }
  void TearDown() override {
    for (pid_t pid : m_started) {
      ::kill(pid, SIGTERM);
      int status = 0;
      for (int i = 0; i < 300 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    fs::remove_all(m_root);
  }

  pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    return ui_test::SpawnProgram(std::string(KELTRANE_BIN_DIR) + "/keltrane", args, ui_test::PrivateEnvironment(m_root),
                                 out.string(), err.string());
  }

  // Runs the executable to its end (at most 60 s).
  RunResult Keltrane(const std::vector<std::string>& args) {
    const fs::path out = m_root / "out.txt", err = m_root / "err.txt";
    RunResult run;
    const pid_t pid = Spawn(args, out, err);
    if (pid < 0) return run;
    int status = 0;
    for (int waited = 0; waited < 60000; waited += 5) {
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (run.code == -1) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    run.out = Lines(out);
    run.err = Lines(err);
    return run;
  }

  // The model database of the simulated K7 Pro in the private data folder.
  fs::path Database() const {
    for (const auto& entry : fs::recursive_directory_iterator(m_root / "data"))
      if (entry.path().filename() == "Keltrane K7 Pro_data_v1.db") return entry.path();
    return {};
  }

  // Opens the model database as a second reader (the program may hold it open too).
  bool OpenStore(ProfileStore& store) const {
    const fs::path db = Database();
    return !db.empty() && store.OpenOrCreate(db.string());
  }

  int ActiveProfile() const {
    ProfileStore store;
    return OpenStore(store) ? store.GetActiveProfile() : -1;
  }

  LightSetting LightRow(int mode) const {
    ProfileStore store;
    LightSetting row;
    if (OpenStore(store)) store.GetLightSetting(keltrane::kGlobalProfile, mode, row);
    return row;
  }

  int CurrentLightMode() const {
    ProfileStore store;
    return OpenStore(store) ? store.GetCurrentLightMode(keltrane::kGlobalProfile) : -1;
  }

  int ProfileCount() const {
    ProfileStore store;
    std::vector<ProfileRecord> profiles;
    return OpenStore(store) ? store.ListProfiles(profiles) : -1;
  }

  fs::path m_root;
  std::vector<pid_t> m_started;
};

void ExpectOneErrorLine(const RunResult& run, int code, const std::string& part) {
  EXPECT_EQ(run.code, code);
  EXPECT_TRUE(run.out.empty());
  ASSERT_EQ(run.err.size(), 1u) << (run.err.empty() ? "" : run.err[0]);
  EXPECT_EQ(run.err[0].rfind("keltrane: ", 0), 0u) << run.err[0];
  EXPECT_NE(run.err[0].find(part), std::string::npos) << run.err[0];
}

TEST_F(CliProcess, HelpOfTheProgramAndOfEachCommand) {
  RunResult help = Keltrane({"--help"});
  EXPECT_EQ(help.code, 0);
  ASSERT_FALSE(help.out.empty());
  EXPECT_EQ(help.out[0], "Usage: keltrane [--simulate] [--minimized]");
  for (const char* command : {"list", "profiles", "profile", "light", "export", "import", "reset"}) {
    SCOPED_TRACE(command);
    RunResult run = Keltrane({command, "--help"});
    EXPECT_EQ(run.code, 0);
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out[0].rfind(std::string("Usage: keltrane ") + command, 0), 0u) << run.out[0];
    EXPECT_TRUE(run.err.empty());
  }
  ExpectOneErrorLine(Keltrane({"frobnicate"}), 2, "see keltrane --help");
  EXPECT_FALSE(fs::exists(Database())) << "bad usage touches no data";
}

TEST_F(CliProcess, ListAndProfilesWithoutAWindow) {
  RunResult list = Keltrane({"list", "--simulate"});
  EXPECT_EQ(list.code, 0);
  EXPECT_EQ(list.out, (std::vector<std::string>{"Keltrane K7 Pro\t201\tconnected", "Keltrane K3 TKL\t150\t-"}));
  EXPECT_TRUE(list.err.empty());

  RunResult profiles = Keltrane({"profiles", "--simulate"});
  EXPECT_EQ(profiles.code, 0);
  EXPECT_EQ(profiles.out, (std::vector<std::string>{"1\tProfile 1\t*", "2\tProfile 2\t-", "3\tProfile 3\t-"}));
}

TEST_F(CliProcess, ProfileUseByNameAndIdStoresTheActiveProfile) {
  RunResult byName = Keltrane({"profile", "use", "Profile 3", "--simulate"});
  EXPECT_EQ(byName.code, 0);
  EXPECT_EQ(byName.out, std::vector<std::string>{"3\tProfile 3"});
  EXPECT_EQ(ActiveProfile(), 3);
  RunResult byId = Keltrane({"profile", "use", "2"});
  EXPECT_EQ(byId.code, 0);
  EXPECT_EQ(ActiveProfile(), 2);
  ExpectOneErrorLine(Keltrane({"profile", "use", "Nope"}), 1, "no profile 'Nope'");
  ExpectOneErrorLine(Keltrane({"profile", "use", "99"}), 1, "no profile '99'");
  EXPECT_EQ(ActiveProfile(), 2) << "a failed switch changes nothing";
  // Two profiles with one name: the name is refused, the id still works.
  {
    ProfileStore store;
    ASSERT_TRUE(OpenStore(store));
    ProfileRecord twin;
    twin.name = "Twin";
    ASSERT_GT(store.AddProfile(twin), 0);
    ASSERT_GT(store.AddProfile(twin), 0);
  }
  ExpectOneErrorLine(Keltrane({"profile", "use", "Twin"}), 1, "give the id");
}

TEST_F(CliProcess, LightStoresTheModeAsTheLightPageDoes) {
  RunResult byName = Keltrane({"light", "static", "--brightness", "1", "--colour", "12AB34", "--simulate"});
  EXPECT_EQ(byName.code, 0);
  EXPECT_EQ(byName.out, std::vector<std::string>{"1\tStatic"});
  EXPECT_TRUE(byName.err.empty());
  EXPECT_EQ(CurrentLightMode(), 1);
  LightSetting row = LightRow(1);
  EXPECT_EQ(row.brightness, 1);
  EXPECT_EQ(row.colorValue, 0x34AB12) << "stored as the colour wheel stores it (0x00BBGGRR)";
  EXPECT_EQ(row.colorful, 0);
  EXPECT_EQ(row.status, 1);

  RunResult byNumber = Keltrane({"light", "3", "--speed", "0", "--simulate"});
  EXPECT_EQ(byNumber.code, 0);
  EXPECT_EQ(CurrentLightMode(), 3);
  EXPECT_EQ(LightRow(3).speed, 0);
  EXPECT_EQ(LightRow(1).status, 0) << "one current mode";

  // Settings the mode does not have, values past the layout's range and unknown modes are bad usage; nothing
  // changes.
  ExpectOneErrorLine(Keltrane({"light", "3", "--colour", "FF0000", "--simulate"}), 2, "has no colour");
  ExpectOneErrorLine(Keltrane({"light", "1", "--brightness", "5", "--simulate"}), 2, "from 0 to 4");
  ExpectOneErrorLine(Keltrane({"light", "Disco", "--simulate"}), 2, "no light mode 'Disco'");
  EXPECT_EQ(CurrentLightMode(), 3);
  EXPECT_EQ(LightRow(1).brightness, 1);
}

TEST_F(CliProcess, LightAndResetNeedAKeyboard) {
  // Without --simulate the USB keyboards count; a test machine has none of the catalogue's.
  RunResult list = Keltrane({"list"});
  ASSERT_EQ(list.code, 0);
  for (const std::string& line : list.out)
    if (line.find("\tconnected") != std::string::npos) GTEST_SKIP() << "a real keyboard is attached";
  ExpectOneErrorLine(Keltrane({"light", "1"}), 3, "no keyboard is connected");
  ExpectOneErrorLine(Keltrane({"reset", "--yes"}), 3, "no keyboard is connected");
  EXPECT_EQ(Keltrane({"profiles"}).code, 0) << "the store needs no keyboard";
}

TEST_F(CliProcess, ExportAndImportProfilesAndMacros) {
  ASSERT_EQ(Keltrane({"profiles", "--simulate"}).code, 0);
  {
    ProfileStore store;
    ASSERT_TRUE(OpenStore(store));
    const int macro = store.CreateMacro("Combo");
    ASSERT_GT(macro, 0);
    keltrane::MacroStep step;
    step.macroId = macro;
    step.type = 2;
    step.value = 65;
    ASSERT_GT(store.AddMacroStep(step), 0);
  }
  const fs::path profileFile = m_root / "Travel.xml", macroFile = m_root / "Again.macro.xml";
  RunResult exportProfile = Keltrane({"export", "profile", "Profile 2", profileFile.string()});
  EXPECT_EQ(exportProfile.code, 0);
  EXPECT_EQ(exportProfile.out, std::vector<std::string>{"profile\t2\t" + profileFile.string()});
  RunResult exportMacro = Keltrane({"export", "macro", "Combo", macroFile.string()});
  EXPECT_EQ(exportMacro.code, 0);
  ASSERT_TRUE(fs::exists(profileFile));
  ASSERT_TRUE(fs::exists(macroFile));

  // The root element decides: the profile file makes a new active profile, the macro file a new macro.
  RunResult importProfile = Keltrane({"import", profileFile.string()});
  EXPECT_EQ(importProfile.code, 0);
  EXPECT_EQ(importProfile.out, std::vector<std::string>{"profile\t4\tTravel"});
  EXPECT_EQ(ActiveProfile(), 4);
  RunResult importMacro = Keltrane({"import", macroFile.string()});
  EXPECT_EQ(importMacro.code, 0);
  ASSERT_EQ(importMacro.out.size(), 1u);
  EXPECT_EQ(importMacro.out[0].rfind("macro\t", 0), 0u);
  EXPECT_NE(importMacro.out[0].find("\tAgain"), std::string::npos);
  {
    ProfileStore store;
    ASSERT_TRUE(OpenStore(store));
    std::vector<keltrane::MacroRecord> macros;
    ASSERT_EQ(store.ListMacros(macros), 2);
    std::vector<keltrane::MacroStep> steps;
    EXPECT_EQ(store.ListMacroSteps(macros[1].macroId, steps), 1);
  }

  // Files that cannot be read or are not ours fail with one line and create nothing.
  const fs::path broken = m_root / "broken.xml";
  std::ofstream(broken) << "<profile><keyitems>";
  ExpectOneErrorLine(Keltrane({"import", broken.string()}), 1, "cannot import");
  ExpectOneErrorLine(Keltrane({"import", (m_root / "missing.xml").string()}), 1, "cannot import");
  const fs::path other = m_root / "other.xml";
  std::ofstream(other) << "<?xml version=\"1.0\"?><catalogue/>";
  ExpectOneErrorLine(Keltrane({"import", other.string()}), 1, "cannot import");
  EXPECT_EQ(ProfileCount(), 4);
  ExpectOneErrorLine(Keltrane({"export", "macro", "Nope", (m_root / "x.xml").string()}), 1, "no macro 'Nope'");
  ExpectOneErrorLine(Keltrane({"export", "profile", "1", (m_root / "no-folder" / "x.xml").string()}), 1,
                     "cannot write");
}

TEST_F(CliProcess, CommandsStartedTogetherWithoutAWindowTakeTurns) {
  ASSERT_EQ(Keltrane({"profiles", "--simulate"}).code, 0);
  std::vector<pid_t> pids;
  for (int i = 0; i < 4; ++i)
    pids.push_back(Spawn({"light", i % 2 ? "1" : "3", "--simulate"}, m_root / ("o" + std::to_string(i)),
                         m_root / ("e" + std::to_string(i))));
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a command gave up while another held the lock";
  }
}

TEST_F(CliProcess, ResetOnlyWithYes) {
  ASSERT_EQ(Keltrane({"profiles", "--simulate"}).code, 0);
  {
    ProfileStore store;
    ASSERT_TRUE(OpenStore(store));
    ProfileRecord extra;
    extra.name = "Extra";
    ASSERT_GT(store.AddProfile(extra), 0);
  }
  ExpectOneErrorLine(Keltrane({"reset", "--simulate"}), 2, "--yes");
  EXPECT_EQ(ProfileCount(), 4) << "refused: nothing erased";
  RunResult reset = Keltrane({"reset", "--yes", "--simulate"});
  EXPECT_EQ(reset.code, 0);
  EXPECT_EQ(reset.out, std::vector<std::string>{"reset"});
  EXPECT_EQ(ProfileCount(), 0) << "the model's database was created again, empty";
  RunResult profiles = Keltrane({"profiles", "--simulate"});
  EXPECT_EQ(profiles.out.size(), 3u) << "the defaults come back as the profiles list makes them";
}

// The commands without a window in this process, on the emulated keyboard, whose state shows what reached it.
TEST(CliStandalone, LightAndResetReachTheEmulatedKeyboardThroughTheWorker) {
  const fs::path root = fs::temp_directory_path() / ("keltrane-cli-inprocess-" + std::to_string(::getpid()));
  fs::create_directories(root / "data");
  fs::create_directories(root / "config");
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  keltrane::platform::SetModuleFolderForTesting(std::string(KELTRANE_DATA_DIR) + "/");
  keltrane::SetDeviceName("Keltrane");
  keltrane::Simulation sim = keltrane::InstallSimulation();

  auto run = [](const std::vector<std::string>& args) {
    const CliParse parse = ParseCommandLine(args);
    EXPECT_TRUE(parse.ok()) << parse.error;
    return RunStandaloneCommand(parse.request);
  };
  // The K7 Pro takes command set B: one wired feature report carries the stored row of the mode.
  auto wired = [&](int mode) {
    ProfileStore store;
    LightSetting row;
    EXPECT_TRUE(store.OpenOrCreate((root / "data" / "Keltrane Files" / "db" / "Keltrane K7 Pro_data_v1.db").string()));
    EXPECT_TRUE(store.GetLightSetting(keltrane::kGlobalProfile, mode, row));
    return keltrane::protoB::EncodeLightingWired(row.mode, row.brightness, row.speed, row.colorIndex, row.direction,
                                                 row.configFunc, 0);
  };
  EXPECT_EQ(run({"light", "1", "--brightness", "2"}), kCliOk);
  EXPECT_EQ(sim.keyboard->State().lastLightingFeature, wired(1));
  EXPECT_EQ(run({"light", "wave", "--brightness", "3", "--speed", "1"}), kCliOk);
  const auto wave = wired(3);
  EXPECT_EQ(sim.keyboard->State().lastLightingFeature, wave);
  // The music mode is lit by the window's live lighting: choosing it stores it and writes nothing.
  EXPECT_EQ(run({"light", "10"}), kCliOk);
  EXPECT_EQ(sim.keyboard->State().lastLightingFeature, wave);

  const int resetsBefore = sim.keyboard->State().factoryResets;
  EXPECT_EQ(run({"reset", "--yes"}), kCliOk);
  EXPECT_EQ(sim.keyboard->State().factoryResets, resetsBefore + 1);

  sim.bus->Unplug(sim.keyboard);
  EXPECT_EQ(run({"light", "1"}), kCliNoKeyboard);
  EXPECT_EQ(run({"profiles"}), kCliOk);
  keltrane::platform::SetModuleFolderForTesting("");
  fs::remove_all(root);
}

// ---------------------------------------------------------------------------------------------------------------
// With the window running

class CliWithWindow : public CliProcess {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
    CliProcess::SetUp();
    m_window = Spawn({"--simulate"}, m_root / "window.out", m_root / "window.err");
    ASSERT_GT(m_window, 0);
    m_started.push_back(m_window);
    // Ready once its socket exists and answers a command (a command before that would run by itself and hold the
    // lock the window needs).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(m_root / "run" / "Keltrane.sock") && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(m_root / "run" / "Keltrane.sock"));
    ASSERT_EQ(Keltrane({"profiles"}).code, 0);
  }

  bool WindowRuns() { return ::waitpid(m_window, nullptr, WNOHANG) == 0; }

  pid_t m_window = -1;
};

TEST_F(CliWithWindow, TheRunningWindowCarriesTheCommandsOut) {
  RunResult use = Keltrane({"profile", "use", "Profile 3"});
  EXPECT_EQ(use.code, 0);
  EXPECT_EQ(use.out, std::vector<std::string>{"3\tProfile 3"});
  EXPECT_TRUE(use.err.empty()) << use.err[0];
  EXPECT_EQ(ActiveProfile(), 3);
  // The window's own answer lists the active profile as the window now has it.
  RunResult profiles = Keltrane({"profiles"});
  EXPECT_EQ(profiles.out, (std::vector<std::string>{"1\tProfile 1\t-", "2\tProfile 2\t-", "3\tProfile 3\t*"}));

  RunResult light = Keltrane({"light", "1", "--brightness", "2"});
  EXPECT_EQ(light.code, 0);
  EXPECT_EQ(light.out, std::vector<std::string>{"1\tStatic"});
  EXPECT_EQ(CurrentLightMode(), 1);
  EXPECT_EQ(LightRow(1).brightness, 2);

  ExpectOneErrorLine(Keltrane({"profile", "use", "Nope"}), 1, "no profile 'Nope'");
  ExpectOneErrorLine(Keltrane({"light", "1", "--brightness", "9"}), 2, "from 0 to 4");
  ExpectOneErrorLine(Keltrane({"reset"}), 2, "--yes");
  RunResult list = Keltrane({"list"});
  EXPECT_EQ(list.code, 0);
  ASSERT_FALSE(list.out.empty());
  EXPECT_EQ(list.out[0], "Keltrane K7 Pro\t201\tconnected")
      << "the window's simulated keyboard, asked without --simulate";

  // A plain second start still only brings the window forward and gives way.
  EXPECT_EQ(Keltrane({}).code, 0);
  EXPECT_TRUE(WindowRuns());
}

TEST_F(CliWithWindow, ImportThroughTheWindowMakesTheProfileCurrent) {
  const fs::path file = m_root / "Road.xml";
  ASSERT_EQ(Keltrane({"export", "profile", "1", file.string()}).code, 0);
  RunResult import = Keltrane({"import", file.string()});
  EXPECT_EQ(import.code, 0);
  EXPECT_EQ(import.out, std::vector<std::string>{"profile\t4\tRoad"});
  EXPECT_EQ(ActiveProfile(), 4);
  // Switching back works from the window's current profile, which followed the import.
  EXPECT_EQ(Keltrane({"profile", "use", "1"}).code, 0);
  EXPECT_EQ(ActiveProfile(), 1);
  EXPECT_TRUE(WindowRuns());
}

}  // namespace

namespace {

TEST_F(CliWithWindow, ResetThroughTheWindowEmptiesTheModelData) {
  {
    ProfileStore store;
    ASSERT_TRUE(OpenStore(store));
    ProfileRecord extra;
    extra.name = "Extra";
    ASSERT_GT(store.AddProfile(extra), 0);
  }
  ExpectOneErrorLine(Keltrane({"reset"}), 2, "--yes");
  EXPECT_EQ(ProfileCount(), 4);
  RunResult reset = Keltrane({"reset", "--yes"});
  EXPECT_EQ(reset.code, 0);
  EXPECT_EQ(reset.out, std::vector<std::string>{"reset"});
  RunResult profiles = Keltrane({"profiles"});
  EXPECT_EQ(profiles.out, (std::vector<std::string>{"1\tProfile 1\t*", "2\tProfile 2\t-", "3\tProfile 3\t-"}));
  EXPECT_TRUE(WindowRuns());
}

}  // namespace
