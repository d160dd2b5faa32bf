#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/picture_scaler.h"
#include "core/presentation.h"
#include "core/second_schedule.h"
#include "win32/win32_canvas.h"

// A window the preview may draw into: one that exists, not the desktop (the picture would
// cover the screen and take no input, with nothing to end it), and not one of this process.
bool CanHoldPreview(HWND window);

// The saver on Windows. Full screen: a topmost popup window on every monitor, the clock on
// the primary one with the image control `bild` as its child (no pointer over it), black
// on the others. Preview: the picture drawn into a child window covering the given
// window's client area, taking no input, until that window goes away.
class Win32Presentation : public Presentation {
 public:
  // Null with a reason when the windows cannot be made; `preview` 0: full screen.
  static std::unique_ptr<Win32Presentation> Create(HWND preview, std::string* error);
  ~Win32Presentation() override;
  Win32Presentation(const Win32Presentation&) = delete;
  Win32Presentation& operator=(const Win32Presentation&) = delete;

  void SetEvents(PresentationEvents* events) override { events_ = events; }
  Size ScreenSize() const override;
  void PlaceImage(const ImageRect& place) override;
  void SetPicture(const PixelBuffer* picture) override;
  void ShowChanged(const Region& pictureRegion) override;
  void SetTimer(int intervalMs, bool enabled) override;
  void SetTimerOnSecond() override;
  Grab GrabKeyboard() override { return Grab::NotNeeded; }
  void Show() override;
  std::unique_ptr<Canvas> MakeCanvas(PixelBuffer& pixels) const override {
    return ::MakeCanvas(pixels);
  }
  void ReleaseStartupMemory() override { ::ReleaseStartupMemory(); }
  void Close() override;

  // Runs the windows' messages until Close, or until the preview's window goes away.
  int Run();

 private:
  explicit Win32Presentation(HWND preview) : previewParent_(preview) {}
  bool MakeWindows(std::string* error);
  HWND MakeWindow(DWORD exStyle, const wchar_t* cls, DWORD style, const Rect& r, HWND parent);
  // Full screen: the clock's window on the primary monitor, a black one on each other; made
  // anew (the clock's moved) when the screens change.
  void LayOutMonitors();
  static LRESULT CALLBACK TopProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK ImageProc(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Top(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Image(HWND window, UINT message, WPARAM w, LPARAM l);
  // The foreground and the focus for the clock's window, so that keys come to the saver.
  void TakeKeyboard();
  // A key press (true) handed to the saver, from whichever of its windows got it.
  bool KeyDown(UINT message, WPARAM key);
  // Scaled target pixels put on the image control.
  void PutScaled(HDC dc, const Rect& targetRect);
  // Once on the second: the timer set afresh for the next wall-clock second.
  void AimAtNextSecond();

  HWND previewParent_ = nullptr;
  HWND clock_ = nullptr;  // the clock's top window, or the preview's child
  HWND bild_ = nullptr;
  std::vector<HWND> others_;
  Rect clockRect_;  // in screen pixels
  PresentationEvents* events_ = nullptr;
  PictureScaler scaler_;
  std::vector<std::uint32_t> strip_;
  std::optional<Point> lastPointer_;  // in screen pixels: a move is a change of it
  bool closed_ = false;
  bool timerOn_ = false;
  std::optional<SecondSchedule> onSecond_;
};
