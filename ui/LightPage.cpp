// The light page: its rows, the mode list, showing a mode's settings from its lighting row, and storing and writing
// each change (settings, colours, per-key colours, areas).
#include "ui/LightPage.h"

#include <gdk/gdk.h>
#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/Language.h"
#include "app/ModelData.h"
#include "device/TaskCodes.h"
#include "formats/KeyboardLayout.h"
#include "lighting/LiveLighting.h"
#include "model/CatalogueEntry.h"
#include "model/DeviceType.h"
#include "model/Keyboard.h"
#include "model/LanguageKeys.h"
#include "store/ProfileStore.h"
#include "ui/WaitDialog.h"

namespace keltrane::ui {

using namespace LumoUI;

namespace {

constexpr UINT kIdModeListBack = 70;
constexpr UINT kIdPanelBack = 73;
constexpr UINT kIdBrightnessLabel = 74;
constexpr UINT kIdSpeedLabel = 76;
constexpr UINT kIdDirectionLabel = 78;
constexpr UINT kIdEditColoursButton = 102;
constexpr UINT kIdRow1Label = 83;
constexpr UINT kIdRow2Label = 92;
constexpr UINT kIdPaletteLabel = 105;
constexpr UINT kIdWheelBack = 106;
constexpr UINT kIdRedLabel = 108;
constexpr UINT kIdPaletteLast = 125;
constexpr UINT kIdAreaLast = 195;
constexpr UINT kIdMusicEffectLabel = 126;
constexpr UINT kIdMusicLastA = 133;
constexpr UINT kIdMusicStyleLabel = 134;
constexpr UINT kIdMusicIntervalLabel = 138;
constexpr UINT kIdMusicColourLabel = 140;
constexpr UINT kIdMusicLastB = 147;
constexpr int kAmplitudeStep = 5;      // music amplitude = slider position × 5
constexpr double kGainDivisor = 50.0;  // level gain = slider position / 50
constexpr UINT kFirstSettingId = 74;
constexpr int kAreas = kLightAreas;
constexpr int kButtonSize = 30;
constexpr int kButtonStep = 35;
constexpr int kMaxComponent = 255;
constexpr COLORREF kRed = 0x0000FF;
constexpr int kOwedPollMs = 5;
// The preview's live redraws keep the display's pace, 60 a second: a short timer looks for the next one due, since
// a 16 ms timer would wait its 16 ms after each redraw's own work.
constexpr int kLiveTickMs = 4;
constexpr gint64 kLiveFrameUs = 1000000 / 60;

const Color kWhite(0xFFFFFFFF);

// Music effect items: language text, visualizer palette number.
struct EffectItem {
  int textKey;
  int palette;
};
constexpr EffectItem kForegroundEffects[] = {{106, 9}, {107, 13}, {108, 14}, {109, 17}, {110, 19}, {111, 1},
                                             {112, 2}, {113, 3},  {114, 4},  {115, 5},  {118, 7}};
constexpr EffectItem kBackgroundEffects[] = {{117, 0}, {111, 1}, {112, 2},  {113, 3},  {114, 4},  {118, 7},
                                             {115, 5}, {106, 9}, {107, 13}, {108, 14}, {109, 17}, {110, 19}};
// Level reporting styles: language text, music-mode number.
constexpr EffectItem kLevelStyles[] = {{120, 1}, {121, 2}};
// Level reporting intervals in milliseconds; a music mode's row keeps its choice in `reserved` (0: the first).
constexpr int kLevelIntervals[] = {33, 66, 99};

// A combo box of the page's look; its items are added by the caller's setup.
ControlSpec ComboBase(UINT id, CRect rect) {
  ControlSpec row;
  row.id = id;
  row.cls = "MComboBox";
  row.rect = rect;
  row.image = "img_combobox.png";
  row.imageCount = 4;
  row.fontSize = 14;
  row.textColour = kWhite;
  return row;
}

template <std::size_t N>
ControlSpec ComboRow(UINT id, CRect rect, const EffectItem (&items)[N]) {
  ControlSpec row = ComboBase(id, rect);
  row.setup = [&items](MControl& c) {
    if (auto* combo = dynamic_cast<MComboBox*>(&c)) {
      for (const EffectItem& item : items) combo->AddItem(LanguageText(item.textKey).c_str(), item.palette);
      combo->SetCurSel(0);
    }
  };
  return row;
}

template <std::size_t N>
void RetextCombo(MControl* control, const EffectItem (&items)[N]) {
  auto* combo = dynamic_cast<MComboBox*>(control);
  if (!combo) return;
  for (std::size_t i = 0; i < N; ++i) combo->SetItemText(static_cast<int>(i), LanguageText(items[i].textKey).c_str());
}

bool SetB(int deviceType) { return HasSetBLightSettings(deviceType); }

COLORREF MakeColour(int r, int g, int b) { return static_cast<COLORREF>(r | (g << 8) | (b << 16)); }

int Component(COLORREF colour, int index) { return static_cast<int>((colour >> (8 * index)) & 0xFF); }

void AddRange(std::vector<UINT>& ids, UINT first, UINT last) {
  for (UINT id = first; id <= last; ++id) ids.push_back(id);
}

ControlSpec Text(UINT id, CRect rect, int textKey, const char* literal = nullptr) {
  ControlSpec row;
  row.id = id;
  row.cls = "MText";
  row.rect = rect;
  row.textKey = textKey;
  row.literal = literal;
  row.fontSize = 14;
  row.textColour = kWhite;
  return row;
}

ControlSpec SliderRow(UINT id, CRect rect, int maximum, int start) {
  ControlSpec row;
  row.id = id;
  row.cls = "MSlider";
  row.rect = rect;
  row.image = "img_slider_back.png";
  row.imageCount = 1;
  row.textColour = kWhite;
  row.setup = [maximum, start](MControl& c) {
    if (auto* slider = dynamic_cast<MSlider*>(&c)) {
      slider->SetThumbImage("img_thumb.png");
      slider->SetMinProgress(0);
      slider->SetMaxProgress(maximum);
      slider->SetProgress(start);
    }
  };
  return row;
}

ControlSpec ColourButton(UINT id, CRect rect, COLORREF colour, const char* group) {
  ControlSpec row;
  row.id = id;
  row.cls = "CColorButton";
  row.rect = rect;
  row.setup = [colour, group](MControl& c) {
    if (auto* button = dynamic_cast<CColorButton*>(&c)) {
      button->SetColor(colour);
      button->SetGroupName(group);
    }
  };
  return row;
}

ControlSpec Radio(UINT id, CRect rect, const char* image, const char* group, bool checked) {
  ControlSpec row;
  row.id = id;
  row.cls = "CRadioButton";
  row.rect = rect;
  row.image = image;
  row.imageCount = 8;
  row.setup = [group, checked](MControl& c) {
    if (auto* radio = dynamic_cast<CRadioButton*>(&c)) {
      radio->SetGroupName(group);
      if (checked) radio->SetControlCheck(1);
    }
  };
  return row;
}

CRect Square(int x, int y) { return CRect(x, y, x + kButtonSize, y + kButtonSize); }

const char* const kAreaGroups[kAreas] = {"IDC_LIGHT_CUSTOM_STC_AREA1", "IDC_LIGHT_CUSTOM_STC_AREA2",
                                         "IDC_LIGHT_CUSTOM_STC_AREA3", "IDC_LIGHT_CUSTOM_STC_AREA4",
                                         "IDC_LIGHT_CUSTOM_STC_AREA5", "IDC_LIGHT_CUSTOM_STC_AREA6"};

}  // namespace

std::vector<UINT> ShownLightControls(int flags, int deviceType) {
  std::vector<UINT> ids;
  if (flags & lightbit::kBrightness) AddRange(ids, 74, 75);
  if (flags & lightbit::kSpeed) AddRange(ids, 76, 77);
  if (flags & lightbit::kLeftRight) {
    AddRange(ids, 78, 80);
  } else if (flags & lightbit::kUpDown) {
    ids.push_back(78);
    AddRange(ids, 81, 82);
  }
  if (flags & lightbit::kRow1) AddRange(ids, 83, 91);
  if (flags & lightbit::kRow2) AddRange(ids, 92, 100);
  if (flags & lightbit::kPerKey) AddRange(ids, 101, 102);
  if (flags & (lightbit::kCurrentColour | lightbit::kPerKey)) ids.push_back(103);
  if (flags & lightbit::kCurrentColour) ids.push_back(104);
  if (flags & (lightbit::kPalette | lightbit::kPerKey)) AddRange(ids, 105, 125);
  if (flags & lightbit::kMusic) {
    if (SetB(deviceType))
      AddRange(ids, kIdMusicStyleLabel, kIdMusicLastB);
    else
      AddRange(ids, kIdMusicEffectLabel, kIdMusicLastA);
  }
  if (flags & lightbit::kAreas) AddRange(ids, 148, 195);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

int DirectionValue(bool first, int deviceType) {
  if (SetB(deviceType)) return first ? 1 : 2;
  return first ? 0 : 1;
}

namespace {

// Whether the primary pointer button is held now; true when the desktop cannot tell.
bool PrimaryButtonDown() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  GdkWindow* root = display ? gdk_screen_get_root_window(gdk_display_get_default_screen(display)) : nullptr;
  if (!pointer || !root) return true;
  GdkModifierType mask = static_cast<GdkModifierType>(0);
  gdk_device_get_state(pointer, root, nullptr, &mask);
  return (mask & GDK_BUTTON1_MASK) != 0;
}

}  // namespace

LightPage::LightPage(PageContext& context) : m_context(context) {}

LightPage::~LightPage() {
  if (m_owedTimer) g_source_remove(m_owedTimer);
  if (m_liveTimer) g_source_remove(m_liveTimer);
}

std::vector<ControlSpec> LightPage::Rows(CRect client) const {
  const int w = client.Width(), h = client.Height();
  std::vector<ControlSpec> rows;
  ControlSpec back;
  back.id = kIdModeListBack;
  back.cls = "CArea";
  back.layer = Layer::kArea;
  back.rect = CRect(80, 50, 320, h - 1);
  back.setup = [](MControl& c) {
    if (auto* area = dynamic_cast<CArea*>(&c)) area->SetTransparent(88, 88, 0xC8C8C8);
  };
  rows.push_back(back);
  back.id = kIdPanelBack;
  back.rect = CRect(330, h - 280, w - 10, h - 1);
  rows.push_back(back);

  ControlSpec list;
  list.id = kIdLightModeList;
  list.cls = "DListBox";
  list.rect = CRect(80, 50, 320, h - 1);
  list.image = "icon/icon_circle.png";
  list.imageCount = 2;
  list.fontSize = 14;
  list.textColour = kWhite;
  rows.push_back(list);

  const LayoutRect r = m_context.Layout().KeyboardRect();
  ControlSpec view;
  view.id = kIdLightView;
  view.cls = "KeyboardCtrl";
  view.rect = CRect(r.left, r.top, r.right, r.bottom);
  view.setup = [](MControl& c) {
    if (auto* keys = dynamic_cast<KeyboardCtrl*>(&c)) keys->SetKeyboardCtrlMode(KEYBOARD_MODE_LIGHT);
  };
  rows.push_back(view);

  // The screen sync mode shows no settings; where they would be, a word when the screen cannot be read.
  rows.push_back(Text(kIdScreenUnavailableText, CRect(345, h - 270, w - 25, h - 230), lang::kScreenSyncUnavailable));

  // First column: brightness, speed, direction and the custom slot.
  const int x1 = 345, x1r = 600;
  rows.push_back(Text(kIdBrightnessLabel, CRect(x1, h - 270, x1r, h - 245), lang::kBrightness));
  rows.push_back(SliderRow(kIdBrightnessSlider, CRect(x1, h - 245, x1r, h - 209), 4, 4));
  rows.push_back(Text(kIdSpeedLabel, CRect(x1, h - 200, x1r, h - 175), lang::kSpeed));
  rows.push_back(SliderRow(kIdSpeedSlider, CRect(x1, h - 175, x1r, h - 139), 4, 3));
  rows.push_back(Text(kIdDirectionLabel, CRect(x1, h - 130, x1r, h - 105), lang::kDirection));
  rows.push_back(
      Radio(kIdDirectionLeft, Square(x1, h - 100), "btn_direction_left.png", "IDC_LIGHT_STC_DIRECTION1", true));
  rows.push_back(
      Radio(kIdDirectionRight, Square(x1 + 80, h - 100), "btn_direction_right.png", "IDC_LIGHT_STC_DIRECTION1", false));
  rows.push_back(Radio(kIdDirectionUp, Square(x1, h - 100), "btn_direction_top.png", "IDC_LIGHT_STC_DIRECTION2", true));
  rows.push_back(
      Radio(kIdDirectionDown, Square(x1 + 80, h - 100), "btn_direction_bottom.png", "IDC_LIGHT_STC_DIRECTION2", false));
  ControlSpec slot = ComboBase(kIdCustomSlotCombo, CRect(x1, h - 55, x1 + 150, h - 23));
  slot.setup = [](MControl& c) {
    if (auto* combo = dynamic_cast<MComboBox*>(&c)) {
      const std::string word = LanguageText(lang::kCustomSlotWord);
      for (int i = 1; i <= 3; ++i) combo->AddItem((word + " " + std::to_string(i)).c_str(), i);
      combo->SetCurSel(0);
    }
  };
  rows.push_back(slot);
  ControlSpec edit;
  edit.id = kIdEditColoursButton;
  edit.cls = "MButton";
  edit.rect = CRect(x1 + 160, h - 55, x1 + 260, h - 23);
  edit.textKey = lang::kEditKeyColors;
  edit.image = "btn_apply.png";
  edit.imageCount = 4;
  edit.fontSize = 14;
  edit.textColour = kWhite;
  rows.push_back(edit);

  // Second column: the two preset rows, the current colour and the colourful switch.
  const int x2 = 630;
  rows.push_back(Text(kIdRow1Label, CRect(x2, h - 270, x2 + 280, h - 245), lang::kColor));
  for (int i = 0; i < 8; ++i) {
    ControlSpec b = ColourButton(kIdRow1First + i, Square(x2 + i * kButtonStep, h - 240),
                                 i == 0 ? 0 : kPresetColours[i - 1], "IDC_LIGHT_STC_COLORS");
    if (i == 0) {
      b.image = "btn_colorful.png";
      b.imageCount = 4;
    }
    rows.push_back(b);
  }
  rows.push_back(Text(kIdRow2Label, CRect(x2, h - 200, x2 + 280, h - 175), lang::kColor));
  for (int i = 0; i < 8; ++i)
    rows.push_back(ColourButton(kIdRow2First + i, Square(x2 + i * kButtonStep, h - 170),
                                i == 0 ? 0 : kPresetColours[i - 1], "IDC_LIGHT_STC_COLORSS"));
  rows.push_back(ColourButton(kIdCurrentColour, Square(x2, h - 110), kRed, "IDC_CUSTOMLIGHT_STC_LIGHTCOLOR"));
  ControlSpec check;
  check.id = kIdColourfulCheck;
  check.cls = "CCheckButton";
  check.rect = CRect(x2 + 45, h - 105, x2 + 250, h - 85);
  check.textKey = lang::kColorful;
  check.image = "btn_checkbox.png";
  check.imageCount = 8;
  check.fontSize = 14;
  check.textColour = kWhite;
  rows.push_back(check);

  // Third column: the colour wheel with its red, green and blue values and presets.
  const int x3 = 925;
  rows.push_back(Text(kIdPaletteLabel, CRect(x3, h - 270, x3 + 300, h - 245), lang::kPalette));
  ControlSpec wheelBack = back;
  wheelBack.id = kIdWheelBack;
  wheelBack.rect = CRect(x3, h - 240, x3 + 150, h - 90);
  wheelBack.setup = [](MControl& c) {
    if (auto* area = dynamic_cast<CArea*>(&c)) area->SetTransparent(100, 100, 0);
  };
  rows.push_back(wheelBack);
  ControlSpec wheel;
  wheel.id = kIdColourWheel;
  wheel.cls = "CirclePalette";
  wheel.rect = wheelBack.rect;
  wheel.image = "img_circlepalette.png";
  wheel.imageCount = 1;
  rows.push_back(wheel);
  const char* const names[3] = {"R", "G", "B"};
  const int starts[3] = {255, 225, 0};
  for (int i = 0; i < 3; ++i) {
    const int y = h - 235 + i * 45;
    rows.push_back(Text(kIdRedLabel + i, CRect(x3 + 160, y, x3 + 175, y + 30), 0, names[i]));
    ControlSpec component =
        SliderRow(kIdRedSlider + i, CRect(x3 + 178, y - 3, x3 + 278, y + 33), kMaxComponent, starts[i]);
    // The value edit beside it shows the number.
    component.setup = [base = component.setup](MControl& c) {
      base(c);
      if (auto* slider = dynamic_cast<MSlider*>(&c)) slider->SetShowText(0);
    };
    rows.push_back(component);
    ControlSpec value;
    value.id = kIdRedEdit + i;
    value.cls = "MEdit";
    value.rect = CRect(x3 + 285, y + 3, x3 + 335, y + 27);
    value.literal = i == 0 ? "255" : i == 1 ? "225" : "0";
    value.image = "img_edit.png";
    value.imageCount = 4;
    value.fontSize = 16;
    value.textColour = kWhite;
    value.setup = [](MControl& c) {
      if (auto* e = dynamic_cast<MEdit*>(&c)) {
        e->SetLimitText(3);
        e->SetNumberOnly(1);
      }
    };
    rows.push_back(value);
  }
  const COLORREF paletteColours[9] = {0,
                                      kPresetColours[0],
                                      kPresetColours[1],
                                      kPresetColours[2],
                                      kPresetColours[3],
                                      kPresetColours[4],
                                      kPresetColours[5],
                                      kPresetColours[6],
                                      0};
  for (int i = 0; i < 9; ++i)
    rows.push_back(ColourButton(kIdPaletteFirst + i, Square(x3 + i * kButtonStep, h - 70), paletteColours[i],
                                "IDC_LIGHT_STC_DEFAULTCOLOR"));

  // Music: the visualizer's effects for command set A keyboards, the level reporting's for set B.
  rows.push_back(Text(kIdMusicEffectLabel, CRect(x2, h - 270, x2 + 250, h - 245), lang::kMusicEffect));
  rows.push_back(ComboRow(kIdMusicEffectCombo, CRect(x2, h - 240, x2 + 220, h - 208), kForegroundEffects));
  rows.push_back(Text(kIdMusicEffectLabel + 2, CRect(x2, h - 190, x2 + 250, h - 165), lang::kMusicSensitivity));
  rows.push_back(SliderRow(kIdMusicAmplitudeSlider, CRect(x2, h - 165, x2 + 255, h - 129), 200, 60));
  rows.push_back(Text(kIdMusicEffectLabel + 4, CRect(x3, h - 270, x3 + 250, h - 245), lang::kMusicBackground));
  rows.push_back(ComboRow(kIdMusicBackgroundCombo, CRect(x3, h - 240, x3 + 220, h - 208), kBackgroundEffects));
  rows.push_back(
      Text(kIdMusicEffectLabel + 6, CRect(x3, h - 190, x3 + 250, h - 165), lang::kMusicBackgroundBrightness));
  rows.push_back(SliderRow(kIdMusicBrightnessSlider, CRect(x3, h - 165, x3 + 255, h - 129), 100, 100));
  rows.push_back(Text(kIdMusicStyleLabel, CRect(x2, h - 270, x2 + 250, h - 245), lang::kMusicEffect));
  rows.push_back(ComboRow(kIdMusicStyleCombo, CRect(x2, h - 240, x2 + 220, h - 208), kLevelStyles));
  rows.push_back(Text(kIdMusicStyleLabel + 2, CRect(x2, h - 190, x2 + 250, h - 165), lang::kVisualizerGain));
  rows.push_back(SliderRow(kIdMusicGainSlider, CRect(x2, h - 165, x2 + 255, h - 129), 200, 100));
  rows.push_back(Text(kIdMusicIntervalLabel, CRect(x3, h - 270, x3 + 250, h - 245), lang::kMusicBackground));
  ControlSpec interval = ComboBase(kIdMusicIntervalCombo, CRect(x3, h - 240, x3 + 220, h - 208));
  interval.setup = [](MControl& c) {
    if (auto* combo = dynamic_cast<MComboBox*>(&c)) {
      for (int ms : kLevelIntervals) combo->AddItem((std::to_string(ms) + "ms").c_str(), ms);
      combo->SetCurSel(0);
    }
  };
  rows.push_back(interval);
  rows.push_back(Text(kIdMusicColourLabel, CRect(x3, h - 190, x3 + 250, h - 165), lang::kColor));
  for (int i = 0; i < 7; ++i)
    rows.push_back(ColourButton(kIdMusicColourFirst + i, Square(x3 + i * kButtonStep, h - 160), kPresetColours[i],
                                "IDC_LIGHT_STC_MUSICCOLORS"));

  // The six colour areas, three to a column.
  for (int k = 0; k < kAreas; ++k) {
    const int x = k < 3 ? 630 : 960, y = h - 260 + (k % 3) * 80;
    const UINT label = kIdAreaLabelFirst + 8 * k;
    rows.push_back(Text(label, CRect(x, y, x + 250, y + 25), lang::kAreaFirst + k));
    for (int i = 0; i < 7; ++i)
      rows.push_back(
          ColourButton(label + 1 + i, Square(x + i * kButtonStep, y + 28), kPresetColours[i], kAreaGroups[k]));
  }
  return rows;
}

void LightPage::Build(MPanel& panel, CRect client) {
  m_rows = Rows(client);
  const std::vector<MControl*> made = BuildControls(HostOf(panel, LanguageText), m_rows);
  for (std::size_t i = 0; i < made.size(); ++i)
    if (made[i]) m_controls[m_rows[i].id] = made[i];
  m_list = dynamic_cast<DListBox*>(Control(kIdLightModeList));
  m_view = dynamic_cast<KeyboardCtrl*>(Control(kIdLightView));
  m_adapter.SetView(m_view);
  // Nothing but the list and the preview until a mode is shown.
  for (auto& [id, control] : m_controls)
    if (id >= kFirstSettingId && control) control->SetVisible(0);
  SetVisible(kIdScreenUnavailableText, false);
}

void LightPage::ShowScreenState() {
  lighting::LiveLighting* live = m_context.LiveLights();
  const bool unavailable = (m_flags & lightbit::kScreen) && live && live->Screen().Unavailable();
  MControl* text = Control(kIdScreenUnavailableText);
  if (!text || (text->IsVisible() != 0) == unavailable) return;
  text->SetVisible(unavailable ? 1 : 0);
  Repaint();
}

void LightPage::Layout(CRect client) {
  for (const ControlSpec& row : Rows(client))
    if (row.id != kIdLightView)
      if (MControl* c = Control(row.id)) c->SetControlRect(row.rect);
}

MControl* LightPage::Control(UINT id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

LayoutKeyboardView* LightPage::KeyboardViewFor(int featureBit) {
  return featureBit == kFeatureLighting && m_view ? &m_adapter : nullptr;
}

void LightPage::ReloadTexts() {
  ApplyTexts(m_rows, LanguageText, [this](UINT id) { return Control(id); });
  if (auto* combo = dynamic_cast<MComboBox*>(Control(kIdCustomSlotCombo))) {
    const std::string word = LanguageText(lang::kCustomSlotWord);
    for (int i = 0; i < combo->GetItemCount(); ++i)
      combo->SetItemText(i, CString((word + " " + std::to_string(i + 1)).c_str()));
  }
  RetextCombo(Control(kIdMusicEffectCombo), kForegroundEffects);
  RetextCombo(Control(kIdMusicBackgroundCombo), kBackgroundEffects);
  RetextCombo(Control(kIdMusicStyleCombo), kLevelStyles);
  // The mode names are language texts too.
  FillModeList();
}

void LightPage::Reload() {
  ProfileStore& store = m_context.Store();
  const KeyboardLayout& layout = m_context.Layout();
  if (store.CountLightSettings(kGlobalProfile) == 0) {
    store.FillDefaultLighting(layout.LightModes(), layout.DefaultMode(), layout.DefaultBrightness(),
                              layout.DefaultSpeed(), m_context.DeviceType());
  }
  // The layout's slider ranges (0–4 where it gives none).
  if (auto* slider = dynamic_cast<MSlider*>(Control(kIdBrightnessSlider)))
    slider->SetMaxProgress(layout.BrightnessMax() > 0 ? layout.BrightnessMax() : 4);
  if (auto* slider = dynamic_cast<MSlider*>(Control(kIdSpeedSlider)))
    slider->SetMaxProgress(layout.SpeedMax() > 0 ? layout.SpeedMax() : 4);
  LoadMusicLayer();
  FillModeList();
  ApplyLevelSettings();  // after the list showed the music mode's stored interval
}

void LightPage::LoadMusicLayer() {
  ProfileStore& store = m_context.Store();
  if (store.CountMusicLayers() == 0)
    store.FillDefaultMusicLayer(DefaultMusicLayerName(), m_context.Layout().IsRgbKeyboard());
  MusicLayer layer;
  if (!store.GetMusicLayer(kMusicLayerId, layer)) return;
  m_loading = true;
  if (auto* combo = dynamic_cast<MComboBox*>(Control(kIdMusicEffectCombo)))
    if (!combo->SelectData(layer.foreMode)) combo->SetCurSel(0);
  if (auto* combo = dynamic_cast<MComboBox*>(Control(kIdMusicBackgroundCombo)))
    if (!combo->SelectData(layer.backMode)) combo->SetCurSel(0);
  SetSlider(kIdMusicAmplitudeSlider, layer.foreAmplitude / kAmplitudeStep);
  SetSlider(kIdMusicBrightnessSlider, layer.backBrightness);
  m_loading = false;
  ApplyMusicLayer(layer);
}

void LightPage::ApplyMusicLayer(const MusicLayer& layer) {
  lighting::LiveLighting* live = m_context.LiveLights();
  if (!live) return;
  // The visualizer takes new settings from its next frame; the render thread never sees half of them.
  lighting::VisualizerLook look;
  look.foregroundPalette = layer.foreMode;
  look.foregroundBrightness = std::clamp(layer.backBrightness, 0, 100);
  look.backgroundPalette = layer.backMode == 0 ? -1 : layer.backMode;
  live->Spectrum().SetLook(look);
  lighting::SpectrumSettings settings;
  settings.inputGain = static_cast<float>(layer.foreAmplitude);
  live->Spectrum().SetSpectrumSettings(settings);
}

void LightPage::ApplyLevelSettings() {
  if (auto* combo = dynamic_cast<MComboBox*>(Control(kIdMusicStyleCombo)))
    m_context.SetMusicMode(static_cast<int>(combo->GetCurData()));
  lighting::LiveLighting* live = m_context.LiveLights();
  if (!live) return;
  live->Levels().SetGain(static_cast<float>(Slider(kIdMusicGainSlider) / kGainDivisor));
  // Only set B keyboards choose the interval; the others capture at the first one.
  int period = kLevelIntervals[0];
  if (auto* combo = dynamic_cast<MComboBox*>(Control(kIdMusicIntervalCombo)); combo && SetB(m_context.DeviceType()))
    if (const int chosen = static_cast<int>(combo->GetCurData()); chosen > 0) period = chosen;
  live->SetAudioPeriod(period);
}

void LightPage::OnLevelSetting(UINT id) {
  LightSetting row;
  if (!ReadRow(row)) return;
  if (id == kIdMusicIntervalCombo) {
    auto* combo = dynamic_cast<MComboBox*>(Control(id));
    const int period = combo ? static_cast<int>(combo->GetCurData()) : 0;
    if (period <= 0) return;  // an item without an interval changes nothing
    row.reserved = period;
    // The interval is the program's own: the capture reports the level at it, nothing else goes to the keyboard.
    if (StoreRow(row)) ApplyLevelSettings();
    return;
  }
  row.colorIndex = static_cast<int>(id - kIdMusicColourFirst);
  CheckColourButton(id);
  // The keyboard draws the music effect itself in the colour of the row's colour index.
  if (StoreRow(row)) Write(task::kWriteLighting, true);
}

void LightPage::OnMusicSetting(UINT id) {
  if (id == kIdMusicStyleCombo || id == kIdMusicGainSlider) {
    ApplyLevelSettings();
    return;
  }
  if (id == kIdMusicIntervalCombo || (id >= kIdMusicColourFirst && id < kIdMusicColourFirst + 7)) {
    OnLevelSetting(id);
    return;
  }
  if (id > kIdMusicLastA) return;
  ProfileStore& store = m_context.Store();
  MusicLayer layer;
  if (!store.GetMusicLayer(kMusicLayerId, layer)) return;
  if (id == kIdMusicEffectCombo) {
    if (auto* combo = dynamic_cast<MComboBox*>(Control(id))) layer.foreMode = static_cast<int>(combo->GetCurData());
  } else if (id == kIdMusicBackgroundCombo) {
    if (auto* combo = dynamic_cast<MComboBox*>(Control(id))) layer.backMode = static_cast<int>(combo->GetCurData());
  } else if (id == kIdMusicAmplitudeSlider) {
    layer.foreAmplitude = Slider(id) * kAmplitudeStep;
  } else if (id == kIdMusicBrightnessSlider) {
    layer.backBrightness = Slider(id);
  }
  MusicLayer stored;
  if (!store.UpdateMusicLayer(layer) || !store.GetMusicLayer(kMusicLayerId, stored) ||
      stored.foreMode != layer.foreMode || stored.backMode != layer.backMode ||
      stored.foreAmplitude != layer.foreAmplitude || stored.backBrightness != layer.backBrightness) {
    // The controls and the visualizer show what is stored.
    LoadMusicLayer();
    return;
  }
  ApplyMusicLayer(stored);
}

void LightPage::Shown(bool shown) {
  if (shown && m_mode != 0) ShowMode();
}

void LightPage::FillModeList() {
  if (!m_list) return;
  std::vector<LightSetting> settings;
  m_context.Store().ListLightSettings(kGlobalProfile, settings);
  const int kind = m_context.ConnectionKind();
  const bool receiver = kind == kConnectionReceiver || kind == kConnectionWireless;
  m_list->DeleteAllItems();
  for (const LightSetting& s : settings) {
    // Music modes need the wired link's bandwidth.
    if (s.configFunc == lightbit::kMusic && receiver) continue;
    m_list->AddString(LanguageText(std::atoi(s.name.c_str())).c_str(), s.mode, 0);
  }
  if (m_list->GetItemCount() == 0) return;
  if (m_list->SetCurData(m_context.Store().GetCurrentLightMode(kGlobalProfile)) < 0) m_list->SetCurSel(0);
  ShowMode();
  m_list->UpdateControl(1, 0);
}

bool LightPage::ReadRow(LightSetting& row) {
  return m_mode != 0 && m_context.Store().GetLightSetting(kGlobalProfile, m_mode, row);
}

void LightPage::SetVisible(UINT id, bool visible) {
  if (MControl* c = Control(id)) c->SetVisible(visible ? 1 : 0);
}

int LightPage::Slider(UINT id) const {
  auto* slider = dynamic_cast<MSlider*>(Control(id));
  return slider ? slider->GetProgress() : 0;
}

void LightPage::SetSlider(UINT id, int value) {
  if (auto* slider = dynamic_cast<MSlider*>(Control(id))) {
    slider->SetProgress(value);
    slider->UpdateControl(1, 0);
  }
}

void LightPage::CheckColourButton(UINT id) {
  if (auto* button = dynamic_cast<CColorButton*>(Control(id))) {
    button->SetControlCheck(1);
    button->ResetGroupCheck();
  }
}

void LightPage::CheckRadio(UINT id) {
  if (auto* radio = dynamic_cast<CRadioButton*>(Control(id))) {
    radio->SetControlCheck(1);
    radio->ResetGroupCheck();
  }
}

void LightPage::Repaint() {
  if (m_view) m_view->UpdateControl(1, 0);
  m_context.Window().InvalidateRect(nullptr, 0);
}

void LightPage::ShowMode() {
  if (!m_list) return;
  const int mode = m_list->GetCurData();
  LightSetting row;
  // No row for the mode: the page changes nothing.
  if (!m_context.Store().GetLightSetting(kGlobalProfile, mode, row)) return;
  m_mode = mode;
  m_flags = row.configFunc;
  m_context.Store().SetCurrentLightMode(kGlobalProfile, mode);
  m_context.SetLightMode(mode, m_flags);
  const int type = m_context.DeviceType();
  m_loading = true;

  const std::vector<UINT> shown = ShownLightControls(m_flags, type);
  for (auto& [id, control] : m_controls)
    if (id >= kFirstSettingId && control)
      control->SetVisible(std::binary_search(shown.begin(), shown.end(), id) ? 1 : 0);

  SetSlider(kIdBrightnessSlider, (m_flags & lightbit::kBrightness) ? row.brightness : 0);
  SetSlider(kIdSpeedSlider, (m_flags & lightbit::kSpeed) ? row.speed : 0);
  const bool first = row.direction == DirectionValue(true, type);
  if (m_flags & lightbit::kLeftRight) CheckRadio(first ? kIdDirectionLeft : kIdDirectionRight);
  if (m_flags & lightbit::kUpDown) CheckRadio(first ? kIdDirectionUp : kIdDirectionDown);
  const bool colourful = row.colorful == 1;
  const COLORREF colour = static_cast<COLORREF>(row.colorValue) & 0xFFFFFF;
  if (auto* check = dynamic_cast<CCheckButton*>(Control(kIdColourfulCheck))) check->SetCheck(colourful ? 1 : 0);
  if (auto* current = dynamic_cast<CColorButton*>(Control(kIdCurrentColour))) current->SetColor(colour);
  ShowColour(colourful ? kRed : colour);
  if ((m_flags & lightbit::kRow1) && row.colorIndex >= 0 && row.colorIndex < 8)
    CheckColourButton(kIdRow1First + row.colorIndex);
  if ((m_flags & lightbit::kRow2) && row.colorIndex >= 0 && row.colorIndex < 8)
    CheckColourButton(kIdRow2First + row.colorIndex);
  if (m_flags & lightbit::kAreas) ShowAreas(row);
  if ((m_flags & lightbit::kMusic) && SetB(type)) {
    if (auto* combo = dynamic_cast<MComboBox*>(Control(kIdMusicIntervalCombo)))
      if (row.reserved <= 0 || !combo->SelectData(row.reserved)) combo->SetCurSel(0);
    if (row.colorIndex >= 0 && row.colorIndex < 7) CheckColourButton(kIdMusicColourFirst + row.colorIndex);
  }

  if (m_view) {
    if (m_flags & lightbit::kPerKey) {
      m_view->SetKeyboardCtrlMode(KEYBOARD_MODE_KEYCOLOR);
      m_view->SetCustomColor(colour);
      PaintKeyColours(m_slot);
    } else if (m_flags & (lightbit::kMusic | lightbit::kScreen)) {
      m_view->SetKeyboardCtrlMode(KEYBOARD_MODE_MUSIC);
      if (m_liveTimer == 0) m_liveTimer = g_timeout_add(kLiveTickMs, reinterpret_cast<GSourceFunc>(&RepaintLive), this);
    } else {
      m_view->SetKeyboardCtrlMode(KEYBOARD_MODE_LIGHT);
      m_view->SetLightSpeed(row.speed);
      if (m_flags & lightbit::kCurrentColour) m_view->SetLightModeColor(colourful ? 1 : 0, colour);
    }
  }
  ShowScreenState();
  m_loading = false;
  Repaint();
}

void LightPage::ShowAreas(const LightSetting& row) {
  for (int k = 0; k < kAreas; ++k) CheckColourButton(kIdAreaLabelFirst + 8 * k + 1 + AreaIndex(row, k));
}

void LightPage::PaintKeyColours(int slot) {
  if (!m_view) return;
  m_view->ResetAllItemsColor(0);
  std::vector<KeyColour> colours;
  m_context.Store().ListKeyColours(kKeyColourGroup + slot, colours);
  for (const KeyColour& c : colours)
    m_view->SetKeyColor(static_cast<DWORD>(c.keyCode), static_cast<COLORREF>(c.keyRgb));
  m_view->UpdateControl(1, 0);
}

void LightPage::ChooseMode() {
  ShowMode();
  if (m_mode == 0) return;
  if ((m_flags & lightbit::kMusic) && SetB(m_context.DeviceType())) ApplyLevelSettings();
  // The music and screen modes are lit by the live lighting, not by a write.
  if (!ModeChoiceWritesLighting(m_flags)) return;
  // A new mode is selected before its settings are sent.
  m_context.SetModeSent(false);
  Write(task::kWriteLighting, true);
}

bool LightPage::StoreRow(const LightSetting& row) {
  if (StoreLightRow(m_context.Store(), row)) return true;
  // What the page shows must be what is stored.
  ShowMode();
  return false;
}

void LightPage::Write(int task, bool wait) {
  if (m_context.PendingTasks() != 0) {
    // The queued tasks run first; the write follows them so the newest stored values reach the keyboard.
    OweWrite(task);
    return;
  }
  m_owed &= ~(1 << task);
  if (!wait) {
    m_context.PushTask(task);
    return;
  }
  m_context.Wait().Arm();
  m_context.PushTask(task);
  m_context.Wait().Show(m_context.Window().GetSafeHwnd());
}

void LightPage::OweWrite(int task) {
  m_owed |= 1 << task;
  if (m_owedTimer == 0) m_owedTimer = g_timeout_add(kOwedPollMs, reinterpret_cast<GSourceFunc>(&PayOwedWrites), this);
}

int LightPage::RepaintLive(void* data) {
  auto* self = static_cast<LightPage*>(data);
  self->ShowScreenState();
  if (!(self->m_flags & (lightbit::kMusic | lightbit::kScreen)) || (self->m_flags & lightbit::kPerKey)) {
    self->m_liveTimer = 0;
    return G_SOURCE_REMOVE;
  }
  if (!self->m_view || !self->m_view->IsVisible()) return G_SOURCE_CONTINUE;
  const gint64 now = g_get_monotonic_time();
  if (now < self->m_liveDue) return G_SOURCE_CONTINUE;
  self->m_liveDue = std::max(self->m_liveDue + kLiveFrameUs, now - kLiveFrameUs);
  // On keyboards lit key by key the preview takes the engines' newest colours itself, as the worker's live frame
  // does, so it moves at the display's pace rather than at the pace of the frames sent to the keyboard.
  lighting::LiveLighting* live = self->m_context.LiveLights();
  if (live && HasHostDrivenLighting(self->m_context.DeviceType())) {
    const bool screen = (self->m_flags & lightbit::kScreen) != 0;
    const KeyboardLayout& layout = self->m_context.Layout();
    for (int row = 0; row < kMatrixRows; ++row)
      for (int column = 0; column < kMatrixColumns; ++column)
        if (const std::uint8_t key = layout.MatrixAt(row, column); key != kNoKey)
          self->m_view->SetKeyColor(key, live->LiveColour(row, column, screen));
  }
  // Redrawn only when a key changed since the last redraw (silence or a still screen costs none).
  std::uint64_t hash = 1469598103934665603ULL;
  for (KEY_INFO* key : self->m_view->GetKeyItems())
    hash = (hash ^ self->m_view->GetKeyColor(key->keyValue)) * 1099511628211ULL;
  if (hash != self->m_liveHash) {
    self->m_liveHash = hash;
    self->m_view->UpdateControl(1, 0);
  }
  return G_SOURCE_CONTINUE;
}

int LightPage::PayOwedWrites(void* data) {
  auto* self = static_cast<LightPage*>(data);
  if (self->m_owed != 0 && self->m_context.PendingTasks() == 0) {
    // One task at a time, the lighting first: the list never holds more than one write of the page.
    const int task = (self->m_owed & (1 << task::kWriteLighting)) ? task::kWriteLighting : task::kWriteColours;
    self->m_owed &= ~(1 << task);
    self->m_context.PushTask(task);
  }
  if (self->m_owed != 0) return G_SOURCE_CONTINUE;
  self->m_owedTimer = 0;
  return G_SOURCE_REMOVE;
}

bool LightPage::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
  if (msg != WM_ENABLE || wParam == 0) return false;
  // A release that came while the window took no input never reached the colour ring, which would then follow
  // the pointer with no button held: end its drag where it is.
  auto* wheel = dynamic_cast<CirclePalette*>(Control(kIdColourWheel));
  if (wheel && wheel->GetRingState() == 2 && !PrimaryButtonDown())
    wheel->OnControlLButtonUp(0, wheel->GetThumbRect().CenterPoint());
  return false;
}

bool LightPage::OnNotify(UINT id, UINT code, WPARAM, LPARAM lParam) {
  if (id < kIdLightModeList || id > kIdAreaLast || Control(id) == nullptr) return false;
  if (m_loading) return true;
  switch (id) {
    case kIdLightModeList:
      if (code == NOTIFY_CLICK) ChooseMode();
      return true;
    case kIdLightView:
      if (code == NOTIFY_CLICK && m_view && m_view->GetKeyboardCtrlMode() == KEYBOARD_MODE_KEYCOLOR) OnPreviewKey();
      return true;
    case kIdColourWheel:
      if (code == NOTIFY_COLOR) OnWheel(static_cast<COLORREF>(lParam));
      return true;
    case kIdColourfulCheck:
      if (code == NOTIFY_CLICK) OnColourfulCheck();
      return true;
    case kIdCustomSlotCombo:
      if (code == NOTIFY_CLICK) OnCustomSlot();
      return true;
    default:
      break;
  }
  if (id >= kIdRedEdit && id < kIdRedEdit + 3) {
    if (code == NOTIFY_TEXTCHANGE) OnColourEdit(id);
    return true;
  }
  if (id >= kIdMusicEffectLabel && id <= kIdMusicLastB) {
    if (code == NOTIFY_CLICK) OnMusicSetting(id);
    return true;
  }
  if (code != NOTIFY_CLICK) return true;
  if (id >= kIdRedSlider && id < kIdRedSlider + 3) {
    OnColourSlider(id);
  } else if (id >= kIdPaletteFirst && id <= kIdPaletteLast) {
    auto* button = dynamic_cast<CColorButton*>(Control(id));
    if (!button) return true;
    const COLORREF colour = button->GetColor() & 0xFFFFFF;
    ShowColour(colour);
    ApplyColour(colour);
  } else if (id > kIdAreaLabelFirst && id <= kIdAreaLast) {
    OnArea(id);
  } else {
    OnSetting(id);
  }
  return true;
}

void LightPage::OnSetting(UINT id) {
  LightSetting row;
  if (!ReadRow(row)) return;
  const int type = m_context.DeviceType();
  if (id == kIdBrightnessSlider) {
    row.brightness = Slider(id);
  } else if (id == kIdSpeedSlider) {
    row.speed = Slider(id);
    if (m_view) m_view->SetLightSpeed(row.speed);
  } else if (id >= kIdDirectionLeft && id <= kIdDirectionDown) {
    row.direction = DirectionValue(id == kIdDirectionLeft || id == kIdDirectionUp, type);
  } else if (id >= kIdRow1First && id < kIdRow1First + 8) {
    row.colorIndex = static_cast<int>(id - kIdRow1First);
    CheckColourButton(id);
  } else if (id >= kIdRow2First && id < kIdRow2First + 8) {
    row.colorIndex = static_cast<int>(id - kIdRow2First);
    CheckColourButton(id);
  } else {
    return;
  }
  if (StoreRow(row)) Write(task::kWriteLighting, true);
}

void LightPage::ShowColour(COLORREF colour) {
  const bool loading = m_loading;
  m_loading = true;
  for (int i = 0; i < 3; ++i) {
    SetSlider(kIdRedSlider + static_cast<UINT>(i), Component(colour, i));
    if (auto* edit = dynamic_cast<MEdit*>(Control(kIdRedEdit + static_cast<UINT>(i))))
      edit->SetTitle(std::to_string(Component(colour, i)).c_str());
  }
  m_loading = loading;
}

void LightPage::SwitchColourfulOff(LightSetting& row) {
  row.colorful = 0;
  if (auto* check = dynamic_cast<CCheckButton*>(Control(kIdColourfulCheck))) {
    check->SetCheck(0);
    check->UpdateControl(1, 0);
  }
}

void LightPage::ApplyColour(COLORREF colour) {
  if (auto* current = dynamic_cast<CColorButton*>(Control(kIdCurrentColour))) current->SetColor(colour);
  LightSetting row;
  if (!ReadRow(row)) return;
  row.colorValue = static_cast<int>(colour);
  SwitchColourfulOff(row);
  if (m_flags & lightbit::kPerKey) {
    // The colour a clicked key receives; it reaches the keyboard with the key colours.
    if (m_view) m_view->SetCustomColor(colour);
    StoreRow(row);
    return;
  }
  if (!StoreRow(row)) return;
  if (m_view) {
    m_view->SetLightModeColor(0, colour);
    m_view->UpdateControl(1, 0);
  }
  Write(task::kWriteLighting, false);
}

void LightPage::OnWheel(COLORREF colour) {
  colour &= 0xFFFFFF;
  ShowColour(colour);
  ApplyColour(colour);
}

COLORREF LightPage::EditColour() {
  int values[3] = {};
  for (int i = 0; i < 3; ++i) {
    if (auto* edit = dynamic_cast<MEdit*>(Control(kIdRedEdit + static_cast<UINT>(i))))
      values[i] = std::clamp(std::atoi(edit->GetEditText().c_str()), 0, kMaxComponent);
  }
  return MakeColour(values[0], values[1], values[2]);
}

void LightPage::OnColourSlider(UINT id) {
  const int index = static_cast<int>(id - kIdRedSlider);
  if (auto* edit = dynamic_cast<MEdit*>(Control(kIdRedEdit + static_cast<UINT>(index)))) {
    m_loading = true;
    edit->SetTitle(std::to_string(Slider(id)).c_str());
    m_loading = false;
  }
  ApplyColour(EditColour());
}

void LightPage::OnColourEdit(UINT id) {
  auto* edit = dynamic_cast<MEdit*>(Control(id));
  if (!edit) return;
  const std::string text = edit->GetEditText().c_str();
  // Digits only, at most three of them: anything else counts as 0.
  long value = 0;
  for (char ch : text) value = ch >= '0' && ch <= '9' ? std::min(value * 10 + (ch - '0'), 1000L) : 0;
  const int clamped = static_cast<int>(std::clamp<long>(value, 0, kMaxComponent));
  if (std::to_string(clamped) != text && !text.empty()) {
    m_loading = true;
    edit->SetTitle(std::to_string(clamped).c_str());
    m_loading = false;
  }
  SetSlider(kIdRedSlider + (id - kIdRedEdit), clamped);
  ApplyColour(EditColour());
}

void LightPage::OnColourfulCheck() {
  auto* check = dynamic_cast<CCheckButton*>(Control(kIdColourfulCheck));
  LightSetting row;
  if (!check || !ReadRow(row)) return;
  row.colorful = check->GetCheck() ? 1 : 0;
  if (!row.colorful) {
    // Back to a plain colour: red.
    row.colorValue = static_cast<int>(kRed);
    ShowColour(kRed);
    if (auto* current = dynamic_cast<CColorButton*>(Control(kIdCurrentColour))) current->SetColor(kRed);
  }
  if (m_view && !(m_flags & lightbit::kPerKey)) {
    m_view->SetLightModeColor(row.colorful, static_cast<COLORREF>(row.colorValue));
    m_view->UpdateControl(1, 0);
  }
  if (StoreRow(row)) Write(task::kWriteLighting, false);
}

void LightPage::OnPreviewKey() {
  if (!m_view) return;
  // The keys of the custom slot chosen in the combo are edited; each slot keeps its own colours.
  const int lightId = kKeyColourGroup + m_slot;
  ProfileStore& store = m_context.Store();
  std::vector<KeyColour> colours;
  for (KEY_INFO* key : m_view->GetKeyItems()) {
    KeyColour c;
    c.profile = kGlobalProfile;
    c.lightId = lightId;
    c.keyCode = static_cast<int>(key->keyValue);
    c.keyRgb = static_cast<int>(key->colour);
    colours.push_back(c);
  }
  const std::size_t count = colours.size();
  std::vector<KeyColour> stored;
  const bool ok = store.ClearKeyColours(lightId) && store.SaveKeyColours(colours) >= 0 &&
                  store.ListKeyColours(lightId, stored) == static_cast<int>(count);
  if (!ok) {
    // The preview shows what is stored; nothing is written.
    PaintKeyColours(m_slot);
    return;
  }
  // The colour task writes the table of the window's slot, which the combo set.
  Write(task::kWriteColours, true);
}

void LightPage::OnCustomSlot() {
  auto* combo = dynamic_cast<MComboBox*>(Control(kIdCustomSlotCombo));
  if (!combo) return;
  m_slot = std::clamp(combo->GetCurSel(), 0, 2);
  m_context.SetCustomLightSlot(m_slot);
  PaintKeyColours(m_slot);
  m_context.SendCustomSlotLighting();
}

void LightPage::OnArea(UINT id) {
  const int area = static_cast<int>(id - kIdAreaLabelFirst) / 8;
  const int index = static_cast<int>(id - (kIdAreaLabelFirst + 8 * area + 1));
  if (area < 0 || area >= kAreas || index < 0 || index > 6) return;
  LightSetting row;
  if (!ReadRow(row)) return;
  SetAreaIndex(row, area, index);
  CheckColourButton(id);
  if (StoreRow(row)) Write(task::kWriteLighting, false);
}

}  // namespace keltrane::ui
