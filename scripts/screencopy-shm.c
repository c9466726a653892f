/* Preloaded into xdg-desktop-portal-wlr by scripts/services.sh on machines without a GPU render node.
 *
 * Debian bookworm's xdg-desktop-portal-wlr (0.7) refuses to start a screen cast unless each screencopy frame
 * announces a DMA-BUF format besides its shared-memory one, which wlroots' software (pixman) renderer never does,
 * although the portal's shared-memory path works. This library repeats the frame's shared-memory format as its
 * DMA-BUF format (the linux_dmabuf event, sent just before buffer_done); with no GPU device the portal then offers
 * PipeWire shared-memory buffers only. Build: cc -shared -fPIC -o screencopy-shm.so screencopy-shm.c -ldl */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <string.h>
#include <wayland-client-core.h>

/* zwlr_screencopy_frame_v1 events, in protocol order. */
enum { kBuffer, kFlags, kReady, kFailed, kDamage, kLinuxDmabuf, kBufferDone, kEvents };
enum { kFormatXrgb8888 = 0x34325258, kFormatArgb8888 = 0x34325241 }; /* DRM fourcc codes */

typedef void (*BufferHandler)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t, uint32_t);
typedef void (*DmabufHandler)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t);
typedef void (*DoneHandler)(void *, struct wl_proxy *);

enum { kMaxFrames = 64 };
static struct Frame {
  struct wl_proxy *frame;
  void (*listener[kEvents])(void);
  void (**original)(void);
  uint32_t format, width, height;
} frames[kMaxFrames];

static struct Frame *Find(struct wl_proxy *frame) {
  for (int i = 0; i < kMaxFrames; ++i)
    if (frames[i].frame == frame) return &frames[i];
  return NULL;
}

static void Buffer(void *data, struct wl_proxy *frame, uint32_t format, uint32_t width, uint32_t height,
                   uint32_t stride) {
  struct Frame *f = Find(frame);
  if (!f) return;
  /* wl_shm formats 0 and 1 are ARGB8888 and XRGB8888; the others are DRM fourcc codes already. */
  f->format = format == 0 ? kFormatArgb8888 : format == 1 ? kFormatXrgb8888 : format;
  f->width = width;
  f->height = height;
  ((BufferHandler)f->original[kBuffer])(data, frame, format, width, height, stride);
}

static void BufferDone(void *data, struct wl_proxy *frame) {
  struct Frame *f = Find(frame);
  if (!f) return;
  if (f->original[kLinuxDmabuf] && f->width)
    ((DmabufHandler)f->original[kLinuxDmabuf])(data, frame, f->format, f->width, f->height);
  ((DoneHandler)f->original[kBufferDone])(data, frame);
}

int wl_proxy_add_listener(struct wl_proxy *proxy, void (**implementation)(void), void *data) {
  static int (*next)(struct wl_proxy *, void (**)(void), void *);
  if (!next) next = (int (*)(struct wl_proxy *, void (**)(void), void *))dlsym(RTLD_NEXT, "wl_proxy_add_listener");
  if (strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") == 0 && wl_proxy_get_version(proxy) >= 3) {
    /* A slot of a destroyed frame is reused: frames live one capture each. */
    static int nextSlot;
    struct Frame *f = &frames[nextSlot];
    nextSlot = (nextSlot + 1) % kMaxFrames;
    memset(f, 0, sizeof *f);
    f->frame = proxy;
    f->original = implementation;
    memcpy(f->listener, implementation, sizeof f->listener);
    f->listener[kBuffer] = (void (*)(void))Buffer;
    f->listener[kBufferDone] = (void (*)(void))BufferDone;
    return next(proxy, f->listener, data);
  }
  return next(proxy, implementation, data);
}
