// Edit controls on the headless backend: typing into the control's own text model, the modes,
// what is drawn, the text area, focus and the spin box.
#include <algorithm>
#include <functional>
#include <string>

#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::RecordingDialog;

namespace {

constexpr UINT kEdit = 10;
constexpr UINT kOther = 11;
const CRect kEditRect(20, 20, 220, 50);
const CRect kOtherRect(20, 100, 140, 130);

// A dialog with one edit and one button to move the focus to.
struct EditWindow {
  RecordingDialog dlg;
  HWND hwnd = nullptr;
  MEdit* edit = nullptr;

  EditWindow() {
    hwnd = toolkit_test::CreateShown(dlg, 400, 300);
    edit = static_cast<MEdit*>(dlg.CreateControl("MEdit", kEdit, kEditRect, "", 1, 1));
    dlg.CreateControl("MButton", kOther, kOtherRect, "Other", 1, 1);
    Headless::Pump();
  }
  void ClickEdit() { Click(kEditRect.CenterPoint()); }
  void ClickOther() { Click(kOtherRect.CenterPoint()); }
  void Click(CPoint p) {
    Headless::MouseMove(hwnd, p.x, p.y);
    Headless::Click(hwnd, p.x, p.y);
    Headless::Pump();
  }
  void Type(const char* text) {
    Headless::TypeText(hwnd, text);
    Headless::Pump();
  }
  void Key(UINT vk) {
    Headless::KeyDown(hwnd, vk);
    Headless::KeyUp(hwnd, vk);
    Headless::Pump();
  }
};

// The largest colour channel of the pixels in `rect` of the window's picture.
int BrightestChannel(HWND hwnd, CRect rect) {
  cairo_surface_t* s = Headless::Snapshot(hwnd);
  int best = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      uint32_t p = toolkit_test::Pixel(s, x, y);
      best = std::max(
          {best, static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)});
    }
  }
  return best;
}

}  // namespace

