// The main window: its frame and home page as control rows, the start of its keyboard session, page switching, the
// session's events (connection, data, update), language reload, the tray icon, closing and the exit sequence.
#include "ui/KeyboardDlg.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "app/AppState.h"
#include "app/Language.h"
#include "app/UserSettings.h"
#include "device/TaskCodes.h"
#include "host/DesktopActions.h"
#include "host/DriverSetup.h"
#include "model/DeviceType.h"
#include "model/LanguageKeys.h"
#include "platform/Settings.h"
#include "ui/CloseTipDialog.h"
#include "ui/CustomKeyPage.h"
#include "ui/KeyboardViewAdapter.h"
#include "ui/LightPage.h"
#include "ui/MessageBox.h"
#include "ui/SettingsPage.h"
#include "ui/TrayIcon.h"

// Xlib last (through GDK's X11 header): its macros would break the headers above.
#include <gdk/gdkx.h>

namespace keltrane::ui {

using namespace LumoUI;

namespace {

// Private messages that carry work from other threads to the window thread.
constexpr UINT KM_RUN_POSTED = WM_USER + 0x301;  // runs the oldest work of PostToWindow
constexpr UINT KM_HIDE_TABS = WM_USER + 0x306;
constexpr UINT KM_OFFER_DRIVER = WM_USER + 0x30B;  // posted by the first paint of the window

constexpr int kTabHomeIndex = 0;
constexpr int kTabFirstPageIndex = 1;
constexpr int kTabItemLightPage = 3;
constexpr int kTabItemSettingsPage = 4;

// Where the window goes: centred on the work area of the monitor under the pointer.
CPoint CentredUnderPointer(int w, int h) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return CPoint(0, 0);
  GdkMonitor* monitor = nullptr;
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
      int x = 0, y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      monitor = gdk_display_get_monitor_at_point(display, x, y);
    }
  }
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return CPoint(0, 0);
  GdkRectangle work;
  gdk_monitor_get_workarea(monitor, &work);
  return CPoint(work.x + std::max(0, (work.width - w) / 2), work.y + std::max(0, (work.height - h) / 2));
}

}  // namespace

namespace {

// The session's options with what only the window knows: the toolkit's display and the program's name.
SessionOptions SessionOptionsOf(const KeyboardDlgOptions& o) {
  SessionOptions s = o.services;
  if (s.session.focus == platform::FocusBackend::kX11) {
    // The active window is the window manager's word, read on the toolkit's own display.
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) s.focusDisplay = gdk_display_get_name(display);
  }
  s.settingsName = DeviceName();
  return s;
}

}  // namespace

KeyboardDlg::KeyboardDlg(KeyboardDlgOptions options)
    : m_options(std::move(options)),
      m_preview(std::make_unique<LightPreview>(
          [this] {
            auto* adapter = dynamic_cast<KeyboardViewAdapter*>(KeyboardView(kFeatureLighting));
            return adapter ? adapter->View() : nullptr;
          },
          [this] { return m_session ? m_session->LiveLights() : nullptr; },
          [this]() -> const KeyboardLayout* { return m_session ? &m_session->Layout() : nullptr; })),
      m_session(std::make_unique<KeyboardSession>(
          SessionOptionsOf(m_options), [this](std::function<void()> work) { PostToWindow(std::move(work)); }, this,
          m_preview.get(), this)),
      m_reportFirstFrame(std::getenv("KELTRANE_REPORT_FIRST_FRAME") != nullptr) {}

KeyboardDlg::~KeyboardDlg() {
  if (m_endAfterLoopsTimer) g_source_remove(m_endAfterLoopsTimer);
  // Whatever ended the window, nothing of ours keeps running or holding the keyboard.
  m_session->Stop();
  if (m_tray) m_tray->Remove();
  m_session.reset();
}

void KeyboardDlg::PostToWindow(std::function<void()> work) {
  std::lock_guard lock(m_postedLock);
  m_posted.push_back(std::move(work));
  if (!PostMessageW(KM_RUN_POSTED, 0, 0)) m_posted.pop_back();
}

