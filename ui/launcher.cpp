// The keltrane command: a small front that hands a command line straight to the running copy of the program, so a
// command costs no start of the toolkit and its libraries, and otherwise replaces itself with the program
// (keltrane-app beside it), which opens the window or carries the command out by itself.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Catalogue.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "ui/Cli.h"

namespace {

constexpr char kProgramName[] = "keltrane-app";

// Sends a command to the copy listening on the single-instance socket; false when none listens (or the line is not
// a command), leaving everything to the program.
bool HandToRunningCopy(const std::vector<std::string>& args, int& code) {
  const keltrane::ui::CliParse parse = keltrane::ui::ParseCommandLine(args);
  if (!parse.ok() || parse.request.command == keltrane::ui::CliCommand::Window ||
      parse.request.command == keltrane::ui::CliCommand::Help)
    return false;
  const std::string name =
      keltrane::LoadDeviceNameFromCatalogue(keltrane::platform::ModuleFolderNoSlash() + "/config.xml");
  if (name.empty()) return false;
  keltrane::platform::CommandResponse response;
  std::string error;
  if (!keltrane::platform::SingleInstance::SendCommand(name, args, response, error)) return false;
  for (const std::string& line : response.out) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  for (const std::string& line : response.err) std::fprintf(stderr, "%s\n", line.c_str());
  code = response.code;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int code = 0;
  if (HandToRunningCopy(std::vector<std::string>(argv + 1, argv + argc), code)) return code;
  const std::string self = keltrane::platform::ExecutablePath();
  const std::string program = self.substr(0, self.rfind('/') + 1) + kProgramName;
  std::vector<char*> args(argv, argv + argc);
  args[0] = const_cast<char*>(program.c_str());
  args.push_back(nullptr);
  ::execv(program.c_str(), args.data());
  std::fprintf(stderr, "keltrane: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
  return 1;
}
