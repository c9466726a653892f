// Manager: the toolkit's process-wide settings (resource folder, default font, device name),
// its window backend, compiled-in resources and the list of its windows.
#pragma once

#include <vector>

#include "lumoui/Messages.h"
#include "lumoui/Types.h"

namespace LumoUI {

class MWindow;

// Which window system the toolkit draws on.
enum class BackendKind {
  Gtk,       // real top-level windows through GTK 3
  Headless,  // off-screen surfaces and synthetic input (tests, benchmarks)
};

class Manager {
 public:
  // The program's module handle; kept for callers, not read by the toolkit.
  static void SetInstance(void* instance);
  static void* GetInstance();
  // Always "theme1/".
  static CString GetTheme();
  // The folder that holds "skins/" (the program passes its module folder). Ends in '/'.
  static void SetResourcePath(const CString& moduleFolder);
  static CString GetResourcePath();
  // <resource path>skins/<theme>; ends in '/'.
  static CString GetSkinFolder();
  // A skin image name made into a path: backslashes and doubled slashes become single '/'.
  static CString SkinPath(const CString& name);

  static void SetDeviceName(const CString& name);
  static CString GetDeviceName();
  static void SetFont(const CString& name, int size);
  static void SetFontName(const CString& name);
  static CString GetFontName();
  static int GetFontWidth();
  static Color GetSelectColor();

  // Chooses the backend before the first window is created. Returns false when GTK cannot open a
  // display (the backend is then Headless).
  static bool SetBackend(BackendKind kind);
  static BackendKind GetBackend();
  // Starts the toolkit: the backend (GTK when a display opens, else headless unless SetBackend
  // chose), the compiled-in font. Safe to call more than once. Returns false only on a failure
  // that leaves no backend at all.
  static bool InitGdiplus();
  static void UnInitGdiplus();
  // Runs the window thread's loop until PostQuitMessage; returns the exit code.
  static int MessageLoop();
  // Ends MessageLoop (and every modal loop, which re-posts it) with `code`. Any thread.
  static void PostQuitMessage(int code);
  // Loops running on the window thread now: MessageLoop's and each modal window's, nested ones included.
  static int GetLoopDepth();
  // Forgets a PostQuitMessage once the loops it ended have returned, so that modal windows run again.
  static void ClearQuitMessage();
  // 1 for a key message while Alt and F4 are both held (dropped), else 0.
  static int PreTranslateMessage(MSG* msg);
  // Process-wide list of toolkit windows (called by MWindow when it is created and destroyed).
  static void AddWnd(MWindow* window);
  static void DeleteWnd(MWindow* window);
  // The first live window of `className` whose title is `title` (null matches any); null if none.
  static HWND FindWindowW(const char* className, const char* title);
  // Every live window of `className` (null: any) and `title` (null: any), oldest first.
  static std::vector<HWND> FindWindows(const char* className, const char* title);

  // Key state as the last input event left it: bit 0x8000 set while the key is down (VK_SHIFT,
  // VK_CONTROL, VK_MENU, VK_LBUTTON, VK_RBUTTON).
  static short GetKeyState(int vk);

  // Resources: bytes under (id, type). Application resources are registered by the program;
  // the library's own (PNG 101, 102 and "ttf" 106) are built in. Null when missing.
  static void RegisterResource(UINT id, const CString& type, std::vector<BYTE> bytes);
  static const std::vector<BYTE>* FindResource(UINT id, const CString& type, int fromApplication);
};

// Ids of the library's compiled-in resources.
constexpr UINT IDB_SCROLL_HORZ = 101;
constexpr UINT IDB_SCROLL_VERT = 102;
constexpr UINT IDR_FONT_OPENSANS = 106;

}  // namespace LumoUI
