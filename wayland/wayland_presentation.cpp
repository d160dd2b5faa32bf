#include "wayland/wayland_presentation.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland/xdg-shell-client-protocol.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "core/hauptwin_form.h"
#include "core/memory.h"
#include "core/picture_scaler.h"
#include "core/screen_rules.h"
#include "core/second_schedule.h"
#include "freetype/ft_canvas.h"
#include "posix/termination.h"
#include "wayland/wayland_damage.h"
#include "wayland/wayland_shm.h"
#include "wayland/wayland_timer.h"
#include "x11/x11_loop.h"
#include "x11/x11_requests.h"

namespace {

constexpr char kName[] = "dualclock";

// Fewer, larger rectangles where the pixels that adds cost less than the requests saved, as
// the X11 saver sends them.
std::vector<Rect> Coalesced(const Region& region) {
  return CoalesceRects(std::vector<Rect>(region.begin(), region.end()), kRequestCostPixels);
}

class WaylandWindow final : public WaylandPresentation, private LoopSteps {
 public:
  explicit WaylandWindow(wl_display* display) : display_(display) {}
  ~WaylandWindow() override;

  bool Bind(std::string* error);

  void SetEvents(PresentationEvents* events) override { events_ = events; }
  Size ScreenSize() const override { return size_; }
  void PlaceImage(const ImageRect& place) override;
  // Qt draws, offscreen, until the saver has a rasteriser of its own.
  std::unique_ptr<Canvas> MakeCanvas(PixelBuffer& pixels) const override {
    return MakeFreeTypeCanvas(pixels);
  }
  void SetPicture(const PixelBuffer* picture) override { scaler_.SetPicture(picture); }
  void ShowChanged(const Region& pictureRegion) override;
  void SetTimer(int intervalMs, bool enabled) override { timer_.Set(intervalMs, enabled); }
  void SetTimerOnSecond() override { timer_.SetOnSecond(); }
  // The compositor gives keys to the focused full-screen window.
  Grab GrabKeyboard() override { return Grab::NotNeeded; }
  void Show() override;
  void ReleaseStartupMemory() override { ::ReleaseStartupMemory(); }
  void Close() override;
  int Run(int terminationFd) override;

 private:
  // The loop's steps.
  bool Closed() const override { return closed_; }
  bool Broken() override;
  void DispatchIncoming() override { wl_display_dispatch_pending(display_); }
  bool DispatchQueued() override { return wl_display_dispatch_pending(display_) > 0; }
  void Flush() override;
  int TimeoutMs() override { return timer_.TimeoutMs(); }
  Wake Wait(int timeoutMs) override;
  void Terminate() override { Close(); }
  void TickIfDue() override;

  void Global(wl_registry* registry, std::uint32_t name, std::string_view interface,
              std::uint32_t version);
  void SeatCapabilities(std::uint32_t capabilities);
  void Keymap(std::uint32_t format, int fd, std::uint32_t size);
  void Key(std::uint32_t key, std::uint32_t state);
  void PointerAt(wl_fixed_t x, wl_fixed_t y, bool motion);
  ShiftState Shift() const;
  void Configured(std::uint32_t serial);
  bool Present();
  void Draw(ShmBuffer& buffer, const Rect& surfaceRect);

  static const wl_registry_listener kRegistry;
  static const xdg_wm_base_listener kWmBase;
  static const wl_seat_listener kSeat;
  static const wl_keyboard_listener kKeyboard;
  static const wl_pointer_listener kPointer;
  static const wl_output_listener kOutput;
  static const xdg_surface_listener kXdgSurface;
  static const xdg_toplevel_listener kToplevel;

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  std::uint32_t compositorVersion_ = 0;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_output* output_ = nullptr;
  Size outputSize_;  // the output's mode, for a compositor that leaves the size to us
  int outputScale_ = 1;

  wl_surface* surface_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;

  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* keyState_ = nullptr;

  PresentationEvents* events_ = nullptr;
  WaylandTimer timer_;
  int terminationFd_ = -1;
  bool closed_ = false;
  bool broken_ = false;
  bool flushPending_ = false;  // the socket was full: wait until it takes more

