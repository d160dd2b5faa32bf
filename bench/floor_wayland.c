// floor.c's counterpart on a Wayland compositor: the least a once-a-second clock can cost
// there while it keeps to the buffer rules. A full-screen window in shared memory; on each
// wall-clock second it writes two 260 x 260 regions into a buffer the compositor does not
// hold, damages just those and commits. Two buffers, as a compositor that reads a buffer in
// place until the next one comes needs; its giving one back is a wake-up of its own.
// wayland.sh runs it beside the saver. Ends on SIGTERM, SIGINT or SIGHUP, or when the
// compositor goes away.
//
//   floor_wayland [seconds]    (no argument: until a signal)
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland/xdg-shell-client-protocol.h>

#include "bench/floor_common.h"

enum { kSide = 260, kRegions = 2, kBuffers = 2 };

struct buffer {
  struct wl_buffer* wl;
  uint32_t* pixels;
  int busy;
};

struct floor_window {
  struct wl_compositor* compositor;
  struct wl_shm* shm;
  struct xdg_wm_base* wm_base;
  struct wl_surface* surface;
  int32_t width, height;
  int configured, closed;
  struct buffer buffers[kBuffers];
  int32_t x[kRegions], y;
  int64_t pending;  // a second not yet shown because both buffers were held; -1: none
};

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
  (void)version;
  struct floor_window* w = data;
  if (strcmp(interface, wl_compositor_interface.name) == 0)
    w->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 1);
  else if (strcmp(interface, wl_shm_interface.name) == 0)
    w->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
  else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
    w->wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

static void ping(void* data, struct xdg_wm_base* base, uint32_t serial) {
  (void)data;
  xdg_wm_base_pong(base, serial);
}

static void surface_configure(void* data, struct xdg_surface* surface, uint32_t serial) {
  struct floor_window* w = data;
  xdg_surface_ack_configure(surface, serial);
  w->configured = 1;
}

static void toplevel_configure(void* data, struct xdg_toplevel* toplevel, int32_t width,
                               int32_t height, struct wl_array* states) {
  (void)toplevel, (void)states;
  struct floor_window* w = data;
  if (width > 0 && height > 0) {
    w->width = width;
    w->height = height;
  }
}

static void toplevel_close(void* data, struct xdg_toplevel* toplevel) {
  (void)toplevel;
  ((struct floor_window*)data)->closed = 1;
}

static void released(void* data, struct wl_buffer* buffer);

static const struct wl_registry_listener registry_listener = {global, global_remove};
static const struct xdg_wm_base_listener wm_base_listener = {ping};
static const struct xdg_surface_listener surface_listener = {surface_configure};
static const struct wl_buffer_listener buffer_listener = {released};

static struct xdg_toplevel_listener toplevel_listener(void) {
  struct xdg_toplevel_listener l;
  memset(&l, 0, sizeof l);
  l.configure = toplevel_configure;
  l.close = toplevel_close;
  return l;
}

static int make_buffer(struct floor_window* w, struct buffer* b) {
  const size_t stride = (size_t)w->width * 4, bytes = stride * (size_t)w->height;
  const int fd = memfd_create("floor-buffer", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, (off_t)bytes) != 0) return 0;
  b->pixels = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (b->pixels == MAP_FAILED) return 0;
  struct wl_shm_pool* pool = wl_shm_create_pool(w->shm, fd, (int32_t)bytes);
  b->wl = wl_shm_pool_create_buffer(pool, 0, w->width, w->height, (int32_t)stride,
                                    WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  // Black, as the saver's border: written once, so that its pages are resident as the
  // saver's are.
  memset(b->pixels, 0, bytes);
  wl_buffer_add_listener(b->wl, &buffer_listener, b);
  return 1;
}

// A pattern that differs from one second to the next, so every commit carries new pixels.
static void fill(struct floor_window* w, uint32_t* pixels, int64_t second, int region) {
  const uint32_t shift = (uint32_t)(second % 256) + (uint32_t)region * 64u;
  for (int32_t y = 0; y < kSide; ++y) {
    uint32_t* row = pixels + (size_t)(w->y + y) * (size_t)w->width + w->x[region];
    for (int32_t x = 0; x < kSide; ++x) {
      const uint32_t v = (((uint32_t)x ^ (uint32_t)y) + shift) & 0xffu;
      row[x] = v << 16 | v << 8 | v;
    }
  }
}