void KeyboardDlg::RunPosted() {
  std::function<void()> work;
  {
    std::lock_guard lock(m_postedLock);
    if (m_posted.empty()) return;
    work = std::move(m_posted.front());
    m_posted.pop_front();
  }
  work();
}

bool KeyboardDlg::Open() {
  const std::string title = DeviceName();
  CPoint at = CentredUnderPointer(kMainWindowWidth, kMainWindowHeight);
  if (!Create(nullptr, title.c_str(), 0x96000000, 0,
              CRect(at.x, at.y, at.x + kMainWindowWidth, at.y + kMainWindowHeight)))
    return false;
  if (Manager::GetBackend() != BackendKind::Gtk) CenterWindow();
  ShowWindow(m_options.startHidden ? SW_HIDE : SW_SHOWNORMAL);
  SetVisible(!m_options.startHidden);
  return true;
}

int KeyboardDlg::Run() {
  if (!GetSafeHwnd() && !Open()) return -1;
  m_inRun = true;
  ShowModal(m_options.startHidden ? SW_HIDE : SW_SHOWNORMAL);
  m_inRun = false;
  FinishEndAfterLoops();
  if (m_endReason.empty()) {
    // No choice of the user's and no end request: say so, so that an end nobody asked for is seen.
    std::fprintf(stderr, "keltrane: the main window closed without an exit request%s\n",
                 GetSafeHwnd() ? " (its loop ended)" : "");
  }
  return m_exitCode;
}

// ---------------------------------------------------------------------------------------------------------------
// Creation

void KeyboardDlg::InitUI(CRect client) {
  const int w = client.Width(), h = client.Height();
  // The window's own background image rather than a picture control over the whole window: the paint
  // manager renders its background into a cache of the window's size anyway, and a picture control would
  // keep a second cache of the same size (3.5 MiB at 1280 x 720) and copy it on every paint.
  LoadBKImage("main_bkg.png");
  m_captionText = DeviceName();
  m_rows = FrameRows(w, h, m_captionText);
  m_made = BuildControls(HostOf(*this, LanguageText), m_rows);
  m_closeButton = dynamic_cast<CImageButton*>(GetControl(kIdClose));
  m_tabStrip = GetControl(kIdTabStrip);
  m_tabs = dynamic_cast<MTabCtrl*>(GetControl(kIdTabs));
  for (int i = 0; i < 5; ++i) m_pages[i] = GetControl(kIdHomePage + static_cast<UINT>(i));
  if (m_tabs) {
    for (std::size_t i = 0; i < std::size(kTabRows); ++i)
      m_tabs->InsertItem(kTabRows[i].itemId, LanguageText(kTabRows[i].textKey).c_str(), kTabRows[i].image, m_pages[i],
                         4, 80);
    m_tabs->SetSelectItem(kTabHomeIndex);
  }
  ShowHomeView();

  if (auto* home = dynamic_cast<MPanel*>(m_pages[0])) {
    BuildControls(HostOf(*home, LanguageText), HomeRows(w, h, m_session->VersionLabel(), m_session->CopyrightLabel()));
  }
  // The keyboard's pages, each in its tab layout.
  for (int i = 1; i < 5; ++i) {
    m_pageObjects[i] = MakePage(i, *this);
    if (auto* panel = dynamic_cast<MPanel*>(m_pages[i]); panel && m_pageObjects[i])
      m_pageObjects[i]->Build(*panel, client);
  }
  m_connectionText = dynamic_cast<MText*>(GetControl(kIdConnectionText));
  m_keyboards = dynamic_cast<CDeviceCtrl*>(GetControl(kIdKeyboards));
  m_versionText = dynamic_cast<MText*>(GetControl(kIdVersion));
  m_copyrightText = dynamic_cast<MText*>(GetControl(kIdCopyright));
  m_connectionTextKey = lang::kNoKeyboardConnected;
  UpdateCloseTooltip();
  UISize(client);
}

