// Shared set-up of the window tests: the headless toolkit on the shipped skin, the shipped language files, and a
// way to act inside a modal loop.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <functional>
#include <string>

#include "TestPaths.h"
#include "app/AppState.h"
#include "platform/Paths.h"

namespace ui_test {

// Points the program and the toolkit at the shipped data folder once per process.
inline void UseShippedData() {
  static bool done = [] {
    const std::string data = std::string(KELTRANE_DATA_DIR) + "/";
    keltrane::platform::SetModuleFolderForTesting(data);
    LumoUI::Manager::SetBackend(LumoUI::BackendKind::Headless);
    LumoUI::Manager::SetResourcePath(data);
    LumoUI::Manager::InitGdiplus();
    return true;
  }();
  (void)done;
}

// Runs `f` on the window thread after `ms` milliseconds (inside a modal loop, say).
inline void After(int ms, std::function<void()> f) {
  auto* copy = new std::function<void()>(std::move(f));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, ms,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      copy, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

// Clicks the centre of control `id` of the open window titled `title`.
inline bool ClickControl(const char* title, LumoUI::UINT id) {
  LumoUI::HWND hwnd = LumoUI::Manager::FindWindowW("LumoClient", title);
  auto* window = hwnd ? dynamic_cast<LumoUI::MDialog*>(LumoUI::GetWindowObject(hwnd)) : nullptr;
  LumoUI::MControl* control = window ? window->GetControl(id) : nullptr;
  if (!control) return false;
  LumoUI::CPoint p = control->GetRect().CenterPoint();
  LumoUI::Headless::MouseMove(hwnd, p.x, p.y);
  LumoUI::Headless::Click(hwnd, p.x, p.y);
  return true;
}

}  // namespace ui_test