// Shows `second` in a free buffer; whether there was one.
static int show(struct floor_window* w, int64_t second, int whole) {
  struct buffer* b = NULL;
  for (int i = 0; i < kBuffers && b == NULL; ++i)
    if (!w->buffers[i].busy) b = &w->buffers[i];
  if (b == NULL) return 0;
  for (int r = 0; r < kRegions; ++r) {
    fill(w, b->pixels, second, r);
    if (!whole) wl_surface_damage(w->surface, w->x[r], w->y, kSide, kSide);
  }
  if (whole) wl_surface_damage(w->surface, 0, 0, w->width, w->height);
  wl_surface_attach(w->surface, b->wl, 0, 0);
  wl_surface_commit(w->surface);
  b->busy = 1;
  return 1;
}

static struct floor_window* the_window;

static void released(void* data, struct wl_buffer* buffer) {
  (void)buffer;
  ((struct buffer*)data)->busy = 0;
  struct floor_window* w = the_window;
  if (w->pending >= 0 && show(w, w->pending, 0)) w->pending = -1;
}

int main(int argc, char** argv) {
  sigset_t during_wait;
  const int64_t end_ns = floor_start(argc, argv, "floor_wayland", &during_wait);
  if (end_ns < 0) return 2;

  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "floor_wayland: cannot connect to the Wayland compositor\n");
    return 1;
  }
  struct floor_window w;
  memset(&w, 0, sizeof w);
  w.pending = -1;
  the_window = &w;
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, &w);
  wl_display_roundtrip(display);
  if (w.compositor == NULL || w.shm == NULL || w.wm_base == NULL) {
    fprintf(stderr, "floor_wayland: no wl_compositor, wl_shm or xdg_wm_base\n");
    return 1;
  }
  xdg_wm_base_add_listener(w.wm_base, &wm_base_listener, &w);
  w.surface = wl_compositor_create_surface(w.compositor);
  struct xdg_surface* xdg_surface = xdg_wm_base_get_xdg_surface(w.wm_base, w.surface);
  xdg_surface_add_listener(xdg_surface, &surface_listener, &w);
  struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg_surface);
  const struct xdg_toplevel_listener toplevel_events = toplevel_listener();
  xdg_toplevel_add_listener(toplevel, &toplevel_events, &w);
  xdg_toplevel_set_fullscreen(toplevel, NULL);
  wl_surface_commit(w.surface);
  while (!w.configured && wl_display_dispatch(display) >= 0) {
  }
  if (!w.configured || w.width < 2 * kSide + 20 || w.height < kSide) {
    fprintf(stderr, "floor_wayland: the compositor gave no full-screen size\n");
    return 1;
  }
  for (int i = 0; i < kBuffers; ++i) {
    if (!make_buffer(&w, &w.buffers[i])) {
      fprintf(stderr, "floor_wayland: cannot make a shared-memory buffer\n");
      return 1;
    }
  }
  // Two faces side by side in the middle of the screen, as floor.c puts them.
  w.x[0] = w.width / 2 - kSide - 10;
  w.x[1] = w.width / 2 + 10;
  w.y = w.height / 2 - kSide / 2;

  int64_t shown = -1;
  while (!stop_requested && !w.closed && now_ns() < end_ns) {
    const int64_t now = now_ns();
    const int64_t second = now / 1000000000;
    if (second != shown) {
      if (!show(&w, second, shown < 0)) w.pending = second;
      shown = second;
    }
    wl_display_flush(display);
    // Until the next wall-clock second; a wake-up a little early just waits again.
    const int64_t left = (second + 1) * 1000000000 - now;
    const struct timespec timeout = {(time_t)(left / 1000000000), (long)(left % 1000000000)};
    while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
    struct pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
    if (ppoll(&fd, 1, &timeout, &during_wait) < 0 && errno != EINTR) {
      wl_display_cancel_read(display);
      perror("floor_wayland: ppoll");
      return 1;
    }
    if (fd.revents & (POLLIN | POLLERR | POLLHUP)) {
      wl_display_read_events(display);
    } else {
      wl_display_cancel_read(display);
    }
    wl_display_dispatch_pending(display);
    if (wl_display_get_error(display) != 0) {
      fprintf(stderr, "floor_wayland: the compositor went away\n");
      return 1;
    }
  }
  wl_display_disconnect(display);
  return 0;
}
