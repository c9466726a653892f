// The builder of pages and dialogs: factory creation by class name, then the settings every row may carry.
#include "ui/ControlTable.h"

namespace keltrane::ui {

using namespace LumoUI;

ControlSpec Row(UINT id, const char* cls, Layer layer, CRect rect) {
  ControlSpec r;
  r.id = id;
  r.cls = cls;
  r.layer = layer;
  r.rect = rect;
  return r;
}

ControlHost HostOf(MDialog& dialog, std::function<std::string(int)> text) {
  return {[&dialog](const ControlSpec& row, const char* title) {
            return row.layer == Layer::kArea ? dialog.CreateArea(row.cls, row.id, row.rect, title, 1, 1)
                                             : dialog.CreateControl(row.cls, row.id, row.rect, title, 1, 1);
          },
          std::move(text)};
}

ControlHost HostOf(MPanel& panel, std::function<std::string(int)> text) {
  return {[&panel](const ControlSpec& row, const char* title) {
            return row.layer == Layer::kArea ? panel.CreateArea(row.cls, row.id, row.rect, title, 1, 1)
                                             : panel.CreateControl(row.cls, row.id, row.rect, title, 1, 1);
          },
          std::move(text)};
}

std::string TitleOf(const ControlSpec& row, const std::function<std::string(int)>& text) {
  if (row.textKey != 0 && text) return text(row.textKey);
  return row.literal ? row.literal : "";
}

std::vector<MControl*> BuildControls(const ControlHost& host, std::span<const ControlSpec> rows) {
  std::vector<MControl*> made;
  made.reserve(rows.size());
  for (const ControlSpec& row : rows) {
    const std::string title = TitleOf(row, host.text);
    MControl* control = host.create(row, title.c_str());
    made.push_back(control);
    if (!control) continue;
    if (auto* font = dynamic_cast<MControlFont*>(control)) {
      if (row.image) font->SetImage(row.image, row.imageCount);
      if (row.fontSize > 0) font->m_fontSize = row.fontSize;
      if (row.align >= 0) font->SetAlignment(row.align & 3, row.align & ~3);
      if (row.textColour.GetValue() != 0) font->SetTextColor(row.textColour);
      if (row.frameSize >= 0) {
        if (auto* button = dynamic_cast<MButton*>(control)) button->SetFrameSize(row.frameSize);
      }
    }
    if (row.tooltipKey != 0 && host.text) control->SetTooltip(host.text(row.tooltipKey).c_str());
    if (row.setup) row.setup(*control);
  }
  return made;
}

void ApplyTexts(std::span<const ControlSpec> rows, const std::function<std::string(int)>& text,
                const std::function<MControl*(UINT id)>& controlOf) {
  if (!text) return;
  for (const ControlSpec& row : rows) {
    if (row.textKey == 0 && row.tooltipKey == 0) continue;
    MControl* control = controlOf(row.id);
    if (!control) continue;
    if (row.textKey != 0)
      if (auto* font = dynamic_cast<MControlFont*>(control)) font->SetTitle(text(row.textKey).c_str());
    if (row.tooltipKey != 0) control->SetTooltip(text(row.tooltipKey).c_str());
  }
}

}  // namespace keltrane::ui
