// MImageList: images with state frames, drawn stretched into item boxes.
#include "lumoui/MImageList.h"

#include "lumoui/MRender.h"
#include "lumoui/Manager.h"

namespace LumoUI {

bool MImageList::AddImage(const CString& path, int id, int count) { return InsertImage(-1, path, id, count); }

bool MImageList::InsertImage(int index, const CString& path, int id, int count) {
  std::shared_ptr<MImage> img(MImage::FromFile(Manager::SkinPath(path)).release());
  if (!img) return false;
  Item item;
  item.count = std::max(1, count);
  item.image = img;
  item.frameWidth = img->GetWidth() / item.count;
  item.height = img->GetHeight();
  item.id = id;
  item.path = path;
  std::lock_guard<std::mutex> l(m_lock);
  if (index < 0 || index >= static_cast<int>(m_items.size())) {
    m_items.push_back(item);
  } else {
    m_items.insert(m_items.begin() + index, item);
  }
  return true;
}

void MImageList::DrawItemIcon(cairo_t* cr, CRect box, int index) {
  Item item;
  if (!GetItemImageData(index, item)) return;
  MRender::DrawImage(cr, item.image.get(), box, 0, 0, item.image->GetWidth(), item.image->GetHeight());
}

void MImageList::DrawItemIcon(cairo_t* cr, CRect box, int index, int state) {
  Item item;
  if (!GetItemImageData(index, item)) return;
  if (state < 0 || state >= item.count) state = 0;
  CRect dest = box;
  if (m_drawWidth > 0 && m_drawHeight > 0) {
    dest = CRect(0, 0, m_drawWidth, m_drawHeight);
    dest.OffsetRect(box.left + (box.Width() - m_drawWidth) / 2, box.top + (box.Height() - m_drawHeight) / 2);
  }
  MRender::DrawImage(cr, item.image.get(), dest, state * item.frameWidth, 0, item.frameWidth, item.height);
}

CSize MImageList::GetIconSize() {
  if (m_drawWidth > 0 && m_drawHeight > 0) return {m_drawWidth, m_drawHeight};
  std::lock_guard<std::mutex> l(m_lock);
  if (m_items.empty()) return {};
  return {m_items[0].frameWidth, m_items[0].height};
}

bool MImageList::GetItemImageData(int index, Item& out) {
  std::lock_guard<std::mutex> l(m_lock);
  if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
  out = m_items[index];
  return true;
}

bool MImageList::GetImageDataByID(int id, Item& out) {
  std::lock_guard<std::mutex> l(m_lock);
  for (const Item& i : m_items) {
    if (i.id == id) {
      out = i;
      return true;
    }
  }
  return false;
}

CString MImageList::GetImagePath(int index) {
  Item item;
  return GetItemImageData(index, item) ? item.path : CString();
}

CString MImageList::GetImagePathByID(int id) {
  Item item;
  return GetImageDataByID(id, item) ? item.path : CString();
}

int MImageList::GetImageCount() {
  std::lock_guard<std::mutex> l(m_lock);
  return static_cast<int>(m_items.size());
}

void MImageList::DelAllImages() {
  std::lock_guard<std::mutex> l(m_lock);
  m_items.clear();
}

}  // namespace LumoUI