TEST(Edit, TypingFollowsTheModesAndReportsEachChange) {
  struct Case {
    const char* name;
    std::function<void(MEdit&)> setup;
    const char* typed;
    const char* title;
    int changes;
  };
  const Case cases[] = {
      {"plain", [](MEdit&) {}, "123", "123", 3},
      {"accented letters count as one character each", [](MEdit&) {}, "a\xC3\xA7\xC3\xA3o", "a\xC3\xA7\xC3\xA3o", 4},
      {"number-only refuses letters", [](MEdit& e) { e.SetNumberOnly(1); }, "a1b2-3", "123", 3},
      {"the limit stops typing", [](MEdit& e) { e.SetLimitText(3); }, "hello", "hel", 3},
      {"the limit counts characters, not bytes", [](MEdit& e) { e.SetLimitText(2); }, "\xC3\xA7\xC3\xA3\xC3\xB5",
       "\xC3\xA7\xC3\xA3", 2},
      {"character messages off swallow typing", [](MEdit& e) { e.EnableCharMessage(0); }, "abc", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditWindow w;
    c.setup(*w.edit);
    w.ClickEdit();
    ASSERT_TRUE(w.edit->IsEditing());
    w.Type(c.typed);
    // The title follows the typing before the edit closes.
    EXPECT_EQ(w.edit->GetTitle(), c.title);
    EXPECT_EQ(w.dlg.Count(kEdit, NOTIFY_TEXTCHANGE), c.changes);
  }
}

TEST(Edit, BackspaceErasesOneWholeCharacter) {
  EditWindow w;
  w.edit->SetTitle("a\xC3\xA7");
  w.ClickEdit();
  w.Key(VK_BACK);
  EXPECT_EQ(w.edit->GetTitle(), "a");
  w.Key(VK_BACK);
  w.Key(VK_BACK);  // nothing left: no change, no crash
  EXPECT_EQ(w.edit->GetTitle(), "");
  EXPECT_EQ(w.dlg.Count(kEdit, NOTIFY_TEXTCHANGE), 2);
}

TEST(Edit, PressingAnotherControlClosesTheEditAndKeepsTheText) {
  EditWindow w;
  w.ClickEdit();
  EXPECT_EQ(w.dlg.Count(kEdit, NOTIFY_EDITBEGIN), 1);
  EXPECT_EQ(w.dlg.Count(kEdit, NOTIFY_LBUTTONDOWN), 1);
  EXPECT_EQ(w.dlg.Count(kEdit, NOTIFY_CLICK), 1);
  w.Type("hi");
  w.ClickOther();
  EXPECT_FALSE(w.edit->IsEditing());
  EXPECT_GE(w.dlg.Count(kEdit, NOTIFY_EDITEND), 1);
  EXPECT_EQ(w.edit->GetTitle(), "hi");
  EXPECT_EQ(w.edit->GetEditText(), "hi");
  // Typing now goes nowhere near the closed edit.
  w.Type("x");
  EXPECT_EQ(w.edit->GetTitle(), "hi");
}

TEST(Edit, EnterEndsASingleLineEditButBreaksTheLineOfAMultiLineOne) {
  EditWindow single;
  single.ClickEdit();
  single.Type("ab");
  single.Key(VK_RETURN);
  EXPECT_FALSE(single.edit->IsEditing());
  EXPECT_EQ(single.dlg.Count(kEdit, NOTIFY_EDITEND), 1);
  EXPECT_EQ(single.dlg.GetPaintManager().GetFocusControl(), nullptr);
  EXPECT_EQ(single.edit->GetTitle(), "ab");

  EditWindow multi;
  multi.edit->EnableMultLine(1);
  multi.ClickEdit();
  multi.Type("ab");
  multi.Key(VK_RETURN);
  multi.Type("c");
  EXPECT_TRUE(multi.edit->IsEditing());
  EXPECT_EQ(multi.edit->GetTitle(), "ab\nc");
}

TEST(Edit, ReadOnlyOpensNoEntryButReportsThePressSpaceAndItsFocusSession) {
  EditWindow w;
  w.edit->SetTitle("fixed");
  w.edit->SetReadOnly(1);
  w.ClickEdit();
  EXPECT_FALSE(w.edit->IsEditing());
  EXPECT_EQ(w.dlg.Count(kEdit, NOTIFY_LBUTTONDOWN), 1);
  // The focus still begins a session (once), which the program uses to show text of its own.
  EXPECT_EQ(w.dlg.Count(kEdit, NOTIFY_EDITBEGIN), 1);
  w.Type("x");
  EXPECT_EQ(w.edit->GetTitle(), "fixed");
  // Space on the focused control acts as a press and a click.
  w.Key(VK_SPACE);
  EXPECT_EQ(w.dlg.Count(kEdit, NOTIFY_LBUTTONDOWN), 2);
  EXPECT_EQ(w.dlg.Count(kEdit, NOTIFY_CLICK), 2);
  EXPECT_EQ(w.dlg.Count(kEdit, NOTIFY_EDITEND), 0);
  w.ClickOther();
  EXPECT_EQ(w.dlg.Count(kEdit, NOTIFY_EDITBEGIN), 1);
  EXPECT_EQ(w.dlg.Count(kEdit, NOTIFY_EDITEND), 1);
}

TEST(Edit, DisablingAnOpenEditClosesIt) {
  EditWindow w;
  w.ClickEdit();
  w.Type("ab");
  w.edit->SetEnabled(0);
  Headless::Pump();
  EXPECT_FALSE(w.edit->IsEditing());
  EXPECT_EQ(w.edit->GetState(), 3);
  w.Type("c");
  EXPECT_EQ(w.edit->GetTitle(), "ab");
}

TEST(Edit, PasswordModeDrawsOneMaskCharacterPerCharacter) {
  RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 400, 200);
  const CRect a(20, 20, 220, 50), b(20, 80, 220, 110), c(20, 140, 220, 170);
  auto* secret = static_cast<MEdit*>(dlg.CreateControl("MEdit", 1, a, "", 1, 1));
  auto* masked = static_cast<MEdit*>(dlg.CreateControl("MEdit", 2, b, "", 1, 1));
  auto* plain = static_cast<MEdit*>(dlg.CreateControl("MEdit", 3, c, "", 1, 1));
  secret->SetTitle("a\xC3\xA7z");
  secret->EnablePassWord(1);
  masked->SetTitle("\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F");  // three black circles
  plain->SetTitle("a\xC3\xA7z");
  EXPECT_EQ(secret->GetDisplayText(), masked->GetTitle());
  EXPECT_EQ(secret->GetTitle(), "a\xC3\xA7z");  // the text itself is kept

  cairo_surface_t* shot = Headless::Snapshot(hwnd);
  int sameAsMask = 0, sameAsPlain = 0, total = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      uint32_t p = toolkit_test::Pixel(shot, a.left + x, a.top + y);
      sameAsMask += p == toolkit_test::Pixel(shot, b.left + x, b.top + y);
      sameAsPlain += p == toolkit_test::Pixel(shot, c.left + x, c.top + y);
      ++total;
    }
  }
  EXPECT_EQ(sameAsMask, total) << "the password edit draws something other than the mask";
  EXPECT_LT(sameAsPlain, total) << "the password edit draws its text";
}

