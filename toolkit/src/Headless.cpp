// Synthetic input, pumping and snapshots (tests and benchmarks).
#include "lumoui/Headless.h"

#include <glib.h>

#include <algorithm>
#include <atomic>

#include "ControlLifetime.h"
#include "WindowHandle.h"

namespace LumoUI::Headless {

namespace {

UINT KeyState(UINT modifiers) {
  UINT s = GetInputKeyState() & (KS_LBUTTON | KS_RBUTTON);
  if (modifiers & kShift) s |= KS_SHIFT;
  if (modifiers & kControl) s |= KS_CONTROL;
  if (modifiers & kAlt) s |= KS_ALT;
  return s;
}

}  // namespace

int Pump() {
  int n = 0;
  while (n < 100000 && g_main_context_iteration(nullptr, FALSE)) ++n;
  return n;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  gint64 end = g_get_monotonic_time() + static_cast<gint64>(timeoutMs) * 1000;
  while (true) {
    Pump();
    if (done()) return true;
    if (g_get_monotonic_time() >= end) return false;
    g_usleep(1000);
  }
}

void PumpFor(int ms) {
  gint64 end = g_get_monotonic_time() + static_cast<gint64>(ms) * 1000;
  while (g_get_monotonic_time() < end) {
    Pump();
    g_usleep(1000);
  }
  Pump();
}

void MouseMove(HWND hwnd, int x, int y, UINT modifiers) {
  if (auto h = WindowHandle::Lookup(hwnd))
    h->InputMouse(WindowHandle::MouseEvent::Move, 0, {x, y}, KeyState(modifiers), 0);
}

void MouseDown(HWND hwnd, int button, int x, int y, UINT modifiers, uint32_t timeMs) {
  if (auto h = WindowHandle::Lookup(hwnd)) {
    h->InputMouse(WindowHandle::MouseEvent::Press, button, {x, y}, KeyState(modifiers), timeMs);
  }
}

void MouseUp(HWND hwnd, int button, int x, int y, UINT modifiers, uint32_t timeMs) {
  if (auto h = WindowHandle::Lookup(hwnd)) {
    h->InputMouse(WindowHandle::MouseEvent::Release, button, {x, y}, KeyState(modifiers), timeMs);
  }
}

void Click(HWND hwnd, int x, int y, uint32_t timeMs) {
  MouseMove(hwnd, x, y);
  MouseDown(hwnd, kLeft, x, y, 0, timeMs);
  MouseUp(hwnd, kLeft, x, y, 0, timeMs);
}

void Wheel(HWND hwnd, int delta, int x, int y) {
  if (auto h = WindowHandle::Lookup(hwnd)) h->InputWheel(delta, {x, y}, KeyState(0));
}

void MouseLeave(HWND hwnd) {
  if (auto h = WindowHandle::Lookup(hwnd)) h->InputMouse(WindowHandle::MouseEvent::Leave, 0, {-1, -1}, KeyState(0), 0);
}

void KeyDown(HWND hwnd, UINT vk, UINT modifiers) {
  if (auto h = WindowHandle::Lookup(hwnd)) {
    uint32_t ch = (vk >= 'A' && vk <= 'Z') ? (modifiers & kShift ? vk : vk + 32) : (vk == ' ' ? ' ' : 0);
    h->InputKey(true, vk, ch, KeyState(modifiers));
  }
}

void KeyUp(HWND hwnd, UINT vk, UINT modifiers) {
  if (auto h = WindowHandle::Lookup(hwnd)) h->InputKey(false, vk, 0, KeyState(modifiers));
}

void TypeText(HWND hwnd, const char* utf8) {
  auto h = WindowHandle::Lookup(hwnd);
  if (!h || !utf8 || !g_utf8_validate(utf8, -1, nullptr)) return;
  for (const char* p = utf8; *p; p = g_utf8_next_char(p)) h->InputKey(true, 0, g_utf8_get_char(p), 0);
}

void SystemClose(HWND hwnd) {
  if (auto h = WindowHandle::Lookup(hwnd)) h->InputSystemClose();
}

bool DropUriList(HWND hwnd, const CString& uriList, int x, int y) {
  auto h = WindowHandle::Lookup(hwnd);
  return h && h->InputDropUris(uriList, {x, y});
}

void Activate(HWND hwnd, bool active) {
  if (auto h = WindowHandle::Lookup(hwnd)) h->InputActivate(active);
}

cairo_surface_t* Snapshot(HWND hwnd) {
  auto h = WindowHandle::Lookup(hwnd);
  if (!h) return nullptr;
  if (h->OnWindowThread()) h->PaintNow(CRect());
  return h->screen;
}

CRect LastPaintRect(HWND hwnd) {
  auto h = WindowHandle::Lookup(hwnd);
  return h ? h->lastPaintRect : CRect();
}

int PaintCount(HWND hwnd) {
  auto h = WindowHandle::Lookup(hwnd);
  return h ? h->paintCount : 0;
}

bool IsMoveDragActive(HWND hwnd) {
  auto h = WindowHandle::Lookup(hwnd);
  return h && h->moveDrag;
}

CString TooltipText(HWND hwnd) {
  auto h = WindowHandle::Lookup(hwnd);
  return h ? h->tooltipText : CString();
}

namespace {
std::atomic<int> g_scaleFactor{1};
}

std::size_t ControlsAwaitingDeletion() { return LumoUI::ControlsAwaitingDeletion(); }

void SetScaleFactorForTesting(int scale) { g_scaleFactor = std::max(1, scale); }
int ScaleFactorForTesting() { return g_scaleFactor.load(); }

}  // namespace LumoUI::Headless
