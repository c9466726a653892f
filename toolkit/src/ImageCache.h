// ImageCache: the skin images a window's controls draw, decoded once and shared, and the
// nine-grid renderings made from them.
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "lumoui/ImgResInfo.h"

namespace LumoUI {

// Any thread (the program's worker may create controls that load images).
class ImageCache {
 public:
  ImageCache() = default;
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;
  ~ImageCache() { Clear(); }

  // The first request of a name or id fixes its frame count; later counts are ignored.
  // Null (and nothing cached) when the image cannot be decoded.
  ImgResInfo* ByName(const char* name, int count);
  ImgResInfo* ById(UINT id, const CString& type, int count, int fromApplication);
  // A nine-grid rendering of `src` of a cached image at one size, made once (owned by the cache;
  // null for an empty size or a missing image).
  cairo_surface_t* NineGrid(const ImgResInfo* info, CRect src, int left, int top, int right, int bottom, int width,
                            int height);
  void Clear();
  size_t Size();

 private:
  using NineGridKey = std::tuple<const ImgResInfo*, int, int, int, int, int, int, int, int, int, int>;
  std::recursive_mutex m_lock;
  // By name, by application resource id, by library resource id; guarded by m_lock.
  std::map<CString, std::unique_ptr<ImgResInfo>> m_byName;
  std::map<UINT, std::unique_ptr<ImgResInfo>> m_byAppId;
  std::map<UINT, std::unique_ptr<ImgResInfo>> m_byLibId;
  std::map<NineGridKey, cairo_surface_t*> m_nineGrids;  // guarded by m_lock
};

}  // namespace LumoUI
