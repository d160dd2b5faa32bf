/*
 * Puts the saver on every monitor at once: one override-redirect black window per monitor, and the
 * window on the clock's monitor holds the child bild, which shows the picture under a blank
 * cursor. Create prepares the surface's pixels for the root visual and interns the atoms used to
 * name windows. Show picks the monitors with ChooseMonitors, creates and maps the windows and
 * attaches the surface. Handle and Tick then keep the windows on top, rebuild them through
 * FollowMonitors when RandR or the root reports a change, and pass keys, motion and exposures to
 * the saver's events. Close destroys the windows and marks the connection closed.
 */
#include "x11/x11_fullscreen.h"

#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/hauptwin_form.h"

namespace {

// A window that keeps being covered is raised again at most this often per tick, so two
// programs that both want to be on top do not spin.
constexpr int kRaisesPerTick = 2;

// xcb hands out replies as memory from malloc, so they are released with std::free and not with
// delete.
template <typename Reply>
struct FreeReply {
  void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply<Reply>>;

}  // namespace

std::unique_ptr<X11Presentation> X11FullScreen::Create(std::unique_ptr<X11Connection> connection,
                                                       std::string* error) {
  // Pixels are prepared before anything is created on the server. On failure PreparePixels has
  // filled error, and the object is destroyed with no windows made.
  std::unique_ptr<X11FullScreen> p(new X11FullScreen(std::move(connection)));
  if (!p->surface_.PreparePixels(p->screen(), p->screen()->root_visual, p->screen()->root_depth,
                                 error)) {
    return nullptr;
  }
  p->InternAtoms();
  return p;
}

// Close runs first, so the windows go before the cursor. No request is sent to a server that has
// gone.
X11FullScreen::~X11FullScreen() {
  Close();
  if (blankCursor_ != 0 && !connection_->serverGone()) xcb_free_cursor(c(), blankCursor_);
}

// All three requests are sent before any reply is awaited, so their round trips overlap. An atom
// whose reply fails stays 0, and Identify then skips the property that needs it.
void X11FullScreen::InternAtoms() {
  const char* names[] = {"_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING"};
  xcb_intern_atom_cookie_t cookies[3];
  for (int i = 0; i < 3; ++i) {
    cookies[i] =
        xcb_intern_atom(c(), 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
  }
  xcb_atom_t* atoms[] = {&netWmPid_, &netWmName_, &utf8String_};
  for (int i = 0; i < 3; ++i) {
    ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c(), cookies[i], nullptr));
    if (reply) *atoms[i] = reply->atom;
  }
}

void X11FullScreen::PlaceImage(const ImageRect& place) {
  // bild has no background and forgets its contents when resized: the server exposes it
  // whole, and it is repainted then.
  const std::uint32_t values[] = {static_cast<std::uint32_t>(place.left),
                                  static_cast<std::uint32_t>(place.top),
                                  static_cast<std::uint32_t>(std::max(place.width, 1)),
                                  static_cast<std::uint32_t>(std::max(place.height, 1))};
  // A width or height below 1 becomes 1 because X windows cannot be 0 pixels wide. The surface
  // still gets the true size, at origin 0,0, because bild's own coordinates start at its corner.
  xcb_configure_window(c(), bild_,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  surface_.PlaceImage({0, 0, place.width, place.height});  // bild's own pixels
}

// Asked on ticks: the answer to the previous request is read without waiting for it.
Presentation::Grab X11FullScreen::GrabKeyboard() {
  // Once a grab has succeeded, no further request is sent.
  if (grabbed_) return Grab::Grabbed;
  // There is nothing to grab onto before Show has made the clock window, or after Close.
  if (connection_->closed() || clockWindow_ == 0) return Grab::NotYet;
  if (pendingGrab_) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // Zero means the reply has not arrived; the request stays pending and the next tick polls
    // again.
    if (xcb_poll_for_reply(c(), *pendingGrab_, &reply, &error) == 0) return Grab::NotYet;
    pendingGrab_.reset();
    const auto* grab = static_cast<xcb_grab_keyboard_reply_t*>(reply);
    // A status other than success, or an error reply, leaves grabbed_ false and falls through to
    // send a new request in the same call.
    grabbed_ = grab != nullptr && grab->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    std::free(error);
    if (grabbed_) return Grab::Grabbed;
  }
  // Only the sequence number is kept, and xcb_poll_for_reply checks it on the next call.
  // owner_events 0 reports every key to the clock window.
  pendingGrab_ = xcb_grab_keyboard(c(), 0, clockWindow_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                   XCB_GRAB_MODE_ASYNC)
                     .sequence;
  return Grab::NotYet;
}

