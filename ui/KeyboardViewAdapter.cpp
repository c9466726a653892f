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

std::uint32_t LightPreview::LiveColour(int row, int column, bool screen) {
  lighting::LiveLighting* live = m_live();
  return live ? live->LiveColour(row, column, screen) : 0;
}

void LightPreview::SetKeyColor(int keyCode, std::uint32_t colour) {
  if (LumoUI::KeyboardCtrl* view = m_view()) view->SetKeyColor(static_cast<LumoUI::DWORD>(keyCode), colour);
}

std::vector<LiveKeyItem> LightPreview::GetKeyItems() {
  std::vector<LiveKeyItem> items;
  LumoUI::KeyboardCtrl* view = m_view();
  const KeyboardLayout* layout = m_layout();
  if (view && layout)
    for (LumoUI::KEY_INFO* key : view->GetKeyItems())
      items.push_back({layout->LightPosition(key->keyValue), view->GetKeyColor(key->keyValue)});
  return items;
}

void LightPreview::SetAllKeysColour(std::uint32_t colour) {
  if (LumoUI::KeyboardCtrl* view = m_view()) view->ResetAllItemsColor(colour);
}

void LightPreview::ShowKeyColours(const std::vector<KeyColour>& colours) {
  if (LumoUI::KeyboardCtrl* view = m_view())
    for (const KeyColour& c : colours)
      view->SetKeyColor(static_cast<LumoUI::DWORD>(c.keyCode), static_cast<LumoUI::COLORREF>(c.keyRgb));
}

}  // namespace keltrane::ui
