// The tray icon against a test StatusNotifierWatcher on the session bus (registration, clicks, menu, tooltip, removal,
// a watcher that comes and goes), its GtkStatusIcon on a stand-in X11 tray, and its failure without either.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <unistd.h>
#include <cstdlib>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "TestStatusWatcher.h"
#include "tests/platform/TempDir.h"
#include "ui/StatusNotifier.h"
#include "ui/TrayIcon.h"

// Xlib last: its None, Bool and Status macros would rename names of the headers above.
#include <X11/Xlib.h>
#undef None
#undef Bool
#undef Status

using keltrane::testing::MenuLine;
using keltrane::testing::RunMainContextFor;
using keltrane::testing::RunMainContextUntil;
using keltrane::testing::TestStatusWatcher;
using keltrane::ui::TrayIcon;
using keltrane::ui::TrayIconOptions;
using keltrane::ui::TrayMenuEntry;

namespace {

// GTK's accessibility bridge looks for its own bus on the session bus and warns on stderr when a test bus has none;
// the tests count the icon's own stderr lines, so the bridge stays off.
[[maybe_unused]] const bool kNoAccessibilityBridge = [] { return ::setenv("NO_AT_BRIDGE", "1", 1) == 0; }();

const std::string kIconPng = std::string(KELTRANE_DATA_DIR) + "/icons/hicolor/48x48/apps/keltrane.png";
const std::string kIconIco = std::string(KELTRANE_DATA_DIR) + "/icons/Keltrane.ico";

TrayIconOptions Options(const std::string& iconPath = kIconPng) {
  return {"keltrane", "Keltrane K7", "keltrane", iconPath, std::string(KELTRANE_DATA_DIR) + "/icons"};
}

const std::vector<TrayMenuEntry> kMenu = {{200, "Close behaviour"}, {100, "Exit"}};

// The selection name of the X11 tray of the default screen of `x`.
std::string TraySelection(Display* x) { return "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x)); }

// Whether the X display of DISPLAY has a system tray; the cases that need none skip on a desktop that has one.
bool DisplayHasTray() {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  const bool owned = XGetSelectionOwner(x, XInternAtom(x, TraySelection(x).c_str(), False)) != 0;
  XCloseDisplay(x);
  return owned;
}

// Counts the lines of captured stderr.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!watcher.Connected()) GTEST_SKIP() << "no session bus answers at DBUS_SESSION_BUS_ADDRESS";
    if (watcher.NameOnBus(TestStatusWatcher::kName)) GTEST_SKIP() << "another StatusNotifierWatcher runs on this bus";
  }

  std::unique_ptr<TrayIcon> MakeIcon(const TrayIconOptions& options = Options()) {
    auto icon = std::make_unique<TrayIcon>(
        options, [this] { ++activations; }, [this](int id) { menuIds.push_back(id); });
    icon->SetMenu(kMenu);
    return icon;
  }

  // An icon added while the watcher runs, registered with it.
  std::unique_ptr<TrayIcon> AddedIcon() {
    EXPECT_TRUE(watcher.Own());
    auto icon = MakeIcon();
    EXPECT_TRUE(icon->Add());
    EXPECT_TRUE(watcher.WaitForRegistration());
    return icon;
  }

  TestStatusWatcher watcher;
  int activations = 0;
  std::vector<int> menuIds;
};

