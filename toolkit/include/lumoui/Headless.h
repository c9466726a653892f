// Synthetic input, message pumping and snapshots for tests and benchmarks. The input functions
// feed the same path as the window system's events, so they work with either backend.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <functional>

#include "lumoui/Types.h"

namespace LumoUI::Headless {

// Mouse buttons as the window system numbers them.
constexpr int kLeft = 1;
constexpr int kRight = 3;
// Modifier bits for the key functions.
constexpr UINT kShift = 1;
constexpr UINT kControl = 2;
constexpr UINT kAlt = 4;

// Runs everything pending on the window thread's main context (posted messages, due timers,
// paints) without blocking. Returns the number of iterations that did something.
int Pump();
// Runs the main context until `done` holds or `timeoutMs` passed; returns whether it holds.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
// Runs the main context for `ms` milliseconds.
void PumpFor(int ms);

// Input in client coordinates. `timeMs` 0 takes the current time; double clicks are recognised
// from the times and places of two presses, as from a real pointer.
void MouseMove(HWND hwnd, int x, int y, UINT modifiers = 0);
void MouseDown(HWND hwnd, int button, int x, int y, UINT modifiers = 0, uint32_t timeMs = 0);
void MouseUp(HWND hwnd, int button, int x, int y, UINT modifiers = 0, uint32_t timeMs = 0);
// Press and release at one point.
void Click(HWND hwnd, int x, int y, uint32_t timeMs = 0);
void Wheel(HWND hwnd, int delta, int x, int y);
void MouseLeave(HWND hwnd);
void KeyDown(HWND hwnd, UINT vk, UINT modifiers = 0);
void KeyUp(HWND hwnd, UINT vk, UINT modifiers = 0);
// Types UTF-8 text: one character message per character, as a keyboard with those keys would.
void TypeText(HWND hwnd, const char* utf8);
// Asks the window to close as the window system's close button does.
void SystemClose(HWND hwnd);
// Drops a text/uri-list on the window at a client point, as a file manager's drag does. Returns
// whether local files in it reached the window.
bool DropUriList(HWND hwnd, const CString& uriList, int x, int y);
// The window gains or loses the activation (the keyboard focus), as when another window is picked.
void Activate(HWND hwnd, bool active);

// Paints what is invalid now and returns the window's picture (client size, ARGB32, owned by
// the window; valid until the next paint). Null for a dead handle.
cairo_surface_t* Snapshot(HWND hwnd);
// The rectangle the last paint covered.
CRect LastPaintRect(HWND hwnd);
// Number of paints the window has done.
int PaintCount(HWND hwnd);
// True while a pointer-driven window move started by a press on an empty area is running.
bool IsMoveDragActive(HWND hwnd);
// The text of the tooltip on screen, empty when none.
CString TooltipText(HWND hwnd);
// Controls taken out of their window during a message that is still running on this thread; they are deleted
// when the outermost message returns.
std::size_t ControlsAwaitingDeletion();
// The scale factor headless windows report (as a high-density screen would); 1 by default.
void SetScaleFactorForTesting(int scale);
int ScaleFactorForTesting();

}  // namespace LumoUI::Headless
