#include "x11/x11_surface.h"

#include <sys/shm.h>
#include <sys/socket.h>
// xcb_poll_for_reply: whether a reply has come, without waiting for it.
#include <xcb/xcbext.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/screen_rules.h"

namespace {

// The segment holds some eight ticks' changes, in proportion to the screen: its pages are
// the saver's (and the server's) resident memory once used. Rectangles larger than a
// quarter of it, the first picture's, go by PutImage.
std::uint32_t SegmentBytes(const xcb_screen_t* screen) {
  const std::uint64_t screenBytes =
      std::uint64_t{screen->width_in_pixels} * std::uint64_t{screen->height_in_pixels} * 4;
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(screenBytes / 32, 64 << 10, 1 << 20));
}

}  // namespace

X11Surface::X11Surface(xcb_connection_t* connection, const xcb_screen_t* screen)
    : connection_(connection), screen_(screen) {
  FitRequests();
}

void X11Surface::FitRequests() {
  // The server's limit counts 4-byte units.
  const std::uint32_t units = xcb_get_maximum_request_length(connection_);
  maxRequestBytes_ = units > kMaxPutBytes / 4 ? kMaxPutBytes + kPutImageHeaderBytes : units * 4u;
}

X11Surface::~X11Surface() {
  if (gc_ != 0) xcb_free_gc(draw_, gc_);
  if (ring_) {
    while (ring_->HasFence()) {
      xcb_discard_reply(draw_, ring_->OldestFence());
      ring_->FenceAnswered();
    }
  }
  if (segment_ != 0) xcb_shm_detach(draw_, segment_);
  if (shared_ != nullptr) ::shmdt(shared_);
  if (draw_ != connection_) xcb_disconnect(draw_);  // the server frees what it holds
}

// Once, with the first drawable.
void X11Surface::SetUpSharedMemory() {
  if (sharedTried_) return;
  sharedTried_ = true;
  const std::string refused = AttachSegment();
  if (DebugRequested(std::getenv("DUALCLOCK_DEBUG"))) {
    std::fprintf(stderr, "dualclock: pixels %s\n",
                 refused.empty() ? "through shared memory" : ("by PutImage: " + refused).c_str());
  }
}

// Why the pixels cannot go through shared memory, or empty once they can.
std::string X11Surface::AttachSegment() {
  // For benchmarks and tests that compare both paths on one server.
  const char* choice = std::getenv("DUALCLOCK_SHM");
  if (choice != nullptr && std::strcmp(choice, "off") == 0) return "switched off";
  const bool always = choice != nullptr && std::strcmp(choice, "always") == 0;
  // Over a network a segment's id may name some other segment on the server's machine.
  const int fd = xcb_get_file_descriptor(connection_);
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
      peer.ss_family != AF_UNIX) {
    return "not a local connection";
  }
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_shm_id);
  if (extension == nullptr || extension->present == 0) return "the server has no MIT-SHM";
  // A unix socket takes a write without waiting while at most a quarter of its send buffer
  // is queued; the connection has already raised the buffer as far as the kernel lets it. A
  // tick changes some 1/280 of the screen's bytes: where that fits, PutImage costs neither
  // a wake-up nor memory.
  int sendBuffer = 0;
  socklen_t size = sizeof sendBuffer;
  const std::uint64_t screenBytes =
      std::uint64_t{screen_->width_in_pixels} * std::uint64_t{screen_->height_in_pixels} * 4;
  if (::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, &size) != 0) sendBuffer = 0;
  ownSegments_ = true;
  largePutBytes_ = std::max<std::uint64_t>(static_cast<std::uint64_t>(sendBuffer) / 4, 64 << 10);
  if (!always && screenBytes / 256 <= static_cast<std::uint64_t>(sendBuffer) / 4) {
    return "a tick fits the socket";
  }
  // The pixels get a connection of their own, which the loop never waits on: the server's
  // answers to the fences stay unread until the next tick looks, and wake nobody.
  xcb_connection_t* pixels = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(pixels) != 0) {
    xcb_disconnect(pixels);
    return "no second connection to the server";
  }
  // The first picture goes this way too: as large a buffer as the first connection's.
  if (sendBuffer > 0) {
    const int half = sendBuffer / 2;  // the kernel doubles what it is asked for
    ::setsockopt(xcb_get_file_descriptor(pixels), SOL_SOCKET, SO_SNDBUF, &half, sizeof half);
  }
  const std::string refused = AttachSegmentTo(pixels);
  if (!refused.empty()) {
    ownSegments_ = false;
    xcb_disconnect(pixels);
    return refused;
  }
  draw_ = pixels;
  return {};
}

