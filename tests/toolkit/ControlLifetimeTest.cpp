// Controls whose notification takes them, or their whole window, away: what the control still does after the
// notification returns must run on a live object. Every class of the window factory is driven with the same input;
// the ASan/UBSan build reports any use after free or invalid vptr on the way.
#include <set>
#include <string>

#include "ToolkitFixture.h"

using namespace LumoUI;

namespace {

enum class Reaction { kRemoveSender, kDestroyWindow };

// Holds the classes that live inside panels only; passes their notifications on to the dialog as panels do.
class LifetimePanel : public MPanel {
 public:
  explicit LifetimePanel(int visible) : MPanel(visible) {}
};

constexpr UINT kSenderId = 500;

// A dialog whose first notification from the control under test removes that control or destroys the window.
class ReactingDialog : public MDialog {
 public:
  explicit ReactingDialog(Reaction reaction) : m_reaction(reaction) {}
  LRESULT OnMessage(UINT id, UINT, WPARAM, LPARAM) override {
    if (id != kSenderId || reacted) return 0;
    reacted = true;
    if (m_reaction == Reaction::kRemoveSender) {
      MControl* sender = container ? container->GetControl(id) : GetControl(id);
      removed = sender && (container ? container->RemoveControl(sender) : GetPaintManager().RemoveControl(sender)) == 1;
    } else {
      DestroyWindow();
    }
    // Still inside the control's own dispatch: what was taken out waits.
    waitingInside = Headless::ControlsAwaitingDeletion();
    return 0;
  }
  MPanel* container = nullptr;  // the panel holding the control, null when it sits on the window
  bool reacted = false;
  bool removed = false;
  std::size_t waitingInside = 0;

 private:
  Reaction m_reaction;
};

// Input that makes most controls notify: hover, clicks, a double click, the right button, a drag, the wheel, keys.
void Drive(ReactingDialog& dlg, HWND hwnd, CRect r) {
  const int x = r.CenterPoint().x, y = r.CenterPoint().y;
  const std::function<void()> steps[] = {
      [&] { Headless::MouseMove(hwnd, x, y); },
      [&] { Headless::Click(hwnd, x, y); },
      [&] {
        Headless::Click(hwnd, r.left + 8, r.top + 8, 1000);
        Headless::Click(hwnd, r.left + 8, r.top + 8, 1100);
      },
      [&] {
        Headless::MouseDown(hwnd, Headless::kRight, x, y);
        Headless::MouseUp(hwnd, Headless::kRight, x, y);
      },
      [&] {
        Headless::MouseDown(hwnd, Headless::kLeft, r.left + 4, y);
        Headless::MouseMove(hwnd, r.right - 4, y);
        Headless::MouseUp(hwnd, Headless::kLeft, r.right - 4, y);
      },
      [&] { Headless::Wheel(hwnd, -120, x, y); },
      [&] { Headless::Wheel(hwnd, 120, x, y); },
      [&] {
        for (UINT vk : {VK_RETURN, VK_SPACE, VK_DOWN, VK_RIGHT}) {
          Headless::KeyDown(hwnd, vk);
          Headless::KeyUp(hwnd, vk);
        }
      },
      [&] { Headless::TypeText(hwnd, "a1"); },
      [&] { Headless::Click(hwnd, r.right - 6, r.bottom - 6); },
  };
  for (const auto& step : steps) {
    if (dlg.reacted || !IsWindow(hwnd)) break;
    step();
    Headless::Pump();
  }
}

class ControlLifetimeTest : public ::testing::TestWithParam<Reaction> {};

}  // namespace

LUMO_REGISTER_CONTROL(LifetimePanel, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new LifetimePanel(a.visible); })

TEST_P(ControlLifetimeTest, EveryControlSurvivesLosingItselfOrItsWindowInItsOwnNotification) {
  const CRect rect(40, 40, 260, 160);
  std::set<std::string> reacted;
  for (const CString& cls : ControlFactory::ClassNames()) {
    SCOPED_TRACE(cls);
    ReactingDialog dlg(GetParam());
    const HWND hwnd = toolkit_test::CreateShown(dlg, 320, 220);
    ASSERT_NE(hwnd, nullptr);
    MControl* control = nullptr;
    if (ControlFactory::IsKnown(cls.c_str(), FACTORY_WINDOW)) {
      control = dlg.CreateControl(cls.c_str(), kSenderId, rect, "Title", 1, 1);
    } else {
      dlg.container = static_cast<MPanel*>(dlg.CreateControl("LifetimePanel", 9, CRect(0, 0, 320, 220), "", 1, 1));
      ASSERT_NE(dlg.container, nullptr);
      control = dlg.container->CreateControl(cls.c_str(), kSenderId, rect, "Title", 1, 1);
    }
    if (!control) continue;
    Drive(dlg, hwnd, rect);
    if (dlg.reacted) {
      reacted.insert(cls);
      EXPECT_EQ(dlg.waitingInside, 1u) << "taken out inside its own dispatch, the control waits for it to return";
      if (GetParam() == Reaction::kRemoveSender) {
        EXPECT_TRUE(dlg.removed);
        EXPECT_EQ(dlg.container ? dlg.container->GetControl(kSenderId) : dlg.GetControl(kSenderId), nullptr);
      } else {
        EXPECT_FALSE(IsWindow(hwnd));
      }
    }
    EXPECT_EQ(Headless::ControlsAwaitingDeletion(), 0u) << "deleted once the message returned";
    if (IsWindow(hwnd)) dlg.DestroyWindow();
    Headless::Pump();
  }
  // The input above reaches these classes' notifications; a class missing here is no longer tested by it.
  for (const char* cls : {"MButton", "CCheckButton", "CRadioButton", "CSwitchButton", "KeyFuncControl", "MSlider"})
    EXPECT_TRUE(reacted.count(cls)) << cls << " sent no notification";
}

INSTANTIATE_TEST_SUITE_P(Reactions, ControlLifetimeTest,
                         ::testing::Values(Reaction::kRemoveSender, Reaction::kDestroyWindow),
                         [](const ::testing::TestParamInfo<Reaction>& info) {
                           return info.param == Reaction::kRemoveSender ? "RemoveSender" : "DestroyWindow";
                         });

TEST(ControlLifetime, OutsideAnyMessageARemovedControlGoesAtOnce) {
  toolkit_test::SkinRoot();
  MDialog dlg;
  const HWND hwnd = toolkit_test::CreateShown(dlg, 200, 100);
  ASSERT_NE(hwnd, nullptr);
  MControl* c = dlg.CreateControl("MButton", 7, CRect(0, 0, 50, 20), "b", 1, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(dlg.GetPaintManager().RemoveControl(c), 1);
  EXPECT_EQ(Headless::ControlsAwaitingDeletion(), 0u);
  dlg.DestroyWindow();
}
