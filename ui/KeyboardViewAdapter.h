// The layout loader's keyboard view over a toolkit KeyboardCtrl: the picture, its place and its key items; and the
// light page's preview as the keyboard operations see it.
#pragma once

#include <lumoui/LumoUI.h>

#include <functional>

#include "device/OperationsHost.h"
#include "formats/KeyboardLayout.h"
#include "formats/LayoutTarget.h"
#include "lighting/LiveLighting.h"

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

// The light page's keyboard view for the keyboard operations: the worker sets its key colours (under the view's item
// lock) and the page repaints it while it shows live colours. `view` finds the view (null while there is none),
// `live` the live lighting whose colours the frames show (null: none); both are called on the worker thread and
// the view must outlive the worker.
class LightPreview : public KeyboardView {
 public:
  LightPreview(std::function<LumoUI::KeyboardCtrl*()> view, std::function<lighting::LiveLighting*()> live,
               std::function<const KeyboardLayout*()> layout)
      : m_view(std::move(view)), m_live(std::move(live)), m_layout(std::move(layout)) {}

  std::uint32_t LiveColour(int row, int column, bool screen) override;
  void SetKeyColor(int keyCode, std::uint32_t colour) override;
  void UpdateControl() override {}
  std::vector<LiveKeyItem> GetKeyItems() override;
  void SetAllKeysColour(std::uint32_t colour) override;
  void ClearModeColour() override { SetAllKeysColour(0); }
  void ShowKeyColours(const std::vector<KeyColour>& colours) override;

 private:
  std::function<LumoUI::KeyboardCtrl*()> m_view;
  std::function<lighting::LiveLighting*()> m_live;
  std::function<const KeyboardLayout*()> m_layout;
};

}  // namespace keltrane::ui
