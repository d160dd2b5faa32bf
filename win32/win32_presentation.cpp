/*
 * Makes and runs the saver's windows on Windows and serves the core through the Presentation
 * methods. Create builds either a child of the preview's host or, through LayOutMonitors, a
 * topmost popup per monitor, each window then pointed at TopProc or ImageProc, which find this
 * object in GWLP_USERDATA and hand the message to Top or Image. Pictures reach the screen through
 * scaler_: SetPicture and WM_PAINT redraw the whole control, ShowChanged only the changed parts,
 * both via PutScaled in strips. Timer ticks, keys and pointer moves go to events_ until Close sets
 * closed_ and posts the quit that ends Run.
 */
#include "win32/win32_presentation.h"

#include <algorithm>
#include <memory>

#include "core/hauptwin_form.h"
#include "core/screen_rules.h"

namespace {

// Each class is registered once per process: RegisterClasses first looks for it, so a second
// Create reuses the classes.
constexpr wchar_t TopClass[] = L"dualclock.Hauptwin";
constexpr wchar_t ImageClass[] = L"dualclock.bild";
constexpr UINT_PTR TimerId = 1;
// Posted to the clock's window when the screens changed.
constexpr UINT RelayoutMessage = WM_APP + 1;
// Scaled rows go to the screen this many at a time.
constexpr int StripRows = 16;

// Called by EnumDisplayMonitors once per monitor, with list being the vector passed as its LPARAM;
// a monitor whose details cannot be read is left out, and returning TRUE keeps the enumeration
// going.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    reinterpret_cast<std::vector<MonitorInfo>*>(list)->push_back(
        {Rect::FromEdges(r.left, r.top, r.right, r.bottom),
         (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  return TRUE;
}

// Both classes start with DefWindowProcW as their procedure; MakeWindow swaps in the real one per
// window once it knows the object.
bool RegisterClasses(HINSTANCE instance) {
  WNDCLASSEXW top{};
  top.cbSize = sizeof(top);
  top.lpfnWndProc = DefWindowProcW;
  top.hInstance = instance;
  top.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  top.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  top.lpszClassName = TopClass;
  // The image class copies the top one's fields and differs only in cursor, brush and name.
  WNDCLASSEXW image = top;
  image.hCursor = nullptr;  // hidden over the picture only
  image.hbrBackground = nullptr;
  image.lpszClassName = ImageClass;
  // A class already registered counts as success, so a repeated registration that fails for that
  // reason does not fail the whole call.
  const auto known = [instance](const wchar_t* name) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    return GetClassInfoExW(instance, name, &existing) != 0;
  };
  return (known(TopClass) || RegisterClassExW(&top) != 0) &&
         (known(ImageClass) || RegisterClassExW(&image) != 0);
}

// A negative value from GetKeyState means the key's high bit is set, that is, held down when the
// current message was made; Alt is VK_MENU, and either Windows key counts.
ShiftState HeldKeys() {
  return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0,
          GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0};
}

}  // namespace

bool CanHoldPreview(HWND window) {
  if (window == nullptr || !IsWindow(window) || window == GetDesktopWindow()) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process != GetCurrentProcessId();
}

// The constructor is private, so this is the only way in; on failure the partly built object is
// destroyed here, and its destructor removes any windows already made.
std::unique_ptr<Win32Presentation> Win32Presentation::Create(HWND preview, std::string* error) {
  std::unique_ptr<Win32Presentation> p(new Win32Presentation(preview));
  if (!p->MakeWindows(error)) return nullptr;
  return p;
}

// closed_ is set before the windows go so that the clock's WM_DESTROY does not post a quit
// message; the image control goes with the clock window, its parent.
Win32Presentation::~Win32Presentation() {
  closed_ = true;
  for (HWND w : others_) DestroyWindow(w);
  if (clock_ != nullptr) DestroyWindow(clock_);
}

bool Win32Presentation::MakeWindows(std::string* error) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterClasses(instance)) {
    *error = "the saver's window classes cannot be registered";
    return false;
  }
  const auto make = [this](DWORD exStyle, const wchar_t* cls, DWORD style, const Rect& r,
                           HWND parent) { return MakeWindow(exStyle, cls, style, r, parent); };
  // Preview: the clock's window fills the host's client area, which starts at 0,0 in the host's
  // own coordinates.
  if (previewParent_ != nullptr) {
    RECT client{};
    if (!CanHoldPreview(previewParent_) || !GetClientRect(previewParent_, &client)) {
      *error = "the preview's window cannot hold it";
      return false;
    }
    clockRect_ = Rect::FromEdges(0, 0, client.right, client.bottom);
    // Input goes to the window it is shown in, never to the saver.
    clock_ = make(0, TopClass, WS_CHILD | WS_DISABLED, clockRect_, previewParent_);
  } else {
    // Full screen: this sets clockRect_ and makes clock_ itself.
    LayOutMonitors();
  }
  if (clock_ == nullptr) {
    *error = "the saver's window cannot be made";
    return false;
  }
  // The control starts at the form's fixed geometry; PlaceImage moves it later.
  const Rect& g = hauptwin_form::ImageGeometry;
  // Visible from the start, but only appears once its parent, the clock's window, is shown.
  bild_ =
      make(0, ImageClass, WS_CHILD | WS_VISIBLE | (previewParent_ ? WS_DISABLED : 0), g, clock_);
  if (bild_ == nullptr) {
    *error = "the saver's image control cannot be made";
    return false;
  }
  return true;
}