void KeyboardDlg::UISize(CRect client) {
  if (!m_closeButton) return;
  const int w = client.Width(), h = client.Height();
  std::vector<ControlSpec> rows = FrameRows(w, h, m_captionText);
  std::vector<ControlSpec> home = HomeRows(w, h, m_session->VersionLabel(), m_session->CopyrightLabel());
  rows.insert(rows.end(), home.begin(), home.end());
  for (const ControlSpec& row : rows)
    if (MControl* c = GetControl(row.id)) c->SetControlRect(row.rect);
  for (auto& page : m_pageObjects)
    if (page) page->Layout(client);
}

void KeyboardDlg::RequestEnd(const char* reason) {
  if (m_endReason.empty()) {
    m_endReason = reason;
    std::fprintf(stderr, "keltrane: ending: %s\n", reason);
  }
  if (m_holdEnd) {
    m_endRequested = true;
    return;
  }
  if (!EndAfterLoops()) DestroyWindow();
}

bool KeyboardDlg::EndAfterLoops() {
  if (Manager::GetLoopDepth() <= OwnLoops()) return false;
  // A menu, dialog or message box runs its loop inside a handler of this window: every loop ends now and no new
  // one starts; the window ends once the handler that opened them has returned, not under it.
  if (!m_endAfterLoops) {
    m_endAfterLoops = true;
    Manager::PostQuitMessage(m_exitCode);
    m_endAfterLoopsTimer = g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
          auto* self = static_cast<KeyboardDlg*>(data);
          if (Manager::GetLoopDepth() > self->OwnLoops()) return G_SOURCE_CONTINUE;
          self->m_endAfterLoopsTimer = 0;
          self->FinishEndAfterLoops();
          return G_SOURCE_REMOVE;
        },
        this);
  }
  return true;
}

int KeyboardDlg::OwnLoops() const { return m_inRun ? 1 : 0; }

void KeyboardDlg::FinishEndAfterLoops() {
  if (!m_endAfterLoops) return;
  m_endAfterLoops = false;
  if (m_endAfterLoopsTimer) {
    g_source_remove(m_endAfterLoopsTimer);
    m_endAfterLoopsTimer = 0;
  }
  Manager::ClearQuitMessage();
  if (m_exitAfterLoops) {
    m_exitAfterLoops = false;
    ExitSequence(m_endReason.c_str());
  } else if (GetSafeHwnd()) {
    DestroyWindow();
  }
}

int KeyboardDlg::OnInitDialog() {
  MDialog::OnInitDialog();
  m_holdEnd = true;
  // A fixed size: the skin is drawn for it, and a tiling window manager floats a window whose smallest and largest
  // sizes are the same instead of stretching it over its tile.
  GetPaintManager().SetWindowMixSize(kMainWindowWidth, kMainWindowHeight);
  GetPaintManager().SetWindowMaxSize(kMainWindowWidth, kMainWindowHeight);
  m_session->Load();
  if (!m_session->VirtualDeviceFound() && m_options.installDriver) {
    // The driver set-up and its message box come once the window has drawn its first frame (so it is mapped and
    // shown): opened during the set-up, the box ends up under the window and the program looks hung. A hidden
    // start offers it when the window first shows.
    m_driverOffer = DriverOffer::kWaitingForWindow;
  }
  AddTrayIcon();
  SetProgramWindowIcon(*this);
  // The catalogue's keyboards and lines.
  if (m_keyboards)
    for (const DeviceEntry& model : Models()) m_keyboards->AddDevice(model.name.c_str(), 0, 0, model.deviceType, true);
  if (m_versionText) m_versionText->SetTitle(m_session->VersionLabel().c_str());
  if (m_copyrightText) m_copyrightText->SetTitle(m_session->CopyrightLabel().c_str());
  SetMTimer(10);
  m_session->Start();
  m_holdEnd = false;
  if (m_endRequested) {
    // Ended during the set-up: once the window's loop runs, as a request then would have been.
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* self = static_cast<KeyboardDlg*>(data);
          self->m_endRequested = false;
          self->RequestEnd(self->m_endReason.c_str());
          return G_SOURCE_REMOVE;
        },
        this);
  }
  return 1;
}