TEST_F(TrayIconTest, AddRegistersTheItemWithTheWatcherAndExportsItsProperties) {
  auto icon = AddedIcon();
  EXPECT_EQ(icon->GetKind(), TrayIcon::Kind::StatusNotifierItem);
  EXPECT_TRUE(icon->Added());
  ASSERT_EQ(watcher.Registrations().size(), 1u);
  EXPECT_EQ(watcher.Item(), icon->BusName());
  EXPECT_TRUE(std::regex_match(icon->BusName(),
                               std::regex("org\\.kde\\.StatusNotifierItem-" + std::to_string(getpid()) + "-[0-9]+")))
      << icon->BusName();

  const std::pair<const char*, std::string> strings[] = {
      {"Category", "ApplicationStatus"}, {"Id", "keltrane"},
      {"Title", "Keltrane K7"},          {"Status", "Active"},
      {"IconName", "keltrane"},          {"IconThemePath", std::string(KELTRANE_DATA_DIR) + "/icons"},
  };
  for (const auto& [name, value] : strings) EXPECT_EQ(watcher.StringProperty(name), value) << name;
  EXPECT_EQ(watcher.ToolTipText(), "Keltrane K7");

  GVariant* menu = watcher.ItemProperty("Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_STREQ(g_variant_get_string(menu, nullptr), "/MenuBar");
  g_variant_unref(menu);
  GVariant* isMenu = watcher.ItemProperty("ItemIsMenu");
  ASSERT_NE(isMenu, nullptr);
  EXPECT_FALSE(g_variant_get_boolean(isMenu));
  g_variant_unref(isMenu);

  // Activate only reaches onActivate; nothing else was clicked.
  EXPECT_TRUE(watcher.Activate());
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(menuIds.empty());
}

TEST_F(TrayIconTest, IconPixmapHoldsTheIconFileInSeveralSizesAndNothingWhenItIsMissing) {
  struct Case {
    std::string path;
    std::vector<std::pair<int, int>> sizes;
  };
  const Case cases[] = {
      {kIconPng, {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}}},
      {kIconIco, {}},  // filled in below: the sizes depend on the .ico's largest image
      {std::string(KELTRANE_DATA_DIR) + "/icons/no-such-icon.png", {}},
      {"", {}},
  };
  ASSERT_TRUE(watcher.Own());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto icon = MakeIcon(Options(c.path));
    const size_t before = watcher.Registrations().size();
    ASSERT_TRUE(icon->Add());
    ASSERT_TRUE(watcher.WaitForRegistration(before));
    const auto sizes = watcher.PixmapSizes();
    if (c.path == kIconIco) {
      // The .ico decodes: at least its own image, every one whole.
      ASSERT_FALSE(sizes.empty());
      for (const auto& size : sizes) EXPECT_GT(size.first, 0);
    } else {
      EXPECT_EQ(sizes, c.sizes);
    }
    EXPECT_EQ(watcher.StringProperty("IconName"), "keltrane");  // the host's fallback when no pixmap loads
  }
}

TEST(IconPixmapTest, PixelsAreArgbInNetworkByteOrder) {
  // A 1x1 PNG would need an encoder here; the shipped icon's corner pixel against gdk-pixbuf's own reading will do.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(kIconPng.c_str(), nullptr);
  ASSERT_NE(pixbuf, nullptr);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf));
  const int w = gdk_pixbuf_get_width(pixbuf);
  const guint8* rgba = gdk_pixbuf_read_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const auto images = keltrane::ui::LoadIconPixmaps(kIconPng);
  ASSERT_FALSE(images.empty());
  const auto& full = images.back();
  ASSERT_EQ(full.width, w);
  // The centre pixel (opaque in the icon) and a corner one.
  for (const auto& [x, y] : {std::pair{w / 2, w / 2}, std::pair{0, 0}}) {
    const guint8* src = rgba + y * stride + x * 4;
    const uint8_t* dst = full.argb.data() + (static_cast<size_t>(y) * w + x) * 4;
    EXPECT_EQ((std::vector<int>{dst[0], dst[1], dst[2], dst[3]}), (std::vector<int>{src[3], src[0], src[1], src[2]}))
        << x << "," << y;
  }
  g_object_unref(pixbuf);
}

