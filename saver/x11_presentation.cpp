#include "saver/x11_presentation.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/xcbext.h>

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "saver/hauptwin_form.h"

namespace {

// Scaled rows go out this many at a time at most, so that no screen-sized buffer is
// needed and no request exceeds what the server takes.
constexpr int kStripRows = 16;
// A window that keeps being covered is raised again at most this often per tick, so two
// programs that both want to be on top do not spin.
constexpr int kRaisesPerTick = 2;

std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

template <typename Reply>
struct FreeReply {
  void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply<Reply>>;

QRect RectOf(int x, int y, int width, int height) {
  return QRect(x, y, width, height);
}

}  // namespace

std::unique_ptr<X11Presentation> X11Presentation::Connect(std::optional<Host> host,
                                                          std::string* error) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    *error = "cannot connect to the X server";
    return nullptr;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(connection);
    *error = "the X server has no such screen";
    return nullptr;
  }
  std::unique_ptr<X11Presentation> p(new X11Presentation(connection, screens.data));
  if (host) {
    p->hosted_ = true;
    if (!p->PrepareHost(host->window != 0 ? host->window : p->screen_->root, error)) return nullptr;
  } else if (!p->PreparePixels(p->screen_->root_visual, p->screen_->root_depth, error)) {
    return nullptr;
  }
  p->InternAtoms();
  return p;
}

X11Presentation::X11Presentation(xcb_connection_t* connection, xcb_screen_t* screen)
    : connection_(connection), screen_(screen) {
  if (DebugRequested(std::getenv("DUALCLOCK_DEBUG"))) errors_.emplace();
  // Requests larger than this are split; the server's limit counts 4-byte units.
  const std::uint32_t maxBytes = xcb_get_maximum_request_length(connection_) * 4u;
  rowsPerRequest_ = kStripRows;
  const std::uint32_t widest = std::max<std::uint32_t>(screen_->width_in_pixels, 1) * 4u;
  if (maxBytes > 64) {
    rowsPerRequest_ = std::clamp(static_cast<int>((maxBytes - 64) / widest), 1, kStripRows);
  }
}

X11Presentation::~X11Presentation() {
  Close();
  if (gc_ != 0) xcb_free_gc(connection_, gc_);
  if (blankCursor_ != 0) xcb_free_cursor(connection_, blankCursor_);
  xcb_flush(connection_);
  xcb_disconnect(connection_);
}

bool X11Presentation::PrepareHost(xcb_window_t window, std::string* error) {
  const auto attributesCookie = xcb_get_window_attributes(connection_, window);
  const auto geometryCookie = xcb_get_geometry(connection_, window);
  ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection_, attributesCookie, nullptr));
  ReplyPtr<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection_, geometryCookie, nullptr));
  if (!attributes || !geometry) {
    *error = "no window " + std::to_string(window) + " on the X server";
    return false;
  }
  if (!PreparePixels(attributes->visual, geometry->depth, error)) return false;
  drawable_ = window;
  drawableSize_ = QSize(geometry->width, geometry->height);
  // Its size and its exposures are the host's to change; the saver follows them.
  const std::uint32_t mask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
  return true;
}

bool X11Presentation::PreparePixels(xcb_visualid_t visual, std::uint8_t depth, std::string* error) {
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
    *error = "unknown visual";
    return false;
  }
  layout_ = ChoosePixelLayout(bitsPerPixel, type->red_mask, type->green_mask, type->blue_mask,
                              setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST);
  if (layout_ == PixelLayout::Unsupported) {
    *error = "the display's pixels are not 24-bit colour in 32 bits";
    return false;
  }
  depth_ = depth;
  return true;
}

void X11Presentation::InternAtoms() {
  const char* names[] = {"_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING"};
  xcb_intern_atom_cookie_t cookies[3];
  for (int i = 0; i < 3; ++i) {
    cookies[i] = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(names[i])),
                                 names[i]);
  }
  xcb_atom_t* atoms[] = {&netWmPid_, &netWmName_, &utf8String_};
  for (int i = 0; i < 3; ++i) {
    ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection_, cookies[i], nullptr));
    if (reply) *atoms[i] = reply->atom;
  }
}

void X11Presentation::SetEvents(PresentationEvents* events) {
  events_ = events;
}