void KeyboardDlg::OfferDriver() {
  if (m_driverOffer != DriverOffer::kPosted) return;
  if (m_exiting || m_endRequested || !GetSafeHwnd()) {
    m_driverOffer = DriverOffer::kDropped;
    std::fputs("keltrane: the driver set-up is not offered: the program is ending\n", stderr);
    return;
  }
  m_driverOffer = DriverOffer::kOpen;
  // An end request while the box's own loop runs waits for the box, as one during the set-up does.
  m_holdEnd = true;
  if (!host::InstallDriver(m_session->VirtualDevice())) {
    std::fputs(
        "keltrane: no virtual input device and the driver set-up did not install it: key remapping on the "
        "computer is off\n",
        stderr);
    // A connection shown meanwhile closes the window's other message boxes, not this one.
    ShowDriverErrorBox(m_hWnd, &m_driverBox);
  }
  m_driverBox = nullptr;
  m_driverOffer = DriverOffer::kDone;
  m_holdEnd = false;
  if (m_endRequested) {
    m_endRequested = false;
    DestroyWindow();
  }
}

void KeyboardDlg::AddTrayIcon() {
  if (!m_options.useTray) return;
  m_tray = std::make_unique<TrayIcon>(
      ProgramTrayOptions(), [this] { PostMessageW(KM_TRAY, 0, kTrayLeftDown); },
      [this](int id) { PostMessageW(WM_COMMAND, static_cast<WPARAM>(id), 0); });
  UpdateTrayTexts();
  if (!m_tray->Add() && m_options.startHidden) {
    // Hidden with no tray to come back from would leave the user nothing to click.
    m_options.startHidden = false;
  }
}

void KeyboardDlg::UpdateTrayTexts() {
  if (m_tray) SetProgramTrayTexts(*m_tray);
}

// ---------------------------------------------------------------------------------------------------------------
// Layout

LayoutKeyboardView* KeyboardDlg::KeyboardView(int featureBit) {
  for (auto& page : m_pageObjects)
    if (LayoutKeyboardView* view = page ? page->KeyboardViewFor(featureBit) : nullptr) return view;
  return nullptr;
}

void KeyboardDlg::SetTabItemVisible(int index, bool visible) {
  if (m_tabs) m_tabs->SetItemVisible(index, visible ? 1 : 0);
}

void KeyboardDlg::ShowFirmwareUpdate(bool visible) {
  if (auto* page = dynamic_cast<SettingsPage*>(PageAt(kTabItemSettingsPage))) page->ShowFirmwareUpdate(visible);
}

// ---------------------------------------------------------------------------------------------------------------
// Window messages and notifications