TEST_F(TrayIconTest, MenuHasTheEntriesInOrderAndAClickReportsTheEntryId) {
  auto icon = AddedIcon();
  bool ok = false;
  EXPECT_EQ(watcher.MenuLayout(&ok), (std::vector<MenuLine>{{1, "Close behaviour"}, {2, "Exit"}}));
  EXPECT_TRUE(ok) << watcher.LastError();

  struct Case {
    int dbusId;
    const char* event;
    bool accepted;
    std::vector<int> menuIds;  // all onMenu calls so far
  };
  const Case cases[] = {
      {2, "clicked", true, {100}},       {1, "clicked", true, {100, 200}},
      {1, "hovered", true, {100, 200}},  // other events are accepted and do nothing
      {0, "clicked", true, {100, 200}},  // the root is no entry
      {3, "clicked", false, {100, 200}}, {-1, "clicked", false, {100, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dbusId) + " " + c.event);
    GVariant* reply = watcher.CallItem("/MenuBar", "com.canonical.dbusmenu", "Event",
                                       g_variant_new("(isvu)", c.dbusId, c.event, g_variant_new_int32(0), 0u));
    EXPECT_EQ(reply != nullptr, c.accepted) << watcher.LastError();
    if (reply) g_variant_unref(reply);
    EXPECT_EQ(menuIds, c.menuIds);
  }
  EXPECT_EQ(activations, 0);
}

