// A decoded image held as premultiplied ARGB32 cairo surfaces, one per time frame.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

typedef struct _GdkPixbufAnimation GdkPixbufAnimation;

namespace LumoUI {

// Decoded once and drawn many times: the surfaces are in the format cairo composites fastest.
class MImage {
 public:
  ~MImage();
  MImage(const MImage&) = delete;
  MImage& operator=(const MImage&) = delete;

  // Decodes a PNG, GIF or any format gdk-pixbuf knows; null when the file is missing, undecodable,
  // not a regular file or larger than 8 MiB.
  static std::unique_ptr<MImage> FromFile(const std::string& path);
  // The same from bytes in memory; null on failure.
  static std::unique_ptr<MImage> FromBytes(const void* data, size_t size);
  // Wraps a copy of an ARGB32 image surface; null when the surface is not one.
  static std::unique_ptr<MImage> FromSurface(cairo_surface_t* surface);

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  // Number of frames in the time dimension (1 for a still image).
  int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
  // Delay of a time frame in milliseconds (0 for a still image).
  int GetFrameDelay(int frame) const;
  // The surface of a time frame (frame 0 when out of range). Owned by the image.
  cairo_surface_t* GetSurface(int frame = 0) const;

 private:
  MImage() = default;
  // `frames` is the number of time frames the file holds, 0 when unknown.
  static std::unique_ptr<MImage> FromAnimation(GdkPixbufAnimation* anim, int frames);
  // Copies any image surface into ARGB32.
  static std::unique_ptr<MImage> FromSurfaceAnyFormat(cairo_surface_t* surface);
  int m_width = 0;
  int m_height = 0;
  std::vector<cairo_surface_t*> m_frames;
  std::vector<int> m_delays;
};

}  // namespace LumoUI
