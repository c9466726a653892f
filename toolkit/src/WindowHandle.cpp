// WindowHandle: window records, their registry, the message queue and input translation.
#include "WindowHandle.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>

#include "lumoui/Manager.h"

namespace LumoUI {

namespace {

// Registry of live windows by token (any thread).
std::mutex g_registryLock;
std::map<uintptr_t, std::shared_ptr<WindowHandle>> g_handles;  // guarded by g_registryLock
std::atomic<uintptr_t> g_nextToken{1};

// Shown pop-ups, oldest first: the last one takes the process's pointer and key input.
std::mutex g_grabLock;
std::vector<HWND> g_grabs;  // guarded by g_grabLock

// A message sent from another thread waits on this until the window thread answered.
struct SyncCall {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;  // guarded by lock
  LRESULT result = 0;
};

struct QueuedMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::shared_ptr<SyncCall> sync;  // null for posted messages
};

// The process's message queue, drained on the window thread by a GSource.
std::mutex g_queueLock;
std::deque<QueuedMessage> g_queue;  // guarded by g_queueLock
GSource* g_pump = nullptr;          // guarded by g_queueLock

// Internal message that moves an invalidation made off the window thread onto it.
constexpr UINT kFlushInvalid = 0x7FFF0001;
// Internal message that runs a function on the window thread (lParam: std::function<LRESULT()>*).
constexpr UINT kRunFunction = 0x7FFF0002;

std::atomic<UINT> g_keyState{0};

// Loops run by MessageLoop and ShowModal, innermost last (any thread may quit them).
std::mutex g_loopLock;
std::vector<GMainLoop*> g_loops;  // guarded by g_loopLock
bool g_quit = false;              // guarded by g_loopLock
int g_quitCode = 0;               // guarded by g_loopLock

void Finish(const std::shared_ptr<SyncCall>& sync, LRESULT result) {
  if (!sync) return;
  std::lock_guard<std::mutex> l(sync->lock);
  sync->result = result;
  sync->finished = true;
  sync->done.notify_all();
}

gboolean PumpPrepare(GSource*, gint* timeout) {
  *timeout = -1;
  std::lock_guard<std::mutex> l(g_queueLock);
  return !g_queue.empty();
}

gboolean PumpCheck(GSource*) {
  std::lock_guard<std::mutex> l(g_queueLock);
  return !g_queue.empty();
}

void DeliverQueued(QueuedMessage& m) {
  auto h = WindowHandle::Lookup(m.hwnd);
  if (!h) {
    Finish(m.sync, 0);
    return;
  }
  if (m.msg == kRunFunction) {
    Finish(m.sync, (*reinterpret_cast<std::function<LRESULT()>*>(m.lParam))());
    return;
  }
  if (m.msg == kFlushInvalid) {
    CRect r = h->TakeInvalid();
    if (!r.IsRectEmpty() && h->native) {
      h->Invalidate(&r);
    }
    return;
  }
  if (!m.sync && m.msg == WM_CLOSE && h->modal) {
    // The modal loop remembers the result a posted close carries and frees the owner at once.
    h->modal->result = static_cast<UINT>(m.wParam);
    if (h->owner) {
      EnableWindow(h->owner, 1);
    }
  }
  LRESULT r = h->Call(m.msg, m.wParam, m.lParam);
  Finish(m.sync, r);
}

gboolean PumpDispatch(GSource*, GSourceFunc, gpointer) {
  // Deliver what is queued now; messages queued meanwhile wait for the next iteration so that
  // input and paints interleave with a flood of posts.
  size_t n;
  {
    std::lock_guard<std::mutex> l(g_queueLock);
    n = g_queue.size();
  }
  for (size_t i = 0; i < n; ++i) {
    QueuedMessage m;
    {
      std::lock_guard<std::mutex> l(g_queueLock);
      if (g_queue.empty()) break;
      m = std::move(g_queue.front());
      g_queue.pop_front();
    }
    DeliverQueued(m);
  }
  return G_SOURCE_CONTINUE;
}

GSourceFuncs g_pumpFuncs = {PumpPrepare, PumpCheck, PumpDispatch, nullptr, nullptr, nullptr};

void EnsurePump() {
  std::lock_guard<std::mutex> l(g_queueLock);
  if (g_pump) return;
  g_pump = g_source_new(&g_pumpFuncs, sizeof(GSource));
  g_source_set_priority(g_pump, G_PRIORITY_DEFAULT);
  // A message may open a modal dialog (a menu choice, a tray click): the dialog's loop runs inside this source's
  // dispatch and must still be handed the messages posted to it, its close among them.
  g_source_set_can_recurse(g_pump, TRUE);
  g_source_attach(g_pump, g_main_context_default());
}

// Queues `m` and wakes the window thread. With a `target`, refuses (false) once that window is
// being destroyed: Destroy marks the window first and later answers the senders it finds queued,
// so checking the mark under the queue lock means a message is either found there or refused
// here, never left waiting for a window that is gone.
bool Enqueue(QueuedMessage m, const WindowHandle* target = nullptr) {
  {
    std::lock_guard<std::mutex> l(g_queueLock);
    if (target && target->destroying) return false;
    g_queue.push_back(std::move(m));
  }
  g_main_context_wakeup(g_main_context_default());
  return true;
}

bool IsInputMessage(UINT msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_KEYDOWN || msg == WM_KEYUP ||
         msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP || msg == WM_CHAR || msg == WM_MOUSEHOVER;
}

// The key-state bit and the window messages of a mouse button the toolkit routes.
struct ButtonMessages {
  UINT stateBit;
  UINT down;
  UINT doubleClick;
  UINT up;
};

// Buttons as the window system numbers them: 1 left, 3 right; null for any other button.
const ButtonMessages* MessagesOfButton(int button) {
  static constexpr ButtonMessages kLeft{KS_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
  static constexpr ButtonMessages kRight{KS_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_RBUTTONUP};
  return button == 1 ? &kLeft : button == 3 ? &kRight : nullptr;
}

struct TimerData {
  HWND hwnd;
  UINT id;
};

gboolean OnWindowTimer(gpointer data) {
  auto* t = static_cast<TimerData*>(data);
  auto h = WindowHandle::Lookup(t->hwnd);
  if (!h) return G_SOURCE_REMOVE;
  h->Call(WM_TIMER, t->id, 0);
  return G_SOURCE_CONTINUE;
}

}  // namespace

uint32_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SetInputKeyState(UINT state) { g_keyState.store(state); }
UINT GetInputKeyState() { return g_keyState.load(); }

void PushLoop(GMainLoop* loop) {
  std::lock_guard<std::mutex> l(g_loopLock);
  g_loops.push_back(loop);
}

void PopLoop(GMainLoop* loop) {
  std::lock_guard<std::mutex> l(g_loopLock);
  auto it = std::find(g_loops.begin(), g_loops.end(), loop);
  if (it != g_loops.end()) g_loops.erase(it);
}

bool QuitRequested(int* code) {
  std::lock_guard<std::mutex> l(g_loopLock);
  if (code) *code = g_quitCode;
  return g_quit;
}

void ClearQuit() {
  std::lock_guard<std::mutex> l(g_loopLock);
  g_quit = false;
}

int LoopDepth() {
  std::lock_guard<std::mutex> l(g_loopLock);
  return static_cast<int>(g_loops.size());
}

void RequestQuit(int code) {
  std::lock_guard<std::mutex> l(g_loopLock);
  g_quit = true;
  g_quitCode = code;
  for (GMainLoop* loop : g_loops) g_main_loop_quit(loop);
  g_main_context_wakeup(g_main_context_default());
}

WindowHandle::~WindowHandle() {
  if (screen) cairo_surface_destroy(screen);
}

std::shared_ptr<WindowHandle> WindowHandle::Create(MWindow* object, HWND owner, const CString& className,
                                                   const CString& title, DWORD style, DWORD exStyle, CRect rect,
                                                   WindowKind kind) {
  EnsurePump();
  auto h = std::make_shared<WindowHandle>();
  h->self = reinterpret_cast<HWND>(g_nextToken.fetch_add(1));
  h->object = object;
  h->owner = Lookup(owner) ? owner : nullptr;
  h->className = className;
  h->title = title;
  h->style = style;
  h->exStyle = exStyle;
  h->kind = kind;
  h->rect = rect;
  h->enabled = (style & WS_DISABLED) == 0;
  h->thread = std::this_thread::get_id();
  h->native = CreateNativeWindow(h.get());
  if (!h->native) return nullptr;
  {
    std::lock_guard<std::mutex> l(g_registryLock);
    g_handles[reinterpret_cast<uintptr_t>(h->self)] = h;
  }
  return h;
}

std::shared_ptr<WindowHandle> WindowHandle::Lookup(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard<std::mutex> l(g_registryLock);
  auto it = g_handles.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == g_handles.end() ? nullptr : it->second;
}

std::vector<HWND> WindowHandle::Find(const char* cls, const char* title) {
  std::vector<HWND> out;
  std::lock_guard<std::mutex> l(g_registryLock);
  for (auto& [token, h] : g_handles) {
    if (h->destroying) continue;
    if (cls && h->className != cls) continue;
    if (title && h->title != title) continue;
    out.push_back(h->self);
  }
  return out;
}

void WindowHandle::Destroy() {
  if (destroying.exchange(true)) return;
  auto keep = Lookup(self);  // hold the record while the messages below run
  // Owned windows go first.
  std::vector<HWND> owned;
  {
    std::lock_guard<std::mutex> l(g_registryLock);
    for (auto& [token, h] : g_handles) {
      if (h->owner == self && !h->destroying) owned.push_back(h->self);
    }
  }
  for (HWND o : owned) {
    if (auto oh = Lookup(o)) oh->Destroy();
  }
  Call(WM_DESTROY, 0, 0);
  if (native) native->Hide();
  visible = false;
  UpdateGrab();
  {
    std::lock_guard<std::mutex> l(m_timerLock);
    for (auto& [id, source] : m_timers) g_source_remove(source);
    m_timers.clear();
  }
  Call(WM_NCDESTROY, 0, 0);
  native.reset();
  {
    std::lock_guard<std::mutex> l(g_registryLock);
    g_handles.erase(reinterpret_cast<uintptr_t>(self));
  }
  // Messages still queued for this window are removed; their waiting senders get 0.
  std::vector<std::shared_ptr<SyncCall>> waiting;
  {
    std::lock_guard<std::mutex> l(g_queueLock);
    for (auto it = g_queue.begin(); it != g_queue.end();) {
      if (it->hwnd == self) {
        if (it->sync) waiting.push_back(it->sync);
        it = g_queue.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& s : waiting) Finish(s, 0);
  if (modal && modal->loop) g_main_loop_quit(modal->loop);
  object = nullptr;
}

CString WindowHandle::TitleOf(const WindowHandle& h) {
  std::lock_guard<std::mutex> l(g_registryLock);
  return h.title;
}

void WindowHandle::SetTitle(const CString& text) {
  std::lock_guard<std::mutex> l(g_registryLock);
  title = text;
}

LRESULT WindowHandle::Call(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (object) return MWindow::WndProc(self, msg, wParam, lParam);
  return DefWindowProcW(self, msg, wParam, lParam);
}

bool WindowHandle::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto h = Lookup(hwnd);
  if (!h) return false;
  return Enqueue({hwnd, msg, wParam, lParam, nullptr}, h.get());
}

LRESULT WindowHandle::Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto h = Lookup(hwnd);
  if (!h || h->destroying) return 0;
  if (h->OnWindowThread()) return h->Call(msg, wParam, lParam);
  auto sync = std::make_shared<SyncCall>();
  if (!Enqueue({hwnd, msg, wParam, lParam, sync}, h.get())) return 0;
  h.reset();  // do not keep the window alive while waiting
  std::unique_lock<std::mutex> l(sync->lock);
  sync->done.wait(l, [&] { return sync->finished; });
  return sync->result;
}

size_t WindowHandle::WaitingSenders(HWND hwnd) {
  std::lock_guard<std::mutex> l(g_queueLock);
  return static_cast<size_t>(std::count_if(g_queue.begin(), g_queue.end(),
                                           [hwnd](const QueuedMessage& m) { return m.hwnd == hwnd && m.sync; }));
}

LRESULT WindowHandle::RunOnThread(HWND hwnd, const std::function<LRESULT()>& fn) {
  auto h = Lookup(hwnd);
  if (!h) return 0;
  if (h->OnWindowThread()) return fn();
  std::function<LRESULT()> copy = fn;
  return Send(hwnd, kRunFunction, 0, reinterpret_cast<LPARAM>(&copy));
}

void WindowHandle::Invalidate(const CRect* client) {
  CRect whole(0, 0, rect.Width(), rect.Height());
  CRect r = client ? *client : whole;
  CRect clipped;
  if (!clipped.IntersectRect(r, whole)) return;
  if (!OnWindowThread()) {
    bool first;
    {
      std::lock_guard<std::mutex> l(m_invalidLock);
      first = m_invalid.IsRectEmpty();
      m_invalid.UnionRect(m_invalid, clipped);
    }
    if (first) Enqueue({self, kFlushInvalid, 0, 0, nullptr});
    return;
  }
  {
    std::lock_guard<std::mutex> l(m_invalidLock);
    m_invalid.UnionRect(m_invalid, clipped);
  }
  if (native) native->Invalidate(clipped);
}

CRect WindowHandle::TakeInvalid() {
  std::lock_guard<std::mutex> l(m_invalidLock);
  CRect r = m_invalid;
  m_invalid.SetRectEmpty();
  return r;
}

void WindowHandle::PaintNow(CRect extra) {
  if (destroying || inPaint || !visible) return;
  CRect r = TakeInvalid();
  r.UnionRect(r, extra);
  CRect whole(0, 0, rect.Width(), rect.Height());
  if (!paintRect.IntersectRect(r, whole)) return;
  inPaint = true;
  Call(WM_PAINT, 0, 0);
  inPaint = false;
  lastPaintRect = paintRect;
  ++paintCount;
}

void WindowHandle::DispatchInput(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (destroying) return;
  // A disabled window (for example the owner of a modal dialog) takes no input.
  if (!enabled && IsInputMessage(msg)) return;
  MSG m;
  m.hwnd = self;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = NowMs();
  if (IsInputMessage(msg)) {
    if (Manager::PreTranslateMessage(&m)) return;
    if (object && object->PreTranslateMessage(&m)) return;
  }
  Call(msg, wParam, lParam);
}

std::shared_ptr<WindowHandle> WindowHandle::GrabOwner() {
  HWND top = nullptr;
  {
    std::lock_guard<std::mutex> l(g_grabLock);
    if (!g_grabs.empty()) top = g_grabs.back();
  }
  return Lookup(top);
}

void WindowHandle::UpdateGrab() {
  bool holds = kind == WINDOW_KIND_POPUP && visible && !destroying;
  bool released = false;
  {
    std::lock_guard<std::mutex> l(g_grabLock);
    auto it = std::find(g_grabs.begin(), g_grabs.end(), self);
    if (holds && it == g_grabs.end()) g_grabs.push_back(self);
    if (!holds && it != g_grabs.end()) {
      g_grabs.erase(it);
      released = true;
    }
  }
  // The pop-up below (the one this was opened from) takes the input back.
  if (released) {
    if (auto below = GrabOwner(); below && !below->destroying && below->native) below->native->RetakeInput();
  }
}

bool WindowHandle::RedirectToGrab(MouseEvent kind, int button, CPoint client, UINT keyState, uint32_t timeMs) {
  auto grab = GrabOwner();
  if (!grab || grab.get() == this) return false;
  // The pop-up sees the event where it happened on the screen, in its own coordinates; a leave
  // of another window means nothing to it.
  if (kind != MouseEvent::Leave) {
    CPoint at(client.x + rect.left - grab->rect.left, client.y + rect.top - grab->rect.top);
    grab->InputMouse(kind, button, at, keyState, timeMs);
  }
  return true;
}

void WindowHandle::InputMouse(MouseEvent kind, int button, CPoint client, UINT keyState, uint32_t timeMs) {
  if (RedirectToGrab(kind, button, client, keyState, timeMs)) return;
  if (timeMs == 0) timeMs = NowMs();
  if (this->kind == WINDOW_KIND_POPUP && kind == MouseEvent::Press &&
      !CRect(0, 0, rect.Width(), rect.Height()).PtInRect(client)) {
    // A press elsewhere while a pop-up holds the input takes the activation from it; the press
    // itself goes nowhere.
    InputActivate(false);
    return;
  }
  const ButtonMessages* messages = MessagesOfButton(button);
  UINT state = keyState;
  if (messages && kind == MouseEvent::Press) state |= messages->stateBit;
  if (messages && kind == MouseEvent::Release) state &= ~messages->stateBit;
  SetInputKeyState(state);
  WPARAM flags = 0;
  if (state & KS_LBUTTON) flags |= MK_LBUTTON;
  if (state & KS_RBUTTON) flags |= MK_RBUTTON;
  if (state & KS_SHIFT) flags |= MK_SHIFT;
  if (state & KS_CONTROL) flags |= MK_CONTROL;
  LPARAM lp = MAKELPARAM(client.x, client.y);

  if (moveDrag) {
    // Emulated window move: follow the pointer until the button goes up.
    CPoint screenPt(rect.left + client.x, rect.top + client.y);
    if (kind == MouseEvent::Move) {
      CRect r = rect;
      r.OffsetRect(screenPt.x - moveDragAnchor.x, screenPt.y - moveDragAnchor.y);
      moveDragAnchor = screenPt;
      if (native) native->SetBounds(r);
      InputMoved(r);
      return;
    }
    if (kind == MouseEvent::Release) {
      moveDrag = false;
      return;
    }
  }

  switch (kind) {
    case MouseEvent::Move:
      DispatchInput(WM_MOUSEMOVE, flags, lp);
      break;
    case MouseEvent::Leave:
      DispatchInput(WM_MOUSELEAVE, 0, 0);
      break;
    case MouseEvent::Press: {
      if (!messages) return;
      // A second press of the same button soon after and near the first is a double click,
      // unless the first was itself the second half of one.
      const uint32_t dblTime = 500;
      const int dblDist = 4;
      bool dbl = !m_lastWasDouble && button == m_lastButton && timeMs - m_lastPressTime <= dblTime &&
                 std::abs(client.x - m_lastPressPoint.x) <= dblDist &&
                 std::abs(client.y - m_lastPressPoint.y) <= dblDist;
      m_lastButton = button;
      m_lastPressTime = timeMs;
      m_lastPressPoint = client;
      m_lastWasDouble = dbl;
      DispatchInput(dbl ? messages->doubleClick : messages->down, flags, lp);
      break;
    }
    case MouseEvent::Release:
      if (messages) DispatchInput(messages->up, flags, lp);
      break;
  }
}

void WindowHandle::InputWheel(int delta, CPoint client, UINT keyState) {
  if (auto grab = GrabOwner(); grab && grab.get() != this) {
    grab->InputWheel(delta, CPoint(client.x + rect.left - grab->rect.left, client.y + rect.top - grab->rect.top),
                     keyState);
    return;
  }
  SetInputKeyState(keyState);
  WPARAM flags = 0;
  if (keyState & KS_SHIFT) flags |= MK_SHIFT;
  if (keyState & KS_CONTROL) flags |= MK_CONTROL;
  // Wheel messages carry screen coordinates.
  DispatchInput(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(flags), delta),
                MAKELPARAM(rect.left + client.x, rect.top + client.y));
}

