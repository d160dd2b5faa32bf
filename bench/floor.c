// The least a once-a-second clock can cost: wakes on each wall-clock second, puts two
// 260 x 260 regions into a full-screen window and sleeps again. cpu.sh runs it beside the
// saver as the floor the saver's figures are compared with. Ends on SIGTERM, SIGINT or
// SIGHUP, or when the X server goes away.
//
//   floor [seconds]    (no argument: until a signal)
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

#include "bench/floor_common.h"

enum { kSide = 260, kRegions = 2 };

// A pattern that differs from one second to the next, so every put carries new pixels.
static void fill(uint32_t* pixels, int64_t second, int region) {
  const uint32_t shift = (uint32_t)(second % 256) + (uint32_t)region * 64u;
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      const uint32_t v = ((x ^ y) + shift) & 0xffu;
      pixels[y * kSide + x] = v << 16 | v << 8 | v;
    }
  }
}

struct floor_window {
  xcb_connection_t* c;
  xcb_window_t window;
  xcb_gcontext_t gc;
  uint8_t depth;
  int16_t x[kRegions];
  int16_t y;
  uint16_t rows_per_request;
  uint32_t* pixels;
};

static void put_regions(struct floor_window* w, int64_t second) {
  for (int r = 0; r < kRegions; ++r) {
    fill(w->pixels, second, r);
    for (uint16_t top = 0; top < kSide; top = (uint16_t)(top + w->rows_per_request)) {
      const uint16_t rows =
          (uint16_t)(kSide - top < w->rows_per_request ? kSide - top : w->rows_per_request);
      xcb_put_image(w->c, XCB_IMAGE_FORMAT_Z_PIXMAP, w->window, w->gc, kSide, rows, w->x[r],
                    (int16_t)(w->y + top), 0, w->depth, (uint32_t)(kSide * rows * 4),
                    (const uint8_t*)(w->pixels + (size_t)top * kSide));
    }
  }
  xcb_flush(w->c);
}

int main(int argc, char** argv) {
  sigset_t during_wait;
  const int64_t end_ns = floor_start(argc, argv, "floor", &during_wait);
  if (end_ns < 0) return 2;

  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(NULL, &screen_number);
  if (xcb_connection_has_error(c)) {
    fprintf(stderr, "floor: cannot connect to the X server\n");
    return 1;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen_number && it.rem > 0; ++i) xcb_screen_next(&it);
  const xcb_screen_t* screen = it.data;
  if (screen->root_depth != 24) {
    fprintf(stderr, "floor: needs a 24-bit screen, not %u\n", screen->root_depth);
    return 1;
  }

  struct floor_window w;
  w.c = c;
  w.depth = screen->root_depth;
  w.window = xcb_generate_id(c);
  const uint32_t values[] = {screen->black_pixel, 1, XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w.window, screen->root, 0, 0, screen->width_in_pixels,
                    screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  w.gc = xcb_generate_id(c);
  xcb_create_gc(c, w.gc, w.window, XCB_GC_GRAPHICS_EXPOSURES, (const uint32_t[]){0});
  // Two faces side by side in the middle of the screen.
  w.x[0] = (int16_t)(screen->width_in_pixels / 2 - kSide - 10);
  w.x[1] = (int16_t)(screen->width_in_pixels / 2 + 10);
  w.y = (int16_t)(screen->height_in_pixels / 2 - kSide / 2);
  // One request per region where the server takes big requests (Xvfb does).
  const uint32_t max_bytes = xcb_get_maximum_request_length(c) * 4u;
  const uint32_t fit = (max_bytes - 64u) / (kSide * 4u);
  w.rows_per_request = (uint16_t)(fit < kSide ? fit : kSide);
  w.pixels = malloc(sizeof(uint32_t) * kSide * kSide);
  if (w.pixels == NULL || w.rows_per_request == 0) {
    fprintf(stderr, "floor: cannot set up the image\n");
    return 1;
  }
  xcb_map_window(c, w.window);
  xcb_flush(c);

  int64_t shown = -1;
  while (!stop_requested && now_ns() < end_ns) {
    const int64_t now = now_ns();
    const int64_t second = now / 1000000000;
    int exposed = 0;
    if (second != shown) {
      put_regions(&w, second);
      shown = second;
    }
    // Until the next wall-clock second; a wake-up a little early just waits again.
    const int64_t left = (second + 1) * 1000000000 - now;
    const struct timespec timeout = {(time_t)(left / 1000000000), (long)(left % 1000000000)};
    struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
    if (ppoll(&fd, 1, &timeout, &during_wait) < 0 && errno != EINTR) {
      perror("floor: ppoll");
      return 1;
    }
    xcb_generic_event_t* event;
    while ((event = xcb_poll_for_event(c)) != NULL) {
      if ((event->response_type & 0x7f) == XCB_EXPOSE) exposed = 1;
      free(event);
    }
    if (xcb_connection_has_error(c)) {
      fprintf(stderr, "floor: the X server went away\n");
      return 1;
    }
    if (exposed && shown >= 0) put_regions(&w, shown);
  }
  free(w.pixels);
  xcb_disconnect(c);
  return 0;
}
