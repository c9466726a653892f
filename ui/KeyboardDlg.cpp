// The main window: its frame and home page as control rows, start-up of its services, page switching, the
// connection display, language reload, the tray icon, closing and the exit sequence.
#include "ui/KeyboardDlg.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "app/AppState.h"
#include "app/Language.h"
#include "app/ModelData.h"
#include "app/UserSettings.h"
#include "device/DetectionStep.h"
#include "device/TaskCodes.h"
#include "formats/KeyCodes.h"
#include "host/DesktopActions.h"
#include "host/DriverSetup.h"
#include "host/EvdevKeyFilter.h"
#include "host/HotPlug.h"
#include "host/SleepMonitor.h"
#include "model/DeviceType.h"
#include "model/LanguageKeys.h"
#include "platform/FileRead.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ThreadName.h"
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
constexpr UINT KM_SHOW_CONNECTION = WM_USER + 0x301;  // wParam: connected
constexpr UINT KM_DEVICE_CHANGE = WM_USER + 0x302;    // wParam: event; lParam: heap string (the name)
constexpr UINT KM_DEVICE_STATE = WM_USER + 0x303;     // wParam: device type (0 resets all); lParam: state
constexpr UINT KM_ENABLE = WM_USER + 0x304;           // wParam: enable
constexpr UINT KM_LIVE_START = WM_USER + 0x305;
constexpr UINT KM_HIDE_TABS = WM_USER + 0x306;
constexpr UINT KM_RELOAD_PAGE = WM_USER + 0x307;  // wParam: tab index
constexpr UINT KM_RESTORE_LIGHTING = WM_USER + 0x308;
constexpr UINT KM_UPGRADE_STATUS = WM_USER + 0x309;  // wParam: firmware; lParam: the button's status
constexpr UINT KM_UPDATE_FAILED = WM_USER + 0x30A;   // lParam: text key of what went wrong
constexpr UINT KM_OFFER_DRIVER = WM_USER + 0x30B;    // posted by the first paint of the window

constexpr UINT kResourceWindowIcon = 107;
constexpr std::size_t kMaxIconBytes = 1u << 20;

struct TabRow {
  UINT itemId;
  int textKey;
  const char* image;
};
// Index order of the tab items; the settings tab keeps its item id 5.
constexpr TabRow kTabRows[] = {
    {0, lang::kTabHome, "icon/tab_home.png"},       {1, lang::kTabCustomKeys, "icon/tab_customkey.png"},
    {2, lang::kTabMacros, "icon/tab_macro.png"},    {3, lang::kTabLighting, "icon/tab_light.png"},
    {5, lang::kTabSettings, "icon/tab_config.png"},
};
constexpr int kTabHomeIndex = 0;
constexpr int kTabFirstPageIndex = 1;
constexpr int kTabItemLightPage = 3;
constexpr int kTabItemSettingsPage = 4;
constexpr int kFeatureFlagsMidRange = 0x47;

ControlSpec Border(UINT id, CRect rect) {
  ControlSpec r = Row(id, "CArea", Layer::kArea, rect);
  r.setup = [](MControl& c) { static_cast<CArea&>(c).SetTransparent(50, 50, 0xC8C8C8); };
  return r;
}

ControlSpec CaptionButton(UINT id, const char* image, int right, int tooltipKey) {
  ControlSpec r = Row(id, "CImageButton", Layer::kControl, CRect(right - 30, 20, right, 50));
  r.image = image;
  r.imageCount = 4;
  r.tooltipKey = tooltipKey;
  return r;
}

ControlSpec Text(UINT id, CRect rect, int textKey, Color colour, int size, bool bold, int align) {
  ControlSpec r = Row(id, "MText", Layer::kArea, rect);
  r.textKey = textKey;
  r.textColour = colour;
  r.fontSize = size;
  r.align = align;
  if (bold) r.setup = [](MControl& c) { static_cast<MControlFont&>(c).SetFontStyle(FontStyleBold); };
  return r;
}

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

// The program's icon of `size` pixels: beside the data in a build folder, in the icon theme when installed.
std::string ProgramIconPath(int size) {
  const std::string name = "hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/keltrane.png";
  for (const std::string& folder : {platform::ModuleFolder() + "icons/", platform::ModuleFolder() + "../icons/"})
    if (g_file_test((folder + name).c_str(), G_FILE_TEST_IS_REGULAR)) return folder + name;
  return {};
}

}  // namespace

// What key action records (programs, addresses, pasted text, profile switch) do on this desktop.
class KeyboardDlg::ActionRunner : public host::KeyActionRunner {
 public:
  explicit ActionRunner(KeyboardDlg& owner) : m_owner(owner) {}
  void StartProgram(const std::string& path) override { host::StartProgramWithoutShell(path); }
  void OpenAddress(const std::string& address) override { host::OpenAddressWithDesktop(address); }
  void PasteText(const std::string& text) override {
    if (!m_clipboard) m_clipboard = host::MakeGtkClipboardText();
    host::PasteTextThroughClipboard(text, *m_clipboard, m_owner.m_vhidev, host::PauseRunningMainLoop);
  }
  void SwitchProfile(int profileId) override { m_owner.SwitchToProfile(profileId); }

 private:
  KeyboardDlg& m_owner;
  std::unique_ptr<host::ClipboardText> m_clipboard;
};