TEST_F(TrayIconTest, MenuAnswersItsOtherMethodsAndProperties) {
  auto icon = AddedIcon();
  struct Case {
    const char* method;
    GVariant* parameters;
    const char*
        reply;  // printed form (of the layout alone for GetLayout: the revision is the item's own); null: an error
  };
  const Case cases[] = {
      {"GetLayout", g_variant_new_parsed("(2, -1, @as [])"),
       "(2, {'label': <'Exit'>, 'enabled': <true>, 'visible': <true>}, @av [])"},
      {"GetLayout", g_variant_new_parsed("(0, 0, ['children-display'])"),
       "(0, {'children-display': <'submenu'>}, @av [])"},
      {"GetLayout", g_variant_new_parsed("(7, -1, @as [])"), nullptr},
      {"GetGroupProperties", g_variant_new_parsed("([1, 9], ['label'])"), "([(1, {'label': <'Close behaviour'>})],)"},
      {"GetProperty", g_variant_new("(is)", 1, "label"), "(<'Close behaviour'>,)"},
      {"GetProperty", g_variant_new("(is)", 1, "icon-name"), nullptr},
      {"AboutToShow", g_variant_new("(i)", 0), "(false,)"},
      {"EventGroup", g_variant_new_parsed("([(2, 'clicked', <0>, uint32 0), (9, 'clicked', <0>, uint32 0)],)"),
       "([9],)"},
      {"EventGroup", g_variant_new_parsed("([(9, 'clicked', <0>, uint32 0)],)"), nullptr},
      {"AboutToShowGroup", g_variant_new_parsed("([0, 1, 5],)"), "(@ai [], [5])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    GVariant* reply = watcher.CallItem("/MenuBar", "com.canonical.dbusmenu", c.method, c.parameters);
    if (!c.reply) {
      EXPECT_EQ(reply, nullptr);
    } else {
      ASSERT_NE(reply, nullptr) << watcher.LastError();
      const bool layout = std::string(c.method) == "GetLayout";
      GVariant* shown = layout ? g_variant_get_child_value(reply, 1) : g_variant_ref(reply);
      gchar* text = g_variant_print(shown, TRUE);
      EXPECT_STREQ(text, c.reply);
      g_free(text);
      g_variant_unref(shown);
    }
    if (reply) g_variant_unref(reply);
  }
  // The group with one good click reported it.
  EXPECT_EQ(menuIds, std::vector<int>{100});

  const std::pair<const char*, const char*> properties[] = {
      {"Version", "uint32 3"},
      {"Status", "'normal'"},
      {"TextDirection", "'ltr'"},
  };
  for (const auto& [name, printed] : properties) {
    GVariant* reply = watcher.CallItem("/MenuBar", "org.freedesktop.DBus.Properties", "Get",
                                       g_variant_new("(ss)", "com.canonical.dbusmenu", name));
    ASSERT_NE(reply, nullptr) << name << ": " << watcher.LastError();
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    gchar* text = g_variant_print(value, TRUE);
    EXPECT_STREQ(text, printed) << name;
    g_free(text);
    g_variant_unref(value);
    g_variant_unref(reply);
  }
}

TEST_F(TrayIconTest, SetMenuReplacesTheLayoutAndSignalsLayoutUpdated) {
  auto icon = AddedIcon();
  ASSERT_EQ(watcher.MenuLayout().size(), 2u);
  const int before = watcher.SignalCount("LayoutUpdated");
  icon->SetMenu({{100, "Beenden"}, {200, "Schließverhalten"}, {300, "Save_as"}});
  EXPECT_TRUE(RunMainContextUntil([&] { return watcher.SignalCount("LayoutUpdated") == before + 1; }));
  // An underscore would be a mnemonic mark in dbusmenu: a literal one goes doubled.
  EXPECT_EQ(watcher.MenuLayout(), (std::vector<MenuLine>{{1, "Beenden"}, {2, "Schließverhalten"}, {3, "Save__as"}}));
  // Ids follow the new order.
  EXPECT_TRUE(watcher.ClickMenu(1));
  EXPECT_TRUE(watcher.ClickMenu(3));
  EXPECT_EQ(menuIds, (std::vector<int>{100, 300}));
}

TEST_F(TrayIconTest, SetTooltipChangesTheToolTipAndSignalsNewToolTip) {
  auto icon = AddedIcon();
  const int before = watcher.SignalCount("NewToolTip");
  icon->SetTooltip("Keltrane K7 - disconnected");
  EXPECT_TRUE(RunMainContextUntil([&] { return watcher.SignalCount("NewToolTip") == before + 1; }));
  EXPECT_EQ(watcher.ToolTipText(), "Keltrane K7 - disconnected");
  EXPECT_EQ(watcher.StringProperty("Title"), "Keltrane K7");  // the title stays the device name
}

TEST_F(TrayIconTest, TooltipAndMenuSetBeforeAddAreTheOnesShown) {
  ASSERT_TRUE(watcher.Own());
  auto icon = MakeIcon();
  icon->SetTooltip("before");
  icon->SetMenu({{5, "Only"}});
  ASSERT_TRUE(icon->Add());
  ASSERT_TRUE(watcher.WaitForRegistration());
  EXPECT_EQ(watcher.ToolTipText(), "before");
  EXPECT_EQ(watcher.MenuLayout(), (std::vector<MenuLine>{{1, "Only"}}));
}

TEST_F(TrayIconTest, RemoveTakesTheItemOffTheBusAndALaterAddRegistersAgain) {
  auto icon = AddedIcon();
  const std::string first = icon->BusName();
  ASSERT_TRUE(watcher.NameOnBus(first));

  icon->Remove();
  EXPECT_FALSE(watcher.NameOnBus(first));
  EXPECT_FALSE(icon->Added());
  EXPECT_EQ(icon->GetKind(), TrayIcon::Kind::None);
  EXPECT_EQ(icon->BusName(), "");
  EXPECT_FALSE(watcher.Activate());  // nothing answers at the old name
  icon->Remove();                    // twice is harmless

  EXPECT_TRUE(icon->Add());
  EXPECT_TRUE(icon->Add());  // idempotent: one registration, one name
  ASSERT_TRUE(watcher.WaitForRegistration(1));
  RunMainContextFor(100);
  EXPECT_EQ(watcher.Registrations().size(), 2u);
  EXPECT_NE(icon->BusName(), first);
  EXPECT_EQ(watcher.Item(), icon->BusName());
  EXPECT_TRUE(watcher.Activate());
  EXPECT_EQ(activations, 1);

  // Destruction removes too.
  const std::string second = icon->BusName();
  icon.reset();
  EXPECT_FALSE(watcher.NameOnBus(second));
}

TEST_F(TrayIconTest, WithoutABusAddressTheSocketInTheRuntimeFolderIsTheBus) {
  // The test bus's socket, linked as <runtime>/bus, stands for a desktop that only has the runtime folder's bus.
  const std::string address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string prefix = "unix:path=";
  if (address.rfind(prefix, 0) != 0) GTEST_SKIP() << "the test bus is not at a unix:path address: " << address;
  const std::string socket = address.substr(prefix.size(), address.find(',') - prefix.size());
  keltrane::testing::TempDir runtime;
  ASSERT_EQ(symlink(socket.c_str(), (runtime / "bus").c_str()), 0);
  ASSERT_TRUE(watcher.Own());  // connected before the address goes

  keltrane::testing::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path());
  g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  auto icon = MakeIcon();
  const bool added = icon->Add();
  g_setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), TRUE);
  EXPECT_TRUE(added);
  EXPECT_EQ(icon->GetKind(), TrayIcon::Kind::StatusNotifierItem);
  EXPECT_TRUE(watcher.WaitForRegistration());
  EXPECT_EQ(watcher.Item(), icon->BusName());
}

