// Starting a built executable as a child process with the user folders of a private root, for the tests and
// benchmarks that run the program itself.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace ui_test {

// This process's environment with XDG_RUNTIME_DIR, XDG_DATA_HOME and XDG_CONFIG_HOME under `root` in place of every
// XDG_ variable, so the child finds no folder of the user's.
inline std::vector<std::string> PrivateEnvironment(const std::filesystem::path& root) {
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + (root / "run").string(),
                                  "XDG_DATA_HOME=" + (root / "data").string(),
                                  "XDG_CONFIG_HOME=" + (root / "config").string()};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("XDG_", 0) != 0) env.emplace_back(*e);
  return env;
}

// Starts `exe` with `args` and the environment `env`; its output goes to the file `out` and its errors to `err`
// (either empty: this process's own). -1 when it cannot be started.
inline pid_t SpawnProgram(const std::string& exe, const std::vector<std::string>& args, std::vector<std::string> env,
                          const std::string& out, const std::string& err) {
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings = {exe};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!out.empty()) posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!err.empty()) posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace ui_test
