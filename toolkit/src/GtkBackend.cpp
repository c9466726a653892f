// The GTK 3 backend: one borderless top-level per toolkit window, GDK events turned into toolkit input.
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <vector>

// Xlib after GTK; its macros are not used below the includes.
#include <X11/extensions/shape.h>

#include "WindowHandle.h"
#include "lumoui/Manager.h"

namespace LumoUI {

namespace {

UINT KeyStateFromGdk(guint state) {
  UINT s = 0;
  if (state & GDK_SHIFT_MASK) s |= KS_SHIFT;
  if (state & GDK_CONTROL_MASK) s |= KS_CONTROL;
  if (state & GDK_MOD1_MASK) s |= KS_ALT;
  if (state & GDK_BUTTON1_MASK) s |= KS_LBUTTON;
  if (state & GDK_BUTTON3_MASK) s |= KS_RBUTTON;
  return s;
}

// The virtual-key code of a key, from the keyval the key gives without modifiers.
UINT KeyvalToVk(guint kv) {
  if (kv >= GDK_KEY_a && kv <= GDK_KEY_z) return 'A' + (kv - GDK_KEY_a);
  if (kv >= GDK_KEY_A && kv <= GDK_KEY_Z) return 'A' + (kv - GDK_KEY_A);
  if (kv >= GDK_KEY_0 && kv <= GDK_KEY_9) return '0' + (kv - GDK_KEY_0);
  if (kv >= GDK_KEY_F1 && kv <= GDK_KEY_F24) return VK_F1 + (kv - GDK_KEY_F1);
  if (kv >= GDK_KEY_KP_0 && kv <= GDK_KEY_KP_9) return 0x60 + (kv - GDK_KEY_KP_0);
  static const struct {
    guint kv;
    UINT vk;
  } kTable[] = {
      {GDK_KEY_BackSpace, VK_BACK},
      {GDK_KEY_Tab, VK_TAB},
      {GDK_KEY_ISO_Left_Tab, VK_TAB},
      {GDK_KEY_Return, VK_RETURN},
      {GDK_KEY_KP_Enter, VK_RETURN},
      {GDK_KEY_Shift_L, VK_SHIFT},
      {GDK_KEY_Shift_R, VK_SHIFT},
      {GDK_KEY_Control_L, VK_CONTROL},
      {GDK_KEY_Control_R, VK_CONTROL},
      {GDK_KEY_Alt_L, VK_MENU},
      {GDK_KEY_Alt_R, VK_MENU},
      {GDK_KEY_Pause, VK_PAUSE},
      {GDK_KEY_Caps_Lock, VK_CAPITAL},
      {GDK_KEY_Escape, VK_ESCAPE},
      {GDK_KEY_space, VK_SPACE},
      {GDK_KEY_Page_Up, VK_PRIOR},
      {GDK_KEY_Page_Down, VK_NEXT},
      {GDK_KEY_End, VK_END},
      {GDK_KEY_Home, VK_HOME},
      {GDK_KEY_Left, VK_LEFT},
      {GDK_KEY_Up, VK_UP},
      {GDK_KEY_Right, VK_RIGHT},
      {GDK_KEY_Down, VK_DOWN},
      {GDK_KEY_Print, 0x2C},
      {GDK_KEY_Insert, VK_INSERT},
      {GDK_KEY_Delete, VK_DELETE},
      {GDK_KEY_Super_L, 0x5B},
      {GDK_KEY_Super_R, 0x5C},
      {GDK_KEY_Menu, 0x5D},
      {GDK_KEY_KP_Multiply, 0x6A},
      {GDK_KEY_KP_Add, 0x6B},
      {GDK_KEY_KP_Subtract, 0x6D},
      {GDK_KEY_KP_Decimal, 0x6E},
      {GDK_KEY_KP_Divide, 0x6F},
      {GDK_KEY_Num_Lock, 0x90},
      {GDK_KEY_Scroll_Lock, 0x91},
      {GDK_KEY_semicolon, 0xBA},
      {GDK_KEY_equal, 0xBB},
      {GDK_KEY_comma, 0xBC},
      {GDK_KEY_minus, 0xBD},
      {GDK_KEY_period, 0xBE},
      {GDK_KEY_slash, 0xBF},
      {GDK_KEY_grave, 0xC0},
      {GDK_KEY_bracketleft, 0xDB},
      {GDK_KEY_backslash, 0xDC},
      {GDK_KEY_bracketright, 0xDD},
      {GDK_KEY_apostrophe, 0xDE},
  };
  for (const auto& e : kTable) {
    if (e.kv == kv) return e.vk;
  }
  return 0;
}

const char* CursorName(int id) {
  switch (id) {
    case IDC_WAIT:
      return "wait";
    case IDC_CROSS:
      return "crosshair";
    case IDC_SIZEWE:
      return "ew-resize";
    case IDC_SIZENS:
      return "ns-resize";
    case IDC_HAND:
      return "pointer";
    case IDC_HELP:
      return "help";
    default:
      return "default";
  }
}

// An entry placed in the window's overlay container. Enter and the loss of focus commit, Escape
// cancels; the window's key handler leaves keys to it while it has the focus.
class GtkInPlaceEntry : public NativeEntry {
 public:
  GtkInPlaceEntry(GtkWidget* fixed, Events events) : m_fixed(fixed), m_events(std::move(events)) {
    // Our own reference: the entry object outlives its container should the window go first.
    m_entry = GTK_WIDGET(g_object_ref_sink(gtk_entry_new()));
    gtk_entry_set_has_frame(GTK_ENTRY(m_entry), FALSE);
    // No minimum width of its own: the entry takes exactly the rectangle it is given.
    gtk_entry_set_width_chars(GTK_ENTRY(m_entry), 1);
    m_css = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(m_entry), GTK_STYLE_PROVIDER(m_css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_fixed_put(GTK_FIXED(m_fixed), m_entry, 0, 0);
    g_signal_connect(m_entry, "changed", G_CALLBACK(OnChanged), this);
    g_signal_connect(m_entry, "activate", G_CALLBACK(OnActivate), this);
    g_signal_connect(m_entry, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_entry, "focus-out-event", G_CALLBACK(OnFocusOut), this);
  }
  ~GtkInPlaceEntry() override {
    g_signal_handlers_disconnect_by_data(m_entry, this);
    gtk_widget_destroy(m_entry);
    g_object_unref(m_entry);
    g_object_unref(m_css);
  }
  void Show(CRect r, const CString& text, const Look& look) override {
    char css[256];
    std::snprintf(css, sizeof(css),
                  "entry { background: #%02x%02x%02x; color: #%02x%02x%02x; font-family: \"%s\"; font-size: %dpx; "
                  "padding: 0 2px; min-height: 0; border: none; box-shadow: none; }",
                  GetRValue(look.background), GetGValue(look.background), GetBValue(look.background),
                  GetRValue(look.text), GetGValue(look.text), GetBValue(look.text), look.family.c_str(), look.sizePx);
    gtk_css_provider_load_from_data(m_css, css, -1, nullptr);
    gtk_entry_set_max_length(GTK_ENTRY(m_entry), look.maxChars);
    m_quiet = true;  // filling the entry is not a change by the user
    gtk_entry_set_text(GTK_ENTRY(m_entry), text.c_str());
    m_quiet = false;
    gtk_fixed_move(GTK_FIXED(m_fixed), m_entry, r.left, r.top);
    gtk_widget_set_size_request(m_entry, std::max(1, r.Width()), std::max(1, r.Height()));
    gtk_widget_show(m_fixed);
    gtk_widget_show(m_entry);
    m_open = true;
    gtk_widget_grab_focus(m_entry);
    gtk_editable_set_position(GTK_EDITABLE(m_entry), -1);
    gtk_editable_select_region(GTK_EDITABLE(m_entry), -1, -1);
  }
  void Hide() override {
    m_open = false;
    gtk_widget_hide(m_entry);
  }
  CString GetText() override { return gtk_entry_get_text(GTK_ENTRY(m_entry)); }

 private:
  static void OnChanged(GtkEditable*, gpointer data) {
    auto* self = static_cast<GtkInPlaceEntry*>(data);
    if (self->m_open && !self->m_quiet && self->m_events.changed) self->m_events.changed();
  }
  static void OnActivate(GtkEntry*, gpointer data) { static_cast<GtkInPlaceEntry*>(data)->Finish(true); }
  static gboolean OnKey(GtkWidget*, GdkEventKey* ev, gpointer data) {
    if (ev->keyval != GDK_KEY_Escape) return FALSE;
    static_cast<GtkInPlaceEntry*>(data)->Finish(false);
    return TRUE;
  }
  static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
    static_cast<GtkInPlaceEntry*>(data)->Finish(true);
    return FALSE;
  }
  // The handlers may hide or destroy the entry: nothing of this object is touched after them.
  void Finish(bool commit) {
    if (!m_open) return;
    m_open = false;
    auto& fn = commit ? m_events.commit : m_events.cancel;
    if (fn) fn();
  }

