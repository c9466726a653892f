// ImageCache: decoding, sharing and releasing a window's skin images.
#include "ImageCache.h"

#include "lumoui/MRender.h"
#include "lumoui/Manager.h"

namespace LumoUI {

namespace {

// The cache record of a decoded strip of `count` equal frames side by side.
std::unique_ptr<ImgResInfo> Record(std::unique_ptr<MImage> img, int count) {
  auto info = std::make_unique<ImgResInfo>();
  info->count = count > 0 ? count : 1;
  info->frameWidth = img->GetWidth() / info->count;
  info->height = img->GetHeight();
  info->image = std::move(img);
  return info;
}

}  // namespace

ImgResInfo* ImageCache::ByName(const char* name, int count) {
  if (!name || !*name) return nullptr;
  std::lock_guard<std::recursive_mutex> l(m_lock);
  auto it = m_byName.find(name);
  if (it != m_byName.end()) return it->second.get();
  auto img = MImage::FromFile(Manager::SkinPath(name));
  if (!img) return nullptr;
  auto info = Record(std::move(img), count);
  info->path = name;
  ImgResInfo* raw = info.get();
  m_byName[name] = std::move(info);
  return raw;
}

ImgResInfo* ImageCache::ById(UINT id, const CString& type, int count, int fromApplication) {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  auto& map = fromApplication ? m_byAppId : m_byLibId;
  auto it = map.find(id);
  if (it != map.end()) return it->second.get();
  auto img = MRender::LoadImageFromIDResource(id, type, fromApplication);
  if (!img) return nullptr;
  auto info = Record(std::move(img), count);
  info->resourceId = static_cast<int>(id);
  ImgResInfo* raw = info.get();
  map[id] = std::move(info);
  return raw;
}

cairo_surface_t* ImageCache::NineGrid(const ImgResInfo* info, CRect src, int left, int top, int right, int bottom,
                                      int width, int height) {
  if (!info || !info->image || width <= 0 || height <= 0) return nullptr;
  std::lock_guard<std::recursive_mutex> l(m_lock);
  NineGridKey key{info, src.left, src.top, src.right, src.bottom, left, top, right, bottom, width, height};
  auto it = m_nineGrids.find(key);
  if (it != m_nineGrids.end()) return it->second;
  cairo_surface_t* s = MRender::CreateARGB32Bitmap(width, height, nullptr);
  if (!s) return nullptr;
  cairo_t* cr = cairo_create(s);
  MRender::DrawImageFrameMID(cr, info->image.get(), CRect(0, 0, width, height), src.left, src.top, src.Width(),
                             src.Height(), left, top, right, bottom);
  cairo_destroy(cr);
  m_nineGrids[key] = s;
  return s;
}

void ImageCache::Clear() {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  for (auto& [key, surface] : m_nineGrids) cairo_surface_destroy(surface);
  m_nineGrids.clear();
  m_byName.clear();
  m_byAppId.clear();
  m_byLibId.clear();
}

size_t ImageCache::Size() {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  return m_byName.size() + m_byAppId.size() + m_byLibId.size();
}

}  // namespace LumoUI
