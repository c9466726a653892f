// FontRegistry: private font files registered with fontconfig, face-name resolution with
// fallbacks, and the per-thread Pango context that text is laid out with.
#pragma once

#include <pango/pango.h>

#include <map>
#include <mutex>

#include "lumoui/Types.h"

namespace LumoUI {

// Threads: any thread may register or resolve (the maps are guarded by m_lock); each thread
// lays text out with its own Pango context, rebuilt after fonts were added.
class FontRegistry {
 public:
  static FontRegistry& Instance();

  // Registers a font file with fontconfig; returns its family name, or "" when the file is not a font.
  CString AddFontFile(const CString& path);
  // Writes the bytes to a private temporary file and registers it; "" on failure.
  CString AddFontBytes(const void* data, size_t size, const CString& fileName);
  // Registers the font compiled into the library (once); its family name or "".
  CString EnsureBuiltinFont();
  // Makes `alias` name `family`.
  void SetAlias(const CString& alias, const CString& family);

  // The installed family that `name` stands for: a registered alias, a family, full name or
  // PostScript name fontconfig knows, else "Noto Sans CJK SC", else "Sans". Never empty.
  CString Resolve(const CString& name);
  // True when fontconfig has a face whose family, full name or PostScript name is `name`.
  static bool IsInstalled(const CString& name, CString* family);

  // The calling thread's Pango context, current with the registered fonts.
  PangoContext* ThreadContext();

 private:
  FontRegistry() = default;
  ~FontRegistry();
  std::mutex m_lock;
  std::map<CString, CString> m_aliases;   // guarded by m_lock
  std::map<CString, CString> m_resolved;  // guarded by m_lock
  int m_generation = 0;                   // guarded by m_lock
  CString m_tempDir;                      // guarded by m_lock
  CString m_builtinFamily;                // guarded by m_lock
  bool m_builtinDone = false;             // guarded by m_lock
};

}  // namespace LumoUI
