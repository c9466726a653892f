// MControlFont: a control with a title, a font, a text colour, an alignment and a state image.
#pragma once

#include <mutex>

#include "lumoui/ImgResInfo.h"
#include "lumoui/MControl.h"
#include "lumoui/MRender.h"

namespace LumoUI {

class MControlFont : public MControl {
 public:
  explicit MControlFont(const char* title = "");
  ~MControlFont() override;

  // Virtual operations appended to MControl's, in table order.
  virtual void SetTextFont(const CString& name);
  virtual void SetTextColor(Color colour);
  // Loads an image registered by the program under `resourceId` through the window's image
  // cache; 0 without a manager or when it cannot be loaded.
  virtual int SetImage(UINT resourceId, const CString& resourceType, int count);
  // Loads a skin file through the window's image cache; 0 without a manager or on failure.
  virtual int SetImage(const char* file, int count);
  virtual void SetControlTitle(const char* title);
  virtual CString GetControlTitle();

  // Stores the title and repaints.
  void SetTitle(const char* title);
  CString GetTitle() { return GetControlTitle(); }
  void SetAlignment(UINT hAlign);
  void SetVAlignment(UINT vAlign);
  void SetAlignment(UINT hAlign, UINT vAlign);
  void GetAlignment(UINT& hAlign, UINT& vAlign) const {
    hAlign = m_hAlign;
    vAlign = m_vAlign;
  }
  void SetFont(const char* name, int size, int style);
  // The family text is drawn in: always the default face resolved by the manager (a control's
  // own face name does not select another face); never empty.
  CString GetFontFamily(const char* name);
  // The font for plain (non-antialiased-path) text: the default face at the control's size and
  // style; built once and kept until ClearGDIFont or SetTitle.
  const FontSpec& GetGDIFont();
  void ClearGDIFont() { m_gdiFontValid = false; }
  void SetTextRenderingHint(int hint) { m_renderingHint = hint; }
  void SetFontStyle(int style) { m_fontStyle = style; }
  int GetFontStyle() const { return m_fontStyle; }
  CString GetTextFont() const { return m_fontName; }
  CString GetImagePath() const { return m_imagePath; }
  // Frame width and strip height of the state image.
  CSize GetImageSize() const { return {m_frameWidth, m_imageHeight}; }
  void SetImageCount(int count) { m_imageCount = count; }
  int GetImageCount() const { return m_imageCount; }
  void SetFontWidth(int size) { m_fontSize = size; }
  int GetFontWidth() const { return m_fontSize; }
  Color GetTextColor() const { return m_textColor; }
  const ImgResInfo* GetImageInfo() const { return m_image; }

  // The font of this control as the text helpers take it.
  FontSpec GetFontSpec();

  // Public as the program sets them right after creating a text control.
  int m_fontSize;
  int m_fontStyle = FontStyleRegular;

 protected:
  // The title may be set from the program's worker while the window thread draws: it is read
  // and written under m_titleLock (use GetControlTitle / SetControlTitle).
  CString m_title;
  mutable std::mutex m_titleLock;
  CString m_fontName;
  CString m_imagePath;
  Color m_textColor{0xFFFFFFFF};
  UINT m_hAlign = ALIGN_LEFT;
  UINT m_vAlign = VALIGN_CENTER;
  int m_renderingHint = 5;
  const ImgResInfo* m_image = nullptr;  // owned by the manager's image cache
  int m_frameWidth = 0;
  int m_imageHeight = 0;
  int m_imageCount = 4;
  FontSpec m_gdiFont;
  bool m_gdiFontValid = false;
};

}  // namespace LumoUI