TEST_F(TrayIconTest, AMenuEntryMayDestroyTheIcon) {
  ASSERT_TRUE(watcher.Own());
  std::unique_ptr<TrayIcon> icon;
  std::vector<int> seen;
  icon = std::make_unique<TrayIcon>(
      Options(), [] {},
      [&](int id) {
        seen.push_back(id);
        icon.reset();  // the exit entry ends the program's icon from inside its own callback
      });
  icon->SetMenu(kMenu);
  ASSERT_TRUE(icon->Add());
  ASSERT_TRUE(watcher.WaitForRegistration());
  const std::string name = watcher.Item();
  EXPECT_TRUE(watcher.ClickMenu(2));
  EXPECT_EQ(seen, std::vector<int>{100});
  EXPECT_EQ(icon, nullptr);
  EXPECT_FALSE(watcher.NameOnBus(name));
}

TEST_F(TrayIconTest, AWatcherAppearingAfterAddGetsTheItemRegistered) {
  if (DisplayHasTray()) GTEST_SKIP() << "the X display has a system tray";
  auto icon = MakeIcon();
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(icon->Add());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Lines(err), 1) << err;
  EXPECT_NE(err.find("org.kde.StatusNotifierWatcher"), std::string::npos) << err;
  EXPECT_EQ(icon->GetKind(), TrayIcon::Kind::None);
  EXPECT_TRUE(watcher.NameOnBus(icon->BusName()));  // exported, waiting for a watcher

  ASSERT_TRUE(watcher.Own());
  ASSERT_TRUE(watcher.WaitForRegistration());
  EXPECT_EQ(watcher.Item(), icon->BusName());
  EXPECT_EQ(icon->GetKind(), TrayIcon::Kind::StatusNotifierItem);
  EXPECT_TRUE(icon->Added());
  EXPECT_TRUE(watcher.Activate());
  EXPECT_EQ(activations, 1);
}

TEST_F(TrayIconTest, AWatcherThatLeavesAndComesBackGetsTheItemAgain) {
  if (DisplayHasTray()) GTEST_SKIP() << "the X display has a system tray";
  auto icon = AddedIcon();

  ::testing::internal::CaptureStderr();
  watcher.Disown();
  EXPECT_TRUE(RunMainContextUntil([&] { return !icon->Added(); }));
  RunMainContextFor(50);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Lines(err), 1) << err;
  EXPECT_EQ(icon->GetKind(), TrayIcon::Kind::None);

  ASSERT_TRUE(watcher.Own());
  ASSERT_TRUE(watcher.WaitForRegistration(1));
  EXPECT_EQ(watcher.Registrations(), (std::vector<std::string>{icon->BusName(), icon->BusName()}));
  EXPECT_EQ(icon->GetKind(), TrayIcon::Kind::StatusNotifierItem);
  EXPECT_EQ(watcher.MenuLayout().size(), 2u);
}

