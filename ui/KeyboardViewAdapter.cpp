// The layout loader's keyboard view calls, forwarded to a KeyboardCtrl.
#include "ui/KeyboardViewAdapter.h"

namespace keltrane::ui {

using namespace LumoUI;

namespace {
CRect ToRect(const LayoutRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }
}  // namespace

void KeyboardViewAdapter::ClearItem() {
  if (m_view) m_view->ClearItem();
}

void KeyboardViewAdapter::SetRect(const LayoutRect& rect) {
  if (m_view) m_view->SetRect(ToRect(rect));
}

void KeyboardViewAdapter::SetKeyboardImage(const std::string& file) {
  if (m_view) m_view->SetKeyboardImage(file.c_str());
}

void KeyboardViewAdapter::SetWidthAndHeight(int width, int height) {
  if (m_view) m_view->SetWidthAndHeight(width, height);
}

void KeyboardViewAdapter::AddKeyItem(const std::string& name, const std::string& description, std::uint32_t code,
                                     const LayoutRect& rect, const std::string& icon) {
  if (m_view) m_view->AddKeyItem(name.c_str(), description.c_str(), code, ToRect(rect), icon.c_str());
}

}  // namespace keltrane::ui
