// Linked into every test program that needs an X server, and run before its main.
//
// Under ctest with the resource file of scripts/test.sh, each such test is given a display slot of its own (an X
// server and a session D-Bus, started by scripts/services.sh): its variables are set here, before GTK, Xlib or a
// program the test starts reads them, so window tests run side by side without taking each other's pointer,
// keyboard focus or bus names. Without a slot (ctest without the resource file, or the program run by hand) the
// tests share $DISPLAY and take turns: each holds a lock named after the display for as long as it runs.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The slot ctest gave this test ("id:slot2,slots:1" → "slot2"), or empty.
std::string GivenSlot() {
  const char* group = std::getenv("CTEST_RESOURCE_GROUP_0_X_DISPLAY");
  if (!group) return {};
  const std::string text = group;
  const std::string::size_type id = text.find("id:");
  if (id == std::string::npos) return {};
  return text.substr(id + 3, text.find(',', id) - (id + 3));
}

// Sets the variables of the slot's file ("NAME=value" lines); false when it cannot be read.
bool UseSlot(const std::string& folder, const std::string& slot) {
  std::ifstream in(folder + "/" + slot);
  if (!in) return false;
  std::string line;
  bool any = false;
  while (std::getline(in, line)) {
    const std::string::size_type eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    ::setenv(line.substr(0, eq).c_str(), line.substr(eq + 1).c_str(), 1);
    any = true;
  }
  return any;
}

// Waits for the shared display's lock; the descriptor stays open (and the lock held) until the process ends and
// is not inherited by the programs the test starts.
void TakeTurnOnSharedDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return;
  std::string name = "/tmp/keltrane-display-test-";
  for (const char* c = display; *c; ++c) name += (*c == '/' ? '_' : *c);
  name += ".lock";
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    std::fprintf(stderr, "test: cannot open %s; display tests may overlap\n", name.c_str());
    return;
  }
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

[[maybe_unused]] const bool g_displayChosen = [] {
  const char* folder = std::getenv("KELTRANE_TEST_SLOTS");
  const std::string slot = GivenSlot();
  if (folder && !slot.empty()) {
    if (UseSlot(folder, slot)) return true;
    std::fprintf(stderr, "test: display slot %s has no variables in %s; using the shared display\n", slot.c_str(),
                 folder);
  }
  TakeTurnOnSharedDisplay();
  return true;
}();

}  // namespace
