// One cached image of a window's image cache: the decoded image and how it is cut into states.
#pragma once

#include <memory>

#include "lumoui/MImage.h"
#include "lumoui/Types.h"

namespace LumoUI {

struct ImgResInfo {
  std::unique_ptr<MImage> image;  // owned by the cache
  int frameWidth = 0;             // image width / count (integer division)
  int height = 0;
  int count = 0;       // frames given at the first request
  CString path;        // the name under which the image was requested
  int resourceId = 0;  // for images compiled in
};

}  // namespace LumoUI