QSize X11Presentation::ScreenSize() const {
  return hosted_ ? drawableSize_ : clockMonitor_.size();
}

void X11Presentation::PlaceImage(const ImageRect& place) {
  image_ = QRect(place.left, place.top, place.width, place.height);
  scaler_.SetTargetSize(image_.size());
  if (hosted_) {
    // Nobody clears a foreign window for the saver; a new size is drawn whole.
    Repaint(QRect(QPoint(0, 0), drawableSize_));
    return;
  }
  // bild has no background and forgets its contents when resized: the server exposes it
  // whole, and it is repainted then.
  const std::uint32_t values[] = {static_cast<std::uint32_t>(place.left),
                                  static_cast<std::uint32_t>(place.top),
                                  static_cast<std::uint32_t>(std::max(place.width, 1)),
                                  static_cast<std::uint32_t>(std::max(place.height, 1))};
  xcb_configure_window(connection_, bild_,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  image_.moveTo(0, 0);  // bild's own pixels
}

void X11Presentation::SetPicture(const QImage* picture) {
  scaler_.SetPicture(picture);
}

void X11Presentation::ShowChanged(const QRegion& pictureRegion) {
  if (closed_ || drawable_ == 0) return;
  for (const QRect& r : scaler_.ChangedTargetRegion(pictureRegion)) PutScaled(r);
}

void X11Presentation::SetTimer(int intervalMs, bool enabled) {
  const bool starts = enabled && (!timerEnabled_ || intervalMs != timerIntervalMs_);
  timerIntervalMs_ = intervalMs;
  timerEnabled_ = enabled;
  if (starts) deadlineNs_ = NowNs() + static_cast<std::int64_t>(intervalMs) * 1'000'000;
}

// Asked on ticks: the answer to the previous request is read without waiting for it.
Presentation::Grab X11Presentation::GrabKeyboard() {
  if (hosted_ || grabbed_) return Grab::Grabbed;
  if (closed_ || clockWindow_ == 0) return Grab::NotYet;
  if (pendingGrab_) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(connection_, *pendingGrab_, &reply, &error) == 0) return Grab::NotYet;
    pendingGrab_.reset();
    const auto* grab = static_cast<xcb_grab_keyboard_reply_t*>(reply);
    grabbed_ = grab != nullptr && grab->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    std::free(error);
    if (grabbed_) return Grab::Grabbed;
  }
  pendingGrab_ = xcb_grab_keyboard(connection_, 0, clockWindow_, XCB_CURRENT_TIME,
                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)
                     .sequence;
  return Grab::NotYet;
}

std::vector<MonitorInfo> X11Presentation::QueryMonitors() {
  std::vector<MonitorInfo> monitors;
  if (randrEvent_ == 0) return monitors;
  const auto cookie = xcb_randr_get_monitors(connection_, screen_->root, 1);
  ReplyPtr<xcb_randr_get_monitors_reply_t> reply(
      xcb_randr_get_monitors_reply(connection_, cookie, nullptr));
  if (!reply) return monitors;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
       xcb_randr_monitor_info_next(&it)) {
    monitors.push_back(
        {RectOf(it.data->x, it.data->y, it.data->width, it.data->height), it.data->primary != 0});
  }
  return monitors;
}

void X11Presentation::Identify(xcb_window_t window, bool named) {
  if (named) {
    const std::string name = hauptwin_form::Caption;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(name.size()), name.data());
    if (netWmName_ != 0 && utf8String_ != 0) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, netWmName_, utf8String_, 8,
                          static_cast<std::uint32_t>(name.size()), name.data());
    }
  }
  static constexpr char wmClass[] = "dualclock\0Dualclock";
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                      XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
  const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
  if (netWmPid_ != 0) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, netWmPid_, XCB_ATOM_CARDINAL,
                        32, 1, &pid);
  }
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLIENT_MACHINE,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(std::strlen(host)), host);
  }
}

