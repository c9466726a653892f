// MImageList: an ordered list of images, each cut into state frames, drawn into item boxes.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "lumoui/MImage.h"
#include "lumoui/Types.h"

namespace LumoUI {

class MImageList {
 public:
  struct Item {
    std::shared_ptr<MImage> image;
    int frameWidth = 0;
    int height = 0;
    int id = 0;
    int count = 1;
    CString path;
  };

  // Loads a skin file (name relative to the skin folder) and appends it; false when undecodable.
  bool AddImage(const CString& path, int id, int count);
  // Inserts before `index` (appends when out of range); false when undecodable.
  bool InsertImage(int index, const CString& path, int id, int count);
  // Whole image stretched to the box (drawing size when set, centred); nothing for a bad index.
  void DrawItemIcon(cairo_t* cr, CRect box, int index);
  // One state frame.
  void DrawItemIcon(cairo_t* cr, CRect box, int index, int state);
  void SetDrawImgSize(int width, int height) {
    m_drawWidth = width;
    m_drawHeight = height;
  }
  // Frame size of the first image, or the drawing size when set.
  CSize GetIconSize();
  // A copy of item `index`; false when out of range.
  bool GetItemImageData(int index, Item& out);
  bool GetImageDataByID(int id, Item& out);
  CString GetImagePath(int index);
  CString GetImagePathByID(int id);
  int GetImageCount();
  void DelAllImages();

 private:
  std::vector<Item> m_items;  // guarded by m_lock
  std::mutex m_lock;
  int m_drawWidth = 0;
  int m_drawHeight = 0;
};

}  // namespace LumoUI