// What the updater asks of the program, from the worker thread: what shows is posted to the window thread.
class KeyboardDlg::UpdateBridge : public host::UpdateHost {
 public:
  explicit UpdateBridge(KeyboardDlg& owner) : m_owner(owner) {}
  void PostProgress(int percent) override { m_owner.PostMessageW(KM_TRAY, 0, percent); }
  void SetUpgradeStatus(bool firmware, int status) override {
    m_owner.PostMessageW(KM_UPGRADE_STATUS, firmware ? 1 : 0, status);
  }
  void ReportFailure(int textKey) override { m_owner.PostMessageW(KM_UPDATE_FAILED, 0, textKey); }
  int ReadKeyboardFirmwareVersion() override {
    int version = -1;
    if (!m_owner.m_connected.load() || !m_owner.m_link.ReadFirmwareVersion(version)) return -1;
    return version;
  }
  void CloseKeyboardHandles() override { m_owner.m_link.CloseAll(); }
  void RunDetection() override { DetectionStep::Run(m_owner.m_link, m_owner); }
  bool OpenWithDefaultHandler(const std::string& path) override { return host::OpenFileWithDesktop(path); }
  bool StartProgram(const std::string& path) override { return host::StartProgramWithoutShell(path); }
  void EndProgram() override { m_owner.PostMessageW(KM_EXIT, 0, kExitRequest); }

 private:
  KeyboardDlg& m_owner;
};

KeyboardDlg::KeyboardDlg(KeyboardDlgOptions options)
    : m_options(std::move(options)),
      m_link(DeviceLink::Instance()),
      m_operations(m_link, m_data, *this, *this, *this),
      m_worker(m_link, *this, *this, m_operations, *this),
      m_vhidev(host::VHidev::Instance()),
      m_reportFirstFrame(std::getenv("KELTRANE_REPORT_FIRST_FRAME") != nullptr) {}

KeyboardDlg::~KeyboardDlg() {
  if (m_endAfterLoopsTimer) g_source_remove(m_endAfterLoopsTimer);
  // Whatever ended the window, nothing of ours keeps running or holding the keyboard.
  StopServices();
  m_live.reset();
  if (m_tray) m_tray->Remove();
  m_store.CloseDatabase();
}

void KeyboardDlg::StopServices() {
  // The worker first, so no task touches the keyboard while the rest is let go; then everything that calls into
  // the window's controls from its own thread (the worker's live frames, the capture thread's music level).
  // A download in progress ends at its next block, and a version check not started yet does not start.
  if (m_updateClient) m_updateClient->Close();
  m_worker.Stop();
  m_worker.Join();
  {
    std::lock_guard lock(m_checkThreadsLock);
    m_checksStopped = true;
  }
  for (std::thread& check : m_checkThreads)
    if (check.joinable()) check.join();
  m_checkThreads.clear();
  if (m_sleep) m_sleep->Stop();
  if (m_focusSource) g_source_remove(m_focusSource);
  m_focusSource = 0;
  m_focusWatch.reset();
  if (m_monitor) m_monitor->Stop();
  {
    std::lock_guard lock(m_filterLock);
    if (m_filter) m_filter->ShutdownFilter();  // the keyboard's keys reach the desktop directly again
  }
  if (m_keyActions) m_keyActions->StopPlayback();
  StopKeyCapture();
  StopRawInput();
  if (m_live) m_live->Stop();
}

