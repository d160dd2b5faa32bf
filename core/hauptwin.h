#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/artwork.h"
#include "core/keyboard_grab.h"
#include "core/opdate.h"
#include "core/presentation.h"
#include "core/settings_format.h"

class ClockPicture;

// The saver: full screen on the primary screen, ticking every 300 ms and, once five ticks
// have run and the keyboard is grabbed, on each wall-clock second; closed by any key or,
// once five ticks have run, by moving the mouse over the picture. Draws through a presentation and
// holds no window of its own, so its rules run without a screen.
class THauptwin : public PresentationEvents {
 public:
  // The settings as read from the file, once, by whoever starts the saver. Taken by value:
  // the caption moves on into the picture rather than being copied.
  // The artwork loader gives the picture's artwork for the size it is shown at, where that
  // is larger than 800 x 600; by default the compiled-in 800 x 600 one, which the screen
  // then stretches.
  THauptwin(Presentation& screen, SettingsRecord settings,
            ArtworkLoader loadArtwork = BuiltinArtwork);
  ~THauptwin();
  THauptwin(const THauptwin&) = delete;
  THauptwin& operator=(const THauptwin&) = delete;

  std::uint8_t TickCount() const { return TickCount_; }
  bool FacesCaptured() const;
  const std::string& CaptionText() const;
  const FaceOffsets& Offsets() const { return offsets_; }
  bool TimerEnabled() const { return TimerUhr.enabled; }
  int TimerInterval() const { return TimerUhr.intervalMs; }
  bool TimerOnSecond() const { return TimerUhr.onSecond; }

  void FormResize() override;
  void FormShow() override;
  void FormPaint() override;
  void TimerUhrTimer() override;
  void FormKeyDown(int key, ShiftState shift) override;
  void bildMouseMove(ShiftState shift, int x, int y) override;

 private:
  struct Timer {
    int intervalMs;
    bool enabled;
    bool onSecond = false;  // after arming: on each wall-clock second instead
  };

  void FormCreate(SettingsRecord settings);
  void MakePicture(Size size, std::string caption);
  void FormDestroy();
  void GrabKeyboard();
  void PaintBoxSekundePaint();
  void Close();

  Presentation& screen_;
  ArtworkLoader loadArtwork_;
  FaceOffsets offsets_;
  Timer TimerUhr;
  std::unique_ptr<ClockPicture> picture_;
  Size artworkSize_;  // the size the picture's artwork was asked for
  std::uint8_t TickCount_ = 0;
  bool keyboardGrabbed_ = false;
  bool keyboardGrabGivenUp_ = false;
  GrabSchedule keyboardGrabSchedule_;
};
