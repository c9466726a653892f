// An edit under a real X server: text typed with XTest goes through the GTK entry laid over the
// control (accented letters included) and is read back into the control when the focus leaves.
#include <cairo.h>
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>

#include "DemoDialog.h"
#include "DemoEdits.h"
#include "DemoSkin.h"
#include "TestPaths.h"

// Xlib last: its macros (None, Bool, True, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace LumoUI;

namespace {

int Count(const LumoDemo::DemoDialog& dlg, UINT id, UINT code) {
  int n = 0;
  for (const auto& note : dlg.notifications) n += note.id == id && note.code == code;
  return n;
}

// Types keysyms with XTest. A keysym the keyboard map lacks (accented letters on a plain US map)
// is put on a spare keycode first, as a keyboard layout with that key would have it.
class Typist {
 public:
  explicit Typist(Display* x) : m_x(x) {
    XDisplayKeycodes(x, &m_min, &m_max);
    int per = 0;
    KeySym* map = XGetKeyboardMapping(x, m_min, m_max - m_min + 1, &per);
    for (int k = m_max; k >= m_min && map; --k) {
      bool empty = true;
      for (int i = 0; i < per; ++i) empty &= map[(k - m_min) * per + i] == NoSymbol;
      if (empty) m_spare.push_back(k);
    }
    if (map) XFree(map);
  }
  // False when the keysym has no key and no spare keycode is left.
  bool Type(KeySym sym) {
    KeyCode code = XKeysymToKeycode(m_x, sym);
    if (code == 0 || XkbKeycodeToKeysymCompat(code) != sym) {
      if (m_spare.empty()) return false;
      code = static_cast<KeyCode>(m_spare.back());
      m_spare.pop_back();
      KeySym both[2] = {sym, sym};
      XChangeKeyboardMapping(m_x, code, 2, both, 1);
      XSync(m_x, False);
      Headless::PumpFor(100);  // GTK reads the new map when the server announces it
    }
    XTestFakeKeyEvent(m_x, code, True, 0);
    XTestFakeKeyEvent(m_x, code, False, 0);
    XFlush(m_x);
    Headless::PumpFor(30);
    return true;
  }

 private:
  KeySym XkbKeycodeToKeysymCompat(KeyCode code) {
    int per = 0;
    KeySym* s = XGetKeyboardMapping(m_x, code, 1, &per);
    KeySym first = s && per > 0 ? s[0] : NoSymbol;
    if (s) XFree(s);
    return first;
  }
  Display* m_x;
  int m_min = 0, m_max = 0;
  std::vector<int> m_spare;
};

void ClickScreen(Display* x, int sx, int sy) {
  XTestFakeMotionEvent(x, -1, sx, sy, 0);
  XFlush(x);
  Headless::PumpFor(50);
  XTestFakeButtonEvent(x, 1, True, 0);
  XTestFakeButtonEvent(x, 1, False, 0);
  XFlush(x);
  Headless::PumpFor(100);
}

}  // namespace