bool KeyboardDlg::Open() {
  const std::string title = DeviceName();
  CPoint at = CentredUnderPointer(kMainWindowWidth, kMainWindowHeight);
  if (!Create(nullptr, title.c_str(), 0x96000000, 0,
              CRect(at.x, at.y, at.x + kMainWindowWidth, at.y + kMainWindowHeight)))
    return false;
  if (Manager::GetBackend() != BackendKind::Gtk) CenterWindow();
  ShowWindow(m_options.startHidden ? SW_HIDE : SW_SHOWNORMAL);
  m_visible = !m_options.startHidden;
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

std::vector<ControlSpec> KeyboardDlg::FrameRows(int w, int h) const {
  std::vector<ControlSpec> rows;
  rows.push_back(Border(31, CRect(0, 0, 1, h)));
  rows.push_back(Border(33, CRect(w - 1, 0, w, h)));
  rows.push_back(Border(32, CRect(0, 0, w, 1)));
  rows.push_back(Border(34, CRect(0, h - 1, w, h)));
  ControlSpec caption = Row(36, "MPicture", Layer::kArea, CRect(1, 1, w - 1, 50));
  caption.image = "pic_caption.png";
  caption.imageCount = 1;
  rows.push_back(caption);
  ControlSpec captionText = Text(kIdCaptionText, CRect((w - 300) / 2, 10, (w + 300) / 2, 40), 0, Color(0xFFC8C8C8), 20,
                                 true, ALIGN_CENTER | VALIGN_CENTER);
  captionText.literal = m_captionText.c_str();
  rows.push_back(captionText);
  rows.push_back(CaptionButton(kIdClose, "main_sysbtn_close.png", w - 20, lang::kMinimizeToTray));
  rows.push_back(CaptionButton(kIdMinimize, "main_sysbtn_min.png", w - 70, lang::kTipMinimize));
  rows.push_back(CaptionButton(kIdWebsite, "main_sysbtn_website.png", w - 120, lang::kTipWebsite));
  ControlSpec strip = Row(kIdTabStrip, "CArea", Layer::kArea, CRect(1, 50, 76, h - 1));
  rows.push_back(strip);
  ControlSpec tabs = Row(kIdTabs, "MTabCtrl", Layer::kControl, CRect(1, 60, 79, h - 10));
  tabs.textColour = Color(0xFFADADAD);
  tabs.setup = [](MControl& c) {
    auto& t = static_cast<MTabCtrl&>(c);
    t.SetTabType(TAB_TYPE_VERTICAL);
    t.SetTabCtrlWidth(80);
    t.SetTabCtrlHeight(80);
    t.SetLeftRightPading(0, 80);
    t.SetTopBottomPading(0, 400);
    t.SetItemWidth(80, 80, 0);
    t.SetItemHeight(80, 80, 0);
  };
  rows.push_back(tabs);
  for (UINT id = kIdHomePage; id <= kIdHomePage + 4; ++id) {
    ControlSpec page = Row(id, "MTabLayout", Layer::kControl, CRect(80, 50, w - 1, h - 1));
    if (id != kIdHomePage) page.setup = [](MControl& c) { c.SetControlVisible(0); };
    rows.push_back(page);
  }
  return rows;
}

namespace {

// The home page: the connection message, the catalogue's keyboards, the version and the copyright line.
std::vector<ControlSpec> HomeRows(int w, int h, const std::string& version, const std::string& copyright) {
  const int left = (w - 360) / 2;
  std::vector<ControlSpec> rows;
  rows.push_back(Text(kIdConnectionText, CRect(left, 280, left + 372, 318), lang::kNoKeyboardConnected,
                      Color(0xFFFFFFFF), 20, true, ALIGN_CENTER | VALIGN_CENTER));
  ControlSpec keyboards = Row(kIdKeyboards, "CDeviceCtrl", Layer::kControl, CRect(left, 318, left + 372, 580));
  keyboards.image = "img_device_state.png";
  keyboards.imageCount = 2;
  keyboards.textColour = Color(0xFFFFFFFF);
  keyboards.fontSize = 13;
  keyboards.setup = [](MControl& c) { static_cast<MControlFont&>(c).SetFontStyle(FontStyleBold); };
  rows.push_back(keyboards);
  ControlSpec ver =
      Text(kIdVersion, CRect(10, h - 40, 170, h - 5), 0, Color(0xFF969696), 12, false, ALIGN_LEFT | VALIGN_CENTER);
  ver.literal = version.c_str();
  rows.push_back(ver);
  ControlSpec copy = Text(kIdCopyright, CRect((w - 700) / 2, h - 40, (w + 700) / 2, h - 5), 0, Color(0xFF969696), 12,
                          false, ALIGN_CENTER | VALIGN_CENTER);
  copy.literal = copyright.c_str();
  rows.push_back(copy);
  return rows;
}

}  // namespace

void KeyboardDlg::InitUI(CRect client) {
  const int w = client.Width(), h = client.Height();
  // The window's own background image rather than a picture control over the whole window: the paint
  // manager renders its background into a cache of the window's size anyway, and a picture control would
  // keep a second cache of the same size (3.5 MiB at 1280 x 720) and copy it on every paint.
  LoadBKImage("main_bkg.png");
  m_captionText = DeviceName();
  m_rows = FrameRows(w, h);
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
    BuildControls(HostOf(*home, LanguageText), HomeRows(w, h, m_versionLabel, m_copyrightLabel));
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
  std::vector<ControlSpec> rows = FrameRows(w, h);
  std::vector<ControlSpec> home = HomeRows(w, h, m_versionLabel, m_copyrightLabel);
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
  OpenVirtualDevice();

  // The filter's observers: software key actions for keys mapped on the host.
  if (m_options.useKeyFilter && !m_options.simulate) {
    auto filter = std::make_unique<host::EvdevKeyFilter>("/dev/input", host::TimeCriticalThreadStart("key filter"));
    m_evdevFilter = filter.get();
    m_keyFilter = std::move(filter);
  }
  m_filter = std::make_unique<host::HidUsbFilter>(
      m_keyFilter.get(), [this] { m_vhidev.ReleaseAll(); }, host::TimeCriticalThreadStart("filter monitor"));
  m_keyActions = std::make_unique<host::SoftwareKeyActions>(
      m_vhidev, [this](int code, KeyMapping* mapping) { return m_filter->LookUpMapping(code, mapping); },
      [this](int macroId) { m_worker.QueueMacro(macroId); }, this);
  m_filter->AddObserver(m_keyActions.get(), &host::SoftwareKeyActions::OnFilterKey);
  m_actionRunner = std::make_unique<ActionRunner>(*this);

  // Live lighting: the audio capture opens only while the light page wants music.
  m_musicFrameMs = 33;
  lighting::LiveLightingOptions live;
  live.audioServer = m_options.audioServer;
  live.audioPeriodMs = m_musicFrameMs;
  live.screen = m_options.session.screen;
  live.settingsName = DeviceName();
  m_live = std::make_unique<lighting::LiveLighting>(
      *this, [this](int level) { m_operations.MusicLevel(level); }, live);

  AddTrayIcon();
  SetProgramIcon();

  host::UpdateHttpSettings http;
  http.caFile = m_options.updateAuthorityFile;
  m_updateClient = std::make_unique<host::UpdateClient>(http);
  m_updateBridge = std::make_unique<UpdateBridge>(*this);
  m_updater = std::make_unique<host::Updater>(*m_updateClient, *m_updateBridge);

  m_link.ClearModes();  // the catalogue's connections are the link's whole table
  m_catalogue.Load(platform::ModuleFolder() + "config.xml", this);
  SetUpdateSources();
  // After a sleep the keyboard is initialised again, as after a connection.
  if (m_options.useSleepMonitor) {
    m_sleep = std::make_unique<host::SleepMonitor>([this] {
      if (m_connected.load() && !m_exiting) PushTask(task::kInitialise);
    });
    m_sleep->Start();
  }
  StartFocusWatch();
  SetMTimer(10);
  m_worker.Start();
  PushTask(task::kSoftwareCheck);
  PushTask(task::kFirstDetection);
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

void KeyboardDlg::SetProgramIcon() {
  std::string bytes;
  const std::string path = ProgramIconPath(48);
  if (path.empty() || !platform::ReadRegularFile(path, kMaxIconBytes, bytes).ok()) return;
  Manager::RegisterResource(kResourceWindowIcon, "PNG", std::vector<BYTE>(bytes.begin(), bytes.end()));
  SetIcon(kResourceWindowIcon);
}

void KeyboardDlg::OpenVirtualDevice() {
  if (m_vhidev.FindVirtualDevice() || !m_options.installDriver) return;
  // The driver set-up and its message box come once the window has drawn its first frame (so it is mapped and
  // shown): opened during the set-up, the box ends up under the window and the program looks hung. A hidden start
  // offers it when the window first shows.
  m_driverOffer = DriverOffer::kWaitingForWindow;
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
  if (!host::InstallDriver(m_vhidev)) {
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
  TrayIconOptions tray;
  tray.id = "keltrane";
  tray.title = DeviceName();
  tray.iconName = "keltrane";
  tray.iconPath = ProgramIconPath(64);
  // A build run from its folder ships the theme beside the data; installed, the system's theme has the icon.
  if (const std::string beside = platform::ModuleFolder() + "icons"; tray.iconPath.rfind(beside, 0) == 0)
    tray.iconThemePath = beside;
  m_tray = std::make_unique<TrayIcon>(
      tray, [this] { PostMessageW(KM_TRAY, 0, kTrayLeftDown); },
      [this](int id) { PostMessageW(WM_COMMAND, static_cast<WPARAM>(id), 0); });
  UpdateTrayTexts();
  if (!m_tray->Add() && m_options.startHidden) {
    // Hidden with no tray to come back from would leave the user nothing to click.
    m_options.startHidden = false;
  }
}

void KeyboardDlg::UpdateTrayTexts() {
  if (!m_tray) return;
  m_tray->SetTooltip(DeviceName());
  m_tray->SetMenu({{kTrayItemCloseBehaviour, LanguageText(lang::kTrayCloseBehavior)},
                   {kTrayItemExit, LanguageText(lang::kTrayExit)}});
}

// ---------------------------------------------------------------------------------------------------------------
// Catalogue and layout

void KeyboardDlg::AddDevice(const DeviceEntry& model) {
  m_models.push_back(model);
  if (m_keyboards) m_keyboards->AddDevice(model.name.c_str(), 0, 0, model.deviceType, true);
}

void KeyboardDlg::AddConnection(const CatalogueEntry& connection) { m_link.AddMode(connection); }

void KeyboardDlg::SetVersionLabel(const std::string& text) {
  m_versionLabel = text;
  if (m_versionText) m_versionText->SetTitle(text.c_str());
}

void KeyboardDlg::SetCopyrightLabel(const std::string& text) {
  m_copyrightLabel = text;
  if (m_copyrightText) m_copyrightText->SetTitle(text.c_str());
}

void KeyboardDlg::LoadLayout(int deviceType) {
  m_deviceType = deviceType;
  SwitchModel(m_layout, deviceType, m_catalogue.Models(), &m_store, UserDataFolder(), platform::ModuleFolder(), this);
  m_menuFlags = m_layout.FeatureFlags();
  SetUpdateSources();
}

void KeyboardDlg::SetUpdateSources() {
  if (!m_updater) return;
  const SoftwareInfo& software = m_catalogue.Software();
  host::UpdateSources sources;
  sources.softwareVersion = software.version;
  sources.softwareUrl = m_options.updateAddress.empty() ? software.upgrade : m_options.updateAddress;
  sources.publicKey = software.upgradeKey;
  sources.firmwareUrl =
      m_options.updateAddress.empty() ? m_layout.FirmwareUrl() : m_options.updateAddress + "firmware/";
  sources.firmwareFile = m_layout.FirmwareFile();
  sources.tempFolder = UserDataFolder() + "temp/";
  sources.programFolder = platform::ModuleFolder();
  m_updater->SetSources(sources);
}

void KeyboardDlg::CheckSoftwareVersion() { StartUpdateCheck(false); }

void KeyboardDlg::CheckFirmwareVersion() { StartUpdateCheck(true); }

void KeyboardDlg::StartUpdateCheck(bool firmware) {
  // A version check waits on the network (up to the connect timeout when offline); on a thread of its own it
  // does not hold up the detection and the keyboard's initialisation queued behind it. Checks run one at a time.
  if (!m_updater || !m_options.checkForUpdates) return;
  std::lock_guard lock(m_checkThreadsLock);
  if (m_checksStopped) return;
  m_checkThreads.emplace_back([this, firmware] {
    platform::NameThisThread("update-check");
    std::lock_guard one(m_checkRunLock);
    if (firmware)
      m_updater->CheckFirmware();
    else
      m_updater->CheckSoftware();
  });
}

void KeyboardDlg::DownloadSoftware() {
  if (!m_updater) return;
  m_downloadTextKey = lang::kUpdateSoftware;
  m_updater->DownloadSoftware();
}

void KeyboardDlg::DownloadFirmwareTool() {
  if (!m_updater) return;
  m_downloadTextKey = lang::kUpdateFirmware;
  m_updater->DownloadFirmwareTool();
}

void KeyboardDlg::StartFirmwareTool() {
  if (m_updater) m_updater->StartFirmwareTool();
}

void KeyboardDlg::ShowDownloadProgress(int percent) {
  const int key = m_downloadTextKey.load() ? m_downloadTextKey.load() : lang::kUpdateSoftware;
  const std::string text = LanguageText(key) + "  " + std::to_string(percent) + "%";
  SetProgress(percent, text.c_str(), CRect());
}

void KeyboardDlg::RegisterHotplug() {
  if (!m_options.useDeviceMonitor || m_options.simulate) return;
  m_monitor = std::make_unique<host::DeviceMonitor>(this);
  if (!m_monitor->Start()) std::fprintf(stderr, "keltrane: no hot-plug notices (udev monitor unavailable)\n");
}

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
    case KM_RUN_KEY_ACTION:
      if (m_actionRunner) host::RunKeyActionRecord(m_store, static_cast<int>(lParam), *m_actionRunner);
      return 1;
    case KM_TRAY:
      // The same message carries the tray icon's mouse messages and the download progress in percent.
      if (lParam >= 0 && lParam <= 100)
        ShowDownloadProgress(static_cast<int>(lParam));
      else
        OnTrayMessage(lParam);
      return 0;
    case KM_UPGRADE_STATUS:
      if (auto* page = dynamic_cast<SettingsPage*>(PageAt(kTabItemSettingsPage)))
        page->SetUpgradeStatus(wParam != 0, static_cast<int>(lParam));
      return 0;
    case KM_UPDATE_FAILED: {
      ShowDownloadProgress(100);  // the progress overlay goes away
      const int title = m_downloadTextKey.load() ? m_downloadTextKey.load() : lang::kUpdateSoftware;
      ShowMessageBox(m_hWnd, LanguageText(static_cast<int>(lParam)), LanguageText(title), kMessageBoxNotice);
      return 0;
    }
    case KM_EXIT:
      if (lParam == kExitRequest) ExitSequence("the update installer takes over");
      return 0;
    case KM_RELOAD_TEXTS:
      ReloadTexts();
      break;
    case KM_SHOW_CONNECTION:
      ApplyConnectionDisplay(wParam != 0);
      return 0;
    case KM_OFFER_DRIVER:
      OfferDriver();
      return 0;
    case KM_DEVICE_CHANGE: {
      std::unique_ptr<std::string> name(reinterpret_cast<std::string*>(lParam));
      OnDeviceChangeMessage(static_cast<unsigned>(wParam), name ? *name : std::string());
      return 0;
    }
    case KM_DEVICE_STATE:
      if (m_keyboards) {
        if (wParam == 0)
          m_keyboards->ResetAllState();
        else
          m_keyboards->SetDeviceState(static_cast<int>(wParam), static_cast<int>(lParam));
      }
      return 0;
    case KM_ENABLE:
      MWindow::EnableWindow(static_cast<int>(wParam));
      return 0;
    case KM_LIVE_START:
      StartLiveLighting();
      return 0;
    case KM_RESTORE_LIGHTING:
      StartLiveLighting();
      RestoreLighting();
      return 0;
    case KM_RELOAD_PAGE:
      if (Page* page = PageAt(static_cast<int>(wParam))) page->Reload();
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
      StopServices();
      break;
    case WM_SHOWWINDOW:
      m_visible = wParam != 0;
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
  const SoftwareInfo& software = m_catalogue.Software();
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
  if (Page* left = PageAt(m_selectedTab.load()); left && m_selectedTab.load() != index) left->Shown(false);
  if (Page* shown = PageAt(index)) shown->Shown(true);
  m_selectedTab = index;
  // The tab control shows the selected page after this notification; the home view hides the tabs then.
  if (itemId == 0) PostMessageW(KM_HIDE_TABS, 0, 0);
  // The live lighting follows the page shown (the light page's refresh comes with that page).
  if (m_live) m_live->Refresh();
  (void)kTabItemLightPage;
}

void KeyboardDlg::OnKeyboardPressed() {
  ShowKeyboardTabs();
  if (m_deviceType.load() < kFirstUnknownType && m_tabs) m_tabs->SetSelectItem(kTabFirstPageIndex);
  const int type = m_keyboards ? m_keyboards->GetCurDeviceType() : 0;
  if (type == 0) return;
  if (type != m_deviceType.load()) PushTask(task::kSwitchDevice);
}

void KeyboardDlg::ShowHomeView() {
  if (m_tabs) m_tabs->SetSelectItem(kTabHomeIndex);
  HideTabs();
  m_selectedTab = kTabHomeIndex;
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

bool KeyboardDlg::Shown() const { return m_visible.load(); }

int KeyboardDlg::PageIndex() { return m_selectedTab.load(); }

bool KeyboardDlg::LightPageShown() { return m_visible.load() && m_tabs && m_selectedTab.load() == kTabItemLightPage; }

// ---------------------------------------------------------------------------------------------------------------
// Connection display

void KeyboardDlg::ShowConnected() { PostMessageW(KM_SHOW_CONNECTION, 1, 0); }
void KeyboardDlg::ShowNoDevice() { PostMessageW(KM_SHOW_CONNECTION, 0, 0); }

void KeyboardDlg::ApplyConnectionDisplay(bool connected) {
  CloseTransientWindows();
  if (!connected) {
    SetConnectionText(lang::kNoKeyboardConnected);
    ShowHomeView();
    m_monitorState = 0;
    return;
  }
  SetConnectionText(lang::kKeyboardConnected);
  const int type = m_deviceType.load();
  if (type < kFirstUnknownType && m_tabs) {
    for (int i = 1; i <= 4; ++i) m_tabs->SetItemVisible(i, 1);
    if (type > kLastProtocolAType) m_menuFlags = kFeatureFlagsMidRange;
  }
  const int kind = m_connectionKind.load();
  const bool throughReceiver = kind == kConnectionReceiver || kind == kConnectionWireless;
  if (throughReceiver && !m_keyboardPresent.load()) {
    SetConnectionText(lang::kNoKeyboardConnected);
    ShowHomeView();
    m_monitorState = 0;
    return;
  }
  ShowKeyboardTabs();
  // A device type of 300 or more keeps the page the user is on.
  if (m_tabs && type < kFirstUnknownType) m_tabs->SetSelectItem(kTabFirstPageIndex);
  PostMessageW(KM_LIVE_START, 0, 0);
  m_monitorState = 0;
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

std::vector<ConnectionCandidate> KeyboardDlg::ConnectionEntries() {
  std::lock_guard lock(m_entriesLock);
  std::vector<ConnectionCandidate> out;
  for (const CatalogueEntry& e : m_catalogue.Connections())
    out.push_back({static_cast<int>(e.vendorId), static_cast<int>(e.productId), e.name, e.deviceType, e.modeValue});
  return out;
}

void KeyboardDlg::MarkEntryPresent(std::size_t index) {
  std::lock_guard lock(m_entriesLock);
  auto& entries = m_catalogue.Connections();
  if (index < entries.size()) entries[index].present = 1;
}

void KeyboardDlg::ResetAllDeviceStates() { PostMessageW(KM_DEVICE_STATE, 0, 0); }

void KeyboardDlg::SetDeviceState(int deviceType, int state) {
  if (deviceType > 0) PostMessageW(KM_DEVICE_STATE, static_cast<WPARAM>(deviceType), state);
}

// ---------------------------------------------------------------------------------------------------------------
// Hot-plug

void KeyboardDlg::OnDeviceChange(unsigned message, unsigned event, const std::string& interfaceName) {
  if (message != host::kDeviceChangeMessage) return;
  auto* name = new std::string(interfaceName);
  if (!PostMessageW(KM_DEVICE_CHANGE, event, reinterpret_cast<LPARAM>(name))) delete name;
}

void KeyboardDlg::OnDeviceChangeMessage(unsigned event, const std::string& interfaceName) {
  host::HotPlugOutcome outcome;
  {
    std::lock_guard lock(m_entriesLock);
    outcome = host::HandleDeviceChange(event, interfaceName, m_catalogue.Connections());
  }
  if (outcome.eventKind != 0) m_monitorState = outcome.eventKind;
  if (outcome.task != 0) PushTask(outcome.task);
}

// ---------------------------------------------------------------------------------------------------------------
// Worker side

void KeyboardDlg::PushTask(int code) {
  m_worker.QueueTask(code);
  if (m_options.onTaskPushed) m_options.onTaskPushed(code);
}

void KeyboardDlg::EnableWindow(bool enable) { PostMessageW(KM_ENABLE, enable ? 1 : 0, 0); }

void KeyboardDlg::StartVisualizer() { PostMessageW(KM_LIVE_START, 0, 0); }

void KeyboardDlg::PlayMacro(int macroId) {
  if (m_keyActions) m_keyActions->PlayMacro(m_store, macroId);
}

int KeyboardDlg::UsageOfVirtualKey(int virtualKey) { return VirtualKeyToHidUsage(virtualKey); }

void KeyboardDlg::ReloadKeyPage() { PostMessageW(KM_RELOAD_PAGE, 1, 0); }
void KeyboardDlg::ReloadMacroPage() { PostMessageW(KM_RELOAD_PAGE, 2, 0); }
void KeyboardDlg::ReloadLightPage() { PostMessageW(KM_RELOAD_PAGE, 3, 0); }

void KeyboardDlg::ApplyLightStatus() {
  // Posted after the light page's reload, so the mode it restores is the stored one.
  PostMessageW(KM_RESTORE_LIGHTING, 0, 0);
}

void KeyboardDlg::StartLiveLighting() {
  if (!m_live) return;
  m_live->Start(m_layout.RowCount(), m_layout.ColumnCount(), CommandSetOf(m_deviceType.load()) == CommandSet::B);
  m_live->Refresh();
}

void KeyboardDlg::RestoreLighting() {
  // The first initialisation finds the keyboard as it kept itself; every later one (plugged in again, a resume) may
  // find it at its power-on state, so the stored lighting is written again. Key mappings and macros live on the
  // host (the filter's table was handed over by the same initialisation). Initialisations that come together (a
  // resume that also re-plugs the keyboard) write once.
  const auto now = std::chrono::steady_clock::now();
  const bool first = !m_initialisedOnce;
  m_initialisedOnce = true;
  if (first || !m_connected.load() || !(m_menuFlags.load() & kFeatureLighting) || !PageAt(kTabItemLightPage)) return;
  if (now - m_lastRestore < kRestoreInterval) return;
  m_lastRestore = now;
  PushTask(task::kWriteLighting);
  if (m_lightFlags.load() & lightbit::kPerKey) PushTask(task::kWriteColours);
}

void KeyboardDlg::ConfigureFilter() {
  std::vector<KeyMapping> mappings;
  m_store.ListKeyMappings(m_currentProfile.load(), 0, mappings);
  std::lock_guard lock(m_filterLock);
  if (m_filter && !m_exiting) m_filter->ConfigureFilter(mappings);
}

std::uint32_t KeyboardDlg::LiveColour(int row, int column, bool screen) {
  return m_live ? m_live->LiveColour(row, column, screen) : 0;
}

LumoUI::KeyboardCtrl* KeyboardDlg::LightView() {
  auto* adapter = dynamic_cast<KeyboardViewAdapter*>(KeyboardView(kFeatureLighting));
  return adapter ? adapter->View() : nullptr;
}

void KeyboardDlg::SetKeyColor(int keyCode, std::uint32_t colour) {
  if (KeyboardCtrl* view = LightView()) view->SetKeyColor(static_cast<DWORD>(keyCode), colour);
}

std::vector<LiveKeyItem> KeyboardDlg::GetKeyItems() {
  std::vector<LiveKeyItem> items;
  if (KeyboardCtrl* view = LightView())
    for (KEY_INFO* key : view->GetKeyItems())
      items.push_back({m_layout.LightPosition(key->keyValue), view->GetKeyColor(key->keyValue)});
  return items;
}

void KeyboardDlg::SetAllKeysColour(std::uint32_t colour) {
  if (KeyboardCtrl* view = LightView()) view->ResetAllItemsColor(colour);
}

void KeyboardDlg::ShowKeyColours(const std::vector<KeyColour>& colours) {
  if (KeyboardCtrl* view = LightView())
    for (const KeyColour& c : colours)
      view->SetKeyColor(static_cast<DWORD>(c.keyCode), static_cast<COLORREF>(c.keyRgb));
}

void KeyboardDlg::PostKeyAction(int actionId) { PostMessageW(KM_RUN_KEY_ACTION, 0, actionId); }

// ---------------------------------------------------------------------------------------------------------------
// Pages' services

void KeyboardDlg::ShowKeyMappings() {
  // Only the mappings: a reload of the page would also reload the profile list and its current profile.
  if (auto* page = dynamic_cast<CustomKeyPage*>(PageAt(1))) page->ShowMappings();
}

void KeyboardDlg::SelectFirstCustomSlot() {
  m_customLightSlot = 0;
  if (auto* page = dynamic_cast<LightPage*>(PageAt(kTabItemLightPage)))
    if (auto* combo = dynamic_cast<MComboBox*>(page->Control(kIdCustomSlotCombo))) combo->SetCurSel(0);
}

bool KeyboardDlg::ResetModelDatabase() {
  // The model of the keyboard in use: its database is the one recreated, and its layout (which reopens the
  // database) is loaded again, so the pages stay on the connected keyboard.
  const bool created = m_store.ResetDatabase();
  LoadLayout(m_deviceType.load());
  ConfigureFilter();
  return created && m_store.IsDatabaseOpen();
}

void KeyboardDlg::SwitchToProfile(int profileId) {
  if (profileId <= 0 || profileId == m_currentProfile.load()) return;
  // A profile deleted since it was named has nothing to switch to.
  std::string name;
  if (!m_store.GetProfileName(profileId, name)) return;
  // As a click in the profiles list does: the profile becomes the one the list, the key page and the next start
  // show.
  m_store.SetActiveProfile(profileId);
  m_currentProfile = profileId;
  ConfigureFilter();
  if (Page* keys = PageAt(1)) keys->Reload();
}

void KeyboardDlg::StartFocusWatch() {
  if (!m_options.followApplications) return;
  // On X11 the active window is the window manager's word, read on the toolkit's display. In a Wayland session the
  // compositor's toplevel list tells it (also for the windows on Xwayland, this program's among them); a compositor
  // without that list leaves profiles as the user sets them, and the watch says so once.
  const char* displayName = nullptr;
  if (m_options.session.focus == platform::FocusBackend::kX11) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    displayName = gdk_display_get_name(display);
  }
  m_focusWatch = host::MakeFocusWatch(m_options.session.focus);
  if (!m_focusWatch->Start(displayName)) {
    m_focusWatch.reset();
    return;
  }
  m_focusSource = g_unix_fd_add(
      m_focusWatch->ConnectionFd(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](int, GIOCondition, gpointer data) -> gboolean {
        auto* self = static_cast<KeyboardDlg*>(data);
        self->OnFocusChange();
        if (self->FollowsApplications()) return G_SOURCE_CONTINUE;
        // The connection broke: a watch on its closed descriptor would fire without end.
        self->m_focusSource = 0;
        return G_SOURCE_REMOVE;
      },
      this);
}

void KeyboardDlg::OnFocusChange() {
  host::FocusedApp focused;
  if (!m_focusWatch || !m_focusWatch->ReadPending(&focused) || m_exiting) return;
  std::vector<ProfileRecord> records;
  m_store.ListProfiles(records);
  std::vector<host::AppProfile> profiles;
  for (const ProfileRecord& record : records) profiles.push_back({record.profileId, record.app});
  if (const int next = m_appSwitcher.OnFocus(focused, profiles, m_currentProfile.load())) SwitchToProfile(next);
}

std::vector<std::string> KeyboardDlg::RunningApplications() {
  std::vector<std::string> names;
  // This program's own windows are left out: a profile for them would switch whenever the user edits profiles.
  const char* own = gdk_get_program_class();
  if (!m_focusWatch) return names;
  for (const host::FocusedApp& app : m_focusWatch->RunningApplications())
    if (!own || app.wmClass != own) names.push_back(app.wmClass);
  return names;
}

void KeyboardDlg::SetLightMode(int mode, int flags) {
  m_lightMode = mode;
  m_lightFlags = flags;
  if (m_live) m_live->Refresh();
}

void KeyboardDlg::EnableTabs(bool enable) {
  if (m_tabs) m_tabs->SetEnabled(enable ? 1 : 0);
}

host::EvdevInputHub& KeyboardDlg::InputHub() {
  if (!m_inputHub)
    m_inputHub =
        std::make_unique<host::EvdevInputHub>(m_evdevFilter, "/dev/input", host::TimeCriticalThreadStart("recorder"));
  return *m_inputHub;
}

bool KeyboardDlg::StartKeyCapture(std::shared_ptr<host::CaptureSubscriber> subscriber) {
  if (!m_captureHook) {
    m_captureHook = std::make_unique<host::KeyCaptureHook>(
        m_options.session.input == platform::InputBackend::kEvdev ? InputHub().MakeGrab() : host::MakeXKeyboardGrab());
  }
  m_captureHook->Subscribe(std::move(subscriber));
  const int fd = m_captureHook->ConnectionFd();
  if (fd >= 0 && m_captureWatch == 0) {
    m_captureWatch = g_unix_fd_add(
        fd, G_IO_IN,
        [](int, GIOCondition, gpointer data) -> gboolean {
          auto* self = static_cast<KeyboardDlg*>(data);
          if (self->m_captureHook) self->m_captureHook->Dispatch();
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  return m_captureHook->IsGrabbing();
}

void KeyboardDlg::StopKeyCapture() {
  if (m_captureWatch) g_source_remove(std::exchange(m_captureWatch, 0));
  if (!m_captureHook) return;
  m_captureHook->UnsubscribeAll();
  m_captureHook->Uninstall();
}

bool KeyboardDlg::StartRawInput(std::function<void(const host::RecordedEvent& event)> sink) {
  m_rawSink = std::move(sink);
  if (!m_keyNames) m_keyNames = std::make_unique<platform::XkbKeyNames>();
  if (!m_rawInput) {
    if (m_options.session.input == platform::InputBackend::kEvdev)
      m_rawInput = InputHub().MakeRecorder();
    else
      m_rawInput = std::make_unique<host::RawInputRecorder>();
  }
  if (!m_rawInput->IsRegistered() && !m_rawInput->RegisterRecorder()) return false;
  if (m_rawWatch == 0) {
    m_rawWatch = g_unix_fd_add(
        m_rawInput->ConnectionFd(), G_IO_IN,
        [](int, GIOCondition, gpointer data) -> gboolean {
          auto* self = static_cast<KeyboardDlg*>(data);
          std::vector<host::RawInput> inputs;
          self->m_rawInput->ReadPending(&inputs);
          for (const host::RawInput& raw : inputs) {
            host::RecordedEvent event;
            host::DecodeRawInput(raw, *self->m_keyNames, &event);
            if (event.kind != 0 && self->m_rawSink) self->m_rawSink(event);
          }
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  return true;
}

void KeyboardDlg::StopRawInput() {
  if (m_rawWatch) g_source_remove(std::exchange(m_rawWatch, 0));
  if (m_rawInput) m_rawInput->Unregister();
  m_rawSink = nullptr;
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
  SetConnectionText(m_connected.load() && m_connectionTextKey == lang::kKeyboardConnected ? lang::kKeyboardConnected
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
  m_visible = true;
  BringToTop();
  if (m_live) m_live->Refresh();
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
    m_visible = false;
    if (m_live) m_live->Refresh();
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
  StopServices();
  m_vhidev.Close();
  if (m_tray) m_tray->Remove();
  m_exitCode = 0;
  DestroyWindow();
}

}  // namespace keltrane::ui
