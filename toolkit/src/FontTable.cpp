// FontTable: registering a window's private fonts and resolving the family text is drawn in.
#include "FontTable.h"

#include <string>
#include <vector>

#include "FontRegistry.h"
#include "lumoui/Manager.h"

namespace LumoUI {

void FontTable::Remember(const CString& family, const CString& real) {
  FontRegistry::Instance().SetAlias(family, real);
  std::lock_guard<std::mutex> l(m_lock);
  m_families[family] = real;
}

bool FontTable::AddFile(const char* family, const char* file) {
  if (!family || !file) return false;
  CString real = FontRegistry::Instance().AddFontFile(file);
  if (real.empty()) return false;
  Remember(family, real);
  return true;
}

bool FontTable::AddResource(const char* family, UINT resourceId) {
  if (!family) return false;
  CString real;
  if (resourceId == IDR_FONT_OPENSANS) {
    real = FontRegistry::Instance().EnsureBuiltinFont();
  } else if (const std::vector<BYTE>* bytes = Manager::FindResource(resourceId, "ttf", 1)) {
    real = FontRegistry::Instance().AddFontBytes(bytes->data(), bytes->size(),
                                                 "resource-" + std::to_string(resourceId) + ".ttf");
  }
  if (real.empty()) return false;
  Remember(family, real);
  return true;
}

CString FontTable::DefaultFamily() {
  CString name = Manager::GetFontName();
  std::lock_guard<std::mutex> l(m_lock);
  auto it = m_families.find(name);
  if (it != m_families.end()) return it->second;
  CString family = FontRegistry::Instance().Resolve(name);
  m_families[name] = family;
  return family;
}

void FontTable::Clear() {
  std::lock_guard<std::mutex> l(m_lock);
  m_families.clear();
}

}  // namespace LumoUI