void WindowHandle::InputKey(bool down, UINT vk, uint32_t unicode, UINT keyState) {
  if (auto grab = GrabOwner(); grab && grab.get() != this) {
    grab->InputKey(down, vk, unicode, keyState);
    return;
  }
  SetInputKeyState(keyState);
  bool alt = (keyState & KS_ALT) != 0;
  UINT msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  if (vk != 0) DispatchInput(msg, vk, 1);
  if (down && unicode >= 0x20 && unicode != 0x7F && !(keyState & (KS_CONTROL | KS_ALT))) {
    DispatchInput(WM_CHAR, unicode, 1);
  }
}

void WindowHandle::InputActivate(bool active) {
  if (destroying) return;
  Call(WM_NCACTIVATE, active ? 1 : 0, 0);
  Call(WM_ACTIVATE, active ? 1 : 0, 0);
}

void WindowHandle::InputMoved(CRect screenRect) {
  if (destroying) return;
  bool resized = screenRect.Width() != rect.Width() || screenRect.Height() != rect.Height();
  bool moved = screenRect.left != rect.left || screenRect.top != rect.top;
  rect = screenRect;
  if (moved) Call(WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
  if (resized) Call(WM_SIZE, 0, MAKELPARAM(rect.Width(), rect.Height()));
}

std::vector<CString> LocalPathsOfUriList(const CString& uriList) {
  std::vector<CString> paths;
  size_t start = 0;
  while (start <= uriList.size()) {
    size_t end = uriList.find('\n', start);
    if (end == CString::npos) end = uriList.size();
    CString line = uriList.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == CString::npos || line[first] == '#') continue;
    line.erase(0, first);
    if (line.find('\0') != CString::npos) continue;
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(line.c_str(), &host, nullptr);  // null unless a file: URI
    // A file on another host is not a file here.
    bool local = !host || !*host || g_ascii_strcasecmp(host, "localhost") == 0;
    if (path && *path && local) paths.emplace_back(path);
    g_free(path);
    g_free(host);
  }
  return paths;
}

bool WindowHandle::InputDropUris(const CString& uriList, CPoint client) {
  if (destroying || !enabled) return false;
  DropFiles drop{LocalPathsOfUriList(uriList), client};
  if (drop.files.empty()) return false;
  Call(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
  return true;
}

void WindowHandle::InputSystemClose() {
  if (destroying || !enabled) return;
  Call(WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool WindowHandle::SetTimer(UINT id, UINT elapseMs) {
  std::lock_guard<std::mutex> l(m_timerLock);
  auto it = m_timers.find(id);
  if (it != m_timers.end()) {
    g_source_remove(it->second);
    m_timers.erase(it);
  }
  auto* data = new TimerData{self, id};
  unsigned source = g_timeout_add_full(G_PRIORITY_DEFAULT, std::max<UINT>(1, elapseMs), OnWindowTimer, data,
                                       [](gpointer p) { delete static_cast<TimerData*>(p); });
  m_timers[id] = source;
  return true;
}

bool WindowHandle::KillTimer(UINT id) {
  std::lock_guard<std::mutex> l(m_timerLock);
  auto it = m_timers.find(id);
  if (it == m_timers.end()) return false;
  g_source_remove(it->second);
  m_timers.erase(it);
  return true;
}

}  // namespace LumoUI
