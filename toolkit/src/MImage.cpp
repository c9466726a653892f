// MImage: decoding through gdk-pixbuf into premultiplied ARGB32 surfaces.
#include "lumoui/MImage.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>

#include "FileBytes.h"

namespace LumoUI {

namespace {

// Converts a pixbuf (RGB or RGBA, non-premultiplied) into a premultiplied ARGB32 surface.
cairo_surface_t* SurfaceFromPixbuf(GdkPixbuf* pb) {
  int w = gdk_pixbuf_get_width(pb);
  int h = gdk_pixbuf_get_height(pb);
  int channels = gdk_pixbuf_get_n_channels(pb);
  if (w <= 0 || h <= 0 || gdk_pixbuf_get_bits_per_sample(pb) != 8 || (channels != 3 && channels != 4)) {
    return nullptr;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_flush(s);
  const guchar* src = gdk_pixbuf_read_pixels(pb);
  int srcStride = gdk_pixbuf_get_rowstride(pb);
  unsigned char* dst = cairo_image_surface_get_data(s);
  int dstStride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    const guchar* in = src + static_cast<size_t>(y) * srcStride;
    auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
    for (int x = 0; x < w; ++x, in += channels) {
      uint32_t a = channels == 4 ? in[3] : 255;
      uint32_t r = (in[0] * a + 127) / 255;
      uint32_t g = (in[1] * a + 127) / 255;
      uint32_t b = (in[2] * a + 127) / 255;
      out[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// Number of images in a GIF (its time frames), from its block structure; 0 when the bytes are not
// a well-formed GIF.
int CountGifFrames(const unsigned char* p, size_t n) {
  if (n < 13 || std::memcmp(p, "GIF", 3) != 0) return 0;
  auto tableSize = [](unsigned char packed) { return (packed & 0x80) ? 3 * (2 << (packed & 7)) : 0; };
  size_t at = 13 + tableSize(p[10]);
  // Skips a chain of data sub-blocks; false when it runs past the end.
  auto skipSubBlocks = [&]() {
    while (at < n && p[at] != 0) at += 1 + p[at];
    if (at >= n) return false;
    ++at;
    return true;
  };
  int frames = 0;
  while (at < n) {
    switch (p[at]) {
      case 0x21:  // extension: label, then sub-blocks
        at += 2;
        if (!skipSubBlocks()) return 0;
        break;
      case 0x2C:  // image: descriptor, optional local table, code size, sub-blocks
        if (at + 10 >= n) return 0;
        at += 10 + tableSize(p[at + 9]) + 1;
        if (!skipSubBlocks()) return 0;
        ++frames;
        break;
      case 0x3B:  // trailer
        return frames;
      default:
        return 0;
    }
  }
  return frames;
}

}  // namespace

MImage::~MImage() {
  for (cairo_surface_t* s : m_frames) cairo_surface_destroy(s);
}

int MImage::GetFrameDelay(int frame) const {
  if (frame < 0 || frame >= static_cast<int>(m_delays.size())) return 0;
  return m_delays[frame];
}

cairo_surface_t* MImage::GetSurface(int frame) const {
  if (m_frames.empty()) return nullptr;
  if (frame < 0 || frame >= static_cast<int>(m_frames.size())) frame = 0;
  return m_frames[frame];
}

std::unique_ptr<MImage> MImage::FromFile(const std::string& path) {
  std::string bytes;
  if (!ReadFileBytes(path, kMaxSkinImageBytes, bytes)) return nullptr;
  return FromBytes(bytes.data(), bytes.size());
}

std::unique_ptr<MImage> MImage::FromBytes(const void* data, size_t size) {
  if (!data || size == 0) return nullptr;
  static const unsigned char kPngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 8 && std::memcmp(data, kPngMagic, 8) == 0) {
    // PNG through cairo's reader: it refuses truncated or damaged files (gdk-pixbuf would hand out
    // a half-decoded picture) and decodes straight into premultiplied ARGB32.
    struct Reader {
      const unsigned char* p;
      size_t left;
    } reader{static_cast<const unsigned char*>(data), size};
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* out, unsigned int length) -> cairo_status_t {
          auto* r = static_cast<Reader*>(closure);
          if (length > r->left) return CAIRO_STATUS_READ_ERROR;
          std::memcpy(out, r->p, length);
          r->p += length;
          r->left -= length;
          return CAIRO_STATUS_SUCCESS;
        },
        &reader);
    std::unique_ptr<MImage> img;
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
      if (cairo_image_surface_get_format(png) == CAIRO_FORMAT_ARGB32) {
        img.reset(new MImage());
        img->m_width = cairo_image_surface_get_width(png);
        img->m_height = cairo_image_surface_get_height(png);
        img->m_frames.push_back(cairo_surface_reference(png));
        img->m_delays.push_back(0);
      } else {
        img = FromSurfaceAnyFormat(png);
      }
    }
    cairo_surface_destroy(png);
    return img;
  }
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, static_cast<const guchar*>(data), size, &error) &&
            gdk_pixbuf_loader_close(loader, &error);
  if (!ok) {
    if (error) g_error_free(error);
    g_object_unref(loader);
    return nullptr;
  }
  GdkPixbufAnimation* anim = gdk_pixbuf_loader_get_animation(loader);
  int frames = CountGifFrames(static_cast<const unsigned char*>(data), size);
  std::unique_ptr<MImage> img = anim ? FromAnimation(anim, frames) : nullptr;
  g_object_unref(loader);
  return img;
}