  GtkWidget* m_fixed;
  GtkWidget* m_entry = nullptr;
  GtkCssProvider* m_css = nullptr;
  Events m_events;
  bool m_open = false;
  bool m_quiet = false;
};

class GtkNativeWindow : public NativeWindow {
 public:
  explicit GtkNativeWindow(WindowHandle* handle) : m_handle(handle) {
    // Tips and pop-ups are override-redirect windows: the window manager neither places,
    // decorates nor focuses them.
    m_window = gtk_window_new(handle->kind == WINDOW_KIND_NORMAL ? GTK_WINDOW_TOPLEVEL : GTK_WINDOW_POPUP);
    GtkWindow* w = GTK_WINDOW(m_window);
    if (handle->kind == WINDOW_KIND_POPUP) gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_POPUP_MENU);
    if (handle->kind == WINDOW_KIND_TIP) gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_TOOLTIP);
    gtk_window_set_decorated(w, FALSE);
    gtk_widget_set_app_paintable(m_window, TRUE);
    gtk_window_set_title(w, handle->title.c_str());
    gtk_window_set_role(w, handle->className.c_str());
    gtk_window_set_gravity(w, GDK_GRAVITY_STATIC);
    if (handle->kind == WINDOW_KIND_NORMAL && (handle->exStyle & WS_EX_TOOLWINDOW)) {
      gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_UTILITY);
      gtk_window_set_skip_taskbar_hint(w, TRUE);
    }
    if (handle->exStyle & WS_EX_TOPMOST) gtk_window_set_keep_above(w, TRUE);
    GdkScreen* screen = gtk_widget_get_screen(m_window);
    // Per-pixel alpha when a compositor runs; an opaque visual otherwise.
    if (gdk_screen_is_composited(screen)) {
      if (GdkVisual* v = gdk_screen_get_rgba_visual(screen)) {
        gtk_widget_set_visual(m_window, v);
        m_composited = true;
      }
    }
    if (auto owner = WindowHandle::Lookup(handle->owner); owner && owner->native) SetOwner(owner->native.get());
    gtk_widget_add_events(m_window, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                        GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                        GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                        GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK);
    gtk_widget_set_can_focus(m_window, TRUE);
    g_signal_connect(m_window, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(m_window, "button-press-event", G_CALLBACK(OnButton), this);
    g_signal_connect(m_window, "button-release-event", G_CALLBACK(OnButton), this);
    g_signal_connect(m_window, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(m_window, "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_window, "key-release-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_window, "leave-notify-event", G_CALLBACK(OnLeave), this);
    g_signal_connect(m_window, "focus-in-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(m_window, "focus-out-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(m_window, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect(m_window, "map-event", G_CALLBACK(OnMap), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(m_window, "window-state-event", G_CALLBACK(OnState), this);
    g_signal_connect(m_window, "grab-broken-event", G_CALLBACK(OnGrabBroken), this);
    g_signal_connect(m_window, "notify::scale-factor", G_CALLBACK(OnScaleFactor), this);
    if (handle->kind == WINDOW_KIND_NORMAL) {
      // Every normal window takes files dragged from a file manager.
      static const GtkTargetEntry kUriList = {const_cast<gchar*>("text/uri-list"), 0, 0};
      gtk_drag_dest_set(m_window, static_cast<GtkDestDefaults>(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_DROP),
                        &kUriList, 1, GDK_ACTION_COPY);
      g_signal_connect(m_window, "drag-data-received", G_CALLBACK(OnDragData), this);
    }
    SetBounds(handle->rect);
  }

  ~GtkNativeWindow() override {
    Ungrab();
    if (m_tip) gtk_widget_destroy(m_tip);
    g_signal_handlers_disconnect_by_data(m_window, this);
    gtk_widget_destroy(m_window);
  }

  void Show(int cmdShow) override {
    gtk_widget_show(m_window);
    if (cmdShow == SW_SHOWMAXIMIZED) gtk_window_maximize(GTK_WINDOW(m_window));
    if (cmdShow == SW_RESTORE) gtk_window_deiconify(GTK_WINDOW(m_window));
    if (m_handle->kind == WINDOW_KIND_POPUP && !m_grabbed) Grab();
  }
  void Hide() override {
    HideTooltip();
    Ungrab();
    gtk_widget_hide(m_window);
  }
  void SetBounds(CRect r) override {
    gtk_window_move(GTK_WINDOW(m_window), r.left, r.top);
    gtk_window_resize(GTK_WINDOW(m_window), std::max(1, r.Width()), std::max(1, r.Height()));
  }
  void SetTitle(const CString& title) override { gtk_window_set_title(GTK_WINDOW(m_window), title.c_str()); }
  void SetOwner(NativeWindow* owner) override {
    auto* o = static_cast<GtkNativeWindow*>(owner);
    gtk_window_set_transient_for(GTK_WINDOW(m_window), o ? GTK_WINDOW(o->m_window) : nullptr);
  }
  void Invalidate(CRect r) override { gtk_widget_queue_draw_area(m_window, r.left, r.top, r.Width(), r.Height()); }
  void Present(cairo_surface_t* buffer, CRect area) override {
    if (!m_cr) return;
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(m_cr, buffer, 0, 0);
    cairo_rectangle(m_cr, area.left, area.top, area.Width(), area.Height());
    cairo_fill(m_cr);
    cairo_restore(m_cr);
    m_presented = true;
  }
  bool BeginMoveDrag(int button, CPoint screen, uint32_t) override {
    gtk_window_begin_move_drag(GTK_WINDOW(m_window), button, screen.x, screen.y, m_lastEventTime);
    return true;
  }
  void SetCursor(int id) override {
    GdkWindow* gw = gtk_widget_get_window(m_window);
    if (!gw) return;
    GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(gw), CursorName(id));
    gdk_window_set_cursor(gw, c);
    if (c) g_object_unref(c);
  }
  void ShowTooltip(const CString& text, CPoint screen) override {
    if (!m_tip) {
      m_tip = gtk_window_new(GTK_WINDOW_POPUP);
      gtk_window_set_type_hint(GTK_WINDOW(m_tip), GDK_WINDOW_TYPE_HINT_TOOLTIP);
      gtk_window_set_transient_for(GTK_WINDOW(m_tip), GTK_WINDOW(m_window));
      m_tipLabel = gtk_label_new("");
      gtk_label_set_max_width_chars(GTK_LABEL(m_tipLabel), 40);
      gtk_label_set_line_wrap(GTK_LABEL(m_tipLabel), TRUE);
      gtk_container_set_border_width(GTK_CONTAINER(m_tip), 4);
      gtk_container_add(GTK_CONTAINER(m_tip), m_tipLabel);
    }
    gtk_label_set_text(GTK_LABEL(m_tipLabel), text.c_str());
    gtk_window_move(GTK_WINDOW(m_tip), screen.x, screen.y);
    gtk_widget_show_all(m_tip);
  }
  void HideTooltip() override {
    if (m_tip) gtk_widget_hide(m_tip);
  }
  bool IsComposited() override { return m_composited; }
  int ScaleFactor() override { return gtk_widget_get_scale_factor(m_window); }
  void Raise() override { gtk_window_present(GTK_WINDOW(m_window)); }
  void Iconify() override { gtk_window_iconify(GTK_WINDOW(m_window)); }
  void SetOpacity(double opacity) override { gtk_widget_set_opacity(m_window, opacity); }
  void GrabFocus() override { gtk_window_present(GTK_WINDOW(m_window)); }
  void SetIcon(cairo_surface_t* icon) override {
    if (!icon) {
      gtk_window_set_icon(GTK_WINDOW(m_window), nullptr);
      return;
    }
    GdkPixbuf* pb = gdk_pixbuf_get_from_surface(icon, 0, 0, cairo_image_surface_get_width(icon),
                                                cairo_image_surface_get_height(icon));
    gtk_window_set_icon(GTK_WINDOW(m_window), pb);
    if (pb) g_object_unref(pb);
  }
  std::unique_ptr<NativeEntry> CreateEntry(NativeEntry::Events events) override {
    return std::make_unique<GtkInPlaceEntry>(Layer(), std::move(events));
  }
  std::unique_ptr<TextEditor> CreateTextEditor(bool multiLine, TextEditor::Events events) override {
    return CreateGtkTextEditor(Layer(), multiLine, std::move(events));
  }
  // The container of native children (text entries): a GtkFixed filling the window, made on first
  // use and drawn over the toolkit's picture.
  GtkWidget* Layer() {
    if (!m_layer) {
      m_layer = gtk_fixed_new();
      gtk_container_add(GTK_CONTAINER(m_window), m_layer);
      gtk_widget_show(m_layer);
    }
    return m_layer;
  }
  void RetakeInput() override {
    if (m_handle->kind == WINDOW_KIND_POPUP && !m_grabbed && gtk_widget_get_visible(m_window)) Grab();
  }
  void SetInputTransparent() override {
    cairo_region_t* none = cairo_region_create();
    gtk_widget_input_shape_combine_region(m_window, none);
    cairo_region_destroy(none);
  }
  void SetSizeHints(CSize minSize, CSize maxSize) override {
    GdkGeometry geometry{};
    int mask = 0;
    if (minSize.cx > 0 || minSize.cy > 0) {
      geometry.min_width = std::max(1, minSize.cx);
      geometry.min_height = std::max(1, minSize.cy);
      mask |= GDK_HINT_MIN_SIZE;
    }
    if (maxSize.cx > 0 || maxSize.cy > 0) {
      geometry.max_width = maxSize.cx > 0 ? maxSize.cx : G_MAXSHORT;
      geometry.max_height = maxSize.cy > 0 ? maxSize.cy : G_MAXSHORT;
      mask |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, mask ? &geometry : nullptr,
                                  static_cast<GdkWindowHints>(mask));
  }
  void SetShapeFromAlpha(cairo_surface_t* buffer) override {
    GdkWindow* gw = gtk_widget_get_window(m_window);
    if (!gw || !buffer || !GDK_IS_X11_WINDOW(gw)) return;
    cairo_surface_flush(buffer);
    int w = cairo_image_surface_get_width(buffer), h = cairo_image_surface_get_height(buffer);
    int stride = cairo_image_surface_get_stride(buffer);
    const unsigned char* data = cairo_image_surface_get_data(buffer);
    std::vector<XRectangle> spans;
    for (int y = 0; y < h; ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      int x = 0;
      while (x < w) {
        while (x < w && (row[x] >> 24) == 0) ++x;
        int start = x;
        while (x < w && (row[x] >> 24) != 0) ++x;
        if (x > start) {
          spans.push_back(
              {static_cast<short>(start), static_cast<short>(y), static_cast<unsigned short>(x - start), 1});
        }
      }
    }
    // Set on the X window itself: GDK drops bounding shapes of toplevels it paints.
    XShapeCombineRectangles(GDK_WINDOW_XDISPLAY(gw), GDK_WINDOW_XID(gw), ShapeBounding, 0, 0, spans.data(),
                            static_cast<int>(spans.size()), ShapeSet, YXBanded);
  }

 private:
  // Takes the pointer and the keyboard for the pop-up: every event of the seat comes to it, in its
  // coordinates, so a press outside it is seen (and closes it).
  bool TryGrab() {
    GdkWindow* gw = gtk_widget_get_window(m_window);
    GdkSeat* seat = gw ? gdk_display_get_default_seat(gdk_window_get_display(gw)) : nullptr;
    m_grabbed = seat && gdk_seat_grab(seat, gw, GDK_SEAT_CAPABILITY_ALL, FALSE, nullptr, nullptr, nullptr, nullptr) ==
                            GDK_GRAB_SUCCESS;
    return m_grabbed;
  }
  void Grab() {
    // Another client may hold the pointer for a moment (a press still down): try again shortly.
    if (TryGrab() || m_grabRetry) return;
    m_grabTries = 0;
    m_grabRetry = g_timeout_add(20, &GtkNativeWindow::RetryGrab, this);
  }
  static gboolean RetryGrab(gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    if (self->m_grabbed || !gtk_widget_get_visible(self->m_window) || ++self->m_grabTries > 25 || self->TryGrab()) {
      self->m_grabRetry = 0;
      return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
  }
  void Ungrab() {
    if (m_grabRetry) {
      g_source_remove(m_grabRetry);
      m_grabRetry = 0;
    }
    if (!m_grabbed) return;
    m_grabbed = false;
    if (GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(m_window))) gdk_seat_ungrab(seat);
  }

  static void OnDragData(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData* data, guint, guint,
                         gpointer self) {
    const guchar* bytes = data ? gtk_selection_data_get_data(data) : nullptr;
    int length = data ? gtk_selection_data_get_length(data) : 0;
    if (!bytes || length <= 0) return;
    CString text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    static_cast<GtkNativeWindow*>(self)->m_handle->InputDropUris(text, CPoint(x, y));
  }

  static gboolean OnGrabBroken(GtkWidget*, GdkEventGrabBroken* ev, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    if (!self->m_grabbed || ev->grab_window == gtk_widget_get_window(self->m_window)) return FALSE;
    self->m_grabbed = false;
    // A pop-up of this process opened from this one took the input; it is given back when that
    // one goes. Another client taking it means this pop-up lost the focus.
    if (!ev->grab_window) self->m_handle->InputActivate(false);
    return TRUE;
  }

  // The window moved to a screen of another density: paint everything again at its scale.
  static void OnScaleFactor(GObject*, GParamSpec*, gpointer data) {
    gtk_widget_queue_draw(static_cast<GtkNativeWindow*>(data)->m_window);
  }

  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    GdkRectangle clip;
    CRect area;
    if (gdk_cairo_get_clip_rectangle(cr, &clip))
      area = CRect(clip.x, clip.y, clip.x + clip.width, clip.y + clip.height);
    self->m_cr = cr;
    self->m_presented = false;
    self->m_handle->PaintNow(area);
    if (!self->m_presented) {
      // Nothing painted (no paint manager): show the window's fill rather than garbage.
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_paint(cr);
    }
    self->m_cr = nullptr;
    // The handler stops the default drawing, so the native text entries are drawn here.
    if (self->m_layer) gtk_container_propagate_draw(GTK_CONTAINER(self->m_window), self->m_layer, cr);
    return TRUE;
  }

  static gboolean OnButton(GtkWidget*, GdkEventButton* ev, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    self->m_lastEventTime = ev->time;
    // Double clicks are recognised by the toolkit from the presses themselves.
    if (ev->type == GDK_2BUTTON_PRESS || ev->type == GDK_3BUTTON_PRESS) return TRUE;
    auto kind = ev->type == GDK_BUTTON_PRESS ? WindowHandle::MouseEvent::Press : WindowHandle::MouseEvent::Release;
    self->m_handle->InputMouse(kind, static_cast<int>(ev->button),
                               CPoint(static_cast<int>(ev->x), static_cast<int>(ev->y)), KeyStateFromGdk(ev->state),
                               ev->time);
    return TRUE;
  }

  static gboolean OnMotion(GtkWidget*, GdkEventMotion* ev, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    self->m_lastEventTime = ev->time;
    self->m_handle->InputMouse(WindowHandle::MouseEvent::Move, 0,
                               CPoint(static_cast<int>(ev->x), static_cast<int>(ev->y)), KeyStateFromGdk(ev->state),
                               ev->time);
    return TRUE;
  }

  static gboolean OnScroll(GtkWidget*, GdkEventScroll* ev, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    CPoint p(static_cast<int>(ev->x), static_cast<int>(ev->y));
    UINT state = KeyStateFromGdk(ev->state);
    if (ev->direction == GDK_SCROLL_UP) self->m_handle->InputWheel(WHEEL_DELTA, p, state);
    if (ev->direction == GDK_SCROLL_DOWN) self->m_handle->InputWheel(-WHEEL_DELTA, p, state);
    if (ev->direction == GDK_SCROLL_SMOOTH) {
      // Smooth deltas accumulate into whole wheel notches.
      self->m_scrollAccum += -ev->delta_y * WHEEL_DELTA;
      int notches = static_cast<int>(self->m_scrollAccum / WHEEL_DELTA);
      if (notches != 0) {
        self->m_scrollAccum -= notches * WHEEL_DELTA;
        self->m_handle->InputWheel(notches * WHEEL_DELTA, p, state);
      }
    }
    return TRUE;
  }

  static gboolean OnKey(GtkWidget*, GdkEventKey* ev, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    // While a native entry has the focus, GTK gives it the keys (Tab still moves the toolkit's
    // focus, which closes the entry).
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(self->m_window));
    if (focus && focus != self->m_window && gtk_widget_get_visible(focus) && ev->keyval != GDK_KEY_Tab &&
        ev->keyval != GDK_KEY_ISO_Left_Tab) {
      return FALSE;
    }
    bool down = ev->type == GDK_KEY_PRESS;
    guint base = ev->keyval;
    gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gdk_display_get_default()), ev->hardware_keycode,
                                        static_cast<GdkModifierType>(0), ev->group, &base, nullptr, nullptr, nullptr);
    UINT vk = KeyvalToVk(base);
    if (!vk) vk = KeyvalToVk(ev->keyval);
    UINT state = KeyStateFromGdk(ev->state);
    // The event's state does not yet include the modifier being pressed (or still holds the released one).
    UINT own = vk == VK_SHIFT ? KS_SHIFT : vk == VK_CONTROL ? KS_CONTROL : vk == VK_MENU ? KS_ALT : 0;
    state = down ? (state | own) : (state & ~own);
    self->m_handle->InputKey(down, vk, gdk_keyval_to_unicode(ev->keyval), state);
    return TRUE;
  }

  static gboolean OnLeave(GtkWidget*, GdkEventCrossing* ev, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    if (ev->detail != GDK_NOTIFY_INFERIOR) {
      self->m_handle->InputMouse(WindowHandle::MouseEvent::Leave, 0, CPoint(-1, -1), KeyStateFromGdk(ev->state),
                                 ev->time);
    }
    return FALSE;
  }

  static gboolean OnFocus(GtkWidget*, GdkEventFocus* ev, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    // Tips and pop-ups have no focus of their own: the keyboard focus GTK lends a pop-up while
    // it holds the input moves with the grabs. A pop-up loses the activation through a press
    // outside it or a grab taken by another client (OnGrabBroken).
    if (self->m_handle->kind != WINDOW_KIND_NORMAL) return FALSE;
    self->m_handle->InputActivate(ev->in != 0);
    return FALSE;
  }

  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* ev, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    self->m_handle->InputMoved(CRect(ev->x, ev->y, ev->x + ev->width, ev->y + ev->height));
    return FALSE;
  }

  // A window manager that reparents a new window into its frame and places the frame may leave the window no
  // configure event that says where it ended up (the one it had came while it was still on the root window): where
  // the window is, once it is mapped, is asked of the X server. Without it pop-ups, tips and clicks are placed
  // relative to a position the window never had.
  static gboolean OnMap(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || !GDK_IS_X11_WINDOW(window)) return FALSE;
    int x = 0, y = 0;
    gdk_window_get_origin(window, &x, &y);
    const CRect& now = self->m_handle->rect;
    if (x != now.left || y != now.top) self->m_handle->InputMoved(CRect(x, y, x + now.Width(), y + now.Height()));
    return FALSE;
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<GtkNativeWindow*>(data)->m_handle->InputSystemClose();
    return TRUE;  // the toolkit decides whether the window goes
  }

  static gboolean OnState(GtkWidget*, GdkEventWindowState* ev, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    self->m_handle->iconic = (ev->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return FALSE;
  }

  WindowHandle* m_handle;
  GtkWidget* m_window = nullptr;
  GtkWidget* m_tip = nullptr;
  GtkWidget* m_tipLabel = nullptr;
  GtkWidget* m_layer = nullptr;  // GtkFixed holding the native text entries (Layer)
  cairo_t* m_cr = nullptr;       // the draw signal's context while painting
  bool m_presented = false;
  bool m_composited = false;
  bool m_grabbed = false;
  unsigned m_grabRetry = 0;  // GLib source retrying a refused grab
  int m_grabTries = 0;
  double m_scrollAccum = 0;
  guint32 m_lastEventTime = GDK_CURRENT_TIME;
};

}  // namespace

std::unique_ptr<NativeWindow> CreateGtkWindow(WindowHandle* handle) {
  return std::make_unique<GtkNativeWindow>(handle);
}

CRect GtkWorkArea() {
  GdkDisplay* d = gdk_display_get_default();
  GdkMonitor* m = d ? gdk_display_get_primary_monitor(d) : nullptr;
  if (!m && d) m = gdk_display_get_monitor(d, 0);
  if (!m) return CRect(0, 0, 1920, 1080);
  GdkRectangle r;
  gdk_monitor_get_workarea(m, &r);
  return CRect(r.x, r.y, r.x + r.width, r.y + r.height);
}

}  // namespace LumoUI
