/*
 * Draws the picture into a window another client owns, or into the root window when the window
 * given is 0. Create runs Prepare, which checks that the window exists, is not input-only and lies
 * on one of the server's screens. Prepare then prepares pixels for the window's visual and depth
 * and selects its exposure and structure events. Show attaches the surface to that window. Handle
 * then repaints exposed parts, follows the window's size and closes when the window is destroyed.
 */
#include "x11/x11_hosted.h"

#include <cstdlib>

std::unique_ptr<X11Presentation> X11Hosted::Create(std::unique_ptr<X11Connection> connection,
                                                   xcb_window_t window, std::string* error,
                                                   const std::function<void()>& beforeSelect) {
  std::unique_ptr<X11Hosted> p(new X11Hosted(std::move(connection)));
  if (!p->Prepare(window != 0 ? window : p->screen()->root, error, beforeSelect)) return nullptr;
  return p;
}

X11Hosted::~X11Hosted() {
  Close();
}

bool X11Hosted::Prepare(xcb_window_t window, std::string* error,
                        const std::function<void()>& beforeSelect) {
  // Both requests go out before either reply is read, so the two round trips overlap.
  const auto attributesCookie = xcb_get_window_attributes(c(), window);
  const auto geometryCookie = xcb_get_geometry(c(), window);
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(c(), attributesCookie, nullptr);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c(), geometryCookie, nullptr);
  const std::string name = "window " + std::to_string(window);
  bool prepared = false;
  if (attributes == nullptr || geometry == nullptr) {
    *error = "no " + name + " on the X server";
  } else if (attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
    *error = name + " is an input-only window: nothing can be drawn in it";
  } else if (const xcb_screen_t* home = ScreenOf(geometry->root); home == nullptr) {
    *error = "no screen of the X server holds " + name;
  } else {
    // A window on another of the server's screens is drawn with that screen's pixels.
    prepared = surface_.PreparePixels(home, attributes->visual, geometry->depth, error);
    size_ = {geometry->width, geometry->height};
  }
  // Both replies are freed on every branch; std::free does nothing with a null reply.
  std::free(attributes);
  std::free(geometry);
  if (!prepared) return false;
  // beforeSelect runs only when the pixels were prepared.
  if (beforeSelect) beforeSelect();
  window_ = window;
  // Its size and its exposures are the host's to change; the saver follows them.
  const std::uint32_t mask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(c(), window, XCB_CW_EVENT_MASK, &mask);
  // Destroyed before the selection took, the window sends no DestroyNotify: asked again
  // once the selection is in place.
  xcb_get_window_attributes_reply_t* still =
      xcb_get_window_attributes_reply(c(), xcb_get_window_attributes(c(), window), nullptr);
  const bool there = still != nullptr;
  std::free(still);
  if (!there) *error = "no window " + std::to_string(window) + " on the X server";
  return there;
}

// Walks the screens listed in the connection setup. Returns null when no screen has this root.
const xcb_screen_t* X11Hosted::ScreenOf(xcb_window_t root) const {
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c())); it.rem > 0; xcb_screen_next(&it)) {
    if (it.data->root == root) return it.data;
  }
  return nullptr;
}

void X11Hosted::PlaceImage(const ImageRect& place) {
  surface_.PlaceImage({place.left, place.top, place.width, place.height});
  // Nobody clears a foreign window for the saver; a new size is drawn whole.
  surface_.Repaint({0, 0, size_.width, size_.height}, true);
}

void X11Hosted::Show() {
  surface_.Attach(window_, window_);
  if (events_ != nullptr) events_->FormResize();
  if (events_ != nullptr) events_->FormShow();
  xcb_flush(c());
}

void X11Hosted::Close() {
  connection_->MarkClosed();
}

void X11Hosted::Tick() {
  if (events_ != nullptr) events_->TimerUhrTimer();
}

void X11Hosted::Handle(const xcb_generic_event_t* event) {
  switch (event->response_type & 0x7F) {
    case XCB_EXPOSE: {
      const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
      // Exposures of other windows are ignored, and so are all exposures while no drawable is
      // attached.
      if (expose->window != surface_.drawable() || surface_.drawable() == 0) return;
      surface_.Repaint({expose->x, expose->y, expose->width, expose->height}, true);
      // FormPaint runs once per series of exposures, on the last one (count 0).
      if (expose->count == 0 && events_ != nullptr) events_->FormPaint();
      return;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      if (configure->window != window_) return;
      const Size size{configure->width, configure->height};
      // A ConfigureNotify that only moves or restacks the window keeps the size, so it causes no
      // FormResize.
      if (size == size_) return;
      size_ = size;
      if (events_ != nullptr) events_->FormResize();
      return;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
      // The host took its window away: nothing left to draw on.
      if (destroy->window == window_) {
        // Detach comes first, so no later drawing targets the window that is gone; Close then ends
        // Run.
        surface_.Detach();
        Close();
      }
      return;
    }
    default:
      return;
  }
}
