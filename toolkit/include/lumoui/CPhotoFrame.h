// CPhotoFrame: a picture with a frame image laid over it, reporting presses.
#pragma once

#include "lumoui/MPicture.h"

namespace LumoUI {

class CPhotoFrame : public MPicture {
 public:
  CPhotoFrame(const char* title, int visible, int enabled);

  void DrawControl(MCanvas& dc, CRect clip) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;

  // Loads the frame laid over the picture (frame 0 of a `count`-frame strip, drawn as a nine-grid
  // with the picture's corner size). Returns 0 and drops the frame when it cannot be loaded.
  int SetPhotoFrame(const char* file, int count);
  int SetPhotoFrame(UINT resourceId, const CString& resourceType, int count);

 protected:
  const ImgResInfo* m_frameImage = nullptr;  // owned by the manager's image cache
};

}  // namespace LumoUI
