// LumoDemo: shows the demo dialog. Options:
//   --headless          render off-screen only
//   --grid N            add N skinned buttons
//   --gallery           every control of the toolkit on one screen
//   --first-frame       print "FIRST_FRAME <rss kB>" once the first frame is on screen, then exit
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <lumoui/Headless.h>

#include "DemoDialog.h"
#include "DemoSkin.h"

namespace {

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace LumoUI;
  auto start = std::chrono::steady_clock::now();
  auto trace = [&](const char* what) {
    if (std::getenv("LUMODEMO_TRACE")) {
      std::fprintf(stderr, "%7.1f ms %s\n",
                   std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(), what);
    }
  };
  bool headless = false, firstFrame = false, gallery = false;
  int grid = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--headless")) headless = true;
    if (!std::strcmp(argv[i], "--first-frame")) firstFrame = true;
    if (!std::strcmp(argv[i], "--gallery")) gallery = true;
    if (!std::strcmp(argv[i], "--grid") && i + 1 < argc) grid = std::atoi(argv[++i]);
  }
  if (!Manager::SetBackend(headless ? BackendKind::Headless : BackendKind::Gtk)) {
    std::fprintf(stderr, "LumoDemo: no display; use --headless\n");
    return 1;
  }
  trace("backend up");
  std::string root = LumoDemo::MakeTempFolder("lumodemo");
  if (root.empty() || !LumoDemo::WriteDemoSkin(root)) {
    std::fprintf(stderr, "LumoDemo: cannot write the demo skin\n");
    return 1;
  }
  Manager::SetResourcePath(root);
  trace("skin written");
  Manager::InitGdiplus();
  trace("toolkit started");
  LumoDemo::DemoDialog dlg(grid, gallery);
  int height = gallery ? LumoDemo::kGalleryHeight : grid > 0 ? 720 : 240;
  int width = gallery ? LumoDemo::kGalleryWidth : grid > 0 ? 1280 : 420;
  if (!dlg.Create(nullptr, "LumoUI demo", 0x96000000, 0, CRect(100, 100, 100 + width, 100 + height))) {
    std::fprintf(stderr, "LumoDemo: cannot create the window\n");
    return 1;
  }
  trace("dialog created");
  dlg.SetMTimer(10);
  if (firstFrame) {
    HWND hwnd = dlg.GetSafeHwnd();
    Headless::PumpUntil([&] { return Headless::PaintCount(hwnd) > 0; }, 10000);
    trace("first frame");
    std::printf("FIRST_FRAME %ld\n", ResidentKb());
    std::fflush(stdout);
    return 0;
  }
  UINT result = dlg.ShowModal();
  std::printf("ShowModal returned %u\n", result);
  return 0;
}
