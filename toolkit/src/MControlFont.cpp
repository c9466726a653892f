// MControlFont: title, font, colour, alignment and the state image of text-and-image controls.
#include "lumoui/MControlFont.h"

#include "lumoui/Manager.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

MControlFont::MControlFont(const char* title)
    : m_fontSize(Manager::GetFontWidth()), m_title(title ? title : ""), m_fontName(Manager::GetFontName()) {}

MControlFont::~MControlFont() = default;

void MControlFont::SetTextFont(const CString& name) { m_fontName = name; }

void MControlFont::SetTextColor(Color colour) {
  m_textColor = colour;
  m_update = 0;
}

int MControlFont::SetImage(UINT resourceId, const CString& resourceType, int count) {
  if (!m_manager || count <= 0) return 0;
  ImgResInfo* info = m_manager->AddImgResInfo(resourceId, resourceType, count, 1);
  if (!info) return 0;
  m_image = info;
  m_frameWidth = info->frameWidth;
  m_imageHeight = info->height;
  m_imageCount = count;
  UpdateControl(1, 0);
  return 1;
}

int MControlFont::SetImage(const char* file, int count) {
  if (!m_manager || !file || count <= 0) return 0;
  ImgResInfo* info = m_manager->AddImgResInfo(file, count);
  if (!info) return 0;
  m_image = info;
  m_imagePath = file;
  m_frameWidth = info->frameWidth;
  m_imageHeight = info->height;
  m_imageCount = count;
  UpdateControl(1, 0);
  return 1;
}

void MControlFont::SetControlTitle(const char* title) {
  std::lock_guard<std::mutex> l(m_titleLock);
  m_title = title ? title : "";
}

CString MControlFont::GetControlTitle() {
  std::lock_guard<std::mutex> l(m_titleLock);
  return m_title;
}

const FontSpec& MControlFont::GetGDIFont() {
  if (!m_gdiFontValid) {
    m_gdiFont = GetFontSpec();
    m_gdiFontValid = true;
  }
  return m_gdiFont;
}

void MControlFont::SetTitle(const char* title) {
  ClearGDIFont();
  SetControlTitle(title);
  if (m_visible) UpdateControl(1, 0);
}

void MControlFont::SetAlignment(UINT hAlign) {
  m_hAlign = hAlign;
  if (m_visible) UpdateControl(1, 0);
}

void MControlFont::SetVAlignment(UINT vAlign) {
  m_vAlign = vAlign;
  if (m_visible) UpdateControl(1, 0);
}

void MControlFont::SetAlignment(UINT hAlign, UINT vAlign) {
  m_hAlign = hAlign;
  m_vAlign = vAlign;
  if (m_visible) UpdateControl(1, 0);
}

void MControlFont::SetFont(const char* name, int size, int style) {
  if (name) m_fontName = name;
  m_fontSize = size;
  m_fontStyle = style;
  m_update = 0;
}

CString MControlFont::GetFontFamily(const char* name) {
  if (m_manager) return m_manager->FindTempFont(name);
  return PaintManager::ResolveDefaultFace();
}

FontSpec MControlFont::GetFontSpec() {
  FontSpec f;
  f.family = GetFontFamily(m_fontName.c_str());
  f.sizePx = m_fontSize;
  f.style = m_fontStyle;
  return f;
}

}  // namespace LumoUI
