// GtkTextEditor: the GTK entry (one line) or text view (several lines) an edit control lays over
// its text area; styled to the control's colours and font, filtered for number-only and length.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "TextEditor.h"
#include "lumoui/MRender.h"

namespace LumoUI {

namespace {

CString Hex(COLORREF c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return buf;
}

class GtkTextEditor : public TextEditor {
 public:
  GtkTextEditor(GtkWidget* layer, bool multiLine, Events events)
      : m_layer(layer), m_multiLine(multiLine), m_events(std::move(events)) {
    if (multiLine) {
      m_widget = gtk_text_view_new();
      gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(m_widget), GTK_WRAP_WORD_CHAR);
      GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_widget));
      g_signal_connect(buffer, "changed", G_CALLBACK(OnChanged), this);
      g_signal_connect(buffer, "insert-text", G_CALLBACK(OnBufferInsert), this);
    } else {
      m_widget = gtk_entry_new();
      gtk_entry_set_width_chars(GTK_ENTRY(m_widget), 1);
      gtk_entry_set_has_frame(GTK_ENTRY(m_widget), FALSE);
      g_signal_connect(m_widget, "changed", G_CALLBACK(OnChanged), this);
      g_signal_connect(m_widget, "insert-text", G_CALLBACK(OnEntryInsert), this);
      g_signal_connect(m_widget, "activate", G_CALLBACK(OnActivate), this);
    }
    g_signal_connect(m_widget, "focus-out-event", G_CALLBACK(OnFocusOut), this);
    // The window may destroy the widget first (it goes with the window): the pointer is then cleared.
    g_object_add_weak_pointer(G_OBJECT(m_widget), reinterpret_cast<gpointer*>(&m_widget));
    m_css = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(m_widget), GTK_STYLE_PROVIDER(m_css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_fixed_put(GTK_FIXED(m_layer), m_widget, 0, 0);
  }