std::string X11Surface::AttachSegmentTo(xcb_connection_t* pixels) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(pixels, &xcb_shm_id);
  if (extension == nullptr || extension->present == 0) return "the server has no MIT-SHM";
  const std::uint32_t bytes = SegmentBytes(screen_);
  const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return std::string("no shared memory: ") + std::strerror(errno);
  void* memory = ::shmat(id, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    const int failure = errno;
    ::shmctl(id, IPC_RMID, nullptr);
    return std::string("no shared memory: ") + std::strerror(failure);
  }
  const xcb_shm_seg_t segment = xcb_generate_id(pixels);
  xcb_generic_error_t* error =
      xcb_request_check(pixels, xcb_shm_attach_checked(pixels, segment, id, 1));
  // Gone once both sides have let go of it, whichever ends first and however.
  ::shmctl(id, IPC_RMID, nullptr);
  if (error != nullptr) {
    std::free(error);
    ::shmdt(memory);
    return "the server cannot attach the segment";
  }
  segment_ = segment;
  shared_ = static_cast<std::uint8_t*>(memory);
  ring_.emplace(bytes);
  sharedRectBytes_ = bytes / 4;
  return {};
}

// After the puts of a tick or a repaint: one fence for them all, whose answer waits unread
// on the pixels' own connection until the next tick looks. By then the ring is empty again
// and the next tick fills it from its start: the same pages each time, about one tick's.
void X11Surface::FinishPuts() {
  if (ring_ && ring_->WantsFence(true)) ring_->FenceSent(xcb_get_input_focus(draw_).sequence);
  if (draw_ != connection_) xcb_flush(draw_);
}

// Slots the server has read by now are free again; nothing is waited for.
void X11Surface::CollectAnswers() {
  while (ring_->HasFence()) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(draw_, ring_->OldestFence(), &reply, &error) == 0) break;
    std::free(reply);
    std::free(error);
    ring_->FenceAnswered();
  }
  // Errors of the drawing, as when a host destroyed its window: nobody waits for them.
  while (xcb_generic_event_t* event = xcb_poll_for_event(draw_)) std::free(event);
}

// The whole rectangle through the shared segment, when it fits the slot's free part.
bool X11Surface::PutShared(const Rect& r) {
  if (!ring_) return false;
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(r.width) * static_cast<std::uint64_t>(r.height) * 4;
  if (bytes > sharedRectBytes_) return false;
  const std::int64_t offset = ring_->Reserve(static_cast<std::uint32_t>(bytes));
  if (offset < 0) {
    if (ring_->WantsFence(true)) ring_->FenceSent(xcb_get_input_focus(draw_).sequence);
    return false;
  }
  auto* pixels = reinterpret_cast<std::uint32_t*>(shared_ + offset);
  scaler_.Scale(r, pixels, static_cast<std::size_t>(r.width) * 4);
  Swap(pixels, static_cast<std::size_t>(bytes / 4));
  const auto width = static_cast<std::uint16_t>(r.width);
  const auto height = static_cast<std::uint16_t>(r.height);
  const xcb_void_cookie_t put =
      xcb_shm_put_image(draw_, drawable_, gc_, width, height, 0, 0, width, height,
                        static_cast<std::int16_t>(r.left + image_.left),
                        static_cast<std::int16_t>(r.top + image_.top), depth_,
                        XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, static_cast<std::uint32_t>(offset));
  ring_->Sent(put.sequence);
  return true;
}