LRESULT KeyboardDlg::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  for (auto& page : m_pageObjects) {
    LRESULT result = 0;
    if (page && page->OnWindowMessage(msg, wParam, lParam, &result)) return result;
  }
  switch (msg) {
    case WM_CLOSE:
      // The desktop's close (a window manager's close or Alt+F4) means the same as the close button.
      OnCloseButton();
      return 0;
    case WM_COMMAND:
      if (wParam == kTrayItemExit) {
        ExitSequence("the tray menu's exit");
        return 0;
      }
      if (wParam == kTrayItemCloseBehaviour) {
        CloseTransientWindows();
        ShowCloseTipDialog(m_hWnd);
        UpdateCloseTooltip();
      }
      break;
    case KM_TRAY:
      OnTrayMessage(lParam);
      return 0;
    case KM_EXIT:
      if (lParam == kExitRequest) ExitSequence("the update installer takes over");
      return 0;
    case KM_RELOAD_TEXTS:
      ReloadTexts();
      break;
    case KM_RUN_POSTED:
      RunPosted();
      return 0;
    case KM_OFFER_DRIVER:
      OfferDriver();
      return 0;
    case KM_HIDE_TABS:
      if (m_tabs && m_tabs->GetSelectItem() == kTabHomeIndex) HideTabs();
      return 0;
    case WM_DESTROY:
      if (m_driverOffer == DriverOffer::kWaitingForWindow || m_driverOffer == DriverOffer::kPosted) {
        m_driverOffer = DriverOffer::kDropped;
        std::fputs("keltrane: the driver set-up was not offered: the window closed before it showed\n", stderr);
      }
      // The controls go with the window: the threads that call into them stop first.
      if (m_session) m_session->Stop();
      break;
    case WM_SHOWWINDOW:
      SetVisible(wParam != 0);
      break;
    case WM_PAINT: {
      // The paint manager draws the controls inside the dialog's handling, so the first frame is reported
      // after it returns: the window's content is drawn then, not only asked for.
      const LRESULT painted = MDialog::OnWindowMessage(msg, wParam, lParam);
      if (m_reportFirstFrame) {
        m_reportFirstFrame = false;
        std::fputs("keltrane: first frame\n", stderr);
      }
      if (m_driverOffer == DriverOffer::kWaitingForWindow) {
        // A modal box cannot run inside the paint: it comes as the window's next message.
        m_driverOffer = DriverOffer::kPosted;
        PostMessageW(KM_OFFER_DRIVER, 0, 0);
      }
      return painted;
    }
    default:
      break;
  }
  return MDialog::OnWindowMessage(msg, wParam, lParam);
}

LRESULT KeyboardDlg::OnClose() { return 0; }

LRESULT KeyboardDlg::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (id == kIdTabs && code == NOTIFY_CLICK) {
    OnTabSelected(static_cast<int>(wParam));
    return 0;
  }
  if (id == kIdKeyboards && code == NOTIFY_LBUTTONDOWN) {
    OnKeyboardPressed();
    return 0;
  }
  for (auto& page : m_pageObjects)
    if (page && page->OnNotify(id, code, wParam, lParam)) return 0;
  if (code != NOTIFY_CLICK) return 0;
  const SoftwareInfo& software = m_session->Catalog().Software();
  switch (id) {
    case kIdClose:
      OnCloseButton();
      break;
    case kIdMinimize:
      ShowWindow(SW_MINIMIZE);
      break;
    case kIdWebsite:
      if (!software.website.empty()) host::OpenAddressWithDesktop(software.website);
      break;
    case kIdStore:
      if (!software.store.empty()) host::OpenAddressWithDesktop(software.store);
      break;
    default:
      break;
  }
  return 0;
}

void KeyboardDlg::OnTabSelected(int index) {
  const int itemId = m_tabs ? m_tabs->GetItemID(index) : 0;
  if (Page* left = PageAt(m_selectedTab); left && m_selectedTab != index) left->Shown(false);
  if (Page* shown = PageAt(index)) shown->Shown(true);
  SetSelectedTab(index);
  // The tab control shows the selected page after this notification; the home view hides the tabs then.
  if (itemId == 0) PostMessageW(KM_HIDE_TABS, 0, 0);
  // The live lighting follows the page shown (the light page's refresh comes with that page).
  m_session->RefreshLiveLighting();
}

void KeyboardDlg::OnKeyboardPressed() {
  ShowKeyboardTabs();
  const int current = m_session->DeviceType();
  if (current < kFirstUnknownType && m_tabs) m_tabs->SetSelectItem(kTabFirstPageIndex);
  const int type = m_keyboards ? m_keyboards->GetCurDeviceType() : 0;
  if (type == 0) return;
  if (type != current) PushTask(task::kSwitchDevice);
}

void KeyboardDlg::ShowHomeView() {
  if (m_tabs) m_tabs->SetSelectItem(kTabHomeIndex);
  HideTabs();
  SetSelectedTab(kTabHomeIndex);
}

void KeyboardDlg::HideTabs() {
  if (m_tabs) m_tabs->SetVisible(0);
  if (m_tabStrip) m_tabStrip->SetVisible(0);
  // The tab control hides its pages with itself; the home page stays, it is the home view.
  if (m_pages[0] && m_tabs && m_tabs->GetSelectItem() == kTabHomeIndex) m_pages[0]->SetVisible(1);
}