  ~GtkTextEditor() override {
    if (m_widget) {
      g_signal_handlers_disconnect_by_data(m_widget, this);
      if (m_multiLine) g_signal_handlers_disconnect_by_data(gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_widget)), this);
      g_object_remove_weak_pointer(G_OBJECT(m_widget), reinterpret_cast<gpointer*>(&m_widget));
      gtk_widget_destroy(m_widget);
    }
    g_object_unref(m_css);
  }

  void Apply(const TextEditorStyle& style) override {
    m_style = style;
    if (!m_widget) return;
    CString face = style.fontFamily.empty() ? CString("sans-serif") : style.fontFamily;
    CString css = "entry, textview, textview text { background-color: " + Hex(style.background) +
                  "; background-image: none; color: " + Hex(style.textColour) + "; font-family: \"" + face +
                  "\"; font-size: " + std::to_string(style.fontSize) +
                  "px; font-weight: " + ((style.fontStyle & FontStyleBold) ? "bold" : "normal") +
                  "; font-style: " + ((style.fontStyle & FontStyleItalic) ? "italic" : "normal") +
                  "; border: none; box-shadow: none; outline: none; padding: 0; margin: 0; min-height: 0; }";
    gtk_css_provider_load_from_data(m_css, css.c_str(), -1, nullptr);
    if (m_multiLine) {
      gtk_text_view_set_editable(GTK_TEXT_VIEW(m_widget), !style.readOnly);
      gtk_text_view_set_justification(GTK_TEXT_VIEW(m_widget), style.hAlign == ALIGN_CENTER  ? GTK_JUSTIFY_CENTER
                                                               : style.hAlign == ALIGN_RIGHT ? GTK_JUSTIFY_RIGHT
                                                                                             : GTK_JUSTIFY_LEFT);
      return;
    }
    GtkEntry* e = GTK_ENTRY(m_widget);
    gtk_entry_set_visibility(e, !style.password);
    if (style.password) gtk_entry_set_invisible_char(e, style.passwordChar);
    gtk_entry_set_max_length(e, std::max(0, style.limit));
    gtk_editable_set_editable(GTK_EDITABLE(e), !style.readOnly);
    gtk_entry_set_input_purpose(e, style.numberOnly ? GTK_INPUT_PURPOSE_DIGITS
                                   : style.password ? GTK_INPUT_PURPOSE_PASSWORD
                                                    : GTK_INPUT_PURPOSE_FREE_FORM);
    gtk_entry_set_alignment(e, style.hAlign == ALIGN_CENTER ? 0.5f : style.hAlign == ALIGN_RIGHT ? 1.0f : 0.0f);
  }

  void Place(CRect client) override {
    if (!m_widget) return;
    gtk_fixed_move(GTK_FIXED(m_layer), m_widget, client.left, client.top);
    gtk_widget_set_size_request(m_widget, std::max(1, client.Width()), std::max(1, client.Height()));
  }

  void SetMenu(MenuActions actions) override {
    m_menu = std::move(actions);
    if (!m_widget || m_menuConnected) return;
    g_signal_connect(m_widget, "populate-popup", G_CALLBACK(OnPopulatePopup), this);
    m_menuConnected = true;
  }

  void SetTopMargin(int px) override {
    if (m_widget && m_multiLine) gtk_text_view_set_top_margin(GTK_TEXT_VIEW(m_widget), std::max(0, px));
  }

  void SetText(const CString& text) override {
    if (!m_widget) return;
    m_silent = true;
    if (m_multiLine) {
      gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_widget)), text.c_str(), -1);
    } else {
      // Text set by the program is not cut to the limit: lift it while setting.
      GtkEntry* e = GTK_ENTRY(m_widget);
      gtk_entry_set_max_length(e, 0);
      gtk_entry_set_text(e, text.c_str());
      gtk_entry_set_max_length(e, std::max(0, m_style.limit));
    }
    m_silent = false;
  }

  CString GetText() override {
    if (!m_widget) return {};
    if (!m_multiLine) return gtk_entry_get_text(GTK_ENTRY(m_widget));
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_widget));
    GtkTextIter s, e;
    gtk_text_buffer_get_bounds(b, &s, &e);
    gchar* t = gtk_text_buffer_get_text(b, &s, &e, FALSE);
    CString out = t ? t : "";
    g_free(t);
    return out;
  }

  void Show() override {
    if (!m_widget) return;
    gtk_widget_show(m_layer);
    gtk_widget_show(m_widget);
    gtk_widget_grab_focus(m_widget);
    if (m_multiLine) {
      GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_widget));
      GtkTextIter end;
      gtk_text_buffer_get_end_iter(b, &end);
      gtk_text_buffer_place_cursor(b, &end);
    } else {
      gtk_editable_set_position(GTK_EDITABLE(m_widget), -1);
      gtk_editable_select_region(GTK_EDITABLE(m_widget), -1, -1);
    }
  }

  void Hide() override {
    if (!m_widget) return;
    GtkWidget* top = gtk_widget_get_toplevel(m_widget);
    bool focused = gtk_widget_has_focus(m_widget);
    gtk_widget_hide(m_widget);
    if (focused && GTK_IS_WINDOW(top)) gtk_window_set_focus(GTK_WINDOW(top), nullptr);
  }

  bool IsShown() override { return m_widget && gtk_widget_get_visible(m_widget); }

 private:
  static void OnChanged(gpointer, gpointer data) {
    auto* self = static_cast<GtkTextEditor*>(data);
    if (!self->m_silent && self->m_events.changed) self->m_events.changed();
  }
  static void OnActivate(GtkEntry*, gpointer data) {
    auto* self = static_cast<GtkTextEditor*>(data);
    if (self->m_events.activated) self->m_events.activated();
  }
  static gboolean OnFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<GtkTextEditor*>(data);
    if (self->m_events.focusLost) self->m_events.focusLost();
    return FALSE;
  }
  // The menu items with their mnemonic ("&U" becomes GTK's "_U").
  static void OnPopulatePopup(GtkWidget* widget, GtkWidget* popup, gpointer data) {
    auto* self = static_cast<GtkTextEditor*>(data);
    if (!GTK_IS_MENU(popup)) return;
    GList* old = gtk_container_get_children(GTK_CONTAINER(popup));
    for (GList* l = old; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(old);
    const bool editable = !self->m_style.readOnly;
    const struct {
      const char* label;
      int action;  // 0 undo, 1 redo, 2 cut, 3 copy, 4 paste, 5 clear, 6 select all
      bool enabled;
    } items[] = {{"Undo(&U)", 0, editable && self->m_menu.undo != nullptr},
                 {"Redo(&R)", 1, editable && self->m_menu.redo != nullptr},
                 {"Cut(&X)", 2, editable},
                 {"Copy(&C)", 3, true},
                 {"Paste(&V)", 4, editable},
                 {"Clear(&L)", 5, editable && self->m_menu.clear != nullptr},
                 {"SelectAll(&A)", 6, true}};
    for (const auto& item : items) {
      CString label = item.label;
      if (auto amp = label.find('&'); amp != CString::npos) label[amp] = '_';
      GtkWidget* mi = gtk_menu_item_new_with_mnemonic(label.c_str());
      gtk_widget_set_sensitive(mi, item.enabled);
      g_object_set_data(G_OBJECT(mi), "lumo-action", GINT_TO_POINTER(item.action));
      g_signal_connect(mi, "activate", G_CALLBACK(OnMenuItem), self);
      gtk_menu_shell_append(GTK_MENU_SHELL(popup), mi);
      gtk_widget_show(mi);
    }
    (void)widget;
  }
  static void OnMenuItem(GtkMenuItem* item, gpointer data) {
    auto* self = static_cast<GtkTextEditor*>(data);
    if (!self->m_widget) return;
    switch (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "lumo-action"))) {
      case 0:
        if (self->m_menu.undo) self->m_menu.undo();
        break;
      case 1:
        if (self->m_menu.redo) self->m_menu.redo();
        break;
      case 2:
        g_signal_emit_by_name(self->m_widget, "cut-clipboard");
        break;
      case 3:
        g_signal_emit_by_name(self->m_widget, "copy-clipboard");
        break;
      case 4:
        g_signal_emit_by_name(self->m_widget, "paste-clipboard");
        break;
      case 5:
        if (self->m_menu.clear) self->m_menu.clear();
        break;
      default:
        if (self->m_multiLine) {
          g_signal_emit_by_name(self->m_widget, "select-all", TRUE);
        } else {
          gtk_editable_select_region(GTK_EDITABLE(self->m_widget), 0, -1);
        }
    }
  }
  // Refuses an insertion with anything but digits in number-only mode.
  bool Refuses(const gchar* text, gint length) const {
    if (!m_style.numberOnly || m_silent) return false;
    for (const gchar* p = text; p < text + length; p = g_utf8_next_char(p)) {
      if (!g_unichar_isdigit(g_utf8_get_char(p)) || *p < '0' || *p > '9') return true;
    }
    return false;
  }
  static void OnEntryInsert(GtkEditable* editable, const gchar* text, gint length, gint*, gpointer data) {
    auto* self = static_cast<GtkTextEditor*>(data);
    if (length < 0) length = static_cast<gint>(strlen(text));
    if (self->Refuses(text, length)) g_signal_stop_emission_by_name(editable, "insert-text");
  }
  static void OnBufferInsert(GtkTextBuffer* buffer, GtkTextIter*, const gchar* text, gint length, gpointer data) {
    auto* self = static_cast<GtkTextEditor*>(data);
    if (length < 0) length = static_cast<gint>(strlen(text));
    bool tooLong = !self->m_silent && self->m_style.limit > 0 &&
                   gtk_text_buffer_get_char_count(buffer) + g_utf8_strlen(text, length) > self->m_style.limit;
    if (tooLong || self->Refuses(text, length)) g_signal_stop_emission_by_name(buffer, "insert-text");
  }

  GtkWidget* m_layer;
  GtkWidget* m_widget = nullptr;
  GtkCssProvider* m_css = nullptr;
  bool m_multiLine;
  bool m_silent = false;
  bool m_menuConnected = false;
  MenuActions m_menu;
  Events m_events;
  TextEditorStyle m_style;
};

}  // namespace

std::unique_ptr<TextEditor> CreateGtkTextEditor(GtkWidget* layer, bool multiLine, TextEditor::Events events) {
  if (!layer) return nullptr;
  return std::make_unique<GtkTextEditor>(layer, multiLine, std::move(events));
}

}  // namespace LumoUI