TEST(Edit, TipTextIsDrawnGreyOnlyWhileTheTextIsEmpty) {
  RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 400, 200);
  auto* e = static_cast<MEdit*>(dlg.CreateControl("MEdit", 1, kEditRect, "", 1, 1));
  const CRect text = e->GetTextRect();
  const int blank = BrightestChannel(hwnd, text);
  e->SetTipInfo("Tip text");
  Headless::Pump();
  const int tip = BrightestChannel(hwnd, text);
  EXPECT_GT(tip, blank + 0x30) << "the tip is not drawn";
  EXPECT_LE(tip, 0x90) << "the tip is not grey";
  EXPECT_EQ(e->GetEditText(), "");
  EXPECT_EQ(e->GetTitle(), "");

  e->SetTitle("Text");
  Headless::Pump();
  EXPECT_GE(BrightestChannel(hwnd, text), 0xE0) << "the title is not drawn in white";
  e->SetTitle("");
  Headless::Pump();
  EXPECT_EQ(BrightestChannel(hwnd, text), tip) << "the tip does not come back";
}

TEST(Edit, TextAreaFollowsFontSizeModeAndInnerButton) {
  struct Case {
    const char* name;
    std::function<void(MEdit&)> setup;
    CRect expected;
  };
  // The control is (20, 20, 220, 50): 200 x 30.
  const Case cases[] = {
      {"font size 14 gives a 14-pixel band", [](MEdit&) {}, CRect(28, 28, 212, 42)},
      {"font size 12 gives an 18-pixel band", [](MEdit& e) { e.SetEditFont("", 12, false, false, false); },
       CRect(28, 26, 212, 44)},
      {"font size 10 gives a 14-pixel band", [](MEdit& e) { e.SetEditFont("", 10, false, false, false); },
       CRect(28, 28, 212, 42)},
      {"font size 20 gives a 20-pixel band", [](MEdit& e) { e.SetEditFont("", 20, false, false, false); },
       CRect(28, 25, 212, 45)},
      {"multi-line insets 6 and 5", [](MEdit& e) { e.EnableMultLine(1); }, CRect(26, 25, 214, 45)},
      {"a custom rectangle is used as it is", [](MEdit& e) { e.SetTextRect(CRect(1, 2, 3, 4)); }, CRect(1, 2, 3, 4)},
      // The 12 x 12 button sits 9 pixels from the right edge: 199 … 211; the text stops 6 before.
      {"the inner button shortens the text", [](MEdit& e) { ASSERT_EQ(e.SetIconImage("icon/dot.png", 1), 1); },
       CRect(28, 28, 193, 42)},
      {"a missing button image changes nothing", [](MEdit& e) { EXPECT_EQ(e.SetIconImage("nope.png", 1), 0); },
       CRect(28, 28, 212, 42)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditWindow w;
    c.setup(*w.edit);
    EXPECT_EQ(w.edit->GetTextRect(), c.expected);
  }
}

TEST(Edit, InnerButtonReportsItsOwnPressAndReleaseAndClosesTheEdit) {
  EditWindow w;
  ASSERT_EQ(w.edit->SetIconImage("icon/dot.png", 1), 1);
  const CPoint onButton = w.edit->GetIconRect().CenterPoint();
  ASSERT_EQ(w.edit->GetIconRect(), CRect(199, 29, 211, 41));
  w.ClickEdit();
  ASSERT_TRUE(w.edit->IsEditing());
  w.Click(onButton);
  EXPECT_FALSE(w.edit->IsEditing());
  EXPECT_EQ(w.dlg.Count(kEdit, NOTIFY_ITEMDOWN), 1);
  EXPECT_EQ(w.dlg.Count(kEdit, NOTIFY_EDITBUTTON), 1);
  EXPECT_EQ(w.dlg.Count(kEdit, NOTIFY_LBUTTONDOWN), 1);  // only the press on the text area
}

TEST(Edit, TextSetByTheProgramIsNotCutToTheLimit) {
  EditWindow w;
  w.edit->SetLimitText(3);
  w.edit->SetTitle("longer than three");
  EXPECT_EQ(w.edit->GetTitle(), "longer than three");
  w.ClickEdit();
  w.Type("x");  // already over the limit: refused
  EXPECT_EQ(w.edit->GetTitle(), "longer than three");
}

namespace {

// Both spin boxes keep the same rules; `Spin` is MSpinButton or CSpinButton.
template <class Spin>
void CheckSpinBox(const char* className) {
  SCOPED_TRACE(className);
  RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 300, 200);
  const CRect r(20, 20, 100, 46);
  auto* spin = static_cast<Spin*>(dlg.CreateControl(className, 5, r, "", 1, 1));
  ASSERT_NE(spin, nullptr);
  spin->SetRange(10, 1);  // given the wrong way round
  EXPECT_EQ(spin->GetMinValue(), 1);
  EXPECT_EQ(spin->GetMaxValue(), 10);
  spin->SetCurValue(42);
  EXPECT_EQ(spin->GetCurValue(), 10);
  EXPECT_EQ(spin->GetEdit()->GetTitle(), "10");
  EXPECT_EQ(dlg.Count(5, NOTIFY_SPIN), 0);  // the program's own changes are not reported

  const CPoint up(r.right - 8, r.top + 6), down(r.right - 8, r.bottom - 6);
  auto click = [&](CPoint p) {
    Headless::MouseMove(hwnd, p.x, p.y);
    Headless::Click(hwnd, p.x, p.y);
    Headless::Pump();
  };
  click(up);  // at the top already
  EXPECT_EQ(spin->GetCurValue(), 10);
  EXPECT_EQ(dlg.Count(5, NOTIFY_SPIN), 0);
  click(down);
  EXPECT_EQ(spin->GetCurValue(), 9);
  EXPECT_EQ(spin->GetEdit()->GetTitle(), "9");
  EXPECT_EQ(dlg.Count(5, NOTIFY_SPIN), 1);

  // Typed values: in range they count at once, out of range they are pulled in when the edit ends.
  click(CPoint(r.left + 10, r.CenterPoint().y));
  Headless::KeyDown(hwnd, VK_BACK);
  Headless::TypeText(hwnd, "4");
  Headless::Pump();
  EXPECT_EQ(spin->GetCurValue(), 4);
  Headless::TypeText(hwnd, "7");
  Headless::KeyDown(hwnd, VK_RETURN);
  Headless::Pump();
  EXPECT_EQ(spin->GetCurValue(), 10);
  EXPECT_EQ(spin->GetEdit()->GetTitle(), "10");
}

}  // namespace