std::unique_ptr<MImage> MImage::FromSurface(cairo_surface_t* surface) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    return nullptr;
  }
  return FromSurfaceAnyFormat(surface);
}

std::unique_ptr<MImage> MImage::FromSurfaceAnyFormat(cairo_surface_t* surface) {
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(copy);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::unique_ptr<MImage> img(new MImage());
  img->m_width = w;
  img->m_height = h;
  img->m_frames.push_back(copy);
  img->m_delays.push_back(0);
  return img;
}

std::unique_ptr<MImage> MImage::FromAnimation(GdkPixbufAnimation* anim, int frames) {
  std::unique_ptr<MImage> img(new MImage());
  if (gdk_pixbuf_animation_is_static_image(anim)) {
    GdkPixbuf* pb = gdk_pixbuf_animation_get_static_image(anim);
    cairo_surface_t* s = pb ? SurfaceFromPixbuf(pb) : nullptr;
    if (!s) return nullptr;
    img->m_frames.push_back(s);
    img->m_delays.push_back(0);
  } else {
    // Walk the frames by advancing a private clock by each frame's delay. With the frame count
    // known, take exactly that many: the GIF iterator composites every frame into one pixbuf, so
    // the pixbuf it hands out says nothing about where the loop starts again. Otherwise stop when
    // the first frame's pixbuf comes round again (iterators that keep one pixbuf per frame).
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GTimeVal tv = {0, 0};
    GdkPixbufAnimationIter* it = gdk_pixbuf_animation_get_iter(anim, &tv);
    GdkPixbuf* first = nullptr;
    for (int i = 0; i < (frames > 0 ? std::min(frames, 512) : 512) && it; ++i) {
      GdkPixbuf* pb = gdk_pixbuf_animation_iter_get_pixbuf(it);
      if (!pb || (frames <= 0 && i > 0 && pb == first)) break;
      if (i == 0) first = pb;
      cairo_surface_t* s = SurfaceFromPixbuf(pb);
      if (!s) break;
      int delay = gdk_pixbuf_animation_iter_get_delay_time(it);
      img->m_frames.push_back(s);
      img->m_delays.push_back(delay < 0 ? 0 : delay);
      if (delay < 0) break;
      g_time_val_add(&tv, static_cast<glong>(delay) * 1000);
      gdk_pixbuf_animation_iter_advance(it, &tv);
    }
    if (it) g_object_unref(it);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (img->m_frames.empty()) return nullptr;
  }
  img->m_width = cairo_image_surface_get_width(img->m_frames[0]);
  img->m_height = cairo_image_surface_get_height(img->m_frames[0]);
  return img;
}

}  // namespace LumoUI