// Without a watcher, a session bus or an X tray, Add is false with one line on stderr, and the icon stays usable.
TEST(TrayIconWithoutTrayTest, AddFailsWithOneStderrLineAndNothingBreaks) {
  if (DisplayHasTray()) GTEST_SKIP() << "the X display has a system tray";
  keltrane::testing::TempDir runtime;
  struct Case {
    const char* name;
    const char* busAddress;  // null: unset; "test": the test bus
    const char* expected;    // part of the stderr line
  };
  const Case cases[] = {
      {"a bus without a watcher", "test", "no org.kde.StatusNotifierWatcher"},
      {"a bus address nobody answers", "unix:path=/nonexistent/keltrane-bus", "no session bus"},
      {"no bus address and no runtime bus socket", nullptr, "no session bus"},
  };
  const std::string savedAddress = g_getenv("DBUS_SESSION_BUS_ADDRESS") ? g_getenv("DBUS_SESSION_BUS_ADDRESS") : "";
  keltrane::testing::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool testBus = c.busAddress && std::string(c.busAddress) == "test";
    if (testBus && savedAddress.empty()) continue;  // no test bus: the case cannot be set up
    if (c.busAddress) {
      g_setenv("DBUS_SESSION_BUS_ADDRESS", testBus ? savedAddress.c_str() : c.busAddress, TRUE);
    } else {
      g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    TrayIcon icon(
        Options(), [] {}, [](int) {});
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(icon.Add());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    EXPECT_NE(err.find("tray"), std::string::npos) << err;
    EXPECT_FALSE(icon.Added());
    EXPECT_EQ(icon.GetKind(), TrayIcon::Kind::None);
    icon.SetTooltip("still fine");
    icon.SetMenu(kMenu);
    icon.Remove();
    icon.Remove();
  }
  if (savedAddress.empty()) {
    g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  } else {
    g_setenv("DBUS_SESSION_BUS_ADDRESS", savedAddress.c_str(), TRUE);
  }
}

// The session bus itself ends (the desktop session is going away): the icon is no longer shown, says so once, and
// later calls fail cleanly.
TEST(TrayIconBusTest, ABusThatEndsLeavesTheIconNotShownWithOneStderrLine) {
  if (DisplayHasTray()) GTEST_SKIP() << "the X display has a system tray";
  gchar* program = g_find_program_in_path("dbus-daemon");
  if (!program) GTEST_SKIP() << "dbus-daemon is not installed";
  g_free(program);
  keltrane::testing::TempDir dir;
  const std::string listen = "--address=unix:path=" + dir / "socket";
  GSubprocess* daemon = g_subprocess_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE), nullptr,
      "dbus-daemon", "--session", "--nofork", "--print-address=1", listen.c_str(), nullptr);
  ASSERT_NE(daemon, nullptr);
  // The address line comes once the bus listens.
  GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon));
  gchar* address = g_data_input_stream_read_line(out, nullptr, nullptr, nullptr);
  g_object_unref(out);
  ASSERT_NE(address, nullptr);
  keltrane::testing::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address);
  g_free(address);

  {
    TestStatusWatcher watcher;
    ASSERT_TRUE(watcher.Own());
    TrayIcon icon(
        Options(), [] {}, [](int) {});
    ASSERT_TRUE(icon.Add());
    ASSERT_TRUE(watcher.WaitForRegistration());

    ::testing::internal::CaptureStderr();
    g_subprocess_force_exit(daemon);
    g_subprocess_wait(daemon, nullptr, nullptr);
    EXPECT_TRUE(RunMainContextUntil([&] { return !icon.Added(); }));
    RunMainContextFor(50);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("the session bus closed"), std::string::npos) << err;
    EXPECT_EQ(icon.GetKind(), TrayIcon::Kind::None);

    icon.SetTooltip("nobody sees this");
    icon.SetMenu(kMenu);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(icon.Add());
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("no session bus"), std::string::npos) << err;
  }
  g_object_unref(daemon);
}

