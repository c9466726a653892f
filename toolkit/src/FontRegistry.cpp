// FontRegistry: fontconfig registration, face resolution and per-thread Pango contexts.
#include "FontRegistry.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Resources.h"

namespace LumoUI {

namespace {

bool SameName(const char* a, const CString& b) { return a && g_ascii_strcasecmp(a, b.c_str()) == 0; }

struct ThreadPango {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  int generation = -1;
  ~ThreadPango() {
    if (context) g_object_unref(context);
    if (map) g_object_unref(map);
  }
};

// The private copies of font files live until the process ends.
std::mutex g_tempLock;
std::vector<std::string> g_tempFiles;  // guarded by g_tempLock
std::string g_tempDir;                 // guarded by g_tempLock

void RemoveTempFonts() {
  std::lock_guard<std::mutex> l(g_tempLock);
  for (const std::string& f : g_tempFiles) g_unlink(f.c_str());
  if (!g_tempDir.empty()) g_rmdir(g_tempDir.c_str());
}

}  // namespace

FontRegistry& FontRegistry::Instance() {
  static FontRegistry* instance = new FontRegistry();  // lives for the process
  return *instance;
}

FontRegistry::~FontRegistry() = default;

CString FontRegistry::AddFontFile(const CString& path) {
  FcInit();
  int count = 0;
  FcPattern* pat = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
  if (!pat) return "";
  FcChar8* fam = nullptr;
  CString family;
  if (FcPatternGetString(pat, FC_FAMILY, 0, &fam) == FcResultMatch && fam) family = reinterpret_cast<char*>(fam);
  FcPatternDestroy(pat);
  if (family.empty()) return "";
  if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str()))) return "";
  std::lock_guard<std::mutex> l(m_lock);
  ++m_generation;
  m_resolved.clear();
  return family;
}

CString FontRegistry::AddFontBytes(const void* data, size_t size, const CString& fileName) {
  if (!data || size == 0) return "";
  CString dir;
  {
    std::lock_guard<std::mutex> l(m_lock);
    if (m_tempDir.empty()) {
      gchar* d = g_dir_make_tmp("lumoui-fonts-XXXXXX", nullptr);
      if (!d) return "";
      m_tempDir = d;
      g_free(d);
      std::lock_guard<std::mutex> t(g_tempLock);
      g_tempDir = m_tempDir;
      std::atexit(RemoveTempFonts);
    }
    dir = m_tempDir;
  }
  CString path = dir + "/" + fileName;
  if (!g_file_set_contents(path.c_str(), static_cast<const gchar*>(data), static_cast<gssize>(size), nullptr)) {
    return "";
  }
  {
    std::lock_guard<std::mutex> t(g_tempLock);
    g_tempFiles.push_back(path);
  }
  return AddFontFile(path);
}

CString FontRegistry::EnsureBuiltinFont() {
  {
    std::lock_guard<std::mutex> l(m_lock);
    if (m_builtinDone) return m_builtinFamily;
    m_builtinDone = true;
  }
  size_t size = 0;
  const BYTE* data = BuiltinFontData(&size);
  CString family = AddFontBytes(data, size, "OpenSans-Semibold.ttf");
  std::lock_guard<std::mutex> l(m_lock);
  m_builtinFamily = family;
  return family;
}

void FontRegistry::SetAlias(const CString& alias, const CString& family) {
  std::lock_guard<std::mutex> l(m_lock);
  m_aliases[alias] = family;
  m_resolved.erase(alias);
}

bool FontRegistry::IsInstalled(const CString& name, CString* family) {
  if (name.empty()) return false;
  FcInit();
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  bool found = false;
  if (match) {
    FcChar8* s = nullptr;
    CString first;
    if (FcPatternGetString(match, FC_FAMILY, 0, &s) == FcResultMatch) first = reinterpret_cast<char*>(s);
    for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &s) == FcResultMatch; ++i) {
      found = SameName(reinterpret_cast<char*>(s), name);
    }
    for (int i = 0; !found && FcPatternGetString(match, FC_FULLNAME, i, &s) == FcResultMatch; ++i) {
      found = SameName(reinterpret_cast<char*>(s), name);
    }
    if (!found && FcPatternGetString(match, FC_POSTSCRIPT_NAME, 0, &s) == FcResultMatch) {
      found = SameName(reinterpret_cast<char*>(s), name);
    }
    if (found && family) *family = first;
    FcPatternDestroy(match);
  }
  return found;
}

CString FontRegistry::Resolve(const CString& name) {
  {
    std::lock_guard<std::mutex> l(m_lock);
    auto a = m_aliases.find(name);
    if (a != m_aliases.end()) return a->second;
    auto r = m_resolved.find(name);
    if (r != m_resolved.end()) return r->second;
  }
  CString family;
  if (!IsInstalled(name, &family) && !IsInstalled("Noto Sans CJK SC", &family)) family = "Sans";
  std::lock_guard<std::mutex> l(m_lock);
  m_resolved[name] = family;
  return family;
}

PangoContext* FontRegistry::ThreadContext() {
  thread_local ThreadPango tp;
  int generation;
  {
    std::lock_guard<std::mutex> l(m_lock);
    generation = m_generation;
  }
  if (!tp.map) {
    tp.map = pango_cairo_font_map_new();
    tp.context = pango_font_map_create_context(tp.map);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(tp.context, opts);
    cairo_font_options_destroy(opts);
    tp.generation = generation;
  } else if (tp.generation != generation) {
    // Fonts were added since this thread's map loaded the configuration.
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(tp.map));
    pango_context_changed(tp.context);
    tp.generation = generation;
  }
  return tp.context;
}

}  // namespace LumoUI
