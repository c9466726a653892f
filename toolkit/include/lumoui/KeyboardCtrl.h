// KeyboardCtrl: the picture of a keyboard with one clickable item per key, in five display modes.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "lumoui/MImage.h"
#include "lumoui/MPanel.h"

namespace LumoUI {

class CKeyboardTips;

// One key item. The control owns it; the program reads the key value and colour
// of the items GetKeyItems returns.
struct KEY_INFO {
  int index = 0;
  DWORD keyValue = 0;
  CString label;
  CString description;
  CString tip1;
  CString tip2;
  CRect rect;  // relative to the top-left corner of the keyboard picture
  int checked = 0;
  COLORREF colour = RGB(255, 225, 0);
  std::unique_ptr<MImage> icon;
  int iconWidth = 0;
  int iconHeight = 0;
};

// Display modes of SetKeyboardCtrlMode.
constexpr int KEYBOARD_MODE_PLAIN = 100;
constexpr int KEYBOARD_MODE_SELECT = 101;
constexpr int KEYBOARD_MODE_LIGHT = 102;
constexpr int KEYBOARD_MODE_KEYCOLOR = 103;
constexpr int KEYBOARD_MODE_MUSIC = 104;

// The three lines of a key's tip: description, tip 1, tip 2; or, when both tip
// texts are empty, description, the control's title and description again.
std::vector<CString> KeyTipLines(const KEY_INFO& key, const CString& title);

// Ticks per light frame for a speed setting: 0 → 5, 1 → 4, 2 → 3, 3 → 2, else 1.
int TicksPerLightFrame(int speed);

// Threads: input, drawing and ticks run on the window thread; the program's worker
// may set key colours and checks (the live lighting frame). Every access to the key
// list, the light data and a key's fields takes the item lock.
class KeyboardCtrl : public MPanel {
 public:
  explicit KeyboardCtrl(int visible = 1);
  ~KeyboardCtrl() override;

  // Appends a key; `iconFile` (skin folder, empty for none) is loaded now, and a
  // failed load leaves the key without an icon. Returns the key's index.
  int AddKeyItem(const char* label, const char* description, DWORD keyValue, CRect rect, const CString& iconFile);
  // Deletes every key and its icon (no repaint).
  void ClearItem();
  // A copy of the list; the items stay owned by the control and live until ClearItem.
  std::vector<KEY_INFO*> GetKeyItems();

  // Loads the picture from the skin folder (not through the image cache); a
  // missing file leaves no picture. Returns 1 when loaded.
  int SetKeyboardImage(const CString& file);
  // Size the picture is drawn at; centres it horizontally in the control.
  void SetWidthAndHeight(int width, int height);
  void SetKeyboardCtrlMode(int mode);
  int GetKeyboardCtrlMode() const { return m_mode; }
  void SetLightSpeed(int speed);
  void SetLightModeColor(int colourful, COLORREF colour);
  void SetKeyColor(DWORD keyValue, COLORREF colour);
  COLORREF GetKeyColor(DWORD keyValue);
  void SetCustomColor(COLORREF colour) { m_customColour = colour; }
  void ResetAllItemsColor(COLORREF colour);
  void SetAllSelectColor(COLORREF colour);
  void SetKeyCheck(DWORD keyValue, int checked);
  void ResetAllItemCheck(int value = 0);
  int GetCheckItemCount();
  void SetSelectItem(int index) { m_selected = index; }
  int GetSelectItem() const { return m_selected; }
  int GetHoverItem() const { return m_hover; }
  void SetTipKey(DWORD keyValue, const CString& tip1, const CString& tip2);
  void ResetTipKey();
  void SetKeyDesc(DWORD keyValue, const CString& text);
  // Frame-major alpha bytes, one per key per frame; a length ≤ 0 clears them.
  void SetLightModeData(const BYTE* data, int length);
  int GetLightFrameCount();
  int GetCurrentLightFrame();
  void SetMusicBrightness(int brightness);
  DWORD GetCurrentKeyValue() const { return m_currentKeyValue; }
  void EnableFrameSelect(int enable) { m_bandEnabled = enable; }
  void EnableKBTips(bool enable) { m_tipsEnabled = enable; }
  // Fills the tip window for `key` anchored at the centre of `keyRect`'s top edge
  // (window client coordinates) and shows it, or hides it.
  void SetTips(KEY_INFO* key, CRect keyRect, bool show);
  // The tip window, null until a key was hovered with tips on.
  CKeyboardTips* GetTipWindow() const { return m_tips; }
  // What the tip shows now: its three lines and its anchor in window client
  // coordinates; empty lines when hidden.
  std::vector<CString> GetTipLines() const { return m_tipLines; }
  CPoint GetTipAnchor() const { return m_tipAnchor; }
  CPoint GetPictureOffset() const { return {m_pictureX, m_pictureY}; }

  // Overrides.
  void DrawControl(MCanvas& dc, CRect clip) override;
  int OnControlTimer() override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlRButtonDown(UINT flags, CPoint point) override;
  int OnControlRButtonUp(UINT flags, CPoint point) override;
  void SetControlRect(CRect rect) override;

 private:
  CRect KeyScreenRect(const KEY_INFO& key) const;
  int KeyAt(CPoint point);
  KEY_INFO* FindKey(DWORD keyValue);
  void Render(cairo_t* cr);
  void DrawTextAndIcon(cairo_t* cr, const KEY_INFO& key, CRect rect);
  void CalFrameSelect();
  void Repaint() { UpdateControl(1, 0); }

  std::vector<KEY_INFO*> m_keys;
  std::recursive_mutex m_itemLock;
  DWORD m_currentKeyValue = 0;
  COLORREF m_customColour = RGB(255, 0, 0);
  bool m_tipsEnabled = false;
  int m_hover = -1;
  int m_selected = -1;
  std::unique_ptr<MImage> m_picture;
  int m_mode = KEYBOARD_MODE_PLAIN;
  int m_pictureX = 6;
  int m_pictureY = 6;
  int m_pictureWidth = 0;
  int m_pictureHeight = 0;
  double m_textScale = 1.0;
  std::vector<BYTE> m_lightData;
  int m_lightFrame = 0;
  int m_lightFrames = 0;
  int m_musicBrightness = 255;
  int m_tickCount = 0;
  int m_ticksPerFrame = 1;
  bool m_ticked = false;
  int m_bandEnabled = 0;
  int m_bandActive = 0;
  CPoint m_bandStart;
  CPoint m_bandCurrent;
  CKeyboardTips* m_tips = nullptr;
  std::vector<CString> m_tipLines;
  CPoint m_tipAnchor;
};

}  // namespace LumoUI