void KeyboardDlg::ShowKeyboardTabs() {
  if (m_tabs) m_tabs->SetVisible(1);
  if (m_tabStrip) m_tabStrip->SetVisible(1);
}

bool KeyboardDlg::InKeyboardView() const { return m_tabs && m_tabs->IsVisible(); }

std::string KeyboardDlg::ConnectionText() const {
  return m_connectionText ? std::string(m_connectionText->GetTitle().c_str()) : std::string();
}

void KeyboardDlg::SetVisible(bool visible) {
  m_visible = visible;
  m_session->SetLightPageShown(m_visible && m_selectedTab == kTabItemLightPage);
}

void KeyboardDlg::SetSelectedTab(int index) {
  m_selectedTab = index;
  m_session->SetLightPageShown(m_visible && m_selectedTab == kTabItemLightPage);
}

// ---------------------------------------------------------------------------------------------------------------
// The session's events

void KeyboardDlg::ConnectionChanged(bool connected, bool ready) {
  CloseTransientWindows();
  if (connected) {
    SetConnectionText(lang::kKeyboardConnected);
    if (m_session->DeviceType() < kFirstUnknownType && m_tabs)
      for (int i = 1; i <= 4; ++i) m_tabs->SetItemVisible(i, 1);
  }
  if (!ready) {
    SetConnectionText(lang::kNoKeyboardConnected);
    ShowHomeView();
    return;
  }
  ShowKeyboardTabs();
  // A device type of 300 or more keeps the page the user is on.
  if (m_tabs && m_session->DeviceType() < kFirstUnknownType) m_tabs->SetSelectItem(kTabFirstPageIndex);
}

void KeyboardDlg::DeviceStateChanged(int deviceType, int state) {
  if (!m_keyboards) return;
  if (deviceType == 0)
    m_keyboards->ResetAllState();
  else
    m_keyboards->SetDeviceState(deviceType, state);
}

void KeyboardDlg::DataChanged(Data kind) {
  const int tab = kind == Data::kKeyMappings ? 1 : kind == Data::kMacros ? 2 : kTabItemLightPage;
  if (Page* page = PageAt(tab)) page->Reload();
}

void KeyboardDlg::ProfileChanged(int) {
  if (Page* keys = PageAt(1)) keys->Reload();
}

void KeyboardDlg::UpdateProgress(int titleKey, int percent) {
  const std::string text = LanguageText(titleKey) + "  " + std::to_string(percent) + "%";
  SetProgress(percent, text.c_str(), CRect());
}

void KeyboardDlg::UpgradeStatus(bool firmware, int status) {
  if (auto* page = dynamic_cast<SettingsPage*>(PageAt(kTabItemSettingsPage))) page->SetUpgradeStatus(firmware, status);
}

void KeyboardDlg::UpdateFailed(int titleKey, int reasonKey) {
  UpdateProgress(titleKey, 100);  // the progress overlay goes away
  ShowMessageBox(m_hWnd, LanguageText(reasonKey), LanguageText(titleKey), kMessageBoxNotice);
}

void KeyboardDlg::SetConnectionText(int key) {
  m_connectionTextKey = key;
  if (m_connectionText) m_connectionText->SetTitle(LanguageText(key).c_str());
}