std::vector<MonitorInfo> X11FullScreen::QueryMonitors() {
  std::vector<MonitorInfo> monitors;
  // Without RandR 1.5 (randrEvent_ 0) the list is empty, and ChooseMonitors then has only the
  // screen size to go by.
  if (randrEvent_ == 0) return monitors;
  // The third argument 1 asks for active monitors only. This call waits for the server's reply.
  const auto cookie = xcb_randr_get_monitors(c(), screen()->root, 1);
  ReplyPtr<xcb_randr_get_monitors_reply_t> reply(
      xcb_randr_get_monitors_reply(c(), cookie, nullptr));
  if (!reply) return monitors;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
       xcb_randr_monitor_info_next(&it)) {
    monitors.push_back(
        {{it.data->x, it.data->y, it.data->width, it.data->height}, it.data->primary != 0});
  }
  return monitors;
}

void X11FullScreen::Identify(xcb_window_t window, bool named) {
  // Only the clock window is named. The same bytes go as a STRING WM_NAME and, when both atoms
  // exist, as UTF-8 _NET_WM_NAME.
  if (named) {
    const std::string name = hauptwin_form::Caption;
    xcb_change_property(c(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(name.size()), name.data());
    if (netWmName_ != 0 && utf8String_ != 0) {
      xcb_change_property(c(), XCB_PROP_MODE_REPLACE, window, netWmName_, utf8String_, 8,
                          static_cast<std::uint32_t>(name.size()), name.data());
    }
  }
  // WM_CLASS holds two NUL-terminated strings, instance then class. sizeof also counts the
  // literal's final NUL, so both strings are terminated.
  static constexpr char wmClass[] = "dualclock\0Dualclock";
  xcb_change_property(c(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      sizeof wmClass, wmClass);
  const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
  if (netWmPid_ != 0) {
    xcb_change_property(c(), XCB_PROP_MODE_REPLACE, window, netWmPid_, XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
  }
  // The buffer is zeroed and gethostname may fill only 255 bytes, so host ends in a NUL even when
  // the name is cut.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) {
    xcb_change_property(c(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLIENT_MACHINE,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(std::strlen(host)), host);
  }
}

xcb_window_t X11FullScreen::CreateTopWindow(const Rect& rect, bool named) {
  const xcb_window_t window = xcb_generate_id(c());
  // The values follow the mask bits in ascending order: background pixel, override-redirect 1 so
  // that no window manager moves or decorates the window, and the events it reports.
  const std::uint32_t values[] = {
      screen()->black_pixel, 1,
      XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_VISIBILITY_CHANGE};
  // Coordinates and sizes are narrowed to X's 16-bit fields.
  xcb_create_window(c(), XCB_COPY_FROM_PARENT, window, screen()->root,
                    static_cast<std::int16_t>(rect.left), static_cast<std::int16_t>(rect.top),
                    static_cast<std::uint16_t>(rect.width), static_cast<std::uint16_t>(rect.height),
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen()->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  Identify(window, named);
  return window;
}

// Black windows on the other monitors are made afresh; the clock window moves along.
void X11FullScreen::FollowMonitors() {
  // A smaller screen takes the pointer along; the motion that reports it is nobody's.
  ReplyPtr<xcb_query_pointer_reply_t> pointer(
      xcb_query_pointer_reply(c(), xcb_query_pointer(c(), screen()->root), nullptr));
  if (pointer) pointer_ = Point{pointer->root_x, pointer->root_y};
  const MonitorChoice choice =
      ChooseMonitors(QueryMonitors(), Size{screen()->width_in_pixels, screen()->height_in_pixels});
  // Black windows are not resized. All of them are destroyed and made again from the new choice,
  // because the number of other monitors can change.
  for (const xcb_window_t w : others_) xcb_destroy_window(c(), w);
  others_.clear();
  for (const Rect& r : choice.others) {
    const xcb_window_t w = CreateTopWindow(r, false);
    xcb_map_window(c(), w);
    others_.push_back(w);
  }
  // When the clock's monitor is unchanged, the clock window stays where it is. It is only raised
  // above the newly mapped black windows.
  if (choice.clock == clockMonitor_) {
    Raise(clockWindow_);
    return;
  }
  // Otherwise the clock window is moved, resized and raised in one request. FormResize then lets
  // the saver lay out for the new ScreenSize.
  clockMonitor_ = choice.clock;
  const std::uint32_t values[] = {
      static_cast<std::uint32_t>(clockMonitor_.left), static_cast<std::uint32_t>(clockMonitor_.top),
      static_cast<std::uint32_t>(clockMonitor_.width),
      static_cast<std::uint32_t>(clockMonitor_.height), XCB_STACK_MODE_ABOVE};
  xcb_configure_window(c(), clockWindow_,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                       values);
  if (events_ != nullptr) events_->FormResize();
}

// A 1 x 1 cursor whose mask is empty: nothing shows over the picture.
void X11FullScreen::CreateBlankCursor() {
  const xcb_pixmap_t empty = xcb_generate_id(c());
  // A new pixmap's contents are undefined, so it is filled with 0 through a GC. The same pixmap
  // serves as source and mask, so every pixel of the cursor is transparent.
  xcb_create_pixmap(c(), 1, empty, screen()->root, 1, 1);
  const xcb_gcontext_t clear = xcb_generate_id(c());
  const std::uint32_t zero[] = {0};
  xcb_create_gc(c(), clear, empty, XCB_GC_FOREGROUND, zero);
  const xcb_rectangle_t pixel{0, 0, 1, 1};
  xcb_poly_fill_rectangle(c(), empty, clear, 1, &pixel);
  xcb_free_gc(c(), clear);
  blankCursor_ = xcb_generate_id(c());
  xcb_create_cursor(c(), blankCursor_, empty, empty, 0, 0, 0, 0, 0, 0, 0, 0);
  // The cursor keeps what it needs, so the pixmap can be freed right after the cursor is created.
  xcb_free_pixmap(c(), empty);
}

void X11FullScreen::Show() {
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c(), &xcb_randr_id);
  if (randr != nullptr && randr->present) {
    // RandR events are selected only with version 1.5 or later, which has GetMonitors. randrEvent_
    // is the base that Handle matches RandR events against.
    const auto cookie = xcb_randr_query_version(c(), 1, 5);
    ReplyPtr<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c(), cookie, nullptr));
    if (version && (version->major_version > 1 || version->minor_version >= 5)) {
      randrEvent_ = randr->first_event;
      xcb_randr_select_input(c(), screen()->root,
                             XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                 XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                 XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
  }
  // Monitors set up by hand come with a ConfigureNotify on the root, not a RandR event.
  const std::uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(c(), screen()->root, XCB_CW_EVENT_MASK, &rootMask);
  const MonitorChoice choice =
      ChooseMonitors(QueryMonitors(), Size{screen()->width_in_pixels, screen()->height_in_pixels});
  clockMonitor_ = choice.clock;

  // Created before the clock window, the black windows lie below it in the stacking order; others_
  // is still empty here.
  for (const Rect& r : choice.others) others_.push_back(CreateTopWindow(r, false));
  clockWindow_ = CreateTopWindow(clockMonitor_, true);
  CreateBlankCursor();

  const ImageRect initial{hauptwin_form::ImageGeometry.left, hauptwin_form::ImageGeometry.top,
                          hauptwin_form::ImageGeometry.width, hauptwin_form::ImageGeometry.height};
  bild_ = xcb_generate_id(c());
  // No background: the picture covers bild whole, and the server painting it black first
  // would flash.
  const std::uint32_t values[] = {
      XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_POINTER_MOTION, blankCursor_};
  // bild is a child of the clock window at the form's image geometry. Its values follow the mask
  // bits: no background, exposure and motion events, and the blank cursor.
  xcb_create_window(
      c(), XCB_COPY_FROM_PARENT, bild_, clockWindow_, static_cast<std::int16_t>(initial.left),
      static_cast<std::int16_t>(initial.top), static_cast<std::uint16_t>(initial.width),
      static_cast<std::uint16_t>(initial.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
      screen()->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
  surface_.Attach(bild_, clockWindow_);
  // The pointer query is only sent here; its reply is collected after the windows are mapped.
  const auto pointerCookie = xcb_query_pointer(c(), screen()->root);

  if (events_ != nullptr) events_->FormResize();
  // The first picture goes whole once bild is exposed; the hands drawn before would only be
  // sent twice.
  surface_.AwaitExposure();
  // bild is mapped before its parent, so it becomes visible together with the clock window.
  xcb_map_window(c(), bild_);
  for (const xcb_window_t w : others_) xcb_map_window(c(), w);
  xcb_map_window(c(), clockWindow_);
  if (events_ != nullptr) events_->FormShow();
  // Where the pointer starts: motion reported there is none. Read after the picture is on
  // its way, not waited for while the server maps the windows; no event is handled before.
  ReplyPtr<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c(), pointerCookie, nullptr));
  if (pointer) pointer_ = Point{pointer->root_x, pointer->root_y};
  xcb_flush(c());
}

void X11FullScreen::Close() {
  // After Close, or when the connection is closed before Show, there is nothing left to undo.
  if (connection_->closed() && clockWindow_ == 0) return;
  connection_->MarkClosed();
  // With the server gone, only the mark is set and no request is sent.
  if (connection_->serverGone()) return;
  // A grab that is still pending is released too, because its reply may yet report success.
  if (grabbed_ || pendingGrab_) xcb_ungrab_keyboard(c(), XCB_CURRENT_TIME);
  for (const xcb_window_t w : others_) xcb_destroy_window(c(), w);
  others_.clear();
  // Destroying the clock window also destroys its child bild, so bild_ is only zeroed.
  if (clockWindow_ != 0) xcb_destroy_window(c(), clockWindow_);
  clockWindow_ = bild_ = 0;
  surface_.Detach();
  xcb_flush(c());
}

void X11FullScreen::Raise(xcb_window_t window) {
  if (window == 0) return;
  const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
  xcb_configure_window(c(), window, XCB_CONFIG_WINDOW_STACK_MODE, above);
}

void X11FullScreen::Tick() {
  // The raise budget renews each tick. Windows that were refused a raise during the last tick are
  // all raised now, black ones first so that the clock window ends on top.
  raisesThisTick_ = 0;
  if (raisePending_) {
    raisePending_ = false;
    for (const xcb_window_t w : others_) Raise(w);
    Raise(clockWindow_);
  }
  if (events_ != nullptr) events_->TimerUhrTimer();
}

void X11FullScreen::Handle(const xcb_generic_event_t* event) {
  // The top bit of response_type marks events sent by another client. Masking it off lets those be
  // handled the same way.
  const std::uint8_t type = event->response_type & 0x7F;
  if (randrEvent_ != 0 && (type == randrEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                           type == randrEvent_ + XCB_RANDR_NOTIFY)) {
    // Any screen-change or RandR notify rebuilds the windows, unless Close has run.
    if (!connection_->closed()) FollowMonitors();
    return;
  }
  switch (type) {
    case XCB_KEY_PRESS: {
      const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
      if (events_ != nullptr) events_->FormKeyDown(key->detail, ShiftFromState(key->state));
      return;
    }
    case XCB_MOTION_NOTIFY: {
      const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
      // pointer_ holds the last root position seen, taken at Show and in each FollowMonitors.
      // PointerMoved decides from it whether this event is a real move.
      if (!PointerMoved(&pointer_, {motion->root_x, motion->root_y})) return;
      if (motion->event != bild_ || bild_ == 0) return;
      if (events_ != nullptr) {
        events_->bildMouseMove(ShiftFromState(motion->state), motion->event_x, motion->event_y);
      }
      return;
    }
    case XCB_EXPOSE: {
      const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
      // bild repaints only the exposed rectangle from the picture. The clock window paints once,
      // on the last exposure of a series (count 0).
      if (expose->window == bild_ && bild_ != 0) {
        surface_.Repaint({expose->x, expose->y, expose->width, expose->height}, false);
      } else if (expose->window == clockWindow_ && clockWindow_ != 0 && expose->count == 0) {
        if (events_ != nullptr) events_->FormPaint();
      }
      return;
    }
    case XCB_VISIBILITY_NOTIFY: {
      const auto* visibility = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
      // Only windows that became partly or fully covered are raised, and none after Close.
      if (visibility->state == XCB_VISIBILITY_UNOBSCURED || connection_->closed()) return;
      // For example, a third covered event within one tick raises nothing now; it sets
      // raisePending_, and the next Tick raises every window.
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
      // A root ConfigureNotify carries the new screen size. It is written into the shared screen
      // struct so that FollowMonitors passes it to ChooseMonitors.
      if (configure->window == screen()->root && !connection_->closed()) {
        screen()->width_in_pixels = configure->width;
        screen()->height_in_pixels = configure->height;
        FollowMonitors();
      }
      return;
    }
    default:
      return;
  }
}