// cls is compared by address, so callers must pass TopClass or ImageClass themselves. The object
// pointer is stored before the procedure is swapped, so the first message TopProc or ImageProc
// gets already finds it; messages sent during CreateWindowExW still go to DefWindowProcW.
HWND Win32Presentation::MakeWindow(DWORD exStyle, const wchar_t* cls, DWORD style, const Rect& r,
                                   HWND parent) {
  // Never shown, there being no title bar; the task list names the window by it.
  const std::wstring title = L"dualclock";
  HWND w =
      CreateWindowExW(exStyle, cls, cls == TopClass ? title.c_str() : L"", style, r.left, r.top,
                      r.width, r.height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (w != nullptr) {
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(w, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(cls == ImageClass ? &ImageProc : &TopProc));
  }
  return w;
}

// The black windows are destroyed and made anew each time, hidden (no WS_VISIBLE); the clock's
// window is only made once and moved afterwards, so its focus and children survive.
void Win32Presentation::LayOutMonitors() {
  const auto make = [this](DWORD exStyle, const wchar_t* cls, DWORD style, const Rect& r,
                           HWND parent) { return MakeWindow(exStyle, cls, style, r, parent); };
  for (HWND w : others_) DestroyWindow(w);
  others_.clear();
  {
    std::vector<MonitorInfo> monitors;
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    // The primary monitor's size: the screen when no monitor is listed.
    const MonitorChoice choice =
        ChooseMonitors(monitors, {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    clockRect_ = choice.clock;
    for (const Rect& r : choice.others) {
      // A tool window stays off the taskbar; a black window that cannot be made is simply left
      // out.
      HWND black = make(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TopClass, WS_POPUP, r, nullptr);
      if (black != nullptr) others_.push_back(black);
    }
    // SWP_NOACTIVATE moves the existing clock window without changing the focus.
    if (clock_ != nullptr) {
      SetWindowPos(clock_, HWND_TOPMOST, clockRect_.left, clockRect_.top, clockRect_.width,
                   clockRect_.height, SWP_NOACTIVATE);
      return;
    }
    // Not a tool window: window managers (and wine's) give the focus to a new window only
    // when it is an ordinary one, and the clock's takes the keyboard.
    clock_ = make(WS_EX_TOPMOST, TopClass, WS_POPUP, clockRect_, nullptr);
  }
}

// The clock window's size: the primary monitor's, or the preview host's client area.
Size Win32Presentation::ScreenSize() const {
  return {clockRect_.width, clockRect_.height};
}

// The scaler's target is the control's own size, so scaled pixels map one to one onto its client
// area.
void Win32Presentation::PlaceImage(const ImageRect& place) {
  scaler_.SetTargetSize({place.width, place.height});
  MoveWindow(bild_, place.left, place.top, place.width, place.height, TRUE);
}

// The whole control is invalidated without erasing; its WM_PAINT then draws everything from the
// scaler.
void Win32Presentation::SetPicture(const PixelBuffer* picture) {
  scaler_.SetPicture(picture);
  if (bild_ != nullptr) InvalidateRect(bild_, nullptr, FALSE);
}

// Draws at once through a window DC instead of invalidating, so the changed parts appear without
// waiting for WM_PAINT; the region arrives in picture pixels and is mapped to control pixels.
void Win32Presentation::ShowChanged(const Region& pictureRegion) {
  if (closed_ || bild_ == nullptr) return;
  const Region changed = scaler_.ChangedTargetRegion(pictureRegion);
  if (changed.IsEmpty()) return;
  HDC dc = GetDC(bild_);
  for (const Rect& r : changed) PutScaled(dc, r);
  ReleaseDC(bild_, dc);
}

// The rectangle is clipped to the target, then scaled and sent StripRows rows at a time through
// one reused buffer. For a rectangle 100 wide and 40 tall, strip_ holds 1600 pixels and the strips
// start at rows 0, 16 and 32, the last one 8 rows high.
void Win32Presentation::PutScaled(HDC dc, const Rect& targetRect) {
  const Size target = scaler_.TargetSize();
  const Rect r = targetRect & Rect{0, 0, target.width, target.height};
  if (r.IsEmpty() || scaler_.Picture() == nullptr) return;
  strip_.resize(static_cast<std::size_t>(r.width) * StripRows);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = r.width;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  for (int y = r.top; y < r.Bottom(); y += StripRows) {
    const int rows = std::min(StripRows, r.Bottom() - y);
    scaler_.Scale(Rect{r.left, y, r.width, rows}, strip_.data(),
                  static_cast<std::size_t>(r.width) * sizeof(std::uint32_t));
    // A negative height makes the buffer's first row the top one, matching the scaler's row order.
    info.bmiHeader.biHeight = -rows;  // top-down
    SetDIBitsToDevice(dc, r.left, y, static_cast<DWORD>(r.width), static_cast<DWORD>(rows), 0, 0, 0,
                      static_cast<UINT>(rows), strip_.data(), &info, DIB_RGB_COLORS);
  }
}

// A plain repeating timer: any on-second schedule is dropped, an interval below 1 ms becomes 1,
// and SetTimer with the same id replaces a running timer.
void Win32Presentation::SetTimer(int intervalMs, bool enabled) {
  if (clock_ == nullptr) return;
  timerOn_ = enabled;
  onSecond_.reset();
  if (enabled) {
    ::SetTimer(clock_, TimerId, static_cast<UINT>(std::max(intervalMs, 1)), nullptr);
  } else {
    KillTimer(clock_, TimerId);
  }
}

// Does nothing while the timer is off; otherwise each WM_TIMER re-aims the timer at the next
// second.
void Win32Presentation::SetTimerOnSecond() {
  if (clock_ == nullptr || !timerOn_) return;
  onSecond_.emplace();
  AimAtNextSecond();
}

// onSecond_ must hold a schedule. The wait is rounded up to whole milliseconds, at least 1:
// 250,000,001 ns gives 251 ms, and 0 or less gives 1.
void Win32Presentation::AimAtNextSecond() {
  const std::int64_t waitNs = onSecond_->NextWaitNs(RealtimeNowNs());
  const auto ms = static_cast<UINT>(std::max<std::int64_t>(1, (waitNs + 999'999) / 1'000'000));
  ::SetTimer(clock_, TimerId, ms, nullptr);
}

// The black windows appear first, and the core sizes its layout before the clock's window shows;
// the pointer's position is noted so that the first WM_MOUSEMOVE at the same spot is not taken as
// a move. UpdateWindow paints at once, before FormShow.
void Win32Presentation::Show() {
  for (HWND w : others_) ShowWindow(w, SW_SHOWNOACTIVATE);
  if (events_ != nullptr) events_->FormResize();
  ShowWindow(clock_, previewParent_ != nullptr ? SW_SHOWNA : SW_SHOW);
  if (previewParent_ == nullptr) {
    POINT at{};
    if (GetCursorPos(&at)) lastPointer_ = Point{static_cast<int>(at.x), static_cast<int>(at.y)};
    TakeKeyboard();
  }
  UpdateWindow(clock_);
  if (events_ != nullptr) events_->FormShow();
}

void Win32Presentation::TakeKeyboard() {
  // Windows lets a process take the foreground only on conditions; joined to the input of
  // the thread that holds it, this one may, as the screen saver the system started.
  const HWND front = GetForegroundWindow();
  // No foreground window gives 0, which joins no input; the saver's own thread is never joined to
  // itself.
  const DWORD frontThread = front != nullptr ? GetWindowThreadProcessId(front, nullptr) : 0;
  const DWORD self = GetCurrentThreadId();
  const bool joined =
      frontThread != 0 && frontThread != self && AttachThreadInput(self, frontThread, TRUE);
  BringWindowToTop(clock_);
  SetForegroundWindow(clock_);
  SetActiveWindow(clock_);
  SetFocus(clock_);
  if (joined) AttachThreadInput(self, frontThread, FALSE);
}

// Every key press counts as handled, also in the preview and after Close, so the default window
// procedure never sees one; only a full-screen saver still open passes it on.
bool Win32Presentation::KeyDown(UINT message, WPARAM key) {
  if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return false;
  if (previewParent_ == nullptr && events_ != nullptr && !closed_) {
    events_->FormKeyDown(static_cast<int>(key), HeldKeys());
  }
  return true;
}

// Runs once: the windows are hidden rather than destroyed (the destructor does that), and the quit
// message ends Run's loop.
void Win32Presentation::Close() {
  if (closed_) return;
  closed_ = true;
  if (clock_ != nullptr) KillTimer(clock_, TimerId);
  for (HWND w : others_) ShowWindow(w, SW_HIDE);
  if (clock_ != nullptr) ShowWindow(clock_, SW_HIDE);
  PostQuitMessage(0);
}

// GetMessageW gives 0 for the quit message and -1 on failure; either ends the loop.
int Win32Presentation::Run() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

// Without a stored object, the default procedure handles the message.
LRESULT CALLBACK Win32Presentation::TopProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* self = reinterpret_cast<Win32Presentation*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self != nullptr ? self->Top(window, message, w, l) : DefWindowProcW(window, message, w, l);
}

LRESULT CALLBACK Win32Presentation::ImageProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* self = reinterpret_cast<Win32Presentation*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self != nullptr ? self->Image(window, message, w, l)
                         : DefWindowProcW(window, message, w, l);
}

LRESULT Win32Presentation::Top(HWND window, UINT message, WPARAM w, LPARAM l) {
  // A key ends the saver whichever of its windows has the focus: a black monitor's too.
  if (KeyDown(message, w)) return 0;
  // A black window gets only the key handling above; everything else is the default.
  if (window != clock_) return DefWindowProcW(window, message, w, l);
  switch (message) {
    case WM_TIMER:
      // A timer with another id goes on to the default procedure.
      if (w != TimerId) break;
      // The preview's host window may have gone without the child being told.
      if (previewParent_ != nullptr && !IsWindow(previewParent_)) {
        Close();
        return 0;
      }
      if (events_ != nullptr && !closed_) events_->TimerUhrTimer();
      // The core's tick runs first, then the timer is aimed at the following second.
      if (onSecond_ && timerOn_ && !closed_) AimAtNextSecond();
      return 0;
    case WM_DISPLAYCHANGE:
      // Sent to every top window: laid out once, after the others have had it.
      if (previewParent_ == nullptr && !closed_) PostMessageW(clock_, RelayoutMessage, 0, 0);
      break;
    case RelayoutMessage:
      if (previewParent_ == nullptr && !closed_) {
        // A smaller screen takes the pointer along: that is nobody's move.
        if (POINT at{}; GetCursorPos(&at)) {
          lastPointer_ = Point{static_cast<int>(at.x), static_cast<int>(at.y)};
        }
        LayOutMonitors();
        // The black windows made anew start hidden and are shown without taking the focus from the
        // clock.
        for (HWND other : others_) ShowWindow(other, SW_SHOWNOACTIVATE);
        if (events_ != nullptr) events_->FormResize();
        InvalidateRect(clock_, nullptr, TRUE);
      }
      return 0;
    // Falls through to the default procedure after re-aiming.
    case WM_TIMECHANGE:
      // The clock was set: follow it now rather than after the wait aimed by the old time.
      if (onSecond_ && timerOn_ && !closed_) {
        onSecond_->ClockChanged();
        AimAtNextSecond();
      }
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint and EndPaint mark the window as painted, so WM_PAINT is not sent again; the
      // core then paints through FormPaint.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      if (events_ != nullptr && !closed_) events_->FormPaint();
      return 0;
    }
    // The default procedure sets the class cursor, the arrow.
    case WM_SETCURSOR:
      break;
    case WM_DESTROY:
      // Gone with the preview's host window: the run ends.
      if (!closed_) {
        closed_ = true;
        PostQuitMessage(0);
      }
      // Cleared so that Close, SetTimer and the destructor no longer use the destroyed window.
      clock_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}

LRESULT Win32Presentation::Image(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (KeyDown(message, w)) return 0;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      const RECT& p = paint.rcPaint;
      // With no picture the control is filled black itself, having no background brush and
      // skipping its erase.
      if (scaler_.Picture() == nullptr) {
        FillRect(dc, &p, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      } else {
        PutScaled(dc, Rect::FromEdges(p.left, p.top, p.right, p.bottom));
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // opaque: the picture covers it all
    case WM_SETCURSOR:
      // The pointer is hidden over the picture only full screen; in the preview the default
      // applies.
      if (previewParent_ == nullptr) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE: {
      // Windows also sends one when a window appears or moves under a still pointer.
      POINT at{};
      GetCursorPos(&at);
      // The move is judged in screen pixels against lastPointer_; the core gets the client
      // position from l, read as signed shorts since it may be negative.
      const bool moved =
          PointerMoved(&lastPointer_, {static_cast<int>(at.x), static_cast<int>(at.y)});
      if (moved && previewParent_ == nullptr && events_ != nullptr && !closed_) {
        events_->bildMouseMove(HeldKeys(), static_cast<short>(LOWORD(l)),
                               static_cast<short>(HIWORD(l)));
      }
      return 0;
    }
    case WM_DESTROY:
      // Cleared so that ShowChanged and SetPicture skip the destroyed control.
      bild_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}
