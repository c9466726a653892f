// WindowHandle: the toolkit's record of one window, its process-wide registry and the
// thread-safe message queue that delivers posted and cross-thread sent messages.
#pragma once

#include <cairo.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "NativeWindow.h"
#include "lumoui/MWindow.h"

typedef struct _GMainLoop GMainLoop;

namespace LumoUI {

// Modifier and button state bits kept from the last input event.
constexpr UINT KS_SHIFT = 1;
constexpr UINT KS_CONTROL = 2;
constexpr UINT KS_ALT = 4;
constexpr UINT KS_LBUTTON = 8;
constexpr UINT KS_RBUTTON = 16;
void SetInputKeyState(UINT state);
UINT GetInputKeyState();

class WindowHandle {
 public:
  WindowHandle() = default;
  ~WindowHandle();

  // Creates and registers a window. Window thread.
  static std::shared_ptr<WindowHandle> Create(MWindow* object, HWND owner, const CString& className,
                                              const CString& title, DWORD style, DWORD exStyle, CRect rect,
                                              WindowKind kind = WINDOW_KIND_NORMAL);
  // The live record of a handle, or null. Any thread.
  static std::shared_ptr<WindowHandle> Lookup(HWND hwnd);
  // Live handles of a class and title (null: any), oldest first. Any thread.
  static std::vector<HWND> Find(const char* className, const char* title);

  // Destroys the window, its owned windows first. Window thread.
  void Destroy();
  // Calls the window's procedure now (window thread).
  LRESULT Call(UINT msg, WPARAM wParam, LPARAM lParam);
  // Queues a message; wakes the window thread. Any thread.
  static bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Delivers a message from any thread; waits for the answer when called off the window thread.
  static LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Number of senders on other threads whose message to `hwnd` waits in the queue. Any thread.
  static size_t WaitingSenders(HWND hwnd);
  // Runs `fn` on the window's thread and returns its answer (0 when the window is gone).
  static LRESULT RunOnThread(HWND hwnd, const std::function<LRESULT()>& fn);
  bool OnWindowThread() const { return std::this_thread::get_id() == thread; }

  // Painting.
  void Invalidate(const CRect* client);  // any thread
  void PaintNow(CRect extra);            // window thread, from the backend
  CRect TakeInvalid();

  // Input from the backend or the synthetic input (window thread). Coordinates are client pixels.
  enum class MouseEvent { Move, Press, Release, Leave };
  void InputMouse(MouseEvent kind, int button, CPoint client, UINT keyState, uint32_t timeMs);
  void InputWheel(int delta, CPoint client, UINT keyState);
  void InputKey(bool down, UINT vk, uint32_t unicode, UINT keyState);
  void InputActivate(bool active);
  void InputMoved(CRect screenRect);
  void InputSystemClose();
  // A text/uri-list dropped at a client point: the local files in it reach the window as
  // WM_DROPFILES; a list without local files delivers nothing. Returns whether it delivered.
  bool InputDropUris(const CString& uriList, CPoint client);

  // The pop-up that takes the process's input while shown (the last one shown), or null.
  static std::shared_ptr<WindowHandle> GrabOwner();
  // A shown pop-up takes the input; a hidden or destroyed one gives it back. Window thread.
  void UpdateGrab();

  // Timers of the window (WM_TIMER on the window thread).
  bool SetTimer(UINT id, UINT elapseMs);
  bool KillTimer(UINT id);

  HWND self = nullptr;
  MWindow* object = nullptr;
  HWND owner = nullptr;
  CString className;
  CString title;  // written under the registry lock (SetTitle), read by Find on any thread
  void SetTitle(const CString& text);
  static CString TitleOf(const WindowHandle& h);
  DWORD style = 0;
  DWORD exStyle = 0;
  WindowKind kind = WINDOW_KIND_NORMAL;
  CRect rect;  // screen
  // Read from any thread.
  std::atomic<bool> visible{false};
  std::atomic<bool> enabled{true};
  std::atomic<bool> iconic{false};
  std::atomic<bool> destroying{false};
  std::thread::id thread;
  std::unique_ptr<NativeWindow> native;

  // Paint state (window thread).
  CRect paintRect;
  bool inPaint = false;
  int paintCount = 0;
  CRect lastPaintRect;
  cairo_surface_t* screen = nullptr;  // headless picture
  // Modal loop of ShowModal.
  struct Modal {
    GMainLoop* loop = nullptr;
    UINT result = 0;
  };
  Modal* modal = nullptr;
  // Emulated move of a window by the pointer.
  bool moveDrag = false;
  CPoint moveDragAnchor;
  CString tooltipText;

 private:
  std::mutex m_invalidLock;
  CRect m_invalid;  // guarded by m_invalidLock
  std::mutex m_timerLock;
  std::map<UINT, unsigned> m_timers;  // id → GLib source id; guarded by m_timerLock
  // Double-click recognition.
  int m_lastButton = 0;
  uint32_t m_lastPressTime = 0;
  CPoint m_lastPressPoint;
  bool m_lastWasDouble = false;
  void DispatchInput(UINT msg, WPARAM wParam, LPARAM lParam);
  // Hands input meant for another window to the pop-up holding the grab; true when it did.
  bool RedirectToGrab(MouseEvent kind, int button, CPoint client, UINT keyState, uint32_t timeMs);
};

// The local paths of the file: URIs of a text/uri-list (comments, blank lines, other schemes
// and malformed URIs are skipped), in their order.
std::vector<CString> LocalPathsOfUriList(const CString& uriList);
// Milliseconds of the monotonic clock, as event times.
uint32_t NowMs();
// Modal loop stack shared with Manager::PostQuitMessage.
void PushLoop(GMainLoop* loop);
void PopLoop(GMainLoop* loop);
bool QuitRequested(int* code);
void ClearQuit();
void RequestQuit(int code);
int LoopDepth();

}  // namespace LumoUI
