// PressKeys: the keys that press a focused button, and the clock of timed controls.
#pragma once

#include <glib.h>

#include "lumoui/Messages.h"

namespace LumoUI {

// Enter or Space without modifiers.
inline bool IsPressKey(UINT vk, UINT modifiers) { return modifiers == 0 && (vk == VK_RETURN || vk == VK_SPACE); }

// Milliseconds of the monotonic clock.
inline long long MonotonicMs() { return g_get_monotonic_time() / 1000; }

}  // namespace LumoUI