xcb_window_t X11Presentation::CreateTopWindow(const QRect& rect, bool named) {
  const xcb_window_t window = xcb_generate_id(connection_);
  const std::uint32_t values[] = {
      screen_->black_pixel, 1,
      XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_VISIBILITY_CHANGE};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root,
                    static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                    static_cast<std::uint16_t>(rect.width()),
                    static_cast<std::uint16_t>(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen_->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  Identify(window, named);
  return window;
}

// Black windows on the other monitors are made afresh; the clock window moves along.
void X11Presentation::FollowMonitors() {
  const MonitorChoice choice =
      ChooseMonitors(QueryMonitors(), QSize(screen_->width_in_pixels, screen_->height_in_pixels));
  for (const xcb_window_t w : others_) xcb_destroy_window(connection_, w);
  others_.clear();
  for (const QRect& r : choice.others) {
    const xcb_window_t w = CreateTopWindow(r, false);
    xcb_map_window(connection_, w);
    others_.push_back(w);
  }
  if (choice.clock == clockMonitor_) {
    Raise(clockWindow_);
    return;
  }
  clockMonitor_ = choice.clock;
  const std::uint32_t values[] = {
      static_cast<std::uint32_t>(clockMonitor_.x()), static_cast<std::uint32_t>(clockMonitor_.y()),
      static_cast<std::uint32_t>(clockMonitor_.width()),
      static_cast<std::uint32_t>(clockMonitor_.height()), XCB_STACK_MODE_ABOVE};
  xcb_configure_window(connection_, clockWindow_,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                       values);
  if (events_ != nullptr) events_->FormResize();
}

void X11Presentation::Show() {
  if (hosted_) {
    gc_ = xcb_generate_id(connection_);
    const std::uint32_t black[] = {screen_->black_pixel, 0};
    xcb_create_gc(connection_, gc_, drawable_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES,
                  black);
    if (events_ != nullptr) events_->FormResize();
    if (events_ != nullptr) events_->FormShow();
    xcb_flush(connection_);
    return;
  }

  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection_, &xcb_randr_id);
  if (randr != nullptr && randr->present) {
    const auto cookie = xcb_randr_query_version(connection_, 1, 5);
    ReplyPtr<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(connection_, cookie, nullptr));
    if (version && (version->major_version > 1 || version->minor_version >= 5)) {
      randrEvent_ = randr->first_event;
      xcb_randr_select_input(connection_, screen_->root,
                             XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                 XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                 XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
  }
  // Monitors set up by hand come with a ConfigureNotify on the root, not a RandR event.
  const std::uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, screen_->root, XCB_CW_EVENT_MASK, &rootMask);
  const MonitorChoice choice =
      ChooseMonitors(QueryMonitors(), QSize(screen_->width_in_pixels, screen_->height_in_pixels));
  clockMonitor_ = choice.clock;

  for (const QRect& r : choice.others) others_.push_back(CreateTopWindow(r, false));
  clockWindow_ = CreateTopWindow(clockMonitor_, true);

  // A 1 x 1 cursor whose mask is empty: nothing shows over the picture.
  const xcb_pixmap_t empty = xcb_generate_id(connection_);
  xcb_create_pixmap(connection_, 1, empty, screen_->root, 1, 1);
  const xcb_gcontext_t clear = xcb_generate_id(connection_);
  const std::uint32_t zero[] = {0};
  xcb_create_gc(connection_, clear, empty, XCB_GC_FOREGROUND, zero);
  const xcb_rectangle_t pixel{0, 0, 1, 1};
  xcb_poly_fill_rectangle(connection_, empty, clear, 1, &pixel);
  xcb_free_gc(connection_, clear);
  blankCursor_ = xcb_generate_id(connection_);
  xcb_create_cursor(connection_, blankCursor_, empty, empty, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_free_pixmap(connection_, empty);

  const ImageRect initial{hauptwin_form::ImageGeometry.x(), hauptwin_form::ImageGeometry.y(),
                          hauptwin_form::ImageGeometry.width(),
                          hauptwin_form::ImageGeometry.height()};
  bild_ = xcb_generate_id(connection_);
  // No background: the picture covers bild whole, and the server painting it black first
  // would flash.
  const std::uint32_t values[] = {
      XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_POINTER_MOTION, blankCursor_};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, bild_, clockWindow_,
                    static_cast<std::int16_t>(initial.left), static_cast<std::int16_t>(initial.top),
                    static_cast<std::uint16_t>(initial.width),
                    static_cast<std::uint16_t>(initial.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen_->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK | XCB_CW_CURSOR,
                    values);
  drawable_ = bild_;
  gc_ = xcb_generate_id(connection_);
  const std::uint32_t gcValues[] = {screen_->black_pixel, 0};
  xcb_create_gc(connection_, gc_, clockWindow_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES,
                gcValues);

  if (events_ != nullptr) events_->FormResize();
  xcb_map_window(connection_, bild_);
  for (const xcb_window_t w : others_) xcb_map_window(connection_, w);
  xcb_map_window(connection_, clockWindow_);
  if (events_ != nullptr) events_->FormShow();
  xcb_flush(connection_);
}

void X11Presentation::Close() {
  if (closed_) return;
  closed_ = true;
  if (hosted_ || serverGone_) return;
  if (grabbed_ || pendingGrab_) xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
  for (const xcb_window_t w : others_) xcb_destroy_window(connection_, w);
  others_.clear();
  if (clockWindow_ != 0) xcb_destroy_window(connection_, clockWindow_);
  clockWindow_ = bild_ = drawable_ = 0;
  xcb_flush(connection_);
}

void X11Presentation::Raise(xcb_window_t window) {
  if (window == 0) return;
  const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
  xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, above);
}