// A stand-in X11 system tray: a plain window that owns the tray selection of the default screen.
class FakeXTray {
 public:
  FakeXTray() : m_x(XOpenDisplay(nullptr)) {
    if (!m_x) return;
    m_window = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(m_x, XInternAtom(m_x, TraySelection(m_x).c_str(), False), m_window, CurrentTime);
    XSync(m_x, False);
  }
  ~FakeXTray() {
    if (!m_x) return;
    XDestroyWindow(m_x, m_window);  // the selection goes with its owner
    XCloseDisplay(m_x);
  }
  bool Ok() const { return m_x != nullptr; }

 private:
  Display* m_x;
  Window m_window = 0;
};

// The popup menu items the status icon shows now, in order.
std::vector<GtkWidget*> ShownMenuItems() {
  std::vector<GtkWidget*> items;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
    if (!child || !GTK_IS_MENU(child) || !gtk_widget_get_visible(child)) continue;
    GList* children = gtk_container_get_children(GTK_CONTAINER(child));
    for (GList* c = children; c; c = c->next) items.push_back(GTK_WIDGET(c->data));
    g_list_free(children);
  }
  g_list_free(toplevels);
  return items;
}

TEST_F(TrayIconTest, WithoutAWatcherAnX11TrayShowsAStatusIconThatClicksAndShowsTheMenu) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no X display (DISPLAY)";
  if (DisplayHasTray()) GTEST_SKIP() << "the X display has a system tray of its own";
  FakeXTray tray;
  ASSERT_TRUE(tray.Ok());

  auto icon = MakeIcon();
  ASSERT_TRUE(icon->Add());
  EXPECT_EQ(icon->GetKind(), TrayIcon::Kind::StatusIcon);
  GtkStatusIcon* status = icon->StatusIconForTesting();
  ASSERT_NE(status, nullptr);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gchar* tip = gtk_status_icon_get_tooltip_text(status);
  EXPECT_STREQ(tip, "Keltrane K7");
  g_free(tip);
  icon->SetTooltip("changed");
  tip = gtk_status_icon_get_tooltip_text(status);
  EXPECT_STREQ(tip, "changed");
  g_free(tip);
  G_GNUC_END_IGNORE_DEPRECATIONS

  g_signal_emit_by_name(status, "activate");
  EXPECT_EQ(activations, 1);

  g_signal_emit_by_name(status, "popup-menu", 3u, static_cast<guint>(GDK_CURRENT_TIME));
  RunMainContextFor(50);
  std::vector<GtkWidget*> items = ShownMenuItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(items[0])), "Close behaviour");
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(items[1])), "Exit");
  gtk_menu_item_activate(GTK_MENU_ITEM(items[1]));
  EXPECT_EQ(menuIds, std::vector<int>{100});

  // A watcher that appears takes over: the status icon goes, the item registers.
  ASSERT_TRUE(watcher.Own());
  ASSERT_TRUE(watcher.WaitForRegistration());
  EXPECT_EQ(icon->GetKind(), TrayIcon::Kind::StatusNotifierItem);
  EXPECT_EQ(icon->StatusIconForTesting(), nullptr);

  // It leaves: back to the X11 tray, without a complaint.
  ::testing::internal::CaptureStderr();
  watcher.Disown();
  EXPECT_TRUE(RunMainContextUntil([&] { return icon->GetKind() == TrayIcon::Kind::StatusIcon; }));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  icon->Remove();
  EXPECT_EQ(icon->StatusIconForTesting(), nullptr);
}

}  // namespace