TEST(SpinButton, KeepsItsValueInRangeAndReportsChanges) {
  CheckSpinBox<MSpinButton>("MSpinButton");
  CheckSpinBox<CSpinButton>("CSpinButton");
}

namespace {

// A list row as the list controls use the in-place editor: it opens on focus, passes its window
// messages to the editor and commits when the focus leaves.
class RowOwner : public MControlFont {
 public:
  RowOwner() : MControlFont(""), editor(this) {}
  void DrawControl(MCanvas&, CRect) override {}
  void SetControlFocus(int focus) override {
    MControlFont::SetControlFocus(focus);
    if (focus) {
      editor.Show(m_rect, GetTitle());
    } else if (editor.IsShown()) {
      editor.Hide();
      committed = editor.GetText();
    }
  }
  LRESULT OnWindowMessage(UINT msg, WPARAM w, LPARAM l) override { return editor.OnWindowMessage(msg, w, l); }
  CEditWindow editor;
  CString committed = "<none>";
};

const bool kRowOwnerRegistered = ControlFactory::Register(
    "EditTestRowOwner", FACTORY_WINDOW, [](const ControlArgs&) -> MControl* { return new RowOwner(); });

}  // namespace

TEST(EditWindow, ListEditorFollowsItsSettingsAndCommitsOnEnter) {
  struct Case {
    const char* name;
    std::function<void(CEditWindow&)> setup;
    const char* typed;
    const char* text;
  };
  const Case cases[] = {
      {"ten characters by default", [](CEditWindow&) {}, "abcdefghijkl", "abcdefghij"},
      {"a longer limit", [](CEditWindow& e) { e.SetLimitText(20); }, "abcdefghijkl", "abcdefghijkl"},
      {"number-only", [](CEditWindow& e) { e.SetNumberOnly(true); }, "1a2b", "12"},
      {"read-only", [](CEditWindow& e) { e.SetReadOnly(true); }, "abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDialog dlg;
    HWND hwnd = toolkit_test::CreateShown(dlg, 300, 200);
    ASSERT_TRUE(kRowOwnerRegistered);
    auto* row = static_cast<RowOwner*>(dlg.CreateControl("EditTestRowOwner", 9, CRect(10, 10, 200, 40), "", 1, 1));
    ASSERT_NE(row, nullptr);
    c.setup(row->editor);
    dlg.GetPaintManager().SetFocusControl(row);
    ASSERT_TRUE(row->editor.IsShown());
    Headless::TypeText(hwnd, c.typed);
    Headless::Pump();
    // The owner's title follows every change before anything is committed.
    EXPECT_EQ(row->GetTitle(), c.text);
    EXPECT_EQ(dlg.Count(9, NOTIFY_TEXTCHANGE), static_cast<int>(std::string(c.text).size()));
    Headless::KeyDown(hwnd, VK_RETURN);
    Headless::Pump();
    EXPECT_FALSE(row->editor.IsShown());
    EXPECT_EQ(row->committed, c.text);
    EXPECT_EQ(dlg.GetPaintManager().GetFocusControl(), nullptr);
  }
}

TEST(RichEdit, UndoAndRedoWalkTheTypedChanges) {
  RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 300, 200);
  auto* rich = static_cast<MRichEdit*>(dlg.CreateControl("MRichEdit", 8, CRect(10, 10, 210, 110), "", 1, 1));
  ASSERT_NE(rich, nullptr);
  rich->SetTitle("start");  // the program's text is not a change to undo
  Headless::MouseMove(hwnd, 100, 60);
  Headless::Click(hwnd, 100, 60);
  Headless::Pump();
  EXPECT_EQ(dlg.Count(8, NOTIFY_EDITBEGIN), 1);
  EXPECT_EQ(dlg.Count(8, NOTIFY_LBUTTONDOWN), 1);
  Headless::TypeText(hwnd, "ab");
  Headless::Pump();
  EXPECT_EQ(rich->GetTitle(), "startab");
  EXPECT_EQ(dlg.Count(8, NOTIFY_TEXTCHANGE), 2);

  EXPECT_EQ(rich->Undo(), 1);
  EXPECT_EQ(rich->GetTitle(), "starta");
  EXPECT_EQ(rich->Undo(), 1);
  EXPECT_EQ(rich->GetTitle(), "start");
  EXPECT_EQ(rich->Undo(), 0);
  EXPECT_EQ(rich->GetTitle(), "start");
  EXPECT_EQ(rich->Redo(), 1);
  EXPECT_EQ(rich->GetTitle(), "starta");
  // Typing after an undo drops what could be redone; the typing continues from the undone text.
  Headless::TypeText(hwnd, "x");
  Headless::Pump();
  EXPECT_EQ(rich->GetTitle(), "startax");
  EXPECT_FALSE(rich->CanRedo());
  rich->Clear();
  EXPECT_EQ(rich->GetTitle(), "");
  EXPECT_EQ(rich->Undo(), 1);
  EXPECT_EQ(rich->GetTitle(), "startax");
}