// The given drawable pixels shown again: the picture where it lies, black around it.
void X11Presentation::Repaint(const QRect& drawableRect) {
  if (drawable_ == 0) return;
  if (hosted_) FillBands(drawableRect);
  const QRect part = drawableRect & image_;
  if (!part.isEmpty()) PutScaled(part.translated(-image_.topLeft()));
}

void X11Presentation::FillBands(const QRect& drawableRect) {
  QRegion bands = QRegion(drawableRect) - QRegion(image_);
  std::vector<xcb_rectangle_t> rects;
  for (const QRect& r : bands) {
    rects.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                     static_cast<std::uint16_t>(r.width()),
                     static_cast<std::uint16_t>(r.height())});
  }
  if (!rects.empty()) {
    xcb_poly_fill_rectangle(connection_, drawable_, gc_, static_cast<std::uint32_t>(rects.size()),
                            rects.data());
  }
}

// Target pixels of the scaler, i.e. of the image control, scaled and sent.
void X11Presentation::PutScaled(const QRect& targetRect) {
  const QRect r = targetRect & QRect(QPoint(0, 0), scaler_.TargetSize());
  if (r.isEmpty() || scaler_.Picture() == nullptr) return;
  const auto width = static_cast<std::size_t>(r.width());
  strip_.resize(width * static_cast<std::size_t>(rowsPerRequest_));
  for (int y = r.top(); y <= r.bottom(); y += rowsPerRequest_) {
    const int rows = std::min(rowsPerRequest_, r.bottom() + 1 - y);
    scaler_.Scale(QRect(r.left(), y, r.width(), rows), strip_.data(), width * 4);
    const std::size_t count = width * static_cast<std::size_t>(rows);
    if (layout_ == PixelLayout::ByteSwapped) {
      for (std::size_t i = 0; i < count; ++i) strip_[i] = __builtin_bswap32(strip_[i]);
    }
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable_, gc_,
                  static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(rows),
                  static_cast<std::int16_t>(r.left() + image_.left()),
                  static_cast<std::int16_t>(y + image_.top()), 0, depth_,
                  static_cast<std::uint32_t>(count * 4),
                  reinterpret_cast<const std::uint8_t*>(strip_.data()));
  }
}

