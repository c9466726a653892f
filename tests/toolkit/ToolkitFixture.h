// Shared set-up of the toolkit tests: headless backend, a skin written into a temporary folder,
// and small helpers to read pixels.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <string>

#include "DemoSkin.h"

namespace toolkit_test {

// Points the toolkit at a fresh skin folder once per process; returns the folder (ends in '/').
inline const std::string& SkinRoot() {
  static std::string root = [] {
    LumoUI::Manager::SetBackend(LumoUI::BackendKind::Headless);
    std::string r = LumoDemo::MakeTempFolder("lumoui-test");
    LumoDemo::WriteDemoSkin(r);
    LumoUI::Manager::SetResourcePath(r);
    LumoUI::Manager::InitGdiplus();
    return r;
  }();
  return root;
}

// ARGB of one pixel of an ARGB32 surface (premultiplied, as stored).
inline uint32_t Pixel(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
}

inline int Alpha(uint32_t argb) { return static_cast<int>(argb >> 24); }

// A dialog that records notifications.
class RecordingDialog : public LumoUI::MDialog {
 public:
  struct Note {
    LumoUI::UINT id;
    LumoUI::UINT code;
    LumoUI::WPARAM wParam;
    LumoUI::LPARAM lParam;
  };
  std::vector<Note> notes;
  LumoUI::LRESULT OnMessage(LumoUI::UINT id, LumoUI::UINT code, LumoUI::WPARAM w, LumoUI::LPARAM l) override {
    notes.push_back({id, code, w, l});
    return 0;
  }
  int Count(LumoUI::UINT id, LumoUI::UINT code) const {
    int n = 0;
    for (const Note& x : notes) n += x.id == id && x.code == code;
    return n;
  }
};

// Creates a visible headless dialog of the given size at (100, 100).
inline LumoUI::HWND CreateShown(LumoUI::MDialog& dlg, int w, int h, const char* title = "test") {
  SkinRoot();
  LumoUI::HWND hwnd = dlg.Create(nullptr, title, 0x96000000, 0, LumoUI::CRect(100, 100, 100 + w, 100 + h));
  LumoUI::Headless::Pump();
  return hwnd;
}

}  // namespace toolkit_test
