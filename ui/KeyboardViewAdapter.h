// The layout loader's keyboard view over a toolkit KeyboardCtrl: the picture, its place and its key items.
#pragma once

#include <lumoui/LumoUI.h>

#include "formats/LayoutTarget.h"

namespace keltrane::ui {

// Forwards the layout loader's calls to `view` (which the toolkit owns and which outlives the adapter); with no
// view every call does nothing.
class KeyboardViewAdapter : public LayoutKeyboardView {
 public:
  explicit KeyboardViewAdapter(LumoUI::KeyboardCtrl* view = nullptr) : m_view(view) {}
  void SetView(LumoUI::KeyboardCtrl* view) { m_view = view; }
  LumoUI::KeyboardCtrl* View() const { return m_view; }

  void ClearItem() override;
  // `rect` is in the main window's client coordinates, as the control's rectangle is.
  void SetRect(const LayoutRect& rect) override;
  void SetKeyboardImage(const std::string& file) override;
  void SetWidthAndHeight(int width, int height) override;
  void AddKeyItem(const std::string& name, const std::string& description, std::uint32_t code, const LayoutRect& rect,
                  const std::string& icon) override;

 private:
  LumoUI::KeyboardCtrl* m_view;
};

}  // namespace keltrane::ui