TEST(RichEdit, FramedVariantLightsUpUnderThePointerAndWhileTyping) {
  RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 300, 200);
  auto* framed = static_cast<MEditEx*>(dlg.CreateControl("MEditEx", 8, CRect(10, 10, 210, 40), "", 1, 1));
  dlg.CreateControl("MButton", 9, CRect(10, 100, 100, 130), "Other", 1, 1);
  ASSERT_NE(framed, nullptr);
  EXPECT_EQ(framed->GetLook(), 0);
  Headless::MouseMove(hwnd, 100, 25);
  Headless::Pump();
  EXPECT_EQ(framed->GetLook(), 1);
  Headless::Click(hwnd, 100, 25);
  Headless::Pump();
  EXPECT_EQ(framed->GetLook(), 2);
  Headless::MouseMove(hwnd, 50, 115);
  Headless::Click(hwnd, 50, 115);
  Headless::Pump();
  EXPECT_EQ(framed->GetLook(), 0);
}

TEST(EditFactory, ClassesAreKnownWhereTheyMayBeCreatedAndAnswerTheirClassName) {
  struct Case {
    const char* cls;
    bool window, panel;
    const char* className;
  };
  const Case cases[] = {
      {"MEdit", true, true, "FSControl"},          {"MSpinButton", true, true, "FSControl"},
      {"MRichEdit", true, true, "FSControl"},      {"MEditEx", true, true, "FSControl"},
      {"CSpinButton", true, true, "FSControl"},    {"CLogonEdit", true, false, "FSControl"},
      {"CColorButton", true, true, "ColorButton"}, {"MPalette", true, true, "FSControl"},
      {"CirclePalette", true, true, "FSControl"},  {"CColorSelect", true, true, "FSControl"},
      {"CColorPalette", true, true, "FSControl"},
  };
  RecordingDialog dlg;
  toolkit_test::CreateShown(dlg, 500, 300);
  UINT id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    EXPECT_EQ(ControlFactory::IsKnown(c.cls, FACTORY_WINDOW), c.window);
    EXPECT_EQ(ControlFactory::IsKnown(c.cls, FACTORY_PANEL), c.panel);
    MControl* made = dlg.CreateControl(c.cls, id++, CRect(10, 10, 300, 200), "", 1, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassNameW(), c.className);
  }
}