TEST(EditDisplay, TypedAccentedTextGoesThroughTheGtkEntryAndIsReadBackOnFocusLoss) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
  ASSERT_TRUE(Manager::SetBackend(BackendKind::Gtk)) << "GTK cannot open " << display;
  std::string root = LumoDemo::MakeTempFolder("lumoui-edit-display");
  ASSERT_TRUE(LumoDemo::WriteDemoSkin(root));
  Manager::SetResourcePath(root);
  Manager::InitGdiplus();

  LumoDemo::DemoDialog dlg(0, true);
  HWND hwnd = dlg.Create(nullptr, "LumoUI edit display test", 0x96000000, 0,
                         CRect(0, 0, LumoDemo::kGalleryWidth, LumoDemo::kGalleryHeight));
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(Headless::PumpUntil([&] { return Headless::PaintCount(hwnd) > 0; }, 5000)) << "never painted";
  const UINT editId = LumoDemo::kIdEditsFirst + LumoDemo::kEditsPlain;
  auto* edit = static_cast<MEdit*>(dlg.GetControl(editId));
  auto* other = dlg.GetControl(LumoDemo::kIdEditsFirst + LumoDemo::kEditsNumber);
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(other, nullptr);

  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  int event, error, major, minor;
  ASSERT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor)) << "no XTest";
  CRect wr;
  dlg.GetWindowRect(&wr);

  CPoint in = edit->GetRect().CenterPoint();
  ClickScreen(x, wr.left + in.x, wr.top + in.y);
  ASSERT_TRUE(Headless::PumpUntil([&] { return edit->IsEditing(); }, 3000)) << "the edit did not open";
  EXPECT_EQ(Count(dlg, editId, NOTIFY_EDITBEGIN), 1);

  Typist typist(x);
  for (KeySym sym : {XK_a, XK_ccedilla, XK_atilde, XK_o}) ASSERT_TRUE(typist.Type(sym)) << "no key for " << sym;
  const std::string expected = "a\xC3\xA7\xC3\xA3o";  // "ação"
  EXPECT_TRUE(Headless::PumpUntil([&] { return edit->GetEditText() == expected; }, 3000))
      << "the entry holds \"" << edit->GetEditText() << "\"";
  EXPECT_EQ(Count(dlg, editId, NOTIFY_TEXTCHANGE), 4);

  // The entry on screen while it is open.
  Headless::PumpFor(200);
  XSync(x, False);
  CRect area(LumoDemo::kRegionEdits);
  XImage* shot = XGetImage(x, DefaultRootWindow(x), wr.left + area.left, wr.top + area.top, area.Width(), area.Height(),
                           AllPlanes, ZPixmap);
  ASSERT_NE(shot, nullptr);
  cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.Width(), area.Height());
  cairo_surface_flush(png);
  unsigned char* data = cairo_image_surface_get_data(png);
  int stride = cairo_image_surface_get_stride(png);
  for (int yy = 0; yy < area.Height(); ++yy) {
    for (int xx = 0; xx < area.Width(); ++xx) {
      reinterpret_cast<uint32_t*>(data + static_cast<size_t>(yy) * stride)[xx] =
          static_cast<uint32_t>(XGetPixel(shot, xx, yy)) & 0xFFFFFF;
    }
  }
  cairo_surface_mark_dirty(png);
  g_mkdir_with_parents(KELTRANE_SCREENSHOT_DIR, 0755);
  cairo_surface_write_to_png(png, (std::string(KELTRANE_SCREENSHOT_DIR) + "/edit_display.png").c_str());
  cairo_surface_destroy(png);
  XDestroyImage(shot);

  // A press on another control ends the edit; the control keeps what was typed.
  CPoint away = other->GetRect().CenterPoint();
  ClickScreen(x, wr.left + away.x, wr.top + away.y);
  EXPECT_TRUE(Headless::PumpUntil([&] { return !edit->IsEditing(); }, 3000)) << "the edit did not close";
  EXPECT_GE(Count(dlg, editId, NOTIFY_EDITEND), 1);
  EXPECT_EQ(edit->GetTitle(), expected);
  EXPECT_EQ(edit->GetEditText(), expected);

  // Enter ends a single-line edit too.
  auto* number = static_cast<MEdit*>(other);
  ASSERT_TRUE(number->IsEditing());
  for (KeySym sym : {XK_BackSpace, XK_9, XK_x, XK_Return}) ASSERT_TRUE(typist.Type(sym));
  EXPECT_TRUE(Headless::PumpUntil([&] { return !number->IsEditing(); }, 3000)) << "Enter did not end the edit";
  EXPECT_EQ(number->GetTitle(), "259") << "number-only accepted a letter or lost a digit";

  // The program's worker sets the text of an open edit: the entry shows it (the GTK call is made
  // on the window thread), and closing the window with the entry open is clean.
  ClickScreen(x, wr.left + in.x, wr.top + in.y);
  ASSERT_TRUE(Headless::PumpUntil([&] { return edit->IsEditing(); }, 3000));
  std::atomic<bool> set{false};
  std::thread worker([&] {
    edit->SetTitle("from the worker");
    set = true;
  });
  EXPECT_TRUE(Headless::PumpUntil([&] { return set.load(); }, 3000));
  worker.join();
  EXPECT_EQ(edit->GetEditText(), "from the worker");

  XCloseDisplay(x);
  dlg.DestroyWindow();
  Headless::PumpFor(50);
}
