// Manager: process-wide toolkit settings, backend start-up, resources and the window list.
#include "lumoui/Manager.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "FontRegistry.h"
#include "Resources.h"
#include "WindowHandle.h"

namespace LumoUI {

namespace {

// Settings; guarded by g_lock (the program may read the device name from any thread).
std::mutex g_lock;
void* g_instance = nullptr;
CString g_resourcePath;
CString g_fontName = "SourceHanSansCN-Regular";
int g_fontWidth = 14;
CString g_deviceName = "Keltrane";
Color g_selectColor{0xFFFF0000};
bool g_backendChosen = false;
BackendKind g_backend = BackendKind::Headless;
bool g_started = false;
std::vector<MWindow*> g_windows;
std::map<std::pair<UINT, CString>, std::vector<BYTE>> g_resources;

CString ExecutableFolder() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "./";
  buf[n] = 0;
  CString p(buf);
  size_t slash = p.rfind('/');
  return slash == CString::npos ? CString("./") : p.substr(0, slash + 1);
}

bool StartGtk() {
  static int ok = -1;
  if (ok < 0) {
    // Everything is drawn with cairo in memory: GDK's GL probing would only load a GL driver
    // (tens of megabytes resident) for nothing.
    g_setenv("GDK_GL", "disable", FALSE);
    ok = gtk_init_check(nullptr, nullptr) ? 1 : 0;
  }
  return ok == 1;
}

}  // namespace

void Manager::SetInstance(void* instance) {
  std::lock_guard<std::mutex> l(g_lock);
  g_instance = instance;
}

void* Manager::GetInstance() {
  std::lock_guard<std::mutex> l(g_lock);
  return g_instance;
}

CString Manager::GetTheme() { return "theme1/"; }

void Manager::SetResourcePath(const CString& moduleFolder) {
  std::lock_guard<std::mutex> l(g_lock);
  g_resourcePath = moduleFolder;
  if (!g_resourcePath.empty() && g_resourcePath.back() != '/') g_resourcePath += '/';
}

CString Manager::GetResourcePath() {
  std::lock_guard<std::mutex> l(g_lock);
  if (g_resourcePath.empty()) g_resourcePath = ExecutableFolder();
  return g_resourcePath;
}

CString Manager::GetSkinFolder() { return GetResourcePath() + "skins/" + GetTheme(); }

CString Manager::SkinPath(const CString& name) {
  CString out = GetSkinFolder();
  for (char c : name) {
    char ch = c == '\\' ? '/' : c;
    if (ch == '/' && !out.empty() && out.back() == '/') continue;
    out += ch;
  }
  return out;
}

void Manager::SetDeviceName(const CString& name) {
  std::lock_guard<std::mutex> l(g_lock);
  g_deviceName = name;
}

CString Manager::GetDeviceName() {
  std::lock_guard<std::mutex> l(g_lock);
  return g_deviceName;
}

void Manager::SetFont(const CString& name, int size) {
  std::lock_guard<std::mutex> l(g_lock);
  g_fontName = name;
  g_fontWidth = size;
}

void Manager::SetFontName(const CString& name) {
  std::lock_guard<std::mutex> l(g_lock);
  g_fontName = name;
}

CString Manager::GetFontName() {
  std::lock_guard<std::mutex> l(g_lock);
  return g_fontName;
}

int Manager::GetFontWidth() {
  std::lock_guard<std::mutex> l(g_lock);
  return g_fontWidth;
}

Color Manager::GetSelectColor() { return g_selectColor; }

bool Manager::SetBackend(BackendKind kind) {
  std::lock_guard<std::mutex> l(g_lock);
  g_backendChosen = true;
  if (kind == BackendKind::Gtk && !StartGtk()) {
    g_backend = BackendKind::Headless;
    return false;
  }
  g_backend = kind;
  return true;
}

BackendKind Manager::GetBackend() {
  std::lock_guard<std::mutex> l(g_lock);
  return g_backend;
}

bool Manager::InitGdiplus() {
  {
    std::lock_guard<std::mutex> l(g_lock);
    if (g_started) return true;
    g_started = true;
    if (!g_backendChosen) {
      g_backendChosen = true;
      const char* env = g_getenv("LUMOUI_BACKEND");
      bool headless = env && g_strcmp0(env, "headless") == 0;
      g_backend = !headless && StartGtk() ? BackendKind::Gtk : BackendKind::Headless;
    }
  }
  FontRegistry::Instance().EnsureBuiltinFont();
  return true;
}

void Manager::UnInitGdiplus() {}

int Manager::MessageLoop() {
  InitGdiplus();
  GMainLoop* loop = g_main_loop_new(g_main_context_default(), FALSE);
  PushLoop(loop);
  int code = 0;
  if (!QuitRequested(&code)) g_main_loop_run(loop);
  PopLoop(loop);
  g_main_loop_unref(loop);
  QuitRequested(&code);
  ClearQuit();
  return code;
}

void Manager::PostQuitMessage(int code) { RequestQuit(code); }

int Manager::GetLoopDepth() { return LoopDepth(); }

void Manager::ClearQuitMessage() { ClearQuit(); }

int Manager::PreTranslateMessage(MSG* msg) {
  if (!msg) return 0;
  bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  if (key && msg->wParam == VK_F4 && (GetInputKeyState() & KS_ALT)) return 1;
  return 0;
}

void Manager::AddWnd(MWindow* window) {
  std::lock_guard<std::mutex> l(g_lock);
  if (std::find(g_windows.begin(), g_windows.end(), window) == g_windows.end()) g_windows.push_back(window);
}

void Manager::DeleteWnd(MWindow* window) {
  std::lock_guard<std::mutex> l(g_lock);
  g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), window), g_windows.end());
}

HWND Manager::FindWindowW(const char* className, const char* title) {
  auto all = WindowHandle::Find(className, title);
  return all.empty() ? nullptr : all.front();
}

std::vector<HWND> Manager::FindWindows(const char* className, const char* title) {
  return WindowHandle::Find(className, title);
}

short Manager::GetKeyState(int vk) {
  UINT s = GetInputKeyState();
  bool down = false;
  switch (vk) {
    case VK_SHIFT:
      down = s & KS_SHIFT;
      break;
    case VK_CONTROL:
      down = s & KS_CONTROL;
      break;
    case VK_MENU:
      down = s & KS_ALT;
      break;
    case VK_LBUTTON:
      down = s & KS_LBUTTON;
      break;
    case VK_RBUTTON:
      down = s & KS_RBUTTON;
      break;
    default:
      break;
  }
  return down ? static_cast<short>(0x8000) : 0;
}

void Manager::RegisterResource(UINT id, const CString& type, std::vector<BYTE> bytes) {
  std::lock_guard<std::mutex> l(g_lock);
  g_resources[{id, type}] = std::move(bytes);
}

const std::vector<BYTE>* Manager::FindResource(UINT id, const CString& type, int fromApplication) {
  if (!fromApplication) {
    if (g_ascii_strcasecmp(type.c_str(), "PNG") == 0) return BuiltinPng(id);
    return nullptr;
  }
  std::lock_guard<std::mutex> l(g_lock);
  auto it = g_resources.find({id, type});
  return it == g_resources.end() ? nullptr : &it->second;
}

}  // namespace LumoUI
