// Notification codes with which controls report to their parent object (OnBaseMessage code).
#pragma once

#include "lumoui/Types.h"

namespace LumoUI {

constexpr UINT NOTIFY_LBUTTONDOWN = 1;
constexpr UINT NOTIFY_CLICK = 2;
constexpr UINT NOTIFY_DBLCLK = 3;
constexpr UINT NOTIFY_RBUTTONUP = 5;
constexpr UINT NOTIFY_CHECKKEY = 7;
constexpr UINT NOTIFY_SCROLL = 8;
constexpr UINT NOTIFY_ITEMDOWN = 9;
constexpr UINT NOTIFY_KEYDOWN = 14;
constexpr UINT NOTIFY_FRAMESELECT = 24;
constexpr UINT NOTIFY_TEXTCHANGE = 26;
constexpr UINT NOTIFY_COLOR = 27;
constexpr UINT NOTIFY_SPIN = 28;
constexpr UINT NOTIFY_EDITEND = 29;
constexpr UINT NOTIFY_EDITBEGIN = 30;
constexpr UINT NOTIFY_EDITBUTTON = 31;

}  // namespace LumoUI
