// FontTable: a window's private fonts, by the name its controls use for them, and the family
// text is drawn in.
#pragma once

#include <map>
#include <mutex>

#include "lumoui/Types.h"

namespace LumoUI {

// Any thread.
class FontTable {
 public:
  // Registers a font file under `family`; false when it is not a font.
  bool AddFile(const char* family, const char* file);
  // Registers a font resource (the compiled-in one or a "ttf" resource of the program) under
  // `family`; false when there is no such font.
  bool AddResource(const char* family, UINT resourceId);
  // The family every control draws in: the default face when available, else an installed
  // fallback; never empty. Remembered after the first lookup.
  CString DefaultFamily();
  void Clear();

 private:
  void Remember(const CString& family, const CString& real);

  std::mutex m_lock;
  std::map<CString, CString> m_families;  // name → installed family; guarded by m_lock
};

}  // namespace LumoUI