// Through a segment made for the rectangle and let go of once the server has drawn it: the
// server copies the pixels straight from it instead of reading megabytes from the socket
// while the saver waits on it, and nothing is kept. False where the server cannot attach
// it (then nor will it later).
bool X11Surface::PutThroughOwnSegment(const Rect& r) {
  if (!ownSegments_) return false;
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(r.width) * static_cast<std::uint64_t>(r.height) * 4;
  if (bytes <= largePutBytes_ || bytes > UINT32_MAX) return false;
  const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* memory = ::shmat(id, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    ::shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  auto* pixels = static_cast<std::uint32_t*>(memory);
  scaler_.Scale(r, pixels, static_cast<std::size_t>(r.width) * 4);
  Swap(pixels, static_cast<std::size_t>(bytes / 4));
  const xcb_shm_seg_t segment = xcb_generate_id(draw_);
  const xcb_void_cookie_t attach =
      xcb_shm_attach_checked(draw_, segment, static_cast<std::uint32_t>(id), 1);
  const auto width = static_cast<std::uint16_t>(r.width);
  const auto height = static_cast<std::uint16_t>(r.height);
  const xcb_void_cookie_t put =
      xcb_shm_put_image_checked(draw_, drawable_, gc_, width, height, 0, 0, width, height,
                                static_cast<std::int16_t>(r.left + image_.left),
                                static_cast<std::int16_t>(r.top + image_.top), depth_,
                                XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
  xcb_shm_detach(draw_, segment);
  // Once the server has answered, it has drawn the pixels: the segment can go.
  xcb_generic_error_t* putError = xcb_request_check(draw_, put);
  xcb_generic_error_t* attachError = xcb_request_check(draw_, attach);
  ::shmctl(id, IPC_RMID, nullptr);
  ::shmdt(memory);
  const bool drawn = putError == nullptr && attachError == nullptr;
  std::free(putError);
  std::free(attachError);
  if (!drawn) {
    ownSegments_ = false;
    if (DebugRequested(std::getenv("DUALCLOCK_DEBUG"))) {
      std::fprintf(stderr,
                   "dualclock: large repaints by PutImage: the server cannot attach a segment\n");
    }
  }
  return drawn;
}

void X11Surface::Swap(std::uint32_t* pixels, std::size_t count) const {
  if (layout_ != PixelLayout::ByteSwapped) return;
  for (std::size_t i = 0; i < count; ++i) pixels[i] = __builtin_bswap32(pixels[i]);
}

bool X11Surface::PreparePixels(const xcb_screen_t* screen, xcb_visualid_t visual,
                               std::uint8_t depth, std::string* error) {
  screen_ = screen;
  FitRequests();
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  int bitsPerPixel = 0;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
       xcb_format_next(&formats)) {
    if (formats.data->depth == depth) bitsPerPixel = formats.data->bits_per_pixel;
  }
  const xcb_visualtype_t* type = nullptr;
  for (auto depths = xcb_screen_allowed_depths_iterator(screen_); depths.rem > 0 && !type;
       xcb_depth_next(&depths)) {
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
         xcb_visualtype_next(&visuals)) {
      if (visuals.data->visual_id == visual) type = visuals.data;
    }
  }
  if (type == nullptr) {
    *error = "the X server names a visual it does not list (" + std::to_string(visual) + ")";
    return false;
  }
  layout_ = ChoosePixelLayout(bitsPerPixel, type->red_mask, type->green_mask, type->blue_mask,
                              setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST);
  if (layout_ == PixelLayout::Unsupported) {
    *error = "a colour depth of " + std::to_string(depth) +
             " bits is not supported; the saver draws in 24-bit colour";
    return false;
  }
  depth_ = depth;
  SetUpSharedMemory();
  return true;
}