void X11Presentation::Dispatch(const xcb_generic_event_t* event) {
  const std::uint8_t type = event->response_type & 0x7F;
  if (randrEvent_ != 0 && (type == randrEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                           type == randrEvent_ + XCB_RANDR_NOTIFY)) {
    if (!hosted_ && !closed_) FollowMonitors();
    return;
  }
  switch (type) {
    case XCB_KEY_PRESS: {
      if (hosted_) return;
      const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
      if (events_ != nullptr) events_->FormKeyDown(key->detail, ModifiersFromState(key->state));
      return;
    }
    case XCB_MOTION_NOTIFY: {
      const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
      if (hosted_ || motion->event != bild_ || bild_ == 0) return;
      if (events_ != nullptr) {
        events_->bildMouseMove(ModifiersFromState(motion->state), motion->event_x, motion->event_y);
      }
      return;
    }
    case XCB_EXPOSE: {
      const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
      const QRect area = RectOf(expose->x, expose->y, expose->width, expose->height);
      if (expose->window == bild_ && bild_ != 0) {
        Repaint(area);
      } else if (expose->window == drawable_ && hosted_) {
        Repaint(area);
        if (expose->count == 0 && events_ != nullptr) events_->FormPaint();
      } else if (expose->window == clockWindow_ && clockWindow_ != 0 && expose->count == 0) {
        if (events_ != nullptr) events_->FormPaint();
      }
      return;
    }
    case XCB_VISIBILITY_NOTIFY: {
      const auto* visibility = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
      if (visibility->state == XCB_VISIBILITY_UNOBSCURED || closed_) return;
      if (raisesThisTick_ < kRaisesPerTick) {
        ++raisesThisTick_;
        Raise(visibility->window);
      } else {
        raisePending_ = true;
      }
      return;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      if (!hosted_ && configure->window == screen_->root && !closed_) {
        screen_->width_in_pixels = configure->width;
        screen_->height_in_pixels = configure->height;
        FollowMonitors();
        return;
      }
      if (!hosted_ || configure->window != drawable_) return;
      const QSize size(configure->width, configure->height);
      if (size == drawableSize_) return;
      drawableSize_ = size;
      if (events_ != nullptr) events_->FormResize();
      return;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
      // The host took its window away: nothing left to draw on.
      if (hosted_ && destroy->window == drawable_) {
        drawable_ = 0;
        closed_ = true;
      }
      return;
    }
    case 0: {
      // Errors of requests whose replies nobody waits for.
      if (!errors_) return;
      const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
      if (const auto line =
              errors_->Note(error->error_code, error->major_code, error->minor_code)) {
        std::fprintf(stderr, "dualclock: %s\n", line->c_str());
      }
      return;
    }
    default:
      return;
  }
}

int X11Presentation::Run(int terminationFd) {
  terminationFd_ = terminationFd;
  const int status = RunLoop(*this);
  if (!serverGone_) xcb_flush(connection_);
  return status;
}

bool X11Presentation::Broken() {
  if (xcb_connection_has_error(connection_) == 0) return false;
  serverGone_ = true;
  closed_ = true;
  return true;
}

void X11Presentation::DispatchIncoming() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    Dispatch(event);
    std::free(event);
  }
}

bool X11Presentation::DispatchQueued() {
  bool any = false;
  while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) {
    any = true;
    Dispatch(event);
    std::free(event);
  }
  return any;
}

void X11Presentation::Flush() {
  xcb_flush(connection_);
}

int X11Presentation::TimeoutMs() {
  if (!timerEnabled_) return -1;
  const std::int64_t left = deadlineNs_ - NowNs();
  // Rounded up: waking a little early would only mean a second wake-up.
  return left <= 0 ? 0 : static_cast<int>((left + 999'999) / 1'000'000);
}

LoopSteps::Wake X11Presentation::Wait(int timeoutMs) {
  pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {terminationFd_, POLLIN, 0}};
  const int ready = ::poll(fds, terminationFd_ >= 0 ? 2 : 1, timeoutMs);
  if (ready < 0 && errno != EINTR) return Wake::Failed;
  if (terminationFd_ >= 0 && (fds[1].revents & POLLIN) != 0) {
    char drain[64];
    while (::read(terminationFd_, drain, sizeof drain) > 0) {
    }
    return Wake::Termination;
  }
  return ready > 0 ? Wake::Input : Wake::Timeout;
}

void X11Presentation::Terminate() {
  Close();
}

void X11Presentation::TickIfDue() {
  if (!timerEnabled_ || NowNs() < deadlineNs_) return;
  const std::int64_t interval = static_cast<std::int64_t>(timerIntervalMs_) * 1'000'000;
  deadlineNs_ += interval;
  // After a stall the timer goes on from now rather than catching up.
  if (deadlineNs_ <= NowNs()) deadlineNs_ = NowNs() + interval;
  raisesThisTick_ = 0;
  if (raisePending_) {
    raisePending_ = false;
    for (const xcb_window_t w : others_) Raise(w);
    Raise(clockWindow_);
  }
  if (events_ != nullptr) events_->TimerUhrTimer();
}