void KeyboardDlg::CloseTransientWindows() {
  struct Transient {
    const char* title;
    bool close;
  };
  static constexpr Transient kTransients[] = {
      {"CloseWindowTipDlg", true}, {"CustomKeyDlg", true},        {"MessageBox", true}, {"WaitDlg", true},
      {"Menu Window", true},       {"KeyboardTip Window", false}, {"ComboWnd", false},
  };
  for (const Transient& t : kTransients) {
    HWND hwnd = Manager::FindWindowW("LumoClient", t.title);
    if (!hwnd || hwnd == m_driverBox) continue;
    if (t.close)
      LumoUI::PostMessageW(hwnd, WM_CLOSE, std::string_view(t.title) == "MessageBox" ? 2 : 0, 0);
    else
      LumoUI::ShowWindow(hwnd, SW_HIDE);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Pages' services

void KeyboardDlg::ShowKeyMappings() {
  // Only the mappings: a reload of the page would also reload the profile list and its current profile.
  if (auto* page = dynamic_cast<CustomKeyPage*>(PageAt(1))) page->ShowMappings();
}

void KeyboardDlg::SelectFirstCustomSlot() {
  m_session->SetCustomLightSlot(0);
  if (auto* page = dynamic_cast<LightPage*>(PageAt(kTabItemLightPage)))
    if (auto* combo = dynamic_cast<MComboBox*>(page->Control(kIdCustomSlotCombo))) combo->SetCurSel(0);
}

std::vector<std::string> KeyboardDlg::RunningApplications() {
  std::vector<std::string> names;
  // This program's own windows are left out: a profile for them would switch whenever the user edits profiles.
  const char* own = gdk_get_program_class();
  for (const host::FocusedApp& app : m_session->RunningApplications())
    if (!own || app.wmClass != own) names.push_back(app.wmClass);
  return names;
}

void KeyboardDlg::EnableTabs(bool enable) {
  if (m_tabs) m_tabs->SetEnabled(enable ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Texts

void KeyboardDlg::UpdateCloseTooltip() {
  if (!m_closeButton) return;
  const bool exits = ReadSetting(platform::kSettingExitMode) == kExitModeExit;
  m_closeButton->SetTooltip(LanguageText(exits ? lang::kTipExit : lang::kMinimizeToTray).c_str());
}

void KeyboardDlg::ReloadTexts() {
  ApplyTexts(m_rows, LanguageText, [this](UINT id) { return GetControl(id); });
  UpdateCloseTooltip();
  if (m_tabs)
    for (std::size_t i = 0; i < std::size(kTabRows); ++i)
      m_tabs->SetItemText(static_cast<int>(i), LanguageText(kTabRows[i].textKey).c_str());
  SetConnectionText(m_session->Connected() && m_connectionTextKey == lang::kKeyboardConnected
                        ? lang::kKeyboardConnected
                        : lang::kNoKeyboardConnected);
  for (auto& page : m_pageObjects)
    if (page) page->ReloadTexts();
  UpdateTrayTexts();
  InvalidateRect(nullptr, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Tray, closing and exit

void KeyboardDlg::ComeForward() {
  ShowWindow(SW_SHOWNORMAL);
  SetVisible(true);
  BringToTop();
  m_session->RefreshLiveLighting();
}

void KeyboardDlg::OnTrayMessage(LPARAM mouse) {
  if (mouse == kTrayLeftDown || mouse == kTrayLeftDoubleClick) ComeForward();
}

void KeyboardDlg::OnCloseButton() {
  if (m_exiting) return;
  int mode = ReadSetting(platform::kSettingExitMode);
  if (mode == kExitModeAsk) {
    CloseTransientWindows();
    ShowCloseTipDialog(m_hWnd);
    mode = ReadSetting(platform::kSettingExitMode);
    UpdateCloseTooltip();
  }
  if (mode == kExitModeHideToTray) {
    ShowWindow(SW_HIDE);
    SetVisible(false);
    m_session->RefreshLiveLighting();
    return;
  }
  ExitSequence("the close choice");
}

void KeyboardDlg::ExitSequence(const char* reason) {
  if (m_exiting) return;
  if (m_endReason.empty()) {
    m_endReason = reason;
    std::fprintf(stderr, "keltrane: ending: %s\n", reason);
  }
  // The tray's exit may come while a dialog or menu runs its loop: the services stop once it has returned.
  if (EndAfterLoops()) {
    m_exitAfterLoops = true;
    return;
  }
  m_exiting = true;
  m_session->Stop(/*ending=*/true);
  if (m_tray) m_tray->Remove();
  m_exitCode = 0;
  DestroyWindow();
}

}  // namespace keltrane::ui