  Size configuredSize_;  // as the last toplevel configure said; 0: ours to choose
  bool configured_ = false;
  Size size_;      // in device pixels, the buffers' size
  int scale_ = 1;  // device pixels per surface pixel
  Rect image_;
  PictureScaler scaler_;
  std::array<ShmBuffer, BufferDamage::kBuffers> buffers_;
  BufferDamage damage_;
  std::optional<Point> pointerAt_;  // in surface pixels
};

const wl_registry_listener WaylandWindow::kRegistry = {
    .global =
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
           std::uint32_t version) {
          static_cast<WaylandWindow*>(data)->Global(registry, name, interface, version);
        },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

const xdg_wm_base_listener WaylandWindow::kWmBase = {
    .ping = [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_seat_listener WaylandWindow::kSeat = {
    .capabilities =
        [](void* data, wl_seat*, std::uint32_t capabilities) {
          static_cast<WaylandWindow*>(data)->SeatCapabilities(capabilities);
        },
    .name = [](void*, wl_seat*, const char*) {},
};

const wl_keyboard_listener WaylandWindow::kKeyboard = {
    .keymap =
        [](void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
          static_cast<WaylandWindow*>(data)->Keymap(format, fd, size);
        },
    .enter = [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
    .key = [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
              std::uint32_t state) { static_cast<WaylandWindow*>(data)->Key(key, state); },
    .modifiers =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
           std::uint32_t locked, std::uint32_t group) {
          auto* self = static_cast<WaylandWindow*>(data);
          if (self->keyState_ != nullptr)
            xkb_state_update_mask(self->keyState_, depressed, latched, locked, 0, 0, group);
        },
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

// Built member by member: newer headers add events for versions this never binds, which
// stay null.
const wl_pointer_listener WaylandWindow::kPointer = [] {
  wl_pointer_listener l{};
  l.enter = [](void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface*, wl_fixed_t x,
               wl_fixed_t y) {
    // No pointer over the picture, as on X11.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    static_cast<WaylandWindow*>(data)->PointerAt(x, y, false);
  };
  l.leave = [](void*, wl_pointer*, std::uint32_t, wl_surface*) {};
  l.motion = [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    static_cast<WaylandWindow*>(data)->PointerAt(x, y, true);
  };
  l.button = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {};
  l.axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {};
  l.frame = [](void*, wl_pointer*) {};
  l.axis_source = [](void*, wl_pointer*, std::uint32_t) {};
  l.axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {};
  l.axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {};
  return l;
}();

const wl_output_listener WaylandWindow::kOutput = [] {
  wl_output_listener l{};
  l.geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                  std::int32_t, const char*, const char*, std::int32_t) {};
  l.mode = [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
              std::int32_t) {
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0)
      static_cast<WaylandWindow*>(data)->outputSize_ = {width, height};
  };
  l.done = [](void*, wl_output*) {};
  l.scale = [](void* data, wl_output*, std::int32_t factor) {
    static_cast<WaylandWindow*>(data)->outputScale_ = std::max(factor, 1);
  };
  return l;
}();

const xdg_surface_listener WaylandWindow::kXdgSurface = {
    .configure =
        [](void* data, xdg_surface*, std::uint32_t serial) {
          static_cast<WaylandWindow*>(data)->Configured(serial);
        },
};

const xdg_toplevel_listener WaylandWindow::kToplevel = [] {
  xdg_toplevel_listener l{};
  l.configure = [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
    static_cast<WaylandWindow*>(data)->configuredSize_ = {width, height};
  };
  // The compositor asks the window to go: the saver ends as by a key.
  l.close = [](void* data, xdg_toplevel*) { static_cast<WaylandWindow*>(data)->Close(); };
  return l;
}();

WaylandWindow::~WaylandWindow() {
  Close();
  for (ShmBuffer& buffer : buffers_) buffer.Destroy();
  if (keyState_ != nullptr) xkb_state_unref(keyState_);
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  if (xkb_ != nullptr) xkb_context_unref(xkb_);
  if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
  if (pointer_ != nullptr) wl_pointer_destroy(pointer_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (output_ != nullptr) wl_output_destroy(output_);
  if (wmBase_ != nullptr) xdg_wm_base_destroy(wmBase_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (!broken_) wl_display_flush(display_);
  wl_display_disconnect(display_);
}

bool WaylandWindow::Bind(std::string* error) {
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistry, this);
  // The globals, then the first answers of those bound (the seat's, the output's mode).
  if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
    *error = "the Wayland compositor did not answer";
    return false;
  }
  if (compositor_ == nullptr || shm_ == nullptr || wmBase_ == nullptr) {
    *error =
        "the Wayland compositor offers no full-screen windows in shared memory "
        "(wl_compositor, wl_shm, xdg_wm_base)";
    return false;
  }
  return true;
}

void WaylandWindow::Global(wl_registry* registry, std::uint32_t name, std::string_view interface,
                           std::uint32_t version) {
  const auto bind = [&](const wl_interface* type, std::uint32_t highest) {
    return wl_registry_bind(registry, name, type, std::min(version, highest));
  };
  if (interface == wl_compositor_interface.name && compositor_ == nullptr) {
    compositorVersion_ = std::min(version, 4u);
    compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (interface == wl_shm_interface.name && shm_ == nullptr) {
    shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (interface == xdg_wm_base_interface.name && wmBase_ == nullptr) {
    wmBase_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(wmBase_, &kWmBase, this);
  } else if (interface == wl_seat_interface.name && seat_ == nullptr) {
    seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    wl_seat_add_listener(seat_, &kSeat, this);
  } else if (interface == wl_output_interface.name && output_ == nullptr) {
    output_ = static_cast<wl_output*>(bind(&wl_output_interface, 2));
    wl_output_add_listener(output_, &kOutput, this);
  }
}

// A device of the seat taken when the seat gains it, dropped when it loses it.
template <typename Device, typename Listener>
void FollowDevice(bool present, Device** device, wl_seat* seat, Device* (*get)(wl_seat*),
                  int (*listen)(Device*, const Listener*, void*), const Listener* listener,
                  void* data, void (*destroy)(Device*)) {
  if (present && *device == nullptr) {
    *device = get(seat);
    listen(*device, listener, data);
  } else if (!present && *device != nullptr) {
    destroy(*device);
    *device = nullptr;
  }
}

void WaylandWindow::SeatCapabilities(std::uint32_t capabilities) {
  FollowDevice((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0, &keyboard_, seat_,
               &wl_seat_get_keyboard, &wl_keyboard_add_listener, &kKeyboard, this,
               &wl_keyboard_destroy);
  FollowDevice((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0, &pointer_, seat_,
               &wl_seat_get_pointer, &wl_pointer_add_listener, &kPointer, this,
               &wl_pointer_destroy);
}

// The keymap only tells which modifiers are held; any key ends the saver all the same.
void WaylandWindow::Keymap(std::uint32_t format, int fd, std::uint32_t size) {
  void* text = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0
                   ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                   : MAP_FAILED;
  ::close(fd);
  if (text == MAP_FAILED) return;
  if (xkb_ == nullptr) xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_keymap* keymap =
      xkb_ == nullptr
          ? nullptr
          : xkb_keymap_new_from_buffer(xkb_, static_cast<const char*>(text), size - 1,
                                       XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  ::munmap(text, size);
  if (keymap == nullptr) return;
  if (keyState_ != nullptr) xkb_state_unref(keyState_);
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  keyState_ = xkb_state_new(keymap_);
}

ShiftState WaylandWindow::Shift() const {
  if (keyState_ == nullptr) return {};
  const auto held = [this](const char* name) {
    return xkb_state_mod_name_is_active(keyState_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  return {held(XKB_MOD_NAME_SHIFT), held(XKB_MOD_NAME_CTRL), held(XKB_MOD_NAME_ALT),
          held(XKB_MOD_NAME_LOGO)};
}

void WaylandWindow::Key(std::uint32_t key, std::uint32_t state) {
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED || events_ == nullptr || closed_) return;
  // The key code as X11 numbers it, the same key as the X11 saver reports.
  events_->FormKeyDown(static_cast<int>(key + 8), Shift());
}

void WaylandWindow::PointerAt(wl_fixed_t x, wl_fixed_t y, bool motion) {
  const Point at{wl_fixed_to_int(x * scale_), wl_fixed_to_int(y * scale_)};
  // Entering tells where the pointer is, not that it moved.
  if (!motion) {
    pointerAt_ = at;
    return;
  }
  if (!PointerMoved(&pointerAt_, at) || events_ == nullptr || closed_) return;
  if (image_.Contains(at)) events_->bildMouseMove(Shift(), at.x - image_.left, at.y - image_.top);
}

void WaylandWindow::Show() {
  surface_ = wl_compositor_create_surface(compositor_);
  xdgSurface_ = xdg_wm_base_get_xdg_surface(wmBase_, surface_);
  xdg_surface_add_listener(xdgSurface_, &kXdgSurface, this);
  toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
  xdg_toplevel_add_listener(toplevel_, &kToplevel, this);
  xdg_toplevel_set_title(toplevel_, kName);
  xdg_toplevel_set_app_id(toplevel_, kName);
  xdg_toplevel_set_fullscreen(toplevel_, nullptr);
  // Without a buffer: the compositor answers with the size, and the picture follows.
  wl_surface_commit(surface_);
  wl_display_flush(display_);
}

void WaylandWindow::Configured(std::uint32_t serial) {
  if (closed_) return;
  xdg_surface_ack_configure(xdgSurface_, serial);
  // The picture in the output's own pixels on a dense screen; damage in buffer pixels
  // (version 4) keeps that simple.
  int scale = compositorVersion_ >= 4 ? outputScale_ : 1;
  // A buffer is a whole number of surface pixels.
  if (configuredSize_.IsEmpty() &&
      (outputSize_.width % scale != 0 || outputSize_.height % scale != 0))
    scale = 1;
  const Size size = configuredSize_.IsEmpty()
                        ? outputSize_
                        : Size{configuredSize_.width * scale, configuredSize_.height * scale};
  const bool first = !configured_;
  configured_ = true;
  if (first || size != size_ || scale != scale_) {
    size_ = size;
    scale_ = scale;
    if (compositorVersion_ >= 3) wl_surface_set_buffer_scale(surface_, scale_);
    for (ShmBuffer& buffer : buffers_) buffer.Destroy();
    damage_.Reset(size_);
    if (events_ != nullptr) events_->FormResize();
  }
  if (first && events_ != nullptr) events_->FormShow();
  // The acknowledgement takes effect with the next commit, with a picture or without.
  if (!Present() && !closed_) wl_surface_commit(surface_);
}

void WaylandWindow::PlaceImage(const ImageRect& place) {
  image_ = {place.left, place.top, place.width, place.height};
  scaler_.SetTargetSize({place.width, place.height});
  damage_.Changed(Region(Rect{0, 0, size_.width, size_.height}));
}

void WaylandWindow::ShowChanged(const Region& pictureRegion) {
  if (closed_ || !configured_) return;
  damage_.Changed(scaler_.ChangedTargetRegion(pictureRegion).Translated(image_.left, image_.top));
  Present();
}

// Draws what waits to be shown into a buffer the compositor does not hold; when it holds
// both, the next buffer it gives back comes here again. Never waits. Whether it committed.
//
// No frame callbacks: the saver shows at most a picture a second, slower than any
// compositor's frames, and each callback's answer would wake it once more. A compositor
// that stops showing the window (hidden, output off) stops giving buffers back when it
// copies them on showing, and the saver stops drawing with it; one that reads them in
// place gives each back when the next comes.
bool WaylandWindow::Present() {
  if (closed_ || !configured_ || !damage_.Pending()) return false;
  std::array<bool, BufferDamage::kBuffers> busy{};
  for (std::size_t i = 0; i < buffers_.size(); ++i) busy[i] = buffers_[i].busy();
  const std::optional<std::size_t> index = damage_.Choose(busy);
  if (!index) return false;
  ShmBuffer& buffer = buffers_[*index];
  if (!buffer.Valid()) {
    if (!buffer.Create(shm_, size_)) return false;
    buffer.onRelease = [this] { Present(); };
  }
  Region damage;
  const Region lacking = damage_.Take(*index, &damage);
  // What the other buffer already holds (the last tick's change, shown from there) is
  // copied; only what changed since is scaled again. The compositor may read that buffer
  // meanwhile, as this does.
  static_assert(BufferDamage::kBuffers == 2);
  const std::size_t other = 1 - *index;
  const Region held = buffers_[other].Valid() ? damage_.HeldBy(other, lacking) : Region();
  Region scaled = lacking;
  for (const Rect& r : held) {
    scaled -= r;
    for (int y = r.top; y < r.Bottom(); ++y)
      std::copy_n(buffers_[other].Row(y) + r.left, r.width, buffer.Row(y) + r.left);
  }
  for (const Rect& r : Coalesced(scaled)) Draw(buffer, r);
  for (const Rect& r : Coalesced(damage)) {
    if (compositorVersion_ >= 4) {
      wl_surface_damage_buffer(surface_, r.left, r.top, r.width, r.height);
    } else {
      wl_surface_damage(surface_, r.left, r.top, r.width, r.height);  // the same at scale 1
    }
  }
  wl_surface_attach(surface_, buffer.get(), 0, 0);
  wl_surface_commit(surface_);
  buffer.MarkBusy();
  return true;
}

// Surface pixels: the picture where it lies, black around it.
void WaylandWindow::Draw(ShmBuffer& buffer, const Rect& surfaceRect) {
  const Rect picture = surfaceRect & image_;
  if (!picture.IsEmpty() && scaler_.Picture() != nullptr) {
    scaler_.Scale(picture.Translated(-image_.left, -image_.top),
                  buffer.Row(picture.top) + picture.left, buffer.StrideBytes());
  }
  for (const Rect& band : Region(surfaceRect) - picture) {
    for (int y = band.top; y < band.Bottom(); ++y)
      std::fill_n(buffer.Row(y) + band.left, band.width, hauptwin_form::Colour);
  }
}

void WaylandWindow::Close() {
  if (closed_) return;
  closed_ = true;
  if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
  if (xdgSurface_ != nullptr) xdg_surface_destroy(xdgSurface_);
  if (surface_ != nullptr) wl_surface_destroy(surface_);
  toplevel_ = nullptr;
  xdgSurface_ = nullptr;
  surface_ = nullptr;
  if (!broken_) wl_display_flush(display_);
}

int WaylandWindow::Run(int terminationFd) {
  terminationFd_ = terminationFd;
  return RunLoop(*this);
}

bool WaylandWindow::Broken() {
  if (wl_display_get_error(display_) == 0) return false;
  broken_ = true;
  closed_ = true;
  return true;
}

void WaylandWindow::Flush() {
  flushPending_ = wl_display_flush(display_) < 0 && errno == EAGAIN;
}

LoopSteps::Wake WaylandWindow::Wait(int timeoutMs) {
  // Events already read must be handled before waiting for more.
  if (wl_display_prepare_read(display_) != 0) return Wake::Input;
  // poll() passes over the descriptors that are -1.
  pollfd fds[3] = {
      {wl_display_get_fd(display_), static_cast<short>(POLLIN | (flushPending_ ? POLLOUT : 0)), 0},
      {terminationFd_, POLLIN, 0},
      {timer_.Fd(), POLLIN, 0}};
  const int ready = ::poll(fds, 3, timeoutMs);
  if (ready < 0 && errno != EINTR) {
    wl_display_cancel_read(display_);
    return Wake::Failed;
  }
  const bool spoke = ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
  // A read that fails marks the display broken, which the loop sees next.
  if (spoke) {
    wl_display_read_events(display_);
  } else {
    wl_display_cancel_read(display_);
  }
  if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
    DrainTerminationFd();
    return Wake::Termination;
  }
  if (ready > 0 && fds[2].revents != 0) timer_.Drain();
  return spoke ? Wake::Input : Wake::Timeout;
}

void WaylandWindow::TickIfDue() {
  if (!timer_.Due()) return;
  // Read before the tick paints: a second that begins while it paints is still shown.
  const std::int64_t realtime = RealtimeNowNs();
  if (events_ != nullptr) events_->TimerUhrTimer();
  timer_.Ticked(realtime);
}

}  // namespace

bool WaylandPresentation::Wanted(const char* waylandDisplay, const char* qtPlatform) {
  if (waylandDisplay == nullptr || *waylandDisplay == '\0') return false;
  // Qt's list of platforms to try in turn: the first is the one meant.
  const std::string_view platforms = qtPlatform != nullptr ? qtPlatform : "";
  return platforms.empty() || platforms.substr(0, platforms.find(';')).starts_with("wayland");
}

std::unique_ptr<WaylandPresentation> WaylandPresentation::Connect(std::string* error) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    *error = "cannot connect to the Wayland compositor";
    return nullptr;
  }
  auto window = std::make_unique<WaylandWindow>(display);
  if (!window->Bind(error)) return nullptr;
  return window;
}
