// Windows and dialogs: modal results through the private close message, owners, the window
// list, stale handles and quitting.
#include <glib.h>

#include <chrono>
#include <functional>

#include "DemoDialog.h"
#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::RecordingDialog;

namespace {

// Runs `fn` once from the window thread's loop after `ms` milliseconds.
void After(int ms, std::function<void()> fn) {
  auto* f = new std::function<void()>(std::move(fn));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, ms,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      f, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

}  // namespace

TEST(ToolkitWindowModal, ResultComesFromThePrivateCloseMessage) {
  struct Case {
    const char* name;
    std::function<void(MDialog&)> close;
    UINT result;
  } cases[] = {
      {"DoOK", [](MDialog& d) { d.DoOK(); }, IDOK},
      {"DoCancel", [](MDialog& d) { d.DoCancel(); }, IDCANCEL},
      {"DoClose", [](MDialog& d) { d.DoClose(); }, IDCANCEL},
      {"DoYes", [](MDialog& d) { d.DoYes(); }, IDYES},
      {"DoNo", [](MDialog& d) { d.DoNo(); }, IDNO},
      {"system close", [](MDialog& d) { Headless::SystemClose(d.GetSafeHwnd()); }, 0},
      {"close message 0x442 posted directly", [](MDialog& d) { PostMessageW(d.GetSafeHwnd(), WM_LUMO_CLOSE, 1234, 0); },
       1234},
  };
  for (const Case& c : cases) {
    RecordingDialog dlg;
    HWND hwnd = toolkit_test::CreateShown(dlg, 200, 100);
    ASSERT_NE(hwnd, nullptr);
    After(10, [&] { c.close(dlg); });
    EXPECT_EQ(dlg.ShowModal(), c.result) << c.name;
    EXPECT_FALSE(IsWindow(hwnd)) << c.name;
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr) << c.name;
  }
}

TEST(ToolkitWindowModal, ClickingOkInTheDialogEndsItWithOne) {
  LumoDemo::DemoDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 420, 240);
  ASSERT_NE(hwnd, nullptr);
  CRect ok = dlg.GetControl(LumoDemo::kIdOk)->GetRect();
  After(10, [&] { Headless::Click(hwnd, ok.CenterPoint().x, ok.CenterPoint().y); });
  EXPECT_EQ(dlg.ShowModal(), static_cast<UINT>(IDOK));
}

TEST(ToolkitWindowModal, WithoutAWindowShowModalFails) {
  RecordingDialog dlg;
  EXPECT_EQ(dlg.ShowModal(), static_cast<UINT>(-1));
}

TEST(ToolkitWindowModal, OwnerIsDisabledWhileTheModalRuns) {
  toolkit_test::SkinRoot();
  LumoDemo::DemoDialog owner;
  HWND ownerHwnd = toolkit_test::CreateShown(owner, 420, 240);
  RecordingDialog child;
  ASSERT_NE(child.Create(ownerHwnd, "child", 0x96000000, 0, CRect(0, 0, 100, 50)), nullptr);
  int enabledDuring = -1;
  size_t notesDuring = 0;
  CPoint click = owner.ClickRect().CenterPoint();
  After(10, [&] {
    enabledDuring = IsWindowEnabled(ownerHwnd);
    Headless::Click(ownerHwnd, click.x, click.y);
    notesDuring = owner.notifications.size();
    child.DoOK();
  });
  EXPECT_EQ(child.ShowModal(), static_cast<UINT>(IDOK));
  EXPECT_EQ(enabledDuring, 0);
  EXPECT_EQ(notesDuring, 0u) << "the disabled owner took no click";
  EXPECT_EQ(IsWindowEnabled(ownerHwnd), 1);
  owner.DestroyWindow();
}

// A menu entry or a tray click arrives as a posted message; the dialog it opens must still get its own posted
// messages (its close among them), or it could never be closed.
TEST(ToolkitWindowModal, AModalOpenedFromAPostedMessageStillReceivesPostedMessages) {
  constexpr UINT kOpen = WM_USER + 77;
  struct Opener : RecordingDialog {
    UINT childResult = 0;
    LRESULT OnWindowMessage(UINT msg, WPARAM w, LPARAM l) override {
      if (msg != kOpen) return RecordingDialog::OnWindowMessage(msg, w, l);
      RecordingDialog child;
      child.Create(GetSafeHwnd(), "child", 0x96000000, 0, CRect(0, 0, 100, 50));
      After(10, [&child] { child.DoOK(); });
      // A second close after a while, so a frozen queue ends the test instead of hanging it.
      After(3000, [&child] { child.DestroyWindow(); });
      childResult = child.ShowModal();
      return 0;
    }
  } owner;
  HWND hwnd = toolkit_test::CreateShown(owner, 200, 100);
  ASSERT_NE(hwnd, nullptr);
  owner.PostMessageW(kOpen);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Headless::PumpUntil([&] { return owner.childResult != 0; }, 5000));
  EXPECT_EQ(owner.childResult, static_cast<UINT>(IDOK));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the close waited for the fallback";
  owner.DestroyWindow();
}

TEST(ToolkitWindowList, WindowsAreFoundByClassAndTitleAndOwnedOnesCloseWithTheirOwner) {
  RecordingDialog main, tipA, tipB;
  HWND hMain = toolkit_test::CreateShown(main, 300, 200, "Main");
  HWND hA = tipA.Create(hMain, "Tip A", 0x96000000, 0x80, CRect(0, 0, 50, 20));
  HWND hB = tipB.Create(hMain, "Tip B", 0x96000000, 0x80, CRect(0, 0, 50, 20));
  ASSERT_TRUE(hA && hB);
  EXPECT_EQ(Manager::FindWindowW("LumoClient", "Tip B"), hB);
  EXPECT_EQ(Manager::FindWindowW("OtherClass", "Tip B"), nullptr);
  EXPECT_EQ(Manager::FindWindows("LumoClient", nullptr).size(), 3u);
  tipA.SetWindowTextW("Renamed");
  EXPECT_EQ(Manager::FindWindowW(nullptr, "Renamed"), hA);
  EXPECT_EQ(Manager::FindWindowW(nullptr, "Tip A"), nullptr);
  main.DestroyWindow();
  EXPECT_FALSE(IsWindow(hA));
  EXPECT_FALSE(IsWindow(hB));
  EXPECT_TRUE(Manager::FindWindows(nullptr, nullptr).empty());
}

TEST(ToolkitWindowHandles, DeadHandlesAreHarmless) {
  RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 100, 100);
  dlg.DestroyWindow();
  EXPECT_EQ(PostMessageW(hwnd, WM_USER, 0, 0), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
  EXPECT_EQ(ShowWindow(hwnd, SW_SHOW), 0);
  EXPECT_EQ(EnableWindow(hwnd, 0), 0);
  EXPECT_EQ(DestroyWindow(hwnd), 0);
  EXPECT_EQ(GetWindowTextW(hwnd), "");
  EXPECT_EQ(dlg.PostMessageW(WM_USER), 0);
  EXPECT_EQ(PostMessageW(nullptr, WM_USER, 0, 0), 0);
}

TEST(ToolkitWindowQuit, QuitEndsTheModalLoopAndTheOuterLoop) {
  RecordingDialog dlg;
  toolkit_test::CreateShown(dlg, 100, 100);
  After(10, [] { Manager::PostQuitMessage(5); });
  EXPECT_EQ(dlg.ShowModal(), 0u);
  EXPECT_EQ(Manager::MessageLoop(), 5) << "the quit request reaches the outer loop";
  dlg.DestroyWindow();
}
