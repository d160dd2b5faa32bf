#pragma once

#include <memory>

#include "core/canvas.h"
#include "core/layout.h"
#include "core/pixels.h"

// The modifier keys held with a key or a pointer move.
struct ShiftState {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool meta = false;
  friend bool operator==(const ShiftState&, const ShiftState&) = default;
};

// What a screen reports to the saver; THauptwin's handlers, called by a presentation.
class PresentationEvents {
 public:
  virtual void FormResize() = 0;  // the screen's size is known or changed
  virtual void FormShow() = 0;    // the window has just been put on the screen
  virtual void FormPaint() = 0;   // the window (not the picture) was exposed
  virtual void TimerUhrTimer() = 0;
  virtual void FormKeyDown(int key, ShiftState shift) = 0;
  // The pointer moved over the picture, at (x, y) within it.
  virtual void bildMouseMove(ShiftState shift, int x, int y) = 0;

 protected:
  ~PresentationEvents() = default;
};

// How the saver's picture reaches a screen: a window of some size holding the image
// control `bild`, the repeating timer, and the events of both.
class Presentation {
 public:
  virtual ~Presentation() = default;

  // Set once, before Show; the events go there until Close.
  virtual void SetEvents(PresentationEvents* events) = 0;

  // The window's size in device pixels, the picture's layout is made for.
  virtual Size ScreenSize() const = 0;

  // Where the image control lies in the window, in device pixels.
  virtual void PlaceImage(const ImageRect& place) = 0;

  // The canvas the picture's hands and caption are drawn with, on these pixels.
  virtual std::unique_ptr<Canvas> MakeCanvas(PixelBuffer& pixels) const = 0;

  // The picture the image control shows, stretched to its size; not owned. Null shows
  // black.
  virtual void SetPicture(const PixelBuffer* picture) = 0;

  // The picture may have changed within these picture pixels: show what did.
  virtual void ShowChanged(const Region& pictureRegion) = 0;

  // The repeating timer that drives TimerUhrTimer.
  virtual void SetTimer(int intervalMs, bool enabled) = 0;
  // From its next round on, the enabled timer comes round just after each whole second of
  // the real-time clock (SecondSchedule) instead of every intervalMs.
  virtual void SetTimerOnSecond() = 0;

  // Keys must reach the saver wherever the pointer is. NotYet while the keyboard cannot be
  // had (another client holds it, the window is not on the screen): asked again later.
  // NotNeeded where the display itself gives keys to the focused full-screen window
  // (Wayland); Unavailable where keys cannot be had at all.
  enum class Grab { Grabbed, NotYet, NotNeeded, Unavailable };
  virtual Grab GrabKeyboard() = 0;

  // Puts the window on the screen; FormResize and FormShow follow.
  virtual void Show() = 0;

  // The picture is on the screen and the saver runs for hours: memory start-up used and
  // freed, and the artwork's pixels in the program's file, copied out at start, can stop
  // counting as the process's own.
  virtual void ReleaseStartupMemory() {}

  // Takes the window off the screen and ends the run.
  virtual void Close() = 0;
};