void X11Surface::Attach(xcb_drawable_t drawable, xcb_drawable_t gcDrawable) {
  drawable_ = drawable;
  if (gc_ != 0 || gcDrawable == 0) return;
  if (draw_ != connection_) {
    // The other connection's requests may overtake this one's: the drawable it was just
    // asked to create must exist first.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }
  gc_ = xcb_generate_id(draw_);
  const std::uint32_t black[] = {screen_->black_pixel, 0};
  xcb_create_gc(draw_, gc_, gcDrawable, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, black);
}

void X11Surface::PlaceImage(const Rect& image) {
  image_ = image;
  scaler_.SetTargetSize({image_.width, image_.height});
}

void X11Surface::SetPicture(const PixelBuffer* picture) {
  scaler_.SetPicture(picture);
}

void X11Surface::ShowChanged(const Region& pictureRegion) {
  if (drawable_ == 0 || unexposed_) return;
  const Region changed = scaler_.ChangedTargetRegion(pictureRegion);
  if (!ring_) {
    for (const Rect& r : CoalesceRects(changed.Rects(), kRequestCostPixels)) PutScaled(r);
    return;
  }
  CollectAnswers();
  // Through the segment a request costs little more than its 40 bytes, and each pixel
  // spared is room in the ring: longer between fences.
  for (const Rect& r : CoalesceRects(changed.Rects(), kSharedRequestCostPixels)) PutScaled(r);
  FinishPuts();
}

void X11Surface::Repaint(const Rect& drawableRect, bool bands) {
  if (drawable_ == 0) return;
  unexposed_ = false;
  if (ring_) CollectAnswers();
  if (bands) FillBands(drawableRect);
  const Rect part = drawableRect & image_;
  if (!part.IsEmpty()) PutScaled(part.Translated(-image_.left, -image_.top));
  FinishPuts();
}

void X11Surface::FillBands(const Rect& drawableRect) {
  const Region bands = Region(drawableRect) - image_;
  std::vector<xcb_rectangle_t> rects;
  for (const Rect& r : bands) {
    rects.push_back({static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                     static_cast<std::uint16_t>(r.width), static_cast<std::uint16_t>(r.height)});
  }
  if (!rects.empty()) {
    xcb_poly_fill_rectangle(draw_, drawable_, gc_, static_cast<std::uint32_t>(rects.size()),
                            rects.data());
  }
}

// Target pixels of the scaler, i.e. of the image control, scaled and sent.
void X11Surface::PutScaled(const Rect& targetRect) {
  const Size target = scaler_.TargetSize();
  const Rect r = targetRect & Rect{0, 0, target.width, target.height};
  if (r.IsEmpty() || scaler_.Picture() == nullptr) return;
  if (PutShared(r) || PutThroughOwnSegment(r)) return;
  PutImage(r);
}

void X11Surface::PutImage(const Rect& r) {
  const auto width = static_cast<std::size_t>(r.width);
  const int rowsPerRequest = std::min(RowsPerRequest(r.width, maxRequestBytes_), r.height);
  const std::size_t stripPixels = width * static_cast<std::size_t>(rowsPerRequest);
  // xcb has copied or written a request's pixels when it returns: a free part of the
  // segment, whose pages the ticks use anyway, serves as well as a strip of its own.
  std::uint32_t* strip = nullptr;
  if (ring_) {
    const std::int64_t offset = ring_->Reserve(static_cast<std::uint32_t>(stripPixels * 4));
    if (offset >= 0) strip = reinterpret_cast<std::uint32_t*>(shared_ + offset);
  }
  if (strip == nullptr) {
    strip_.resize(stripPixels);
    strip = strip_.data();
  }
  for (int y = r.top; y < r.Bottom(); y += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, r.Bottom() - y);
    scaler_.Scale(Rect{r.left, y, r.width, rows}, strip, width * 4);
    const std::size_t count = width * static_cast<std::size_t>(rows);
    Swap(strip, count);
    xcb_put_image(
        draw_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable_, gc_, static_cast<std::uint16_t>(r.width),
        static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(r.left + image_.left),
        static_cast<std::int16_t>(y + image_.top), 0, depth_, static_cast<std::uint32_t>(count * 4),
        reinterpret_cast<const std::uint8_t*>(strip));
  }
}
