// Figures of the macro page with a 1 000-step macro on the headless toolkit: loading the page (list, settings and
// steps from the store, then the first paint) and scrolling the step list one wheel notch per repaint.
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "app/AppState.h"
#include "formats/KeyboardLayout.h"
#include "model/LanguageIds.h"
#include "model/Records.h"
#include "platform/Paths.h"
#include "store/ProfileStore.h"
#include "ui/MacroPage.h"
#include "ui/WaitDialog.h"

using namespace LumoUI;
using namespace keltrane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSteps = 1000;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// What the page needs of the main window, with nothing behind the device side.
class BenchContext : public ui::PageContext {
 public:
  BenchContext(MDialog& window, ProfileStore& store) : m_window(window), m_store(store) {}
  MDialog& Window() override { return m_window; }
  ProfileStore& Store() override { return m_store; }
  KeyboardLayout& Layout() override { return m_layout; }
  int CurrentProfile() override { return 1; }
  void SetCurrentProfile(int) override {}
  int SelectedKey() override { return 0; }
  void SetSelectedKey(int) override {}
  int DeviceType() override { return 201; }
  bool Connected() override { return true; }
  void PushTask(int) override {}
  ui::WaitDialogSlot& Wait() override { return m_wait; }
  void RefreshHostRemapping() override {}
  void ShowKeyMappings() override {}
  void EnableTabs(bool) override {}
  bool StartKeyCapture(std::shared_ptr<host::CaptureSubscriber>) override { return false; }
  void StopKeyCapture() override {}
  bool StartRawInput(std::function<void(const host::RecordedEvent&)>) override { return false; }
  void StopRawInput() override {}
  std::size_t PendingTasks() override { return 0; }
  void SetLightMode(int, int) override {}
  void SetCustomLightSlot(int) override {}
  void SetModeSent(bool) override {}
  int ConnectionKind() override { return 0; }
  void SendCustomSlotLighting() override {}
  void SetMusicMode(int) override {}
  lighting::LiveLighting* LiveLights() override { return nullptr; }
  void ReloadWindowTexts() override {}
  void SelectFirstCustomSlot() override {}
  bool ResetModelDatabase() override { return false; }
  bool FollowsApplications() override { return false; }
  std::vector<std::string> RunningApplications() override { return {}; }

 private:
  MDialog& m_window;
  ProfileStore& m_store;
  KeyboardLayout m_layout;
  ui::WaitDialogSlot m_wait;
};

// A window holding only the macro page in its tab layout panel.
class PageWindow : public MDialog {
 public:
  explicit PageWindow(ProfileStore& store) : m_context(*this, store) {}
  void InitUI(CRect client) override {
    auto* panel =
        dynamic_cast<MPanel*>(CreateControl("MTabLayout", 52, CRect(80, 50, kWidth - 1, kHeight - 1), "", 1, 1));
    m_page = std::make_unique<ui::MacroPage>(m_context);
    if (panel) m_page->Build(*panel, client);
  }
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
    if (m_page) m_page->OnNotify(id, code, wParam, lParam);
    return 0;
  }
  ui::MacroPage& Page() { return *m_page; }

 private:
  BenchContext m_context;
  std::unique_ptr<ui::MacroPage> m_page;
};

}  // namespace

int main() {
  const std::string data = std::string(KELTRANE_DATA_DIR) + "/";
  platform::SetModuleFolderForTesting(data);
  SetCurrentLanguageId(kLanguageEnglish);
  Manager::SetBackend(BackendKind::Headless);
  Manager::SetResourcePath(data);
  Manager::InitGdiplus();

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("keltrane-bench-macro-page-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ProfileStore store;
  if (!store.OpenOrCreate((folder / "bench.db").string())) {
    std::printf("cannot open the bench database\n");
    return 1;
  }
  const int id = store.CreateMacro("Macro 1");
  std::vector<MacroStep> steps;
  for (int i = 0; i < kSteps; ++i)
    steps.push_back(MacroStep{0, id, i % 2 ? kStepTypeKeyReleased : kStepTypeKeyPressed, i, 65 + (i / 2) % 26,
                              10 + i % 90, std::string(1, static_cast<char>('A' + (i / 2) % 26))});
  store.AddMacroSteps(steps);

  PageWindow window(store);
  HWND hwnd = window.Create(nullptr, "bench", 0x96000000, 0, CRect(0, 0, kWidth, kHeight));
  Headless::Pump();
  Headless::Snapshot(hwnd);

  // Page load: the list, the first macro's settings and its 1 000 steps from the store, then the paint.
  const int kLoads = 20;
  double loadTotal = 0, loadMax = 0, loadCpu = 0;
  for (int i = 0; i < kLoads; ++i) {
    const auto t0 = Clock::now();
    const double c0 = CpuMs();
    window.Page().Reload();
    Headless::Snapshot(hwnd);
    loadCpu += CpuMs() - c0;
    const double ms = Ms(Clock::now() - t0);
    loadTotal += ms;
    loadMax = std::max(loadMax, ms);
  }
  auto* list = dynamic_cast<CRecordList*>(window.GetControl(ui::kIdSteps));
  std::printf(
      "page load, %d-step macro (store read, list fill, paint): mean %.2f ms (CPU %.2f ms), max %.2f ms "
      "(%d loads; %d steps shown)\n",
      kSteps, loadTotal / kLoads, loadCpu / kLoads, loadMax, kLoads, list ? list->GetItemCount() : 0);

  // Scrolling: one wheel notch, then the repaint, from the end of the list to the top and back.
  const CPoint at = list ? list->GetRect().CenterPoint() : CPoint(500, 400);
  Headless::MouseMove(hwnd, at.x, at.y);
  Headless::Snapshot(hwnd);
  double scrollTotal = 0, scrollMax = 0, scrollCpu = 0;
  long area = 0;
  const int kNotches = 400;
  int firstAtEnd = -1, lastAtEnd = -1, firstAtTop = -1, lastAtTop = -1;
  if (list) list->GetVisibleRange(firstAtEnd, lastAtEnd);
  for (int i = 0; i < kNotches; ++i) {
    const int delta = (i / 100) % 2 == 0 ? 120 : -120;  // up a hundred notches, then down, ...
    const auto t0 = Clock::now();
    const double c0 = CpuMs();
    Headless::Wheel(hwnd, delta, at.x, at.y);
    Headless::Snapshot(hwnd);
    scrollCpu += CpuMs() - c0;
    const double ms = Ms(Clock::now() - t0);
    scrollTotal += ms;
    scrollMax = std::max(scrollMax, ms);
    const CRect r = Headless::LastPaintRect(hwnd);
    area += static_cast<long>(r.Width()) * r.Height();
    if (i == 99 && list) list->GetVisibleRange(firstAtTop, lastAtTop);
  }
  std::printf("visible steps after the load %d-%d, after 100 notches up %d-%d\n", firstAtEnd, lastAtEnd, firstAtTop,
              lastAtTop);
  std::printf(
      "step list scroll (wheel notch + repaint): mean %.3f ms (CPU %.3f ms), max %.3f ms; painted area per "
      "notch %.0f px (%d notches)\n",
      scrollTotal / kNotches, scrollCpu / kNotches, scrollMax, static_cast<double>(area) / kNotches, kNotches);
  std::printf("targets: page load <= 100 ms, scroll <= 8 ms per repaint: %s\n",
              loadMax <= 100 && scrollMax <= 8 ? "met" : "NOT met");

  window.DestroyWindow();
  store.CloseDatabase();
  std::filesystem::remove_all(folder);
  return 0;
}
